#include "platform/ui/panel_alignment.h"

#include <QEvent>
#include <QPainter>
#include <QVariant>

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

class OutlineWindow : public QWidget {
 public:
  OutlineWindow()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName("DragOutline");
  }
  bool thick = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QPen pen(Qt::gray, 1, Qt::DotLine);
    p.setPen(pen);
    const int rings = thick ? 3 : 1;
    for (int i = 0; i < rings; ++i) p.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
  }
};

}  // namespace

TScreenOutline::TScreenOutline() = default;
TScreenOutline::~TScreenOutline() { delete window_; }

void TScreenOutline::Show(const QRect& r, bool thick) {
  if (!window_) window_ = new OutlineWindow;
  static_cast<OutlineWindow*>(window_)->thick = thick;
  rect_ = r;
  window_->setGeometry(r);
  window_->show();
  window_->update();
}

void TScreenOutline::Hide() {
  if (window_) window_->hide();
}

bool TScreenOutline::Visible() const { return window_ && window_->isVisible(); }

}  // namespace qx
