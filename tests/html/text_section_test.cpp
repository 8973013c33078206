#include "html/text_section.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/section_list.h"
#include "tests/doubles/recording_html_canvas.h"
#include "tests/html/cascade_fixture.h"

// The shared fixed font metrics: the default 12-point font is 16 pixels per
// em, every character 8 pixels wide, a line 19 high with a descent of 3.

namespace qx::html {
namespace {

std::unique_ptr<TSection> Filled(TSectionList& list, const std::string& text, std::uint8_t alignment = 1) {
  auto s = std::make_unique<TSection>(&list, std::make_unique<TMyFont>(), alignment);
  s->AppendText(text, 100);
  s->FinishText();
  return s;
}

TSection* AddText(TSectionList& list, const std::string& text, std::uint8_t alignment = 1) {
  auto s = Filled(list, text, alignment);
  TSection* raw = s.get();
  list.Add(std::move(s));
  return raw;
}

int LayOut(TSectionList& list, int width, int& maxWidth) {
  RecordingHtmlCanvas canvas;
  int docIndex = 0;
  return list.DoLayout(canvas, 0, width, 1000, maxWidth, docIndex);
}

std::vector<std::string> LineTexts(const TSection& s) {
  std::vector<std::string> out;
  for (const auto& l : s.Lines)
    out.push_back(s.Text.substr(static_cast<std::size_t>(l.Start), static_cast<std::size_t>(l.CharCount)));
  return out;
}

TEST(TextSectionTest, FinishingFoldsSpacesAndDropsSoftHyphens) {
  struct Case {
    std::string in;
    std::string out;
    std::string flags;
  };
  const std::vector<Case> cases = {
      {"  ab  cd ", "ab cd ", "yyyyyyy"},
      {"ab \x08 cd",
       "ab\x08"
       "cd",
       "yyyyyy"},
      {"a\x05"
       "b",
       "a b", "ynyy"},
      {"a\x05 b", "a  b", "ynyyy"},  // folding comes before the no-break space turns into a space
      {"co\xAD"
       "op",
       "coop", "yyyyy"},
      {"   ", "", "y"},
  };
  TSectionList list;
  for (const Case& c : cases) {
    auto s = Filled(list, c.in);
    EXPECT_EQ(s->Text, c.out) << c.in;
    EXPECT_EQ(s->BreakFlags.Text(), c.flags) << c.in;
    EXPECT_FALSE(s->Filling());
  }
}

// The flags are kept a bit a character, in the record up to 64 and on the
// heap beyond: folding across that edge and across byte edges, and copies.
TEST(TextSectionTest, BreakFlagsOfLongTextsSurviveFoldingAndCopies) {
  TSectionList list;
  auto s = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
  s->AppendText(std::string(60, 'x'), 0);
  s->AppendText("  ", 60, true);
  s->AppendText(std::string(10, 'y'), 62, true);
  s->AppendText(" z", 72);
  s->FinishText();
  EXPECT_EQ(s->Text, std::string(60, 'x') + " " + std::string(10, 'y') + " z");
  EXPECT_EQ(s->BreakFlags.Text(), std::string(60, 'y') + std::string(11, 'n') + "yyy");
  std::unique_ptr<TSectionBase> copy(s->CreateCopy(&list));
  const auto& copied = static_cast<const TSection&>(*copy);
  EXPECT_EQ(copied.Text, s->Text);
  EXPECT_EQ(copied.BreakFlags.Text(), s->BreakFlags.Text());
  // Folded back under 64 characters.
  auto folded = Filled(list, "ab" + std::string(20, ' ') + std::string(50, 'c'));
  EXPECT_EQ(folded->Text, "ab " + std::string(50, 'c'));
  EXPECT_EQ(folded->BreakFlags.Text(), std::string(54, 'y'));
  TBreakFlags moved(std::move(folded->BreakFlags));
  EXPECT_EQ(moved.Text(), std::string(54, 'y'));
  EXPECT_EQ(folded->BreakFlags.size(), 0u);
}

TEST(TextSectionTest, ACompactArrayKeepsItsRecordsFromInPlaceToHeap) {
  TCompactArray<IndexObj> runs;
  runs.push_back({0, 7});
  runs.push_back({3, 20});
  runs.push_back({5, 40});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].SourcePos, 7);
  EXPECT_EQ(runs.back().CharPos, 5);
  TCompactArray<IndexObj> one;
  one.push_back({1, 9});
  TCompactArray<IndexObj> copy(one);
  one = runs;
  EXPECT_EQ(one.size(), 3u);
  EXPECT_EQ(one[1].SourcePos, 20);
  TCompactArray<IndexObj> moved(std::move(copy));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved.front().SourcePos, 9);
  EXPECT_TRUE(copy.empty());
  moved = std::move(one);
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved[2].SourcePos, 40);
}

TEST(TextSectionTest, AnEmptySectionIsDroppedUnlessItClearsOrHoldsAnAnchor) {
  TSectionList list;
  list.Add(Filled(list, "  "));
  EXPECT_TRUE(list.Items.empty());
  auto anchored = Filled(list, " ");
  anchored->HasAnchor = true;
  list.Add(std::move(anchored));
  auto clearing = Filled(list, " ");
  clearing->ClearSides = 1;
  list.Add(std::move(clearing));
  EXPECT_EQ(list.Items.size(), 2u);
}

TEST(TextSectionTest, LinesBreakAtSpacesAndStackTheirHeights) {
  TSectionList list;
  TSection* s = AddText(list, "aaa bbb ccc");
  int maxWidth = 0;
  EXPECT_EQ(LayOut(list, 50, maxWidth), 57);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{"aaa ", "bbb ", "ccc"}));
  EXPECT_EQ(maxWidth, 50);
  EXPECT_EQ(s->IndexCount, 11);
  EXPECT_EQ(list.IndexCount, 11);
}

