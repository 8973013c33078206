/*
 * Checks list markers, the body, rules and table blocks by laying them out in the fixed font
 * metrics and comparing widths, margins, heights and recorded canvas calls. BlockPage puts a body
 * in a section list and runs the list's own DoLayout, so its tests see whole-page results.
 * BuiltTable skips the list: it styles a TTableBlock through the Cascade, gives it a FakeTable
 * with set minimum and maximum widths, and calls the block's Layout with an indent manager that
 * may already hold a float. The raw pointers the tests read through point into objects owned by
 * the list or the block, so they last only as long as those do.
 */
#include "html/block_variants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/html_symbols.h"
#include "html/text_section.h"
#include "tests/doubles/recording_html_canvas.h"
#include "tests/html/cascade_fixture.h"

// Text in the shared fixed font metrics: characters 8 pixels wide, lines 19
// high with an ascent of 16.

namespace qx::html {
namespace {

// Letters stay at the 26th and Roman numerals at XX, so 27 gives "Z." and 30 gives "XX.". A
// decimal marker is cut to seven characters, dot included: 1234567 fills them and loses its dot,
// and 123456789 loses its last two digits as well.
TEST(ListMarkerTest, NumbersLettersAndRomanNumeralsStopAtTheirEnds) {
  struct Case {
    TBulletStyle style;
    int number;
    std::string text;
  };
  const std::vector<Case> cases = {
      {bsLowerAlpha, 1, "a."},
      {bsLowerAlpha, 26, "z."},
      {bsLowerAlpha, 30, "z."},
      {bsUpperAlpha, 27, "Z."},
      {bsLowerRoman, 4, "iv."},
      {bsUpperRoman, 19, "XIX."},
      {bsUpperRoman, 30, "XX."},
      {bsDecimal, 12, "12."},
      {bsDecimal, 1234567, "1234567"},
      {bsDecimal, 123456789, "1234567"},
      // Below 1 letters and numerals have no text: the decimal number stands in.
      {bsLowerAlpha, 0, "0."},
      {bsUpperRoman, -3, "-3."},
  };
  for (const Case& c : cases) EXPECT_EQ(ListMarkerText(c.style, c.number), c.text) << c.number;
}

// The bullets repeat after three levels, so level 4 is a disc again. Kind and bullet are output
// arguments reused from call to call, and each check reads what the call just before it stored.
TEST(ListMarkerTest, NestedUnorderedListsCycleTheirBullets) {
  std::uint8_t kind = 0;
  TBulletStyle bullet = bsBlank;
  const std::vector<TBulletStyle> byDepth = {bsDisc, bsCircle, bsSquare, bsDisc};
  for (int level = 1; level <= 4; ++level) {
    ListItemKind(syUl, false, 0, level, kind, bullet);
    EXPECT_EQ(bullet, byDepth[static_cast<std::size_t>(level - 1)]) << level;
  }
  // With the second argument true there is no bullet, though level 1 would otherwise give a disc.
  ListItemKind(syUl, true, 0, 1, kind, bullet);
  EXPECT_EQ(bullet, bsNone);
  ListItemKind(syOl, false, 'i', 1, kind, bullet);
  EXPECT_EQ(bullet, bsLowerRoman);
  EXPECT_EQ(kind, kOrderedList);
  ListItemKind(syDl, false, 0, 1, kind, bullet);
  EXPECT_EQ(kind, kDefinitionList);
  TSectionList list;
  // An item opened by a symbol that is no list still gets a marker: it falls back to the disc, and
  // the constructor gives it a left margin of 16.
  TBlockLI outside(&list, &list, syP, false, 0, 1, 1, nullptr);
  EXPECT_EQ(outside.Bullet, bsDisc);
  EXPECT_EQ(outside.SourceBox.MarginLeft, 16);
}

// The list owns the body and body is only a view of it, so the pointer is taken before the move
// into the list.
struct BlockPage {
  TSectionList list;
  TBodyBlock* body = nullptr;
  BlockPage() {
    auto b = std::make_unique<TBodyBlock>(&list, &list);
    body = b.get();
    list.Add(std::move(b));
  }
  // Appends an item holding one line of text. The margin of 40 is set after construction and
  // replaces what the constructor chose, which puts the text at x 40. The returned pointer stays
  // owned by the body's content.
  TBlockLI* AddItem(int number, int listSymbol = syOl, char type = 0) {
    auto li = std::make_unique<TBlockLI>(&list, &body->Content, listSymbol, false, type, number, 1, nullptr);
    TBlockLI* raw = li.get();
    raw->SourceBox.MarginLeft = 40;
    body->Content.Add(std::move(li));
    auto s = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
    s->AppendText("item", 0);
    raw->Content.Add(std::move(s));
    return raw;
  }
  // Returns the height of the laid-out page. The canvas serves for measuring only; painting is
  // done later on a canvas of the test's own.
  int LayOut(int width) {
    RecordingHtmlCanvas canvas;
    int maxWidth = 0, docIndex = 0;
    return list.DoLayout(canvas, 0, width, 1000, maxWidth, docIndex);
  }
};

TEST(ListItemTest, TheMarkerStandsLeftOfTheContentOnTheFirstBaseline) {
  BlockPage page;
  TBlockLI* first = page.AddItem(3, syOl, 'A');
  TBlockLI* second = page.AddItem(1, syUl);
  // Two lines of 19 make 38. The baselines are the line tops plus the ascent: 0 + 16 and 19 + 16.
  EXPECT_EQ(page.LayOut(200), 38);
  EXPECT_EQ(first->MarkerBaselineY, 16);
  EXPECT_EQ(second->MarkerBaselineY, 35);
  // The list's shared baseline pointer must be null again after layout, so that nothing laid out
  // later writes through it into an item.
  EXPECT_EQ(page.list.MarkerBaseline, nullptr);
  RecordingHtmlCanvas canvas(100, 64);
  page.list.PaintCell(canvas, {0, 0, 100, 64}, 6000, 0, 0, 0, 0);
  // Each item paints its text first and its marker second. A marker ends 10 pixels left of the
  // text: "C." is 16 wide, so it starts at 40 - 10 - 16 = 14. The disc is drawn as two crossed
  // rectangles whose right edge is at 30.
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"text 0,0,100,64 40,0 'item'", "text 0,0,100,64 14,0 'C.'",
                                                    "text 0,0,100,64 40,19 'item'", "fill 26,29,29,34 #000000",
                                                    "fill 25,30,30,33 #000000"}));
  // A first line more than 50 pixels outside the clip gets no marker.
  RecordingHtmlCanvas far(100, 64);
  // The second line ends at y 38, which is 52 above the clip's top of 90, and the first is further
  // still, so neither text nor marker is painted.
  page.list.PaintCell(far, {0, 90, 100, 100}, 6000, 0, 0, 0, 0);
  EXPECT_TRUE(far.Calls.empty());
}

