/*
 * Wraps Qt widgets as controls that report through function members such as OnClick and OnChange.
 * The constructors connect each widget's Qt signals to lambdas that call Fire. List box and combo
 * box setters raise quiet_ around their Qt calls and lower it afterwards, so the signals those
 * calls cause are not passed on. The flag is a plain bool, not a counter, so these sections must
 * not be nested. TRadioGroup needs no such flag, because it listens to a signal that only clicks
 * send, and it places its buttons and paints its frame itself.
 */
#include "platform/ui/standard_controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/form.h"

namespace qx {

// A null parent comes back as null, since the cast of a null pointer fails quietly.
QWidget* ParentFor(QWidget* parent) {
  if (TForm* f = dynamic_cast<TForm*>(parent)) return f->Client();
  return parent;
}

// The walk starts at the widget itself, so a form yields itself, and among nested forms the
// nearest one wins.
TForm* OwningForm(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (TForm* f = dynamic_cast<TForm*>(p)) return f;
  return nullptr;
}

namespace {
}  // namespace

TLabel::TLabel(QWidget* parent, const std::string& caption) : TControlOf<QLabel>(parent) { SetCaption(caption); }

TButton::TButton(QWidget* parent, const std::string& caption) : TControlOf<QPushButton>(parent) {
  SetCaption(caption);
  // Mouse, Space and the click() call in keyPressEvent all arrive here through the clicked signal,
  // so Click is the single place where a press takes effect.
  QObject::connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TButton::Click() {
  // The handler may delete this button. The guarded pointer then turns null, and ModalResult is
  // not read from freed memory.
  QPointer<TButton> self(this);
  Fire(OnClick);
  // ModalResult is read after the handler has run, so OnClick can still set it, or set it to 0 to
  // keep the form open.
  if (self && ModalResult != 0)
    if (TForm* f = OwningForm(this)) f->SetModalResult(ModalResult);
}

void TButton::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const auto shifts = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Enter on the keypad carries the keypad modifier, which the mask above leaves out, so it counts
  // as unmodified. A held key repeats without pressing the button again.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !shifts && !e->isAutoRepeat()) {
    e->accept();
    if (isEnabled()) click();
    return;
  }
  TControlOf<QPushButton>::keyPressEvent(e);
}

TEdit::TEdit(QWidget* parent, const std::string& text) : TControlOf<QLineEdit>(parent) {
  SetText(text);
  // Connected after the starting text is set, so construction itself reports no change.
  QObject::connect(this, &QLineEdit::textChanged, this, [this] { Fire(OnChange); });
}

TCheckBox::TCheckBox(QWidget* parent, const std::string& caption) : TControlOf<QCheckBox>(parent) {
  SetCaption(caption);
  QObject::connect(this, &QCheckBox::toggled, this, [this] { Fire(OnClick); });
}

// ---------------------------------------------------------------------------

TListBox::TListBox(QWidget* parent) : TControlOf<QListWidget>(parent) {
  // Setters that raise quiet_ change the selection too, and this signal does not tell them from
  // the user.
  QObject::connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) Fire(OnClick);
  });
  QObject::connect(this, &QListWidget::itemDoubleClicked, this, [this] { Fire(OnDblClick); });
}

