#include "platform/ui/spin_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "platform/core/text.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/window_rules.h"

namespace qx {

namespace {

// The whole number a spin edit's text holds (its prefix and suffix aside).
bool SpinNumber(const QSpinBox& spin, const QString& input, long long& n) {
  QString t = input;
  if (!spin.prefix().isEmpty() && t.startsWith(spin.prefix())) t.remove(0, spin.prefix().size());
  if (!spin.suffix().isEmpty() && t.endsWith(spin.suffix())) t.chop(spin.suffix().size());
  bool ok = false;
  n = t.trimmed().toLongLong(&ok);
  return ok;
}

std::string HeldMessage(bool over, int held) {
  return std::string(over ? "The largest value allowed here is " : "The smallest value allowed here is ") +
         IntToStr(held) + ".";
}

// The spin edit whose typed entry waits for the user to enter it (one at a
// time: a click or key elsewhere judges it first).
QPointer<TSpinEdit>& WaitingSpin() {
  static QPointer<TSpinEdit> spin;
  return spin;
}

bool ModifierOnly(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_CapsLock ||
         key == Qt::Key_NumLock;
}

// A key in the field that enters what it holds or does something else
// with it than typing (a short cut, a menu, the help): the entry is judged
// before it.
bool EnteringKey(const QKeyEvent& k) {
  const int key = k.key();
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Menu: return true;
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return true;
  const Qt::KeyboardModifiers mods = k.modifiers();
  if (mods & (Qt::AltModifier | Qt::MetaModifier)) return true;
  if (mods & Qt::ControlModifier) {
    // The field's own editing keys.
    switch (key) {
      case Qt::Key_A:
      case Qt::Key_C:
      case Qt::Key_V:
      case Qt::Key_X:
      case Qt::Key_Z:
      case Qt::Key_Y:
      case Qt::Key_Insert:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Backspace:
      case Qt::Key_Delete: return false;
      default: return true;
    }
  }
  return false;
}

// While a spin edit's entry waits: a click or a key anywhere else in the
// program (a command that may read the value: a button that takes no
// focus, another window's menu), and a key in the field that enters it,
// first judges the entry; when the program said something of it, that
// click or key goes no further.  Installed last, it sees the input before
// the program's other watches.
class TWaitingEntryWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    const bool press = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick;
    const bool key = t == QEvent::KeyPress || t == QEvent::ShortcutOverride;
    if (!press && !key) return false;
    auto* k = key ? static_cast<QKeyEvent*>(event) : nullptr;
    if (t == QEvent::KeyPress && swallowKey_ != 0) {
      // The press of a key whose short cut step judged the entry.
      const bool same = k->key() == swallowKey_;
      swallowKey_ = 0;
      if (same) return true;
    }
    TSpinEdit* spin = WaitingSpin();
    auto* w = qobject_cast<QWidget*>(watched);
    if (!spin || !w || !spin->isVisible() || !spin->Waiting()) return false;
    if (t != QEvent::ShortcutOverride && !event->spontaneous()) return false;
    if (k && ModifierOnly(k->key())) return false;
    if (w == spin || spin->isAncestorOf(w)) {
      if (press && w != spin) return false;  // a click in its text
      if (k && !EnteringKey(*k)) return false;
    }
    if (!spin->Enter()) return false;
    if (t == QEvent::ShortcutOverride) {
      event->accept();
      swallowKey_ = k->key();
    }
    return true;
  }

 private:
  int swallowKey_ = 0;
};

QObject* WaitingEntryWatch() {
  static QPointer<QObject> watch;
  if (!watch && qApp) watch = new TWaitingEntryWatch(qApp);
  return watch;
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : TControlOf<QSpinBox>(parent) {
  setRange(0, 1000000);
  setKeyboardTracking(false);
  setAcceptDrops(false);
  lineEdit()->setAcceptDrops(false);
  QObject::connect(this, &QSpinBox::valueChanged, this, [this](int) {
    if (OnChange) OnChange();
  });
  QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Typed(); });
}

TSpinEdit::~TSpinEdit() {
  if (WaitingSpin() == this) WaitingSpin() = nullptr;
}

QString TSpinEdit::ShownValue() const { return prefix() + textFromValue(value()) + suffix(); }

bool TSpinEdit::Waiting() const {
  const QString text = lineEdit()->text();
  return text != ShownValue() && !(refusedSaid_ && text == refused_);
}

void TSpinEdit::Typed() {
  refusedSaid_ = false;
  long long n = 0;
  if (SpinNumber(*this, lineEdit()->text(), n) && n >= minimum() && n <= maximum() &&
      (!TakesAsTyped || TakesAsTyped(static_cast<int>(n))))
    setValue(static_cast<int>(n));
  WatchWhileWaiting();
}

void TSpinEdit::WatchWhileWaiting() {
  QObject* watch = WaitingEntryWatch();
  if (!watch) return;
  if (Waiting() && isVisible()) {
    WaitingSpin() = this;
    // (Installed again, it goes first.)
    qApp->installEventFilter(watch);
  } else if (WaitingSpin() == this) {
    // (The watch stays: the press of a key whose short cut step judged
    // the entry is still to come.)
    WaitingSpin() = nullptr;
  }
}

