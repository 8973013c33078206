// Active: which window is active, and where the keys go back to when it
// goes (see window_rules.h).
#include "platform/ui/window_rules.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/window_rules_internal.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

namespace {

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

// The window manager handed the activation to a window the user did not
// choose while a window waits to be active again: it goes back there, after
// the events in the queue (a click that made the choice clears the wait).
void GiveActivationBack() {
  QTimer::singleShot(100, qApp, [] {
    QWidget* target = rules::WaitingResumeTarget();
    if (!target || QApplication::activeWindow() == target) return;
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != target &&
        !rules::OwnedBy(target, QApplication::activeModalWidget()))
      return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton || ++rules::ResumeRounds() > 3) return;
    target->activateWindow();
  });
}

std::function<std::function<void()>()>& ModalStateKeeper() {
  static std::function<std::function<void()>()> keeper;
  return keeper;
}

}  // namespace

// Where no window manager runs, nobody raises or activates a window the user
// clicks in: the program does, with the windows that stay above it.
void rules::BringForwardByClick(TForm& form) {
  if (!form.isWindow() || !form.isVisible() || form.SubWindow()) return;
  rules::TakeBackItsPlace(form);
  form.raise();
  rules::RaiseOwned(form, true);
  // (Active for the toolkit a moment after another program took the keys:
  // the window system says where they are.)
  const bool holdsKeys = form.isActiveWindow() && HoldsKeysNow(&form);
  if (!holdsKeys && !form.testAttribute(Qt::WA_ShowWithoutActivating) && form.TakesKeys()) {
    rules::ResumeTarget() = nullptr;
    rules::ActivationAsked() = &form;
    rules::ActivationAskedClock().start();
    form.activateWindow();
  }
}

