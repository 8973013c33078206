// The 3-D label: angles, rotated automatic size, blinking in step on the
// shared timer (ticked by hand), fly-by, curved text on a label too small
// for its border, and the plain help-window title.
#include "controls/label_3d.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "platform/ui/form.h"

namespace qx {
namespace {

// Puts 3-D labels on a form of 300 by 200 and checks them in two ways. Angles, sizes, centre
// points and current colours are read from the label without showing the form; what is drawn is
// checked by showing the form and counting or boxing pixels of a grabbed picture. The classic
// palette fixes the system colours, so the face can be compared with clSilver. Blinking runs on
// one timer shared by the labels, and those tests switch it to manual ticking first and back at
// the end.
class LabelOnForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm>();
    form_->SetClientSize(300, 200);
  }
  // Called once the labels are set up, as it returns only when the window is exposed or the wait
  // has failed.
  void Show() {
    form_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  // Declared before the form and so destroyed after it: the form and its labels never outlive the
  // palette.
  ScopedClassicPalette palette_;
  std::unique_ptr<TForm> form_;
};

TEST_F(LabelOnForm, AnglesAreKeptWithinAFullTurn) {
  TBvLabel label(form_->Client(), "x");
  // Whole turns are added or removed until the angle is from 0 to 359: -30 + 360 = 330 and 370 -
  // 360 = 10. Full turns such as 360 and -720 give 0, not 360.
  struct Case {
    int written, stored;
  } cases[] = {{-30, 330}, {370, 10}, {360, 0}, {90, 90}, {-720, 0}};
  for (const Case& c : cases) {
    label.SetAngle(c.written);
    EXPECT_EQ(label.Angle(), c.stored) << c.written;
  }
  label.SetRotation(roNone);
  EXPECT_EQ(label.Angle(), 0);
  label.SetAngle(45);
  EXPECT_EQ(label.Rotation(), roFlat);  // a turn needs a rotation
  label.SetRotation(roFlat);
  // Once the label is back at roFlat after the curve, both this corner and the 45 degrees set
  // above are gone.
  label.SetCenterPoint(cpUpperLeft);
  label.SetRotation(roCurve);
  label.SetRotation(roFlat);
  EXPECT_EQ(label.CenterPoint(), cpCenter);
  EXPECT_EQ(label.Angle(), 0);
}

TEST_F(LabelOnForm, TurnedAutoSizeSwapsTheExtents) {
  TBvLabel flat(form_->Client(), "Quarterly output");
  TBvLabel turned(form_->Client(), "Quarterly output");
  turned.SetAngle(90);
  // With equal extents the swap below would pass without proving anything.
  ASSERT_GT(flat.width(), flat.height());
  EXPECT_EQ(turned.width(), flat.height());
  EXPECT_EQ(turned.height(), flat.width());

  // At 30 degrees the box holds the turned rectangle.
  turned.SetAngle(30);
  // Each side of the box is the sum of both extents' projections, rounded once at the end. A text
  // of 100 by 16 at 30 degrees needs 86.6 + 8 = 94.6, so 95 wide, and 13.9 + 50 = 63.9, so 64
  // high.
  const double w = flat.width(), h = flat.height();
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  EXPECT_EQ(turned.width(), static_cast<int>(std::nearbyint(w * c + h * s)));
  EXPECT_EQ(turned.height(), static_cast<int>(std::nearbyint(h * c + w * s)));

  // Borders count on their sides.
  TBvLabel framed(form_->Client(), "Quarterly output");
  framed.SetBorderOuter(fsRaised);
  framed.SetBorderSides(SideBit(sdLeft));
  framed.SetFrameSides(kAllSides);
  // The raised border adds 2 on the left only, and the frame lines one pixel on each of the four
  // sides: 4 in width, 2 in height.
  EXPECT_EQ(framed.width(), flat.width() + 2 + 2);
  EXPECT_EQ(framed.height(), flat.height() + 2);
}

TEST_F(LabelOnForm, TwoLabelsBlinkInStep) {
  TTimer::SetManualTicking(true);
  {
    // The labels live in an inner block so that they are gone before the list is checked for null
    // and ticking is set back.
    TBvLabel a(form_->Client(), "A"), b(form_->Client(), "B");
    a.SetBlinkColor(clRed);
    b.SetBlinkColor(clBlue);
    a.SetBlinking(true);
    b.SetBlinking(true);
    const TColor normal = a.Font().Color;
    TTimer::AdvanceTimers(499);
    EXPECT_EQ(a.CurrentCaptionColor(), normal);
    TTimer::AdvanceTimers(1);  // the first tick enters the normal phase
    EXPECT_EQ(a.CurrentCaptionColor(), normal);
    EXPECT_EQ(b.CurrentCaptionColor(), normal);
    TTimer::AdvanceTimers(500);
    EXPECT_EQ(a.CurrentCaptionColor(), clRed);
    EXPECT_EQ(b.CurrentCaptionColor(), clBlue);

    // The new time does not cut short the blink phase already running, which began at 1000 ms. The
    // colours go back to normal at 1500, blink at 2000, and only this phase ends after 200, at
    // 2200.
    a.SetBlinkIntervalOn(200);  // one setting for every label
    EXPECT_EQ(b.BlinkIntervalOn(), 200);
    TTimer::AdvanceTimers(500);
    EXPECT_EQ(b.CurrentCaptionColor(), normal);
    TTimer::AdvanceTimers(500);
    EXPECT_EQ(b.CurrentCaptionColor(), clBlue);
    TTimer::AdvanceTimers(200);
    EXPECT_EQ(a.CurrentCaptionColor(), normal);
    EXPECT_EQ(b.CurrentCaptionColor(), normal);

    // Now at 2700 ms, in the blink phase again, so switching b off has to bring its font colour
    // back at once, without waiting for a tick.
    TTimer::AdvanceTimers(500);
    b.SetBlinking(false);  // turning it off leaves the font colour
    EXPECT_EQ(b.CurrentCaptionColor(), normal);
    EXPECT_EQ(a.CurrentCaptionColor(), clRed);
    // Label a still blinks and keeps the list alive.
    EXPECT_NE(BlinkingList(), nullptr);
  }
  EXPECT_EQ(BlinkingList(), nullptr);  // the last label frees the list
  TTimer::SetManualTicking(false);
}

TEST_F(LabelOnForm, BlinkingShowsInThePixels) {
  TTimer::SetManualTicking(true);
  {
    TBvLabel label(form_->Client(), "IIIIIIII");
    TFont f;
    f.Height = -20;
    f.Style = fsBold;
    f.Color = clBlack;
    label.SetFont(f);
    label.SetTextStyle(tsNormal);
    label.SetBlinkColor(clRed);
    label.SetBlinking(true);
    Show();
    // Counts exact matches only, so blended edge pixels are left out. The thick stems of the bold
    // letters supply enough pixels of the full colour.
    auto count = [&](TColor c) {
      const QImage img = label.grab().toImage();
      int n = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += FromQColor(img.pixelColor(x, y)) == c;
      return n;
    };
    // Two ticks: at 500 ms the normal phase begins, at 1000 ms the blink phase.
    TTimer::AdvanceTimers(1000);
    EXPECT_GT(count(clRed), 10);
    TTimer::AdvanceTimers(500);
    EXPECT_EQ(count(clRed), 0);
    EXPECT_GT(count(clBlack), 10);
  }
  TTimer::SetManualTicking(false);
}

TEST_F(LabelOnForm, FlyByColourWhileTheMouseIsOver) {
  TBvLabel label(form_->Client(), "Link");
  label.SetFlyByEnabled(true);
  label.SetFlyByColor(clRed);
  int entered = 0;
  label.OnMouseEnter = [&] { ++entered; };
  // Fly-by changes the colour of the font itself, so the label has to keep the old one while the
  // mouse is over it and put it back on leaving.
  const TColor before = label.Font().Color;
  // The events are built and sent by hand, so the test does not depend on where the real pointer
  // is.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&label, &enter);
  EXPECT_EQ(label.Font().Color, clRed);
  EXPECT_EQ(entered, 1);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&label, &leave);
  EXPECT_EQ(label.Font().Color, before);
}

