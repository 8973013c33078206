// The owner-drawn menus on real windows: a form's main menu opened from its
// bar and driven by keys and the mouse, the items' sizes and looks as shown,
// hints, F1, the shared form subclass, the Window list of a main window, a
// skinned button's drop-down, banners beside columns, and items that
// measure and draw themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <vector>

#include "platform/ui/form.h"
#include "skin/button_menu_list.h"
#include "skin/graphic_button.h"
#include "skin/owner_drawn_menus.h"
#include "tests/common/widget_clicks.h"

namespace {

using namespace qx;
using namespace qx::skin;
using qx::testing::ClickAt;
using qx::testing::ClickOn;

// Opens the popup of a bar item with a click on the bar.
TMenuWindow* OpenFromBar(TMainMenu* menu, TMenuItem* item) {
  QMenuBar* bar = menu->Bar();
  ClickAt(bar, bar->actionGeometry(item->Action()).center());
  auto* popup = dynamic_cast<TMenuWindow*>(item->SubMenu());
  EXPECT_TRUE(popup && popup->isVisible());
  return popup;
}

QPoint CentreOf(QMenu* popup, TMenuItem* item) { return popup->actionGeometry(item->Action()).center(); }

// A form whose "Setup" menu has items for the typed-character rules.
struct SetupForm {
  ScopedClassicPalette palette;
  TForm form;
  ToxMenu* menu = new ToxMenu(&form);
  TMenuItem* setup;
  TMenuItem *options, *order, *project, *exit, *locked, *lines;
  std::vector<std::string> ran;
  SetupForm() {
    menu->SetStyle(oxmWin97);
    menu->SetOptions(oxmMultiLine | oxmUseTagAsImageIndex);
    setup = menu->Items()->Add("Setup");
    options = Add("&Options");
    order = Add("&Order");
    project = Add("&Project Manager");
    setup->AddSeparator();
    locked = Add("&Lock");
    locked->SetEnabled(false);
    lines = Add("Lines||Styles");
    exit = Add("E&xit", "Ctrl+Q");
    form.SetMenu(menu);
    form.SetBounds(50, 50, 400, 300);
    form.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  ~SetupForm() {
    if (setup->SubMenu()->isVisible()) setup->SubMenu()->hide();
  }
  TMenuItem* Add(const std::string& caption, const std::string& shortCut = {}) {
    TMenuItem* item = setup->Add(
        caption, [this, caption] { ran.push_back(caption); }, shortCut);
    item->SetHint("About " + caption);
    return item;
  }
};

TEST(OwnerDrawnMainMenu, PopupIsDrawnHereWithTheMeasuredSizes) {
  SetupForm t;
  TMenuWindow* popup = OpenFromBar(t.menu, t.setup);
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->OwnerDrawn());
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas canvas(&scratch);
  TCanvasMenuPainter painter(canvas);
  int widest = 0;
  for (TMenuItem* item : t.setup->VisibleItems()) {
    const TMenuItemSize size = MeasureMenuItem(t.menu->Data(), *item, painter);
    EXPECT_EQ(popup->actionGeometry(item->Action()).height(), size.Height) << item->Caption();
    widest = std::max(widest, size.Width);
  }
  // The window system adds its check-mark column to the widest item.
  EXPECT_EQ(popup->actionGeometry(t.options->Action()).width(), widest + MenuCheckWidth() - 1);
  EXPECT_EQ(popup->actionGeometry(t.options->Action()).topLeft(),
            QPoint(TMenuWindow::kFrameWidth, TMenuWindow::kFrameWidth));
  // The two lines of "Lines||Styles" make a taller item.
  EXPECT_GT(popup->actionGeometry(t.lines->Action()).height(), popup->actionGeometry(t.order->Action()).height());
  // Opening made the caches current.
  EXPECT_FALSE(t.menu->Data().CacheStale());
}

TEST(OwnerDrawnMainMenu, SelectedItemShowsTheHighlight) {
  SetupForm t;
  TMenuWindow* popup = OpenFromBar(t.menu, t.setup);
  ASSERT_TRUE(popup);
  QTest::keyClick(popup, Qt::Key_Down);
  ASSERT_EQ(popup->activeAction(), t.options->Action());
  const QImage shot = popup->grab().toImage();
  const QRect r = popup->actionGeometry(t.options->Action());
  EXPECT_EQ(FromQColor(shot.pixelColor(r.right() - 2, r.center().y())), ColorToRGB(clHighlight));
  const QRect other = popup->actionGeometry(t.order->Action());
  EXPECT_EQ(FromQColor(shot.pixelColor(other.right() - 2, other.center().y())), ColorToRGB(clMenu));
}

// The columns of an item's band that hold ink (a colour other than the
// menu's), from its left edge to its right edge.
std::vector<bool> InkColumns(const QImage& shot, const QRect& item) {
  std::vector<bool> ink(static_cast<std::size_t>(item.width()), false);
  for (int x = 0; x < item.width(); ++x)
    for (int y = item.top(); y <= item.bottom(); ++y)
      if (FromQColor(shot.pixelColor(item.left() + x, y)) != ColorToRGB(clMenu)) ink[static_cast<std::size_t>(x)] = true;
  return ink;
}

// A short cut stands apart from its caption, right-aligned; an item that
// opens a sub-menu shows the arrow at its right end, a command shows none.
TEST(OwnerDrawnMainMenu, ShortCutsStandApartAndSubMenusShowAnArrow) {
  SetupForm t;
  TMenuItem* more = t.Add("More");
  more->Add("Inner");
  TMenuWindow* popup = OpenFromBar(t.menu, t.setup);
  ASSERT_TRUE(popup);
  const QImage shot = popup->grab().toImage();

  // "E&xit" with "Ctrl+Q": ink, a blank stretch of at least a few letters'
  // width, then the short cut's ink.
  const std::vector<bool> exit = InkColumns(shot, popup->actionGeometry(t.exit->Action()));
  const auto first = std::find(exit.begin(), exit.end(), true);
  const auto last = std::find(exit.rbegin(), exit.rend(), true).base();
  ASSERT_TRUE(first != exit.end());
  int widestGap = 0, gap = 0;
  for (auto it = first; it != last; ++it) {
    gap = *it ? 0 : gap + 1;
    widestGap = std::max(widestGap, gap);
  }
  EXPECT_GE(widestGap, 12);

  // The arrow: ink in the right end of "More", none there in "&Order".
  const int column = 13;
  auto rightEndInk = [&](TMenuItem* item) {
    const std::vector<bool> ink = InkColumns(shot, popup->actionGeometry(item->Action()));
    return std::count(ink.end() - column, ink.end(), true);
  };
  EXPECT_GE(rightEndInk(more), 3);
  EXPECT_EQ(rightEndInk(t.order), 0);
  EXPECT_EQ(rightEndInk(t.exit), 0);
}

TEST(OwnerDrawnMainMenu, TypedCharactersFollowTheMenuRules) {
  SetupForm t;
  TMenuWindow* popup = OpenFromBar(t.menu, t.setup);
  ASSERT_TRUE(popup);
  // Two enabled accelerators "o": the first, then the last after it, then
  // the first again.
  QTest::keyClick(popup, 'o');
  EXPECT_EQ(popup->activeAction(), t.options->Action());
  QTest::keyClick(popup, 'o');
  EXPECT_EQ(popup->activeAction(), t.order->Action());
  QTest::keyClick(popup, 'o');
  EXPECT_EQ(popup->activeAction(), t.options->Action());
  EXPECT_TRUE(t.ran.empty());
  // No accelerator "z", no first letter: nothing happens.
  QTest::keyClick(popup, 'z');
  EXPECT_TRUE(popup->isVisible());
  // A single enabled accelerator runs its item and closes the menu.
  QTest::keyClick(popup, 'x');
  EXPECT_EQ(t.ran, std::vector<std::string>{"E&xit"});
  EXPECT_FALSE(popup->isVisible());
}

TEST(OwnerDrawnMainMenu, DisabledMatchesCloseAndFirstLettersCount) {
  SetupForm t;
  TMenuWindow* popup = OpenFromBar(t.menu, t.setup);
  ASSERT_TRUE(popup);
  QTest::keyClick(popup, 'l');  // "&Lock" is disabled
  EXPECT_FALSE(popup->isVisible());
  EXPECT_TRUE(t.ran.empty());
  popup = OpenFromBar(t.menu, t.setup);
  ASSERT_TRUE(popup);
  // Upper case finds the single accelerator "p" and runs its item.
  QTest::keyClick(popup, 'P');
  EXPECT_EQ(t.ran, std::vector<std::string>{"&Project Manager"});
}

TEST(OwnerDrawnMainMenu, FirstLetterWithoutAccelerators) {
  ScopedClassicPalette palette;
  TForm form;
  auto* menu = new ToxMenu(&form);
  TMenuItem* view = menu->Items()->Add("View");
  int ran = 0;
  view->Add("Solve");
  view->Add("Setup");
  view->Add("Tile", [&] { ++ran; });
  form.SetMenu(menu);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TMenuWindow* popup = OpenFromBar(menu, view);
  ASSERT_TRUE(popup);
  QTest::keyClick(popup, 's');
  EXPECT_EQ(popup->activeAction(), view->Item(0)->Action());
  QTest::keyClick(popup, 's');
  EXPECT_EQ(popup->activeAction(), view->Item(1)->Action());
  QTest::keyClick(popup, 't');
  EXPECT_EQ(ran, 1);
}

// A first letter shared by an item with a sub-menu and a later item: the
// first press highlights the sub-menu's item without opening its sub-menu,
// the second reaches the later item.
TEST(OwnerDrawnMainMenu, AFirstLetterOnASubMenuItemHighlightsWithoutOpening) {
  ScopedClassicPalette palette;
  TForm form;
  auto* menu = new ToxMenu(&form);
  TMenuItem* views = menu->Items()->Add("Views");
  TMenuItem* single = views->Add("Single Views");
  single->Add("Add Existing");
  int solved = 0;
  views->Add("Multi-View Screen")->Add("Add Existing View");
  views->Add("Solve", [&] { ++solved; });
  views->Add("Tile");
  form.SetMenu(menu);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TMenuWindow* popup = OpenFromBar(menu, views);
  ASSERT_TRUE(popup);
  QTest::keyClick(popup, 's');
  EXPECT_EQ(popup->activeAction(), single->Action());
  EXPECT_FALSE(single->SubMenu() && single->SubMenu()->isVisible()) << "the sub-menu opened";
  EXPECT_EQ(QApplication::activePopupWidget(), popup);
  QTest::keyClick(popup, 's');
  EXPECT_EQ(popup->activeAction(), views->Item(2)->Action());
  EXPECT_EQ(solved, 0);
  // And round again to the first.
  QTest::keyClick(popup, 's');
  EXPECT_EQ(popup->activeAction(), single->Action());
  EXPECT_FALSE(single->SubMenu() && single->SubMenu()->isVisible());
  // Return then opens the highlighted item's sub-menu as usual.
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_TRUE(single->SubMenu() && single->SubMenu()->isVisible());
  EXPECT_EQ(solved, 0);
}

TEST(OwnerDrawnMainMenu, HoverSetsTheApplicationHintUntilTheMenuCloses) {
  SetupForm t;
  TMenuWindow* popup = OpenFromBar(t.menu, t.setup);
  ASSERT_TRUE(popup);
  SetApplicationHint("");
  QTest::mouseMove(popup, CentreOf(popup, t.project));
  EXPECT_EQ(ApplicationHint(), "About &Project Manager");
  QTest::mouseMove(popup, CentreOf(popup, t.order));
  EXPECT_EQ(ApplicationHint(), "About &Order");
  // Closed, the menu leaves no hint behind.
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(ApplicationHint(), "");
}

// F1 in an open menu closes it, then asks for the help of the highlighted
// item (or of the menu itself when none is): the help comes up as a window
// the user opened, with the keys, not under a menu that holds them.
TEST(OwnerDrawnMainMenu, F1ClosesTheMenuAndAsksForTheHighlightedItemsHelp) {
  struct Help : TMenuHelpHost {
    std::vector<std::string> asked;
    void MenuHelp(TMenuItem& item) override { asked.push_back(item.Caption()); }
  } help;
  SetMenuHelpHost(&help);
  {
    SetupForm t;
    TMenuWindow* popup = OpenFromBar(t.menu, t.setup);
    ASSERT_TRUE(popup);
    QTest::keyClick(popup, Qt::Key_F1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(help.asked.empty()) << "the help was asked for before the menu was through";
    ASSERT_TRUE(QTest::qWaitFor([&] { return help.asked.size() == 1; }, 30000));
    popup = OpenFromBar(t.menu, t.setup);
    ASSERT_TRUE(popup);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_F1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return help.asked.size() == 2; }, 30000));
  }
  SetMenuHelpHost(nullptr);
  EXPECT_EQ(help.asked, (std::vector<std::string>{"Setup", "&Order"}));
}

