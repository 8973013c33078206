// The view styles of the list base other than the report: the items placed on
// a grid of their own (large icons in rows, small icons in rows, small icons
// in columns that flow to the right), with the tree view's row layout left to
// the report style. Hit testing, selection, keys, scrolling and painting all
// follow the placed rectangles.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "controls/custom_draw_views.h"

namespace qx {

namespace {

// The large icons' cell: as wide as a name of about a dozen letters, as
// high as the icon and two lines of name.
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kIconCellWidth = 76;
// The gap between the columns of the list style and the small icons.
constexpr int kColumnGap = 8;

}  // namespace

// Gives -1 for an invalid index, one of another model, or one that is not directly below the root.
// Callers take -1 as no item.
int TFsCustomListView::RowOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return -1;
  return index.row();
}

void TFsCustomListView::InvalidatePlaces() {
  // The report style stops after this mark. For the others, UpdateStyleScrollBars calls Places, so
  // the new layout is worked out before this method returns.
  placesValid_ = false;
  if (!ItemsPlaced()) return;
  UpdateStyleScrollBars();
  viewport()->update();
}

// Works out the rectangles of all items on the first call after a change and keeps them until
// placesValid_ is cleared. They are in content coordinates, as if nothing were scrolled; callers
// apply the offsets. The result depends on the names, the font, the style and the viewport size,
// so a change to any of these has to clear the flag.
const TFsCustomListView::TItemPlaces& TFsCustomListView::Places() const {
  if (placesValid_) return places_;
  // Set before the work starts, so that a call coming back here while items are measured returns
  // instead of recursing.
  placesValid_ = true;
  places_ = TItemPlaces{};
  const int n = model() ? model()->rowCount(rootIndex()) : 0;
  places_.Rects.resize(static_cast<size_t>(n));
  QStyleOptionViewItem opt;
  initViewItemOption(&opt);
  const QFontMetrics fm(opt.font);
  const QSize view = viewport()->size();
  // Each item is measured by its name, with an icon of the style's size
  // (the icons themselves are not fetched for it).
  opt.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  // Uses the one shared option, so its rectangle and features must be set before the first call;
  // only the text changes from item to item.
  const auto measure = [&](int i) {
    opt.text = model()->data(model()->index(i, 0, rootIndex()), Qt::DisplayRole).toString();
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), this);
  };
  std::vector<QSize> sizes(static_cast<size_t>(n));
  if (viewStyle_ == vsIcon) {
    // Name under the icon, wrapped to at most two lines.
    const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, this) + 1;
    // With a font 15 high this is 4 + 32 + 4 + 30 + 2 = 72, and the cell is 76 high, which leaves
    // 2 above and 2 below the tallest item.
    const int maxHeight = 4 + kLargeIcon + 4 + 2 * fm.height() + 2;
    places_.Cell = QSize(kIconCellWidth, maxHeight + 4);
    opt.rect = QRect(0, 0, kIconCellWidth, maxHeight);
    for (int i = 0; i < n; ++i) {
      QSize s = measure(i);
      // A short name still gets room for the icon and its margins, and a long one stops at the
      // cell's width. The height likewise lies between one and two lines of name.
      s.setWidth(std::min(std::max(s.width(), kLargeIcon + 2 * textMargin), kIconCellWidth));
      s.setHeight(std::min(std::max(s.height(), kLargeIcon + 4 + fm.height()), maxHeight));
      sizes[static_cast<size_t>(i)] = s;
    }
  } else {
    // Icon and name side by side, all items as high as the highest.
    int width = 1, height = std::max(kSmallIcon, fm.height()) + 2;
    for (int i = 0; i < n; ++i) {
      const QSize s = measure(i);
      sizes[static_cast<size_t>(i)] = s;
      width = std::max(width, s.width());
      height = std::max(height, s.height());
    }
    // The widest item sets the cell, but never beyond the view. With a widest item of 120, a view
    // of 400 gives cells of 128 and items of up to 124; a view of 100 gives 100 and 96.
    places_.Cell = QSize(std::max(1, std::min(width + kColumnGap, std::max(view.width(), 1))), height);
    for (QSize& s : sizes) s = QSize(std::min(s.width(), places_.Cell.width() - kColumnGap / 2), height);
  }
  const QSize cell = places_.Cell;
  if (viewStyle_ == vsList) {
    // Down the view, then the next column to the right.
    places_.PerLine = std::max(1, view.height() / cell.height());
    for (int i = 0; i < n; ++i) {
      // With a view 100 high and cells 18 high, PerLine is 5, so item 7 stands in column 1, row 2.
      // indexAt reverses this sum and must change along with it.
      const QPoint at((i / places_.PerLine) * cell.width(), (i % places_.PerLine) * cell.height());
      places_.Rects[static_cast<size_t>(i)] = QRect(at, sizes[static_cast<size_t>(i)]);
    }
    // Rounds up so that a part-filled column counts: 12 items at 5 per column need 3.
    const int columns = (n + places_.PerLine - 1) / places_.PerLine;
    places_.Content = QSize(columns * cell.width(), std::min(n, places_.PerLine) * cell.height());
  } else {
    // Across the view, then the next row down.
    places_.PerLine = std::max(1, view.width() / cell.width());
    for (int i = 0; i < n; ++i) {
      const QPoint at((i % places_.PerLine) * cell.width(), (i / places_.PerLine) * cell.height());
      const QSize s = sizes[static_cast<size_t>(i)];
      // Large icons are centred in their cells, 2 below the top; small icons start at the cell's
      // corner.
      places_.Rects[static_cast<size_t>(i)] =
          viewStyle_ == vsIcon ? QRect(at + QPoint((cell.width() - s.width()) / 2, 2), s) : QRect(at, s);
    }
    const int rows = (n + places_.PerLine - 1) / places_.PerLine;
    places_.Content = QSize(std::min(n, places_.PerLine) * cell.width(), rows * cell.height());
  }
  return places_;
}

