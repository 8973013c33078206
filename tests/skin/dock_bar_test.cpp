#include "skin/dock_bar.h"
#include "skin/graphic_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>

namespace qx {
namespace {

// A form with a bar of six 32 x 32 buttons; the bar uses the etched look
// (no grip) so that its room is its width less the borders.
struct BarForm {
  explicit BarForm(TDockAlign dock = dkTop, QRect geometry = {100, 100, 400, 300}, int buttons = 6) {
    home = std::make_unique<QWidget>();
    home->setGeometry(geometry);
    bar = new ToxDockBar(home.get());
    bar->SetStyle(oxdWin97);
    bar->SetCaption("Links");
    for (int i = 0; i < buttons; ++i) {
      auto* b = new QPushButton(QString::number(i + 1), bar);
      b->setGeometry(i * 32, 0, 32, 32);
      QObject::connect(b, &QPushButton::clicked, [this, i] { clicked.push_back(i); });
      this->buttons.push_back(b);
    }
    bar->SetDock(dock);
    bar->Loaded();
    home->show();
    QApplication::processEvents();
  }
  ~BarForm() {
    if (auto* p = ToxPopupToolbar::Instance(false)) p->ClosePopup();
  }
  QPoint HomeScreen(int dx, int dy) const { return home->mapToGlobal(QPoint(dx, dy)); }
  // Presses on an empty spot of the bar, moves to Screen and releases there.
  void Drag(QPoint screen) {
    QWidget* w = bar;
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(w, w->mapFromGlobal(screen));
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(screen));
    QApplication::processEvents();
  }
  std::unique_ptr<QWidget> home;
  ToxDockBar* bar;
  std::vector<QPushButton*> buttons;
  std::vector<int> clicked;
};

TEST(DockBarDrag, DropZonesDecideThePlace) {
  struct Case {
    const char* what;
    TOptions drop;  // options taken away
    TDockAlign from;
    int dx, dy;  // release point from the form's top left
    bool leaveBox;
    TDockAlign expected;
  };
  const Case cases[] = {
      {"30 px below the top docks at the top", 0, dkBottom, 200, 30, true, dkTop},
      {"70 px below the top floats", 0, dkTop, 200, 70, true, dkFloat},
      {"near the bottom docks at the bottom", 0, dkTop, 200, 290, true, dkBottom},
      {"near the left side docks at the left", 0, dkTop, 10, 150, true, dkLeft},
      {"without side docking the left side floats", opAllowSideDock, dkTop, 10, 150, true, dkFloat},
      {"without floating a release elsewhere changes nothing", opAllowFloat, dkTop, 200, 150, true, dkTop},
      {"inside the no-drag box nothing happens", 0, dkBottom, 0, 0, false, dkBottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BarForm f(c.from);
    f.bar->SetOptions(DefaultDockOptions & ~c.drop);
    int docked = 0;
    f.bar->OnDocked = [&] { ++docked; };
    const QPoint press = f.bar->mapToGlobal(QPoint(2, 2));
    f.Drag(c.leaveBox ? f.HomeScreen(c.dx, c.dy) : press + QPoint(1, 1));
    EXPECT_EQ(f.bar->Dock(), c.expected);
    EXPECT_FALSE(f.bar->Dragging());
    if (c.expected == dkFloat) {
      ASSERT_NE(f.bar->FloatWindow(), nullptr);
      EXPECT_TRUE(f.bar->FloatWindow()->isVisible());
      EXPECT_EQ(f.bar->window(), f.bar->FloatWindow());
      // The pointer lies inside the window it was dropped as.
      EXPECT_TRUE(QRect(f.bar->FloatLeft(), f.bar->FloatTop(), f.bar->FloatWidth(), f.bar->FloatHeight())
                      .adjusted(-1, -1, 1, 1)
                      .contains(f.HomeScreen(c.dx, c.dy)));
    } else if (c.expected == dkTop) {
      EXPECT_EQ(f.bar->parentWidget(), f.home.get());
      EXPECT_EQ(f.bar->geometry(), QRect(0, 0, 400, f.bar->DockHeight()));
    }
    EXPECT_EQ(docked, c.expected == c.from ? 0 : 1);
  }
}

std::vector<QWidget*> OutlineEdges();

// A bar in a form's client area measures its zones from the form window:
// released 30 pixels below the window's top edge (over the caption and the
// menu bar) it docks at the top. The outline shows from the press on.
TEST(DockBarDrag, ZonesLieAlongTheFormWindowAndTheOutlineShowsAtThePress) {
  TForm form;
  form.SetCaption("Board");
  auto* menu = new TMainMenu(&form);
  menu->Items()->Add("File");
  form.SetMenu(menu);
  form.SetBounds(100, 100, 400, 300);
  auto* bar = new ToxDockBar(form.Client());
  bar->SetStyle(oxdWin97);
  for (int i = 0; i < 3; ++i) (new QPushButton(QString::number(i + 1), bar))->setGeometry(i * 32, 0, 32, 32);
  bar->SetDock(dkBottom);
  bar->Loaded();
  form.Show();
  QApplication::processEvents();
  const int clientTop = form.Client()->mapToGlobal(QPoint(0, 0)).y();
  ASSERT_GE(clientTop - form.Top(), 20) << "the caption and menu lie above the client area";

  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(OutlineEdges().size(), 4u) << "no outline at the press";
  const QPoint to(form.Left() + 200, form.Top() + 30);
  QTest::mouseMove(bar, bar->mapFromGlobal(to));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(to));
  QApplication::processEvents();
  EXPECT_EQ(bar->Dock(), dkTop);
  EXPECT_TRUE(OutlineEdges().empty());
}

// A docked bar whose float rectangle holds its buttons in two columns
// (tall and narrow, as the form gave it) is dragged away and let go: its
// outline shows the window in the nearest arrangement of its buttons, and
// the window comes up there at that size, not as one row of them all; so
// again when it is docked and dragged out once more.
TEST(DockBarDrag, AFloatComesUpWhereAndAsItsOutlineShowed) {
  BarForm f(dkLeft, {100, 100, 500, 400}, 8);
  f.bar->SetFloatWidth(80);
  f.bar->SetFloatHeight(140);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const QPoint to = f.HomeScreen(250, 200);
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(2, f.bar->height() - 4));
    QTest::mouseMove(f.bar, f.bar->mapFromGlobal(to));
    QRect outline;
    for (QWidget* e : OutlineEdges()) outline |= e->geometry();
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, f.bar->mapFromGlobal(to));
    QApplication::processEvents();
    ASSERT_EQ(f.bar->Dock(), dkFloat);
    TDockForm* w = f.bar->FloatWindow();
    ASSERT_TRUE(w != nullptr && w->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(QRect(w->Left(), w->Top(), w->Width(), w->Height()), outline);
    EXPECT_LT(outline.width(), 8 * 32) << "the outline shows one row of the buttons";
    f.bar->SetDock(dkLeft);
  }
}

