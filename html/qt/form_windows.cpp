#include "html/qt/form_windows.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/qt_text.h"

namespace qx::html {

namespace {

// Shows every character of a password as "*", whatever the style would.
class PasswordStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Line ends as the page's texts hold them (CR LF) and as the widgets do (LF).
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string FromCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// The key codes of the page's controls.
int KeyCode(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    default: return e.key();
  }
}

}  // namespace

TFormRadioButton::TFormRadioButton(QWidget* parent) : QRadioButton(parent) {
  // The page keeps the groups, by form and name.
  setAutoExclusive(false);
}

// ---- what the style makes of a control without a widget ------------------------------------

namespace {

// Every window of every page, so that the widgets can be counted.
std::unordered_set<const THtmlQtFormWindow*>& AllWindows() {
  static std::unordered_set<const THtmlQtFormWindow*> windows;
  return windows;
}

// Set while the page moves the focus by Tab itself, with the reason that
// the control taking it is given.
bool pageTabbing = false;
Qt::FocusReason pageTabReason = Qt::TabFocusReason;

// Widgets of each kind, never shown and never on a window, that answer
// what the style makes of a control that has no widget of its own. They
// last as long as the program.
template <class W>
W* Model(W*& slot, const std::function<W*()>& make) {
  if (!slot) slot = make();
  return slot;
}

TComboBox* ComboModel() {
  static TComboBox* combo = nullptr;
  return Model<TComboBox>(combo, [] {
    auto* c = new TComboBox(nullptr, csDropDownList);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
  });
}

TListBox* ListModel() {
  static TListBox* list = nullptr;
  return Model<TListBox>(list, [] { return new TListBox(nullptr); });
}

TMemo* MemoModel() {
  static TMemo* memo = nullptr;
  return Model<TMemo>(memo, [] { return new TMemo(nullptr); });
}

TButton* ButtonModel() {
  static TButton* button = nullptr;
  return Model<TButton>(button, [] { return new TButton(nullptr); });
}

// The size a control's widget took when it was made: a widget made on a
// shown window takes the size its style asks for in the window's font,
// one made on a hidden window the size every new child has; edits, check
// boxes and radio buttons have sizes of their own.
QSize FirstSize(TFormWindowKind kind, const QWidget* parent) {
  switch (kind) {
    case TFormWindowKind::Edit: return {120, 20};
    case TFormWindowKind::CheckBox: return {13, 13};
    case TFormWindowKind::RadioButton: return {13, 14};
    default: break;
  }
  if (!parent || !parent->isVisible()) return {100, 30};
  static std::map<std::pair<int, QString>, QSize> sizes;
  const QFont font = parent->font();
  const auto key = std::make_pair(static_cast<int>(kind), font.key());
  if (const auto at = sizes.find(key); at != sizes.end()) return at->second;
  QWidget* model = nullptr;
  switch (kind) {
    case TFormWindowKind::Button: model = ButtonModel(); break;
    case TFormWindowKind::ListBox: model = ListModel(); break;
    case TFormWindowKind::Memo: model = MemoModel(); break;
    default: {
      // A new drop-down list sizes itself before it has items or its
      // policy; the model is set back afterwards.
      TComboBox* combo = ComboModel();
      combo->clear();
      combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
      combo->setFont(font);
      const QSize size = combo->sizeHint();
      combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      return sizes[key] = size;
    }
  }
  model->setFont(font);
  return sizes[key] = model->sizeHint();
}

// The width a drop-down list's style asks for to show the longest of its
// items in full. The items' widths are kept per font (most pages repeat
// their choices), and the style is asked once per longest width.
int ComboHintWidth(const QFont& font, const std::vector<std::string>& items) {
  struct Measures {
    std::unordered_map<std::string, int> Widths;
    std::map<int, int> Hints;
  };
  static std::map<QString, Measures> byFont;
  // Pages with ever new choices measure them again rather than keep them all.
  std::size_t kept = 0;
  for (const auto& [key, m] : byFont) kept += m.Widths.size();
  if (kept > 200000) byFont.clear();
  Measures& m = byFont[font.key()];
  const QFontMetrics metrics(font);
  int widest = -1;
  const std::string* widestText = nullptr;
  for (const std::string& item : items) {
    auto [at, fresh] = m.Widths.try_emplace(item, 0);
    if (fresh) at->second = metrics.horizontalAdvance(ToQ(item));
    if (at->second > widest) {
      widest = at->second;
      widestText = &item;
    }
  }
  if (const auto at = m.Hints.find(widest); at != m.Hints.end()) return at->second;
  TComboBox* combo = ComboModel();
  combo->setFont(font);
  combo->clear();
  if (widestText) combo->addItem(ToQ(*widestText));
  const int width = combo->sizeHint().width();
  combo->clear();
  return m.Hints[widest] = width;
}

// The frame of a list box or memo (each side).
int ScrollAreaFrame(TFormWindowKind kind) {
  static int list = -1, memo = -1;
  int& frame = kind == TFormWindowKind::Memo ? memo : list;
  if (frame < 0) frame = kind == TFormWindowKind::Memo ? MemoModel()->frameWidth() : ListModel()->frameWidth();
  return frame;
}

// A memo's text as the memo gives it back (LF line ends; a lone CR ends a
// line; what else its document changes, it changes here too).
std::string MemoText(const std::string& lfText) {
  const bool plain = std::all_of(lfText.begin(), lfText.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return c == '\n' || c == '\t' || (b >= 0x20 && b != 0x7F && b != 0xA0);
  });
  if (plain) return lfText;
  static QTextDocument* document = new QTextDocument;
  document->setPlainText(ToQ(lfText));
  const std::string text = FromQ(document->toPlainText());
  document->clear();
  return text;
}

