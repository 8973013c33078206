// The document parser, through whole pages: golden dumps of the layout tree
// for each group of elements, and the page-level results (title, base,
// style sheets, handlers, faults in the page).
#include "html/html_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "html/block.h"
#include "html/page_budget.h"
#include "html/table.h"
#include "html/section_list.h"
#include "html/text_section.h"
#include "platform/core/streams.h"
#include "platform/core/sanitizers.h"
#include "platform/core/system_info.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/html/section_tree_dump.h"

#ifdef QX_ADDRESS_SANITIZER
// The address sanitizer's count of the bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qx::html {
namespace {

// The viewer as the parser sees it: margins, and sheets served by name.
class FakeViewer : public TParseViewer {
 public:
  int MarginWidth() const override { return 10; }
  int MarginHeight() const override { return 5; }
  bool HasStreamRequest() const override { return serve; }
  bool HasExpandName() const override { return !expandTo.empty(); }
  void ExpandName(const std::string& name, std::string& url) override { url = expandTo + name; }
  void StreamRequest(const std::string& url, TStream*& stream) override {
    requested.push_back(url);
    auto it = sheets.find(url);
    if (it == sheets.end()) {
      stream = nullptr;
      return;
    }
    memory = std::make_unique<TMemoryStream>();
    memory->Write(it->second.data(), static_cast<std::int64_t>(it->second.size()));
    stream = memory.get();
  }
  std::string ExpandLinkName(const std::string& href) override { return folder + href; }

  bool serve = false;
  std::map<std::string, std::string> sheets;
  std::vector<std::string> requested;
  std::string folder;
  std::string expandTo;
  std::unique_ptr<TMemoryStream> memory;
};

struct ParsedPage {
  TSectionList list;
  FakeViewer viewer;
  THtmlParser parser;