// Margins of 10 leave 300 - 20 = 280 for the content, and the height is 5 + 19 + 5 = 29. The text
// is painted at the corner inside the margins, 10,5.
TEST(BodyBlockTest, TheBodyTakesTheFullWidthAndItsFloatsLengthenThePage) {
  BlockPage page;
  page.body->SourceBox.MarginLeft = page.body->SourceBox.MarginRight = 10;
  page.body->SourceBox.MarginTop = page.body->SourceBox.MarginBottom = 5;
  auto s = std::make_unique<TSection>(&page.list, std::make_unique<TMyFont>());
  s->AppendText("words", 0);
  page.body->Content.Add(std::move(s));
  EXPECT_EQ(page.LayOut(300), 29);
  EXPECT_EQ(page.body->ContentWidth, 280);
  RecordingHtmlCanvas canvas(100, 64);
  page.list.PaintCell(canvas, {0, 0, 100, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"text 0,0,100,64 10,5 'words'"}));
}

// Align 3 puts the whole spare room on the left (400 - 200 = 200), align 2 half of it (100) and
// align 1 none. With an automatic width in a room of 10 the rule still gets 15, and centring it
// must not produce a negative margin.
TEST(RuleBlockTest, TheRuleIsSizedAndAlignedInTheRoom) {
  struct Case {
    int width;
    std::uint8_t align;
    int room;
    int ruleWidth;
    int marginLeft;
  };
  for (const Case& c : std::vector<Case>{
           {200, 3, 400, 200, 200}, {200, 2, 400, 200, 100}, {200, 1, 400, 200, 0}, {AutoLength, 2, 10, 15, 0}}) {
    BlockPage page;
    auto hr = std::make_unique<THRBlock>(&page.list, &page.body->Content);
    THRBlock* block = hr.get();
    block->RuleAlign = c.align;
    block->SourceBox.Width = c.width;
    block->SourceBox.Height = 4;
    auto rule = std::make_unique<THorzLine>(&page.list, nullptr);
    // The block's Rule is a plain pointer to the line that Content owns, so it has to be set
    // before the move. Layout passes the box height of 4 on to it as the thickness.
    block->Rule = rule.get();
    block->Content.Add(std::move(rule));
    page.body->Content.Add(std::move(hr));
    page.LayOut(c.room);
    EXPECT_EQ(block->ContentWidth, c.ruleWidth) << c.room;
    EXPECT_EQ(block->Box.MarginLeft, c.marginLeft) << int(c.align);
    EXPECT_EQ(block->Rule->Thickness, 4);
  }
}

