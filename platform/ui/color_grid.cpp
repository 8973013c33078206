/*
 * Draws 16 coloured cells and lets the mouse or the arrow keys choose one. A mouse release goes
 * through CellAt to ClickCell, a key works out the neighbouring cell itself, and both store the
 * choice with SetForegroundIndex. That setter checks the range and repaints but calls no handler,
 * so the user paths call OnChange themselves. Painting, hit testing and key steps rely on columns_
 * times rows_ being 16.
 */
#include "platform/ui/color_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qx {

TColorGrid::TColorGrid(QWidget* parent) : TControlOf<QWidget>(parent) {
  colors_ = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
             clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};
  // Reached by Tab and by the mnemonic of a label naming it; the arrow keys
  // move the chosen cell.
  setFocusPolicy(Qt::StrongFocus);
}

void TColorGrid::SetColors(const std::array<TColor, 16>& colors) {
  colors_ = colors;
  update();
}

void TColorGrid::SetLayout(int columns, int rows) {
  // A refused layout leaves the old one in force; zero would also make paintEvent and CellAt go
  // wrong, as they divide by or scale with these numbers.
  if (columns <= 0 || rows <= 0 || columns * rows != 16) return;
  columns_ = columns;
  rows_ = rows;
  update();
}

void TColorGrid::SetForegroundIndex(int i) {
  if (i < 0 || i > 15) return;
  foreground_ = i;
  update();
}

int TColorGrid::CellAt(int x, int y) const {
  // With x below the width, the column computed next stays below columns_: at width 200 and 4
  // columns, x = 199 gives 796 / 200 = 3.
  if (width() <= 0 || height() <= 0 || x < 0 || y < 0 || x >= width() || y >= height()) return -1;
  const int col = x * columns_ / width();
  const int row = y * rows_ / height();
  return row * columns_ + col;
}

void TColorGrid::ClickCell(int i) {
  if (i < 0 || i > 15) return;
  // Compared before the setter overwrites foreground_. A click on the cell already chosen fires
  // OnMouseUp but not OnChange.
  const bool changed = i != foreground_;
  SetForegroundIndex(i);
  if (changed && OnChange) OnChange();
  if (OnMouseUp) OnMouseUp();
}

void TColorGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (int i = 0; i < 16; ++i) {
    // Each cell from its own edge to the next one's, so the cells fill the
    // whole grid as CellAt divides it.
    const int col = i % columns_, row = i / columns_;
    // At width 10 with 4 columns the edges fall at 0, 2, 5, 7 and 10, so the rounding is spread
    // over the cells and no gap is left.
    const int left = col * width() / columns_, top = row * height() / rows_;
    const QRect r(left, top, (col + 1) * width() / columns_ - left, (row + 1) * height() / rows_ - top);
    p.fillRect(r, ToQColor(colors_[static_cast<size_t>(i)]));
    if (i == foreground_) {
      // A black ring with a white one inside it stands out on dark and light cells alike.
      p.setPen(QPen(Qt::black, 2));
      p.drawRect(r.adjusted(1, 1, -1, -1));
      p.setPen(QPen(Qt::white, 1));
      p.drawRect(r.adjusted(3, 3, -3, -3));
    }
  }
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TColorGrid::keyPressEvent(QKeyEvent* e) {
  const int col = foreground_ % columns_, row = foreground_ / columns_;
  // At an edge the target is the current cell, so nothing moves, wraps or fires. In a 4 by 4 grid
  // Down takes cell 5 to 9 but leaves 13 where it is.
  int to = -1;
  switch (e->key()) {
    case Qt::Key_Left: to = col > 0 ? foreground_ - 1 : foreground_; break;
    case Qt::Key_Right: to = col < columns_ - 1 ? foreground_ + 1 : foreground_; break;
    case Qt::Key_Up: to = row > 0 ? foreground_ - columns_ : foreground_; break;
    case Qt::Key_Down: to = row < rows_ - 1 ? foreground_ + columns_ : foreground_; break;
    default: QWidget::keyPressEvent(e); return;
  }
  if (to != foreground_) {
    SetForegroundIndex(to);
    if (OnChange) OnChange();
  }
}

void TColorGrid::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // The dotted outline depends on the focus, so gaining or losing it needs a repaint.
  update();
}

void TColorGrid::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

void TColorGrid::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // A release outside the grid gives -1, which ClickCell ignores.
  ClickCell(CellAt(pt.x(), pt.y()));
}

}  // namespace qx
