/*
 * Lays out and paints horizontal rules, page breaks and preformatted text, and compares sizes and
 * recorded drawing calls with exact values. Sections mostly go through a section list, which owns
 * them once added, so the tests keep a raw pointer for later checks. Layout comes before painting,
 * and each paint gets a fresh canvas so that its call list holds that paint alone.
 */
#include "html/rules_and_breaks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/html_symbols.h"
#include "html/section_list.h"
#include "tests/doubles/recording_html_canvas.h"

namespace qx::html {
namespace {

TEST(HorzLineTest, SizeAlignColourAndNoShadeComeFromTheAttributes) {
  struct Case {
    int size;
    int thickness;
  };
  TSectionList list;
  // Sizes 1 and 20 are kept as given, while 0 and 25 fall back to a thickness of 2.
  for (const Case& c : std::vector<Case>{{25, 2}, {20, 20}, {0, 2}, {1, 1}}) {
    TAttributeList attributes;
    attributes.Add({sySize, c.size, std::to_string(c.size)});
    EXPECT_EQ(THorzLine(&list, &attributes).Thickness, c.thickness) << c.size;
  }
  TAttributeList attributes;
  attributes.Add({syAlign, 0, "RIGHT"});
  attributes.Add({syColor, 0, "#FF0000"});
  attributes.Add({syNoshade, 0, ""});
  THorzLine rule(&list, &attributes);
  EXPECT_EQ(rule.RuleAlign, 3);
  // The mask drops the top byte; red is the lowest byte of what remains, so #FF0000 reads back as
  // 0x0000FF.
  EXPECT_EQ(rule.RuleColor & 0xFFFFFF, 0x0000FF);  // palette-relative, as parsed
  EXPECT_TRUE(rule.NoShade);
}

TEST(HorzLineTest, ARuleSpansTheRoomBetweenTheIndentsAndPaintsABarOrAnOutline) {
  TSectionList list;
  list.BackgroundColor = 0xFFFFFF;
  auto owned = std::make_unique<THorzLine>(&list, nullptr);
  THorzLine* rule = owned.get();
  rule->Thickness = 3;
  list.Add(std::move(owned));
  RecordingHtmlCanvas canvas(64, 64);
  int maxWidth = 0, docIndex = 0;
  EXPECT_EQ(list.DoLayout(canvas, 0, 40, 100, maxWidth, docIndex), 3);
  EXPECT_EQ(rule->RuleWidth, 40);
  EXPECT_EQ(maxWidth, 40);
  list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  // Each call is one three-point line: the first runs up the left side and along the top, the
  // second down the right side and back along the bottom. A rule 40 wide and 3 high ends at pixel
  // 39,2.
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"line 0,2 0,0 39,0 #808080", "line 39,0 39,2 0,2 #C0C0C0"}));

  // On this background an edge of #C0C0C0 could not be seen, so the lower right line turns white.
  list.BackgroundColor = 0xC0C0C0;  // a grey page: the highlight colour below
  rule->NoShade = false;
  RecordingHtmlCanvas grey(64, 64);
  list.PaintCell(grey, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(grey.Calls[1], "line 39,0 39,2 0,2 #FFFFFF");

  rule->NoShade = true;
  RecordingHtmlCanvas plain(64, 64);
  list.PaintCell(plain, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(plain.Calls, (std::vector<std::string>{"line 0,2 0,0 39,0 #000000", "line 39,0 39,2 0,2 #000000"}));

  // With a colour set, a single fill of the whole 40 by 3 box replaces both lines, even though
  // NoShade is still on.
  rule->RuleColor = 0x00FF00;
  RecordingHtmlCanvas bar(64, 64);
  list.PaintCell(bar, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(bar.Calls, (std::vector<std::string>{"fill 0,0,40,3 #00FF00"}));

  std::string buffer;
  list.ClipBuffer = &buffer;
  rule->CopySelection();
  EXPECT_EQ(buffer, "\r\n");
}

TEST(PageBreakTest, APrintedBreakEndsThePageUnlessItSitsAtThePageTop) {
  struct Case {
    int y;
    int pageBottom;
  };
  // At y 3 the page bottom stays at 500; at y 10 painting pulls it up to 10, where the break sits.
  for (const Case& c : std::vector<Case>{{3, 500}, {10, 10}}) {
    TSectionList list;
    list.Printing = true;
    TPage page(&list);
    IndentManagerBasic indents;
    RecordingHtmlCanvas canvas;
    int maxWidth = 0, docIndex = 0;
    page.Layout(canvas, 0, c.y, 0, 0, 100, 100, indents, maxWidth, docIndex);
    list.PageBottom = 500;
    page.Paint(canvas, {0, 0, 100, 500}, indents, 0, 0, 0);
    EXPECT_EQ(list.PageBottom, c.pageBottom) << c.y;
  }
}

TEST(PreformattedTest, LinesKeepTheirSpacesAndNeverWrap) {
  TSectionList list;
  auto pre = std::make_unique<TPreFormated>(&list, std::make_unique<TMyFont>());
  // The literal is split because \x05c would be read as one hex escape. The byte 5 comes out as a
  // space in the text.
  pre->AppendText(
      "  a  b\x05"
      "c",
      0);
  TPreFormated* raw = pre.get();
  list.Add(std::move(pre));
  EXPECT_EQ(raw->Text, "  a  b c");
  // The only y stands at the end, so no place inside the text allows a break.
  EXPECT_EQ(raw->BreakFlags.Text(), "nnnnnnnny");
  auto blank = std::make_unique<TPreFormated>(&list, std::make_unique<TMyFont>());
  TMyFont small = *blank->Fonts.Items.front()->Font;
  small.Size = 10;
  blank->Fonts.Items.front()->ReplaceFont(small);
  list.Add(std::move(blank));
  ASSERT_EQ(list.Items.size(), 2u);
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  // The section without text still takes up a line: its font of size 10 adds 10 to the 19 of the
  // first.
  EXPECT_EQ(list.DoLayout(canvas, 0, 30, 100, maxWidth, docIndex), 19 + 10);
  EXPECT_EQ(raw->Lines.size(), 1u);
  // Eight characters of 8 each make 64, more than the 30 on offer, yet the text stays on one line.
  EXPECT_EQ(maxWidth, 64);

  // Painted text keeps to the clip width the cell is painted with, not to
  // the cell's width: the document's 6000 leaves only the paint rectangle
  // to bound a line wider than the window; a narrower one clips it.
  list.Items.pop_back();
  // Laid out again because the list now holds one section instead of two.
  list.DoLayout(canvas, 0, 30, 100, maxWidth, docIndex);
  for (const auto& [clipWidth, call] : std::vector<std::pair<int, std::string>>{
           {6000, "text 0,0,100,20 0,0 '  a  b c'"}, {20, "text 0,0,20,20 0,0 '  a  b c'"}}) {
    RecordingHtmlCanvas painted(100, 100);
    list.PaintCell(painted, {0, 0, 100, 100}, clipWidth, 0, 0, 0, 0);
    EXPECT_EQ(painted.Calls, (std::vector<std::string>{call})) << clipWidth;
  }
  // Drawn from 40 to the left (scrolled), the line is still drawn.
  RecordingHtmlCanvas scrolled(100, 100);
  list.PaintCell(scrolled, {0, 0, 100, 100}, 6000, -40, 0, 0, 0);
  // The origin moves to -40 but the clip stays at the paint rectangle; the 64 wide text still
  // reaches to 24.
  EXPECT_EQ(scrolled.Calls, (std::vector<std::string>{"text 0,0,100,20 -40,0 '  a  b c'"}));

  auto wide = std::make_unique<TPreFormated>(&list, std::make_unique<TMyFont>());
  wide->AppendText(std::string(625, 'x'), 0);
  // This section never joins the list, so the test finishes its text itself before measuring.
  wide->FinishText();
  int mn = 0, mx = 0;
  wide->WidthRange(canvas, mn, mx);
  // 625 characters of 8 give the full 5000 as the maximum, while the minimum comes out lower, at
  // 2000, although the line cannot wrap.
  EXPECT_EQ(mx, 5000);
  EXPECT_EQ(mn, 2000);
}

}  // namespace
}  // namespace qx::html
