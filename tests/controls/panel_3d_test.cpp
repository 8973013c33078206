// Panels, the tool bar's row layout in its stored order, and the status bar,
// on a shown form.
#include "controls/panel_3d.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include "controls/button_3d.h"
#include "controls/label_3d.h"
#include "platform/ui/form.h"

namespace qx {
namespace {

class PanelOnForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm;
    form_->SetClientSize(640, 300);
  }
  void Show() {
    form_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    QApplication::processEvents();
  }
  void TearDown() override { delete form_; }

  template <class W>
  W* Named(QWidget* parent, const char* name, int width, int height) {
    auto* w = new W(parent);
    w->setObjectName(name);
    w->resize(width, height);
    return w;
  }

  ScopedClassicPalette palette_;
  TForm* form_ = nullptr;
};

// The help window's tool bar: eleven controls in the stored order.
TEST_F(PanelOnForm, HelpToolbarLayout) {
  auto* bar = new TBvToolbar(form_->Client());
  bar->SetShowDivider(false);
  bar->SetBorderInner(fsNone);
  bar->SetBorderOuter(fsNone);
  bar->SetBorderSides(SideBit(sdTop));
  bar->SetBorderWidth(0);
  bar->SetFrameSides(kNoSides);
  // Made in another order than the stored one.
  Named<TBvToolbarButton>(bar, "BtnExit", 25, 25);
  Named<TBvSpacer>(bar, "BvSpacer3", 8, 25);
  Named<TBvToolbarButton>(bar, "BtnPrint", 25, 25);
  Named<TBvSpacer>(bar, "BvSpacer2", 8, 25);
  Named<TBvToolbarButton>(bar, "BtnNext", 25, 25);
  Named<TBvToolbarButton>(bar, "BtnPrevious", 25, 25);
  Named<TBvSpacer>(bar, "BvSpacer1", 8, 25);
  auto* label = new TBvLabel(bar, "Equations");
  label->setObjectName("BvLabel1");
  label->SetAutoSize(false);
  label->resize(196, 16);
  Named<TBvSpacer>(bar, "BvSpacer", 8, 25);
  Named<TBvToolbarButton>(bar, "BtnOpen", 25, 25);
  Named<TBvToolbarButton>(bar, "BtnNew", 25, 25);
  const std::vector<std::string> order = {"BtnNew",  "BtnOpen",   "BvSpacer", "BvLabel1",  "BvSpacer1", "BtnPrevious",
                                          "BtnNext", "BvSpacer2", "BtnPrint", "BvSpacer3", "BtnExit"};
  bar->SetToolbarControls(order);
  Show();

  EXPECT_EQ(bar->ToolbarControls(), order);
  std::vector<int> lefts;
  for (QWidget* w : bar->Controls()) lefts.push_back(w->x());
  EXPECT_EQ(lefts, (std::vector<int>{4, 29, 54, 62, 258, 266, 291, 316, 324, 349, 357}));
  EXPECT_EQ(label->y(), 6);
  EXPECT_EQ(bar->Controls()[0]->y(), 2);
  EXPECT_EQ(bar->height(), 29);
  EXPECT_EQ(bar->width(), 640);
  EXPECT_EQ(bar->y(), 0);

  // Removing a listed control closes the gap.
  delete form_->findChild<QWidget*>("BvSpacer");
  EXPECT_EQ(label->x(), 54);
  EXPECT_EQ(bar->Controls().size(), 10u);
}

TEST_F(PanelOnForm, StoredOrderSkipsUnknownNamesAndAppendsTheRest) {
  auto* bar = new TBvToolbar(form_->Client());
  auto* a = Named<TBvToolbarButton>(bar, "A", 25, 25);
  auto* b = Named<TBvToolbarButton>(bar, "B", 25, 25);
  auto* c = Named<TBvToolbarButton>(bar, "C", 25, 25);
  Named<TBvToolbarButton>(form_->Client(), "Elsewhere", 25, 25);
  bar->SetToolbarControls({"C", "Gone", "Elsewhere", "A"});
  EXPECT_EQ(bar->Controls(), (std::vector<QWidget*>{c, a, b}));
  // Stored names are found whatever their case.
  bar->SetToolbarControls({"b", "c"});
  EXPECT_EQ(bar->Controls(), (std::vector<QWidget*>{b, c, a}));
}

