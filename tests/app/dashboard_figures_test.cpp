// The figures the dashboard writes beside its pictures (remaining life, temperature) and the
// S.M.A.R.T. grid's columns: present only with a value, and inside their places in every
// language.
#include <functional>
#include <string>

#include "platform/sim/Machine.h"
#include "tests/app/AppTest.h"
#include "ui/Bitmap.h"

using apptest::AppTest;
using apptest::kLanguages;
using nlohmann::json;

namespace {

using apptest::PumpUntil;

void SelectModel(TfrmMainForm& form, const std::string& prefix) {
  for (size_t i = 0; i < form.Drives().size(); ++i) {
    if (form.Drives()[i].Identify.model.rfind(prefix, 0) == 0) {
      form.cboDrives->SetItemIndex(static_cast<int>(i));
      form.cboDrivesChange(form.cboDrives);
      apptest::Settle(form);
      return;
    }
  }
  FAIL() << "no drive " << prefix;
}

// The width `text` takes in `font`, measured apart from the control that shows it.
int TextWidthIn(const ui::TFont& font, const std::string& text) {
  static ui::TBitmap measure(1, 1);
  measure.Canvas().Font.Assign(font);
  return measure.Canvas().TextWidth(text);
}

// Every column inside the grid, each header and value as wide as its column allows.
void ExpectColumnsFit(ui::TStringGrid& grid) {
  RECT client;
  GetClientRect(grid.Handle(), &client);
  int right = 0;
  for (int column = 0; column < grid.ColCount; ++column) {
    right += grid.ColWidth(column) + 1;
    for (int row = 0; row < grid.RowCount; ++row) {
      std::string text = grid.Cell(column, row);
      text.erase(text.find_last_not_of(' ') + 1);  // the records pad names with blanks
      EXPECT_LE(6 + TextWidthIn(grid.Font, text), grid.ColWidth(column))
          << "column " << column << " row " << row << ": " << text;
    }
  }
  EXPECT_LE(right, client.right) << "the last column runs past the grid's edge";
}

using apptest::T3rWithoutReservedSpace;

using apptest::AttributeOf;

}  // namespace