TEST(OwnerDrawnMainMenu, NormalStyleAndMenusWithoutAFormKeepTheDefaultDrawing) {
  SetupForm t;
  t.menu->SetStyle(oxmNormal);
  TMenuWindow* popup = OpenFromBar(t.menu, t.setup);
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->OwnerDrawn());
  popup->hide();
  ToxMenu loose(nullptr);
  TMenuItem* file = loose.Items()->Add("File");
  file->Add("Open");
  EXPECT_EQ(loose.FormSubclass(), nullptr);
  EXPECT_FALSE(dynamic_cast<TMenuWindow*>(file->SubMenu())->OwnerDrawn());
}

TEST(MenuFormSubclass, SharedByTheMenusOfAFormAndCounted) {
  ScopedClassicPalette palette;
  auto form = std::make_unique<TForm>();
  auto* a = new ToxMenu(form.get());
  auto* b = new ToxMenu(form.get());
  ASSERT_NE(a->FormSubclass(), nullptr);
  EXPECT_EQ(a->FormSubclass(), b->FormSubclass());
  EXPECT_EQ(a->FormSubclass()->RefCount, 2);
  ASSERT_NE(FormSubclasses(), nullptr);
  EXPECT_EQ(FormSubclasses()->size(), 1u);

  TMenuItem* file = a->Items()->Add("File");
  file->Add("Open");
  a->SetStyle(oxmWin97);
  form->SetMenu(a);
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  delete b;
  EXPECT_EQ(a->FormSubclass()->RefCount, 1);
  TMenuWindow* popup = OpenFromBar(a, file);
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->OwnerDrawn());
  QTest::keyClick(popup, Qt::Key_Down);
  const QImage shot = popup->grab().toImage();
  const QRect r = popup->actionGeometry(file->Item(0)->Action());
  EXPECT_EQ(FromQColor(shot.pixelColor(r.right() - 2, r.center().y())), ColorToRGB(clHighlight));
  popup->hide();
  delete a;
  EXPECT_EQ(FormSubclasses(), nullptr);
}