TEST_F(LabelOnForm, CurvedTextOnALabelTooSmallForItsBorderIsStraight) {
  // The two labels differ only in rotation. A border of 8 on both sides takes 16 of the 12 pixels
  // of height, which leaves no room for an ellipse. Automatic sizing is switched off first, since
  // it would replace the bounds. The form's client area is the parent and frees the labels.
  auto make = [&](TRotation r) {
    auto* l = new TBvLabel(form_->Client(), "Curve");
    l->SetAutoSize(false);
    l->SetBounds(10, 10, 20, 12);
    l->SetBorderWidth(8);
    l->SetCenterPoint(cpCenter);
    l->SetRotation(r);
    return l;
  };
  TBvLabel* curved = make(roCurve);
  TBvLabel* straight = make(roNone);
  Show();
  // Both lie at the same place, which does not matter, because each grab draws one label by
  // itself.
  EXPECT_EQ(curved->grab().toImage(), straight->grab().toImage());

  // A roomy curved label draws along its ellipse without trouble.
  curved->SetBounds(10, 10, 160, 120);
  curved->SetBorderWidth(2);
  EXPECT_FALSE(curved->grab().toImage().isNull());
  EXPECT_EQ(curved->CenterPointAt(), (TPoint{80, 60}));
}

TEST_F(LabelOnForm, CentrePoints) {
  TBvLabel label(form_->Client(), "x");
  label.SetAutoSize(false);
  label.SetBounds(0, 0, 101, 51);
  label.SetBorderWidth(3);
  label.SetRotation(roCurve);
  // The points lie on the rectangle inside the border: 3 at the left and top, 101 - 3 = 98 at the
  // right, 51 - 3 = 48 at the bottom. The middles are halved in whole numbers, 101 / 2 = 50 and 51
  // / 2 = 25.
  struct Case {
    TCenterPoint cp;
    TPoint want;
  } cases[] = {
      {cpUpperLeft, {3, 3}},   {cpUpperCenter, {50, 3}},  {cpUpperRight, {98, 3}},
      {cpLeftCenter, {3, 25}}, {cpCenter, {50, 25}},      {cpRightCenter, {98, 25}},
      {cpLowerLeft, {3, 48}},  {cpLowerCenter, {50, 48}}, {cpLowerRight, {98, 48}},
  };
  for (const Case& c : cases) {
    label.SetCenterPoint(c.cp);
    EXPECT_EQ(label.CenterPointAt(), c.want) << c.cp;
  }
}

