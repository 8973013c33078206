#include "html/qt/page_viewer_widget.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/timer.h"

namespace qx::html {

namespace {

// The posted event that delivers a form submission.
const QEvent::Type kFormSubmitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kPictureTurnEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Draws on an off-screen picture that covers only part of the panel: every
// coordinate moves by the picture's origin.
class TOffsetCanvas : public THtmlCanvas {
 public:
  TOffsetCanvas(THtmlCanvas& target, int dx, int dy) : t_(target), dx_(dx), dy_(dy) {}
  bool Monochrome() const override { return t_.Monochrome(); }
  void SetTextFont(const TFontSpec& font, TColorRef color) override { t_.SetTextFont(font, color); }
  const std::vector<TColorRef>* SelectPalette(const std::vector<TColorRef>* palette) override {
    return t_.SelectPalette(palette);
  }
  int TextWidth(std::string_view text) override { return t_.TextWidth(text); }
  int TextHeight(std::string_view text) override { return t_.TextHeight(text); }
  void TextOutClipped(const THtmlRect& clip, int x, int y, std::string_view text) override {
    t_.TextOutClipped(R(clip), x - dx_, y - dy_, text);
  }
  void FillRect(const THtmlRect& r, TColorRef color) override { t_.FillRect(R(r), color); }
  void Polyline(const std::vector<THtmlPoint>& points, TColorRef color) override {
    std::vector<THtmlPoint> moved = points;
    for (THtmlPoint& p : moved) {
      p.X -= dx_;
      p.Y -= dy_;
    }
    t_.Polyline(moved, color);
  }
  void StretchPicture(const THtmlRect& dest, const TBitmap& picture, const TBitmap* mask) override {
    t_.StretchPicture(R(dest), picture, mask);
  }
  void DrawFocusRect(const THtmlRect& r) override { t_.DrawFocusRect(R(r)); }

 private:
  THtmlRect R(const THtmlRect& r) const { return {r.Left - dx_, r.Top - dy_, r.Right - dx_, r.Bottom - dy_}; }
  THtmlCanvas& t_;
  int dx_, dy_;
};

// The document's animation timer on a window timer.
class TViewerAnimationTimer : public TAnimationTimer {
 public:
  TViewerAnimationTimer(QObject* owner, std::function<void()> tick) : timer_(owner, "PageAnimation") {
    timer_.SetEnabled(false);
    timer_.OnTimer = std::move(tick);
  }
  void SetEnabled(bool enabled) override { timer_.SetEnabled(enabled); }
  void SetInterval(int milliseconds) override { timer_.SetInterval(milliseconds); }

 private:
  TTimer timer_;
};

int VirtualKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    default: return qtKey >= 0x20 && qtKey < 0x7F ? qtKey : 0;
  }
}

// How many requests to a host for a page's documents wait now on this thread.
int& HostRequestsWaiting() {
  thread_local int waiting = 0;
  return waiting;
}

// Holds back the deletion of a viewer (or frame-set viewer) that lets
// messages through while its page is read or its documents are asked for,
// and of the windows around it (the user closed the window meanwhile). Each
// deletion asked for is made again once no page is being read and no
// request waits any more. That is looked at whenever the window loop wakes
// or is about to sleep, and only then is one turn posted to release them:
// nothing of its own keeps a loop that waits on a slow server awake.
class TDeletionHold : public QObject {
 public:
  static TDeletionHold& Instance() {
    static auto* hold = new TDeletionHold;
    return *hold;
  }
  void Watch(QWidget* viewer) {
    for (const QPointer<QWidget>& v : viewers_)
      if (v == viewer) return;
    viewers_.emplace_back(viewer);
    if (viewers_.size() == 1) {
      QCoreApplication::instance()->installEventFilter(this);
      if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        asleep_ = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] { WorkMayBeOver(); });
        awake_ = QObject::connect(loop, &QAbstractEventDispatcher::awake, this, [this] { WorkMayBeOver(); });
      }
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::DeferredDelete || !watched->isWidgetType() || !PageWorkRunning()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    for (const QPointer<QWidget>& v : viewers_)
      if (v && (v == widget || widget->isAncestorOf(v))) {
        held_.emplace_back(watched);
        return true;
      }
    return false;
  }

 private:
  TDeletionHold() = default;
  // The loop woke or is about to sleep: once the work is over, the release
  // gets a turn of its own (deletions are asked for from inside a turn, as
  // from any handler).
  void WorkMayBeOver() {
    if (releasePosted_ || viewers_.empty() || PageWorkRunning()) return;
    releasePosted_ = true;
    QTimer::singleShot(0, this, [this] {
      releasePosted_ = false;
      Release();
    });
  }
  // Once no page is being read and no request waits: the deletions held are
  // asked for again.
  void Release() {
    if (PageWorkRunning() || viewers_.empty()) return;
    QObject::disconnect(asleep_);
    QObject::disconnect(awake_);
    QCoreApplication::instance()->removeEventFilter(this);
    viewers_.clear();
    std::vector<QPointer<QObject>> held;
    held.swap(held_);
    for (const QPointer<QObject>& h : held)
      if (h) h->deleteLater();
  }
  std::vector<QPointer<QWidget>> viewers_;
  std::vector<QPointer<QObject>> held_;
  QMetaObject::Connection asleep_, awake_;
  bool releasePosted_ = false;
};

}  // namespace

