#include "platform/ui/panel_alignment.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QVariant>
#include <algorithm>

namespace qx {

namespace {

constexpr char kAlignProperty[] = "qx_align";
constexpr char kSuspendProperty[] = "qx_align_suspended";

// Realigns a parent on its own resizes and on its aligned children's.
class AlignWatcher : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::Hide) {
      if (auto* w = qobject_cast<QWidget*>(watched)) {
        QWidget* parent = w == parent_ ? w : w->parentWidget();
        if (parent && !busy_) {
          busy_ = true;
          AlignChildren(parent);
          busy_ = false;
        }
      }
    }
    return false;
  }
  QWidget* parent_ = nullptr;
  bool busy_ = false;
};

AlignWatcher* WatcherOf(QWidget* parent) {
  for (QObject* o : parent->children())
    if (auto* w = dynamic_cast<AlignWatcher*>(o)) return w;
  return nullptr;
}

AlignWatcher* AlignmentWatch(QWidget* parent) {
  if (AlignWatcher* w = WatcherOf(parent)) return w;
  auto* watcher = new AlignWatcher(parent);
  watcher->parent_ = parent;
  parent->installEventFilter(watcher);
  return watcher;
}

}  // namespace

TAlign WidgetAlign(const QWidget* w) {
  const QVariant v = w->property(kAlignProperty);
  return v.isValid() ? static_cast<TAlign>(v.toInt()) : alNone;
}

void MarkWidgetAlign(QWidget* w, TAlign align) { w->setProperty(kAlignProperty, static_cast<int>(align)); }

void SetWidgetAlign(QWidget* w, TAlign align) {
  w->setProperty(kAlignProperty, static_cast<int>(align));
  if (QWidget* parent = w->parentWidget()) {
    w->installEventFilter(AlignmentWatch(parent));
    AlignChildren(parent);
  }
}

QRect AlignChildren(QWidget* parent, QRect room) {
  if (room.isNull() || room.isEmpty()) room = parent->rect();
  if (parent->property(kSuspendProperty).toInt() > 0) return room;
  return AlignChildren(parent, room, [](const QWidget* w) { return w->isHidden() ? alNone : WidgetAlign(w); });
}

QRect AlignChildren(QWidget* parent, QRect room, const std::function<TAlign(const QWidget*)>& alignOf) {
  // Top and bottom first, then the sides of what is left, then the client.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (QObject* o : parent->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow() || alignOf(w) != pass) continue;
      switch (pass) {
        case alTop:
          w->setGeometry(room.left(), room.top(), room.width(), w->height());
          room.setTop(room.top() + w->height());
          break;
        case alBottom:
          w->setGeometry(room.left(), room.bottom() + 1 - w->height(), room.width(), w->height());
          room.setBottom(room.bottom() - w->height());
          break;
        case alLeft:
          w->setGeometry(room.left(), room.top(), w->width(), room.height());
          room.setLeft(room.left() + w->width());
          break;
        case alRight:
          w->setGeometry(room.right() + 1 - w->width(), room.top(), w->width(), room.height());
          room.setRight(room.right() - w->width());
          break;
        case alClient: w->setGeometry(room); break;
        default: break;
      }
    }
  }
  return room;
}

TAlignSuspender::TAlignSuspender(QWidget* parent) : parent_(parent) {
  if (parent_) parent_->setProperty(kSuspendProperty, parent_->property(kSuspendProperty).toInt() + 1);
}

TAlignSuspender::~TAlignSuspender() {
  if (!parent_) return;
  const int n = parent_->property(kSuspendProperty).toInt() - 1;
  parent_->setProperty(kSuspendProperty, n);
  if (n == 0) AlignChildren(parent_);
}

void Reparent(QWidget* w, QWidget* newParent, QPoint pos) {
  const bool shown = !w->isHidden();
  if (w->parentWidget() != newParent) w->setParent(newParent);
  w->move(pos);
  if (shown) w->show();
  if (newParent && WidgetAlign(w) != alNone) SetWidgetAlign(w, WidgetAlign(w));
}

// ---- the outline -------------------------------------------------------------

namespace {

// One edge of the outline: a small window of its own that the window
// manager leaves alone, drawn in alternate black and white pixels (the
// dotted line of a focus rectangle) so that it shows on any background and
// on any X server: it needs no compositing and covers nothing inside the
// rectangle. A window of the tip kind, it never becomes the active window
// (on any platform), so the keys stay where they were.
class OutlineEdge : public QWidget {
 public:
  OutlineEdge()
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName("DragOutline");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The dots follow the screen's pixels, so that the edges meet in one
    // pattern wherever they stand.
    const QPoint origin = geometry().topLeft();
    QImage dots(size(), QImage::Format_RGB32);
    for (int y = 0; y < dots.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(dots.scanLine(y));
      for (int x = 0; x < dots.width(); ++x) row[x] = ((origin.x() + x + origin.y() + y) & 1) ? 0xFFFFFFFF : 0xFF000000;
    }
    QPainter(this).drawImage(0, 0, dots);
  }
};

}  // namespace

TScreenOutline::TScreenOutline() = default;
TScreenOutline::~TScreenOutline() {
  for (QWidget* w : edges_) delete w;
}

void TScreenOutline::Show(const QRect& r, bool thick) {
  rect_ = r;
  thick_ = thick;
  for (QWidget*& w : edges_)
    if (!w) w = new OutlineEdge;
  const QList<QRect> parts = EdgeRects(r, thick);
  for (int i = 0; i < 4; ++i) {
    QWidget* w = edges_[static_cast<std::size_t>(i)];
    if (parts[i].isEmpty()) {
      w->hide();
      continue;
    }
    w->setGeometry(parts[i]);
    w->show();
    w->raise();
    w->update();
  }
}

void TScreenOutline::Hide() {
  for (QWidget* w : edges_)
    if (w) w->hide();
}

bool TScreenOutline::Visible() const {
  for (QWidget* w : edges_)
    if (w && w->isVisible()) return true;
  return false;
}

QList<QRect> TScreenOutline::EdgeRects(const QRect& r, bool thick) {
  // Top and bottom take the corners; the sides run between them.
  if (r.isEmpty()) return {QRect(), QRect(), QRect(), QRect()};
  const int t = std::min({thick ? 3 : 1, r.width(), r.height()});
  const int inner = std::max(0, r.height() - 2 * t);
  QRect bottom(r.left(), r.bottom() + 1 - t, r.width(), t);
  if (r.height() <= t) bottom = QRect();
  return {QRect(r.left(), r.top(), r.width(), t), bottom, inner > 0 ? QRect(r.left(), r.top() + t, t, inner) : QRect(),
          inner > 0 && r.width() > t ? QRect(r.right() + 1 - t, r.top() + t, t, inner) : QRect()};
}

}  // namespace qx