TEST(TextSectionTest, AlignmentPlacesTheLineAndJustificationStretchesAllButTheLast) {
  struct Case {
    std::uint8_t alignment;
    int indent;
  };
  for (const Case& c : std::vector<Case>{{1, 0}, {2, 42}, {3, 84}}) {
    TSectionList list;
    TSection* s = AddText(list, "ab", c.alignment);
    int maxWidth = 0;
    LayOut(list, 100, maxWidth);
    EXPECT_EQ(s->Lines[0].Indent, c.indent) << int(c.alignment);
  }
  TSectionList list;
  TSection* s = AddText(list, "aa bb cc dd", 4);
  TSection* broken = AddText(list,
                             "aa bb\x08"
                             "cc",
                             4);
  int maxWidth = 0;
  LayOut(list, 60, maxWidth);
  ASSERT_EQ(LineTexts(*s), (std::vector<std::string>{"aa bb ", "cc dd"}));
  EXPECT_EQ(s->Lines[0].StretchPixels, 20);
  EXPECT_EQ(s->Lines[0].StretchSpaces, 1);
  EXPECT_EQ(s->Lines[1].StretchSpaces, 0);
  // A line that ends with a break is stretched.
  ASSERT_EQ(LineTexts(*broken), (std::vector<std::string>{"aa bb\x08", "cc"}));
  EXPECT_EQ(broken->Lines[0].StretchSpaces, 1);
  EXPECT_EQ(broken->Lines[0].StretchPixels, 20);
}

TEST(TextSectionTest, ABreakAtALineStartMakesALineOfItsOwn) {
  TSectionList list;
  TSection* s = AddText(list,
                        "ab\x08\x08"
                        "cd");
  int maxWidth = 0;
  EXPECT_EQ(LayOut(list, 200, maxWidth), 57);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{"ab\x08", "\x08", "cd"}));
  EXPECT_EQ(s->Lines[1].TextHeight, 19);
}

TEST(TextSectionTest, ALongWordOverflowsOrMovesBelowAFloat) {
  TSectionList list;
  TSection* s = AddText(list, "abcdefghijkl");
  int maxWidth = 0;
  EXPECT_EQ(LayOut(list, 40, maxWidth), 19);
  EXPECT_EQ(maxWidth, 96);
  EXPECT_EQ(s->Lines.size(), 1u);

  // A float on the left down to y 50: the word waits below it.
  TSectionList floated;
  auto owned = Filled(floated, "abcdefghijkl");
  TSection& t = *owned;
  IndentManagerBasic indents;
  indents.Init(0, 100);
  indents.Width = 100;
  const int f = indents.AddLeft(60, 0);
  indents.L[static_cast<std::size_t>(f)]->Bottom = 50;
  RecordingHtmlCanvas canvas;
  int docIndex = 0;
  EXPECT_EQ(t.Layout(canvas, 0, 0, 0, 0, 100, 1000, indents, maxWidth, docIndex), 69);
  ASSERT_EQ(t.Lines.size(), 2u);
  EXPECT_EQ(t.Lines[0].CharCount, 0);
  EXPECT_EQ(t.Lines[0].TextHeight, 50);
  EXPECT_EQ(t.Lines[1].Indent, 0);
}

TEST(TextSectionTest, ClearingDropsBelowTheFloatsAndListMarkersGetTheFirstBaseline) {
  TSectionList list;
  auto owned = Filled(list, " ");
  owned->ClearSides = 1;
  TSection& s = *owned;
  IndentManagerBasic indents;
  indents.Init(0, 100);
  const int f = indents.AddLeft(60, 0);
  indents.L[static_cast<std::size_t>(f)]->Bottom = 30;
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  EXPECT_EQ(s.Layout(canvas, 0, 10, 0, 0, 100, 1000, indents, maxWidth, docIndex), 21);

  int baseline = 0;
  list.MarkerBaseline = &baseline;
  auto text = Filled(list, "item");
  text->Layout(canvas, 0, 40, 0, 0, 100, 1000, indents, maxWidth, docIndex);
  EXPECT_EQ(baseline, 40 + 19 - 3);
}

TEST(TextSectionTest, PaintingDrawsEachLineOnItsBaselineAndSpreadsJustifiedSpaces) {
  TSectionList list;
  AddText(list, "aa bb cc dd", 4);
  int maxWidth = 0;
  LayOut(list, 60, maxWidth);
  RecordingHtmlCanvas canvas(100, 100);
  list.PaintCell(canvas, {0, 0, 100, 100}, 6000, 5, 0, 0, 0);
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"text 0,0,100,100 5,0 'aa '", "text 0,0,100,100 49,0 'bb'",
                                                    "text 0,0,100,100 5,19 'cc dd'"}));
  // A clip below the section paints nothing.
  RecordingHtmlCanvas below(100, 100);
  list.PaintCell(below, {0, 60, 100, 100}, 6000, 5, 0, 0, 0);
  EXPECT_TRUE(below.Calls.empty());
}

