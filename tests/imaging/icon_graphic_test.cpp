/*
 * Saves and loads icons through memory streams and compares the pixels with the source picture,
 * and reads one icon assembled byte by byte. Pictures of other sizes end up in a square of
 * kIconSize, cropped or padded with black. After saving, a stream stands at its end, so it is set
 * back to position 0 before the same stream is loaded.
 */
#include "imaging/icon_graphic.h"

#include <gtest/gtest.h>

#include <string>

using namespace qx;
using namespace qx::imaging;

namespace {

TEST(IconGraphic, LargePictureBecomesTheTopLeftOfA32By32Icon) {
  TDibGraphic big;
  big.NewImage(40, 35, ifColor16, nullptr, 0, 0);
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 40; ++x) big.SetPixelIndex(x, y, (x + y) % 16);
  TIconGraphic icon;
  icon.Assign(&big);
  TMemoryStream s;
  icon.SaveToStream(s);
  s.SetPosition(0);
  TIconGraphic back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.GetWidth(), kIconSize);
  ASSERT_EQ(back.GetHeight(), kIconSize);
  EXPECT_EQ(back.ImageFormat(), ifTrueColor);
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) ASSERT_EQ(back.GetPixel(x, y), big.GetPixel(x, y)) << x << "," << y;
}

TEST(IconGraphic, PicturesGoToIconsAndNowhereElse) {
  TDibGraphic g;
  g.NewImage(2, 2, ifGray256, nullptr, 0, 0);
  g.SetPixelIndex(1, 1, 200);
  TMemoryStream s;
  AssignToIcon(g, s);
  s.SetPosition(0);
  TIconGraphic icon;
  icon.LoadFromStream(s);
  EXPECT_EQ(icon.GetPixel(1, 1), MakeColor(200, 200, 200));
  TDibGraphic copy;
  icon.AssignTo(copy);
  EXPECT_EQ(copy.GetWidth(), kIconSize);
  try {
    icon.AssignTo("TMetafile");
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TDibGraphic to a TMetafile");
  }
}

TEST(IconGraphic, SmallPictureSitsOnBlack) {
  TIconGraphic icon;
  icon.NewImage(2, 3, ifTrueColor, nullptr, 0, 0);
  icon.SetPixel(1, 2, MakeColor(9, 8, 7));
  TMemoryStream s;
  icon.SaveToStream(s);
  s.SetPosition(0);
  TIconGraphic back;
  back.LoadFromStream(s);
  EXPECT_EQ(back.GetPixel(1, 2), MakeColor(9, 8, 7));
  EXPECT_EQ(back.GetPixel(31, 31), 0u);
}

// Gives the low n bytes of v, lowest first, as icon files store numbers: Le(40, 4) is 28 00 00 00
// in hex.
std::string Le(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

TEST(IconGraphic, ReadsPaletteIconsAndRefusesBrokenOnes) {
  // A 2-by-2 4-bit icon with two colours.
  std::string image = Le(40, 4) + Le(2, 4) + Le(4, 4) + Le(1, 2) + Le(4, 2) + Le(0, 4) + Le(0, 4) + Le(0, 4) +
                      Le(0, 4) + Le(2, 4) + Le(0, 4);
  image += std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);  // red, green (blue, green, red, 0)
  image += std::string("\x01\x00\x00\x00\x10\x00\x00\x00", 8);  // bottom row 0,1; top row 1,0
  // Two mask rows of one bit a pixel, padded to 4 bytes each; they are why the header above gives
  // height 4 for a picture of 2 rows.
  image += std::string(8, '\0');                                // mask
  const std::string file = Le(0, 2) + Le(1, 2) + Le(1, 2) + std::string("\x02\x02\x02\x00", 4) + Le(1, 2) + Le(4, 2) +
                           Le(static_cast<uint32_t>(image.size()), 4) + Le(22, 4) + image;
  TIconGraphic g;
  TMemoryStream s(file);
  g.LoadFromStream(s);
  // Rows are stored bottom-up, so the top row is the second one, 0x10: index 1 (green), then index
  // 0 (red).
  EXPECT_EQ(g.GetPixel(0, 0), MakeColor(0, 255, 0));
  EXPECT_EQ(g.GetPixel(1, 0), MakeColor(255, 0, 0));
  EXPECT_EQ(g.GetPixel(0, 1), MakeColor(255, 0, 0));

  // The cuts fall in the 6-byte file header, the 16-byte directory entry, the bitmap header that
  // starts at byte 22, and the last mask row.
  for (size_t cut : {size_t{3}, size_t{20}, size_t{30}, file.size() - 4}) {
    TMemoryStream broken(file.substr(0, cut));
    EXPECT_THROW(g.LoadFromStream(broken), EInvalidGraphic) << cut;
  }
  std::string wrongType = file;
  wrongType[2] = 2;  // a cursor file
  TMemoryStream c(wrongType);
  EXPECT_THROW(g.LoadFromStream(c), EInvalidGraphic);
}

}  // namespace
