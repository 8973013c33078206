#include "platform/ui/spin_edit.h"

#include <QToolButton>

#include "platform/core/text.h"

namespace qx {

TSpinEdit::TSpinEdit(QWidget* parent) : TControlOf<QSpinBox>(parent) {
  setRange(0, 1000000);
  QObject::connect(this, &QSpinBox::valueChanged, this, [this](int) {
    if (OnChange) OnChange();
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