// The lines of a memo's text as the memo breaks them in its width.
std::vector<std::string> BrokenLines(const QString& text, const QFont& font, bool wraps, qreal width) {
  std::vector<std::string> lines;
  for (const QString& block : text.split(u'\n')) {
    if (!wraps || block.isEmpty()) {
      lines.push_back(FromQ(block));
      continue;
    }
    QTextLayout layout(block, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max<qreal>(1, width));
      lines.push_back(FromQ(block.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
  }
  return lines;
}

}  // namespace

// ---- the window and its widget -------------------------------------------------------------

THtmlQtFormWindow::THtmlQtFormWindow(QWidget* parent, TFormWindowKind kind, const TFontSpec& font)
    : parent_(parent), kind_(kind) {
  TFont f;
  if (!font.Name.empty()) f.Name = font.Name;
  f.SetSize(font.Size);
  f.Style = font.Style;
  font_ = ToQFont(f);
  const QSize size = FirstSize(kind, parent);
  kept_.Width = size.width();
  kept_.Height = size.height();
  AllWindows().insert(this);
}

THtmlQtFormWindow::~THtmlQtFormWindow() {
  AllWindows().erase(this);
  // Gone already with the document's window.
  if (!outer_) return;
  // Nothing the window does while it goes reaches the page any more.
  if (list_) list_->OnClick = nullptr;
  if (combo_) combo_->OnChange = nullptr;
  delete outer_.data();
}

int THtmlQtFormWindow::WidgetCount() {
  int count = 0;
  for (const THtmlQtFormWindow* w : AllWindows())
    if (w->HasWidget()) ++count;
  return count;
}

void THtmlQtFormWindow::WhilePageTabs(bool forward, const std::function<void()>& move) {
  const bool was = pageTabbing;
  const Qt::FocusReason reason = pageTabReason;
  pageTabbing = true;
  pageTabReason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  move();
  pageTabbing = was;
  pageTabReason = reason;
}

QWidget* THtmlQtFormWindow::Widget() {
  Build();
  return outer_;
}

QWidget* THtmlQtFormWindow::FocusWidget() {
  Build();
  return inner_;
}

void THtmlQtFormWindow::Build() {
  if (outer_ || Gone()) return;
  // Made off the window and put on it hidden: it shows where and when the
  // control was placed.
  switch (kind_) {
    case TFormWindowKind::Edit:
      edit_ = new TEdit(nullptr);
      outer_ = edit_;
      break;
    case TFormWindowKind::Button:
      button_ = new TButton(nullptr);
      outer_ = button_;
      break;
    case TFormWindowKind::CheckBox:
      check_ = new TFormCheckBox(nullptr);
      outer_ = check_;
      break;
    case TFormWindowKind::RadioButton: {
      auto* panel = new TPanel(nullptr);
      panel->SetBevelOuter(bvNone);
      panel->setAutoFillBackground(true);
      radio_ = new TFormRadioButton(panel);
      outer_ = panel;
      break;
    }
    case TFormWindowKind::ListBox:
      list_ = new TListBox(nullptr);
      outer_ = list_;
      break;
    case TFormWindowKind::ComboBox:
      // Its width comes from its items whether or not it has a widget
      // (SetClientSize), so the widget needs no size policy of its own.
      combo_ = new TComboBox(nullptr, csDropDownList);
      outer_ = combo_;
      break;
    case TFormWindowKind::Memo:
      memo_ = new TMemo(nullptr);
      outer_ = memo_;
      break;
  }
  inner_ = radio_ ? static_cast<QWidget*>(radio_.data()) : outer_.data();
  outer_->setParent(parent_);
  outer_->setFont(font_);
  inner_->setFont(font_);
  outer_->resize(kept_.Width, kept_.Height);
  if (radio_) radio_->setGeometry(0, 0, kept_.Width, kept_.Height);

  // What the control holds.
  if (edit_) {
    edit_->setMaxLength(kept_.MaxLength);
    if (kept_.Password) {
      auto* style = new PasswordStyle;
      style->setParent(edit_);
      edit_->setStyle(style);
      edit_->setEchoMode(QLineEdit::Password);
    }
    edit_->SetText(kept_.Text);
    edit_->setCursorPosition(kept_.Cursor);
  }
  if (button_) button_->SetCaption(kept_.Text);
  if (check_) check_->setChecked(kept_.Checked);
  if (radio_) radio_->setChecked(kept_.Checked);
  if (list_) {
    list_->SetMultiSelect(kept_.Multi);
    list_->SetItems(kept_.Items);
    const QSignalBlocker quiet(list_);
    const int row = kept_.ItemIndex >= 0 && kept_.ItemIndex < list_->count() ? kept_.ItemIndex : -1;
    if (kept_.Multi)
      list_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    else
      list_->setCurrentRow(row);
    for (std::size_t i = 0; i < kept_.Selected.size(); ++i)
      if (QListWidgetItem* item = list_->item(static_cast<int>(i)); item && item->isSelected() != kept_.Selected[i])
        item->setSelected(kept_.Selected[i]);
  }
  if (combo_) {
    combo_->SetItems(kept_.Items);
    combo_->SetItemIndex(kept_.ItemIndex);
  }
  if (memo_) {
    memo_->SetWordWrap(kept_.Wraps);
    if (kept_.VBarAlways) memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (kept_.HBarAlways) memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setPlainText(ToQ(kept_.Text));
    QTextCursor cursor = memo_->textCursor();
    cursor.setPosition(std::clamp(kept_.Cursor, 0, static_cast<int>(memo_->document()->characterCount()) - 1));
    memo_->setTextCursor(cursor);
  }
  if (kept_.HasColor) {
    QPalette palette = outer_->palette();
    palette.setColor(QPalette::Window, ToQColor(static_cast<TColor>(kept_.Color & 0xFFFFFF)));
    outer_->setPalette(palette);
  }

  // The user's doing reaches the page.
  if (button_)
    QObject::connect(button_, &QPushButton::clicked, this, [this] {
      if (OnClick) OnClick();
    });
  if (check_)
    QObject::connect(check_, &QCheckBox::clicked, this, [this] {
      if (OnClick) OnClick();
    });
  if (radio_)
    QObject::connect(radio_, &QRadioButton::clicked, this, [this] {
      // A click checks the button; only the form unchecks it.
      radio_->setChecked(true);
      if (OnClick) OnClick();
    });
  if (list_)
    list_->OnClick = [this] {
      if (OnClick) OnClick();
    };
  if (combo_)
    combo_->OnChange = [this] {
      if (OnClick) OnClick();
    };
  inner_->installEventFilter(this);
  if (memo_) memo_->viewport()->installEventFilter(this);

  outer_->move(placedX_, placedY_);
  if (placedVisible_) outer_->show();
  // Shown, its list scrolls where it was.
  if (list_) SetTopIndex(kept_.TopIndex);
  if (memo_) memo_->verticalScrollBar()->setValue(kept_.Scroll);
}

void THtmlQtFormWindow::Release() {
  if (!outer_) return;
  kept_.Width = outer_->width();
  kept_.Height = outer_->height();
  if (edit_) {
    kept_.Text = edit_->Text();
    kept_.Cursor = edit_->cursorPosition();
  }
  if (check_) kept_.Checked = check_->isChecked();
  if (radio_) kept_.Checked = radio_->isChecked();
  if (list_) {
    kept_.ItemIndex = list_->currentRow();
    kept_.TopIndex = TopIndex();
    kept_.Selected.assign(static_cast<std::size_t>(list_->count()), false);
    for (int i = 0; i < list_->count(); ++i) kept_.Selected[static_cast<std::size_t>(i)] = list_->item(i)->isSelected();
  }
  if (combo_) kept_.ItemIndex = combo_->currentIndex();
  if (memo_) {
    kept_.Text = memo_->Text();
    kept_.Cursor = memo_->textCursor().position();
    kept_.Scroll = memo_->verticalScrollBar()->value();
  }
  // Nothing of the widget reaches the page any more; it goes once the
  // event under way is over (it may be one of the widget's own).
  if (list_) list_->OnClick = nullptr;
  if (combo_) combo_->OnChange = nullptr;
  for (QObject* w : {static_cast<QObject*>(outer_.data()), static_cast<QObject*>(inner_.data())})
    if (w) w->disconnect(this);
  inner_->removeEventFilter(this);
  if (memo_) memo_->viewport()->removeEventFilter(this);
  QWidget* widget = outer_;
  outer_ = nullptr;
  inner_ = nullptr;
  edit_ = nullptr;
  button_ = nullptr;
  check_ = nullptr;
  radio_ = nullptr;
  list_ = nullptr;
  combo_ = nullptr;
  memo_ = nullptr;
  widget->hide();
  widget->deleteLater();
}

bool THtmlQtFormWindow::WidgetNeeded() const {
  if (Gone()) return false;
  if (outer_) {
    const QWidget* focus = outer_->window()->focusWidget();
    if (focus && (focus == outer_ || outer_->isAncestorOf(focus))) return true;
  }
  if (!placedVisible_) return false;
  return QRect(placedX_, placedY_, Width(), Height()).intersects(parent_->rect());
}

int THtmlQtFormWindow::FrameWidth(bool horizontal) const {
  if (kind_ != TFormWindowKind::Memo && kind_ != TFormWindowKind::ListBox) return 0;
  if (Gone()) return 0;
  int extra = 0;
  bool bar = false;
  if (auto* area = memo_   ? static_cast<QAbstractScrollArea*>(memo_.data())
                   : list_ ? static_cast<QAbstractScrollArea*>(list_.data())
                           : nullptr) {
    extra = 2 * area->frameWidth();
    bar = (horizontal ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy()) == Qt::ScrollBarAlwaysOn;
  } else {
    extra = 2 * ScrollAreaFrame(kind_);
    bar = horizontal ? kept_.VBarAlways : kept_.HBarAlways;
  }
  if (bar) extra += ScrollBarWidth();
  return extra;
}

int THtmlQtFormWindow::Width() const { return Gone() ? 0 : outer_ ? outer_->width() : kept_.Width; }
int THtmlQtFormWindow::Height() const { return Gone() ? 0 : outer_ ? outer_->height() : kept_.Height; }
int THtmlQtFormWindow::ClientWidth() const { return Width() - FrameWidth(true); }
int THtmlQtFormWindow::ClientHeight() const { return Height() - FrameWidth(false); }

void THtmlQtFormWindow::SetSize(int width, int height) {
  if (Gone()) return;
  width = std::max(0, width);
  height = std::max(0, height);
  if (!outer_) {
    kept_.Width = width;
    kept_.Height = height;
    return;
  }
  outer_->resize(width, height);
  if (radio_) radio_->resize(outer_->size());
}

void THtmlQtFormWindow::SetClientSize(int width, int height) {
  if (Gone()) return;
  int w = width < 0 ? Width() : width + FrameWidth(true);
  // A drop-down list is at least as wide as the style needs to show its
  // longest item in full beside the arrow.
  if (kind_ == TFormWindowKind::ComboBox && width >= 0)
    w = std::max(w, ComboHintWidth(font_.resolve(parent_->font()), kept_.Items));
  SetSize(w, height < 0 ? Height() : height + FrameWidth(false));
}

// The window is placed where it was last asked to be: asking again for the
// same place or state costs nothing, however many controls a page has.
void THtmlQtFormWindow::MoveTo(int x, int y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  SchedulePlacement();
}

void THtmlQtFormWindow::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  SchedulePlacement();
}

