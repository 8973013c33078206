// Menus: the item tree, popups whose items hooks measure and draw, typed
// characters answered by the hooks, the default drawing without them, and
// columns started by items with Break.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menus.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/string_grid.h"
#include "tests/common/widget_clicks.h"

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
  // A window shown over a modal one, taking the input while it runs,
  // reaches the main menu as it does when no modal window runs.
  TForm over;
  QTimer::singleShot(0, &dialog, [&] {
    over.Show();
    QApplication::setActiveWindow(&over);
    QTest::keyClick(&over, Qt::Key_F1);
    dialog.SetModalResult(mrOk);
  });
  dialog.ExecModal();
  EXPECT_EQ(mainHelp, 3);
  app->SetMainForm(nullptr);
}

// Every kind of menu the program shows answers a letter by the same rules:
// a popup of our own, a drop-down of a menu bar, an owner-drawn popup whose
// hooks leave the letter to the menu, and a menu the system's controls make
// (an edit control's). Each, opened by the mouse, holds "New List",
// "Items", "&Open", "Next", a separator and a disabled "Zoom": the "&"
// letter chooses its item; a first letter that begins one item chooses it,
// two are highlighted in turn and Return chooses the highlighted one; a
// letter of a disabled item only closes the menu; one that begins no item
// changes nothing.
TEST(MenuLetters, EveryKindOfMenuAnswersALetterByOneRule) {
  struct Case {
    const char* keys;  // "\r" is Return
    std::string ran, highlighted;
    bool open;
  };
  const std::vector<Case> cases{
      {"o", "&Open", "", false},
      {"i", "Items", "", false},
      {"I", "Items", "", false},
      {"n", "", "New List", true},
      {"nn", "", "Next", true},
      {"nnn", "", "New List", true},
      {"nn\r", "Next", "", false},
      {"z", "", "", false},
      {"q", "", "", true},
      {"-", "", "", true},
  };
  const std::vector<const char*> captions{"New List", "Items", "&Open", "Next", "-", "Zoom"};
  // (The program's menus are there: the system's menus answer as they do.)
  TPopupMenu programMenus;
  struct Kind {
    std::string what;
    // Opens a fresh menu of the kind; the menu and what its items ran.
    std::function<QMenu*(std::vector<std::string>& ran)> open;
  };
  std::unique_ptr<TPopupMenu> popup;
  std::unique_ptr<TMainMenu> bar;
  std::unique_ptr<TForm> barForm;
  std::unique_ptr<QMenu> system;
  FakeHooks hooks;
  auto fill = [&](TMenuItem* parent, std::vector<std::string>& ran) {
    for (const char* c : captions) parent->Add(c, [&ran, c] { ran.push_back(c); });
    parent->Item(5)->SetEnabled(false);
  };
  const std::vector<Kind> kinds{
      {"a popup menu",
       [&](std::vector<std::string>& ran) -> QMenu* {
         popup = std::make_unique<TPopupMenu>();
         fill(popup->Items(), ran);
         popup->Popup(100, 100);
         return popup->Menu();
       }},
      {"an owner-drawn popup menu",
       [&](std::vector<std::string>& ran) -> QMenu* {
         popup = std::make_unique<TPopupMenu>();
         fill(popup->Items(), ran);
         popup->SetHooks(&hooks);
         popup->SetOwnerDraw(true);
         popup->Popup(100, 100);
         return popup->Menu();
       }},
      {"a menu bar's drop-down",
       [&](std::vector<std::string>& ran) -> QMenu* {
         bar.reset();
         barForm = std::make_unique<TForm>();
         bar = std::make_unique<TMainMenu>();
         TMenuItem* lists = bar->Items()->Add("Lists");
         fill(lists, ran);
         barForm->SetMenu(bar.get());
         barForm->resize(300, 200);
         barForm->Show();
         QApplication::setActiveWindow(barForm.get());
         QMenuBar* strip = bar->Bar();
         QTest::mouseClick(strip, Qt::LeftButton, {}, strip->actionGeometry(lists->Action()).center());
         return lists->SubMenu();
       }},
      {"an edit control's menu",
       [&](std::vector<std::string>& ran) -> QMenu* {
         system = std::make_unique<QMenu>();
         for (const char* c : captions) {
           if (std::string(c) == "-") {
             system->addSeparator();
             continue;
           }
           QAction* a = system->addAction(c);
           QObject::connect(a, &QAction::triggered, [&ran, c] { ran.push_back(c); });
         }
         system->actions().back()->setEnabled(false);
         system->popup(QPoint(100, 100));
         return system.get();
       }},
  };
  for (const Kind& kind : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(kind.what + ", \"" + c.keys + "\"");
      std::vector<std::string> ran;
      QMenu* menu = kind.open(ran);
      ASSERT_TRUE(menu && menu->isVisible());
      for (const char* k = c.keys; *k; ++k) {
        if (*k == '\r')
          QTest::keyClick(menu, Qt::Key_Return);
        else
          QTest::keyClick(menu, *k);
      }
      EXPECT_EQ(ran, c.ran.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.ran});
      EXPECT_EQ(menu->isVisible(), c.open);
      const QAction* active = menu->isVisible() ? menu->activeAction() : nullptr;
      EXPECT_EQ(active ? FromQ(active->text()) : std::string(), c.highlighted);
      for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
      popup.reset();
      bar.reset();
      barForm.reset();
      system.reset();
    }
  }
}