  explicit ParsedPage(const std::string& html = "") {
    ResetHtmlEngineState();
    if (!html.empty()) Parse(html);
  }
  void Parse(const std::string& html) { ASSERT_TRUE(parser.ParseDocument(html, list, viewer)); }
  std::string Dump() const { return DumpTree(list); }
  TBlock& Body() { return dynamic_cast<TBlock&>(*list.Items.front()); }
};

const std::string kFixtures = std::string(QX_FIXTURES) + "/html/parser/";

// Each page's tree against its checked-in dump (QX_UPDATE_GOLDEN=1 rewrites them).
TEST(HtmlParserTest, PagesGiveTheirGoldenTrees) {
  const bool update = std::getenv("QX_UPDATE_GOLDEN") != nullptr;
  for (const char* name : {"paragraphs", "headings", "lists", "div_center", "pre", "forms", "fonts_links", "body",
                           "tables", "images"}) {
    const std::string html = qx::testing::Slurp(kFixtures + name + ".htm");
    ASSERT_FALSE(html.empty()) << name;
    ParsedPage page(html);
    const std::string dump = page.Dump();
    const std::string golden = kFixtures + name + ".dump";
    if (update) qx::testing::Spit(golden, dump);
    EXPECT_EQ(dump, qx::testing::Slurp(golden)) << name;
  }
}

TEST(HtmlParserTest, TextWithoutStructureLandsInTheBody) {
  ParsedPage page("Just words");
  EXPECT_EQ(page.Dump(),
            "default margins=5,10,5,10\n"
            "  text \"Just words\"\n"
            "    @0 Times New Roman 12\n");
}

TEST(HtmlParserTest, TitleBaseAndTargetAreTheDocumentsLast) {
  ParsedPage page(
      "<head><title>  A   page &amp; more </title><base href=\"http://a/b/\" target=main>"
      "<base href=\"http://c/\"></head>Text");
  EXPECT_EQ(page.parser.Title(), " A page & more ");
  EXPECT_EQ(page.parser.BaseUrl(), "http://c/");
  EXPECT_EQ(page.parser.BaseTarget(), "main");
  // The next parse starts empty.
  TSectionList other;
  ASSERT_TRUE(page.parser.ParseDocument("plain", other, page.viewer));
  EXPECT_EQ(page.parser.Title(), "");
  EXPECT_EQ(page.parser.BaseUrl(), "");
}

TEST(HtmlParserTest, BodyMarginsAreClampedAndColoursFlagged) {
  struct Case {
    std::string attributes;
    int width, height;
  };
  for (const Case& c : std::vector<Case>{{"marginwidth=500 marginheight=-5", 200, 0},
                                         {"marginwidth=7", 7, 5},
                                         {"", 10, 5},
                                         {"marginheight=abc", 10, 0}}) {
    ParsedPage page("<body " + c.attributes + ">x");
    const TBlockBox& b = page.Body().SourceBox;
    EXPECT_EQ(b.MarginLeft, c.width) << c.attributes;
    EXPECT_EQ(b.MarginRight, c.width) << c.attributes;
    EXPECT_EQ(b.MarginTop, c.height) << c.attributes;
  }
  ParsedPage page("<body bgcolor=\"00ff00\" text=red>x");
  EXPECT_EQ(page.list.BackgroundColor, static_cast<TColorRef>(0x00FF00 | HashColorFlag));
  const auto& text = dynamic_cast<const TSection&>(*page.Body().Content.Items.front());
  EXPECT_EQ(text.Fonts.Items.front()->Font->Color, 0x0000FF | HashColorFlag);
}

TEST(HtmlParserTest, StyleElementsAndStyleAttributesStyleTheElements) {
  ParsedPage page(
      "<style><!-- p { color: #00ff00 } .big { font-size: 20pt } --></style>"
      "<p>green<span class=big>big</span><b style=\"color: red\">red</b>");
  const auto& p = dynamic_cast<const TBlock&>(*page.Body().Content.Items.front());
  const auto& text = dynamic_cast<const TSection&>(*p.Content.Items.front());
  ASSERT_GE(text.Fonts.Items.size(), 3u);
  EXPECT_EQ(text.Fonts.Items[0]->Font->Color & 0xFFFFFF, 0x00FF00);
  EXPECT_EQ(text.Fonts.Items[1]->Font->Size, 20);
  EXPECT_EQ(text.Fonts.Items[2]->Font->Color & 0xFFFFFF, 0x0000FF);
}

TEST(HtmlParserTest, LinkedSheetsComeFromTheHostOrFromFiles) {
  {
    ParsedPage page;
    page.viewer.serve = true;
    page.viewer.sheets["site.css"] = "p {\n color: #0000ff }";
    page.Parse("<link rel=stylesheet href=site.css><link rev=STYLESHEET href=missing.css><p>blue");
    EXPECT_EQ(page.viewer.requested, (std::vector<std::string>{"site.css", "missing.css"}));
    const auto& p = dynamic_cast<const TBlock&>(*page.Body().Content.Items.front());
    const auto& text = dynamic_cast<const TSection&>(*p.Content.Items.front());
    EXPECT_EQ(text.Fonts.Items[0]->Font->Color & 0xFFFFFF, 0xFF0000);
  }
  {
    qx::testing::ScratchDir dir;
    qx::testing::Spit(dir.path() / "local.css", "p { font-style: italic }\r\n");
    ParsedPage page;
    page.viewer.folder = dir.path().string() + "/";
    page.Parse("<link rel=stylesheet href=local.css><link rel=stylesheet href=gone.css><p>slanted");
    const auto& p = dynamic_cast<const TBlock&>(*page.Body().Content.Items.front());
    const auto& text = dynamic_cast<const TSection&>(*p.Content.Items.front());
    EXPECT_TRUE(text.Fonts.Items[0]->Font->Style & fsItalic);
  }
  {
    // The host's full name of the sheet is asked for, and its folder is the
    // base of the sheet's pictures.
    ParsedPage page;
    page.viewer.serve = true;
    page.viewer.expandTo = "http://host/css/";
    page.viewer.sheets["http://host/css/site.css"] = "p { background-image: url(bg.gif) }";
    page.Parse("<link rel=stylesheet href=site.css><p>x");
    EXPECT_EQ(page.viewer.requested, std::vector<std::string>{"http://host/css/site.css"});
    const TProperties* p = page.list.Styles->FindProps("p");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(ValueToText(p->Value(piBackgroundImage)).find("http://host/css/bg.gif"), std::string::npos);
  }
  // A LINK without REL=stylesheet loads nothing.
  ParsedPage page;
  page.viewer.serve = true;
  page.Parse("<link href=site.css rel=next>x");
  EXPECT_TRUE(page.viewer.requested.empty());
}

TEST(HtmlParserTest, HandlersHearMetaSoundAndScript) {
  ParsedPage page;
  std::vector<std::string> heard;
  page.list.ScriptEvent = [&](const std::string& name, const std::string& language, const std::string& contents) {
    heard.push_back("script " + name + " " + language + " " + contents);
  };
  const TMetaType meta = [&](void* sender, const std::string& equiv, const std::string& name,
                             const std::string& content) {
    EXPECT_EQ(sender, &page.viewer);
    heard.push_back("meta " + equiv + "|" + name + "|" + content);
  };
  const TSoundType sound = [&](void*, const std::string& src, int loop, bool stop) {
    heard.push_back("sound " + src + " " + std::to_string(loop) + (stop ? " stop" : ""));
  };
  ASSERT_TRUE(page.parser.ParseDocument(
      "<meta http-equiv=refresh content=\"5; url=next.htm\"><meta name=author content=me>"
      "<bgsound src=a.wav loop=3><bgsound src=b.wav><bgsound>"
      "<script name=s language=js>x<y</script>after",
      page.list, page.viewer, meta, sound));
  EXPECT_EQ(heard, (std::vector<std::string>{"meta refresh||5; url=next.htm", "meta |author|me", "sound a.wav 3",
                                             "sound b.wav 1", "script s js x<y"}));
  EXPECT_NE(page.Dump().find("\"after\""), std::string::npos);
}

TEST(HtmlParserTest, AParseStartedFromAHandlerIsRefused) {
  ParsedPage page;
  bool inner = true;
  const TMetaType meta = [&](void*, const std::string&, const std::string&, const std::string&) {
    TSectionList other;
    inner = page.parser.ParseDocument("<p>inner", other, page.viewer);
  };
  ASSERT_TRUE(page.parser.ParseDocument("<p>before<meta name=x content=y>after", page.list, page.viewer, meta));
  EXPECT_FALSE(inner);
  EXPECT_FALSE(page.parser.Busy());
  EXPECT_NE(page.Dump().find("\"before\""), std::string::npos);
  EXPECT_NE(page.Dump().find("\"after\""), std::string::npos) << page.Dump();
}

TEST(HtmlParserTest, AnOpenCommentEndsTheParseWithWhatWasBuilt) {
  ParsedPage page("<p>kept<p>also kept<b><!-- never closed <p>lost");
  const std::string dump = page.Dump();
  EXPECT_NE(dump.find("\"kept\""), std::string::npos);
  EXPECT_NE(dump.find("\"also kept\""), std::string::npos);
  EXPECT_EQ(dump.find("lost"), std::string::npos);
  EXPECT_FALSE(page.parser.Busy());
}

TEST(HtmlParserTest, AnchorsAreNamedAndImageMapsKeptOnlyWhenClosed) {
  ParsedPage page(
      "<a name=\"#top\">top</a><a name=plain></a>"
      "<map name=nav><area href=a.htm coords=0,0,10,10><area href=b.htm shape=circle coords=5,5,5></map>"
      "<map name=open><p><b><i>x");
  EXPECT_NE(page.list.IDNames->Find("TOP"), nullptr);
  EXPECT_NE(page.list.IDNames->Find("PLAIN"), nullptr);
  ASSERT_EQ(page.list.ImageMaps.size(), 1u);
  EXPECT_EQ(page.list.ImageMaps[0]->MapName, "NAV");
  EXPECT_EQ(page.list.ImageMaps[0]->Areas.size(), 2u);
}

// A paragraph or heading takes its own attributes, not those of the tag the
// parser read ahead.
TEST(HtmlParserTest, BlocksKeepTheirOwnAttributes) {
  ParsedPage page(
      "<p id=para><span id=inside class=x>text</span>"
      "<h2 id=head><b id=bold>Title</b></h2>");
  // The names that blocks and text sections carry (the tokenizer also names
  // the source position of every ID).
  std::vector<std::string> named;
  const TIDNameList& names = *page.list.IDNames;
  for (int i = 0; i < names.Count(); ++i) {
    if (auto* b = dynamic_cast<TBlock*>(names.ObjectAt(i))) named.push_back(names.NameAt(i) + " " + std::string(b->Content.OwnerTagName()));
    if (dynamic_cast<TSection*>(names.ObjectAt(i))) named.push_back(names.NameAt(i) + " text");
  }
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"head text", "para p"}));

}