namespace {

// Draws the items of an owner-drawn list box through its OnDrawItem, each on
// a canvas of its own size.
class TOwnerDrawItems : public QStyledItemDelegate {
 public:
  // The box is the delegate's parent, which is what SetOwnerDrawFixed checks before it deletes a
  // delegate.
  explicit TOwnerDrawItems(TListBox* box) : QStyledItemDelegate(box), box_(box) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The height is read from the box on each call, so a new item height needs no new delegate.
    return {QStyledItemDelegate::sizeHint(option, index).width(), box_->ItemHeight()};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // An image without an area cannot be painted on.
    if (option.rect.isEmpty()) return;
    const bool selected = option.state & QStyle::State_Selected;
    // The image starts with undefined pixels, so the fill below has to cover all of it before the
    // handler draws. Working on a separate image also keeps the handler from drawing over
    // neighbouring items.
    QImage item(option.rect.size(), QImage::Format_RGB32);
    TCanvas canvas(&item);
    canvas.Brush.Color = selected ? clHighlight : clWindow;
    canvas.Font.Color = selected ? clHighlightText : clWindowText;
    const TRect rect{0, 0, item.width(), item.height()};
    canvas.FillRect(rect);
    unsigned state = selected ? static_cast<unsigned>(odSelected) : 0u;
    // The view marks its current item even while another control has the focus, so the box is
    // asked as well. A selected item in a focused box gets 1 | 16 = 17.
    if ((option.state & QStyle::State_HasFocus) && box_->hasFocus()) state |= odFocused;
    if (box_->OnDrawItem) Guarded([&] { box_->OnDrawItem(canvas, index.row(), rect, state); });
    // Drawn after the handler, whose own fills would otherwise cover it.
    if (state & odFocused) canvas.DrawFocusRect(rect);
    painter->drawImage(option.rect.topLeft(), item);
  }

 private:
  TListBox* box_;
};

}  // namespace

// Heights below zero count as 0. Changing from one positive height to another keeps the delegate
// in place and only lays the items out again.
void TListBox::SetOwnerDrawFixed(int itemHeight) {
  itemHeight_ = std::max(0, itemHeight);
  QAbstractItemDelegate* old = itemDelegate();
  if (itemHeight_ > 0) {
    if (!dynamic_cast<TOwnerDrawItems*>(old)) setItemDelegate(new TOwnerDrawItems(this));
    setUniformItemSizes(true);
  } else if (dynamic_cast<TOwnerDrawItems*>(old)) {
    setItemDelegate(new QStyledItemDelegate(this));
  }
  // A view does not own its delegate, so the replaced one is removed here, but only if it is a
  // child of this box. Deletion waits for the event loop, in case the old delegate is still in use
  // further up the call stack.
  if (old != itemDelegate() && old && old->parent() == this) old->deleteLater();
  // Needed even when the delegate stays, because the view keeps item positions computed from the
  // old height.
  doItemsLayout();
}

void TListBox::Clear() {
  // Removing a selected item changes the selection, which would otherwise fire OnClick.
  quiet_ = true;
  clear();
  quiet_ = false;
}

// An index out of range gives an empty string, the same as an item without text.
std::string TListBox::Item(int i) const {
  QListWidgetItem* it = item(i);
  return it ? FromQ(it->text()) : std::string();
}

namespace {

// The items as one list: a list or drop-down list takes them in one step,
// not one item (and one round of its view's bookkeeping) at a time.
QStringList ToQList(const std::vector<std::string>& items) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const auto& s : items) list.append(ToQ(s));
  return list;
}

}  // namespace

void TListBox::SetItems(const std::vector<std::string>& items) {
  quiet_ = true;
  clear();
  addItems(ToQList(items));
  quiet_ = false;
}

std::vector<std::string> TListBox::Items() const {
  std::vector<std::string> out;
  for (int i = 0; i < count(); ++i) out.push_back(FromQ(item(i)->text()));
  return out;
}

// An index outside the list means no current row: with three items, 3 and -5 both become -1.
void TListBox::SetItemIndex(int i) {
  quiet_ = true;
  setCurrentRow(i >= 0 && i < count() ? i : -1);
  quiet_ = false;
}

