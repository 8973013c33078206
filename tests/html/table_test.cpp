/*
 * Tests HTML tables from attribute reading through grid building, column widths, row heights,
 * painting, lookups and printing. Cells are filled with stub sections of known size, so the
 * expected geometry can be worked out by hand: a column's width is its content plus padding on
 * both sides plus one cell spacing, and the table adds one more spacing at its end. A fixture
 * builds the table row by row, lays it out and paints it on a canvas whose pixels and calls can be
 * read back. Layout comes before painting, and painting before point lookups, since each step uses
 * positions the one before it stored. Default spacing is 2 and default padding 1, so a plain cell
 * adds 4 to its content in both directions.
 */
#include "html/table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/layout_error_host.h"
#include "html/page_budget.h"
#include "html/section_list.h"
#include "tests/doubles/recording_html_canvas.h"
#include "tests/html/cascade_fixture.h"

namespace qx::html {
namespace {

// A section of fixed minimum and maximum widths and a fixed height, that
// notes in a shared log which lookups reach it.
class Box : public TSectionBase {
 public:
  // The log may be null, as for the captions that no lookup test watches. It is not owned and must
  // outlive the calls that write to it.
  Box(TSectionList* list, std::string name, int min, int max, int height, std::vector<std::string>* log)
      : TSectionBase(list), Name(std::move(name)), Min(min), Max(max), Height(height), Log(log) {}
  void WidthRange(THtmlCanvas&, int& minWidth, int& maxWidth) override {
    minWidth = Min;
    maxWidth = Max;
  }
  // Stores the positions that painting and lookups read later, and takes exactly one document
  // index. Boxes laid out one after another thus get different FirstIndex values, by which a test
  // can tell them apart.
  int Layout(THtmlCanvas&, int, int y, int, int, int width, int, IndentManagerBasic&, int& maxWidth,
             int& docIndex) override {
    OriginY = TopY = PaintTop = y;
    LaidOutWidth = width;
    SectionHeight = Height;
    BottomY = PaintBottom = y + Height;
    FirstIndex = docIndex;
    IndexCount = 1;
    ++docIndex;
    maxWidth = Max;
    return Height;
  }
  // Paints nothing; it keeps the left edge handed down by the cell, so a test can check where the
  // content would start.
  int Paint(THtmlCanvas&, const THtmlRect&, IndentManagerBasic& indents, int, int, int) override {
    PaintedAtX = indents.LeftEdge;
    return OriginY + Height;
  }
  // Returning the box's own index lets a point lookup show which cell it reached.
  int CharIndexAtPoint(THtmlCanvas&, int, int, int&, int&, int&, bool&) override { return FirstIndex; }
  int FindText(int, const std::string&, bool) override { return Note(); }
  int SourceToDocPos(int, bool) override { return Note(); }
  int DocToSourcePos(int) override { return Note(); }
  void CopySelection() override { Note(); }
  // The copy starts with fresh LaidOutWidth and PaintedAtX but writes to the same log. The caller
  // receives a newly allocated object.
  TSectionBase* CreateCopy(TSectionList* owner) const override {
    return new Box(owner, Name, Min, Max, Height, Log);
  }
  // The answer -1 means not found, so the table goes on to ask its next section and the log ends
  // up holding the whole order of search.
  int Note() {
    if (Log) Log->push_back(Name);
    return -1;
  }

  std::string Name;
  int Min, Max, Height;
  std::vector<std::string>* Log;
  int LaidOutWidth = 0;
  int PaintedAtX = -1;
};

using Attrs = std::vector<std::pair<THtmlSymbol, std::string>>;

// An attribute as the tokenizer gives it: the text as written, its number
// without a percent sign.
void Fill(TAttributeList& list, const Attrs& attrs) {
  for (const auto& [symbol, text] : attrs) {
    std::string digits = text;
    if (!digits.empty() && digits.back() == '%') digits.pop_back();
    int n = 0;
    try {
      // Text that does not start with a number, such as a colour or "center", makes stoi throw;
      // the number then stays 0 and the text is passed on unchanged. "50%" gives the number 50
      // with the text "50%".
      n = std::stoi(digits);
    } catch (...) {
    }
    list.Add({symbol, n, text});
  }
}

// Builds one table without styles and keeps what it needs alive. The list is declared before the
// table that points to it, so on destruction the table goes first.
struct Table {
  TSectionList list;
  std::vector<std::string> log;
  std::unique_ptr<ThtmlTable> owned;
  // Stays usable after ownership has been moved out of the unique_ptr into a list or a block, for
  // as long as that new owner keeps the table.
  ThtmlTable* t = nullptr;

