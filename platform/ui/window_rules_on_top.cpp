// On top: which window is on top of which, and minimising (see
// window_rules.h).
#include "platform/ui/window_rules.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/window_rules_internal.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

namespace {

// The windows that stay over a window the user or the program brings
// forward: the program's bars and markers that ask to, and the dialogs that
// stay on top (a stay-on-top dialog floats over the work it serves).  Other
// stay-on-top windows (a browser, the help) give way to a window brought
// forward.
bool StaysOverWindowsBroughtForward(const TForm& f) {
  return (f.windowFlags() & Qt::WindowStaysOnTopHint) &&
         (f.OverWindowsBroughtForward() || (f.FormStyle() == fsStayOnTop && f.BorderStyle() == bsDialog));
}

// The program's own tool windows: they stay over the windows brought
// forward, those that stay on top too (the view bar, the tool box, a
// floating tool bar).
bool IsToolWindow(const TForm& f) {
  return f.OverWindowsBroughtForward() && (f.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The bar over the windows' captions (the view bar) stays over a window
// that lies under it whole, also one that stays on top or holds the input
// of a modal run: such a window fills the screen (the help, the object
// editor), and its caption keeps its buttons clear of the bar.  Not over a
// window without a caption (the closing screen, Style): the bar would lie
// on what that window shows, its buttons dead while the window holds the
// input.
bool CaptionBarStaysOver(const TForm& bar, const QWidget& window) {
  if (const auto* form = dynamic_cast<const TForm*>(&window); form && form->BorderStyle() == bsNone) return false;
  return bar.OverCaptions() && &bar != &window && bar.isVisible() &&
         window.frameGeometry().contains(bar.frameGeometry());
}

// The bars over the captions that stay over the window.
std::vector<TForm*> CaptionBarsOver(const QWidget& window) {
  std::vector<TForm*> bars;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TForm*>(w);
        f && !f->SubWindow() && CaptionBarStaysOver(*f, window) && !rules::OwnedBy(&window, f))
      bars.push_back(f);
  return bars;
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
// (A window of a modal run shows whole under all but the bar over the
// captions; a window that stays on top gives way to the program's own tool
// windows.)
void RaiseWindowsOverBroughtForward(const TForm& form) {
  std::vector<TForm*> over = CaptionBarsOver(form);
  const bool stayOnTop = form.windowFlags() & Qt::WindowStaysOnTopHint;
  if (!QApplication::activeModalWidget() && !(stayOnTop && form.OverWindowsBroughtForward()))
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<TForm*>(w);
      if (f && f != &form && f->isVisible() && !f->SubWindow() && !CaptionBarStaysOver(*f, form) &&
          (stayOnTop ? IsToolWindow(*f) : StaysOverWindowsBroughtForward(*f)) && !rules::OwnedBy(&form, f))
        over.push_back(f);
    }
  RaiseInTheirOrder(std::move(over));
}

// The program's windows that stay on top and lie under the window they
// belong to, while both show.
std::vector<TForm*> StayOnTopWindowsUnderOwners() {
  std::vector<TForm*> under;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (!f || !rules::ShowsAsWindow(f) || f->SubWindow() || !(f->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
    QWidget* owner = TWindowRules::OwnerOf(f);
    if (!rules::ShowsAsWindow(owner)) continue;
    if (InStackingOrder({owner, f}).front() == f) under.push_back(f);
  }
  return under;
}

// The windows that hold the input while a modal window runs: the modal
// windows and the windows the topmost one owns (none when none runs).
std::vector<QWidget*> WindowsOfModalRun() {
  std::vector<QWidget*> run = rules::ModalChain();
  if (run.empty()) return run;
  const QWidget* top = run.back();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (rules::ShowsAsWindow(w) && std::find(run.begin(), run.end(), w) == run.end() && rules::OwnedBy(w, top))
      run.push_back(w);
  return run;
}

bool InModalRun(const std::vector<QWidget*>& run, const QWidget* w) {
  return std::find(run.begin(), run.end(), w) != run.end();
}

// While a modal window runs, the window manager restacks the windows as the
// user clicks (a click on a window the run blocks hands the activation back
// to the modal window, which the window manager raises) and raises the
// window a modal box belongs to with the box (the report writer with its
// question): the program's tool windows stay over the windows outside the
// run, and the bar over the captions over a window of the run that lies
// under it whole. The tool windows that lie under a part of such a window
// now; not one that covers a part of a window of the run, which stays over
// it, nor one that meets none of them, which may lie anywhere.
std::vector<TForm*> ToolWindowsUnderDuringModalRun() {
  std::vector<TForm*> under;
  const std::vector<QWidget*> run = WindowsOfModalRun();
  if (run.empty()) return under;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* tool = dynamic_cast<TForm*>(w);
    if (!tool || !rules::ShowsAsWindow(tool) || tool->SubWindow() || !IsToolWindow(*tool) || InModalRun(run, tool))
      continue;
    bool coversTheRun = false, lowered = false;
    for (QWidget* o : QApplication::topLevelWidgets()) {
      if (o == tool || !rules::ShowsAsWindow(o) || rules::OwnedBy(o, tool)) continue;
      const bool barOver = CaptionBarStaysOver(*tool, *o);
      if (InModalRun(run, o) && !barOver) {
        if (o->frameGeometry().intersects(tool->frameGeometry())) coversTheRun = true;
        continue;
      }
      if (const auto* f = dynamic_cast<const TForm*>(o); f && IsToolWindow(*f)) continue;
      if (!lowered && o->frameGeometry().intersects(tool->frameGeometry()) &&
          InStackingOrder({tool, o}).front() == tool)
        lowered = true;
    }
    if (lowered && !coversTheRun) under.push_back(tool);
  }
  return under;
}

// A window manager may stack the windows anew by its own rules as the
// screen changes size (openbox takes a window that fills the screen and the
// windows that belong to it into a layer of their own, and stacks each anew
// there): a modal window may come to lie under windows its run keeps from
// the input (the closing screen and Style under the views).  The modal
// windows that lie under a part of such a window now; not under the
// program's tool windows or the bar over the captions, which keep their
// places, nor under a window that belongs to a modal window (those keep
// the places the rules above give them).
std::vector<TForm*> ModalWindowsUnderOthers() {
  std::vector<TForm*> under;
  const std::vector<QWidget*> chain = rules::ModalChain();
  const auto ofTheRun = [&chain](const QWidget* w) {
    return std::any_of(chain.begin(), chain.end(),
                       [w](const QWidget* modal) { return w == modal || rules::OwnedBy(w, modal); });
  };
  for (QWidget* w : chain) {
    auto* modal = dynamic_cast<TForm*>(w);
    if (!modal || !rules::ShowsAsWindow(modal) || modal->SubWindow()) continue;
    for (QWidget* o : QApplication::topLevelWidgets()) {
      if (!rules::ShowsAsWindow(o) || ofTheRun(o) || !o->frameGeometry().intersects(modal->frameGeometry())) continue;
      if (const auto* f = dynamic_cast<const TForm*>(o); f && (IsToolWindow(*f) || CaptionBarStaysOver(*f, *modal)))
        continue;
      if (InStackingOrder({modal, o}).front() != modal) continue;
      under.push_back(modal);
      break;
    }
  }
  return under;
}

// Outside a modal run, the windows that stay over windows brought forward
// lie over every window of the program they meet that does not (the
// program's tool windows, the Lists window among them, over every other
// window; a dialog that stays on top over every window that does not stay
// on top), but the windows that belong to them. A window manager stacks a
// shown window whose owner changes (the Lists window passing to the main
// window as the object editor that opened it closes) where it sees fit when
// it takes the change, which may come after the program put the window in
// its place: the windows it stacked under a window they stay over, then.
std::vector<TForm*> WindowsUnderWindowsTheyStayOver() {
  std::vector<TForm*> under;
  if (!rules::ModalChain().empty()) return under;
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TForm*>(w); f && !f->SubWindow() && rules::ShowsAsWindow(f)) shown.push_back(f);
  // (Bottom first.)
  shown = InStackingOrder(shown);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    auto* f = static_cast<TForm*>(shown[i]);
    if (!StaysOverWindowsBroughtForward(*f)) continue;
    const bool tool = IsToolWindow(*f);
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const auto* o = static_cast<const TForm*>(shown[j]);
      if (IsToolWindow(*o) || (!tool && (o->windowFlags() & Qt::WindowStaysOnTopHint)) || rules::OwnedBy(o, f) ||
          !o->frameGeometry().intersects(f->frameGeometry()))
        continue;
      under.push_back(f);
      break;
    }
  }
  return under;
}

