/*
 * Draws the small helper windows of the grid and two kinds of cell picture. Both window classes
 * are frameless tool-tip windows that start hidden with a fixed size, and whoever uses them moves
 * and shows them. The arrow takes its mask and its painted shape from the same polygon, so the two
 * cannot drift apart. The picture functions keep nothing between calls and paint nothing for a
 * null image.
 */
#include "grid/arrow_windows.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "platform/ui/picture_files.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

QPolygon TArrowWindow::ArrowPolygon(int direction) {
  switch (direction) {
    case 0: return QPolygon({{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}});
    case 1: return QPolygon({{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}});
    case 2: return QPolygon({{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}});
    // Any direction other than 0, 1 or 2 gives the left arrow.
    default: return QPolygon({{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}});
  }
}

TArrowWindow::TArrowWindow(QWidget* grid, int direction)
    : QWidget(grid, Qt::ToolTip | Qt::FramelessWindowHint), direction_(direction) {
  // The largest coordinate in the four shapes is 10, so 11 by 11 pixels hold them all.
  resize(11, 11);
  setMask(QRegion(ArrowPolygon(direction), Qt::WindingFill));
  hide();
}

void TArrowWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x00, 0xFF, 0x00));  // lime
  p.drawPolygon(ArrowPolygon(direction_), Qt::WindingFill);
}

TPopupButton::TPopupButton(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  resize(80, 20);
  hide();
}

void TPopupButton::SetCaption(const std::string& c) {
  caption_ = c;
  update();
}

// Qt places a window by its top-left corner, hence the height is taken off: with a 20-pixel box,
// the point (300, 200) puts the top at 180.
void TPopupButton::FollowMouse(QPoint screen) { move(screen.x(), screen.y() - height()); }

void TPopupButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, palette().color(QPalette::Button));
  if (!Flat) {
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  p.setPen(palette().color(QPalette::ButtonText));
  const QString text = fontMetrics().elidedText(ToQ(caption_), Qt::ElideRight, r.width() - 4);
  p.drawText(r, Qt::AlignCenter, text);
}

void DrawFilePicture(const std::string& fileName, QPainter& painter, const QRect& rect) {
  if (fileName.empty()) return;
  const QImage picture = CurrentPictureFileHost().ReadPictureFile(fileName, nullptr);
  if (picture.isNull()) return;
  painter.drawImage(rect, picture);
}

void DrawBitmapTransparent(QPainter& painter, const QImage& bitmap, const QColor& background, const QRect& rect) {
  if (bitmap.isNull()) return;
  QImage copy = bitmap.convertToFormat(QImage::Format_ARGB32);
  // Read before the loop, which overwrites pixel (0,0) itself. The comparison covers all four
  // channels, so a pixel of the same colour with another alpha stays.
  const QRgb transparent = copy.pixel(0, 0);
  const QRgb fill = background.rgb();
  for (int y = 0; y < copy.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
    for (int x = 0; x < copy.width(); ++x)
      if (line[x] == transparent) line[x] = fill;
  }
  painter.drawImage(rect.topLeft(), copy);
}

}  // namespace qx::grid
