/*
 * Checks the conversion of CSS text to numbers: lengths to pixels, font sizes to points, colours
 * to integers with red in the low byte, and whole sets of box and background properties. The
 * scalar converters are called directly with rows of text and expected results. The box and
 * background tests first fill a TProperties, then read it out through GetBoxValues or
 * GetBackgroundPosition, so defaults for unset properties are covered too. Parsed colours are
 * cached between calls, which is why the colour tests begin by resetting that cache.
 */
#include "html/style_values.h"

#include <gtest/gtest.h>

#include "html/style_properties.h"

namespace qx::html {
namespace {

// The fixed font-metrics service answers 96 pixels per inch.

TEST(LengthToPixelsTest, UnitsAndRounding) {
  struct Case {
    const char* text;
    // With this set, a bare number multiplies the base: "2" on a base of 20 gives 40. Without it
    // the same text is 2 pixels.
    bool relative;
    double base;
    int expected;
  } cases[] = {
      {"1in", false, 0, 96},  {"2.54cm", false, 0, 96}, {"25.4mm", false, 0, 96}, {"12pt", false, 0, 16},
      {"1pc", false, 0, 16},  {"10px", false, 0, 10},   {"0.5in", false, 0, 48},  {"2pt", false, 0, 3},
      {"2.5px", false, 0, 2}, {"3.5px", false, 0, 4},   {"50%", false, 300, 150}, {"2", true, 20, 40},
      {"2", false, 20, 2},    {"auto", false, 0, -7},   {"1e2", false, 0, 100},   {"2em", false, 0, 32},
      {"3ex", false, 0, 21},  {"12 px", false, 0, -7},  {"-4px", false, 0, -4},   {"", false, 0, 0},
  };
  // An em is 16 pixels, an ex 7, and -7 is the fallback for text that is no length. Empty text
  // gives 0, not the fallback. Halves round to the even neighbour: 2.5 becomes 2 but 3.5 becomes
  // 4.
  for (const Case& c : cases) EXPECT_EQ(LengthToPixels(c.text, c.relative, c.base, 16, 7, -7), c.expected) << c.text;
}

TEST(FontSizeToPointsTest, UnitsKeywordsAndDefault) {
  // Unknown words fall back on this global, so "nonsense" gives 12 although the current size is
  // 10. Relative sizes use the current size instead: "larger" turns 10 into 12.5, "smaller" turns
  // 8 into 6.
  DefaultPointSize = 12;
  struct Case {
    const char* text;
    double current;
    double expected;
  } cases[] = {
      {"16px", 10, 12.0},    {"150%", 10, 15.0},  {"larger", 10, 12.5}, {"smaller", 8, 6.0},    {"x-large", 10, 24.0},
      {"xx-small", 10, 8.0}, {"small", 30, 12.0}, {"medium", 30, 14.4}, {"nonsense", 10, 12.0}, {"16", 10, 12.0},
      {"1.25em", 16, 20.0},  {"2ex", 10, 10.0},   {"1in", 0, 72.0},     {"9pt", 0, 9.0},        {"1pc", 0, 12.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(FontSizeToPoints(c.text, c.current), c.expected) << c.text;
}

TEST(ParseColorTest, NamesHexAndRgb) {
  ResetColorCache();
  struct Case {
    const char* text;
    bool needHash;
    bool ok;
    // The bytes run blue, green, red, so "#FF8000" is 0x0080FF. Out-of-range rgb() parts are
    // clamped: 300, -5, 20 become 255, 0, 20, which is 0x1400FF. Numeric forms also carry
    // HashColorFlag; names do not.
    std::int32_t color;
  } cases[] = {
      {"Red", false, true, 0x0000FF},
      {"  lightgrey ", true, true, 0xD3D3D3},
      {"lightgray", false, false, 0},
      {"#f00", false, true, 0x0000FF | HashColorFlag},
      {"#FF8000", true, true, 0x0080FF | HashColorFlag},
      {"rgb(100%, 50%, 0)", true, true, 0x0080FF | HashColorFlag},
      {"rgb(300, -5, 20)", true, true, 0x1400FF | HashColorFlag},
      {"transparent", true, true, NoColor},
      {"ff0000", true, false, 0},
      {"ff0000", false, true, 0x0000FF | HashColorFlag},
      {"#zz0000", false, false, 0},
      {"cornflowerblue", false, true, 0xED9564},
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    // No row expects this value, so a successful parse that failed to write its result would show.
    std::int32_t color = 12345;
    EXPECT_EQ(ParseColor(c.text, c.needHash, color), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(color, c.color) << c.text;
    }
  }
}

TEST(ParseColorTest, AHexTextWithoutHashIsJudgedAlikeWhateverWasParsedBefore) {
  ResetColorCache();
  std::int32_t c = 0;
  // This must succeed first, so that the text has been parsed once before the stricter call asks
  // for it.
  ASSERT_TRUE(ParseColor("00ff00", false, c));
  // The same text again, now with "#" required: still no colour.
  EXPECT_FALSE(ParseColor("00ff00", true, c));
  EXPECT_TRUE(ParseColor("00ff00", false, c));
  EXPECT_EQ(c, 0x00FF00 | HashColorFlag);
}

TEST(ConvertBoxValuesTest, BordersAutoAndDefaults) {
  TProperties p;
  p.SetPropertyValue(piBorderTopStyle, "none");
  p.SetPropertyValue(piBorderTopWidth, "thick");
  p.SetPropertyValue(piBorderRightStyle, "solid");
  p.SetPropertyValue(piBorderBottomStyle, "solid");
  p.SetPropertyValue(piBorderBottomWidth, "thin");
  p.SetPropertyValue(piBorderLeftStyle, "dotted");
  p.SetPropertyValue(piBorderLeftWidth, "3px");
  p.SetPropertyValue(piMarginLeft, "auto");
  p.SetPropertyValue(piMarginRight, "10%");
  p.SetPropertyValue(piPaddingTop, "1em");
  p.SetPropertyValue(piHeight, "50%");
  TBoxValues values;
  p.GetBoxValues(values);
  TBoxPixels px{};
  int autoCount = -1;
  // Horizontal percentages are taken of 200 and the height's of 400: a right margin of 10% is 20,
  // a height of 50% is 200.
  ConvertBoxValues(values, 200, 400, 16, 8, 0, autoCount, px);
  // A border style of "none" forces the width to 0, even though "thick" was given. A solid border
  // without a width gets 4.
  EXPECT_EQ(px[piBorderTopWidth], 0);
  EXPECT_EQ(px[piBorderRightWidth], 4);
  EXPECT_EQ(px[piBorderBottomWidth], 2);
  EXPECT_EQ(px[piBorderLeftWidth], 3);
  EXPECT_EQ(px[piMarginLeft], AutoLength);
  EXPECT_EQ(px[piMarginRight], 20);
  EXPECT_EQ(px[piPaddingTop], 16);
  EXPECT_EQ(px[piPaddingLeft], 0);
  EXPECT_EQ(px[piWidth], AutoLength);
  EXPECT_EQ(px[piHeight], 200);
  EXPECT_EQ(px[piTop], AutoLength);
  EXPECT_EQ(px[piBackgroundColor], NoColor);
  EXPECT_EQ(px[piBorderTopStyle], 0);
  EXPECT_EQ(px[piBorderRightStyle], 1);
  EXPECT_EQ(autoCount, 2);
}

TEST(ConvertBoxValuesTest, VerticalMarginsCellPaddingAndInlineBoxes) {
  TProperties p;
  p.Values[piMarginTop] = AutoParagraphMargin;
  p.Values[piMarginBottom] = std::string("2em");
  p.Values[piPaddingLeft] = std::string("10%");
  p.Values[piPaddingTop] = std::string("3px");
  p.Values[piWidth] = std::string("50%");
  TBoxValues values;
  p.GetBoxValues(values);
  TBoxPixels px{};
  // Both flags start as the opposite of what is expected, so the test passes only if the call
  // writes both.
  bool topAuto = false, bottomAuto = true;
  ConvertVerticalMargins(values, 100, 10, 5, px, topAuto, bottomAuto);
  EXPECT_EQ(px[piMarginTop], 14);
  EXPECT_TRUE(topAuto);
  EXPECT_EQ(px[piMarginBottom], 20);
  EXPECT_FALSE(bottomAuto);
  ConvertCellPadding(values, 10, 5, px);
  // Cell padding keeps a percentage as its negative, 10% as -10, because no width is passed to
  // resolve it against. An unset side is -1.
  EXPECT_EQ(px[piPaddingLeft], -10);
  EXPECT_EQ(px[piPaddingTop], 3);
  EXPECT_EQ(px[piPaddingRight], -1);
  // The array is reused: the top margin, 14 after the vertical conversion, must be written over
  // with the unconverted marker.
  ConvertInlineBox(values, 300, 0, 10, 5, px);
  EXPECT_EQ(px[piWidth], 150);
  EXPECT_EQ(px[piHeight], NoValue);
  EXPECT_EQ(px[piMarginTop], AutoParagraphMargin);  // integers pass through
}

TEST(BackgroundPositionTest, KeywordsPercentagesLengthsAndRepeat) {
  struct Case {
    const char* position;
    const char* repeat;
    TBackgroundPosKind k1;
    int v1;
    TBackgroundPosKind k2;
    int v2;
    bool r1, r2;
  } cases[] = {
      {"top left", "", bpLeft, 0, bpTop, 0, true, true},
      {"right", "repeat-x", bpRight, 0, bpCenter, 0, true, false},
      {"25% 75%", "repeat-y", bpPercent, 25, bpPercent, 75, false, true},
      {"10px", "no-repeat", bpLength, 10, bpCenter, 0, false, false},
      {nullptr, "", bpLength, 0, bpLength, 0, true, true},
      {"top", "", bpCenter, 0, bpTop, 0, true, true},
      // Two vertical words leave the horizontal slot a length of 0, not an unset value.
      {"top bottom", "", bpLength, 0, bpBottom, 0, true, true},
  };
  for (const Case& c : cases) {
    TProperties p;
    // A null position leaves the property unset, which differs from a single keyword: unset gives
    // a length of 0 on both axes, while one word centres the other axis.
    if (c.position) p.Values[piBackgroundPosition] = std::string(c.position);
    p.Values[piBackgroundRepeat] = std::string(c.repeat);
    BackgroundPos pos[2];
    p.GetBackgroundPosition(16, 8, pos);
    const std::string what = c.position ? c.position : "(none)";
    EXPECT_EQ(pos[0].Kind, c.k1) << what;
    EXPECT_EQ(pos[1].Kind, c.k2) << what;
    // Keywords carry their meaning in the kind alone, so their value is not compared and the 0 in
    // those rows is a placeholder.
    if (c.k1 == bpLength || c.k1 == bpPercent) {
      EXPECT_EQ(pos[0].Value, c.v1) << what;
    }
    if (c.k2 == bpLength || c.k2 == bpPercent) {
      EXPECT_EQ(pos[1].Value, c.v2) << what;
    }
    EXPECT_EQ(pos[0].Repeat, c.r1) << what;
    EXPECT_EQ(pos[1].Repeat, c.r2) << what;
  }
}

}  // namespace
}  // namespace qx::html
