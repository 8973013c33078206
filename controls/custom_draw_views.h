#pragma once
// The base classes of the shell folder tree and the shell file list: a tree
// view and a list view that hand a small custom-draw object to their events
// for every item they paint (font and background changes, or skipping the
// default drawing), show a context menu per node or item through an event
// that may swap the menu, open it from the keyboard (the menu key, or
// Shift+F10), and, for the list, a column header that draws a sort arrow.
//
// Painting follows a notify-and-answer protocol: before the view paints, the
// draw dispatch is asked with the pre-paint stage; when its answer asks for
// item notifications, every item is announced at the item pre-paint stage
// and the answer says whether a new font was chosen, or whether the item's
// default drawing is to be skipped.

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QRect>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/shell_texts.h"
#include "platform/core/color.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/list_view.h"

namespace qx {

// Draw stages of a notification.
inline constexpr std::uint32_t CDDS_PREPAINT = 1;
inline constexpr std::uint32_t CDDS_POSTPAINT = 2;
inline constexpr std::uint32_t CDDS_ITEMPREPAINT = 0x10001;
inline constexpr std::uint32_t CDDS_ITEMPOSTPAINT = 0x10002;
// Answer bits.
inline constexpr std::uint32_t CDRF_DODEFAULT = 0;
inline constexpr std::uint32_t CDRF_NEWFONT = 2;
inline constexpr std::uint32_t CDRF_SKIPDEFAULT = 4;
inline constexpr std::uint32_t CDRF_NOTIFYITEMDRAW = 0x20;

// One paint notification: its stage, the font the painter holds and the
// text and background colours of the item (read and written).
struct TFsCustomDrawRecord {
  std::uint32_t DrawStage = 0;
  TFont CurrentFont;
  TColor TextColor = clWindowText;
  TColor TextBkColor = clWindow;
};

// What one notification may change while it is being answered.
class TFsCustomDraw {
 public:
  TFsCustomDraw(const TFont& controlFont, TFsCustomDrawRecord* record, std::uint32_t* answer);
  virtual ~TFsCustomDraw() = default;
  TFsCustomDraw(const TFsCustomDraw&) = delete;
  TFsCustomDraw& operator=(const TFsCustomDraw&) = delete;

  // Stores the notification, clears Handled, starts font and brush afresh.
  virtual void Prepare(TFsCustomDrawRecord* record, std::uint32_t* answer);
  virtual TFont CreateFont();
  virtual TBrush CreateBrush();
  // Turns the changes into the answer.
  virtual void Apply() = 0;

  // 1 pre-paint, 2 post-paint, 4 item pre-paint, 5 item post-paint, else 0.
  int Stage() const;
  TFsCustomDrawRecord* Record() const { return record_; }
  std::uint32_t Answer() const { return answer_ ? *answer_ : 0; }

  // Changing these after creation marks them changed.
  TFont Font;
  TBrush Brush;
  bool FontChanged() const { return !(Font == fontAtStart_); }
  bool BrushChanged() const { return Brush.Color != brushAtStart_.Color || Brush.Style != brushAtStart_.Style; }

  std::uint8_t NotifyItemDraw = 0;
  bool SkipDefault = false;
  bool Handled = false;

 protected:
  void ApplyItemPrePaint();
  TFont controlFont_;
  TFsCustomDrawRecord* record_ = nullptr;
  std::uint32_t* answer_ = nullptr;

