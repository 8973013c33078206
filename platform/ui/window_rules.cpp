// The window rules' memory of the user's clicks, keys and windows, the
// questions they ask of windows, and the watch over the user's input that
// feeds the rules (window_rules.h states the rules; each has a file of its
// own: window_rules_owner.cpp, _on_top.cpp, _active.cpp, _keys.cpp).
#include "platform/ui/window_rules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/window_rules_internal.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

// ---- what the rules remember ----------------------------------------------------------

// The top-level windows in the order they were last active, latest last.
std::vector<QPointer<QWidget>>& rules::ActiveHistory() {
  static std::vector<QPointer<QWidget>> history;
  return history;
}

// The window the user last clicked or typed in (a menu's popup counts as
// the window it came from), or the window the program last opened for him.
QPointer<QWidget>& rules::InputWindow() {
  static QPointer<QWidget> window;
  return window;
}

// The window the user's last click or key went to, a menu bar's included
// (not a menu's: that counts as the window it came from).
QPointer<QWidget>& rules::LastInputWindow() {
  static QPointer<QWidget> window;
  return window;
}

// The chain of windows the user was in, newest last: a window joins it
// when he clicks or types in it (not by a click that opens a menu of its
// menu bar), when the program opens it or brings it forward for him, and
// when the keys go back to it.  Bars of buttons never join.
std::vector<QPointer<QWidget>>& rules::UserChain() {
  static std::vector<QPointer<QWidget>> chain;
  return chain;
}

// The window the user asked to be active by a click where no window manager
// runs, whose activation the window system has yet to report, and since
// when: a click may close it before (a quick click on its close box).
QPointer<QWidget>& rules::ActivationAsked() {
  static QPointer<QWidget> window;
  return window;
}
QElapsedTimer& rules::ActivationAskedClock() {
  static QElapsedTimer clock;
  return clock;
}

// The window the user hid or minimised (by its own box, the view bar's
// button, a menu item) while it had the keys: the activation step the keys'
// give-back runs does not show it again, until the user's next click or
// key.
QPointer<QWidget>& rules::WentByTheUser() {
  static QPointer<QWidget> window;
  return window;
}

// The give-back hands the keys over also where the toolkit takes that
// window for the active one already (its activation by the click that went
// before was never reported).
bool& rules::GiveBackForced() {
  static bool forced = false;
  return forced;
}

// The window that is to be active again after the active window went, until
// the user's next click or key (or the program bringing a window of its
// own): a window the activation passes through on its way back, or that a
// window manager hands it to on its own, gets no activation step and gives
// the activation back.
QPointer<QWidget>& rules::ResumeTarget() {
  static QPointer<QWidget> target;
  return target;
}
// How often the activation was given back to the resume target (a window
// manager that insists wins after a few rounds).
int& rules::ResumeRounds() {
  static int rounds = 0;
  return rounds;
}
// Since when the resume target waits: a window manager hands the activation
// on at once when a window goes; a later change is the user's own (a switch
// by the window manager's keys, which the program does not see).
QElapsedTimer& rules::ResumeClock() {
  static QElapsedTimer clock;
  return clock;
}
QWidget* rules::WaitingResumeTarget() {
  QPointer<QWidget>& resume = rules::ResumeTarget();
  if (resume && (!rules::ShowsAsWindow(resume) || !rules::ResumeClock().isValid() ||
                 rules::ResumeClock().elapsed() > rules::kResumeWindowMs))
    resume = nullptr;
  return resume.data();
}

// The program's active form as far as the forms' activation steps go: set
// when a form's step runs, cleared when another window of the program
// takes over or the form hides.
QPointer<TForm>& rules::StepActiveForm() {
  static QPointer<TForm> form;
  return form;
}

int& rules::QuietShows() {
  static int quiet = 0;
  return quiet;
}

// Whether the event in hand is the user's key or click (set as it comes,
// cleared once the event loop goes on to the next events): a window shown
// then is the user's doing, a window shown later (a page that arrives, a
// timer) the program's own.
bool& rules::UserInputInHand() {
  static bool inHand = false;
  return inHand;
}
// The user's clicks and keys so far.
std::uint64_t& UserInputCount() {
  static std::uint64_t count = 0;
  return count;
}
std::uint64_t rules::UserInputs() { return UserInputCount(); }
void rules::NoteUserInput() {
  ++UserInputCount();
  if (rules::UserInputInHand()) return;
  rules::UserInputInHand() = true;
  QTimer::singleShot(0, qApp, [] { rules::UserInputInHand() = false; });
}

