// The one pop-up that lends a dock bar's set-aside controls: opened from
// the bar's "more" button beside it on the screen, closed by Escape, a click
// or leaving the application, when the controls go back to their bar.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include "skin/dock_bar.h"
#include "skin/dock_bar_internal.h"

namespace qx {

using dock_bar_internal::ScreenRect;

namespace {

// The pop-up, made on first use, goes with the application.
ToxPopupToolbar*& PopupSlot() {
  static ToxPopupToolbar* popup = nullptr;
  return popup;
}

}  // namespace

// ---- the pop-up --------------------------------------------------------------

ToxPopupToolbar::ToxPopupToolbar() : ToxDockBar(nullptr) {
  setObjectName("PopupToolbar");
  options_ = opAllowFloat | opAutoAlign | opAutoSize | opLock | opSizeable;
  borderWidth_ = 1;
  dock_ = dkFloat;
  loading_ = false;
  EnsureFloatWindow();
  floatWindow_->setObjectName("PopupToolbarWindow");
  floatWindow_->SetKeyPreview(true);
  floatWindow_->MessageHook = [this](QEvent* e) {
    if (!active_) return;
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ClosePopup();
    if (e->type() == QEvent::WindowDeactivate) ClosePopup();
  };
  floatWindow_->OnClose = [this](TCloseAction& action) {
    action = caHide;
    ClosePopup();
  };
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s != Qt::ApplicationActive) ClosePopup();
  });
  Reparent(this, floatWindow_->Client(), QPoint(0, 0));
  SetWidgetAlign(this, alClient);
}

ToxPopupToolbar::~ToxPopupToolbar() {
  ClosePopup();
  if (PopupSlot() == this) PopupSlot() = nullptr;
}

ToxPopupToolbar* ToxPopupToolbar::Instance(bool create) {
  if (!PopupSlot() && create) {
    PopupSlot() = new ToxPopupToolbar;
    qAddPostRoutine([] {
      delete PopupSlot();
      PopupSlot() = nullptr;
    });
  }
  return PopupSlot();
}

void ToxPopupToolbar::Open(ToxDockBar* source, const QRect& m) {
  if (active_) ClosePopup();
  source_ = source;
  spacesSize_ = source->SpacesSize();
  gapSize_ = source->GapSize();
  borderWidth_ = source->BorderWidth();
  color_ = source->Color();
  BackgroundStyle = source->BackgroundStyle;
  BackgroundGradient = source->BackgroundGradient;
  BackgroundPicture = source->BackgroundPicture;
  lent_.clear();
  active_ = true;  // from here the source bar leaves its controls alone
  for (const TReturnChildren& r : source->hidden_) {
    if (!r.Control) continue;
    lent_.push_back(r);
    // Each keeps the place it was set aside at, so that the pop-up reads
    // them in the bar's order.
    Reparent(r.Control, this, QPoint(r.Left, r.Top));
    r.Control->installEventFilter(this);
  }
  Realign();
  const QRect screen = ScreenRect();
  const int w = floatWindow_->Width(), h = floatWindow_->Height();
  const int x = m.left() + w > screen.right() + 1 ? m.right() + 1 - w : m.left();
  const int y = m.bottom() + 1 + h > screen.bottom() + 1 ? m.top() - h : m.bottom() + 1;
  SetFloatLeft(x);
  SetFloatTop(y);
  // The pop-up belongs to the window its bar sits on: it stays above it, and
  // when it closes that window is active again and has the keys.
  QWidget* home = source->HomeParent() ? source->HomeParent()->window() : source->window();
  floatWindow_->SetBelongsTo(home);
  show();
  floatWindow_->Show();
  floatWindow_->activateWindow();
}

void ToxPopupToolbar::ClosePopup() {
  if (!active_ || closing_) return;
  closing_ = true;
  active_ = false;
  if (floatWindow_) floatWindow_->hide();
  ReturnControls();
  closing_ = false;
}

void ToxPopupToolbar::ReturnControls() {
  QPointer<ToxDockBar> source = source_;
  source_ = nullptr;
  for (const TReturnChildren& r : lent_) {
    if (!r.Control) continue;
    r.Control->removeEventFilter(this);
    if (source)
      Reparent(r.Control, source, QPoint(r.Left, r.Top));
    else
      r.Control->setParent(nullptr);  // no bar to go back to: the control goes too
  }
  if (!source) {
    for (const TReturnChildren& r : lent_)
      if (r.Control) delete r.Control.data();
  }
  lent_.clear();
  if (source) source->Realign();
}

bool ToxPopupToolbar::eventFilter(QObject* watched, QEvent* e) {
  // A lent control that was clicked finishes its click first; then the
  // pop-up closes.
  if (active_ && e->type() == QEvent::MouseButtonRelease)
    QTimer::singleShot(0, this, [this] { ClosePopup(); });
  return ToxDockBar::eventFilter(watched, e);
}

void ToxPopupToolbar::mouseReleaseEvent(QMouseEvent*) {
  if (active_) QTimer::singleShot(0, this, [this] { ClosePopup(); });
}

}  // namespace qx