 private:
  TFont fontAtStart_;
  TBrush brushAtStart_;
};

class TFsTvCustomDraw : public TFsCustomDraw {
 public:
  using TFsCustomDraw::TFsCustomDraw;
  void Apply() override;
};

class TFsLvCustomDraw : public TFsCustomDraw {
 public:
  using TFsCustomDraw::TFsCustomDraw;
  void Apply() override;
};

class TFsCustomTreeView;
class TFsCustomListView;

// The shortcut word of a key press (virtual key in the low byte, 0x2000
// Shift, 0x4000 Ctrl, 0x8000 Alt); 0 for keys that have none.
TShortCut ShortCutOfKey(const QKeyEvent* e);

using TFsTvOnNodeContextMenuEvent =
    std::function<void(TFsCustomTreeView* aSender, QTreeWidgetItem* aNode, QPoint& aPos, QMenu*& aMenu)>;
using TFsTvCustomDrawEvent = std::function<void(TFsCustomTreeView* aSender, TFsCustomDraw& aCD, QTreeWidgetItem* aNode)>;
using TFsLvOnItemContextMenuEvent =
    std::function<void(TFsCustomListView* aSender, int aItem, QPoint& aPos, QMenu*& aMenu)>;
using TFsLvCustomDrawEvent = std::function<void(TFsCustomListView* aSender, TFsCustomDraw& aCD, int aItem)>;

// Paints items through the owner's draw dispatch.
class TFsCustomDrawDelegate : public QStyledItemDelegate {
 public:
  using Dispatch = std::function<std::uint32_t(TFsCustomDrawRecord& record, const QModelIndex& index)>;
  TFsCustomDrawDelegate(QObject* parent, Dispatch dispatch) : QStyledItemDelegate(parent), dispatch_(std::move(dispatch)) {}
  // Whether the last pre-paint answer asked for item notifications.
  bool ItemNotifications = false;
  TFont ControlFont;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  // A name under a large icon shows in at most two whole lines, the second
  // ending in "..." when the name needs more.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  Dispatch dispatch_;
};

class TFsCustomTreeView : public TTreeView {
 public:
  explicit TFsCustomTreeView(QWidget* parent);
  ~TFsCustomTreeView() override;

  QMenu* PopupMenu = nullptr;  // not owned
  TFsTvOnNodeContextMenuEvent OnNodeContextMenu;
  // Item pre-paint only; every stage.
  TFsTvCustomDrawEvent OnCustomDrawItem;
  TFsTvCustomDrawEvent OnCustomDraw;
  // The font items are painted in.
  TFont ControlFont;

  virtual std::unique_ptr<TFsCustomDraw> CreateCustomDraw(TFsCustomDrawRecord* record, std::uint32_t* answer);
  // Answers one notification; gives the object it used or nullptr.
  virtual TFsCustomDraw* CustomDrawDispatch(TFsCustomDrawRecord& record, std::uint32_t& answer, QTreeWidgetItem* node);
  void ShowKeyboardContextMenu();
  // The rectangle of the node's name in the viewport.
  QRect NodeTextRect(QTreeWidgetItem* node) const;
  void ShowContextMenuAt(QTreeWidgetItem* node, QPoint clientPoint);
  virtual void DoContextMenuForNode(QTreeWidgetItem* node, QPoint& point, QMenu*& menu);
  // Shows a menu at a point of the viewport; the default runs it modally.
  virtual void PopupAt(QMenu* menu, QPoint clientPoint);
  TFsCustomDraw* LastCustomDraw() const { return lastDraw_.get(); }
  // Keeps the object a dispatch used until the next notification.
  void KeepCustomDraw(std::unique_ptr<TFsCustomDraw> cd) { lastDraw_ = std::move(cd); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  std::uint32_t Notify(std::uint32_t stage, QTreeWidgetItem* node, TFsCustomDrawRecord& record);

 private:
  std::unique_ptr<TFsCustomDraw> lastDraw_;
  TFsCustomDrawDelegate* delegate_;
};

enum TFsLvHeaderSortDisplayMode { ptlvNone, ptlvLeftAlign, ptlvRightOfText, ptlvRightAlign };
enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// Where a header item's caption and sort arrow go.
struct TFsHeaderItemLayout {
  QRect Caption;  // where the caption is drawn (with its alignment)
  QRect Arrow;    // empty when no arrow is drawn
};
// ItemRect is the header item's rectangle; CaptionWidth the caption's
// measured width; Align one of Qt::AlignLeft, AlignRight, AlignHCenter.
TFsHeaderItemLayout HeaderItemLayout(QRect itemRect, int captionWidth, Qt::Alignment align,
                                     TFsLvHeaderSortDisplayMode mode, bool sortColumn);

// The list's column header, which draws the sort arrow.
class TFsSortHeader : public QHeaderView {
 public:
  explicit TFsSortHeader(TFsCustomListView* list);
  // Whether a section is being sized by the user's mouse now: its edge
  // dragged, or double-clicked (fitted to what the column shows).
  bool SizingByUser() const { return byUser_ > 0; }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TFsCustomListView* list_;
  int byUser_ = 0;
};

class TFsCustomListView : public TListView {
 public:
  explicit TFsCustomListView(QWidget* parent);
  ~TFsCustomListView() override;

