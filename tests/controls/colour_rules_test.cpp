// Colour rules: compiling the rule lists, colour texts, and the four scanners.
#include "controls/colour_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// Fills rules from text lists, scans short strings and compares the stretches found. Tests mostly
// go through ScanAll, which reduces descriptors to Found, so z-order and keyword flag are not
// compared there; tests that need those, or a limit short of the text's end, call Scan themselves.
// Ends are inclusive. KeyDrawingType selects which kind of scan a rule does, and each kind reads
// its own list.
struct Found {
  int start, end;
  TColor color;
  bool operator==(const Found&) const = default;
};

// Keeps the order in which Scan reports its hits, so expected lists must follow the scan order,
// which need not be the order in the text.
std::vector<Found> ScanAll(TColorRule& rule, const std::string& text, int from = 0) {
  std::vector<TKeyDescr> out;
  rule.Scan(text, from, static_cast<int>(text.size()), out);
  std::vector<Found> found;
  for (const TKeyDescr& d : out) found.push_back({d.KeyStart, d.KeyEnd, d.KeyColor});
  return found;
}

TEST(ColourRulesTest, ColourTexts) {
  struct Case {
    const char* text;
    TColor want;
  } cases[] = {
      {"FF0000", clRed},  {"#FF0000", clRed},     {"  navy ", clNavy}, {"NAVY", clNavy},
      {"xyz", clWhite},   {"808080", clGray},     {"$0000FF", clBlue}, {"fuchsia", clFuchsia},
      {"12$34", clWhite}, {"123456789", clWhite}, {"#00ff00", clLime}, {"NAVYBLUE", clWhite},
  };
  // The odd fallback 77 tells two outcomes apart: unreadable text gives white, while blank text
  // gives the fallback. Names must match as a whole, so NAVYBLUE is unreadable.
  for (const Case& c : cases) EXPECT_EQ(ParseRuleColor(c.text, 77), c.want) << c.text;
  EXPECT_EQ(ParseRuleColor("", 77), 77);
  EXPECT_EQ(ParseRuleColor("   ", 77), 77);
}

TEST(ColourRulesTest, KeywordsAreWholeWordsWithTheAtSignAsALetter) {
  TColorRule rule;
  rule.KeyDrawingType = dtKeyShow;
  rule.SetKeywords({"begin;blue", "end"});
  // The end in @end (24) and in end@ (38) is rejected because the at sign counts as a letter, and
  // beginning because more letters follow begin.
  const std::string text = "begin x beginning end; @end end_ 2end end@ BEGIN Begin";
  const auto found = ScanAll(rule, text);
  // Hits come keyword by keyword in list order, so begin at 49 stands before end at 18. The
  // keyword without a colour gets the rule's default, red.
  const std::vector<Found> want = {
      {0, 4, clBlue},  {43, 47, clBlue}, {49, 53, clBlue},  // begin, BEGIN, Begin
      {18, 20, clRed},                                      // end;
      {28, 30, clRed},                                      // end_ : the underscore is no letter
      {34, 36, clRed},                                      // 2end : nor is a digit
  };
  EXPECT_EQ(found, want);

  rule.PartWord = true;
  // PartWord was changed after the keywords were set, so the rule is prepared again before it
  // scans.
  rule.Prepare();
  EXPECT_EQ(ScanAll(rule, "beginning").size(), 1u);
}

TEST(ColourRulesTest, KeyCaseMatchesOnlyTheWrittenCase) {
  TColorRule rule;
  rule.KeyDrawingType = dtKeyShow;
  rule.KeyCase = true;
  rule.SetKeywords({"Begin;green"});
  EXPECT_EQ(ScanAll(rule, "BEGIN Begin begin"), (std::vector<Found>{{6, 10, clGreen}}));
}

TEST(ColourRulesTest, KeywordStringAndColourTable) {
  TColorRule rule;
  rule.KeyDrawingType = dtKeyShow;
  rule.SetKeywords({"begin;blue", "", "  ;red", "end;BLUE"});
  // Words are stored in upper case between stars, and the byte after the plus refers to the colour
  // table. Both hold 1 because blue and BLUE share one entry; the blank keywords add neither a
  // word nor their red.
  EXPECT_EQ(rule.KeywordString(), std::string("*BEGIN*+\x01*END*+\x01*"));
  EXPECT_EQ(rule.ColorTable(), (std::vector<TColor>{clBlue}));
}

