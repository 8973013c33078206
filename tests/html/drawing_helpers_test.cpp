// The drawing helpers, the built-in pictures and cursors, and the screen
// state pictures are prepared for.
#include "html/drawing_helpers.h"

#include <gtest/gtest.h>

#include "html/builtin_pictures.h"
#include "html/html_types.h"
#include "tests/doubles/recording_html_canvas.h"

using namespace qx;
using namespace qx::html;

namespace {

// Keeps only the logged calls that begin with "text", in drawing order, so the wrapping test can
// compare whole lines without caring what else the canvas recorded.
std::vector<std::string> Texts(const RecordingHtmlCanvas& c) {
  std::vector<std::string> out;
  for (const std::string& s : c.Calls)
    if (s.rfind("text", 0) == 0) out.push_back(s);
  return out;
}

// Each expected entry holds the clip rectangle, then the pen position, then the text. Lines step
// down by the 10 pixel text height, so with bottom 15 the second line would reach 20 and is left
// out, and with bottom 9 not even the first fits. Runs of blanks shrink to one, and blank text
// draws nothing.
TEST(HtmlDrawingHelpers, WrapTextRectBreaksBetweenWordsWhileLinesFit) {
  struct Case {
    int right, bottom;
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      // 6 px a character: "aa bb " is 36 wide, "aa bb cc" 48.
      {40, 100, "aa bb cc", {"text 0,0,40,100 0,0 'aa bb '", "text 0,0,40,100 0,10 'cc '"}},
      {100, 100, "  aa   bb  ", {"text 0,0,100,100 0,0 'aa bb '"}},
      // A word wider than the rectangle is drawn alone and clipped.
      {20,
       100,
       "a longword b",
       {"text 0,0,20,100 0,0 'a '", "text 0,0,20,100 0,10 'longword '", "text 0,0,20,100 0,20 'b '"}},
      // Only lines that fit are drawn.
      {20, 15, "a longword b", {"text 0,0,20,15 0,0 'a '"}},
      {20, 9, "a", {}},
      {20, 100, "   ", {}},
  };
  for (const Case& c : cases) {
    RecordingHtmlCanvas canvas;
    WrapTextRect(canvas, 0, 0, c.right, c.bottom, c.text);
    EXPECT_EQ(Texts(canvas), c.lines) << c.text;
  }
}

// The frame covers columns 2 to 19 and rows 2 to 11, because right and bottom are exclusive. Only
// option and monochrome together give the thin black frame; either one alone keeps the two pixel
// silver and shadow look. Lowering the frame swaps the two colours.
TEST(HtmlDrawingHelpers, PrintControlFrameColoursByLookAndSurface) {
  const TColorRef silver = 0xC0C0C0, shadow = static_cast<TColorRef>(ColorToRGB(clBtnShadow));
  struct Case {
    bool option, mono, raised;
    int width;
    TColorRef topLeft, bottomRight;
  } cases[] = {
      {false, false, true, 2, silver, shadow}, {false, false, false, 2, shadow, silver},
      {true, false, true, 2, silver, shadow},  {true, true, false, 1, 0, 0},
      {false, true, true, 2, silver, shadow},
  };
  for (const Case& c : cases) {
    RecordingHtmlCanvas canvas;
    canvas.IsMonochrome = c.mono;
    PrintControlFrame(canvas, 2, 2, 20, 12, c.option, c.raised);
    EXPECT_EQ(canvas.At(10, 6), kWhiteRef);
    // This probes the innermost column of the left edge, and the next line probes the first column
    // inside it. With width 2 these are columns 3 and 4, so a frame one pixel too thin or too
    // thick fails here.
    EXPECT_EQ(canvas.At(2 + c.width - 1, 6), c.topLeft);
    EXPECT_EQ(canvas.At(2 + c.width, 6), kWhiteRef);
    EXPECT_EQ(canvas.At(10, 2), c.topLeft);
    EXPECT_EQ(canvas.At(19, 6), c.bottomRight);
    EXPECT_EQ(canvas.At(10, 11), c.bottomRight);
    EXPECT_EQ(canvas.At(20 - c.width - 1, 6), kWhiteRef);
    EXPECT_EQ(canvas.At(21, 6), 0u);  // nothing outside
  }
}

TEST(HtmlDrawingHelpers, RaisedBorderPicksHighlightByDocumentAndClampsTallCells) {
  const TColorRef silver = 0xC0C0C0, shadow = static_cast<TColorRef>(ColorToRGB(clBtnShadow));
  const TColor savedHighlight = ColorToRGB(clBtnHighlight);
  // The highlight is set to a grey that differs from silver, so the table can tell which of the
  // two was picked. It shows up only when the document's first flag is off and its colour is
  // neither white nor the window colour.
  SetSystemColor(clBtnHighlight, RGBColor(250, 250, 250));
  const TColorRef highlight2 = 0xFAFAFA;
  struct Case {
    TBorderDocument doc;
    bool mono, raised;
    TColorRef topLeft, bottomRight;
  } cases[] = {
      {{false, false, RGBColor(0, 0, 128)}, false, true, highlight2, shadow},
      {{false, false, RGBColor(0, 0, 128)}, false, false, shadow, highlight2},
      {{false, false, clWhite}, false, true, silver, shadow},
      {{false, false, clWindow}, false, true, silver, shadow},
      {{true, false, RGBColor(0, 0, 128)}, false, true, silver, shadow},
      {{true, true, RGBColor(0, 0, 128)}, true, true, 0, 0},
      {{true, true, RGBColor(0, 0, 128)}, false, true, silver, shadow},
  };
  for (const Case& c : cases) {
    RecordingHtmlCanvas canvas;
    canvas.IsMonochrome = c.mono;
    RaisedBorder(c.doc, canvas, 1, 1, 11, 11, c.raised);
    EXPECT_EQ(canvas.At(1, 5), c.topLeft);
    EXPECT_EQ(canvas.At(5, 1), c.topLeft);
    EXPECT_EQ(canvas.At(10, 5), c.bottomRight);
    EXPECT_EQ(canvas.At(5, 10), c.bottomRight);
    EXPECT_EQ(canvas.At(5, 5), 0u);
  }
  // System colours are shared by the whole process, so the saved value has to go back before other
  // tests run. The expectations above do not return on failure, so this line is still reached.
  SetSystemColor(clBtnHighlight, savedHighlight);

  RecordingHtmlCanvas canvas;
  RaisedBorder({}, canvas, 0, -100000, 10, 100000, true);
  // The left edge is drawn upwards from the bottom, so its start shows the lower limit and its
  // second point the upper one: 100000 becomes 3000, less one for the exclusive edge, and -100000
  // becomes -200.
  EXPECT_EQ(canvas.Calls[0], "line 0,2999 0,-200 9,-200 #C0C0C0");
}

TEST(HtmlDrawingHelpers, ColoredBorderSwapsItsColoursForSunkenBorders) {
  for (bool raised : {true, false}) {
    RecordingHtmlCanvas canvas;
    ColoredBorder(canvas, 0, 0, 8, 8, raised, clNavy, clYellow);
    // Colour references keep red in the lowest byte, so navy is 0x800000 and yellow 0x00FFFF. A
    // raised border has the light colour at the left and top.
    const TColorRef dark = 0x800000, light = 0x00FFFF;
    EXPECT_EQ(canvas.At(0, 4), raised ? light : dark);
    EXPECT_EQ(canvas.At(4, 0), raised ? light : dark);
    EXPECT_EQ(canvas.At(7, 4), raised ? dark : light);
    EXPECT_EQ(canvas.At(4, 7), raised ? dark : light);
  }
}

TEST(HtmlBuiltInPictures, SizesRolesAndCursorNumbers) {
  for (const TBitmap* b : {&DefaultImageBitmap(), &ErrorImageBitmap()}) {
    EXPECT_EQ(b->Width(), 16);
    EXPECT_EQ(b->Height(), 16);
    EXPECT_EQ(b->BitsPerPixel(), 4);
    EXPECT_EQ(b->Palette.size(), 16u);
  }
  const TBitmap& error = ErrorImageBitmap();
  EXPECT_EQ(error.Pixel(7, 4), kBlackRef);            // the mark
  EXPECT_EQ(error.Pixel(2, 5), RGBRef(255, 255, 0));  // the square
  const TBitmap& mask = DefaultImageMask();
  EXPECT_EQ(mask.BitsPerPixel(), 1);
  EXPECT_TRUE(mask.MaskTransparent(0, 0));  // cut-off corners
  EXPECT_TRUE(mask.MaskTransparent(15, 15));
  EXPECT_FALSE(mask.MaskTransparent(8, 8));
  EXPECT_FALSE(mask.MaskTransparent(0, 8));

  // A number on either side of the built-in range answers null, so callers have to check before
  // they use the result.
  EXPECT_EQ(BuiltInCursor(0), nullptr);
  EXPECT_EQ(BuiltInCursor(6), nullptr);
  const THtmlCursorImage* hand = BuiltInCursor(HandCursor);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->HotX, 13);
  EXPECT_EQ(hand->HotY, 9);
  EXPECT_FALSE(hand->Mask.MaskTransparent(13, 9));  // the finger tip is drawn
  for (int n = HandCursor; n <= DownOnlyCursor; ++n) {
    const THtmlCursorImage* c = BuiltInCursor(n);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Picture.Width(), 32);
    EXPECT_EQ(c->Mask.Height(), 32);
  }
}