// The tag that ends an option list still counts.
TEST(HtmlParserTest, TheTagAfterAnUnclosedSelectIsKept) {
  ParsedPage page("<p>Pick <select><option>a<option>b<p>Next paragraph");
  const std::string dump = page.Dump();
  EXPECT_EQ(dump,
            "default margins=5,10,5,10\n"
            "  p margins=14,0,0,0 bottom-default\n"
            "    text \"Pick <ctl>\"\n"
            "      @0 Times New Roman 12\n"
            "      combo name= form=0 [a=a] [b=b]\n"
            "  p margins=14,0,14,0 bottom-default\n"
            "    text \"Next paragraph\"\n"
            "      @0 Times New Roman 12\n");
}

// Nesting far beyond what a page needs is cut off, not followed into a crash.
TEST(HtmlParserTest, DeepNestingIsCappedAndKeepsTheText) {
  for (const std::string open : {"<ul><li>", "<div>", "<blockquote>", "<center>", "<dl><dd>"}) {
    std::string html;
    for (int i = 0; i < 5000; ++i) html += open;
    html += "deep text";
    ParsedPage page(html);
    int depth = 0;
    const TCellBasic* cell = &page.list;
    while (!cell->Items.empty()) {
      const auto* block = dynamic_cast<const TBlock*>(cell->Items.back().get());
      if (!block) break;
      cell = &block->Content;
      ++depth;
    }
    EXPECT_LE(depth, 2 * kMaxNestingDepth + 2) << open;
    EXPECT_NE(page.Dump().find("deep text"), std::string::npos) << open;
  }
}