// A window with a menu bar and a text field that has the keys: "File",
// "Format" (both begin with F), "Setup", "&Help", a disabled "Zoom", each
// with one item; the bar's popups as they open.
struct BarWindow {
  TForm form;
  TMainMenu menu;
  TEdit* edit;
  std::vector<std::string> ran;
  TMenuBar* bar() { return dynamic_cast<TMenuBar*>(menu.Bar()); }
  BarWindow() {
    for (const char* c : {"File", "Format", "Setup", "&Help", "Zoom"}) {
      TMenuItem* item = menu.Items()->Add(c);
      item->Add(std::string(c) + " item", [this, c] { ran.push_back(c); });
    }
    menu.Items()->Item(4)->SetEnabled(false);
    form.SetMenu(&menu);
    edit = new TEdit(&form);
    form.resize(400, 200);
    form.Show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
  }
  ~BarWindow() {
    for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
  }
  // The item whose popup is open, or "".
  std::string Open() {
    for (int i = 0; i < menu.Items()->Count(); ++i)
      if (menu.Items()->Item(i)->SubMenu()->isVisible()) return menu.Items()->Item(i)->Caption();
    return {};
  }
  // The item highlighted on the bar, or "".
  std::string Highlighted() {
    for (int i = 0; i < menu.Items()->Count(); ++i)
      if (bar()->activeAction() == menu.Items()->Item(i)->Action()) return menu.Items()->Item(i)->Caption();
    return {};
  }
};

// Alt and a letter opens the item whose "&" letter it is, else the one it
// begins, its first item highlighted; a letter that begins several items
// highlights them in turn on the bar, and Return opens the highlighted one;
// F10 puts the keyboard on the bar (its first item highlighted), where
// letters do the same, and F10 again gives the keys back; a letter of a
// disabled item only, or of none, opens nothing.
TEST(MenuBar, ItsItemsOpenByTheirLettersAsTheLetterRulesSay) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    std::string open, highlighted;
    bool barHasTheKeys;
  };
  const Qt::KeyboardModifiers alt = Qt::AltModifier, none = Qt::NoModifier;
  const std::vector<Case> cases{
      {"Alt+H: its & letter", {{Qt::Key_H, alt}}, "&Help", "&Help", true},
      {"Alt+S: the one item it begins", {{Qt::Key_S, alt}}, "Setup", "Setup", true},
      {"Alt+F: the first of two", {{Qt::Key_F, alt}}, "", "File", true},
      {"Alt+F, F: the next of two", {{Qt::Key_F, alt}, {Qt::Key_F, none}}, "", "Format", true},
      {"Alt+F, F, Return", {{Qt::Key_F, alt}, {Qt::Key_F, none}, {Qt::Key_Return, none}}, "Format", "Format", true},
      {"F10", {{Qt::Key_F10, none}}, "", "File", true},
      {"F10, S", {{Qt::Key_F10, none}, {Qt::Key_S, none}}, "Setup", "Setup", true},
      {"F10, F10", {{Qt::Key_F10, none}, {Qt::Key_F10, none}}, "", "", false},
      {"F10, Escape", {{Qt::Key_F10, none}, {Qt::Key_Escape, none}}, "", "", false},
      {"Alt+Z: a disabled item", {{Qt::Key_Z, alt}}, "", "", false},
      {"Alt+Q: no item", {{Qt::Key_Q, alt}}, "", "", false},
  };
  for (const Case& c : cases) {
    BarWindow w;
    for (const auto& [key, mods] : c.keys) QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    EXPECT_EQ(w.Open(), c.open) << c.what;
    EXPECT_EQ(w.Highlighted(), c.highlighted) << c.what;
    EXPECT_EQ(w.bar()->hasFocus() || !w.Open().empty(), c.barHasTheKeys) << c.what;
    if (!c.barHasTheKeys) {
      EXPECT_TRUE(w.edit->hasFocus()) << c.what;
    }
    if (!c.open.empty()) {
      // Opened by the keyboard: its first item highlighted, Return chooses it.
      QMenu* popup = w.menu.Items()->Find(c.open)->SubMenu();
      EXPECT_EQ(popup->activeAction(), popup->actions().value(0)) << c.what;
      QTest::keyClick(popup, Qt::Key_Return);
      EXPECT_EQ(w.ran, std::vector<std::string>{c.open}) << c.what;
      EXPECT_TRUE(w.edit->hasFocus()) << c.what << ": the keys did not go back to the text";
    }
  }
}