TEST(TextSectionTest, APrintedPageEndsAboveALineThatDoesNotFitOnIt) {
  TSectionList screen;
  for (const char* text : {"one", "two", "three", "four"}) AddText(screen, text);
  TSectionList paper(screen, true);
  int maxWidth = 0;
  LayOut(paper, 100, maxWidth);
  // A page 50 high: two lines fit, the third would cross the page end.
  RecordingHtmlCanvas page(100, 100);
  paper.PaintCell(page, {0, 0, 100, 50}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(page.Calls, (std::vector<std::string>{"text 0,0,100,50 0,0 'one'", "text 0,0,100,50 0,19 'two'"}));
  EXPECT_EQ(paper.PageBottom, 38);
  // The next page starts there.
  paper.SetYOffset(38);
  RecordingHtmlCanvas next(100, 100);
  paper.PaintCell(next, {0, 0, 100, 50}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(next.Calls, (std::vector<std::string>{"text 0,0,100,50 0,0 'three'", "text 0,0,100,50 0,19 'four'"}));
  // A page shorter than a line still prints it.
  paper.SetYOffset(0);
  RecordingHtmlCanvas tiny(100, 100);
  paper.PaintCell(tiny, {0, 0, 100, 10}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(tiny.Calls.size(), 1u);
}

TEST(TextSectionTest, MonochromePrintingBlackensColouredTextAndTheDummyCaretMarksTheSelectionStart) {
  TSectionList list;
  TSection* s = AddText(list, "abcd");
  TMyFont blue = *s->Fonts.Items.front()->Font;
  blue.Color = 0x0000FF;
  s->Fonts.Items.front()->ReplaceFont(blue);
  int maxWidth = 0;
  LayOut(list, 100, maxWidth);
  list.ShowDummyCaret = true;
  list.SelectionStart = list.SelectionEnd = 2;
  RecordingHtmlCanvas screen(100, 100);
  list.PaintCell(screen, {0, 0, 100, 100}, 6000, 0, 0, 0, 0);
  // A one-pixel bar as tall as the line, from the top of the cell to the
  // bottom of the descent.
  EXPECT_EQ(screen.Calls, (std::vector<std::string>{"text 0,0,100,100 0,0 'ab'", "fill 16,0,17,19 #0000FF",
                                                    "text 0,0,100,100 16,0 'cd'"}));

  TSectionList paper(list, true);
  paper.PrintMonochromeBlack = true;
  LayOut(paper, 100, maxWidth);
  RecordingHtmlCanvas mono(100, 100);
  mono.IsMonochrome = true;
  paper.PaintCell(mono, {0, 0, 100, 100}, 6000, 0, 0, 0, 0);
  ASSERT_EQ(mono.TextFonts.size(), 1u);
  EXPECT_NE(mono.TextFonts[0].find("#000000"), std::string::npos) << mono.TextFonts[0];
  RecordingHtmlCanvas colour(100, 100);
  paper.PaintCell(colour, {0, 0, 100, 100}, 6000, 0, 0, 0, 0);
  EXPECT_NE(colour.TextFonts[0].find("#0000FF"), std::string::npos) << colour.TextFonts[0];
}

TEST(TextSectionTest, PointsAndIndexesAnswerForTheLastPaint) {
  TSectionList list;
  AddText(list, "ab cd");  // one line, characters 8 wide, painted from x 10
  int maxWidth = 0;
  LayOut(list, 200, maxWidth);
  RecordingHtmlCanvas canvas(100, 100);
  list.PaintCell(canvas, {0, 0, 100, 100}, 6000, 10, 0, 0, 0);
  struct Case {
    int x;
    int index;
    bool inText;
  };
  for (const Case& c : std::vector<Case>{{13, 0, true}, {15, 1, true}, {27, 2, true}, {300, -1, false}}) {
    int caretX = 0, caretY = 0, caretHeight = 0;
    bool inText = false;
    EXPECT_EQ(list.CharIndexAtPoint(canvas, c.x, 5, caretX, caretY, caretHeight, inText), c.index) << c.x;
    if (c.index >= 0) {
      EXPECT_EQ(inText, c.inText) << c.x;
      EXPECT_EQ(caretHeight, 19);
    }
  }
  int x = 0, y = 0;
  ASSERT_TRUE(list.CharIndexToXY(canvas, 3, x, y));
  EXPECT_EQ(x, 34);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(list.FindText(0, "CD", false), 3);
  EXPECT_EQ(list.FindText(0, "CD", true), -1);
  EXPECT_EQ(list.FindText(4, "cd", true), -1);
  EXPECT_EQ(list.FindText(0, "cd" + std::string(300, 'x'), false), -1);
  char ch = 0;
  TIDObject* object = nullptr;
  ASSERT_TRUE(list.CharAtIndex(1, ch, object));
  EXPECT_EQ(ch, 'b');
  // Source positions: the text was appended from position 100; the first
  // leading-free run starts there.
  EXPECT_EQ(list.DocToSourcePos(3), 103);
  EXPECT_EQ(list.SourceToDocPos(104, false), 4);
  EXPECT_EQ(list.SourceToDocPos(99, false), 0);
  EXPECT_EQ(list.SourceToDocPos(99, true), 6);  // before the text: the list's end
}

// Each piece is painted where the line's width before it ends, and the
// mouse finds the character under it, on justified lines of many runs in
// two fonts (italic runs overhang) cut by a selection: the painted x of
// every piece is the caret x of its first character.
TEST(TextSectionTest, PiecesArePaintedWhereTheLineWidthBeforeThemEnds) {
  Cascade c;
  TSectionList list;
  auto owned = std::make_unique<TSection>(&list, std::make_unique<TMyFont>(), 4);
  TSection* s = owned.get();
  TProperties& body = c.Open("p");
  TProperties& italic = c.Open("i");
  int pos = 0;
  for (int k = 0; k < 40; ++k) {
    s->SwitchFont(k % 2 ? italic : body);
    const std::string word = "w" + std::to_string(k) + (k % 3 == 2 ? " " : "");
    s->AppendText(word, pos);
    pos += static_cast<int>(word.size());
  }
  s->FinishText();
  list.Add(std::move(owned));
  ASSERT_GT(s->Fonts.Items.size(), 30u);
  int maxWidth = 0;
  LayOut(list, 150, maxWidth);
  ASSERT_GT(s->Lines.size(), 2u);
  list.SelectionStart = 7;
  list.SelectionEnd = 31;
  RecordingHtmlCanvas canvas(400, 400);
  list.PaintCell(canvas, {0, 0, 400, 400}, 6000, 3, 0, 0, 0);
  std::size_t from = 0;
  int pieces = 0;
  for (const std::string& call : canvas.Calls) {
    if (call.rfind("text ", 0) != 0) continue;
    const std::size_t quote = call.find('\'');
    const std::string piece = call.substr(quote + 1, call.size() - quote - 2);
    const std::size_t place = call.rfind(' ', quote - 2);
    const int x = std::stoi(call.substr(place + 1));
    const std::size_t at = s->Text.find(piece, from);
    ASSERT_NE(at, std::string::npos) << piece;
    int caretX = 0, caretY = 0;
    ASSERT_TRUE(list.CharIndexToXY(canvas, static_cast<int>(at), caretX, caretY));
    EXPECT_EQ(x, caretX) << piece;
    from = at + piece.size();
    ++pieces;
  }
  EXPECT_GT(pieces, 40);
  for (const auto& line : s->Lines) {
    for (int i = line.Start; i + 1 < line.Start + line.CharCount; ++i) {
      int x = 0, y = 0, next = 0, caretX = 0, caretY = 0, caretHeight = 0;
      bool inText = false;
      ASSERT_TRUE(list.CharIndexToXY(canvas, i, x, y));
      ASSERT_TRUE(list.CharIndexToXY(canvas, i + 1, next, y));
      EXPECT_EQ(list.CharIndexAtPoint(canvas, x, y + 2, caretX, caretY, caretHeight, inText), i);
      EXPECT_EQ(caretX, x);
      EXPECT_EQ(list.CharIndexAtPoint(canvas, x + (next - x) / 2 + 1, y + 2, caretX, caretY, caretHeight, inText),
                i + 1);
      EXPECT_EQ(caretX, next);
    }
  }
}

TEST(TextSectionTest, ALinkFontAnswersWithACopyOfItsTarget) {
  TSectionList list;
  auto owned = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
  owned->AppendText("go ", 0);
  owned->SwitchFont(std::make_unique<TMyFont>());
  owned->Fonts.Items.back()->MutableLink().LinkUrl = "next.htm";
  owned->Fonts.Items.back()->SetTitle("Next page");
  owned->AppendText("on", 3);
  owned->FinishText();
  list.Add(std::move(owned));
  int maxWidth = 0;
  LayOut(list, 200, maxWidth);
  RecordingHtmlCanvas canvas(100, 100);
  list.PaintCell(canvas, {0, 0, 100, 100}, 6000, 0, 0, 0, 0);
  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  EXPECT_EQ(list.LinkAtPoint(canvas, 4, 5, target, control, title), 0);
  EXPECT_EQ(list.LinkAtPoint(canvas, 27, 5, target, control, title), kLinkFlag | kTitleFlag);
  ASSERT_NE(target, nullptr);
  std::unique_ptr<TUrlTarget> owner(target);
  EXPECT_EQ(target->LinkUrl, "next.htm");
  EXPECT_EQ(title, "Next page");
}

// A window that counts its repaints.
class CountingContainer : public THtmlContainer {
 public:
  void InvalidateRect(const THtmlRect&, bool) override { ++Invalidated; }
  void SetCursor(int) override {}
  int Invalidated = 0;
};

TEST(TextSectionTest, EveryPieceOfTheLinkUnderTheMouseTakesTheHoverLook) {
  TSectionList list;
  CountingContainer panel;
  list.PaintPanel = &panel;
  list.LinksActive = true;
  auto owned = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
  owned->AppendText("go ", 0);
  for (const char* piece : {"on", "ward"}) {
    owned->SwitchFont(std::make_unique<TMyFont>());
    TFontObj& run = *owned->Fonts.Items.back();
    run.MutableLink().LinkUrl = "next.htm";
    run.MutableLink().LinkId = 77;
    run.EnsureLinkVariants();  // what a link run gets when the link starts
    list.LinkFonts->push_back(&run);
    owned->AppendText(piece, 3);
  }
  owned->FinishText();
  TSection* s = owned.get();
  list.Add(std::move(owned));
  int maxWidth = 0;
  LayOut(list, 200, maxWidth);
  RecordingHtmlCanvas canvas(100, 100);
  list.PaintCell(canvas, {0, 0, 100, 100}, 6000, 0, 0, 0, 0);
  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  list.LinkAtPoint(canvas, 27, 5, target, control, title);
  std::unique_ptr<TUrlTarget> owner(target);
  EXPECT_EQ(list.HoverLink, s->Fonts.Items[1].get());
  EXPECT_TRUE(s->Fonts.Items[1]->Hover);
  EXPECT_TRUE(s->Fonts.Items[2]->Hover);
  EXPECT_EQ(panel.Invalidated, 1);
  list.LinkAtPoint(canvas, 27, 5, target, control, title);  // the same link: nothing changes
  std::unique_ptr<TUrlTarget> again(target);
  EXPECT_EQ(panel.Invalidated, 1);
  list.CancelHover();
  EXPECT_EQ(list.HoverLink, nullptr);
  EXPECT_FALSE(s->Fonts.Items[1]->Hover);
  EXPECT_FALSE(s->Fonts.Items[2]->Hover);
  EXPECT_EQ(panel.Invalidated, 2);
}

TEST(TextSectionTest, CopyingASelectionWritesIndentGroupsAndLineEnds) {
  TSectionList list;
  AddText(list, "ab cd", 3);  // right-aligned in 200: indent 160
  int maxWidth = 0;
  LayOut(list, 200, maxWidth);
  std::string buffer;
  list.ClipBuffer = &buffer;
  list.SelectionStart = 0;
  list.SelectionEnd = 5;
  list.CopySelection();
  EXPECT_EQ(buffer, "            ab cd\r\n");
  buffer.clear();
  list.SelectionStart = 1;
  list.SelectionEnd = 3;
  list.CopySelection();
  EXPECT_EQ(buffer, "b ");
}

TEST(TextSectionTest, WidthRangeMeasuresTheWidestWordAndScalesAFirstLinePercent) {
  TSectionList list;
  auto s = Filled(list,
                  "a bbb-cc\x08"
                  "dd ee");
  RecordingHtmlCanvas canvas;
  int mn = 0, mx = 0;
  s->WidthRange(canvas, mn, mx);
  EXPECT_EQ(mn, 32);  // "bbb-"
  EXPECT_EQ(mx, 64);  // "a bbb-cc"
  auto indented = Filled(list, "abcd ef");
  indented->SetFirstIndentPercent(50);
  indented->WidthRange(canvas, mn, mx);
  EXPECT_EQ(mn, 64);
  EXPECT_EQ(mx, 112);
  // With a 50% first-line indent in 400 pixels the first line starts at 200.
  IndentManagerBasic indents;
  indents.Init(0, 400);
  int maxWidth = 0, docIndex = 0;
  indented->Layout(canvas, 0, 0, 0, 0, 400, 1000, indents, maxWidth, docIndex);
  EXPECT_EQ(indented->Lines[0].Indent, 200);
}

// Words are measured in the fonts of their runs: a word that runs on into
// another font takes the widths of both, an italic run its overhang, and
// a hyphen ends a word.
TEST(TextSectionTest, WidthRangeMeasuresWordsAcrossTheirFonts) {
  struct Piece {
    std::string Text;
    int Size;
    TFontStyleSet Style;
  };
  struct Case {
    std::vector<Piece> Pieces;
    int Min, Max;
  };
  // At 12 points a character is 8 pixels wide, at 24 points bold 17; an
  // italic run of the 12-point font overhangs by 1.
  const std::vector<Case> cases = {
      {{{"ab", 12, 0}, {"cd", 24, fsBold}, {" e", 12, 0}}, 50, 66},
      {{{"xxxxxx", 12, fsItalic}, {" yyy", 12, 0}}, 49, 81},
      {{{"ab", 12, 0}, {"cd", 12, fsItalic}, {" e", 12, 0}}, 33, 49},
      {{{"ab-", 12, 0}, {"cd", 24, fsBold}}, 34, 58},
      {{{"aaaa ", 12, 0}, {"bb", 24, fsBold}, {" c", 12, fsItalic}}, 34, 91},
  };
  RecordingHtmlCanvas canvas;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    TSectionList list;
    auto s = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
    int pos = 0;
    for (const Piece& p : cases[k].Pieces) {
      auto font = std::make_unique<TMyFont>();
      font->Size = p.Size;
      font->Style = p.Style;
      s->SwitchFont(std::move(font));
      s->AppendText(p.Text, pos);
      pos += static_cast<int>(p.Text.size());
    }
    s->FinishText();
    int mn = 0, mx = 0;
    s->WidthRange(canvas, mn, mx);
    EXPECT_EQ(mn, cases[k].Min);
    EXPECT_EQ(mx, cases[k].Max);
  }
}

TEST(TextSectionTest, TokensKeepTheirSourcePositionsAcrossTheFoldedSpaces) {
  // "ab&amp;c" read from source positions 10..17: the entity is one
  // character at 12, the text after it starts at 17.
  TokenObj token;
  token.AddChar('a', 10);
  token.AddChar('b', 11);
  token.AddChar('&', 12);
  token.AddChar(' ', 17);
  token.AddChar(' ', 18);
  token.AddChar('c', 19);
  TSectionList list;
  auto owned = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
  TSection* s = owned.get();
  s->AppendToken(token, true);
  s->AppendToken(TokenObj());
  EXPECT_EQ(s->BreakFlags.Text(), "nnnnnn");
  list.Add(std::move(owned));
  EXPECT_EQ(s->Text, "ab& c");
  int maxWidth = 0;
  LayOut(list, 200, maxWidth);
  EXPECT_EQ(list.DocToSourcePos(2), 12);
  EXPECT_EQ(list.DocToSourcePos(3), 18);  // of two no-break spaces the earlier one goes
  EXPECT_EQ(list.DocToSourcePos(4), 19);
  EXPECT_EQ(list.SourceToDocPos(15, false), 3);  // inside the entity's gap: the next character
  EXPECT_EQ(list.SourceToDocPos(15, true), 2);
}

// ---- double-byte text ----------------------------------------------------------

// Shift-JIS text: "A" stands for one two-byte character, as wide as a letter.
const std::string A = "\x82\xa0";

std::unique_ptr<TSection> FilledIn(TSectionList& list, const std::string& text, int charset) {
  auto font = std::make_unique<TMyFont>();
  font->Charset = charset;
  font->LeadBytes = LeadBytesOf(charset);
  auto s = std::make_unique<TSection>(&list, std::move(font));
  s->AppendText(text, 0);
  s->FinishText();
  return s;
}

TEST(DoubleByteTextTest, LinesBreakBeforeAndAfterDoubleByteCharactersButNeverInside) {
  struct Case {
    std::string text;
    int charset;
    int width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // Five characters fit in 40 pixels; the next one starts a line.
      {A + A + A + A + A + A + A + A, 128, 40, {A + A + A + A + A, A + A + A}},
      // Single bytes run to the fit: no word overflows a double-byte section ...
      {"abcdefghij", 128, 40, {"abcde", "fghij"}},
      // ... while the same word overflows in a single-byte section.
      {"abcdefghij", 0, 40, {"abcdefghij"}},
      // Back to the space when no double-byte character stands before the fit.
      {"ab cdef" + A + A, 128, 40, {"ab ", "cdef" + A, A}},
      // A double-byte character ends the line with its trail byte.
      {"abcd" + A + "efgh", 128, 40, {"abcd" + A, "efgh"}},
      {"abcd" + A + "efgh", 0, 40, {"abcd" + A + "efgh"}},
  };
  for (const Case& c : cases) {
    TSectionList list;
    auto owned = FilledIn(list, c.text, c.charset);
    TSection* s = owned.get();
    list.Add(std::move(owned));
    EXPECT_EQ(s->DoubleByte, c.charset != 0);
    int maxWidth = 0;
    LayOut(list, c.width, maxWidth);
    EXPECT_EQ(LineTexts(*s), c.lines) << c.text;
  }
}

TEST(DoubleByteTextTest, ByteTypesAndWordsFollowTheLeadBytes) {
  TSectionList list;
  auto s = FilledIn(list, "a" + A + A + "bc", 128);
  const std::vector<int> types = {kSingleByte, kLeadByte, kTrailByte, kLeadByte, kTrailByte, kSingleByte, kSingleByte};
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(s->ByteTypeAt(static_cast<int>(i)), types[i]) << i;
  // A run of lead bytes: every second one is a trail byte.
  auto pairs = FilledIn(list, "\x82\x82\x82\x82", 128);
  EXPECT_EQ(pairs->ByteTypeAt(1), kTrailByte);
  EXPECT_EQ(pairs->ByteTypeAt(2), kLeadByte);
  // Each double-byte character is a word of its own; single bytes before
  // one stay a word.
  RecordingHtmlCanvas canvas;
  int mn = 0, mx = 0;
  s->WidthRange(canvas, mn, mx);
  // A lead byte ends a word, a single byte does not: "a", A, and A + "bc".
  EXPECT_EQ(mn, 24);
  EXPECT_EQ(mx, 40);
  auto wide = FilledIn(list, A + A + A + A, 128);
  wide->WidthRange(canvas, mn, mx);
  EXPECT_EQ(mn, 8);
  EXPECT_EQ(mx, 32);
}

// ---- sections built from style properties ----------------------------------------

TEST(StyledTextSectionTest, FontColourDecorationAlignmentAndSpacingReachTheLaidOutText) {
  Cascade c;
  c.Rules(
      "p { font-family: Foo, Arial; font-size: 18pt; color: #008000; font-weight: bold; "
      "text-decoration: underline; text-align: center; line-height: 2; text-indent: 10px }");
  const TProperties& p = c.Open("p");
  TSectionList list;
  auto owned = std::make_unique<TSection>(&list, nullptr, p, nullptr, &list, true);
  TSection* s = owned.get();
  s->AppendText("some words", 0);
  list.Add(std::move(owned));
  const TMyFont& font = *s->Fonts.Items[0]->Font;
  EXPECT_EQ(font.Name, "arial");  // the first installed family, as the sheet gives it
  EXPECT_EQ(font.Size, 18);
  EXPECT_EQ(font.Style, fsBold | fsUnderline);
  EXPECT_EQ(font.Color & 0xFFFFFF, 0x008000);
  EXPECT_EQ(s->Alignment, 2);
  EXPECT_EQ(s->FirstIndent(), 10);
  EXPECT_EQ(s->LineSpacing, 48);  // twice the 24-pixel em of 18 points

  int maxWidth = 0;
  LayOut(list, 400, maxWidth);
  ASSERT_EQ(s->Lines.size(), 1u);
  const LineRec& line = s->Lines[0];
  EXPECT_EQ(line.TextHeight, 28);
  EXPECT_EQ(line.SpaceBefore, 10);
  EXPECT_EQ(line.SpaceAfter, 10);
  // Ten bold characters of 13 pixels, centred between the indent and 400.
  EXPECT_EQ(line.Indent, (10 + 400 - 130) / 2);
  RecordingHtmlCanvas canvas(400, 100);
  list.PaintCell(canvas, {0, 0, 400, 100}, 6000, 0, 0, 0, 0);
  ASSERT_FALSE(canvas.TextFonts.empty());
  EXPECT_EQ(canvas.TextFonts[0], "arial 18 5 #008000");
  // Only the first section of a block takes the first-line indent.
  auto later = std::make_unique<TSection>(&list, nullptr, p, nullptr, &list, false);
  EXPECT_EQ(later->FirstIndent(), 0);
}

TEST(StyledTextSectionTest, ClearIdAndPercentIndentsComeFromAttributesAndProperties) {
  Cascade c;
  TSectionList list;
  TAttributeList attributes;
  attributes.Add({syClear, 0, "Left"});
  attributes.Add({syId, 0, "Intro"});
  TSection plain(&list, &attributes, c.Open("p"), nullptr, &list, true);
  EXPECT_EQ(plain.ClearSides, 1);
  EXPECT_EQ(list.IDNames->Find("intro"), &plain);
  c.Close();

  TAttributeList other;
  other.Add({syClear, 0, "all"});
  EXPECT_EQ(TSection(&list, &other, c.Open("p"), nullptr, &list, true).ClearSides, 3);
  c.Close();

  // A CSS clear wins over the attribute; a percentage indent stops at 90.
  c.Rules("div { clear: right; text-indent: 95% } p { text-indent: 50% }");
  TSection cleared(&list, &attributes, c.Open("div"), nullptr, &list, true);
  EXPECT_EQ(cleared.ClearSides, 2);
  EXPECT_EQ(cleared.FirstIndentPercent(), 90);
  c.Close();
  TSection half(&list, nullptr, c.Open("p"), nullptr, &list, true);
  EXPECT_EQ(half.FirstIndentPercent(), 50);
  plain.Unlink();
  cleared.Unlink();
  EXPECT_EQ(list.IDNames->Find("intro"), nullptr);
}

// A paragraph "see here now" whose middle word is a link, built as the parser does.
struct LinkedParagraph {
  Cascade c;
  TSectionList list;
  TSection* s = nullptr;
  TUrlTarget target;

  LinkedParagraph() {
    target.Assign("page.htm", "");
    const TProperties& p = c.Open("p");
    auto owned = std::make_unique<TSection>(&list, nullptr, p, nullptr, &list, true);
    s = owned.get();
    s->AppendText("see ", 0);
    s->SwitchLink(syHref, c.Open("a", "", "", "link"), target);
    s->AppendText("here", 4);
    c.Close();
    s->SwitchLink(syAEnd, c.Stack.Last(), TUrlTarget());
    s->AppendText(" now", 8);
    list.Add(std::move(owned));
    int maxWidth = 0;
    LayOut(list, 400, maxWidth);
  }
  // The colour of the text painted for the link, as "#rrggbb" of the canvas.
  std::string LinkLook() {
    RecordingHtmlCanvas canvas(400, 100);
    list.PaintCell(canvas, {0, 0, 400, 100}, 6000, 0, 0, 0, 0);
    return canvas.TextFonts.size() == 3 ? canvas.TextFonts[1] : "?";
  }
};

TEST(LinkSectionTest, SwitchLinkMakesALinkRunThatLightsUpUnderTheMouseAndGoesBack) {
  LinkedParagraph page;
  TSection& s = *page.s;
  ASSERT_EQ(s.Fonts.Items.size(), 3u);
  TFontObj& link = *s.Fonts.Items[1];
  EXPECT_EQ(link.StartIndex, 4);
  EXPECT_EQ(link.GetUrl(), "page.htm");
  ASSERT_TRUE(link.LinkVariants());
  EXPECT_EQ(*page.list.LinkFonts, std::vector<TFontObj*>{&link});
  // The run after the link is plain again and keeps no link.
  EXPECT_TRUE(s.Fonts.Items[2]->Link().LinkUrl.empty());
  EXPECT_FALSE(s.Fonts.Items[2]->LinkVariants());

  EXPECT_EQ(page.LinkLook(), "Times New Roman 12 4 #FF0000");  // the viewer's link blue, underlined
  page.list.LinksActive = true;
  RecordingHtmlCanvas canvas(400, 100);
  TUrlTarget* found = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  EXPECT_EQ(page.list.LinkAtPoint(canvas, 4 * 8 + 3, 5, found, control, title), kLinkFlag);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->LinkUrl, "page.htm");
  delete found;
  EXPECT_EQ(page.list.HoverLink, &link);
  EXPECT_EQ(page.LinkLook(), "Times New Roman 12 4 #0000FF");  // hover red
  // Off the link: the normal look comes back.
  EXPECT_EQ(page.list.LinkAtPoint(canvas, 1, 5, found, control, title), 0);
  EXPECT_EQ(page.LinkLook(), "Times New Roman 12 4 #FF0000");
}

// A page's links mostly look alike: their runs share one copy of the looks,
// yet each lights up on its own and a run given other looks keeps them apart.
TEST(LinkSectionTest, LinksThatLookAlikeShareTheirLooksAndStillHoverAlone) {
  Cascade c;
  TSectionList list;
  TUrlTarget first, second;
  first.Assign("one.htm", "");
  second.Assign("two.htm", "");
  auto owned = std::make_unique<TSection>(&list, nullptr, c.Open("p"), nullptr, &list, true);
  TSection& s = *owned;
  s.AppendText("a ", 0);
  s.SwitchLink(syHref, c.Open("a", "", "", "link"), first);
  s.AppendText("one", 2);
  c.Close();
  s.SwitchLink(syAEnd, c.Stack.Last(), TUrlTarget());
  s.AppendText(" ", 5);
  s.SwitchLink(syHref, c.Open("a", "", "", "link"), second);
  s.AppendText("two", 6);
  c.Close();
  s.SwitchLink(syAEnd, c.Stack.Last(), TUrlTarget());
  s.AppendText(" b", 9);
  list.Add(std::move(owned));
  ASSERT_EQ(s.Fonts.Items.size(), 5u);
  TFontObj& one = *s.Fonts.Items[1];
  TFontObj& two = *s.Fonts.Items[3];
  ASSERT_TRUE(one.LinkVariants());
  EXPECT_EQ(one.LinkVariants(), two.LinkVariants());
  EXPECT_EQ(*list.LinkFonts, (std::vector<TFontObj*>{&one, &two}));

  const std::int32_t normal = two.Font->Color;
  one.SetHover(true);
  EXPECT_NE(one.Font->Color, normal);
  EXPECT_EQ(two.Font->Color, normal);
  EXPECT_FALSE(two.Hover);
  one.SetHover(false);
  EXPECT_EQ(one.Font->Color, normal);

  one.MutableLinkVariants()->Infos[2].Color = 0x123456;
  EXPECT_NE(one.LinkVariants(), two.LinkVariants());
  one.SetHover(true);
  two.SetHover(true);
  EXPECT_EQ(one.Font->Color, 0x123456);
  EXPECT_NE(two.Font->Color, 0x123456);
  EXPECT_NE(two.Font->Color, normal);
}

TEST(LinkSectionTest, UnlinkAndFoldedRunsTakeLinksOutOfTheDocumentsList) {
  LinkedParagraph page;
  page.s->Unlink();
  EXPECT_TRUE(page.list.LinkFonts->empty());

  // An empty paragraph that only held a link is dropped and unlinked.
  Cascade c;
  TSectionList list;
  TUrlTarget target;
  target.Assign("x.htm", "");
  TAttributeList attributes;
  attributes.Add({syId, 0, "gone"});
  auto empty = std::make_unique<TSection>(&list, &attributes, c.Open("a", "", "", "link"), &target, &list, true);
  empty->AppendText("  ", 0);
  EXPECT_EQ(list.LinkFonts->size(), 1u);
  list.Add(std::move(empty));
  EXPECT_TRUE(list.Items.empty());
  EXPECT_TRUE(list.LinkFonts->empty());
  EXPECT_EQ(list.IDNames->Find("gone"), nullptr);

  // "a " + link " " + "b": the doubled space goes, the link run is left
  // without characters, is folded away and leaves the list.
  auto folded = std::make_unique<TSection>(&list, nullptr, c.Stack[0], nullptr, &list, true);
  folded->AppendText("a ", 0);
  folded->SwitchLink(syHref, c.Stack.Last(), target);
  folded->AppendText(" ", 2);
  folded->SwitchLink(syAEnd, c.Stack[0], TUrlTarget());
  folded->AppendText("b", 3);
  EXPECT_EQ(list.LinkFonts->size(), 1u);
  folded->FinishText();
  EXPECT_EQ(folded->Text, "a b");
  EXPECT_EQ(folded->Fonts.Items.size(), 2u);
  EXPECT_TRUE(list.LinkFonts->empty());

  // A link that ends where it starts leaves the list at once; a section
  // whose links stand before later ones takes only its own out.
  auto first = std::make_unique<TSection>(&list, nullptr, c.Stack[0], nullptr, &list, true);
  first->AppendText("x ", 0);
  first->SwitchLink(syHref, c.Stack.Last(), target);
  first->SwitchLink(syAEnd, c.Stack[0], TUrlTarget());
  EXPECT_TRUE(list.LinkFonts->empty());
  first->SwitchLink(syHref, c.Stack.Last(), target);
  first->AppendText("one", 2);
  auto second = std::make_unique<TSection>(&list, nullptr, c.Stack.Last(), &target, &list, true);
  second->AppendText("two", 5);
  ASSERT_EQ(list.LinkFonts->size(), 2u);
  TFontObj* secondRun = second->Fonts.Items[0].get();
  first->Unlink();
  EXPECT_EQ(*list.LinkFonts, std::vector<TFontObj*>{secondRun});
}

// A section's runs stand side by side and move when their array grows or a
// run is folded away: the document's link runs and hover link follow them.
TEST(LinkSectionTest, TheDocumentsLinkRunsFollowTheRunsWhenTheyMove) {
  Cascade c;
  TSectionList list;
  auto owned = std::make_unique<TSection>(&list, nullptr, c.Open("p"), nullptr, &list, true);
  TSection& s = *owned;
  std::vector<TUrlTarget> targets(40);
  std::vector<std::string> kept;
  int pos = 0;
  s.AppendText("start", pos);
  pos += 5;
  for (int i = 0; i < 40; ++i) {
    targets[static_cast<std::size_t>(i)].Assign("page" + std::to_string(i) + ".htm", "");
    s.AppendText(" ", pos++);
    s.SwitchLink(syHref, c.Open("a", "", "", "link"), targets[static_cast<std::size_t>(i)]);
    // Every third link holds only a blank: it folds into the blank before it.
    const std::string word = i % 3 == 2 ? " " : "w" + std::to_string(i);
    if (i % 3 != 2) kept.push_back("page" + std::to_string(i) + ".htm");
    s.AppendText(word, pos);
    pos += static_cast<int>(word.size());
    c.Close();
    s.SwitchLink(syAEnd, c.Stack.Last(), TUrlTarget());
    if (i == 10) list.HoverLink = list.LinkFonts->back();
  }
  s.AppendText(" end", pos);
  list.Add(std::move(owned));
  ASSERT_EQ(list.LinkFonts->size(), kept.size());
  auto inSection = [&s](const TFontObj* run) {
    for (const TRunRef r : s.Fonts.Items)
      if (r.get() == run) return true;
    return false;
  };
  std::vector<std::string> urls;
  for (TFontObj* run : *list.LinkFonts) {
    EXPECT_TRUE(inSection(run));
    EXPECT_TRUE(run->LinkVariants());
    urls.push_back(run->GetUrl());
  }
  EXPECT_EQ(urls, kept);
  ASSERT_TRUE(inSection(list.HoverLink));
  EXPECT_EQ(list.HoverLink->GetUrl(), "page10.htm");
  // Hovering reaches the link's own run only.
  list.HoverLink->SetHoverAll(*list.LinkFonts, true);
  for (TFontObj* run : *list.LinkFonts) EXPECT_EQ(run->Hover, run == list.HoverLink) << run->GetUrl();
}

TEST(LinkSectionTest, SelectedTextShowsInTheInverseOfItsColour) {
  Cascade c;
  c.Rules("p { color: #102030 } b { background-color: #FFFF00 }");
  TSectionList list;
  auto owned = std::make_unique<TSection>(&list, nullptr, c.Open("p"), nullptr, &list, true);
  TSection* s = owned.get();
  s->AppendText("ab", 0);
  TProperties& b = c.Open("b");
  b.SetFontBackground();  // as the parser does for inline elements
  s->SwitchFont(b);
  s->AppendText("cd", 2);
  list.Add(std::move(owned));
  int maxWidth = 0;
  LayOut(list, 400, maxWidth);
  list.SelectionStart = 1;
  list.SelectionEnd = 3;
  RecordingHtmlCanvas canvas(400, 100);
  list.PaintCell(canvas, {0, 0, 400, 100}, 6000, 0, 0, 0, 0);
  // "a" plain, "b" selected (inverse on the text colour), "c" selected
  // (its own background on the text colour), "d" on its background.
  ASSERT_EQ(canvas.TextFonts.size(), 4u);
  EXPECT_EQ(canvas.TextFonts[0], "Times New Roman 12 0 #302010");
  EXPECT_EQ(canvas.TextFonts[1], "Times New Roman 12 0 #CFDFEF");
  EXPECT_EQ(canvas.TextFonts[2], "Times New Roman 12 1 #00FFFF");
  EXPECT_EQ(canvas.TextFonts[3], "Times New Roman 12 1 #302010");
  EXPECT_EQ(canvas.At(9, 10), 0x302010u);   // under the selected "b"
  EXPECT_EQ(canvas.At(25, 10), 0x00FFFFu);  // under the unselected "d"
}

// A selected word far wider than the window stands on its fill from the
// word's start to the window's edge, though only that much of it is measured.
TEST(LinkSectionTest, ASelectedWordWiderThanTheWindowIsFilledToItsEdge) {
  TSectionList list;
  TSection* s = AddText(list, std::string(3000, 'x'));
  int maxWidth = 0;
  LayOut(list, 300, maxWidth);
  EXPECT_EQ(maxWidth, 3000 * 8);
  list.SelectionStart = 0;
  list.SelectionEnd = 3000;
  RecordingHtmlCanvas canvas(400, 40);
  list.PaintCell(canvas, {0, 0, 400, 40}, 6000, 5, 0, 0, 0);
  // "fill Left,Top,Right,Bottom #colour"
  ASSERT_FALSE(canvas.Calls.empty());
  const std::string& fill = canvas.Calls[0];
  ASSERT_EQ(fill.rfind("fill 5,", 0), 0u) << fill;
  const std::size_t right = fill.find(',', fill.find(',', 5) + 1) + 1;
  EXPECT_GE(std::stoi(fill.substr(right)), 400) << fill;
  EXPECT_EQ(s->Lines.size(), 1u);
}

}  // namespace
}  // namespace qx::html
namespace qx::html {
namespace {

// Folded spaces before a control move its character; the control must move
// with it, or the line would no longer find the control at its character.
TEST(ControlSectionTest, ControlsMoveWithTheirCharactersWhenSpacesFold) {
  Cascade c;
  TSectionList list;
  TSection s(&list, std::make_unique<TMyFont>());
  ThtmlForm* form = nullptr;
  TAttributeList a;
  a.Add({syName, 0, "q"});
  s.AppendText("  ab  ", 0);
  TFormControlObj* edit = s.InsertFormControl(syInput, &list, c.Open("input"), 6, nullptr, &a, form);
  s.AppendText("  cd  ", 7);
  TFormControlObj* box = nullptr;
  {
    TAttributeList b;
    b.Add({syType, 0, "checkbox"});
    box = s.InsertFormControl(syInput, &list, c.Open("input"), 13, nullptr, &b, form);
  }
  s.FinishText();
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(s.Text, "ab \x02 cd \x02");
  EXPECT_EQ(edit->CharIndex, 3);
  EXPECT_EQ(box->CharIndex, 8);
  EXPECT_EQ(s.Controls().FindAt(3), edit);
  EXPECT_EQ(s.Controls().FindAt(8), box);
}

}  // namespace
}  // namespace qx::html