TEST(WindowList, ChildWindowsAreListedWhileTheMenuIsOpen) {
  ScopedClassicPalette palette;
  TMainForm main;
  auto* menu = new ToxMenu(&main);
  TMenuItem* window = menu->Items()->Add("Window");
  window->Add("Cascade");
  menu->WindowMenu = window;
  menu->SetStyle(oxmWin97);
  main.SetMenu(menu);
  main.SetBounds(0, 0, 600, 400);
  main.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  auto* alpha = new TForm(fsMDIChild);
  alpha->SetCaption("Alpha");
  alpha->Show();
  auto* beta = new TForm(fsMDIChild);
  beta->SetCaption("Beta");
  beta->Show();
  ASSERT_EQ(main.MDIChildCount(), 2);

  TMenuWindow* popup = OpenFromBar(menu, window);
  ASSERT_TRUE(popup);
  ASSERT_EQ(window->Count(), 4);  // Cascade, a line, the two windows
  EXPECT_EQ(window->Item(1)->Caption(), "-");
  EXPECT_EQ(window->Item(2)->Caption().substr(0, 3), "&1 ");
  EXPECT_EQ(window->Item(2)->Tag, -1);
  EXPECT_TRUE(popup->OwnerDrawn());
  EXPECT_GT(popup->actionGeometry(window->Item(3)->Action()).height(), 0);
  QTest::keyClick(popup, Qt::Key_Escape);
  QTest::qWait(1);
  EXPECT_EQ(window->Count(), 1);

  // Choosing an entry brings its window to the front.
  popup = OpenFromBar(menu, window);
  ASSERT_TRUE(popup);
  TMenuItem* back = nullptr;
  for (int i = 2; i < window->Count(); ++i)
    if (window->Item(i)->Caption().find("Alpha") != std::string::npos) back = window->Item(i);
  ASSERT_NE(back, nullptr);
  ClickAt(popup, CentreOf(popup, back));
  QTest::qWait(1);
  EXPECT_EQ(main.ActiveMDIChild(), alpha);
  EXPECT_EQ(window->Count(), 1);
}