// The bar holds the keys only while the user goes through its menus by the
// keyboard. Whenever that ends otherwise (another window made active, F1 in
// a menu opening the help, Escape in a window where no control had the
// keys), the keys are where they were when the user is back in the window:
// with the text field, else with the window itself, never the bar.
TEST(MenuBar, TheKeysComeBackFromTheBarHoweverItsKeyboardWayEnds) {
  struct HelpHost : TMenuHelpHost {
    std::vector<std::string> asked;
    void MenuHelp(TMenuItem& item) override { asked.push_back(item.Caption()); }
  } help;
  SetMenuHelpHost(&help);
  TForm other;
  other.Show();
  struct Road {
    const char* what;
    std::function<void(BarWindow&)> leave;
  };
  const std::vector<Road> roads{
      {"F10, then another window",
       [&](BarWindow& w) {
         QTest::keyClick(w.edit, Qt::Key_F10);
         QApplication::setActiveWindow(&other);
       }},
      {"Alt+H, then another window",
       [&](BarWindow& w) {
         QTest::keyClick(w.edit, Qt::Key_H, Qt::AltModifier);
         QApplication::activePopupWidget()->close();
         QApplication::setActiveWindow(&other);
       }},
      {"Alt+H, F1 in its menu, then the help's window",
       [&](BarWindow&) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
         QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_F1);
         QApplication::processEvents();
         QApplication::setActiveWindow(&other);
       }},
  };
  for (const Road& road : roads) {
    BarWindow w;
    ASSERT_TRUE(w.edit->hasFocus()) << road.what;
    road.leave(w);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << road.what;
    QApplication::setActiveWindow(&w.form);
    EXPECT_TRUE(w.edit->hasFocus()) << road.what << ": back in the window, the text field has no keys";
    EXPECT_FALSE(w.bar()->hasFocus()) << road.what;
  }
  EXPECT_EQ(help.asked, std::vector<std::string>{"&Help item"});
  SetMenuHelpHost(nullptr);

  // No control had the keys: Escape out of a menu leaves them with the
  // window, and a letter typed then opens nothing (the bar would take it as
  // the "&" letter of "&Help").
  BarWindow w;
  w.edit->hide();
  w.form.setFocus();
  QTest::keyClick(&w.form, Qt::Key_H, Qt::AltModifier);
  ASSERT_EQ(w.Open(), "&Help");
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  EXPECT_EQ(w.Highlighted(), "&Help");
  QTest::keyClick(w.bar(), Qt::Key_Escape);
  EXPECT_FALSE(w.bar()->hasFocus());
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.form, Qt::Key_H);
  EXPECT_EQ(w.Open(), "");
}