// The windows the program took away as another window came up (hidden by
// that window's activation step: the tool box as the help or the object
// editor becomes active), and the window that took each away.
std::vector<rules::TTakenAway>& rules::TakenAway() {
  static std::vector<rules::TTakenAway> taken;
  return taken;
}

// Whether w is such a window (and has not shown since).
bool rules::IsTakenAway(const QWidget* w) {
  for (const rules::TTakenAway& t : rules::TakenAway())
    if (t.Window == w) return true;
  return false;
}

// Whether w is a window taken away by a window that is going now, or has
// gone: a window the user works in, it comes back as that window goes,
// where the user can reach it.
bool rules::ComesBackAsItGoes(QWidget* w, const QWidget* going) {
  if (!w || w->isVisible() || !w->isWindow()) return false;
  const auto* f = dynamic_cast<const TForm*>(w);
  if (!f || !f->UserWorksIn() || !f->TakesKeys()) return false;
  for (const rules::TTakenAway& t : rules::TakenAway())
    if (t.Window == w) return (t.By == going || !rules::ShowsAsWindow(t.By)) && rules::WithinModalRun(w);
  return false;
}

// The windows the program makes again for a new style, as they were: the
// window each belonged to and whether it was active.
std::vector<rules::TRemadeWindow>& rules::RemadeWindows() {
  static std::vector<rules::TRemadeWindow> remade;
  return remade;
}
const rules::TRemadeWindow* rules::BeingRemade(const TForm& form) {
  for (const rules::TRemadeWindow& r : rules::RemadeWindows())
    if (r.Form == &form) return &r;
  return nullptr;
}

// ---- windows ----------------------------------------------------------------------------

// Menus, tips and splash pictures: windows of no stacking of their own.
bool rules::IsMenuOrTip(const QWidget* w) {
  const Qt::WindowType t = w->windowType();
  return t == Qt::Popup || t == Qt::ToolTip || t == Qt::SplashScreen;
}

bool rules::ShowsAsWindow(QWidget* w) {
  return w && w->isWindow() && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup &&
         w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen;
}

QWidget* rules::WidgetOfWindow(const QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) return w;
  return nullptr;
}

TForm* rules::MainForm() {
  TApplication* app = TApplication::Instance();
  TForm* main = app ? app->MainForm() : nullptr;
  return main ? main : TMainForm::Current();
}

// Whether w belongs to owner, directly or through the windows it belongs to.
bool rules::OwnedBy(const QWidget* w, const QWidget* owner) {
  if (!w->windowHandle() || !owner->windowHandle()) return false;
  for (const QWindow* o = w->windowHandle()->transientParent(); o; o = o->transientParent())
    if (o == owner->windowHandle()) return true;
  return false;
}

// Whether the keys may go back to w when the window going goes: a window
// that shows (or, with minimisedToo, is minimised now), that the user works
// in (not a bar of buttons), and that is neither the window going nor one
// of its own that goes with it (a modal window's own windows stay as it
// closes: they pass to the window the owner rule gives them then).
bool rules::TakesKeysBack(QWidget* w, const QWidget* going, bool minimisedToo) {
  const bool shows =
      minimisedToo ? w && w->isWindow() && w->isVisible() && !rules::IsMenuOrTip(w) : rules::ShowsAsWindow(w);
  if (!shows || w == going) return false;
  if (going && going->windowModality() == Qt::NonModal && rules::OwnedBy(w, going)) return false;
  const auto* f = dynamic_cast<const TForm*>(w);
  return !f || f->UserWorksIn();
}

// Whether another window of the program that shows lies over the whole of
// w: the user cannot see it (the window going left out, and the windows w
// belongs to, which the rule keeps under it whatever the window system's
// stacking says a moment after a window went).
bool rules::WhollyCovered(QWidget* w, const QWidget* going) {
  const QRect area = w->frameGeometry();
  std::vector<QWidget*> over;
  for (QWidget* o : QApplication::topLevelWidgets())
    if (o != w && o != going && rules::ShowsAsWindow(o) && !rules::OwnedBy(w, o) && o->frameGeometry().contains(area))
      over.push_back(o);
  if (over.empty()) return false;
  over.push_back(w);
  return InStackingOrder(over).back() != w;
}

// Whether the user can reach w while a modal window runs: it is that window
// or one of its own.
bool rules::WithinModalRun(const QWidget* w) {
  const QWidget* modal = QApplication::activeModalWidget();
  return !modal || w == modal || rules::OwnedBy(w, modal);
}

// The window joins the chain of windows the user was in, as its newest.
void rules::JoinUserChain(QWidget* w) {
  if (!w || !w->isWindow() || rules::IsMenuOrTip(w)) return;
  if (const auto* f = dynamic_cast<const TForm*>(w); f && !f->UserWorksIn()) return;
  auto& chain = rules::UserChain();
  chain.erase(std::remove_if(chain.begin(), chain.end(), [w](const QPointer<QWidget>& c) { return !c || c == w; }),
              chain.end());
  chain.emplace_back(w);
}

