// The mini-HTML cell painter: what it draws on a recording canvas, in its
// order, with the fixed font metrics.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "grid/cell_html.h"

namespace qx::grid {
namespace {

// These tests run mini-HTML through DrawHTMLCell onto a canvas that turns each drawing call into
// one line of text, then compare the lines, so arguments and drawing order are pinned together.
// The fixture supplies the input, the canvas and a small table of picture sizes. Expected
// positions are computed from the same fixed metrics object that the fixture hands to the font
// service, not written as pixel numbers. Colours print as six hex digits with blue first and red
// last, so pure red reads 0000FF.
std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", c);
  return buf;
}

std::string Box(const TCellRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

// The letters come in the fixed order B, I, U, S, so bold and underline give "BU". No style gives
// "-", which keeps the field visible in the recorded line.
std::string Style(unsigned s) {
  std::string out;
  if (s & fsfBold) out += "B";
  if (s & fsfItalic) out += "I";
  if (s & fsfUnderline) out += "U";
  if (s & fsfStrikeOut) out += "S";
  return out.empty() ? "-" : out;
}

// Every call as one line of text.
class RecordingCellCanvas : public THTMLCellCanvas {
 public:
  // Calls are appended in the order they arrive and the canvas never empties the list itself; Draw
  // does that before each drawing.
  std::vector<std::string> Calls;
  void FillRect(const TCellRect& r, TColor color) override { Calls.push_back("fill " + Box(r) + " " + Hex(color)); }
  void TextOut(int x, int bottom, std::string_view text, const TFontSpec& font, TColor color, int angle) override {
    std::string s = "text " + std::to_string(x) + "," + std::to_string(bottom) + " '" + std::string(text) + "' " +
                    Style(font.Style) + " " + Hex(color);
    // Size and angle are added only when they differ from 12 points and 0 degrees, so ordinary
    // expectations stay short and an unexpected size or angle still breaks the comparison.
    if (font.Size != 12) s += " size" + std::to_string(font.Size);
    if (angle != 0) s += " angle" + std::to_string(angle);
    Calls.push_back(s);
  }
  void HorzLine(int x1, int x2, int y, TColor color) override {
    Calls.push_back("line " + std::to_string(x1) + "-" + std::to_string(x2) + "," + std::to_string(y) + " " + Hex(color));
  }
  void DrawListImage(int index, int x, int y) override {
    Calls.push_back("image " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void DrawPicture(std::string_view source, const TCellRect& r) override {
    Calls.push_back("picture " + std::string(source) + " " + Box(r));
  }
  void TilePicture(std::string_view source, const TCellRect& r) override {
    Calls.push_back("tile " + std::string(source) + " " + Box(r));
  }
  void FocusRect(const TCellRect& r) override { Calls.push_back("focus " + Box(r)); }
};

// Pictures by their source; anything else is missing.
class FakePictures : public THTMLPictures {
 public:
  // The transparent comparator lets find take a string_view without building a string. Keys match
  // exactly, letter case included.
  std::map<std::string, std::pair<int, int>, std::less<>> Sizes{
      {"SSYS:5", {16, 16}}, {"LSYS:/tmp", {32, 32}}, {"RES://LOGO", {20, 10}}, {"FILE://a.bmp", {8, 6}}};
  // On a missing picture the function returns false and leaves width and height untouched.
  bool PictureSize(std::string_view source, int& width, int& height) override {
    const auto it = Sizes.find(source);
    if (it == Sizes.end()) return false;
    width = it->second.first;
    height = it->second.second;
    return true;
  }
};

// The one static object serves both the font service and the expectations, and it outlives every
// fixture that holds a pointer to it.
TFixedFontMetrics& PaintMetrics() {
  static TFixedFontMetrics fm;
  return fm;
}

// GoogleTest builds a new fixture for each test, so recorded calls never carry over from one test
// to another.
struct Paint : ::testing::Test {
  ScopedFontMetricsService scoped{&PaintMetrics()};
  RecordingCellCanvas canvas;
  FakePictures pictures;
  TFontSpec font;
  int Gh() { return PaintMetrics().Metrics(font).Height; }  // 20 at 12 points
  // Tests multiply this width for other letters too, which works only while the metrics give every
  // character of a style the same width. Bold is measured separately because its width may differ.
  int Cw(unsigned style = 0) {  // one character
    TFontSpec f = font;
    f.Style = style;
    return PaintMetrics().TextWidth(f, "x", 0);
  }
  // The cell starts at the origin, so an expected x is simply the sum of the widths before it. The
  // default width of 200 is also the length of the rule in the bullet test.
  THTMLCellInput In(std::string_view text, int width = 200, int height = 100) {
    THTMLCellInput in;
    in.Text = text;
    in.Rect = {0, 0, width, height};
    in.Font = font;
    in.Pictures = &pictures;
    return in;
  }
  // Clearing first lets one test draw several times, and the returned copy is not changed by a
  // later drawing. The result structure is dropped here, so tests that need it call DrawHTMLCell
  // themselves.
  std::vector<std::string> Draw(const THTMLCellInput& in) {
    canvas.Calls.clear();
    THTMLCellResult out;
    DrawHTMLCell(&canvas, in, out);
    return canvas.Calls;
  }
  std::string At(int x, int bottom) { return std::to_string(x) + "," + std::to_string(bottom); }
};

TEST_F(Paint, BoldColourAndAnchorRuns) {
  const int gh = Gh(), cw = Cw(), bw = Cw(fsfBold);
  // Two bold characters put 'c' at 2 * bw; each plain character after that adds one cw. The bold
  // style and the font colour both end with their tags, so 'e' is plain black again.
  const auto calls = Draw(In("<B>ab</B><FONT COLOR=\"clRed\">c</FONT><A HREF=\"u\">d</A>e"));
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "text " + At(0, gh) + " 'ab' B 000000",
                       "text " + At(2 * bw, gh) + " 'c' - 0000FF",
                       "text " + At(2 * bw + cw, gh) + " 'd' U FF0000",  // the anchor: underlined, blue
                       "text " + At(2 * bw + 2 * cw, gh) + " 'e' - 000000",
                   }));
}

TEST_F(Paint, AnchorKeepsItsColourWithKeepColorsAndTakesTheHoverLook) {
  const int gh = Gh(), cw = Cw();
  THTMLCellInput in = In("<A HREF=\"1\">a</A><A HREF=\"2\">b</A>");
  // KeepColors holds back only the anchor's blue; the underline remains.
  in.KeepColors = true;
  EXPECT_EQ(Draw(in), (std::vector<std::string>{"text " + At(0, gh) + " 'a' U 000000",
                                                "text " + At(cw, gh) + " 'b' U 000000"}));
  in = In("<A HREF=\"1\">a</A><A HREF=\"2\">b</A>");
  in.HoverAnchor = 1;  // the second anchor
  // With this set, an anchor that is not hovered loses its underline: 'a' prints "-" and 'b'
  // prints "U".
  in.HoverUnderlineOnly = true;
  in.HoverFontColor = 0x00FF00;
  // The hover background covers just the anchor's run, from cw to 2 * cw, and must come before the
  // text or it would paint over it.
  in.HoverBrushColor = 0x00FFFF;
  EXPECT_EQ(Draw(in), (std::vector<std::string>{
                          "text " + At(0, gh) + " 'a' - FF0000",
                          "fill " + std::to_string(cw) + ",0-" + std::to_string(2 * cw) + "," + std::to_string(gh) +
                              " 00FFFF",
                          "text " + At(cw, gh) + " 'b' U 00FF00",
                      }));
}

TEST_F(Paint, FocusedAnchorIsOutlinedAndReportsItsUrl) {
  const int gh = Gh(), cw = Cw();
  THTMLCellInput in = In("x<A HREF=\"first\">a</A> <A HREF=\"second\">bc</A>");
  // Anchors count from 0, so 1 is "second". The characters x, a and the space come before it, so
  // its two letters span 3 * cw to 5 * cw.
  in.FocusAnchor = 1;
  THTMLCellResult out;
  DrawHTMLCell(&canvas, in, out);
  EXPECT_EQ(out.FocusURL, "second");
  ASSERT_FALSE(canvas.Calls.empty());
  // The outline is expected as the last call, on top of all text.
  EXPECT_EQ(canvas.Calls.back(),
            "focus " + std::to_string(3 * cw) + ",0-" + std::to_string(5 * cw) + "," + std::to_string(gh));
}

TEST_F(Paint, BulletsByDepthAndTheRule) {
  const int gh = Gh();
  // Each list depth moves the content 12 pixels to the right: the bullet stands at 12 * (depth -
  // 1) and its text at 12 * depth. The inner item starts a second line, so its bottom is 2 * gh.
  const auto calls = Draw(In("<UL><LI>a<UL><LI>b</UL></UL><HR>"));
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "text " + At(0, gh) + " '\x95' - 000000",  // depth 1: the bullet
                       "text " + At(12, gh) + " 'a' - 000000",
                       "text " + At(12, 2 * gh) + " 'o' - 000000",  // depth 2: "o", 12 further in
                       "text " + At(24, 2 * gh) + " 'b' - 000000",
                       "line 0-200," + std::to_string(2 * gh + 1) + " 000000",  // one pixel below the line it ends
                   }));
}

