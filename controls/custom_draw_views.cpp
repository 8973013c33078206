/*
 * Gives Qt tree and list views the staged custom drawing of the Windows common controls, along
 * with their context menus and a header with a sort arrow. A paint event dispatches a pre-paint
 * record, lets the delegate dispatch one before and one after each item, and ends with post-paint.
 * In each dispatch the host's handlers change a custom-draw object, whose Apply writes the result
 * into the record and the answer flags that the delegate then obeys. That object, lastDraw_,
 * points into its caller's record and answer, so it is dropped before the next dispatch and must
 * not be used once the caller has returned.
 */
#include "controls/custom_draw_views.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <utility>
#include <vector>

namespace qx {

// ---------------------------------------------------------------------------
// The custom-draw object

TFsCustomDraw::TFsCustomDraw(const TFont& controlFont, TFsCustomDrawRecord* record, std::uint32_t* answer) {
  Prepare(record, answer);
  // Has to come before CreateFont, which copies controlFont_, and after Prepare, which sets the
  // record both Create functions read.
  controlFont_ = controlFont;
  // Not virtual calls yet (the object is not complete); the subclasses keep
  // the base's choices.
  Brush = TFsCustomDraw::CreateBrush();
  Font = TFsCustomDraw::CreateFont();
  // Taken again after Prepare's blank copies, so that they hold the record's colours as they were
  // before a handler ran.
  fontAtStart_ = Font;
  brushAtStart_ = Brush;
}

// Points the object at a record and an answer it does not own. Font and Brush are left at plain
// defaults here; the constructor is what fills them from the record. Null pointers are allowed:
// Stage then returns 0 and Apply does nothing.
void TFsCustomDraw::Prepare(TFsCustomDrawRecord* record, std::uint32_t* answer) {
  record_ = record;
  answer_ = answer;
  Handled = false;
  Font = TFont();
  Brush = TBrush();
  fontAtStart_ = Font;
  brushAtStart_ = Brush;
}

// The record's text colour takes precedence over the control font's own, so the handler starts
// from the colour about to be used.
TFont TFsCustomDraw::CreateFont() {
  TFont f = controlFont_;
  if (record_) f.Color = record_->TextColor;
  return f;
}

TBrush TFsCustomDraw::CreateBrush() {
  TBrush b;
  b.Style = bsSolid;
  if (record_) b.Color = record_->TextBkColor;
  return b;
}

// Maps the draw stage to small numbers that the Apply methods test: 1 and 2 for the whole control,
// 4 and 5 for an item, 0 for no record or another stage.
int TFsCustomDraw::Stage() const {
  if (!record_) return 0;
  switch (record_->DrawStage) {
    case CDDS_PREPAINT: return 1;
    case CDDS_POSTPAINT: return 2;
    case CDDS_ITEMPREPAINT: return 4;
    case CDDS_ITEMPOSTPAINT: return 5;
    default: return 0;
  }
}

// Needs both pointers set, which the Apply methods check first. A font that differs from the
// record's is reported by a flag, since the delegate takes over CurrentFont only when it sees
// CDRF_NEWFONT; colours need no flag because the delegate compares them with their old values.
void TFsCustomDraw::ApplyItemPrePaint() {
  if (FontChanged()) {
    if (!(record_->CurrentFont == Font)) {
      record_->CurrentFont = Font;
      *answer_ |= CDRF_NEWFONT;
    }
    // ColorToRGB resolves system colours, so the record receives a plain RGB value.
    record_->TextColor = ColorToRGB(Font.Color);
  }
  if (BrushChanged()) record_->TextBkColor = ColorToRGB(Brush.Color);
}

// With Handled set, the answer stays as the host left it: it is not reset and gets no item or skip
// request. Font and brush changes are still carried over, unless SkipDefault is set.
void TFsTvCustomDraw::Apply() {
  if (!answer_ || !record_) return;
  if (!Handled) *answer_ = CDRF_DODEFAULT;
  const int stage = Stage();
  if (stage == 1) {
    if (!Handled && NotifyItemDraw == 1) *answer_ |= CDRF_NOTIFYITEMDRAW;
  } else if (stage == 4) {
    if (!SkipDefault)
      ApplyItemPrePaint();
    else if (!Handled)
      *answer_ |= CDRF_SKIPDEFAULT;
  }
}

// Unlike the tree's version this ignores Handled and builds the answer from CDRF_DODEFAULT each
// time.
void TFsLvCustomDraw::Apply() {
  if (!answer_ || !record_) return;
  *answer_ = CDRF_DODEFAULT;
  const int stage = Stage();
  if (stage == 1) {
    if (NotifyItemDraw == 1) *answer_ |= CDRF_NOTIFYITEMDRAW;
  } else if (stage == 4) {
    if (!SkipDefault)
      ApplyItemPrePaint();
    else
      *answer_ |= CDRF_SKIPDEFAULT;
  }
}

// ---------------------------------------------------------------------------
// Item painting

void TFsCustomDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  // Custom drawing covers the first column alone; the others, and views whose pre-paint answer
  // asked for no item stages, take the ordinary path.
  if (!ItemNotifications || index.column() != 0) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  TFsCustomDrawRecord record;
  record.DrawStage = CDDS_ITEMPREPAINT;
  record.CurrentFont = ControlFont;
  record.TextColor = ControlFont.Color;
  record.TextBkColor = clWindow;
  // Kept to tell which colours the handlers changed, so that untouched ones leave the palette and
  // background as the view set them.
  const TFsCustomDrawRecord before = record;
  const std::uint32_t answer = dispatch_(record, index);
  // The host has drawn the item itself; the item's post-paint stage is left out as well.
  if (answer & CDRF_SKIPDEFAULT) return;
  QStyleOptionViewItem opt(option);
  if (answer & CDRF_NEWFONT) opt.font = ToQFont(record.CurrentFont);
  if (record.TextColor != before.TextColor) {
    // Both roles are set, so the host's colour also shows while the item is selected.
    opt.palette.setColor(QPalette::Text, ToQColor(record.TextColor));
    opt.palette.setColor(QPalette::HighlightedText, ToQColor(record.TextColor));
  }
  // The item's own background is drawn first; the style draws the rest
  // (the selection and the text) over it.
  if (record.TextBkColor != before.TextBkColor) painter->fillRect(option.rect, ToQColor(record.TextBkColor));
  QStyledItemDelegate::paint(painter, opt, index);
  // The same record goes out again, with the changes made before painting; the answer to this
  // stage is not used.
  record.DrawStage = CDDS_ITEMPOSTPAINT;
  dispatch_(record, index);
}

