// The history page (plTab[8]): the chosen drive's temperature, remaining life or bytes
// written per day over a day, week, month, year or all the history keeps, as a graph. The
// history database is read on the history lane, read-only (the window may be writing to it
// meanwhile), and what comes back is shown only while its drive is still the chosen one and
// no newer read was asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/HistorySeries.h"
#include "app/maintenance/ActionWindow.h"
#include "history/HistoryQuery.h"
#include "maintenance/DriveTarget.h"
#include "ui/Label.h"
#include "ui/TimeGraph.h"

class HistoryPage {
 public:
  enum Range { kDay, kWeek, kMonth, kYear, kAll, kRangeCount };
  static constexpr int kGraphCount = static_cast<int>(HistoryGraph::Count);

  struct Controls {
    ui::TLabel* back = nullptr;  // to the status page
    ui::TLabel* graphs[kGraphCount] = {};
    ui::TLabel* ranges[kRangeCount] = {};
    ui::TTimeGraph* graph = nullptr;
  };

  explicit HistoryPage(ActionWindow& window) : window_(window) {}
  HistoryPage(const HistoryPage&) = delete;
  HistoryPage& operator=(const HistoryPage&) = delete;

  // Makes the page's controls on `page` and connects them; `back` runs on the way back.
  void MakeControls(ui::TContainer* page, std::function<void()> back);
  // The texts of the user's language, and the buttons placed after them.
  void ApplyTexts();
  // Shows `graph` of the chosen drive over the chosen range, read afresh.
  void Open(HistoryGraph graph);
  void ChooseGraph(HistoryGraph graph);
  void ChooseRange(Range range);
  // Asks the history lane for the chosen drive's rows of the chosen range.
  void Refresh();

  Controls controls;
  std::string databasePath;        // empty: no history here
  std::function<int64_t()> clock;  // seconds UTC now
  char decimalSeparator = '.';     // the user's, for the bytes written
  // What the last read asked of the database, for the tests to see.
  HistoryFilter asked;

  HistoryGraph Graph() const { return graph_; }
  Range ChosenRange() const { return range_; }

 private:
  struct Read;
  void Show(const Read& read);
  void ShowGraph();
  void Arrange();
  void Mark();
  int64_t RangeStart(int64_t now) const;

  ActionWindow& window_;
  HistoryGraph graph_ = HistoryGraph::Temperature;
  Range range_ = kWeek;
  int request_ = 0;  // reads asked for so far; an older one's result is dropped
  DriveKey drive_;   // whose rows are shown
  std::shared_ptr<const std::vector<HistoryRow>> rows_ =
      std::make_shared<std::vector<HistoryRow>>();
  int64_t shownAt_ = 0;  // the clock when the rows were read
};
