/*
 * Checks the layout, painting, searching and measuring of HTML blocks against figures worked out
 * by hand. The tests build small trees of blocks and text in a TSectionList, run a layout and
 * compare the resulting boxes, drawing calls or pixels. The list owns what is added to it, so the
 * plain pointers the helpers return hold only while it lives. Vertical margins are settled while
 * the tree is being built, whereas widths, floats and stacking are set on the blocks before the
 * layout runs.
 */
#include "html/block.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/text_section.h"
#include "tests/doubles/recording_html_canvas.h"

// Text in the shared fixed font metrics: characters 8 pixels wide, lines 19
// high.

namespace qx::html {
namespace {

// The margins are parameters because CollapseMargins runs as soon as the block is in its cell, and
// it also changes the block before it. Blocks must therefore be added in document order. The plain
// pointer is taken before the move, which empties b.
TBlock* AddBlock(TSectionList& list, TCellBasic& cell, const std::string& tag, int top = 0, int bottom = 0) {
  auto b = std::make_unique<TBlock>(&list, &cell, tag);
  b->SourceBox.MarginTop = top;
  b->SourceBox.MarginBottom = bottom;
  TBlock* raw = b.get();
  cell.Add(std::move(b));
  raw->CollapseMargins();
  return raw;
}

TSection* AddText(TSectionList& list, TCellBasic& cell, const std::string& text) {
  auto s = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
  s->AppendText(text, 0);
  TSection* raw = s.get();
  cell.Add(std::move(s));
  return raw;
}

// Returns the height of the laid-out content; the widest width and the document index are
// discarded.
int LayOut(TSectionList& list, int width) {
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  return list.DoLayout(canvas, 0, width, 1000, maxWidth, docIndex);
}

TEST(BlockTest, AdjacentVerticalMarginsCollapse) {
  struct Case {
    int first;
    int second;
    int gap;
  };
  // Two positive margins give the larger, 5 and 20 making 20; mixed signs are added, 10 and -4
  // making 6; two negative ones give the lower, -3 and -8 making -8. The whole gap ends up in the
  // second block's top margin.
  for (const Case& c :
       std::vector<Case>{{AutoParagraphMargin, AutoParagraphMargin, 14}, {10, -4, 6}, {-3, -8, -8}, {5, 20, 20}}) {
    TSectionList list;
    TBlock* body = AddBlock(list, list, "body");
    TBlock* a = AddBlock(list, body->Content, "p", 0, c.first);
    TBlock* b = AddBlock(list, body->Content, "p", c.second, 0);
    EXPECT_EQ(a->SourceBox.MarginBottom, 0);
    EXPECT_EQ(b->SourceBox.MarginTop, c.gap) << c.first << " " << c.second;
  }
}

TEST(BlockTest, TheFirstParagraphOfADivLosesItsDefaultTopMarginButNotInTheBody) {
  TSectionList list;
  TBlock* body = AddBlock(list, list, "body");
  TBlock* inBody = AddBlock(list, body->Content, "p", AutoParagraphMargin);
  TBlock* div = AddBlock(list, body->Content, "div");
  TBlock* inDiv = AddBlock(list, div->Content, "p", AutoParagraphMargin);
  EXPECT_EQ(inBody->SourceBox.MarginTop, 14);
  // The margin is now 0, yet TopIsDefault still records that it came from the default and was not
  // given.
  EXPECT_EQ(inDiv->SourceBox.MarginTop, 0);
  EXPECT_TRUE(inDiv->TopIsDefault);
}

TEST(BlockTest, AutoMarginsCentreAFixedWidth) {
  TSectionList list;
  TBlock* b = AddBlock(list, list, "div");
  b->SourceBox.MarginLeft = b->SourceBox.MarginRight = AutoLength;
  b->SourceBox.Width = 200;
  LayOut(list, 600);
  // The 400 pixels left of 600 are split evenly. The results are read from Box, while SourceBox
  // holds what was asked for.
  EXPECT_EQ(b->Box.MarginLeft, 200);
  EXPECT_EQ(b->Box.MarginRight, 200);
  EXPECT_EQ(b->ContentWidth, 200);
  EXPECT_EQ(b->LeftX, 200);
}

TEST(BlockTest, ALeftFloatNarrowsTheFollowingTextAndHangsBelowItsParent) {
  TSectionList list;
  TBlock* body = AddBlock(list, list, "body");
  TBlock* f = AddBlock(list, body->Content, "div");
  f->FloatSide = kFloatLeft;
  f->SourceBox.Width = 100;
  f->SourceBox.MarginRight = 4;
  f->SourceBox.Height = 60;
  TSection* text = AddText(list, body->Content, "ab");
  // The float's 60 exceeds the single text line of 19, so it decides the height.
  EXPECT_EQ(LayOut(list, 400), 60);
  // The float takes no room in the flow; its box bottom still ends the body.
  EXPECT_EQ(f->SectionHeight, 0);
  EXPECT_EQ(body->Content.CellHeight, 19);
  EXPECT_EQ(body->SectionHeight, 60);
  EXPECT_EQ(body->PaintHeight, 60);
  // The float's width of 100 plus its right margin of 4.
  EXPECT_EQ(text->Lines[0].Indent, 104);
}

TEST(BlockTest, ClearingMovesBelowTheFloatAndListsKeepRoomForMarkers) {
  IndentManagerBasic indents;
  indents.Init(0, 400);
  indents.Width = 400;
  AddFloatingBlock(indents, 0, 80, kFloatLeft, 120);
  TSectionList list;
  TBlock cleared(&list, &list, "div");
  cleared.ClearSides = 3;
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  cleared.Layout(canvas, 0, 50, 0, 0, 400, 1000, indents, maxWidth, docIndex);
  // The block starts at 50 and the float ends at 120, so it has to drop by 70.
  EXPECT_EQ(cleared.ClearDrop, 70);
  TBlock listBlock(&list, &list, "ul");
  listBlock.MarkerRoom = true;
  listBlock.Layout(canvas, 0, 50, 0, 0, 400, 1000, indents, maxWidth, docIndex);
  // The float's 80 pixels plus 35 for the markers.
  EXPECT_EQ(listBlock.LeftX, 115);
}

TEST(BlockTest, StackLevelsPaintLowestFirstAndEqualLevelsInDocumentOrder) {
  TSectionList list;
  TBlock* body = AddBlock(list, list, "body");
  std::vector<TBlock*> kids;
  for (int level : {-10, 0, 20, 10, 10}) {
    TBlock* k = AddBlock(list, body->Content, "div");
    k->StackLevel = level;
    kids.push_back(k);
  }
  LayOut(list, 400);
  // Sorted by level this is -10, 0, 10, 10, 20; the two blocks of level 10 keep the order in which
  // they were added.
  EXPECT_EQ(body->PaintOrder, (std::vector<TSectionBase*>{kids[0], kids[1], kids[3], kids[4], kids[2]}));
}

TEST(BlockTest, ABoxPaintsItsBackgroundAndBordersInTheTextColour) {
  TSectionList list;
  TBlock* b = AddBlock(list, list, "div");
  b->SourceBox.Width = 20;
  b->SourceBox.Height = 10;
  b->SourceBox.BackgroundColor = 0x00FF00;
  b->SourceBox.BorderTopWidth = b->SourceBox.BorderLeftWidth = 2;
  b->SourceBox.BorderRightWidth = b->SourceBox.BorderBottomWidth = 2;
  b->HasBorder = true;
  b->TextColor = 0x0000FF;
  // 10 of content and 2 for each border make 14, and the width is 20 + 4 = 24. Pixel 23, 13 is
  // thus the last corner of the border, and 24, 5 lies just outside.
  EXPECT_EQ(LayOut(list, 100), 14);
  RecordingHtmlCanvas canvas(64, 64);
  list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(canvas.At(0, 0), 0x0000FFu);
  EXPECT_EQ(canvas.At(5, 5), 0x00FF00u);
  EXPECT_EQ(canvas.At(23, 13), 0x0000FFu);
  EXPECT_EQ(canvas.At(24, 5), 0u);
  EXPECT_EQ(b->BorderRect, (THtmlRect{0, 0, 24, 14}));

  b->Visibility = 1;  // hidden: keeps its room, paints nothing
  EXPECT_EQ(LayOut(list, 100), 14);
  // A fresh canvas, because the first one still holds the calls of the visible painting.
  RecordingHtmlCanvas hidden(64, 64);
  list.PaintCell(hidden, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_TRUE(hidden.Calls.empty());
}

TEST(BlockTest, AHiddenDisplayTakesNoRoomAndAnswersNothingButKeepsItsAnchors) {
  TSectionList list;
  TBlock* b = AddBlock(list, list, "div");
  AddText(list, b->Content, "hello");
  b->DisplayNone = true;
  EXPECT_EQ(LayOut(list, 100), 0);
  RecordingHtmlCanvas canvas(64, 64);
  list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_TRUE(canvas.Calls.empty());
  EXPECT_EQ(list.FindText(0, "hello", false), -1);
  EXPECT_EQ(list.Positioned->size(), 1u);
}

TEST(BlockTest, TextInsideABlockIsPaintedAndFoundAtItsPlace) {
  TSectionList list;
  TBlock* b = AddBlock(list, list, "div");
  b->SourceBox.MarginLeft = 10;
  b->SourceBox.PaddingTop = 5;
  AddText(list, b->Content, "hi there");
  EXPECT_EQ(LayOut(list, 200), 24);
  RecordingHtmlCanvas canvas(100, 64);
  list.PaintCell(canvas, {0, 0, 100, 64}, 6000, 0, 0, 0, 0);
  // The left margin gives x = 10 and the top padding y = 5; with the line of 19 the height is 24.
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"text 0,0,100,64 10,5 'hi there'"}));
  int caretX = 0, caretY = 0, caretHeight = 0;
  bool inText = false;
  // The point lies 17 pixels into the text, just past two characters of 8, so the index is 2.
  EXPECT_EQ(list.CharIndexAtPoint(canvas, 27, 10, caretX, caretY, caretHeight, inText), 2);
  EXPECT_EQ(list.FindText(0, "THERE", false), 3);
}