// Limits a name under a large icon to two lines by rewriting the option's text before it is drawn.
// Items without wrapping, without text or with no width yet, as when merely measured, pass through
// unchanged.
void TFsCustomDrawDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const bool underIcon =
      (option->features & QStyleOptionViewItem::WrapText) && option->decorationPosition == QStyleOptionViewItem::Top;
  if (!underIcon || option->text.isEmpty() || option->rect.width() <= 0) return;
  const QWidget* widget = option->widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  // Margin the style leaves beside the text. With a focus margin of 2 it is 3, so a 75 pixel wide
  // item leaves 75 - 6 - 2 = 67 for the lines.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  // The lines as the style breaks them, a little narrower than its own
  // measure so that it breaks none of them again.
  const int width = option->rect.width() - 2 * margin - 2;
  if (width <= 0) return;
  QTextLayout layout(option->text, option->font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(wrap);
  layout.beginLayout();
  std::vector<std::pair<int, int>> lines;  // start, length
  // Three lines are enough to know that the name is too long for two; the rest need not be laid
  // out.
  while (lines.size() < 3) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lines.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();
  if (lines.size() < 3) return;
  // The first line as it was, the rest cut with "..." to the second.
  const QFontMetrics fm(option->font);
  // A line broken at a space keeps that space at its end, which would push centred text off the
  // middle.
  const QString first = option->text.mid(lines[0].first, lines[0].second).trimmed();
  const QString rest = option->text.mid(lines[1].first);
  // The line separator forces the break at the place found above, and everything from the second
  // line on is cut as one piece.
  option->text = first + QChar(QChar::LineSeparator) + fm.elidedText(rest, Qt::ElideRight, width);
}

