#include "html/qt/form_windows.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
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

THtmlQtFormWindow::THtmlQtFormWindow(QWidget* parent, TFormWindowKind kind, const TFontSpec& font) {
  TFont f;
  if (!font.Name.empty()) f.Name = font.Name;
  f.SetSize(font.Size);
  f.Style = font.Style;
  switch (kind) {
    case TFormWindowKind::Edit:
      edit_ = new TEdit(parent);
      outer_ = edit_;
      outer_->resize(120, 20);
      break;
    case TFormWindowKind::Button:
      button_ = new TButton(parent);
      outer_ = button_;
      QObject::connect(button_, &QPushButton::clicked, this, [this] {
        if (OnClick) OnClick();
      });
      break;
    case TFormWindowKind::CheckBox:
      check_ = new TFormCheckBox(parent);
      outer_ = check_;
      outer_->resize(13, 13);
      QObject::connect(check_, &QCheckBox::clicked, this, [this] {
        if (OnClick) OnClick();
      });
      break;
    case TFormWindowKind::RadioButton: {
      auto* panel = new TPanel(parent);
      panel->SetBevelOuter(bvNone);
      panel->resize(13, 14);
      panel->setAutoFillBackground(true);
      radio_ = new TFormRadioButton(panel);
      radio_->setGeometry(0, 0, 13, 14);
      radio_->show();  // shown with its panel
      outer_ = panel;
      QObject::connect(radio_, &QRadioButton::clicked, this, [this] {
        // A click checks the button; only the form unchecks it.
        radio_->setChecked(true);
        if (OnClick) OnClick();
      });
      break;
    }
    case TFormWindowKind::ListBox:
      list_ = new TListBox(parent);
      outer_ = list_;
      list_->OnClick = [this] {
        if (OnClick) OnClick();
      };
      break;
    case TFormWindowKind::ComboBox:
      combo_ = new TComboBox(parent, csDropDownList);
      // Its size hint follows the items (FitSize asks for it).
      combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      outer_ = combo_;
      combo_->OnChange = [this] {
        if (OnClick) OnClick();
      };
      break;
    case TFormWindowKind::Memo:
      memo_ = new TMemo(parent);
      outer_ = memo_;
      break;
  }
  inner_ = radio_ ? static_cast<QWidget*>(radio_.data()) : outer_.data();
  outer_->setFont(ToQFont(f));
  inner_->setFont(ToQFont(f));
  inner_->installEventFilter(this);
  if (memo_) memo_->viewport()->installEventFilter(this);
  outer_->hide();
  outer_->move(0, -400);
}

THtmlQtFormWindow::~THtmlQtFormWindow() {
  // Gone already with the document's window.
  if (!outer_) return;
  // Nothing the window does while it goes reaches the page any more.
  if (list_) list_->OnClick = nullptr;
  if (combo_) combo_->OnChange = nullptr;
  delete outer_.data();
}

int THtmlQtFormWindow::FrameWidth(bool horizontal) const {
  auto* area = memo_ ? static_cast<QAbstractScrollArea*>(memo_.data())
                     : list_ ? static_cast<QAbstractScrollArea*>(list_.data()) : nullptr;
  if (!area) return 0;
  int extra = 2 * area->frameWidth();
  const Qt::ScrollBarPolicy policy =
      horizontal ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy();
  if (policy == Qt::ScrollBarAlwaysOn) extra += ScrollBarWidth();
  return extra;
}

int THtmlQtFormWindow::Width() const { return outer_ ? outer_->width() : 0; }
int THtmlQtFormWindow::Height() const { return outer_ ? outer_->height() : 0; }
int THtmlQtFormWindow::ClientWidth() const { return Width() - FrameWidth(true); }
int THtmlQtFormWindow::ClientHeight() const { return Height() - FrameWidth(false); }

void THtmlQtFormWindow::SetSize(int width, int height) {
  if (!outer_) return;
  outer_->resize(std::max(0, width), std::max(0, height));
  if (radio_) radio_->resize(outer_->size());
}

void THtmlQtFormWindow::SetClientSize(int width, int height) {
  int w = width < 0 ? Width() : width + FrameWidth(true);
  // A drop-down list is at least as wide as the style needs to show its
  // longest item in full beside the arrow.
  if (combo_ && width >= 0) w = std::max(w, combo_->sizeHint().width());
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
  if (!outer_) return;
  if (outer_->pos() != QPoint(x_, y_)) outer_->move(x_, y_);
  if (outer_->isHidden() == visible_) outer_->setVisible(visible_);
}

bool THtmlQtFormWindow::Focused() const { return inner_ && inner_->hasFocus(); }

