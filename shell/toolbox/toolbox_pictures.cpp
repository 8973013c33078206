/*
 * Draws the tool box's button pictures and solver lamps in code. ToolBoxPicture starts from a
 * white 16 x 16 ground and lets the name choose the drawing, with Zigzag, Dots and Arrow for the
 * shapes that pictures share. LedImage works apart from it and draws one lamp on a transparent
 * ground.
 */
#include "shell/toolbox/toolbox_pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace qx::shell {

namespace {

QImage Ground(int w = 16, int h = 16) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

void Zigzag(QPainter& p, const QColor& c) {
  p.setPen(QPen(c, 2));
  p.drawPolyline(QPolygon({QPoint(1, 12), QPoint(5, 6), QPoint(9, 10), QPoint(14, 3)}));
}

void Dots(QPainter& p, const QColor& c) {
  // With no outline pen a drawn rectangle fills exactly 2 x 2 pixels; a pen would make it one
  // pixel wider and higher.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  for (QPoint d : {QPoint(1, 11), QPoint(5, 5), QPoint(9, 9), QPoint(13, 2)}) p.drawRect(d.x(), d.y(), 2, 2);
}

void Arrow(QPainter& p, bool up, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  if (up)
    p.drawPolygon(QPolygon({QPoint(8, 3), QPoint(14, 11), QPoint(2, 11)}));
  else
    p.drawPolygon(QPolygon({QPoint(2, 5), QPoint(14, 5), QPoint(8, 13)}));
}

}  // namespace

QImage ToolBoxPicture(const std::string& name) {
  QImage img = Ground();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor navy(0, 0, 128), red(192, 0, 0), green(0, 128, 0), grey(96, 96, 96);
  if (name == "solve") {
    p.setPen(grey);
    p.drawLine(1, 14, 14, 14);
    p.drawLine(1, 1, 1, 14);
    Zigzag(p, navy);
  } else if (name == "lines") {
    Zigzag(p, red);
  } else if (name == "dots") {
    Dots(p, red);
  } else if (name == "linesdots") {
    // The corners lie on the lower right pixel of the dots: the dot at (1, 11) covers x 1 to 2 and
    // y 11 to 12, and the line starts at (2, 12).
    p.setPen(QPen(navy, 1));
    p.drawPolyline(QPolygon({QPoint(2, 12), QPoint(6, 6), QPoint(10, 10), QPoint(14, 3)}));
    Dots(p, red);
  } else if (name == "reset") {
    // A curved arrow turning back to the left.
    p.setPen(QPen(green, 2));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so 270
    // * 16 leaves the lower right quarter open.
    p.drawArc(QRect(3, 3, 10, 10), 0, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(QPolygon({QPoint(8, 0), QPoint(8, 6), QPoint(4, 3)}));
  } else if (name == "base") {
    // A stack of stored values.
    p.setPen(navy);
    p.setBrush(QColor(160, 176, 224));
    // The outline adds a pixel, so each box is 4 high: rows 2 to 5, 6 to 9 and 10 to 13, touching
    // without overlap.
    for (int y : {2, 6, 10}) p.drawRect(2, y, 11, 3);
  } else if (name == "clear") {
    p.setPen(grey);
    p.setBrush(Qt::NoBrush);
    p.drawRect(2, 1, 11, 13);
    p.setPen(QPen(red, 2));
    p.drawLine(4, 4, 11, 11);
    p.drawLine(11, 4, 4, 11);
  } else if (name == "experiments") {
    // A flask.
    p.setPen(navy);
    p.setBrush(QColor(128, 192, 255));
    p.drawPolygon(QPolygon({QPoint(6, 1), QPoint(9, 1), QPoint(9, 6), QPoint(14, 14), QPoint(1, 14), QPoint(6, 6)}));
  } else if (name == "variables") {
    p.setPen(QPen(navy, 2));
    p.drawLine(3, 4, 12, 13);
    p.drawLine(12, 4, 3, 13);
  } else if (name == "up") {
    Arrow(p, true, navy);
  } else if (name == "down") {
    Arrow(p, false, navy);
  } else if (name == "open") {
    p.end();
    QImage small = Ground(12, 12);
    QPainter q(&small);
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(0, 0, 0));
    q.drawPolygon(QPolygon({QPoint(6, 2), QPoint(11, 8), QPoint(1, 8)}));
    return small;
  } else {
    return {};
  }
  return img;
}

// The "Leds" images, 12 x 12 lamps on a clear ground: 0 green idle, 1 red,
// 2 yellow idle, 3 yellow, 4 red, 5 green lit.
QPixmap LedImage(int index) {
  static const QColor colors[6] = {QColor(0, 96, 0),   QColor(255, 0, 0),   QColor(112, 112, 0),
                                   QColor(255, 255, 0), QColor(255, 0, 0), QColor(0, 224, 0)};
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(64, 64, 64));
  // An index outside 0 to 5 falls back to lamp 0, so LedImage(6) gives the dark green one instead
  // of reading past the table.
  p.setBrush(colors[index >= 0 && index < 6 ? index : 0]);
  p.drawEllipse(1, 1, 10, 10);
  return pixmap;
}

}  // namespace qx::shell