// A dock site with a dock manager: each docked control under a 13-pixel
// band in the active caption's colour, its caption and a close button
// (down the left in a panel at the top); the close button hides it and the
// others take its room.
TEST_F(PanelOnForm, DockManagerPutsDockedControlsUnderCaptionBands) {
  auto* site = new TBvCustomPanel(form_->Client());
  site->SetBounds(10, 10, 200, 160);
  EXPECT_TRUE(site->ShowDockClientCaptions());
  site->SetDockSite(true);
  site->SetUseDockManager(true);
  ASSERT_NE(site->DockManager(), nullptr);
  auto* one = new TPanel(form_->Client(), "");
  one->setWindowTitle("One");
  auto* two = new TPanel(form_->Client(), "");
  two->setWindowTitle("Two");
  ASSERT_TRUE(site->DockClient(one));
  ASSERT_TRUE(site->DockClient(two));
  Show();
  const TRect content = site->AlignRect();
  const int half = content.Height() / 2;
  EXPECT_EQ(one->geometry(), QRect(content.Left, content.Top + 13, content.Width(), half - 13));
  EXPECT_EQ(two->geometry(),
            QRect(content.Left, content.Top + half + 13, content.Width(), content.Height() - half - 13));

  const QImage shot = site->grab().toImage();
  const TRect band = site->DockManager()->CaptionRect(one);
  const TRect close = site->DockManager()->CloseRect(one);
  EXPECT_EQ(close.Left, band.Right - 14);
  EXPECT_EQ(close.Bottom, band.Top + 12);
  int caption = 0, text = 0, cross = 0;
  for (int y = band.Top; y < band.Bottom; ++y)
    for (int x = band.Left; x < close.Left; ++x) {
      const TColor c = FromQColor(shot.pixelColor(x, y));
      caption += c == ColorToRGB(clActiveCaption);
      // The caption's ink, smoothed into the ground at its edges.
      text += c != ColorToRGB(clActiveCaption);
    }
  for (int y = close.Top; y < close.Bottom; ++y)
    for (int x = close.Left; x < close.Right; ++x) cross += FromQColor(shot.pixelColor(x, y)) == ColorToRGB(clBtnText);
  EXPECT_GT(caption, band.Width() * 13 / 2) << "the band's ground";
  EXPECT_GT(text, 5) << "the caption";
  EXPECT_GT(cross, 6) << "the close button's cross";

  // The close button hides its control; the other takes the whole room.
  QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(close.Left + 5, close.Top + 5));
  EXPECT_TRUE(one->isHidden());
  EXPECT_EQ(two->geometry(), QRect(content.Left, content.Top + 13, content.Width(), content.Height() - 13));

  // At the top of its form the bands run down the left side.
  site->SetAlign(alTop);
  QApplication::processEvents();
  const TRect top = site->AlignRect();
  EXPECT_EQ(two->geometry(), QRect(top.Left + 13, top.Top, top.Width() - 13, top.Height()));
  EXPECT_EQ(site->DockManager()->CloseRect(two).Right, top.Left + 12);

  // Without captions: a plain 12-pixel grabber of the button face.
  site->SetShowDockClientCaptions(false);
  EXPECT_EQ(two->x(), top.Left + 12);
  const QImage plain = site->grab().toImage();
  EXPECT_NE(FromQColor(plain.pixelColor(top.Left + 6, top.Bottom - 20)), ColorToRGB(clActiveCaption));
}

