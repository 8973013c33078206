#include "platform/ui/form.h"

#include <QAbstractSpinBox>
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
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ui/desktop.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/window_rules.h"
#include "platform/ui/window_rules_internal.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

namespace {

// What a window manager's frame may offer for a border and its icons: a
// dialog border is never sized, minimised or maximised; a single border is
// not sized.
TFrameOffers OffersOf(TFormBorderStyle border, TBorderIcons icons) {
  TFrameOffers o;
  const bool menu = (icons & biSystemMenu) != 0;
  o.Resize = border == bsSizeable;
  o.Minimise = menu && (icons & biMinimize) && border != bsDialog;
  o.Maximise = menu && (icons & biMaximize) && border != bsDialog;
  o.Close = menu;
  return o;
}

// Whether the window manager's frame holds back something of the usual
// (a sizing frame with all its boxes), told the window manager itself.
bool Restricted(const TFrameOffers& o) { return !o.Resize || !o.Minimise || !o.Maximise || !o.Close; }

// Whether a window manager frames the form by what its border asks (tool
// windows keep what their window type gives them).
bool FramedByItsBorder(const TForm& f) {
  const TFormBorderStyle b = f.BorderStyle();
  return !f.SubWindow() && f.isWindow() && !f.FrameEmulated() && b != bsNone && b != bsToolWindow && b != bsSizeToolWin;
}

// The forms whose modal run runs now, the innermost last.
std::vector<QPointer<TForm>>& RunningModalForms() {
  static std::vector<QPointer<TForm>> forms;
  return forms;
}

}  // namespace

TForm::TForm(TFormStyle style) : QWidget(nullptr), style_(style) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  client_ = new QWidget(this);
  client_->installEventFilter(this);
  layout_->addWidget(client_, 1);
  // The form takes the focus when it becomes active and none of its controls
  // can, never by a click: a click on its caption or on a part of it that
  // takes no focus leaves the focused control as it was.
  setFocusPolicy(Qt::TabFocus);
  resize(320, 240);
  SetColor(color_);
  setWindowFlags(TopLevelFlags());
  TWindowRules::Watch();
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

namespace {
// The frames the window manager gave the program's windows, as last seen:
// one with sizing handles, one without (a fixed dialog's).
QMargins& WindowManagerFrame(bool sizeable) {
  static QMargins frames[2];
  return frames[sizeable ? 1 : 0];
}
bool WindowManagerFramed() { return !WindowManagerFrame(true).isNull() || !WindowManagerFrame(false).isNull(); }
// The frame a window is expected to get: the last of its kind, or for a
// fixed frame not yet seen, a sizeable one whose foot is as thin as its
// sides.
QMargins ExpectedFrame(bool sizeable) {
  const QMargins& own = WindowManagerFrame(sizeable);
  if (!own.isNull()) return own;
  const QMargins& other = WindowManagerFrame(!sizeable);
  if (sizeable || other.isNull()) return other;
  return {other.left(), other.top(), other.right(), other.left()};
}
// The frame the window system measures around a top-level window. Until a
// window manager says what frame it gives a window, the window system
// measures the window inside whatever holds it: in the frame of a window
// manager that has taken the window in but not yet sized the frame around
// it (a frame starts a pixel small), the sides it measures reach into the
// window. No window manager draws such a frame: it is not known yet.
QMargins WindowSystemFrame(const QWindow* w) {
  const QMargins m = w ? w->frameMargins() : QMargins();
  if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return {};
  return m;
}
}  // namespace

bool TForm::FramedByOthers() const {
  return isWindow() && !SubWindow() && style_ != fsMDIChild && !emulated_ && border_ != bsNone;
}

QMargins TForm::FrameMargins() const {
  const QMargins m = WindowSystemFrame(windowHandle());
  // A window without a border has no frame, also while the window system
  // still tells the frame it had before it lost its border (the tool box
  // docked from floating).
  if (!FramedByOthers()) return border_ == bsNone && !SubWindow() ? QMargins() : m;
  // (A window typed as a tool window keeps the frame its type gives it.)
  const bool sizeable = !FramedByItsBorder(*this) || OffersOf(border_, icons_).Resize;
  if (!m.isNull()) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) WindowManagerFrame(sizeable) = m;
    return m;
  }
  // Before the window manager frames a window that has yet to show, its
  // frame is taken to be the one it gave the program's other windows, so
  // that bounds and places set before showing are those of the frame.
  if (!isVisible()) return ExpectedFrame(sizeable);
  return m;
}