TEST_F(Paint, ImagesTakeTheirPlaceOrNoneWhenMissing) {
  const int cw = Cw();
  struct Case {
    std::string html;
    std::string call;  // empty: nothing drawn, no width taken
    // How far 'b' is pushed to the right by the picture, on top of the width of 'a'.
    int width;
  } cases[] = {
      {"a<IMG SRC=\"IDX:1\">b", "image 1 " + At(cw, 0), 16},
      {"a<IMG SRC=\"IDX:2\">b", "", 0},  // beyond the list
      {"a<IMG SRC=\"SSYS:5\">b", "picture SSYS:5 " + std::to_string(cw) + ",0-" + std::to_string(cw + 16) + ",16", 16},
      {"a<IMG SRC=\"RES://LOGO\">b", "picture RES://LOGO " + std::to_string(cw) + ",0-" + std::to_string(cw + 20) + ",10",
       20},
      {"a<IMG SRC=\"RES://NONE\">b", "", 0},
      {"a<IMG SRC=\"res://LOGO\">b", "", 0},  // capital prefixes only
      {"a<IMG SRC=\"FILE://a.bmp\" WIDTH=\"30\" HEIGHT=\"40\">b",
       "picture FILE://a.bmp " + std::to_string(cw) + ",0-" + std::to_string(cw + 30) + ",40", 30},
      {"a<IMG SRC=\"FILE://a.bmp\" WIDTH=\"30\">b", "picture FILE://a.bmp " + std::to_string(cw) + ",0-" +
                                                          std::to_string(cw + 8) + ",6",
       8},
      {"a<IMG SRC=\"FILE://gone.bmp\">b", "", 0},
  };
  for (const Case& c : cases) {
    THTMLCellInput in = In(c.html);
    // Two images make 0 and 1 the valid indexes, so IDX:2 is the first one out of range.
    in.ImageCount = 2;
    const auto calls = Draw(in);
    std::vector<std::string> pictures;
    for (const std::string& s : calls)
      if (s.rfind("text", 0) != 0) pictures.push_back(s);
    // Comparing the whole list also catches an extra call, not just a wrong one. In the FILE cases
    // the given size replaces the picture's own only when both WIDTH and HEIGHT are present; WIDTH
    // alone leaves it at 8 by 6.
    EXPECT_EQ(pictures, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call}) << c.html;
    ASSERT_FALSE(calls.empty()) << c.html;
    // Only the x of 'b' is compared, because the table gives no line height. The comma ends the
    // number, so 10 cannot pass for 100.
    const std::string after = "text " + std::to_string(cw + c.width) + ",";
    EXPECT_EQ(calls.back().substr(0, after.size()), after) << c.html;
  }
}

