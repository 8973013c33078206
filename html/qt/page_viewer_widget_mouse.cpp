// The window side of the viewer's mouse: the panel's cursor, the 200 ms
// check that the pointer left the panel, and the 100 ms auto-scroll timer,
// whose first step runs at once.
#include <QApplication>
#include <QCursor>

#include "html/qt/page_viewer_widget.h"
#include "platform/ui/exception_barrier.h"

namespace qx::html {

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
