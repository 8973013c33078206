// Colour arithmetic of the skinned components: gradient tables, HSL on the
// 0..240 scale, ShadeColor and its cache, caption line breaks.
#include <gtest/gtest.h>

#include "skin/skin_colors.h"

namespace {

using namespace qx;
using namespace qx::skin;

// The step is the distance divided by the number of steps, not by one less, so the end colour is
// not reached: entry 127 is 255 - Trunc(127 x 255 / 128) = 255 - 253 = 2.
TEST(GradientTable, WhiteToBlackStepsShortOfTheEnd) {
  const auto t = GradientTable(clWhite, clBlack, 128);
  ASSERT_EQ(t.size(), 128u);
  EXPECT_EQ(t[0], RGBColor(255, 255, 255));
  EXPECT_EQ(t[1], RGBColor(254, 254, 254));  // 255 - Trunc(255/128)
  EXPECT_EQ(t[127], RGBColor(2, 2, 2));      // one step short of black
  // No steps give an empty table instead of a division by zero.
  EXPECT_TRUE(GradientTable(clWhite, clBlack, 0).empty());
}

// clBtnFace is a system colour code, not an RGB value. With equal ends, each entry must be the
// resolved colour.
TEST(GradientTable, SystemColoursAreResolved) {
  const auto t = GradientTable(clBtnFace, clBtnFace, 4);
  for (TColor c : t) EXPECT_EQ(c, ColorToRGB(clBtnFace));
}

// Only exact halves go to the even neighbour, so 2.5 gives 2 while 2.51 gives 3.
TEST(Hsl, RoundsHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(2.51), 3);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
}

// The hues fit a circle scaled by 239: a third is 79.67 and gives 80 for lime, two thirds are
// 159.33 and give 159 for blue. Greys have neither hue nor saturation.
TEST(Hsl, PrimaryColoursOnThe240Scale) {
  struct Case {
    TColor colour;
    int h, s, l;
  } cases[] = {
      {clRed, 0, 240, 120}, {clLime, 80, 240, 120}, {clBlue, 159, 240, 120},
      {clWhite, 0, 0, 240}, {clBlack, 0, 0, 0},     {RGBColor(128, 128, 128), 0, 0, 120},
  };
  for (const auto& c : cases) {
    int h, s, l;
    ColorToHSL240(c.colour, h, s, l);
    EXPECT_EQ(h, c.h) << std::hex << c.colour;
    EXPECT_EQ(s, c.s) << std::hex << c.colour;
    EXPECT_EQ(l, c.l) << std::hex << c.colour;
  }
  EXPECT_EQ(HSL240ToColor(0, 240, 120), clRed);
  EXPECT_EQ(HSL240ToColor(0, 0, 120), RGBColor(128, 128, 128));  // 127.5 rounds to even
}

// For |delta| up to 8, one step is an eighth of the way to the limit in whole numbers: 240 / 8 =
// 30 from white or black, and (240 - 94) / 8 = 18 when grey 100, of luminance 94, is lightened.
TEST(ShadeColor, TableOfCases) {
  ResetShadeCache();
  const TColor grey100 = RGBColor(100, 100, 100);
  struct Case {
    TColor colour;
    int delta;
    TColor expected;
  } cases[] = {
      {grey100, 0, grey100},                      // delta 0: unchanged
      {-1, 4, -1},                                // all bits set: unchanged
      {clWhite, 4, clWhite},                      // cannot get lighter
      {clBlack, -4, clBlack},                     // cannot get darker
      {clWhite, -4, RGBColor(128, 128, 128)},     // 240 - 4 x 30 = 120
      {clBlack, 4, RGBColor(128, 128, 128)},      // 0 + 4 x 30 = 120
      {grey100, 2, RGBColor(138, 138, 138)},      // 94 + 2 x 18 = 130
      {grey100, 20, RGBColor(121, 121, 121)},     // |delta| > 8 adds: 94 + 20
      {grey100, -20, RGBColor(79, 79, 79)},       // 94 - 20
      {grey100, 300, clWhite},                    // clamped to 240
  };
  for (const auto& c : cases) EXPECT_EQ(ShadeColor(c.colour, c.delta), c.expected) << std::hex << c.colour << " " << std::dec << c.delta;
}

