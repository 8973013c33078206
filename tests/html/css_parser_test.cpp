/*
 * Parses style sheets, STYLE elements and inline styles and compares what is stored, mostly as the
 * text that DumpRules makes of a sheet. StyleElement and the tokenizer test feed the parser
 * character by character and check where it stops, since the document parser has to go on from
 * there. Rules parses a whole sheet from a string, and Expand looks at a single declaration as it
 * is split into stored pairs. The last test compares dumps with files kept beside the sample
 * sheets.
 */
#include "html/css_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "html/html_tokenizer.h"
#include "html/page_budget.h"
#include "html/style_sheet.h"
#include "rule_dump.h"

namespace qx::html {
namespace {

// Parses a STYLE element's contents the way the document parser hands them
// over: the tag's ">" is the current character, the rest comes from the page.
struct StyleElement {
  // Pos is the next character to hand out. The sources below capture this object but are used only
  // inside the constructor.
  std::string page;
  std::size_t pos = 0;
  char stoppedAt = 0;
  TStyleList sheet;

  explicit StyleElement(std::string text, std::string base = "") : page(std::move(text)) {
    sheet.Clear();
    // As the tokenizer reads them: line ends as carriage returns.
    TCharSource source = [this]() -> char {
      // Skipping the line feed turns a "\r\n" pair into a single carriage return. At the end of
      // the page kEndOfText is returned again on each call and pos stays put.
      if (pos < page.size() && page[pos] == '\n') ++pos;
      return pos < page.size() ? page[pos++] : kEndOfText;
    };
    // Looks ahead without moving pos, so the parser can test the next character and still leave it
    // unread.
    TCharSource peek = [this]() -> char { return pos < page.size() ? page[pos] : kEndOfText; };
    char ch = '>';
    ParseStyleSheet(sheet, ch, source, base, peek);
    // The parser stops with the "<" of the end tag as its current character. That character is
    // already past pos, which is why Rest() begins with "/style>".
    stoppedAt = ch;
  }
  std::string Rest() const { return page.substr(pos); }
};

std::string Rules(const std::string& css, const std::string& base = "") {
  TStyleList sheet;
  ParseStyleSheetText(sheet, css, base);
  return DumpRules(sheet);
}

using Stored = std::vector<std::pair<std::string, std::string>>;

// Collects the pairs in the order they are reported, so the expected lists check the order as well
// as the values.
Stored Expand(const std::string& name, const std::string& value, const std::string& base = "") {
  Stored out;
  StoreDeclaration(name, value, base, [&out](const std::string& n, const std::string& v) { out.emplace_back(n, v); });
  return out;
}

// The comment marks around the rules are skipped, names are lower-cased, and a selector list gives
// each of its selectors a rule of its own.
TEST(CssParserTest, StyleElementWrappedInAnHtmlComment) {
  StyleElement e("\r\n<!--\r\nH1, P.note { COLOR: Red }\r\n-->\r\n</style><p>");
  EXPECT_EQ(e.stoppedAt, '<');
  EXPECT_EQ(e.Rest(), "/style><p>");
  EXPECT_EQ(DumpRules(e.sheet), "[h1]\n  color: #ff0000\n[p.note]\n  color: #ff0000\n");
}

TEST(CssParserTest, EmptyStyleElementLeavesItsEndTag) {
  StyleElement e("</style><p>text");
  EXPECT_EQ(e.stoppedAt, '<');
  EXPECT_EQ(e.Rest(), "/style><p>text");
  EXPECT_EQ(e.sheet.Count(), 0u);
}

TEST(CssParserTest, ReadsAStyleElementThroughTheTokenizer) {
  for (const char* page :
       {"<style type=text/css>\r\n<!--\r\nP { color: red }\r\n-->\r\n</STYLE>after", "<style></style>after"}) {
    THtmlTokenizer t;
    t.Start(page);
    // Loads the first character; NextSymbol works from the current one.
    t.AdvanceChar();
    t.NextSymbol();
    ASSERT_EQ(t.Sy, syStyle) << page;
    ASSERT_EQ(t.Ch, '>') << page;
    TStyleList sheet;
    char ch = t.Ch;
    // The parser changes the local ch, while its reads move the tokenizer itself. Stopping at "<"
    // lets the next NextSymbol see the whole end tag; a character too many would lose it and take
    // the text after it for part of the style.
    ParseStyleSheet(
        sheet, ch, [&t] { return t.ReadChar(); }, "", [&t] { return t.PeekChar(); });
    EXPECT_EQ(ch, '<') << page;
    t.NextSymbol();
    EXPECT_EQ(t.Sy, syStyleEnd) << page;
    t.NextSymbol();
    EXPECT_EQ(t.Token.GetText(), "after") << page;
  }
}

TEST(CssParserTest, CommentsInsideAStyleElement) {
  StyleElement closed("p { color: red } /** note **/ b { color: blue }</style>");
  // The dump is ordered by key, not by position in the sheet, so b comes before p.
  EXPECT_EQ(DumpRules(closed.sheet), "[b]\n  color: #0000ff\n[p]\n  color: #ff0000\n");
  // A comment that is never closed still ends at the end tag; otherwise it would swallow the rest
  // of the page.
  StyleElement open("p { color: red } /* left open </style><p>");
  EXPECT_EQ(open.stoppedAt, '<');
  EXPECT_EQ(open.Rest(), "/style><p>");
  EXPECT_EQ(DumpRules(open.sheet), "[p]\n  color: #ff0000\n");
}

TEST(CssParserTest, DescendantSelectorsGetOrderedKeys) {
  // A key starts with the element the rule applies to and then names its ancestors from the
  // innermost outwards. Extra spaces between selectors make no difference.
  EXPECT_EQ(Rules("ul li { margin-left: 2px } div  ol   li a { color: red }"),
            "[a 311li ol div ]\n  color: #ff0000\n[li 110ul ]\n  margin-left: \"2px\"\n");
}

// Dropping only the combinator would turn "ul > li" into a rule for other elements too. In a list
// the bad selector goes alone: em keeps its rule after "h1 + p" is dropped.
TEST(CssParserTest, UnsupportedSelectorsAreDroppedNotMisapplied) {
  EXPECT_EQ(Rules("ul > li { color: red }"), "");
  EXPECT_EQ(Rules("h1 + p, em { color: red }"), "[em]\n  color: #ff0000\n");
  EXPECT_EQ(Rules("a[href] { color: red } * { color: blue } p { color: lime }"), "[p]\n  color: #00ff00\n");
}

// A sheet asks for room as it is read: once refused, the rule being read
// goes at once with the rest of the sheet, and the rules before it stay.
// The long selector is asked for before it grows far past the room, and
// nothing of it is kept; with room, the same sheet is read whole.
TEST(CssParserTest, ARuleThePageHasNoRoomForIsDroppedWithTheRestOfTheSheet) {
  std::string css = "em { color: red } ";
  // Builds a selector of 4,000,000 bytes, nearly four times the room of 1,048,576.
  for (int i = 0; i < 2'000'000; ++i) css += "p ";
  css += "{ color: blue } b { color: lime }";
  constexpr std::int64_t kRoom = 1 << 20;
  std::vector<std::int64_t> asked;
  TStyleList sheet;
  const std::int64_t before = HeldBytes();
  const bool whole = ParseStyleSheetText(sheet, css, "", [&asked](std::int64_t bytes) {
    // Keeps each amount asked for. The last one must be the refused one, as nothing more may be
    // read after a refusal.
    asked.push_back(bytes);
    return bytes < kRoom;
  });
  const std::int64_t after = HeldBytes();
  EXPECT_FALSE(whole);
  EXPECT_EQ(DumpRules(sheet), "[em]\n  color: #ff0000\n");
  ASSERT_FALSE(asked.empty());
  EXPECT_GE(asked.back(), kRoom);
  // Three times the room is 3,145,728, less than the selector's length, so this holds only if the
  // parser asks while still reading it.
  EXPECT_LE(asked.back(), 3 * kRoom) << "the rule was let grow past the room";
  // Compares held memory before and after the parse: less than 262,144 bytes may remain, so the
  // selector's buffer must be released too and not just left out of the sheet.
  EXPECT_LT(after - before, kRoom / 4) << "the dropped rule is still held";

  TStyleList roomy;
  EXPECT_TRUE(ParseStyleSheetText(roomy, css, "", [](std::int64_t) { return true; }));
  // With room there are three rules: em, the long selector and b. The dump is searched, not
  // compared, because the long key is part of it.
  EXPECT_EQ(roomy.Count(), 3u);
  const std::string dump = DumpRules(roomy);
  EXPECT_NE(dump.find("[b]\n  color: #00ff00\n"), std::string::npos);
  EXPECT_NE(dump.find("  color: #0000ff\n"), std::string::npos);
}

TEST(CssParserTest, AtRulesAreSkippedWhole) {
  EXPECT_EQ(Rules("@import url(x.css); p { color: red }"), "[p]\n  color: #ff0000\n");
  // The whole media block goes, with every rule inside it; the next rule is read.
  EXPECT_EQ(Rules("@media print { p { color: red } h1 { color: blue } } em { color: lime }"),
            "[em]\n  color: #00ff00\n");
}

// Values are lower-cased and trimmed, and lose their quotes and the priority mark. An unknown
// property and a name without a value are dropped without harming their neighbours.
TEST(CssParserTest, ValuesAndPriority) {
  EXPECT_EQ(Rules("p { font-family: 'Times New Roman'; color: red !important; width: 10PX ; bogus: 1; x }"),
            "[p]\n  font-family: \"times new roman\"\n  color: #ff0000\n  width: \"10px\"\n");
}

// With two values the second serves left and right, and with three the left side copies the right.
// A colour in a one-sided border goes to border-color, which has no side. Background parts come
// out in a fixed order, image, colour, repeat, position, however they were written, and the
// position keeps a trailing space.
TEST(CssParserTest, ShorthandExpansions) {
  struct Case {
    const char* name;
    const char* value;
    Stored expected;
  } cases[] = {
      {"margin",
       "1px 2px",
       {{"margin-top", "1px"}, {"margin-right", "2px"}, {"margin-bottom", "1px"}, {"margin-left", "2px"}}},
      {"padding",
       "1px 2px 3px",
       {{"padding-top", "1px"}, {"padding-right", "2px"}, {"padding-bottom", "3px"}, {"padding-left", "2px"}}},
      {"border-width",
       "1px 2px 3px 4px",
       {{"border-top-width", "1px"},
        {"border-right-width", "2px"},
        {"border-bottom-width", "3px"},
        {"border-left-width", "4px"}}},
      {"margin", "", {}},
      {"border",
       "1px solid #ff0000",
       {{"border-top-width", "1px"},
        {"border-right-width", "1px"},
        {"border-bottom-width", "1px"},
        {"border-left-width", "1px"},
        {"border-style", "solid"},
        {"border-color", "#ff0000"}}},
      {"border-left",
       "thin dotted red",
       {{"border-left-width", "thin"}, {"border-left-style", "dotted"}, {"border-color", "red"}}},
      {"border-top", "rgb(1,2,3) dashed", {{"border-color", "rgb(1,2,3)"}, {"border-top-style", "dashed"}}},
      {"background",
       "url(a.gif) repeat-x top left #fff",
       {{"background-image", "url(a.gif)"},
        {"background-color", "#fff"},
        {"background-repeat", "repeat-x"},
        {"background-position", "top left "}}},
      {"background", "none white", {{"background-image", "none"}, {"background-color", "white"}}},
      {"font",
       "bold 12pt/14pt arial",
       {{"font-weight", "bold"}, {"font-size", "12pt"}, {"line-height", "14pt"}, {"font-family", "arial"}}},
      {"font",
       "italic 10px \"courier new\",monospace",
       {{"font-style", "italic"}, {"font-size", "10px"}, {"font-family", "\"courier new\",monospace"}}},
      {"list-style", "square url(b.gif)", {{"list-style-type", "square"}, {"list-style-image", "url(b.gif)"}}},
      {"color", "red", {{"color", "red"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.name, c.value), c.expected) << c.name << ": " << c.value;
}

// A relative path is joined to the base folder, and each "../" takes one folder off it. A value
// that is already absolute ignores the base. With a disk path as base, quotes go and slashes
// become backslashes.
TEST(CssParserTest, UrlValuesOfLinkedSheetsAreMadeAbsolute) {
  EXPECT_EQ(Expand("background-image", "url(img/a.gif)", "http://host/css/"),
            (Stored{{"background-image", "url(http://host/css/img/a.gif)"}}));
  EXPECT_EQ(Expand("background-image", "url(../a.gif)", "http://host/css/"),
            (Stored{{"background-image", "url(http://host/a.gif)"}}));
  EXPECT_EQ(Expand("background-image", "url(http://other/a.gif)", "http://host/css/"),
            (Stored{{"background-image", "url(http://other/a.gif)"}}));
  EXPECT_EQ(Expand("background", "url('a.gif')", "c:\\site\\"), (Stored{{"background-image", "url(c:\\site\\a.gif)"}}));
  EXPECT_EQ(Expand("list-style-image", "url(d:/x.gif)", "c:\\site\\"),
            (Stored{{"list-style-image", "url(d:\\x.gif)"}}));
  // In a STYLE element (no base) the value stays as written.
  EXPECT_EQ(Expand("background-image", "url(img/a.gif)"), (Stored{{"background-image", "url(img/a.gif)"}}));
}

TEST(InlineStyleTest, QuotesPriorityAndShorthands) {
  TProperties p;
  ParseInlineStyle("Font-Family: 'Courier New'; COLOR: Red !important; margin: 1px 2px;;  bogus ; width:50%", p);
  EXPECT_EQ(TextOf(p.Values[piFontFamily]), "courier new");
  // Colours are stored with red in the low byte, so red is 0x0000FF here though the rule dumps
  // print it as #ff0000.
  EXPECT_EQ(std::get<std::int32_t>(p.Values[piColor]), 0x0000FF);
  EXPECT_EQ(TextOf(p.Values[piMarginTop]), "1px");
  EXPECT_EQ(TextOf(p.Values[piMarginLeft]), "2px");
  EXPECT_EQ(TextOf(p.Values[piWidth]), "50%");
  TProperties bad;
  ParseInlineStyle("color: nonsense", bad);
  // An unreadable colour is stored as 0, which is black, and not left unset; std::get would throw
  // if no number were held.
  EXPECT_EQ(std::get<std::int32_t>(bad.Values[piColor]), 0);
}

TEST(CssGoldenTest, RuleDumpsOfSmallStyleSheets) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QX_FIXTURES) / "html" / "sheets";
  int seen = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".css") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream css;
    css << in.rdbuf();
    // Sheets with "web" in their name are parsed as linked ones, so their relative urls come out
    // absolute; the others keep them as written.
    const std::string base =
        e.path().stem().string().find("web") != std::string::npos ? "http://models.example/css/" : "";
    const std::string dump = Rules(css.str(), base);
    fs::path golden = e.path();
    golden.replace_extension(".rules");
    // With the variable set, the expected file is rewritten from the current dump. The temporary
    // stream closes at the end of the statement, so the read below sees the new text and the
    // comparison shows nothing about correctness in that run.
    if (std::getenv("QX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump;
    std::ifstream g(golden, std::ios::binary);
    std::stringstream expected;
    expected << g.rdbuf();
    EXPECT_EQ(dump, expected.str()) << e.path();
    ++seen;
  }
  // Without this, a folder with no sheets in it would pass.
  EXPECT_GE(seen, 2);
}

}  // namespace
}  // namespace qx::html