// A menu of a bar answers its letters the same however it opened: by a
// click on its title or by the keyboard (Alt and its letter, F10 and its
// letter, F10 and Down), although the keyboard's opening highlights its
// first item. "Views" holds "Restart Project" (first, also an "r"),
// "Single Views", "Solve" and "Reset Data".
TEST(MenuBar, ItsMenusLettersChooseAlikeHoweverTheMenuOpened) {
  struct Road {
    const char* what;
    std::function<void(TForm&, TMenuItem* views)> open;
  };
  const std::vector<Road> roads{
      {"a click on its title",
       [](TForm&, TMenuItem* views) {
         QMenuBar* strip = views->Menu() ? static_cast<TMainMenu*>(views->Menu())->Bar() : nullptr;
         QTest::mouseClick(strip, Qt::LeftButton, {}, strip->actionGeometry(views->Action()).center());
       }},
      {"Alt+V", [](TForm&, TMenuItem*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier); }},
      {"F10, V",
       [](TForm&, TMenuItem*) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_V);
       }},
      {"F10, Down",
       [](TForm&, TMenuItem*) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
       }},
  };
  struct Case {
    const char* keys;  // "\r" is Return
    std::string highlighted, ran;
  };
  const std::vector<Case> cases{
      {"r", "Restart Project", ""},   {"rr", "Reset Data", ""},  {"rr\r", "", "Reset Data"},
      {"r\r", "", "Restart Project"}, {"s", "Single Views", ""},
  };
  for (const Road& road : roads)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(road.what) + ", \"" + c.keys + "\"");
      TForm form;
      TMainMenu menu;
      std::vector<std::string> ran;
      TMenuItem* views = menu.Items()->Add("Views");
      for (const char* caption : {"Restart Project", "Single Views", "Solve", "Reset Data"})
        views->Add(caption, [&ran, caption] { ran.push_back(caption); });
      views->Item(1)->Add("Add Existing");
      form.SetMenu(&menu);
      auto* edit = new TEdit(&form);
      form.resize(400, 200);
      form.Show();
      QApplication::setActiveWindow(&form);
      edit->setFocus();
      road.open(form, views);
      QMenu* popup = views->SubMenu();
      ASSERT_TRUE(popup->isVisible());
      for (const char* k = c.keys; *k; ++k)
        QTest::keyClick(popup, *k == '\r' ? Qt::Key_Return : Qt::Key(*k - 'a' + 'A'));
      EXPECT_EQ(ran, c.ran.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.ran});
      const QAction* active = popup->isVisible() ? popup->activeAction() : nullptr;
      EXPECT_EQ(active ? FromQ(active->text()) : std::string(), c.highlighted);
      for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
    }
}

// The bar's item that has the keyboard shows highlighted, as an open item
// does: after F10, after Alt alone, after Escape out of a menu Alt and a
// letter opened. With the keyboard off the bar no item shows so.
TEST(MenuBar, TheItemThatHasTheKeyboardShowsHighlighted) {
  const auto highlightedPixels = [](BarWindow& w, const std::string& item) {
    QMenuBar* strip = w.bar();
    const QImage img = strip->grab().toImage();
    const QRect r = strip->actionGeometry(w.menu.Items()->Find(item)->Action());
    const QColor highlight = strip->palette().color(QPalette::Highlight);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                std::abs(c.blue() - highlight.blue()) <
            40)
          ++n;
      }
    return n;
  };
  struct Road {
    const char* what;
    std::function<void(BarWindow&)> keys;
    std::string item;
  };
  const std::vector<Road> roads{
      {"F10", [](BarWindow& w) { QTest::keyClick(w.edit, Qt::Key_F10); }, "File"},
      {"F10, Right",
       [](BarWindow& w) {
         QTest::keyClick(w.edit, Qt::Key_F10);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
       },
       "Format"},
      {"Alt alone",
       [](BarWindow& w) {
         QTest::keyPress(w.edit, Qt::Key_Alt, Qt::AltModifier);
         QTest::keyRelease(w.edit, Qt::Key_Alt);
       },
       "File"},
      {"Alt+S, Escape",
       [](BarWindow& w) {
         QTest::keyClick(w.edit, Qt::Key_S, Qt::AltModifier);
         QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
       },
       "Setup"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    BarWindow w;
    EXPECT_EQ(highlightedPixels(w, road.item), 0);
    road.keys(w);
    ASSERT_EQ(w.Highlighted(), road.item);
    ASSERT_TRUE(w.bar()->hasFocus());
    EXPECT_GT(highlightedPixels(w, road.item), 40) << "the item with the keyboard does not show it";
    QTest::keyClick(w.bar(), Qt::Key_Escape);
    EXPECT_FALSE(w.bar()->hasFocus());
    EXPECT_EQ(highlightedPixels(w, road.item), 0);
  }
}

