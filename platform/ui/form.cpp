#include "platform/ui/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <vector>

#include "platform/ui/desktop.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

namespace {
void WatchActiveWindows();
// After a window of the program was raised: the windows that hold the input
// go back over it unless it belongs to them.
void KeepModalWindowsOnTop(QWidget* raised);
// Menus, tips and splash pictures: windows of no stacking of their own.
bool IsMenuOrTip(const QWidget* w);
// Whether w belongs to owner, directly or through the windows it belongs to.
bool OwnedBy(const QWidget* w, const QWidget* owner);
// The windows that hold the input, outermost first.
std::vector<QWidget*> ModalChain();
// The window that was active goes (it hides, or a modal run ends): the window
// it belonged to is active again.
void ActivateOwnerAgain(QWidget* owner);
// Whether the window that a key's press went to is this one.
bool KeyPressWentTo(const QWidget* window, int key);
// The user brings a window forward (activates it, or clicks in it, which a
// window manager answers by raising it): once that is through, the windows
// that stay over windows brought forward go over it again.
void KeepWindowsOverBroughtForward(TForm& form);
}  // namespace

TForm::TForm(TFormStyle style) : QWidget(nullptr), style_(style) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  client_ = new QWidget(this);
  client_->installEventFilter(this);
  layout_->addWidget(client_, 1);
  setFocusPolicy(Qt::StrongFocus);
  resize(320, 240);
  SetColor(color_);
  setWindowFlags(TopLevelFlags());
  WatchActiveWindows();
}

TForm::~TForm() {
  if (keyPreview_) qApp->removeEventFilter(this);
  if (loop_) loop_->quit();
  if (handle_) ReleaseHandle(handle_);
  // A child form deleted on its own takes its frame along.
  // (Through QObject only: the frame may itself be in destruction.)
  if (QObject* frame = subGuard_.data())
    if (frame == static_cast<QObject*>(parentWidget())) frame->deleteLater();
}

std::string TForm::Caption() const { return FromQ(windowTitle()); }

void TForm::SetCaption(const std::string& caption) { setWindowTitle(ToQ(caption)); }

QWidget* TForm::Frame() const {
  if (QMdiSubWindow* s = SubWindow()) return s;
  return const_cast<TForm*>(this);
}

QMargins TForm::FrameMargins() const {
  QWindow* w = windowHandle();
  return w ? w->frameMargins() : QMargins();
}

int TForm::Left() const {
  if (QMdiSubWindow* s = SubWindow()) return s->x();
  return geometry().x() - FrameMargins().left();
}
int TForm::Top() const {
  if (QMdiSubWindow* s = SubWindow()) return s->y();
  return geometry().y() - FrameMargins().top();
}
int TForm::Width() const {
  if (QMdiSubWindow* s = SubWindow()) return s->width();
  QMargins m = FrameMargins();
  return QWidget::width() + m.left() + m.right();
}
int TForm::Height() const {
  if (QMdiSubWindow* s = SubWindow()) return s->height();
  QMargins m = FrameMargins();
  return QWidget::height() + m.top() + m.bottom();
}

void TForm::SetBounds(int left, int top, int width, int height) {
  if (QMdiSubWindow* s = SubWindow()) {
    s->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    return;
  }
  // The frame's size is known once the window exists.
  if (!windowHandle()) create();
  QMargins m = FrameMargins();
  // A window manager frames the window only when it shows (and a little
  // after): the bounds are applied again with the frame then.
  framedBounds_ = QRect();
  const bool framed = !emulated_ && border_ != bsNone;
  if (framed && ((!isVisible() && (m.isNull() || !WindowManagerRunning())) ||
                 (isVisible() && m.isNull() && WindowManagerRunning())))
    framedBounds_ = QRect(left, top, width, height);
  if (!m.isNull() && WindowManagerRunning() && QGuiApplication::platformName() == QLatin1String("xcb")) {
    // A window placed on the screen keeps its frame inside the screen's
    // work area (a window manager's frame adds to the size asked).
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      if (area.intersects(QRect(left, top, width, height))) {
        width = std::min(width, area.width());
        height = std::min(height, area.height());
        left = std::max(area.left(), std::min(left, area.right() + 1 - width));
        top = std::max(area.top(), std::min(top, area.bottom() + 1 - height));
      }
    }
  }
  setGeometry(left + m.left(), top + m.top(), std::max(width - m.left() - m.right(), 0),
              std::max(height - m.top() - m.bottom(), 0));
}

int TForm::ClientWidth() const {
  const TFrameSizes f = NCSizes();
  return std::max(QWidget::width() - 2 * f.FrameWidth, 0);
}

int TForm::ClientHeight() const {
  int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
  const TFrameSizes f = NCSizes();
  return std::max(QWidget::height() - menu - 2 * f.FrameHeight - f.CaptionHeight, 0);
}

void TForm::SetClientSize(int width, int height) {
  framedBounds_ = QRect();
  int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
  const TFrameSizes f = NCSizes();
  width += 2 * f.FrameWidth;
  height += 2 * f.FrameHeight + f.CaptionHeight;
  if (SubWindow()) {
    int dw = SubWindow()->width() - QWidget::width(), dh = SubWindow()->height() - QWidget::height();
    SubWindow()->resize(width + dw, height + menu + dh);
  }
  resize(width, height + menu);
}

TPoint TForm::ClientOrigin() const {
  QPoint p = client_->mapToGlobal(QPoint(0, 0));
  if (!client_->isVisible()) {
    // Before the layout has run the client sits below the frame and the
    // menu bar.
    int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
    const TFrameSizes f = NCSizes();
    p = mapToGlobal(QPoint(f.FrameWidth, f.FrameHeight + f.CaptionHeight + menu));
  }
  return {p.x(), p.y()};
}

