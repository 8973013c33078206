/*
 * Paints two images in memory, a start picture and a 32 x 32 icon, with one motif: a rounded
 * rectangle in a diagonal blue gradient with a yellow line across it. The picture has an opaque
 * white ground, hard edges and a caption; the icon has a transparent ground and smoothed edges.
 */
#include "shell/main_window/start_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qx::shell {

QImage StartPicture() {
  QImage image(kStartPictureWidth, kStartPictureHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  // No smoothing: every pixel is either the shape's or the white
  // background's, so the shape's edge is exact.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  const QRectF body(40, 46, 100, 90);
  QPainterPath shape;
  shape.addRoundedRect(body, 22, 22);
  QLinearGradient fill(body.topLeft(), body.bottomRight());
  fill.setColorAt(0, QColor(32, 64, 160));
  fill.setColorAt(1, QColor(10, 24, 80));
  p.fillPath(shape, fill);
  // A rising line of periods, the program's work, over the shape.
  p.setPen(QPen(QColor(250, 200, 40), 3));
  const QPointF points[] = {{52, 118}, {70, 110}, {86, 114}, {102, 92}, {118, 84}, {130, 66}};
  p.drawPolyline(points, 6);
  p.setPen(QColor(240, 240, 255));
  QFont f("Liberation Sans");
  // Sized in pixels, not points, so the caption's height against its 20-pixel band does not vary
  // with the screen resolution.
  f.setPixelSize(15);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRectF(body.left(), body.top() + 6, body.width(), 20), Qt::AlignHCenter, "Quorlix");
  p.end();
  return image;
}

QImage ProgramIcon() {
  QImage image(32, 32, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, so this fill is what leaves the corners outside the
  // shape clear.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF body(1, 1, 30, 30);
  QPainterPath shape;
  shape.addRoundedRect(body, 7, 7);
  QLinearGradient fill(body.topLeft(), body.bottomRight());
  fill.setColorAt(0, QColor(32, 64, 160));
  fill.setColorAt(1, QColor(10, 24, 80));
  p.fillPath(shape, fill);
  p.setPen(QPen(QColor(250, 200, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF points[] = {{6, 24}, {12, 20}, {17, 22}, {21, 13}, {26, 8}};
  p.drawPolyline(points, 5);
  // Releases the image from the painter before it is returned.
  p.end();
  return image;
}

}  // namespace qx::shell
