// The frame a form draws itself: its sizes, the system buttons and the
// system menu, moving and sizing with the mouse (top-level and inside the
// main window), the hooks that see the frame's events, the caption's
// activation with the form's own tool windows, a refused minimize, the
// window's shape and stay-on-top.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <optional>

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/form_frame.h"
#include "tests/doubles/test_frame_metrics.h"

using namespace qx;

namespace {

// Records the frame events it sees and can keep some from the form.
class FrameSpy : public QObject {
 public:
  std::vector<unsigned> commands;
  bool refuseMinimize = false;
  QSize minTrack;
  int forceHit = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == TFrameEventTypes::SysCommand()) {
      auto* c = static_cast<TSysCommandEvent*>(e);
      commands.push_back(c->Command);
      return refuseMinimize && c->Command == SC_MINIMIZE;
    }
    if (e->type() == TFrameEventTypes::MinMaxInfo() && minTrack.isValid()) {
      static_cast<TMinMaxInfoEvent*>(e)->MinTrackSize = minTrack;
      return true;
    }
    if (e->type() == TFrameEventTypes::HitTest() && forceHit) {
      static_cast<TNCHitTestEvent*>(e)->Result = forceHit;
      return true;
    }
    return false;
  }
};

struct FramedForm : ::testing::Test {
  ScopedFrameMetrics metrics{qx::testing::TestFrameMetrics()};
  TForm form;
  FrameSpy spy;
  void SetUp() override {
    form.SetFrameEmulated(true);
    form.SetBounds(100, 100, 300, 200);
    form.installEventFilter(&spy);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  QWindow* Win() { return form.windowHandle(); }
};

QPoint Mid(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

}  // namespace

TEST_F(FramedForm, ClientAreaLiesInsideTheFrameAndCaption) {
  EXPECT_EQ(form.Width(), 300);
  EXPECT_EQ(form.Height(), 200);
  EXPECT_EQ(form.ClientWidth(), 300 - 8);
  EXPECT_EQ(form.ClientHeight(), 200 - 8 - 18);
  EXPECT_EQ(form.ClientRectInWindow(), (TRect{4, 22, 296, 196}));
  const TPoint o = form.ClientOrigin();
  const QPoint w = form.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(o.X - w.x(), 4);
  EXPECT_EQ(o.Y - w.y(), 22);
  // Close, then maximize and minimize to its left: 16 x 14 each.
  EXPECT_EQ(form.SystemButtonRect(HTCLOSE), (TRect{278, 6, 294, 20}));
  EXPECT_EQ(form.SystemButtonRect(HTMAXBUTTON), (TRect{260, 6, 276, 20}));
  EXPECT_EQ(form.SystemButtonRect(HTMINBUTTON), (TRect{244, 6, 260, 20}));
  form.SetBorderIcons(biSystemMenu);
  EXPECT_EQ(form.SystemButtonRect(HTMINBUTTON), (TRect{}));
}

// A caption too long for its window (a floating bar made narrow) ends
// before the caption's boxes: nothing of its text shows beside or past the
// close box, and it ends with "..." close before them, for a window with the
// three boxes and for a tool window with its close box alone.
TEST_F(FramedForm, ALongCaptionEndsBeforeItsBoxes) {
  for (TFormBorderStyle border : {bsSizeable, bsSizeToolWin}) {
    SCOPED_TRACE(border == bsSizeable ? "sizeable" : "tool window");
    form.SetBorderStyle(border);
    form.SetFrameEmulated(true);
    form.SetBounds(100, 100, 160, 120);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto caption = [&](const std::string& text) {
      form.SetCaption(text);
      QApplication::processEvents();
      return form.grab().toImage();
    };
    const QImage empty = caption("");
    const QImage full = caption("Input / Output and a caption far too long for the narrow window");
    const TFrameSizes f = form.NCSizes();
    const TRect close = form.SystemButtonRect(HTCLOSE);
    int leftmost = close.Left;
    for (int code : {HTMINBUTTON, HTMAXBUTTON})
      if (const TRect r = form.SystemButtonRect(code); r.Width() > 0) leftmost = std::min(leftmost, r.Left);
    int changedPast = 0, changedBefore = 0;
    for (int y = f.FrameHeight; y < f.FrameHeight + f.CaptionHeight; ++y) {
      for (int x = leftmost; x < full.width(); ++x) changedPast += full.pixel(x, y) != empty.pixel(x, y);
      for (int x = 0; x < leftmost; ++x) changedBefore += full.pixel(x, y) != empty.pixel(x, y);
    }
    EXPECT_EQ(changedPast, 0) << "the caption's text runs under or past its boxes";
    EXPECT_GT(changedBefore, 20) << "the caption shows no text before its boxes";
    // It ends close before the boxes (with its "..."), not further left.
    int lastText = 0;
    for (int x = 0; x < leftmost; ++x)
      for (int y = f.FrameHeight; y < f.FrameHeight + f.CaptionHeight; ++y)
        if (full.pixel(x, y) != empty.pixel(x, y)) lastText = std::max(lastText, x);
    EXPECT_GE(lastText, leftmost - 20) << "the caption's text stops far before its boxes";
  }
}

TEST_F(FramedForm, HitTestOfTheFrame) {
  struct Case {
    QPoint at;
    int code;
  } cases[] = {
      {{150, 10}, HTCAPTION}, {{8, 10}, HTSYSMENU},        {{285, 12}, HTCLOSE},     {{150, 100}, HTCLIENT},
      {{1, 100}, HTLEFT},     {{298, 100}, HTRIGHT},       {{150, 1}, HTTOP},        {{150, 198}, HTBOTTOM},
      {{1, 1}, HTTOPLEFT},    {{298, 198}, HTBOTTOMRIGHT}, {{2, 190}, HTBOTTOMLEFT}, {{297, 5}, HTTOPRIGHT},
  };
  for (const Case& c : cases) EXPECT_EQ(form.NCHitTest(c.at), c.code) << c.at.x() << "," << c.at.y();
  form.SetBorderStyle(bsSingle);
  EXPECT_EQ(form.NCHitTest({1, 100}), HTBORDER);
}

TEST_F(FramedForm, DraggingTheCaptionMovesTheWindow) {
  const int left = form.Left(), top = form.Top();
  QTest::mousePress(Win(), Qt::LeftButton, {}, QPoint(150, 10));
  QTest::mouseMove(Win(), QPoint(180, 30));
  // The window went along: the pointer is on the same spot of it again.
  QTest::mouseRelease(Win(), Qt::LeftButton, {}, QPoint(150, 10));
  EXPECT_EQ(form.Left(), left + 30);
  EXPECT_EQ(form.Top(), top + 20);
  // The move came as the caption-drag system command.
  ASSERT_FALSE(spy.commands.empty());
  EXPECT_EQ(spy.commands.front(), SC_DRAGMOVE);
}

TEST_F(FramedForm, DraggingAnEdgeSizesTheWindowWithinTheHooksLimits) {
  QTest::mousePress(Win(), Qt::LeftButton, {}, QPoint(298, 100));
  QTest::mouseMove(Win(), QPoint(338, 100));
  QTest::mouseRelease(Win(), Qt::LeftButton, {}, QPoint(338, 100));
  EXPECT_EQ(form.Width(), 340);
  spy.minTrack = QSize(250, 100);
  QTest::mousePress(Win(), Qt::LeftButton, {}, QPoint(150, 198));
  QTest::mouseMove(Win(), QPoint(150, 40));
  QTest::mouseRelease(Win(), Qt::LeftButton, {}, QPoint(150, 40));
  EXPECT_EQ(form.Height(), 100);
}

// A window the user narrows by its edge stops where its controls would no
// longer fit (a list whose columns must stand inside it), also after a drag
// handed to a window system that takes none.
TEST_F(FramedForm, DraggingAnEdgeStopsWhereTheControlsStillFit) {
  auto* column = new QVBoxLayout(form.Client());
  auto* wide = new QWidget(form.Client());
  wide->setMinimumWidth(260);
  column->addWidget(wide);
  QApplication::processEvents();
  QTest::mousePress(Win(), Qt::LeftButton, {}, QPoint(298, 100));
  QTest::mouseMove(Win(), QPoint(20, 100));
  QTest::mouseRelease(Win(), Qt::LeftButton, {}, QPoint(20, 100));
  QApplication::processEvents();
  EXPECT_GE(wide->width(), 260);
  EXPECT_GE(form.ClientWidth(), 260);
  EXPECT_LT(form.Width(), 300) << "the edge moved at all";
}

TEST_F(FramedForm, ADoubleClickOnTheCaptionMaximizesAndRestores) {
  QTest::mouseDClick(Win(), Qt::LeftButton, {}, QPoint(150, 10));
  EXPECT_EQ(form.WindowState(), wsMaximized);
  EXPECT_EQ(spy.commands.back(), SC_MAXIMIZE);
  QTest::mouseDClick(Win(), Qt::LeftButton, {}, QPoint(150, 10));
  EXPECT_EQ(form.WindowState(), wsNormal);
  EXPECT_EQ(spy.commands.back(), SC_RESTORE);
}

TEST_F(FramedForm, SystemButtonsClickOnlyWhenReleasedOnThem) {
  const QPoint close = Mid(form.SystemButtonRect(HTCLOSE));
  QTest::mousePress(Win(), Qt::LeftButton, {}, close);
  QTest::mouseMove(Win(), QPoint(150, 100));
  QTest::mouseRelease(Win(), Qt::LeftButton, {}, QPoint(150, 100));
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(spy.commands.empty());
  QTest::mouseClick(Win(), Qt::LeftButton, {}, close);
  EXPECT_EQ(spy.commands, std::vector<unsigned>{SC_CLOSE});
  EXPECT_FALSE(form.Visible());
}

TEST_F(FramedForm, SystemMenuItemsGoOutAsCommands) {
  form.SystemMenu().AppendSeparator();
  form.SystemMenu().Append(3448, "Rollup");
  QTest::mouseClick(Win(), Qt::RightButton, {}, QPoint(150, 10));
  auto* menu = form.findChild<QMenu*>("SystemMenu");
  ASSERT_NE(menu, nullptr);
  QAction* rollup = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == "Rollup") rollup = a;
  ASSERT_NE(rollup, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(rollup).center());
  EXPECT_EQ(spy.commands, std::vector<unsigned>{3448});
  EXPECT_TRUE(form.SystemMenu().Modify(3448, "Roll Down", true));
  EXPECT_EQ(form.SystemMenu().Find(3448)->Text, "Roll Down");
  EXPECT_FALSE(form.SystemMenu().Modify(1234, "none"));
  // Alt+Space opens it too.
  form.activateWindow();
  form.setFocus();
  QTest::keyClick(&form, Qt::Key_Space, Qt::AltModifier);
  bool open = false;
  for (QMenu* m : form.findChildren<QMenu*>("SystemMenu")) open = open || m->isVisible();
  EXPECT_TRUE(open);
}