// Alt and a letter in a window without a menu bar of its own open the main
// window's menu as in the main window, wherever the keys are there: a grid's
// cell, an edit, a tree, a list. The control keeps what it had (no cell
// editor holding the letter); a letter in the menu chooses by its rules;
// Escape closes the menu, and the keys are the control's again: a letter
// typed then reaches it (the grid's cell editor opens with it). A modal
// window keeps the main window's menu from its keys.
TEST(MenuBar, AltAndALetterInAWindowWithoutABarOpenTheMainWindowsMenu) {
  TApplication* app = TApplication::Instance();
  ASSERT_NE(app, nullptr);
  TMainForm main;
  TMainMenu menu;
  std::vector<std::string> ran;
  menu.Items()->Add("File")->Add("Exit", [&] { ran.push_back("Exit"); });
  TMenuItem* setup = menu.Items()->Add("Setup");
  for (const char* caption : {"Quorlix Setup", "Application Manager"})
    setup->Add(caption, [&ran, caption] { ran.push_back(caption); });
  main.SetMenu(&menu);
  main.resize(500, 300);
  main.Show();
  app->SetMainForm(&main);
  auto* mainBar = dynamic_cast<TMenuBar*>(menu.Bar());
  ASSERT_NE(mainBar, nullptr);

  struct Control {
    const char* what;
    std::function<QWidget*(TForm&)> make;
    // What the control shows (its text, or its cell's).
    std::function<std::string(QWidget*)> shows;
  };
  const std::vector<Control> controls{
      {"a grid's cell",
       [](TForm& f) -> QWidget* {
         auto* grid = new TStringGrid(f.Client());
         grid->SetColCount(3);
         grid->SetRowCount(3);
         grid->SetOptions(kDefaultGridOptions | goEditing);
         grid->SetCells(1, 1, "100.00");
         grid->setGeometry(0, 0, 300, 150);
         grid->FocusCell(1, 1);
         return grid;
       },
       [](QWidget* w) {
         auto* grid = static_cast<TStringGrid*>(w);
         return grid->EditorMode() ? FromQ(grid->InplaceEditor()->text()) : grid->Cells(1, 1);
       }},
      {"an edit",
       [](TForm& f) -> QWidget* {
         auto* edit = new TEdit(f.Client());
         edit->SetText("100");
         return edit;
       },
       [](QWidget* w) { return static_cast<TEdit*>(w)->Text(); }},
      {"a tree",
       [](TForm& f) -> QWidget* {
         auto* tree = new TTreeView(f.Client());
         for (const char* t : {"Alpha", "Sigma", "Xi"}) tree->addTopLevelItem(new QTreeWidgetItem({QString(t)}));
         tree->setCurrentItem(tree->topLevelItem(0));
         return tree;
       },
       [](QWidget* w) {
         auto* tree = static_cast<TTreeView*>(w);
         return tree->currentItem() ? FromQ(tree->currentItem()->text(0)) : std::string();
       }},
      {"a list",
       [](TForm& f) -> QWidget* {
         auto* list = new TListBox(f.Client());
         for (const char* t : {"Alpha", "Sigma", "Xi"}) list->addItem(t);
         list->setCurrentRow(0);
         return list;
       },
       [](QWidget* w) {
         auto* list = static_cast<TListBox*>(w);
         return list->currentItem() ? FromQ(list->currentItem()->text()) : std::string();
       }},
  };
  for (const Control& control : controls) {
    SCOPED_TRACE(control.what);
    TForm view;
    QWidget* w = control.make(view);
    view.resize(320, 200);
    view.Show();
    QApplication::setActiveWindow(&view);
    w->setFocus();
    ASSERT_TRUE(w->hasFocus());
    const std::string before = control.shows(w);

    QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(setup->SubMenu()->isVisible()) << "Alt+S opened no menu of the main window";
    EXPECT_EQ(control.shows(w), before);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    EXPECT_EQ(ran, std::vector<std::string>{"Application Manager"});
    ran.clear();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(w->hasFocus());

    QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(setup->SubMenu()->isVisible());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(mainBar->activeAction(), nullptr) << "the keyboard stayed on the main window's bar";
    EXPECT_TRUE(w->hasFocus());
    EXPECT_EQ(control.shows(w), before);
    EXPECT_TRUE(ran.empty());
  }
  // The letter typed after the menu closed reaches the grid: its cell
  // editor opens holding it.
  {
    TForm view;
    QWidget* grid = controls[0].make(view);
    view.Show();
    QApplication::setActiveWindow(&view);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    EXPECT_EQ(controls[0].shows(grid), "7");
  }

  // A modal window: no menu of the main window.
  TForm dialog;
  auto* field = new TEdit(&dialog);
  QTimer::singleShot(0, &dialog, [&] {
    QApplication::setActiveWindow(&dialog);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(setup->SubMenu()->isVisible());
    for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
    dialog.SetModalResult(mrOk);
  });
  dialog.ExecModal();
  app->SetMainForm(nullptr);
}