// Builds a shortcut from a Windows virtual key code plus modifier bits. Ctrl+F5 becomes 112 + 4 =
// 116 with scCtrl added. A key outside the table gives 0, whatever modifiers are held.
TShortCut ShortCutOfKey(const QKeyEvent* e) {
  const int k = e->key();
  int vk = 0;
  if (k >= Qt::Key_A && k <= Qt::Key_Z)
    vk = 'A' + (k - Qt::Key_A);
  else if (k >= Qt::Key_0 && k <= Qt::Key_9)
    vk = '0' + (k - Qt::Key_0);
  else if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
    vk = 112 + (k - Qt::Key_F1);
  else {
    switch (k) {
      case Qt::Key_Backspace: vk = 8; break;
      case Qt::Key_Tab: vk = 9; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: vk = 13; break;
      case Qt::Key_Escape: vk = 27; break;
      case Qt::Key_Space: vk = 32; break;
      case Qt::Key_PageUp: vk = 33; break;
      case Qt::Key_PageDown: vk = 34; break;
      case Qt::Key_End: vk = 35; break;
      case Qt::Key_Home: vk = 36; break;
      case Qt::Key_Left: vk = 37; break;
      case Qt::Key_Up: vk = 38; break;
      case Qt::Key_Right: vk = 39; break;
      case Qt::Key_Down: vk = 40; break;
      case Qt::Key_Insert: vk = 45; break;
      case Qt::Key_Delete: vk = 46; break;
      default: return 0;
    }
  }
  TShortCut s = static_cast<TShortCut>(vk);
  if (e->modifiers() & Qt::ShiftModifier) s |= scShift;
  if (e->modifiers() & Qt::ControlModifier) s |= scCtrl;
  if (e->modifiers() & Qt::AltModifier) s |= scAlt;
  return s;
}

namespace {

bool IsContextMenuKey(const QKeyEvent* e) { return OpensPopupMenu(e->key(), e->modifiers()); }

}  // namespace

// ---------------------------------------------------------------------------
// Tree base

TFsCustomTreeView::TFsCustomTreeView(QWidget* parent) : TTreeView(parent) {
  // Runs for each item stage the delegate reports. lastDraw_ is cleared first because
  // CustomDrawDispatch reuses an existing object when OnCustomDrawItem alone is set, and an old
  // one would carry the previous item's font, brush and pointers.
  delegate_ = new TFsCustomDrawDelegate(this, [this](TFsCustomDrawRecord& record, const QModelIndex& index) {
    std::uint32_t answer = 0;
    lastDraw_.reset();
    CustomDrawDispatch(record, answer, itemFromIndex(index));
    return answer;
  });
  setItemDelegate(delegate_);
}

TFsCustomTreeView::~TFsCustomTreeView() = default;

std::unique_ptr<TFsCustomDraw> TFsCustomTreeView::CreateCustomDraw(TFsCustomDrawRecord* record, std::uint32_t* answer) {
  auto cd = std::make_unique<TFsTvCustomDraw>(ControlFont, record, answer);
  // Makes the tree's pre-paint Apply ask for the item stages.
  cd->NotifyItemDraw = 1;
  return cd;
}

// Offers one stage to the host. OnCustomDraw hears of every stage, with a null node outside the
// item stages; OnCustomDrawItem hears of item pre-paint only. Both share one object, so their
// changes add up before the single Apply.
TFsCustomDraw* TFsCustomTreeView::CustomDrawDispatch(TFsCustomDrawRecord& record, std::uint32_t& answer,
                                                     QTreeWidgetItem* node) {
  answer = CDRF_DODEFAULT;
  const bool itemStage = record.DrawStage == CDDS_ITEMPREPAINT || record.DrawStage == CDDS_ITEMPOSTPAINT;
  if (OnCustomDraw) {
    lastDraw_ = CreateCustomDraw(&record, &answer);
    OnCustomDraw(this, *lastDraw_, itemStage ? node : nullptr);
  }
  if (OnCustomDrawItem && record.DrawStage == CDDS_ITEMPREPAINT) {
    if (!lastDraw_) lastDraw_ = CreateCustomDraw(&record, &answer);
    OnCustomDrawItem(this, *lastDraw_, node);
  }
  if (lastDraw_) lastDraw_->Apply();
  // When only OnCustomDrawItem is set there is no object at pre-paint and Apply cannot ask for the
  // item stages, so they are requested here. Without handlers the answer stays at the default and
  // the delegate paints normally.
  if ((record.DrawStage & 1) && (OnCustomDraw || OnCustomDrawItem)) answer |= CDRF_NOTIFYITEMDRAW;
  return lastDraw_.get();
}