TEST_F(LabelOnForm, HelpTitleDrawsOnlyItsCaption) {
  TBvLabel label(form_->Client(), "Equations");
  label.SetAutoSize(false);
  label.SetBounds(62, 6, 196, 16);
  TFont f;
  f.Name = "Arial";
  f.Height = -13;
  f.Style = fsBold;
  f.Color = clWindowText;
  label.SetFont(f);
  label.SetTextStyle(tsNormal);
  label.SetFrameSides(kNoSides);
  Show();
  const QImage img = label.grab().toImage();
  int ink = 0, other = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // The face is grey 192, so text and its edges have equal channels below that. A white
      // highlight, a frame line lighter than the face or any coloured pixel counts as other.
      const TColor c = FromQColor(img.pixelColor(x, y));
      if (c == clSilver) continue;
      // Text is black, edged by greys between black and the face.
      if (RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c) && RedOf(c) < 192)
        ++ink;
      else
        ++other;
    }
  EXPECT_GT(ink, 30);
  EXPECT_EQ(other, 0);
  // The last and the first pixel of the 196 by 16 label: still face colour, so no border was
  // drawn.
  EXPECT_EQ(FromQColor(img.pixelColor(195, 15)), clSilver);
  EXPECT_EQ(FromQColor(img.pixelColor(0, 0)), clSilver);
}

