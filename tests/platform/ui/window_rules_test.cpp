// The window rules as a form meets them on the offscreen platform: a window
// that opens is the active one, a modal result closes as a close does, a
// click on a form's own area leaves the focused control alone, and keys go
// to the focused control before a form's preview and key-up handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/window_rules.h"

using namespace qx;

namespace {

void Settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

}  // namespace

// Every close runs the form's close question and close step: by the close
// box, and by a modal result.  Either may keep the form open, and the run
// goes on until the question lets it close.
TEST(WindowRules, AModalResultClosesAsACloseDoes) {
  struct Case {
    const char* what;
    int refusals;           // the close question says no this often first
    TCloseAction action;    // what the close step answers after that
    int expectedQuestions;  // close questions asked in all
  };
  const Case cases[] = {
      {"a plain close", 0, caHide, 1},
      {"a question that refuses once", 1, caHide, 2},
      {"a close step that keeps the form once", 0, caNone, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* dialog = new TForm;
    QPointer<TForm> alive(dialog);
    int questions = 0, closes = 0, results = 0;
    dialog->OnCloseQuery = [&](bool& can) {
      ++questions;
      can = questions > c.refusals;
    };
    dialog->OnClose = [&](TCloseAction& action) {
      ++closes;
      EXPECT_EQ(action, caHide);
      action = closes == 1 ? c.action : caHide;
    };
    // The user's OK button sets the result; when the form stays open he
    // presses it again.
    std::function<void()> pressOk = [&] {
      if (!alive || !alive->InModal()) return;
      ++results;
      alive->SetModalResult(mrOk);
      if (results < 5) QTimer::singleShot(0, alive, pressOk);
    };
    QTimer::singleShot(0, dialog, pressOk);
    EXPECT_EQ(dialog->ExecModal(), mrOk);
    EXPECT_EQ(questions, c.expectedQuestions);
    EXPECT_FALSE(dialog->Visible());
    delete dialog;
    Settle();
  }
  // A close step that frees the form frees it after the run.
  auto* dialog = new TForm;
  QPointer<TForm> alive(dialog);
  dialog->OnClose = [](TCloseAction& action) { action = caFree; };
  QTimer::singleShot(0, dialog, [dialog] { dialog->SetModalResult(mrYes); });
  EXPECT_EQ(dialog->ExecModal(), mrYes);
  Settle();
  EXPECT_TRUE(alive.isNull());
}

// A window the program shows (not only a dialog) is the active form at once:
// its activation step runs with its show step, and the one before steps back.
TEST(WindowRules, AWindowThatOpensIsTheActiveForm) {
  TForm main;
  main.Show();
  EXPECT_EQ(TForm::ActiveForm(), &main);
  TForm tool;  // a plain window, as the help window or the tool box
  int activations = 0, deactivations = 0;
  tool.OnActivate = [&] { ++activations; };
  main.OnDeactivate = [&] { ++deactivations; };
  tool.Show();
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(deactivations, 1);
  EXPECT_EQ(TForm::ActiveForm(), &tool);
  // Shown again while it shows, behind another: it is the active form again.
  main.BringToFront();
  QApplication::setActiveWindow(&main);
  Settle();
  EXPECT_EQ(TForm::ActiveForm(), &main);
  const int before = activations;
  tool.Show();
  Settle();
  EXPECT_GT(activations, before);
  EXPECT_EQ(TForm::ActiveForm(), &tool);
  // A window the program shows by itself (one coming back) takes nothing.
  tool.Hide();
  main.BringToFront();
  QApplication::setActiveWindow(&main);
  Settle();
  EXPECT_EQ(TForm::ActiveForm(), &main);
  {
    TWindowRules::TQuietShow quiet;
    tool.Show();
  }
  EXPECT_EQ(TForm::ActiveForm(), &main);
}

// A click on the form itself (its empty client area, its caption) leaves the
// keys with the control that has them.
TEST(WindowRules, AClickOnTheFormLeavesTheFocusedControl) {
  TForm f;
  f.SetClientSize(300, 200);
  auto* edit = new TEdit(f.Client());
  edit->setGeometry(10, 10, 100, 24);
  f.Show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  edit->setFocus();
  QTest::keyClicks(edit, "ab");
  QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(250, 150));
  QTest::mouseClick(f.Client(), Qt::LeftButton, {}, QPoint(200, 120));
  Settle();
  EXPECT_EQ(QApplication::focusWidget(), edit);
  QTest::keyClicks(QApplication::focusWidget(), "c");
  EXPECT_EQ(edit->Text(), "abc");
}

