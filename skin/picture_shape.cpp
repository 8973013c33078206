// The window shaped after a picture: the region of the picture's pixels
// that differ from its background, grown by a two-pixel bevel, with the
// caption, the frame or a size corner added; the picture and the bevel as
// the client area's background; the size held at the picture's.

#include <QPainter>
#include <QPolygon>

#include "skin/form_decorator.h"

namespace qx::skin {

QRegion PictureRuns(const QImage& stretched) {
  const QImage img = stretched.convertToFormat(QImage::Format_RGB32);
  QRegion shape;
  if (img.isNull()) return shape;
  const int w = img.width(), h = img.height();
  // The bottom-left pixel gives the background colour; the mask keeps the unused top byte out of
  // the comparisons.
  const QRgb background = img.pixel(0, h - 1) & 0xFFFFFF;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    QList<QRect> runs;
    int x = 0;
    // One pass over the row: in B X X B X, with B the background, it finds the runs x 1 width 2
    // and x 4 width 1.
    while (x < w) {
      while (x < w && (row[x] & 0xFFFFFF) == background) ++x;
      if (x >= w) break;
      const int x0 = x;
      while (x < w && (row[x] & 0xFFFFFF) != background) ++x;
      runs.append(QRect(x0, y, x - x0, 1));
    }
    if (!runs.isEmpty()) {
      // setRects wants sorted rectangles that neither overlap nor touch; the runs of one row meet
      // this, as background parts them.
      QRegion band;
      band.setRects(runs.constData(), static_cast<int>(runs.size()));
      shape += band;
    }
  }
  return shape;
}

// Nothing is filled in for a null picture, a side of 1 or less, or a picture of one colour.
TPictureShape BuildPictureShape(const QImage& picture, int width, int height) {
  TPictureShape out;
  if (picture.isNull() || width <= 1 || height <= 1) return out;
  // Fast transformation picks existing pixels; a smooth one would blend edge colours that then
  // count as picture.
  const QImage stretched = picture.convertToFormat(QImage::Format_RGB32)
                               .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QRegion shape = PictureRuns(stretched);
  if (shape.isEmpty()) return out;
  // The bevel: one ring outside the lower right and one outside the upper
  // left, twice; the outer rings are kept for painting.
  QRegion dark = shape.translated(1, 1) - shape;
  QRegion light = shape.translated(-1, -1) - shape;
  shape += dark + light;
  // A single pixel at (5,5) gives the inner rings (6,6) and (4,4), then the outer ones (7,7) and
  // (3,3); all five pixels belong to the shape.
  dark.translate(1, 1);
  light.translate(-1, -1);
  shape += dark + light;
  out.Shape = shape;
  out.BevelLight = light;
  out.BevelDark = dark;
  return out;
}

void ToxForm::PictureChanged() {
  if (!form_) return;
  form_->NCRepaint();
  form_->Client()->update();
  if (reshaping_ || !Running()) return;
  // While reshaping_ is set, a nested call repaints but does not build the region again.
  reshaping_ = true;
  shape_.reset();
  shapeWidth_ = shapeHeight_ = 0;
  BuildShapeRegion();
  ApplyShapeRegion();
  reshaping_ = false;
}

void ToxForm::BuildShapeRegion() {
  shape_.reset();
  bevelLight_ = QRegion();
  bevelDark_ = QRegion();
  if (!Running() || !IsPictureShaped()) return;
  const TRect client = form_->ClientRectInWindow();
  const int cw = form_->ClientWidth(), ch = form_->ClientHeight();
  if (cw <= 1 || ch <= 1) return;
  shapeWidth_ = form_->Width();
  shapeHeight_ = form_->Height();
  TPictureShape built = BuildPictureShape(picture_, cw, ch);
  bevelLight_ = built.BevelLight;
  bevelDark_ = built.BevelDark;
  std::optional<QRegion> shape = built.Shape;
  // The shape moves to window coordinates; the bevels stay in client coordinates, in which
  // EraseBackground paints them.
  if (shape) shape->translate(client.Left, client.Top);
  auto add = [&](const QRegion& r) { shape = shape ? *shape + r : r; };
  const int W = form_->Width(), H = form_->Height();
  if (pictureOptions_ & PictureOptionBit(oxfShowCaption)) {
    // QRect takes both corners as inside, hence the - 1 below: with W 200 and frameWidth_ 4 the
    // caption spans columns 4 to 195.
    int bottom = frameHeight_ + captionHeight_;
    if (form_->HasMenu()) bottom += menuHeight_ + 1;
    add(QRegion(QRect(QPoint(frameWidth_, frameHeight_), QPoint(W - frameWidth_ - 1, bottom - 1))));
  }
  if (pictureOptions_ & PictureOptionBit(oxfShowBorder)) {
    // The whole window minus its inside leaves the frame; the size corner is added only without
    // the border.
    add(QRegion(0, 0, W, H) - QRegion(frameWidth_, frameHeight_, W - 2 * frameWidth_, H - 2 * frameHeight_));
  } else if (pictureOptions_ & PictureOptionBit(oxfShowSizeCorner)) {
    add(QRegion(QPolygon({QPoint(W, H), QPoint(W, H - 18), QPoint(W - 18, H)}), Qt::WindingFill));
  }
  shape_ = shape;
}

void ToxForm::ApplyShapeRegion() {
  const QRegion* region = IsPictureShaped() && shape_ ? &*shape_ : nullptr;
  form_->SetWindowRgn(region);
}

void ToxForm::SetPicture(const QImage& picture) {
  picture_ = picture;
  PictureChanged();
}

void ToxForm::SetPictureOptions(ToxfPictureOptions o) {
  const ToxfPictureOptions old = pictureOptions_;
  pictureOptions_ = o;
  if (!IsPictureShaped()) return;
  if ((old ^ o) & PictureOptionBit(oxfShowPicture)) form_->Client()->update();
  // A window that is not sizeable takes the picture's size as its client size: width 210 with
  // client 200 and picture 120 becomes 130.
  if (!(o & PictureOptionBit(oxfSizeable)))
    form_->SetBounds(form_->Left(), form_->Top(), form_->Width() - form_->ClientWidth() + picture_.width(),
                     form_->Height() - form_->ClientHeight() + picture_.height());
  FrameChanged();
}

bool ToxForm::EraseBackground(QImage& image) {
  if (!IsPictureShaped()) return false;
  if (shapeStale_) {
    shapeStale_ = false;
    form_->Client()->update();
  }
  TCanvas c(&image);
  if (pictureOptions_ & PictureOptionBit(oxfShowPicture)) {
    c.StretchDraw({0, 0, image.width(), image.height()}, picture_);
  } else {
    c.Brush.Color = form_->Color();
    c.FillRect({0, 0, image.width(), image.height()});
  }
  auto paint = [&](const QRegion& r, TColor colour) {
    c.Brush.Color = colour;
    // QRect's right and bottom are the last pixels inside, while FillRect wants the ones after
    // them.
    for (const QRect& q : r) c.FillRect({q.left(), q.top(), q.right() + 1, q.bottom() + 1});
  };
  // Each outer ring shifted back by one pixel gives its inner ring, painted in the second colour.
  paint(bevelLight_, clBtnFace);
  paint(bevelLight_.translated(1, 1), clBtnHighlight);
  paint(bevelDark_, clWindowFrame);
  paint(bevelDark_.translated(-1, -1), clBtnShadow);
  return true;
}

}  // namespace qx::skin