void TListBox::SetMultiSelect(bool m) {
  setSelectionMode(m ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int i) const {
  QListWidgetItem* it = item(i);
  return it && it->isSelected();
}

// An index out of range is ignored.
void TListBox::SetSelected(int i, bool s) {
  if (QListWidgetItem* it = item(i)) {
    quiet_ = true;
    it->setSelected(s);
    quiet_ = false;
  }
}

// ---------------------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent, TComboStyle style) : TControlOf<QComboBox>(parent) {
  // This has to come before lineEdit() is used below: only an editable box has a line edit, and
  // for csDropDownList the pointer is null.
  setEditable(style == csDropDown);
  QObject::connect(this, &QComboBox::activated, this, [this] {
    if (!quiet_) Fire(OnChange);
  });
  if (QLineEdit* e = lineEdit()) {
    QObject::connect(e, &QLineEdit::textEdited, this, [this] {
      if (!quiet_) Fire(OnChange);
    });
    e->installEventFilter(this);
  }
}

// Double clicks on the text go to the inner line edit and not to the box, so mouseDoubleClickEvent
// would miss them. The event is only observed here and still reaches the line edit.
bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
  // The text selects its word as usual, and the box reports the double click.
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) Fire(OnDblClick);
  return QComboBox::eventFilter(watched, event);
}

// With a handler set the base class is left out, because a widget by default treats a double click
// as one more press.
void TComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnDblClick) {
    Fire(OnDblClick);
    return;
  }
  QComboBox::mouseDoubleClickEvent(event);
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  quiet_ = true;
  clear();
  addItems(ToQList(items));
  // Adding items to an empty combo box makes Qt choose the first one; this takes that choice back.
  setCurrentIndex(-1);
  quiet_ = false;
}

void TComboBox::SetItemIndex(int i) {
  quiet_ = true;
  setCurrentIndex(i >= 0 && i < count() ? i : -1);
  quiet_ = false;
}

void TComboBox::SetText(const std::string& t) {
  quiet_ = true;
  if (isEditable()) {
    setEditText(ToQ(t));
  } else {
    // findText gives -1 for a text that is not in the list, so an unknown text leaves the box
    // without a choice.
    setCurrentIndex(findText(ToQ(t)));
  }
  quiet_ = false;
}

// ---------------------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : TControlOf<TOwnPasteOf<QPlainTextEdit>>(parent) {
  // A memo wants no tabs: Tab and Shift+Tab move to the next and the
  // previous control of the form, as in every other control.
  setTabChangesFocus(true);
  QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { Fire(OnChange); });
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> out;
  // A document always holds at least one block, so an empty memo would otherwise report one empty
  // line. A text of a single line break is not empty and gives two empty lines.
  if (document()->isEmpty()) return out;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) out.push_back(FromQ(b.text()));
  return out;
}

// Uses the same rule for an empty document as Lines, so the two agree.
int TMemo::LineCount() const { return document()->isEmpty() ? 0 : document()->blockCount(); }

void TMemo::Add(const std::string& line) { appendPlainText(ToQ(line)); }

// Rebuilds the whole text, which also resets the cursor and the undo history. The index is
// clamped: with the lines a and b, index 1 puts x between them as "a\nx\nb", while index 9 becomes
// 2 and appends it.
void TMemo::Insert(int index, const std::string& line) {
  std::vector<std::string> lines = Lines();
  if (index < 0) index = 0;
  if (index > static_cast<int>(lines.size())) index = static_cast<int>(lines.size());
  lines.insert(lines.begin() + index, line);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Breaks go between lines only, as one at the end would add an empty line with each insertion.
    if (i) text += '\n';
    text += lines[i];
  }
  SetText(text);
}

// ---------------------------------------------------------------------------

TPanel::TPanel(QWidget* parent, const std::string& caption) : TControlOf<QFrame>(parent), caption_(caption) {
  SetBevelOuter(bvRaised);
  SetColor(clBtnFace);
}

void TPanel::SetCaption(const std::string& c) {
  caption_ = c;
  // QFrame knows nothing of the caption, so the repaint has to be asked for.
  update();
}

void TPanel::SetBevelOuter(TBevelCut b) {
  switch (b) {
    case bvNone: setFrameStyle(QFrame::NoFrame); break;
    case bvLowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case bvRaised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
  }
  setLineWidth(1);
}

