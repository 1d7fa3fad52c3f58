// The control gallery: every control of the layer in its states on one window, so that one
// screenshot shows the whole layer. `--events FILE` writes each click, hover and dialog answer
// as a line to FILE, for the end-to-end script that drives the gallery.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/Application.h"
#include "ui/CircularProgress.h"
#include "ui/ComboBox.h"
#include "ui/DownloadDialog.h"
#include "ui/Form.h"
#include "ui/GlowButton.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/Pictures.h"
#include "ui/PopupMenu.h"
#include "ui/ScrollBox.h"
#include "ui/StringGrid.h"
#include "ui/TaskDialog.h"
#include "ui/TimeGraph.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

using namespace ui;

namespace {

FILE* eventLog = nullptr;

void LogEvent(const std::string& line) {
  if (!eventLog) return;
  std::fprintf(eventLog, "%s\n", line.c_str());
  std::fflush(eventLog);
}

std::string NameOf(TObject* sender) { return static_cast<TControl*>(sender)->Name; }

TLabel* AddLabel(TContainer* parent, const std::string& caption, int x, int y, TColor colour,
                 int height = theme::FontHeight, bool bold = false) {
  auto* label = new TLabel(parent);
  label->Font.Color = colour;
  label->Font.Height = height;
  label->Font.Bold = bold;
  label->AutoSize = true;
  label->Caption = caption;
  label->Left = x;
  label->Top = y;
  return label;
}

TLabel* Section(TContainer* parent, const std::string& caption, int x, int y) {
  return AddLabel(parent, caption, x, y, theme::TextDim, 11, true);
}

// A used-space disc like the dashboard's: a silver disc with a blue sector of `percent`
// copied pixel by pixel, growing counter-clockwise from three o'clock.
void DrawUsedDisc(TImage& image, double percent) {
  TBitmap full(image.Width, image.Height);
  TCanvas& fullCanvas = full.Canvas();
  fullCanvas.Brush.Color = pictures::Cutout;
  fullCanvas.FillRect({0, 0, image.Width, image.Height});
  fullCanvas.Pen.Style = psClear;
  fullCanvas.Brush.Color = theme::Accent;
  fullCanvas.Ellipse(0, 0, image.Width, image.Height);
  TCanvas& canvas = image.Canvas();
  canvas.Brush.Color = pictures::Cutout;
  canvas.FillRect({0, 0, image.Width, image.Height});
  canvas.Pen.Style = psClear;
  canvas.Brush.Color = clSilver;
  canvas.Ellipse(0, 0, image.Width, image.Height);
  canvas.Pen.Style = psSolid;
  int cx = image.Width / 2, cy = image.Height / 2, radius = image.Width / 2;
  for (int k = 0; 3 * percent * 3.6 > k; ++k) {
    double angle = k / 3.0 * 3.14159265358979 / 180;
    for (int r = 0; r < radius; ++r) {
      int x = static_cast<int>(cx + r * std::cos(angle));
      int y = static_cast<int>(cy - r * std::sin(angle));
      image.Picture.SetPixel(x, y, full.Pixel(x, y));
    }
  }
  image.Picture.TransparentColor = pictures::Cutout;
  image.Transparent = true;
}

TGlowButton* AddButton(TContainer* parent, const char* name, const std::string& caption, int x,
                       int y) {
  auto* button = new TGlowButton(parent);
  button->Name = name;
  button->Caption = caption;
  button->Left = x;
  button->Top = y;
  button->OnClick = [](TObject* s) { LogEvent("click " + NameOf(s)); };
  button->OnMouseEnter = [](TObject* s) { LogEvent("enter " + NameOf(s)); };
  return button;
}

class Gallery {
 public:
  Gallery() : form("KestrelGallery", "Kestrel gallery", 900, 600), icons(16, 16) {
    pictures::WindowShape(form.Picture, 900, 600, 18);
    form.ShapeFromPicture();
    TitleBand();
    Buttons();
    Labels();
    Progress();
    Images();
    PanelAndScrollBox();
    Combo();
    Grid();
    DialogsTrayAndTimer();
    Graph();
  }

  TForm form;

