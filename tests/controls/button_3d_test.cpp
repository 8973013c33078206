// 3-D push buttons and tool-bar buttons on a shown form, driven through real
// mouse and key events; what they draw is read back from grabbed pixels.
#include "controls/button_3d.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "platform/ui/form.h"

namespace qx {
namespace {

class ButtonOnForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm;
    form_->SetBounds(100, 100, 400, 200);
    a_ = new TBvButton(form_, "A");
    a_->SetBounds(10, 10, 75, 25);
    b_ = new TBvButton(form_, "B");
    b_->SetBounds(100, 10, 75, 25);
    edit_ = new TEdit(form_);
    edit_->SetBounds(10, 100, 100, 24);
    a_->OnClick = [this] { ++clicksA_; };
    b_->OnClick = [this] { ++clicksB_; };
    form_->Show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  }
  void TearDown() override { delete form_; }

  // A move with the left button held, sent as the window system would.
  static void DragTo(QWidget* w, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }
  static void Focus(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }

  ScopedClassicPalette palette_;
  TForm* form_ = nullptr;
  TBvButton* a_ = nullptr;
  TBvButton* b_ = nullptr;
  TEdit* edit_ = nullptr;
  int clicksA_ = 0;
  int clicksB_ = 0;
};

TEST_F(ButtonOnForm, DragOutAndReleaseGivesNoClickDragBackInClicks) {
  QTest::mousePress(a_, Qt::LeftButton, {}, QPoint(20, 12));
  EXPECT_TRUE(a_->Pressed());
  EXPECT_TRUE(a_->hasFocus());
  DragTo(a_, QPoint(200, 12));
  EXPECT_FALSE(a_->Pressed());
  QTest::mouseRelease(a_, Qt::LeftButton, {}, QPoint(200, 12));
  EXPECT_EQ(clicksA_, 0);

  QTest::mousePress(a_, Qt::LeftButton, {}, QPoint(20, 12));
  DragTo(a_, QPoint(-5, 12));
  EXPECT_FALSE(a_->Pressed());
  DragTo(a_, QPoint(30, 20));
  EXPECT_TRUE(a_->Pressed());
  QTest::mouseRelease(a_, Qt::LeftButton, {}, QPoint(30, 20));
  EXPECT_EQ(clicksA_, 1);
  EXPECT_FALSE(a_->Pressed());
}

