// Menus: the item tree, popups whose items hooks measure and draw, typed
// characters answered by the hooks, the default drawing without them, and
// columns started by items with Break.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/standard_controls.h"

namespace {

using namespace qx;

TEST(MenuItems, TreeOfItems) {
  TPopupMenu menu;
  TMenuItem* file = menu.Items()->Add("&File");
  TMenuItem* open = file->Add("Open");
  TMenuItem* hidden = file->Add("Hidden");
  TMenuItem* exit = file->Add("Exit");
  hidden->SetVisible(false);
  EXPECT_EQ(open->Parent(), file);
  EXPECT_EQ(file->Parent(), menu.Items());
  EXPECT_EQ(menu.Items()->Parent(), nullptr);
  EXPECT_EQ(exit->Menu(), &menu);
  EXPECT_EQ(exit->MenuIndex(), 2);
  EXPECT_EQ(file->VisibleItems(), (std::vector<TMenuItem*>{open, exit}));
  EXPECT_FALSE(file->InMenuBar());
  // An item deleted on its own leaves its parent's list.
  delete open;
  EXPECT_EQ(file->Count(), 2);
  EXPECT_EQ(file->Item(0), hidden);
  EXPECT_EQ(menu.Items()->Find("File"), file);

  TMainMenu bar;
  TMenuItem* top = bar.Items()->Add("Setup");
  EXPECT_TRUE(top->InMenuBar());
  EXPECT_FALSE(top->Add("Lines")->InMenuBar());
}

TEST(MenuItems, ItemsBuiltApartJoinWithTheirSubMenus) {
  TPopupMenu menu;
  auto* views = new TMenuItem("Views");
  int ran = 0;
  views->Add("Tile", [&] { ++ran; });
  std::vector<TMenuItem*> added;
  menu.Items()->OnItemAdded = [&](TMenuItem* i) { added.push_back(i); };
  menu.Items()->Insert(views);
  EXPECT_EQ(added, std::vector<TMenuItem*>{views});
  EXPECT_EQ(views->Menu(), &menu);
  EXPECT_EQ(views->Action()->menu(), views->SubMenu());
  views->Item(0)->Action()->trigger();
  EXPECT_EQ(ran, 1);
}

// Each item as wide as ten pixels a character and 20 high, filled with a
// colour of its own; 'a' highlights the third item, 'b' runs the second,
// 'c' closes, anything else is left to the menu.
class FakeHooks : public TMenuHooks {
 public:
  bool DrawsPopup(TMenuItem&) override { return true; }
  void MeasureItem(TMenuItem& item, int& width, int& height) override {
    width = 10 * static_cast<int>(item.Caption().size());
    height = 20;
  }
  void PaintPopup(TMenuItem&, TCanvas& canvas, const TRect& extent) override {
    canvas.Brush.Color = clYellow;
    canvas.FillRect(extent);
    ++popupPaints;
  }
  void DrawItem(TMenuItem& item, TCanvas& canvas, const TRect&, const TRect& rect, bool selected) override {
    canvas.Brush.Color = selected ? clRed : RGBColor(0, 0, 10 * (item.MenuIndex() + 1));
    canvas.FillRect(TRect{rect.Left, rect.Top, rect.Right, rect.Bottom - 5});
    rects.push_back(rect);
  }
  TMenuCharAnswer MenuChar(TMenuItem&, char ch, int highlighted) override {
    lastHighlighted = highlighted;
    if (ch == 'a') return {mcSelect, 2};
    if (ch == 'b') return {mcExecute, 1};
    if (ch == 'c') return {mcClose, 0};
    return {};
  }
  void PopupOpening(TMenuItem&) override { ++opened; }
  void PopupClosed(TMenuItem&) override { ++closed; }
  int popupPaints = 0, opened = 0, closed = 0, lastHighlighted = -2;
  std::vector<TRect> rects;
};

struct HookedPopup {
  TPopupMenu menu;
  FakeHooks hooks;
  std::vector<std::string> ran;
  HookedPopup() {
    for (const char* c : {"One", "Two", "Three", "&Dog", "Shortcut"})
      menu.Items()->Add(c, [this, c] { ran.push_back(c); });
    menu.Items()->Item(4)->SetShortCut("Ctrl+K");
    menu.SetHooks(&hooks);
    menu.SetOwnerDraw(true);
    menu.Popup(100, 100);
  }
  ~HookedPopup() { menu.Menu()->hide(); }
  auto* Window() { return dynamic_cast<TMenuWindow*>(menu.Menu()); }
};

TEST(HookedMenus, ItemsLieWhereTheHooksMeasuredThem) {
  HookedPopup t;
  TMenuWindow* w = t.Window();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(t.hooks.opened, 1);
  // Every item takes the widest width (80, the short cut included) and the
  // check-mark column the window system adds to it (13 - 1); the items
  // follow each other from the frame's inner corner.
  for (int i = 0; i < 5; ++i) {
    const QRect g = w->actionGeometry(t.menu.Items()->Item(i)->Action());
    EXPECT_EQ(g, QRect(2, 2 + 20 * i, 92, 20)) << i;
  }
  EXPECT_EQ(w->size(), QSize(96, 104));
  const QImage shot = w->grab().toImage();
  EXPECT_GE(t.hooks.popupPaints, 1);
  EXPECT_EQ(FromQColor(shot.pixelColor(10, 2 + 20 + 5)), RGBColor(0, 0, 20));  // item 1
  EXPECT_EQ(FromQColor(shot.pixelColor(10, 2 + 20 + 17)), clYellow);           // under the items
  ASSERT_FALSE(t.hooks.rects.empty());
  EXPECT_EQ(t.hooks.rects[0], (TRect{0, 0, 92, 20}));  // item coordinates start at the items' corner
}

TEST(HookedMenus, TypedCharactersDoWhatTheHooksAnswer) {
  HookedPopup t;
  TMenuWindow* w = t.Window();
  ASSERT_TRUE(w);
  QTest::keyClick(w, 'a');
  EXPECT_EQ(w->activeAction(), t.menu.Items()->Item(2)->Action());
  EXPECT_EQ(t.hooks.lastHighlighted, -1);
  QTest::keyClick(w, 'a');
  EXPECT_EQ(t.hooks.lastHighlighted, 2);
  QTest::keyClick(w, 'b');
  EXPECT_EQ(t.ran, std::vector<std::string>{"Two"});
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(t.hooks.closed, 1);

  t.menu.Popup(100, 100);
  QTest::keyClick(w, 'c');
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(t.ran.size(), 1u);

  // Left to the menu: its own accelerator.
  t.menu.Popup(100, 100);
  QTest::keyClick(w, 'd');
  EXPECT_EQ(t.ran, (std::vector<std::string>{"Two", "&Dog"}));
}

TEST(HookedMenus, WithoutTheSwitchTheMenuDrawsItself) {
  HookedPopup t;
  t.menu.SetOwnerDraw(false);
  TMenuWindow* w = t.Window();
  EXPECT_FALSE(w->OwnerDrawn());
  w->grab();
  EXPECT_EQ(t.hooks.rects.size(), 0u);
  EXPECT_EQ(t.hooks.popupPaints, 0);
}

// An item with Break starts a new column at the top: the columns stand side
// by side, the window is as tall as the tallest, what lies below a shorter
// column is the popup's background, and items are chosen where they show.
TEST(HookedMenus, AnItemWithBreakStartsAColumnAtTheTop) {
  HookedPopup t;
  t.menu.Menu()->hide();
  t.menu.Items()->Item(2)->Break = true;
  t.menu.Popup(100, 100);
  TMenuWindow* w = t.Window();
  ASSERT_TRUE(w && w->isVisible());
  const std::vector<QRect> expected{
      {2, 2, 92, 20}, {2, 22, 92, 20}, {94, 2, 92, 20}, {94, 22, 92, 20}, {94, 42, 92, 20}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->actionGeometry(t.menu.Items()->Item(i)->Action()), expected[i]) << i;
  EXPECT_EQ(w->size(), QSize(2 + 92 + 92 + 2, 2 + 3 * 20 + 2));
  const QImage shot = w->grab().toImage();
  EXPECT_EQ(FromQColor(shot.pixelColor(10, 2 + 40 + 10)), clYellow);            // below the first column
  EXPECT_EQ(FromQColor(shot.pixelColor(94 + 10, 22 + 5)), RGBColor(0, 0, 40));  // item 3
  QTest::mouseMove(w, expected[3].center());
  QTest::mouseClick(w, Qt::LeftButton, {}, expected[3].center());
  EXPECT_EQ(t.ran, (std::vector<std::string>{"&Dog"}));
  // Closed, the popup holds its own items only.
  QApplication::processEvents();
  EXPECT_EQ(w->actions().size(), 5);
}

TEST(MenuColumns, APopupDrawnByTheMenuLaysItsColumnsOutTheSameWay) {
  TPopupMenu menu;
  std::vector<std::string> ran;
  std::vector<TMenuItem*> items;
  for (const char* c : {"One", "Two", "Three", "Four", "Five"})
    items.push_back(menu.Items()->Add(c, [&ran, c] { ran.push_back(c); }));
  items[2]->Break = true;
  items[4]->Break = true;
  menu.Popup(40, 40);
  auto* w = dynamic_cast<TMenuWindow*>(menu.Menu());
  ASSERT_TRUE(w && w->isVisible());
  auto at = [&](int i) { return w->actionGeometry(items[static_cast<std::size_t>(i)]->Action()); };
  EXPECT_EQ(at(2).top(), at(0).top());
  EXPECT_GT(at(2).left(), at(0).right());
  EXPECT_EQ(at(3).topLeft(), QPoint(at(2).left(), at(1).top()));
  EXPECT_EQ(at(4).top(), at(0).top());
  EXPECT_GT(at(4).left(), at(3).right());
  EXPECT_LT(w->height(), at(1).bottom() + at(1).height());
  EXPECT_GT(w->width(), at(4).right());
  QTest::mouseMove(w, at(3).center());
  QTest::mouseClick(w, Qt::LeftButton, {}, at(3).center());
  EXPECT_EQ(ran, (std::vector<std::string>{"Four"}));
}

}  // namespace

