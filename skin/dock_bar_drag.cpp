// The dock bar dragged to a new place: a press marks the docking zones at
// the home parent's edges, moving draws the outline of where the bar would
// go, the release docks it at an edge or floats it; a double click swaps
// between floating and the last docked side.
#include <QMouseEvent>

#include "platform/ui/x11_window_state.h"
#include "skin/dock_bar.h"

namespace qx {

namespace {

constexpr int kZoneDepth = 35;
constexpr int kZoneStart = 25;
constexpr int kDoubleClickBox = 4;
constexpr int kPointerMargin = 10;

}  // namespace

// ---- the drag ----------------------------------------------------------------

void ToxDockBar::DragPress(QPoint screen) {
  if (options_ & opLock) return;
  if (dock_ != dkFloat && floatRect_.width() + floatRect_.height() < 30 && (options_ & opAutoSize))
    floatRect_.setSize(NaturalSize(true) + FloatFrame());
  // The zones lie along the home parent's window: a bar placed in a form's
  // client area measures them from the form window, caption and menu bar
  // included.
  QWidget* zoneWindow = homeParent_;
  if (auto* form = homeParent_ ? dynamic_cast<TForm*>(homeParent_->window()) : nullptr;
      form != nullptr && form->Client() == homeParent_)
    zoneWindow = form;
  QRect r = ScreenRectOf(zoneWindow);
  r.setTop(r.top() + kZoneStart);
  auto zone = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr - 1, b - 1)); };
  const int L = r.left(), T = r.top(), R = r.right() + 1, B = r.bottom() + 1;
  drag_ = {};
  if (options_ & opAllowTopBtmDock) {
    drag_.top = zone(L, T, R, T + kZoneDepth);
    drag_.bottom = zone(L, B - kZoneDepth, R, B);
  }
  if (options_ & opAllowSideDock) {
    drag_.left = zone(L, T, L + kZoneDepth, B);
    drag_.right = zone(R - kZoneDepth, T, R, B);
  }
  drag_.outline = dock_ == dkFloat && floatWindow_ ? ScreenRectOf(floatWindow_) : ScreenRectOf(this);
  drag_.noDrag = QRect(screen.x() - kDoubleClickBox / 2, screen.y() - kDoubleClickBox / 2, kDoubleClickBox, kDoubleClickBox);
  // (The outline shows the size the float window will take.)
  drag_.floatSize = FloatShapeNear(floatRect_.size());
  drag_.fallback = QSize(drag_.top.width(), dockHeight_);
  drag_.last = screen;
  drag_.dragging = true;
  drag_.moved = false;
  drag_.thick = dock_ == dkFloat;
  DrawOutline();
}

void ToxDockBar::DrawOutline() { outline_.Show(drag_.outline, drag_.thick); }

void ToxDockBar::DragMove(QPoint p) {
  if (!drag_.dragging) return;
  if (!drag_.moved && drag_.noDrag.contains(p)) return;
  drag_.moved = true;
  QSize size;
  const QRect home = ScreenRectOf(homeParent_);
  if (drag_.top.contains(p) || drag_.bottom.contains(p)) {
    setCursor(Qt::DragMoveCursor);
    size = (options_ & opAutoSize) ? NaturalSize(true) : QSize(home.width(), dockHeight_);
  } else if (drag_.left.contains(p) || drag_.right.contains(p)) {
    setCursor(Qt::DragMoveCursor);
    size = (options_ & opAutoSize) ? NaturalSize(false) : QSize(dockWidth_, home.height());
  } else {
    unsetCursor();
    if (options_ & opAllowFloat) {
      drag_.thick = true;
      size = drag_.floatSize;
    } else {
      size = drag_.fallback;
    }
  }
  QRect o(drag_.outline.topLeft(), size);
  o.translate(p - drag_.last);
  // The pointer stays inside the outline, 10 pixels in.
  if (p.x() < o.left()) o.moveLeft(p.x() - kPointerMargin);
  if (p.x() > o.right()) o.moveRight(p.x() + kPointerMargin);
  if (p.y() < o.top()) o.moveTop(p.y() - kPointerMargin);
  if (p.y() > o.bottom()) o.moveBottom(p.y() + kPointerMargin);
  drag_.outline = o;
  drag_.last = p;
  DrawOutline();
}

void ToxDockBar::DragRelease(QPoint p) {
  if (!drag_.dragging) return;
  outline_.Hide();
  releaseMouse();
  unsetCursor();
  drag_.dragging = false;
  if (!drag_.moved) return;
  // The window system has the pointer back before a float window maps: a
  // window manager places a window that maps while the program still holds
  // the pointer as it places a window of its own (at the screen's corner),
  // not where it was dropped.
  WaitForWindowSystem();
  TDockAlign place = dock_;
  if (drag_.top.contains(p))
    place = dkTop;
  else if (drag_.bottom.contains(p))
    place = dkBottom;
  else if (drag_.left.contains(p))
    place = dkLeft;
  else if (drag_.right.contains(p))
    place = dkRight;
  else if (options_ & opAllowFloat) {
    floatRect_.moveTopLeft(drag_.outline.topLeft());
    if (floatWindow_) floatWindow_->SetBounds(floatRect_.x(), floatRect_.y(), floatWindow_->Width(), floatWindow_->Height());
    place = dkFloat;
  }
  SetDock(place);
}

void ToxDockBar::DoubleClick() {
  if (drag_.dragging) {
    outline_.Hide();
    releaseMouse();
    drag_.dragging = false;
  }
  if (!(options_ & opAllowFloat) || !(options_ & opDblClkDock) || (options_ & opLock)) return;
  SetDock(dock_ == dkFloat ? lastDockedSide_ : dkFloat);
}

void ToxDockBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || (options_ & opLock)) return;
  DragPress(e->globalPosition().toPoint());
  grabMouse();
}

void ToxDockBar::mouseMoveEvent(QMouseEvent* e) { DragMove(e->globalPosition().toPoint()); }

void ToxDockBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) DragRelease(e->globalPosition().toPoint());
}

void ToxDockBar::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) DoubleClick();
}

}  // namespace qx
