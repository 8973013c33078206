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

// The communication windows, which live with the documents; the entry point
// sets them. Unset, their commands open nothing.
// Test > "Discussion Group" and "Disc1": the discussion-group wizard.
inline std::function<void()> DiscussionWizardWindow;
// Test > "Discuss1": the communications centre filled from the wizard.
inline std::function<void()> CentreFromWizardWindow;
// The view bar's button: the communications centre.
inline std::function<void()> CommunicationsWindow;
// The tool box's "DISCUSSION GROUP" link: the centre with a board, a group
// and the page of the link.
inline std::function<void(const std::string& board, const std::string& group, const std::string& pageAddress,
                          const std::string& pageTitle)>
    DiscussionGroupWindow;
// Test > "Update": the updater.
inline std::function<void()> UpdaterWindow;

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
