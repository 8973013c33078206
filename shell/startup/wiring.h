#pragma once
// The program's wiring: the one place where the windows built by the
// separate parts of the shell and the engine's forms are introduced to each
// other. The program's start calls WireProgram once, before it reads the
// command line and makes the main window.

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

// The view bar's host that WireProgram installs.
qx::engine::ViewBarHost& WiredViewBarHost();

}  // namespace qx::shell