TEST(DockBarDrag, DoubleClickSwitchesBetweenDockedAndFloating) {
  BarForm f(dkFloat);  // loaded floating: its docked place is the top
  EXPECT_EQ(f.bar->LastDockedSide(), dkTop);
  ASSERT_TRUE(f.bar->FloatWindow()->isVisible());
  QTest::mouseDClick(f.bar, Qt::LeftButton, {}, QPoint(2, 2));
  QApplication::processEvents();
  EXPECT_EQ(f.bar->Dock(), dkTop);
  EXPECT_FALSE(f.bar->FloatWindow()->isVisible());
  QTest::mouseDClick(f.bar, Qt::LeftButton, {}, QPoint(2, 2));
  QApplication::processEvents();
  EXPECT_EQ(f.bar->Dock(), dkFloat);
  // The float window's caption answers the double click too.
  TDockForm* w = f.bar->FloatWindow();
  const TRect client = w->ClientRectInWindow();
  QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, client.Top / 2));
  QApplication::processEvents();
  EXPECT_EQ(f.bar->Dock(), dkTop);
  // Locked bars stay.
  f.bar->SetOptions(DefaultDockOptions | opLock);
  QTest::mouseDClick(f.bar, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(f.bar->Dock(), dkTop);
}

// Floating, the bar's window belongs to the window the bar sits on, which
// keeps it above that window as the windows that window owns.
TEST(DockBarFloat, TheFloatWindowBelongsToTheBarsWindow) {
  BarForm f;
  f.bar->SetDock(dkFloat);
  QApplication::processEvents();
  TDockForm* w = f.bar->FloatWindow();
  ASSERT_TRUE(w != nullptr && w->isVisible());
  EXPECT_EQ(w->BelongsTo(), f.home.get());
  ASSERT_NE(w->windowHandle(), nullptr);
  EXPECT_EQ(w->windowHandle()->transientParent(), f.home->windowHandle());
}

