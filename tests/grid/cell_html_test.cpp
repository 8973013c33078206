// Mini-HTML cells: colours, plain text and the renderer's layout with the
// fixed font metrics.
#include "grid/cell_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::grid {
namespace {

// These tests check the pure text helpers and, through LayoutHTMLCell, where runs, bullets and
// images land without a canvas. The fixture builds an input at the origin with fixed metrics, and
// the tests read back the items, total size, plain text, colours and hit result. Expected
// positions are measured with the same metrics object, which is static so that it outlives each
// fixture pointing to it.
TFixedFontMetrics& Fixed() {
  static TFixedFontMetrics fm;
  return fm;
}

struct Layout : ::testing::Test {
  ScopedFontMetricsService scoped{&Fixed()};
  TFontSpec font;  // default face, 12 points
  int Gh() { return Fixed().Metrics(font).Height; }
  // Measures the whole string in the fixture's font with the given style, so a bold run must be
  // measured with fsfBold to match the layout.
  int W(std::string_view s, unsigned style = 0) {
    TFontSpec f = font;
    f.Style = style;
    return Fixed().TextWidth(f, s, 0);
  }
  // The cell is large by default, so short texts do not wrap unless a test passes a smaller width.
  THTMLCellInput In(std::string_view text, int width = 1000, int height = 1000) {
    THTMLCellInput in;
    in.Text = text;
    in.Rect = {0, 0, width, height};
    in.Font = font;
    return in;
  }
};

TEST(CellHtmlColours, NamesAndHexValues) {
  struct Case {
    std::string_view text;
    // Names match in either letter case. An unknown name gives 0, the same value as black, so the
    // result alone does not reveal a failure.
    TColor name;
  } names[] = {{"clRed", 0x0000FF}, {"CLNAVY", 0x800000}, {"clinfobk", 0x80000018}, {"clNoSuch", 0}};
  for (const Case& c : names) EXPECT_EQ(ColorFromName(c.text), c.name) << c.text;
  struct HexCase {
    std::string_view text;
    // The digits are red, green, blue, while the value holds blue highest: #123456 becomes
    // 0x563412. Anything but # and six hex digits gives 0, including the three-digit short form.
    TColor value;
  } hex[] = {
      {"#FF0000", 0x0000FF}, {"#00FF00", 0x00FF00}, {"#0000FF", 0xFF0000}, {"#123456", 0x563412},
      {"#abcdef", 0xEFCDAB}, {"#ABC", 0},           {"#", 0},              {"#12345G", 0},
      {"", 0},
  };
  for (const HexCase& c : hex) EXPECT_EQ(ColorFromHex(c.text), c.value) << c.text;
}

TEST(CellHtmlPlainText, Table) {
  struct Case {
    // Breaks and rules both become CR LF here, while the layout's own PlainText uses a lone CR for
    // a break. A tag that is never closed swallows the rest of the text.
    std::string_view html, plain;
  } cases[] = {
      {"<B>bold</B> text", "bold text"},
      {"one<br>two<HR>three", "one\r\ntwo\r\nthree"},
      {"plain", "plain"},
      {"keep <B unclosed", "keep "},
      {"<", ""},
      {"a<b>c<", "ac"},
      {"<A HREF=\"x\">link</A>", "link"},
  };
  for (const Case& c : cases) EXPECT_EQ(HTMLToPlainText(c.html), c.plain) << c.html;
}

TEST(CellHtmlHelpers, PosAndReplaceIgnoreCase) {
  // Positions count from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(PosIgnoreCase("br", "a<BR>"), 3u);
  EXPECT_EQ(PosIgnoreCase("x", "abc"), 0u);
  std::string s = "A&AMP;B&amp;";
  EXPECT_TRUE(ReplaceFirstIgnoreCase(s, "&amp;", "&"));
  // Only the first match is replaced, although the second would match as well.
  EXPECT_EQ(s, "A&B&amp;");
}

TEST_F(Layout, BoldRunThenPlainRun) {
  const THTMLCellResult r = LayoutHTMLCell(In("<B>ab</B>cd"));
  ASSERT_EQ(r.Items.size(), 2u);
  EXPECT_EQ(r.Items[0].Text, "ab");
  EXPECT_TRUE(r.Items[0].Font.Style & fsfBold);
  EXPECT_EQ(r.Items[1].Text, "cd");
  EXPECT_FALSE(r.Items[1].Font.Style & fsfBold);
  // The plain run starts where the bold one ends, measured in bold.
  EXPECT_EQ(r.Items[1].X, W("ab", fsfBold));
  EXPECT_EQ(r.PlainText, "abcd");
  EXPECT_EQ(r.Width, W("ab", fsfBold) + W("cd"));
}

TEST_F(Layout, BreakGivesTwoLinesOfGhHeight) {
  THTMLCellInput in = In("one<BR>two");
  // Measuring still fills in the size and the plain text but leaves the item list empty.
  in.MeasureOnly = true;
  const THTMLCellResult r = LayoutHTMLCell(in);
  EXPECT_EQ(r.Height, 2 * Gh());
  EXPECT_EQ(r.Width, W("one"));
  EXPECT_EQ(r.PlainText, "one\rtwo");
  EXPECT_TRUE(r.Items.empty());
}

TEST_F(Layout, EntitiesAndMarker) {
  struct Case {
    // Entities are decoded before tags are read, and &amp; before &lt;: "&amp;lt;" first becomes
    // "&lt;" and then "<". A tag starting with # loses its brackets and stays as text.
    std::string_view html, plain;
  } cases[] = {
      {"&amp;lt;", "<"},
      {"&quot;q&quot; &gt; &AMP;", "\"q\" > &"},
      {"&lt;B&gt;b", "b"},  // an entity can make a tag
      {"x<#note>y", "x#notey"},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutHTMLCell(In(c.html)).PlainText, c.plain) << c.html;
}

TEST_F(Layout, NoWrapEndsWithEllipsis) {
  // Room for five characters holds two letters and the three dots.
  THTMLCellInput in = In("abcdefghij", W("abcde"));
  in.Wrap = false;
  const THTMLCellResult r = LayoutHTMLCell(in);
  ASSERT_EQ(r.Items.size(), 1u);
  EXPECT_EQ(r.Items[0].Text.substr(r.Items[0].Text.size() - 3), "...");
  EXPECT_LE(W(r.Items[0].Text), W("abcde"));

  // The longest start of the run that fits with the dots, however long the
  // run (a cell of a quarter megabyte is cut in no time); a cell narrower
  // than the dots keeps only them.
  const std::string longRun(250000, 'q');
  struct Case {
    std::string text;
    int width;
    std::string shown;
  };
  // A width of seven characters leaves four letters beside the dots, and one extra pixel is not
  // enough for a fifth. Below the width of the dots they are kept anyway, so that text is wider
  // than its cell.
  const Case cases[] = {
      {"abcdefghij", W("abcdefg"), "abcd..."},
      {"abcdefghij", W("abcdefg") + 1, "abcd..."},
      {"abcdefghij", W("abc") - 1, "..."},
      {longRun, W("qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"), std::string(35, 'q') + "..."},
  };
  for (const Case& c : cases) {
    THTMLCellInput cut = In(c.text, c.width);
    cut.Wrap = false;
    const THTMLCellResult result = LayoutHTMLCell(cut);
    ASSERT_EQ(result.Items.size(), 1u);
    EXPECT_EQ(result.Items[0].Text, c.shown) << c.width;
  }
}

TEST_F(Layout, WrappedRunsEndAfterASpaceOrBeforeATag) {
  const THTMLCellResult r = LayoutHTMLCell(In("aa bb<b>cc dd</b>ee<i>ff</i> gg"));
  std::vector<std::string> runs;
  for (const THTMLDrawItem& item : r.Items) runs.push_back(item.Text);
  // A space stays with the run before it, as in "aa ". After the italic tag closes, the space has
  // no letters before it and becomes a run of its own.
  EXPECT_EQ(runs, (std::vector<std::string>{"aa ", "bb", "cc ", "dd", "ee", "ff", " ", "gg"}));
  // Thousands of runs between tags and no blank: each run is as long as its
  // tag allows.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "<b>x</b>y";
  // The huge width rules out wrapping, so the 5000 repeats must give two runs each, all on one
  // line.
  const THTMLCellResult m = LayoutHTMLCell(In(many, 1 << 30));
  EXPECT_EQ(m.Items.size(), 10000u);
  EXPECT_EQ(m.Height, Gh());
}

TEST_F(Layout, WrapMovesTheRunThatDoesNotFit) {
  // Nine characters fit. "aaa " and "bbb " take eight, and "ccc" would reach eleven, so it moves
  // to the second line.
  const THTMLCellResult r = LayoutHTMLCell(In("aaa bbb ccc", W("aaa bbb c")));
  ASSERT_EQ(r.Items.size(), 3u);
  EXPECT_EQ(r.Items[2].X, 0);
  EXPECT_GT(r.Items[2].Bottom, r.Items[1].Bottom);
  EXPECT_EQ(r.Height, 2 * Gh());
  EXPECT_EQ(r.Width, W("aaa bbb"));  // the trailing space takes no width
}

TEST_F(Layout, ParagraphAlignmentCapitalsOnly) {
  const int width = 200;
  struct Case {
    std::string_view html;
    // An alignment value in small letters is ignored and the text stays at the left edge.
    int x;
  } cases[] = {
      {"<P ALIGN=\"RIGHT\">ab</P>", width - W("ab")},
      {"<P ALIGN=\"right\">ab</P>", 0},
      {"<P ALIGN=\"CENTER\">ab</P>", (width - W("ab")) / 2},
  };
  for (const Case& c : cases) {
    const THTMLCellResult r = LayoutHTMLCell(In(c.html, width));
    ASSERT_EQ(r.Items.size(), 1u) << c.html;
    EXPECT_EQ(r.Items[0].X, c.x) << c.html;
  }
}

TEST_F(Layout, FontAndBodyAndParagraphColours) {
  struct Case {
    std::string_view html;
    // clNone means that no tag set the colour. The same name in capitals is refused by BODY but
    // accepted by P.
    TColor font, body, paragraph;
  } cases[] = {
      {"<FONT COLOR=\"clRed\">x</FONT>", 0x0000FF, clNone, clNone},
      {"<FONT color=\"#00FF00\">x</FONT>", 0x00FF00, clNone, clNone},
      {"<BODY BGCOLOR=\"clRed\">x", 0, 0x0000FF, clNone},
      {"<BODY BGCOLOR=\"CLRED\">x", 0, clNone, clNone},
      {"<P BGCOLOR=\"CLRED\">x", 0, clNone, 0x0000FF},
      {"<P BGCOLOR=\"#0000FF\">x", 0, clNone, 0xFF0000},
  };
  for (const Case& c : cases) {
    const THTMLCellResult r = LayoutHTMLCell(In(c.html));
    ASSERT_FALSE(r.Items.empty()) << c.html;
    // The last item has to be the text run, as the font colour is read from it.
    EXPECT_EQ(r.Items.back().kind, THTMLDrawItem::Run) << c.html;
    EXPECT_EQ(r.Items.back().Color, c.font) << c.html;
    EXPECT_EQ(r.BodyColor, c.body) << c.html;
    EXPECT_EQ(r.ParagraphColor, c.paragraph) << c.html;
  }
}

TEST_F(Layout, AnchorHitGivesItsUrl) {
  const std::string html = "go <A HREF=\"http://q.example/x\">here</A> now";
  // Two pixels past "go " is just inside the link. The other two points miss it, one to the left
  // and one below the only line, and a miss leaves the URL empty.
  const int linkX = W("go ") + 2;
  struct Case {
    int x, y;
    bool hit;
    std::string url;
  } cases[] = {
      {linkX, Gh() / 2, true, "http://q.example/x"},
      {1, Gh() / 2, false, ""},
      {linkX, Gh() * 3, false, ""},
  };
  for (const Case& c : cases) {
    THTMLCellInput in = In(html);
    in.HitTestOnly = true;
    in.HitX = c.x;
    in.HitY = c.y;
    const THTMLCellResult r = LayoutHTMLCell(in);
    EXPECT_EQ(r.AnchorHit, c.hit) << c.x << "," << c.y;
    EXPECT_EQ(r.AnchorURL, c.url) << c.x << "," << c.y;
  }
}

TEST_F(Layout, ImageIndexBeyondTheListTakesNoWidth) {
  THTMLCellInput in = In("a<IMG SRC=\"IDX:2\">b");
  in.ImageCount = 2;
  THTMLCellResult r = LayoutHTMLCell(in);
  EXPECT_EQ(r.Width, W("ab"));
  // Only the text changes; with the count still 2, index 1 is the last valid image and adds the
  // input's image width.
  in.Text = "a<IMG SRC=\"IDX:1\">b";
  r = LayoutHTMLCell(in);
  EXPECT_EQ(r.Width, W("ab") + in.ImageWidth);
}

TEST_F(Layout, BulletsByDepth) {
  struct Case {
    std::string_view html;
    std::string bullet;
    // Depth counts open lists even when the outer one has no item, so the second case starts at 12
    // with its text at 24.
    int bulletX, textX;
  } cases[] = {
      {"<UL><LI>item</UL>", "\x95", 0, 12},  // the Windows-1252 bullet
      {"<UL><UL><LI>item</UL></UL>", "o", 12, 24},
  };
  for (const Case& c : cases) {
    const THTMLCellResult r = LayoutHTMLCell(In(c.html));
    ASSERT_EQ(r.Items.size(), 2u) << c.html;
    EXPECT_EQ(r.Items[0].kind, THTMLDrawItem::Bullet);
    EXPECT_EQ(r.Items[0].Text, c.bullet) << c.html;
    EXPECT_EQ(r.Items[0].X, c.bulletX) << c.html;
    EXPECT_EQ(r.Items[1].X, c.textX) << c.html;
  }
}

TEST_F(Layout, OpenTagAndShortRestEnd) {
  // These inputs break off inside a tag or hold list items with no list and no text. The layout
  // must come to an end on each of them and still report a positive height.
  for (std::string_view html : {"abc<B", "abc<", "<x", "<A HREF=\"u", "<LI><LI><LI>"}) {
    const THTMLCellResult r = LayoutHTMLCell(In(html, 50, 1000));
    EXPECT_GT(r.Height, 0) << html;
  }
}

}  // namespace
}  // namespace qx::grid
