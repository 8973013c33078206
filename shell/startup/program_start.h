#pragma once
// The program's start as the entry point runs it: the start-up before the
// message loop, then the windows that live for the whole run. Tests start
// the program through the same calls.

#include <functional>
#include <string>
#include <vector>

#include "shell/main_window/main_window_logic.h"
#include "shell/startup/engine_host_window.h"
#include "shell/startup/startup.h"

namespace qx::shell {

// The start-up's window side: the screen, message boxes through the
// interaction service, the end of the application, the start page.
class TProgramStartupHost : public TStartupHost {
 public:
  std::int32_t ScreenWidth() override;
  std::int32_t ScreenHeight() override;
  TDesktopArea Desktop() override;
  void ShowMessage(const std::string& text) override;
  void Terminate() override;
  void PrepareApplication() override;
  void ShowStartPage() override;
};

// Shows the start page modally; the entry point sets it (the start page
// lives with the documents). Unset, no start page shows.
inline std::function<void()> StartPageWindow;

// The windows of the running program (installed by StartProgram).
TShellWindowsHost& ProgramWindows();
// The engine's host of the running program (installed by StartProgram).
TEngineHost& ProgramEngineHost();

// Registers the model classes, installs the engine host, runs the start-up
// with the program path and the command words, and, unless the start-up
// refused (another copy runs), sets the application title and makes the main
// window, the convergence form, the busy marker and the view bar. Returns
// false when the windows were not made; the program then ends.
bool StartProgram(const std::string& programPath, const std::vector<std::string>& words);

}  // namespace qx::shell