void TPanel::paintEvent(QPaintEvent* e) {
  // The frame comes first, then the caption inside the contents rectangle, which leaves the
  // frame's border out.
  QFrame::paintEvent(e);
  if (caption_.empty()) return;
  QPainter p(this);
  p.drawText(contentsRect(), Qt::AlignCenter, ToQ(caption_));
}

// ---------------------------------------------------------------------------

TScrollBar::TScrollBar(QWidget* parent, TScrollBarKind kind) : TControlOf<QScrollBar>(parent) {
  setOrientation(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
  setRange(0, 100);
  QObject::connect(this, &QScrollBar::valueChanged, this, [this] { Fire(OnChange); });
}

void TScrollBar::SetParams(int position, int min, int max) {
  // A reversed range shrinks to the single value min.
  if (max < min) max = min;
  // The range goes first, since setValue limits the position to the range in force. Going from
  // 0..100 to position 150 in 100..200, the other order would stop at 100. If the old position
  // lies outside the new range, setRange moves it and OnChange fires for that step too.
  setRange(min, max);
  setValue(position);
}

// ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent, const std::string& caption) : TControlOf<QGroupBox>(parent) {
  SetCaption(caption);
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
  for (QRadioButton* b : buttons_) delete b;
  buttons_.clear();
  for (const auto& s : items) {
    auto* b = new QRadioButton(ToQ(s), this);
    // clicked comes from the user only; setting the index stays quiet.
    QObject::connect(b, &QRadioButton::clicked, this, [this] { Fire(OnClick); });
    // A child added to a visible parent stays hidden until it is shown; in a hidden group the
    // buttons appear along with it.
    if (isVisible()) b->show();
    buttons_.push_back(b);
  }
  Layout();
}

void TRadioGroup::SetColumns(int columns) {
  // Layout and the size hints divide by this, so it must stay at least 1.
  columns_ = columns < 1 ? 1 : columns;
  Layout();
}

void TRadioGroup::Layout() {
  const int n = Count();
  if (n == 0) return;
  // Rounds up, so 5 items in 2 columns take 3 rows. In a group 210 wide and 100 high with 16 pixel
  // text, the room is 79, a row 26, the first top 17 and a column 100. Item 3 is then in column 1,
  // row 0, at x 108 and y 17.
  const int rows = (n + columns_ - 1) / columns_;
  const int text = fontMetrics().height();
  // Below the caption the rows share the room evenly; what does not divide
  // goes half above the first row, half below the last.
  const int room = std::max(0, height() - text - 5);
  const int rowHeight = room / rows;
  const int top = text + 1 + (room % rows) / 2;
  const int columnWidth = std::max(0, (width() - 10) / columns_);
  for (int i = 0; i < n; ++i)
    buttons_[static_cast<size_t>(i)]->setGeometry((i / rows) * columnWidth + 8, (i % rows) * rowHeight + top,
                                                  columnWidth, rowHeight);
}

void TRadioGroup::resizeEvent(QResizeEvent* e) {
  QGroupBox::resizeEvent(e);
  Layout();
}

void TRadioGroup::changeEvent(QEvent* e) {
  QGroupBox::changeEvent(e);
  // The text height decides where the rows begin, so a new font moves them.
  if (e->type() == QEvent::FontChange) Layout();
}

QSize TRadioGroup::minimumSizeHint() const {
  const QFontMetrics fm = fontMetrics();
  int wide = fm.horizontalAdvance(title()) + 20;
  const int rows = Count() > 0 ? (Count() + columns_ - 1) / columns_ : 0;
  int tall = fm.height() + 6;
  int itemWide = 0, itemTall = 0;
  for (QRadioButton* b : buttons_) {
    const QSize s = b->sizeHint();
    itemWide = std::max(itemWide, s.width());
    // Caps a button at the text height plus 2, unlike sizeHint. With 16 pixel text and three rows
    // of 22 pixel buttons the minimum is 22 + 3 * 18 = 76, while sizeHint asks for 22 + 3 * 22 =
    // 88.
    itemTall = std::max(itemTall, std::min(s.height(), fm.height() + 2));
  }
  wide = std::max(wide, itemWide * columns_ + 10);
  tall += rows * itemTall;
  return {wide, tall};
}