std::uint32_t TFsCustomTreeView::Notify(std::uint32_t stage, QTreeWidgetItem* node, TFsCustomDrawRecord& record) {
  record.DrawStage = stage;
  std::uint32_t answer = 0;
  lastDraw_.reset();
  CustomDrawDispatch(record, answer, node);
  return answer;
}

void TFsCustomTreeView::paintEvent(QPaintEvent* e) {
  TFsCustomDrawRecord record;
  record.CurrentFont = ControlFont;
  record.TextColor = ControlFont.Color;
  // Copied on every paint, so a changed ControlFont reaches the items without further notice. Both
  // delegate fields must be set before the base paints, as it calls the delegate for each item.
  delegate_->ControlFont = ControlFont;
  delegate_->ItemNotifications = (Notify(CDDS_PREPAINT, nullptr, record) & CDRF_NOTIFYITEMDRAW) != 0;
  TTreeView::paintEvent(e);
  Notify(CDDS_POSTPAINT, nullptr, record);
}

// The handler gets the point and the menu by reference: it can move the menu, put another in its
// place, or set it to null so that none appears.
void TFsCustomTreeView::DoContextMenuForNode(QTreeWidgetItem* node, QPoint& point, QMenu*& menu) {
  if (OnNodeContextMenu) OnNodeContextMenu(this, node, point, menu);
}

void TFsCustomTreeView::PopupAt(QMenu* menu, QPoint clientPoint) {
  // exec returns when the menu has closed, so events are handled and menu actions run inside this
  // call.
  if (menu) menu->exec(viewport()->mapToGlobal(clientPoint));
}

void TFsCustomTreeView::ShowContextMenuAt(QTreeWidgetItem* node, QPoint clientPoint) {
  QMenu* menu = PopupMenu;
  DoContextMenuForNode(node, clientPoint, menu);
  if (menu) PopupAt(menu, clientPoint);
}

// The node must not be null. The option is filled like the one for painting, with icon and text
// flags, because the style places the text according to them.
QRect TFsCustomTreeView::NodeTextRect(QTreeWidgetItem* node) const {
  // Where the view draws the node's name: after its picture, as wide as the
  // name and the style's margins.
  QStyleOptionViewItem opt;
  initViewItemOption(&opt);
  opt.rect = visualItemRect(node);
  opt.text = node->text(0);
  opt.features |= QStyleOptionViewItem::HasDisplay;
  if (!node->icon(0).isNull()) {
    opt.icon = node->icon(0);
    opt.features |= QStyleOptionViewItem::HasDecoration;
  }
  QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // The style may give the text the whole rest of the row. With 300 pixels of room, a name of 80
  // and a margin of 3 the width becomes 86, so the centre falls on the name and not in the blank
  // space after it.
  text.setWidth(std::min(text.width(), opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin));
  return text;
}

void TFsCustomTreeView::ShowKeyboardContextMenu() {
  if (QTreeWidgetItem* node = currentItem(); node && node->isSelected()) {
    // At the middle of the node's name, as the view draws it.
    ShowContextMenuAt(node, NodeTextRect(node).center());
  } else if (PopupMenu) {
    // With no selected current node the standard menu opens in the view's corner and
    // OnNodeContextMenu is not asked.
    PopupAt(PopupMenu, QPoint(0, 0));
  }
}

void TFsCustomTreeView::keyPressEvent(QKeyEvent* e) {
  if (IsContextMenuKey(e)) {
    e->accept();
    ShowKeyboardContextMenu();
    return;
  }
  TTreeView::keyPressEvent(e);
}