bool TSpinEdit::Enter() {
  if (entering_ || !Waiting()) return false;
  QPointer<TSpinEdit> self(this);
  entering_ = true;
  const unsigned said = MessagesShown(), runs = TForm::ModalRunsStarted();
  const QString typed = lineEdit()->text();
  // The field's window, taken away as another window came up (a page made
  // active puts the tool box away), comes back first: the message is said
  // while the field shows what was typed.
  if (QWidget* w = window(); !w->isVisible() && TWindowRules::TakenAway(*w)) TWindowRules::ActivateOwnerAgain(w);
  long long n = 0;
  if (!SpinNumber(*this, typed, n)) {
    // Said once; the field keeps what was typed, and shows its value again
    // when the user leaves it.
    refused_ = typed;
    refusedSaid_ = true;
    ShowMessage("Please enter a whole number.");
  } else if (n < minimum() || n > maximum()) {
    // Said while the field shows the number typed; then held.
    const bool over = n > maximum();
    const int held = over ? maximum() : minimum();
    ShowMessage(HeldMessage(over, held));
    if (self) setValue(held);
  } else {
    setValue(static_cast<int>(n));
  }
  if (!self) return true;
  entering_ = false;
  WatchWhileWaiting();
  if (MessagesShown() == said && TForm::ModalRunsStarted() == runs) return false;
  // The user is back in the field, in its window, whichever window the
  // message belonged to and wherever the window system would hand the keys.
  TWindowRules::ActivateOwnerAgain(window());
  setFocus(Qt::OtherFocusReason);
  // (Also once the key or click that judged it is through: a Tab's focus
  // step may have moved them meanwhile.)
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self || !self->isVisible()) return;
        self->setFocus(Qt::OtherFocusReason);
        self->selectAll();
      },
      Qt::QueuedConnection);
  return true;
}

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
  const unsigned runs = TForm::ModalRunsStarted();
  const unsigned said = MessagesShown();
  QSpinBox::keyPressEvent(e);
  // Return that entered a number about which the program asked or told
  // the user something (a box the user answered meanwhile) has done its
  // work: it goes no further (to a default button, or as a key of the
  // window the user answered the box in).
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
      (TForm::ModalRunsStarted() != runs || MessagesShown() != said))
    e->accept();
}

void TSpinEdit::focusInEvent(QFocusEvent* e) {
  // Back from a message or another window with what the user typed: it
  // stays as typed.
  if (lineEdit()->text() != ShownValue()) {
    static_cast<QObject*>(lineEdit())->event(e);
    QWidget::focusInEvent(e);
    return;
  }
  QSpinBox::focusInEvent(e);
}

void TSpinEdit::focusOutEvent(QFocusEvent* e) {
  const Qt::FocusReason reason = e->reason();
  // The field's window losing the keys (to a message, a menu, another
  // window) is no leaving of the field: what was typed stays as typed.
  const bool windowOnly = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
  if (lineEdit()->text() != ShownValue() && (entering_ || Waiting() || windowOnly)) {
    static_cast<QObject*>(lineEdit())->event(e);
    QWidget::focusOutEvent(e);
    // Left by the program's own doing: judged once the move is through.
    if (!entering_ && !windowOnly && Waiting()) {
      EnterLater();
    }
    return;
  }
  QSpinBox::focusOutEvent(e);
}

void TSpinEdit::EnterLater() {
  QPointer<TSpinEdit> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->Enter();
      },
      Qt::QueuedConnection);
}

void TSpinEdit::hideEvent(QHideEvent* e) {
  // An entry that waits as its window is taken away by another window's
  // activation (a click in a page, which the window manager makes active
  // before the click reaches the program) is judged once that step is
  // through, as the user entering it: not within the step, where the spin
  // box's own reading of it would say its message and leave the keys with
  // the window coming up and the field's window away.
  if (Waiting() && !entering_ && TWindowRules::TakenAway(*window())) {
    QWidget::hideEvent(e);
    EnterLater();
  } else {
    QSpinBox::hideEvent(e);
  }
  WatchWhileWaiting();
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
  const QValidator::State state = QSpinBox::validate(input, pos);
  // A number past the range may be typed; it is held at the range's end
  // as the user enters it.
  long long n = 0;
  if (state == QValidator::Invalid && SpinNumber(*this, input, n)) return QValidator::Intermediate;
  return state;
}

void TSpinEdit::fixup(QString& input) const {
  long long n = 0;
  if (!SpinNumber(*this, input, n) || (n >= minimum() && n <= maximum())) {
    QSpinBox::fixup(input);
    return;
  }
  const bool over = n > maximum();
  const int held = over ? maximum() : minimum();
  input = textFromValue(held);
  if (!prefix().isEmpty()) input.prepend(prefix());
  if (!suffix().isEmpty()) input.append(suffix());
  // Said once the spin edit has taken the number, outside its key or
  // focus step (once, however many steps of the entry hold it).
  if (heldSaid_) return;
  heldSaid_ = true;
  const std::string message = HeldMessage(over, held);
  auto* self = const_cast<TSpinEdit*>(this);
  QTimer::singleShot(0, self, [self, message] {
    self->heldSaid_ = false;
    ShowMessage(message);
  });
}

TUpDown::TUpDown(QWidget* parent) : TControlOf<QWidget>(parent) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  up_->setAutoRepeat(true);
  down_->setAutoRepeat(true);
  QObject::connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  QObject::connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetRange(int min, int max) {
  min_ = min;
  max_ = max < min ? min : max;
  SetPosition(position_);
}

void TUpDown::SetPosition(int p) { position_ = p < min_ ? min_ : (p > max_ ? max_ : p); }

void TUpDown::Step(int delta) {
  const int before = position_;
  SetPosition(position_ + delta);
  if (position_ != before && associate_) associate_->SetText(IntToStr(position_));
}

void TUpDown::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int h = height() / 2;
  up_->setGeometry(0, 0, width(), h);
  down_->setGeometry(0, h, width(), height() - h);
}

}  // namespace qx
