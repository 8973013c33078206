// 3-D push buttons and tool-bar buttons on a shown form, driven through real
// mouse and key events; what they draw is read back from grabbed pixels.
#include "controls/button_3d.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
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

TEST_F(ButtonOnForm, ToolbarButtonAcceleratorClicksAndPutsItDownInAGroup) {
  auto* open = new TBvToolbarButton(form_);
  open->SetBounds(200, 100, 60, 25);
  open->SetCaption("&Open");
  open->show();
  int clicks = 0;
  open->OnClick = [&] { ++clicks; };
  Focus(edit_);
  QTest::keyClick(edit_, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(open->Down());
  open->GroupIndex = 1;
  QTest::keyClick(edit_, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(open->Down());
  // Not while disabled, hidden, or with the caption hidden.
  open->setEnabled(false);
  QTest::keyClick(edit_, Qt::Key_O, Qt::AltModifier);
  open->setEnabled(true);
  open->hide();
  QTest::keyClick(edit_, Qt::Key_O, Qt::AltModifier);
  open->show();
  open->SetShowCaption(false);
  QTest::keyClick(edit_, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(clicks, 2);
  open->SetShowCaption(true);
  QTest::keyClick(edit_, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(clicks, 3);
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

// Two 16 x 16 pictures: an 8 x 8 square (blue, then red) on a transparent ground.
TImageList SquarePictures() {
  TImageList images;
  for (Qt::GlobalColor c : {Qt::blue, Qt::red}) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.fillRect(4, 4, 8, 8, c);
    painter.end();
    images.Add(QIcon(p));
  }
  return images;
}

int PixelsOf(const QImage& img, QColor c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
  return n;
}

// A tool-bar button linked to an action takes its picture as the glyph, its
// hint, enabled state and (unless IgnoreActionCaption) its caption, and a
// click runs it.
TEST_F(ButtonOnForm, ToolbarButtonTakesOverItsAction) {
  struct Case {
    const char* name;
    bool ignoreCaption;
    bool captionHidden;
    std::string shown;  // the caption shown once captions show
  };
  const Case cases[] = {{"action caption", false, false, "Next"},
                        {"own caption", true, false, "Go"},
                        {"hidden, action caption", false, true, "Next"},
                        {"hidden, own caption", true, true, "Go"}};
  const TImageList images = SquarePictures();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* action = new TAction;
    int runs = 0;
    action->OnExecute = [&] { ++runs; };
    action->SetCaption("Next");
    action->SetHint("Next");
    action->SetImages(&images);
    action->SetImageIndex(1);
    auto* t = new TBvToolbarButton(form_);
    t->SetBounds(200, 60, 80, 25);
    t->show();
    t->SetCaption("Go");
    t->SetShowCaption(!c.captionHidden);
    t->IgnoreActionCaption = c.ignoreCaption;
    t->SetAction(action);
    QApplication::processEvents();
    EXPECT_EQ(t->Action(), action);
    EXPECT_EQ(t->Caption(), c.captionHidden ? "" : c.shown);
    EXPECT_EQ(t->Hint(), "Next");

    // The picture on the transparent magenta: the face shows round the square.
    ASSERT_EQ(t->Glyph().size(), QSize(16, 16));
    EXPECT_EQ(t->Glyph().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(t->Glyph().pixelColor(0, 0).alpha(), 0);
    QImage img = t->grab().toImage();
    EXPECT_EQ(PixelsOf(img, Qt::red), 64);
    EXPECT_EQ(PixelsOf(img, Qt::magenta), 0);

    // The action's changes reach the button.
    action->SetImageIndex(0);
    action->SetCaption("Following");
    img = t->grab().toImage();
    EXPECT_EQ(PixelsOf(img, Qt::blue), 64);
    EXPECT_EQ(PixelsOf(img, Qt::red), 0);
    t->SetShowCaption(true);
    EXPECT_EQ(t->Caption(), c.ignoreCaption ? "Go" : "Following");

    // A click runs the action; a disabled action disables the button.
    QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 1);
    action->SetEnabled(false);
    EXPECT_FALSE(t->isEnabled());
    QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 1);

    delete action;  // the button lets go
    EXPECT_EQ(t->Action(), nullptr);
    delete t;
  }
}

// Down follows the action's Checked; OnClick, when set, takes the click from
// the action.
TEST_F(ButtonOnForm, ToolbarButtonDownFollowsTheActionsChecked) {
  TAction action;
  int runs = 0, clicks = 0;
  action.OnExecute = [&] { ++runs; };
  auto* t = new TBvToolbarButton(form_);
  t->SetBounds(200, 60, 25, 25);
  t->show();
  t->GroupIndex = 1;
  t->AllowAllUp = true;
  action.SetChecked(true);
  t->SetAction(&action);
  EXPECT_TRUE(t->Down());
  action.SetChecked(false);
  EXPECT_FALSE(t->Down());
  action.SetChecked(true);
  EXPECT_TRUE(t->Down());

  // The click toggles Down; the action keeps its Checked until it changes.
  QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(t->Down());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(action.Checked());
  t->OnClick = [&] { ++clicks; };
  QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(runs, 1);
  t->SetAction(nullptr);
  action.SetChecked(false);
  EXPECT_TRUE(t->Down());  // no longer linked
}

}  // namespace
}  // namespace qx