// The windows a window manager stacked under a window they stay over.
std::vector<TForm*> WindowsOutOfTheirPlace() {
  std::vector<TForm*> under = StayOnTopWindowsUnderOwners();
  for (const std::vector<TForm*>& more :
       {ToolWindowsUnderDuringModalRun(), ModalWindowsUnderOthers(), WindowsUnderWindowsTheyStayOver()})
    for (TForm* f : more)
      if (std::find(under.begin(), under.end(), f) == under.end()) under.push_back(f);
  return under;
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
          if (!rules::ShowsAsWindow(window) || !rules::ShowsAsWindow(owner) || TWindowRules::OwnerOf(window) != owner)
            return;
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

// The windows that gave way to the main window, until they come forward
// again.
std::vector<QPointer<TForm>>& WindowsThatGaveWay() {
  static std::vector<QPointer<TForm>> gave;
  gave.erase(std::remove_if(gave.begin(), gave.end(), [](const QPointer<TForm>& f) { return !f; }), gave.end());
  return gave;
}

// The windows that went away with the main window.
std::vector<QPointer<TForm>>& AwayWithMainWindow() {
  static std::vector<QPointer<TForm>> away;
  return away;
}

// Whether the window manager minimised the main window of its own accord.
bool& MainMinimisedByWindowManager() {
  static bool byWindowManager = false;
  return byWindowManager;
}
}  // namespace

