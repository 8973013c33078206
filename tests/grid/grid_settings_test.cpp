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