namespace {
// Watches a window the keys are to go back to until it is on the screen
// again: then it takes them, unless the user clicked or typed meanwhile or
// the wait is over.
class TBackOnScreenWatch : public QObject {
 public:
  explicit TBackOnScreenWatch(QWidget* window) : QObject(window), window_(window), inputs_(rules::UserInputs()) {
    window->installEventFilter(this);
    QTimer::singleShot(rules::kResumeWindowMs, this, [this] { deleteLater(); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (t != QEvent::WindowStateChange && t != QEvent::Show && t != QEvent::ActivationChange) return false;
    QPointer<QWidget> window = window_;
    const std::uint64_t inputs = inputs_;
    QMetaObject::invokeMethod(
        qApp,
        [window, inputs] {
          if (window && rules::ShowsAsWindow(window) && rules::UserInputs() == inputs &&
              QApplication::activeWindow() != window)
            TWindowRules::ActivateOwnerAgain(window);
        },
        Qt::QueuedConnection);
    if (rules::ShowsAsWindow(window_)) deleteLater();
    return false;
  }

 private:
  QPointer<QWidget> window_;
  std::uint64_t inputs_;
};
}  // namespace

// The window manager minimised a window and the main window and the other
// windows it took along come back: the keys go back to the window the user
// was in before it, once that one is on the screen again, and to the main
// window until then.
void rules::GiveKeysBackFromMinimised(TForm& form, TForm& main) {
  QWidget* back = nullptr;
  for (auto it = rules::UserChain().rbegin(); it != rules::UserChain().rend() && !back; ++it)
    if (rules::TakesKeysBack(it->data(), &form, true) && rules::WithinModalRun(it->data())) back = it->data();
  if (!back || !rules::ShowsAsWindow(back)) TWindowRules::ActivateOwnerAgain(&main);
  if (!back || back == &main) return;
  if (rules::ShowsAsWindow(back)) {
    TWindowRules::ActivateOwnerAgain(back);
    return;
  }
  new TBackOnScreenWatch(back);
}

TWindowRules::TQuietShow::TQuietShow() { ++rules::QuietShows(); }
TWindowRules::TQuietShow::~TQuietShow() { --rules::QuietShows(); }

TRemadeWindowScope::TRemadeWindowScope(TForm& form) {
  // (Also a window the keys are on their way back to: a box over it was
  // answered and the window system has yet to hand them over.)
  const bool active = form.isWindow() && (QApplication::activeWindow() == &form || rules::StepActiveForm() == &form ||
                                          rules::WaitingResumeTarget() == &form);
  rules::RemadeWindows().push_back({&form, TWindowRules::OwnerOf(&form), active});
}

TRemadeWindowScope::~TRemadeWindowScope() {
  auto& remade = rules::RemadeWindows();
  if (!remade.empty()) remade.pop_back();
}

bool TWindowRules::ActivatesOnShow(const TForm& form) {
  if (form.testAttribute(Qt::WA_ShowWithoutActivating) || !form.TakesKeys()) return false;
  if (const rules::TRemadeWindow* remade = rules::BeingRemade(form)) return remade->Active;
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
  if (QApplication::activePopupWidget() && !rules::UserInputInHand()) return false;
  return rules::QuietShows() == 0 && !form.isMinimized();
}

void TWindowRules::Activate(TForm& form) {
  // The window the program opens is the one to be active: a window a window
  // manager hands the activation to on its own at that moment (its pick as
  // another window goes) gives it back.
  rules::ResumeTarget() = nullptr;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    rules::ResumeTarget() = &form;
    rules::ResumeClock().start();
  }
  rules::ResumeRounds() = 0;
  // The window joins the chain of windows the user was in: the keys go
  // back along it when it goes.
  rules::JoinUserChain(&form);
  rules::InputWindow() = &form;
  rules::TakeBackItsPlace(form);
  const bool wasActive = form.isActiveWindow();
  form.activateWindow();
  // Already the active window, it has no activation change to bring the
  // windows that stay over it back over it: a window manager raises it over
  // them as the program asks for the activation.
  if (wasActive) rules::KeepWindowsOverBroughtForward(form);
  // Shown before: it had no show event to run it in.
  if (form.isVisible()) form.RunActivation();
}

void TWindowRules::ActivationChanged(TForm& form) {
  QWidget* resume = rules::WaitingResumeTarget();
  if (form.isActiveWindow() && resume && resume != &form) {
    // The activation passes through on its way back to the window it goes
    // to, or a window manager hands it on after that on its own (see
    // ActivateOwnerAgain): no new active form, and the activation goes
    // back, until the user works in this window.
    GiveActivationBack();
  } else if (form.isActiveWindow()) {
    // (Not a window that gave way made active by a window manager as the
    // main window goes, minimised along with a window the user minimised,
    // or as it comes back: the main window comes back over it with the
    // keys.)
    if (!rules::GaveWayToMainWindow(&form) || !rules::MainWindowWentAlong()) rules::TakeBackItsPlace(form);
    if (form.isVisible()) form.RunActivation();
    rules::KeepWindowsOverBroughtForward(form);
  } else if (QWidget* now = QApplication::activeWindow();
             rules::StepActiveForm() == &form && now != nullptr && now->isVisible()) {
    // Another window of the program took over (the program losing the
    // focus to another application is no deactivation, nor is the focus
    // passing through a window that has gone again).
    rules::StepActiveForm() = nullptr;
    form.DoDeactivate();
  }
}

QWidget* TWindowRules::ActiveGoes(TForm& form) {
  // (Taken away as another window comes up, in that window's activation
  // step: that window takes the keys.)
  if (ActivationSteps() > 0 && rules::StepActiveForm() && rules::StepActiveForm() != &form) return nullptr;
  // (A window the user clicked where no window manager runs is active for
  // him from the click on, also when the window system has yet to say so: a
  // quick click on its close box closes it before.)
  const bool asked = rules::ActivationAsked() == &form && rules::ActivationAskedClock().isValid() &&
                     rules::ActivationAskedClock().elapsed() < rules::kResumeWindowMs &&
                     QApplication::activeWindow() != &form;
  // (The user was in it when he clicked a bar of buttons that took the
  // activation: a floating bar's button that hides it.)
  const auto* bar = dynamic_cast<const TForm*>(QApplication::activeWindow());
  const bool behindBar = bar && bar != &form && !bar->UserWorksIn() && rules::UserWasInLast(&form);
  // (The keys were on their way back to it: a box over it answered, which
  // closes it too.  It no longer shows as it hides: the wait is read as it
  // stands.)
  const bool givenBack = rules::ResumeTarget() == &form && rules::ResumeClock().isValid() &&
                         rules::ResumeClock().elapsed() <= rules::kResumeWindowMs &&
                         QApplication::activeWindow() != &form;
  const bool wasActive = form.isWindow() && (QApplication::activeWindow() == &form ||
                                             rules::StepActiveForm() == &form || asked || behindBar || givenBack);
  if (!wasActive) return nullptr;
  if (asked || givenBack) {
    rules::ActivationAsked() = nullptr;
    rules::GiveBackForced() = true;
  }
  // The newest window on the chain of windows the user was in that shows
  // and that he can reach; else the window it belongs to.  Never a bar of
  // buttons (the view bar whose button opened it), never a window that
  // does not show.
  if (QWidget* newest = rules::NewestWindowTheUserWasIn(&form)) return newest;
  return OwnerOf(&form);
}

void TWindowRules::ActivateOwnerAgain(QWidget* owner) {
  // A window taken away as the window going came up comes back with the
  // keys (its show makes it the active window).
  if (auto* taken = dynamic_cast<TForm*>(owner); taken && !taken->isVisible() && rules::IsTakenAway(taken)) {
    taken->Show();
    return;
  }
  // The program hands the activation back itself: without a window manager
  // the X server gives it to none of the program's windows (the keys then
  // reach the window under the pointer, which takes no short cut), and a
  // window manager may hand it to a window of its choice.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (!owner || !rules::ShowsAsWindow(owner)) return;
  rules::ResumeTarget() = owner;
  rules::ResumeRounds() = 0;
  rules::ResumeClock().start();
  rules::InputWindow() = owner;
  rules::JoinUserChain(owner);
  const bool forced = std::exchange(rules::GiveBackForced(), false);
  if (forced || QApplication::activeWindow() != owner) owner->activateWindow();
}

void TWindowRules::WentAway(TForm& form) { rules::WentByTheUser() = &form; }

bool TWindowRules::ShowHeldBack(const TForm& form) { return ActivationSteps() > 0 && rules::WentByTheUser() == &form; }

void TWindowRules::Hidden(TForm& form) {
  // Hidden by another window's activation step: taken away as that window
  // came up (not by the user), it comes back as that window goes.
  auto& taken = rules::TakenAway();
  taken.erase(std::remove_if(taken.begin(), taken.end(),
                             [&form](const rules::TTakenAway& t) { return !t.Window || t.Window == &form; }),
              taken.end());
  if (ActivationSteps() > 0 && rules::StepActiveForm() && rules::StepActiveForm() != &form)
    taken.push_back({&form, rules::StepActiveForm().data()});
  if (rules::StepActiveForm() == &form) {
    rules::StepActiveForm() = nullptr;
    form.DoDeactivate();
  }
  // A modal window that belonged to it (the object editor opened from the
  // tool box, which the editor's activation hides) passes to the window the
  // rule gives it now: a window manager keeps a window whose owner does not
  // show over every window of the program.
  const QWindow* self = form.windowHandle();
  if (!self) return;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TForm*>(w); f && f != &form && f->isVisible() && f->windowModality() != Qt::NonModal &&
                                           f->windowHandle() && f->windowHandle()->transientParent() == self)
      TakeOwner(*f);
}