TEST_F(FramedForm, AMinimizeFromTheWindowSystemIsUndoneWhenAHookRefusesIt) {
  spy.refuseMinimize = true;
  form.setWindowState(Qt::WindowMinimized);  // as the task bar does
  EXPECT_EQ(form.WindowState(), wsNormal);
  EXPECT_EQ(spy.commands, std::vector<unsigned>{SC_MINIMIZE});
  spy.refuseMinimize = false;
  form.setWindowState(Qt::WindowMinimized);
  EXPECT_EQ(form.WindowState(), wsMinimized);
}

TEST_F(FramedForm, ShapeAndStayOnTop) {
  const QRegion disc(QRect(0, 0, 100, 100), QRegion::Ellipse);
  form.SetWindowRgn(&disc);
  EXPECT_TRUE(form.HasWindowRgn());
  EXPECT_EQ(form.mask(), disc);
  form.SetWindowRgn(nullptr);
  EXPECT_TRUE(form.mask().isEmpty());
  form.SetStayOnTop(true);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form.Visible());
  form.SetStayOnTop(false);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(FramedForm, TheCaptionStaysActiveWhileTheFormsToolWindowIsActive) {
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_TRUE(form.NCActive());
  QWidget tool(&form, Qt::Tool);
  tool.resize(50, 50);
  tool.show();
  QApplication::setActiveWindow(&tool);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
  EXPECT_TRUE(form.NCActive());
  TForm other;
  other.Show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(form.NCActive());
}