QSize TRadioGroup::sizeHint() const {
  QSize s = minimumSizeHint();
  int itemTall = 0;
  for (QRadioButton* b : buttons_) itemTall = std::max(itemTall, b->sizeHint().height());
  const int rows = Count() > 0 ? (Count() + columns_ - 1) / columns_ : 0;
  return {s.width(), std::max(s.height(), fontMetrics().height() + 6 + rows * itemTall)};
}

QRect TRadioGroup::CaptionRect() const {
  // An empty caption gives a null rectangle, which paintEvent takes as the sign to leave the
  // frame's top line unbroken.
  if (title().isEmpty()) return {};
  const QFontMetrics fm = fontMetrics();
  // (A pixel or two more than the rounded advance: the text's own width has
  // fractions.)
  return {8, 0, std::min(fm.horizontalAdvance(title()) + 2, std::max(0, width() - 10)), fm.height()};
}

void TRadioGroup::paintEvent(QPaintEvent*) {
  // The frame, etched, from half the caption's height down; the caption on
  // its top line, over a gap of the group's own colour.
  QPainter p(this);
  const QFontMetrics fm = fontMetrics();
  const int top = fm.height() / 2;
  const QPalette& pal = palette();
  const QRect frame(0, top, width() - 1, height() - top - 1);
  p.setPen(pal.color(QPalette::Mid));
  // Two outlines one pixel apart, dark and then light, make the etched look. QGroupBox's own
  // painting is not called, so nothing else draws a frame.
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  p.setPen(pal.color(QPalette::Light));
  p.drawRect(frame.adjusted(1, 1, 0, 0));
  const QRect text = CaptionRect();
  if (text.isNull()) return;
  p.fillRect(text.adjusted(-2, 0, 2, 0), pal.brush(QPalette::Window));
  p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  // The 2 matches the allowance in CaptionRect, so a title that was not cut down there is drawn
  // whole and a longer one ends in an ellipsis.
  const QString caption =
      fm.horizontalAdvance(title()) + 2 <= text.width() ? title() : fm.elidedText(title(), Qt::ElideRight, text.width());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, caption);
}

std::string TRadioGroup::Item(int i) const {
  QRadioButton* b = Button(i);
  return b ? FromQ(b->text()) : std::string();
}

QRadioButton* TRadioGroup::Button(int i) const {
  return i >= 0 && i < Count() ? buttons_[static_cast<size_t>(i)] : nullptr;
}

int TRadioGroup::ItemIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (buttons_[static_cast<size_t>(i)]->isChecked()) return i;
  // Reached when no button is chosen, as after SetItems.
  return -1;
}

void TRadioGroup::SetItemIndex(int i) {
  // Auto-exclusive buttons cannot all be cleared one by one.
  for (QRadioButton* b : buttons_) b->setAutoExclusive(false);
  // Any index outside the group clears every button. setChecked sends toggled but not clicked, so
  // OnClick stays silent.
  for (int k = 0; k < Count(); ++k) buttons_[static_cast<size_t>(k)]->setChecked(k == i);
  for (QRadioButton* b : buttons_) b->setAutoExclusive(true);
  // Tab reaches the group at its chosen button, or at its first when none
  // is chosen; the others take the keys by a click or the arrows.
  const int tabStop = i >= 0 && i < Count() ? i : 0;
  for (int k = 0; k < Count(); ++k) {
    QRadioButton* b = buttons_[static_cast<size_t>(k)];
    b->setFocusPolicy(k == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

}  // namespace qx