void TForm::SetColor(TColor c) {
  color_ = c;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(c));
  setPalette(pal);
  setAutoFillBackground(true);
}

TMainForm* TForm::Host() const {
  TMainForm* host = TMainForm::Current();
  return host == this ? nullptr : host;
}

Qt::WindowFlags TForm::TopLevelFlags() const {
  Qt::WindowFlags f;
  if (style_ == fsStayOnTop) {
    f = Qt::Tool | Qt::WindowStaysOnTopHint;
  } else {
    switch (border_) {
      case bsDialog:
        // A dialog's frame has no minimise or maximise box; its close box
        // comes with its system menu.
        f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons_ & biSystemMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
      case bsToolWindow:
      case bsSizeToolWin: f = Qt::Tool; break;
      default:
        // The main window is the only window nobody owns.  Every other one
        // is transient for its owner, which the X11 window system records
        // only for dialog-type windows; the hints keep its usual buttons.
        f = style_ == fsMDIForm ? Qt::Window
                                : Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        break;
    }
  }
  if (border_ == bsNone || emulated_) f |= Qt::FramelessWindowHint;
  // A window lifted for its modal run keeps the lift when its window is made
  // again (its own frame, a new border) while it shows.
  if (stayOnTop_ || liftedForModal_) f |= Qt::WindowStaysOnTopHint;
  return f;
}

void TForm::ApplyStyle() {
  const bool wasVisible = Visible();
  const QRect bounds(Left(), Top(), Width(), Height());
  TMainForm* host = style_ == fsMDIChild ? Host() : nullptr;
  if (host) {
    if (!SubWindow()) {
      setParent(nullptr);
      sub_ = new QMdiSubWindow;
      subGuard_ = sub_;
      sub_->setAttribute(Qt::WA_DeleteOnClose, false);
      sub_->setWidget(this);
      sub_->installEventFilter(this);
      host->area_->addSubWindow(sub_);
      sub_->resize(bounds.size());
    }
    sub_->setWindowFlags(border_ == bsNone || emulated_ ? Qt::SubWindow | Qt::FramelessWindowHint : Qt::SubWindow);
    // A child window appears on Show, not when it gets its style: the
    // parts its class makes after this appear with it.
    if (!wasVisible) sub_->hide();
  } else {
    if (QMdiSubWindow* s = SubWindow()) {
      sub_ = nullptr;
      subGuard_ = nullptr;
      s->removeEventFilter(this);
      s->setWidget(nullptr);
      if (QMdiArea* area = s->mdiArea()) area->removeSubWindow(s);
      s->deleteLater();
    }
    setParent(nullptr, TopLevelFlags());
    resize(bounds.size());
  }
  UpdateFrameLayout();
  if (wasVisible) Show();
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == style_) return;
  style_ = style;
  ApplyStyle();
}

void TForm::SetBorderStyle(TFormBorderStyle border) {
  if (border == border_) return;
  border_ = border;
  ApplyStyle();
}

