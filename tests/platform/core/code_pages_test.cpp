#include "platform/core/code_pages.h"

#include <gtest/gtest.h>

#include "platform/core/font_metrics_service.h"

using namespace qx;

TEST(CodePagesTest, SingleByteRunsKeepOneCharacterPerByte) {
  EXPECT_EQ(BytesToUnicode("a\x80\xe9\x81", 1252), u"a\u20AC\u00E9\u0081");
  EXPECT_EQ(BytesToUnicode("\xe1\xe2", 1253), u"\u03B1\u03B2");  // Greek alpha, beta
  EXPECT_EQ(BytesToUnicode("\xc0", 1251), u"\u0410");            // Cyrillic A
  EXPECT_EQ(BytesToUnicode("\x8a", 0), u"\u0160");               // default page reads as 1252
  EXPECT_EQ(BytesToUnicode("\xa1", 874), u"\u0E01");             // Thai
}

TEST(CodePagesTest, DoubleBytePagesAndBrokenPairs) {
  EXPECT_EQ(BytesToUnicode("a\x88\x9f"
                           "b",
                           932),
            u"a\u4E9C"
            "b");
  // A lead byte without its trail byte gives one replacement, and the rest goes on.
  EXPECT_EQ(BytesToUnicode("\x88", 932), u"\uFFFD");
  EXPECT_EQ(BytesToUnicode("x\xb0", 936), u"x\uFFFD");
}

TEST(CodePagesTest, CharactersToBytes) {
  EXPECT_EQ(CharToCodePage(0x20AC, 1252), "\x80");
  EXPECT_EQ(CharToCodePage(0xE9, 1252), "\xe9");
  EXPECT_EQ(CharToCodePage(0x3B1, 1252), "?");
  EXPECT_EQ(CharToCodePage(0x3B1, 1253), "\xe1");
  EXPECT_EQ(CharToCodePage(0x4E9C, 932), "\x88\x9f");
  EXPECT_EQ(CharToCodePage(0x1F600, 1252), "?");
  EXPECT_EQ(UnicodeToBytes(u"a\u20ACb\u4E9C", 1252),
            "a\x80"
            "b?");
}

TEST(CodePagesTest, Utf8TextToAnsi) {
  const struct {
    std::string utf8, ansi;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC 5", "caf\xE9 \x80 5"},
      {"\xE6\x97\xA5 \xF0\x9F\x98\x80", "? ?"},  // no 1252 byte, in and beyond 16 bits
      // Not UTF-8: each byte stays (a lone Latin-1 byte, overlong, a
      // surrogate, a sequence cut short at the end).
      {"\xE9t\xE9", "\xE9t\xE9"},
      {"\xC0\x80", "\xC0\x80"},
      {"\xED\xA0\x80", "\xED\xA0\x80"},
      {"a\xE2\x82", "a\xE2\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
  EXPECT_TRUE(StartsWithUtf8ByteOrderMark("\xEF\xBB\xBFname"));
  EXPECT_FALSE(StartsWithUtf8ByteOrderMark("\xEF\xBB"));
  EXPECT_FALSE(StartsWithUtf8ByteOrderMark("name\xEF\xBB\xBF"));
}

TEST(FixedFontMetricsTest, FiguresFollowThePointSize) {
  TFixedFontMetrics m;
  const TFontMetricsInfo i = m.Metrics(TFontSpec{"Arial", 12, 0, 0});
  EXPECT_EQ(i.Height, 19);
  EXPECT_EQ(i.Height - i.InternalLeading, 16);
  EXPECT_EQ(i.Descent, 3);
  EXPECT_EQ(m.TextWidth(TFontSpec{"Arial", 12, 0, 0}, "abcd", 1252), 32);
  EXPECT_EQ(m.TextWidth(TFontSpec{"Arial", 12, fsfBold, 0}, "abcd", 1252), 36);
  EXPECT_EQ(m.TextWidth(TFontSpec{"Arial", 12, 0, 128},
                        "\x88\x9f"
                        "a",
                        932),
            16);  // two characters
  // Absurd sizes from a page stay within bounds.
  EXPECT_EQ(m.EmPixels(TFontSpec{"Arial", 2147483647, 0, 0}), kMaxFontPixels);
  EXPECT_EQ(m.EmPixels(TFontSpec{"Arial", -5, 0, 0}), 16);
  EXPECT_TRUE(m.IsInstalled(" ARIAL "));
  EXPECT_FALSE(m.IsInstalled("Foo"));
  TFixedFontMetrics other;
  {
    ScopedFontMetricsService use(&other);
    EXPECT_EQ(&FontMetricsService(), &other);
  }
  EXPECT_NE(&FontMetricsService(), &other);
}