TEST(ShadeColor, ResolvesSystemColoursFirst) {
  ResetShadeCache();
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(ShadeColor(clBtnFace, -2), ShadeColor(face, -2));
  EXPECT_GT(GetLuminance(ShadeColor(clBtnFace, 2)), 100);
  int h, s, l;
  ColorToHSL240(clBtnFace, h, s, l);
  EXPECT_EQ(l, GetLuminance(face));
}

TEST(ShadeColor, CacheNeverAnswersWithAStaleColour) {
  // Fresh results for 40 colours and two deltas, then the same asked in an
  // interleaved order: more colours than the cache holds, and a delta that
  // keeps changing, must still give the fresh answers.
  std::vector<TColor> colours;
  // The first component alone, 0 to 234 in steps of 6, keeps the 40 colours distinct.
  for (int i = 0; i < 40; ++i) colours.push_back(RGBColor(i * 6, 255 - i * 5, (i * 37) % 256));
  std::vector<TColor> up, down;
  for (TColor c : colours) {
    // Emptied before each call, so that no reference value can come from the cache itself.
    ResetShadeCache();
    up.push_back(ShadeColor(c, 3));
    ResetShadeCache();
    down.push_back(ShadeColor(c, -5));
  }
  ResetShadeCache();
  // The second round meets whatever the first has left in the cache.
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(ShadeColor(colours[i], 3), up[i]) << i;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    EXPECT_EQ(ShadeColor(colours[i], 3), up[i]) << i;
    EXPECT_EQ(ShadeColor(colours[i], -5), down[i]) << i;
  }
}

TEST(ShadeColor, CacheSavesWorkForOneDelta) {
  ResetShadeCache();
  // The counter is a running total, so only the difference counts.
  const auto before = ShadeComputations();
  for (int i = 0; i < 10; ++i) ShadeColor(RGBColor(10, 20, 30), 2);
  EXPECT_EQ(ShadeComputations() - before, 1);
}

// The lowest byte is read as a signed number: 0x0104 gives 4, 0xFC gives 252 - 256 = -4, and -6 is
// written as 0xFA.
TEST(ShadeCodes, EncodeTheDeltaInTheLowWord) {
  EXPECT_TRUE(IsShadeCode(static_cast<TColor>(0x30000104)));
  EXPECT_EQ(ShadeDelta(static_cast<TColor>(0x30000104)), 4);
  EXPECT_EQ(ShadeDelta(static_cast<TColor>(0x300000FC)), -4);
  EXPECT_EQ(ShadeCode(-6), static_cast<TColor>(0x300000FA));
  EXPECT_FALSE(IsShadeCode(clNone));
  EXPECT_FALSE(IsShadeCode(clBtnFace));
}

// Both functions change the string in place, and CaptionToLines also returns the number of lines.
TEST(CaptionLines, BreaksAndJoins) {
  std::string s = "Open||File";
  EXPECT_EQ(CaptionToLines(s), 2);
  EXPECT_EQ(s, "Open\r\nFile");
  LinesToCaption(s);
  EXPECT_EQ(s, "Open||File");
  std::string single = "Plain";
  EXPECT_EQ(CaptionToLines(single), 1);
  std::string trailing = "A\r\nB\r\n";
  // A line break at the very end is dropped, not turned into a last "||".
  LinesToCaption(trailing);
  EXPECT_EQ(trailing, "A||B");
}

TEST(SmallHelpers, ClampChooseMaxAndSharedLists) {
  EXPECT_EQ(ClampInt(-3, 0, 240), 0);
  EXPECT_EQ(ClampInt(300, 0, 240), 240);
  EXPECT_EQ(ChooseInt(true, 1, 2), 1);
  // The second argument limits the search, so the 12 at the end is not considered.
  EXPECT_EQ(MaxOf({3, 9, 4, 12}, 2), 9);
  std::vector<int>* list = nullptr;
  // The pointer is passed by reference: the first add creates the list, and removing the last
  // entry sets the pointer back to null.
  AddToSharedList(list, 5);
  AddToSharedList(list, 6);
  ASSERT_NE(list, nullptr);
  RemoveFromSharedList(list, 5);
  EXPECT_EQ(list->size(), 1u);
  RemoveFromSharedList(list, 6);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