TEST(HtmlScreenState, DocumentPaletteOnlyOnEightBitScreens) {
  EXPECT_TRUE(DocumentPalette().empty());
  SetScreenColorDepth(8);
  const std::vector<TColorRef>& p = DocumentPalette();
  ASSERT_EQ(p.size(), 256u);
  EXPECT_EQ(p[0], SystemPalette()[0]);
  EXPECT_EQ(p[10], RGBRef(55, 55, 55));
  EXPECT_EQ(p[11], RGBRef(55, 55, 115));
  // Entries 10 to 224 are 215 colours, a 6 x 6 x 6 cube less one corner. Blue changes fastest, as
  // the next entry shows. The greys follow from 225 to 245.
  EXPECT_EQ(p[224], RGBRef(255, 255, 235));  // the cube without its white corner
  EXPECT_EQ(p[225], RGBRef(135, 135, 135));
  EXPECT_EQ(p[245], RGBRef(250, 250, 250));
  EXPECT_EQ(p[255], RGBRef(255, 255, 255));
  SetScreenColorDepth(32);
  EXPECT_EQ(ScreenColorDepth, 24);
  EXPECT_TRUE(DocumentPalette().empty());
  SetScreenColorDepth(1);
  EXPECT_EQ(ScreenColorDepth, 4);
  // The depth is global. Leaving it at 4 or 8 would give later tests a palette screen, while they
  // expect true colour.
  SetScreenColorDepth(24);
}

}  // namespace
