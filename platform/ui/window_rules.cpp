// The rules of the program's windows: owner, on top, active, keys (see
// window_rules.h for the rules as a user meets them).
#include "platform/ui/window_rules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/ui/desktop.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/window_rules_internal.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

namespace {

bool ShowsAsWindow(QWidget* w);

// ---- what the rules remember ----------------------------------------------------------

// The top-level windows in the order they were last active, latest last.
std::vector<QPointer<QWidget>>& ActiveHistory() {
  static std::vector<QPointer<QWidget>> history;
  return history;
}

// The window the user last clicked or typed in (a menu's popup counts as
// the window it came from), or the window the program last opened for him.
QPointer<QWidget>& InputWindow() {
  static QPointer<QWidget> window;
  return window;
}

// The window the user's last click or key went to, a menu bar's included
// (not a menu's: that counts as the window it came from).
QPointer<QWidget>& LastInputWindow() {
  static QPointer<QWidget> window;
  return window;
}

// The chain of windows the user was in, newest last: a window joins it
// when he clicks or types in it (not by a click that opens a menu of its
// menu bar), when the program opens it or brings it forward for him, and
// when the keys go back to it.  Bars of buttons never join.
std::vector<QPointer<QWidget>>& UserChain() {
  static std::vector<QPointer<QWidget>> chain;
  return chain;
}

// The window the user asked to be active by a click where no window manager
// runs, whose activation the window system has yet to report, and since
// when: a click may close it before (a quick click on its close box).
QPointer<QWidget>& ActivationAsked() {
  static QPointer<QWidget> window;
  return window;
}
QElapsedTimer& ActivationAskedClock() {
  static QElapsedTimer clock;
  return clock;
}

// The window the user hid or minimised (by its own box, the view bar's
// button, a menu item) while it had the keys: the activation step the keys'
// give-back runs does not show it again, until the user's next click or
// key.
QPointer<QWidget>& WentByTheUser() {
  static QPointer<QWidget> window;
  return window;
}

// How many activation (or resume) steps are running.
int& ActivationSteps() {
  static int steps = 0;
  return steps;
}
// An activation (or resume) step runs while it lives.
struct TActivationStep {
  TActivationStep() { ++ActivationSteps(); }
  ~TActivationStep() { --ActivationSteps(); }
  TActivationStep(const TActivationStep&) = delete;
  TActivationStep& operator=(const TActivationStep&) = delete;
};

// The give-back hands the keys over also where the toolkit takes that
// window for the active one already (its activation by the click that went
// before was never reported).
bool& GiveBackForced() {
  static bool forced = false;
  return forced;
}

// The window that each key's last press went to.
std::vector<std::pair<int, QPointer<QWidget>>>& KeyPressWindows() {
  static std::vector<std::pair<int, QPointer<QWidget>>> windows;
  return windows;
}

// The form whose own key step each key's last press reached.
std::vector<std::pair<int, QPointer<QWidget>>>& KeyPressForms() {
  static std::vector<std::pair<int, QPointer<QWidget>>> forms;
  return forms;
}

template <class W>
void Note(std::vector<std::pair<int, QPointer<W>>>& list, int key, W* window) {
  for (auto& entry : list)
    if (entry.first == key) {
      entry.second = window;
      return;
    }
  list.emplace_back(key, window);
}

template <class W>
bool WentTo(const std::vector<std::pair<int, QPointer<W>>>& list, int key, const QWidget* window) {
  for (const auto& entry : list)
    if (entry.first == key) return entry.second == window;
  return false;
}

// The window that is to be active again after the active window went, until
// the user's next click or key (or the program bringing a window of its
// own): a window the activation passes through on its way back, or that a
// window manager hands it to on its own, gets no activation step and gives
// the activation back.
QPointer<QWidget>& ResumeTarget() {
  static QPointer<QWidget> target;
  return target;
}
// How often the activation was given back to the resume target (a window
// manager that insists wins after a few rounds).
int& ResumeRounds() {
  static int rounds = 0;
  return rounds;
}
// Since when the resume target waits: a window manager hands the activation
// on at once when a window goes; a later change is the user's own (a switch
// by the window manager's keys, which the program does not see).
QElapsedTimer& ResumeClock() {
  static QElapsedTimer clock;
  return clock;
}
constexpr qint64 kResumeWindowMs = 1500;
QWidget* WaitingResumeTarget() {
  QPointer<QWidget>& resume = ResumeTarget();
  if (resume && (!ShowsAsWindow(resume) || !ResumeClock().isValid() || ResumeClock().elapsed() > kResumeWindowMs))
    resume = nullptr;
  return resume.data();
}

// The program's active form as far as the forms' activation steps go: set
// when a form's step runs, cleared when another window of the program
// takes over or the form hides.
QPointer<TForm>& StepActiveForm() {
  static QPointer<TForm> form;
  return form;
}

int& QuietShows() {
  static int quiet = 0;
  return quiet;
}

// Whether the event in hand is the user's key or click (set as it comes,
// cleared once the event loop goes on to the next events): a window shown
// then is the user's doing, a window shown later (a page that arrives, a
// timer) the program's own.
bool& UserInputInHand() {
  static bool inHand = false;
  return inHand;
}
// The user's clicks and keys so far.
std::uint64_t& UserInputCount() {
  static std::uint64_t count = 0;
  return count;
}
std::uint64_t UserInputs() { return UserInputCount(); }
void NoteUserInput() {
  ++UserInputCount();
  if (UserInputInHand()) return;
  UserInputInHand() = true;
  QTimer::singleShot(0, qApp, [] { UserInputInHand() = false; });
}

// The windows the program makes again for a new style, as they were: the
// window each belonged to and whether it was active.
struct TRemadeWindow {
  QPointer<TForm> Form;
  QPointer<QWidget> Owner;
  bool Active = false;
};
std::vector<TRemadeWindow>& RemadeWindows() {
  static std::vector<TRemadeWindow> remade;
  return remade;
}
const TRemadeWindow* BeingRemade(const TForm& form) {
  for (const TRemadeWindow& r : RemadeWindows())
    if (r.Form == &form) return &r;
  return nullptr;
}

// The windows that went away with the main window.
std::vector<QPointer<TForm>>& AwayWithMainWindow() {
  static std::vector<QPointer<TForm>> away;
  return away;
}

// ---- windows ----------------------------------------------------------------------------

// Menus, tips and splash pictures: windows of no stacking of their own.
bool IsMenuOrTip(const QWidget* w) {
  const Qt::WindowType t = w->windowType();
  return t == Qt::Popup || t == Qt::ToolTip || t == Qt::SplashScreen;
}

bool ShowsAsWindow(QWidget* w) {
  return w && w->isWindow() && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup &&
         w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen;
}

QWidget* WidgetOfWindow(const QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) return w;
  return nullptr;
}

