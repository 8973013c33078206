/*
 * Measures and paints a tip in a borderless window, and tells where the pointer is. CalcHintRect
 * measures with the font and wrapping flags that paintEvent draws with, so a caller sizes the
 * rectangle first, moves it into place and passes it to ActivateHint. CursorPos reads an
 * application-wide event filter that is created on first use and remembers the last mouse position
 * seen.
 */
#include "platform/ui/hint_window.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "platform/ui/qt_text.h"

namespace qx {

THintSettings& HintSettings() {
  static THintSettings s;
  return s;
}

THintWindow::THintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  font_.Color = clInfoText;
}

TRect THintWindow::CalcHintRect(int maxWidth, const std::string& text) const {
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas c(&scratch);
  c.Font = font_;
  TRect r{0, 0, maxWidth, 0};
  c.DrawText(text, r, dtCalcRect | dtLeft | dtWordBreak | dtNoPrefix);
  // Room for the border and a little air around the text.
  return {0, 0, r.Right + 6, r.Bottom + 2};
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& text) {
  text_ = text;
  setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
  show();
  raise();
  update();
}

void THintWindow::paintEvent(QPaintEvent*) {
  QImage image(size(), QImage::Format_RGB32);
  TCanvas c(&image);
  c.Brush.Color = Color;
  c.FillRect({0, 0, width(), height()});
  c.Brush.Color = clBlack;
  c.FrameRect({0, 0, width(), height()});
  c.Brush.Style = bsClear;
  c.Font = font_;
  // Text of 100 by 13 gets a window of 106 by 15 from CalcHintRect; this inset leaves it 102 by
  // 13. Change both together, or lines may wrap or be cut.
  TRect r{2, 1, width() - 2, height() - 1};
  c.DrawText(text_, r, dtLeft | dtWordBreak | dtNoPrefix);
  QPainter p(this);
  p.drawImage(0, 0, image);
}

namespace {
class TPointerWatch : public QObject {
 public:
  bool known = false;
  QPoint pos;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        known = true;
        pos = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        break;
      case QEvent::Leave:
        // Out of one of our windows: the window system knows where.
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) known = false;
        break;
      default: break;
    }
    return QObject::eventFilter(o, e);
  }
};

TPointerWatch* Watch() {
  // The application owns the filter, and the QPointer turns null with it, so no dangling pointer
  // stays behind.
  static QPointer<TPointerWatch> w;
  if (!w && qApp) {
    w = new TPointerWatch;
    w->setParent(qApp);
    qApp->installEventFilter(w);
  }
  return w;
}
}  // namespace

TPoint CursorPos() {
  TPointerWatch* w = Watch();
  // Until a mouse event arrives, and after the pointer leaves a top-level window, the position
  // comes from QCursor.
  QPoint p = w && w->known ? w->pos : QCursor::pos();
  return {p.x(), p.y()};
}

}  // namespace qx
