#include "html/html_types.h"

#include <gtest/gtest.h>

namespace qx::html {
namespace {

TEST(TokenObjTest, GrowsInStepsOfFiftyAndKeepsItsText) {
  TokenObj t;
  EXPECT_EQ(t.Capacity(), 300);
  for (int i = 0; i < 301; ++i) t.AddChar(static_cast<char>('a' + i % 26), i);
  EXPECT_EQ(t.Capacity(), 350);
  EXPECT_EQ(t.Count(), 301);
  EXPECT_EQ(t.GetText().size(), 301u);
  EXPECT_EQ(t.PositionAt(300), 300);
}

}  // namespace
}  // namespace qx::html
