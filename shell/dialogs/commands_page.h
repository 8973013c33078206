#pragma once
// The page of command links the application manager's "HTML" button writes
// into the model directory: the fixed commands, then one link per project,
// experiment, model, variable and view of the application, in registry
// order, for the application's author to copy into the pages.

#include <string>
#include <vector>

namespace qx::shell {

// The page's lines. A name is written as it is, unless it holds one of
// & < > " (or % in the link), which the page escapes so that the link still
// names the object and the page stays well formed.
std::vector<std::string> CommandsPageLines();

// Writes the lines to Path with CR LF line ends; raises on a write error.
void WriteCommandsPage(const std::string& path);

}  // namespace qx::shell