TEST(FramedChild, MovesBySizedInsideTheMainWindowByHand) {
  ScopedFrameMetrics metrics{qx::testing::TestFrameMetrics()};
  TMainForm main;
  main.resize(640, 480);
  main.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TForm child(fsMDIChild);
  child.SetFrameEmulated(true);
  child.Show();
  child.SetBounds(10, 10, 200, 150);
  ASSERT_NE(child.SubWindow(), nullptr);
  EXPECT_TRUE(child.SubWindow()->windowFlags() & Qt::FramelessWindowHint);
  QWindow* win = main.windowHandle();
  auto at = [&](QPoint p) { return child.mapTo(&main, p); };
  const QPoint grip = at({100, 10});
  QTest::mousePress(win, Qt::LeftButton, {}, grip);
  QTest::mouseMove(win, grip + QPoint(25, 15));
  QTest::mouseRelease(win, Qt::LeftButton, {}, grip + QPoint(25, 15));
  EXPECT_EQ(child.Left(), 35);
  EXPECT_EQ(child.Top(), 25);
  QTest::mousePress(win, Qt::LeftButton, {}, at({198, 75}));
  QTest::mouseMove(win, at({198, 75}) + QPoint(20, 0));
  QTest::mouseRelease(win, Qt::LeftButton, {}, at({198, 75}) + QPoint(20, 0));
  EXPECT_EQ(child.Width(), 220);
}