// A click on a node asks for that node, even when another is current. A click on the empty area
// asks with a null node, but shows nothing while the current node is selected.
void TFsCustomTreeView::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  if (e->reason() == QContextMenuEvent::Keyboard) {
    ShowKeyboardContextMenu();
    return;
  }
  if (QTreeWidgetItem* node = itemAt(e->pos())) {
    ShowContextMenuAt(node, e->pos());
  } else if (!currentItem() || !currentItem()->isSelected()) {
    ShowContextMenuAt(nullptr, e->pos());
  }
}

// ---------------------------------------------------------------------------
// Header with the sort arrow

TFsHeaderItemLayout HeaderItemLayout(QRect itemRect, int captionWidth, Qt::Alignment align,
                                     TFsLvHeaderSortDisplayMode mode, bool sortColumn) {
  // Places caption and arrow in a header cell. For a cell at 0, 0 of 100 by 20, t runs from x = 6
  // to 93 and is 16 high, which makes the arrow 16 wide and 15 high. Without a sort column the
  // caption keeps all of t in every mode.
  TFsHeaderItemLayout out;
  const QRect r = itemRect.adjusted(2, 2, -2, -2);
  const QRect t = r.adjusted(4, 0, -4, 0);
  // Setting the lowest bit keeps the height odd: 16 gives 15, 17 gives 17.
  const int h = (t.height() - 1) | 1;
  const int w = h + 1;
  const int top = t.top() + (t.height() - h) / 2;
  // The arrow shows only in a column more than twice its width, so at 16 pixels the column needs
  // at least 33.
  const bool arrowFits = sortColumn && 2 * w < itemRect.width();
  out.Caption = t;
  auto arrowAt = [&](int left) { return QRect(left, top, w, h); };
  // Leaves 5 pixels free at the right. In the example above, 93 - 5 - 16 + 1 = 73, so the arrow
  // covers 73 to 88.
  const int rightAligned = t.right() - 5 - w + 1;
  switch (mode) {
    case ptlvNone: break;
    case ptlvLeftAlign:
      if (sortColumn && itemRect.width() > 15) {
        const QRect a = arrowAt(t.left());
        if (arrowFits) out.Arrow = a;
        // Five pixels separate arrow and caption: an arrow over 6 to 21 puts the caption's left
        // edge at 27.
        out.Caption.setLeft(a.right() + 1 + 5);
      }
      break;
    case ptlvRightOfText:
      if (align & Qt::AlignRight) {
        const QRect a = arrowAt(rightAligned);
        if (arrowFits) out.Arrow = a;
        if (sortColumn) out.Caption.setRight(a.left() - 4 - 1);
      } else if (sortColumn) {
        // Caption and arrow stand side by side, so the caption's start must be found first. A 40
        // pixel caption puts the arrow at 6 + 40 + 5 = 51 when left aligned, and at 30 + 40 + 5 =
        // 75 when centred.
        int start = t.left();
        if (align & Qt::AlignHCenter) start = t.left() + (t.width() - captionWidth) / 2;
        if (arrowFits) out.Arrow = arrowAt(start + captionWidth + 5);
      }
      break;
    case ptlvRightAlign: {
      const QRect a = arrowAt(rightAligned);
      if (arrowFits) out.Arrow = a;
      // Leaves four free pixels before the arrow: for an arrow at 73 the caption ends at 68.
      if (sortColumn) out.Caption.setRight(a.left() - 4 - 1);
      break;
    }
  }
  return out;
}

TFsSortHeader::TFsSortHeader(TFsCustomListView* list) : QHeaderView(Qt::Horizontal, list), list_(list) {
  setSectionsClickable(true);
}

namespace {
// Counts a mouse event of the header as the user's while it runs.
struct TByUser {
  // A counter and not a flag, so that a nested mouse event does not clear the mark of the outer
  // one. The destructor takes it off again even when a handler throws.
  explicit TByUser(int& n) : n_(n) { ++n_; }
  ~TByUser() { --n_; }
  TByUser(const TByUser&) = delete;
  TByUser& operator=(const TByUser&) = delete;
  int& n_;
};
}  // namespace

void TFsSortHeader::mousePressEvent(QMouseEvent* e) {
  // Signals that the base class emits during this call find byUser_ above zero; the other mouse
  // handlers do the same.
  TByUser mark(byUser_);
  QHeaderView::mousePressEvent(e);
}