TEST(DockBarDrag, TheFloatWindowsCaptionDragsTheBar) {
  BarForm f(dkFloat);
  TDockForm* w = f.bar->FloatWindow();
  const TRect client = w->ClientRectInWindow();
  const QPoint caption(w->width() / 2, client.Top / 2);
  QTest::mousePress(w, Qt::LeftButton, {}, caption);
  EXPECT_TRUE(f.bar->Dragging());
  const QPoint target = f.HomeScreen(200, 30);
  QTest::mouseMove(f.bar, f.bar->mapFromGlobal(target));
  QTest::mouseRelease(f.bar, Qt::LeftButton, {}, f.bar->mapFromGlobal(target));
  QApplication::processEvents();
  EXPECT_EQ(f.bar->Dock(), dkTop);
  EXPECT_FALSE(w->isVisible());
  // Writing an alignment places the bar the same way.
  f.bar->SetAlign(alLeft);
  EXPECT_EQ(f.bar->Dock(), dkLeft);
  EXPECT_EQ(f.bar->geometry(), QRect(0, 0, f.bar->DockWidth(), 300));
  f.bar->SetAlign(alNone);
  EXPECT_EQ(f.bar->Dock(), dkFloat);
}

// While a bar is dragged its outline is four thin edges of dotted black and
// white on the screen: nothing covers what lies inside it, and it shows on
// any ground without a compositing window manager.
std::vector<QWidget*> OutlineEdges() {
  std::vector<QWidget*> edges;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "DragOutline" && w->isVisible()) edges.push_back(w);
  return edges;
}

TEST(DockBarDrag, TheOutlineIsFourDottedEdgesAroundTheDraggedPlace) {
  BarForm f(dkTop);
  QWidget* w = f.bar;
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(2, 2));
  const QPoint to = f.HomeScreen(200, 150);  // floating: a thick outline
  QTest::mouseMove(w, w->mapFromGlobal(to));
  QApplication::processEvents();
  const std::vector<QWidget*> edges = OutlineEdges();
  ASSERT_EQ(edges.size(), 4u);
  QRect ring;
  int area = 0;
  for (QWidget* e : edges) {
    ring |= e->geometry();
    area += e->width() * e->height();
    EXPECT_TRUE(e->windowFlags() & Qt::X11BypassWindowManagerHint) << "no window manager moves it";
    // Alternate black and white pixels along the edge.
    const QImage img = e->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int black = 0, white = 0, repeats = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y) & 0xFFFFFF;
        black += c == 0;
        white += c == 0xFFFFFF;
        repeats += x > 0 && c == (img.pixel(x - 1, y) & 0xFFFFFF);
      }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(repeats, 0) << "dots, not a line";
  }
  EXPECT_TRUE(ring.contains(to)) << "the pointer lies inside the outline";
  EXPECT_GE(ring.width(), 30);
  EXPECT_GE(ring.height(), 30);
  // Three pixels deep all round, and nothing over the inside.
  EXPECT_EQ(area, ring.width() * ring.height() - (ring.width() - 6) * (ring.height() - 6));
  QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(to));
  QApplication::processEvents();
  EXPECT_TRUE(OutlineEdges().empty());
  EXPECT_EQ(f.bar->Dock(), dkFloat);
}

