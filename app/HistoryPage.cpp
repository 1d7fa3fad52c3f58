#include "app/HistoryPage.h"

#include <oleacc.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "disklib/device/DiskDevice.h"
#include "history/DriveSamples.h"
#include "ui/Utf8.h"

using namespace ui;

namespace {

// Texts of the page (string table numbers).
constexpr int kBackText = 130, kGraphTexts = 131, kRangeTexts = 134, kNoHistoryText = 139,
              kMinText = 140, kMaxText = 141, kUnreadableText = 145;
constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kRangeSeconds[] = {kDaySeconds, 7 * kDaySeconds, 30 * kDaySeconds,
                                     365 * kDaySeconds, 0};

constexpr int kRowTop = 48, kSecondRowTop = 70, kGraphTop = 92;
constexpr int kPageWidth = 523, kMargin = 8, kGap = 14;

// "1.5 TB", "200 GB", "12 MB": a whole number of the unit, or one decimal below ten.
std::string BytesText(double bytes, char decimalSeparator) {
  const char* unit = "MB";
  double value = bytes / 1e6;
  if (bytes >= 1e12)
    unit = "TB", value = bytes / 1e12;
  else if (bytes >= 1e9)
    unit = "GB", value = bytes / 1e9;
  char text[32];
  if (value != 0 && std::fabs(value) < 10 && std::fabs(value - std::round(value)) > 0.05)
    std::snprintf(text, sizeof(text), "%.1f %s", value, unit);
  else
    std::snprintf(text, sizeof(text), "%.0f %s", value, unit);
  std::string written = text;
  for (char& c : written)
    if (c == '.') c = decimalSeparator;
  return written;
}

TLabel* MakeButton(TContainer* page, const std::string& name, int top) {
  auto* label = new TLabel(page);
  label->Name = name;
  label->Top = top;
  label->Font.Height = 13;
  label->Font.Bold = true;
  label->AutoSize = true;
  label->Cursor = crHandPoint;
  label->TabStop = true;
  return label;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(Utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

struct HistoryPage::Read {
  DriveTarget target;
  DriveKey drive;
  int request = 0;
  bool unreadable = false;
  std::vector<HistoryRow> rows;
};

void HistoryPage::MakeControls(TContainer* page, std::function<void()> back) {
  controls.back = MakeButton(page, "lbHistoryBack", kRowTop);
  controls.back->Left = kMargin;
  controls.back->Font.Color = theme::Accent;
  controls.back->OnClick = [back](TObject*) { back(); };
  for (int i = 0; i < kRangeCount; ++i) {
    controls.ranges[i] = MakeButton(page, "lbHistoryRange" + std::to_string(i), kRowTop);
    controls.ranges[i]->AccessibleRole = ROLE_SYSTEM_RADIOBUTTON;
    controls.ranges[i]->OnClick = [this, i](TObject*) { ChooseRange(static_cast<Range>(i)); };
  }
  for (int i = 0; i < kGraphCount; ++i) {
    controls.graphs[i] = MakeButton(page, "lbHistoryGraph" + std::to_string(i), kSecondRowTop);
    controls.graphs[i]->AccessibleRole = ROLE_SYSTEM_RADIOBUTTON;
    controls.graphs[i]->OnClick = [this, i](TObject*) {
      ChooseGraph(static_cast<HistoryGraph>(i));
    };
  }
  controls.graph = new TTimeGraph(page);
  controls.graph->Name = "grHistory";
  controls.graph->SetBounds(4, kGraphTop, kPageWidth - 8, 294 - kGraphTop - 4);
  Mark();
}

void HistoryPage::ApplyTexts() {
  controls.back->Caption = window_.Text(kBackText);
  for (int i = 0; i < kGraphCount; ++i) controls.graphs[i]->Caption = window_.Text(kGraphTexts + i);
  for (int i = 0; i < kRangeCount; ++i) controls.ranges[i]->Caption = window_.Text(kRangeTexts + i);
  controls.graph->MinText = window_.Text(kMinText);
  controls.graph->MaxText = window_.Text(kMaxText);
  ShowGraph();
  Arrange();
}

// The ranges from the right edge of the first row, the graphs from the left of the second.
void HistoryPage::Arrange() {
  int right = kPageWidth - kMargin;
  for (int i = kRangeCount - 1; i >= 0; --i) {
    controls.ranges[i]->Left = right - controls.ranges[i]->Width;
    right = controls.ranges[i]->Left - kGap;
  }
  int left = kMargin;
  for (TLabel* button : controls.graphs) {
    button->Left = left;
    left += button->Width + kGap;
  }
}

// The chosen graph and range stand out; screen readers hear them as checked.
void HistoryPage::Mark() {
  for (int i = 0; i < kGraphCount; ++i) {
    const bool chosen = static_cast<int>(graph_) == i;
    controls.graphs[i]->Font.Color = chosen ? theme::Text : theme::TextDim;
    controls.graphs[i]->AccessibleChecked = chosen;
  }
  for (int i = 0; i < kRangeCount; ++i) {
    const bool chosen = range_ == i;
    controls.ranges[i]->Font.Color = chosen ? theme::Text : theme::TextDim;
    controls.ranges[i]->AccessibleChecked = chosen;
  }
}

void HistoryPage::Open(HistoryGraph graph) {
  graph_ = graph;
  Mark();
  Refresh();
}

void HistoryPage::ChooseGraph(HistoryGraph graph) {
  graph_ = graph;
  Mark();
  ShowGraph();  // the rows read hold every value: nothing to read again
}

void HistoryPage::ChooseRange(Range range) {
  range_ = range;
  Mark();
  Refresh();
}

int64_t HistoryPage::RangeStart(int64_t now) const {
  if (range_ == kAll) return INT64_MIN;
  return now - kRangeSeconds[range_];
}

void HistoryPage::Refresh() {
  const int request = ++request_;
  const _HARD_DRIVE* chosen = window_.SelectedDrive();
  const int64_t now = clock ? clock() : static_cast<int64_t>(std::time(nullptr));
  auto read = std::make_shared<Read>();
  read->request = request;
  if (chosen) {
    read->target = TargetOf(*chosen);
    read->drive = DriveKeyOf(*chosen, 0);
  }
  asked = {};
  asked.drive = !read->drive.serial.empty() ? read->drive.serial : read->drive.model;
  asked.since = RangeStart(now);
  // The bytes of a range's first day are counted from the day before.
  if (asked.since != INT64_MIN) asked.since -= kDaySeconds;
  const HistoryFilter filter = asked;
  const std::string path = databasePath;
  const bool posted =
      chosen &&
      window_.Lanes().Post(
          DriveLanes::kHistory,
          [this, read, filter, path, now](DriveContext& context) -> DriveLanes::Done {
            if (!path.empty() && FileExists(path)) {
              std::string error;
              if (ReadHistoryFile(path, filter, read->rows, error) != HistoryOutcome::Ok) {
                read->unreadable = true;
                read->rows.clear();
                DiskDevice::AddLog(context.log, "History not read: " + error, LogColour::Red);
              }
            }
            return [this, read, now] {
              // A newer read was asked for, or another drive chosen: this one is out of date.
              if (read->request != request_ || !window_.IsShownDrive(read->target)) return;
              shownAt_ = now;
              Show(*read);
            };
          });
  if (!posted) {
    Read none;
    none.request = request;
    shownAt_ = now;
    Show(none);
  }
}

void HistoryPage::Show(const Read& read) {
  drive_ = read.drive;
  rows_ = std::make_shared<const std::vector<HistoryRow>>(read.rows);
  controls.graph->EmptyText = window_.Text(read.unreadable ? kUnreadableText : kNoHistoryText);
  ShowGraph();
}

void HistoryPage::ShowGraph() {
  TTimeGraph& graph = *controls.graph;
  const char separator = decimalSeparator;
  switch (graph_) {
    case HistoryGraph::Temperature:
      graph.FormatValue = [](double v) {
        return std::to_string(std::lround(v)) +
               " \xC2\xB0"
               "C";
      };
      break;
    case HistoryGraph::Life:
      graph.FormatValue = [](double v) { return std::to_string(std::lround(v)) + " %"; };
      break;
    default:
      graph.FormatValue = [separator](double v) { return BytesText(v, separator); };
      break;
  }
  graph.AccessibleName = window_.Text(kGraphTexts + static_cast<int>(graph_));
  HistorySeries series = SeriesOf(*rows_, drive_, graph_);
  int64_t from = RangeStart(shownAt_);
  if (range_ == kAll)
    from = series.points.empty() ? shownAt_ - kDaySeconds : series.points.front().utc;
  graph.SetSeries(std::move(series.points), series.step);
  graph.SetRange(from, shownAt_);
}
