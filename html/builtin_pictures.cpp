/*
 * Turns character art held in the program into the small bitmaps and cursor images the engine
 * draws. The two 16-row pictures go through FromArt, which maps hexadecimal digits to palette
 * indexes, and the cursors go through CursorFromArt, which fills a picture and its mask together.
 * The image mask is derived from the finished error picture, so a change to that art changes the
 * mask too. Results live in function-local statics: the first call builds them and later calls
 * hand out the same const object, which callers must not free.
 */
#include "html/builtin_pictures.h"

#include <array>
#include <string_view>

#include "html/html_types.h"

namespace qx::html {

namespace {

// The 16 colours of the small pictures.
const std::vector<TColorRef>& SixteenColours() {
  // The position in this list gives an art digit its colour: B is index 11, yellow (255, 255, 0),
  // and F is index 15, white. Reordering the entries recolours both pictures and can also change
  // DefaultImageMask, which looks for white pixels.
  static const std::vector<TColorRef> p = {
      RGBRef(0, 0, 0),       RGBRef(128, 0, 0),   RGBRef(0, 128, 0),   RGBRef(128, 128, 0),
      RGBRef(0, 0, 128),     RGBRef(128, 0, 128), RGBRef(0, 128, 128), RGBRef(128, 128, 128),
      RGBRef(192, 192, 192), RGBRef(255, 0, 0),   RGBRef(0, 255, 0),   RGBRef(255, 255, 0),
      RGBRef(0, 0, 255),     RGBRef(255, 0, 255), RGBRef(0, 255, 255), RGBRef(255, 255, 255)};
  return p;
}

// Rows of hexadecimal digits, one per pixel, naming the 16 colours.
TBitmap FromArt(const std::array<std::string_view, 16>& rows) {
  // Four bits per pixel hold the indexes 0 to 15, just enough for the 16 palette entries.
  TBitmap b(16, 16, 4);
  b.Palette = SixteenColours();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Indexing a string_view is unchecked, so every art row must have at least 16 characters.
      const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // Digits come before letters in ASCII, so one comparison picks the branch: '8' gives 8 and
      // 'C' gives 67 - 65 + 10 = 12. Letters must be upper case; 'c' would give 44, outside the
      // palette.
      b.SetIndex(x, y, c <= '9' ? c - '0' : c - 'A' + 10);
    }
  return b;
}

// A globe: blue sea, green land, on the button-face grey.
const std::array<std::string_view, 16> kGlobe = {
    "8888888888888888", "8888800000088888", "888004CCCA400888", "88044CCAAACC4088",
    "804ACCCAAACCCC08", "80CAAACCAACCCC08", "0CCAAAACCCCAAC40", "0CCCAACCCCAAAAC0",
    "0CCCCACCCCCAAAC0", "0CCCCCAACCCCAAC0", "04CCCAAAACCCCC40", "80CCCAAAACCCCC08",
    "804CCCAACCCCC408", "88044CCACCC44088", "8880044444400888", "8888800000088888"};

// A black exclamation mark on a yellow square with cut-off corners.
const std::array<std::string_view, 16> kError = {
    "FFF0000000000FFF", "FF0BBBBBBBBBB0FF", "F0BBBBB00BBBBB0F", "0BBBBB0000BBBBB0",
    "0BBBBB0000BBBBB0", "0BBBBB0000BBBBB0", "0BBBBB0000BBBBB0", "0BBBBBB00BBBBBB0",
    "0BBBBBB00BBBBBB0", "0BBBBBBBBBBBBBB0", "0BBBBBB00BBBBBB0", "0BBBBB0000BBBBB0",
    "0BBBBBB00BBBBBB0", "F0BBBBBBBBBBBB0F", "FF0BBBBBBBBBB0FF", "FFF0000000000FFF"};

// Cursor art: 'X' black, 'o' white, anything else transparent; rows start at
// the top left of the 32 x 32 cursor.
THtmlCursorImage CursorFromArt(std::initializer_list<std::string_view> rows, int hotX, int hotY) {
  THtmlCursorImage c{TBitmap(32, 32, 1), TBitmap(32, 32, 1), hotX, hotY};
  // The mask starts fully transparent, so whatever the art leaves out, right of a short row or
  // below the last one, needs no further handling.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) c.Mask.SetIndex(x, y, 1);
  int y = 0;
  for (std::string_view row : rows) {
    // Columns beyond 32 are dropped here, but nothing limits the rows, so the art must not have
    // more than 32 of them.
    for (int x = 0; x < static_cast<int>(row.size()) && x < 32; ++x) {
      const char ch = row[static_cast<std::size_t>(x)];
      if (ch == 'X' || ch == 'o') {
        // Black and white are both opaque, so the mask bit is cleared for either; the picture bit
        // alone then tells them apart.
        c.Mask.SetIndex(x, y, 0);
        c.Picture.SetIndex(x, y, ch == 'o' ? 1 : 0);
      }
    }
    ++y;
  }
  return c;
}

// The entries stand in the order of the cursor numbers, the first belonging to number 1, because
// BuiltInCursor indexes with number - 1. A new or moved entry must keep that order.
const std::array<THtmlCursorImage, 5>& Cursors() {
  // The three arrow cursors share the hot spot (15, 16), which is the white centre of their dot,
  // so switching between them does not shift the point they mark.
  static const std::array<THtmlCursorImage, 5> cursors = {
      // A pointing hand, its finger tip at (13, 9).
      CursorFromArt({"",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "            XX",
                     "           XooX",
                     "           XooX",
                     "           XooX",
                     "           XooXXX",
                     "           XooXooXXX",
                     "           XooXooXooXX",
                     "        XX XooXooXooXoX",
                     "        XoXXooooooooXooX",
                     "        XooXooooooooooooX",
                     "         XoXooooooooooooX",
                     "         XooooooooooooooX",
                     "          XoooooooooooooX",
                     "          XooooooooooooX",
                     "           XoooooooooooX",
                     "           XooooooooooX",
                     "            XooooooooX",
                     "            XooooooooX",
                     "            XXXXXXXXXX"},
                    13, 9),
      // A thick I-beam.
      CursorFromArt({"",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "         XXXXX XXXXX",
                     "         XoooXXXoooX",
                     "         XXXXoooXXXX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "            XoooX",
                     "         XXXXoooXXXX",
                     "         XoooXXXoooX",
                     "         XXXXX XXXXX"},
                    15, 16),
      // Arrows up and down around a dot.
      CursorFromArt({"",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "               X",
                     "              XoX",
                     "             XoooX",
                     "            XoooooX",
                     "           XXXXXXXXX",
                     "",
                     "              XXX",
                     "              XoX",
                     "              XXX",
                     "",
                     "           XXXXXXXXX",
                     "            XoooooX",
                     "             XoooX",
                     "              XoX",
                     "               X"},
                    15, 16),
      // An arrow up over a dot.
      CursorFromArt({"", "", "", "", "", "", "", "", "", "               X", "              XoX", "             XoooX",
                     "            XoooooX", "           XXXXXXXXX", "", "              XXX", "              XoX",
                     "              XXX"},
                    15, 16),
      // A dot over an arrow down.
      CursorFromArt({"",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     "              XXX",
                     "              XoX",
                     "              XXX",
                     "",
                     "           XXXXXXXXX",
                     "            XoooooX",
                     "             XoooX",
                     "              XoX",
                     "               X"},
                    15, 16)};
  return cursors;
}

}  // namespace

