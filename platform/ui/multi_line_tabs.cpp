/*
 * Wraps a tab bar's captions over as many rows as they need, instead of scrolling them. Layout
 * computes each tab's rectangle and row afresh, and painting, hit testing and the size hints take
 * their answers from it with the same width, so they agree. No placement is cached; when tabs or
 * size change, Changed asks for new geometry and a repaint.
 */
#include "platform/ui/multi_line_tabs.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <algorithm>

namespace qx {

namespace {
constexpr int kTextMargin = 8;  // each side of a tab's caption
constexpr int kMinTabWidth = 24;
}  // namespace

TMultiLineTabBar::TMultiLineTabBar(QWidget* parent) : QTabBar(parent) {
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  setExpanding(false);
  setDrawBase(false);
}

// One height serves all rows, the tallest visible tab's, so a row's top is simply its number times
// this.
int TMultiLineTabBar::RowHeight() const {
  int h = fontMetrics().height() + 10;
  for (int i = 0; i < count(); ++i)
    if (isTabVisible(i)) h = std::max(h, QTabBar::tabSizeHint(i).height());
  return h;
}

// The bar takes the width of the page control it heads, so its rows follow
// the control's width, not the bar's last geometry.
int TMultiLineTabBar::LayoutWidth() const {
  const QWidget* p = parentWidget();
  const int w = p != nullptr ? p->width() : width();
  return std::max(w, 1);
}

// The result has one entry per tab index. A hidden tab keeps its default entry, which callers tell
// apart by testing Row >= 0.
std::vector<TMultiLineTabBar::TPlace> TMultiLineTabBar::Layout(int width) const {
  std::vector<TPlace> places(static_cast<std::size_t>(count()));
  const int h = RowHeight();
  int x = 0, row = 0;
  bool rowUsed = false;
  for (int i = 0; i < count(); ++i) {
    if (!isTabVisible(i)) continue;
    // As wide as the style draws the whole caption.
    const int w = std::max({kMinTabWidth, fontMetrics().horizontalAdvance(tabText(i)) + 2 * kTextMargin,
                            QTabBar::tabSizeHint(i).width()});
    // With width 200, tabs of 90, 80 and 60 start at 0, 90 and, as 170 + 60 passes 200, at 0 on
    // row 1. The rowUsed test keeps an overwide first tab on row 0 rather than leaving that row
    // empty.
    if (rowUsed && x + w > width) {
      ++row;
      x = 0;
    }
    places[static_cast<std::size_t>(i)] = {QRect(x, row * h, w, h), row};
    x += w;
    rowUsed = true;
  }
  return places;
}

QRect TMultiLineTabBar::TabRowRect(int index) const {
  if (index < 0 || index >= count()) return {};
  return Layout(LayoutWidth())[static_cast<std::size_t>(index)].Rect;
}

int TMultiLineTabBar::RowOf(int index) const {
  if (index < 0 || index >= count()) return -1;
  return Layout(LayoutWidth())[static_cast<std::size_t>(index)].Row;
}

// Zero when no tab is visible, which makes both hints zero high.
int TMultiLineTabBar::RowCount() const {
  int rows = 0;
  for (const TPlace& p : Layout(LayoutWidth())) rows = std::max(rows, p.Row + 1);
  return rows;
}

int TMultiLineTabBar::TabAtPoint(QPoint point) const {
  const std::vector<TPlace> places = Layout(LayoutWidth());
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i].Row >= 0 && places[i].Rect.contains(point)) return static_cast<int>(i);
  return -1;
}

QSize TMultiLineTabBar::sizeHint() const { return {LayoutWidth(), RowCount() * RowHeight()}; }

QSize TMultiLineTabBar::minimumSizeHint() const { return {0, RowCount() * RowHeight()}; }

void TMultiLineTabBar::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  const std::vector<TPlace> places = Layout(LayoutWidth());
  // The selected tab last, so its edges lie over its neighbours'.
  auto paint = [&](int i) {
    QStyleOptionTab opt;
    initStyleOption(&opt, i);
    // The base class fills the option from its own single-row geometry, so the wrapped rectangle
    // must replace it.
    opt.rect = places[static_cast<std::size_t>(i)].Rect;
    opt.text = tabText(i);
    // Neighbours by index may sit on different rows, so no tab is drawn as an end or as next to
    // the selected one.
    opt.position = QStyleOptionTab::Middle;
    opt.selectedPosition = QStyleOptionTab::NotAdjacent;
    p.drawControl(QStyle::CE_TabBarTab, opt);
  };
  for (int i = 0; i < count(); ++i)
    if (places[static_cast<std::size_t>(i)].Row >= 0 && i != currentIndex()) paint(i);
  if (currentIndex() >= 0 && places[static_cast<std::size_t>(currentIndex())].Row >= 0) paint(currentIndex());
}

void TMultiLineTabBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  const int i = TabAtPoint(e->position().toPoint());
  // A click on a disabled tab or an empty spot is still accepted but selects nothing.
  if (i >= 0 && isTabEnabled(i)) setCurrentIndex(i);
  e->accept();
}

// These stay away from the base handlers, which work from the single-row layout.
void TMultiLineTabBar::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void TMultiLineTabBar::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void TMultiLineTabBar::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
#if QT_CONFIG(wheelevent)
void TMultiLineTabBar::wheelEvent(QWheelEvent* e) { e->ignore(); }
#endif

void TMultiLineTabBar::resizeEvent(QResizeEvent* e) {
  QTabBar::resizeEvent(e);
  Changed();
}

void TMultiLineTabBar::tabInserted(int index) {
  QTabBar::tabInserted(index);
  Changed();
}

void TMultiLineTabBar::tabRemoved(int index) {
  QTabBar::tabRemoved(index);
  Changed();
}

void TMultiLineTabBar::tabLayoutChange() {
  QTabBar::tabLayoutChange();
  Changed();
}

void TMultiLineTabBar::Changed() {
  // A new width can change the row count, so the parent's layout must ask for the hints again.
  updateGeometry();
  update();
}

TMultiLineTabWidget::TMultiLineTabWidget(QWidget* parent) : QTabWidget(parent), rows_(new TMultiLineTabBar) {
  // The tab widget takes ownership and becomes the bar's parent, whose width LayoutWidth reads.
  setTabBar(rows_);
}

}  // namespace qx
