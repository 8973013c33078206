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

// Measuring counts the characters of a run without converting it: the count
// must be the converted text's length on every kind of page, broken pairs,
// undefined bytes and letters that join their accent included.
TEST(CodePagesTest, TheLengthOfARunIsTheLengthOfItsConversion) {
  const struct {
    std::string bytes;
    int codePage;
  } cases[] = {
      {"", 1252},
      {"plain text", 1252},
      {"a\x80\xe9\x81\x8d\xff", 1252},
      {"\x8a\x9f", 0},
      {"\xe1\xe2 \xaa", 1253},  // 0xAA is undefined in Greek
      {"\xc0\xff", 1251},
      {"\xa1\xdb", 874},
      {"a\xcc\xd2", 1258},  // Vietnamese: a letter and a combining accent
      {"\xe0\xc4", 1255},   // Hebrew with a point
      {"a\x88\x9f"
       "b",
       932},
      {"\x88", 932},
      {"\x88\x9f\x88", 932},
      {"x\xb0", 936},
      {"\xb0\xa1\xb0\xa1", 949},
      {"\xa4\x40z", 950},
      {"\x88\x61", 1361},
      {std::string(700, '\xe9'), 1253},  // longer than one piece of the conversion
      {std::string(600, 'a') + "\x88\x9f", 932},
      {"any", 12345},  // an unknown page reads as 1252
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnicodeLength(c.bytes, c.codePage), BytesToUnicode(c.bytes, c.codePage).size())
        << c.codePage << " " << c.bytes.size();
  // Each counts its characters in the fixed metrics too.
  TFixedFontMetrics m;
  for (const auto& c : cases)
    EXPECT_EQ(m.TextWidth(TFontSpec{"Arial", 12, 0, 0}, c.bytes, c.codePage),
              static_cast<int>(BytesToUnicode(c.bytes, c.codePage).size()) * m.CharWidth(TFontSpec{"Arial", 12, 0, 0}))
        << c.codePage;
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
  EXPECT_TRUE(m.IsInstalled("\tTimes New Roman\n"));
  EXPECT_FALSE(m.IsInstalled("Foo"));
  EXPECT_FALSE(m.IsInstalled(""));
  EXPECT_FALSE(m.IsInstalled("   "));
  EXPECT_FALSE(m.IsInstalled("Arial Black"));
  // A name longer than the usual ones is matched the same way.
  const std::string longName(100, 'x');
  m.Installed.insert(longName);
  EXPECT_TRUE(m.IsInstalled("  " + std::string(100, 'X') + " "));
  EXPECT_FALSE(m.IsInstalled(std::string(101, 'x')));
  TFixedFontMetrics other;
  {
    ScopedFontMetricsService use(&other);
    EXPECT_EQ(&FontMetricsService(), &other);
  }
  EXPECT_NE(&FontMetricsService(), &other);
}
