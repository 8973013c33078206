/*
 * Checks the character sets, the case tables and the separators built from a locale query. The
 * tables are compared for all 256 byte values, so a stray high byte in a set would show.
 * BuildCharClasses takes the query as a function, which lets the tests imitate a failing or a
 * foreign locale.
 */
#include "platform/core/char_class.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(CharClass, IsAlphaNumSpace) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {"", false},           {"GDP 2", true},      {"GDP_2", false}, {"\xD6lpreis", false},  // Windows-1252 "Ö"
      {"   ", true},         {"azAZ09", true},     {"a-b", false},   {"tab\there", false},
      {"\xC3\x96l", false},  // the same letter in UTF-8 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(IsAlphaNumSpace(c.text), c.expected) << '"' << c.text << '"';
  // The explicit length keeps the zero byte in the view. Without it the text would end after "ab"
  // and pass.
  EXPECT_FALSE(IsAlphaNumSpace(std::string_view("ab\0cd", 5)));
}

TEST(CharClass, AllCharsInSetNeedsEveryByteAndAText) {
  const TCharSet empty;
  EXPECT_FALSE(AllCharsInSet("a", empty));
  EXPECT_FALSE(AllCharsInSet(" ", empty));
  EXPECT_FALSE(AllCharsInSet("", TCharSet::Of("abc")));
  EXPECT_TRUE(AllCharsInSet("cab", TCharSet::Of("abc")));
  EXPECT_FALSE(AllCharsInSet("cabd", TCharSet::Of("abc")));
  // High bytes are members like any other.
  EXPECT_TRUE(AllCharsInSet("\xFF\x80", TCharSet::Of("\x80\xFF")));
}

TEST(CharClass, SetsAndCaseTablesCoverAsciiLettersOnly) {
  const TCharClasses& cc = CharClasses();
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const auto b = static_cast<unsigned char>(c);
    EXPECT_EQ(cc.UpperLetters.Contains(b), upper) << c;
    EXPECT_EQ(cc.LowerLetters.Contains(b), lower) << c;
    EXPECT_EQ(cc.Letters.Contains(b), upper || lower || c == ' ') << c;
    EXPECT_EQ(cc.LettersDigitsSpace.Contains(b), upper || lower || c == ' ' || (c >= '0' && c <= '9')) << c;
    EXPECT_EQ(cc.UpperCase[c], lower ? c - 32 : c) << c;
    EXPECT_EQ(cc.LowerCase[c], upper ? c + 32 : c) << c;
    // Upper and lower case differ only in bit 32: 'A' is 65, and 65 ^ 32 = 97 is 'a'.
    EXPECT_EQ(cc.ToggleCase[c], (upper || lower) ? (c ^ 32) : c) << c;
  }
  EXPECT_EQ(cc.SilentInitialPairs, "WH PN AE KN GN WR");
  EXPECT_EQ(cc.OperatorChars, "+-/*^()");
  EXPECT_EQ(cc.DefaultDelimiter, ",");
}

TEST(CharClass, SeparatorsFallBackWhenTheQueryFails) {
  // An empty answer counts as a failed query.
  const TCharClasses failed = BuildCharClasses([](TLocaleItem) { return std::string(); });
  EXPECT_EQ(failed.DecimalSeparator, '.');
  EXPECT_EQ(failed.ThousandSeparator, ',');
  EXPECT_EQ(failed.DateSeparator, '/');
  EXPECT_EQ(failed.TimeSeparator, ':');

  const TCharClasses german = BuildCharClasses([](TLocaleItem item) -> std::string {
    switch (item) {
      case TLocaleItem::Decimal: return ",";
      case TLocaleItem::Thousand: return ".";
      case TLocaleItem::Date: return ".";
      case TLocaleItem::Time: return "";
    }
    return "";
  });
  EXPECT_EQ(german.DecimalSeparator, ',');
  EXPECT_EQ(german.ThousandSeparator, '.');
  EXPECT_EQ(german.DateSeparator, '.');
  // The fallback works item by item: only the time query came back empty, so the other three keep
  // the locale's characters.
  EXPECT_EQ(german.TimeSeparator, ':');

  // The program's own tables never follow the user's locale.
  EXPECT_EQ(CharClasses().DecimalSeparator, '.');
}

}  // namespace
}  // namespace qx