// Without a window manager the form draws its frame around its client area
// when it first shows (bounds set with the frame keep their size).
QSize TForm::DrawnFrameToCome() const {
  if (!FramedByOthers() || isVisible() || !framedBounds_.isNull() || WindowManagerFramed() ||
      WindowManagerRunning())
    return QSize(0, 0);
  TFrameSizes f = FrameSizesFor(border_);
  if (!captionBar_) f.CaptionHeight = 0;
  return {2 * f.FrameWidth, 2 * f.FrameHeight + f.CaptionHeight};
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
  return QWidget::width() + m.left() + m.right() + DrawnFrameToCome().width();
}
int TForm::Height() const {
  if (QMdiSubWindow* s = SubWindow()) return s->height();
  QMargins m = FrameMargins();
  return QWidget::height() + m.top() + m.bottom() + DrawnFrameToCome().height();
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
  // (Before it shows, the frame is the one it is expected to get: the
  // bounds are checked against the real one when it first shows framed.)
  const QRect asked = framedBounds_;
  const bool askedSize = framedByGuess_ && asked.size() == QSize(width, height);
  framedBounds_ = QRect();
  const bool framed = !emulated_ && border_ != bsNone;
  const bool guessed = !m.isNull() && WindowSystemFrame(windowHandle()).isNull();
  // (Bounds that keep the size the window has by the frame taken for it
  // move it: the frame that comes keeps its client's size.)
  const bool keepsSize = width == Width() && height == Height();
  if (framed && ((!isVisible() && (m.isNull() || guessed || !WindowManagerRunning())) ||
                 (isVisible() && m.isNull() && WindowManagerRunning()))) {
    framedBounds_ = QRect(left, top, width, height);
    framedKeepsSize_ = keepsSize && (asked.isNull() || framedKeepsSize_);
  }
  // (With no frame seen yet under a window manager, bounds that ask a size
  // of their own (not the client's, nor the one asked before) went to the
  // client: they are checked against the frame as it first shows, as a
  // guessed frame's are.  Bounds that keep the client's size only move it.)
  const bool ownSize = askedSize || QSize(width, height) != QWidget::size();
  // (So are bounds asked for a window on the screen that a window manager
  // has yet to frame anew: one made again for a border it did not have.)
  framedByGuess_ = framed && ((!isVisible() && (guessed || (m.isNull() && WindowManagerRunning() && ownSize))) ||
                              (isVisible() && m.isNull() && WindowManagerRunning()));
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
  ResizeFollowingHeldSize([&] {
    setGeometry(left + m.left(), top + m.top(), std::max(width - m.left() - m.right(), 0),
                std::max(height - m.top() - m.bottom(), 0));
  });
  if (const QScreen* screen = QGuiApplication::primaryScreen()) sizedForScreen_ = screen->geometry();
}

void TForm::FollowScreenSize() {
  if (SubWindow() || !isWindow()) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect now = screen->geometry(), area = screen->availableGeometry();
  const QRect sizedFor = sizedForScreen_;
  sizedForScreen_ = now;
  if (sizedFor == now || area.isEmpty() || WindowState() != wsNormal) return;
  const QRect r(Left(), Top(), Width(), Height());
  if (r == sizedFor) {
    SetBounds(now.x(), now.y(), now.width(), now.height());
    return;
  }
  const int width = std::min(r.width(), area.width()), height = std::min(r.height(), area.height());
  const int x = std::clamp(r.x(), area.left(), area.right() + 1 - width);
  const int y = std::clamp(r.y(), area.top(), area.bottom() + 1 - height);
  if (QRect(x, y, width, height) != r) SetBounds(x, y, width, height);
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
  framedByGuess_ = false;
  int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
  const TFrameSizes f = NCSizes();
  width += 2 * f.FrameWidth;
  height += 2 * f.FrameHeight + f.CaptionHeight;
  if (SubWindow()) {
    int dw = SubWindow()->width() - QWidget::width(), dh = SubWindow()->height() - QWidget::height();
    SubWindow()->resize(width + dw, height + menu + dh);
  }
  ResizeFollowingHeldSize([&] { resize(width, height + menu); });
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
  if (!takesKeys_) f |= Qt::WindowDoesNotAcceptFocus;
  return f;
}

