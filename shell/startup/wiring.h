#pragma once
// The program's wiring: the one place where the windows built by the
// separate parts of the shell and the engine's forms are introduced to each
// other. The program's start calls WireProgram once, before it reads the
// command line and makes the main window.

#include <functional>
#include <string>

#include "engine/forms/view_bar.h"

namespace qx::shell {

// Registers every kind of model object with its window class (after the
// engine's bare classes, which it registers first when they are missing),
// installs the view bar as the project's view bar, and installs the hosts of
// the view bar, the view windows, the main window's commands and the engine's
// forms, which reach the program's windows: main window, tool box, view
// windows, screens, object editor, placement dialog, editors of the views.
// Safe to call again (tests do).
void WireProgram();

// The help window lives with the documents; the entry point sets these.
// HelpWindow shows it (the help commands of the forms, F1, the view bar's
// button); HelpPageWindow shows it and opens Page of Dir in a new tab of it
// (the views' "Documentation" and "Economics Help"). Unset, they do nothing.
inline std::function<void()> HelpWindow;
inline std::function<void(const std::string& dir, const std::string& page)> HelpPageWindow;

// The view bar's host that WireProgram installs.
qx::engine::ViewBarHost& WiredViewBarHost();

}  // namespace qx::shell