// Phrase elements and FONT nested deeper than the limit are passed over
// with their end tags: the text stays, and the text after them is in the
// font of the elements that were open before.
TEST(HtmlParserTest, DeepPhraseNestingIsCappedAndKeepsTheText) {
  const int n = kMaxInlineDepth + 100;
  std::string html = "<i>";
  for (int k = 0; k < n; ++k) html += "<b>";
  html += "<font color=red>deep</font>";
  for (int k = 0; k < n; ++k) html += "</b>";
  html += " after</i> plain";
  ParsedPage page(html);
  const auto& text = dynamic_cast<const TSection&>(*page.Body().Content.Items.front());
  auto fontOf = [&](const char* word) -> const TMyFont& {
    const std::size_t at = text.Text.find(word);
    EXPECT_NE(at, std::string::npos) << word;
    int run = 0;
    return *text.Fonts.FontObjAt(static_cast<int>(at), run)->Font;
  };
  const TMyFont& deep = fontOf("deep");
  EXPECT_EQ(deep.Style & (fsBold | fsItalic), fsBold | fsItalic);
  EXPECT_EQ(deep.Color & 0xFFFFFF, 0);  // the FONT was too deep
  EXPECT_EQ(fontOf("after").Style & (fsBold | fsItalic), fsItalic);
  EXPECT_EQ(fontOf("plain").Style & (fsBold | fsItalic), 0);
}

