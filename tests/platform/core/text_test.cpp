/*
 * Pins down the string helpers with literal inputs and expected results: one-based copying,
 * searching and editing, trimming and case rules, replacement, number formatting, and percent and
 * HTML conversion. The tests share no state and can run in any order. Within the first one, the
 * edits act on a single string, so each expectation depends on the edits before it.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(Text, OneBasedCopyPosDeleteInsert) {
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Copy("abcdef", 0, 2), "ab");     // index below 1 counts as 1
  EXPECT_EQ(Copy("abcdef", 5, 100), "ef");   // count past the end
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 2, -1), "");
  EXPECT_EQ(CopyFrom("abcdef", 4), "def");

  // Positions count from 1, which leaves 0 free to mean "not found"; an empty search string also
  // gives 0.
  EXPECT_EQ(Pos("cd", "abcdcd"), 3);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  // The search starts at position 4, so the match at 3 is passed over; the result 5 still counts
  // from the start of the string.
  EXPECT_EQ(PosEx("cd", "abcdcd", 4), 5);
  EXPECT_EQ(PosEx("cd", "abcdcd", 7), 0);
  EXPECT_EQ(PosText("CD", "abcd"), 3);

  std::string s = "abcdef";
  Delete(s, 2, 2);
  EXPECT_EQ(s, "adef");
  Delete(s, 10, 1);
  EXPECT_EQ(s, "adef");
  Delete(s, 3, 100);
  EXPECT_EQ(s, "ad");
  Insert("XY", s, 2);
  EXPECT_EQ(s, "aXYd");
  // Insert positions beyond either end are clamped: 99 appends and 0 puts the text in front.
  Insert("!", s, 99);
  EXPECT_EQ(s, "aXYd!");
  Insert("<", s, 0);
  EXPECT_EQ(s, "<aXYd!");
}

TEST(Text, TrimsAndCase) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("\x01 x "), "x ");
  EXPECT_EQ(TrimRight(" x \x1f"), " x");
  // Only the outer spaces go: the tab stops TrimBlanks, whereas Trim above also removes tabs and
  // line ends.
  EXPECT_EQ(TrimBlanks(" \tx\t "), "\tx\t");
  EXPECT_EQ(Trim("   "), "");
  // Bytes above 127 (Windows-1252 letters) are neither trimmed nor case-folded.
  EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");
  EXPECT_EQ(UpperCase("abc\xe9z"), "ABC\xe9Z");
  EXPECT_EQ(LowerCase("ABC\xc9Z"), "abc\xc9z");

  EXPECT_TRUE(SameText("Model.QX1", "MODEL.qx1"));
  EXPECT_FALSE(SameText("ab", "abc"));
  EXPECT_EQ(CompareText("abc", "ABD") < 0, true);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_EQ(CompareText("abcd", "ABC") > 0, true);
  EXPECT_EQ(CompareText("_", "a") > 0, true);  // compared as upper case: '_' > 'A'
  EXPECT_EQ(CompareStr("a", "B") > 0, true);
  EXPECT_EQ(CompareStr("\xe9", "z") > 0, true);  // bytes compare unsigned
  EXPECT_TRUE(StartsText("HTTP:", "http://x"));
  EXPECT_FALSE(StartsText("http://x/", "http://x"));
  EXPECT_TRUE(EndsText(".qx1", "A.QX1"));
  EXPECT_TRUE(ContainsText("abcDEF", "cde"));
}

TEST(Text, BuildingAndIntegers) {
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -1), "");
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "\\"), "a\\b\\c");
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // no re-scan of the replacement
  EXPECT_EQ(ReplaceAllText("xAbyab", "AB", "-"), "x-y-");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-123), "-123");
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0x1234, 2), "1234");
  EXPECT_EQ(IntToHex(0, 0), "0");
  // The argument's type sets the width of a negative number: an int gives 8 digits, the 64-bit
  // value below gives 16.
  EXPECT_EQ(IntToHex(-1, 0), "FFFFFFFF");
  EXPECT_EQ(IntToHex(std::int64_t{-2}, 0), "FFFFFFFFFFFFFFFE");
  EXPECT_EQ(IntToHex(static_cast<unsigned char>(200), 4), "00C8");
}

TEST(Text, PercentDecoding) {
  const struct {
    const char* in;
    bool plus;
    const char* out;
  } cases[] = {
      {"a%20b", false, "a b"},
      {"%41%62", false, "Ab"},
      {"100%", false, "100%"},     // lone percent at the end
      {"%4", false, "%4"},         // one digit only
      {"%zz1", false, "%zz1"},     // not hex
      {"a+b", false, "a+b"},
      {"a+b%2B", true, "a b+"},
      {"%e9t%E9", false, "\xe9t\xe9"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.in, c.plus), c.out) << c.in;
  // The expected string needs its explicit length because the decoded first byte is NUL, where a
  // plain C string would end.
  EXPECT_EQ(PercentDecode(std::string("%00x", 4)), std::string("\0x", 2));
  EXPECT_EQ(HtmlText("a<b>&\"c\" %20"), "a&lt;b&gt;&amp;&quot;c&quot; %20");
}

}  // namespace
}  // namespace qx