TEST_F(Paint, BodyAndParagraphBackgrounds) {
  const int gh = Gh();
  // The BODY tag stands after the x, yet its background has to be drawn before any text.
  auto calls = Draw(In("x<BODY BACKGROUND=\"FILE://a.bmp\" BGCOLOR=\"clYellow\">y", 50, 60));
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "tile FILE://a.bmp 0,0-50,60");  // beneath the text, then the colour
  EXPECT_EQ(calls[1], "fill 0,0-50,60 00FFFF");
  // The paragraph's band fills each of its lines until </P>.
  calls = Draw(In("<P BGCOLOR=\"#FF0000\">a<BR>b</P>c", 50, 100));
  // Each band is as wide as the cell, not the text, and is drawn just before its own line. The
  // closing tag starts a third line, which has no band.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "fill 0,0-50," + std::to_string(gh) + " 0000FF",
                       "text " + At(0, gh) + " 'a' - 000000",
                       "fill 0," + std::to_string(gh) + "-50," + std::to_string(2 * gh) + " 0000FF",
                       "text " + At(0, 2 * gh) + " 'b' - 000000",
                       "text " + At(0, 3 * gh) + " 'c' - 000000",
                   }));
  // A <BODY> colour name needs "cl" in lower case.
  calls = Draw(In("<BODY BGCOLOR=\"CLRED\">y"));
  // The single call is the text; a colour name that is not accepted leads to no fill at all.
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Paint, ShadowBlinkHiddenAndRotatedText) {
  const int gh = Gh(), cw = Cw();
  // The grey copy is drawn first, one pixel right and down, so the real text lies over it. It
  // takes no width of its own: 'b' still starts at cw.
  EXPECT_EQ(Draw(In("<SHAD>a</SHAD>b")), (std::vector<std::string>{
                                            "text " + At(1, gh + 1) + " 'a' - 808080",
                                            "text " + At(0, gh) + " 'a' - 000000",
                                            "text " + At(cw, gh) + " 'b' - 000000",
                                        }));
  THTMLCellInput in = In("<BLINK>a</BLINK>b");
  // A brush colour that differs from the black text makes the two blink phases distinguishable. In
  // the off phase the text is still drawn and keeps its width, so 'b' does not move.
  in.BrushColor = 0xFFFFFF;
  in.Blink = false;  // off: the text takes the cell's colour
  EXPECT_EQ(Draw(in), (std::vector<std::string>{"text " + At(0, gh) + " 'a' - FFFFFF",
                                                "text " + At(cw, gh) + " 'b' - 000000"}));
  in.Blink = true;
  EXPECT_EQ(Draw(in)[0], "text " + At(0, gh) + " 'a' - 000000");
  // Hidden text is neither drawn nor given any width, so 'b' follows 'a' directly.
  EXPECT_EQ(Draw(In("a<Z>hidden</Z>b")), (std::vector<std::string>{"text " + At(0, gh) + " 'a' - 000000",
                                                                     "text " + At(cw, gh) + " 'b' - 000000"}));
  // Rotation changes only the angle passed to the canvas here; the run still advances by its
  // upright width.
  EXPECT_EQ(Draw(In("<ROT=\"90\">a</ROT>b")), (std::vector<std::string>{"text " + At(0, gh) + " 'a' - 000000 angle90",
                                                                         "text " + At(cw, gh) + " 'b' - 000000"}));
}

