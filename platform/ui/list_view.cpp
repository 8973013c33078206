/*
 * Wraps QTreeWidget as a flat list and as a tree whose items carry a caller's pointer and a
 * picture index in column 0. User actions travel from Qt's signals and event overrides to the
 * On... handlers, while the list's own setters raise quiet_ so that their selection changes are
 * not reported. Drags share one global, g_drag: StartOwnDrag fills it for the length of the drag
 * loop, the enter, move and drop overrides check it, and the drop handler receives it with the
 * target.
 */
#include "platform/ui/list_view.h"

#include <QDrag>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/drag_drop.h"

namespace qx {

namespace {
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
// The whole program shares this one record. Outside a drag its View is null, which is how
// IsOwnDrag tells that nothing of ours is under way.
TDragSource g_drag;
}  // namespace

QIcon TImageList::Icon(int i) const {
  if (i < 0 || i >= Count()) return QIcon();
  return icons_[static_cast<size_t>(i)];
}

void TImageList::Draw(QImage& target, int x, int y, int i) const {
  if (i < 0 || i >= Count() || target.isNull()) return;
  QPainter p(&target);
  p.drawPixmap(x, y, icons_[static_cast<size_t>(i)].pixmap(QSize(Width, Height)));
}

const TDragSource& CurrentDrag() { return g_drag; }

// The old record is saved before the new one replaces it, so nested scopes unwind in order and the
// outermost one leaves g_drag as it found it.
TScopedOwnDrag::TScopedOwnDrag(const TDragSource& source) : saved_(g_drag) { g_drag = source; }
TScopedOwnDrag::~TScopedOwnDrag() { g_drag = saved_; }

void StartOwnDrag(QWidget* view, int row, void* data) {
  // This must stay alive until RunDrag returns: the drop handlers run inside that loop and read
  // g_drag. The mime data is only a marker, and the row and pointer travel in g_drag.
  TScopedOwnDrag current(TDragSource{view, row, data});
  auto* drag = new QDrag(view);
  auto* mime = new QMimeData;
  mime->setData(kDragMimeType, QByteArray("1"));
  drag->setMimeData(mime);
  RunDrag(*drag, Qt::MoveAction | Qt::CopyAction, Qt::IgnoreAction);
  ReleaseDrag(drag);
}

namespace {
// The format alone is not enough: another running copy of the program offers the same one, but
// then g_drag in this process has no View.
bool IsOwnDrag(const QMimeData* m) { return m && m->hasFormat(kDragMimeType) && g_drag.View; }
}  // namespace

// ---------------------------------------------------------------------------

TListView::TListView(QWidget* parent) : TControlOf<QTreeWidget>(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Without tracking, Qt sends moves only while a button is down, and OnHover would stay silent.
  setMouseTracking(true);
  setColumnCount(1);
  setHeaderHidden(true);
  // Selected rows of a window that is not active show grey with dark text,
  // as a list that keeps its selection shown does: readable, never white on
  // white.
  QPalette pal = palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, ToQColor(clBtnFace));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, ToQColor(clWindowText));
  setPalette(pal);
  header()->setSectionsClickable(true);
  QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int c) {
    if (OnColumnClick) OnColumnClick(c);
  });
  QObject::connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it, int) {
    if (OnClick) OnClick(indexOfTopLevelItem(it));
  });
  QObject::connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int) {
    if (OnDblClick) OnDblClick(indexOfTopLevelItem(it));
  });
  QObject::connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    // Qt emits this signal during the call that changes the selection, so a flag raised around
    // that call is enough to silence it.
    if (!quiet_ && OnSelectionChange) OnSelectionChange();
  });
}

void TListView::SetColumns(const std::vector<std::string>& captions) {
  // One column remains even with no captions, because the row's caption, pointer and picture index
  // live in column 0.
  setColumnCount(captions.empty() ? 1 : static_cast<int>(captions.size()));
  QStringList labels;
  for (const auto& c : captions) labels << ToQ(c);
  setHeaderLabels(labels);
}

void TListView::SetShowColumnHeaders(bool show) { setHeaderHidden(!show); }

void TListView::SetMultiSelect(bool multi) {
  setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TListView::SetGridLines(bool on) {
  // A style sheet that draws the items' edges draws their background too: a
  // selected row keeps the selection's colours, so its text reads.
  setStyleSheet(on ? QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"
                                    "QTreeView::item:selected { background: palette(highlight);"
                                    " color: palette(highlighted-text); }")
                   : QString());
}