// The newest window on the chain of windows the user was in that the keys
// may go back to and that the user can see, or that comes back as the
// window going goes (a window it took away as it came up); nullptr: none.
QWidget* rules::NewestWindowTheUserWasIn(const QWidget* going) {
  const auto& chain = rules::UserChain();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    QWidget* w = it->data();
    if (rules::ComesBackAsItGoes(w, going)) return w;
    if (rules::TakesKeysBack(w, going) && rules::WithinModalRun(w) && !rules::WhollyCovered(w, going)) return w;
  }
  return nullptr;
}

// Whether the window the user was in last, of those that show (or the
// window going), is the window going.
bool rules::UserWasInLast(const QWidget* going) {
  const auto& chain = rules::UserChain();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (it->data() == going || rules::ShowsAsWindow(it->data())) return it->data() == going;
  return false;
}

// The windows that hold the input, outermost first: the modal window the
// user works in and the modal windows it belongs to, through their owners.
std::vector<QWidget*> rules::ModalChain() {
  std::vector<QWidget*> chain;
  QWidget* top = QApplication::activeModalWidget();
  if (!top || !top->isVisible() || !top->windowHandle()) return chain;
  for (const QWindow* w = top->windowHandle(); w; w = w->transientParent()) {
    QWidget* widget = rules::WidgetOfWindow(w);
    if (widget && widget->isVisible() && widget->windowModality() != Qt::NonModal) chain.push_back(widget);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// ---- the watch over the user's input -------------------------------------------------

namespace {

class TInputWindowWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && t == QEvent::ZOrderChange && w->isWindow()) {
      rules::KeepModalWindowsOnTop(w);
      rules::KeepMenusOnTop(w);
      return false;
    }
    if (auto* form = dynamic_cast<TForm*>(w);
        form && t == QEvent::Show && form->isWindow() && !event->spontaneous() && WindowManagerRunning())
      rules::KeepOverOwnerReachingTheScreen(*form);
    // A box of the window system's own that goes (the file dialog's "not
    // found" message) gives the keys back to the window it belongs to, also
    // where no window manager does.
    if (w && t == QEvent::Hide && w->isWindow() && !event->spontaneous() && !dynamic_cast<TForm*>(w) &&
        !rules::IsMenuOrTip(w) && (w->isActiveWindow() || w->windowModality() != Qt::NonModal)) {
      QWidget* owner = TWindowRules::OwnerOf(w);
      if (!owner && w->parentWidget()) owner = w->parentWidget()->window();
      if (owner && owner != w && rules::ShowsAsWindow(owner)) {
        QPointer<QWidget> back(owner);
        QMetaObject::invokeMethod(
            qApp,
            [back] {
              if (back && (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == back))
                TWindowRules::ActivateOwnerAgain(back);
            },
            Qt::QueuedConnection);
      }
      return false;
    }
    // A menu at its end (chosen from, or closed by Escape or a click
    // elsewhere) gives the keys back to the window the user opened it in,
    // where the window system hands them elsewhere (the window that was
    // active before a right click in another one, where no window manager
    // runs).
    if (w && t == QEvent::Hide && w->isWindow() && w->windowType() == Qt::Popup) {
      GiveKeysBackAfterMenu();
      return false;
    }
    // A window that appears is where the user works next, as it takes the
    // input: a box it brings at once comes up over it, also before the
    // window system has made it the active window.
    // (A modal window is found as such.)
    if (w && t == QEvent::Show && w->isWindow() && !event->spontaneous() && !rules::IsMenuOrTip(w) &&
        w->windowType() != Qt::Tool && w->windowModality() == Qt::NonModal &&
        !w->testAttribute(Qt::WA_ShowWithoutActivating) && rules::QuietShows() == 0 &&
        (!QApplication::activePopupWidget() || rules::UserInputInHand())) {
      rules::InputWindow() = w;
      return false;
    }
    // (A key that a short cut takes reaches no window as a press.)
    if (w && t == QEvent::ShortcutOverride) rules::NoteKeyPress(static_cast<QKeyEvent*>(event)->key(), w->window());
    // (A second press soon after the first comes as a double click: a press all the same.)
    const bool press = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick;
    if (!w || (!press && t != QEvent::KeyPress)) return false;
    if (event->spontaneous()) {
      rules::NoteUserInput();
      rules::WentByTheUser() = nullptr;
    }
    // (A key or a click an open menu passes on to its menu bar, Left or
    // Right to the title beside, is the menu's: the user is still in the
    // window he opened it from, a view whose keys opened the main window's
    // menu.)
    if (!event->spontaneous() && QApplication::activePopupWidget() && qobject_cast<QMenuBar*>(w)) return false;
    QWidget* window = w->window();
    if (t == QEvent::KeyPress) rules::NoteKeyPress(static_cast<QKeyEvent*>(event)->key(), window);
    if (rules::ResumeTarget()) {
      // The user works on: a window the activation stopped at on its way
      // back is the active form now.
      rules::ResumeTarget() = nullptr;
      if (window->isActiveWindow() && dynamic_cast<TForm*>(window) && TForm::ActiveForm() != window) {
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(window, &activation);
      }
    }
    if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return false;
    if (press)
      if (auto* form = dynamic_cast<TForm*>(window)) {
        rules::KeepWindowsOverBroughtForward(*form);
        if (!WindowManagerRunning()) rules::BringForwardByClick(*form);
      }
    // (A click that opens a menu of the main window's menu bar leaves the
    // user in the window he was in, a view inside the main window's frame
    // whose commands it holds: a window a menu item opens gives the keys
    // back there. Any other window's menu bar is that window's own.)
    auto* bar = press ? qobject_cast<QMenuBar*>(w) : nullptr;
    if (bar && window != rules::MainForm()) bar = nullptr;
    if (event->spontaneous() && !(bar && bar->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint())))
      rules::JoinUserChain(window);
    rules::LastInputWindow() = window;
    rules::InputWindow() = window;
    if (t == QEvent::KeyPress) return rules::CloseKey(w, static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  static void GiveKeysBackAfterMenu() {
    QPointer<QWidget> target = rules::LastInputWindow(), input = rules::InputWindow();
    QMetaObject::invokeMethod(
        qApp,
        [target, input] {
          // (Not while a menu of the same chain is still open, nor past a
          // window the menu's command opened, modal or not.)
          if (QApplication::activePopupWidget() || rules::InputWindow() != input || !target) return;
          if (!rules::TakesKeysBack(target, nullptr) || !rules::WithinModalRun(target)) return;
          if (QApplication::activeWindow() == target) return;
          TWindowRules::ActivateOwnerAgain(target);
        },
        Qt::QueuedConnection);
  }
};

}  // namespace

