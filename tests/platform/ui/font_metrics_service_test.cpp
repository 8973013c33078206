#include "platform/ui/font_metrics_service.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

TEST(QtFontMetricsServiceTest, NoRunOfBytesIsWiderThanItsCountOfWidestBytes) {
  // The page engine leaves the words of a block unmeasured when their byte
  // counts times this width fit: it must hold for every byte and run.
  QtFontMetricsService service;
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  for (const TFontSpec& font : {TFontSpec{"Arial", 12, 0, 0}, TFontSpec{"Times New Roman", 36, fsfBold | fsfItalic, 0},
                                TFontSpec{"Courier New", 7, 0, 0}}) {
    for (const int codePage : {1252, 1251, 1253}) {
      const int widest = service.WidestByte(font, codePage);
      ASSERT_GT(widest, 0);
      for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        EXPECT_LE(service.TextWidth(font, std::string_view(&c, 1), codePage), widest) << b;
        EXPECT_LE(service.TextWidth(font, std::string(40, c), codePage), 40 * widest) << b;
      }
      EXPECT_LE(service.TextWidth(font, every, codePage), static_cast<int>(every.size()) * widest);
      // Measuring after the bound (and the bound after measuring) answers alike.
      EXPECT_EQ(service.WidestByte(font, codePage), widest);
    }
  }
  // Multi-byte code pages have no such bound.
  EXPECT_EQ(service.WidestByte(TFontSpec{"Arial", 12, 0, 0}, 65001), -1);
  EXPECT_EQ(service.WidestByte(TFontSpec{"Arial", 12, 0, 0}, 932), -1);
}
