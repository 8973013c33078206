// The filter-condition language: joiners, comparisons, negation, wildcards.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "grid/grid_utilities.h"

namespace qx::grid {
namespace {

struct FilterCase {
  const char* condition;
  const char* text;
  bool caseSensitive;
  bool expected;
};

TEST(MatchFilterTest, TheLanguage) {
  ScopedFormatSettings monthFirst(FormatSettings{});
  const FilterCase cases[] = {
      // Joiners, strictly from left to right; ";" and "^" both mean or.
      {"a;b", "b", false, true},
      {"a&b", "ab", false, false},
      {"a^b", "a", false, true},
      {"a;b&c", "a", false, false},
      {"a;b&c", "c", false, false},
      {"a*&*b", "axb", false, true},
      {" a ; b ", "b", false, true},
      {"a  ;   b", "a", false, true},
      // An empty term matches only an empty text.
      {"a;", "", false, true},
      {"a;", "x", false, false},
      {";", "", false, true},
      // Comparisons: numbers, then dates, then texts.
      {">m", "N", false, true},
      {">m", "N", true, false},
      {">5", "10", false, true},
      {">5", "abc", false, true},
      {">5", "3", false, false},
      {">=10&<20", "10", false, true},
      {">=10&<20", "19.5", false, true},
      {">=10&<20", "20", false, false},
      {">=10&<20", "9", false, false},
      {"<=3", "3", false, true},
      {"> 5", "6", false, true},
      {">5|<3", "2", false, true},
      {">5 <3", "7", false, true},
      {">5 <3", "4", false, false},
      {">01/02/2001", "01/03/2001", false, true},
      {">01/02/2001", "12/31/2000", false, false},
      // Wildcards and negation.
      {"*", "", false, true},
      {"?", "", false, false},
      {"?", "x", false, true},
      {"!*", "", false, false},
      {"!*", "anything", false, false},
      {"A*", "apple", false, true},
      {"A*", "apple", true, false},
      {"!A*", "apple", false, false},
      {"!A*", "pear", false, true},
      {"a?c", "abc", false, true},
      {"a?c", "abbc", false, false},
      {"*c", "abc", false, true},
      {"a*b*c", "aXbYc", false, true},
      {"a*b*c", "aXbY", false, false},
      {"!5", "6", false, true},
      {"!5", "5", false, false},
      {"abc", "ABC", false, true},
      {"abc", "abcd", false, false},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " on " + c.text);
    EXPECT_EQ(MatchFilter(c.condition, c.text, c.caseSensitive), c.expected);
  }
}

TEST(MatchFilterTest, DatesFollowTheLocaleOrder) {
  FormatSettings dayFirst;
  dayFirst.ShortDateFormat = "dd/mm/yyyy";
  ScopedFormatSettings hold(dayFirst);
  // 01/02/2001 is the first of February here, so 15/01/2001 is earlier.
  EXPECT_FALSE(MatchFilter(">01/02/2001", "15/01/2001", false));
  EXPECT_TRUE(MatchFilter(">01/02/2001", "02/02/2001", false));
}

TEST(MatchFilterTest, DirectCallersOfThePatternSeeTheJoinersInside) {
  // Only a direct caller hands "^" and "&" to the pattern match.
  EXPECT_TRUE(MatchPattern(">5^<3", "2"));
  EXPECT_FALSE(MatchPattern(">5^<3", "4"));
  EXPECT_TRUE(MatchPattern(">3&<5", "4"));
  EXPECT_FALSE(MatchPattern(">3&<5", "6"));
}

TEST(MatchFilterTest, ManyStarsOnALongTextStayFast) {
  std::string text(10000, 'a');
  const std::string patterns[] = {"*a*a*a*a*a*a*a*a*a*a*a*a*b", "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a?",
                                  "!*a*a*a*a*a*a*a*a*a*a*a*a*b"};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(MatchFilter(patterns[0], text, true));
  EXPECT_TRUE(MatchFilter(patterns[1], text, true));
  EXPECT_TRUE(MatchFilter(patterns[2], text, true));
  text.back() = 'b';
  EXPECT_TRUE(MatchFilter(patterns[0], text, true));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // Without remembering the tails this takes longer than the universe has;
  // with it, far less than a second. Only a runaway match comes near this.
  EXPECT_LT(ms, 60000);
}

}  // namespace
}  // namespace qx::grid