void TWindowRules::Shown(TForm& form) {
  rules::TakeBackItsPlace(form);
  auto& taken = rules::TakenAway();
  taken.erase(std::remove_if(taken.begin(), taken.end(),
                             [&form](const rules::TTakenAway& t) { return !t.Window || t.Window == &form; }),
              taken.end());
}

bool TWindowRules::TakenAway(const QWidget& window) { return rules::IsTakenAway(&window); }

TForm* TForm::ActiveForm() { return rules::StepActiveForm().data(); }

void TForm::ResumeActiveForm(TForm* form) {
  if (form == nullptr || !form->Visible()) return;
  rules::StepActiveForm() = form;
  // What its activation step shows by itself comes back: the program's
  // doing, the keys stay.
  TWindowRules::TQuietShow quiet;
  TActivationStep step;
  form->DoResume();
}

void TForm::RunActivation() {
  QPointer<TForm>& active = rules::StepActiveForm();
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
  // The main window comes over the windows that belong to it.
  if (!SubWindow() && rules::MainForm() == this) rules::GiveWayToMainWindow(*this);
  BringToFrontByItsFrame();
  // A window inside the main window comes to the front with it, with the
  // keys: the main window's activation gives them to the window inside it
  // that is active by then.
  if (QMdiSubWindow* sub = SubWindow())
    if (auto* frame = dynamic_cast<TForm*>(sub->window()); frame && frame != this && !frame->SubWindow()) {
      if (!frame->Visible()) frame->Show();
      frame->BringToFront();
    }
}

void TForm::BringToFrontByItsFrame() {
  if (!SubWindow()) rules::TakeBackItsPlace(*this);
  ComeBackFromMinimised();
  Frame()->raise();
  if (!SubWindow()) TWindowRules::RaiseOwnedWindows(*this, true);
  rules::ResumeTarget() = nullptr;
  if (SubWindow()) {
    if (QMdiArea* area = SubWindow()->mdiArea()) area->setActiveSubWindow(SubWindow());
  } else {
    // The window the program brings forward is the one to be active, also
    // against a window another window's activation reaches at that moment.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      rules::ResumeTarget() = this;
      rules::ResumeRounds() = 0;
      rules::ResumeClock().start();
    }
    rules::InputWindow() = this;
    rules::JoinUserChain(this);
    activateWindow();
    // A window manager raises the window over every other as the program
    // asks for its activation, the windows that stay over it too (the Lists
    // window, the program's bars): they go back over it once that is
    // through, also where the window was the active one already and no
    // activation change follows.
    rules::KeepWindowsOverBroughtForward(*this);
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

}  // namespace qx