void TForm::SetTakesKeys(bool on) {
  if (on == takesKeys_) return;
  takesKeys_ = on;
  if (!SubWindow()) setWindowFlag(Qt::WindowDoesNotAcceptFocus, !on);
}

void TForm::ApplyStyle() {
  const bool wasVisible = Visible();
  // Shown, it comes back as it was: with its owner, and active only if it was.
  std::optional<TRemadeWindowScope> remade;
  if (wasVisible && !SubWindow()) remade.emplace(*this);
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
  if ((s & Qt::WindowMaximized) || heldRestore_.isValid()) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  QWidget* f = Frame();
  if (heldRestore_.isValid() && state != wsMinimized) {
    // Held maximised while shorter: its place first, so that Restore gives
    // it back, and a window manager that maximises it keeps that place.
    const QRect place = heldRestore_;
    heldRestore_ = QRect();
    f->setGeometry(place);
    if (state == wsNormal) return;
  }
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

void TForm::SetHeightKeepingState(int height) {
  QWidget* f = Frame();
  if (SubWindow() || WindowState() != wsMaximized) {
    SetHeight(height);
    return;
  }
  if (!WindowManagerRunning()) {
    // The form keeps the state itself: the window stays maximised, and
    // restores to the place it had.
    const QRect place = restoredGeometry_;
    const Qt::WindowStates state = f->windowState();
    SetHeight(height);
    if (f->windowState() != state) f->setWindowState(state);
    restoredGeometry_ = place;
    return;
  }
  if (heldRestore_.isValid()) {
    // As tall as it was maximised: maximised again.
    if (height >= heldHeight_) {
      SetWindowState(wsMaximized);
      return;
    }
    const QRect place = heldRestore_;
    SetHeight(height);
    heldRestore_ = place;
    heldShort_ = height;
    return;
  }
  // A window manager takes a maximised window whose size the program sets
  // out of the maximised state: the form holds it maximised, with the
  // place it had before it was maximised.
  const QRect place = f->normalGeometry().isValid() ? f->normalGeometry() : f->geometry();
  const int full = Height();
  SetHeight(height);
  heldRestore_ = place;
  heldHeight_ = full;
  heldShort_ = height;
}

void TForm::PutAwayWithMainWindow() { TWindowRules::PutAwayWithMainWindow(*this); }

void TForm::ComeBackFromMinimised() {
  if (SubWindow() || !isWindow() || !isMinimized()) return;
  TApplication* app = TApplication::Instance();
  if (TForm* main = app ? app->MainForm() : nullptr; main && main != this && main->isMinimized()) return;
  setWindowState(windowState() & ~Qt::WindowMinimized);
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
  if (!moved || position_ != poDefault) {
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
    QSize size(Width(), Height());
    QMargins toCome;
    if (FramedByOthers() && WindowManagerRunning() && !WindowManagerFramed() && framedBounds_.isNull()) {
      // The first window the window manager frames: it is placed by the
      // frame the window manager says it will get. Only its place: a window
      // manager may guess a sizing foot before it knows whether the window
      // can be sized, so a fixed frame's foot is taken as thin as its sides.
      toCome = FrameToCome(*this);
      if (FramedByItsBorder(*this) && !OffersOf(border_, icons_).Resize) toCome.setBottom(toCome.left());
      size = QSize(QWidget::width() + toCome.left() + toCome.right(),
                   QWidget::height() + toCome.top() + toCome.bottom());
    }
    int x = around.x() + (around.width() - size.width()) / 2, y = around.y() + (around.height() - size.height()) / 2;
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    // (The frame's place: a window manager's frame yet to come is counted
    // as the frame it gave the program's other windows.)
    // Bounds asked with the frame before any frame was seen are asked
    // again at the new place, so that they are put right by the frame when
    // it comes.
    if (!toCome.isNull())
      setGeometry(x + toCome.left(), y + toCome.top(), QWidget::width(), QWidget::height());
    else if (FramedByOthers() && windowHandle() && WindowSystemFrame(windowHandle()).isNull() &&
             (!FrameMargins().isNull() || (!framedBounds_.isNull() && WindowManagerRunning())))
      SetBounds(x, y, size.width(), size.height());
    else
      move(x, y);
  }
}

void TForm::Show() {
  // Hidden by the user a moment ago: the activation of the window the keys
  // went to does not bring it back.
  if (TWindowRules::ShowHeldBack(*this)) return;
  if (style_ == fsMDIChild && !SubWindow() && Host()) ApplyStyle();
  PrepareFirstShow();
  if (SubWindow()) {
    QWidget::show();
    SubWindow()->show();
    SubWindow()->raise();
    if (QMdiArea* area = SubWindow()->mdiArea()) area->setActiveSubWindow(SubWindow());
  } else {
    // (One that gave way to the main window comes forward again.)
    rules::TakeBackItsPlace(*this);
    ComeBackFromMinimised();
    // Sized for the screen it shows on (it may have changed since).
    if (!isVisible() && !sizedForScreen_.isNull()) FollowScreenSize();
    // A window that appears takes the keyboard (Escape, Return, its keys),
    // also where no window manager hands it over; it is the active form
    // from the start, so its activation step runs with its show step.
    const bool takesFocus = activateOnShow_ || TWindowRules::ActivatesOnShow(*this);
    const bool wasAsked = activateOnShow_;
    activateOnShow_ = takesFocus;
    // Shown again while a modal window runs, it comes to that one.
    if (isVisible()) TWindowRules::TakeOwner(*this);
    show();
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && sizedForScreen_.isNull())
      sizedForScreen_ = screen->geometry();
    activateOnShow_ = wasAsked;
    raise();
    // (A window the user opens is brought forward: it comes up over the
    // stay-on-top windows that give way to such windows.)
    TWindowRules::RaiseOwnedWindows(*this, takesFocus);
    if (takesFocus) TWindowRules::Activate(*this);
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

void TForm::Release() {
  if (SubWindow())
    SubWindow()->deleteLater();
  else
    deleteLater();
}

int TForm::ShowModal() { return Interaction().ShowModal(*this); }

namespace {
unsigned g_modalRunsStarted = 0;
}  // namespace

unsigned TForm::ModalRunsStarted() { return g_modalRunsStarted; }

int TForm::ExecModal() {
  ++g_modalRunsStarted;
  QPointer<TForm> self(this);
  QPointer<TForm> previous = ActiveForm();
  const std::function<void()> restore = KeepModalState();
  modalResult_ = mrNone;
  QEventLoop loop;
  loop_ = &loop;
  shownInRun_ = false;
  // (A window already on the screen greys its minimise box now.)
  if (Visible()) NCRepaint();
  Frame()->setWindowModality(Qt::ApplicationModal);
  // A window that holds the input shows whole, over the program's windows
  // that stay on top (the view bar, the tool box), also those that show
  // only while it runs.
  liftedForModal_ = TWindowRules::LiftsForModalRun(*this);
  if (liftedForModal_) SetStaysOnTopFlag(true);
  runEnded_ = false;
  RunningModalForms().emplace_back(this);
  struct TLeaveRun {
    TForm* form;
    ~TLeaveRun() {
      std::vector<QPointer<TForm>>& running = RunningModalForms();
      running.erase(std::remove_if(running.begin(), running.end(),
                                   [this](const QPointer<TForm>& f) { return f.isNull() || f.data() == form; }),
                    running.end());
    }
  } leave{this};
  const bool again = ranModal_;
  StartKeysWhereTheyFirstStarted();
  QPointer<QWidget> placed = focusWidget();
  Show();
  // The show step set the controls up afresh (a choice cleared, so that Tab
  // reaches another of its buttons) and left the keys where they were:
  // they start where that choice gives them now.
  if (again && self && Visible() && focusWidget() == placed) StartKeysWhereTheyFirstStarted();
  bool release = false, closedByItsClose = false;
  while (self && Visible()) {
    if (modalResult_ == mrNone && !runEnded_) loop.exec(QEventLoop::DialogExec);
    if (!self || !Visible()) break;  // closed (its close steps ran) or hidden
    // The program ends: the run ends with it, its close question not asked.
    if (runEnded_) break;
    // A modal result ends the run as a close does: the form's close
    // question and its close step run, and either may keep it open.
    if (!RunCloseSteps(caHide, release)) {
      if (self) modalResult_ = mrNone;
      continue;
    }
    closedByItsClose = true;
    break;
  }
  if (!self) return mrCancel;
  loop_ = nullptr;
  if (modalResult_ == mrNone || runEnded_) modalResult_ = mrCancel;
  // Gone by its close steps (its close question answered), as a close by
  // its close box: not shown again to ask what it asked.
  if (closedByItsClose) closed_ = true;
  Hide();
  if (release) Release();
  if (liftedForModal_) {
    liftedForModal_ = false;
    SetStaysOnTopFlag(stayOnTop_);
  }
  Frame()->setWindowModality(Qt::NonModal);
  TWindowRules::PassOnOwnedWindows(*this);
  if (previous && previous != this) ResumeActiveForm(previous);
  if (restore) restore();
  return modalResult_;
}

void TForm::TakeTypedNumber() {
  // A spin box takes a typed number as the user enters it: one that has
  // the keys as its modal window goes (Escape, the close box) takes it now,
  // as it would had the user left it.
  for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w); spin && isAncestorOf(spin)) {
      spin->interpretText();
      return;
    }
  }
}

