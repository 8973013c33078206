// The settings of the owner-drawn menus: what flows down the item tree
// through the Parent... flags and where it stops, which setters make the
// drawing caches stale, and where Popup opens a menu.
#include <gtest/gtest.h>

#include "skin/owner_drawn_menus.h"

namespace {

using namespace qx;
using namespace qx::skin;

// A popup menu with the chain A > B > C of ox items.
struct ItemChain {
  ToxPopupMenu menu;
  ToxMenuItem* a = new ToxMenuItem("A");
  ToxMenuItem* b = new ToxMenuItem("B");
  ToxMenuItem* c = new ToxMenuItem("C");
  // The chain is complete before a test changes a setting, so the change has to travel down to
  // existing items rather than be taken over on insertion.
  ItemChain() {
    menu.Items()->Insert(a);
    a->Insert(b);
    b->Insert(c);
  }
};

TEST(MenuInheritance, ColorReachesDescendantsAndStopsAtAnOverride) {
  ItemChain t;
  t.menu.SetColor(clYellow);
  EXPECT_EQ(t.a->SubMenuColor(), clYellow);
  EXPECT_EQ(t.b->SubMenuColor(), clYellow);
  EXPECT_EQ(t.c->SubMenuColor(), clYellow);

  // Setting a value on an item clears its Parent... flag, which shields the item and everything
  // below it from later changes higher up.
  t.b->SetSubMenuColor(clRed);
  EXPECT_FALSE(t.b->ParentSubMenuColor());
  EXPECT_EQ(t.c->SubMenuColor(), clRed);  // C's popup takes B's own

  t.menu.SetColor(clBlue);
  EXPECT_EQ(t.a->SubMenuColor(), clBlue);
  EXPECT_EQ(t.b->SubMenuColor(), clRed);
  EXPECT_EQ(t.c->SubMenuColor(), clRed);

  // Turning the flag back on takes the parent's present value at once and hands it on to C; the
  // item does not wait for the next change of the menu.
  t.b->SetParentSubMenuColor(true);
  EXPECT_EQ(t.b->SubMenuColor(), clBlue);
  EXPECT_EQ(t.c->SubMenuColor(), clBlue);
}

// An item has two values: Font3D for its own text and SubMenuFont3D for the popup it opens. A
// child's Font3D comes from its parent's SubMenuFont3D, not from the parent's Font3D, and each
// value has its own Parent... flag.
TEST(MenuInheritance, Font3DOfItemsAndOfTheirSubMenus) {
  ItemChain t;
  t.menu.SetFont3D(ox3Raised);
  EXPECT_EQ(t.a->Font3D(), ox3Raised);
  EXPECT_EQ(t.a->SubMenuFont3D(), ox3Raised);
  EXPECT_EQ(t.c->Font3D(), ox3Raised);

  // B and C draw with what their parent gives its sub-menu.
  t.a->SetSubMenuFont3D(ox3Inset);
  EXPECT_EQ(t.b->Font3D(), ox3Inset);
  EXPECT_EQ(t.c->Font3D(), ox3Inset);
  EXPECT_EQ(t.a->Font3D(), ox3Raised);

  t.a->SetFont3D(ox3Shadow);
  // Both of A's flags are off by now, so this change reaches neither A nor the items below it.
  t.menu.SetFont3D(ox3Ridged);
  EXPECT_EQ(t.a->Font3D(), ox3Shadow);  // its own
  EXPECT_EQ(t.a->SubMenuFont3D(), ox3Inset);
  EXPECT_EQ(t.b->Font3D(), ox3Inset);

  t.a->SetParentFont3D(true);
  EXPECT_EQ(t.a->Font3D(), ox3Ridged);
  EXPECT_EQ(t.a->SubMenuFont3D(), ox3Inset);  // still its own
  // Only now does the menu's ridged look pass A: its sub-menu value follows again, and B and C
  // inherit through it.
  t.a->SetParentSubMenuFont3D(true);
  EXPECT_EQ(t.a->SubMenuFont3D(), ox3Ridged);
  EXPECT_EQ(t.c->Font3D(), ox3Ridged);
}

TEST(MenuInheritance, BannerIsCopiedWholeAndAnEditMakesItTheItemsOwn) {
  ItemChain t;
  t.menu.Banner().SetColor(clBlue);
  EXPECT_EQ(t.a->SubMenuBanner().Color(), clBlue);
  EXPECT_EQ(t.c->SubMenuBanner().Color(), clBlue);

  // An edit through the accessor is enough to make the banner B's own, with no call on the flag.
  // The flag covers the whole banner, so the inherited blue is frozen along with the new width,
  // and the menu's later green stops at A.
  t.b->SubMenuBanner().SetWidth(30);
  EXPECT_FALSE(t.b->ParentSubMenuBanner());
  EXPECT_EQ(t.c->SubMenuBanner().Width(), 30);
  EXPECT_EQ(t.c->SubMenuBanner().Color(), clBlue);

  t.menu.Banner().SetColor(clGreen);
  EXPECT_EQ(t.a->SubMenuBanner().Color(), clGreen);
  EXPECT_EQ(t.b->SubMenuBanner().Color(), clBlue);
  EXPECT_EQ(t.c->SubMenuBanner().Color(), clBlue);

  // Following the parent again replaces every field: the width of 30 is lost and goes back to 17,
  // which the menu's banner never changed.
  t.b->SetParentSubMenuBanner(true);
  EXPECT_EQ(t.b->SubMenuBanner().Color(), clGreen);
  EXPECT_EQ(t.b->SubMenuBanner().Width(), 17);
  EXPECT_EQ(t.c->SubMenuBanner().Width(), 17);
  EXPECT_EQ(t.c->SubMenuBanner().Color(), clGreen);
}

// The reverse order of the other tests: the settings exist before the items do, so Insert itself
// has to hand them down, through A to B.
TEST(MenuInheritance, AnItemAddedLaterTakesEverything) {
  ToxPopupMenu menu;
  menu.SetColor(clAqua);
  menu.Banner().SetVertical(true);
  menu.Background().SetStyle(oxmVertGradient);
  auto* a = new ToxMenuItem("A");
  menu.Items()->Insert(a);
  auto* b = new ToxMenuItem("B");
  a->Insert(b);
  EXPECT_EQ(b->SubMenuColor(), clAqua);
  EXPECT_TRUE(b->SubMenuBanner().Vertical());
  EXPECT_EQ(b->SubMenuBackground().Style(), oxmVertGradient);
  // What draws B's popup is A's sub-menu setting; A's popup uses the menu's.
  EXPECT_EQ(PopupColor(menu.Data(), *a), clAqua);
  // Comparing addresses shows that for the root items PopupBanner returns the menu's own banner,
  // not a copy with equal values.
  EXPECT_EQ(&PopupBanner(menu.Data(), *menu.Items()), &menu.Banner());
}

TEST(MenuSettings, ChangesMakeTheCachesStale) {
  struct Case {
    const char* what;
    std::function<void(ToxPopupMenu&)> change;
    bool stale;
  };
  // The stale rows change the style, options, colour, font, banner look or background. Banner auto
  // size, menu caption and selection style leave the caches valid. The last row sets clMenu, the
  // default colour, so a setter given the value it already has must not mark anything.
  const Case cases[] = {
      {"colour", [](ToxPopupMenu& m) { m.SetColor(clYellow); }, true},
      {"options", [](ToxPopupMenu& m) { m.SetOptions(oxmBanner | oxmMultiLine); }, true},
      {"font",
       [](ToxPopupMenu& m) {
         TFont f;
         f.Name = "Arial";
         m.SetFont(f);
       },
       true},
      {"banner caption", [](ToxPopupMenu& m) { m.Banner().SetCaption("Start"); }, true},
      {"banner gradient", [](ToxPopupMenu& m) { m.Banner().SetGradient(clRed); }, true},
      {"background style", [](ToxPopupMenu& m) { m.Background().SetStyle(oxmHorzGradient); }, true},
      {"style", [](ToxPopupMenu& m) { m.SetStyle(oxmWin97); }, true},
      {"banner auto size", [](ToxPopupMenu& m) { m.Banner().SetAutoSize(false); }, false},
      {"menu caption", [](ToxPopupMenu& m) { m.SetCaption("xx"); }, false},
      {"selection style", [](ToxPopupMenu& m) { m.SetSelectionStyle(oxmRaisedSel); }, false},
      {"the same colour again", [](ToxPopupMenu& m) { m.SetColor(clMenu); }, false},
  };
  for (const Case& c : cases) {
    ToxPopupMenu m;
    // A new menu starts with stale caches, so without this reset the rows that expect true would
    // pass whatever the setter did.
    m.Data().SetCacheStale(false);
    c.change(m);
    EXPECT_EQ(m.Data().CacheStale(), c.stale) << c.what;
  }
}

// The flag is stored, but OnChange stays silent and the width stays 17, which fits the auto size
// row above that leaves the caches valid.
TEST(MenuSettings, BannerAutoSizeChangesNothing) {
  ToxBanner b;
  int changes = 0;
  b.OnChange = [&] { ++changes; };
  b.SetAutoSize(false);
  EXPECT_FALSE(b.AutoSize());
  EXPECT_EQ(b.Width(), 17);
  EXPECT_EQ(changes, 0);
}

TEST(MenuSettings, Defaults) {
  ToxPopupMenu m;
  EXPECT_EQ(m.Style(), oxmWin95);
  EXPECT_EQ(m.Options(), static_cast<ToxmOptions>(oxmMultiLine));
  EXPECT_EQ(m.Color(), clMenu);
  EXPECT_EQ(m.Banner().Font().Name, "Arial");
  EXPECT_EQ(m.Banner().Font().Color, clWhite);
  EXPECT_EQ(m.Banner().Color(), clGray);
  EXPECT_EQ(m.Banner().Gradient(), clWhite);
  EXPECT_TRUE(m.Banner().Enabled());
  // Stale from the start, so the first opening has to build the caches.
  EXPECT_TRUE(m.Data().CacheStale());
}

TEST(MenuSettings, NormalStyleLeavesDrawingToTheDefault) {
  ToxPopupMenu m;
  // Asked through the TMenu base, OwnerDraw answers by the style: it is true here although
  // SetOwnerDraw was never called, and only oxmNormal turns it off.
  TMenu& platform = m;
  EXPECT_TRUE(platform.OwnerDraw());
  m.SetStyle(oxmNormal);
  EXPECT_FALSE(platform.OwnerDraw());
  m.SetStyle(oxmWin97);
  EXPECT_TRUE(platform.OwnerDraw());
}

TEST(MenuSettings, ItemLinesShowTheCaptionsBreaks) {
  // A double bar in the caption separates lines. Lines counts from 0, and a change to one line is
  // written back into the caption with the bars kept.
  ToxMenuItem item("Open||File");
  EXPECT_EQ(item.Lines().Count(), 2);
  item.Lines().Put(1, "Save");
  EXPECT_EQ(item.Caption(), "Open||Save");
}

// A popup opens where it is asked to, also on a screen left of and above
// the first one.
TEST(PopupPoint, TakenAsGiven) {
  ToxPopupMenu m;
  m.Items()->Add("One");
  std::vector<QPoint> asked;
  // The replacement records the point instead of showing a window. It holds a reference to the
  // local vector, so the former shower must be put back before the test ends.
  const auto saved = SetPopupShower([&](QMenu*, QPoint at) { asked.push_back(at); });
  m.Popup(-100, -200);
  m.Popup(-100, 50);
  m.Popup(300, 40);
  SetPopupShower(saved);
  EXPECT_EQ(asked, (std::vector<QPoint>{{-100, -200}, {-100, 50}, {300, 40}}));
  // Popup brings the caches up to date itself, before or after calling the shower, since the
  // replacement does nothing but record.
  EXPECT_FALSE(m.Data().CacheStale());
}

}  // namespace
