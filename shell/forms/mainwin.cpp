/*
 * Starts the program and ties the startup code, the engine and the view bar to the actual windows.
 * StartProgram registers the object classes and installs the hosts, then runs Preliminaries, and
 * builds the main window, convergence form, busy marker and view bar only if that succeeds. The
 * host classes turn requests into calls on the forms and into values in SetupSettings. The
 * installed hosts are function-local statics, so the pointers handed out stay valid while the
 * program runs.
 */
#include "shell/forms/mainwin.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <ctime>

#include "engine/classes.h"
#include "engine/expx.h"
#include "engine/host.h"
#include "engine/forms/formsenv.h"
#include "engine/forms/mdlform.h"
#include "engine/forms/viewbar.h"
#include "engine/projx.h"
#include "platform/ui/application.h"
#include "platform/ui/interaction.h"
#include "shell/cmdline.h"
#include "shell/forms/Rtg.h"
#include "shell/docobj.h"
#include "shell/forms/busymarker.h"
#include "shell/forms/screen.h"
#include "shell/forms/spread.h"
#include "shell/forms/tgedit.h"
#include "shell/forms/tgraphobject.h"
#include "shell/forms/xygraph.h"
#include "shell/forms/toolbox.h"
#include "shell/forms/wiring.h"
#include "shell/rtglogic.h"