// The user brings a window forward (activates it, or clicks in it, which a
// window manager answers by raising it): once that is through, the windows
// that stay over windows brought forward go over it again, and so do the
// stay-on-top windows that belong to it.
void rules::KeepWindowsOverBroughtForward(TForm& form) {
  // (Without a window manager nobody raises a window the user clicks, and
  // a window the program brings forward raises them itself.)
  if (!form.isWindow() || !form.isVisible() || !WindowManagerRunning()) return;
  QPointer<TForm> self(&form);
  QMetaObject::invokeMethod(
      &form,
      [self] {
        if (!self || !self->isVisible()) return;
        RaiseWindowsOverBroughtForward(*self);
        // A window that stays on top and belongs to this one (the object
        // editor's Lists window) stays over it when it rises.
        std::vector<TForm*> owned;
        for (QWidget* w : QApplication::topLevelWidgets()) {
          auto* f = dynamic_cast<TForm*>(w);
          if (f && f != self && f->isVisible() && !f->SubWindow() && f->windowHandle() &&
              (f->windowFlags() & Qt::WindowStaysOnTopHint) && rules::OwnedBy(f, self.data()))
            owned.push_back(f);
        }
        RaiseInTheirOrder(std::move(owned));
      },
      Qt::QueuedConnection);
}

// A window manager that restacks the windows by its own rules (openbox
// raising a modal window's owners with it when the user clicks the modal
// window, its frame included; openbox placing a window whose owner changed
// just over its new owner) may put a window that stays on top under the
// window it belongs to, or under a window it stays over, and tells the
// program nothing but its new stacking: each such window goes back over
// them, for as long as they show.
// (A window manager that answers each raise with its own restacking does
// not keep the program raising in a loop: after a few rounds in a row for
// the same windows, with no click or key of the user between, they go back
// over their owners later, less often each time, down to once in 1.6 s.)
void rules::KeepStayOnTopWindowsOverOwners() {
  static int rounds = 0;
  static bool later = false;
  static std::vector<QPointer<QWidget>> last;
  static std::uint64_t lastInput = 0;
  if (!WindowManagerRunning()) return;
  std::vector<TForm*> under = WindowsOutOfTheirPlace();
  const std::vector<QPointer<QWidget>> now(under.begin(), under.end());
  if (now != last || lastInput != rules::UserInputs()) rounds = 0;
  last = now;
  lastInput = rules::UserInputs();
  if (under.empty()) return;
  if (++rounds <= 3) {
    RaiseInTheirOrder(std::move(under));
    return;
  }
  if (later) return;
  later = true;
  QTimer::singleShot(50 << std::min(rounds - 4, 5), QCoreApplication::instance(), [] {
    later = false;
    if (WindowManagerRunning()) RaiseInTheirOrder(WindowsOutOfTheirPlace());
  });
}

