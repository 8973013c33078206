/*
 * Brings the program up and connects the startup code and the shell to the real screen,
 * application and windows. StartProgram installs the engine host and the window host, wires the
 * parts together, stores the process's words and runs Preliminaries with a TProgramStartupHost.
 * Only if that succeeds and the user has not ended the program meanwhile does it create the main
 * form, the convergence form, the marker form and the view bar. TProgramWindows answers the
 * shell's questions about the view bar and start page, mostly by asking the engine's forms.
 */
#include "shell/startup/program_start.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <ctime>

#include "engine/engine_host.h"
#include "engine/experiment.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/model_editor.h"
#include "engine/forms/view_bar.h"
#include "engine/object_classes.h"
#include "engine/project.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "shell/main_window/busy_marker.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/main_window/start_picture.h"
#include "shell/startup/command_line.h"
#include "shell/startup/wiring.h"
#include "shell/toolbox/toolbox_window.h"

namespace qx::shell {

namespace {

QRect ScreenRect() {
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry();
  // Without a screen a fixed size stands in, so callers never compute with an empty rectangle from
  // a null screen.
  return QRect(0, 0, 1024, 768);
}

}  // namespace

std::int32_t TProgramStartupHost::ScreenWidth() { return ScreenRect().width(); }
std::int32_t TProgramStartupHost::ScreenHeight() { return ScreenRect().height(); }
TDesktopArea TProgramStartupHost::Desktop() {
  // The virtual geometry spans all screens of the desktop, so left and top can be negative when a
  // screen lies left of or above the primary one.
  QRect r = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry() : ScreenRect();
  if (r.isEmpty()) r = ScreenRect();
  return {r.left(), r.top(), r.width(), r.height()};
}
void TProgramStartupHost::ShowMessage(const std::string& text) { qx::ShowMessage(text); }

void TProgramStartupHost::Terminate() {
  // Without an application object there is nothing to end, and the call does nothing.
  if (qx::TApplication* app = qx::TApplication::Instance()) app->Terminate();
}

void TProgramStartupHost::PrepareApplication() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void TProgramStartupHost::ShowStartPage() { CurrentShellWindowsHost().ShowStartPage(); }

// The windows of the running program: the tool box, the view bar, the
// convergence form and the start page.
class TProgramWindows : public TToolBoxWindows {
 public:
  void ShowStartPage() override {
    // StartPageWindow is a hook that may be unset; then no page is shown.
    if (StartPageWindow) StartPageWindow();
  }
  bool ViewBarExists() override { return qx::engine::IconsFormExists(); }
  void CreateViewBar() override { qx::engine::IconsForm(); }
  // Existence is tested first because IconsForm() is also the call that CreateViewBar uses to make
  // the bar; a mere question should not bring it into being.
  bool ViewBarVisible() override { return ViewBarExists() && qx::engine::IconsForm()->Visible(); }
  void ShowViewBar() override { qx::engine::IconsForm()->Show(); }
  void ViewBarExit() override {
    if (ViewBarExists()) qx::engine::IconsForm()->ExitButtonClick(nullptr);
  }
  void ClickPreloadedViewButtons() override {
    if (!ViewBarExists()) return;
    qx::engine::TIconsForm* bar = qx::engine::IconsForm();
    for (qx::engine::TIconButton* b : bar->Buttons())
      if (b->ListObject1 != nullptr && b->ListObject1->PreLoad) bar->ClickButton(b);
  }
  // A missing bar counts as zero wide and zero high, so layout sums come out as if it took no
  // room.
  std::int32_t ViewBarWidth() override { return ViewBarExists() ? qx::engine::IconsForm()->Width() : 0; }
  std::int32_t ViewBarHeight() override { return ViewBarExists() ? qx::engine::IconsForm()->Height() : 0; }
  std::int32_t ViewBarExitButtonLeft() override {
    return ViewBarExists() ? qx::engine::IconsForm()->ExitButton->x() : 0;
  }
  void MoveViewBar(std::int32_t left, std::int32_t top) override {
    qx::engine::IconsForm()->MoveTo(left, top);
  }
  void StoreSettings() override {
    // The base class stores its part first; the view bar's setting is then added, and without a
    // bar the stored value is left alone.
    TToolBoxWindows::StoreSettings();
    if (ViewBarExists()) SetupSettings.ViewBar = qx::engine::IconsForm()->ViewBarSetting;
  }
  void CreateConvergenceForm() override { qx::engine::Cgt1Form(); }
};

TShellWindowsHost& ProgramWindows() {
  // Built on the first call and kept until the process ends, so the pointer that StartProgram
  // hands out stays valid throughout.
  static TProgramWindows windows;
  return windows;
}

TEngineHost& ProgramEngineHost() {
  static TEngineHost host;
  return host;
}

bool StartProgram(const std::string& programPath, const std::vector<std::string>& words) {
  // Both hosts go in before anything else, because the steps below can already report to the
  // engine's host or ask for a window through CurrentShellWindowsHost.
  qx::engine::SetHost(&ProgramEngineHost());
  SetShellWindowsHost(&ProgramWindows());
  // Every kind of model object gets its class with windows, and the parts
  // of the program are hooked to each other.
  WireProgram();
  SetProcessArguments(programPath, words);
  // Every caption shows the program's icon before its text, the start
  // page's too (the preliminaries show it).
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));
  TProgramStartupHost startup;
  qx::TApplication* app = qx::TApplication::Instance();
  // The state is noted beforehand so that only an end requested during Preliminaries stops the
  // start; an application already marked as terminated goes on to make its windows.
  const bool endedBefore = app && app->Terminated();
  if (!Preliminaries(startup)) return false;
  // The start page's "End Quorlix" ended the program while it showed: no
  // window is made.
  if (app && app->Terminated() && !endedBefore) return false;
  qx::TApplication::SetTitle("Quorlix");
  TRtgForm* rtg = qx::CreateForm<TRtgForm>();
  // The windows are also created without an application object; they are then neither owned by it
  // nor registered as its main form.
  if (app) {
    app->SetMainForm(rtg);
    app->Own(rtg);
  }
  CurrentShellWindowsHost().CreateConvergenceForm();
  TStatus1Form* marker = qx::CreateForm<TStatus1Form>();
  if (app) app->Own(marker);
  SetStatus1Form(marker);
  CurrentShellWindowsHost().CreateViewBar();
  return true;
}

}  // namespace qx::shell