TWindowState TForm::WindowState() const {
  Qt::WindowStates s = Frame()->windowState();
  if (s & Qt::WindowMinimized) return wsMinimized;
  if (s & Qt::WindowMaximized) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  QWidget* f = Frame();
  // Where no window manager runs, nobody sizes a maximised window but the
  // form itself: it covers the screen's free area, and goes back to its
  // place when it is restored.
  if (!SubWindow() && !WindowManagerRunning() && state != wsMinimized) {
    const bool maximised = f->windowState() & Qt::WindowMaximized;
    if (state == wsMaximized && !maximised) {
      // The place first: a window given a place by hand is no longer
      // maximised, so the state follows it.
      const QRect place = f->geometry();
      if (QScreen* s = f->screen()) f->setGeometry(s->availableGeometry());
      f->setWindowState((f->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
      restoredGeometry_ = place;
    } else if (state == wsNormal && (f->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
      f->setWindowState(f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
      if (maximised && restoredGeometry_.isValid()) f->setGeometry(restoredGeometry_);
    }
    return;
  }
  switch (state) {
    case wsNormal: f->setWindowState(f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
    case wsMinimized: f->setWindowState((f->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case wsMaximized: f->setWindowState((f->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
  }
}

namespace {

// The top-level windows in the order they were last active, latest last.
std::vector<QPointer<QWidget>>& ActiveHistory() {
  static std::vector<QPointer<QWidget>> history;
  return history;
}

bool ShowsAsWindow(QWidget* w);
QWidget* WidgetOfWindow(const QWindow* window);

// The window the user last clicked or typed in (a menu's popup counts as
// the window it came from).
QPointer<QWidget>& InputWindow() {
  static QPointer<QWidget> window;
  return window;
}

// The window that each key's last press went to.
std::vector<std::pair<int, QPointer<QWidget>>>& KeyPressWindows() {
  static std::vector<std::pair<int, QPointer<QWidget>>> windows;
  return windows;
}

void NoteKeyPress(int key, QWidget* window) {
  auto& w = KeyPressWindows();
  for (auto& entry : w)
    if (entry.first == key) {
      entry.second = window;
      return;
    }
  w.emplace_back(key, window);
}

bool KeyPressWentTo(const QWidget* window, int key) {
  for (const auto& entry : KeyPressWindows())
    if (entry.first == key) return entry.second == window;
  return false;
}

// The window that is to be active again after the active window went: until
// the user's next click or key (or the program bringing a window of its
// own), another window that the activation passes through, or that a
// window manager hands it to on its own afterwards, is no new active form.
QPointer<QWidget>& ResumeTarget() {
  static QPointer<QWidget> target;
  return target;
}

class TInputWindowWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && t == QEvent::ZOrderChange && w->isWindow()) {
      KeepModalWindowsOnTop(w);
      return false;
    }
    // A window that appears is where the user works next, as it takes the
    // input on the system the program was written for: a box it brings at
    // once comes up over it, also before the window system has made it the
    // active window.
    // (A modal window is found as such.)
    if (w && t == QEvent::Show && w->isWindow() && !event->spontaneous() && !IsMenuOrTip(w) &&
        w->windowType() != Qt::Tool && w->windowModality() == Qt::NonModal &&
        !w->testAttribute(Qt::WA_ShowWithoutActivating)) {
      InputWindow() = w;
      return false;
    }
    // (A key that a short cut takes reaches no window as a press.)
    if (w && t == QEvent::ShortcutOverride) NoteKeyPress(static_cast<QKeyEvent*>(event)->key(), w->window());
    if (!w || (t != QEvent::MouseButtonPress && t != QEvent::KeyPress)) return false;
    QWidget* window = w->window();
    if (t == QEvent::KeyPress) NoteKeyPress(static_cast<QKeyEvent*>(event)->key(), window);
    if (ResumeTarget()) {
      // The user works on: a window the activation stopped at on its way
      // back is the active form now.
      ResumeTarget() = nullptr;
      if (window->isActiveWindow() && dynamic_cast<TForm*>(window) && TForm::ActiveForm() != window) {
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(window, &activation);
      }
    }
    if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return false;
    if (t == QEvent::MouseButtonPress)
      if (auto* form = dynamic_cast<TForm*>(window)) KeepWindowsOverBroughtForward(*form);
    InputWindow() = window;
    if (t == QEvent::KeyPress) return CloseKey(w, static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  // Alt+F4 closes the window, Ctrl+F4 the child window of the main window
  // the key is typed in, as the window system does where one runs, before
  // any control sees the key (a grid takes every key it gets).
  static bool CloseKey(QWidget* w, QKeyEvent* e) {
    if (e->key() != Qt::Key_F4) return false;
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    TForm* form = nullptr;
    for (QWidget* p = w; p && !form; p = p->parentWidget()) {
      auto* f = dynamic_cast<TForm*>(p);
      if (!f) continue;
      if (mods == Qt::ControlModifier && f->SubWindow()) form = f;
      if (mods == Qt::AltModifier && f->isWindow()) form = f;
    }
    if (!form) return false;
    form->Close();
    return true;
  }
};

void WatchActiveWindows() {
  static QPointer<QObject> watch;
  if (watch || !qApp) return;
  watch = new TInputWindowWatch(qApp);
  qApp->installEventFilter(watch);
  QObject::connect(qApp, &QApplication::focusChanged, watch, [] {
    QWidget* active = QApplication::activeWindow();
    if (!active || active->windowType() == Qt::Popup || active->windowType() == Qt::ToolTip) return;
    auto& h = ActiveHistory();
    h.erase(std::remove_if(h.begin(), h.end(), [active](const QPointer<QWidget>& w) { return !w || w == active; }),
            h.end());
    h.emplace_back(active);
  });
}

bool ShowsAsWindow(QWidget* w) {
  return w && w->isWindow() && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup &&
         w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen;
}

}  // namespace

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget(); ShowsAsWindow(modal)) return modal;
  // Where the user works: a window manager may leave the focus elsewhere (on
  // a window that is not on top) when a tool window is clicked.
  if (QWidget* input = InputWindow(); ShowsAsWindow(input)) return input;
  if (QWidget* active = QApplication::activeWindow(); ShowsAsWindow(active)) return active;
  const auto& h = ActiveHistory();
  for (auto it = h.rbegin(); it != h.rend(); ++it)
    if (ShowsAsWindow(it->data())) return it->data();
  TApplication* app = TApplication::Instance();
  TForm* main = app ? app->MainForm() : nullptr;
  if (!main) main = TMainForm::Current();
  return main && ShowsAsWindow(main->Frame()->window()) ? main->Frame()->window() : nullptr;
}

namespace {

// The window a shown top-level form belongs to: for a modal form the window
// the user works in (DialogParent, unless that one is, through its owners,
// owned by the form); for another form, the window the program named for it
// while that one shows; for another form shown while a modal window runs,
// the topmost modal window (unless the form owns it); else the application's
// main window.  The window system keeps a window above the one it is
// transient for, and a modal window blocks no window that belongs to it.
QWindow* OwnerWindow(TForm& form) {
  QWindow* self = form.windowHandle();
  TApplication* app = TApplication::Instance();
  TForm* main = app ? app->MainForm() : nullptr;
  if (!main) main = TMainForm::Current();
  auto fits = [self](QWidget* w) {
    if (!w || !w->windowHandle() || w->windowHandle() == self) return false;
    for (QWindow* o = w->windowHandle(); o; o = o->transientParent())
      if (o == self) return false;
    return true;
  };
  if (form.windowModality() != Qt::NonModal) {
    if (QWidget* active = DialogParent(); fits(active)) return active->windowHandle();
  } else if (QWidget* named = form.BelongsTo() ? form.BelongsTo()->window() : nullptr;
             named && named->isVisible() && fits(named)) {
    return named->windowHandle();
  } else if (QWidget* modal = QApplication::activeModalWidget(); ShowsAsWindow(modal) && fits(modal)) {
    return modal->windowHandle();
  }
  if (!main || main == &form || !main->isVisible() || main->SubWindow()) return nullptr;
  return main->windowHandle();
}

void TakeOwner(TForm& form) {
  if (!form.isWindow() || !form.windowHandle()) return;
  QWindow* owner = OwnerWindow(form);
  if (form.windowHandle()->transientParent() == owner) return;
  form.windowHandle()->setTransientParent(owner);
  // A window on the screen keeps what the window system learnt when it
  // showed: it is told.
  if (form.isVisible()) SetTransientForHint(&form, owner ? WidgetOfWindow(owner) : nullptr);
}

// A modal window closes: the windows that belonged to it belong to the
// window the rule gives them now.
void PassOnOwnedWindows(const TForm& modal) {
  const QWindow* self = modal.windowHandle();
  if (!self) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (f && f != &modal && f->isVisible() && f->windowHandle() && f->windowHandle()->transientParent() == self)
      TakeOwner(*f);
  }
}

// Without a window manager nobody keeps owned windows above their owner, nor
// stay-on-top windows above the rest: raising a window raises them (of
// these, for a window the user brings to the front, only those that stay
// over such windows).  The windows that hold the input stay over all of them.
void RaiseOwnedWindows(TForm& form, bool broughtForward = false) {
  QWindow* self = form.windowHandle();
  if (!form.isWindow() || !self) return;
  std::vector<TForm*> owned, onTop;
  // A window of the modal run that holds the input (the modal window or one
  // it owns) raises only the windows that belong to that run: the others
  // stay under the windows that hold the input.
  const std::vector<QWidget*> chain = ModalChain();
  const bool ofModalRun =
      !chain.empty() && (std::find(chain.begin(), chain.end(), &form) != chain.end() || OwnedBy(&form, chain.back()));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (!f || f == &form || !f->isVisible() || f->SubWindow() || !f->windowHandle()) continue;
    if (f->windowHandle()->transientParent() == self) owned.push_back(f);
    // (Not a window it belongs to: a modal window lifted over the rest
    // keeps the windows it opened above it.)
    if ((f->windowFlags() & Qt::WindowStaysOnTopHint) && (!broughtForward || f->OverWindowsBroughtForward()) &&
        !OwnedBy(&form, f) && (!ofModalRun || OwnedBy(f, chain.back())))
      onTop.push_back(f);
  }
  for (TForm* f : owned) {
    f->raise();
    RaiseOwnedWindows(*f);
  }
  if (!(form.windowFlags() & Qt::WindowStaysOnTopHint))
    for (TForm* f : onTop) f->raise();
}

// A window manager may stack the windows that belong to a window that fills
// the screen in one layer with it, so that its own above-state keeps no
// window up: the window the user brings forward has the program's windows
// that stay over such windows raised over it again.
void RaiseWindowsOverBroughtForward(const TForm& form) {
  if (form.windowFlags() & Qt::WindowStaysOnTopHint) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (f && f != &form && f->isVisible() && !f->SubWindow() && f->OverWindowsBroughtForward() &&
        (f->windowFlags() & Qt::WindowStaysOnTopHint))
      f->raise();
  }
}

void KeepWindowsOverBroughtForward(TForm& form) {
  // (Without a window manager nobody raises a window the user clicks, and
  // a window the program brings forward raises them itself.)
  if (!form.isWindow() || !form.isVisible() || !WindowManagerRunning() || QApplication::activeModalWidget()) return;
  QPointer<TForm> self(&form);
  QMetaObject::invokeMethod(
      &form,
      [self] {
        if (self && self->isVisible()) RaiseWindowsOverBroughtForward(*self);
      },
      Qt::QueuedConnection);
}

bool IsMenuOrTip(const QWidget* w) {
  const Qt::WindowType t = w->windowType();
  return t == Qt::Popup || t == Qt::ToolTip || t == Qt::SplashScreen;
}

QWidget* WidgetOfWindow(const QWindow* window) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) return w;
  return nullptr;
}

// The windows that hold the input, outermost first: the modal window the
// user works in and the modal windows it belongs to, through their owners.
std::vector<QWidget*> ModalChain() {
  std::vector<QWidget*> chain;
  QWidget* top = QApplication::activeModalWidget();
  if (!top || !top->isVisible() || !top->windowHandle()) return chain;
  for (const QWindow* w = top->windowHandle(); w; w = w->transientParent()) {
    QWidget* widget = WidgetOfWindow(w);
    if (widget && widget->isVisible() && widget->windowModality() != Qt::NonModal) chain.push_back(widget);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

bool OwnedBy(const QWidget* w, const QWidget* owner) {
  if (!w->windowHandle() || !owner->windowHandle()) return false;
  for (const QWindow* o = w->windowHandle()->transientParent(); o; o = o->transientParent())
    if (o == owner->windowHandle()) return true;
  return false;
}

// A window raised while a modal window runs (the tool box shown again, a
// view brought forward) leaves the modal windows above it, as they hold the
// input: each goes back on top in turn, with the windows it owns.  Without
// a window manager nothing else keeps them there.
void KeepModalWindowsOnTop(QWidget* raised) {
  static bool busy = false;
  if (busy || IsMenuOrTip(raised)) return;
  const std::vector<QWidget*> chain = ModalChain();
  if (chain.empty()) return;
  if (std::find(chain.begin(), chain.end(), raised) != chain.end() || OwnedBy(raised, chain.back())) return;
  busy = true;
  for (QWidget* modal : chain) {
    modal->raise();
    if (auto* f = dynamic_cast<TForm*>(modal)) RaiseOwnedWindows(*f);
  }
  busy = false;
}

// The windows that went away with the main window.
std::vector<QPointer<TForm>>& AwayWithMainWindow() {
  static std::vector<QPointer<TForm>> away;
  return away;
}

void ActivateOwnerAgain(QWidget* owner) {
  // The program hands the activation back itself: without a window manager
  // the X server gives it to none of the program's windows (the keys then
  // reach the window under the pointer, which takes no short cut), and a
  // window manager may hand it to a window of its choice.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (!owner || !ShowsAsWindow(owner) || QApplication::activeWindow() == owner) return;
  ResumeTarget() = owner;
  owner->activateWindow();
}

std::function<std::function<void()>()>& ModalStateKeeper() {
  static std::function<std::function<void()>()> keeper;
  return keeper;
}

std::function<void()> KeepModalState() { return ModalStateKeeper() ? ModalStateKeeper()() : std::function<void()>(); }

}  // namespace

void SetModalStateKeeper(std::function<std::function<void()>()> keeper) { ModalStateKeeper() = std::move(keeper); }

TModalRun::TModalRun() : form_(TForm::ActiveForm()), owner_(DialogParent()), restore_(KeepModalState()) {}

TModalRun::~TModalRun() {
  TForm::ResumeActiveForm(form_.data());
  if (restore_) restore_();
  ActivateOwnerAgain(owner_.data());
}

void TForm::PutAwayWithMainWindow() {
  auto& away = AwayWithMainWindow();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (f && f != this && f->isVisible() && !f->StaysWithoutMainWindow() && !IsMenuOrTip(f)) {
      away.emplace_back(f);
      f->hide();
    }
  }
}

void TForm::PrepareFirstShow() {
  if (SubWindow() || !isWindow() || isVisible()) return;
  const bool moved = testAttribute(Qt::WA_Moved);
  const QPoint at = pos();
  if (!emulated_ && border_ != bsNone && !WindowManagerRunning()) {
    // Nobody else draws a caption with a close box and a frame to move the
    // window by: the form draws its own, around the client area it had.
    // Bounds asked with the frame keep their size; a size asked for the
    // client grows by the frame.
    const QRect asked = framedBounds_;
    framedBounds_ = QRect();
    const QSize client = size();
    SetFrameEmulated(true);
    const TFrameSizes f = NCSizes();
    if (!asked.isNull()) {
      setGeometry(asked);
    } else {
      resize(client.width() + 2 * f.FrameWidth, client.height() + 2 * f.FrameHeight + f.CaptionHeight);
      if (moved) move(at);
    }
  }
  if (!moved || position_ == poScreenCenter) {
    // Over the window it belongs to (or the screen's middle), whole on the screen.
    QWidget* owner = windowModality() != Qt::NonModal && position_ != poScreenCenter ? DialogParent() : nullptr;
    if (owner == this) owner = nullptr;
    if (!owner && position_ != poScreenCenter) {
      TApplication* app = TApplication::Instance();
      TForm* main = app ? app->MainForm() : nullptr;
      if (!main) main = TMainForm::Current();
      if (main && main != this && main->isVisible()) owner = main->Frame()->window();
    }
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect around = owner ? owner->frameGeometry() : area;
    const QSize size = frameGeometry().size();
    int x = around.x() + (around.width() - size.width()) / 2, y = around.y() + (around.height() - size.height()) / 2;
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    move(x, y);
  }
}

void TForm::Show() {
  if (style_ == fsMDIChild && !SubWindow() && Host()) ApplyStyle();
  PrepareFirstShow();
  if (SubWindow()) {
    QWidget::show();
    SubWindow()->show();
    SubWindow()->raise();
    if (QMdiArea* area = SubWindow()->mdiArea()) area->setActiveSubWindow(SubWindow());
  } else {
    // A dialog that appears takes the keyboard (Escape, Return, its keys),
    // also where no window manager hands it over; it is the active form
    // from the start, so its activation step runs with its show step.
    const bool takesFocus =
        (activateOnShow_ || border_ == bsDialog || windowModality() != Qt::NonModal) &&
        !testAttribute(Qt::WA_ShowWithoutActivating);
    const bool wasAsked = activateOnShow_;
    activateOnShow_ = takesFocus;
    // Shown again while a modal window runs, it comes to that one.
    if (isVisible()) TakeOwner(*this);
    show();
    activateOnShow_ = wasAsked;
    raise();
    RaiseOwnedWindows(*this);
    if (takesFocus) {
      // The program hands the activation to a window of its own: no window
      // waits to be active again.
      ResumeTarget() = nullptr;
      activateWindow();
      // Shown before: it had no show event to run it in.
      if (isVisible()) RunActivation();
    }
  }
}

void TForm::ShowActivated() {
  activateOnShow_ = true;
  Show();
  activateOnShow_ = false;
}

void TForm::Hide() { Frame()->hide(); }

bool TForm::Visible() const { return Frame()->isVisible() && (!SubWindow() || isVisibleTo(SubWindow())); }

void TForm::Close() {
  if (closing_) return;
  Frame()->close();
}

void TForm::BringToFront() {
  ResumeTarget() = nullptr;
  Frame()->raise();
  if (!SubWindow()) RaiseOwnedWindows(*this, true);
  if (SubWindow()) {
    if (QMdiArea* area = SubWindow()->mdiArea()) area->setActiveSubWindow(SubWindow());
  } else {
    activateWindow();
  }
}

void TForm::Release() {
  if (SubWindow())
    SubWindow()->deleteLater();
  else
    deleteLater();
}

int TForm::ShowModal() { return Interaction().ShowModal(*this); }

int TForm::ExecModal() {
  QPointer<TForm> self(this);
  QPointer<TForm> previous = ActiveForm();
  const std::function<void()> restore = KeepModalState();
  modalResult_ = mrNone;
  QEventLoop loop;
  loop_ = &loop;
  Frame()->setWindowModality(Qt::ApplicationModal);
  // A window that holds the input shows whole, over the program's windows
  // that stay on top (the view bar, the tool box), also those that show
  // only while it runs.
  liftedForModal_ = false;
  if (!SubWindow() && !isVisible() && !(windowFlags() & Qt::WindowStaysOnTopHint)) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != this && (w->windowFlags() & Qt::WindowStaysOnTopHint) && !IsMenuOrTip(w)) liftedForModal_ = true;
    if (liftedForModal_) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  Show();
  if (modalResult_ == mrNone && Visible()) loop.exec(QEventLoop::DialogExec);
  if (!self) return mrCancel;
  loop_ = nullptr;
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  Hide();
  if (liftedForModal_) {
    liftedForModal_ = false;
    setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop_);
  }
  Frame()->setWindowModality(Qt::NonModal);
  PassOnOwnedWindows(*this);
  if (previous && previous != this) ResumeActiveForm(previous);
  if (restore) restore();
  return modalResult_;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (loop_ && result != mrNone) loop_->quit();
}

