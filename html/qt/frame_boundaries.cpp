// The boundaries between frames and the mouse: which boundaries may move,
// the cursor over them, dragging one (handed from set to set) and the mouse
// of a frame that shows nothing.
#include <QCursor>
#include <QMouseEvent>
#include <algorithm>

#include "html/qt/frame_set_viewer.h"

namespace qx::html {

// ================================================================ TfvFrame

void TfvFrame::FrameMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y) {
  // Adding the frame's own position turns its coordinates into those of the set around it: a press
  // at x 3 in a frame placed at x 200 reaches the set as 203.
  OwnerSet->FrameMouseDown(sender, button, x + this->x(), y + this->y());
}

void TfvFrame::FrameMouseMove(QWidget* sender, int x, int y) {
  // A frame with NoResize drops its moves here, so the set neither changes its cursor nor sees a
  // boundary under it. Presses and releases are passed on regardless.
  if (!NoResize) OwnerSet->FrameMouseMove(sender, x + this->x(), y + this->y());
}

void TfvFrame::FrameMouseUp(QWidget* sender, Qt::MouseButton button, int x, int y) {
  OwnerSet->FrameMouseUp(sender, button, x + this->x(), y + this->y());
}

void TfvFrame::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // The press goes to the control's handler instead of the set, so no drag can begin from it.
  if (relayToControl_) {
    if (Viewer()->OnMouseDown)
      Viewer()->OnMouseDown(nullptr, ViewerButton(event->button()), ViewerShift(event->modifiers(), event->buttons()),
                            p.x(), p.y());
    return;
  }
  FrameMouseDown(this, event->button(), p.x(), p.y());
}

void TfvFrame::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (relayToControl_ && Viewer()->OnMouseMove)
    Viewer()->OnMouseMove(nullptr, ViewerShift(event->modifiers(), event->buttons()), p.x(), p.y());
  // A drag that started here goes on wherever the mouse is.
  if (MasterSet->DragSet || !relayToControl_) FrameMouseMove(this, p.x(), p.y());
}

void TfvFrame::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // While a drag is open the release must reach the set even from a relaying frame, or DragSet
  // would stay set and the drag would never end.
  if (relayToControl_ && !MasterSet->DragSet) {
    if (Viewer()->OnMouseUp)
      Viewer()->OnMouseUp(nullptr, ViewerButton(event->button()), ViewerShift(event->modifiers(), event->buttons()),
                          p.x(), p.y());
    return;
  }
  FrameMouseUp(this, event->button(), p.x(), p.y());
}

bool TfvFrame::CheckNoResize(bool& firstFixed, bool& lastFixed) {
  // A single frame is both the first and the last child as seen from outside, so both flags take
  // the same value.
  firstFixed = lastFixed = NoResize;
  return NoResize;
}

// ================================================================ TSubFrameSet

bool TSubFrameSet::CheckNoResize(bool& firstFixed, bool& lastFixed) {
  bool result = false;
  firstFixed = lastFixed = false;
  // Child k lies between boundaries k and k + 1. With three children, a fixed child 1 locks
  // boundaries 1 and 2 and leaves 0 and 3 to the others.
  Geometry.Fixed.assign(static_cast<std::size_t>(Geometry.DimCount()) + 2, false);
  for (std::size_t k = 0; k < Children.size(); ++k) {
    bool a = false, b = false;
    // A nested set answers true when anything inside it is fixed, which locks both boundaries
    // beside that set; a and b only travel upward as the outer flags.
    if (Children[k]->CheckNoResize(a, b)) {
      result = true;
      Geometry.Fixed[k] = true;
      Geometry.Fixed[k + 1] = true;
    }
    if (k == 0) firstFixed = a;
    if (k + 1 == Children.size()) lastFixed = b;
  }
  return result;
}

bool TSubFrameSet::NearOuterEdge(int x, int y) const {
  // The band reaches 3 pixels to either side of an edge: with a width of 400, x from 397 to 403
  // counts, and 396 does not.
  return std::abs(x) < 4 || std::abs(y) < 4 || std::abs(x - width()) < 4 || std::abs(y - height()) < 4;
}

// Kind is 0 for a press, 1 for a move and 2 for a release. False means there is nobody above, as
// for the master set, and the caller deals with the event itself.
bool TSubFrameSet::PassToParent(int kind, QWidget* sender, Qt::MouseButton button, int x, int y) {
  auto* parent = dynamic_cast<TFrameBase*>(parentWidget());
  if (!parent || MasterSet == this) return false;
  const int px = x + this->x(), py = y + this->y();
  if (auto* frame = dynamic_cast<TfvFrame*>(parent)) {
    // The frame that holds this set hands it on to its own set.
    if (kind == 0) frame->FrameMouseDown(sender, button, px, py);
    // Goes straight to the owner set because the frame's own FrameMouseMove would drop the move
    // under NoResize; hence its offset is added here.
    if (kind == 1) frame->OwnerSet->FrameMouseMove(sender, px + frame->x(), py + frame->y());
    if (kind == 2) frame->FrameMouseUp(sender, button, px, py);
    return true;
  }
  if (kind == 0) parent->FrameMouseDown(sender, button, px, py);
  if (kind == 1) parent->FrameMouseMove(sender, px, py);
  if (kind == 2) parent->FrameMouseUp(sender, button, px, py);
  return true;
}