TEST(HtmlParserTest, NowrapHoldsOnlyForCellsWithoutAPixelWidth) {
  ParsedPage page(
      "<table><tr><td nowrap width=50%>a b c</td><td nowrap width=200>d e f</td><td nowrap>g h</td>"
      "<td>i j</td></tr></table>after");
  const auto& block = dynamic_cast<const TTableBlock&>(*page.Body().Content.Items.front());
  const auto& table = dynamic_cast<const ThtmlTable&>(*block.Content.Items.front());
  std::vector<bool> wraps;
  for (const auto& cell : table.Rows.front()->Cells) {
    const auto& text = dynamic_cast<const TSection&>(*cell->Content.Items.front());
    wraps.push_back(text.BreakFlags.Text().substr(0, text.Text.size()).find('y') != std::string::npos);
  }
  EXPECT_EQ(wraps, (std::vector<bool>{false, true, false, true}));
  // The state ends with the table.
  const auto& after = dynamic_cast<const TSection&>(*page.Body().Content.Items.back());
  EXPECT_NE(after.BreakFlags.Text().find('y'), std::string::npos);
}

TEST(HtmlParserTest, TablesNestTenDeep) {
  std::string html;
  for (int i = 0; i < 11; ++i) html += "<table><tr><td>level" + std::to_string(i);
  for (int i = 0; i < 11; ++i) html += "</td></tr></table>";
  html += "<table><tr><td>top level</td></tr></table>";
  ParsedPage page(html);
  // Depth of the tables, each a block holding a table section.
  std::function<int(const TCellBasic&)> deepest = [&](const TCellBasic& cell) {
    int most = 0;
    for (const auto& s : cell.Items) {
      const auto* block = dynamic_cast<const TTableBlock*>(s.get());
      if (!block) continue;
      const auto& table = dynamic_cast<const ThtmlTable&>(*block->Content.Items.front());
      for (const auto& row : table.Rows)
        for (const auto& c : row->Cells)
          if (c) most = std::max(most, 1 + deepest(c->Content));
    }
    return most;
  };
  EXPECT_EQ(deepest(page.Body().Content), kMaxTableDepth);
  const std::string dump = page.Dump();
  EXPECT_NE(dump.find("level10"), std::string::npos);
  EXPECT_NE(dump.find("top level"), std::string::npos);
  const auto& last = *page.Body().Content.Items.back();
  EXPECT_NE(dynamic_cast<const TTableBlock*>(&last), nullptr);
}

// BODY counts only at the top of the page, never inside a table that is
// still being read.
TEST(HtmlParserTest, ABodyInsideATableIsIgnored) {
  ParsedPage page("<table><tr><td><body bgcolor=red>cell</td><body bgcolor=green>between</table><body bgcolor=blue>after");
  const std::string dump = page.Dump();
  EXPECT_NE(dump.find("\"cell\""), std::string::npos);
  EXPECT_NE(dump.find("\"between\""), std::string::npos);
  EXPECT_NE(dump.find("\"after\""), std::string::npos);
  EXPECT_EQ(page.list.BackgroundColor, 0u);
}

// A parse that stops inside a table still leaves the table in the page.
TEST(HtmlParserTest, AParseEndingInsideATableKeepsIt) {
  ParsedPage page("<table><tr><td><a name=x href=y>cell</a><b><!-- open");
  const std::string dump = page.Dump();
  EXPECT_NE(dump.find("table-section"), std::string::npos);
  EXPECT_NE(dump.find("\"cell\""), std::string::npos);
  EXPECT_NE(page.list.IDNames->Find("X"), nullptr);
}

TEST(HtmlParserTest, PlainTextBecomesOneLinePerSection) {
  ParsedPage page;
  ASSERT_TRUE(page.parser.ParsePlainText("a <b> &amp;\r\n\r\nlast", page.list, page.viewer));
  EXPECT_EQ(page.Dump(),
            "default margins=5,10,5,10\n"
            "  pre \"a <b> &amp;\"\n"
            "  pre \"\"\n"
            "  pre \"last\"\n");
}