// The box of the pixels that are not the face colour.
QRect InkBox(const QImage& img, TColor face) {
  // A null rectangle adds nothing to a union, so the box begins at the first ink found and not at
  // (0,0). It stays empty when the picture is blank, which callers check.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (FromQColor(img.pixelColor(x, y)) != face) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(LabelOnForm, LayoutAlignmentAndTextStyles) {
  TBvLabel label(form_->Client(), "Mm");
  label.SetAutoSize(false);
  label.SetBounds(0, 0, 120, 60);
  TFont f;
  f.Name = "Arial";
  f.Height = -16;
  f.Style = fsBold;
  f.Color = clBlack;
  label.SetFont(f);
  label.SetTextStyle(tsNormal);
  Show();
  const QRect top = InkBox(label.grab().toImage(), clSilver);
  label.SetLayout(tlCenter);
  const QRect centre = InkBox(label.grab().toImage(), clSilver);
  label.SetLayout(tlBottom);
  const QRect bottom = InkBox(label.grab().toImage(), clSilver);
  ASSERT_FALSE(top.isEmpty());
  EXPECT_LT(top.top(), 10);
  // The label is 60 high, so its middle row is 30. The tolerance allows for ink that does not fill
  // the text's height evenly.
  EXPECT_NEAR(centre.center().y(), 30, 6);
  EXPECT_GT(bottom.bottom(), 45);
  EXPECT_LT(top.left(), 5);
  label.SetAlignment(taRightJustify);
  const QRect right = InkBox(label.grab().toImage(), clSilver);
  EXPECT_GT(right.right(), 110);
  EXPECT_LT(right.right(), 119);  // one pixel in from the edge

  // Recessed: the shadow colour up-left, the highlight down-right.
  label.SetTextStyle(tsRecessed);
  const QImage recessed = label.grab().toImage();
  int white = 0, grey = 0;
  for (int y = 0; y < recessed.height(); ++y)
    for (int x = 0; x < recessed.width(); ++x) {
      const TColor c = FromQColor(recessed.pixelColor(x, y));
      white += c == clWhite;
      grey += c == clGray;
    }
  EXPECT_GT(white, 5);
  EXPECT_GT(grey, 5);

  // Disabled: highlight and grey text only, whatever the font colour.
  label.SetTextStyle(tsNormal);
  // The font is still black, so a single black pixel would mean that its colour was used.
  label.setEnabled(false);
  const QImage off = label.grab().toImage();
  int black = 0;
  for (int y = 0; y < off.height(); ++y)
    for (int x = 0; x < off.width(); ++x) black += FromQColor(off.pixelColor(x, y)) == clBlack;
  EXPECT_EQ(black, 0);
}

// Flat rotation at angle 0 (what writing roFlat leaves) turns the text about
// the centre: its middle row sits at the centre point, not at the top.
TEST_F(LabelOnForm, FlatRotationAtAngleZeroCentresTheText) {
  TBvLabel label(form_->Client(), "Hi");
  label.SetAutoSize(false);
  label.SetBounds(0, 0, 120, 60);
  TFont f;
  f.Name = "Arial";
  f.Height = -16;
  f.Color = clBlack;
  label.SetFont(f);
  label.SetTextStyle(tsNormal);
  label.SetAlignment(taCenter);
  Show();
  const QRect plain = InkBox(label.grab().toImage(), clSilver);
  label.SetRotation(roFlat);
  // Makes sure that the move seen below comes from the rotation mode and not from a turn of the
  // text.
  ASSERT_EQ(label.Angle(), 0);
  const QRect flat = InkBox(label.grab().toImage(), clSilver);
  ASSERT_FALSE(plain.isEmpty());
  ASSERT_FALSE(flat.isEmpty());
  EXPECT_LT(plain.top(), 10);
  // The centre of the 120 by 60 label is (60,30); capitals without descenders put the ink slightly
  // off the middle of the line, hence the margin of 4.
  EXPECT_NEAR(flat.center().y(), 30, 4);
  EXPECT_NEAR(flat.center().x(), 60, 4);
  // Left-aligned it starts at the left edge, still about the middle row.
  label.SetAlignment(taLeftJustify);
  const QRect left = InkBox(label.grab().toImage(), clSilver);
  EXPECT_LT(left.left(), 5);
  EXPECT_NEAR(left.center().y(), 30, 4);
}

}  // namespace
}  // namespace qx
