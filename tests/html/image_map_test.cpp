/*
 * Builds image maps from attribute lists, then probes single points and compares the link each one
 * finds. Where areas overlap, the one added first decides, so the order in which a test adds them
 * is part of what it checks.
 */
#include "html/image_map.h"

#include <gtest/gtest.h>

namespace qx::html {
namespace {

void Area(TMapItem& map, const char* shape, const char* coords, const char* href, bool nohref = false) {
  TAttributeList a;
  if (shape) a.Add({syShape, 0, shape});
  a.Add({syCoords, 0, coords});
  if (href) a.Add({syHref, 0, href});
  if (nohref) a.Add({syNohref, 0, ""});
  a.Add({syTarget, 0, "main"});
  map.AddArea(a);
}

std::string Hit(const TMapItem& map, int x, int y) {
  const auto t = map.HitLink(x, y);
  return t ? t->LinkUrl : "-";
}

TEST(ImageMapTest, ShapesAndTheirEdges) {
  TMapItem map;
  Area(map, nullptr, "10,20,30,40", "rect");
  Area(map, "CIRCLE", "50 50 25", "circle");
  Area(map, "polygon", "100,0, 140,0 ,120,30, 999", "poly");  // 7 numbers: three points
  Area(map, "default", "0,0,5,5", "default-is-rect");
  ASSERT_EQ(map.Areas.size(), 4u);
  // A rectangle's right and bottom borders count as inside: 30,40 hits, 31,25 and 25,41 miss.
  // 50,75 lies exactly 25 from the circle's centre and hits; 70,70 is about 28.3 away and misses.
  struct Case {
    int x, y;
    const char* url;
  } cases[] = {
      {10, 20, "rect"},
      {30, 40, "rect"},
      {9, 20, "-"},
      {10, 19, "-"},
      {31, 25, "-"},
      {25, 41, "-"},
      {50, 50, "circle"},
      {50, 75, "circle"},
      {74, 50, "circle"},
      {70, 70, "-"},
      {120, 10, "poly"},
      {100, 25, "-"},
      {5, 5, "default-is-rect"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hit(map, c.x, c.y), c.url) << c.x << "," << c.y;
  const auto t = map.HitLink(12, 22);
  EXPECT_EQ(t->LinkTarget, "main");
  EXPECT_EQ(t->LinkId, 0);
}

TEST(ImageMapTest, TooFewNumbersAddNothingAndNohrefHides) {
  TMapItem map;
  Area(map, "poly", "1,2,3,4,5", "five");
  Area(map, "rect", "1,2,3", "three");
  Area(map, "circ", "1,2", "two");
  EXPECT_TRUE(map.Areas.empty());
  Area(map, "rect", "0,0,10,10", "hidden", true);
  Area(map, "rect", "5,5,20,20", "linked");
  Area(map, "rect", "a,b,40,40", "junk-is-zero");
  // 7,7 lies in all three areas, yet the nohref one was added first and ends the search without a
  // link.
  EXPECT_EQ(Hit(map, 7, 7), "-");
  EXPECT_EQ(Hit(map, 15, 15), "linked");
  EXPECT_EQ(Hit(map, 30, 30), "junk-is-zero");
  // A self-crossing polygon under the winding rule.
  TMapItem star;
  // The edges cross at 10,10 and leave a triangle above and one below; 3,10 falls in the open
  // notch on the left.
  Area(star, "poly", "0,0 20,0 0,20 20,20", "bow");
  EXPECT_EQ(Hit(star, 10, 3), "bow");
  EXPECT_EQ(Hit(star, 3, 10), "-");
}

}  // namespace
}  // namespace qx::html