// A page past its budget ends where the budget runs out: what came before
// it stays, nothing after it is made, and the page knows what it was cut
// for. Each kind of element on its own road through the parser, under a
// budget lowered for the test.
TEST(HtmlParserTest, APagePastItsBudgetIsCutWhereTheBudgetRunsOut) {
  TPageBudget budget;
  budget.Elements = 300;
  budget.Sections = 100;
  budget.Objects = 20;
  ScopedPageBudget scoped(budget);
  struct Case {
    const char* name;
    std::string before, element, after;
    unsigned cut;
  };
  const std::vector<Case> cases = {
      {"line breaks", "<p>", "x<br>", "</p>", pcSections},
      {"paragraphs", "", "<p>x", "", pcSections},
      {"list items", "<ul>", "<li>x", "</ul>", pcSections},
      {"table rows", "<table>", "<tr><td>x", "</table>", pcSections},
      {"table cells", "<table><tr>", "<td>x", "</table>", pcSections},
      {"preformatted lines", "<pre>", "x\r\n", "</pre>", pcSections},
      {"phrases", "<p>", "<b>x</b>", "</p>", pcElements},
      {"pictures", "<p>", "<img alt=x>", "</p>", pcObjects},
      {"form controls", "<form>", "<input name=x>", "</form>", pcObjects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string html = "<body><p>first " + c.before;
    for (int i = 0; i < 400; ++i) html += c.element;
    html += c.after + "<p>LAST</body>";
    ParsedPage page(html);
    EXPECT_EQ(page.list.CutReasons, c.cut);
    const std::string dump = page.Dump();
    EXPECT_NE(dump.find("first"), std::string::npos);
    EXPECT_EQ(dump.find("LAST"), std::string::npos);
    EXPECT_LE(page.list.SectionsAdded, budget.Sections + 5);
  }
  // A plain-text file of many lines is cut the same way.
  ParsedPage text;
  std::string lines = "first\r\n";
  for (int i = 0; i < 400; ++i) lines += "x\r\n";
  ASSERT_TRUE(text.parser.ParsePlainText(lines + "LAST", text.list, text.viewer));
  EXPECT_EQ(text.list.CutReasons, pcSections);
  EXPECT_EQ(text.Dump().find("LAST"), std::string::npos);
  // Within the budget nothing is cut.
  ParsedPage whole("<body><p>first<ul><li>a<li>b</ul><table><tr><td>1<td>2</table><p>LAST</body>");
  EXPECT_EQ(whole.list.CutReasons, 0u);
  EXPECT_NE(whole.Dump().find("LAST"), std::string::npos);
}

// The page's own text stays with the page as long as it does: it counts
// from the start of the parse, even where it makes next to nothing (a long
// comment), and a ceiling below it cuts the page.
TEST(HtmlParserTest, APagesOwnTextCountsAsWhatItHolds) {
  const std::string html = "<p>first<!--" + std::string(600'000, 'c') + "--><p>LAST";
  ParsedPage page(html);
  EXPECT_EQ(page.list.CutReasons, 0u);
  EXPECT_GE(page.list.BytesCharged, static_cast<std::int64_t>(html.size()));
  TPageBudget budget;
  budget.Bytes = 500'000;
  ScopedPageBudget scoped(budget);
  ParsedPage over(html);
  EXPECT_EQ(over.list.CutReasons, pcMemory);
  EXPECT_EQ(over.Dump().find("LAST"), std::string::npos);
}

// Closing the outermost element gives the elements still open the root's
// values again, as closing any other element does.
TEST(HtmlParserTest, ClosingTheFirstElementReinheritsFromTheRoot) {
  for (const std::string lead : {"", "<span>"}) {
    ParsedPage page(lead + "<font color=red><b>red bold</font>bold");
    const auto& text = dynamic_cast<const TSection&>(*page.Body().Content.Items.front());
    const TMyFont& after = *text.Fonts.Items.back()->Font;
    EXPECT_EQ(after.Color & 0xFFFFFF, 0) << lead;
    EXPECT_TRUE(after.Style & fsBold) << lead;
  }
}

// Elements opened alike take the style worked out for an earlier one only
// where everything it came from is the same: the page laid out as it is
// gives the tree it gives when every element is made unlike the others (a
// class of its own, which no rule names).
TEST(HtmlParserTest, ElementsOpenedAlikeAreStyledAsOnTheirOwn) {
  const std::string page =
      "<p>a <b>b</b> <i>i</i> <font color=red><b>b</b> <a href=x>l</a> <i>i</i></font> <a href=x>l</a>"
      "<b title=t>b</b> <font size=5 face=\"Courier New\"><b>b</b><a href=y>l</a></font> <b>b</b>"
      "<style>b { color: green } p a:hover { color: red } .k { font-size: 20pt }</style>"
      "<b>b</b> <a href=z>l</a> <b class=k>b</b> <b id=k>b</b> <b>b</b>"
      "<h1><b>b</b> <a href=x>l</a></h1><div style=\"color: blue\"><b>b</b><a href=x>l</a></div>"
      "<table><tr><td><b>b</b><td><font color=red><b>b</b></font><td><b>b</b></table>"
      "<ul><li><b>b</b><li><i>i</i><li><b>b</b></ul><pre><b>b</b> <a href=x>l</a></pre><b>b</b>";
  // Each <b>, <i> and <a href> gets a class of its own.
  std::string unlike;
  int n = 0;
  for (std::size_t k = 0; k < page.size(); ++k) {
    unlike += page[k];
    if (page[k] == '<' && k + 2 < page.size() &&
        (((page[k + 1] == 'b' || page[k + 1] == 'i') && page[k + 2] == '>') ||
         (page[k + 1] == 'a' && page[k + 2] == ' '))) {
      unlike += page[k + 1];
      unlike += " class=u" + std::to_string(++n);
      ++k;
    }
  }
  ASSERT_GE(n, 20);
  ParsedPage alike(page);
  ParsedPage apart(unlike);
  EXPECT_EQ(alike.Dump(), apart.Dump());
  // The page's contexts do give different looks.
  for (const char* colour : {"#ff0000", "#008000", "#0000ff"})
    EXPECT_NE(alike.Dump().find(colour), std::string::npos) << colour;
}

// JIS text is read as Shift-JIS from the start.
TEST(HtmlParserTest, JisTextIsConvertedAndMarked) {
  ParsedPage page("<p>\x1B$B\x30\x21\x1B(B text");
  const auto& p = dynamic_cast<const TBlock&>(*page.Body().Content.Items.front());
  const auto& text = dynamic_cast<const TSection&>(*p.Content.Items.front());
  EXPECT_EQ(text.Fonts.Items.front()->Font->Charset, 128);
  EXPECT_EQ(text.Text.find('\x1B'), std::string::npos);
}

TEST(HtmlParserTest, FontSizeTablesFollowTheBaseSize) {
  THtmlParser parser;
  parser.SetFontSizes(12);
  EXPECT_DOUBLE_EQ(parser.FontSizes[1], 8);
  EXPECT_DOUBLE_EQ(parser.FontSizes[7], 36);
  EXPECT_DOUBLE_EQ(parser.PreFontSizes[3], 10);
  parser.SetFontSizes(9);
  EXPECT_DOUBLE_EQ(parser.FontSizes[5], 13.5);
  EXPECT_DOUBLE_EQ(parser.PreFontSizes[7], 22.5);
}

// The bytes the program holds on the heap now (the sanitizer's allocator
// counts them when it stands in for the system's).
std::uint64_t LiveHeapBytes() {
#ifdef QX_ADDRESS_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  return CurrentHeapFigures().TotalAllocated;
#endif
}

// The viewer keeps its parser for its whole life: once a page is parsed the
// parser (and its tokenizer) must hold nothing of the page's text, however
// big the page was.
TEST(HtmlParserTest, TheParserKeepsNothingOfAParsedPagesText) {
  ParsedPage page;
  std::uint64_t size = 0, before = 0;
  {
    // Mostly one long comment: a big text and a small tree.
    std::string html = "<html><body><p>Before<!-- ";
    html.append(4u << 20, 'x');
    html += " --><p>After</body></html>";
    size = html.size();
    before = LiveHeapBytes();  // the text included
    ASSERT_TRUE(page.parser.ParseDocument(html, page.list, page.viewer));
  }
  const std::uint64_t after = LiveHeapBytes();
  EXPECT_LT(after + size / 2, before) << "held before " << before << ", after " << after;
  EXPECT_EQ(page.Dump().find("xxx"), std::string::npos);
}

}  // namespace
}  // namespace qx::html
