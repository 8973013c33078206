#pragma once
// Small windows of the grid: TArrowWindow, a tiny arrow-shaped popup (one per
// direction) that marks where a moved column or row, or a drop, will land;
// TPopupButton, a borderless topmost caption box that follows the mouse while
// a column is dragged out of the grid; DrawFilePicture, the drawing of a
// cell picture read from a file at every paint; and DrawBitmapTransparent.

#include <QPolygon>
#include <QWidget>
#include <string>

namespace qx::grid {

class TArrowWindow : public QWidget {
 public:
  // Direction: 0 up, 1 down, 2 right, 3 left.
  TArrowWindow(QWidget* grid, int direction);
  int Direction() const { return direction_; }
  // The seven points of the arrow's shape.
  static QPolygon ArrowPolygon(int direction);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int direction_;
};

class TPopupButton : public QWidget {
 public:
  explicit TPopupButton(QWidget* owner);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  bool Flat = false;
  // Places the box so that its lower-left corner is at the screen point.
  void FollowMouse(QPoint screen);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string caption_;
};

// Draws the bitmap at its own size with its top-left corner at the
// rectangle's; every pixel of the colour of its pixel (0,0) shows the
// background colour instead.
void DrawBitmapTransparent(class QPainter& painter, const class QImage& bitmap, const class QColor& background,
                           const QRect& rect);

// Loads the picture file and draws it stretched into the rectangle; nothing
// for an empty name or a file that reads as no picture.
void DrawFilePicture(const std::string& fileName, class QPainter& painter, const QRect& rect);

}  // namespace qx::grid