 private:
  void TitleBand() {
    AddLabel(&form, "Kestrel control gallery", 16, 12, theme::Text, 17, true);
    AddLabel(&form, "v1.0.0  every control in its states", 240, 16, theme::TextDim);
    // Close and minimise: transparent labels over hover pictures.
    for (int i = 0; i < 2; ++i) {
      bool isClose = i == 0;
      int x = isClose ? 868 : 844;
      auto* normal = new TImage(&form);
      normal->SetBounds(x, 14, 17, 17);
      isClose ? pictures::CloseGlyph(normal->Picture, false)
              : pictures::MinimiseGlyph(normal->Picture, false);
      normal->Transparent = true;
      auto* hot = new TImage(&form);
      hot->SetBounds(x, 14, 17, 17);
      isClose ? pictures::CloseGlyph(hot->Picture, true)
              : pictures::MinimiseGlyph(hot->Picture, true);
      hot->Transparent = true;
      hot->Visible = false;
      auto* label = new TLabel(&form);
      label->Name = isClose ? "lbClose" : "lbMini";
      label->SetBounds(x, 14, 16, 17);
      label->Cursor = crHandPoint;
      label->Hint = isClose ? "Close" : "Minimise to the tray";
      label->OnMouseEnter = [hot](TObject*) { hot->Visible = true; };
      label->OnMouseLeave = [hot](TObject*) { hot->Visible = false; };
      if (isClose) {
        label->OnClick = [this](TObject*) { form.Close(); };
      } else {
        label->OnClick = [this](TObject*) {
          Application->Minimize();
          tray.MinimizeApp();
        };
      }
    }
  }

  void Buttons() {
    Section(&form, "GLOW BUTTONS: down, normal, hover, disabled", 16, 56);
    AddButton(&form, "btnStatus", "DRIVE\n STATUS", 16, 74)->Down = true;
    AddButton(&form, "btnFormat", "SECURE\n FORMAT", 106, 74);
    AddButton(&form, "btnUpdate", "FW\n     UPDATE", 196, 74)->Hint = "Firmware update";
    AddButton(&form, "btnSmart", "SMART\n DETAILS", 286, 74)->Enabled = false;
    auto* dialog = AddButton(&form, "btnDialog", "TASK\nDIALOG", 376, 74);
    dialog->OnClick = [this](TObject*) { AskQuestion(); };
    auto* download = AddButton(&form, "btnDownload", "DOWNLOAD\nDIALOG", 466, 74);
    download->OnClick = [this](TObject*) { ShowDownload(); };
  }

  void Labels() {
    Section(&form, "LABELS", 16, 140);
    AddLabel(&form, "476.9", 16, 156, theme::Accent, 32, true);
    AddLabel(&form, "GB", 116, 172, theme::TextDim, 16, true);
    AddLabel(&form, "FREE   118.3 GB", 160, 160, theme::Text, 16, true);
    AddLabel(&form, "USED   358.6 GB", 160, 182, theme::Text, 16, true);
    AddLabel(&form, "SATA SPEED", 340, 160, theme::TextDim);
    auto* withdrawn = AddLabel(&form, "Withdrawn action", 340, 180, theme::Text);
    withdrawn->Enabled = false;
    auto* right = AddLabel(&form, "right-aligned", 440, 160, theme::Text);
    right->AutoSize = false;
    right->Alignment = taRightJustify;
    right->SetBounds(440, 160, 110, 17);
    auto* wrapped = AddLabel(&form, "", 16, 206, theme::Text);
    wrapped->AutoSize = false;
    wrapped->WordWrap = true;
    wrapped->SetBounds(16, 206, 540, 34);
    wrapped->Caption =
        "A word-wrapped label: the text breaks at the label's width and keeps going on the "
        "next line, as the information page's texts do.";
  }

  void Progress() {
    Section(&form, "CIRCULAR PROGRESS: stopped, scanning, passed", 16, 250);
    const struct {
      int position;
      bool enabled;
      const char* state;
      TColor colour;
    } rings[] = {{0, false, "STOP", theme::Text},
                 {40, true, "SCANNING", theme::Text},
                 {100, true, "PASS", theme::ProgressDone}};
    for (int i = 0; i < 3; ++i) {
      auto* ring = new TCircularProgress(&form);
      ring->SetBounds(16 + i * 110, 268, 96, 96);
      ring->Position = rings[i].position;
      ring->Enabled = rings[i].enabled;
      if (i == 1) animated = ring;
      auto* state = AddLabel(&form, rings[i].state, 0, 308, rings[i].colour, 11, true);
      state->Left = ring->Left + (ring->Width - state->Width) / 2;
    }
  }

  void Images() {
    Section(&form, "IMAGES: pixels, transparency", 350, 250);
    auto* disc = new TImage(&form);
    disc->SetBounds(350, 268, 96, 96);
    DrawUsedDisc(*disc, 35);
    // A transparent picture over a label: the label shows around and between its corners.
    AddLabel(&form, "SEE-THROUGH", 452, 305, theme::Text, 13, true);
    auto* over = new TImage(&form);
    over->SetBounds(460, 280, 64, 64);
    pictures::AppIcon(over->Picture, 64);
    over->Transparent = true;
  }