void TFsSortHeader::mouseMoveEvent(QMouseEvent* e) {
  TByUser mark(byUser_);
  QHeaderView::mouseMoveEvent(e);
}

void TFsSortHeader::mouseReleaseEvent(QMouseEvent* e) {
  TByUser mark(byUser_);
  QHeaderView::mouseReleaseEvent(e);
}

void TFsSortHeader::mouseDoubleClickEvent(QMouseEvent* e) {
  TByUser mark(byUser_);
  QHeaderView::mouseDoubleClickEvent(e);
}

// In mode ptlvNone the style draws the section. Otherwise background, lines, caption and arrow are
// all drawn here, so nothing of the style's own header look remains.
void TFsSortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (list_->HeaderSortDisplayMode() == ptlvNone) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  painter->save();
  const QFont font = ToQFont(list_->ControlFont);
  painter->setFont(font);
  painter->fillRect(rect, ToQColor(clBtnFace));
  painter->setPen(ToQColor(clBtnShadow));
  painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
  painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  Qt::Alignment align = Qt::AlignLeft;
  if (model()) {
    const QVariant a = model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole);
    // The vertical part is dropped because the caption is always centred vertically when drawn.
    if (a.isValid()) align = Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask;
  }
  const bool sortColumn = logicalIndex == list_->SortColumn();
  const QFontMetrics fm(font);
  const TFsHeaderItemLayout lay =
      HeaderItemLayout(rect, fm.horizontalAdvance(caption), align, list_->HeaderSortDisplayMode(), sortColumn);
  painter->setPen(ToQColor(clBtnText));
  // In a very narrow column the caption's width can be negative, so it is raised to 0 before the
  // text is cut.
  const QString shown = fm.elidedText(caption, Qt::ElideRight, std::max(0, lay.Caption.width()));
  painter->drawText(lay.Caption, int(align) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  if (!lay.Arrow.isEmpty()) {
    const QRect a = lay.Arrow;
    // Direction 1 points up; every other value points down.
    const bool up = list_->SortDirection() == 1;
    QPolygon tri;
    if (up)
      tri << QPoint(a.left() + a.width() / 2, a.top()) << QPoint(a.right(), a.bottom()) << QPoint(a.left(), a.bottom());
    else
      tri << QPoint(a.left(), a.top()) << QPoint(a.right(), a.top()) << QPoint(a.left() + a.width() / 2, a.bottom());
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToQColor(clBtnFace));
    painter->drawPolygon(tri);
    // Shadow on the left edges, light on the right one.
    painter->setPen(ToQColor(clBtnShadow));
    // The corner order decides which edge gets which colour. Points 0 and 2 make the left edge in
    // both shapes; the flat side is 0 to 1 when pointing down and 2 to 1 when pointing up, so it
    // is drawn separately for each.
    painter->drawLine(tri[0], tri[2]);
    if (!up) painter->drawLine(tri[0], tri[1]);
    painter->setPen(ToQColor(clBtnHighlight));
    painter->drawLine(tri[1], tri[up ? 0 : 2]);
    if (up) painter->drawLine(tri[2], tri[1]);
  }
  painter->restore();
}

// ---------------------------------------------------------------------------
// List base