// Each style scrolls one way only. The other bar gets the range 0 to 0, which also brings its
// value, and so that offset, back to 0. One step is a whole cell.
void TFsCustomListView::UpdateStyleScrollBars() {
  const TItemPlaces& p = Places();
  const QSize view = viewport()->size();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  if (viewStyle_ == vsList) {
    v->setRange(0, 0);
    h->setSingleStep(p.Cell.width());
    h->setPageStep(std::max(1, view.width()));
    h->setRange(0, std::max(0, p.Content.width() - view.width()));
  } else {
    h->setRange(0, 0);
    v->setSingleStep(p.Cell.height());
    v->setPageStep(std::max(1, view.height()));
    v->setRange(0, std::max(0, p.Content.height() - view.height()));
  }
}

void TFsCustomListView::updateGeometries() {
  if (!ItemsPlaced()) {
    TListView::updateGeometries();
    return;
  }
  // The other styles show no header: the items start at the top, where a report's header stood.
  setViewportMargins(0, 0, 0, 0);
  UpdateStyleScrollBars();
  // Goes past TListView's version, which is meant for the report and would set up the scroll bars
  // for its rows.
  QAbstractItemView::updateGeometries();
}

void TFsCustomListView::doItemsLayout() {
  TListView::doItemsLayout();
  // Runs after the base layout, so that these scroll ranges are the ones that stay.
  InvalidatePlaces();
}

void TFsCustomListView::resizeEvent(QResizeEvent* e) {
  // The number of items per line depends on the viewport, so the places are dropped before the
  // base class handles the new size and may ask for them.
  placesValid_ = false;
  TListView::resizeEvent(e);
}

void TFsCustomListView::changeEvent(QEvent* e) {
  // Both the font and the style go into the measured sizes; clearing the flag first lets the base
  // class work with fresh ones.
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) placesValid_ = false;
  TListView::changeEvent(e);
}

int TFsCustomListView::horizontalOffset() const {
  return ItemsPlaced() ? horizontalScrollBar()->value() : TListView::horizontalOffset();
}

int TFsCustomListView::verticalOffset() const {
  return ItemsPlaced() ? verticalScrollBar()->value() : TListView::verticalOffset();
}

void TFsCustomListView::scrollContentsBy(int dx, int dy) {
  if (!ItemsPlaced()) {
    TListView::scrollContentsBy(dx, dy);
    return;
  }
  // Repaints the whole viewport at the new offsets, without the row handling of the report.
  QAbstractScrollArea::scrollContentsBy(dx, dy);
}