TForm* MainForm() {
  TApplication* app = TApplication::Instance();
  TForm* main = app ? app->MainForm() : nullptr;
  return main ? main : TMainForm::Current();
}

// Whether w belongs to owner, directly or through the windows it belongs to.
bool OwnedBy(const QWidget* w, const QWidget* owner) {
  if (!w->windowHandle() || !owner->windowHandle()) return false;
  for (const QWindow* o = w->windowHandle()->transientParent(); o; o = o->transientParent())
    if (o == owner->windowHandle()) return true;
  return false;
}

// Whether the keys may go back to w when the window going goes: a window
// that shows, that the user works in (not a bar of buttons), and that is
// neither the window going nor one of its own.
bool TakesKeysBack(QWidget* w, const QWidget* going) {
  if (!ShowsAsWindow(w) || w == going || (going && OwnedBy(w, going))) return false;
  const auto* f = dynamic_cast<const TForm*>(w);
  return !f || f->UserWorksIn();
}

// Whether the user can reach w while a modal window runs: it is that window
// or one of its own.
bool WithinModalRun(const QWidget* w) {
  const QWidget* modal = QApplication::activeModalWidget();
  return !modal || w == modal || OwnedBy(w, modal);
}

// The window joins the chain of windows the user was in, as its newest.
void JoinUserChain(QWidget* w) {
  if (!w || !w->isWindow() || IsMenuOrTip(w)) return;
  if (const auto* f = dynamic_cast<const TForm*>(w); f && !f->UserWorksIn()) return;
  auto& chain = UserChain();
  chain.erase(std::remove_if(chain.begin(), chain.end(), [w](const QPointer<QWidget>& c) { return !c || c == w; }),
              chain.end());
  chain.emplace_back(w);
}

// The newest window on the chain of windows the user was in that the keys
// may go back to (nullptr: none).
QWidget* NewestWindowTheUserWasIn(const QWidget* going) {
  const auto& chain = UserChain();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (TakesKeysBack(it->data(), going) && WithinModalRun(it->data())) return it->data();
  return nullptr;
}

