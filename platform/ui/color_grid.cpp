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

void TColorGrid::SetForegroundIndex(int i) {
  if (i < 0 || i > 15) return;
  foreground_ = i;
  update();
}

int TColorGrid::CellAt(int x, int y) const {
  if (width() <= 0 || height() <= 0 || x < 0 || y < 0 || x >= width() || y >= height()) return -1;
  const int col = x * 4 / width();
  const int row = y * 4 / height();
  return row * 4 + col;
}

void TColorGrid::ClickCell(int i) {
  if (i < 0 || i > 15) return;
  const bool changed = i != foreground_;
  SetForegroundIndex(i);
  if (changed && OnChange) OnChange();
  if (OnMouseUp) OnMouseUp();
}

void TColorGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width() / 4, h = height() / 4;
  for (int i = 0; i < 16; ++i) {
    const QRect r((i % 4) * w, (i / 4) * h, w, h);
    p.fillRect(r, ToQColor(colors_[static_cast<size_t>(i)]));
    if (i == foreground_) {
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
  const int col = foreground_ % 4, row = foreground_ / 4;
  int to = -1;
  switch (e->key()) {
    case Qt::Key_Left: to = col > 0 ? foreground_ - 1 : foreground_; break;
    case Qt::Key_Right: to = col < 3 ? foreground_ + 1 : foreground_; break;
    case Qt::Key_Up: to = row > 0 ? foreground_ - 4 : foreground_; break;
    case Qt::Key_Down: to = row < 3 ? foreground_ + 4 : foreground_; break;
    default: QWidget::keyPressEvent(e); return;
  }
  if (to != foreground_) {
    SetForegroundIndex(to);
    if (OnChange) OnChange();
  }
}

void TColorGrid::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  update();
}

void TColorGrid::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

void TColorGrid::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  ClickCell(CellAt(pt.x(), pt.y()));
}

}  // namespace qx