// ---- without a window manager ------------------------------------------------------------

namespace {

// No window manager answers for the test's lifetime.
struct NoWindowManager {
  NoWindowManager() { SetWindowManagerOverride(false); }
  ~NoWindowManager() { SetWindowManagerOverride(std::nullopt); }
};

}  // namespace

// Nobody else draws frames: a form with a border shows its own caption, whose
// close box closes it, whose caption moves it, and whose minimise box takes
// it off the screen; its client area keeps the size it was given, and bounds
// given with the frame keep theirs. A form without a border stays bare.
TEST(WithoutAWindowManager, FormsDrawTheirOwnFrameToCloseMoveAndMinimiseBy) {
  ScopedFrameMetrics metrics{qx::testing::TestFrameMetrics()};
  NoWindowManager none;
  TForm dialog;
  dialog.SetBorderStyle(bsDialog);
  dialog.SetClientSize(200, 100);
  dialog.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_TRUE(dialog.FrameEmulated());
  EXPECT_EQ(dialog.ClientWidth(), 200);
  EXPECT_EQ(dialog.ClientHeight(), 100);
  const int left = dialog.Left(), top = dialog.Top();
  QTest::mousePress(dialog.windowHandle(), Qt::LeftButton, {}, QPoint(60, 10));
  QTest::mouseMove(dialog.windowHandle(), QPoint(90, 40));
  QTest::mouseRelease(dialog.windowHandle(), Qt::LeftButton, {}, QPoint(60, 10));
  EXPECT_EQ(dialog.Left(), left + 30);
  EXPECT_EQ(dialog.Top(), top + 30);
  const TRect close = dialog.SystemButtonRect(HTCLOSE);
  ASSERT_GT(close.Width(), 0);
  QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, Mid(close));
  EXPECT_FALSE(dialog.Visible());

  TForm editor;
  editor.SetBounds(10, 20, 400, 300);
  editor.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  ASSERT_TRUE(editor.FrameEmulated());
  EXPECT_EQ(QRect(editor.Left(), editor.Top(), editor.Width(), editor.Height()), QRect(10, 20, 400, 300));
  const TRect minimise = editor.SystemButtonRect(HTMINBUTTON);
  ASSERT_GT(minimise.Width(), 0);
  QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, {}, Mid(minimise));
  EXPECT_FALSE(editor.Visible()) << "the minimise box left the window on the screen";
  editor.Show();
  EXPECT_TRUE(editor.Visible());

  TForm bare;
  bare.SetBorderStyle(bsNone);
  bare.Show();
  EXPECT_FALSE(bare.FrameEmulated());
}

