// The S.M.A.R.T. page of the maker's NVMe drive: the health log's fields by name with their
// values and units in three columns of the attribute grid, and the ATA page as it was after it.
#include <functional>
#include <string>
#include <vector>

#include "tests/app/AppTest.h"

using apptest::AppTest;
using apptest::IndexOfModel;
using nlohmann::json;

namespace {

struct Row {
  std::string id, name, value;
};

std::vector<Row> GridRows(const ui::TStringGrid& grid) {
  std::vector<Row> rows;
  for (int row = 1; row < grid.RowCount; ++row)
    rows.push_back({grid.Cell(0, row), grid.Cell(1, row), grid.Cell(2, row)});
  return rows;
}

// The demo PC with its NVMe drive's controller changed by `edit`.
std::string DemoWithNvme(const std::function<void(json& nvme)>& edit) {
  return apptest::DemoWith([&](json& machine) {
    for (json& disk : machine["disks"])
      if (disk.contains("nvme")) edit(disk["nvme"]);
  });
}

void ShowNvmeSmartPage(TfrmMainForm& form) {
  form.cboDrives->SetItemIndex(IndexOfModel(form, "QUORVAN NV-1000Q4"));
  form.cboDrivesChange(form.cboDrives);
  apptest::Settle(form);
  form.btnTab1Click(form.btnTab[7]);
  apptest::Settle(form);
}

}  // namespace

TEST_F(AppTest, NvmeSmartPageListsTheHealthLogByName) {
  apptest::UseMachine("demo");
  Start();
  ShowNvmeSmartPage(*form);
  const ui::TStringGrid& grid = *form->StringGrid1;
  EXPECT_EQ(grid.Cell(0, 0), "ID");
  EXPECT_EQ(grid.Cell(1, 0), "Description");
  EXPECT_EQ(grid.Cell(2, 0), "Value");
  EXPECT_EQ(grid.ColCount, 3) << "an NVMe drive has no normalised values nor thresholds";
  // The fixture's health log; the ID is the field's byte offset in the log.
  const std::string celsius = " \xC2\xB0" "C";
  const std::vector<std::vector<std::string>> expected = {
      {"00", "Critical Warning", "0x00"},
      {"01", "Composite Temperature", "38" + celsius},
      {"03", "Available Spare", "100 %"},
      {"04", "Available Spare Threshold", "10 %"},
      {"05", "Percentage Used", "2 %"},
      {"20", "Data Units Read", "943.8 GB"},      // 1 843 290 x 512 000 bytes
      {"30", "Data Units Written", "1.17 TB"},    // 2 290 117 x 512 000 bytes
      {"40", "Host Read Commands", "30215566"},
      {"50", "Host Write Commands", "41877309"},
      {"60", "Controller Busy Time", "482 min"},
      {"70", "Power Cycles", "356"},
      {"80", "Power On Hours", "1874 h"},
      {"90", "Unsafe Shutdowns", "9"},
      {"A0", "Media and Data Integrity Errors", "0"},
      {"B0", "Error Information Log Entries", "1"},
      {"C0", "Warning Temperature Time", "0 min"},
      {"C4", "Critical Temperature Time", "0 min"},
      {"C8", "Temperature Sensor 1", "38" + celsius},
      {"CA", "Temperature Sensor 2", "45" + celsius},
  };
  const std::vector<Row> rows = GridRows(grid);
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, expected[i][0]) << i;
    EXPECT_EQ(rows[i].name, expected[i][1]) << i;
    EXPECT_EQ(rows[i].value, expected[i][2]) << rows[i].name;
  }
  EXPECT_FALSE(grid.ColSizing);

  // The system disk chosen next gets its attribute page as ever.
  form->cboDrives->SetItemIndex(0);
  form->cboDrivesChange(form->cboDrives);
  apptest::Settle(*form);
  EXPECT_EQ(grid.ColCount, 5);
  EXPECT_EQ(grid.Cell(2, 0), "Raw");
  EXPECT_EQ(grid.Cell(4, 0), "Threshold");
  ASSERT_EQ(grid.RowCount, static_cast<int>(form->smartAttributes.size()) + 1);
  EXPECT_EQ(grid.Cell(0, 1), form->smartAttributes[0].id);
  EXPECT_EQ(grid.Cell(4, 1), form->smartAttributes[0].thresholdText);
}

TEST_F(AppTest, NvmeSmartPageEdgeCases) {
  struct Case {
    const char* label;
    std::function<void(json& nvme)> edit;
    char separator;
    std::vector<std::vector<std::string>> rows;  // id, name, value of the rows checked
    int rowCount;
  };
  const std::string celsius = " \xC2\xB0" "C";
  const Case cases[] = {
      {"no health log: headers only", [](json& n) { n["healthLog"] = false; }, '.', {}, 1},
      {"the sensors the drive has, by their numbers",
       [](json& n) { n["health"]["sensors"] = {0, 0, 330}; }, '.',
       {{"CC", "Temperature Sensor 3", "57" + celsius}}, 19},
      {"no sensor beside the composite temperature",
       [](json& n) { n["health"]["sensors"] = json::array(); }, '.', {}, 18},
      {"counters in the user's decimal separator, warnings as bits",
       [](json& n) {
         n["health"]["criticalWarning"] = 0x09;
         n["health"]["dataUnitsRead"] = 1000;
       },
       ',', {{"00", "Critical Warning", "0x09"}, {"20", "Data Units Read", "0,5 GB"},
             {"30", "Data Units Written", "1,17 TB"}}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine(DemoWithNvme(c.edit));
    Start();
    form->decimalSeparator = c.separator;
    ShowNvmeSmartPage(*form);
    const ui::TStringGrid& grid = *form->StringGrid1;
    EXPECT_EQ(grid.Cell(2, 0), "Value");
    EXPECT_EQ(grid.RowCount, c.rowCount);
    const std::vector<Row> rows = GridRows(grid);
    for (const auto& want : c.rows) {
      bool found = false;
      for (const Row& row : rows)
        if (row.id == want[0]) {
          found = true;
          EXPECT_EQ(row.name, want[1]);
          EXPECT_EQ(row.value, want[2]) << row.name;
        }
      EXPECT_TRUE(found) << want[0];
    }
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}

// A foreign drive chosen after the NVMe page: the attribute page's five headers, no rows.
TEST_F(AppTest, ForeignDriveAfterTheNvmePageShowsTheAttributeHeaders) {
  apptest::UseMachine("demo");
  Start();
  ShowNvmeSmartPage(*form);
  const ui::TStringGrid& grid = *form->StringGrid1;
  ASSERT_EQ(grid.ColCount, 3);
  form->cboDrives->SetItemIndex(IndexOfModel(*form, "Brightwater"));
  form->cboDrivesChange(form->cboDrives);
  apptest::Settle(*form);
  EXPECT_EQ(grid.ColCount, 5);
  EXPECT_EQ(grid.Cell(2, 0), "Raw");
  EXPECT_EQ(grid.Cell(4, 0), "Threshold");
  EXPECT_EQ(grid.RowCount, 1);
}
