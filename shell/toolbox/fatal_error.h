#pragma once
// The fatal error: the program's last message before it ends.

#include <functional>
#include <string>

namespace qx::shell {

// Shows the message (a box with the single button "Abort") and ends the
// program at once. The window layer installs the real one; without it the
// error is raised as engine::FatalErrorRaised, so tests can assert it.
using TFatalErrorHandler = std::function<void(const std::string& msg)>;
void SetFatalErrorHandler(TFatalErrorHandler handler);
// Closes the diagnostic log first, so that its last lines are kept.
[[noreturn]] void FatalError(const std::string& msg);

}  // namespace qx::shell