void TForm::SetMenu(TMainMenu* menu) {
  if (menuBar_) {
    layout_->removeWidget(menuBar_);
    menuBar_->hide();
    menuBar_ = nullptr;
  }
  if (menu) {
    menuBar_ = menu->Bar();
    menuBar_->setParent(this);
    menuBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout_->insertWidget(0, menuBar_, 0);
    menuBar_->show();
  }
}

THandle TForm::Handle() {
  if (!handle_) {
    handle_ = AllocateHandle(this, [this](unsigned msg, std::intptr_t w, std::intptr_t l) {
      return WndProc(msg, w, l);
    });
  }
  return handle_;
}

std::intptr_t TForm::WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  return OnMessage ? OnMessage(msg, wParam, lParam) : 0;
}

namespace {
// The program's active form as far as the forms' activation steps go: set
// when a form's step runs, cleared when another window of the program
// takes over or the form hides.
QPointer<TForm>& StepActiveForm() {
  static QPointer<TForm> form;
  return form;
}
}  // namespace

TForm* TForm::ActiveForm() { return StepActiveForm().data(); }

void TForm::ResumeActiveForm(TForm* form) {
  if (form != nullptr && form->Visible()) StepActiveForm() = form;
}

void TForm::RunActivation() {
  QPointer<TForm>& active = StepActiveForm();
  if (active == this) return;
  QPointer<TForm> previous = active;
  active = this;
  if (previous) previous->DoDeactivate();
  DoActivate();
}

