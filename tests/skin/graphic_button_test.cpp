// The graphic button driven by mouse events on the real widget: toggle
// groups, the press state machine, auto-repeat on the manual clock, hit
// zones and drop-downs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "platform/ui/application.h"
#include "skin/button_menu_list.h"
#include "skin/graphic_button.h"
#include "tests/doubles/own_drop.h"

namespace {

using namespace qx;
using namespace qx::skin;

// Delivers the event straight to the widget: sendEvent returns after the handler has run, so a
// test can check the result on its next line. It does no hit test, so a point outside the widget
// still arrives, which is how a drag off the button is played.
void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Press(QWidget* w, QPoint p) { Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
// A move has no button of its own: the cause is NoButton while the left one is reported as held,
// which makes it a drag.
void Move(QWidget* w, QPoint p) { Send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget* w, QPoint p) { Send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
void ClickButtonAt(QWidget* w, QPoint p = {5, 5}) {
  Press(w, p);
  Release(w, p);
}

struct Counted {
  ToxGraphicButton* button;
  int changes = 0;
  int clicks = 0;
};

// Holds the buttons of one test; the parent widget owns them, so the raw pointers must not be
// deleted. Each Counted sits on the heap and keeps its address when the vector grows, which the
// callbacks and the references returned by Add rely on.
struct Panel {
  QWidget parent;
  std::vector<std::unique_ptr<Counted>> buttons;
  Counted& Add(ToxButtonType type, int group, bool allowNoSel = false) {
    auto c = std::make_unique<Counted>();
    c->button = new ToxGraphicButton(&parent);
    // Buttons are 25 wide, one every 30 pixels. Test points are local to a button, so x = 40 is
    // off its face.
    c->button->setGeometry(static_cast<int>(buttons.size()) * 30, 0, 25, 25);
    c->button->SetButtonType(type);
    c->button->SetGroup(group);
    c->button->SetGroupAllowNoSel(allowNoSel);
    Counted* raw = c.get();
    c->button->OnChange = [raw] { ++raw->changes; };
    c->button->OnClick = [raw] { ++raw->clicks; };
    buttons.push_back(std::move(c));
    return *raw;
  }
};

TEST(ToggleGroup, PressedButtonIsReleasedOnlyByItsGroup) {
  Panel p;
  Counted& a = p.Add(oxbToggle, 1);
  Counted& b = p.Add(oxbToggle, 1);
  Counted& other = p.Add(oxbToggle, 2);
  ClickButtonAt(a.button);
  EXPECT_TRUE(a.button->Value());
  EXPECT_EQ(a.changes, 1);
  EXPECT_EQ(a.clicks, 1);
  EXPECT_EQ(a.button->PaintState(), 3);
  ClickButtonAt(a.button);  // a pressed toggle stays pressed
  EXPECT_TRUE(a.button->Value());
  EXPECT_EQ(a.changes, 1);
  EXPECT_EQ(a.clicks, 2);
  EXPECT_EQ(a.button->PaintState(), 0);
  ClickButtonAt(other.button);  // another group leaves it alone
  EXPECT_TRUE(a.button->Value());
  ClickButtonAt(b.button);
  EXPECT_TRUE(b.button->Value());
  EXPECT_FALSE(a.button->Value());
  // Two changes for a: one from its own first click, one when b released it. Its second click and
  // the click in group 2 added none.
  EXPECT_EQ(a.changes, 2);
  EXPECT_EQ(b.changes, 1);
  EXPECT_TRUE(other.button->Value());
}

TEST(ToggleGroup, AllowNoSelReleasesOnASecondClickAndIsShared) {
  Panel p;
  Counted& a = p.Add(oxbToggle, 3, true);
  Counted& b = p.Add(oxbToggle, 3, false);
  // a's True went out before b existed; b's write spreads it to the group.
  b.button->SetGroupAllowNoSel(true);
  EXPECT_TRUE(a.button->GroupAllowNoSel());
  ClickButtonAt(a.button);
  ClickButtonAt(a.button);
  EXPECT_FALSE(a.button->Value());
  EXPECT_EQ(a.changes, 2);
  EXPECT_EQ(a.clicks, 2);
  a.button->SetGroupAllowNoSel(false);
  EXPECT_FALSE(b.button->GroupAllowNoSel());  // the receiver copies the sender's setting
}

TEST(ToggleGroup, GroupZeroIsARadioPairAndCommandsStayUp) {
  Panel p;
  Counted& a = p.Add(oxbToggle, 0);
  Counted& b = p.Add(oxbToggle, 0);
  Counted& cmd = p.Add(oxbCommand, 0);
  // SetValue latches without a mouse event. The second call releases a, so group 0 still excludes,
  // while the command button refuses the value and reports no change.
  a.button->SetValue(true);
  b.button->SetValue(true);
  EXPECT_FALSE(a.button->Value());
  EXPECT_TRUE(b.button->Value());
  cmd.button->SetValue(true);
  EXPECT_FALSE(cmd.button->Value());
  EXPECT_EQ(cmd.changes, 0);
}

TEST(PressStateMachine, LeaveAndReenterBeforeRelease) {
  Panel p;
  Counted& a = p.Add(oxbCommand, 0);
  // Paint state 2 is pressed with the pointer over the face, 0 is up. The press is remembered
  // while the pointer is away, so coming back shows 2 again and the release counts as a click.
  Press(a.button, {5, 5});
  EXPECT_EQ(a.button->PaintState(), 2);
  Move(a.button, {40, 5});
  EXPECT_EQ(a.button->PaintState(), 0);
  Move(a.button, {6, 6});
  EXPECT_EQ(a.button->PaintState(), 2);
  Release(a.button, {6, 6});
  EXPECT_EQ(a.clicks, 1);
  Press(a.button, {5, 5});
  Move(a.button, {40, 5});
  Release(a.button, {40, 5});
  EXPECT_EQ(a.clicks, 1);  // released outside: no click
  EXPECT_FALSE(a.button->Tracking());
}

TEST(PressStateMachine, ToggleReleasedOutsideKeepsItsLatchedState) {
  Panel p;
  Counted& a = p.Add(oxbToggle, 1);
  a.button->SetValue(true);
  Press(a.button, {5, 5});
  // No move comes before this release, so the button has to judge by the release point itself: x =
  // 60 is outside, and the latched look, 3, returns.
  Release(a.button, {60, 5});
  EXPECT_EQ(a.button->PaintState(), 3);
  EXPECT_TRUE(a.button->Value());
}

TEST(Repeat, ClicksAt400_600_800_1000msAndNotOnRelease) {
  // Timers now advance by AdvanceTimers, so the times are exact and nothing waits. The switch
  // belongs to the class, not to this test, and has to be turned back at the end.
  TTimer::SetManualTicking(true);
  Panel p;
  Counted& a = p.Add(oxbRepeat, 0);
  QImage up(8, 8, QImage::Format_RGB32), down(8, 8, QImage::Format_RGB32);
  up.fill(Qt::red);
  down.fill(Qt::blue);
  a.button->SetPictureUp(up);
  a.button->SetPictureDown(down);
  Press(a.button, {5, 5});
  std::vector<int> times;
  for (int t = 0; t < 1000; t += 50) {
    // A click inside a 50 ms step is logged at the step's end: the first comes in the step that
    // starts at 350 and is stored as 400.
    const int before = a.clicks;
    TTimer::AdvanceTimers(50);
    if (a.clicks != before) times.push_back(t + 50);
  }
  EXPECT_EQ(times, (std::vector<int>{400, 600, 800, 1000}));
  EXPECT_EQ(a.button->PictureUp(), up);  // swapped four times
  // The fifth click, at 1200 ms, makes an odd number of swaps, so the up picture is the blue one
  // until the release restores it.
  TTimer::AdvanceTimers(200);
  EXPECT_EQ(a.clicks, 5);
  EXPECT_EQ(a.button->PictureUp(), down);
  Release(a.button, {5, 5});
  EXPECT_EQ(a.clicks, 5);
  EXPECT_EQ(a.button->PictureUp(), up);  // the pictures it had before the press
  EXPECT_EQ(RepeatPhase(), 0);
  TTimer::AdvanceTimers(1000);
  EXPECT_EQ(a.clicks, 5);
  TTimer::SetManualTicking(false);
}

TEST(Repeat, PointerOffTheButtonPausesTheClicks) {
  TTimer::SetManualTicking(true);
  Panel p;
  Counted& a = p.Add(oxbRepeat, 0);
  Press(a.button, {5, 5});
  Move(a.button, {60, 5});
  TTimer::AdvanceTimers(1000);
  EXPECT_EQ(a.clicks, 0);
  Move(a.button, {5, 5});
  // The repeat keeps its rhythm while the pointer is away: 200 ms after the return are enough for
  // a click, where a fresh start would need 400.
  TTimer::AdvanceTimers(200);
  EXPECT_EQ(a.clicks, 1);
  Release(a.button, {5, 5});
  TTimer::SetManualTicking(false);
}

// Replaces the menu runner for its lifetime: it records the point and returns the chosen action at
// once, null meaning no choice. The lambda holds this, so the destructor has to put the old runner
// back.
struct RecordingRunner {
  std::vector<QPoint> points;
  QAction* choose = nullptr;
  TMenuRunner old;
  RecordingRunner() {
    old = SetMenuRunner([this](QMenu*, QPoint at) {
      points.push_back(at);
      return choose;
    });
  }
  ~RecordingRunner() { SetMenuRunner(std::move(old)); }
};

TEST(DropDown, ComboOpensItsMenuOnlyOverTheArrow) {
  RecordingRunner runner;
  QWidget top;
  top.setGeometry(100, 100, 200, 100);
  auto* b = new ToxGraphicButton(&top);
  b->setGeometry(10, 20, 80, 25);
  b->SetButtonType(oxbCombo);
  QMenu menu;
  b->SetPopupMenu(&menu);
  int clicks = 0;
  b->OnClick = [&] { ++clicks; };
  // On the 80-wide button x = 70 falls on the arrow and x = 60 on the face. The menu opens at the
  // bottom left corner, (0, 25), and takes the place of the click.
  ClickButtonAt(b, {70, 10});
  ASSERT_EQ(runner.points.size(), 1u);
  EXPECT_EQ(runner.points[0], b->mapToGlobal(QPoint(0, 25)));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b->PaintState(), 0);
  ClickButtonAt(b, {60, 10});
  EXPECT_EQ(runner.points.size(), 1u);
  EXPECT_EQ(clicks, 1);
}

TEST(DropDown, PassesTheRealPointAtTheScreensEdge) {
  RecordingRunner runner;
  QWidget top;
  top.move(-300, -40);
  auto* b = new ToxGraphicButton(&top);
  b->setGeometry(0, 0, 30, 20);
  b->SetButtonType(oxbMenu);
  QMenu menu;
  b->SetPopupMenu(&menu);
  ClickButtonAt(b, {5, 5});
  ASSERT_EQ(runner.points.size(), 1u);
  EXPECT_EQ(runner.points[0], top.mapToGlobal(QPoint(0, 20)));
  // Shows that the window really went past the origin; otherwise the comparison above would pass
  // even if the point were clamped.
  EXPECT_LT(runner.points[0].x(), 0);
}

TEST(DropDown, ACommandThatDropsAnotherMenuIsSafe) {
  RecordingRunner runner;
  QWidget top;
  auto* b = new ToxGraphicButton(&top);
  b->setGeometry(0, 0, 30, 20);
  b->SetButtonType(oxbMenu);
  auto* menu = new QMenu;
  QAction* first = menu->addAction("Again");
  b->SetPopupMenu(menu);
  int ran = 0, maxOpen = 0;
  // Runs inside DropDown, once the runner has returned the item. The first run drops the menu
  // again, which triggers the item a second time before the first call returns; the ran == 1 test
  // ends the recursion.
  QObject::connect(first, &QAction::triggered, [&] {
    ++ran;
    maxOpen = std::max(maxOpen, OpenDropDowns());
    if (ran == 1) {
      // The command drops a menu again and deletes the first one.
      b->DropDown();
      menu->deleteLater();
    }
  });
  runner.choose = first;
  b->DropDown();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(OpenDropDowns(), 0);
  // deleteLater just posts an event and no event loop runs here, so the deletion is forced. The
  // action belongs to the menu and dies with it, so choose is cleared before the next DropDown.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  runner.choose = nullptr;
  b->DropDown();  // the menu is gone: nothing opens
  EXPECT_EQ(runner.points.size(), 2u);
}

TEST(DropDown, RealMenuRunsTheChosenItemAndHoverShowsItsHintUntilItCloses) {
  QWidget top;
  top.show();
  auto* b = new ToxGraphicButton(&top);
  b->setGeometry(0, 0, 30, 20);
  b->SetButtonType(oxbMenu);
  QMenu menu;
  QAction* item = menu.addAction("Item");
  item->setStatusTip("Does the thing");
  b->SetPopupMenu(&menu);
  int ran = 0;
  QObject::connect(item, &QAction::triggered, [&] { ++ran; });
  std::string hint;
  // DropDown blocks until the menu closes, so the timer is set first and fires inside the menu's
  // own event loop. The hint is copied there because closing clears it.
  QTimer::singleShot(50, [&] {
    emit menu.hovered(item);
    hint = ApplicationHint();
    menu.setActiveAction(item);
    QTest::keyClick(&menu, Qt::Key_Return);
  });
  b->DropDown();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(hint, "Does the thing");
  // The menu closed leaves no hint behind.
  EXPECT_EQ(ApplicationHint(), "");
  // Closing without a choice runs nothing, and clears the hint too.
  QTimer::singleShot(50, [&] {
    emit menu.hovered(item);
    hint = ApplicationHint();
    menu.close();
  });
  b->DropDown();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(hint, "Does the thing");
  EXPECT_EQ(ApplicationHint(), "");
}

TEST(HitZones, BorderlessReactsOnlyOverItsPicture) {
  Panel p;
  Counted& a = p.Add(oxbCommand, 0);
  a.button->resize(40, 40);
  a.button->SetStyle(bsBorderless);
  a.button->SetFont3D(fsNone);
  QImage pic(10, 10, QImage::Format_RGB32);
  pic.fill(Qt::red);
  a.button->SetPictureUp(pic);
  a.button->SetPictureX(0);
  a.button->SetPictureY(0);
  a.button->FaceImage();  // places the picture
  // Centred: (40 - 10) / 2 = 15 on both axes. The point (2, 2) is on the button but off the
  // picture.
  EXPECT_EQ(a.button->PictureRect(), (TRect{15, 15, 25, 25}));
  ClickButtonAt(a.button, {2, 2});
  EXPECT_EQ(a.clicks, 0);
  ClickButtonAt(a.button, {20, 20});
  EXPECT_EQ(a.clicks, 1);
}

TEST(HitZones, BorderInsetIsClampedAndAutoPaintsAsWin97) {
  QWidget parent;
  ToxGraphicButton b(&parent);
  b.resize(100, 30);
  // The right inset goes first because it limits the left one: 100 wide less 10 leaves 90, so 200
  // is cut to 90.
  b.BorderInset().SetRight(10);
  b.BorderInset().SetLeft(200);
  EXPECT_EQ(b.BorderInset().Left(), 90);
  EXPECT_EQ(b.Style(), bsAuto);
  EXPECT_EQ(b.EffectiveStyle(), bsWin97);
  b.SetStyle(bsWin95);
  EXPECT_EQ(b.EffectiveStyle(), bsWin95);
}

TEST(Mnemonic, TheAcceleratorTogglesAndClicks) {
  Panel p;
  Counted& a = p.Add(oxbToggle, 4);
  a.button->SetCaption("&Lines");
  EXPECT_EQ(MnemonicOf("&Lines"), 'L');
  // A doubled ampersand is a literal one, so there is no accelerator and the result is 0.
  EXPECT_EQ(MnemonicOf("A && B"), 0);
  EXPECT_TRUE(a.button->DialogChar());
  EXPECT_TRUE(a.button->Value());
  EXPECT_EQ(a.clicks, 1);
  a.button->setEnabled(false);
  EXPECT_FALSE(a.button->DialogChar());
}

TEST(Drops, OnlyAcceptedDragsReachTheButton) {
  QWidget parent;
  ToxGraphicButton b(&parent);
  QWidget view;
  int dropped = 0;
  b.OnDragDrop = [&](const TDragSource& s) {
    EXPECT_EQ(s.Row, 3);
    ++dropped;
  };
  EXPECT_FALSE(qx::testing::DropOwnRow(&view, 3, nullptr, &b));  // no OnDragOver: refused
  // The handler decides row by row: row 2 is refused, row 3 goes on to OnDragDrop. Three attempts
  // give one drop.
  b.OnDragOver = [](const TDragSource& s, bool& accept) { accept = s.Row == 3; };
  EXPECT_FALSE(qx::testing::DropOwnRow(&view, 2, nullptr, &b));
  EXPECT_TRUE(qx::testing::DropOwnRow(&view, 3, nullptr, &b));
  EXPECT_EQ(dropped, 1);
}

}  // namespace