TEST_F(PanelOnForm, NarrowToolbarWrapsToASecondRow) {
  auto* holder = new QWidget(form_->Client());
  holder->setGeometry(0, 0, 100, 200);
  auto* bar = new TBvToolbar(holder);
  std::vector<TBvToolbarButton*> buttons;
  for (const char* n : {"a", "b", "c", "d"}) buttons.push_back(Named<TBvToolbarButton>(bar, n, 30, 25));
  Show();
  EXPECT_EQ(bar->width(), 100);
  EXPECT_EQ(bar->height(), 54);
  EXPECT_EQ(buttons[2]->x(), 64);
  EXPECT_EQ(buttons[3]->x(), 4);
  EXPECT_EQ(buttons[3]->y(), 27);

  buttons[1]->hide();  // hidden controls leave no gap
  QApplication::processEvents();
  EXPECT_EQ(buttons[2]->x(), 34);
  EXPECT_EQ(buttons[3]->x(), 64);
  EXPECT_EQ(bar->height(), 29);

  bar->SetWrapControls(false);
  buttons[1]->show();
  QApplication::processEvents();
  EXPECT_EQ(buttons[3]->x(), 94);
}

TEST_F(PanelOnForm, VerticalToolbarLaysOutColumns) {
  auto* bar = new TBvToolbar(form_->Client());
  bar->SetAlign(alLeft);
  auto* spacer = Named<TBvSpacer>(bar, "s", 8, 25);
  bar->SetOrientation(orVertical);
  EXPECT_EQ(spacer->width(), 25);  // spacers turn with the bar
  EXPECT_EQ(spacer->height(), 8);
  std::vector<TBvToolbarButton*> buttons;
  for (const char* n : {"a", "b"}) buttons.push_back(Named<TBvToolbarButton>(bar, n, 25, 25));
  Show();
  EXPECT_EQ(bar->x(), 0);
  EXPECT_EQ(bar->height(), form_->ClientHeight());
  EXPECT_EQ(spacer->y(), 4);
  EXPECT_EQ(buttons[0]->y(), 12);
  EXPECT_EQ(buttons[1]->y(), 37);
  EXPECT_EQ(buttons[0]->x(), 4);  // the margin, not the top margin, across the columns
  EXPECT_EQ(bar->width(), 25 + 2 + 2);

  bar->SetButtonSize(40, 36, true);
  EXPECT_EQ(buttons[0]->width(), 40);
  EXPECT_EQ(bar->RowHeight(), 40);
  EXPECT_TRUE(buttons[0]->GlyphAbove());
  bar->SetOrientation(orHorizontal);
  EXPECT_EQ(spacer->width(), 8);
  EXPECT_EQ(spacer->height(), 25);
}

TEST_F(PanelOnForm, FrameSidesDrawABlackLineAndMoveTheBorders) {
  auto* panel = new TBvCustomPanel(form_->Client());
  panel->SetBounds(10, 10, 50, 30);
  panel->SetBorderOuter(fsNone);
  panel->SetFrameSides(SideBit(sdBottom));
  Show();
  EXPECT_EQ(panel->ContentRect(false), (TRect{0, 0, 50, 29}));
  const QImage img = panel->grab().toImage();
  EXPECT_EQ(FromQColor(img.pixelColor(0, 29)), clBlack);
  EXPECT_EQ(FromQColor(img.pixelColor(49, 29)), clBlack);
  EXPECT_EQ(FromQColor(img.pixelColor(25, 28)), clSilver);

  panel->SetBorderOuter(fsRaised);
  const QImage raised = panel->grab().toImage();
  EXPECT_EQ(FromQColor(raised.pixelColor(0, 0)), RGBColor(223, 223, 223));
  EXPECT_EQ(FromQColor(raised.pixelColor(49, 28)), clBlack);  // the outer dark line, above the frame line
  EXPECT_EQ(FromQColor(raised.pixelColor(48, 27)), clGray);
}

TEST_F(PanelOnForm, StatusBarSimpleStatusHidesItsChildren) {
  auto* bar = new TBvStatusBar(form_->Client());
  auto* button = new TBvButton(bar, "Edit Row");
  button->SetBounds(4, 2, 80, 15);
  Show();
  EXPECT_EQ(bar->height(), 19);
  EXPECT_EQ(bar->y(), form_->ClientHeight() - 19);
  EXPECT_TRUE(button->isVisible());
  bar->SetSimpleStatus(true);
  EXPECT_FALSE(button->isVisible());
  bar->SetSimpleStatus(false);
  EXPECT_TRUE(button->isVisible());

  // The size grip's first highlight line runs up from the bottom left of its square.
  const QImage img = bar->grab().toImage();
  const int w = bar->width(), h = bar->height();
  EXPECT_EQ(FromQColor(img.pixelColor(w - 13, h - 2)), clWhite);
  EXPECT_EQ(FromQColor(img.pixelColor(w - 12, h - 2)), clGray);
}