// A pop-up menu's short cuts work in the window that owns the menu, typed in
// any of its controls; a window without one reaches the main window's menu,
// as long as no modal window holds the input.
TEST(MenuShortCuts, PopupMenusAnswerInTheirWindowAndTheMainMenuEverywhere) {
  TApplication* app = TApplication::Instance();
  ASSERT_NE(app, nullptr);
  TMainForm main;
  TMainMenu menu;
  int mainHelp = 0, popupHelp = 0;
  menu.Items()->Add("&Help")->Add(
      "Help System", [&] { ++mainHelp; }, "F1");
  main.SetMenu(&menu);
  main.resize(500, 300);
  main.Show();
  app->SetMainForm(&main);

  TForm editor;
  auto* edit = new TEdit(&editor);
  auto* popup = new TPopupMenu(&editor);
  TMenuItem* help = popup->Items()->Add(
      "Help", [&] { ++popupHelp; }, "F1");
  editor.Show();
  QApplication::setActiveWindow(&editor);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(popupHelp, 1);
  EXPECT_EQ(mainHelp, 0);
  // A disabled item gives the key on.
  help->SetEnabled(false);
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(popupHelp, 1);
  EXPECT_EQ(mainHelp, 1);
  help->SetEnabled(true);
  // A key that edits text stays with the edit; from another control it
  // reaches the menu.
  int deleted = 0;
  popup->Items()->Add("Delete", [&] { ++deleted; }, "Del");
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(deleted, 0);
  auto* button = new TButton(&editor, "Go");
  button->show();
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Delete);
  EXPECT_EQ(deleted, 1);

  TForm graph;  // no pop-up menu with a short cut, no control to focus
  graph.Show();
  QApplication::setActiveWindow(&graph);
  QTest::keyClick(&graph, Qt::Key_F1);
  EXPECT_EQ(mainHelp, 2);
  EXPECT_EQ(popupHelp, 1);

  // A modal window keeps the main menu from its keys.
  TForm dialog;
  QTimer::singleShot(0, &dialog, [&] {
    QApplication::setActiveWindow(&dialog);
    QTest::keyClick(&dialog, Qt::Key_F1);
    dialog.SetModalResult(mrOk);
  });
  dialog.ExecModal();
  EXPECT_EQ(mainHelp, 2);
  app->SetMainForm(nullptr);
}