  QMenu* PopupMenu = nullptr;  // not owned
  TFsLvOnItemContextMenuEvent OnItemContextMenu;
  TFsLvCustomDrawEvent OnCustomDrawItem;
  TFsLvCustomDrawEvent OnCustomDraw;
  TFont ControlFont;

  virtual std::unique_ptr<TFsCustomDraw> CreateCustomDraw(TFsCustomDrawRecord* record, std::uint32_t* answer);
  virtual TFsCustomDraw* CustomDrawDispatch(TFsCustomDrawRecord& record, std::uint32_t& answer, int item);
  void ShowKeyboardContextMenu(QPoint clientPoint);
  void ShowContextMenuAt(QPoint clientPoint);
  virtual void DoContextMenuForItem(int item, QPoint& point, QMenu*& menu);
  virtual void PopupAt(QMenu* menu, QPoint clientPoint);
  TFsCustomDraw* LastCustomDraw() const { return lastDraw_.get(); }
  void KeepCustomDraw(std::unique_ptr<TFsCustomDraw> cd) { lastDraw_ = std::move(cd); }

  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int column);
  std::uint8_t SortDirection() const { return sortDirection_; }
  void SetSortDirection(std::uint8_t direction);
  TFsLvHeaderSortDisplayMode HeaderSortDisplayMode() const { return sortMode_; }
  void SetHeaderSortDisplayMode(TFsLvHeaderSortDisplayMode mode);
  void UpdateHeaderItems();
  QHeaderView* HeaderHandle() const { return header(); }

  // vsIcon: large icons with their names below, in rows across the view;
  // vsSmallIcon: small icons with their names beside them, in rows across;
  // vsList: the same in columns down the view, more columns to the right
  // (a horizontal scroll bar); vsReport: one row per item with the columns.
  TViewStyle ViewStyle() const { return viewStyle_; }
  virtual void SetViewStyle(TViewStyle style);
  // The centre of an item's icon, in viewport coordinates.
  QPoint IconCentre(int item) const;

  // Items laid out by the view style (the report style is the tree view's).
  QRect visualRect(const QModelIndex& index) const override;
  QModelIndex indexAt(const QPoint& point) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void doItemsLayout() override;
  // Typed letters find an item by its name, whichever column of its row
  // was clicked last.
  void keyboardSearch(const QString& search) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void initViewItemOption(QStyleOptionViewItem* option) const override;

 private:
  // Where the items of the icon and list styles go: each item's rectangle
  // in content coordinates (before scrolling), the grid's cell size, and
  // the items per row (icon styles) or per column (list style).
  struct TItemPlaces {
    std::vector<QRect> Rects;
    QSize Cell;
    int PerLine = 1;
    QSize Content;
  };
  bool ItemsPlaced() const { return viewStyle_ != vsReport; }
  const TItemPlaces& Places() const;
  void InvalidatePlaces();
  void UpdateStyleScrollBars();
  int RowOf(const QModelIndex& index) const;
  void PaintPlacedItems(QPaintEvent* e);

  std::unique_ptr<TFsCustomDraw> lastDraw_;
  TFsCustomDrawDelegate* delegate_;
  int sortColumn_ = -1;
  std::uint8_t sortDirection_ = 0;
  TFsLvHeaderSortDisplayMode sortMode_ = ptlvRightOfText;
  TViewStyle viewStyle_ = vsIcon;
  mutable TItemPlaces places_;
  mutable bool placesValid_ = false;
  std::vector<QMetaObject::Connection> modelLinks_;
};

}  // namespace qx