TFsCustomListView::TFsCustomListView(QWidget* parent) : TListView(parent) {
  auto* h = new TFsSortHeader(this);
  setHeader(h);
  h->setSectionsClickable(true);
  // The header is repainted on every click, and OnColumnClick runs after the repaint has been
  // requested.
  QObject::connect(h, &QHeaderView::sectionClicked, this, [this](int c) {
    header()->viewport()->update();
    if (OnColumnClick) OnColumnClick(c);
  });
  QObject::connect(h, &QHeaderView::sectionResized, this, [this] { header()->viewport()->update(); });
  delegate_ = new TFsCustomDrawDelegate(this, [this](TFsCustomDrawRecord& record, const QModelIndex& index) {
    std::uint32_t answer = 0;
    lastDraw_.reset();
    CustomDrawDispatch(record, answer, index.row());
    return answer;
  });
  setItemDelegate(delegate_);
  // The placed styles lay their items out again whenever the items, their
  // order or their names change.
  auto moved = [this] {
    // The stored places are dropped in every style, so they are also rebuilt after changes made
    // while a report was showing; a new layout is scheduled only where places are in use.
    placesValid_ = false;
    if (ItemsPlaced()) scheduleDelayedItemsLayout();
  };
  QAbstractItemModel* m = model();
  // Kept so that the destructor can cut these links before the base class removes the items.
  modelLinks_ = {
      QObject::connect(m, &QAbstractItemModel::rowsInserted, this, moved),
      QObject::connect(m, &QAbstractItemModel::rowsRemoved, this, moved),
      QObject::connect(m, &QAbstractItemModel::modelReset, this, moved),
      QObject::connect(m, &QAbstractItemModel::layoutChanged, this, moved),
      QObject::connect(m, &QAbstractItemModel::dataChanged, this,
                       [moved](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         // An empty role list means that anything may have changed. Changes to
                         // other roles cannot move an item and cause no new layout.
                         if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::DecorationRole))
                           moved();
                       })};
  // Comes last because it works on the header installed above.
  SetViewStyle(vsIcon);
}

TFsCustomListView::~TFsCustomListView() {
  // The items go after this part of the view: it hears of them no more.
  for (const QMetaObject::Connection& c : modelLinks_) QObject::disconnect(c);
}

std::unique_ptr<TFsCustomDraw> TFsCustomListView::CreateCustomDraw(TFsCustomDrawRecord* record, std::uint32_t* answer) {
  return std::make_unique<TFsLvCustomDraw>(ControlFont, record, answer);
}

// Works like the tree's dispatch with a row number for the node, and -1 outside the item stages.
// Callers clear lastDraw_ first, or OnCustomDrawItem could receive the object of an earlier stage.
TFsCustomDraw* TFsCustomListView::CustomDrawDispatch(TFsCustomDrawRecord& record, std::uint32_t& answer, int item) {
  answer = CDRF_DODEFAULT;
  const bool itemStage = record.DrawStage == CDDS_ITEMPREPAINT || record.DrawStage == CDDS_ITEMPOSTPAINT;
  if (OnCustomDraw) {
    lastDraw_ = CreateCustomDraw(&record, &answer);
    OnCustomDraw(this, *lastDraw_, itemStage ? item : -1);
  }
  if (OnCustomDrawItem && record.DrawStage == CDDS_ITEMPREPAINT) {
    if (!lastDraw_) lastDraw_ = CreateCustomDraw(&record, &answer);
    OnCustomDrawItem(this, *lastDraw_, item);
  }
  if (lastDraw_) lastDraw_->Apply();
  // The item stages are requested whether or not a handler is set, so every item passes through
  // the dispatch.
  if (record.DrawStage & 1) answer |= CDRF_NOTIFYITEMDRAW;
  return lastDraw_.get();
}

void TFsCustomListView::paintEvent(QPaintEvent* e) {
  TFsCustomDrawRecord record;
  record.CurrentFont = ControlFont;
  record.TextColor = ControlFont.Color;
  record.DrawStage = CDDS_PREPAINT;
  delegate_->ControlFont = ControlFont;
  std::uint32_t answer = 0;
  lastDraw_.reset();
  CustomDrawDispatch(record, answer, -1);
  delegate_->ItemNotifications = (answer & CDRF_NOTIFYITEMDRAW) != 0;
  // Styles with placed items are drawn by the list itself, the others by the base class; both run
  // between the pre-paint and post-paint stages.
  if (ItemsPlaced())
    PaintPlacedItems(e);
  else
    TListView::paintEvent(e);
  record.DrawStage = CDDS_POSTPAINT;
  lastDraw_.reset();
  CustomDrawDispatch(record, answer, -1);
}

void TFsCustomListView::DoContextMenuForItem(int item, QPoint& point, QMenu*& menu) {
  if (OnItemContextMenu) OnItemContextMenu(this, item, point, menu);
}

void TFsCustomListView::PopupAt(QMenu* menu, QPoint clientPoint) {
  if (menu) menu->exec(viewport()->mapToGlobal(clientPoint));
}