void TForm::DoCreate() {
  if (OnCreate) Guarded(OnCreate);
}
void TForm::DoShow() {
  if (OnShow) Guarded(OnShow);
}
void TForm::DoHide() {
  if (OnHide) Guarded(OnHide);
}
void TForm::DoActivate() {
  if (OnActivate) Guarded(OnActivate);
}
void TForm::DoDeactivate() {
  if (OnDeactivate) Guarded(OnDeactivate);
}
bool TForm::DoCloseQuery() {
  bool can = true;
  if (OnCloseQuery) Guarded([&] { OnCloseQuery(can); });
  return can;
}
void TForm::DoClose(TCloseAction& action) {
  if (OnClose) Guarded([&] { OnClose(action); });
}
void TForm::DoResize() {
  if (OnResize) Guarded(OnResize);
}

void TForm::showEvent(QShowEvent* e) {
  // The window system learns the owner before the window appears.
  if (!e->spontaneous()) {
    TakeOwner(*this);
    // The windows named to belong to this one come to it.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<TForm*>(w);
          f && f != this && f->isVisible() && f->BelongsTo() && f->BelongsTo()->window() == this)
        TakeOwner(*f);
    // A window made again (new flags) starts without the task-bar state.
    if (taskbar_ >= 0 && !SubWindow()) SetSkipTaskbar(this, taskbar_ == 0);
  }
  QWidget::showEvent(e);
  if (!e->spontaneous() && !AwayWithMainWindow().empty()) {
    TApplication* app = TApplication::Instance();
    if (app && app->MainForm() == this) {
      // Back: the windows that went away with it come back with it.
      std::vector<QPointer<TForm>> away;
      away.swap(AwayWithMainWindow());
      for (const QPointer<TForm>& f : away)
        if (f)
          QMetaObject::invokeMethod(
              f.data(),
              [f] {
                if (f && !f->isVisible()) f->Show();
              },
              Qt::QueuedConnection);
    }
  }
  if (!e->spontaneous()) {
    QPointer<TForm> self(this);
    DoShow();
    if (self && activateOnShow_) RunActivation();
  }
}

