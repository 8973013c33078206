// The grid's settings objects after creation and their two acting setters.
#include "grid/grid_settings.h"

#include <gtest/gtest.h>

namespace qx::grid {
namespace {

// The objects are const and read straight after construction, with no setter run first, so the
// values checked are the initial ones alone.
TEST(GridSettings, Defaults) {
  const TNavigation n;
  EXPECT_TRUE(n.AllowClipboardRowGrow);
  EXPECT_TRUE(n.AllowClipboardColGrow);
  EXPECT_TRUE(n.CopyHTMLTagsToClipboard);
  // Flags that start off are gathered in one array, so a new flag of this kind is checked only
  // once it is added here. A failure in the loop shows the bool, not which flag it came from.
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
  // cnFlat is already the type, so this call changes nothing and must stay silent; the next one is
  // a real change and gives the single repaint.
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

// As GraphicColor this value stands for no graphic colour: cases that pass it keep the band's
// brush, while 7 replaces it.
constexpr std::uint32_t kNone = 0x1FFFFFFF;

TEST(CellColour, BandsThenActiveFontThenGraphicThenEvent) {
  TBands bands;
  bands.Active = true;
  bands.PrimaryColor = 1;
  bands.SecondaryColor = 2;
  // PrimaryLength stays at its initial 1, so the bands repeat every three rows: row 1 primary,
  // rows 2 and 3 secondary, row 4 primary again.
  bands.SecondaryLength = 2;
  TCellColorContext base;
  base.ColCount = 4;
  base.RowCount = 10;
  base.FixedCols = base.FixedRows = 1;
  // Of the ten rows, row 0 is fixed and row 9 is the footer, so bands colour rows 1 to 8 and the
  // footer keeps the brush 0 it came in with.
  base.FixedFooters = 1;
  // The active font is expected in this row once ActiveCellShow is on, even in the fixed column,
  // where the brush still stays 0.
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
      // The event runs last: it sees the brush the graphic colour left, 7, and its own 9 is what
      // the caller gets back.
      seen = l.Brush;
      l.Brush = 9;
    };
    const TCellLook look = GetCellColor(bands, ctx, TCellLook{}, event);
    EXPECT_EQ(look.Brush, c.brush) << c.col << "," << c.row;
    EXPECT_EQ(look.ActiveCellFont, c.font) << c.col << "," << c.row;
    if (c.event) {
      // This comparison needs an event case to have a graphic colour too; with kNone the event
      // would see the band's brush instead.
      EXPECT_EQ(seen, c.graphic);
    }
  }
}

TEST(GridSettings, GlyphsAndTheBackgroundKeepCopies) {
  TBitmap b{2, 1, {0x0000FF, 0x00FF00}};
  TCellNode node;
  EXPECT_TRUE(node.ExpandGlyph().Empty() && node.ContractGlyph().Empty());
  node.SetExpandGlyph(b);
  TBackGround bg;
  bg.SetBitmap(b);
  b.Pixels[0] = 0;  // the caller's bitmap changes; the settings keep theirs
  EXPECT_EQ(node.ExpandGlyph().Pixels[0], 0x0000FFu);
  EXPECT_EQ(bg.Bitmap().Pixels[0], 0x0000FFu);
  EXPECT_TRUE(node.ContractGlyph().Empty());
}

TEST(GridSettings, BackgroundSettersRepaintAlways) {
  TBackGround bg;
  EXPECT_EQ(bg.Display(), TBackGroundDisplay::bdTile);
  EXPECT_EQ(bg.Cells(), TBackGroundCells::bcNormal);
  EXPECT_EQ(bg.Top(), 0);
  int repaints = 0;
  bg.OnRepaint = [&] { ++repaints; };
  bg.SetTop(5);
  bg.SetLeft(7);
  bg.SetDisplay(TBackGroundDisplay::bdFixed);
  bg.SetCells(TBackGroundCells::bcFixed);
  bg.SetBitmap(TBitmap{1, 1, {0}});
  bg.SetTop(5);  // the same value repaints too
  // Five different setters and the second SetTop make six.
  EXPECT_EQ(repaints, 6);
  EXPECT_EQ(bg.Left(), 7);
  EXPECT_EQ(bg.Display(), TBackGroundDisplay::bdFixed);
}

TEST(GridSettings, BandsRepaintOnlyWhileActiveButActiveAlways) {
  TBands bands;
  int repaints = 0;
  bands.OnRepaint = [&] { ++repaints; };
  bands.SetPrimaryColor(1);
  bands.SetPrimaryLength(2);
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(bands.PrimaryColor, 1u);
  EXPECT_EQ(bands.TotalLength(), 3);
  // The bands are inactive already, yet SetActive repaints without comparing old and new.
  bands.SetActive(false);
  EXPECT_EQ(repaints, 1);
  bands.SetActive(true);
  bands.SetSecondaryColor(2);
  bands.SetSecondaryLength(1);
  // One repaint from before, then one each for SetActive(true), the secondary colour and the
  // secondary length.
  EXPECT_EQ(repaints, 4);

  // Lengths 2 and 1 with one fixed row: rows 1, 2 primary, 3 secondary, 4, 5 primary.
  TCellColorContext c;
  c.ColCount = 3;
  c.RowCount = 8;
  c.FixedRows = 1;
  c.Col = 1;
  for (int row = 1; row <= 5; ++row) {
    c.Row = row;
    EXPECT_EQ(GetCellColor(bands, c, TCellLook{}, nullptr).Brush, row == 3 ? 2u : 1u) << row;
  }
}

}  // namespace
}  // namespace qx::grid
