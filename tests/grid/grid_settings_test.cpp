// The grid's settings objects after creation and their two acting setters.
#include "grid/grid_settings.h"

#include <gtest/gtest.h>

namespace qx::grid {
namespace {

TEST(GridSettings, Defaults) {
  const TNavigation n;
  EXPECT_TRUE(n.AllowClipboardRowGrow);
  EXPECT_TRUE(n.AllowClipboardColGrow);
  EXPECT_TRUE(n.CopyHTMLTagsToClipboard);
  const bool off[] = {n.AllowInsertRow, n.AllowDeleteRow, n.AdvanceOnEnter, n.AdvanceInsert, n.AutoGotoWhenSorted,
                      n.AutoGotoIncremental, n.AutoComboDropSize, n.AllowClipboardShortCuts, n.AllowSmartClipboard,
                      n.AllowRTFClipboard, n.AllowClipboardAlways, n.AdvanceAuto, n.CursorWalkEditor,
                      n.MoveRowOnSort, n.ImproveMaskSel, n.AlwaysEdit, n.LineFeedOnEnter};
  for (bool b : off) EXPECT_FALSE(b);
  EXPECT_EQ(n.AdvanceDirection, TAdvanceDirection::adLeftRight);
  EXPECT_EQ(n.InsertPosition, TInsertPosition::pInsertBefore);

  const TPrintSettings p;
  EXPECT_EQ(p.PageNumSep, "/");
  EXPECT_EQ(p.DateFormat, "dd/mm/yyyy");
  EXPECT_EQ(p.FitToPage, TFitToPage::fpNever);
  EXPECT_EQ(p.Orientation, TPrinterOrientation::poPortrait);

  const THTMLSettings h;
  EXPECT_EQ(h.BorderSize, 1);
  EXPECT_EQ(h.Width, 100);
  EXPECT_TRUE(h.SaveColor && h.SaveFonts);

  const TCellNode node;
  EXPECT_EQ(node.Color, 0xC0C0C0u);
  EXPECT_EQ(node.GetNodeType(), TNodeType::cnFlat);
  const TColumnSize cs;
  EXPECT_EQ(cs.Location, TColumnSizeLocation::clRegistry);
  EXPECT_FALSE(cs.Save || cs.GetStretch());
}

TEST(GridSettings, NodeTypeRepaintsOnChangeAndStretchActsAtOnce) {
  TCellNode node;
  int repaints = 0;
  node.OnRepaint = [&] { ++repaints; };
  node.SetNodeType(TNodeType::cnFlat);
  EXPECT_EQ(repaints, 0);
  node.SetNodeType(TNodeType::cn3D);
  EXPECT_EQ(repaints, 1);
  TColumnSize cs;
  int stretches = 0;
  cs.OnStretch = [&] { ++stretches; };
  cs.SetStretch(true);
  EXPECT_EQ(stretches, 1);
  EXPECT_TRUE(cs.GetStretch());
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

constexpr std::uint32_t kNone = 0x1FFFFFFF;

TEST(CellColour, BandsThenActiveFontThenGraphicThenEvent) {
  TBands bands;
  bands.Active = true;
  bands.PrimaryColor = 1;
  bands.SecondaryColor = 2;
  bands.SecondaryLength = 2;
  TCellColorContext base;
  base.ColCount = 4;
  base.RowCount = 10;
  base.FixedCols = base.FixedRows = 1;
  base.FixedFooters = 1;
  base.CurRow = 3;
  struct Case {
    int col, row;
    bool active;
    std::uint32_t graphic;
    bool event;
    std::uint32_t brush;
    bool font;
  } cases[] = {
      {1, 1, false, kNone, false, 1, false},  // first data row: primary
      {1, 2, false, kNone, false, 2, false},  {1, 3, false, kNone, false, 2, false},
      {1, 4, false, kNone, false, 1, false},  {1, 9, false, kNone, false, 0, false},  // footer
      {0, 3, false, kNone, false, 0, false},  // fixed column
      {0, 3, true, kNone, false, 0, true},    {1, 2, false, 7, false, 7, false},
      {1, 2, false, 7, true, 9, false},
  };
  for (const Case& c : cases) {
    TCellColorContext ctx = base;
    ctx.Col = c.col;
    ctx.Row = c.row;
    ctx.ActiveCellShow = c.active;
    ctx.GraphicColor = c.graphic;
    std::uint32_t seen = 0;
    std::function<void(TCellLook&)> event;
    if (c.event) event = [&](TCellLook& l) {
      seen = l.Brush;
      l.Brush = 9;
    };
    const TCellLook look = GetCellColor(bands, ctx, TCellLook{}, event);
    EXPECT_EQ(look.Brush, c.brush) << c.col << "," << c.row;
    EXPECT_EQ(look.ActiveCellFont, c.font) << c.col << "," << c.row;
    if (c.event) {
      EXPECT_EQ(seen, c.graphic);
    }
  }
}

}  // namespace
}  // namespace qx::grid