bool PageWorkRunning() { return THtmlParser::ParsesRunning() > 0 || HostRequestsWaiting() > 0; }

TMouseButton ViewerButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

unsigned ViewerShift(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  unsigned s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// ---------------------------------------------------------------- drawing panel

TPaintPanel::TPaintPanel(TPageViewerWidget* viewer) : QWidget(viewer), viewer_(viewer) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  move(1, 1);
}

void TPaintPanel::paintEvent(QPaintEvent* event) {
  Guarded([&] {
    if (viewer_->layingOut_) return;
    const QRect clip = event->rect();
    if (clip.isEmpty()) return;
    QImage image(clip.size(), QImage::Format_RGB32);
    if (image.isNull()) throw EOutOfResources();
    {
      TCanvas canvas(&image);
      THtmlQtCanvas engine(canvas);
      TOffsetCanvas offset(engine, clip.left(), clip.top());
      viewer_->PaintPanel(offset, {clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
    }
    QPainter(this).drawImage(clip.topLeft(), image);
  });
}

void TPaintPanel::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    pressTime_ = event->timestamp();
  }
  Guarded([&] {
    viewer_->PanelMouseDown(ViewerButton(event->button()), ViewerShift(event->modifiers(), event->buttons()), p.x(),
                            p.y());
  });
}

void TPaintPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Guarded([&] { viewer_->PanelMouseMove(ViewerShift(event->modifiers(), event->buttons()), p.x(), p.y()); });
  FollowTitle(event->globalPosition().toPoint());
}

bool TPaintPanel::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const QString title = ToQ(viewer_->HoverTitle);
  if (title.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), title, this);
  }
  return true;
}

void TPaintPanel::FollowTitle(const QPoint& globalPos) {
  // A hint that shows already goes with the pointer to the next title, or
  // away where there is none; a new one waits for the pointer to rest.
  if (!QToolTip::isVisible() || QToolTip::text() == ToQ(viewer_->HoverTitle)) return;
  if (viewer_->HoverTitle.empty())
    QToolTip::hideText();
  else
    QToolTip::showText(globalPos, ToQ(viewer_->HoverTitle), this);
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Guarded([&] {
    viewer_->PanelMouseUp(ViewerButton(event->button()), ViewerShift(event->modifiers(), event->buttons()), p.x(),
                          p.y());
  });
}

void TPaintPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The window system pairs two presses by the top-level window. The first
  // may have gone to another panel: a click on a link whose page put this
  // panel where that one was. The second press then ends the click that
  // followed the link there; on this page it follows no link of its own and
  // is no double click (the web window would go to its home page).
  const auto interval = static_cast<quint64>(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval()));
  const bool paired = event->button() == Qt::LeftButton && pressed_ && event->timestamp() >= pressTime_ &&
                      event->timestamp() - pressTime_ <= interval;
  pressed_ = false;
  if (event->button() == Qt::LeftButton && !paired) {
    Guarded([&] { viewer_->PanelLateSecondPress(mbLeft); });
    return;
  }
  const QPoint p = event->position().toPoint();
  Guarded([&] {
    viewer_->PanelDoubleClick(ViewerButton(event->button()),
                              ViewerShift(event->modifiers(), event->buttons()) | ssDouble, p.x(), p.y());
  });
}