// Whether the window the user was in last, of those that show (or the
// window going), is the window going.
bool UserWasInLast(const QWidget* going) {
  const auto& chain = UserChain();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (it->data() == going || ShowsAsWindow(it->data())) return it->data() == going;
  return false;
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

// ---- owner ------------------------------------------------------------------------------

// The window a shown top-level form belongs to: for a modal form the window
// the user works in (DialogParent, unless that one is, through its owners,
// owned by the form); for another form, the window the program named for it
// while that one shows; for another form shown while a modal window runs,
// the topmost modal window (unless the form owns it); else the application's
// main window.  The window system keeps a window above the one it is
// transient for, and a modal window blocks no window that belongs to it.
QWindow* OwnerWindow(TForm& form) {
  QWindow* self = form.windowHandle();
  TForm* main = MainForm();
  auto fits = [self](QWidget* w) {
    if (!w || !w->windowHandle() || w->windowHandle() == self) return false;
    for (QWindow* o = w->windowHandle(); o; o = o->transientParent())
      if (o == self) return false;
    return true;
  };
  // Made again for a new style: it keeps the window it belonged to.
  if (const TRemadeWindow* remade = BeingRemade(form); remade && ShowsAsWindow(remade->Owner) && fits(remade->Owner))
    return remade->Owner->windowHandle();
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

// ---- on top -----------------------------------------------------------------------------

void RaiseOwned(TForm& form, bool broughtForward);

// The windows that stay over a window the user or the program brings
// forward: the program's bars and markers that ask to, and the dialogs that
// stay on top (a stay-on-top dialog floats over the work it serves).  Other
// stay-on-top windows (a browser, the help) give way to a window brought
// forward.
bool StaysOverWindowsBroughtForward(const TForm& f) {
  return (f.windowFlags() & Qt::WindowStaysOnTopHint) &&
         (f.OverWindowsBroughtForward() || (f.FormStyle() == fsStayOnTop && f.BorderStyle() == bsDialog));
}

// Windows raised together go up bottom first, in the order they stand now,
// so that they keep their order among themselves (the window the user was
// in last stays over the others).
void SortByStacking(std::vector<TForm*>& forms) {
  if (forms.size() < 2) return;
  const std::vector<QWidget*> sorted = InStackingOrder(std::vector<QWidget*>(forms.begin(), forms.end()));
  if (sorted.size() != forms.size()) return;
  for (std::size_t i = 0; i < sorted.size(); ++i) forms[i] = static_cast<TForm*>(sorted[i]);
}

void RaiseInTheirOrder(std::vector<TForm*> forms) {
  SortByStacking(forms);
  for (TForm* f : forms) f->raise();
}

// A window manager may stack the windows that belong to a window that fills
// the screen in one layer with it, so that its own above-state keeps no
// window up: the window the user brings forward has the program's windows
// that stay over such windows raised over it again.
void RaiseWindowsOverBroughtForward(const TForm& form) {
  if (form.windowFlags() & Qt::WindowStaysOnTopHint) return;
  std::vector<TForm*> over;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (f && f != &form && f->isVisible() && !f->SubWindow() && StaysOverWindowsBroughtForward(*f) &&
        !OwnedBy(&form, f))
      over.push_back(f);
  }
  RaiseInTheirOrder(std::move(over));
}

// The user brings a window forward (activates it, or clicks in it, which a
// window manager answers by raising it): once that is through, the windows
// that stay over windows brought forward go over it again, and so do the
// stay-on-top windows that belong to it.
void KeepWindowsOverBroughtForward(TForm& form) {
  // (Without a window manager nobody raises a window the user clicks, and
  // a window the program brings forward raises them itself.)
  if (!form.isWindow() || !form.isVisible() || !WindowManagerRunning()) return;
  QPointer<TForm> self(&form);
  QMetaObject::invokeMethod(
      &form,
      [self] {
        if (!self || !self->isVisible()) return;
        if (!QApplication::activeModalWidget()) RaiseWindowsOverBroughtForward(*self);
        // A window that stays on top and belongs to this one (the object
        // editor's Lists window) stays over it when it rises.
        std::vector<TForm*> owned;
        for (QWidget* w : QApplication::topLevelWidgets()) {
          auto* f = dynamic_cast<TForm*>(w);
          if (f && f != self && f->isVisible() && !f->SubWindow() && f->windowHandle() &&
              (f->windowFlags() & Qt::WindowStaysOnTopHint) && OwnedBy(f, self.data()))
            owned.push_back(f);
        }
        RaiseInTheirOrder(std::move(owned));
      },
      Qt::QueuedConnection);
}

// The program's windows that stay on top and lie under the window they
// belong to, while both show.
std::vector<TForm*> StayOnTopWindowsUnderOwners() {
  std::vector<TForm*> under;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (!f || !ShowsAsWindow(f) || f->SubWindow() || !(f->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
    QWidget* owner = TWindowRules::OwnerOf(f);
    if (!ShowsAsWindow(owner)) continue;
    if (InStackingOrder({owner, f}).front() == f) under.push_back(f);
  }
  return under;
}

// A window manager that restacks the windows by its own rules (openbox
// raising a modal window's owners with it when the user clicks the modal
// window, its frame included) may put a window that stays on top under the
// window it belongs to, and tells the program nothing but its new stacking:
// each such window goes back over its owner, for as long as both show.
// (A window manager that answers each raise with its own restacking does
// not keep the program raising in a loop: after a few rounds in a row for
// the same windows, with no click or key of the user between, they go back
// over their owners later, less often each time, down to once in 1.6 s.)
void KeepStayOnTopWindowsOverOwners() {
  static int rounds = 0;
  static bool later = false;
  static std::vector<QPointer<QWidget>> last;
  static std::uint64_t lastInput = 0;
  if (!WindowManagerRunning()) return;
  std::vector<TForm*> under = StayOnTopWindowsUnderOwners();
  const std::vector<QPointer<QWidget>> now(under.begin(), under.end());
  if (now != last || lastInput != UserInputs()) rounds = 0;
  last = now;
  lastInput = UserInputs();
  if (under.empty()) return;
  if (++rounds <= 3) {
    RaiseInTheirOrder(std::move(under));
    return;
  }
  if (later) return;
  later = true;
  QTimer::singleShot(50 << std::min(rounds - 4, 5), QCoreApplication::instance(), [] {
    later = false;
    if (WindowManagerRunning()) RaiseInTheirOrder(StayOnTopWindowsUnderOwners());
  });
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
  // A window that belongs to a window of the run below the top one (the
  // object editor's Lists window while a box over the editor runs) stays
  // over that one: only the modal windows above it go back on top.
  std::size_t from = 0;
  for (std::size_t i = 0; i < chain.size(); ++i)
    if (OwnedBy(raised, chain[i])) from = i + 1;
  // Under a window manager such a window that stays on top is left over the
  // modal windows above it too, as a window on top of every other: raised
  // again, a modal window makes the window manager restack the whole run
  // (openbox puts the windows owned by the run's lower windows under those),
  // and it would lie under the window it belongs to until the run ends.
  // Only the windows that stay on top and belong to those modal windows
  // (the model editor's "Convergence Parameters") go over it again.
  if (from > 0 && (raised->windowFlags() & Qt::WindowStaysOnTopHint) && WindowManagerRunning()) {
    std::vector<TForm*> over;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<TForm*>(w);
      if (!f || f == raised || !f->isVisible() || f->SubWindow() || !(f->windowFlags() & Qt::WindowStaysOnTopHint) ||
          std::find(chain.begin(), chain.end(), static_cast<QWidget*>(f)) != chain.end())
        continue;
      for (std::size_t i = from; i < chain.size(); ++i)
        if (OwnedBy(f, chain[i])) {
          over.push_back(f);
          break;
        }
    }
    busy = true;
    RaiseInTheirOrder(std::move(over));
    busy = false;
    return;
  }
  busy = true;
  for (std::size_t i = from; i < chain.size(); ++i) {
    chain[i]->raise();
    if (auto* f = dynamic_cast<TForm*>(chain[i])) RaiseOwned(*f, false);
  }
  busy = false;
}

// A menu the user has open stays over every window the program raises or
// shows while it is up (a view shown as a page arrives); without a window
// manager nothing else keeps it there.
void KeepMenusOnTop(QWidget* raised) {
  if (IsMenuOrTip(raised) || !QApplication::activePopupWidget()) return;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowType() == Qt::Popup && w->isVisible()) w->raise();
}

