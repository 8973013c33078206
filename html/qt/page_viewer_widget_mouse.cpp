// The window side of the viewer's mouse: the panel's cursor, the 200 ms
// check that the pointer left the panel, and the 100 ms auto-scroll timer,
// whose first step runs at once.
#include <QApplication>
#include <QCursor>

#include "html/qt/page_viewer_widget.h"
#include "platform/ui/exception_barrier.h"

namespace qx::html {

// The drawing panel's drop target: hands the host's handlers the viewer's
// drags in panel pixels.
class TPanelDropTarget : public TDropTargetBase {
 public:
  explicit TPanelDropTarget(TPageViewerWidget* viewer)
      : TDropTargetBase(viewer->PaintPanelWidget()), viewer_(viewer), data_(nullptr) {}

 protected:
  TDropEffect DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override {
    data_ = data;
    return Over(dsDragEnter, keys, pt);
  }
  TDropEffect DoDragOver(Qt::KeyboardModifiers keys, QPoint pt) override { return Over(dsDragMove, keys, pt); }
  void DoDragLeave() override {
    accepted_ = false;
    const QPoint p = Widget()->mapFromGlobal(QCursor::pos());
    bool accept = false;
    if (viewer_->OnDragOver()) viewer_->OnDragOver()(viewer_, data_, p.x(), p.y(), dsDragLeave, accept);
  }
  TDropEffect DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override {
    // Only a drop that the last enter or move accepted reaches the host.
    if (!accepted_) return deNone;
    accepted_ = false;
    const QPoint p = Widget()->mapFromGlobal(pt);
    if (viewer_->OnDragDrop()) viewer_->OnDragDrop()(viewer_, data, p.x(), p.y());
    return KeyboardEffect(keys);
  }

 private:
  TDropEffect Over(TDragState state, Qt::KeyboardModifiers keys, QPoint pt) {
    accepted_ = false;
    if (!viewer_->OnDragOver()) return deNone;
    const QPoint p = Widget()->mapFromGlobal(pt);
    bool accept = true;
    viewer_->OnDragOver()(viewer_, data_, p.x(), p.y(), state, accept);
    accepted_ = accept;
    return accept ? KeyboardEffect(keys) : deNone;
  }

  TPageViewerWidget* viewer_;
  TDropData data_;
  bool accepted_ = false;
};

void TPageViewerWidget::SetOnDragOver(TDragOverEvent handler) {
  onDragOver_ = std::move(handler);
  UpdateDropTarget();
}

void TPageViewerWidget::SetOnDragDrop(TDragDropEvent handler) {
  onDragDrop_ = std::move(handler);
  UpdateDropTarget();
}

void TPageViewerWidget::UpdateDropTarget() {
  if (!onDragOver_ && !onDragDrop_) {
    delete dropTarget_;
    dropTarget_ = nullptr;
  } else if (!dropTarget_) {
    dropTarget_ = new TPanelDropTarget(this);
  }
}

void TPageViewerWidget::SetPanelCursor(int cursor) { panel_->setCursor(HtmlCursor(cursor)); }

void TPageViewerWidget::SetMouseLeaveTimer(bool enabled) {
  if (!leaveTimer_) {
    leaveTimer_ = new QTimer(this);
    leaveTimer_->setInterval(200);
    QObject::connect(leaveTimer_, &QTimer::timeout, this, [this] { Guarded([&] { MouseLeaveCheck(); }); });
  }
  if (!enabled)
    leaveTimer_->stop();
  else if (!leaveTimer_->isActive())
    leaveTimer_->start();
}

void TPageViewerWidget::SetAutoScrollTimer(bool enabled) {
  if (!autoScrollTimer_) {
    autoScrollTimer_ = new QTimer(this);
    autoScrollTimer_->setInterval(100);
    QObject::connect(autoScrollTimer_, &QTimer::timeout, this, [this] { Guarded([&] { AutoScrollStep(); }); });
  }
  if (!enabled) {
    autoScrollTimer_->stop();
    return;
  }
  if (autoScrollTimer_->isActive()) return;
  autoScrollTimer_->start();
  // The first step comes at once, after the mouse event that asked for it.
  QTimer::singleShot(0, this, [this] {
    if (autoScrollTimer_->isActive()) Guarded([&] { AutoScrollStep(); });
  });
}

bool TPageViewerWidget::PointerOverPanel(bool& known) {
  known = true;
  const QPoint global = QCursor::pos();
  return QApplication::widgetAt(global) == panel_ && panel_->rect().contains(panel_->mapFromGlobal(global));
}

}  // namespace qx::html
