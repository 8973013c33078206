// The contents list read into nested entries, and target matching.
#include "documents/toc_list.h"

#include <gtest/gtest.h>

#include <string>

using namespace qx::documents;

namespace {

// The tree as text: "caption>target(children)" joined with ",".
std::string Shape(const std::vector<TTocEntry>& entries) {
  std::string out;
  for (const TTocEntry& e : entries) {
    // The comma waits until out holds text, so an entry with neither caption nor target shows as
    // nothing between two commas: A, an empty line and B give "A,,B".
    if (!out.empty()) out += ",";
    out += e.Caption;
    if (!e.Target.empty()) out += ">" + e.Target;
    if (!e.Children.empty()) out += "(" + Shape(e.Children) + ")";
  }
  return out;
}

// Depth is the number of leading tabs. In the second case A opens depth 0 and B depth 2; C at
// depth 1 fits neither, so it is dropped, and C1 at depth 2 goes with it although B stood there,
// until D starts again at depth 0.
TEST(TocList, NestingFollowsTheChainOfOpenLevels) {
  struct Case {
    const char* name;
    std::string text;
    std::string shape;
  } cases[] = {
      {"a deeper line opens one level, however deep", "A|a.htm\n\t\tB|b.htm\n\t\tB2\nD|d.htm\n",
       "A>a.htm(B>b.htm,B2),D>d.htm"},
      {"a line at neither depth is dropped up to the next top line",
       "A\n\t\tB\n\tC\n\t\tC1\nD\n", "A(B),D"},
      {"a line at an open level closes the levels below", "A\n\tB\n\t\tC\n\tE\nF", "A(B(C),E),F"},
      {"deep lines before the first top line are dropped", "\tX\n\t\tY\nA\n", "A"},
      {"an empty line is a top entry without caption", "A\n\nB\n", "A,,B"},
      {"a line without a bar has no target; the target keeps later bars", "Intro\nEq|eq.htm#top|x",
       "Intro,Eq>eq.htm#top|x"},
      {"CR, LF and CRLF ends", "A\r\n\tB\rC\n", "A(B),C"},
      {"nothing at all", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Shape(ParseTocList(c.text)), c.shape) << c.name;
}

TEST(TocList, ListPathAndTargetMatching) {
  EXPECT_EQ(TocListPath("/m/app/index.htm"), "/m/app/toc.txt");
  EXPECT_EQ(TocListPath("C:\\m\\app\\index.htm"), "C:\\m\\app\\toc.txt");
  EXPECT_EQ(TocListPath("index.htm"), "toc.txt");

  // The part from "#" on is left out of the comparison and case does not count, but the rest must
  // agree whole: "eq.html" does not match "EQ.HTM".
  EXPECT_TRUE(TocTargetNamesPage("eq.htm#top", "EQ.HTM"));
  EXPECT_TRUE(TocTargetNamesPage("EQ.htm", "EQ.HTM"));
  EXPECT_FALSE(TocTargetNamesPage("eq.htm", "DIR/EQ.HTM")) << "a page name with a directory never matches";
  EXPECT_FALSE(TocTargetNamesPage("", "EQ.HTM"));
  EXPECT_FALSE(TocTargetNamesPage("eq.html", "EQ.HTM"));
}

}  // namespace