// Without a window manager nobody keeps owned windows above their owner, nor
// stay-on-top windows above the rest: raising a window raises them (of
// these, for a window the user brings to the front, only those that stay
// over such windows).  The windows that hold the input stay over all of them.
void RaiseOwned(TForm& form, bool broughtForward) {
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
    if ((f->windowFlags() & Qt::WindowStaysOnTopHint) && (!broughtForward || StaysOverWindowsBroughtForward(*f)) &&
        !OwnedBy(&form, f) && (!ofModalRun || OwnedBy(f, chain.back())))
      onTop.push_back(f);
  }
  SortByStacking(owned);
  SortByStacking(onTop);
  for (TForm* f : owned) {
    f->raise();
    RaiseOwned(*f, false);
  }
  if (!(form.windowFlags() & Qt::WindowStaysOnTopHint))
    for (TForm* f : onTop) f->raise();
}

// A window that shows with its owner's show step (a floating bar shown as
// its window shows) reaches the screen before its owner does: a window
// manager that finds no owner on the screen yet stacks it as a window of
// its own, under the rest.  Once the owner is on the screen, the window
// learns its owner again and goes over it.
class TOwnerOnScreenWatch : public QObject {
 public:
  TOwnerOnScreenWatch(QWidget* window, QWidget* owner)
      : QObject(owner->windowHandle()), window_(window), owner_(owner) {
    owner->windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Expose || !owner_ || !owner_->windowHandle() || !owner_->windowHandle()->isExposed())
      return false;
    QPointer<QWidget> window = window_, owner = owner_;
    QMetaObject::invokeMethod(
        qApp,
        [window, owner] {
          if (!ShowsAsWindow(window) || !ShowsAsWindow(owner) || TWindowRules::OwnerOf(window) != owner) return;
          SetTransientForHint(window, owner);
          window->raise();
        },
        Qt::QueuedConnection);
    deleteLater();
    return false;
  }

 private:
  QPointer<QWidget> window_, owner_;
};

void KeepOverOwnerReachingTheScreen(TForm& form) {
  // (The form learns its owner as it shows; the watch sees the show first.)
  TWindowRules::TakeOwner(form);
  QWidget* window = &form;
  QWidget* owner = TWindowRules::OwnerOf(window);
  if (!owner || !owner->isVisible() || !owner->windowHandle() || owner->windowHandle()->isExposed()) return;
  new TOwnerOnScreenWatch(window, owner);
}

// ---- active -----------------------------------------------------------------------------

// The window manager handed the activation to a window the user did not
// choose while a window waits to be active again: it goes back there, after
// the events in the queue (a click that made the choice clears the wait).
void GiveActivationBack() {
  QTimer::singleShot(100, qApp, [] {
    QWidget* target = WaitingResumeTarget();
    if (!target || QApplication::activeWindow() == target) return;
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != target &&
        !OwnedBy(target, QApplication::activeModalWidget()))
      return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton || ++ResumeRounds() > 3) return;
    target->activateWindow();
  });
}

// Where no window manager runs, nobody raises or activates a window the user
// clicks in: the program does, with the windows that stay above it.
void BringForwardByClick(TForm& form) {
  if (!form.isWindow() || !form.isVisible() || form.SubWindow()) return;
  form.raise();
  RaiseOwned(form, true);
  if (!form.isActiveWindow() && !form.testAttribute(Qt::WA_ShowWithoutActivating) && form.TakesKeys()) {
    ResumeTarget() = nullptr;
    ActivationAsked() = &form;
    ActivationAskedClock().start();
    form.activateWindow();
  }
}

// ---- the watch over the user's input -----------------------------------------------------

class TInputWindowWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && t == QEvent::ZOrderChange && w->isWindow()) {
      KeepModalWindowsOnTop(w);
      KeepMenusOnTop(w);
      return false;
    }
    if (auto* form = dynamic_cast<TForm*>(w);
        form && t == QEvent::Show && form->isWindow() && !event->spontaneous() && WindowManagerRunning())
      KeepOverOwnerReachingTheScreen(*form);
    // A box of the window system's own that goes (the file dialog's "not
    // found" message) gives the keys back to the window it belongs to, also
    // where no window manager does.
    if (w && t == QEvent::Hide && w->isWindow() && !event->spontaneous() && !dynamic_cast<TForm*>(w) &&
        !IsMenuOrTip(w) && (w->isActiveWindow() || w->windowModality() != Qt::NonModal)) {
      QWidget* owner = TWindowRules::OwnerOf(w);
      if (!owner && w->parentWidget()) owner = w->parentWidget()->window();
      if (owner && owner != w && ShowsAsWindow(owner)) {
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
    if (w && t == QEvent::Show && w->isWindow() && !event->spontaneous() && !IsMenuOrTip(w) &&
        w->windowType() != Qt::Tool && w->windowModality() == Qt::NonModal &&
        !w->testAttribute(Qt::WA_ShowWithoutActivating) && QuietShows() == 0 &&
        (!QApplication::activePopupWidget() || UserInputInHand())) {
      InputWindow() = w;
      return false;
    }
    // (A key that a short cut takes reaches no window as a press.)
    if (w && t == QEvent::ShortcutOverride) Note(KeyPressWindows(), static_cast<QKeyEvent*>(event)->key(), w->window());
    // (A second press soon after the first comes as a double click: a press all the same.)
    const bool press = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick;
    if (!w || (!press && t != QEvent::KeyPress)) return false;
    if (event->spontaneous()) {
      NoteUserInput();
      WentByTheUser() = nullptr;
    }
    QWidget* window = w->window();
    if (t == QEvent::KeyPress) Note(KeyPressWindows(), static_cast<QKeyEvent*>(event)->key(), window);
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
    if (press)
      if (auto* form = dynamic_cast<TForm*>(window)) {
        KeepWindowsOverBroughtForward(*form);
        if (!WindowManagerRunning()) BringForwardByClick(*form);
      }
    // (A click that opens a menu of a window's menu bar leaves the user in
    // the window he was in: a window a menu item opens gives the keys back
    // there.)
    auto* bar = press ? qobject_cast<QMenuBar*>(w) : nullptr;
    if (event->spontaneous() && !(bar && bar->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint())))
      JoinUserChain(window);
    LastInputWindow() = window;
    InputWindow() = window;
    if (t == QEvent::KeyPress) return CloseKey(w, static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  static void GiveKeysBackAfterMenu() {
    QPointer<QWidget> target = LastInputWindow(), input = InputWindow();
    QMetaObject::invokeMethod(
        qApp,
        [target, input] {
          // (Not while a menu of the same chain is still open, nor past a
          // window the menu's command opened, modal or not.)
          if (QApplication::activePopupWidget() || InputWindow() != input || !target) return;
          if (!TakesKeysBack(target, nullptr) || !WithinModalRun(target)) return;
          if (QApplication::activeWindow() == target) return;
          TWindowRules::ActivateOwnerAgain(target);
        },
        Qt::QueuedConnection);
  }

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

std::function<std::function<void()>()>& ModalStateKeeper() {
  static std::function<std::function<void()>()> keeper;
  return keeper;
}

}  // namespace

// ---- watching ---------------------------------------------------------------------------

namespace {
// When the screen's size changes, a window that would reach past its new
// edges moves back onto it (and shrinks to fit where it is larger).
void KeepFormsOnScreen(const QRect& area) {
  if (area.isEmpty()) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (!f || !f->isVisible() || f->SubWindow() || IsMenuOrTip(f) || f->WindowState() != wsNormal) continue;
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
  WatchWindowManagerStacking(KeepStayOnTopWindowsOverOwners);
  WatchScreenSize(watch);
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, watch, [w = watch.data()] {
    WatchScreenSize(w);
    if (QScreen* screen = QGuiApplication::primaryScreen()) KeepFormsOnScreen(screen->availableGeometry());
  });
  QObject::connect(qApp, &QApplication::focusChanged, watch, [] {
    QWidget* active = QApplication::activeWindow();
    if (!active || active->windowType() == Qt::Popup || active->windowType() == Qt::ToolTip) return;
    auto& h = ActiveHistory();
    h.erase(std::remove_if(h.begin(), h.end(), [active](const QPointer<QWidget>& w) { return !w || w == active; }),
            h.end());
    h.emplace_back(active);
  });
}

// ---- owner ------------------------------------------------------------------------------

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget(); ShowsAsWindow(modal)) {
    // A window of its own the user works in (the help opened over it) takes
    // the input too: a box opened from there belongs to that window.
    if (QWidget* input = InputWindow(); input != modal && TakesKeysBack(input, nullptr) && OwnedBy(input, modal))
      return input;
    return modal;
  }
  // Where the user works: a window manager may leave the focus elsewhere (on
  // a window that is not on top) when a tool window is clicked.
  if (QWidget* input = InputWindow(); ShowsAsWindow(input)) return input;
  if (QWidget* active = QApplication::activeWindow(); ShowsAsWindow(active)) return active;
  const auto& h = ActiveHistory();
  for (auto it = h.rbegin(); it != h.rend(); ++it)
    if (ShowsAsWindow(it->data())) return it->data();
  TForm* main = MainForm();
  return main && ShowsAsWindow(main->Frame()->window()) ? main->Frame()->window() : nullptr;
}

void TWindowRules::TakeOwner(TForm& form) {
  if (!form.isWindow() || !form.windowHandle()) return;
  QWindow* owner = OwnerWindow(form);
  if (form.windowHandle()->transientParent() == owner) return;
  form.windowHandle()->setTransientParent(owner);
  // A window on the screen keeps what the window system learnt when it
  // showed: it is told.
  if (form.isVisible()) SetTransientForHint(&form, owner ? WidgetOfWindow(owner) : nullptr);
}

