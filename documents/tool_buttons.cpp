/*
 * Draws the small toolbar pictures in code and builds the buttons that carry them. ToolPicture
 * paints a 16 by 16 image by name on a solid ground colour; ClearToolPicture makes that ground
 * transparent, and TwoStateGlyph sets an etched grey copy beside the result for the disabled
 * state. NewToolButton uses the opaque picture and sizes the button with FitToolButton.
 * AppendBarButton and AddButton make plain caption buttons, the first placed by hand and the
 * second by a layout.
 */
#include "documents/tool_buttons.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "platform/ui/canvas.h"

namespace qx::documents {

namespace {
// ClearToolPicture drops pixels of exactly this colour, so a drawing that used it would get holes.
const QColor kGround(255, 0, 255);

void ArrowLeft(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(QPolygon(
      {QPoint(1, 8), QPoint(8, 1), QPoint(8, 5), QPoint(14, 5), QPoint(14, 11), QPoint(8, 11), QPoint(8, 15)}));
}
// The left arrow mirrored, each x replaced by 15 - x: the tip goes from 1 to 14, the shaft's end
// from 14 to 1.
void ArrowRight(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(
      QPolygon({QPoint(14, 8), QPoint(7, 1), QPoint(7, 5), QPoint(1, 5), QPoint(1, 11), QPoint(7, 11), QPoint(7, 15)}));
}
}  // namespace

QImage ToolPicture(const std::string& name) {
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(kGround);
  QPainter p(&img);
  // Smoothed edges would blend with the ground into colours that ClearToolPicture does not match,
  // leaving a fringe.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor navy(0, 0, 128), green(0, 128, 0), red(192, 0, 0), grey(96, 96, 96), blue(0, 64, 224),
      yellow(240, 200, 0), black(0, 0, 0);
  if (name == "toc") {
    p.setPen(navy);
    for (int y : {3, 7, 11}) {
      p.fillRect(2, y, 2, 2, navy);
      p.drawLine(6, y, 13, y);
      p.drawLine(6, y + 1, 11, y + 1);
    }
  } else if (name == "home") {
    p.setPen(black);
    p.setBrush(red);
    p.drawPolygon(QPolygon({QPoint(1, 8), QPoint(8, 1), QPoint(14, 8)}));
    p.setBrush(yellow);
    p.drawRect(3, 8, 9, 6);
    p.fillRect(6, 10, 3, 4, navy);
  } else if (name == "back") {
    ArrowLeft(p, green);
  } else if (name == "forward") {
    ArrowRight(p, green);
  } else if (name == "refresh") {
    p.setPen(QPen(blue, 2));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc starts
    // at the top, runs 270 degrees and leaves the upper right quarter open for the arrow head.
    p.drawArc(QRect(3, 3, 10, 10), 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPolygon(QPolygon({QPoint(8, 0), QPoint(12, 3), QPoint(8, 6)}));
  } else if (name == "history") {
    p.setPen(black);
    p.setBrush(Qt::white);
    p.drawEllipse(1, 1, 13, 13);
    p.drawLine(8, 8, 8, 3);
    p.drawLine(8, 8, 11, 10);
  } else if (name == "www") {
    p.setPen(navy);
    p.setBrush(QColor(128, 192, 255));
    p.drawEllipse(1, 1, 13, 13);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(5, 1, 5, 13);
    p.drawLine(1, 8, 14, 8);
    p.drawLine(3, 4, 12, 4);
    p.drawLine(3, 11, 12, 11);
  } else if (name == "disk") {
    p.setPen(black);
    p.setBrush(navy);
    p.drawRect(1, 1, 13, 13);
    p.fillRect(4, 2, 8, 5, Qt::white);
    p.fillRect(5, 10, 6, 4, grey);
  } else if (name == "print") {
    p.setPen(black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(grey);
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 4);
  } else if (name == "favorites") {
    p.setPen(black);
    p.setBrush(yellow);
    p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(10, 6), QPoint(15, 6), QPoint(11, 9), QPoint(13, 14), QPoint(8, 11),
                            QPoint(3, 14), QPoint(5, 9), QPoint(1, 6), QPoint(6, 6)}));
  } else if (name == "help") {
    p.setPen(black);
    p.setBrush(yellow);
    p.drawEllipse(1, 1, 13, 13);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(navy);
    p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, "?");
  } else if (name == "new") {
    // A page with its corner turned down.
    p.setPen(black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(9, 1), QPoint(12, 4), QPoint(12, 14), QPoint(3, 14)}));
    p.drawPolyline(QPolygon({QPoint(9, 1), QPoint(9, 4), QPoint(12, 4)}));
    p.setPen(grey);
    for (int y : {7, 9, 11}) p.drawLine(5, y, 10, y);
  } else if (name == "open") {
    // An open book.
    p.setPen(black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(7, 4), QPoint(7, 14), QPoint(1, 13)}));
    p.drawPolygon(QPolygon({QPoint(8, 4), QPoint(14, 3), QPoint(14, 13), QPoint(8, 14)}));
    p.setPen(navy);
    for (int y : {6, 8, 10}) {
      p.drawLine(2, y, 6, y + 1);
      p.drawLine(9, y + 1, 13, y);
    }
  } else if (name == "exit") {
    // A door left open, an arrow going out.
    p.setPen(black);
    p.setBrush(QColor(160, 96, 32));
    p.drawRect(1, 1, 7, 13);
    p.setBrush(yellow);
    p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(5, 3), QPoint(5, 15), QPoint(1, 14)}));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawPolygon(QPolygon(
        {QPoint(15, 8), QPoint(11, 4), QPoint(11, 6), QPoint(8, 6), QPoint(8, 10), QPoint(11, 10), QPoint(11, 12)}));
  } else if (name == "mark") {
    p.setPen(QPen(red, 2));
    p.drawLine(3, 8, 6, 12);
    p.drawLine(6, 12, 13, 3);
  } else {
    p.setPen(grey);
    p.setBrush(Qt::NoBrush);
    p.drawRect(3, 3, 9, 9);
  }
  p.end();
  // The lower left pixel ends in the ground colour whatever was drawn there, and so turns
  // transparent in ClearToolPicture.
  img.setPixel(0, 15, kGround.rgb());
  return img;
}