// ---- the table's block --------------------------------------------------------------

// A table of fixed minimum and maximum widths that notes the width it was
// asked for at each width request.
class FakeTable : public TTableSection {
 public:
  // The fixed section height spares the tests any real rows or cells.
  FakeTable(TSectionList* list, int min, int max) : TTableSection(list), Min(min), Max(max) { SectionHeight = 30; }
  void WidthRange(THtmlCanvas&, int& minWidth, int& maxWidth) override {
    // Noted before the answer is given, so a test can tell whether the block set SpecWidth ahead
    // of asking.
    Asked.push_back(SpecWidth);
    minWidth = Min;
    maxWidth = Max;
  }
  // The caller takes ownership of the copy. It answers with the same widths but starts with an
  // empty Asked.
  TSectionBase* CreateCopy(TSectionList* owner) const override { return new FakeTable(owner, Min, Max); }
  int Min, Max;
  std::vector<int> Asked;
};

struct TableCase {
  // The defaults let a case name only what it varies: no attributes, no style, widths 100 to 250
  // and a table that is not nested.
  TableCase(std::vector<std::pair<THtmlSymbol, std::string>> a = {}, std::string style = "", int least = 100,
            int most = 250, int level = 1)
      : attributes(std::move(a)), css(std::move(style)), min(least), max(most), nesting(level) {}
  std::vector<std::pair<THtmlSymbol, std::string>> attributes;
  std::string css;
  int min, max;
  int nesting;
};

// Members are destroyed in reverse order, so the block, declared last, goes before the list,
// attributes and cascade it was built from. Keep it last.
struct BuiltTable {
  Cascade c;
  TSectionList list;
  TAttributeList attributes;
  FakeTable* table = nullptr;
  std::unique_ptr<TTableBlock> block;

  explicit BuiltTable(const TableCase& k) {
    for (const auto& [symbol, text] : k.attributes) attributes.Add({symbol, 0, text});
    // The rule must be in the sheet before Open("table") below, because Open combines the matching
    // rules at that moment.
    if (!k.css.empty()) c.Rules("table { " + k.css + " }");
    auto t = std::make_unique<FakeTable>(&list, k.min, k.max);
    // The block takes the table over in the next statement; this pointer is how tests reach it
    // afterwards.
    table = t.get();
    block = std::make_unique<TTableBlock>(&list, &c.Open("table"), &list, std::move(t), &attributes, k.nesting);
  }
  // Lays the block out at x 0, y 0 in the width, with a left float of the
  // given edge down to y 100 when there is one.
  void LayOut(int width, int floatEdge = 0, int availableHeight = 400) {
    IndentManagerBasic indents;
    indents.Init(0, width);
    indents.Width = width;
    if (floatEdge > 0) {
      // AddLeft returns an index into L. The entry needs its bottom and float mark set by hand,
      // since no real floating block is laid out here to fill them in.
      const int f = indents.AddLeft(floatEdge, 0);
      indents.L[static_cast<std::size_t>(f)]->Bottom = 100;
      indents.L[static_cast<std::size_t>(f)]->IsFloat = true;
    }
    RecordingHtmlCanvas canvas;
    int maxWidth = 0, docIndex = 0;
    block->Layout(canvas, 0, 0, 0, 0, width, availableHeight, indents, maxWidth, docIndex);
  }
};