void TWindowRules::TakeNamedWindows(TForm& form) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TForm*>(w);
        f && f != &form && f->isVisible() && f->BelongsTo() && f->BelongsTo()->window() == &form) {
      const QWidget* before = OwnerOf(f);
      TakeOwner(*f);
      // A window manager stacks a window on the screen by the owner it had
      // when it framed it (openbox keeps the Lists window, left open when
      // its editor closed, under that editor opened again): the window
      // shows anew, by itself, as its owner reaches the screen.
      if (before != &form && OwnerOf(f) == &form && WindowManagerRunning() &&
          QGuiApplication::platformName() == QLatin1String("xcb")) {
        QPointer<TForm> window(f), owner(&form);
        QMetaObject::invokeMethod(
            qApp,
            [window, owner] {
              if (!window || !owner || !ShowsAsWindow(window) || !ShowsAsWindow(owner) || OwnerOf(window) != owner)
                return;
              TQuietShow quiet;
              window->hide();
              window->Show();
            },
            Qt::QueuedConnection);
      }
    }
}

void TWindowRules::PassOnOwnedWindows(const TForm& modal) {
  const QWindow* self = modal.windowHandle();
  if (!self) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (f && f != &modal && f->isVisible() && f->windowHandle() && f->windowHandle()->transientParent() == self)
      TakeOwner(*f);
  }
}

QWidget* TWindowRules::OwnerOf(const QWidget* window) {
  return window && window->windowHandle() ? WidgetOfWindow(window->windowHandle()->transientParent()) : nullptr;
}

// ---- on top -----------------------------------------------------------------------------

void TWindowRules::RaiseOwnedWindows(TForm& form, bool broughtForward) { RaiseOwned(form, broughtForward); }

bool TWindowRules::LiftsForModalRun(const TForm& form) {
  if (form.SubWindow() || form.isVisible() || (form.windowFlags() & Qt::WindowStaysOnTopHint)) return false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &form && (w->windowFlags() & Qt::WindowStaysOnTopHint) && !IsMenuOrTip(w)) return true;
  return false;
}

void TWindowRules::PutAwayWithMainWindow(const TForm& main) {
  auto& away = AwayWithMainWindow();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (f && f != &main && f->isVisible() && !f->StaysWithoutMainWindow() && !IsMenuOrTip(f)) {
      away.emplace_back(f);
      f->hide();
    }
  }
}

void TWindowRules::BringBackWithMainWindow() {
  if (AwayWithMainWindow().empty()) return;
  std::vector<QPointer<TForm>> away;
  away.swap(AwayWithMainWindow());
  for (const QPointer<TForm>& f : away)
    if (f)
      QMetaObject::invokeMethod(
          f.data(),
          [f] {
            // They come back as they were: the main window keeps the keys.
            TQuietShow quiet;
            if (f && !f->isVisible()) f->Show();
          },
          Qt::QueuedConnection);
}

void TWindowRules::MinimiseAlone(TForm& form) {
  QPointer<TForm> self(&form);
  // The keys go back where they go when the window hides; the activation
  // that takes them does not bring this window back.
  QWidget* back = ActiveGoes(form);
  if (back) WentByTheUser() = &form;
  const bool withWm = WindowManagerRunning() && QGuiApplication::platformName() == QLatin1String("xcb");
  // While minimised the window system is not told whom it belongs to, so
  // that the window manager takes no other window along.
  if (withWm && OwnerOf(&form)) SetTransientForHint(&form, nullptr);
  form.SetWindowState(wsMinimized);
  if (self && back && back != &form) ActivateOwnerAgain(back);
}

namespace {
// Whether the window manager minimised the main window of its own accord.
bool& MainMinimisedByWindowManager() {
  static bool byWindowManager = false;
  return byWindowManager;
}
}  // namespace

void TWindowRules::Minimised(TForm& form, bool spontaneous) {
  bool& mainByWindowManager = MainMinimisedByWindowManager();
  TForm* main = MainForm();
  if (!main) return;
  // A window that holds the input (a sizeable modal picker) does not go
  // while it runs: the window manager that minimised it (and with it, as
  // openbox does, the windows it belongs to and theirs: the whole program)
  // has it back at once, with the main window and the others, and it keeps
  // the keys.
  if (spontaneous && form.windowModality() != Qt::NonModal && WindowManagerRunning() &&
      QGuiApplication::platformName() == QLatin1String("xcb")) {
    QPointer<TForm> self(&form);
    QTimer::singleShot(0, qApp, [self] {
      if (!self || !self->isVisible() || self->windowModality() == Qt::NonModal) return;
      TForm* main = MainForm();
      if (main && main != self && main->isMinimized()) main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
      if (self->isMinimized()) self->setWindowState(self->windowState() & ~Qt::WindowMinimized);
      ActivateOwnerAgain(self.data());
    });
    return;
  }
  if (&form == main) {
    mainByWindowManager = spontaneous;
    return;
  }
  if (!spontaneous || !mainByWindowManager || !main->isMinimized() || !WindowManagerRunning() ||
      QGuiApplication::platformName() != QLatin1String("xcb"))
    return;
  // The window the user minimised is the one that was active last (a
  // window manager activates a window whose frame the user presses).
  const auto& h = ActiveHistory();
  if (h.empty() || h.back() != &form) return;
  mainByWindowManager = false;
  SetTransientForHint(&form, nullptr);
  main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
  AskIconic(&form);
  ActivateOwnerAgain(main);
}

void TWindowRules::BackFromMinimised(TForm& form) {
  if (&form == MainForm()) MainMinimisedByWindowManager() = false;
  if (!form.isWindow() || !form.isVisible() || !WindowManagerRunning()) return;
  if (QWidget* owner = OwnerOf(&form)) SetTransientForHint(&form, owner);
}