// A window that holds the input of its modal run is not taken off the
// screen by its minimise box: nothing but the window leads on from it. The
// box stands greyed and a click on it does nothing, nor does the system
// menu's "Minimize" or the command; the run goes on with the window on the
// screen, and its Cancel still ends it. Shown again without a run, the box
// answers as before.
TEST(WithoutAWindowManager, AWindowInItsModalRunKeepsOnTheScreenByItsMinimiseBox) {
  ScopedFrameMetrics metrics{qx::testing::TestFrameMetrics()};
  NoWindowManager none;
  TForm setup;
  setup.SetBounds(10, 20, 400, 300);
  const std::vector<std::pair<std::string, std::function<void()>>> roads{
      {"a click on the minimise box",
       [&] {
         const TRect minimise = setup.SystemButtonRect(HTMINBUTTON);
         ASSERT_GT(minimise.Width(), 0) << "the caption shows no minimise box";
         QTest::mouseClick(setup.windowHandle(), Qt::LeftButton, {}, Mid(minimise));
       }},
      {"the system menu's Minimize",
       [&] {
         QTest::keyClick(&setup, Qt::Key_Space, Qt::AltModifier);
         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
         ASSERT_NE(menu, nullptr) << "Alt+Space opened no system menu";
         for (QAction* a : menu->actions())
           if (a->text() == QStringLiteral("Minimize")) {
             EXPECT_FALSE(a->isEnabled()) << "the system menu offers Minimize";
             a->trigger();
           }
         menu->close();
       }},
      {"the minimise command", [&] { setup.SysCommand(SC_MINIMIZE); }},
  };
  for (const auto& [what, minimise] : roads) {
    SCOPED_TRACE(what);
    bool stayed = false, greyed = false;
    QTimer::singleShot(0, &setup, [&, minimise = minimise] {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
      ASSERT_TRUE(setup.FrameEmulated());
      greyed = !setup.SystemButtonEnabled(HTMINBUTTON);
      minimise();
      QCoreApplication::processEvents();
      stayed = setup.Visible() && !setup.isMinimized();
      setup.Close();
    });
    EXPECT_EQ(setup.ExecModal(), mrCancel);
    EXPECT_TRUE(greyed) << "the minimise box answers while the window runs modally";
    EXPECT_TRUE(stayed) << "the window left the screen in its modal run";
  }
  setup.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
  EXPECT_TRUE(setup.SystemButtonEnabled(HTMINBUTTON));
  QTest::mouseClick(setup.windowHandle(), Qt::LeftButton, {}, Mid(setup.SystemButtonRect(HTMINBUTTON)));
  EXPECT_FALSE(setup.Visible()) << "out of its run, the minimise box left the window on the screen";
}

// Alt+F4 closes a window and Ctrl+F4 a child window of the main window, also
// one without a caption; neither reaches the main window.
TEST(WithoutAWindowManager, AltF4AndCtrlF4Close) {
  NoWindowManager none;
  TMainForm main;
  main.resize(640, 480);
  main.Show();
  bool mainClosed = false;
  main.OnCloseQuery = [&](bool& can) {
    mainClosed = true;
    can = false;
  };
  TForm graph;
  graph.SetBorderStyle(bsNone);
  graph.SetBounds(50, 50, 200, 150);
  graph.Show();
  QTest::keyClick(&graph, Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(graph.Visible());
  auto* child = new TForm(fsMDIChild);
  child->SetBorderStyle(bsNone);
  child->Show();
  child->SetBounds(10, 10, 200, 150);
  ASSERT_NE(child->SubWindow(), nullptr);
  child->OnClose = [](TCloseAction& a) { a = caFree; };
  QPointer<TForm> alive(child);
  QTest::keyClick(child, Qt::Key_F4, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(!alive) << "Ctrl+F4 left the child window";
  delete alive.data();
  EXPECT_FALSE(mainClosed);
  main.OnCloseQuery = nullptr;
}