void TSubFrameSet::ShowDragLine(int p) {
  if (!DragLine) {
    DragLine = new QWidget(this);
    DragLine->setAutoFillBackground(true);
    QPalette pal = DragLine->palette();
    pal.setColor(QPalette::Window, Qt::black);
    DragLine->setPalette(pal);
    // The line lies under the mouse during a drag and must not take the events that move it.
    DragLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // p counts from inside the outer border, so the border is added back. With a border of 2 and p
  // 150 the line covers pixels 151 and 152.
  if (Geometry.Rows)
    DragLine->setGeometry(0, OuterBorder + p - 1, width(), 2);
  else
    DragLine->setGeometry(OuterBorder + p - 1, 0, 2, height());
  DragLine->raise();
  DragLine->show();
}

void TSubFrameSet::FrameMouseMove(QWidget* sender, int x, int y) {
  TFrameSetViewer* control = Viewer();
  // Boundaries are counted from inside the outer border.
  const int p = (Geometry.Rows ? y : x) - OuterBorder;
  // Returning before CanDragAt keeps the boundary picked at the press for the whole drag.
  if (MasterSet->DragSet == this) {
    std::int32_t low = 0, high = 0;
    Geometry.DragRange(low, high);
    ShowDragLine(std::clamp(p, low, high));
    return;
  }
  if (MasterSet->DragSet) {
    // The drag belongs to another set: hand the point over in its terms.
    TSubFrameSet* drag = MasterSet->DragSet;
    // The point goes by way of the master set because mapTo and mapFrom need an ancestor, and
    // neither of the two sets has to contain the other.
    const QPoint p = drag->mapFrom(MasterSet, mapTo(MasterSet, QPoint(x, y)));
    drag->FrameMouseMove(sender, p.x(), p.y());
    return;
  }
  if (NearOuterEdge(x, y) && PassToParent(1, sender, Qt::NoButton, x, y)) return;
  bool split = Geometry.CanDragAt(p);
  // The master's first and last boundaries are the rim of the whole layout, with no neighbour
  // beyond to trade space with.
  if (MasterSet == this && (Geometry.DragIndex == 0 || Geometry.DragIndex == Geometry.DimCount())) split = false;
  (void)control;
  // Off a boundary the control's own cursor shows.
  if (sender)
    sender->setCursor(split ? QCursor(Geometry.Rows ? Qt::SplitVCursor : Qt::SplitHCursor)
                            : HtmlCursor(Viewer()->Cursor()));
}

void TSubFrameSet::FrameMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  if (NearOuterEdge(x, y) && PassToParent(0, sender, button, x, y)) return;
  if (!sender) return;
  // The split cursor set by an earlier move is the permission to drag. It also carries over the
  // master's refusal of its outermost boundaries, which is not tested again here.
  const Qt::CursorShape shape = sender->cursor().shape();
  if (shape != Qt::SplitHCursor && shape != Qt::SplitVCursor) return;
  // The boundary under the mouse is the one the cursor showed.
  const int p = (Geometry.Rows ? y : x) - OuterBorder;
  if (!Geometry.CanDragAt(p)) return;
  MasterSet->DragSet = this;
  std::int32_t low = 0, high = 0;
  Geometry.DragRange(low, high);
  ShowDragLine(std::clamp(p, low, high));
}

void TSubFrameSet::FrameMouseUp(QWidget* sender, Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  if (MasterSet->DragSet && MasterSet->DragSet != this) {
    TSubFrameSet* drag = MasterSet->DragSet;
    const QPoint p = drag->mapFrom(MasterSet, mapTo(MasterSet, QPoint(x, y)));
    drag->FrameMouseUp(sender, button, p.x(), p.y());
    return;
  }
  // No drag is open at this point, so the release just climbs from set to set until the master
  // ends it.
  if (MasterSet->DragSet != this) {
    PassToParent(2, sender, button, x, y);
    return;
  }
  MasterSet->DragSet = nullptr;
  if (DragLine) DragLine->hide();
  std::int32_t low = 0, high = 0;
  Geometry.DragRange(low, high);
  // The same clamp as for the line puts the boundary where the line last could stand: with a range
  // of 50 to 350 and a border of 2, a release at 500 gives 350.
  Geometry.FinishDrag(std::clamp((Geometry.Rows ? y : x) - OuterBorder, low, high));
  ResizeFrames();
  update();
}

void TSubFrameSet::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // Events arriving on the set itself name it as sender, so the split cursor is set on and read
  // from the set's own widget.
  FrameMouseDown(this, event->button(), p.x(), p.y());
}

void TSubFrameSet::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FrameMouseMove(this, p.x(), p.y());
}

void TSubFrameSet::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FrameMouseUp(this, event->button(), p.x(), p.y());
}

}  // namespace qx::html