void TListView::SetDragEnabled(bool on) {
  setDragEnabled(on);
  setAcceptDrops(on);
  // In a scroll area the viewport is the widget under the pointer, so it has to accept drops as
  // well.
  viewport()->setAcceptDrops(on);
  setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

// Row methods look their item up here, so a row out of range gives them null, which they turn into
// an empty answer or no action.
QTreeWidgetItem* TListView::Row(int row) const {
  return row >= 0 && row < Count() ? topLevelItem(row) : nullptr;
}

void TListView::Clear() {
  quiet_ = true;
  clear();
  quiet_ = false;
}

// The pointer is stored as a number and never freed here; it stays the caller's. The icon is
// looked up once, now, so SetImages has to come before Add for the picture to show, though the
// index is kept either way.
int TListView::Add(const std::string& caption, int image, void* data) {
  auto* it = new QTreeWidgetItem;
  it->setText(0, ToQ(caption));
  it->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
  it->setData(0, kImageRole, image);
  if (images_ && image >= 0) it->setIcon(0, images_->Icon(image));
  quiet_ = true;
  addTopLevelItem(it);
  quiet_ = false;
  return Count() - 1;
}

void TListView::Delete(int row) {
  quiet_ = true;
  // Deleting an item also takes it out of the tree, and for a row out of range this deletes null,
  // which does nothing.
  delete Row(row);
  quiet_ = false;
}

void TListView::Move(int from, int to) {
  if (!Row(from) || to < 0 || to > Count() || to == from) return;
  quiet_ = true;
  // Taking the current row out makes the row after it current (and, in a
  // list of one selection, selected): the rows selected before, and the
  // current one, are put back as they were.
  const QList<QTreeWidgetItem*> selected = selectedItems();
  QTreeWidgetItem* current = currentItem();
  QTreeWidgetItem* it = takeTopLevelItem(from);
  // To counts positions before the row was taken out. With A B C D, Move(0, 2) takes A, lowers to
  // to 1 and gives B A C D; Move(0, 4) lowers it to 3, the end.
  if (to > from) --to;
  insertTopLevelItem(to, it);
  if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (QTreeWidgetItem* row = topLevelItem(i)) row->setSelected(selected.contains(row));
  quiet_ = false;
}

std::string TListView::Cell(int row, int column) const {
  QTreeWidgetItem* it = Row(row);
  return it ? FromQ(it->text(column)) : std::string();
}

void TListView::SetCell(int row, int column, const std::string& text) {
  if (QTreeWidgetItem* it = Row(row)) {
    // Writing past the last column widens the whole list: column 3 in a list of two makes four.
    if (column >= columnCount()) setColumnCount(column + 1);
    it->setText(column, ToQ(text));
  }
}

void* TListView::Data(int row) const {
  QTreeWidgetItem* it = Row(row);
  // Null means either no such row or a row added without a pointer, so IndexOfData(nullptr) finds
  // the first row without one.
  return it ? reinterpret_cast<void*>(it->data(0, kDataRole).value<quintptr>()) : nullptr;
}

int TListView::IndexOfData(const void* data) const {
  for (int i = 0; i < Count(); ++i)
    if (Data(i) == data) return i;
  return -1;
}

int TListView::Image(int row) const {
  QTreeWidgetItem* it = Row(row);
  return it ? it->data(0, kImageRole).toInt() : -1;
}

bool TListView::Selected(int row) const {
  QTreeWidgetItem* it = Row(row);
  return it && it->isSelected();
}

void TListView::SetSelected(int row, bool on) {
  if (QTreeWidgetItem* it = Row(row)) {
    quiet_ = true;
    // Selecting an item from code adds to the selection, so in single mode the old row is cleared
    // first.
    if (on && selectionMode() == QAbstractItemView::SingleSelection) clearSelection();
    it->setSelected(on);
    quiet_ = false;
  }
}

int TListView::SelectedCount() const { return static_cast<int>(SelectedRows().size()); }

int TListView::FirstSelected() const {
  for (int i = 0; i < Count(); ++i)
    if (topLevelItem(i)->isSelected()) return i;
  return -1;
}

std::vector<int> TListView::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < Count(); ++i)
    if (topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TListView::ClearSelection() {
  quiet_ = true;
  clearSelection();
  quiet_ = false;
}

int TListView::Focused() const { return currentItem() ? indexOfTopLevelItem(currentItem()) : -1; }

void TListView::SetFocused(int row) {
  quiet_ = true;
  // NoUpdate moves the focus alone; the selected rows stay as they are.
  if (QTreeWidgetItem* it = Row(row)) setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
  quiet_ = false;
}

int TListView::RowAt(int x, int y) const {
  QTreeWidgetItem* it = itemAt(x, y);
  return it ? indexOfTopLevelItem(it) : -1;
}

void TListView::contextMenuEvent(QContextMenuEvent* e) {
  if (!OnContextMenu) {
    QTreeWidget::contextMenuEvent(e);
    return;
  }
  e->accept();
  OnContextMenu(e->reason() == QContextMenuEvent::Keyboard, e->globalPos());
}

void TListView::mousePressEvent(QMouseEvent* e) {
  // The base class goes first, so a selection made by this press is already in place, and
  // reported, when OnMouseDown runs.
  QTreeWidget::mousePressEvent(e);
  if (OnMouseDown) {
    const QPoint p = e->position().toPoint();
    OnMouseDown(RowAt(p.x(), p.y()));
  }
}

void TListView::mouseMoveEvent(QMouseEvent* e) {
  QTreeWidget::mouseMoveEvent(e);
  if (OnHover) {
    const QPoint p = e->position().toPoint();
    OnHover(RowAt(p.x(), p.y()));
  }
}

void TListView::leaveEvent(QEvent* e) {
  QTreeWidget::leaveEvent(e);
  if (OnHover) OnHover(-1);
}

void TListView::startDrag(Qt::DropActions) {
  // The current row is the one dragged, even when several rows are selected.
  const int row = Focused();
  if (row < 0) return;
  StartOwnDrag(this, row, Data(row));
}

void TListView::dragEnterEvent(QDragEnterEvent* e) {
  if (IsOwnDrag(e->mimeData()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TListView::dragMoveEvent(QDragMoveEvent* e) {
  if (IsOwnDrag(e->mimeData()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TListView::dropEvent(QDropEvent* e) {
  if (!IsOwnDrag(e->mimeData())) return e->ignore();
  const QPoint p = e->position().toPoint();
  const int target = RowAt(p.x(), p.y());
  e->acceptProposedAction();
  // The base dropEvent is not called, so Qt moves no rows itself. The handler gets a reference to
  // g_drag, which changes back when the drag ends: copy whatever is needed later.
  if (OnDropOnRow) OnDropOnRow(g_drag, target);
}

// ---------------------------------------------------------------------------

TTreeView::TTreeView(QWidget* parent) : TControlOf<QTreeWidget>(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void TTreeView::SetDragEnabled(bool on) {
  setDragEnabled(on);
  setAcceptDrops(on);
  viewport()->setAcceptDrops(on);
  setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void TTreeView::Clear() { clear(); }

QTreeWidgetItem* TTreeView::Add(QTreeWidgetItem* parent, const std::string& text, int image, void* data) {
  auto* it = new QTreeWidgetItem;
  it->setText(0, ToQ(text));
  it->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
  it->setData(0, kImageRole, image);
  if (images_ && image >= 0) it->setIcon(0, images_->Icon(image));
  if (parent)
    parent->addChild(it);
  else
    addTopLevelItem(it);
  return it;
}

void* TTreeView::Data(const QTreeWidgetItem* node) {
  return node ? reinterpret_cast<void*>(node->data(0, kDataRole).value<quintptr>()) : nullptr;
}

std::string TTreeView::Text(const QTreeWidgetItem* node) { return node ? FromQ(node->text(0)) : std::string(); }

// Walks the tree depth first, parents before children, and returns the first match. The const_cast
// is there because Qt's iterator takes a non-const tree; nothing is changed.
QTreeWidgetItem* TTreeView::Find(const void* data) const {
  for (QTreeWidgetItemIterator it(const_cast<TTreeView*>(this)); *it; ++it)
    if (Data(*it) == data) return *it;
  return nullptr;
}

int TTreeView::NodeCount() const {
  int n = 0;
  for (QTreeWidgetItemIterator it(const_cast<TTreeView*>(this)); *it; ++it) ++n;
  return n;
}

// The tree has no quiet flag: Qt's own selection signals go out for this call as they do for a
// click.
void TTreeView::Select(QTreeWidgetItem* node) {
  setCurrentItem(node);
  if (node) node->setSelected(true);
}

void TTreeView::startDrag(Qt::DropActions) {
  QTreeWidgetItem* it = currentItem();
  if (!it) return;
  // Nodes have no row number, so Row is -1 and a drop handler has to tell the node by its Data.
  StartOwnDrag(this, -1, Data(it));
}

void TTreeView::dragEnterEvent(QDragEnterEvent* e) {
  if (IsOwnDrag(e->mimeData()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TTreeView::dragMoveEvent(QDragMoveEvent* e) {
  if (IsOwnDrag(e->mimeData()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TTreeView::dropEvent(QDropEvent* e) {
  if (!IsOwnDrag(e->mimeData())) return e->ignore();
  // Over empty space this is null, and the handler is still called with it.
  QTreeWidgetItem* target = itemAt(e->position().toPoint());
  e->acceptProposedAction();
  if (OnDropOnNode) OnDropOnNode(g_drag, target);
}

}  // namespace qx
