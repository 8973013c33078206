#pragma once
// A page control whose tabs wrap into as many rows as its width needs, in
// place of one row with scroll arrows. The rows keep their order; a click on
// any tab of any row selects its page.

#include <QTabBar>
#include <QTabWidget>
#include <vector>

namespace qx {

class TMultiLineTabBar : public QTabBar {
 public:
  explicit TMultiLineTabBar(QWidget* parent = nullptr);

  // Where tab Index lies in the bar (empty for a hidden tab), and the row it
  // is in (-1 for a hidden tab).
  QRect TabRowRect(int index) const;
  int RowOf(int index) const;
  int RowCount() const;
  // The tab at Point of the bar, or -1.
  int TabAtPoint(QPoint point) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
#if QT_CONFIG(wheelevent)
  void wheelEvent(QWheelEvent*) override;
#endif
  void resizeEvent(QResizeEvent*) override;
  void tabInserted(int index) override;
  void tabRemoved(int index) override;
  void tabLayoutChange() override;

 private:
  struct TPlace {
    QRect Rect;
    int Row = -1;
  };
  // The tabs laid out for Width: each keeps its text's width and goes on the
  // next row when the present one has no room left.
  std::vector<TPlace> Layout(int width) const;
  int LayoutWidth() const;
  int RowHeight() const;
  void Changed();
};

// A QTabWidget whose tab row is a TMultiLineTabBar.
class TMultiLineTabWidget : public QTabWidget {
 public:
  explicit TMultiLineTabWidget(QWidget* parent = nullptr);
  TMultiLineTabBar* Rows() const { return rows_; }

 private:
  TMultiLineTabBar* rows_;
};

}  // namespace qx