void TForm::hideEvent(QHideEvent* e) {
  // The active window goes: the window it belongs to is active again, as
  // the window system the program was written for hands it back (a window
  // manager may pick another).
  const bool wasActive =
      !e->spontaneous() && isWindow() && (QApplication::activeWindow() == this || StepActiveForm() == this);
  QWidget* owner = wasActive && windowHandle() ? WidgetOfWindow(windowHandle()->transientParent()) : nullptr;
  QWidget::hideEvent(e);
  if (owner) ActivateOwnerAgain(owner);
  if (!e->spontaneous()) DoHide();
  if (StepActiveForm() == this && !e->spontaneous()) {
    StepActiveForm() = nullptr;
    DoDeactivate();
  }
  if (loop_ && !isVisible()) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    loop_->quit();
  }
}

void TForm::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->ignore();
    return;
  }
  closing_ = true;
  QPointer<TForm> self(this);
  bool accept = DoCloseQuery();
  TCloseAction action = caNone;
  if (accept) {
    action = loop_ ? caHide : (style_ == fsMDIChild && SubWindow() ? caMinimize : caHide);
    DoClose(action);
  }
  if (!self) return;
  closing_ = false;
  if (!accept || action == caNone) {
    e->ignore();
    return;
  }
  if (loop_ && modalResult_ == mrNone) modalResult_ = mrCancel;
  switch (action) {
    case caNone: break;
    case caHide: e->accept(); break;
    case caMinimize:
      e->ignore();
      SetWindowState(wsMinimized);
      break;
    case caFree:
      e->accept();
      Release();
      break;
  }
  TApplication* app = TApplication::Instance();
  if (app && app->MainForm() == this) app->Terminate();
}

void TForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  DoResize();
}

void TForm::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (!framedBounds_.isNull() && isVisible() && !SubWindow() && !FrameMargins().isNull()) {
    const QRect r = framedBounds_;
    framedBounds_ = QRect();
    SetBounds(r.x(), r.y(), r.width(), r.height());
  }
  if (OnMove && !SubWindow()) Guarded(OnMove);
}

void TForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && !SubWindow()) {
    QPointer<QWidget>& resume = ResumeTarget();
    if (resume && !ShowsAsWindow(resume)) resume = nullptr;
    if (isActiveWindow() && resume && resume != this) {
      // The activation passes through on its way back to the window it
      // goes to, or a window manager hands it on after that on its own
      // (see ActivateOwnerAgain): no new active form until the user works
      // in this window.
    } else if (isActiveWindow()) {
      if (isVisible()) RunActivation();
      KeepWindowsOverBroughtForward(*this);
    } else if (QWidget* now = QApplication::activeWindow();
               StepActiveForm() == this && now != nullptr && now->isVisible()) {
      // Another window of the program took over (the program losing the
      // focus to another application is no deactivation, nor is the focus
      // passing through a window that has gone again).
      StepActiveForm() = nullptr;
      DoDeactivate();
    }
    UpdateNCActive();
  }
  if (e->type() == QEvent::WindowStateChange && !SubWindow() && !ownMinimize_) {
    // A minimize from the window system cannot be refused before it
    // happens: a hook that refuses it has the window restored.
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    if ((windowState() & Qt::WindowMinimized) && !(old & Qt::WindowMinimized)) {
      TSysCommandEvent ev(SC_MINIMIZE, {}, true);
      if (QCoreApplication::sendEvent(this, &ev)) setWindowState(old);
    }
  }
}

namespace {
// Runs a key handler; true when it consumed the key.
bool KeyHandled(const std::function<void(int&, Qt::KeyboardModifiers)>& handler, QKeyEvent* e) {
  if (!handler) return false;
  int key = e->key();
  Guarded([&] { handler(key, e->modifiers()); });
  return key == 0;
}
}  // namespace