// The wheel over the page scrolls the viewer.
void TPaintPanel::wheelEvent(QWheelEvent* event) { viewer_->wheelEvent(event); }

// Tab from a control: the next control of the document, whether or not it
// has a widget at the moment; past the last one, what follows the page in
// the window; when nothing does, round to the page's first control.
bool TPaintPanel::focusNextPrevChild(bool next) {
  bool moved = false;
  Guarded([&] {
    THtmlQtFormWindow::WhilePageTabs(next, [&] { moved = viewer_->Document->FocusNextControl(next); });
    if (!moved) moved = FocusBeyondPage(next);
    if (!moved) THtmlQtFormWindow::WhilePageTabs(next, [&] { moved = viewer_->Document->FocusEndControl(next); });
  });
  return moved;
}

bool TPaintPanel::FocusBeyondPage(bool next) {
  QWidget* const from = window()->focusWidget() ? window()->focusWidget() : this;
  for (QWidget* w = from;;) {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return false;
    if (w == this || isAncestorOf(w) || w->window() != window() || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isEnabled() || !w->isVisibleTo(window())) continue;
    w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
}

void TPaintPanel::TabbedIn(bool forward) {
  Guarded([&] { THtmlQtFormWindow::WhilePageTabs(forward, [&] { viewer_->Document->FocusEndControl(forward); }); });
}

// ---------------------------------------------------------------- viewer

TPageViewerWidget::TPageViewerWidget(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  panel_ = new TPaintPanel(this);
  vBar_ = new QScrollBar(Qt::Vertical, this);
  vBar_->setSingleStep(16);
  vBar_->setFocusPolicy(Qt::NoFocus);
  vBar_->hide();
  hBar_ = new QScrollBar(Qt::Horizontal, this);
  hBar_->setSingleStep(15);
  hBar_->setFocusPolicy(Qt::NoFocus);
  hBar_->hide();
  ScrollBarWidth = vBar_->sizeHint().width();
  container_ = std::make_unique<THtmlQtContainer>(panel_);
  Document->PaintPanel = container_.get();
  Document->CreateAnimationTimer = [this](std::function<void()> tick) -> std::unique_ptr<TAnimationTimer> {
    return std::make_unique<TViewerAnimationTimer>(this, std::move(tick));
  };
  Document->LeftButtonDown = [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; };
  QObject::connect(vBar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (value != VScrollPos()) Guarded([&] { VScrollNotify(scThumbTrack, value); });
  });
  QObject::connect(hBar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (value != HScrollPos()) {
      FocusViewer();
      SetHScrollPos(value);
    }
  });
  resize(150, 150);
}

TPageViewerWidget::~TPageViewerWidget() {
  // The document's controls and panels go before the windows they stand on.
  Document->Clear();
  Document->PaintPanel = nullptr;
  while (waitCursors_ > 0) RestoreCursor();
}

void TPageViewerWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TColorRef c = static_cast<TColorRef>(ColorToRGB(static_cast<TColor>(Document->BackgroundColor)));
  p.fillRect(rect(), ToQColor(static_cast<TColor>(c)));
  if (borderShown_ && BorderStyle() != htNone) {
    p.setPen(QColor(0, 0, 0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

THostRequestHold::THostRequestHold(QWidget* widget) {
  ++HostRequestsWaiting();
  if (QCoreApplication::instance() && widget) TDeletionHold::Instance().Watch(widget);
}

THostRequestHold::~THostRequestHold() { --HostRequestsWaiting(); }

void TPageViewerWidget::HostRequest(const std::function<void()>& request) {
  const THostRequestHold hold(this);
  request();
}

void TPageViewerWidget::LetMessagesThrough() {
  if (!QCoreApplication::instance()) return;
  TDeletionHold::Instance().Watch(this);
  ProcessMessages();
}

void TPageViewerWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Guarded([&] { SetControlSize(width(), height()); });
}

void TPageViewerWidget::keyPressEvent(QKeyEvent* event) {
  const int key = VirtualKey(event->key());
  const unsigned shift = ViewerShift(event->modifiers(), Qt::NoButton);
  if (OnKeyDown && OnKeyDown(this, key, shift)) return;
  bool used = false;
  Guarded([&] { used = KeyDown(key); });
  // The character the key types, if any.
  const std::string typed = FromQ(event->text());
  if (OnKeyPress && typed.size() == 1 && OnKeyPress(this, typed[0])) return;
  if (!used) QWidget::keyPressEvent(event);
}

bool TPageViewerWidget::ControlPassedKey(int key) {
  if (OnKeyDown && OnKeyDown(this, key, ViewerShift(QGuiApplication::keyboardModifiers(), Qt::NoButton))) return true;
  return KeyDown(key);
}

void TPageViewerWidget::keyReleaseEvent(QKeyEvent* event) {
  if (OnKeyUp && !event->isAutoRepeat() &&
      OnKeyUp(this, VirtualKey(event->key()), ViewerShift(event->modifiers(), Qt::NoButton)))
    return;
  QWidget::keyReleaseEvent(event);
}

void TPageViewerWidget::wheelEvent(QWheelEvent* event) {
  bool handled = false;
  Guarded([&] { HandleMouseWheel(event->angleDelta().y(), handled); });
  event->setAccepted(handled);
}

void TPageViewerWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  UpdateBorder();
}

void TPageViewerWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  UpdateBorder();
}

bool TPageViewerWidget::event(QEvent* event) {
  if (event->type() == kFormSubmitEvent) {
    Guarded([&] { DeliverFormSubmit(); });
    return true;
  }
  if (event->type() == kPictureTurnEvent) {
    Guarded([&] { PictureTurn(); });
    return true;
  }
  // The arrow keys and Tab-free navigation keys belong to the page.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (VirtualKey(key->key()) >= kKeyPageUp && VirtualKey(key->key()) <= kKeyDown) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void TPageViewerWidget::ApplyScrollBars(const TScrollBarsLayout& bars) {
  const QSignalBlocker vb(vBar_), hb(hBar_);
  auto geometry = [](const THtmlRect& r) {
    return QRect(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
  };
  panel_->setGeometry(geometry(bars.Panel));
  hBar_->setGeometry(geometry(bars.HBounds));
  hBar_->setRange(0, std::max(0, bars.HMax - bars.Panel.Width()));
  hBar_->setPageStep(bars.HLargeStep);
  hBar_->setVisible(bars.HVisible);
  vBar_->setGeometry(geometry(bars.VBounds));
  vBar_->setRange(0, std::max(0, bars.VMax - (bars.VPage - 1)));
  vBar_->setPageStep(std::max(1, bars.VLargeStep));
  vBar_->setEnabled(bars.VEnabled);
  vBar_->setVisible(bars.VVisible);
  vBar_->raise();
  hBar_->raise();
}

void TPageViewerWidget::ShowVScrollPosition(int pos) {
  const QSignalBlocker block(vBar_);
  vBar_->setValue(pos);
}

void TPageViewerWidget::ShowHScrollPosition(int pos) {
  const QSignalBlocker block(hBar_);
  hBar_->setValue(pos);
}

void TPageViewerWidget::InvalidatePanel() { panel_->update(); }

void TPageViewerWidget::ShowWaitCursor() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  ++waitCursors_;
}

void TPageViewerWidget::RestoreCursor() {
  if (waitCursors_ == 0) return;
  --waitCursors_;
  QGuiApplication::restoreOverrideCursor();
}

void TPageViewerWidget::PostFormSubmit() { QCoreApplication::postEvent(this, new QEvent(kFormSubmitEvent)); }

void TPageViewerWidget::PostPictureTurn() { QCoreApplication::postEvent(this, new QEvent(kPictureTurnEvent)); }

void TPageViewerWidget::FocusViewer() {
  if (isVisible() && !hasFocus()) setFocus(Qt::OtherFocusReason);
}

bool TPageViewerWidget::ViewerFocused() const { return hasFocus(); }

void TPageViewerWidget::UpdateBorder() {
  const bool shown = BorderShown();
  if (shown == borderShown_) return;
  borderShown_ = shown;
  update();
}

void TPageViewerWidget::ColorChanged() {
  update();
  panel_->update();
}

}  // namespace qx::html
