#include "platform/ui/spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "platform/core/text.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"

namespace qx {

TSpinEdit::TSpinEdit(QWidget* parent) : TControlOf<QSpinBox>(parent) {
  setRange(0, 1000000);
  setKeyboardTracking(false);
  setAcceptDrops(false);
  lineEdit()->setAcceptDrops(false);
  QObject::connect(this, &QSpinBox::valueChanged, this, [this](int) {
    if (OnChange) OnChange();
  });
}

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

}  // namespace

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
  const unsigned runs = TForm::ModalRunsStarted();
  QSpinBox::keyPressEvent(e);
  // Return that entered a number about which the program asked or told
  // the user something (a box the user answered meanwhile) has done its
  // work: it goes no further (to a default button, or as a key of the
  // window the user answered the box in).
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && TForm::ModalRunsStarted() != runs) e->accept();
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
  const QValidator::State state = QSpinBox::validate(input, pos);
  // A number past the range may be typed; it is held at the range's end
  // as the user enters it (fixup).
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
  const std::string message =
      std::string(over ? "The largest value allowed here is " : "The smallest value allowed here is ") +
      IntToStr(held) + ".";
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