// A window raised while a modal window runs (the tool box shown again, a
// view brought forward) leaves the modal windows above it, as they hold the
// input: each goes back on top in turn, with the windows it owns.  Without
// a window manager nothing else keeps them there.
void rules::KeepModalWindowsOnTop(QWidget* raised) {
  static bool busy = false;
  if (busy || rules::IsMenuOrTip(raised)) return;
  const std::vector<QWidget*> chain = rules::ModalChain();
  if (chain.empty()) return;
  if (std::find(chain.begin(), chain.end(), raised) != chain.end() || rules::OwnedBy(raised, chain.back())) return;
  // A window that belongs to a window of the run below the top one (the
  // object editor's Lists window while a box over the editor runs) stays
  // over that one: only the modal windows above it go back on top.
  std::size_t from = 0;
  for (std::size_t i = 0; i < chain.size(); ++i)
    if (rules::OwnedBy(raised, chain[i])) from = i + 1;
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
        if (rules::OwnedBy(f, chain[i])) {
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
    auto* f = dynamic_cast<TForm*>(chain[i]);
    // The bar over the captions stays over a modal window under it whole
    // (the object editor); the windows that window owns go over the bar in
    // their order, but the bar stays over those under it whole too (the
    // full-screen help opened from it), and so over every one below them.
    if (const auto* bar = dynamic_cast<const TForm*>(raised); f && bar && CaptionBarStaysOver(*bar, *f)) {
      std::vector<TForm*> owned;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* o = dynamic_cast<TForm*>(w); o && o != f && o->isVisible() && !o->SubWindow() && o->windowHandle() &&
                                               o->windowHandle()->transientParent() == f->windowHandle())
          owned.push_back(o);
      SortByStacking(owned);
      const auto whole =
          std::find_if(owned.rbegin(), owned.rend(), [&](const TForm* o) { return CaptionBarStaysOver(*bar, *o); });
      const auto over = whole.base();
      for (auto it = owned.begin(); it != over; ++it) (*it)->raise();
      if (over != owned.begin()) raised->raise();
      for (auto it = over; it != owned.end(); ++it) (*it)->raise();
      continue;
    }
    // Under a window manager a tool window raised where it covers no part
    // of a modal window or the windows it owns (the chalkboard's float, put
    // back over the report writer that asks a question) leaves them where
    // they are: raised again, a modal box has the window manager raise the
    // window it belongs to with it (openbox), over the tool window again.
    if (const auto* tool = dynamic_cast<const TForm*>(raised); tool && IsToolWindow(*tool) && WindowManagerRunning()) {
      bool covers = false;
      for (QWidget* w : QApplication::topLevelWidgets())
        if ((w == chain[i] || (rules::ShowsAsWindow(w) && rules::OwnedBy(w, chain[i]))) &&
            w->frameGeometry().intersects(tool->frameGeometry()))
          covers = true;
      if (!covers) continue;
    }
    chain[i]->raise();
    if (f) rules::RaiseOwned(*f, false);
  }
  busy = false;
}

// A menu the user has open stays over every window the program raises or
// shows while it is up (a view shown as a page arrives); without a window
// manager nothing else keeps it there.
void rules::KeepMenusOnTop(QWidget* raised) {
  if (rules::IsMenuOrTip(raised) || !QApplication::activePopupWidget()) return;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowType() == Qt::Popup && w->isVisible()) w->raise();
}

