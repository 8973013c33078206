#include "platform/ui/unsaved_work.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace qx {

namespace {

// The windows that may hold work, in the order they were made.
std::vector<TUnsavedWork*>& Works() {
  static std::vector<TUnsavedWork*> works;
  return works;
}

// The windows whose question the user answered on the road that is closing
// them now.
std::vector<const TUnsavedWork*>& Answered() {
  static std::vector<const TUnsavedWork*> answered;
  return answered;
}

// The main window put away (minimised, or off the screen where no window
// manager keeps minimised windows) comes back, and the windows it took
// along with it.
void BringBackTheMainWindow() {
  TApplication* app = TApplication::Instance();
  TForm* main = app ? app->MainForm() : nullptr;
  if (main == nullptr || (main->isVisible() && !main->isMinimized())) return;
  main->Show();
  // The windows it took along show again from the message loop.
  QCoreApplication::processEvents();
}

// Asks each window that Asks names and that holds work, in the order the
// windows were made; the windows that answered are noted in Answered.
// False as soon as one answer keeps the work.
bool AskWork(const std::function<bool(const TForm&)>& asks) {
  // The windows as they are now: a question's answer may close or free one.
  std::vector<QPointer<TForm>> forms;
  for (TUnsavedWork* work : Works())
    if (auto* form = dynamic_cast<TForm*>(work); form != nullptr && (!asks || asks(*form))) forms.emplace_back(form);
  auto holdsWork = [](const QPointer<TForm>& form) {
    const auto* work = dynamic_cast<const TUnsavedWork*>(form.data());
    return work != nullptr && work->HoldsUnsavedWork();
  };
  if (std::none_of(forms.begin(), forms.end(), holdsWork)) return true;
  // The user sees each window that asks: the windows put away come back.
  BringBackTheMainWindow();
  for (const QPointer<TForm>& form : forms) {
    if (!form || !holdsWork(form)) continue;
    auto* work = dynamic_cast<TUnsavedWork*>(form.data());
    // A window the user closed answered its close question.  One that is
    // only off the screen (minimised where no window manager keeps it, put
    // away, hidden) did not: it comes back to ask.
    if (!form->Visible() && form->ClosedByItsClose() && work->AsksWhenClosed()) continue;
    // Brought forward as the program brings a window: over the others and
    // active, also against the activation the last question's box handed
    // back to the window it asked over.  While a modal window holds the
    // input (the road runs from it) the question comes over that window.
    if (QApplication::activeModalWidget() == nullptr) {
      if (!form->Visible()) form->Show();
      if (!form) continue;
      form->BringToFront();
    } else if (!form->Visible() || form->isMinimized()) {
      // Off the screen, it comes back under the modal run's windows, which
      // keep the keys, so that after Cancel the work is there as the run
      // ends.
      const bool quiet = form->testAttribute(Qt::WA_ShowWithoutActivating);
      form->setAttribute(Qt::WA_ShowWithoutActivating, true);
      if (!form->Visible()) form->Show();
      if (form && form->isMinimized()) form->SetWindowState(wsNormal);
      if (!form) continue;
      form->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
    if (!work->AskToSaveWork()) return false;
    if (form) Answered().push_back(work);
  }
  return true;
}

}  // namespace

TUnsavedWork::TUnsavedWork() { Works().push_back(this); }

TUnsavedWork::~TUnsavedWork() {
  std::vector<TUnsavedWork*>& works = Works();
  works.erase(std::remove(works.begin(), works.end(), this), works.end());
  std::vector<const TUnsavedWork*>& answered = Answered();
  answered.erase(std::remove(answered.begin(), answered.end(), this), answered.end());
}

bool TUnsavedWork::AnsweredOnTheWay() const {
  const std::vector<const TUnsavedWork*>& answered = Answered();
  return std::find(answered.begin(), answered.end(), this) != answered.end();
}

void ComeBackToAsk(TForm& form) {
  if (form.Visible() && !form.isMinimized()) return;
  QPointer<TForm> self(&form);
  if (!form.Visible()) form.Show();
  if (self) form.BringToFront();
}

bool AskToSaveWorkBeforeProgramEnds() {
  const bool end = AskWork({});
  Answered().clear();
  return end;
}

bool CloseAskingAboutWork(const std::function<bool(const TForm&)>& closes, const std::function<void()>& close) {
  struct TForget {
    ~TForget() { Answered().clear(); }
  } forget;
  if (!AskWork(closes)) return false;
  if (close) close();
  return true;
}

}  // namespace qx