// The order of precedence is a usable style width, then the WIDTH attribute, then the table's own
// maximum limited to the room. The table's minimum holds against both the room and a percentage. A
// SpecWidth of 0 means the table was given no width to keep to.
TEST(TableBlockTest, TheWidthComesFromTheTableTheAttributeOrTheStyle) {
  struct Case {
    TableCase k;
    int width;
    int specWidth;  // what the table is told last
  };
  const std::vector<Case> cases = {
      {{{}, "", 100, 250}, 250, 0},                                // the table's own width when it fits
      {{{}, "", 100, 900}, 600, 0},                                // else the room
      {{{}, "", 700, 900}, 700, 0},                                // but never below its minimum
      {{{{syWidth, "50%"}}, "", 100, 250}, 300, 300},              // half of 600
      {{{{syWidth, "50%"}}, "", 400, 900}, 400, 400},              // or the table's minimum
      {{{{syWidth, "200"}}, "", 100, 250}, 200, 200},              // pixels
      {{{{syWidth, "150%"}}, "", 100, 250}, 250, 0},               // no percentage above 100
      {{{{syWidth, "50%"}}, "width: 120px", 100, 250}, 120, 120},  // a style width wins
      {{{}, "width: 40%", 100, 250}, 240, 240},                    // a style percentage
      {{{}, "width: 150%", 100, 250}, 250, 0},                     // one of 100 or more is none
  };
  for (const Case& c : cases) {
    BuiltTable t(c.k);
    t.LayOut(600);
    EXPECT_EQ(t.block->ContentWidth, c.width) << c.k.css << " " << t.block->WidthAttr;
    EXPECT_EQ(t.table->SpecWidth, c.specWidth) << c.k.css << " " << t.block->WidthAttr;
  }
  // A box width set on the block itself is taken as it is.
  BuiltTable fixed({});
  // 333 lies above the table's maximum of 250, so neither that limit nor the room is applied to
  // it.
  fixed.block->SourceBox.Width = 333;
  fixed.LayOut(600);
  EXPECT_EQ(fixed.block->ContentWidth, 333);
  EXPECT_EQ(fixed.table->SpecWidth, 333);
}

// A pixel width closes the range to one value, max(200, 100) = 200 or max(50, 100) = 100. A
// percentage leaves the table's 100 to 250 as they are, because this call has no room to take a
// share of.
TEST(TableBlockTest, WidthRangeHoldsAPixelWidthAndTellsTheTableOfIt) {
  RecordingHtmlCanvas canvas;
  int mn = 0, mx = 0;
  BuiltTable pixels({{{syWidth, "200"}}});
  pixels.block->WidthRange(canvas, mn, mx);
  EXPECT_EQ(mn, 200);
  EXPECT_EQ(mx, 200);
  // One request, made after the 200 was stored in the table. With a percentage the table is asked
  // with 0 instead.
  EXPECT_EQ(pixels.table->Asked, std::vector<int>{200});
  BuiltTable narrow({{{syWidth, "50"}}});
  narrow.block->WidthRange(canvas, mn, mx);
  EXPECT_EQ(mn, 100);  // the table's minimum wins
  EXPECT_EQ(mx, 100);
  BuiltTable percent({{{syWidth, "50%"}}});
  percent.block->WidthRange(canvas, mn, mx);
  EXPECT_EQ(mn, 100);
  EXPECT_EQ(mx, 250);
  EXPECT_EQ(percent.table->Asked, std::vector<int>{0});
}

TEST(TableBlockTest, AlignmentCentresOrFloatsAndANarrowedTableSitsBesideAFloat) {
  BuiltTable centred({{{syAlign, "center"}, {syWidth, "200"}}});
  EXPECT_EQ(centred.block->TableAlign, kTableAlignCenter);
  // Centring halves the spare room, (600 - 200) / 2 = 200; right alignment below takes all 400 of
  // it.
  centred.LayOut(600);
  EXPECT_EQ(centred.block->Box.MarginLeft, 200);
  EXPECT_EQ(centred.block->LeftX, 200);

  BuiltTable right({{{syWidth, "200"}}});
  right.block->TableAlign = kTableAlignRight;  // the surrounding text is right-aligned
  right.LayOut(600);
  EXPECT_EQ(right.block->Box.MarginLeft, 400);

  // ALIGN=LEFT floats the table with HSPACE and VSPACE round it.
  BuiltTable left({{{syAlign, "LEFT"}, {syWidth, "200"}, {syHspace, "-50"}, {syVspace, "7"}}});
  EXPECT_EQ(left.block->FloatSide, kFloatLeft);
  EXPECT_EQ(left.block->HSpace, 40);
  EXPECT_TRUE(left.table->Float);
  EXPECT_EQ(left.block->StackLevel, 1);
  IndentManagerBasic indents;
  indents.Init(0, 600);
  indents.Width = 600;
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  // A floating table returns a height of 0, so the text after it starts at the same y and flows
  // beside it.
  EXPECT_EQ(left.block->Layout(canvas, 0, 0, 0, 0, 600, 400, indents, maxWidth, docIndex), 0);
  EXPECT_EQ(left.block->Box.MarginLeft, 40);
  EXPECT_EQ(left.block->Box.MarginRight, 40);
  EXPECT_EQ(left.block->Box.MarginTop, 7);
  EXPECT_EQ(left.block->LeftX, 40);
  // 40 of spacing, 200 of table and 40 of spacing again.
  EXPECT_EQ(indents.LeftIndent(10), 280);  // text beside it starts after the right spacing
  // A float from the style sheet wins over ALIGN.
  BuiltTable styled({{{syAlign, "right"}}, "float: left"});
  EXPECT_EQ(styled.block->FloatSide, kFloatLeft);

  // A table that does not float is squeezed between the floats at its top.
  BuiltTable beside({{{syWidth, "50%"}}});
  // The float leaves 600 - 80 = 520, and the percentage is taken of that: 260, not the 300 it
  // would be of the full width.
  beside.LayOut(600, 80);
  EXPECT_EQ(beside.block->LeftX, 80);
  EXPECT_EQ(beside.block->ContentWidth, 260);
}