TEST(ButtonDropDown, SkinnedPopupOpensThroughItsOwnCall) {
  ScopedClassicPalette palette;
  QWidget panel;
  panel.resize(200, 100);
  auto* button = new ToxGraphicButton(&panel);
  button->setGeometry(10, 10, 60, 24);
  button->SetButtonType(oxbMenu);
  ToxPopupMenu popup;
  int chosen = 0;
  popup.Items()->Add("One", [&] { ++chosen; });
  button->SetPopupMenu(popup.Menu());
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  popup.SetColor(clYellow);  // stale until it opens
  QMenu* shown = nullptr;
  QPoint at;
  const auto saved = SetMenuRunner([&](QMenu* m, QPoint p) {
    shown = m;
    at = p;
    return popup.Items()->Item(0)->Action();
  });
  ClickOn(button);
  SetMenuRunner(saved);
  EXPECT_EQ(shown, popup.Menu());
  EXPECT_EQ(at, button->mapToGlobal(QPoint(0, button->height())));
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(popup.Data().CacheStale());
}

}  // namespace

namespace {

// A popup with a vertical banner down its left side: the band in the
// banner's colour with its caption reading upward, the items to its right
// over a gradient background.
TEST(OwnerDrawnPopup, VerticalBannerAndGradientBackgroundAsShown) {
  ScopedClassicPalette palette;
  ToxPopupMenu menu;
  menu.SetStyle(oxmWin97);
  menu.SetOptions(oxmBanner | oxmBackground | oxmMultiLine);
  menu.SetColor(clBlue);
  menu.Background().SetStyle(oxmHorzGradient);
  menu.Banner().SetColor(clRed);
  menu.Banner().SetVertical(true);
  menu.Banner().SetCaption("Topics");
  for (const char* c : {"Contents", "Index", "Search", "About"}) menu.Items()->Add(c);
  menu.Popup(40, 40);
  auto* popup = dynamic_cast<TMenuWindow*>(menu.Menu());
  ASSERT_TRUE(popup && popup->isVisible());
  const QImage shot = popup->grab().toImage();
  const int fw = TMenuWindow::kFrameWidth;
  const QRect first = popup->actionGeometry(menu.Items()->Item(0)->Action());
  // The band is 17 wide from the items' left edge, the full height.
  int red = 0, other = 0;
  for (int y = fw; y < popup->height() - fw; ++y)
    for (int x = fw; x < fw + 17; ++x) (FromQColor(shot.pixelColor(x, y)) == clRed ? red : other)++;
  EXPECT_GT(red, other);
  EXPECT_GT(other, 0);  // the caption's letters
  EXPECT_NE(FromQColor(shot.pixelColor(fw + 17, first.center().y())), clRed);
  // Left of the items the gradient starts near white; at the right it is
  // near the menu colour.
  const TColor left = FromQColor(shot.pixelColor(fw + 19, popup->height() - fw - 2));
  const TColor right = FromQColor(shot.pixelColor(popup->width() - fw - 2, popup->height() - fw - 2));
  EXPECT_GT(RedOf(left), 200);
  EXPECT_LT(RedOf(right), 60);
  EXPECT_GT(BlueOf(right), 200);
  popup->hide();
}

}  // namespace