// ---- active -----------------------------------------------------------------------------

TWindowRules::TQuietShow::TQuietShow() { ++QuietShows(); }
TWindowRules::TQuietShow::~TQuietShow() { --QuietShows(); }

TRemadeWindowScope::TRemadeWindowScope(TForm& form) {
  // (Also a window the keys are on their way back to: a box over it was
  // answered and the window system has yet to hand them over.)
  const bool active = form.isWindow() && (QApplication::activeWindow() == &form || StepActiveForm() == &form ||
                                          WaitingResumeTarget() == &form);
  RemadeWindows().push_back({&form, TWindowRules::OwnerOf(&form), active});
}

TRemadeWindowScope::~TRemadeWindowScope() {
  auto& remade = RemadeWindows();
  if (!remade.empty()) remade.pop_back();
}

bool TWindowRules::ActivatesOnShow(const TForm& form) {
  if (form.testAttribute(Qt::WA_ShowWithoutActivating) || !form.TakesKeys()) return false;
  if (const TRemadeWindow* remade = BeingRemade(form)) return remade->Active;
  // A modal window always takes the input; the program's own re-showing of
  // a window does not move it.
  if (form.windowModality() != Qt::NonModal) return true;
  // One of the program's own tool windows that already shows (the view bar,
  // the tool box shown again as a view opens) stays where it is and leaves
  // the keys where they are.
  if (form.isVisible() && form.OverWindowsBroughtForward()) return false;
  // A menu the user has open keeps the keys: a window the program shows by
  // itself meanwhile (not through the menu's own keys, such as F1) leaves
  // them there.
  if (QApplication::activePopupWidget() && !UserInputInHand()) return false;
  return QuietShows() == 0 && !form.isMinimized();
}

void TWindowRules::Activate(TForm& form) {
  // The window the program opens is the one to be active: a window a window
  // manager hands the activation to on its own at that moment (its pick as
  // another window goes) gives it back.
  ResumeTarget() = nullptr;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    ResumeTarget() = &form;
    ResumeClock().start();
  }
  ResumeRounds() = 0;
  // The window joins the chain of windows the user was in: the keys go
  // back along it when it goes.
  JoinUserChain(&form);
  InputWindow() = &form;
  form.activateWindow();
  // Shown before: it had no show event to run it in.
  if (form.isVisible()) form.RunActivation();
}

void TWindowRules::ActivationChanged(TForm& form) {
  QWidget* resume = WaitingResumeTarget();
  if (form.isActiveWindow() && resume && resume != &form) {
    // The activation passes through on its way back to the window it goes
    // to, or a window manager hands it on after that on its own (see
    // ActivateOwnerAgain): no new active form, and the activation goes
    // back, until the user works in this window.
    GiveActivationBack();
  } else if (form.isActiveWindow()) {
    if (form.isVisible()) form.RunActivation();
    KeepWindowsOverBroughtForward(form);
  } else if (QWidget* now = QApplication::activeWindow();
             StepActiveForm() == &form && now != nullptr && now->isVisible()) {
    // Another window of the program took over (the program losing the
    // focus to another application is no deactivation, nor is the focus
    // passing through a window that has gone again).
    StepActiveForm() = nullptr;
    form.DoDeactivate();
  }
}

QWidget* TWindowRules::ActiveGoes(TForm& form) {
  // (A window the user clicked where no window manager runs is active for
  // him from the click on, also when the window system has yet to say so: a
  // quick click on its close box closes it before.)
  const bool asked = ActivationAsked() == &form && ActivationAskedClock().isValid() &&
                     ActivationAskedClock().elapsed() < kResumeWindowMs && QApplication::activeWindow() != &form;
  // (The user was in it when he clicked a bar of buttons that took the
  // activation: a floating bar's button that hides it.)
  const auto* bar = dynamic_cast<const TForm*>(QApplication::activeWindow());
  const bool behindBar = bar && bar != &form && !bar->UserWorksIn() && UserWasInLast(&form);
  // (The keys were on their way back to it: a box over it answered, which
  // closes it too.)
  const bool givenBack = WaitingResumeTarget() == &form && QApplication::activeWindow() != &form;
  const bool wasActive = form.isWindow() && (QApplication::activeWindow() == &form || StepActiveForm() == &form ||
                                             asked || behindBar || givenBack);
  if (!wasActive) return nullptr;
  if (asked || givenBack) {
    ActivationAsked() = nullptr;
    GiveBackForced() = true;
  }
  // The newest window on the chain of windows the user was in that shows
  // and that he can reach; else the window it belongs to.  Never a bar of
  // buttons (the view bar whose button opened it), never a window that
  // does not show.
  if (QWidget* newest = NewestWindowTheUserWasIn(&form)) return newest;
  return OwnerOf(&form);
}

void TWindowRules::ActivateOwnerAgain(QWidget* owner) {
  // The program hands the activation back itself: without a window manager
  // the X server gives it to none of the program's windows (the keys then
  // reach the window under the pointer, which takes no short cut), and a
  // window manager may hand it to a window of its choice.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (!owner || !ShowsAsWindow(owner)) return;
  ResumeTarget() = owner;
  ResumeRounds() = 0;
  ResumeClock().start();
  InputWindow() = owner;
  JoinUserChain(owner);
  const bool forced = std::exchange(GiveBackForced(), false);
  if (forced || QApplication::activeWindow() != owner) owner->activateWindow();
}

