// A drop on a widget as the window system delivers it: the drag enters,
// moves and drops at one point of the widget with the keys held.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace qx {

// The action the widget took, IgnoreAction when it refused the drop.
inline Qt::DropAction DropOn(QWidget* w, QMimeData* data, QPoint at, Qt::KeyboardModifiers keys) {
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &enter);
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace qx