namespace {

// The first column of an item's band, from its left edge, that holds ink:
// neither the menu's colour nor the banner's.
int FirstInk(const QImage& shot, const QRect& item, TColor banner) {
  for (int x = item.left(); x <= item.right(); ++x)
    for (int y = item.top(); y <= item.bottom(); ++y) {
      const TColor c = FromQColor(shot.pixelColor(x, y));
      if (c != ColorToRGB(clMenu) && c != banner) return x - item.left();
    }
  return -1;
}

// Opens a popup of four items with a red banner, the third starting a second column.
TMenuWindow* OpenInTwoColumns(ToxPopupMenu& menu, bool verticalBanner) {
  menu.SetStyle(oxmWin97);
  menu.SetOptions(oxmBanner | oxmMultiLine);
  menu.Banner().SetColor(clRed);
  menu.Banner().SetVertical(verticalBanner);
  for (const char* c : {"Alpha", "Beta", "Gamma", "Delta"}) menu.Items()->Add(c);
  menu.Items()->Item(2)->Break = true;
  menu.Popup(40, 40);
  return dynamic_cast<TMenuWindow*>(menu.Menu());
}

// A vertical banner lies left of the first column only: its items start
// right of the band, the items after the column break start at their edge.
TEST(OwnerDrawnPopup, AVerticalBannerWidensOnlyTheFirstColumn) {
  ScopedClassicPalette palette;
  ToxPopupMenu menu;
  TMenuWindow* popup = OpenInTwoColumns(menu, true);
  ASSERT_TRUE(popup && popup->isVisible());
  TMenuItem* gamma = menu.Items()->Item(2);
  const QRect alpha = popup->actionGeometry(menu.Items()->Item(0)->Action());
  const QRect g = popup->actionGeometry(gamma->Action());
  EXPECT_EQ(g.top(), alpha.top());
  EXPECT_GT(g.left(), alpha.right());
  const QImage shot = popup->grab().toImage();
  EXPECT_EQ(FromQColor(shot.pixelColor(alpha.left() + 3, popup->height() - TMenuWindow::kFrameWidth - 3)), clRed);
  EXPECT_EQ(FromQColor(shot.pixelColor(g.left() + 3, g.center().y())), ColorToRGB(clMenu));
  EXPECT_EQ(FirstInk(shot, alpha, clRed) - FirstInk(shot, g, clRed), 17);
  popup->hide();
}

// A horizontal banner runs across the top: the first item of each column
// is taller by its width and starts below it.
TEST(OwnerDrawnPopup, AHorizontalBannerHeightensTheTopItemOfEachColumn) {
  ScopedClassicPalette palette;
  ToxPopupMenu menu;
  TMenuWindow* popup = OpenInTwoColumns(menu, false);
  ASSERT_TRUE(popup && popup->isVisible());
  auto at = [&](int i) { return popup->actionGeometry(menu.Items()->Item(i)->Action()); };
  EXPECT_EQ(at(0).height(), at(1).height() + 17);
  EXPECT_EQ(at(2).height(), at(3).height() + 17);
  EXPECT_EQ(at(2).top(), at(0).top());
  const QImage shot = popup->grab().toImage();
  EXPECT_EQ(FromQColor(shot.pixelColor(at(2).center().x(), at(2).top() + 5)), clRed);
  popup->hide();
}

// With OwnerDraw on, an item with its own measuring and drawing does both
// (in the menu font, with the highlight colours when selected); without it,
// or for other items, the skinned look stays.
TEST(OwnerDrawnPopup, AnItemDrawsItselfWhenTheOwnerDrawSwitchIsOn) {
  ScopedClassicPalette palette;
  ToxPopupMenu menu;
  menu.SetStyle(oxmWin97);
  TMenuItem* own = menu.Items()->Add("Own");
  TMenuItem* plain = menu.Items()->Add("Plain");
  std::string font;
  std::vector<bool> drawn;
  own->OnMeasureItem = [&](TMenuItem*, TCanvas& canvas, int& width, int& height) {
    font = canvas.Font.Name;
    width = 150;
    height = 33;
  };
  own->OnDrawItem = [&](TMenuItem*, TCanvas& canvas, const TRect& rect, bool selected) {
    canvas.FillRect(rect);
    drawn.push_back(selected);
  };
  menu.Popup(40, 40);
  auto* popup = dynamic_cast<TMenuWindow*>(menu.Menu());
  ASSERT_TRUE(popup && popup->isVisible());
  EXPECT_NE(popup->actionGeometry(own->Action()).height(), 33);
  popup->grab();
  EXPECT_TRUE(drawn.empty());
  popup->hide();

  menu.SetOwnerDraw(true);
  menu.Popup(40, 40);
  ASSERT_TRUE(popup->isVisible());
  const QRect r = popup->actionGeometry(own->Action());
  EXPECT_EQ(r.height(), 33);
  EXPECT_GE(r.width(), 150);
  EXPECT_EQ(font, SystemMenuFont().Name);
  EXPECT_NE(popup->actionGeometry(plain->Action()).height(), 33);
  QTest::keyClick(popup, Qt::Key_Down);
  ASSERT_EQ(popup->activeAction(), own->Action());
  const QImage shot = popup->grab().toImage();
  ASSERT_FALSE(drawn.empty());
  EXPECT_TRUE(drawn.back());
  // The whole band, its glyph column too, in the highlight its own drawing got.
  EXPECT_EQ(FromQColor(shot.pixelColor(r.left() + 2, r.center().y())), ColorToRGB(clHighlight));
  popup->hide();
}

}  // namespace