  void PanelAndScrollBox() {
    Section(&form, "PANEL (TAB PAGE) AND SCROLL BOX", 16, 378);
    auto* page = new TPanel(&form);
    page->SetBounds(16, 396, 260, 180);
    AddLabel(page, "A panel holds controls", 10, 10, theme::Text, 13, true);
    AddLabel(page, "Its children move and hide with it.", 10, 32, theme::TextDim);
    AddButton(page, "btnOnPage", "ON A\nPAGE", 10, 60);
    auto* progress = new TCircularProgress(page);
    progress->SetBounds(110, 56, 60, 60);
    progress->Position = 70;

    auto* box = new TScrollBox(&form);
    box->SetBounds(292, 396, 264, 180);
    box->Color = theme::Surface;
    int y = 6;
    for (int i = 1; i <= 7; ++i) {
      auto* text = AddLabel(box, "", 6, y, i % 2 ? theme::Text : theme::TextDim);
      text->AutoSize = false;
      text->WordWrap = true;
      text->Width = 240;
      text->AutoSize = true;
      text->Caption = "(" + std::to_string(i) +
                      ") A long information text in a scroll box, wrapped to its width.";
      y += text->Height + 10;
    }
    box->ScrollTo(30);
  }

  void Combo() {
    Section(&form, "OWNER-DRAWN COMBOBOX (procedure replaced)", 572, 56);
    combo = new TComboBox(&form, 32);
    combo->Name = "cboDrives";
    combo->SetBounds(572, 74, 312, 38);
    for (const char* item : {"QUORVAN ZR-512T3R  [C:D:]", "QUORVAN ZR-256T4RD", "Foreign drive 1TB",
                             "USB enclosure  [E:]"}) {
      combo->AddItem(item);
    }
    combo->SetItemIndex(0);
    combo->OnChange = [this](TObject*) { LogEvent("change cboDrives " + std::to_string(combo->ItemIndex())); };
    // The way the window's painter takes over the combobox: keep the old procedure, draw
    // the items ourselves, pass everything else on.
    oldComboProc = combo->WindowProc;
    combo->WindowProc = [this](TMessage& message) {
      if (message.Msg == WM_DRAWITEM) {
        PaintComboItem(*reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam));
        return;
      }
      if (message.Msg == CM_MOUSEENTER) LogEvent("enter cboDrives");
      oldComboProc(message);
    };
  }