namespace {

std::vector<QPointer<THtmlQtFormWindow>>& PendingPlacements() {
  static std::vector<QPointer<THtmlQtFormWindow>> pending;
  return pending;
}
bool placementsPosted = false;

}  // namespace

void THtmlQtFormWindow::SchedulePlacement() {
  if (placementPending_) return;
  placementPending_ = true;
  // Painting places the controls; the window moves them once it is done.
  PendingPlacements().push_back(this);
  if (placementsPosted) return;
  placementsPosted = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] { ApplyPendingPlacements(); });
}

void THtmlQtFormWindow::ApplyPendingPlacements() {
  placementsPosted = false;
  const std::vector<QPointer<THtmlQtFormWindow>> windows = std::move(PendingPlacements());
  PendingPlacements().clear();
  for (const QPointer<THtmlQtFormWindow>& w : windows)
    if (w) w->ApplyPlacement();
}

void THtmlQtFormWindow::ApplyPlacement() {
  placementPending_ = false;
  placedX_ = x_;
  placedY_ = y_;
  placedVisible_ = visible_;
  // A control gets its widget as it comes into view and lets it go when
  // it leaves, unless the widget has the focus.
  if (!outer_) {
    if (WidgetNeeded()) Build();
    return;
  }
  if (!WidgetNeeded()) {
    Release();
    return;
  }
  if (outer_->pos() != QPoint(x_, y_)) outer_->move(x_, y_);
  if (outer_->isHidden() == visible_) outer_->setVisible(visible_);
}