// Without a window manager nobody keeps owned windows above their owner, nor
// stay-on-top windows above the rest: raising a window raises them (of
// these, for a window the user brings to the front, only those that stay
// over such windows).  The windows that hold the input stay over all of them.
void rules::RaiseOwned(TForm& form, bool broughtForward) {
  QWindow* self = form.windowHandle();
  if (!form.isWindow() || !self) return;
  std::vector<TForm*> owned, onTop;
  // A window of the modal run that holds the input (the modal window or one
  // it owns) raises only the windows that belong to that run: the others
  // stay under the windows that hold the input.
  const std::vector<QWidget*> chain = rules::ModalChain();
  const bool ofModalRun = !chain.empty() && (std::find(chain.begin(), chain.end(), &form) != chain.end() ||
                                             rules::OwnedBy(&form, chain.back()));
  // The bars over the captions that stay over it go first, under the
  // windows it owns.
  RaiseInTheirOrder(CaptionBarsOver(form));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (!f || f == &form || !f->isVisible() || f->SubWindow() || !f->windowHandle() || CaptionBarStaysOver(*f, form))
      continue;
    if (f->windowHandle()->transientParent() == self) owned.push_back(f);
    // (Not a window it belongs to: a modal window lifted over the rest
    // keeps the windows it opened above it.  Nor one that gave way to the
    // main window: it stays under until it comes forward.)
    if ((f->windowFlags() & Qt::WindowStaysOnTopHint) && (!broughtForward || StaysOverWindowsBroughtForward(*f)) &&
        !rules::OwnedBy(&form, f) && (!ofModalRun || rules::OwnedBy(f, chain.back())) && !rules::GaveWayToMainWindow(f))
      onTop.push_back(f);
  }
  SortByStacking(owned);
  SortByStacking(onTop);
  for (TForm* f : owned) {
    f->raise();
    rules::RaiseOwned(*f, false);
  }
  if (!(form.windowFlags() & Qt::WindowStaysOnTopHint)) {
    for (TForm* f : onTop) f->raise();
  } else if (!ofModalRun && !form.OverWindowsBroughtForward()) {
    // A window that stays on top gives way to the program's tool windows.
    for (TForm* f : onTop)
      if (IsToolWindow(*f)) f->raise();
  }
}

void rules::KeepOverOwnerReachingTheScreen(TForm& form) {
  // (The form learns its owner as it shows; the watch sees the show first.)
  TWindowRules::TakeOwner(form);
  QWidget* window = &form;
  QWidget* owner = TWindowRules::OwnerOf(window);
  if (!owner || !owner->isVisible() || !owner->windowHandle() || owner->windowHandle()->isExposed()) return;
  new TOwnerOnScreenWatch(window, owner);
}

// The main window the program brings to the front for the user (the
// screen's button, the button of a view on its screen) comes over the
// windows that belong to it, as a window comes over its peers: they give
// way to it.  The window system learns that they belong to none for the
// time (a window manager keeps a window over the one it belongs to), and
// they stay where they are until they come forward again (brought forward,
// shown, clicked or made active), when they belong to the main window
// again.  Not the windows that stay over windows brought forward (the
// program's bars and tool windows, the Lists window, a dialog that stays on
// top), nor while a modal window holds the input.
void rules::GiveWayToMainWindow(TForm& main) {
  if (!main.isWindow() || main.SubWindow() || !rules::ModalChain().empty()) return;
  auto& gave = WindowsThatGaveWay();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (!f || f == &main || f->SubWindow() || !rules::ShowsAsWindow(f) || !f->windowHandle() ||
        f->windowModality() != Qt::NonModal || StaysOverWindowsBroughtForward(*f) || TWindowRules::OwnerOf(f) != &main)
      continue;
    f->windowHandle()->setTransientParent(nullptr);
    SetGivesWay(f, true);
    if (std::find(gave.begin(), gave.end(), f) == gave.end()) gave.emplace_back(f);
  }
}

bool rules::GaveWayToMainWindow(const QWidget* w) {
  const auto& gave = WindowsThatGaveWay();
  return w && std::find(gave.begin(), gave.end(), w) != gave.end();
}

void rules::TakeBackItsPlace(TForm& form) {
  auto& gave = WindowsThatGaveWay();
  const auto at = std::find(gave.begin(), gave.end(), &form);
  if (at == gave.end()) return;
  gave.erase(at);
  SetGivesWay(&form, false);
  TWindowRules::TakeOwner(form);
  // (A window manager places a window whose owner changed where it sees
  // fit: it goes over the others again.)
  if (form.isVisible()) form.raise();
}

