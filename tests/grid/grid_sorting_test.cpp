// Sorting the grid's rows: styles detected and given, affixes, blanks last
// both ways, tie-breaks to the right and along the index list, the row swap
// carrying heights, marks and the cursor row, and a raising event leaving
// the grid's shape intact.
#include "grid/grid_sorting.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/format_settings.h"

namespace qx::grid {
namespace {

// A grid of one header row and the given column texts (one vector per row).
std::unique_ptr<TGridModel> Grid(const std::vector<std::vector<std::string>>& rows) {
  // The first row fixes the column count, so the list must not be empty and no later row may be
  // shorter than the first.
  const int cols = static_cast<int>(rows.front().size());
  auto g = std::make_unique<TGridModel>(cols, static_cast<int>(rows.size()) + 1);
  for (int c = 0; c < cols; ++c) g->Cells(c, 0) = "H" + std::to_string(c);
  // Data row r lands in grid row r + 1, below the header texts H0, H1 and so on.
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < cols; ++c) g->Cells(c, static_cast<int>(r) + 1) = rows[r][static_cast<std::size_t>(c)];
  return g;
}

// Reading starts at FixedRows, so the header text is left out and the result can be compared
// directly with the data rows.
std::vector<std::string> Column(const TGridModel& g, int col) {
  std::vector<std::string> out;
  for (int r = g.FixedRows; r < g.RowCount(); ++r) out.push_back(g.Cells(col, r));
  return out;
}

using Texts = std::vector<std::string>;

TEST(GridSortStyles, DetectedFromTheFirstRowAndGiven) {
  struct Case {
    const char* name;
    TSortStyle style;  // stAuto: detected
    Texts in, out;
  } cases[] = {
      // An empty first cell counts as a number: 10 > 9 by value.
      {"empty first row reads as numbers", stAuto, {"", "10", "9", "100"}, {"", "9", "10", "100"}},
      {"day and month first row reads as dates", stAuto, {"12/5/2001", "1/5/2001", "3/1/2000"},
       {"3/1/2000", "1/5/2001", "12/5/2001"}},
      // The slash stands at position 5: text, byte order.
      {"year first reads as text", stAuto, {"2001/12/05", "2001/02/05", "1999/9/1"},
       {"1999/9/1", "2001/02/05", "2001/12/05"}},
      {"text is case-sensitive", stText, {"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
      {"number grouped drops thousand separators", stNumberGrouped, {"1,000", "20", "3,000,000"},
       {"20", "1,000", "3,000,000"}},
      {"day-first dates", stDateDayFirst, {"1/2/2001", "2/1/2001"}, {"2/1/2001", "1/2/2001"}},
      {"month-first dates", stDateMonthFirst, {"2/1/2001", "1/2/2001"}, {"1/2/2001", "2/1/2001"}},
      {"plain text strips the tags", stPlainText, {"<b>c</b>", "b", "<i>a</i>"}, {"<i>a</i>", "b", "<b>c</b>"}},
  };
  // Default format settings hold for the whole loop, so detecting and reading numbers and dates
  // does not depend on whatever settings were current before.
  ScopedFormatSettings fs(FormatSettings{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texts rows = c.in;
    std::vector<std::vector<std::string>> data;
    for (auto& t : rows) data.push_back({t});
    auto g = Grid(data);
    TGridSorter s(*g);
    // Blanks must take part as values here: the first case expects its empty cell in front of 9,
    // whereas ignored blanks would go to the end.
    s.SortIgnoreBlanks = false;
    s.GetCellFormat = [&](int, TSortStyle& st, std::string&, std::string&) {
      // For stAuto the style is left as the sorter detected it; otherwise the event's answer
      // replaces the detected one.
      if (c.style != stAuto) st = c.style;
    };
    s.SortByColumn();
    EXPECT_EQ(Column(*g, 0), c.out);
  }
}

// With the affixes stripped the cells compare as 4, 30 and 100. Compared as text, "$100kg" would
// come first and "$4kg" last.
TEST(GridSortStyles, AffixesAndNonNumbers) {
  auto g = Grid({{"$30kg"}, {"$4kg"}, {"$100kg"}});
  TGridSorter s(*g);
  s.GetCellFormat = [](int, TSortStyle& st, std::string& pre, std::string& suf) {
    st = stNumber;
    pre = "$";
    suf = "kg";
  };
  s.SortByColumn();
  EXPECT_EQ(Column(*g, 0), (Texts{"$4kg", "$30kg", "$100kg"}));

  // A text that is no number is equal to everything: the pair is left alone.
  auto h = Grid({{"x"}, {"2"}});
  TGridSorter t(*h);
  t.GetCellFormat = [](int, TSortStyle& st, std::string&, std::string&) { st = stNumber; };
  EXPECT_EQ(t.CompareCells(0, 1, 2), 0);
  t.SortByColumn();
  EXPECT_EQ(Column(*h, 0), (Texts{"x", "2"}));
  // A style beyond the table makes every comparison "greater".
  t.GetCellFormat = [](int, TSortStyle& st, std::string&, std::string&) { st = 15; };
  // Only the event has changed since the last sort, so the new result also shows that CompareCells
  // asks for the style itself.
  EXPECT_EQ(t.CompareCells(0, 2, 1), 1);
}

TEST(GridSortBlanks, LastInBothDirections) {
  // Descending is not the ascending result reversed: the letters turn round, but both empty cells
  // stay at the end.
  for (auto dir : {TSortDirection::sdAscending, TSortDirection::sdDescending}) {
    auto g = Grid({{"b"}, {""}, {"c"}, {""}, {"a"}});
    TGridSorter s(*g);
    s.SortAutoFormat = false;
    s.SortIgnoreBlanks = true;
    s.SortDirection = dir;
    s.SortByColumn();
    const Texts want = dir == TSortDirection::sdAscending ? Texts{"a", "b", "c", "", ""} : Texts{"c", "b", "a", "", ""};
    EXPECT_EQ(Column(*g, 0), want);
  }
}

// Column 0 names the rows. Row w leads with 0 in the sort column; the other three tie at 1. Column
// 2 then puts both "a" rows before z, and column 3 puts x (1) before y (9). SortFull is left at
// its initial value, which has to be on for this order.
TEST(GridSortTieBreaks, FullSortLooksRightAndNeverLeft) {
  // Column 0 lies left of the sort column: it never takes part.
  auto g = Grid({{"z", "1", "b", "2"}, {"y", "1", "a", "9"}, {"x", "1", "a", "1"}, {"w", "0", "q", "q"}});
  TGridSorter s(*g);
  s.SortColumn = 1;
  s.SortAutoFormat = false;
  s.SortByColumn();
  EXPECT_EQ(Column(*g, 0), (Texts{"w", "x", "y", "z"}));

  // Without SortFull the tie stays wherever the partition leaves it, and
  // SortSingleColumn moves only the sort column.
  auto h = Grid({{"r1", "c"}, {"r2", "a"}, {"r3", "b"}});
  TGridSorter t(*h);
  t.SortColumn = 1;
  t.SortSingleColumn = true;
  t.SortByColumn();
  EXPECT_EQ(Column(*h, 1), (Texts{"a", "b", "c"}));
  // The row names stay put while column 1 is sorted, so the rows are deliberately torn apart: "a"
  // now stands beside r1, not r2.
  EXPECT_EQ(Column(*h, 0), (Texts{"r1", "r2", "r3"}));
}

TEST(GridSortIndexed, ListOrderAndDirections) {
  auto g = Grid({{"1", "b", "2"}, {"1", "a", "1"}, {"0", "b", "9"}, {"1", "b", "3"}});
  TSortIndexList idx;
  TGridSorter s(*g);
  // The sorter is given only a pointer to the list, so the list has to live as long as the sorter
  // uses it.
  s.Indexes = &idx;
  EXPECT_THROW(
      {
        try {
          // The inner try checks the message and throws again, because EXPECT_THROW looks at the
          // exception's type alone.
          s.SortByIndex();
        } catch (const EExtGridError& e) {
          EXPECT_STREQ(e.what(), "No indexes specified for indexed sort");
          throw;
        }
      },
      EExtGridError);
  // The refused sort must leave the header and the four data rows as they were in number.
  EXPECT_EQ(g->RowCount(), 5);
  idx.AddSortIndex(1, true);
  // The flag is the direction, true for ascending. The three "b" rows tie in column 1, so column 2
  // orders them downwards: 9, 3, 2.
  idx.AddSortIndex(2, false);
  s.SortByIndex();
  EXPECT_EQ(Column(*g, 1), (Texts{"a", "b", "b", "b"}));
  EXPECT_EQ(Column(*g, 2), (Texts{"1", "9", "3", "2"}));
  // SortByColumn clears the list.
  s.SortByColumn();
  EXPECT_EQ(idx.Count(), 0);
}

TEST(GridSortSwap, HeightsMarksAndCursorFollowTheirRows) {
  auto g = Grid({{"c"}, {"a"}, {"b"}});
  g->SetRowHeight(1, 40);
  g->SetRowSelected(1, true);
  TGridSorter s(*g);
  s.DisjunctRowSelect = true;
  // The height, the mark and the cursor all start on row 1, so each must turn up in row 3, where
  // "c" ends.
  s.CursorRow = 1;  // on "c"
  s.SortByColumn();
  EXPECT_EQ(Column(*g, 0), (Texts{"a", "b", "c"}));
  EXPECT_EQ(s.CursorRow, 3);
  EXPECT_EQ(g->RowHeight(3), 40);
  // Row 1 must have given its height away: heights are exchanged with the rows, not copied.
  EXPECT_EQ(g->RowHeight(1), g->DefaultRowHeight);
  EXPECT_TRUE(g->RowSelected(3));
  EXPECT_FALSE(g->RowSelected(1));
  // Only above zero is asked, since the exact counts depend on how the partition runs.
  EXPECT_GT(s.Comparisons, 0);
  EXPECT_GT(s.Swaps, 0);
}

TEST(GridSortRun, GraphicsShareNothingAfterTheSort) {
  auto g = Grid({{"3"}, {"1"}, {"2"}});
  g->EnableGraphics = true;
  for (int r = 1; r <= 3; ++r) {
    auto gr = std::make_unique<TCellGraphic>();
    gr->Kind = 4;
    // Only the graphic beside "1", in row 2 at first, is checked, so its state shows whether it
    // moved with its text to row 1.
    gr->State = g->Cells(0, r) == "1";
    // The move hands the graphic over to the grid; gr is null afterwards and must not be used.
    g->SetCellGraphic(0, r, std::move(gr));
  }
  TGridSorter s(*g);
  s.SortByColumn();
  EXPECT_EQ(g->RowCount(), 4);
  bool checked = false;
  // ASSERT stops the test here, as checked tells nothing unless the cell holds a check box.
  ASSERT_TRUE(g->CheckBoxState(0, 1, checked));
  EXPECT_TRUE(checked);  // the check box went with "1"
}

TEST(GridSortRun, ARaisingEventLeavesTheShapeAndTheData) {
  auto g = Grid({{"f", "1"}, {"e", "2"}, {"d", "3"}, {"c", "4"}, {"b", "5"}, {"a", "6"}});
  g->EnableGraphics = true;
  for (int r = 1; r <= 6; ++r) {
    auto gr = std::make_unique<TCellGraphic>();
    gr->Kind = 4;
    g->SetCellGraphic(0, r, std::move(gr));
  }
  TGridSorter s(*g);
  s.SortNormalCellsOnly = true;
  // Column 0 is both the sorter's fixed column and the sort column, and its texts must stand in
  // their first order after the failure.
  s.FixedCols = 1;
  s.SortColumn = 0;
  int calls = 0;
  s.GetCellFormat = [&](int, TSortStyle& st, std::string&, std::string&) {
    st = stCustom;
    // Four calls succeed before the throw, so the sort is already under way when it fails and has
    // something to put back.
    if (++calls == 5) throw std::runtime_error("event failed");
  };
  // Custom style sends each pair here. Equal texts would give 1 as well, which does not matter
  // with six different letters.
  s.OnCustomCompare = [](const std::string& a, const std::string& b, int& res) { res = a.compare(b) < 0 ? -1 : 1; };
  EXPECT_THROW(s.SortByColumn(), std::runtime_error);
  EXPECT_EQ(g->RowCount(), 7);
  EXPECT_EQ(g->ColCount(), 2);
  // Column 0 is back as it was; column 1 keeps all its texts.
  EXPECT_EQ(Column(*g, 0), (Texts{"f", "e", "d", "c", "b", "a"}));
  auto col1 = Column(*g, 1);
  // Swaps made before the throw may stay in column 1, so its order is open; sorting first checks
  // only that no text was lost or doubled.
  std::sort(col1.begin(), col1.end());
  EXPECT_EQ(col1, (Texts{"1", "2", "3", "4", "5", "6"}));
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(g->CellGraphicKind(0, r), 4);
}

TEST(GridSortRun, GroupsSortUnderTheirNodesOnly) {
  auto g = Grid({{"n1"}, {"c"}, {"a"}, {"n2"}, {"z"}, {"b"}});
  g->EnableGraphics = true;
  for (int r : {1, 4}) {
    auto gr = std::make_unique<TCellGraphic>();
    gr->Kind = kNodeKind;
    gr->State = true;
    // Three rows make up each group: the node and the two rows below it.
    gr->Number = 3;
    g->SetCellGraphic(0, r, std::move(gr));
  }
  TGridSorter s(*g);
  s.SortAutoFormat = false;
  s.SortGroups();
  // "b" stays in the second group although it would come before "c" in a sort over all rows; the
  // nodes keep rows 1 and 4.
  EXPECT_EQ(Column(*g, 0), (Texts{"n1", "a", "c", "n2", "b", "z"}));
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

// Read day first, 31/1/2001 is the day before 1/2/2001, and 2/3/01 is 2 March 2001, one day after
// 1/3/2001. When the days agree, the time decides, so 10:00 comes after 09:00.
TEST(GridSortStyles, DatesFollowTheShortDateFormat) {
  FormatSettings dayFirst;
  dayFirst.ShortDateFormat = "dd/mm/yyyy";
  // The settings object has to stay in scope until the loop ends, because CompareTexts is given no
  // format of its own.
  ScopedFormatSettings fs(dayFirst);
  struct Case {
    const char *a, *b;
    int want;
  } cases[] = {
      {"31/1/2001", "1/2/2001", -1}, {"1/12/2001", "2/1/2002", -1}, {"2/3/01", "1/3/2001", 1},
      {"1/2/2001 10:00", "1/2/2001 09:00", 1}, {"30/2/2001", "1/1/1900", -1},  // no date counts as 0
      {"1/2/2001", "1/2/2001", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareTexts(stDateTime, c.a, c.b, "", ""), c.want) << c.a << " " << c.b;
}

}  // namespace
}  // namespace qx::grid