// Keys go to the focused control first: a form's preview sees only the keys
// the control does not use, and a form's key-up handler without preview
// runs only for keys whose press reached the form.
TEST(WindowRules, APreviewLeavesTheKeysAFocusedControlUses) {
  TForm f;
  f.SetClientSize(300, 300);
  auto* radio = new QRadioButton("one", f.Client());
  radio->setGeometry(10, 10, 100, 20);
  (new QRadioButton("two", f.Client()))->setGeometry(10, 30, 100, 20);
  auto* button = new QPushButton("press", f.Client());
  button->setGeometry(10, 60, 100, 24);
  auto* list = new QListWidget(f.Client());
  list->addItems({"a", "b", "c"});
  list->setGeometry(10, 100, 100, 80);
  auto* edit = new TEdit(f.Client());
  edit->setGeometry(10, 200, 100, 24);
  auto* plain = new QWidget(f.Client());  // takes the focus, uses no key
  plain->setFocusPolicy(Qt::StrongFocus);
  plain->setGeometry(150, 10, 50, 50);
  f.SetKeyPreview(true);
  std::vector<int> seen;
  f.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
    seen.push_back(key);
    key = 0;
  };
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  f.Show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  struct Case {
    const char* what;
    QWidget* control;
    Qt::Key key;
    bool previewSees;
  };
  const Case cases[] = {
      {"Down on a radio button", radio, Qt::Key_Down, false},
      {"Space on a button", button, Qt::Key_Space, false},
      {"Down in a list", list, Qt::Key_Down, false},
      {"Right in a text field", edit, Qt::Key_Right, false},
      {"a letter in a text field", edit, Qt::Key_X, false},
      {"Escape in a text field", edit, Qt::Key_Escape, true},
      {"F2 on a button", button, Qt::Key_F2, true},
      {"Left on a control that uses no key", plain, Qt::Key_Left, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.control->setFocus();
    Settle();
    seen.clear();
    QTest::keyClick(c.control, c.key);
    EXPECT_EQ(!seen.empty(), c.previewSees);
  }
  EXPECT_EQ(clicks, 1);              // Space pressed the button
  EXPECT_GE(list->currentRow(), 0);  // Down chose a row
  f.SetKeyPreview(false);

  // Without preview the key-up handler sees only the keys that reached the
  // form: not those a control took.
  std::vector<int> ups;
  f.OnKeyDown = nullptr;
  f.OnKeyUp = [&](int& key, Qt::KeyboardModifiers) { ups.push_back(key); };
  edit->setFocus();
  Settle();
  QTest::keyClick(edit, Qt::Key_Y);
  EXPECT_TRUE(ups.empty()) << "the form's key-up ran for a key the text field took";
  plain->setFocus();
  Settle();
  QTest::keyClick(plain, Qt::Key_F3);
  EXPECT_EQ(ups, (std::vector<int>{Qt::Key_F3}));
}

// Tab in a memo moves on to the next control of the form, as in every other
// control: the memo wants no tabs (the buttons under a comment are reached).
TEST(WindowRules, TabMovesOnFromAMemo) {
  TForm f;
  f.SetClientSize(300, 200);
  auto* memo = new TMemo(f.Client());
  memo->setGeometry(10, 10, 200, 80);
  auto* button = new QPushButton("Cancel", f.Client());
  button->setGeometry(10, 100, 80, 24);
  f.Show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  memo->setFocus();
  QTest::keyClicks(memo, "note");
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), button);
  EXPECT_EQ(memo->Text(), "note");
  QTest::keyClick(button, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), memo);
}