bool THtmlQtFormWindow::Focused() const { return inner_ && inner_->hasFocus(); }

void THtmlQtFormWindow::SetFocus() {
  if (Gone()) return;
  // A control out of sight takes the focus out of sight; the page brings
  // it into view as it enters.
  if (!visible_) {
    x_ = -4000;
    visible_ = true;
  }
  placedX_ = x_;
  placedY_ = y_;
  placedVisible_ = visible_;
  Build();
  if (outer_->pos() != QPoint(x_, y_)) outer_->move(x_, y_);
  if (outer_->isHidden()) outer_->show();
  inner_->setFocus(pageTabbing ? pageTabReason : Qt::OtherFocusReason);
}

int THtmlQtFormWindow::ScrollBarWidth() const {
  return (outer_ ? outer_->style() : QApplication::style())->pixelMetric(QStyle::PM_ScrollBarExtent);
}

std::string THtmlQtFormWindow::Text() const {
  if (Gone()) return std::string();
  if (outer_) {
    if (edit_) return edit_->Text();
    if (button_) return button_->Caption();
    if (memo_) return ToCrLf(memo_->Text());
    if (combo_) return combo_->Text();
    return std::string();
  }
  switch (kind_) {
    case TFormWindowKind::Edit:
    case TFormWindowKind::Button: return kept_.Text;
    case TFormWindowKind::Memo: return ToCrLf(kept_.Text);
    case TFormWindowKind::ComboBox: return Item(kept_.ItemIndex);
    default: return std::string();
  }
}