QImage ClearToolPicture(const std::string& name) {
  // RGB32 has no alpha, so the conversion has to come before transparent pixels are written.
  QImage img = ToolPicture(name).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == kGround.rgb()) img.setPixel(x, y, qRgba(0, 0, 0, 0));
  return img;
}

QImage TwoStateGlyph(const std::string& name) {
  const QImage up = ClearToolPicture(name);
  QImage glyph(2 * up.width(), up.height(), QImage::Format_ARGB32);
  glyph.fill(Qt::transparent);
  // The disabled image: the picture's shape etched, white below right of grey.
  QImage off(up.size(), QImage::Format_ARGB32);
  off.fill(Qt::transparent);
  // Pixels count as shape when they are not fully transparent and their grey value is below 192:
  // the yellow used above has 182 and is etched, white has 255 and is left out. The white copy is
  // shifted by one pixel, and the last row and column have no room for it.
  for (int y = 0; y < up.height(); ++y)
    for (int x = 0; x < up.width(); ++x)
      if (qAlpha(up.pixel(x, y)) != 0 && qGray(up.pixel(x, y)) < 192) {
        if (x + 1 < off.width() && y + 1 < off.height()) off.setPixel(x + 1, y + 1, qRgb(255, 255, 255));
      }
  // Grey is laid over the white, which stays visible only where the shifted copy sticks out of the
  // shape.
  for (int y = 0; y < up.height(); ++y)
    for (int x = 0; x < up.width(); ++x)
      if (qAlpha(up.pixel(x, y)) != 0 && qGray(up.pixel(x, y)) < 192) off.setPixel(x, y, qRgb(128, 128, 128));
  QPainter p(&glyph);
  p.drawImage(0, 0, up);
  p.drawImage(up.width(), 0, off);
  p.end();
  return glyph;
}

namespace {
constexpr int kHeight = 24, kSide = 4, kPicture = 16;
}  // namespace

void FitToolButton(skin::ToxGraphicButton* b) {
  const bool picture = !b->PictureUp().isNull();
  const std::string caption = b->Caption();
  // A picture alone gives 4 + 16 + 4 = 24, a square button; with a caption 30 pixels wide it is 24
  // + 30 + 8 = 62. Anything narrower than 24 is widened to it.
  int width = kSide;
  if (picture) width += kPicture + kSide;
  if (!caption.empty()) {
    // Measured with the font the button draws with, so the caption shows whole.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = b->Font();
    width += canvas.TextWidth(caption) + 8;
  }
  b->resize(std::max(width, kHeight), kHeight);
}

skin::ToxGraphicButton* NewToolButton(QWidget* bar, const std::string& picture, const std::string& hint,
                                      std::function<void()> onClick, const std::string& caption) {
  auto* b = new skin::ToxGraphicButton(bar);
  if (!picture.empty()) {
    b->SetPictureUp(ToolPicture(picture));
    b->SetPictureX(caption.empty() ? 0 : kSide);
    b->SetPictureY(0);
  }
  if (!caption.empty()) {
    b->SetCaption(caption);
    b->SetTextX(picture.empty() ? 0 : kSide + kPicture + 2);
    b->SetTextY(0);
  }
  // Comes after the picture and caption are set, because the width is computed from them.
  FitToolButton(b);
  b->SetHint(hint);
  // Without a handler the button is made disabled.
  if (onClick)
    b->OnClick = std::move(onClick);
  else
    b->setEnabled(false);
  return b;
}

TButton* AppendBarButton(QWidget* bar, const std::string& caption, std::function<void()> onClick) {
  int x = 4;
  // The scan runs before the new button exists, as that would be a child of the bar too. A TButton
  // at 4 with width 50 puts the next one at 54; children of other types are ignored.
  for (QObject* o : bar->children())
    if (auto* w = dynamic_cast<TButton*>(o)) x = std::max(x, w->x() + w->width());
  auto* b = new TButton(bar, caption);
  b->SetBounds(x, 4, std::max(40, b->fontMetrics().horizontalAdvance(b->text()) + 16), 24);
  b->OnClick = std::move(onClick);
  return b;
}

TButton* AddButton(QWidget* parent, QBoxLayout* row, const std::string& caption, std::function<void()> onClick) {
  auto* b = new TButton(parent, caption);
  b->OnClick = std::move(onClick);
  row->addWidget(b);
  return b;
}

}  // namespace qx::documents
