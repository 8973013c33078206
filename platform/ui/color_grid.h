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
  // The colours of the cells, row by row.
  void SetColors(const std::array<TColor, 16>& colors);
  // The cells' arrangement: 4 by 4 unless set; 8 by 2, 2 by 8 and 16 by 1
  // (or 1 by 16) are the others (columns times rows is 16).
  void SetLayout(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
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
  int columns_ = 4;
  int rows_ = 4;
};

}  // namespace qx
