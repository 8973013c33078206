// Measuring and drawing the items of the owner-drawn menus, seen through a
// painter that records the calls (fixed text figures: 6 pixels a character,
// 13-pixel lines of an 11-pixel font; check marks 13 x 13).
#include <gtest/gtest.h>

#include "platform/ui/list_view.h"
#include "skin/owner_drawn_menus.h"
#include "tests/doubles/recording_menu_painter.h"

namespace {

using namespace qx;
using namespace qx::skin;
using Calls = std::vector<std::string>;

class MenuDrawing : public ::testing::Test {
 protected:
  void SetUp() override { SetMenuCheckSize(13, 13); }
  TMenuItemSize Measure(TMenuItem* item) { return MeasureMenuItem(menu.Data(), *item, painter); }
  Calls Draw(TMenuItem* item, TRect r, bool selected = false) {
    painter.Calls.clear();
    DrawMenuItem(menu.Data(), *item, painter, TRect{0, 0, 200, 200}, r, selected);
    return painter.Calls;
  }
  ToxPopupMenu menu;
  RecordingMenuPainter painter;
};

TEST_F(MenuDrawing, MeasuredSizes) {
  TMenuItem* open = menu.Items()->Add("&Open");
  TMenuItem* sep = menu.Items()->AddSeparator();
  TMenuItem* save = menu.Items()->Add("Save", {}, "Ctrl+S");
  // With the multi-line option the bars split the text and the widest line counts: 4 characters,
  // 24 pixels, and 2 x 13 + 4 = 30 high. Without it the 10 characters stay on one line, 60 wide.
  TMenuItem* two = menu.Items()->Add("Open||File");
  struct Case {
    const char* what;
    std::function<void()> set;
    TMenuItem* item;
    TMenuItemSize size;
  };
  // The check width of 13 is taken off each item's width; a checked sibling adds its column of 13,
  // and the two cancel out. A banner is 17 thick: a vertical one widens the first and later items
  // alike, a horizontal one adds height to the first item alone.
  const Case cases[] = {
      // "Open" is 24 wide: 24 + 4 - check 13 + 2 x 11.
      {"Win95 item", [] {}, open, {37, 17}},
      {"separator", [] {}, sep, {13, 8}},
      // "Save Ctrl+S": the short cut after a tab.
      {"short cut", [] {}, save, {66 + 4 - 13 + 22, 17}},
      {"two lines", [] {}, two, {37, 30}},
      {"one line without the multi-line option", [&] { menu.SetOptions(0); }, two, {60 + 4 - 13 + 22, 17}},
      {"Win97 without images", [&] { menu.SetStyle(oxmWin97); }, open, {24 + 4 + 17 + 22 - 13, 17}},
      {"a checked sibling keeps the check column", [&] { save->SetChecked(true); }, open, {24 + 4 + 22, 17}},
      {"vertical banner",
       [&] {
         menu.SetOptions(oxmBanner | oxmMultiLine);
         menu.Banner().SetVertical(true);
       },
       open,
       {37 + 17, 17}},
      {"vertical banner, later item",
       [&] {
         menu.SetOptions(oxmBanner | oxmMultiLine);
         menu.Banner().SetVertical(true);
       },
       save,
       {79 + 17, 17}},
      {"horizontal banner, first item", [&] { menu.SetOptions(oxmBanner); }, open, {37, 17 + 17}},
      {"horizontal banner, later item", [&] { menu.SetOptions(oxmBanner); }, save, {79, 17}},
      {"disabled banner",
       [&] {
         menu.SetOptions(oxmBanner);
         menu.Banner().SetEnabled(false);
       },
       open,
       {37, 17}},
  };
  for (const Case& c : cases) {
    // Every setting that a case changes goes back to its start value first, so the results do not
    // depend on the order of the table.
    menu.SetOptions(oxmMultiLine);
    menu.SetStyle(oxmWin95);
    menu.Banner().SetVertical(false);
    menu.Banner().SetEnabled(true);
    save->SetChecked(false);
    c.set();
    EXPECT_EQ(Measure(c.item), c.size) << c.what;
  }
}

TEST_F(MenuDrawing, SeparatorFirstUnderABanner) {
  TMenuItem* sep = menu.Items()->AddSeparator();
  menu.Items()->Add("Open");
  menu.SetOptions(oxmBanner);
  // The height of a horizontal banner goes to whatever item comes first, even a separator: 8 + 17
  // = 25.
  EXPECT_EQ(Measure(sep), (TMenuItemSize{13, 8 + 17}));
}

TEST_F(MenuDrawing, ImagesMakeAGlyphColumn) {
  TImageList images;
  images.Width = images.Height = 32;
  menu.SetImageList(&images);
  TMenuItem* open = menu.Items()->Add("Open");
  // The list alone makes the column, though this item has no picture set. The width is 69, and the
  // height follows the picture, 32 + 4 = 36, instead of the text's 17.
  EXPECT_EQ(Measure(open), (TMenuItemSize{32 + 24 + 4 - 13 + 22, 36}));
  // Taken off so that the next column can come from the sibling's bitmap alone.
  menu.SetImageList(nullptr);
  // A sibling with a picture of its own does the same at 16 x 16.
  menu.Items()->Add("Save")->Bitmap = QImage(16, 16, QImage::Format_RGB32);
  EXPECT_EQ(Measure(open), (TMenuItemSize{16 + 24 + 4 - 13 + 22, 20}));
}

TEST_F(MenuDrawing, SelectionLooks) {
  TMenuItem* open = menu.Items()->Add("Open");
  const TRect r{0, 0, 100, 17};
  // The whole call list is compared, so the order counts too: the fill has to come before the text
  // or it would cover it.
  EXPECT_EQ(Draw(open, r), (Calls{"fill 0,0,100,17 menu", "text 4,2 'Open' normal menutext"}));
  EXPECT_EQ(Draw(open, r, true), (Calls{"fill 0,0,100,17 highlight", "text 4,2 'Open' normal highlighttext"}));
  // Raised and inset differ by swapping the two edge colours. Both keep the menu colour and the
  // normal text colour, unlike the default look, which fills with the highlight.
  menu.SetSelectionStyle(oxmRaisedSel);
  EXPECT_EQ(Draw(open, r, true), (Calls{"fill 0,0,100,17 menu", "frame3d 0,0,100,17 btnhighlight -1 shadow",
                                        "text 4,2 'Open' normal menutext"}));
  menu.SetSelectionStyle(oxmInsetSel);
  EXPECT_EQ(Draw(open, r, true), (Calls{"fill 0,0,100,17 menu", "frame3d 0,0,100,17 shadow -1 btnhighlight",
                                        "text 4,2 'Open' normal menutext"}));
  menu.SetSelectionStyle(oxmNoSel);
  EXPECT_EQ(Draw(open, r, true), (Calls{"fill 0,0,100,17 menu", "text 4,2 'Open' normal menutext"}));
}

TEST_F(MenuDrawing, GrayedItemsAndTextEffects) {
  TMenuItem* open = menu.Items()->Add("Open");
  open->SetEnabled(false);
  const TRect r{0, 0, 100, 17};
  EXPECT_EQ(painter.Only("text").size(), 0u);
  Draw(open, r);
  EXPECT_EQ(painter.Only("text"), Calls{"text 4,2 'Open' disabled menutext"});
  // Selection replaces the disabled effect with flat text in the highlight colour.
  Draw(open, r, true);
  EXPECT_EQ(painter.Only("text"), Calls{"text 4,2 'Open' flat highlighttext"});
  open->SetEnabled(true);
  menu.SetFont3D(ox3Shadow);
  Draw(open, r);
  EXPECT_EQ(painter.Only("text"), Calls{"text 4,2 'Open' shadow menutext"});
}

TEST_F(MenuDrawing, SeparatorLines) {
  menu.Items()->Add("Open");
  TMenuItem* sep = menu.Items()->AddSeparator();
  // The item spans 17 to 25, so its middle is 21: the dark line lies just above it and the light
  // one on it, which gives a groove.
  EXPECT_EQ(Draw(sep, TRect{0, 17, 100, 25}), (Calls{"line 0,20 100,20 shadow", "line 0,21 100,21 btnhighlight"}));
}

TEST_F(MenuDrawing, ShortCutRightAlignedOnlyBelowTheBar) {
  TMenuItem* save = menu.Items()->Add("Save", {}, "Ctrl+S");
  Draw(save, TRect{0, 0, 120, 17});
  // 120 - width 36 - 4 - check width 13.
  EXPECT_EQ(painter.Only("text"), (Calls{"text 4,2 'Save' normal menutext", "text 67,2 'Ctrl+S' normal menutext"}));

  // An item directly on the bar shows no short cut, so its caption alone is measured. One level
  // down the two are joined by a tab, which counts as one character in the width.
  ToxMenu bar;
  TMenuItem* top = bar.Items()->Add("File", {}, "F2");
  TMenuItem* sub = top->Add("Exit", {}, "Alt+X");
  EXPECT_FALSE(ShortCutShows(*top));
  EXPECT_TRUE(ShortCutShows(*sub));
  EXPECT_EQ(MeasuredText(bar.Data(), *top), "File");
  EXPECT_EQ(MeasuredText(bar.Data(), *sub), "Exit\tAlt+X");
}

TEST_F(MenuDrawing, CheckColumnAndDefaultItem) {
  TMenuItem* a = menu.Items()->Add("Alpha");
  TMenuItem* b = menu.Items()->Add("Beta");
  b->SetRadioItem(true);
  b->SetChecked(true);
  b->SetDefault(true);
  // One checked item opens the column for its siblings as well: both texts start at 13 + 4 = 17.
  // The mark is centred in the 17-pixel row, (17 - 13) / 2 = 2 below its top, hence 19 here.
  Draw(b, TRect{0, 17, 100, 34});
  EXPECT_EQ(painter.Only("bullet"), Calls{"bullet 0,19 menutext"});
  EXPECT_EQ(painter.Only("text"), Calls{"text 17,19 'Beta' normal menutext bold"});
  Draw(a, TRect{0, 0, 100, 17});
  EXPECT_TRUE(painter.Only("check").empty());  // not checked: the column stays empty
  EXPECT_EQ(painter.Only("text"), Calls{"text 17,2 'Alpha' normal menutext"});
  // A disabled check mark: a highlight copy one pixel down and right, then
  // the mark in the shadow colour.
  a->SetChecked(true);
  a->SetEnabled(false);
  Draw(a, TRect{0, 0, 100, 17});
  EXPECT_EQ(painter.Only("check"), (Calls{"check 1,3 btnhighlight", "check 0,2 shadow"}));
}

TEST_F(MenuDrawing, Win97GlyphBoxes) {
  menu.SetStyle(oxmWin97);
  TMenuItem* item = menu.Items()->Add("Open");
  const TRect r{0, 0, 100, 17};
  // The box is a line high and wide plus 4: 17 x 17; the mark is centred.
  item->SetChecked(true);
  // The row's fill starts at 18, one pixel past the box, and the text 4 further on at 22. A
  // selection therefore stops beside the box, which keeps the menu colour and loses just its
  // dither.
  EXPECT_EQ(Draw(item, r),
            (Calls{"fill 18,0,100,17 menu", "text 22,2 'Open' normal menutext", "fill 0,0,17,17 menu",
                   "frame3d 0,0,17,17 shadow 1 btnhighlight", "dither 1,1,16,16", "check 3,3 menutext"}));
  EXPECT_EQ(Draw(item, r, true),
            (Calls{"fill 18,0,100,17 highlight", "text 22,2 'Open' normal highlighttext", "fill 0,0,17,17 menu",
                   "frame3d 0,0,17,17 shadow 1 btnhighlight", "check 3,3 menutext"}));
  item->SetChecked(false);
  // With no mark there is no box and the fill covers the whole row, but the text stays at 22, in
  // line with checked items.
  EXPECT_EQ(Draw(item, r), (Calls{"fill 0,0,100,17 menu", "text 22,2 'Open' normal menutext"}));

  // With a picture the box is 20 x 20 and the picture is 16 x 16.
  item->Bitmap = QImage(16, 16, QImage::Format_RGB32);
  const TRect g{0, 0, 100, 24};
  Draw(item, g, true);
  // A selected picture gets a raised edge, light colour first. Unselected, the same box is framed
  // in the menu colour, so no edge stands out.
  EXPECT_EQ(painter.Only("frame3d"), Calls{"frame3d 0,0,20,20 btnhighlight 1 shadow"});
  EXPECT_EQ(painter.Only("stretch"), Calls{"stretch 2,2,18,18"});
  Draw(item, g);
  EXPECT_EQ(painter.Only("frame"), Calls{"frame 0,0,20,20 menu"});
  EXPECT_EQ(painter.Only("stretch"), Calls{"stretch 2,2,18,18"});
  item->SetChecked(true);
  Draw(item, g);
  EXPECT_EQ(painter.Only("frame3d"), Calls{"frame3d 0,0,20,20 shadow 1 btnhighlight"});
  EXPECT_EQ(painter.Only("dither"), Calls{"dither 1,1,19,19"});
  // Checking sinks the edge and moves the picture one pixel down and right, from 2 to 3, like a
  // pushed button. Selecting it keeps the shift and drops the dither.
  EXPECT_EQ(painter.Only("stretch"), Calls{"stretch 3,3,19,19"});
  Draw(item, g, true);
  EXPECT_EQ(painter.Only("dither"), Calls{});
  EXPECT_EQ(painter.Only("stretch"), Calls{"stretch 3,3,19,19"});
  // A disabled picture is embossed.
  item->SetChecked(false);
  item->SetEnabled(false);
  Draw(item, g);
  EXPECT_EQ(painter.Only("embossed"), Calls{"embossed 2,2"});
}

TEST_F(MenuDrawing, Win95DisabledSelectedGlyphShowsOnlyItsShadowEdge) {
  TMenuItem* item = menu.Items()->Add("Open");
  item->Bitmap = QImage(16, 16, QImage::Format_RGB32);
  item->Bitmap.fill(Qt::black);
  item->SetEnabled(false);
  Draw(item, TRect{0, 0, 100, 24}, true);
  // Both disabled looks start at the same point, 1,2; the selection changes the effect, not the
  // place.
  EXPECT_EQ(painter.Only("shadow-edge"), Calls{"shadow-edge 1,2"});
  Draw(item, TRect{0, 0, 100, 24});
  EXPECT_EQ(painter.Only("embossed"), Calls{"embossed 1,2"});
}

TEST_F(MenuDrawing, GlyphsByTagFromTheImageList) {
  TImageList images;
  QPixmap pm(16, 16);
  pm.fill(Qt::red);
  images.Add(QIcon(pm));
  images.Add(QIcon(pm));
  menu.SetImageList(&images);
  menu.SetOptions(oxmUseTagAsImageIndex);
  TMenuItem* item = menu.Items()->Add("Open");
  // Tag 1 is inside the list of two and ImageIndex 7 is not, so a glyph here can come from the tag
  // alone.
  item->Tag = 1;
  item->ImageIndex = 7;
  EXPECT_TRUE(ItemHasGlyph(menu.Data(), *item));
  Draw(item, TRect{0, 0, 100, 24});
  EXPECT_EQ(painter.Only("picture"), Calls{"picture 1,2 16x16"});
  item->Tag = 2;  // beyond the list
  EXPECT_FALSE(ItemHasGlyph(menu.Data(), *item));
  menu.SetOptions(0);
  // Without the option the tag, still 2, is ignored and index 0 supplies the glyph.
  item->ImageIndex = 0;
  EXPECT_TRUE(ItemHasGlyph(menu.Data(), *item));
}

TEST_F(MenuDrawing, BannerMovesTheItemsThatTouchIt) {
  TMenuItem* open = menu.Items()->Add("Open");
  menu.SetOptions(oxmBanner);
  menu.Banner().SetVertical(true);
  // The item's left edge moves from 0 to 17, past the banner, and its text to 17 + 4 = 21.
  Draw(open, TRect{0, 0, 100, 17});
  EXPECT_EQ(painter.Calls[0], "fill 17,0,100,17 menu");
  EXPECT_EQ(painter.Only("text"), Calls{"text 21,2 'Open' normal menutext"});
  menu.Banner().SetVertical(false);
  // This rectangle holds banner and item together, 17 + 17 = 34, the height measured for a first
  // item. The item is drawn in the lower half, its text at 17 + 2 = 19.
  Draw(open, TRect{0, 0, 100, 34});
  EXPECT_EQ(painter.Calls[0], "fill 0,17,100,34 menu");
  EXPECT_EQ(painter.Only("text"), Calls{"text 4,19 'Open' normal menutext"});
}

TEST_F(MenuDrawing, BackgroundAndBannerArePaintedOncePerPopup) {
  menu.Items()->Add("Open");
  menu.SetOptions(oxmBanner | oxmBackground);
  menu.Background().SetStyle(oxmHorzGradient);
  menu.Data().SetCacheStale(false);  // opened
  const TRect extent{0, 0, 80, 60};
  // The counters are not tied to this menu, so the test works with differences from their values
  // here.
  const TMenuCachePaints before = MenuCachePaints();
  for (int paint = 0; paint < 3; ++paint) PaintMenuPopup(menu.Data(), *menu.Items(), painter, extent);
  EXPECT_EQ(MenuCachePaints().Background - before.Background, 1);
  EXPECT_EQ(MenuCachePaints().Banner - before.Banner, 1);
  // Built once, copied each time: three paints give three copies. PaintMenuPopup is called
  // directly, so the recorded calls add up instead of being cleared as in Draw.
  EXPECT_EQ(painter.Only("copy background").size(), 3u);
  EXPECT_EQ(painter.Only("copy banner"), Calls(3, "copy banner 0,0,80,17"));

  // A changed setting paints them again, once.
  menu.SetColor(clYellow);
  // Clearing the stale flag does not hide the change: the first paint after SetColor still
  // rebuilds both images and the second reuses them.
  menu.Data().SetCacheStale(false);
  for (int paint = 0; paint < 2; ++paint) PaintMenuPopup(menu.Data(), *menu.Items(), painter, extent);
  EXPECT_EQ(MenuCachePaints().Background - before.Background, 2);
  EXPECT_EQ(MenuCachePaints().Banner - before.Banner, 2);
  // And so does another size.
  PaintMenuPopup(menu.Data(), *menu.Items(), painter, TRect{0, 0, 90, 60});
  EXPECT_EQ(MenuCachePaints().Background - before.Background, 3);
}

TEST_F(MenuDrawing, BackgroundPixels) {
  ScopedClassicPalette palette;
  menu.Items()->Add("Open");
  menu.SetOptions(oxmBackground);
  menu.SetColor(clYellow);
  QImage image(40, 20, QImage::Format_RGB32);
  // Black first, so that a pixel the painter missed cannot pass for yellow.
  image.fill(Qt::black);
  TCanvas canvas(&image);
  TCanvasMenuPainter real(canvas);
  PaintMenuPopup(menu.Data(), *menu.Items(), real, TRect{0, 0, 40, 20});
  EXPECT_EQ(FromQColor(image.pixelColor(0, 0)), clYellow);
  // The last pixel of a 40 x 20 image, so the fill reaches the far corner.
  EXPECT_EQ(FromQColor(image.pixelColor(39, 19)), clYellow);
  // A vertical gradient from white at the top to the colour at the bottom.
  menu.Background().SetStyle(oxmVertGradient);
  PaintMenuPopup(menu.Data(), *menu.Items(), real, TRect{0, 0, 40, 20});
  // Yellow is full red and green with no blue, so the change from white shows in blue alone, 255
  // down to 0, while red stays at 255. The limits leave room for the steps, about 13 a row over 20
  // rows.
  EXPECT_GT(BlueOf(FromQColor(image.pixelColor(5, 0))), 230);
  EXPECT_LT(BlueOf(FromQColor(image.pixelColor(5, 19))), 40);
  EXPECT_EQ(RedOf(FromQColor(image.pixelColor(5, 19))), 255);
}

}  // namespace