TEST_F(AppTest, LifeAndTemperatureFiguresShowOnlyReadValues) {
  struct Case {
    const char* label;
    std::string machine;
    const char* model;
    const char* life;
    const char* temperature;
  };
  const Case cases[] = {
      {"reserved space 97, C2 35", "demo", "QUORVAN ZR-256T3A", "97 %", "35 \xC2\xB0" "C"},
      {"foreign drive", "demo", "Brightwater", "", ""},
      {"wear count 1200, C2 71", T3rWithoutReservedSpace([](json& disk) {
         AttributeOf(disk, "0xAD")["raw"] = 1200;
         AttributeOf(disk, "0xC2")["raw"] = 71;
       }), "QUORVAN ZR-256T3R", "60 %", "71 \xC2\xB0" "C"},
      {"wear count past the scale", T3rWithoutReservedSpace([](json& disk) {
         AttributeOf(disk, "0xAD")["raw"] = 5000;
       }), "QUORVAN ZR-256T3R", "0 %", "35 \xC2\xB0" "C"},
      {"neither AD nor C2", T3rWithoutReservedSpace([](json& disk) {
         json kept = json::array();
         for (const json& attribute : disk["smart"]["attributes"])
           if (attribute["id"] != "0xAD" && attribute["id"] != "0xC2") kept.push_back(attribute);
         disk["smart"]["attributes"] = kept;
       }), "QUORVAN ZR-256T3R", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine(c.machine);
    Start();
    SelectModel(*form, c.model);
    ASSERT_TRUE(PumpUntil([&] { return !form->tmrARS.Enabled; }));
    EXPECT_EQ(form->lbLife->Caption.get(), c.life);
    EXPECT_EQ(form->lbTemperature->Caption.get(), c.temperature);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}

// The NVMe composite temperature over its whole range: 0 K is "no reading", every other
// value a reading (below 0 °C too), and five digits keep their unit inside the figure's place.
TEST_F(AppTest, NvmeTemperatureFigureOverTheWholeRange) {
  struct Case {
    int kelvin;
    const char* text;
    int celsius;
  } cases[] = {
      {314, "41 \xC2\xB0" "C", 41},
      {268, "-5 \xC2\xB0" "C", -5},
      {1, "-272 \xC2\xB0" "C", -272},
      {0, "", kNoTemperature},
      {65535, "65262 \xC2\xB0" "C", 65262},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kelvin);
    json machine = json::parse(*sim::EmbeddedMachine("edge-nvme"));
    machine["disks"][0]["nvme"]["health"]["temperature"] = c.kelvin;
    apptest::UseMachine(machine.dump());
    Start();
    SelectModel(*form, "QUORVAN NV-1000Q4");
    EXPECT_EQ(form->driveTemperature, c.celsius);
    EXPECT_EQ(form->lbTemperature->Caption.get(), c.text);
    EXPECT_LE(TextWidthIn(form->lbTemperature->Font, c.text), form->lbTemperature->Width);
    // A reading shows the thermometer of its colour; none shows the grey one beneath.
    EXPECT_EQ(form->imgTemp1->Visible || form->imgTemp2->Visible, c.kelvin != 0);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}

// In every language: the figures fit their labels in the language's face, and the grid's five
// columns lie inside the grid with each header and value as wide as its column allows.
TEST_F(AppTest, FiguresAndSmartColumnsFitInEveryLanguage) {
  for (const uint16_t language : kLanguages) {
    SCOPED_TRACE(language);
    apptest::UseMachine("demo");
    sim::Current().system.version.userLanguage = language;
    Start();
    SelectModel(*form, "QUORVAN ZR-256T3A");
    ASSERT_TRUE(PumpUntil([&] { return !form->tmrARS.Enabled; }));
    for (ui::TLabel* figure : {form->lbLife, form->lbTemperature}) {
      const std::string widest = figure == form->lbLife ? "100 %" : "100 \xC2\xB0" "C";
      EXPECT_LE(TextWidthIn(figure->Font, widest), figure->Width) << figure->Name;
      EXPECT_EQ(figure->Font.Name, form->Label2->Font.Name) << "the captions' face";
    }

    form->btnTab1Click(form->btnTab[7]);
    apptest::Settle(*form);
    ui::TStringGrid& grid = *form->StringGrid1;
    ASSERT_GT(grid.RowCount, 5);
    ExpectColumnsFit(grid);
    ui::Application->MainForm = nullptr;
    form.reset();
  }
}

// The NVMe drive's page in every language: the health log's names from the language's own
// block, and its columns inside the grid.
TEST_F(AppTest, NvmeSmartNamesAndColumnsFitInEveryLanguage) {
  for (const uint16_t language : kLanguages) {
    SCOPED_TRACE(language);
    apptest::UseMachine("demo");
    sim::Current().system.version.userLanguage = language;
    Start();
    SelectModel(*form, "QUORVAN NV-1000Q4");
    form->btnTab1Click(form->btnTab[7]);
    apptest::Settle(*form);
    ui::TStringGrid& grid = *form->StringGrid1;
    ASSERT_EQ(grid.RowCount, 20);  // 17 fields and 2 sensors
    EXPECT_EQ(grid.Cell(2, 0), form->Text(120));
    for (int row = 1; row <= 17; ++row) {
      EXPECT_FALSE(grid.Cell(1, row).empty()) << row;
      EXPECT_EQ(grid.Cell(1, row), form->Text(99 + row)) << row;
    }
    if (language != 0x0409) {
      EXPECT_NE(grid.Cell(1, 1), "Critical Warning") << "not translated";
    }
    EXPECT_NE(grid.Cell(1, 19).find('2'), std::string::npos) << grid.Cell(1, 19);
    EXPECT_NE(grid.Cell(2, 12).find(form->Text(119)), std::string::npos) << "hours' unit";
    ExpectColumnsFit(grid);
    ui::Application->MainForm = nullptr;
    form.reset();
  }
}