TEST_F(ButtonOnForm, StickyGroup) {
  a_->SetGroupIndex(1);
  b_->SetGroupIndex(1);
  QTest::mouseClick(b_, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(b_->Down());
  EXPECT_FALSE(a_->Down());
  QTest::mouseClick(a_, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(a_->Down());
  EXPECT_FALSE(b_->Down());
  QTest::mouseClick(a_, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(a_->Down());  // without AllowAllUp one stays down
  EXPECT_EQ(clicksA_, 2);
  EXPECT_EQ(clicksB_, 1);

  b_->SetAllowAllUp(true);  // passed on to the group
  EXPECT_TRUE(a_->AllowAllUp());
  QTest::mouseClick(a_, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(a_->Down());

  a_->SetGroupIndex(0);
  a_->SetDown(true);
  EXPECT_FALSE(a_->Down());  // only a grouped button sticks
}

TEST_F(ButtonOnForm, SpaceClicksOnRelease) {
  Focus(a_);
  QTest::keyPress(a_, Qt::Key_Space);
  EXPECT_TRUE(a_->Pressed());
  EXPECT_EQ(clicksA_, 0);
  QTest::keyRelease(a_, Qt::Key_Space);
  EXPECT_EQ(clicksA_, 1);
}

TEST_F(ButtonOnForm, EscapeAndReturnSetTheModalResultOnce) {
  a_->SetCancel(true);
  a_->ModalResult = mrCancel;
  b_->SetDefault(true);
  b_->ModalResult = mrOk;
  int modalSeen = -1;
  b_->OnClick = [&] {
    ++clicksB_;
    modalSeen = form_->ModalResult();
  };

  Focus(edit_);
  EXPECT_TRUE(b_->ActiveDefault());
  QTest::keyClick(edit_, Qt::Key_Escape);
  EXPECT_EQ(clicksA_, 1);
  EXPECT_EQ(form_->ModalResult(), mrCancel);

  form_->SetModalResult(mrNone);
  QTest::keyClick(edit_, Qt::Key_Return);
  EXPECT_EQ(clicksB_, 1);
  EXPECT_EQ(modalSeen, mrOk);  // the result is set before OnClick runs
  EXPECT_EQ(clicksA_, 1);

  // The default button's bold frame: a window-frame line around its frame.
  EXPECT_EQ(FromQColor(b_->grab().toImage().pixelColor(0, 0)), clBlack);

  // While another 3-D button has the focus, Return is its own and the
  // default button gives up its default look.
  Focus(a_);
  EXPECT_FALSE(b_->ActiveDefault());
  EXPECT_EQ(FromQColor(b_->grab().toImage().pixelColor(0, 0)), clWhite);
  EXPECT_TRUE(a_->ActiveDefault());
  QTest::keyClick(a_, Qt::Key_Return);
  EXPECT_EQ(clicksA_, 2);
  EXPECT_EQ(clicksB_, 1);

  // A shift key held, or a button that cannot take the focus: nothing.
  Focus(edit_);
  QTest::keyClick(edit_, Qt::Key_Return, Qt::ShiftModifier);
  b_->setEnabled(false);
  QTest::keyClick(edit_, Qt::Key_Return);
  EXPECT_EQ(clicksB_, 1);
}

TEST_F(ButtonOnForm, AcceleratorLetterClicks) {
  a_->SetCaption("&Help");
  Focus(edit_);
  QTest::keyClick(edit_, Qt::Key_H, Qt::AltModifier);
  EXPECT_EQ(clicksA_, 1);
  a_->SetCaption("Help");
  QTest::keyClick(edit_, Qt::Key_H, Qt::AltModifier);
  EXPECT_EQ(clicksA_, 1);
}

TEST_F(ButtonOnForm, GreyButtonDrawsTintedFrames) {
  a_->SetColor(clGray);
  a_->SetCaption("");
  Focus(edit_);
  const QImage img = a_->grab().toImage();
  auto at = [&](int x, int y) { return FromQColor(img.pixelColor(x, y)); };
  auto grey = [](int g) { return RGBColor(g, g, g); };
  EXPECT_EQ(at(0, 0), grey(234));   // L+100
  EXPECT_EQ(at(74, 24), grey(21));  // L-100
  EXPECT_EQ(at(1, 1), grey(170));   // L+40
  EXPECT_EQ(at(73, 23), grey(74));  // L-50
  EXPECT_EQ(at(30, 12), clGray);

  // Pressed: the down frame, dark on every side.
  QTest::mousePress(a_, Qt::LeftButton, {}, QPoint(20, 12));
  const QImage down = a_->grab().toImage();
  EXPECT_EQ(FromQColor(down.pixelColor(0, 0)), grey(21));
  EXPECT_EQ(FromQColor(down.pixelColor(74, 24)), grey(21));
  EXPECT_EQ(FromQColor(down.pixelColor(1, 1)), grey(74));
  // Released with the focus: a one-pixel window-frame line, then the up frame.
  QTest::mouseRelease(a_, Qt::LeftButton, {}, QPoint(20, 12));
  const QImage focused = a_->grab().toImage();
  EXPECT_EQ(FromQColor(focused.pixelColor(0, 0)), clBlack);
  EXPECT_EQ(FromQColor(focused.pixelColor(1, 1)), grey(234));
}

TEST_F(ButtonOnForm, StuckDownButtonShowsTheCheckerPattern) {
  a_->SetCaption("");
  a_->SetGroupIndex(2);
  QTest::mouseClick(a_, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(a_->Down());
  const QImage img = a_->grab().toImage();
  // The face is the classic silver, so the dots are grey.
  EXPECT_EQ(FromQColor(img.pixelColor(10, 10)), clGray);
  EXPECT_EQ(FromQColor(img.pixelColor(11, 10)), clSilver);
  EXPECT_EQ(FromQColor(img.pixelColor(11, 11)), clGray);
  EXPECT_EQ(TBvButton::DownPattern(clWhite).pixelColor(0, 0), QColor(192, 192, 192));
}

TEST_F(ButtonOnForm, ToolbarButtonSwapsToItsHotGlyphUnderTheMouse) {
  auto* t = new TBvToolbarButton(form_);
  t->SetBounds(200, 60, 25, 25);
  t->show();
  QImage normal(16, 16, QImage::Format_RGB32);
  normal.fill(Qt::red);
  QImage hot(32, 16, QImage::Format_RGB32);
  hot.fill(Qt::green);
  t->SetGlyph(normal);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(t->mapToGlobal(QPoint(5, 5))));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(t, &enter);
  EXPECT_EQ(t->Glyph().pixelColor(0, 0), QColor(Qt::red));  // no hot glyph: never swapped
  QApplication::sendEvent(t, &leave);

  t->SetHotGlyph(hot);
  EXPECT_EQ(t->HotNumGlyphs(), 2);
  EXPECT_TRUE(t->UseHotGlyph());
  QApplication::sendEvent(t, &enter);
  EXPECT_EQ(t->Glyph().pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(t->NumGlyphs(), 2);
  QApplication::sendEvent(t, &leave);
  EXPECT_EQ(t->Glyph().pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(t->NumGlyphs(), 1);

  int clicks = 0;
  t->OnClick = [&] { ++clicks; };
  QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);

  t->SetCaption("Open");
  t->SetShowCaption(false);
  EXPECT_EQ(t->Caption(), "");
  EXPECT_EQ(t->SaveCaption(), "Open");
  t->SetShowCaption(true);
  EXPECT_EQ(t->Caption(), "Open");
}

TEST_F(ButtonOnForm, ToolbarButtonsOfAGroupTakeTurnsBeingDown) {
  auto* one = new TBvToolbarButton(form_);
  auto* two = new TBvToolbarButton(form_);
  one->SetBounds(200, 100, 25, 25);
  two->SetBounds(230, 100, 25, 25);
  one->show();
  two->show();
  one->GroupIndex = two->GroupIndex = 3;
  QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(one->Down());
  QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(two->Down());
  EXPECT_FALSE(one->Down());
  QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(two->Down());
  two->AllowAllUp = true;
  QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(two->Down());
}

}  // namespace
}  // namespace qx