void TForm::StartKeysWhereTheyFirstStarted() {
  // A dialog made once and asked again starts each question with the keys
  // where its first one started them, not in the field the user left them
  // in last time (its show and activation steps may still place them).
  if (!ranModal_) {
    ranModal_ = true;
    firstModalFocus_ = focusWidget();
    return;
  }
  QWidget* start = firstModalFocus_;
  if (start && !start->isEnabled()) start = nullptr;
  // None chosen: the first control the Tab key reaches, where the window
  // system's activation put them the first time.
  for (QWidget* w = nextInFocusChain(); !start && w && w != this; w = w->nextInFocusChain())
    if (isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy())
      start = w;
  if (QWidget* last = focusWidget(); last && last != start) last->clearFocus();
  if (start) start->setFocus(Qt::OtherFocusReason);
}

bool TForm::RunCloseSteps(TCloseAction initial, bool& release, TCloseAction* chosen) {
  if (closing_) return false;
  closing_ = true;
  QPointer<TForm> self(this);
  TCloseAction action = caNone;
  if (DoCloseQuery() && self) {
    action = initial;
    DoClose(action);
  }
  if (!self) return false;
  closing_ = false;
  if (chosen) *chosen = action;
  release = action == caFree;
  return action != caNone;
}

void TForm::EndModalRuns() {
  for (const QPointer<TForm>& f : std::vector<QPointer<TForm>>(RunningModalForms())) {
    if (!f) continue;
    f->runEnded_ = true;
    if (f->loop_) f->loop_->quit();
  }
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
void TForm::DoResume() {}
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
    closed_ = false;
    TWindowRules::Shown(*this);
    TWindowRules::TakeOwner(*this);
    // The windows named to belong to this one come to it.
    TWindowRules::TakeNamedWindows(*this);
    // A window made again (new flags) starts without the task-bar state.
    if (taskbar_ >= 0 && !SubWindow()) SetSkipTaskbar(this, taskbar_ == 0);
    // A window manager's frame offers the boxes the border and its icons
    // ask for, and sizing only for a sizeable border.
    if (FramedByItsBorder(*this) && Restricted(OffersOf(border_, icons_))) {
      SetFrameOffers(this, OffersOf(border_, icons_));
      // The window system may make the window anew as it shows (a change
      // of its flags since it was last shown) and tell the window manager
      // its own frame hints, which offer sizing: until it is on the screen
      // the window's size is fixed, so that the frame it gets first is the
      // one without sizing handles, not one redrawn when the hints above
      // are told again.
      if (!OffersOf(border_, icons_).Resize && WindowManagerRunning()) HoldSizeWhileMapped(true);
    }
  }
  QWidget::showEvent(e);
  if (loop_) shownInRun_ = true;
  // (Its window's exposure tells when the window manager has framed it.)
  if (QWindow* w = windowHandle(); w && !SubWindow()) w->installEventFilter(this);
  if (!e->spontaneous()) {
    // Back: the windows that went away with it come back with it.
    TApplication* app = TApplication::Instance();
    if (app && app->MainForm() == this) TWindowRules::BringBackWithMainWindow();
  }
  if (!e->spontaneous()) {
    QPointer<TForm> self(this);
    DoShow();
    if (self && activateOnShow_) RunActivation();
  }
}

