#pragma once
// A grid of 16 colour cells from which the user picks the foreground colour
// by a click.

#include <QWidget>
#include <array>
#include <functional>

#include "platform/ui/standard_controls.h"

namespace qx {

class TColorGrid : public TControlOf<QWidget> {
 public:
  explicit TColorGrid(QWidget* parent);
  // The colours of the cells, row by row (4 by 4).
  void SetColors(const std::array<TColor, 16>& colors);
  int ForegroundIndex() const { return foreground_; }
  // Setting the index from the program fires no event.
  void SetForegroundIndex(int i);
  // The cell under a point, or -1.
  int CellAt(int x, int y) const;
  // As a click of the user on cell I.
  void ClickCell(int i);

  std::function<void()> OnChange;
  std::function<void()> OnMouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  std::array<TColor, 16> colors_{};
  int foreground_ = 0;
};

}  // namespace qx
