/*
 * Checks the text Format builds from a pattern and a list of FormatArg values, and the errors it
 * raises when the two do not fit. Most checks are table rows that pair a pattern with its
 * arguments; the pattern is streamed on failure so that the row can be found. Calls that need
 * several arguments to succeed are written out one by one.
 */
#include "platform/core/format.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

TEST(Format, ConversionsWidthsAndPrecision) {
  EXPECT_EQ(Format("%s = %d", {"n", -5}), "n = -5");
  EXPECT_EQ(Format("%s = ( %d, %d, %d, %d )", {"R", 1, 2, 30, 40}), "R = ( 1, 2, 30, 40 )");
  EXPECT_EQ(Format("%s@%d", {"iter", 3}), "iter@3");
  EXPECT_EQ(Format("%s = %s%s%s", {"File", "'", "a.txt", "'"}), "File = 'a.txt'");
  EXPECT_EQ(Format("%s = %n", {"x", 1234567.891}), "x = 1,234,567.89");
  EXPECT_EQ(Format("%d;%d;%d;%d", {1, 2, 3, 4}), "1;2;3;4");
  // For integers the precision is a minimum count of digits, and the minus is not one of them:
  // %.4d turns -42 into -0042. A width only pads and never cuts, so 12345 survives %1d.
  const struct {
    const char* fmt;
    FormatArg arg;
    const char* out;
  } cases[] = {
      {"[%5d]", 42, "[   42]"},
      {"[%-5d]", 42, "[42   ]"},
      {"[%.4d]", -42, "[-0042]"},
      {"[%1d]", 12345, "[12345]"},
      {"%d", 9223372036854775807LL, "9223372036854775807"},
      {"%u", -1, "4294967295"},
      {"%x", 255, "FF"},
      {"%.4x", 255, "00FF"},
      {"%x", -1, "FFFFFFFF"},
      {"%s", std::string("abc"), "abc"},
      {"[%.2s]", "abcdef", "[ab]"},
      {"[%6s]", "ab", "[    ab]"},
      {"[%-6s]", "ab", "[ab    ]"},
      {"%f", 2.5, "2.50"},
      {"%.0f", 2.5, "3"},
      {"%.3f", -0.0005, "-0.001"},
      {"%f", -0.0, "0.00"},
      {"%8.3f", 3.14159, "   3.142"},
      {"%f", 1e20, "1E20"},
      {"%e", 1.0, "1.00000000000000E+000"},
      {"%.3e", -12345.0, "-1.23E+004"},
      {"%.2e", 1.5e-10, "1.5E-010"},
      {"%g", 0.1, "0.1"},
      {"%g", 1e20, "1E20"},
      {"%.4g", 3.14159, "3.142"},
      {"%.4g", 12345.0, "1.235E4"},  // exact tie: away from zero
      {"%.4g", 0.00001234, "1.234E-5"},
      {"%.4g", 0.0001234, "0.0001234"},
      {"%n", 1000.0, "1,000.00"},
      {"%.0n", 1234567.4, "1,234,567"},
      {"%D", 7, "7"},
      {"100%%", 0, "100%"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, {c.arg}), c.out) << c.fmt;
  int x = 0;
  // Null shows the full form, sixteen digits with leading zeros. The address of a local changes
  // between runs, so for that one only the length is checked.
  EXPECT_EQ(Format("%p", {static_cast<const void*>(nullptr)}), "0000000000000000");
  EXPECT_EQ(Format("%p", {static_cast<const void*>(&x)}).size(), 16u);
}

TEST(Format, IndexAndStarArguments) {
  // An index also moves the position for what follows: %0:s prints a, so the plain %s goes on with
  // b and c is never used.
  EXPECT_EQ(Format("%1:s %0:s %s", {"a", "b", "c"}), "b a b");
  // The star takes its number from the list ahead of the value: 4 is the width, 7 is printed.
  EXPECT_EQ(Format("[%*d]", {4, 7}), "[   7]");
  EXPECT_EQ(Format("[%.*f]", {1, 2.25}), "[2.3]");
}

TEST(Format, MismatchAndBrokenFormatsRaise) {
  const struct {
    const char* fmt;
    std::vector<FormatArg> args;
  } cases[] = {
      {"%d", {1.5}},
      {"%d", {"x"}},
      {"%f", {3}},        // an integer is not a real
      {"%s", {3}},
      {"%p", {3}},
      {"%d %d", {1}},     // missing argument
      {"%", {1}},         // format ends inside a conversion
      {"%5", {1}},
      {"%k", {1}},        // unknown type
      {"%3:d", {1}},      // index beyond the arguments
  };
  for (const auto& c : cases) EXPECT_THROW(Format(c.fmt, c.args), EFormatError) << c.fmt;
  try {
    Format("%d", {"x"});
  } catch (const EConvertError& e) {  // callers may catch the conversion error class
    EXPECT_STREQ(e.what(), "Format '%d' invalid or incompatible with argument");
  }
  EXPECT_EQ(Format("no conversions", {}), "no conversions");
  EXPECT_EQ(Format("%d", {1, 2}), "1");  // extra arguments are ignored
}

}  // namespace
}  // namespace qx