TEST_F(PanelOnForm, ToolbarTilesItsBackgroundInsideTheBorder) {
  auto* bar = new TBvToolbar(form_->Client());  // aligned top: a groove along its top
  QImage tile(10, 10, QImage::Format_RGB32);
  tile.fill(Qt::red);
  tile.setPixel(0, 0, qRgb(0, 0, 255));
  bar->SetBackground(tile);
  Show();
  const QImage img = bar->grab().toImage();
  EXPECT_EQ(FromQColor(img.pixelColor(0, 0)), clGray);  // the groove stays
  EXPECT_EQ(FromQColor(img.pixelColor(0, 2)), clBlue);  // tiles start at the content's corner
  EXPECT_EQ(FromQColor(img.pixelColor(10, 12)), clBlue);
  EXPECT_EQ(FromQColor(img.pixelColor(5, 5)), clRed);
  EXPECT_EQ(FromQColor(img.pixelColor(639, img.height() - 1)), clRed);
}

TEST_F(PanelOnForm, StatusBarSimpleCaption) {
  auto* bar = new TBvStatusBar(form_->Client());
  bar->SetShowSizeGrip(false);
  TFont f;
  f.Color = clNavy;
  f.Height = -12;
  bar->SetFont(f);
  bar->SetSimpleCaption("Solving period 12");
  bar->SetSimpleStatus(true);
  Show();
  const QImage img = bar->grab().toImage();
  // The status frame fills the bar from row 2 to its last row: shadow up-left, highlight down-right.
  ASSERT_EQ(img.height(), 19);
  EXPECT_EQ(FromQColor(img.pixelColor(0, 2)), clGray);
  EXPECT_EQ(FromQColor(img.pixelColor(320, 2)), clGray);
  EXPECT_EQ(FromQColor(img.pixelColor(639, 17)), clWhite);
  EXPECT_EQ(FromQColor(img.pixelColor(320, 18)), clWhite);  // the bottom edge on the last row
  EXPECT_NE(FromQColor(img.pixelColor(320, 17)), clWhite);
  int ink = 0;
  for (int y = 3; y < 17; ++y)
    for (int x = 1; x < 120; ++x) {
      const QColor c = img.pixelColor(x, y);
      ink += c.blue() > c.red() + 30;  // navy, or navy blended into the face
    }
  EXPECT_GT(ink, 20);
}

TEST_F(PanelOnForm, StatusBarScalesItsPanes) {
  auto* bar = new TBvStatusBar(form_->Client());
  bar->AutoScalePanes = true;
  auto* pane = new TBvCustomPanel(bar);
  pane->SetBounds(0, 0, 150, 19);
  Show();
  const int before = bar->width();
  ASSERT_EQ(before, 640);
  form_->SetClientSize(480, 300);
  QApplication::processEvents();
  // 150 + (-160 * 150 / 640) = 150 - 37.5, the tie going to the even 38 off.
  EXPECT_EQ(pane->width(), 112);
}

// A press on the status bar's size grip and a drag size the form from its
// bottom-right corner, also where no window manager takes the sizing; the
// release ends it.
TEST_F(PanelOnForm, TheSizeGripSizesTheForm) {
  auto* bar = new TBvStatusBar(form_->Client());
  Show();
  QWindow* win = form_->windowHandle();
  const QSize before = form_->Frame()->size();
  const QPoint grip = bar->mapTo(form_, QPoint(bar->width() - 5, bar->height() / 2));
  QTest::mousePress(win, Qt::LeftButton, {}, grip);
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(win, grip + QPoint(15 * step, 10 * step));
  QTest::mouseRelease(win, Qt::LeftButton, {}, grip + QPoint(60, 40));
  QApplication::processEvents();
  EXPECT_EQ(form_->Frame()->size(), before + QSize(60, 40));
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  // After the release the pointer moves nothing.
  QTest::mouseMove(win, grip + QPoint(90, 70));
  QApplication::processEvents();
  EXPECT_EQ(form_->Frame()->size(), before + QSize(60, 40));
  EXPECT_EQ(bar->geometry().bottom(), form_->Client()->height() - 1) << "the bar stays at the foot";
}