void THtmlQtFormWindow::SetText(const std::string& text) {
  if (Gone()) return;
  if (outer_) {
    if (edit_) edit_->SetText(text);
    if (button_) button_->SetCaption(text);
    if (memo_) memo_->SetText(FromCrLf(text));
    return;
  }
  switch (kind_) {
    case TFormWindowKind::Edit:
      kept_.Text = text.substr(0, static_cast<std::size_t>(std::max(0, kept_.MaxLength)));
      kept_.Cursor = static_cast<int>(kept_.Text.size());
      break;
    case TFormWindowKind::Button: kept_.Text = text; break;
    case TFormWindowKind::Memo:
      kept_.Text = MemoText(FromCrLf(text));
      kept_.Cursor = 0;
      kept_.Scroll = 0;
      break;
    default: break;
  }
}

void THtmlQtFormWindow::SetMaxLength(int length) {
  if (Gone() || kind_ != TFormWindowKind::Edit) return;
  if (edit_) {
    edit_->setMaxLength(length);
    return;
  }
  // As an edit takes it: a length out of its range leaves the one it has.
  if (length < 0 || length > 32767) return;
  kept_.MaxLength = length;
  if (static_cast<int>(kept_.Text.size()) > length) kept_.Text.resize(static_cast<std::size_t>(length));
  kept_.Cursor = std::min(kept_.Cursor, length);
}