  void PaintComboItem(const DRAWITEMSTRUCT& item) {
    TCanvas canvas(item.hDC);
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    canvas.Brush.Color = selected ? theme::Accent : theme::Surface;
    canvas.FillRect(item.rcItem);
    if (item.itemID == static_cast<UINT>(-1)) return;
    int middle = (item.rcItem.top + item.rcItem.bottom) / 2;
    canvas.Brush.Color = selected ? theme::Text : theme::TextDim;  // a small drive icon
    canvas.FillRect({item.rcItem.left + 10, middle - 8, item.rcItem.left + 37, middle + 8});
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = theme::Text;
    canvas.TextRect({item.rcItem.left + 47, item.rcItem.top, item.rcItem.right, item.rcItem.bottom},
                    combo->Item(static_cast<int>(item.itemID)),
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }

  void Grid() {
    Section(&form, "STRING GRID: fixed row, drawn cells, selected row", 572, 130);
    auto* grid = new TStringGrid(&form);
    grid->Name = "StringGrid1";
    grid->SetBounds(572, 148, 312, 212);
    grid->Font.Height = 11;
    grid->DefaultRowHeight = 20;
    grid->ColCount = 4;
    grid->RowCount = 16;
    const int widths[] = {32, 150, 60, 50};
    const char* headers[] = {"ID", "Description", "Raw", "Norm."};
    for (int c = 0; c < 4; ++c) {
      grid->SetColWidth(c, widths[c]);
      grid->SetCell(c, 0, headers[c]);
    }
    const char* names[] = {"Re-allocated Sector Count", "Power-On Hours Count",
                           "Program Fail Count", "Erase Fail Count", "Used Reserved Block Count"};
    for (int r = 1; r < 16; ++r) {
      char id[8];
      std::snprintf(id, sizeof(id), "%02X", 0xA0 + r);
      grid->SetCell(0, r, id);
      grid->SetCell(1, r, names[r % 5]);
      grid->SetCell(2, r, std::to_string(r * 37));
      grid->SetCell(3, r, "100");
    }
    grid->Row = 3;
    grid->OnDrawCell = [grid](TObject*, int column, int row, RECT rect, TGridDrawState state) {
      TCanvas& canvas = grid->Canvas();
      bool header = row == 0;
      canvas.Brush.Color = header ? theme::GridHeader
                           : state.Selected ? theme::Accent
                           : row % 2 ? theme::GridOdd : theme::GridEven;
      canvas.Font.Color = header ? theme::TextDim : state.Selected ? clWhite : theme::GridText;
      canvas.FillRect(rect);
      canvas.TextOut(rect.left + 6, rect.top + 3, grid->Cell(column, row));
    };
    grid->OnClick = [grid](TObject*) { LogEvent("click StringGrid1 row " + std::to_string(grid->Row)); };
  }

  void DialogsTrayAndTimer() {
    Section(&form, "TIMER, TRAY ICON, DIALOGS", 572, 378);
    ticks = AddLabel(&form, "Timer ticks: 0", 572, 396, theme::Text);
    lastAnswer = AddLabel(&form, "Task dialog: not asked yet", 572, 418, theme::TextDim);
    AddLabel(&form, "The tray icon's menu has images; the minimise\nbutton hides the window "
                    "into the tray.", 572, 440, theme::TextDim);
    timer.Interval = 500;
    timer.OnTimer = [this](TObject*) {
      ++tickCount;
      ticks->Caption = "Timer ticks: " + std::to_string(tickCount);
      animated->Position = 40 + tickCount % 50;
    };
    timer.Enabled = true;

    TBitmap icon;
    pictures::AppIcon(icon, 16);
    icons.Add(icon);
    menu.Images = &icons;
    TMenuItem* stay = menu.Add("pmCancel", "Stay on Corner");
    stay->ImageIndex = 0;
    stay->OnClick = [](TObject*) { LogEvent("menu pmCancel"); };
    menu.Add("FWUpdate1", "Firmware Update")->OnClick = [](TObject*) { LogEvent("menu FWUpdate1"); };
    menu.Add("CloseKestrel1", "Close Kestrel")->OnClick = [this](TObject*) { form.Close(); };
    tray.Icons = &icons;
    tray.PopupMenu = &menu;
    tray.Hint = "Kestrel";
    tray.Enabled = true;
  }

  // A week of hourly temperatures with a night the program did not run, the older days as
  // hour summaries with their lowest and highest value.
  void Graph() {
    auto* graph = new TTimeGraph(&form);
    graph->Name = "grTemperature";
    graph->SetBounds(572, 476, 312, 112);
    graph->FormatValue = [](double v) { return std::to_string(std::lround(v)) + " \xC2\xB0" "C"; };
    graph->AccessibleName = "Temperature";
    const int64_t start = 1796083200;  // 2026-12-01 00:00 UTC
    std::vector<TimePoint> points;
    for (int hour = 0; hour < 7 * 24; ++hour) {
      if (hour >= 100 && hour < 112) continue;  // switched off overnight
      const double value = 38 + 6 * std::sin(hour * 3.14159265358979 / 12);
      if (hour < 72)
        points.push_back({start + hour * 3600, 3600, value, value - 2, value + 3});
      else
        points.push_back(Sample(start + hour * 3600, value));
    }
    graph->SetSeries(std::move(points), 2 * 3600);
    graph->SetRange(start, start + 7 * 86400);
    graph->OnReadout = [](TObject*) { LogEvent("readout"); };
  }

  void AskQuestion() {
    TTaskDialog dialog;
    dialog.Title = "Information \xE2\x80\xA6";
    dialog.Instruction =
        "Are you sure you want to do this? Formatting will delete all data on the selected "
        "drive.";
    dialog.Content = "Details: <a href=\"https://www.example.com/\">product page</a>";
    dialog.Icon = TTaskDialogIcon::Question;
    dialog.CustomButtons = {"Continue", "Cancel"};
    int answer = dialog.Execute(form.Handle());
    LogEvent("dialog " + std::to_string(answer));
    lastAnswer->Caption = "Task dialog: " + std::string(answer == TTaskDialog::FirstButton
                                                            ? "first button"
                                                            : answer == IDCANCEL ? "closed"
                                                                                 : "second button");
  }

  void ShowDownload() {
    TDownloadDialog dialog;
    dialog.Text = "1.2.3_win.zip";
    dialog.Show(form.Handle());
    for (int step = 0; step <= 100 && !dialog.Cancelled(); step += 2) {
      dialog.SetProgress(step, 100);
      Application->ProcessMessages();
      Sleep(40);
    }
    LogEvent(dialog.Cancelled() ? "download cancelled" : "download done");
  }

  TImageList icons;
  TPopupMenu menu;
  TTrayIcon tray;
  TTimer timer{500, false};
  TComboBox* combo = nullptr;
  TWndMethod oldComboProc;
  TCircularProgress* animated = nullptr;
  TLabel* ticks = nullptr;
  TLabel* lastAnswer = nullptr;
  int tickCount = 0;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--events") == 0) eventLog = std::fopen(argv[i + 1], "wb");  // plain line feeds
  }
  Application->Initialize();
  Application->Title = "Kestrel gallery";
  Gallery gallery;
  Application->CreateForm(&gallery.form);
  LogEvent("ready");
  Application->Run();
  LogEvent("closed");
  if (eventLog) std::fclose(eventLog);
  return 0;
}
