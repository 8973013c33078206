#include "shell/forms/mainwin.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <ctime>

#include "engine/expx.h"
#include "engine/host.h"
#include "engine/projx.h"
#include "platform/ui/application.h"
#include "platform/ui/interaction.h"
#include "shell/cmdline.h"
#include "shell/forms/Rtg.h"
#include "shell/forms/busymarker.h"
#include "shell/forms/toolbox.h"
#include "shell/rtglogic.h"

namespace qx::shell {

namespace {

QRect ScreenRect() {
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
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void TProgramStartupHost::ShowStartPage() { ShellWindows().ShowStartPage(); }

// The windows of the running program. The tool box is there; the view bar,
// the start page and the convergence form join as they are built.
class TProgramWindows : public TToolBoxWindows {};

TShellWindows& ProgramWindows() {
  static TProgramWindows windows;
  return windows;
}

TEngineHost& ProgramEngineHost() {
  static TEngineHost host;
  return host;
}

bool StartProgram(const std::string& programPath, const std::vector<std::string>& words) {
  qx::engine::RegisterProjectClass();
  qx::engine::RegisterExperimentClass();
  qx::engine::SetHost(&ProgramEngineHost());
  SetShellWindows(&ProgramWindows());
  SetProcessArguments(programPath, words);
  TProgramStartupHost startup;
  if (!Preliminaries(startup)) return false;
  qx::TApplication::SetTitle("Quorlix");
  TRtgForm* rtg = qx::CreateForm<TRtgForm>();
  if (qx::TApplication* app = qx::TApplication::Instance()) {
    app->SetMainForm(rtg);
    app->Own(rtg);
  }
  ShellWindows().CreateConvergenceForm();
  TStatus1Form* marker = qx::CreateForm<TStatus1Form>();
  if (qx::TApplication* app = qx::TApplication::Instance()) app->Own(marker);
  SetStatus1Form(marker);
  ShellWindows().CreateViewBar();
  return true;
}

}  // namespace qx::shell