// The pop-up that lends a bar's set-aside controls lists them in the bar's
// order, and it has no caption (its options lack opCaption); a float
// window whose bar has opCaption has one.
TEST(DockBarOverflow, ThePopUpListsTheLentControlsInTheBarsOrderWithoutACaption) {
  BarForm f(dkTop, {100, 100, 158, 200}, 8);
  ASSERT_EQ(f.bar->HiddenControls().size(), 4u);
  QTest::mouseClick(f.bar->MoreBtn(), Qt::LeftButton);
  QApplication::processEvents();
  ToxPopupToolbar* popup = ToxPopupToolbar::Instance(false);
  ASSERT_TRUE(popup && popup->Active());
  const std::vector<QWidget*>& order = popup->SortedControls();
  ASSERT_EQ(order.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(order[i], f.buttons[4 + i]) << i;
  for (std::size_t i = 5; i < 8; ++i) {
    const QRect a = f.buttons[i - 1]->geometry(), b = f.buttons[i]->geometry();
    EXPECT_TRUE(b.top() > a.top() || (b.top() == a.top() && b.left() > a.left())) << "reading order at " << i;
  }
  TDockForm* w = popup->FloatWindow();
  EXPECT_FALSE(w->CaptionBar());
  EXPECT_EQ(w->ClientRectInWindow().Top, w->NCSizes().FrameHeight);
  const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int x = 4; x < shot.width() - 4; ++x) {
    const TColor c = FromQColor(QColor(shot.pixel(x, w->NCSizes().FrameHeight + 1)));
    EXPECT_NE(c, ColorToRGB(clActiveCaption)) << x;
    EXPECT_NE(c, ColorToRGB(clInactiveCaption)) << x;
  }
  popup->ClosePopup();

  BarForm floating(dkFloat);
  TDockForm* fw = floating.bar->FloatWindow();
  EXPECT_TRUE(fw->CaptionBar());
  EXPECT_EQ(fw->ClientRectInWindow().Top, fw->NCSizes().FrameHeight + FrameMetrics().SmCaptionHeight);
  floating.bar->SetOptions(DefaultDockOptions & ~opCaption);
  EXPECT_EQ(fw->ClientRectInWindow().Top, fw->NCSizes().FrameHeight);
}

// A control aligned to the bar's right edge stays at the right end, the
// arranged controls (and the more button) left of it, docked and floating.
TEST(DockBarControls, ARightAlignedControlKeepsToTheRightEnd) {
  BarForm f(dkTop, {100, 100, 400, 200}, 4);
  auto* help = new QPushButton("?", f.bar);
  help->resize(20, 32);
  help->show();
  MarkWidgetAlign(help, alRight);
  f.bar->Realign();
  QApplication::processEvents();
  const int bw = f.bar->BorderWidth();
  EXPECT_EQ(help->geometry(), QRect(400 - bw - 20, bw, 20, 32));
  EXPECT_EQ(f.buttons[0]->x(), bw);
  // Narrowed: the more button comes left of it, the surplus set aside.
  f.home->resize(150, 200);
  QApplication::processEvents();
  EXPECT_EQ(help->geometry().right(), 150 - 1 - bw);
  EXPECT_TRUE(f.bar->MoreBtn()->isEnabled());
  EXPECT_EQ(f.bar->MoreBtn()->geometry().right() + 1, help->x());
  for (QPushButton* b : f.buttons) {
    if (b->x() < 150) {
      EXPECT_LE(b->geometry().right(), f.bar->MoreBtn()->x() - 1);
    }
  }
  // Floating: one row of the four and the aligned control at its end.
  f.bar->SetDock(dkFloat);
  QApplication::processEvents();
  EXPECT_EQ(f.bar->width(), 4 * 32 + 20 + 2 * bw);
  EXPECT_EQ(help->geometry().right(), f.bar->width() - 1 - bw);
  EXPECT_EQ(f.buttons[3]->geometry().right() + 1, help->x());
}