// ---- watching ---------------------------------------------------------------------------

namespace {
// When the screen's size changes, the windows on it are sized for it: a
// window that covered the screen covers it again; one that would reach
// past its new edges moves back onto it (and shrinks to fit where it is
// larger).  Hidden windows are sized so as they show again.
void KeepFormsOnScreen(const QRect& area) {
  if (area.isEmpty()) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (!f || !f->isVisible() || f->SubWindow() || rules::IsMenuOrTip(f) || f->WindowState() != wsNormal) continue;
    f->FollowScreenSize();
    // (Also where only the screen's work area changed.)
    const QRect r(f->Left(), f->Top(), f->Width(), f->Height());
    const int width = std::min(r.width(), area.width()), height = std::min(r.height(), area.height());
    const int x = std::clamp(r.x(), area.left(), area.right() + 1 - width);
    const int y = std::clamp(r.y(), area.top(), area.bottom() + 1 - height);
    if (QRect(x, y, width, height) != r) f->SetBounds(x, y, width, height);
  }
}

void WatchScreenSize(QObject* watch) {
  static QPointer<QScreen> watched;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || screen == watched) return;
  watched = screen;
  QObject::connect(screen, &QScreen::availableGeometryChanged, watch, &KeepFormsOnScreen);
}
}  // namespace

void TWindowRules::Watch() {
  static QPointer<QObject> watch;
  if (watch || !qApp) return;
  watch = new TInputWindowWatch(qApp);
  qApp->installEventFilter(watch);
  WatchWindowManagerStacking(rules::KeepStayOnTopWindowsOverOwners);
  WatchScreenSize(watch);
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, watch, [w = watch.data()] {
    WatchScreenSize(w);
    if (QScreen* screen = QGuiApplication::primaryScreen()) KeepFormsOnScreen(screen->availableGeometry());
  });
  QObject::connect(qApp, &QApplication::focusChanged, watch, [] {
    QWidget* active = QApplication::activeWindow();
    if (!active || active->windowType() == Qt::Popup || active->windowType() == Qt::ToolTip) return;
    auto& h = rules::ActiveHistory();
    h.erase(std::remove_if(h.begin(), h.end(), [active](const QPointer<QWidget>& w) { return !w || w == active; }),
            h.end());
    h.emplace_back(active);
  });
}

}  // namespace qx