namespace qx::shell {

namespace {

QRect ScreenRect() {
  // geometry is the whole screen, including parts that task bars cover. Without a primary screen a
  // size of 1024 by 768 is assumed.
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry();
  return QRect(0, 0, 1024, 768);
}

}  // namespace

std::int32_t TProgramStartupHost::ScreenWidth() { return ScreenRect().width(); }
std::int32_t TProgramStartupHost::ScreenHeight() { return ScreenRect().height(); }
void TProgramStartupHost::ShowMessage(const std::string& text) { qx::ShowMessage(text); }

void TProgramStartupHost::Terminate() {
  if (qx::TApplication* app = qx::TApplication::Instance()) app->Terminate();
}

void TProgramStartupHost::PrepareApplication() {
  // The seed is the time in whole seconds, so the sequence of rand differs from run to run unless
  // two runs start within the same second.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void TProgramStartupHost::ShowStartPage() { ShellWindows().ShowStartPage(); }

// The windows of the running program: the tool box, the view bar and the
// convergence form; the start page joins as it is built.
class TProgramWindows : public TToolBoxWindows {
 public:
  // IconsForm() serves CreateViewBar by making the bar, so the queries below ask IconsFormExists
  // first: a mere question must not create it, and a missing bar counts as invisible with size 0.
  bool ViewBarExists() override { return qx::engine::IconsFormExists(); }
  void CreateViewBar() override { qx::engine::IconsForm(); }
  bool ViewBarVisible() override { return ViewBarExists() && qx::engine::IconsForm()->Visible(); }
  void ShowViewBar() override { qx::engine::IconsForm()->Show(); }
  void ViewBarExit() override {
    if (ViewBarExists()) qx::engine::IconsForm()->ExitButtonClick(nullptr);
  }
  void ClickPreloadedViewButtons() override {
    if (!ViewBarExists()) return;
    qx::engine::TIconsForm* bar = qx::engine::IconsForm();
    // Views marked PreLoad are opened through their own buttons, the same path as a user's click.
    // Buttons without an object are skipped.
    for (qx::engine::TIconButton* b : bar->Buttons())
      if (b->ListObject1 != nullptr && b->ListObject1->PreLoad) bar->ClickButton(b);
  }
  std::int32_t ViewBarWidth() override { return ViewBarExists() ? qx::engine::IconsForm()->Width() : 0; }
  std::int32_t ViewBarHeight() override { return ViewBarExists() ? qx::engine::IconsForm()->Height() : 0; }
  std::int32_t ViewBarExitButtonLeft() override {
    return ViewBarExists() ? qx::engine::IconsForm()->ExitButton->x() : 0;
  }
  void MoveViewBar(std::int32_t left, std::int32_t top) override {
    qx::engine::IconsForm()->MoveTo(left, top);
  }
  void StoreSettings() override {
    // Without a view bar the setting stored earlier stays as it is.
    if (ViewBarExists()) SetupSettings.ViewBar = qx::engine::IconsForm()->ViewBarSetting;
  }
  void CreateConvergenceForm() override { qx::engine::Cgt1Form(); }
};

// What the view bar asks of the program around it.
class TProgramViewBarHost : public qx::engine::ViewBarHost {
 public:
  int ScreenLeft() override { return SetupSettings.ScreenL; }
  int ScreenTop() override { return SetupSettings.ScreenT; }
  void SetScreenSize(int width, int height) override {
    // The size is stored even when there is no main window yet; an existing one is resized at once
    // and keeps its left and top.
    SetupSettings.ScreenW = width;
    SetupSettings.ScreenH = height;
    if (TRtgForm* rtg = RtgForm()) rtg->SetBounds(rtg->Left(), rtg->Top(), width, height);
  }
  void SetBackdropSize(int width, int height) override {
    SetupSettings.SplashW = width;
    SetupSettings.SplashH = height;
  }
  void ShowMainWindow() override {
    if (TRtgForm* rtg = RtgForm()) rtg->Show();
  }
  void SetMainCaption(const std::string& caption) override {
    if (TRtgForm* rtg = RtgForm()) rtg->SetCaption(caption);
  }
  bool ToolBoxVisible() override { return ShellWindows().ToolBoxVisible(); }
  bool ToolBoxKeepHidden() override { return ShellWindows().ToolBoxKeepHidden(); }
  void ShowToolBox() override { ShellWindows().ShowToolBox(); }
  void HideToolBox() override {
    // Hiding asks for the form only when it exists, so a tool box is not made just to be hidden.
    if (ToolBoxFormExists()) ToolBoxForm()->Hide();
  }
  // The main window restarts the project a second later.
  void RestartProject() override {
    TRtgForm* rtg = RtgForm();
    // Timer3 belongs to the main window, so without that window the base class's restart is used
    // instead. Otherwise the busy cursor is still on when this returns, and the timer does the
    // rest.
    if (!rtg) {
      qx::engine::ViewBarHost::RestartProject();
      return;
    }
    qx::SetBusyCursor(true);
    rtg->Timer3->SetEnabled(true);
  }
  // The closing screen, with its choice to return, comes later; until then
  // leaving through the view bar ends the program.
  void ShowClosingScreen() override { ShutDown(); }
  std::string IniFileName() override { return qx::shell::IniFileName(); }
};

TProgramViewBarHost& ProgramViewBarHost() {
  static TProgramViewBarHost host;
  return host;
}

TShellWindows& ProgramWindows() {
  static TProgramWindows windows;
  return windows;
}

TEngineHost& ProgramEngineHost() {
  static TEngineHost host;
  return host;
}

bool StartProgram(const std::string& programPath, const std::vector<std::string>& words) {
  // Classes, hosts and process arguments are all set before Preliminaries, so whatever it creates
  // or asks for meets the program's own classes and windows.
  qx::engine::RegisterEngineClasses();
  // Every kind of model object gets its class with windows.
  qx::engine::RegisterEngineForms();
  qx::engine::InstallProjectWindows();
  RegisterTimeViewWindows();
  RegisterXYViewWindows();
  RegisterScreenWindows();
  RegisterSpreadsheetWindows();
  RegisterDocumentClass();
  InstallViewEditors();
  qx::engine::SetHost(&ProgramEngineHost());
  SetShellWindows(&ProgramWindows());
  qx::engine::SetViewBarHost(&ProgramViewBarHost());
  WireProgram();
  SetProcessArguments(programPath, words);
  // This host lives only until StartProgram returns, so no pointer to it may be kept longer.
  TProgramStartupHost startup;
  // False ends the start before any of the windows below is made.
  if (!Preliminaries(startup)) return false;
  qx::TApplication::SetTitle("Quorlix");
  TRtgForm* rtg = qx::CreateForm<TRtgForm>();
  if (qx::TApplication* app = qx::TApplication::Instance()) {
    app->SetMainForm(rtg);
    // The application owns the main window and, below, the marker; SetStatus1Form only records
    // where the marker is.
    app->Own(rtg);
  }
  ShellWindows().CreateConvergenceForm();
  TStatus1Form* marker = qx::CreateForm<TStatus1Form>();
  if (qx::TApplication* app = qx::TApplication::Instance()) app->Own(marker);
  SetStatus1Form(marker);
  // The view bar follows the main window because its host silently skips size, show and caption
  // requests while there is no main window.
  ShellWindows().CreateViewBar();
  return true;
}

}  // namespace qx::shell