void TForm::hideEvent(QHideEvent* e) {
  // The active window goes: the window the user was in before it, or the
  // window it belongs to, is active again.
  QWidget* back = e->spontaneous() ? nullptr : TWindowRules::ActiveGoes(*this);
  if (loop_ && !e->spontaneous()) TakeTypedNumber();
  QWidget::hideEvent(e);
  if (back) {
    TWindowRules::WentAway(*this);
    TWindowRules::ActivateOwnerAgain(back);
  }
  if (!e->spontaneous()) {
    HoldSizeWhileMapped(false);
    DoHide();
    TWindowRules::Hidden(*this);
  }
  // (A window that is yet to show in its modal run, or that is being made
  // again for a new style, leaves the run as it is: the toolkit hides a
  // window as it makes it anew, also one that never showed.)
  if (loop_ && !isVisible() && shownInRun_ && !rules::BeingRemade(*this)) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    loop_->quit();
  }
}

void TForm::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->ignore();
    return;
  }
  QPointer<TForm> self(this);
  TCloseAction action = loop_ ? caHide : (style_ == fsMDIChild && SubWindow() ? caMinimize : caHide);
  bool release = false;
  const bool accept = RunCloseSteps(action, release, &action);
  if (!self) return;
  if (!accept) {
    e->ignore();
    return;
  }
  if (loop_ && modalResult_ == mrNone) modalResult_ = mrCancel;
  switch (action) {
    case caNone: break;
    case caHide:
      e->accept();
      closed_ = true;
      break;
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
  // Held maximised while short, and made taller by hand: a window of its
  // own size again.
  if (heldRestore_.isValid() && Height() > 2 * heldShort_) heldRestore_ = QRect();
  DoResize();
}

