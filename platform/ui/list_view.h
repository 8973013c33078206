#pragma once
// List and tree views.  TListView is a list of rows with columns (report
// style) whose rows carry a pointer of the caller's; TTreeView is a tree of
// nodes that carry such pointers.  Both take their small pictures from a
// TImageList, can let the user drag rows, and report drops through handlers,
// which decide what a drop does (the view itself moves nothing).

#include <QIcon>
#include <QImage>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/standard_controls.h"

namespace qx {

// Small pictures indexed from 0.
class TImageList {
 public:
  int Count() const { return static_cast<int>(icons_.size()); }
  void Add(const QIcon& icon) { icons_.push_back(icon); }
  void Clear() { icons_.clear(); }
  // The picture at I; an empty one outside the list.
  QIcon Icon(int i) const;
  // The size of every picture.
  int Width = 16;
  int Height = 16;
  // Draws picture I at its size with its top-left corner at (x, y); nothing
  // outside the list.
  void Draw(QImage& target, int x, int y, int i) const;

 private:
  std::vector<QIcon> icons_;
};

// What a drag carries between the views and drop targets of the program.
struct TDragSource {
  QWidget* View = nullptr;  // the view the drag started in
  int Row = -1;             // list views: the row dragged
  void* Data = nullptr;     // the dragged row's or node's data
};
// Mime type of a drag between our own controls.
inline constexpr const char* kDragMimeType = "application/x-quorlix-item";
// The drag in progress inside this program (View is nullptr when none).
const TDragSource& CurrentDrag();

class TListView : public TControlOf<QTreeWidget> {
 public:
  explicit TListView(QWidget* parent);

  // Column captions; with ShowColumnHeaders false the header is hidden.
  void SetColumns(const std::vector<std::string>& captions);
  void SetShowColumnHeaders(bool show);
  void SetMultiSelect(bool multi);
  void SetImages(const TImageList* images) { images_ = images; }
  void SetGridLines(bool on);
  // Rows can be dragged; drops are reported to OnDropOnRow.
  void SetDragEnabled(bool on);

  int Count() const { return topLevelItemCount(); }
  void Clear();
  // Adds a row; returns its index.
  int Add(const std::string& caption, int image = -1, void* data = nullptr);
  void Delete(int row);
  // Moves row From in front of row To (To == Count(): to the end).
  void Move(int from, int to);

  std::string Caption(int row) const { return Cell(row, 0); }
  void SetCaption(int row, const std::string& text) { SetCell(row, 0, text); }
  // Column 0 is the caption; 1.. the sub-items.
  std::string Cell(int row, int column) const;
  void SetCell(int row, int column, const std::string& text);
  void* Data(int row) const;
  int IndexOfData(const void* data) const;
  int Image(int row) const;

  bool Selected(int row) const;
  // Selecting or deselecting from the program fires no event.
  void SetSelected(int row, bool on);
  int SelectedCount() const;
  // The first selected row, or -1.
  int FirstSelected() const;
  std::vector<int> SelectedRows() const;
  void ClearSelection();
  // The focused row (the current one), or -1.
  int Focused() const;
  void SetFocused(int row);

  // The row at a point of the viewport, or -1.
  int RowAt(int x, int y) const;

  // Events of the user (never fired when the program changes the list).
  std::function<void(int column)> OnColumnClick;
  std::function<void(int row)> OnClick;
  std::function<void(int row)> OnDblClick;
  std::function<void(int row)> OnMouseDown;  // -1 when not on a row
  std::function<void(int row)> OnHover;      // -1 when not on a row
  std::function<void()> OnSelectionChange;
  // A drag from Source dropped on row Target (-1: below the rows).
  std::function<void(const TDragSource& source, int target)> OnDropOnRow;
  // The context menu asked for: by the right mouse button, or by the
  // keyboard (its menu key, Shift+F10); At is a screen point.
  std::function<void(bool byKeyboard, QPoint at)> OnContextMenu;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  QTreeWidgetItem* Row(int row) const;
  const TImageList* images_ = nullptr;
  bool quiet_ = false;
};

class TTreeView : public TControlOf<QTreeWidget> {
 public:
  explicit TTreeView(QWidget* parent);

  void SetImages(const TImageList* images) { images_ = images; }
  void SetDragEnabled(bool on);

  void Clear();
  // A new last child of Parent (nullptr: a new root).
  QTreeWidgetItem* Add(QTreeWidgetItem* parent, const std::string& text, int image, void* data);
  static void* Data(const QTreeWidgetItem* node);
  static std::string Text(const QTreeWidgetItem* node);
  // The node carrying Data, or nullptr.
  QTreeWidgetItem* Find(const void* data) const;
  int NodeCount() const;

  QTreeWidgetItem* SelectedNode() const { return currentItem(); }
  void Select(QTreeWidgetItem* node);
  void FullExpand() { expandAll(); }
  void FullCollapse() { collapseAll(); }

  // A drag from Source dropped on node Target (nullptr: on no node).
  std::function<void(const TDragSource& source, QTreeWidgetItem* target)> OnDropOnNode;

 protected:
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  const TImageList* images_ = nullptr;
};

// Starts a drag of our own kind from View (blocks until it ends).
void StartOwnDrag(QWidget* view, int row, void* data);

// Makes `source` the drag in progress for the object's lifetime (the drag
// loop runs inside one; a scripted drop in a test may too).
class TScopedOwnDrag {
 public:
  explicit TScopedOwnDrag(const TDragSource& source);
  ~TScopedOwnDrag();
  TScopedOwnDrag(const TScopedOwnDrag&) = delete;
  TScopedOwnDrag& operator=(const TScopedOwnDrag&) = delete;

 private:
  TDragSource saved_;
};

}  // namespace qx