TEST(BlockTest, OnlyADefaultBottomMarginOfTheLastBlockIsDropped) {
  TSectionList list;
  TBlock* body = AddBlock(list, list, "body");
  TBlock* given = AddBlock(list, body->Content, "p", 0, 9);
  EXPECT_FALSE(body->Content.DropLastBottomMargin());
  // Has to be read before the next AddBlock, which collapses this margin into the following block
  // and leaves 0 here.
  EXPECT_EQ(given->SourceBox.MarginBottom, 9);
  TBlock* last = AddBlock(list, body->Content, "p", 0, AutoParagraphMargin);
  // The text after it does not matter: the paragraph is still the last block of the cell.
  AddText(list, body->Content, "after");
  EXPECT_TRUE(body->Content.DropLastBottomMargin());
  EXPECT_EQ(last->SourceBox.MarginBottom, 0);
  TSectionList empty;
  EXPECT_FALSE(empty.DropLastBottomMargin());
}

TEST(BlockTest, ABlockGrowsToItsWidestWordOnlyWhereTheWordIsWiderThanItsBox) {
  // Words that fit are left unmeasured: the width is the same either way.
  struct Case {
    int boxWidth;  // AutoLength: the width the page gives
    int pageWidth;
    std::string text;
    int nested;  // blocks around the text's block
    int width;   // of the outer block
  };
  const std::string longWord(30, 'w');  // 240 pixels
  // With characters of 8 pixels, "abcdefgh" needs 64 and pushes a box of 50 wider. A word may
  // break after a hyphen or a question mark, so "abcd-efgh" needs only the 40 of "abcd-", and "a-b
  // c d?e" only 16. The nested cases show the growth reaching the outer block through two inner
  // ones.
  for (const Case& c : std::vector<Case>{{AutoLength, 600, "ab cd", 0, 600},
                                         {AutoLength, 100, longWord, 0, 240},
                                         {AutoLength, 100, "ab " + longWord + " cd", 2, 240},
                                         {AutoLength, 300, "ab " + longWord + " cd", 2, 300},
                                         {50, 600, "ab cd", 0, 50},
                                         {50, 600, "abcdefgh", 0, 64},
                                         {39, 600, "abcd-efgh", 0, 40},
                                         {40, 600, "abcd-efgh", 0, 40},
                                         {23, 600, "a-b c d?e", 0, 23},
                                         {15, 600, "a-b c d?e", 0, 16}}) {
    TSectionList list;
    TBlock* outer = AddBlock(list, list, "div");
    outer->SourceBox.Width = c.boxWidth;
    TBlock* inner = outer;
    for (int k = 0; k < c.nested; ++k) inner = AddBlock(list, inner->Content, "div");
    TSection* text = AddText(list, inner->Content, c.text);
    LayOut(list, c.pageWidth);
    EXPECT_EQ(outer->ContentWidth, c.width) << c.text << " in " << c.boxWidth;
    // What the text answers for its widths afterwards is what it measures.
    RecordingHtmlCanvas canvas;
    int mn = 0, mx = 0;
    text->WidthRange(canvas, mn, mx);
    // This section has been through no layout, so its widths are measured from scratch; equal
    // results show that the layout left no wrong width behind in text.
    TSection fresh(&list, std::make_unique<TMyFont>());
    fresh.AppendText(c.text, 0);
    fresh.FinishText();
    int freshMin = 0, freshMax = 0;
    fresh.WidthRange(canvas, freshMin, freshMax);
    EXPECT_EQ(mn, freshMin) << c.text;
    EXPECT_EQ(mx, freshMax) << c.text;
  }
}

TEST(BlockTest, WidthRangeAddsTheBoxToTheContent) {
  TSectionList list;
  TBlock b(&list, &list, "div");
  b.SourceBox.MarginLeft = 3;
  b.SourceBox.PaddingRight = 2;
  AddText(list, b.Content, "abc de");
  RecordingHtmlCanvas canvas;
  int mn = 0, mx = 0;
  b.WidthRange(canvas, mn, mx);
  // The least width is the longest word, "abc" with 24, and the greatest the whole text with 48;
  // margin and padding add 5 to both. A fixed width of 100 replaces the two, giving 105.
  EXPECT_EQ(mn, 29);
  EXPECT_EQ(mx, 53);
  b.SourceBox.Width = 100;
  b.WidthRange(canvas, mn, mx);
  EXPECT_EQ(mn, 105);
  EXPECT_EQ(mx, 105);
}

}  // namespace
}  // namespace qx::html