TEST(TableBlockTest, HeightBackgroundCopiesAndPositions) {
  struct Case {
    std::string height;
    int nesting;
    int expected;
  };
  // A percentage height counts only at nesting 1, as half of the 400 available; at nesting 2 it
  // gives 0, and so does 111%. Pixel heights hold at either level.
  for (const Case& c : std::vector<Case>{{"50%", 1, 200}, {"50%", 2, 0}, {"111%", 1, 0}, {"120", 2, 120}}) {
    BuiltTable t({{{syHeight, c.height}}, "", 100, 250, c.nesting});
    t.LayOut(600, 0, 400);
    EXPECT_EQ(t.table->SpecHeight, c.expected) << c.height << " " << c.nesting;
  }

  BuiltTable coloured({{{syBgcolor, "red"}, {syVspace, "300"}}});
  EXPECT_TRUE(coloured.block->HasAttrBgColor);
  EXPECT_EQ(coloured.block->VSpace, 200);
  // The colour reaches the table and the block's box during layout, so both are checked after it.
  // Colour values keep red in the low byte, hence 0x0000FF.
  coloured.LayOut(600);
  EXPECT_TRUE(coloured.table->HasBackground);
  EXPECT_EQ(coloured.table->BackgroundColor, 0x0000FF);
  EXPECT_EQ(coloured.block->Box.BackgroundColor, 0x0000FF);
  BuiltTable own({{{syBgcolor, "red"}}});
  own.block->SourceBox.BackgroundColor = 0x00FF00;  // the style's own colour wins
  own.LayOut(600);
  EXPECT_EQ(own.table->BackgroundColor, 0x00FF00);
  // A colour name that cannot be read counts as no attribute, and the table stays without a
  // background.
  BuiltTable bare({{{syBgcolor, "nothing"}}});
  EXPECT_FALSE(bare.block->HasAttrBgColor);
  bare.LayOut(600);
  EXPECT_FALSE(bare.table->HasBackground);

  // A print copy keeps the attributes and finds its own table.
  std::unique_ptr<TSectionBase> copy(coloured.block->CreateCopy(&coloured.list));
  auto* copied = dynamic_cast<TTableBlock*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->VSpace, 200);
  EXPECT_TRUE(copied->HasAttrBgColor);
  ASSERT_NE(copied->Table, nullptr);
  EXPECT_NE(copied->Table, coloured.table);
  // Table must point at the copy's own first content item. Left on the original's table, the copy
  // would lay out the wrong object and dangle once the original is gone.
  EXPECT_EQ(copied->Table, copied->Content.Items.front().get());

  // The table, not the block, stands among the scroll positions.
  coloured.block->RegisterPositions();
  EXPECT_EQ(*coloured.list.Positioned, std::vector<TIDObject*>{coloured.table});
}

TEST(TableBlockTest, AParagraphAfterAFloatingTableLosesItsDefaultTopMargin) {
  BuiltTable t({{{syAlign, "left"}}});
  // Taken before the move, which leaves t.block null; the list owns the table from then on.
  TTableBlock* table = t.block.get();
  t.list.Add(std::move(t.block));
  // Neither p nor q is added to the list, so the table is the last item there when each of them
  // folds its margins.
  auto p = std::make_unique<TBlock>(&t.list, &t.list, "p");
  p->SourceBox.MarginTop = AutoParagraphMargin;
  p->CollapseMargins();
  EXPECT_EQ(p->SourceBox.MarginTop, 0);
  // After a table that does not float the margins fold as between blocks.
  table->FloatSide = kFloatNone;
  table->SourceBox.MarginBottom = 20;
  auto q = std::make_unique<TBlock>(&t.list, &t.list, "p");
  q->SourceBox.MarginTop = AutoParagraphMargin;
  q->CollapseMargins();
  EXPECT_EQ(q->SourceBox.MarginTop, 20);
}

}  // namespace
}  // namespace qx::html
