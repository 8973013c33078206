// The faces of the graphic button: which face a state shows, the bevel rings
// of each look, picture placement, shadow and disabled looks in grabbed
// pixels, and the cache of finished faces.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

#include "skin/graphic_button.h"

namespace {

using namespace qx;
using namespace qx::skin;

// A nonzero state decides the face by itself, whatever the other flags say. In state 0 focus comes
// before default, and default before hot; default counts only with fsDef, and hot only when the
// mouse is inside a look that has a hot face.
TEST(FaceIndex, Table) {
  struct Case {
    int state;
    bool focus, def, fsDef, inside, hotLook;
    int face;
  } cases[] = {
      {0, false, false, false, false, false, 0}, {0, false, false, false, true, true, 1},
      {0, false, false, false, true, false, 0},  {0, false, true, true, true, true, 3},
      {0, false, true, false, true, true, 1},    {0, true, true, true, true, true, 4},
      {1, true, true, true, true, true, 5},      {2, true, false, false, false, false, 2},
      {4, false, false, false, true, true, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FaceIndexOf(c.state, c.focus, c.def, c.fsDef, c.inside, c.hotLook), c.face)
        << c.state << c.focus << c.def << c.fsDef << c.inside << c.hotLook;
}

TEST(Bevel, RingsPerLook) {
  // The four colours are plain distinct numbers, so an expected ring shows which roles it uses:
  // {2, 3} is highlight with shadow, and {3, 2} is the same ring pressed in.
  const TBevelColors k{1, 2, 3, 4};  // light, highlight, shadow, dark
  const TBevelRing outline{4, 4};
  using R = std::vector<TBevelRing>;
  // A button can be down because it is pressed or because its value is latched, and looks may
  // differ between the two: bsWin31 draws two one-sided rings when pressed but one when latched.
  // clNone marks the side that is not drawn.
  struct Case {
    ToxBtnStyle look;
    bool down, pressed, value, frame, hot;
    R rings;
  } cases[] = {
      {bsWin97, false, false, false, false, false, R{}},
      {bsWin97, false, false, false, false, true, R{{2, 3}}},
      {bsWin97, false, false, false, true, false, R{outline, {2, 3}}},
      {bsWin97, true, true, false, false, true, R{{3, 2}}},
      {bsWin97, true, true, false, true, true, R{outline, {3, 3}}},
      {bsWin95, false, false, false, false, false, R{{2, 4}, {1, 3}}},
      {bsWin95, false, false, false, true, false, R{outline, {2, 4}, {1, 3}}},
      {bsWin95, true, true, false, false, false, R{{4, 2}, {3, 1}}},
      {bsWin95, true, true, false, true, false, R{outline, {3, 3}}},
      {bsWin31, false, false, false, true, false, R{outline, outline, {2, 3}, {2, 3}}},
      {bsWin31, true, true, false, false, false, R{outline, {3, clNone}, {3, clNone}}},
      {bsWin31, true, false, true, false, false, R{outline, {3, clNone}}},
      {bsInset, false, false, false, true, false, R{{3, 2}, outline, {2, 4}}},
      {bsInset, true, true, false, false, false, R{{3, 2}, outline, {3, clNone}}},
      {bsDarkBevel, false, false, false, false, false, R{{3, 4}, {2, 3}}},
      {bsDarkBevel, true, true, false, false, false, R{{3, 2}, {4, 3}}},
      {bsSpeed, false, false, false, false, false, R{{2, 4}, {1, 3}}},
      {bsSpeed, true, false, true, false, false, R{{4, 2}, {3, 1}}},
      {bsBorderless, true, true, false, true, true, R{}},
      {bsShaped, false, false, false, true, true, R{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BevelRings(c.look, c.down, c.pressed, c.value, c.frame, c.hot, true, false, k), c.rings)
        << c.look << c.down << c.pressed << c.value << c.frame << c.hot;
  EXPECT_EQ(BevelRings(bsWin97, false, false, false, false, true, false, false, k), R{});  // disabled: no hot bevel
  // The last flag adds no ring. The list is still the outline and two one-sided rings, and just
  // the third is marked to grow.
  const auto shaded = BevelRings(bsWin31, true, true, false, false, false, true, true, k);
  ASSERT_EQ(shaded.size(), 3u);
  EXPECT_TRUE(shaded[2].Grow);  // the later one-sided ring one pixel larger
}

// The button is a child of the panel, which deletes it, so b must not be deleted separately. At
// the default 40 x 40, a centred 10 x 10 picture starts at (40 - 10) / 2 = 15, the base of the
// pixel positions checked below.
struct ButtonOnPanel {
  QWidget parent;
  ToxGraphicButton* b;
  ButtonOnPanel(int w = 40, int h = 40) {
    parent.resize(200, 100);
    b = new ToxGraphicButton(&parent);
    b->setGeometry(0, 0, w, h);
  }
};

// A 10 x 10 picture: white surround (the transparent colour) and a red
// 6 x 6 square at (2, 2).
QImage SquarePicture() {
  // This format has no alpha channel, so the surround can be left out only by its colour.
  QImage p(10, 10, QImage::Format_RGB32);
  p.fill(Qt::white);
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) p.setPixel(x, y, qRgb(255, 0, 0));
  return p;
}

// Turns a grabbed pixel into a TColor, so that it compares directly with the colour constants and
// with resolved system colours.
TColor At(const QImage& img, int x, int y) { return FromQColor(QColor(img.pixel(x, y))); }

// Hands the widget an enter event directly, so neither a visible window nor a real pointer is
// needed. sendEvent returns after delivery, so the hover state is already set when the next face
// is asked for.
void Enter(QWidget* w) {
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(w, &e);
}

TEST(Faces, Win97ShowsItsBevelOnlyWhenHotAndInvertsWhenPressed) {
  ButtonOnPanel p;
  p.b->FaceImage();
  EXPECT_TRUE(p.b->LastRings().empty());
  Enter(p.b);
  EXPECT_TRUE(p.b->MouseInside());
  // LastRings tells of the face composed last, so each change of state needs a new FaceImage
  // before the rings are read.
  p.b->FaceImage();
  const TBevelColors c = p.b->BevelColors();
  EXPECT_EQ(p.b->LastRings(), (std::vector<TBevelRing>{{c.Highlight, c.Shadow}}));
  p.b->SetPaintState(2);
  p.b->FaceImage();
  EXPECT_EQ(p.b->LastRings(), (std::vector<TBevelRing>{{c.Shadow, c.Highlight}}));
}

TEST(Faces, PictureXMinusOneLeavesOnePixelAtTheRight) {
  // -1 puts the picture at 40 - 16 - 1 = 23, 0 centres it at (40 - 16) / 2 = 12, and a positive
  // value is used as it stands.
  EXPECT_EQ(PlacePicture(-1, 40, 16), 23);
  EXPECT_EQ(PlacePicture(0, 40, 16), 12);
  EXPECT_EQ(PlacePicture(5, 40, 16), 5);
  ButtonOnPanel p;
  QImage pic(16, 16, QImage::Format_RGB32);
  pic.fill(Qt::red);
  p.b->SetPictureUp(pic);
  p.b->SetPictureX(-1);
  p.b->FaceImage();
  EXPECT_EQ(p.b->PictureRect().Left, 23);
}

TEST(Faces, PressedPictureStaysAndItsShadowMovesFrom2To4) {
  ScopedClassicPalette classic;
  ButtonOnPanel p;
  p.b->SetPictureUp(SquarePicture());
  p.b->SetPictureX(0);
  p.b->SetPictureY(0);  // picture at 15: the square covers 17..22
  // The shadow colour may be a system colour, which would not equal a grabbed pixel until it is
  // resolved.
  const TColor shadow = ColorToRGB(p.b->ShadowColor());
  QImage up = p.b->FaceImage();
  EXPECT_EQ(At(up, 17, 17), clRed);
  EXPECT_EQ(At(up, 24, 24), shadow);  // square + 2
  // The shadow ends at 22 + 2 = 24 here. Pixel 26 is reached only by the pressed offset of 4,
  // which tells the two states apart.
  EXPECT_NE(At(up, 26, 26), shadow);
  p.b->SetPaintState(2);
  QImage down = p.b->FaceImage();
  EXPECT_EQ(At(down, 17, 17), clRed);
  EXPECT_EQ(At(down, 26, 26), shadow);  // square + 4
  // With the shadow colour equal to the face colour: no shadow, the picture
  // itself moves by 2.
  p.b->SetShadowColor(p.b->Color());
  QImage moved = p.b->FaceImage();
  EXPECT_NE(At(moved, 17, 17), clRed);
  EXPECT_EQ(At(moved, 19, 19), clRed);
  // The moved square covers 19..24, so 17 is bare and 24 is its last red pixel.
  EXPECT_EQ(At(moved, 24, 24), clRed);
}

TEST(Faces, DisabledWithoutItsPictureIsEmbossedAndItsCaptionInset) {
  ScopedClassicPalette classic;
  ButtonOnPanel p;
  p.b->SetPictureUp(SquarePicture());
  p.b->SetPictureX(0);
  p.b->SetPictureY(0);
  p.b->setEnabled(false);
  QImage img = p.b->FaceImage();
  // The square covers 17..22. Its highlight copy lies one pixel down right and its shadow copy one
  // pixel up left, so they show at 23 and 16, where the face-coloured square does not cover them.
  EXPECT_EQ(At(img, 23, 23), ColorToRGB(p.b->BtnHighlightColor()));  // +1 beyond the square
  EXPECT_EQ(At(img, 16, 16), ColorToRGB(p.b->BtnShadowColor()));     // -1 before it
  EXPECT_EQ(At(img, 18, 18), ColorToRGB(p.b->Color()));             // the square in the face colour
  QImage disabled(10, 10, QImage::Format_RGB32);
  disabled.fill(Qt::white);
  disabled.setPixel(5, 5, qRgb(0, 0, 255));
  p.b->SetPictureDisabled(disabled);
  img = p.b->FaceImage();
  // The picture starts at 15, so its blue pixel (5, 5) lands at 20. The disabled picture is drawn
  // in its own colours instead of the embossed one.
  EXPECT_EQ(At(img, 20, 20), clBlue);
}

TEST(Faces, LatchedToggleIsCheckeredExceptWhileHot) {
  ScopedClassicPalette classic;
  ButtonOnPanel p;
  p.b->SetButtonType(oxbToggle);
  p.b->SetValue(true);
  QImage img = p.b->FaceImage();
  // Inside the bevel: white on pixels of equal parity, face colour between.
  EXPECT_EQ(At(img, 10, 10), clWhite);
  EXPECT_EQ(At(img, 11, 10), ColorToRGB(clBtnFace));
  Enter(p.b);
  img = p.b->FaceImage();
  EXPECT_EQ(At(img, 10, 10), ColorToRGB(clBtnFace));
}

TEST(Faces, GrayedPictureIsGreyUntilHot) {
  ScopedClassicPalette classic;
  ButtonOnPanel p;
  p.b->SetPictureUp(SquarePicture());
  p.b->SetPictureX(0);
  p.b->SetPictureY(0);
  p.b->SetGrayed(true);
  QImage img = p.b->FaceImage();
  // Grey is the plain mean of the channels: (255 + 0 + 0) / 3 = 85. A brightness-weighted grey of
  // pure red would be darker.
  EXPECT_EQ(At(img, 18, 18), RGBColor(85, 85, 85));
  EXPECT_EQ(At(img, 15, 15), ColorToRGB(clBtnFace));  // transparent pixels left out
  Enter(p.b);
  img = p.b->FaceImage();
  EXPECT_EQ(At(img, 18, 18), clRed);
}

TEST(Faces, NoCaptionWithFont3DNone) {
  ButtonOnPanel p(60, 24);
  p.b->SetTextX(0);
  p.b->SetTextY(0);
  QImage blank = p.b->FaceImage();
  p.b->SetCaption("Solve");
  QImage with = p.b->FaceImage();
  EXPECT_NE(with, blank);
  EXPECT_FALSE(p.b->TextRect() == TRect{});
  p.b->SetFont3D(fsNone);
  // Comparing whole images shows that fsNone leaves no trace of the caption, although its text is
  // still set.
  EXPECT_EQ(p.b->FaceImage(), blank);
}

TEST(Faces, ShapedLookDrawsAReliefAroundThePicture) {
  ScopedClassicPalette classic;
  ButtonOnPanel p;
  p.b->SetStyle(bsShaped);
  p.b->SetPictureUp(SquarePicture());
  p.b->SetPictureX(0);
  p.b->SetPictureY(0);  // the square covers 17..22
  QImage img = p.b->FaceImage();
  EXPECT_EQ(At(img, 18, 18), clRed);
  // Light and shadow lie the other way round from the disabled emboss, where the highlight is down
  // right.
  EXPECT_EQ(At(img, 23, 23), ColorToRGB(p.b->BtnShadowColor()));     // shadow one pixel down right
  EXPECT_EQ(At(img, 16, 16), ColorToRGB(p.b->BtnHighlightColor()));  // light one pixel up left
  EXPECT_TRUE(p.b->LastRings().empty());                            // and no bevel
}

TEST(Faces, RotatedCaptionIsDrawnInASquareTextRect) {
  ButtonOnPanel p(40, 80);
  p.b->SetTextX(0);
  p.b->SetTextY(0);
  const QImage blank = p.b->FaceImage();
  p.b->SetCaption("Up");
  p.b->SetTextAngle(90);
  const QImage rotated = p.b->FaceImage();
  EXPECT_NE(rotated, blank);
  // The text rectangle carries 4 extra pixels in width and 2 in height; without them both sides
  // are equal.
  EXPECT_EQ(p.b->TextRect().Width() - 4, p.b->TextRect().Height() - 2);
}

TEST(FaceCache, SecondPaintCopiesAndChangesInvalidate) {
  ButtonOnPanel p;
  p.b->FaceImage();
  EXPECT_EQ(p.b->Compositions(), 1);
  EXPECT_EQ(p.b->CachedFaces(), 1u);
  const QImage first = p.b->FaceImage();
  EXPECT_EQ(p.b->Compositions(), 1);  // copied from the cache
  p.b->SetCaption("X");
  EXPECT_EQ(p.b->CachedFaces(), 0u);
  p.b->FaceImage();
  EXPECT_EQ(p.b->Compositions(), 2);
  // Qt holds back the resize event of a hidden widget until it is shown, so the panel is shown
  // first and the resize takes effect at once.
  p.parent.show();
  p.b->resize(50, 40);
  EXPECT_EQ(p.b->CachedFaces(), 0u);
  p.b->FaceImage();
  EXPECT_EQ(p.b->Compositions(), 3);
  Enter(p.b);  // the hot face is a cell of its own
  p.b->FaceImage();
  EXPECT_EQ(p.b->Compositions(), 4);
  EXPECT_EQ(p.b->CachedFaces(), 3u);
  p.b->Background().SetStyle(oxbClear);  // never cached
  p.b->FaceImage();
  p.b->FaceImage();
  // Both paints with the clear background compose anew, taking the count from 4 to 6.
  EXPECT_EQ(p.b->Compositions(), 6);
}

TEST(BorderColors, AutoColorFollowsTheFaceAndCustomWins) {
  ResetShadeCache();
  ButtonOnPanel p;
  p.b->SetColor(RGBColor(100, 100, 100));
  p.b->SetBorderColors(oxbAutoColor);
  EXPECT_EQ(p.b->BtnHighlightColor(), ShadeColor(RGBColor(100, 100, 100), 4));
  EXPECT_EQ(p.b->BtnDkShadowColor(), ShadeColor(RGBColor(100, 100, 100), -4));
  p.b->SetColor(clBtnFace);  // a system colour is resolved before shading
  EXPECT_EQ(p.b->BtnLightColor(), ShadeColor(ColorToRGB(clBtnFace), 2));
  p.b->SetBorderColors(oxbAutoShade);
  EXPECT_EQ(p.b->BtnLightColor(), static_cast<TColor>(0x30000104));
  // Setting a single border colour by hand switches the whole button to custom colours.
  p.b->SetBtnShadowColor(clRed);
  EXPECT_EQ(p.b->BorderColors(), oxbCustomColor);
}

}  // namespace