// The user narrows a floating bar by its side: the window takes the
// two-row shape and every control shows inside it.
TEST(DockBarFloat, NarrowedByItsSideTheBarShowsEveryControlInRows) {
  BarForm f(dkFloat);
  TDockForm* w = f.bar->FloatWindow();
  ASSERT_EQ(w->ClientWidth(), 6 * 32 + 8);
  const QPoint edge(w->width() - 1, w->height() / 2);
  QTest::mousePress(w, Qt::LeftButton, {}, edge);
  ASSERT_TRUE(f.bar->UserSizing());
  QTest::mouseMove(w, edge - QPoint(100, 0));
  QTest::mouseRelease(w, Qt::LeftButton, {}, edge - QPoint(100, 0));
  QApplication::processEvents();
  EXPECT_EQ(QSize(w->ClientWidth(), w->ClientHeight()), QSize(3 * 32 + 8, 2 * 32 + 8));
  for (QPushButton* b : f.buttons) {
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(f.bar->rect().contains(b->geometry())) << b->text().toStdString();
  }
  EXPECT_EQ(f.buttons[3]->geometry().topLeft(), QPoint(4, 36));
}

TEST(DockBarFloat, GeometryVisibilityAndThickness) {
  BarForm f(dkFloat);
  f.bar->SetDockHeight(5);
  EXPECT_EQ(f.bar->DockHeight(), 15);
  TDockForm* w = f.bar->FloatWindow();
  f.bar->SetFloatLeft(333);
  EXPECT_EQ(w->Left(), 333);
  w->SetBounds(w->Left(), w->Top(), w->Width() + 40, w->Height());
  EXPECT_EQ(f.bar->FloatWidth(), w->Width());
  int hidden = 0;
  f.bar->OnHide = [&] { ++hidden; };
  f.bar->hide();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(hidden, 1);
  f.bar->show();
  EXPECT_TRUE(w->isVisible());
  w->Close();
  QApplication::processEvents();
  EXPECT_TRUE(f.bar->isHidden());
  EXPECT_FALSE(w->isVisible());
}

TEST(DockBarFloat, UserSizingSnapsToRowShapes) {
  BarForm f(dkFloat, {100, 100, 400, 300}, 0);
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(f.bar);
    b->setGeometry(i * 30, 0, 30, 30);
    b->show();
  }
  f.bar->Realign();
  QApplication::processEvents();
  TDockForm* w = f.bar->FloatWindow();
  // One row: 120 x 30 and the borders.
  EXPECT_EQ(QSize(w->ClientWidth(), w->ClientHeight()), QSize(128, 38));
  // The user drags the bottom edge down to a height of 70 (plus borders).
  const TRect client = w->ClientRectInWindow();
  const QPoint edge(w->width() / 2, w->height() - 1);
  QTest::mousePress(w, Qt::LeftButton, {}, edge);
  EXPECT_TRUE(f.bar->UserSizing());
  EXPECT_TRUE(f.bar->VerticalSizing());
  EXPECT_EQ(f.bar->CandidateSizes().size(), 3u);
  QTest::mouseMove(w, edge + QPoint(0, 40));
  QTest::mouseRelease(w, Qt::LeftButton, {}, edge + QPoint(0, 40));
  QApplication::processEvents();
  EXPECT_FALSE(f.bar->UserSizing());
  EXPECT_EQ(QSize(w->ClientWidth(), w->ClientHeight()), QSize(68, 68));
  EXPECT_EQ(f.buttons.size(), 0u);
  (void)client;
}