// Gives the point where an item's menu opens, in viewport coordinates. In a report with 16 pixel
// icons that is 2 + 8 = 10 pixels from the row's left edge, at half its height. A row that does
// not exist gives 0, 0.
QPoint TFsCustomListView::IconCentre(int item) const {
  QTreeWidgetItem* it = topLevelItem(item);
  if (!it) return QPoint();
  const QRect r = visualItemRect(it);
  // Large icons sit centred above their names.
  if (viewStyle_ == vsIcon) return QPoint(r.center().x(), r.top() + 4 + 16);
  const int icon = viewStyle_ == vsReport ? iconSize().width() : 16;
  return QPoint(r.left() + 2 + icon / 2, r.center().y());
}

void TFsCustomListView::ShowKeyboardContextMenu(QPoint clientPoint) {
  const int focused = Focused();
  int at = -1;
  // A focused item that is not selected gives way to the first selected one; at stays negative
  // when nothing is focused or selected.
  if (focused >= 0) at = Selected(focused) ? focused : FirstSelected();
  if (at < 0) {
    // clientPoint serves this case alone, and OnItemContextMenu is not asked. Otherwise the menu
    // opens at the item's icon, after a mouse click too.
    if (PopupMenu) PopupAt(PopupMenu, clientPoint);
    return;
  }
  ShowContextMenuAt(IconCentre(at));
}

// The point is a copy that the handler may move, and the menu starts as PopupMenu, which the
// handler may replace or set to null.
void TFsCustomListView::ShowContextMenuAt(QPoint clientPoint) {
  QMenu* menu = PopupMenu;
  DoContextMenuForItem(Focused(), clientPoint, menu);
  if (menu) PopupAt(menu, clientPoint);
}

void TFsCustomListView::keyPressEvent(QKeyEvent* e) {
  if (IsContextMenuKey(e)) {
    e->accept();
    ShowKeyboardContextMenu(QPoint(0, 0));
    return;
  }
  TListView::keyPressEvent(e);
}

void TFsCustomListView::keyboardSearch(const QString& search) {
  // A row is one item: the search goes over the names, not over the sizes
  // or types of the column clicked in.
  const QModelIndex current = currentIndex();
  // NoUpdate moves the current index to the name column and leaves the selection as it is.
  if (current.isValid() && current.column() != 0)
    selectionModel()->setCurrentIndex(current.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
  TListView::keyboardSearch(search);
}

void TFsCustomListView::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  ShowKeyboardContextMenu(e->reason() == QContextMenuEvent::Keyboard ? QPoint(0, 0) : e->pos());
}

void TFsCustomListView::SetSortColumn(int column) {
  // Setting the same column again costs no repaint. The list is not sorted here; the value only
  // tells the header where to draw the arrow.
  if (column == sortColumn_) return;
  sortColumn_ = column;
  header()->viewport()->update();
}

void TFsCustomListView::SetSortDirection(std::uint8_t direction) {
  if (direction == sortDirection_) return;
  sortDirection_ = direction;
  header()->viewport()->update();
}

void TFsCustomListView::SetHeaderSortDisplayMode(TFsLvHeaderSortDisplayMode mode) {
  sortMode_ = mode;
  UpdateHeaderItems();
}

void TFsCustomListView::UpdateHeaderItems() { header()->viewport()->update(); }

// Switches columns, header and layout to the new style. The style is stored before the rest, and
// the old places are marked invalid because they belong to the previous arrangement.
void TFsCustomListView::SetViewStyle(TViewStyle style) {
  viewStyle_ = style;
  placesValid_ = false;
  SetShowColumnHeaders(style == vsReport);
  // Only the report view shows the columns after the first.
  for (int c = 1; c < columnCount(); ++c) setColumnHidden(c, style != vsReport);
  if (style == vsReport) {
    UpdateHeaderItems();
    // The rows are measured again: heights kept from another style (an
    // icon over its name) are not the report's.
    doItemsLayout();
  }
  // A scroll position from the old style means nothing in the new one, so the view starts at the
  // top left before its scroll bars are measured again.
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  updateGeometries();
  viewport()->update();
}

}  // namespace qx