void TForm::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  ApplyFramedBounds(false);
  if (OnMove && !SubWindow()) Guarded(OnMove);
}

// The bounds asked before the window manager framed the window, applied
// with the frame at the window's first move after it shows (a window
// manager that places the client anew). Where the window manager keeps the
// client where it was asked and sends no move, they are dropped as the
// window first appears framed: otherwise the first move the user makes
// would take the window back to them.
void TForm::ApplyFramedBounds(bool dropOnly) {
  if (framedBounds_.isNull() || !isVisible() || SubWindow() || FrameMargins().isNull()) return;
  QRect r = framedBounds_;
  const bool guessed = framedByGuess_;
  framedBounds_ = QRect();
  framedByGuess_ = false;
  // (Bounds that only moved the window keep its client's size.)
  if (framedKeepsSize_) r.setSize(QSize(Width(), Height()));
  framedKeepsSize_ = false;
  // A frame other than the one expected moved or sized the window: it is
  // put right once, before the user can move it.
  if (!dropOnly || (guessed && QRect(Left(), Top(), Width(), Height()) != r))
    SetBounds(r.x(), r.y(), r.width(), r.height());
  framedBounds_ = QRect();
  framedByGuess_ = false;
}

// The toolkit makes the window anew for the flag and puts a placed window
// back by its frame, which it does not know for a window that has yet to
// show (the frame would stand where the client was): the client goes back
// where it stood.
void TForm::SetStaysOnTopFlag(bool on) {
  const QRect client = geometry();
  const bool placed = testAttribute(Qt::WA_Moved);
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (!SubWindow() && placed) setGeometry(client);
}

void TForm::HoldSizeWhileMapped(bool on) {
  if (on == sizeHeld_) return;
  sizeHeld_ = on;
  if (on) {
    heldMinimum_ = minimumSize();
    heldMaximum_ = maximumSize();
    setMinimumSize(size());
    setMaximumSize(size());
  } else {
    setMinimumSize(heldMinimum_);
    setMaximumSize(heldMaximum_);
  }
}

// A size held while the window is being mapped follows the size the
// program gives it.
void TForm::ResizeFollowingHeldSize(const std::function<void()>& resize) {
  const bool held = sizeHeld_;
  if (held) HoldSizeWhileMapped(false);
  resize();
  if (held) HoldSizeWhileMapped(true);
}

void TForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The main window minimised, by whatever road, takes the windows that gave
  // way to it along.
  if (e->type() == QEvent::WindowStateChange && !SubWindow() && isMinimized() &&
      !(static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) && rules::MainForm() == this)
    rules::TakeAlongWindowsThatGaveWay(*this, e->spontaneous());
  if (e->type() == QEvent::ActivationChange && !SubWindow()) {
    TWindowRules::ActivationChanged(*this);
    UpdateNCActive();
  }
  if (e->type() == QEvent::WindowStateChange && !SubWindow() &&
      (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) && !isMinimized())
    TWindowRules::BackFromMinimised(*this);
  if (e->type() == QEvent::WindowStateChange && !SubWindow() && !ownMinimize_) {
    // A minimize from the window system cannot be refused before it
    // happens: a hook that refuses it has the window restored.
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    if ((windowState() & Qt::WindowMinimized) && !(old & Qt::WindowMinimized)) {
      TSysCommandEvent ev(SC_MINIMIZE, {}, true);
      QPointer<TForm> self(this);
      if (QCoreApplication::sendEvent(this, &ev))
        setWindowState(old);
      else if (self && isMinimized())
        TWindowRules::Minimised(*this, e->spontaneous());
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
  TWindowRules::PressReachedForm(*this, e->key());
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
    // Return that no control took presses the form's default button.
    if (key == Qt::Key_Return && !e->isAutoRepeat())
      for (QPushButton* b : findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible() && b->isEnabled() && OwningForm(b) == this) {
          e->accept();
          b->click();
          return;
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
  // one that the press closed), or to a control that used it, is not this
  // form's key.
  if (!keyPreview_ && TWindowRules::ReleaseIsTheForms(*this, e->key()) && KeyHandled(OnKeyUp, e)) return;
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

void TForm::contextMenuEvent(QContextMenuEvent* e) {
  // (The right button on the frame is the frame's: its system menu.)
  const bool onFrame = e->reason() == QContextMenuEvent::Mouse && !client_->geometry().contains(e->pos());
  if (!PopupMenu || !PopupMenu->Menu() || !isEnabled() || onFrame) {
    e->ignore();
    return;
  }
  e->accept();
  const QPoint at = e->globalPos();
  Guarded([&] { PopupMenu->Popup(at.x(), at.y()); });
}

void TForm::mouseDoubleClickEvent(QMouseEvent* e) {
  if (NCMouse(e, QEvent::MouseButtonDblClick)) return;
  QWidget::mouseDoubleClickEvent(e);
}

bool TForm::focusNextPrevChild(bool next) {
  // A form takes the focus only where none of its controls can (see the
  // constructor): for the step of a Tab, no form of the window is a stop,
  // so that the keys never go where nothing shows them.
  std::vector<QWidget*> forms;
  QWidget* const top = window();
  QWidget* w = top;
  do {
    if (dynamic_cast<TForm*>(w) != nullptr && w->focusPolicy() == Qt::TabFocus) forms.push_back(w);
    w = w->nextInFocusChain();
  } while (w != nullptr && w != top);
  for (QWidget* f : forms) f->setFocusPolicy(Qt::NoFocus);
  const bool moved = QWidget::focusNextPrevChild(next);
  for (QWidget* f : forms) f->setFocusPolicy(Qt::TabFocus);
  return moved;
}

bool TForm::event(QEvent* e) {
  const QEvent::Type t = e->type();
  if (t == TFrameEventTypes::Mouse()) {
    auto* m = static_cast<TNCMouseEvent*>(e);
    const int code = m->HitTest;
    if (m->Kind == QEvent::MouseButtonPress && m->Button == Qt::LeftButton) {
      if (code == HTCAPTION) {
        BringToFrontByItsFrame();
        SysCommand(SC_DRAGMOVE, m->GlobalPos);
      } else if (IsSizingHitTest(code)) {
        StartTracking(code, m->GlobalPos, true);
      } else if ((code == HTCLOSE || code == HTMINBUTTON || code == HTMAXBUTTON) && SystemButtonEnabled(code)) {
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
  // A window framed without a minimise box may be one a window manager does
  // not focus by a click on its client area (Openbox, for the window type
  // that keeps the box away): the click asks for the keys.
  if (event->type() == QEvent::MouseButtonPress && watched == windowHandle() && !isActiveWindow() &&
      FramedByItsBorder(*this) && !OffersOf(border_, icons_).Minimise && WindowManagerRunning())
    activateWindow();
  // The window system may have made the window anew for a change of its
  // flags after it was told: told again as it shows.
  if (event->type() == QEvent::Expose && watched == windowHandle() && FramedByItsBorder(*this) &&
      Restricted(OffersOf(border_, icons_))) {
    SetFrameOffers(this, OffersOf(border_, icons_), true);
    HoldSizeWhileMapped(false);
  }
  if (event->type() == QEvent::Expose && !framedBounds_.isNull() && watched == windowHandle())
    QMetaObject::invokeMethod(this, [this] { ApplyFramedBounds(true); }, Qt::QueuedConnection);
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
  if (keyPreview_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
      TWindowRules::PreviewKey(*this, watched, event))
    return true;
  return QWidget::eventFilter(watched, event);
}

}  // namespace qx