TEST_F(Paint, FontBackgroundSizeAndItsEnd) {
  const auto calls = Draw(In("<FONT BGCOLOR=\"#00FF00\" SIZE=\"24\">a</FONT>b"));
  TFontSpec big = font;
  big.Size = 24;
  const int bigH = PaintMetrics().Metrics(big).Height, bigW = PaintMetrics().TextWidth(big, "a", 0);
  // The fill covers only the large run. After the closing tag 'b' is back at 12 points, shown by
  // the missing size suffix, but shares the taller line's bottom.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "fill 0,0-" + std::to_string(bigW) + "," + std::to_string(bigH) + " 00FF00",
                       "text " + At(0, bigH) + " 'a' - 000000 size24",
                       "text " + At(bigW, bigH) + " 'b' - 000000",  // the line is as high as its tallest run
                   }));
}

TEST_F(Paint, MeasuringAndHitTestingDrawNothing) {
  THTMLCellInput in = In("<A HREF=\"u\">link</A>");
  in.MeasureOnly = true;
  EXPECT_TRUE(Draw(in).empty());
  in = In("<A HREF=\"u\">link</A>");
  in.HitTestOnly = true;
  // Two pixels in and half a line down lies inside the four-letter link.
  in.HitX = 2;
  in.HitY = Gh() / 2;
  THTMLCellResult out;
  EXPECT_TRUE(DrawHTMLCell(&canvas, in, out));
  EXPECT_EQ(out.AnchorURL, "u");
  // The measuring pass above cleared the list, so anything found here would come from the hit
  // test.
  EXPECT_TRUE(canvas.Calls.empty());
}

}  // namespace
}  // namespace qx::grid
