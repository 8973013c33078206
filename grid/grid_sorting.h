// Sorting the grid's rows, window-free: the cell comparison with its sort
// styles and the blank rule, the tie-breaks to the right and along the sort
// index list, the two quicksorts (their comparison is no strict weak order:
// cells that do not read as numbers compare equal, so the partition below
// is kept as it is instead of a library sort), the row swap that carries
// heights, row marks and the cursor row, and the three sort runs.
//
// A sort run works on three scratch rows added below the grid. Whatever
// happens during the run (an event may raise), one cleanup empties and
// removes them and puts back column 0 when it was set aside, so the grid
// keeps its shape.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "grid/grid_model.h"
#include "grid/int_lists.h"

namespace qx::grid {

enum class TSortDirection { sdAscending, sdDescending };

using TSortStyle = std::uint8_t;
constexpr TSortStyle stAuto = 0, stText = 1, stNumber = 2, stDateTime = 3, stTextNoCase = 4, stTextCase = 5,
                     stDateDayFirst = 6, stDateMonthFirst = 7, stCustom = 8, stNumberGrouped = 9,
                     stLocaleText = 10, stLocaleTextNoCase = 11, stRaw = 12, stPlainText = 13,
                     stGraphicValue = 14;

class TGridSorter {
 public:
  explicit TGridSorter(TGridModel& model) : model_(model) {}

  // ---- settings (the grid copies its own in before a run)
  int SortColumn = 0;
  TSortDirection SortDirection = TSortDirection::sdAscending;
  bool SortFull = true;
  bool SortSingleColumn = false;
  bool SortIgnoreBlanks = false;
  bool SortAutoFormat = true;
  bool SortNormalCellsOnly = false;
  bool DisjunctRowSelect = false;
  int FixedCols = 0;
  // The list the indexed sort reads; SortByColumn clears it.
  TSortIndexList* Indexes = nullptr;

  // ---- the grid's questions and events
  // Refines the style (preset to stAuto or stText) and the two affixes (preset empty).
  std::function<void(int col, TSortStyle& style, std::string& prefix, std::string& suffix)> GetCellFormat;
  std::function<void(const std::string& str1, const std::string& str2, int& res)> OnCustomCompare;
  std::function<void(int col, int row1, int row2, int& res)> OnRawCompare;
  // The locale comparison (any sign); without one the texts compare by bytes,
  // upper-cased first when case does not count.
  std::function<int(const std::string& a, const std::string& b, bool caseSensitive)> LocaleCompare;

  // The row the cursor stands on; it follows its data through every swap.
  int CursorRow = -1;

  // ---- statistics, counted up and never reset
  std::int64_t Comparisons = 0;
  std::int64_t Swaps = 0;

  // ---- comparisons, -1, 0 or 1
  int CompareCells(int col, int row1, int row2);
  int CompareRowsFull(int col, int row1, int row2);
  int CompareRowsIndexed(int depth, int row1, int row2);

  // ---- the quicksorts over rows first..last (scratch rows must be present)
  void QuickSortRows(int col, int first, int last);
  void QuickSortRowsIndexed(int first, int last);
  void SwapRows(int row1, int row2);

  // ---- sort runs
  void SortByColumn();
  void SortGroups();
  // Raises EExtGridError "No indexes specified for indexed sort" on an empty list.
  void SortByIndex();

 private:
  enum class TRun { Column, Groups, Index };
  void Run(TRun run);
  int PivotRow() const { return model_.RowCount() - 2; }
  void CopyRow(int from, int to);
  void QuickSortPart(int col, int first, int last, bool indexed);

  TGridModel& model_;
  int order_ = 1;
};

// The comparison of two texts under a style that needs no grid (text,
// number, date and plain-text styles); the blank rule is not applied.
int CompareTexts(TSortStyle style, const std::string& a, const std::string& b, const std::string& prefix,
                 const std::string& suffix);
// The style stAuto stands for, detected from one text.
TSortStyle DetectSortStyle(const std::string& text);

}  // namespace qx::grid