void THtmlQtFormWindow::SetPassword(bool password) {
  if (Gone() || kind_ != TFormWindowKind::Edit) return;
  kept_.Password = password;
  if (!edit_) return;
  if (password) {
    auto* style = new PasswordStyle;
    style->setParent(edit_);
    edit_->setStyle(style);
  }
  edit_->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

bool THtmlQtFormWindow::Checked() const {
  if (Gone()) return false;
  if (check_) return check_->isChecked();
  if (radio_) return radio_->isChecked();
  return !outer_ && (kind_ == TFormWindowKind::CheckBox || kind_ == TFormWindowKind::RadioButton) && kept_.Checked;
}

void THtmlQtFormWindow::SetChecked(bool checked) {
  if (Gone()) return;
  if (check_) {
    const QSignalBlocker quiet(check_);
    check_->setChecked(checked);
  }
  if (radio_) radio_->setChecked(checked);
  if (!outer_) kept_.Checked = checked;
}

namespace {

bool IsList(TFormWindowKind kind) { return kind == TFormWindowKind::ListBox || kind == TFormWindowKind::ComboBox; }

}  // namespace

void THtmlQtFormWindow::SetItems(const std::vector<std::string>& items) {
  if (Gone() || !IsList(kind_)) return;
  // The items stay here too: a widget made later shows them.
  kept_.Items = items;
  if (list_) list_->SetItems(items);
  if (combo_) combo_->SetItems(items);
  if (outer_) return;
  kept_.ItemIndex = -1;
  kept_.TopIndex = 0;
  kept_.Selected.assign(items.size(), false);
}

int THtmlQtFormWindow::Count() const {
  if (Gone()) return 0;
  if (outer_) return list_ ? list_->Count() : combo_ ? combo_->Count() : 0;
  return IsList(kind_) ? static_cast<int>(kept_.Items.size()) : 0;
}

std::string THtmlQtFormWindow::Item(int index) const {
  if (Gone()) return std::string();
  if (list_) return list_->Item(index);
  if (combo_) return index >= 0 && index < combo_->Count() ? combo_->Item(index) : std::string();
  if (outer_ || !IsList(kind_) || index < 0 || index >= static_cast<int>(kept_.Items.size())) return std::string();
  return kept_.Items[static_cast<std::size_t>(index)];
}

int THtmlQtFormWindow::ItemIndex() const {
  if (Gone()) return -1;
  if (outer_) return list_ ? list_->currentRow() : combo_ ? combo_->ItemIndex() : -1;
  return IsList(kind_) ? kept_.ItemIndex : -1;
}

void THtmlQtFormWindow::SetItemIndex(int index) {
  if (Gone()) return;
  if (list_) {
    const QSignalBlocker quiet(list_);
    const int row = index >= 0 && index < list_->count() ? index : -1;
    // In a multi-select list the current item is only the one with the
    // focus frame; the selection stays as it is.
    if (list_->selectionMode() == QAbstractItemView::ExtendedSelection)
      list_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    else
      list_->setCurrentRow(row);
  }
  if (combo_) combo_->SetItemIndex(index);
  if (outer_ || !IsList(kind_)) return;
  const int row = index >= 0 && index < static_cast<int>(kept_.Items.size()) ? index : -1;
  kept_.ItemIndex = row;
  // A single-select list selects its current item alone.
  if (kind_ == TFormWindowKind::ListBox && !kept_.Multi) {
    kept_.Selected.assign(kept_.Items.size(), false);
    if (row >= 0) kept_.Selected[static_cast<std::size_t>(row)] = true;
  }
}

void THtmlQtFormWindow::SetMultiSelect(bool multi) {
  if (Gone() || kind_ != TFormWindowKind::ListBox) return;
  kept_.Multi = multi;
  if (list_) list_->SetMultiSelect(multi);
}

bool THtmlQtFormWindow::Selected(int index) const {
  if (Gone()) return false;
  if (outer_) return list_ && list_->Selected(index);
  return kind_ == TFormWindowKind::ListBox && index >= 0 && index < static_cast<int>(kept_.Selected.size()) &&
         kept_.Selected[static_cast<std::size_t>(index)];
}

void THtmlQtFormWindow::SetSelected(int index, bool selected) {
  if (Gone() || kind_ != TFormWindowKind::ListBox) return;
  if (list_) {
    const QSignalBlocker quiet(list_);
    list_->SetSelected(index, selected);
    return;
  }
  if (outer_ || index < 0 || index >= static_cast<int>(kept_.Selected.size())) return;
  kept_.Selected[static_cast<std::size_t>(index)] = selected;
}

int THtmlQtFormWindow::TopIndex() const {
  if (Gone()) return 0;
  if (!outer_) return kind_ == TFormWindowKind::ListBox ? kept_.TopIndex : 0;
  if (!list_ || list_->count() == 0) return 0;
  const QModelIndex top = list_->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : list_->verticalScrollBar()->value();
}

void THtmlQtFormWindow::SetTopIndex(int index) {
  if (Gone() || kind_ != TFormWindowKind::ListBox) return;
  if (!list_) {
    if (!outer_) kept_.TopIndex = index <= 0 || index >= static_cast<int>(kept_.Items.size()) ? 0 : index;
    return;
  }
  if (index <= 0)
    list_->scrollToTop();
  else if (QListWidgetItem* item = list_->item(index))
    list_->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void THtmlQtFormWindow::SetWrap(int wrap) {
  if (Gone() || kind_ != TFormWindowKind::Memo) return;
  kept_.Wraps = wrap != 0;
  kept_.VBarAlways = true;
  kept_.HBarAlways = wrap == 0;
  if (!memo_) return;
  memo_->SetWordWrap(wrap != 0);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setHorizontalScrollBarPolicy(wrap == 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

std::vector<std::string> THtmlQtFormWindow::DisplayedLines() const {
  if (Gone() || kind_ != TFormWindowKind::Memo) return {};
  // The lines as the memo breaks them at its present width.
  if (memo_) {
    const qreal margin = memo_->document()->documentMargin();
    return BrokenLines(memo_->toPlainText(), memo_->font(), memo_->lineWrapMode() != QPlainTextEdit::NoWrap,
                       ClientWidth() - 2 * margin);
  }
  if (outer_) return {};
  const qreal margin = MemoModel()->document()->documentMargin();
  return BrokenLines(ToQ(kept_.Text), font_.resolve(parent_->font()), kept_.Wraps, ClientWidth() - 2 * margin);
}

void THtmlQtFormWindow::SetCaretToStart() {
  if (Gone() || kind_ != TFormWindowKind::Memo) return;
  if (!memo_) {
    kept_.Cursor = 0;
    kept_.Scroll = 0;
    return;
  }
  QTextCursor cursor = memo_->textCursor();
  cursor.movePosition(QTextCursor::Start);
  memo_->setTextCursor(cursor);
}

bool THtmlQtFormWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn: {
      if (watched != inner_) break;
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Tab from outside the page: the page decides which of its controls
      // comes first, not the order in which their widgets were made.
      if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !pageTabbing)
        if (auto* order = dynamic_cast<TFormFocusOrder*>(parent_.data())) {
          const QPointer<THtmlQtFormWindow> self(this);
          order->TabbedIn(reason == Qt::TabFocusReason);
          // The focus went on to another control: this one never had it.
          if (!self || !inner_ || !inner_->hasFocus()) return true;
        }
      if (OnEnter) OnEnter();
      break;
    }
    case QEvent::FocusOut:
      if (watched == inner_ && OnExit) OnExit();
      break;
    case QEvent::KeyPress: {
      if (watched != inner_) break;
      const auto* key = static_cast<QKeyEvent*>(event);
      if (OnKeyDown && OnKeyDown(KeyCode(*key))) return true;
      if (OnKeyPress) {
        const int code = KeyCode(*key);
        if (code == kKeyReturn) return OnKeyPress(static_cast<char>(kKeyReturn));
        const std::string typed = FromQ(key->text());
        if (typed.size() == 1 && OnKeyPress(typed[0])) return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      // Edits and memos report clicks on themselves; the others by signal.
      if ((edit_ && watched == edit_) || (memo_ && watched == memo_->viewport()))
        if (OnClick) OnClick();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qx::html

namespace qx::html {

void THtmlQtFormWindow::SetColor(TColorRef color) {
  if (Gone()) return;
  kept_.HasColor = true;
  kept_.Color = color;
  if (!outer_) return;
  QPalette palette = outer_->palette();
  const QColor c = ToQColor(static_cast<TColor>(color & 0xFFFFFF));
  if (palette.color(QPalette::Window) == c) return;
  palette.setColor(QPalette::Window, c);
  outer_->setPalette(palette);
  outer_->update();
}

}  // namespace qx::html