namespace {
// The count of the user's inputs when the window manager last minimised the
// main window along with a window the user minimised (none: never).
std::optional<std::uint64_t>& MainWentAlongAt() {
  static std::optional<std::uint64_t> at;
  return at;
}
}  // namespace

bool rules::MainWindowWentAlong() {
  TForm* main = rules::MainForm();
  if (!main || main->SubWindow()) return false;
  if (main->isMinimized() || (WindowManagerRunning() && main->isVisible() && IconicNow(main))) return true;
  // (Or it came back since, the user doing nothing in between: the window
  // manager hands the keys on as it likes until the program takes them.)
  return MainWentAlongAt() && *MainWentAlongAt() == rules::UserInputs();
}

void rules::TakeAlongWindowsThatGaveWay(TForm& main, bool spontaneous) {
  // (Not where the window manager minimised the main window along with the
  // window the user minimised, the one active last, as openbox takes the
  // windows a window belongs to along: the main window comes back at once
  // and the windows that gave way stay where they are.)
  if (spontaneous && WindowManagerRunning() && QGuiApplication::platformName() == QLatin1String("xcb")) {
    const auto& h = rules::ActiveHistory();
    auto* last = h.empty() ? nullptr : dynamic_cast<TForm*>(h.back().data());
    if (last && last != &main && !last->SubWindow() && last->isVisible() && !rules::GaveWayToMainWindow(last) &&
        IconicNow(last)) {
      MainWentAlongAt() = rules::UserInputs();
      return;
    }
  }
  std::vector<QPointer<TForm>> gave;
  gave.swap(WindowsThatGaveWay());
  for (const QPointer<TForm>& f : gave) {
    if (!f) continue;
    SetGivesWay(f, false);
    TWindowRules::TakeOwner(*f);
    if (f->isVisible() && !f->isMinimized() && WindowManagerRunning()) AskIconic(f);
  }
}

void TWindowRules::RaiseOwnedWindows(TForm& form, bool broughtForward) { rules::RaiseOwned(form, broughtForward); }

bool TWindowRules::LiftsForModalRun(const TForm& form) {
  if (form.SubWindow() || form.isVisible() || (form.windowFlags() & Qt::WindowStaysOnTopHint)) return false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &form && (w->windowFlags() & Qt::WindowStaysOnTopHint) && !rules::IsMenuOrTip(w)) return true;
  return false;
}

void TWindowRules::PutAwayWithMainWindow(const TForm& main) {
  auto& away = AwayWithMainWindow();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (f && f != &main && f->isVisible() && !f->StaysWithoutMainWindow() && !rules::IsMenuOrTip(f)) {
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
  if (back) rules::WentByTheUser() = &form;
  const bool withWm = WindowManagerRunning() && QGuiApplication::platformName() == QLatin1String("xcb");
  // While minimised the window system is not told whom it belongs to, so
  // that the window manager takes no other window along.
  if (withWm && OwnerOf(&form)) SetTransientForHint(&form, nullptr);
  form.SetWindowState(wsMinimized);
  if (self && back && back != &form) ActivateOwnerAgain(back);
}

void TWindowRules::Minimised(TForm& form, bool spontaneous) {
  bool& mainByWindowManager = MainMinimisedByWindowManager();
  TForm* main = rules::MainForm();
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
      TForm* main = rules::MainForm();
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
  const auto& h = rules::ActiveHistory();
  if (h.empty() || h.back() != &form) return;
  mainByWindowManager = false;
  SetTransientForHint(&form, nullptr);
  main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
  AskIconic(&form);
  rules::GiveKeysBackFromMinimised(form, *main);
}

void TWindowRules::BackFromMinimised(TForm& form) {
  if (&form == rules::MainForm()) MainMinimisedByWindowManager() = false;
  if (!form.isWindow() || !form.isVisible() || !WindowManagerRunning()) return;
  if (QWidget* owner = OwnerOf(&form)) SetTransientForHint(&form, owner);
}

}  // namespace qx