void THtmlQtFormWindow::SetFocus() {
  if (inner_) inner_->setFocus(Qt::OtherFocusReason);
}

int THtmlQtFormWindow::ScrollBarWidth() const {
  return (outer_ ? outer_->style() : QApplication::style())->pixelMetric(QStyle::PM_ScrollBarExtent);
}

std::string THtmlQtFormWindow::Text() const {
  if (edit_) return edit_->Text();
  if (button_) return button_->Caption();
  if (memo_) return ToCrLf(memo_->Text());
  if (combo_) return combo_->Text();
  return std::string();
}

void THtmlQtFormWindow::SetText(const std::string& text) {
  if (edit_) edit_->SetText(text);
  if (button_) button_->SetCaption(text);
  if (memo_) memo_->SetText(FromCrLf(text));
}

void THtmlQtFormWindow::SetMaxLength(int length) {
  if (edit_) edit_->setMaxLength(length);
}

void THtmlQtFormWindow::SetPassword(bool password) {
  if (!edit_) return;
  if (password) {
    auto* style = new PasswordStyle;
    style->setParent(edit_);
    edit_->setStyle(style);
  }
  edit_->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

bool THtmlQtFormWindow::Checked() const {
  if (check_) return check_->isChecked();
  if (radio_) return radio_->isChecked();
  return false;
}

void THtmlQtFormWindow::SetChecked(bool checked) {
  if (check_) {
    const QSignalBlocker quiet(check_);
    check_->setChecked(checked);
  }
  if (radio_) radio_->setChecked(checked);
}

void THtmlQtFormWindow::SetItems(const std::vector<std::string>& items) {
  if (list_) list_->SetItems(items);
  if (combo_) combo_->SetItems(items);
}

int THtmlQtFormWindow::Count() const { return list_ ? list_->Count() : combo_ ? combo_->Count() : 0; }

std::string THtmlQtFormWindow::Item(int index) const {
  if (list_) return list_->Item(index);
  if (combo_ && index >= 0 && index < combo_->Count()) return combo_->Item(index);
  return std::string();
}

int THtmlQtFormWindow::ItemIndex() const { return list_ ? list_->currentRow() : combo_ ? combo_->ItemIndex() : -1; }

void THtmlQtFormWindow::SetItemIndex(int index) {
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
}

void THtmlQtFormWindow::SetMultiSelect(bool multi) {
  if (list_) list_->SetMultiSelect(multi);
}

bool THtmlQtFormWindow::Selected(int index) const { return list_ && list_->Selected(index); }

void THtmlQtFormWindow::SetSelected(int index, bool selected) {
  if (!list_) return;
  const QSignalBlocker quiet(list_);
  list_->SetSelected(index, selected);
}

int THtmlQtFormWindow::TopIndex() const {
  if (!list_ || list_->count() == 0) return 0;
  const QModelIndex top = list_->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : list_->verticalScrollBar()->value();
}

void THtmlQtFormWindow::SetTopIndex(int index) {
  if (!list_) return;
  if (index <= 0)
    list_->scrollToTop();
  else if (QListWidgetItem* item = list_->item(index))
    list_->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void THtmlQtFormWindow::SetWrap(int wrap) {
  if (!memo_) return;
  memo_->SetWordWrap(wrap != 0);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setHorizontalScrollBarPolicy(wrap == 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

std::vector<std::string> THtmlQtFormWindow::DisplayedLines() const {
  std::vector<std::string> lines;
  if (!memo_) return lines;
  // The lines as the memo breaks them at its present width.
  const bool wraps = memo_->lineWrapMode() != QPlainTextEdit::NoWrap;
  const qreal margin = memo_->document()->documentMargin();
  const qreal width = ClientWidth() - 2 * margin;
  for (QTextBlock block = memo_->document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (!wraps || text.isEmpty()) {
      lines.push_back(FromQ(text));
      continue;
    }
    QTextLayout layout(text, memo_->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max<qreal>(1, width));
      lines.push_back(FromQ(text.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
  }
  return lines;
}

void THtmlQtFormWindow::SetCaretToStart() {
  if (!memo_) return;
  QTextCursor cursor = memo_->textCursor();
  cursor.movePosition(QTextCursor::Start);
  memo_->setTextCursor(cursor);
}

bool THtmlQtFormWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      if (watched == inner_ && OnEnter) OnEnter();
      break;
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
  if (!outer_) return;
  QPalette palette = outer_->palette();
  const QColor c = ToQColor(static_cast<TColor>(color & 0xFFFFFF));
  if (palette.color(QPalette::Window) == c) return;
  palette.setColor(QPalette::Window, c);
  outer_->setPalette(palette);
  outer_->update();
}

}  // namespace qx::html
