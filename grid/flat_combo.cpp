#include "grid/flat_combo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "grid/edit_button.h"

namespace qx::grid {

namespace {
const QColor kButtonFace(0xF0, 0xF0, 0xF0);
const QColor kShadow(0x80, 0x80, 0x80);
}  // namespace

TGXComboBox::TGXComboBox(QWidget* parent) : QComboBox(parent) {
  buttonWidth_ = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
  buttonWidth_ = std::clamp(buttonWidth_, 14, 32);
  setEditable(true);
  NoOwnCompletion();
  setMaxVisibleItems(8);
}

void TGXComboBox::NoOwnCompletion() {
  // The edit field completes nothing by itself: what is typed stays as it
  // is typed (the grid's combo completes from its items only when asked to).
  if (lineEdit() != nullptr) setCompleter(nullptr);
}

void TGXComboBox::SetStyle(TComboBoxStyle s) {
  style_ = s;
  const bool editable = s == csDropDown || s == csSimple;
  // Leaving the edit style deletes the edit field later; it stands in for
  // the combo's focus, and must not take the focus the combo has by then
  // with it when it goes.
  if (QLineEdit* old = lineEdit(); old != nullptr && !editable) old->setFocusProxy(nullptr);
  setEditable(editable);
  NoOwnCompletion();
  PlaceEditor();
  update();
}

void TGXComboBox::PlaceEditor() {
  // Without a button, the edit takes the whole width inside the frame.
  if (style_ == csSimple && lineEdit() != nullptr) lineEdit()->setGeometry(rect().adjusted(3, 3, -3, -3));
}

void TGXComboBox::resizeEvent(QResizeEvent* e) {
  QComboBox::resizeEvent(e);
  PlaceEditor();
}

void TGXComboBox::SetFlat(bool on) {
  if (on == flat_) return;
  flat_ = on;
  update();
}

void TGXComboBox::SetEtched(bool on) {
  if (on == etched_) return;
  etched_ = on;
  update();
}

void TGXComboBox::SetButtonWidth(int w) {
  if (w < 14 || w > 32) return;
  buttonWidth_ = w;
  update();
}

void TGXComboBox::SetDropWidth(int w) {
  dropWidth_ = w;
  if (w > 0) view()->setMinimumWidth(w);
}

void TGXComboBox::enterEvent(QEnterEvent* e) {
  QComboBox::enterEvent(e);
  if (!isEnabled() || mouseInside_) return;
  mouseInside_ = true;
  if (AutoFocus) setFocus(Qt::MouseFocusReason);
  update();
}

void TGXComboBox::leaveEvent(QEvent* e) {
  QComboBox::leaveEvent(e);
  if (!isEnabled() || !mouseInside_) return;
  mouseInside_ = false;
  update();
}

void TGXComboBox::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  // The edit field's whole text is selected on entering, as in every combo
  // with an edit, so that a typed key replaces it.
  if (QLineEdit* edit = lineEdit(); edit != nullptr && EntersFromAnotherControl(*e)) edit->selectAll();
  update();
}

void TGXComboBox::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  update();
}

void TGXComboBox::changeEvent(QEvent* e) {
  QComboBox::changeEvent(e);
  if (e->type() != QEvent::EnabledChange || !flat_) return;
  if (!isEnabled()) {
    // A disabled flat combo takes its parent's colour.
    savedPalette_ = palette();
    paletteSaved_ = true;
    QPalette p = palette();
    const QColor parentColor = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : kButtonFace;
    p.setColor(QPalette::Base, parentColor);
    p.setColor(QPalette::Window, parentColor);
    setPalette(p);
  } else if (paletteSaved_) {
    setPalette(savedPalette_);
    paletteSaved_ = false;
  }
}

void TGXComboBox::showPopup() {
  if (style_ == csSimple) return;  // there is no list to drop
  dropped_ = true;
  QComboBox::showPopup();
  update(QRect(width() - buttonWidth_, 0, buttonWidth_, height()));
}

void TGXComboBox::hidePopup() {
  QComboBox::hidePopup();
  dropped_ = false;
  update(QRect(width() - buttonWidth_, 0, buttonWidth_, height()));
}

void TGXComboBox::paintEvent(QPaintEvent* e) {
  if (!flat_) {
    QComboBox::paintEvent(e);
    return;
  }
  QPainter p(this);
  QRect r = rect();
  const QColor own = palette().color(QPalette::Base);
  const QColor parentColor = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : kButtonFace;
  p.fillRect(r, own);
  // The text of the current item (the editor paints itself when editable).
  if (!isEditable()) {
    p.setPen(palette().color(QPalette::Text));
    p.drawText(r.adjusted(4, 0, -buttonWidth_ - 2, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
  }
  // Borders: the focus-border look sinks the outer edge, else two frames in
  // the parent's colour; then a frame in the control's own colour.
  const bool focusLook = FocusBorder && Hot();
  const QColor outer = focusLook ? kButtonFace : parentColor;
  if (focusLook) {
    p.setPen(kShadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  } else {
    p.setPen(outer);
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
  r.adjust(1, 1, -1, -1);
  p.setPen(outer);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  r.adjust(1, 1, -1, -1);
  p.setPen(own);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (style_ == csSimple) return;
  // The button: raised (or etched) while hot, flat while the list is down,
  // otherwise a plain face.
  const QRect b(width() - buttonWidth_ - 2 + 2, 2, buttonWidth_ - 2, height() - 4);
  p.fillRect(b.adjusted(0, 0, -1, -1), kButtonFace);
  if (Hot() && isEnabled()) {
    const QColor light = Qt::white, dark = kShadow;
    if (etched_) {
      p.setPen(dark);
      p.drawRect(b.adjusted(0, 0, -2, -2));
      p.setPen(light);
      p.drawRect(b.adjusted(1, 1, -1, -1));
    } else if (!dropped_) {
      p.setPen(light);
      p.drawLine(b.topLeft(), b.topRight());
      p.drawLine(b.topLeft(), b.bottomLeft());
      p.setPen(dark);
      p.drawLine(b.bottomLeft(), b.bottomRight());
      p.drawLine(b.topRight(), b.bottomRight());
    } else {
      p.setPen(dark);
      p.drawRect(b.adjusted(0, 0, -1, -1));
    }
  }
  // The arrow.
  p.setPen(isEnabled() ? Qt::black : kShadow);
  const int cx = b.center().x(), cy = b.center().y() - 1;
  for (int i = 0; i < 4; ++i) p.drawLine(cx - 3 + i, cy - 1 + i, cx + 3 - i, cy - 1 + i);
}

}  // namespace qx::grid
