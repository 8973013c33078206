// The report writer's window-free rules: symbol codes and characters, the
// ruler's arithmetic both ways, the caret text and the plain-text names.
#include "documents/report_rules.h"

#include <gtest/gtest.h>

namespace qx::documents {
namespace {

TEST(ReportRules, SymbolCellsGiveTheirCodes) {
  const std::pair<int, int> cases[] = {{0, 33}, {93, 126}, {94, 161}, {188, 255}};
  for (auto [cell, code] : cases) EXPECT_EQ(SymbolCode(cell), code) << cell;
  // Every cell has a code of its own, in order.
  for (int i = 1; i < kSymbolCells; ++i) EXPECT_LT(SymbolCode(i - 1), SymbolCode(i));
}

TEST(ReportRules, SymbolCodesShowTheirUnicodeCharacters) {
  const std::pair<int, char16_t> cases[] = {
      {33, u'!'},       {34, u'\u2200'}, {65, u'\u0391'}, {97, u'\u03B1'}, {112, u'\u03C0'},
      {126, u'\u223C'}, {161, u'\u03D2'}, {165, u'\u221E'}, {176, u'\u00B0'}, {229, u'\u2211'},
      {242, u'\u222B'}, {254, u'\u23AD'}, {255, u'\uFFFD'}, {10, u'\uFFFD'},  {140, u'\uFFFD'}};
  for (auto [code, ch] : cases) EXPECT_EQ(qx::SymbolCharacter(code), ch) << code;
}

TEST(ReportRules, RulerMarkersAndIndents) {
  // Markers from indents (points) on a 400-pixel ruler.
  EXPECT_EQ(FirstIndentMarkerLeft(0), 2);
  EXPECT_EQ(FirstIndentMarkerLeft(36), 50);
  EXPECT_EQ(LeftIndentMarkerLeft(18, 36), 74);
  EXPECT_EQ(LeftIndentMarkerLeft(-18, 18), 2);
  EXPECT_EQ(RightIndentMarkerLeft(400, 0), 386);
  EXPECT_EQ(RightIndentMarkerLeft(400, 30), 346);
  // Indents from released markers (offset: half a 9-pixel marker).
  EXPECT_EQ(FirstIndentFromMarker(50, 4), 36);
  EXPECT_EQ(LeftIndentFromMarker(74, 4, 36), 18);
  EXPECT_EQ(RightIndentFromMarker(400, 346, 4), 30);
  EXPECT_EQ(FirstIndentFromMarker(2, 4), 0);
}

TEST(ReportRules, CaretTextAndPlainTextNames) {
  EXPECT_EQ(CaretStatusText(1, 1), "Line:   1   Col:   1");
  EXPECT_EQ(CaretStatusText(12, 345), "Line:  12   Col: 345");
  EXPECT_EQ(CaretStatusText(1234, 1), "Line: 1234   Col:   1");
  EXPECT_TRUE(SavesAsPlainText("/a/notes.TXT"));
  EXPECT_TRUE(SavesAsPlainText("/a/notes.txt"));
  EXPECT_FALSE(SavesAsPlainText("/a/notes.rtf"));
  EXPECT_FALSE(SavesAsPlainText("/a.txt/notes"));
  EXPECT_FALSE(SavesAsPlainText("/a/notes.qxd"));
}

}  // namespace
}  // namespace qx::documents
