#include "grid/edit_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

TGxEditButton::TGxEditButton(QWidget* parent) : QWidget(parent) {
  button_ = new QToolButton(this);
  button_->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::NoFocus);
  resize(20, 25);
  QObject::connect(button_, &QToolButton::clicked, this, [this] {
    if (OnClick) Guarded([&] { OnClick(); });
    if (FocusControl != nullptr && FocusControl->focusPolicy() != Qt::NoFocus && !FocusControl->hasFocus())
      FocusControl->setFocus(Qt::MouseFocusReason);
  });
}

void TGxEditButton::SetButtonCaption(const std::string& caption) { button_->setText(ToQ(caption)); }

void TGxEditButton::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  button_->setGeometry(0, 0, std::max(15, width()), height());
}

TGxEditBtn::TGxEditBtn(QWidget* parent) : QLineEdit(parent) {
  button_ = new TGxEditButton(this);
  button_->resize(15, 17);
  button_->FocusControl = this;
  button_->OnClick = [this] { ClickButton(); };
  setText("0");
  const int fh = fontMetrics().height();
  const int sys = QFontMetrics(QApplication::font()).height();
  setMinimumHeight(fh + std::min(fh, sys) / 4);
  Layout();
}

void TGxEditBtn::ClickButton() {
  if (OnClickBtn) OnClickBtn(*this);
}

void TGxEditBtn::SetRightAlign(bool on) {
  rightAlign_ = on;
  setAlignment(on ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void TGxEditBtn::SetUnitSpace(int s) {
  unitSpace_ = s;
  Layout();
  update();
}

void TGxEditBtn::Layout() {
  const int bw = button_->width();
  button_->setGeometry(width() - bw - 2, 2, bw, std::max(0, height() - 4));
  setTextMargins(0, 0, bw + unitSpace_ + 3, 0);
}

void TGxEditBtn::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  Layout();
}

void TGxEditBtn::keyPressEvent(QKeyEvent* e) {
  if ((e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) && (!EditorEnabled || isReadOnly())) return;
  QLineEdit::keyPressEvent(e);
  if (e->key() == Qt::Key_F4) ClickButton();
}

std::function<int(QWidget*, const std::vector<std::string>&, QPoint)> TGxUnitEditBtn::MenuRunner;

TGxUnitEditBtn::TGxUnitEditBtn(QWidget* parent) : TGxEditBtn(parent) {
  SetUnitSpace(20);
  SetRightAlign(true);
}

void TGxUnitEditBtn::SetUnitID(const std::string& id) {
  unitID_ = id;
  update();
}

void TGxUnitEditBtn::ClickButton() {
  const QPoint at = mapToGlobal(QPoint(width() - 15, height()));
  int chosen = 0;
  if (MenuRunner) {
    chosen = MenuRunner(this, Units, at);
  } else {
    QMenu menu(this);
    for (std::size_t i = 0; i < Units.size(); ++i) menu.addAction(ToQ(Units[i]))->setData(static_cast<int>(i) + 1);
    if (QAction* a = menu.exec(at)) chosen = a->data().toInt();
  }
  if (chosen >= 1 && chosen <= static_cast<int>(Units.size())) SetUnitID(Units[static_cast<std::size_t>(chosen) - 1]);
}

void TGxUnitEditBtn::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  QPainter p(this);
  const int bw = ButtonControl()->width();
  const QRect r(width() - bw - 3 - UnitSpace(), 2, UnitSpace(), height() - 2);
  p.setPen(palette().color(QPalette::Text));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, ToQ(unitID_));
}

}  // namespace qx::grid
