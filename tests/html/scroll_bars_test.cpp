// The viewer's scroll-bar arrangement as a table: which bars show, whether
// the vertical one is enabled, the drawing panel's size and the ranges.
#include <gtest/gtest.h>

#include "html/page_viewer.h"

using namespace qx::html;

namespace {

// One row gives the control's size W by H, the document's size DW by DH, the border, the bar style
// and ShowV. The rest is what ComputeScrollBars must answer. Initialisers go by position, so a new
// field needs a value in every row.
struct Case {
  const char* name;
  int W, H, DW, DH;
  int border;
  TScrollStyle style;
  bool showV;
  // expected
  bool vVisible, vEnabled, hVisible;
  int panelW, panelH;
};

// Panel sizes follow from the control: 300 by 200 less a border of 1 on each side is 298 by 198,
// and a visible bar takes 16 from one side, giving 282 or 182. Where both bars show, each one's
// room makes the other necessary: a document 290 by 183 would fit in 298 by 198 but not in 282 by
// 182.
TEST(ScrollBarsTest, ArrangementTable) {
  const int SB = 16;
  const Case cases[] = {
      {"short page, no bars", 300, 200, 100, 100, 1, ssBoth, false, false, true, false, 298, 198},
      {"DH = H - 2 shows the vertical bar", 300, 200, 100, 198, 1, ssBoth, false, true, true, false, 282, 198},
      {"DH = H - 3 does not", 300, 200, 100, 197, 1, ssBoth, false, false, true, false, 298, 198},
      {"wide page shows the horizontal bar", 300, 200, 400, 100, 1, ssBoth, false, false, true, true, 298, 182},
      {"tall and a little wide: both", 300, 200, 290, 500, 1, ssBoth, false, true, true, true, 282, 182},
      {"ssBoth: near-tall and wide enough for the bar", 300, 200, 290, 183, 1, ssBoth, false, true, true, true, 282,
       182},
      {"htShowVScroll keeps a disabled bar", 300, 200, 100, 50, 1, ssBoth, true, true, false, false, 282, 198},
      {"ssVertical never shows the horizontal bar", 300, 200, 900, 100, 1, ssVertical, false, false, true, false, 298,
       198},
      {"ssHorizontal: no vertical bar however tall", 300, 200, 100, 5000, 1, ssHorizontal, false, false, true, false,
       298, 198},
      {"ssHorizontal: wide page", 300, 200, 301, 50, 1, ssHorizontal, false, false, true, true, 298, 182},
      {"ssNone", 300, 200, 900, 900, 1, ssNone, false, false, true, false, 298, 198},
      {"no border", 300, 200, 100, 500, 0, ssBoth, false, true, true, false, 284, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScrollGeometry g;
    g.W = c.W;
    g.H = c.H;
    g.SB = SB;
    g.Border = c.border;
    g.DW = c.DW;
    g.DH = c.DH;
    g.ScrollBars = c.style;
    g.ShowV = c.showV;
    const TScrollBarsLayout r = ComputeScrollBars(g);
    EXPECT_EQ(r.VVisible, c.vVisible);
    EXPECT_EQ(r.VEnabled, c.vEnabled);
    EXPECT_EQ(r.HVisible, c.hVisible);
    EXPECT_EQ(r.Panel.Width(), c.panelW);
    EXPECT_EQ(r.Panel.Height(), c.panelH);
    EXPECT_EQ(r.Panel.Left, c.border);
    // The vertical range is checked in every row, bar or no bar. A panel 198 high gives a page of
    // 199 and a large step of 182.
    EXPECT_EQ(r.VMax, c.DH);
    EXPECT_EQ(r.VPage, c.panelH + 1);
    EXPECT_EQ(r.VLargeStep, c.panelH - 16);
  }
}

// Border, SB, ScrollBars and ShowV keep their defaults here, and the expected rectangles show a
// border of 1 and bars 16 thick. Only HMax shows the cap of 6000.
TEST(ScrollBarsTest, DocumentWidthIsCappedAt6000) {
  TScrollGeometry g;
  g.W = 300;
  g.H = 200;
  g.DW = 50000;
  g.DH = 10;
  const TScrollBarsLayout r = ComputeScrollBars(g);
  EXPECT_TRUE(r.HVisible);
  EXPECT_EQ(r.HMax, 6000);
  EXPECT_EQ(r.HPage, 300);
  EXPECT_EQ(r.HLargeStep, 280);
  EXPECT_EQ(r.HBounds, (THtmlRect{1, 200 - 16 - 1, 1 + 299, 199}));
  EXPECT_EQ(r.VBounds, (THtmlRect{300 - 16 - 1, 1, 299, 199}));
}

}  // namespace
