#include "platform/ui/font_metrics_service.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(QtFontMetricsServiceTest, WindowsFacesAreFoundThroughTheirStandIns) {
  QtFontMetricsService service;
  EXPECT_TRUE(service.IsInstalled("Times New Roman"));
  EXPECT_TRUE(service.IsInstalled("arial"));
  EXPECT_TRUE(service.IsInstalled("Courier New"));
  EXPECT_FALSE(service.IsInstalled("No Such Face 42"));
  EXPECT_FALSE(service.IsInstalled(""));
  EXPECT_EQ(service.PixelsPerInch(), 96);
}

TEST(QtFontMetricsServiceTest, MetricsAndAdditiveWidths) {
  QtFontMetricsService service;
  const TFontSpec arial{"Arial", 12, 0, 0};
  const TFontMetricsInfo m = service.Metrics(arial);
  EXPECT_GT(m.Height, 12);
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_GE(m.InternalLeading, 0);
  EXPECT_GT(m.MaxCharWidth, 0);
  // The width of a run is the sum of its parts (no kerning between them).
  const int whole = service.TextWidth(arial, "AVATAR Tea", 1252);
  const int parts = service.TextWidth(arial, "AVA", 1252) + service.TextWidth(arial, "TAR Tea", 1252);
  EXPECT_EQ(whole, parts);
  // A Windows-1252 byte is measured as its character: the euro sign is not a blank.
  EXPECT_GT(service.TextWidth(arial, "\x80", 1252), 0);
  const TFontSpec bold{"Arial", 12, fsfBold, 0};
  EXPECT_GE(service.TextWidth(bold, "MMMM", 1252), service.TextWidth(arial, "MMMM", 1252));
}