// A window's pop-up menu opens on every road that asks for a menu: the
// right button, and Shift+F10 (the menu key's request, which the window
// system makes itself), where the control that has the keys or the pointer
// takes no such request: on a button, on the window. A control with a menu
// of its own (a list, an edit) opens its own by both roads. A window without
// a pop-up menu of its own sees Shift+F10 as a key.
TEST(PopupMenus, ARequestNoControlTakesOpensTheWindowsMenu) {
  std::vector<std::pair<QMenu*, QPoint>> shown;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint at) { shown.emplace_back(m, at); });
  TForm form;
  auto* help = new TPopupMenu(&form);
  help->Items()->Add("Help");
  form.PopupMenu = help;
  auto* button = new TButton(form.Client(), "Go");
  button->setGeometry(10, 10, 80, 24);
  auto* list = new TListView(form.Client());
  list->setGeometry(10, 50, 150, 80);
  auto* own = new TPopupMenu(&form);
  own->Items()->Add("Edit");
  list->OnContextMenu = [&](bool, QPoint at) { own->Popup(at.x(), at.y()); };
  auto* edit = new TEdit(form.Client());
  edit->setGeometry(10, 140, 150, 24);
  form.resize(300, 200);
  form.Show();
  QApplication::setActiveWindow(&form);

  struct Road {
    const char* what;
    std::function<void()> ask;
    QMenu* opens;
  };
  const std::vector<Road> roads{
      {"the right button on the button", [&] { qx::testing::ClickOn(button, Qt::RightButton); }, help->Menu()},
      {"Shift+F10 on the button",
       [&] {
         button->setFocus();
         QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);
       },
       help->Menu()},
      {"the right button on the window", [&] { qx::testing::ClickAt(form.Client(), QPoint(250, 20), Qt::RightButton); },
       help->Menu()},
      {"the right button on the list", [&] { qx::testing::ClickOn(list->viewport(), Qt::RightButton); }, own->Menu()},
      {"Shift+F10 on the list",
       [&] {
         list->setFocus();
         QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
       },
       own->Menu()},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    shown.clear();
    road.ask();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, road.opens);
  }
  // The right button opens the menu at the pointer.
  shown.clear();
  qx::testing::ClickOn(button, Qt::RightButton);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].second, button->mapToGlobal(button->rect().center()));

  // The edit's own menu (of the system's kind, shown by the edit itself).
  shown.clear();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(shown.empty());
  auto* editMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  EXPECT_NE(editMenu, nullptr) << "Shift+F10 opened no menu of the edit";
  for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();

  // No pop-up menu: the window's keys see Shift+F10.
  form.PopupMenu = nullptr;
  int keys = 0;
  form.OnKeyDown = [&](int& key, Qt::KeyboardModifiers shift) {
    if (OpensPopupMenu(key, shift)) ++keys;
  };
  shown.clear();
  button->setFocus();
  QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(keys, 1);
  SetPopupShower(std::move(old));
}