TEST(ColourRulesTest, TheFortySecondColourReusesTheFortyFirst) {
  TColorRule rule;
  rule.KeyDrawingType = dtKeyShow;
  std::vector<std::string> lines;
  // Gives names of equal length, such as kwbo for 40 and kwbp for 41, so no keyword is contained
  // in another and each scan below has one hit.
  auto word = [](int i) {
    return std::string("kw") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26);
  };
  // Every keyword brings a different colour, so the table fills up at 41 entries and the last
  // keyword has to share.
  for (int i = 0; i < 42; ++i) lines.push_back(word(i) + ";" + std::to_string(100000 + i));
  rule.SetKeywords(lines);
  ASSERT_EQ(rule.ColorTable().size(), 41u);
  const auto k40 = ScanAll(rule, word(40));
  const auto k41 = ScanAll(rule, word(41));
  ASSERT_EQ(k40.size(), 1u);
  ASSERT_EQ(k41.size(), 1u);
  EXPECT_EQ(k41[0].color, k40[0].color);
  EXPECT_EQ(k40[0].color, ParseRuleColor("100040", 0));
}

TEST(ColourRulesTest, LongKeywordsAreCutToThirtyCharacters) {
  TColorRule rule;
  rule.KeyDrawingType = dtKeyShow;
  rule.PartWord = true;
  const std::string longWord(200, 'Q');
  rule.SetKeywords({longWord + ";red"});
  EXPECT_EQ(rule.KeywordString(), "*" + std::string(30, 'Q') + "*+\x01*");
  // The cut applies to matching as well: 30 letters are enough although the rule was given 200,
  // and lower case matches because KeyCase is off.
  const auto found = ScanAll(rule, std::string(30, 'q'));
  EXPECT_EQ(found, (std::vector<Found>{{0, 29, clRed}}));
}

TEST(ColourRulesTest, BeginEndMarkers) {
  TColorRule rule;
  rule.KeyDrawingType = dtBeginEnd;
  rule.SetKeyBegEndLst({"(*;*);808080"});
  // Both markers are part of the stretch: the first note opens at 2 and its closing marker ends at
  // 11.
  EXPECT_EQ(ScanAll(rule, "a (* note *) b (* x *)"), (std::vector<Found>{{2, 11, clGray}, {15, 21, clGray}}));
  // An unclosed begin marker is not coloured and ends this rule's scan.
  EXPECT_EQ(ScanAll(rule, "(* a *) (* open { b }"), (std::vector<Found>{{0, 6, clGray}}));
  // A marker longer than six characters is cut.
  rule.SetKeyBegEndLst({"<<<<<<<<;>>>>>>>>;red"});
  EXPECT_EQ(rule.Markers()[0].Begin, "<<<<<<");
  EXPECT_EQ(rule.Markers()[0].End, ">>>>>>");
}

TEST(ColourRulesTest, ALineWithoutSemicolonLeavesItsEntryEmpty) {
  TColorRule rule;
  rule.KeyDrawingType = dtBeginEnd;
  rule.SetKeyBegEndLst({"{;};blue", "no marker here", "[;];red"});
  // The third entry has no effect here: [b] at 4 to 6 stays plain, because the entries behind the
  // empty one are not used.
  EXPECT_EQ(ScanAll(rule, "{a} [b]"), (std::vector<Found>{{0, 2, clBlue}}));
}

TEST(ColourRulesTest, TheEarliestMarkerWinsAndTheFirstEntryWinsTies) {
  TColorRule rule;
  rule.KeyDrawingType = dtBeginEnd;
  rule.SetKeyBegEndLst({"<a;>;red", "<;>;blue"});
  // At 6 both markers match, and the longer one wins only because it is listed first; with the
  // entries swapped, the stretch would be blue.
  EXPECT_EQ(ScanAll(rule, "x <b> <a>"), (std::vector<Found>{{2, 4, clBlue}, {6, 8, clRed}}));
}