void TForm::SetKeyPreview(bool on) {
  if (on == keyPreview_) return;
  keyPreview_ = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

void TForm::keyPressEvent(QKeyEvent* e) {
  if (!keyPreview_ && KeyHandled(OnKeyDown, e)) return;
  if (e->key() == Qt::Key_F1 && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
    // F1 that nothing took asks for the context help of the control with the
    // focus, or of the form itself when none of its controls has it.
    QWidget* focus = QApplication::focusWidget();
    QWidget* control = focus && focus != client_ && OwningForm(focus) == this ? focus : this;
    TContextHelpEvent request(control, QCursor::pos());
    request.setAccepted(false);
    QCoreApplication::sendEvent(this, &request);
    if (request.isAccepted()) {
      e->accept();
      return;
    }
  }
  if (emulated_ && border_ != bsNone && e->key() == Qt::Key_Space && e->modifiers() == Qt::AltModifier) {
    const TFrameSizes f = NCSizes();
    ShowSystemMenu(mapToGlobal(QPoint(f.FrameWidth, f.FrameHeight + f.CaptionHeight)));
    return;
  }
  int key = e->key() == Qt::Key_Enter ? Qt::Key_Return : e->key();
  const auto shifts = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);

  if ((key == Qt::Key_Return || key == Qt::Key_Escape) && !shifts) {
    for (QWidget* w : findChildren<QWidget*>()) {
      auto* target = dynamic_cast<TDialogKeyControl*>(w);
      if (target && OwningForm(w) == this && target->DialogKey(key)) {
        e->accept();
        return;
      }
    }
    // Escape that no control took leaves a dialog, as its close box does.
    if (key == Qt::Key_Escape && !SubWindow() && (border_ == bsDialog || loop_)) {
      e->accept();
      Close();
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

void TForm::keyReleaseEvent(QKeyEvent* e) {
  // A key let go here whose press went to another window (a box over this
  // one that the press closed) is not this window's key.
  if (!keyPreview_ && KeyPressWentTo(window(), e->key()) && KeyHandled(OnKeyUp, e)) return;
  QWidget::keyReleaseEvent(e);
}

void TForm::mousePressEvent(QMouseEvent* e) {
  if (NCMouse(e, QEvent::MouseButtonPress)) return;
  QPoint p = client_->mapFrom(this, e->position().toPoint());
  if (OnMouseDown) Guarded([&] { OnMouseDown(e->button(), e->modifiers(), p.x(), p.y()); });
}

void TForm::mouseReleaseEvent(QMouseEvent* e) {
  if (NCMouse(e, QEvent::MouseButtonRelease)) return;
  QPoint p = client_->mapFrom(this, e->position().toPoint());
  if (OnMouseUp) Guarded([&] { OnMouseUp(e->button(), e->modifiers(), p.x(), p.y()); });
}

void TForm::mouseMoveEvent(QMouseEvent* e) {
  if (NCMouse(e, QEvent::MouseMove)) return;
  QPoint p = client_->mapFrom(this, e->position().toPoint());
  if (OnMouseMove) Guarded([&] { OnMouseMove(e->buttons(), e->modifiers(), p.x(), p.y()); });
}

void TForm::mouseDoubleClickEvent(QMouseEvent* e) {
  if (NCMouse(e, QEvent::MouseButtonDblClick)) return;
  QWidget::mouseDoubleClickEvent(e);
}

bool TForm::event(QEvent* e) {
  const QEvent::Type t = e->type();
  if (t == TFrameEventTypes::Mouse()) {
    auto* m = static_cast<TNCMouseEvent*>(e);
    const int code = m->HitTest;
    if (m->Kind == QEvent::MouseButtonPress && m->Button == Qt::LeftButton) {
      if (code == HTCAPTION) {
        BringToFront();
        SysCommand(SC_DRAGMOVE, m->GlobalPos);
      } else if (IsSizingHitTest(code)) {
        StartTracking(code, m->GlobalPos, true);
      } else if (code == HTCLOSE || code == HTMINBUTTON || code == HTMAXBUTTON) {
        pressedButton_ = code;
        NCRepaint();
      } else if (code == HTSYSMENU) {
        const TFrameSizes f = NCSizes();
        ShowSystemMenu(mapToGlobal(QPoint(f.FrameWidth, f.FrameHeight + f.CaptionHeight)));
      }
    } else if (m->Kind == QEvent::MouseButtonPress && m->Button == Qt::RightButton &&
               (code == HTCAPTION || code == HTSYSMENU)) {
      ShowSystemMenu(m->GlobalPos);
    } else if (m->Kind == QEvent::MouseButtonDblClick && m->Button == Qt::LeftButton) {
      if (code == HTCAPTION && (icons_ & biMaximize) && (border_ == bsSizeable || border_ == bsSizeToolWin))
        SysCommand(WindowState() == wsMaximized ? SC_RESTORE : SC_MAXIMIZE, m->GlobalPos);
      else if (code == HTSYSMENU)
        SysCommand(SC_CLOSE, m->GlobalPos);
    } else if (m->Kind == QEvent::MouseButtonRelease && pressedButton_) {
      const int pressed = pressedButton_;
      pressedButton_ = 0;
      NCRepaint();
      if (code == pressed) {
        if (pressed == HTCLOSE) SysCommand(SC_CLOSE, m->GlobalPos);
        if (pressed == HTMINBUTTON) SysCommand(SC_MINIMIZE, m->GlobalPos);
        if (pressed == HTMAXBUTTON) SysCommand(WindowState() == wsMaximized ? SC_RESTORE : SC_MAXIMIZE, m->GlobalPos);
      }
    }
    return true;
  }
  if (t == TFrameEventTypes::SysCommand()) {
    auto* c = static_cast<TSysCommandEvent*>(e);
    if (c->AfterTheFact) return false;
    DefaultSysCommand(c->Command, c->GlobalPos);
    return true;
  }
  if (t == TFrameEventTypes::EraseBackground()) return false;
  if (t == QEvent::WhatsThis || t == QEvent::QueryWhatsThis) {
    // A click of the help mode on one of the form's controls (the client
    // area and the frame are the form itself) asks for its context help;
    // the click ends the help mode.
    auto* help = static_cast<QHelpEvent*>(e);
    QWidget* control = childAt(help->pos());
    if (control == client_) control = nullptr;
    if (t == QEvent::QueryWhatsThis) {
      e->setAccepted(control != nullptr);
      return true;
    }
    TContextHelpEvent request(control, help->globalPos());
    QCoreApplication::sendEvent(this, &request);
    QWhatsThis::leaveWhatsThisMode();
    e->accept();
    return true;
  }
  if (t == TFrameEventTypes::ContextHelp()) return true;
  if (t == QEvent::WindowTitleChange) NCRepaint();
  if (t == TFrameEventTypes::HitTest() || t == TFrameEventTypes::Paint() || t == TFrameEventTypes::Activate() ||
      t == TFrameEventTypes::MinMaxInfo())
    return true;
  return QWidget::event(e);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (emulated_ && watched == client_ && event->type() == QEvent::Paint) {
    QImage image(client_->size(), QImage::Format_RGB32);
    TEraseBackgroundEvent erase(&image);
    if (QCoreApplication::sendEvent(this, &erase)) {
      QPainter p(client_);
      p.drawImage(0, 0, image);
      return true;
    }
  }
  if (watched == client_ && event->type() == QEvent::ChildAdded) {
    // A widget put on the client area of a form that is on screen appears
    // as a control of the form does, unless its maker shows or hides it
    // first.  It is still being built here, so this waits for the loop.
    QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
    if (child && child->isWidgetType() && client_->isVisible())
      QMetaObject::invokeMethod(
          client_,
          [client = client_, child] {
            auto* w = qobject_cast<QWidget*>(child.data());
            if (w && !w->isWindow() && w->parentWidget() == client && client->isVisible() &&
                !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
              w->show();
          },
          Qt::QueuedConnection);
  }
  if (watched == subGuard_.data() && event->type() == QEvent::Move && OnMove) Guarded(OnMove);
  if (keyPreview_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // Keys bound for one of this form's own controls (not those of a child
    // form, nor of a box or dialog it opened, a window of its own), seen
    // once: at the widget that receives them first.
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    bool first = focus ? w == focus : w == this;
    if (w && first && OwningForm(w) == this && (w == this || w->window() == window())) {
      auto* k = static_cast<QKeyEvent*>(event);
      const bool press = event->type() == QEvent::KeyPress;
      if ((press || KeyPressWentTo(window(), k->key())) && KeyHandled(press ? OnKeyDown : OnKeyUp, k)) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qx