// Aligned child panels share the parent panel's area inside its borders.
TEST_F(PanelOnForm, AlignedChildrenFillTheContentRectangle) {
  auto* outer = new TBvCustomPanel(form_->Client());
  outer->SetBounds(0, 0, 200, 100);
  outer->SetBorderWidth(3);  // raised outer frame 2 + solid 3
  auto* top = new TBvCustomPanel(outer);
  top->resize(10, 20);
  top->SetAlign(alTop);
  auto* rest = new TBvCustomPanel(outer);
  rest->SetAlign(alClient);
  Show();
  EXPECT_EQ(top->geometry(), QRect(5, 5, 190, 20));
  EXPECT_EQ(rest->geometry(), QRect(5, 25, 190, 70));
}

// The status bar's panes reach one pixel past its bottom and, outside simple
// status, one pixel past each side.
TEST_F(PanelOnForm, StatusBarAdjustsTheRectangleOfItsPanes) {
  struct Case {
    bool simple;
    TRect rect;
  };
  for (const Case& c : {Case{false, {-1, 1, 641, 20}}, Case{true, {0, 2, 640, 20}}}) {
    SCOPED_TRACE(c.simple);
    auto* bar = new TBvStatusBar(form_->Client());
    auto* pane = new TBvCustomPanel(bar);
    pane->SetAlign(alClient);
    bar->SetSimpleStatus(c.simple);
    Show();
    ASSERT_EQ(bar->height(), 19);
    EXPECT_EQ(bar->AlignRect(), c.rect);
    if (!c.simple) {
      EXPECT_EQ(pane->geometry(), QRect(-1, 1, 642, 19));
    }
    // Leaving simple status lays the shown panes out again.
    bar->SetSimpleStatus(true);
    bar->SetSimpleStatus(false);
    EXPECT_EQ(pane->geometry(), QRect(-1, 1, 642, 19));
    delete bar;
  }
}

// Collects the regions a widget is asked to paint.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

// A panel without caption and without FullRepaint repaints only its border
// strips when resized, and what is on screen afterwards is the whole panel.
TEST_F(PanelOnForm, ResizeRepaintsTheBorderStrips) {
  struct Case {
    const char* name;
    bool fullRepaint;
    std::string caption;
    QSize to;
    bool middleRepainted;
  };
  const Case cases[] = {
      {"wider", false, "", {160, 60}, false},    {"narrower", false, "", {70, 60}, false},
      {"taller", false, "", {120, 90}, false},   {"lower", false, "", {120, 40}, false},
      {"both", false, "", {150, 80}, false},     {"full repaint", true, "", {160, 60}, true},
      {"caption", false, "Rows", {160, 60}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* panel = new TBvCustomPanel(form_->Client());
    panel->FullRepaint = c.fullRepaint;
    panel->SetBorderWidth(2);
    panel->SetBorderColor(clNavy);
    panel->SetBorderInner(fsLowered);
    panel->SetColor(clTeal);
    panel->SetCaption(c.caption);
    panel->SetBounds(20, 20, 120, 60);
    Show();
    QTest::qWait(20);
    PaintSpy spy(panel);
    panel->resize(c.to);
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(spy.painted.contains(QPoint(10, 10)), c.middleRepainted);
    EXPECT_TRUE(spy.painted.contains(QPoint(c.to.width() - 1, c.to.height() - 1)));

    const QPoint at = panel->mapTo(panel->window(), QPoint(0, 0));
    const QImage screen = form_->screen()->grabWindow(form_->winId()).toImage().copy(QRect(at, c.to));
    const QImage whole = panel->grab().toImage();
    ASSERT_EQ(screen.size(), whole.size());
    int wrong = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x) wrong += screen.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(wrong, 0);
    delete panel;
  }
}

}  // namespace
}  // namespace qx