TEST(ColourRulesTest, BeginToLineEnd) {
  TColorRule rule;
  rule.KeyDrawingType = dtBeginLineEnd;
  rule.SetKeyLineEndLst({"//;GREEN", ";;navy", "#"});
  rule.Prepare();
  const std::string text = "a = 1; // one\r\nb // two\r\n# three";
  // The semicolon is itself a marker here and colours 5 to 12, stopping before the line break. The
  // slashes at 7 lie inside that stretch and give none of their own.
  EXPECT_EQ(ScanAll(rule, text), (std::vector<Found>{{5, 12, clNavy}, {17, 22, clGreen}, {25, 31, 255}}));
}

TEST(ColourRulesTest, NoSearchStartsBeyondTheLimit) {
  TColorRule rule;
  rule.KeyDrawingType = dtBeginEnd;
  rule.SetKeyBegEndLst({"<;>;red"});
  std::vector<TKeyDescr> out;
  // The limit applies to where a search begins, not to what it finds: the search from 3 still
  // finds the stretch at 4, but the next would begin at 7 and is not made.
  rule.Scan("<a> <b> <c>", 0, 3, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].KeyStart, 4);
}

TEST(ColourRulesTest, EventDrawStretchesAreMadeRelativeToTheText) {
  TDrawRules rules;
  TColorRule& rule = rules.Add();
  rule.KeyDrawingType = dtEventDraw;
  rule.ZOrder = 7;
  int calls = 0;
  rules.OnDraw = [&](TColorRule&, std::string_view fromText, std::vector<TKeyDescr>& a, int& count) {
    ++calls;
    // The handler sees the text from the scan start up to the limit, so its positions count from
    // 4.
    EXPECT_EQ(fromText, "456789");
    EXPECT_EQ(a.size(), 2u);
    a[0] = {1, 2, clBlue, 0, 1};
    a[1] = {3, 3, clRed, 9, 0};
    count = 99;  // more than it may give: only the array counts
  };
  std::vector<TKeyDescr> out;
  rule.Scan("0123456789", 4, 10, out);
  EXPECT_EQ(calls, 0);  // no array lent yet
  rules.ColorLimMax = 2;
  rule.Scan("0123456789", 4, 10, out);
  ASSERT_EQ(out.size(), 2u);
  // Start 4 + 1 = 5 and end 4 + 2 = 6. A z-order of 0 is replaced by the rule's 7, while the 9
  // below is kept, and the keyword flag is cleared.
  EXPECT_EQ(out[0], (TKeyDescr{5, 6, clBlue, 7, 0}));
  EXPECT_EQ(out[1], (TKeyDescr{7, 7, clRed, 9, 0}));
}

TEST(ColourRulesTest, AssignCopiesTheListsButNotTheSelectionColourOrIntChar) {
  TColorRule source;
  source.KeyDrawingType = dtKeyShow;
  source.ZOrder = 3;
  source.KeyCase = true;
  source.DefKeyColor = clGreen;
  source.KeySelColor = clBlue;
  source.IntChar = "x";
  source.SetKeywords({"Word"});
  source.SetKeyBegEndLst({"<;>;red"});
  TColorRule copy;
  copy.Assign(source);
  EXPECT_EQ(copy.ZOrder, 3);
  EXPECT_TRUE(copy.KeyCase);
  EXPECT_EQ(copy.Keywords(), source.Keywords());
  EXPECT_EQ(copy.KeyBegEndLst(), source.KeyBegEndLst());
  EXPECT_EQ(copy.KeySelColor, 65535);
  EXPECT_EQ(copy.IntChar, "");
  // Green shows that DefKeyColor was copied too, since Word names no colour. The copy scans
  // without a Prepare call of its own.
  EXPECT_EQ(ScanAll(copy, "Word WORD"), (std::vector<Found>{{0, 3, clGreen}}));
}

TEST(ColourRulesTest, RulesArePreparedUntilOneHasContent) {
  TDrawRules rules;
  TColorRule& rule = rules.Add();
  rule.KeyDrawingType = dtKeyShow;
  rules.Prepare();
  // Preparing while all rules are empty must not count as done, or keywords added later would be
  // missed.
  EXPECT_TRUE(rules.NeedsPreparing());
  rule.SetKeywords({"a"});
  rules.Prepare();
  EXPECT_FALSE(rules.NeedsPreparing());
}

}  // namespace
}  // namespace qx
