// The windowed button through real key and mouse events: Kind, Space on
// toggle and repeat buttons, Enter and Escape on a dialog, modal results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QtTest/QTest>

#include "platform/ui/context_help.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "skin/button_menu_list.h"
#include "skin/windowed_button.h"

namespace {

using namespace qx;
using namespace qx::skin;

// Delivers one key event straight to the widget and returns only when it has been handled, so
// focus does not decide who gets it, unlike QTest::keyClick on a window's shortcuts. Press and
// release are separate calls, which lets a test look at the button while the key is held.
void Key(QWidget* w, QEvent::Type type, int key, bool autoRepeat = false) {
  QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
  QApplication::sendEvent(w, &e);
}

// One button goes through all the kinds, so each row also proves that SetKind overwrites what the
// row before left behind: bkHelp after bkCancel must bring the modal result from 2 to 0 and Cancel
// back to false.
TEST(Kind, TableAndFallBackToCustom) {
  QWidget parent;
  ToxButton b(&parent);
  struct Case {
    ToxBtnKind kind;
    const char* caption;
    int modalResult;
    bool def, cancel;
  } cases[] = {
      {bkOK, "OK", 1, true, false},          {bkCancel, "&Cancel", 2, false, true}, {bkHelp, "&Help", 0, false, false},
      {bkYes, "&Yes", 6, true, false},       {bkNo, "&No", 7, false, true},         {bkClose, "&Close", 0, false, false},
  };
  for (const auto& c : cases) {
    b.SetKind(c.kind);
    EXPECT_EQ(b.Kind(), c.kind);
    EXPECT_EQ(b.Caption(), c.caption);
    EXPECT_EQ(b.Inner().Caption(), c.caption);
    EXPECT_EQ(b.ModalResult, c.modalResult);
    EXPECT_EQ(b.Default(), c.def);
    EXPECT_EQ(b.Cancel(), c.cancel);
  }
  // Each departure starts from a fresh SetKind, so a single changed property is enough to make
  // Kind() report bkCustom.
  b.SetKind(bkOK);
  b.SetCaption("Okay");
  EXPECT_EQ(b.Kind(), bkCustom);
  b.SetKind(bkCancel);
  b.SetCancel(false);
  EXPECT_EQ(b.Kind(), bkCustom);
  b.SetKind(bkYes);
  // This moves the result from 6 to 1, the value of bkOK. The kind must become bkCustom and not
  // bkOK, since the caption still belongs to bkYes.
  b.ModalResult = 1;
  EXPECT_EQ(b.Kind(), bkCustom);
}

TEST(Kind, CloseClosesTheFormWithoutAModalResult) {
  TForm form;
  auto* b = new ToxButton(form.Client());
  b->SetKind(bkClose);
  int clicks = 0;
  b->OnClick = [&] { ++clicks; };
  form.Show();
  // Without this check the later EXPECT_FALSE would also pass for a form that never appeared.
  ASSERT_TRUE(form.Visible());
  // The click goes to the inner face because it covers the whole button and so is what a real
  // mouse would hit.
  QTest::mouseClick(&b->Inner(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.ModalResult(), 0);
  EXPECT_EQ(clicks, 0);
}

TEST(Kind, OkSetsTheFormsModalResultAndClicks) {
  TForm form;
  auto* b = new ToxButton(form.Client());
  b->SetKind(bkOK);
  int clicks = 0;
  b->OnClick = [&] { ++clicks; };
  form.Show();
  // The form is shown without a modal loop, so the result read below was set by the click alone.
  QTest::mouseClick(&b->Inner(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(form.ModalResult(), 1);
  EXPECT_EQ(clicks, 1);
}

// A help button shows the application's help of the nearest help context
// up its parent chain (its own first) and does nothing else: no modal
// result, no OnClick. Without any context it clicks as any button.
class HelpContexts : public THelpContextHost {
 public:
  // Keeps every topic in order, so comparing with {77} also proves that help was asked for exactly
  // once.
  void HelpContext(int topic) override { shown.push_back(topic); }
  std::vector<int> shown;
};

TEST(Kind, HelpShowsTheNearestHelpContextAndNothingElse) {
  HelpContexts help;
  SetHelpContextHost(&help);
  struct Case {
    const char* what;
    int form, panel, button;  // help contexts
    std::vector<int> shown;
    int clicks;
  };
  const Case cases[] = {
      {"the panel's context", 0, 77, 0, {77}, 0},
      {"the button's own first", 5, 77, 12, {12}, 0},
      {"the form's when nothing nearer has one", 5, 0, 0, {5}, 0},
      {"none at all: an ordinary click", 0, 0, 0, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    help.shown.clear();
    TForm form;
    auto* panel = new QWidget(form.Client());
    auto* b = new ToxButton(panel);
    b->SetKind(bkHelp);
    // Zero stands for no context and passes the search on to the parent. In the third row the
    // button and panel both have 0, so the form's 5 is found; in the second the button's 12 wins
    // over 77 and 5.
    SetHelpContext(&form, c.form);
    SetHelpContext(panel, c.panel);
    SetHelpContext(b, c.button);
    int clicks = 0;
    b->OnClick = [&] { ++clicks; };
    form.Show();
    QTest::mouseClick(&b->Inner(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(help.shown, c.shown);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(form.ModalResult(), 0);
    EXPECT_TRUE(form.Visible());
    // The keyboard reaches the same: Space on the focused button.
    help.shown.clear();
    b->setFocus();
    Key(b, QEvent::KeyPress, Qt::Key_Space);
    Key(b, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(help.shown, c.shown);
  }
  // The host is a local of this test, so it has to be unregistered before it goes out of scope.
  SetHelpContextHost(nullptr);
}

// The press only shows the button as held, with the value unchanged; the release flips the value
// and calls OnClick. A second press and release flips it back and counts a second click.
TEST(Keyboard, SpaceTogglesOnRelease) {
  QWidget parent;
  ToxButton b(&parent);
  b.Inner().SetButtonType(oxbToggle);
  b.Inner().SetGroupAllowNoSel(true);
  int clicks = 0;
  b.OnClick = [&] { ++clicks; };
  Key(&b, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(b.Inner().PaintState(), 2);
  EXPECT_FALSE(b.Inner().Value());
  Key(&b, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_TRUE(b.Inner().Value());
  EXPECT_EQ(clicks, 1);
  Key(&b, QEvent::KeyPress, Qt::Key_Space);
  Key(&b, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_FALSE(b.Inner().Value());
  EXPECT_EQ(clicks, 2);
}

// The first press and the two repeated presses give 3 clicks, the repeated releases add none, and
// the real release adds the fourth.
TEST(Keyboard, HeldSpaceOnARepeatButtonClicksPerRepeatAndOnRelease) {
  QWidget parent;
  ToxButton b(&parent);
  b.Inner().SetButtonType(oxbRepeat);
  int clicks = 0;
  b.OnClick = [&] { ++clicks; };
  Key(&b, QEvent::KeyPress, Qt::Key_Space);
  // Qt reports a held key as release and press pairs marked as auto-repeat, so a marked release
  // must not be taken for the end of the hold.
  Key(&b, QEvent::KeyRelease, Qt::Key_Space, true);
  Key(&b, QEvent::KeyPress, Qt::Key_Space, true);
  Key(&b, QEvent::KeyRelease, Qt::Key_Space, true);
  Key(&b, QEvent::KeyPress, Qt::Key_Space, true);
  EXPECT_EQ(clicks, 3);
  Key(&b, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(clicks, 4);
}

// The handlers capture this, so a Dialog must stay where it was built. The widgets are children of
// the form's client and are freed along with it.
struct Dialog {
  TForm form;
  TEdit* edit;
  ToxButton* ok;
  ToxButton* cancel;
  int okClicks = 0, cancelClicks = 0;
  Dialog() {
    edit = new TEdit(form.Client());
    edit->setGeometry(5, 5, 100, 20);
    ok = new ToxButton(form.Client());
    ok->setGeometry(5, 40, 75, 25);
    ok->SetKind(bkOK);
    cancel = new ToxButton(form.Client());
    cancel->setGeometry(90, 40, 75, 25);
    cancel->SetKind(bkCancel);
    ok->OnClick = [this] { ++okClicks; };
    cancel->OnClick = [this] { ++cancelClicks; };
    form.Show();
    // Qt gives the keyboard focus, and matches shortcuts, within the active window, so the tests
    // that call setFocus depend on this.
    QApplication::setActiveWindow(&form);
  }
};

TEST(Keyboard, EnterClicksTheDefaultButtonOnlyWhileItLooksDefault) {
  Dialog d;
  d.edit->setFocus();
  // Lets pending activation and focus events run first, because the default look follows the
  // focus.
  QApplication::processEvents();
  EXPECT_TRUE(d.ok->Inner().DefaultLook());
  // Enter is typed into the edit, so the click on OK shows that the key travels from there to the
  // default button.
  QTest::keyClick(d.edit, Qt::Key_Return);
  EXPECT_EQ(d.okClicks, 1);
  d.cancel->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(d.ok->Inner().DefaultLook());
  EXPECT_TRUE(d.cancel->Inner().FocusLook());
  QTest::keyClick(d.cancel, Qt::Key_Return);
  EXPECT_EQ(d.okClicks, 1);
  EXPECT_EQ(d.cancelClicks, 1);  // the focused button is the default one now
}

TEST(Keyboard, EscapeClicksTheCancelButton) {
  Dialog d;
  d.edit->setFocus();
  QApplication::processEvents();
  QTest::keyClick(d.edit, Qt::Key_Escape);
  EXPECT_EQ(d.cancelClicks, 1);
  EXPECT_EQ(d.form.ModalResult(), 2);
  // With Cancel off no button answers Escape, so the count stays at 1.
  d.cancel->SetCancel(false);
  QTest::keyClick(d.edit, Qt::Key_Escape);
  EXPECT_EQ(d.cancelClicks, 1);
}

TEST(Keyboard, TheMnemonicClicksAFocusedButton) {
  Dialog d;
  d.cancel->setFocus();
  QApplication::processEvents();
  // The letter comes from the caption "&Cancel" that SetKind(bkCancel) gave the button.
  QTest::keyClick(d.cancel, Qt::Key_C, Qt::AltModifier);
  EXPECT_EQ(d.cancelClicks, 1);
}

TEST(Keyboard, SpaceAndTheMnemonicDropAMenuButtonsMenu) {
  int drops = 0;
  // Stands in for running the menu: it counts the drop and returns null, meaning no action was
  // chosen, so the test does not wait for a user.
  auto old = SetMenuRunner([&](QMenu*, QPoint) {
    ++drops;
    return static_cast<QAction*>(nullptr);
  });
  QWidget parent;
  ToxButton b(&parent);
  parent.show();  // a button that can take the focus
  b.SetCaption("&Options");
  b.Inner().SetButtonType(oxbMenu);
  QMenu menu;
  b.SetPopupMenu(&menu);
  int clicks = 0;
  b.OnClick = [&] { ++clicks; };
  Key(&b, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(b.Inner().PaintState(), 0);
  Key(&b, QEvent::KeyRelease, Qt::Key_Space);  // the press already ended the hold
  EXPECT_EQ(clicks, 0);
  // Built by hand because Key sends no modifiers.
  QKeyEvent alt(QEvent::KeyPress, Qt::Key_O, Qt::AltModifier, QStringLiteral("o"));
  QApplication::sendEvent(&b, &alt);
  EXPECT_EQ(drops, 2);
  EXPECT_EQ(clicks, 0);
  // The stub refers to the local counter, so the former runner must be back before the test ends.
  SetMenuRunner(std::move(old));
}

// Alt and the caption's letter, typed as the user types it (through the
// window's short cuts) with the keys in an edit of the window or on the
// button itself: a command button clicks, a toggle toggles and clicks, a menu
// button drops its menu and does not click.
TEST(Keyboard, TheAcceleratorDoesWhatTheButtonsTypeDoesWhereverTheKeysAre) {
  struct Case {
    ToxButtonType type;
    bool focusOnButton;
    int clicks, drops;
    bool value;
  };
  const std::vector<Case> cases{
      {oxbCommand, false, 1, 0, false}, {oxbCommand, true, 1, 0, false}, {oxbToggle, false, 1, 0, true},
      {oxbToggle, true, 1, 0, true},    {oxbMenu, false, 0, 1, false},   {oxbMenu, true, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) +
                 (c.focusOnButton ? ", keys on it" : ", keys in the edit"));
    int drops = 0;
    auto old = SetMenuRunner([&](QMenu*, QPoint) {
      ++drops;
      return static_cast<QAction*>(nullptr);
    });
    Dialog d;
    auto* b = new ToxButton(d.form.Client());
    b->setGeometry(5, 80, 75, 25);
    b->SetCaption("&Drop");
    b->Inner().SetButtonType(c.type);
    QMenu menu;
    // Every type gets a menu, so the rows with 0 drops prove that the type, not the presence of a
    // menu, decides what happens.
    b->SetPopupMenu(&menu);
    int clicks = 0;
    b->OnClick = [&] { ++clicks; };
    // The form is already visible, and Qt keeps a child added to a visible parent hidden until it
    // is shown; a hidden button could not take the focus.
    b->show();
    QWidget* focus = c.focusOnButton ? static_cast<QWidget*>(b) : d.edit;
    focus->setFocus();
    QApplication::processEvents();
    // If the focus went elsewhere, the two rows of a type would no longer test different places,
    // so the test stops here.
    ASSERT_TRUE(focus->hasFocus());
    QTest::keyClick(focus, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(drops, c.drops);
    EXPECT_EQ(b->Inner().Value(), c.value);
    EXPECT_EQ(b->Inner().PaintState(), c.value ? 3 : 0);  // a pressed toggle shows latched
    SetMenuRunner(std::move(old));
  }
}

// Each inner face sits in its own ToxButton, so the two are not siblings; the group must be
// matched through the parent that the outer buttons share. Clicking b therefore releases a.
TEST(Groups, WindowedTogglesOnOneParentFormARadioGroup) {
  QWidget parent;
  ToxButton a(&parent), b(&parent);
  for (ToxButton* x : {&a, &b}) {
    x->Inner().SetButtonType(oxbToggle);
    x->Inner().SetGroup(5);
  }
  QTest::mouseClick(&a.Inner(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(a.Inner().Value());
  QTest::mouseClick(&b.Inner(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b.Inner().Value());
  EXPECT_FALSE(a.Inner().Value());
}

TEST(Window, NeverZeroSizedAndTheFaceCoversIt) {
  QWidget parent;
  ToxButton b(&parent);
  b.setGeometry(10, 10, 90, 30);
  b.Inner().Background().SetStyle(oxbClear);
  parent.show();
  QApplication::processEvents();
  EXPECT_EQ(b.size(), QSize(90, 30));
  // The position is relative to the button, hence 0, 0 although the button itself stands at 10,
  // 10.
  EXPECT_EQ(b.Inner().geometry(), QRect(0, 0, 90, 30));
  EXPECT_EQ(b.focusPolicy(), Qt::StrongFocus);
  // The parent shows through the clear face; a solid face covers it.
  parent.resize(120, 60);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(255, 0, 0));
  parent.setPalette(pal);
  parent.setAutoFillBackground(true);
  b.Inner().SetTextX(0);
  b.Inner().SetTextY(0);
  QImage shot = parent.grab().toImage();
  // The point is in the parent's coordinates: 14, 14 less the button's 10, 10 is 4, 4 inside the
  // face, so red there can only be the parent showing through.
  EXPECT_EQ(shot.pixelColor(14, 14), QColor(255, 0, 0));
  b.Inner().Background().SetStyle(oxbSolid);
  // The earlier image is a copy and does not follow the style change, so the parent is drawn
  // again.
  shot = parent.grab().toImage();
  EXPECT_NE(shot.pixelColor(14, 14), QColor(255, 0, 0));
}

}  // namespace