QRect TFsCustomListView::visualRect(const QModelIndex& index) const {
  if (!ItemsPlaced()) return TListView::visualRect(index);
  const int row = RowOf(index);
  const TItemPlaces& p = Places();
  // Only column 0 is shown in the placed styles, so an index in another column has an empty
  // rectangle.
  if (row < 0 || row >= static_cast<int>(p.Rects.size()) || index.column() != 0) return QRect();
  return p.Rects[static_cast<size_t>(row)].translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex TFsCustomListView::indexAt(const QPoint& point) const {
  if (!ItemsPlaced()) return TListView::indexAt(point);
  const TItemPlaces& p = Places();
  const QPoint at = point + QPoint(horizontalOffset(), verticalOffset());
  // Negative positions must go before the division, which rounds towards zero and would put -5 in
  // the first cell. The test for an empty cell prevents a division by zero.
  if (at.x() < 0 || at.y() < 0 || p.Cell.isEmpty()) return QModelIndex();
  const int col = at.x() / p.Cell.width(), row = at.y() / p.Cell.height();
  int i;
  // A point past the last place of a line belongs to no item. With 5 per column, row 5 would
  // otherwise count as the first item of the next column.
  if (viewStyle_ == vsList)
    i = row < p.PerLine ? col * p.PerLine + row : -1;
  else
    i = col < p.PerLine ? row * p.PerLine + col : -1;
  // The cell alone is not enough: a point in the gap beside or below an item gives no index.
  if (i < 0 || i >= static_cast<int>(p.Rects.size()) || !p.Rects[static_cast<size_t>(i)].contains(at))
    return QModelIndex();
  return model()->index(i, 0, rootIndex());
}

void TFsCustomListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!ItemsPlaced()) {
    TListView::scrollTo(index, hint);
    return;
  }
  const int row = RowOf(index);
  const TItemPlaces& p = Places();
  if (row < 0 || row >= static_cast<int>(p.Rects.size())) return;
  const QRect r = p.Rects[static_cast<size_t>(row)];
  const QSize view = viewport()->size();
  // The whole cell comes into view, at the start or the end as needed.
  auto bring = [&](QScrollBar* bar, int start, int end, int extent) {
    // Centring an item from 200 to 220 in a view of 100 scrolls to 200 - (100 - 20) / 2 = 160. The
    // remaining hints scroll only as far as needed, and not at all when the item is in view.
    if (hint == PositionAtTop || hint == PositionAtCenter)
      bar->setValue(hint == PositionAtTop ? start : start - (extent - (end - start)) / 2);
    else if (start < bar->value())
      bar->setValue(start);
    else if (end > bar->value() + extent)
      bar->setValue(end - extent);
  };
  if (viewStyle_ == vsList) {
    // The list style brings in the item's whole column, not just the width of its name.
    const int left = (row / p.PerLine) * p.Cell.width();
    bring(horizontalScrollBar(), left, left + p.Cell.width(), view.width());
  } else {
    // QRect's bottom is the last row inside the rectangle, so one is added to get the end.
    bring(verticalScrollBar(), r.top(), r.bottom() + 1, view.height());
  }
}

QModelIndex TFsCustomListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (!ItemsPlaced()) return TListView::moveCursor(action, modifiers);
  const TItemPlaces& p = Places();
  const int n = static_cast<int>(p.Rects.size());
  if (n == 0) return QModelIndex();
  const int at = RowOf(currentIndex());
  // With no current item, any key goes to the first one.
  if (at < 0) return model()->index(0, 0, rootIndex());
  // Steps along the order (the flow) and across it (to the next line).
  const bool list = viewStyle_ == vsList;
  const int across = p.PerLine;
  const int lastLine = (n - 1) / across;
  // With 12 items at 5 per line, one line on from item 8 would be 13, so it goes to 11, the last.
  // From 11 it stays, and so does a step back from item 2.
  auto acrossBy = [&](int lines) {
    const int target = at + lines * across;
    if (target < 0) return at;
    if (target < n) return target;
    // To the last item when it is on the next line; past it nothing.
    return at / across < lastLine ? n - 1 : at;
  };
  const QSize view = viewport()->size();
  // At least one line, so that the page keys move even in a view smaller than a cell.
  const int linesShown =
      std::max(1, list ? view.width() / std::max(1, p.Cell.width()) : view.height() / std::max(1, p.Cell.height()));
  int target = at;
  switch (action) {
    case MoveUp: target = list ? at - 1 : acrossBy(-1); break;
    case MoveDown: target = list ? at + 1 : acrossBy(1); break;
    // Steps along the order do not stop at the end of a line: left from the first item of a row
    // goes to the last item of the row above.
    case MoveLeft: target = list ? acrossBy(-1) : at - 1; break;
    case MoveRight: target = list ? acrossBy(1) : at + 1; break;
    case MovePrevious: target = at - 1; break;
    case MoveNext: target = at + 1; break;
    case MoveHome: target = 0; break;
    case MoveEnd: target = n - 1; break;
    case MovePageUp: target = at - linesShown * across; break;
    case MovePageDown: target = at + linesShown * across; break;
  }
  // Page and single steps may pass either end and stop at the first or last item.
  target = std::clamp(target, 0, n - 1);
  return model()->index(target, 0, rootIndex());
}

void TFsCustomListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!ItemsPlaced()) {
    TListView::setSelection(rect, command);
    return;
  }
  // The rectangle comes in viewport coordinates and may have been dragged up or left, so it is put
  // in order and moved to content coordinates before it is compared.
  const QRect area = rect.normalized().translated(horizontalOffset(), verticalOffset());
  const TItemPlaces& p = Places();
  QItemSelection selection;
  for (int i = 0; i < static_cast<int>(p.Rects.size()); ++i)
    if (p.Rects[static_cast<size_t>(i)].intersects(area)) {
      const QModelIndex index = model()->index(i, 0, rootIndex());
      selection.select(index, index);
    }
  // Applied in one call, because a command that clears first would otherwise leave only the last
  // item selected.
  selectionModel()->select(selection, command);
}

QRegion TFsCustomListView::visualRegionForSelection(const QItemSelection& selection) const {
  if (!ItemsPlaced()) return TListView::visualRegionForSelection(selection);
  QRegion region;
  for (const QItemSelectionRange& range : selection)
    for (int row = range.top(); row <= range.bottom(); ++row)
      region += visualRect(model()->index(row, 0, range.parent()));
  return region;
}

void TFsCustomListView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!ItemsPlaced()) {
    TListView::mouseDoubleClickEvent(e);
    return;
  }
  QAbstractItemView::mouseDoubleClickEvent(e);
}

// Places measures with these options and PaintPlacedItems draws with them, so the sizes and the
// picture agree. The base class fills the option first and the placed styles then override its
// icon and text settings.
void TFsCustomListView::initViewItemOption(QStyleOptionViewItem* option) const {
  TListView::initViewItemOption(option);
  if (!ItemsPlaced()) return;
  if (viewStyle_ == vsIcon) {
    option->decorationPosition = QStyleOptionViewItem::Top;
    option->decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option->decorationSize = QSize(kLargeIcon, kLargeIcon);
    option->features |= QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideRight;
  } else {
    option->decorationPosition = QStyleOptionViewItem::Left;
    option->decorationAlignment = Qt::AlignCenter;
    option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option->decorationSize = QSize(kSmallIcon, kSmallIcon);
    // Small icons have a single common height, so their names must stay on one line.
    option->features &= ~QStyleOptionViewItem::WrapText;
  }
}

void TFsCustomListView::PaintPlacedItems(QPaintEvent* e) {
  // A painter on the viewport works only during its paint event, so this must be called from
  // there.
  QPainter painter(viewport());
  const TItemPlaces& p = Places();
  QStyleOptionViewItem base;
  initViewItemOption(&base);
  const QModelIndex current = currentIndex();
  const QPoint offset(horizontalOffset(), verticalOffset());
  // Moved to content coordinates to match the stored rectangles; items outside it are skipped
  // before their data is asked for.
  const QRect area = e->rect().translated(offset);
  const bool focused = hasFocus() || viewport()->hasFocus();
  const bool active = isActiveWindow();
  const QModelIndex hover =
      viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
  for (int i = 0; i < static_cast<int>(p.Rects.size()); ++i) {
    const QRect r = p.Rects[static_cast<size_t>(i)];
    if (!r.intersects(area)) continue;
    const QModelIndex index = model()->index(i, 0, rootIndex());
    QStyleOptionViewItem opt(base);
    opt.rect = r.translated(-offset);
    // The base option describes the view as a whole, so the states that belong to a single item
    // are cleared and then set for each one.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (selectionModel() && selectionModel()->isSelected(index)) opt.state |= QStyle::State_Selected;
    if (focused && index == current) opt.state |= QStyle::State_HasFocus;
    if (index == hover) opt.state |= QStyle::State_MouseOver;
    if (!active) opt.state &= ~QStyle::State_Active;
    opt.palette.setCurrentColorGroup(active ? QPalette::Active : QPalette::Inactive);
    // The delegate gets the rectangle in viewport coordinates, the same one that visualRect
    // reports for the item.
    itemDelegateForIndex(index)->paint(&painter, opt, index);
  }
}

}  // namespace qx