TEST(DockBarOverflow, NarrowBarLendsItsSurplusThroughMore) {
  BarForm f(dkTop, {100, 100, 210, 200});
  EXPECT_TRUE(f.bar->MoreBtn()->isVisible());
  EXPECT_FALSE(f.bar->MoreBtn()->isEnabled());  // everything fits
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.buttons[static_cast<std::size_t>(i)]->x(), 4 + 32 * i);

  f.home->resize(158, 200);  // R 150 wide
  QApplication::processEvents();
  EXPECT_EQ(f.bar->MoreBtn()->geometry(), QRect(142, 4, 12, 32));
  EXPECT_TRUE(f.bar->MoreBtn()->isEnabled());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.buttons[static_cast<std::size_t>(i)]->x(), 4 + 32 * i);
  EXPECT_EQ(f.buttons[4]->x(), 4 + 128 + 500);
  EXPECT_EQ(f.buttons[5]->x(), 4 + 160 + 500);
  ASSERT_EQ(f.bar->HiddenControls().size(), 2u);

  // The more button opens the pop-up below itself with the two buttons.
  QTest::mouseClick(f.bar->MoreBtn(), Qt::LeftButton);
  QApplication::processEvents();
  ToxPopupToolbar* popup = ToxPopupToolbar::Instance(false);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->Active());
  const QRect more(f.bar->MoreBtn()->mapToGlobal(QPoint(0, 0)), f.bar->MoreBtn()->size());
  EXPECT_EQ(popup->FloatWindow()->Top(), more.bottom() + 1);
  EXPECT_EQ(popup->FloatWindow()->Left(), more.left());
  EXPECT_EQ(f.buttons[4]->parentWidget(), popup);
  EXPECT_TRUE(f.buttons[4]->isVisible());
  // It belongs to the bar's window: it stays above it and hands the keys
  // back to it when it closes.
  EXPECT_EQ(popup->FloatWindow()->BelongsTo(), f.home->window());

  // Clicking a lent button runs it, closes the pop-up and returns it.
  QTest::mouseClick(f.buttons[5], Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(f.clicked, std::vector<int>{5});
  EXPECT_FALSE(popup->Active());
  EXPECT_FALSE(popup->FloatWindow()->isVisible());
  EXPECT_EQ(f.buttons[5]->parentWidget(), f.bar);
  EXPECT_EQ(f.buttons[5]->x(), 4 + 160 + 500);  // set aside again

  // Esc closes it without a click.
  QTest::mouseClick(f.bar->MoreBtn(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(popup->Active());
  QTest::keyClick(popup->FloatWindow(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(popup->Active());
  EXPECT_EQ(f.buttons[4]->parentWidget(), f.bar);
  EXPECT_EQ(f.clicked, std::vector<int>{5});
}

// Widened again, the bar keeps its idle more button where it was, disabled
// and blank; a click there reaches the button it lies over.
TEST(DockBarOverflow, AnIdleMoreButtonLetsClicksThrough) {
  BarForm f(dkTop, {100, 100, 158, 200});
  ASSERT_EQ(f.bar->MoreBtn()->geometry(), QRect(142, 4, 12, 32));
  f.home->resize(400, 200);
  QApplication::processEvents();
  ASSERT_FALSE(f.bar->MoreBtn()->isEnabled());
  ASSERT_EQ(f.buttons[4]->geometry(), QRect(132, 4, 32, 32));
  const QPoint at = f.bar->MoreBtn()->mapTo(f.home.get(), QPoint(6, 16));
  QTest::mouseClick(f.home->windowHandle(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_EQ(f.clicked, std::vector<int>{4});
  EXPECT_FALSE(f.bar->Dragging());
}

// A skinned graphic button on a bar keeps its press: the click runs it and
// the bar starts no drag.
TEST(DockBarControls, AGraphicButtonOnTheBarIsClicked) {
  BarForm f(dkTop, {100, 100, 400, 200}, 2);
  auto* g = new skin::ToxGraphicButton(f.bar);
  g->SetCaption("Go");
  g->resize(40, 24);
  int clicks = 0;
  g->OnClick = [&] { ++clicks; };
  QApplication::processEvents();
  ASSERT_TRUE(g->isVisible());
  const QPoint at = g->mapTo(f.home.get(), g->rect().center());
  QTest::mousePress(f.home->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(f.bar->Dragging());
  QTest::mouseRelease(f.home->windowHandle(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(f.home->windowHandle(), Qt::LeftButton, {}, g->mapTo(f.home.get(), QPoint(3, 3)));
  QApplication::processEvents();
  EXPECT_EQ(clicks, 2);
}

TEST(DockBarOverflow, PopupFlipsAtTheScreenEdges) {
  const QRect screen = QApplication::primaryScreen()->geometry();
  BarForm f(dkBottom, {screen.right() + 1 - 158, screen.bottom() + 1 - 100, 158, 100});
  QTest::mouseClick(f.bar->MoreBtn(), Qt::LeftButton);
  QApplication::processEvents();
  ToxPopupToolbar* popup = ToxPopupToolbar::Instance(false);
  ASSERT_TRUE(popup->Active());
  const QRect more(f.bar->MoreBtn()->mapToGlobal(QPoint(0, 0)), f.bar->MoreBtn()->size());
  TDockForm* w = popup->FloatWindow();
  EXPECT_EQ(w->Top() + w->Height(), more.top());
  EXPECT_EQ(w->Left() + w->Width(), more.right() + 1);
}

TEST(DockBarOverflow, ABarDestroyedWhileLendingTakesItsControlsBack) {
  auto f = std::make_unique<BarForm>(dkTop, QRect{100, 100, 158, 200});
  QTest::mouseClick(f->bar->MoreBtn(), Qt::LeftButton);
  QApplication::processEvents();
  ToxPopupToolbar* popup = ToxPopupToolbar::Instance(false);
  ASSERT_TRUE(popup->Active());
  QPointer<QPushButton> lent = f->buttons[5];
  ASSERT_EQ(lent->parentWidget(), popup);
  delete f->bar;  // the pop-up is still open
  EXPECT_FALSE(popup->Active());
  EXPECT_TRUE(lent.isNull());  // it went with its bar
  EXPECT_EQ(popup->Source(), nullptr);
  QApplication::processEvents();
}

TEST(DockBarOverflow, HeldScrollButtonRepeats) {
  TTimer::SetManualTicking(true);
  {
    BarForm f(dkTop, {100, 100, 158, 200});
    f.bar->SetScrollButtons(true);
    QApplication::processEvents();
    EXPECT_FALSE(f.bar->MoreBtn()->isVisible());
    ToxScrollBtn* fwd = f.bar->ForwardButton();
    ASSERT_TRUE(fwd->isVisible());
    EXPECT_EQ(f.bar->BackButton()->width(), 0);
    QTest::mousePress(fwd, Qt::LeftButton, {}, QPoint(5, 5));
    TTimer::AdvanceTimers(299);
    EXPECT_EQ(f.bar->ScrollOffset(), 0);
    TTimer::AdvanceTimers(1);
    EXPECT_EQ(f.bar->ScrollOffset(), 1);
    TTimer::AdvanceTimers(200);
    EXPECT_EQ(f.bar->ScrollOffset(), 2);
    EXPECT_EQ(f.bar->BackButton()->width(), 12);
    EXPECT_TRUE(f.bar->BackButton()->isEnabled());
    QTest::mouseRelease(fwd, Qt::LeftButton, {}, QPoint(5, 5));  // the release clicks once more
    EXPECT_EQ(f.bar->ScrollOffset(), 3);
    TTimer::AdvanceTimers(1000);
    EXPECT_EQ(f.bar->ScrollOffset(), 3);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(f.bar->BackButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.bar->ScrollOffset(), 0);
    EXPECT_EQ(f.bar->BackButton()->width(), 0);
  }
  TTimer::SetManualTicking(false);
}

// A scroll button held down steps as far as single clicks go and no
// further, docked along and across: the layout disables the forward button
// once the last control shows, and the held button stops there, leaving the
// bar as the clicks leave it; the back button held goes back to the start,
// every control in its place.
// The presses come through the window, held while the timer's ticks pass.
TEST(DockBarOverflow, AHeldScrollButtonStopsWhereClicksStop) {
  TTimer::SetManualTicking(true);
  for (const TDockAlign dock : {dkTop, dkLeft}) {
    SCOPED_TRACE(dock == dkTop ? "along the top" : "down the left side");
    const QRect place = dock == dkTop ? QRect{100, 100, 158, 200} : QRect{100, 100, 200, 158};
    const auto scrolling = [&] {
      auto f = std::make_unique<BarForm>(dock, place);
      f->bar->SetScrollButtons(true);
      QApplication::processEvents();
      return f;
    };
    const auto at = [](BarForm& f, QWidget* b) { return b->mapTo(f.home.get(), b->rect().center()); };
    // By single clicks, until the forward button is disabled.
    int stop = 0;
    QImage byClicks;
    {
      auto f = scrolling();
      ToxScrollBtn* fwd = f->bar->ForwardButton();
      for (int i = 0; i < 20 && fwd->isEnabled(); ++i)
        QTest::mouseClick(f->home->windowHandle(), Qt::LeftButton, {}, at(*f, fwd));
      ASSERT_FALSE(fwd->isEnabled()) << "the clicks never reached the end";
      stop = f->bar->ScrollOffset();
      ASSERT_GT(stop, 0);
      byClicks = f->bar->grab().toImage();
    }
    // Held down: the same stop, and the same bar.
    auto f = scrolling();
    const auto places = [&] {
      std::vector<QRect> r;
      for (const QPushButton* b : f->buttons) r.push_back(b->geometry());
      return r;
    };
    const std::vector<QRect> start = places();
    ToxScrollBtn* fwd = f->bar->ForwardButton();
    QTest::mousePress(f->home->windowHandle(), Qt::LeftButton, {}, at(*f, fwd));
    TTimer::AdvanceTimers(300);
    for (int tick = 0; tick < 20; ++tick) TTimer::AdvanceTimers(200);
    EXPECT_EQ(f->bar->ScrollOffset(), stop);
    QTest::mouseRelease(f->home->windowHandle(), Qt::LeftButton, {}, at(*f, fwd));
    EXPECT_EQ(f->bar->ScrollOffset(), stop);
    EXPECT_EQ(f->bar->grab().toImage(), byClicks) << "the held button left the bar otherwise than the clicks";
    // The back button held goes back to the start and stops.
    ToxScrollBtn* back = f->bar->BackButton();
    QTest::mousePress(f->home->windowHandle(), Qt::LeftButton, {}, at(*f, back));
    TTimer::AdvanceTimers(300);
    for (int tick = 0; tick < 20; ++tick) TTimer::AdvanceTimers(200);
    QTest::mouseRelease(f->home->windowHandle(), Qt::LeftButton, {}, at(*f, back));
    EXPECT_EQ(f->bar->ScrollOffset(), 0);
    EXPECT_EQ(places(), start) << "the controls came back elsewhere";
    // A click after the hold still steps.
    QTest::mouseClick(f->home->windowHandle(), Qt::LeftButton, {}, at(*f, fwd));
    EXPECT_EQ(f->bar->ScrollOffset(), 1);
  }
  TTimer::SetManualTicking(false);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

TEST(DockBarPaint, FrameRingsGripAndSeparators) {
  struct Case {
    TDockBarStyle style;
    TColor outer, inner;  // pixels (0, h/2) and (1, h/2)
    bool grip;
  };
  const Case cases[] = {
      {oxdWin31, clWindowFrame, clBtnHighlight, false},
      {oxdWin97, clBtnShadow, clBtnHighlight, false},
      {oxdWin98, clBtnShadow, clBtnHighlight, true},
      {oxdWin2K, clBtnFace, clBtnFace, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    QWidget home;
    home.setGeometry(100, 100, 300, 100);
    auto* bar = new ToxDockBar(&home);
    bar->SetStyle(c.style);
    auto* a = new QWidget(bar);
    a->setGeometry(0, 0, 22, 22);
    auto* space = new ToxSpace(bar);
    space->setGeometry(22, 0, 10, 22);
    auto* b = new QWidget(bar);
    b->setGeometry(32, 0, 22, 22);
    bar->Loaded();
    home.show();
    QApplication::processEvents();
    EXPECT_EQ(bar->DockHeight(), 30);  // 22-pixel controls and 4-pixel borders
    const QImage img = bar->grab().toImage();
    const int y = img.height() / 2;
    EXPECT_EQ(img.pixelColor(0, y), ToQColor(c.outer));
    EXPECT_EQ(img.pixelColor(1, y), ToQColor(c.inner));
    // The grip: two raised bars 3 pixels thick, 4 pixels in.
    EXPECT_EQ(img.pixelColor(4, y) == ToQColor(clBtnHighlight), c.grip);
    const int lead = c.grip ? 4 + 8 : 4;
    EXPECT_EQ(a->x(), lead);
    // A separator in the row is an etched vertical line from the etched looks on.
    const QImage sep = space->grab().toImage();
    const bool etched = c.style != oxdWin31;
    EXPECT_EQ(sep.pixelColor(5, 11) == ToQColor(clBtnShadow), etched);
    EXPECT_EQ(sep.pixelColor(6, 11) == ToQColor(clBtnHighlight), etched);
  }
}

}  // namespace
}  // namespace qx
