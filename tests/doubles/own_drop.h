#pragma once
// Drops a row of one of our views onto a target widget as the drag would:
// while the row is the drag in progress, the target receives the drag's
// enter, move and drop events.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "platform/ui/list_view.h"

namespace qx::testing {

// Answers whether the target took the drop.
inline bool DropOwnRow(QWidget* view, int row, void* data, QWidget* target, QPoint at = {5, 5}) {
  TScopedOwnDrag current(TDragSource{view, row, data});
  QMimeData mime;
  mime.setData(kDragMimeType, QByteArray("1"));
  QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace qx::testing