void TWindowRules::WentAway(TForm& form) { WentByTheUser() = &form; }

bool TWindowRules::ShowHeldBack(const TForm& form) {
  return ActivationSteps() > 0 && WentByTheUser() == &form;
}

void TWindowRules::Hidden(TForm& form) {
  if (StepActiveForm() == &form) {
    StepActiveForm() = nullptr;
    form.DoDeactivate();
  }
}

TForm* TForm::ActiveForm() { return StepActiveForm().data(); }

void TForm::ResumeActiveForm(TForm* form) {
  if (form == nullptr || !form->Visible()) return;
  StepActiveForm() = form;
  // What its activation step shows by itself comes back: the program's
  // doing, the keys stay.
  TWindowRules::TQuietShow quiet;
  TActivationStep step;
  form->DoResume();
}

void TForm::RunActivation() {
  QPointer<TForm>& active = StepActiveForm();
  if (active == this) return;
  QPointer<TForm> previous = active;
  active = this;
  if (previous) previous->DoDeactivate();
  // A window an activation step shows (the tool box coming back with the
  // window that became active) is the program's own doing: the keys stay.
  TWindowRules::TQuietShow quiet;
  TActivationStep step;
  DoActivate();
}

void TForm::BringToFront() {
  ComeBackFromMinimised();
  Frame()->raise();
  if (!SubWindow()) TWindowRules::RaiseOwnedWindows(*this, true);
  ResumeTarget() = nullptr;
  if (SubWindow()) {
    if (QMdiArea* area = SubWindow()->mdiArea()) area->setActiveSubWindow(SubWindow());
  } else {
    // The window the program brings forward is the one to be active, also
    // against a window another window's activation reaches at that moment.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      ResumeTarget() = this;
      ResumeRounds() = 0;
      ResumeClock().start();
    }
    InputWindow() = this;
    JoinUserChain(this);
    activateWindow();
  }
}

void SetModalStateKeeper(std::function<std::function<void()>()> keeper) { ModalStateKeeper() = std::move(keeper); }

std::function<void()> KeepModalState() { return ModalStateKeeper() ? ModalStateKeeper()() : std::function<void()>(); }

TModalRun::TModalRun() : form_(TForm::ActiveForm()), owner_(DialogParent()), restore_(KeepModalState()) {}

TModalRun::~TModalRun() {
  TForm::ResumeActiveForm(form_.data());
  if (restore_) restore_();
  TWindowRules::ActivateOwnerAgain(owner_.data());
}

// ---- keys -------------------------------------------------------------------------------

bool TWindowRules::ControlUsesKey(const QWidget* control, const QKeyEvent& e) {
  if (!control || dynamic_cast<const TForm*>(control) || !control->isEnabled()) return false;
  const int key = e.key();
  const auto mods = e.modifiers();
  if (mods & (Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  const bool paging = key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
  const bool typing = !ctrl && !e.text().isEmpty() && e.text().at(0).isPrint();
  // A text field: its typing keys, the keys that move in its text and those
  // that delete.
  bool text = qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
              qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control);
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) text = combo->isEditable();
  if (const auto* edit = qobject_cast<const QTextEdit*>(control); edit && edit->isReadOnly()) text = false;
  if (const auto* edit = qobject_cast<const QLineEdit*>(control); edit && edit->isReadOnly()) text = false;
  if (!text && control->testAttribute(Qt::WA_InputMethodEnabled)) text = true;
  if (text)
    return typing || arrow || paging || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
           (key == Qt::Key_Space && !ctrl);
  if (ctrl) return false;
  // Buttons, check boxes and radio buttons: Space presses, arrows move
  // between them.
  if (qobject_cast<const QAbstractButton*>(control)) return key == Qt::Key_Space || arrow;
  // Lists, trees, boxes, sliders and tabs: they move their choice.
  if (qobject_cast<const QAbstractItemView*>(control)) return arrow || paging || key == Qt::Key_Space || typing;
  if (qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractSlider*>(control) ||
      qobject_cast<const QTabBar*>(control))
    return arrow || paging || key == Qt::Key_Space;
  return false;
}

bool TWindowRules::PreviewKey(TForm& form, QObject* watched, QEvent* event) {
  // Keys bound for one of this form's own controls (not those of a child
  // form, nor of a box or dialog it opened, a window of its own), seen
  // once: at the widget that receives them first.
  auto* w = qobject_cast<QWidget*>(watched);
  QWidget* focus = QApplication::focusWidget();
  const bool first = focus ? w == focus : w == &form;
  if (!w || !first || OwningForm(w) != &form || (w != &form && w->window() != form.window())) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  if (ControlUsesKey(w, *k)) return false;
  const bool press = event->type() == QEvent::KeyPress;
  if (!press && !WentTo(KeyPressWindows(), k->key(), form.window())) return false;
  auto& handler = press ? form.OnKeyDown : form.OnKeyUp;
  if (!handler) return false;
  int key = k->key();
  Guarded([&] { handler(key, k->modifiers()); });
  return key == 0;
}

void TWindowRules::PressReachedForm(const TForm& form, int key) {
  Note(KeyPressForms(), key, static_cast<QWidget*>(const_cast<TForm*>(&form)));
}

bool TWindowRules::ReleaseIsTheForms(const TForm& form, int key) {
  return WentTo(KeyPressWindows(), key, form.window()) && WentTo(KeyPressForms(), key, &form);
}

}  // namespace qx