const TBitmap& DefaultImageBitmap() {
  static const TBitmap b = FromArt(kGlobe);
  return b;
}

const TBitmap& ErrorImageBitmap() {
  static const TBitmap b = FromArt(kError);
  return b;
}

const TBitmap& DefaultImageMask() {
  // The lambda lets the mask be filled pixel by pixel and still be a const static built once. Row
  // 0 of the error art, FFF0000000000FFF, gives ones at x 0 to 2 and 13 to 15 and zeros between.
  static const TBitmap m = [] {
    TBitmap mask(16, 16, 1);
    // Going through the accessor builds the error picture first if it has not been asked for yet.
    // The test below compares colours, not indexes, so white used inside the square would become
    // part of the corners' area.
    const TBitmap& error = ErrorImageBitmap();
    // White where the error picture shows its white corners.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) mask.SetIndex(x, y, error.Pixel(x, y) == kWhiteRef ? 1 : 0);
    return mask;
  }();
  return m;
}

const THtmlCursorImage* BuiltInCursor(int number) {
  // The check also protects the array index below, which stays inside the five entries as long as
  // HandCursor is 1 and DownOnlyCursor is 5.
  if (number < HandCursor || number > DownOnlyCursor) return nullptr;
  return &Cursors()[static_cast<std::size_t>(number - 1)];
}

}  // namespace qx::html
