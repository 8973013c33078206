/*
 * Puts a push button inside the right end of a line edit and carries its click to a handler or to
 * a menu of units. The inner tool button runs OnClick, which the edit binds to the virtual
 * ClickButton; F4 goes there directly. Layout reserves the room for button and unit as a text
 * margin, and the unit edit paints there by the same arithmetic, so the two must change together.
 * Keys, context menu and middle button each check separately whether paste and cut are allowed.
 */
#include "grid/edit_button.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <memory>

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
    // The handler runs first; the edit then takes the focus if it accepts focus and does not have
    // it.
    if (FocusControl != nullptr && FocusControl->focusPolicy() != Qt::NoFocus && !FocusControl->hasFocus())
      FocusControl->setFocus(Qt::MouseFocusReason);
  });
}

void TGxEditButton::SetButtonCaption(const std::string& caption) {
  button_->setText(ToQ(caption));
  ShowFace();
}

void TGxEditButton::SetGlyph(const QImage& g) {
  glyph_ = g;
  ShowFace();
}

void TGxEditButton::SetNumGlyphs(int n) {
  // At least 1, because ShowFace divides the picture's width by it.
  numGlyphs_ = std::max(1, n);
  ShowFace();
}

void TGxEditButton::ShowFace() {
  if (glyph_.isNull()) {
    button_->setIcon(QIcon());
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return;
  }
  // Cuts out the first picture: a width of 64 with 4 glyphs gives 16. glyph_ stays whole, so a
  // later change of the count can cut it anew; ARGB32 gives the pixel layout and alpha the loop
  // needs.
  QImage g = glyph_.copy(0, 0, glyph_.width() / numGlyphs_, glyph_.height()).convertToFormat(QImage::Format_ARGB32);
  const QRgb transparent = g.pixel(0, g.height() - 1);
  for (int y = 0; y < g.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
    for (int x = 0; x < g.width(); ++x)
      if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
  }
  button_->setIconSize(g.size());
  button_->setIcon(QIcon(QPixmap::fromImage(g)));
  button_->setToolButtonStyle(button_->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

bool PasteAndCutAllowed(bool editorEnabled, const QLineEdit& edit) { return editorEnabled && !edit.isReadOnly(); }

void DisablePasteAndCut(QMenu& menu) {
  // The entries are known by their name where the edit gives one, else by
  // their (translated) text without the shortcut.
  const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
  const QString cut = QCoreApplication::translate("QLineEdit", "Cu&t");
  for (QAction* a : menu.actions()) {
    const QString name = a->objectName(), entry = a->text().section(QLatin1Char('\t'), 0, 0);
    if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut") || entry == paste || entry == cut)
      a->setEnabled(false);
  }
}

void TGxEditButton::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  button_->setGeometry(0, 0, std::max(15, width()), height());
}

TGxEditBtn::TGxEditBtn(QWidget* parent) : QLineEdit(parent) {
  button_ = new TGxEditButton(this);
  button_->resize(15, 17);
  button_->FocusControl = this;
  // Goes through the virtual method, so a derived edit's override answers the button.
  button_->OnClick = [this] { ClickButton(); };
  setText("0");
  const int fh = fontMetrics().height();
  const int sys = QFontMetrics(QApplication::font()).height();
  // Adds a quarter of the smaller font height: 16 here and 20 for the application give 16 + 4 =
  // 20.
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
  // With width 100, button 15 and unit space 20, the button starts at 83, leaving 2 pixels at the
  // right, and the text margin is 38.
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

bool EntersFromAnotherControl(const QFocusEvent& e) {
  // A menu or the list of a combo closing, or the window becoming active
  // again, gives the focus back: that is no entering.
  return e.reason() != Qt::PopupFocusReason && e.reason() != Qt::ActiveWindowFocusReason &&
         QGuiApplication::mouseButtons() == Qt::NoButton;
}

void TGxEditBtn::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (AutoSelect && EntersFromAnotherControl(*e)) selectAll();
}

void TGxEditBtn::contextMenuEvent(QContextMenuEvent* e) {
  // Qt hands this menu to the caller, so it is owned here and freed on return.
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  if (!PasteAndCutAllowed(EditorEnabled, *this)) DisablePasteAndCut(*menu);
  menu->exec(e->globalPos());
}

void TGxEditBtn::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton && !PasteAndCutAllowed(EditorEnabled, *this)) return;
  QLineEdit::mousePressEvent(e);
}

void TGxEditBtn::mouseReleaseEvent(QMouseEvent* e) {
  // QLineEdit pastes the selection when the middle button is released, so stopping the press alone
  // would not be enough.
  if (e->button() == Qt::MiddleButton && !PasteAndCutAllowed(EditorEnabled, *this)) return;
  QLineEdit::mouseReleaseEvent(e);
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
    // Each entry carries its index plus 1, which leaves 0 for a menu closed without a choice.
    for (std::size_t i = 0; i < Units.size(); ++i) menu.addAction(ToQ(Units[i]))->setData(static_cast<int>(i) + 1);
    if (QAction* a = menu.exec(at)) chosen = a->data().toInt();
  }
  // Picking the second of three units gives 2 and sets Units[1]; 0 or a number past the list
  // leaves the unit unchanged.
  if (chosen >= 1 && chosen <= static_cast<int>(Units.size())) SetUnitID(Units[static_cast<std::size_t>(chosen) - 1]);
}

void TGxUnitEditBtn::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  QPainter p(this);
  const int bw = ButtonControl()->width();
  // With width 100, button 15 and unit space 20 this starts at 62, where the text margin of 38
  // begins.
  const QRect r(width() - bw - 3 - UnitSpace(), 2, UnitSpace(), height() - 2);
  p.setPen(palette().color(QPalette::Text));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, ToQ(unitID_));
}

}  // namespace qx::grid
