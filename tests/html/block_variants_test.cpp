#include "html/block_variants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/html_symbols.h"
#include "html/text_section.h"
#include "tests/doubles/recording_html_canvas.h"

// Text in the shared fixed font metrics: characters 8 pixels wide, lines 19
// high with an ascent of 16.

namespace qx::html {
namespace {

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

TEST(ListMarkerTest, NestedUnorderedListsCycleTheirBullets) {
  std::uint8_t kind = 0;
  TBulletStyle bullet = bsBlank;
  const std::vector<TBulletStyle> byDepth = {bsDisc, bsCircle, bsSquare, bsDisc};
  for (int level = 1; level <= 4; ++level) {
    ListItemKind(syUl, false, 0, level, kind, bullet);
    EXPECT_EQ(bullet, byDepth[static_cast<std::size_t>(level - 1)]) << level;
  }
  ListItemKind(syUl, true, 0, 1, kind, bullet);
  EXPECT_EQ(bullet, bsNone);
  ListItemKind(syOl, false, 'i', 1, kind, bullet);
  EXPECT_EQ(bullet, bsLowerRoman);
  EXPECT_EQ(kind, kOrderedList);
  ListItemKind(syDl, false, 0, 1, kind, bullet);
  EXPECT_EQ(kind, kDefinitionList);
  TSectionList list;
  TBlockLI outside(&list, &list, syP, false, 0, 1, 1, nullptr);
  EXPECT_EQ(outside.Bullet, bsDisc);
  EXPECT_EQ(outside.SourceBox.MarginLeft, 16);
}

struct Page {
  TSectionList list;
  TBodyBlock* body = nullptr;
  Page() {
    auto b = std::make_unique<TBodyBlock>(&list, &list);
    body = b.get();
    list.Add(std::move(b));
  }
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
  int LayOut(int width) {
    RecordingHtmlCanvas canvas;
    int maxWidth = 0, docIndex = 0;
    return list.DoLayout(canvas, 0, width, 1000, maxWidth, docIndex);
  }
};

TEST(ListItemTest, TheMarkerStandsLeftOfTheContentOnTheFirstBaseline) {
  Page page;
  TBlockLI* first = page.AddItem(3, syOl, 'A');
  TBlockLI* second = page.AddItem(1, syUl);
  EXPECT_EQ(page.LayOut(200), 38);
  EXPECT_EQ(first->MarkerBaselineY, 16);
  EXPECT_EQ(second->MarkerBaselineY, 35);
  EXPECT_EQ(page.list.MarkerBaseline, nullptr);
  RecordingHtmlCanvas canvas(100, 64);
  page.list.PaintCell(canvas, {0, 0, 100, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"text 0,0,100,64 40,0 'item'", "text 0,0,100,64 14,0 'C.'",
                                                    "text 0,0,100,64 40,19 'item'", "fill 26,29,29,34 #000000",
                                                    "fill 25,30,30,33 #000000"}));
  // A first line more than 50 pixels outside the clip gets no marker.
  RecordingHtmlCanvas far(100, 64);
  page.list.PaintCell(far, {0, 90, 100, 100}, 6000, 0, 0, 0, 0);
  EXPECT_TRUE(far.Calls.empty());
}

TEST(BodyBlockTest, TheBodyTakesTheFullWidthAndItsFloatsLengthenThePage) {
  Page page;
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
    Page page;
    auto hr = std::make_unique<THRBlock>(&page.list, &page.body->Content);
    THRBlock* block = hr.get();
    block->RuleAlign = c.align;
    block->SourceBox.Width = c.width;
    block->SourceBox.Height = 4;
    auto rule = std::make_unique<THorzLine>(&page.list, nullptr);
    block->Rule = rule.get();
    block->Content.Add(std::move(rule));
    page.body->Content.Add(std::move(hr));
    page.LayOut(c.room);
    EXPECT_EQ(block->ContentWidth, c.ruleWidth) << c.room;
    EXPECT_EQ(block->Box.MarginLeft, c.marginLeft) << int(c.align);
    EXPECT_EQ(block->Rule->Thickness, 4);
  }
}

}  // namespace
}  // namespace qx::html