  explicit Table(const Attrs& attrs = {}) {
    TAttributeList a;
    Fill(a, attrs);
    owned = std::make_unique<ThtmlTable>(&list, &list, nullptr, &a);
    t = owned.get();
  }
  // Tests with a single row skip this call, as AddCell makes a row when the table has none.
  void Row(const Attrs& attrs = {}) {
    TAttributeList a;
    Fill(a, attrs);
    t->AddRow(std::make_unique<TCellList>(&a, nullptr));
  }
  // A cell holding one box of the given widths and height (none when max
  // is below 0).
  TCellObj* Cell(int min, int max, int height = 10, const Attrs& attrs = {}, std::uint8_t vAlign = kVAlignMiddle,
                 const std::string& name = "") {
    TAttributeList a;
    Fill(a, attrs);
    auto cell = std::make_unique<TCellObj>(&list, nullptr, &a, vAlign);
    if (max >= 0) cell->Content.Add(std::make_unique<Box>(&list, name, min, max, height, &log));
    return t->AddCell(std::move(cell));
  }
  // Valid only for a cell made with a max of 0 or more: an empty cell has no first item, and the
  // cast does not check the type.
  Box* BoxOf(TCellObj* cell) { return static_cast<Box*>(cell->Content.Items.front().get()); }
  // Lays the table out from x 0 in a room of the given width and returns the height. It can be
  // called again after changing a field such as SpecWidth or CaptionOnTop.
  int LayOut(int width, int y = 0) {
    IndentManagerBasic indents;
    indents.Init(0, width);
    indents.Width = width;
    int maxWidth = 0, docIndex = 0;
    return t->Layout(canvas, 0, y, 0, 0, width, 1000, indents, maxWidth, docIndex);
  }
  // Cuts the list to the columns in use, as the table's own container may hold more entries than
  // that.
  std::vector<int> Widths() const { return {t->Widths.begin(), t->Widths.begin() + t->ColumnCount}; }
  // The default x of 0 puts the table at the left edge; another x moves what is painted, and later
  // point lookups follow it.
  void Paint(RecordingHtmlCanvas& target, const THtmlRect& clip, int x = 0) {
    IndentManagerBasic indents;
    t->Paint(target, clip, indents, x, 0, 0);
  }
  RecordingHtmlCanvas canvas;
};

// ---- attributes and the grid ---------------------------------------------------------

TEST(TableAttributesTest, SpacingPaddingAndWidthsAreClampedOrIgnored) {
  struct Case {
    Attrs attrs;
    int spacing, padding;
    bool border;
  };
  // Spacing is clamped to 40 first, then a border adds 2: 100 with a border gives 42, and 0 gives
  // 2. Padding stops at 50. Negative values leave the defaults of 2 and 1.
  const Case cases[] = {
      {{}, 2, 1, false},
      {{{syBorder, "1"}}, 4, 1, true},
      {{{syCellspacing, "100"}}, 40, 1, false},
      {{{syCellspacing, "100"}, {syBorder, "1"}}, 42, 1, true},
      {{{syCellspacing, "0"}, {syBorder, "1"}}, 2, 1, true},
      {{{syCellpadding, "80"}}, 2, 50, false},
      {{{syCellpadding, "-3"}, {syCellspacing, "-3"}}, 2, 1, false},
      {{{syBorder, "0"}}, 2, 1, false},
  };
  for (const Case& k : cases) {
    Table table(k.attrs);
    EXPECT_EQ(table.t->CellSpacing, k.spacing);
    EXPECT_EQ(table.t->CellPadding, k.padding);
    EXPECT_EQ(table.t->Border, k.border);
  }

  // Percentages are kept in tenths of a percent, so "50%" is 500, with a flag to tell them from
  // pixels. Zero and anything above 100% count as no width.
  struct WidthCase {
    std::string width;
    int spec;
    bool percent;
  };
  const WidthCase widths[] = {{"150%", 0, false}, {"0", 0, false},   {"0%", 0, false},
                              {"50%", 500, true}, {"100%", 1000, true}, {"120", 120, false}};
  for (const WidthCase& k : widths) {
    Table table;
    TCellObj* cell = table.Cell(0, 0, 0, {{syWidth, k.width}});
    EXPECT_EQ(cell->SpecWidth, k.spec) << k.width;
    EXPECT_EQ(cell->SpecWidthPercent, k.percent) << k.width;
  }
}

TEST(TableAttributesTest, CellsAndRowsTakeTheirStyles) {
  Cascade c;
  c.Rules(
      "td { padding: 5px 6px; width: 40%; border-style: solid; border-width: 2px; border-color: #00FF00;"
      " background-color: #FF0000; page-break-before: always; height: 30px }"
      " th { width: 120px } tr { background-color: #0000FF; page-break-after: always }");
  TSectionList list;
  TAttributeList none;
  TCellObj styled(&list, &c.Open("td"), &none);
  c.Close();
  EXPECT_EQ(styled.SpecWidth, 400);
  EXPECT_TRUE(styled.SpecWidthPercent);
  EXPECT_EQ(styled.SpecHeight, 30);
  EXPECT_EQ(styled.PaddingTop(), 5);
  EXPECT_EQ(styled.PaddingLeft(), 6);
  EXPECT_TRUE(styled.HasBorderStyle);
  EXPECT_EQ(styled.BorderLeft(), 2);
  // The mask drops flag bits above the 24 colour bits, leaving the blue, green and red bytes.
  EXPECT_EQ(styled.BorderColor() & 0xFFFFFF, 0x00FF00);
  EXPECT_TRUE(styled.Content.HasBackground);
  EXPECT_EQ(styled.Content.BackgroundColor & 0xFFFFFF, 0x0000FFu);
  EXPECT_TRUE(styled.BreakBefore);
  // Prepare receives the table's padding for sides the cell leaves open. This cell has its own 5
  // and 6, so its horizontal extra is 6 + 2 + 2 + 6 = 16 and its vertical extra 14.
  styled.Prepare(1);
  EXPECT_EQ(styled.HSpace, 6 + 2 + 2 + 6);
  EXPECT_EQ(styled.VSpace, 5 + 2 + 2 + 5);

  TAttributeList width;
  Fill(width, {{syWidth, "50%"}});
  TCellObj header(&list, &c.Open("th"), &width);
  c.Close();
  EXPECT_EQ(header.SpecWidth, 120);  // the style's width wins
  EXPECT_FALSE(header.SpecWidthPercent);
  header.Prepare(3);
  EXPECT_EQ(header.PaddingTop(), 3);  // no padding of its own: the table's

  TAttributeList rowAttributes;
  Fill(rowAttributes, {{syBgcolor, "#00FF00"}, {syHeight, "40"}});
  TCellList row(&rowAttributes, &c.Open("tr"));
  c.Close();
  EXPECT_EQ(row.BackgroundColor & 0xFFFFFF, 0xFF0000);  // the style's colour wins
  EXPECT_EQ(row.SpecRowHeight, 40);
  row.Add(std::make_unique<TCellObj>(&list, nullptr, &none));
  row.Add(std::make_unique<TCellObj>(&list, &c.Open("td"), &none));
  c.Close();
  // A null entry is legal: it marks a place covered by a column span, and it counts towards the
  // row's length.
  row.Add(nullptr);
  EXPECT_TRUE(row.BreakAfter);
  EXPECT_TRUE(row.BreakBefore);  // from a cell
  // The cell gave no height of its own, so it takes the row's 40.
  EXPECT_EQ(row.Cells[0]->SpecHeight, 40);
  EXPECT_EQ(row.Count(), 3);
}

TEST(TableAttributesTest, BorderColorStandsInForTheDefaultLightAndDarkColours) {
  Table plain({{syBorder, "1"}});
  EXPECT_EQ(plain.t->LightColor, clBtnHighlight);
  EXPECT_EQ(plain.t->DarkColor, clBtnShadow);
  // BORDERCOLOR replaces both system colours, then a light or dark colour given by itself wins
  // over it. Here the light side becomes red while the dark side stays green.
  Table colored({{syBordercolor, "#FF0000"}, {syBordercolordark, "#00FF00"}});
  EXPECT_TRUE(colored.t->HasBorderColor);
  EXPECT_EQ(colored.t->BorderColor & 0xFFFFFF, 0x0000FF);
  EXPECT_EQ(colored.t->LightColor & 0xFFFFFF, 0x0000FF);
  EXPECT_EQ(colored.t->DarkColor & 0xFFFFFF, 0x00FF00);
}

TEST(TableGridTest, SpansBecomeEmptyPlacesAndFillersAndShortRowsStayShort) {
  Table table;
  table.Row();
  TCellObj* wide = table.Cell(0, 10, 10, {{syColspan, "2"}});
  table.Row();
  TCellObj* block = table.Cell(0, 10, 10, {{syColspan, "3"}, {syRowspan, "2"}});
  table.Cell(0, 10);
  table.Row();
  TCellObj* after = table.Cell(0, 10);
  table.Row();
  TCellObj* tall = table.Cell(0, 10, 10, {{syRowspan, "9"}});
  // Spans are turned into grid places here, so the entries checked below do not exist while the
  // cells are being added.
  table.t->Initialize();

  const auto& rows = table.t->Rows;
  // A span within one row leaves null places, whereas a span that also covers rows leaves filler
  // objects. Code that walks the cells must allow for both.
  ASSERT_EQ(rows[0]->Count(), 2);  // the short first row keeps its two entries
  EXPECT_EQ(rows[0]->Cells[0].get(), wide);
  EXPECT_EQ(rows[0]->Cells[1], nullptr);
  // A column span that also spans rows leaves fillers, and the rows below
  // get a filler under every column it covers.
  ASSERT_EQ(rows[1]->Count(), 4);
  EXPECT_EQ(rows[1]->Cells[0].get(), block);
  for (int c : {1, 2}) {
    ASSERT_NE(rows[1]->Cells[static_cast<std::size_t>(c)], nullptr);
    EXPECT_TRUE(rows[1]->Cells[static_cast<std::size_t>(c)]->IsFiller());
  }
  ASSERT_EQ(rows[2]->Count(), 4);
  for (int c : {0, 1, 2}) EXPECT_TRUE(rows[2]->Cells[static_cast<std::size_t>(c)]->IsFiller());
  EXPECT_EQ(rows[2]->Cells[3].get(), after);
  // A row span beyond the last row is cut to the rows left.
  EXPECT_EQ(tall->RowSpan, 1);
  // The widest row sets the count: three columns of the block plus one cell.
  EXPECT_EQ(table.t->ColumnCount, 4);
  EXPECT_TRUE(table.t->Initialized);
}

TEST(TableGridTest, TooManyColumnsRaiseAndLeaveTheTableUninitialised) {
  // One span is just past the limit of 200 columns, the other far past it, to show that the row
  // does not grow with the number in the attribute.
  for (const std::string& span : {std::string("201"), std::string("100000")}) {
    Table table;
    table.Cell(0, 10, 10, {{syColspan, span}});
    try {
      table.t->Initialize();
      ADD_FAILURE() << "no error for COLSPAN=" << span;
    } catch (const EProcessError& e) {
      EXPECT_STREQ(e.what(), "Table has too many Columns");
    }
    // The flag must stay false after the exception, so that a half-built grid is not taken for a
    // finished one.
    EXPECT_FALSE(table.t->Initialized);
    // A huge span is counted only as far as it matters.
    EXPECT_LE(table.t->Rows[0]->Count(), kColumnSlots);
  }
  Table fits;
  fits.Cell(0, 10, 10, {{syColspan, "200"}});
  EXPECT_NO_THROW(fits.t->Initialize());
  EXPECT_EQ(fits.t->ColumnCount, 200);
}

// Row spans whose fillers would take the page past its ceiling cut the
// table at that row; of the rows cut, only the cells that hold something the
// page may still name are kept: fillers and empty cells are freed at once.
TEST(TableGridTest, RowsCutAtTheCeilingKeepOnlyCellsWithContent) {
  // Declared before the scope object that refers to it, so it is still there when that scope ends.
  TPageBudget budget;
  budget.Bytes = 400'000;
  ScopedPageBudget scoped(budget);
  Table table;
  for (int r = 0; r < 300; ++r) {
    table.Row();
    // The spans overlap, so row r starts with up to r fillers and the charge grows with about the
    // square of the row count. A span of 190 holds the grid to 191 columns, below the limit of
    // 200, so memory is what stops the table.
    table.Cell(0, 10, 10, {{syRowspan, "190"}});
    table.Cell(0, -1);  // empty
  }
  table.t->Initialize();
  const auto rows = static_cast<int>(table.t->Rows.size());
  EXPECT_LT(rows, 300);
  EXPECT_GT(rows, 0);
  EXPECT_NE(table.list.CutReasons & pcMemory, 0u);
  int kept = 0;
  for (const auto& row : table.t->CutRows) {
    for (const auto& cell : row->Cells) {
      ASSERT_NE(cell, nullptr);
      EXPECT_FALSE(cell->IsFiller());
      EXPECT_FALSE(cell->Content.Items.empty());
      ++kept;
    }
  }
  // Each source row holds one full and one empty cell, so the cut rows must keep one cell apiece.
  // Fewer would mean content was lost, more that fillers or empty cells were kept.
  EXPECT_EQ(kept, 300 - rows) << "one cell with content per row cut";
  // The ceiling may be overshot by at most 200 sections, which is a row of the greatest allowed
  // width.
  EXPECT_LE(table.list.BytesCharged, budget.Bytes + 200 * static_cast<std::int64_t>(kSectionBytes));
}

// Keeps the messages in order so that a test can compare the whole list, which also catches a
// message shown twice.
class RecordingTableErrors : public LayoutErrorHost {
 public:
  void ShowError(const std::string& message) override { Messages.push_back(message); }
  std::vector<std::string> Messages;
};

TEST(TableGridTest, ACellDropsATableWithTooManyColumnsAndShowsTheMessage) {
  RecordingTableErrors errors;
  ScopedLayoutErrorHost scope(&errors);
  Table table;
  table.Cell(0, 10, 10, {{syColspan, "201"}});
  // The list owns the table from here on. Layout will drop it, so table.t must not be used after
  // DoLayout.
  table.list.Add(std::move(table.owned));
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  table.list.DoLayout(canvas, 0, 400, 1000, maxWidth, docIndex);
  EXPECT_TRUE(table.list.Items.empty());
  EXPECT_EQ(errors.Messages, std::vector<std::string>{"Table has too many Columns"});
}

// ---- column widths -------------------------------------------------------------------

TEST(TableWidthTest, ColumnWidthsFollowPercentagesPixelWidthsAndSpans) {
  struct Case {
    const char* what;
    std::function<void(Table&)> build;
    int available;
    std::vector<int> widths;
  };
  // Maximum widths 30, 20 and 100 with spacing and padding.
  const auto percentExample = [](Table& t) {
    // Each column adds 4 to its box, giving maxima of 30, 20 and 100. In a room of 202, 200 is
    // left for columns: 30% is 60, 20% is 40, and the remaining 100 is just what the third wants.
    // A room of 500 changes nothing, as the table does not grow past its need.
    t.Cell(10, 26, 10, {{syWidth, "30%"}});
    t.Cell(10, 16, 10, {{syWidth, "20%"}});
    t.Cell(10, 96);
  };
  // A pixel WIDTH: minimum 14 and 24, maximum 104 and 204.
  const auto pixelPair = [](Table& t) {
    // A pixel width raises the maximum to 104 but leaves the minimum at 14. In a room of 200 the
    // minima 14 and 24 leave 160 of 198 to share by the ranges 90 and 180: 53 and 107, hence 67
    // and 131.
    t.Cell(10, 10, 10, {{syWidth, "100"}});
    t.Cell(20, 200);
  };
  const Case cases[] = {
      {"30% 20% and auto",
       percentExample,
       202,
       {60, 40, 100}},
      {"30% 20% and auto with room to spare",
       percentExample,
       500,
       {60, 40, 100}},
      {"pixel widths between minimum and maximum",
       pixelPair,
       200,
       {67, 131}},
      {"pixel widths below the minimum",
       pixelPair,
       30,
       {14, 24}},
      {"pixel widths above the maximum",
       pixelPair,
       400,
       {104, 204}},
      {"no percentages share the room by the widths' ranges",
       [](Table& t) {
         // Minima are 14 each and maxima 54 and 154. Of the 100 for columns 72 is spare, shared 40
         // to 140, so 16 and 56 are added.
         t.Cell(10, 50);
         t.Cell(10, 150);
       },
       102,
       {30, 70}},
      // A span wider than its columns widens them in proportion.
      {"a span widens its columns",
       [](Table& t) {
         t.Row();
         // The columns want 10 and 30 while the span wants 80, so both are doubled to 20 and 60.
         t.Cell(6, 6);
         t.Cell(26, 26);
         t.Row();
         t.Cell(76, 76, 10, {{syColspan, "2"}});
       },
       82,
       {20, 60}},
  };
  for (const Case& k : cases) {
    Table table;
    k.build(table);
    table.LayOut(k.available);
    EXPECT_EQ(table.Widths(), k.widths) << k.what;
    // Each column includes one spacing; the extra one added here closes the far edge of the table.
    int sum = table.t->CellSpacing;
    for (int w : k.widths) sum += w;
    EXPECT_EQ(table.t->TableWidth, sum) << k.what;
  }
}

TEST(TableWidthTest, GeneratedTablesKeepTheirColumnsWithinTheTableAndNeverNegative) {
  // Tables of every shape that spans, pixel widths, percentages, spacing
  // and room can give: columns are never negative, add up to the table,
  // and the cells are painted and asked without fault.
  std::uint32_t seed = 12345;
  // A fixed seed gives the same tables on every run, so the round number in a failure is enough to
  // find the table again. The result runs from 0 to n - 1 and is taken from the higher bits of the
  // state.
  const auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  for (int round = 0; round < 300; ++round) {
    Table table({{syCellspacing, std::to_string(next(5))}, {syCellpadding, std::to_string(next(4))}});
    const int rows = 1 + next(4);
    for (int r = 0; r < rows; ++r) {
      table.Row();
      const int cells = next(5);
      for (int k = 0; k < cells; ++k) {
        Attrs attrs;
        // Spans of 2 to 4 may reach past the last row or over columns with no cell of their own,
        // which is intended.
        if (next(4) == 0) attrs.push_back({syColspan, std::to_string(2 + next(3))});
        if (next(4) == 0) attrs.push_back({syRowspan, std::to_string(2 + next(3))});
        switch (next(4)) {
          case 0: attrs.push_back({syWidth, std::to_string(1 + next(120)) + "%"}); break;
          case 1: attrs.push_back({syWidth, std::to_string(next(300))}); break;
          default: break;
        }
        const int min = next(60);
        table.Cell(min, next(3) == 0 ? -1 : min + next(200), next(40), attrs);
      }
    }
    // The draw can be 0, which means no specified width, so both paths are taken.
    if (next(3) == 0) table.t->SpecWidth = next(500);
    if (next(4) == 0) table.t->SpecHeight = next(300);
    const int available = next(600);
    const int height = table.LayOut(available, 10);
    int sum = table.t->CellSpacing;
    for (int w : table.Widths()) {
      EXPECT_GE(w, 0) << "round " << round;
      sum += w;
    }
    EXPECT_EQ(sum, table.t->TableWidth) << "round " << round;
    EXPECT_GE(height, 0);
    for (const auto& row : table.t->Rows) EXPECT_GE(row->RowHeight, 0) << "round " << round;
    // The canvas is smaller than many of the tables, so clipped painting is exercised as well.
    RecordingHtmlCanvas canvas(100, 100);
    table.Paint(canvas, {0, 0, 100, 100});
    int cx = 0, cy = 0, ch = 0;
    bool inText = false;
    // The answer is ignored: the points may lie inside or outside the table, and the call just has
    // to return.
    table.t->CharIndexAtPoint(canvas, next(200), 10 + next(200), cx, cy, ch, inText);
  }
}

TEST(TableWidthTest, ASpecifiedWidthIsSharedByPercentages) {
  struct Case {
    const char* first;
    const char* second;
    int spec;
    std::vector<int> widths;
  };
  // Two pixels go to the closing spacing. From 300, 298 is split 2 to 1 into 198 and 100; from
  // 200, 198 is split 80 to 60 into 113 and 85.
  const Case cases[] = {
      {"50%", "25%", 300, {198, 100}},  // room left goes to the percentages
      {"80%", "60%", 200, {113, 85}},   // too much is taken back from them
      {"50%", "", 200, {99, 99}},       // the rest goes to the column without
  };
  for (const Case& k : cases) {
    Table table;
    table.Cell(6, 10, 10, {{syWidth, k.first}});
    table.Cell(6, 10, 10, std::string(k.second).empty() ? Attrs{} : Attrs{{syWidth, k.second}});
    table.t->SpecWidth = k.spec;
    table.LayOut(600);
    EXPECT_EQ(table.Widths(), k.widths) << k.first << " " << k.second;
    EXPECT_EQ(table.t->TableWidth, k.spec);
  }
}

TEST(TableWidthTest, ASpanOverEmptyColumnsSharesItsWidthAlike) {
  // The spanned columns have no width at all: the span's minimum must
  // still be shared out, never lost or made negative.
  Table table({{syCellspacing, "0"}, {syCellpadding, "0"}});
  table.Row();
  table.Cell(50, 50, 10, {{syColspan, "2"}, {syWidth, "50%"}});
  table.Row();
  table.Cell(0, -1);
  table.Cell(0, -1);
  int min = 0, max = 0;
  table.t->WidthRange(table.canvas, min, max);
  EXPECT_EQ(min, 50);
  table.LayOut(50);
  EXPECT_EQ(table.Widths(), (std::vector<int>{25, 25}));
}

TEST(TableWidthTest, WidthRangeCountsSpacingTheSpecifiedWidthAndTheCaption) {
  Table table;
  table.Cell(20, 50);
  table.Cell(30, 60);
  int min = 0, max = 0;
  table.t->WidthRange(table.canvas, min, max);
  EXPECT_EQ(min, 24 + 34 + 2);
  EXPECT_EQ(max, 54 + 64 + 2);
  // A specified width above the content's need fixes both ends of the range. Setting it back to 0
  // turns it off before the caption is tried.
  table.t->SpecWidth = 300;
  table.t->WidthRange(table.canvas, min, max);
  EXPECT_EQ(min, 300);
  EXPECT_EQ(max, 300);
  table.t->SpecWidth = 0;
  table.t->Caption->Content.Add(std::make_unique<Box>(&table.list, "caption", 400, 400, 10, nullptr));
  table.t->WidthRange(table.canvas, min, max);
  // The caption's 400 exceeds the 120 the cells want, so it alone decides both the minimum and the
  // maximum.
  EXPECT_EQ(min, 400);
  EXPECT_EQ(max, 400);
}

TEST(TableWidthTest, CellsAskingForAnyWidthAddUpWithoutOverflow) {
  // A page may ask for the largest width a number holds: the cell keeps a
  // width far beyond any screen, and the table's sums stay exact.
  Table table;
  TCellObj* first = table.Cell(20, 50, 10, {{syWidth, "2147483647"}});
  TCellObj* second = table.Cell(30, 60, 10, {{syWidth, "2147483647"}});
  // The attribute is capped at a million before any addition, so two such columns sum to 2000010,
  // far inside the range of an int.
  EXPECT_EQ(first->SpecWidth, 1000000);
  EXPECT_EQ(second->SpecWidth, 1000000);
  int min = 0, max = 0;
  table.t->WidthRange(table.canvas, min, max);
  EXPECT_EQ(max, 2 * (1000000 + 4) + 2);
  EXPECT_GT(table.LayOut(400), 0);
  for (const int w : table.Widths()) EXPECT_GE(w, 0);
}

// ---- heights, alignment and the caption -----------------------------------------

TEST(TableHeightTest, RowSpansSpreadTheirNeedAndTheLastRowTakesTheRemainder) {
  Table table;
  table.Row();
  TCellObj* tall = table.Cell(10, 10, 101, {{syRowspan, "2"}});
  table.Cell(10, 10, 10);
  table.Row();
  table.Cell(10, 10, 10);
  const int h = table.LayOut(200);
  // Each row needs 10 + 2 padding + 2 spacing = 14; the tall cell 105.
  EXPECT_EQ(table.t->Rows[0]->RowHeight, 14 + 38);
  EXPECT_EQ(table.t->Rows[1]->RowHeight, 14 + 39);
  EXPECT_EQ(tall->Height, 105);
  // The spanning cell reaches beyond its row's own height of 52, so the row also records the full
  // 105.
  EXPECT_EQ(table.t->Rows[0]->TallestCell, 105);
  EXPECT_EQ(h, 105 + 2);
  EXPECT_EQ(table.t->SectionHeight, h);
  EXPECT_EQ(table.t->BottomY, h);
}

TEST(TableHeightTest, ASpecifiedHeightStretchesTheRowsToSumExactly) {
  Table table;
  for (int r = 0; r < 3; ++r) {
    table.Row();
    table.Cell(10, 10, 10);
  }
  // After the closing spacing 199 is left for three rows: 66 for each, with the odd pixel going to
  // the last.
  table.t->SpecHeight = 201;
  EXPECT_EQ(table.LayOut(200), 201);
  EXPECT_EQ(table.t->Rows[0]->RowHeight, 66);
  EXPECT_EQ(table.t->Rows[1]->RowHeight, 66);
  EXPECT_EQ(table.t->Rows[2]->RowHeight, 67);
}

TEST(TableHeightTest, CellsAlignTheirContentAndAreLaidOutInPlace) {
  Table table;
  table.Cell(10, 10, 60);
  TCellObj* top = table.Cell(10, 10, 10, {}, kVAlignTop);
  TCellObj* middle = table.Cell(10, 10, 10, {}, kVAlignMiddle);
  TCellObj* bottom = table.Cell(10, 10, 10, {}, kVAlignBottom);
  TCellObj* baseline = table.Cell(10, 10, 10, {}, kVAlignBaseline);
  table.LayOut(400, 100);
  // The row is 64 high: 50 to spare in each small cell.
  EXPECT_EQ(top->ContentOffset, 0);
  EXPECT_EQ(middle->ContentOffset, 25);
  // The offset is the spare 50 for the bottom, half of it for the middle and 0 for the top. With
  // these boxes baseline comes out the same as bottom.
  EXPECT_EQ(bottom->ContentOffset, 50);
  EXPECT_EQ(baseline->ContentOffset, 50);
  // Content starts below the spacing and the padding.
  EXPECT_EQ(table.BoxOf(middle)->OriginY, 100 + 2 + 1 + 25);
  EXPECT_EQ(table.BoxOf(middle)->LaidOutWidth, 10 + 2 + 2 - 2 - 2);
}

TEST(TableHeightTest, AWiderCaptionCentresTheTableAndABottomCaptionFollowsIt) {
  Table table;
  table.Cell(96, 96, 20);
  Box* caption = nullptr;
  {
    auto box = std::make_unique<Box>(&table.list, "caption", 202, 202, 15, nullptr);
    caption = box.get();
    table.t->Caption->Content.Add(std::move(box));
  }
  EXPECT_EQ(table.LayOut(400), 15 + 26);
  EXPECT_EQ(table.t->TableWidth, 102);
  // The overall width is the larger of the caption's 202 and the table's 96 + 4 + 2 = 102; half
  // the difference, 50, is the table's offset.
  EXPECT_EQ(table.t->OverallWidth, 202);
  EXPECT_EQ(table.t->TableOffset, 50);
  EXPECT_EQ(table.t->CaptionHeight, 15);
  EXPECT_EQ(table.t->BodyHeight, 26);
  EXPECT_EQ(caption->OriginY, 0);

  // The caption's place is worked out during layout, so the table is laid out again after the
  // switch. The caption then starts at the body's height of 26.
  table.t->CaptionOnTop = false;
  table.LayOut(400);
  EXPECT_EQ(caption->OriginY, 26);

  Table narrow;
  narrow.Cell(96, 96, 20);
  narrow.t->Caption->Content.Add(std::make_unique<Box>(&narrow.list, "caption", 50, 50, 15, nullptr));
  narrow.LayOut(400);
  // A caption narrower than the table must not move it; the offset stays 0 and does not go
  // negative.
  EXPECT_EQ(narrow.t->TableOffset, 0);
}

TEST(TableBlockTest, ATableInItsBlockTakesTheBlocksWidthAndPaintsInPlace) {
  Cascade c;
  Table table;
  table.Cell(20, 50, 10, {{syBgcolor, "#FF0000"}});
  table.Cell(20, 50, 10);
  ThtmlTable* t = table.t;
  TAttributeList attributes;
  Fill(attributes, {{syWidth, "50%"}, {syAlign, "center"}});
  // The block takes ownership of the table and the list takes the block, so only the plain pointer
  // saved above reaches the table from now on.
  table.list.Add(std::make_unique<TTableBlock>(&table.list, &c.Open("table"), &table.list, std::move(table.owned),
                                               &attributes, 1));
  RecordingHtmlCanvas canvas(400, 60);
  int maxWidth = 0, docIndex = 0;
  table.list.DoLayout(canvas, 0, 400, 1000, maxWidth, docIndex);
  // The WIDTH of 50% is the block's and is taken of the 400 available, so the table inside must
  // fill 200: 198 for its columns and 2 for the closing spacing.
  EXPECT_EQ(t->TableWidth, 200);
  EXPECT_EQ(t->Widths[0] + t->Widths[1], 198);
  table.list.PaintCell(canvas, {0, 0, 400, 60}, 400, 0, 0, 0, 0);
  // Centred: the table starts at 100, its first cell's box at 102.
  EXPECT_EQ(t->PaintedX, 100);
  EXPECT_EQ(canvas.At(105, 5), 0x0000FFu);
  EXPECT_NE(canvas.At(98, 5), 0x0000FFu);
}

// ---- painting ------------------------------------------------------------------------

TEST(TablePaintTest, BackgroundsBordersAndTheSpacingColour) {
  // As the canvas stores colours, the border colour reads 0xFF0000, the light side 0x00FF00 and
  // the dark side 0x00FFFF.
  Table table({{syBorder, "1"}, {syBordercolor, "#0000FF"}, {syBordercolorlight, "#00FF00"},
               {syBordercolordark, "#FFFF00"}});
  table.t->HasBackground = true;
  table.t->BackgroundColor = 0x00FF00;  // green for cells without their own
  table.Cell(10, 10, 10, {{syBgcolor, "#FF0000"}});
  table.Cell(10, 10, 10);
  table.LayOut(200);
  // The pixel positions below rest on these widths, 10 + 2 of padding + 4 of spacing, so the test
  // stops here if they differ.
  ASSERT_EQ(table.Widths(), (std::vector<int>{16, 16}));
  RecordingHtmlCanvas canvas(100, 60);
  table.Paint(canvas, {0, 0, 100, 60}, 5);
  EXPECT_EQ(table.t->PaintedX, 5);
  // Spacing 4: the cells' boxes run from x 9 to 21 and from 25 to 37, from
  // y 4 to 18 (colours are 0x00BBGGRR).
  EXPECT_EQ(canvas.At(14, 10), 0x0000FFu);  // the cell's own red
  EXPECT_EQ(canvas.At(30, 10), 0x00FF00u);  // the table's green
  // The spacing shows BORDERCOLOR, cut one pixel wider around each cell,
  // where the cells' sunken frames lie (dark at the top left, light at
  // the bottom right).
  EXPECT_EQ(canvas.At(6, 10), 0xFF0000u);
  EXPECT_EQ(canvas.At(23, 10), 0xFF0000u);
  EXPECT_EQ(canvas.At(8, 10), 0x00FFFFu);
  EXPECT_EQ(canvas.At(21, 10), 0x00FF00u);
  EXPECT_EQ(canvas.At(14, 17), 0xFF0000u);
  // The table's raised frame: light at its left edge, dark at its right.
  EXPECT_EQ(canvas.At(5, 10), 0x00FF00u);
  EXPECT_EQ(canvas.At(5 + table.t->TableWidth - 1, 10), 0x00FFFFu);
}

TEST(TablePaintTest, SystemColouredFramesAndNoFrameForAnEmptyCell) {
  Table table({{syBorder, "1"}});
  TCellObj* full = table.Cell(10, 10, 10);
  table.Cell(0, -1);  // empty
  table.LayOut(200);
  RecordingHtmlCanvas canvas(100, 60);
  table.Paint(canvas, {0, 0, 100, 60});
  int frames = 0;
  for (const std::string& call : canvas.Calls)
    if (call.rfind("line", 0) == 0) ++frames;
  // Two lines for the table's raised frame, two for the one full cell.
  EXPECT_EQ(frames, 4);
  // System colours are indexes, not pixel values; they have to be resolved and masked before they
  // can be compared with the canvas.
  const TColorRef shadow = static_cast<TColorRef>(ColorToRGB(clBtnShadow)) & 0xFFFFFF;
  // The sunken frame of the full cell: shadow at its top left, one pixel
  // outside its box.
  EXPECT_EQ(canvas.At(4 - 1, 4 + 3), shadow);
  EXPECT_EQ(canvas.At(4 + 3, 4 - 1), shadow);
  (void)full;
}

TEST(TablePaintTest, ContentIsPaintedInsideTheCellAndLookupsFindIt) {
  Table table;
  table.Row();
  TCellObj* tall = table.Cell(10, 10, 40, {{syRowspan, "2"}}, kVAlignTop, "tall");
  TCellObj* right = table.Cell(10, 10, 10, {}, kVAlignTop, "right");
  table.Row();
  TCellObj* below = table.Cell(10, 10, 10, {}, kVAlignTop, "below");
  table.LayOut(200, 50);
  RecordingHtmlCanvas canvas(200, 200);
  // Painting at x 20 must come before the lookups, which search where the table was last painted:
  // x 5 is left of it although the layout began at 0.
  table.Paint(canvas, {0, 0, 200, 200}, 20);
  EXPECT_EQ(table.BoxOf(tall)->PaintedAtX, 20 + 2 + 1);
  EXPECT_EQ(tall->Content.CellY, 50);
  // A point low in the row-spanning cell, in the second row's band, is the
  // tall cell's; the other column of that band is the lower cell's.
  THtmlCanvas& c = canvas;
  int cx = 0, cy = 0, ch = 0;
  bool inText = false;
  const int x0 = 20 + 3;
  // The tall cell is 44 high, so y 91 lies in it near the bottom, below the start of the second
  // row. A lookup that went by the row alone would miss it.
  EXPECT_EQ(table.t->CharIndexAtPoint(c, x0, 50 + tall->Height - 3, cx, cy, ch, inText),
            table.BoxOf(tall)->FirstIndex);
  EXPECT_EQ(table.t->CharIndexAtPoint(c, x0 + tall->Width, 50 + right->Height + 5, cx, cy, ch, inText),
            table.BoxOf(below)->FirstIndex);
  EXPECT_EQ(table.t->CharIndexAtPoint(c, x0 + tall->Width, 55, cx, cy, ch, inText), table.BoxOf(right)->FirstIndex);
  EXPECT_EQ(table.t->CharIndexAtPoint(c, 5, 60, cx, cy, ch, inText), -1) << "left of the table";
  EXPECT_EQ(table.t->CharIndexAtPoint(c, x0, 10, cx, cy, ch, inText), -1) << "above the table";
}

TEST(TableLookupTest, IndexLookupsAskTheCaptionAndTheCellsInDocumentOrder) {
  Table table;
  table.Row();
  table.Cell(10, 10, 10, {}, kVAlignTop, "a");
  table.Cell(10, 10, 10, {}, kVAlignTop, "b");
  table.Row();
  table.Cell(10, 10, 10, {}, kVAlignTop, "c");
  table.t->Caption->Content.Add(std::make_unique<Box>(&table.list, "caption", 10, 10, 10, &table.log));
  table.LayOut(200);

  const auto order = [&](const std::function<void()>& ask) {
    table.log.clear();
    ask();
    return table.log;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(order([&] { table.t->FindText(0, "x", false); }), (V{"caption", "a", "b", "c"}));
  EXPECT_EQ(order([&] { table.t->SourceToDocPos(5, false); }), (V{"caption", "a", "b", "c"}));
  // Searching backwards reverses the whole order, the caption included.
  EXPECT_EQ(order([&] { table.t->SourceToDocPos(5, true); }), (V{"c", "b", "a", "caption"}));
  // With the caption below, DocToSourcePos asks it last, because document positions follow the
  // layout. SourceToDocPos still treats the caption as first, since its order does not depend on
  // where the caption is shown.
  table.t->CaptionOnTop = false;
  EXPECT_EQ(order([&] { table.t->DocToSourcePos(0); }), (V{"a", "b", "c", "caption"}));
  EXPECT_EQ(order([&] { table.t->SourceToDocPos(5, false); }), (V{"caption", "a", "b", "c"}));
  EXPECT_EQ(order([&] { table.t->SourceToDocPos(5, true); }), (V{"c", "b", "a", "caption"}));
}

// ---- printing ------------------------------------------------------------------------

TEST(TablePrintTest, ATableLowOnThePageThatDoesNotFitMovesToTheNextPage) {
  Table table;
  table.Cell(10, 10, 60);
  table.list.Printing = true;
  table.LayOut(200, 800);  // 66 high, from 800
  // The table runs from 800 to 866 and would be cut at 840. Painting instead pulls the page's end
  // up to the table's top and draws nothing, so the next page can start with the whole table.
  table.list.PageBottom = 840;
  RecordingHtmlCanvas canvas(200, 200);
  table.Paint(canvas, {0, 0, 200, 1000});  // a page of 1000: 800 is in the lowest third
  EXPECT_EQ(table.list.PageBottom, 800);
  EXPECT_TRUE(canvas.Calls.empty());

  // The previous paint shortened the page, so its end is set again before the second try.
  table.list.PageBottom = 1000;  // it fits: painted where it is
  table.Paint(canvas, {0, 0, 200, 1000});
  EXPECT_EQ(table.list.PageBottom, 1000);
}

TEST(TablePrintTest, RowPageBreaksEndThePageAboveOrBelowTheRow) {
  const auto build = [](Table& table) {
    for (int r = 0; r < 3; ++r) {
      table.Row();
      table.Cell(10, 10, 26, {{syBgcolor, "#FF0000"}});  // 30 high rows
    }
    table.list.Printing = true;
    // The pixel checks recognise a painted row by its background, so backgrounds have to be
    // printed.
    table.list.PrintTableBackground = true;
    table.LayOut(200, 0);
    table.list.PageBottom = 1000;
  };
  {
    Table table;
    build(table);
    table.t->Rows[1]->BreakBefore = true;
    RecordingHtmlCanvas canvas(200, 200);
    table.Paint(canvas, {0, 0, 200, 1000});
    // Rows are 26 + 4 = 30 high, so the second starts at 30; half of the spacing of 2 puts the cut
    // at 31, between the two cells' boxes.
    EXPECT_EQ(table.list.PageBottom, 30 + 1);  // the row's top plus half the spacing
    EXPECT_TRUE(table.list.PageShortened);
    EXPECT_EQ(canvas.At(10, 10), 0x0000FFu);  // the first row is painted
    EXPECT_NE(canvas.At(10, 45), 0x0000FFu);  // the second is left for the next page
  }
  {
    // Already at the top of the page: the break does nothing.
    Table table;
    build(table);
    // A break that ended the page at its own top would leave the same row for the next page again
    // and again, so it has no effect here.
    table.t->Rows[0]->BreakBefore = true;
    RecordingHtmlCanvas canvas(200, 200);
    table.Paint(canvas, {0, 0, 200, 1000});
    EXPECT_EQ(table.list.PageBottom, 1000);
    EXPECT_FALSE(table.list.PageShortened);
  }
  {
    Table table;
    build(table);
    table.t->Rows[0]->BreakAfter = true;
    RecordingHtmlCanvas canvas(200, 200);
    table.Paint(canvas, {0, 0, 200, 1000});
    // A break after the first row cuts at the same 31 as a break before the second.
    EXPECT_EQ(table.list.PageBottom, 30 + 1);
    EXPECT_EQ(canvas.At(10, 10), 0x0000FFu);  // the row itself is still painted
  }
}

TEST(TablePrintTest, APrintCopyKeepsBackgroundsOnlyWhenAskedTo) {
  for (const bool keep : {false, true}) {
    Table table;
    table.t->HasBackground = true;
    table.t->BackgroundColor = 0x00FF00;
    table.Cell(10, 10, 10, {{syBgcolor, "#FF0000"}});
    table.LayOut(200);
    TSectionList printList;
    // The copy reads this flag while it is being made, so it must be set before the constructor
    // runs.
    printList.PrintTableBackground = keep;
    ThtmlTable copy(&printList, *table.t);
    EXPECT_EQ(copy.HasBackground, keep);
    EXPECT_EQ(copy.Rows[0]->Cells[0]->Content.HasBackground, keep);
    // Column widths and height come over from the source table, which is why the copy can be
    // painted below without a layout of its own.
    EXPECT_EQ(copy.Widths, table.t->Widths);
    EXPECT_EQ(copy.SectionHeight, table.t->SectionHeight);
    RecordingHtmlCanvas canvas(100, 40);
    IndentManagerBasic indents;
    copy.Paint(canvas, {0, 0, 100, 40}, indents, 0, 0, 0);
    // The point lies inside the cell's box, which starts at 2 and is 12 wide, so red there depends
    // solely on whether the background was kept.
    EXPECT_EQ(canvas.At(8, 8) == 0x0000FFu, keep);
  }
}

}  // namespace
}  // namespace qx::html
