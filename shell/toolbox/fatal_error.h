#pragma once
// The fatal error: the program's last message before it ends.

#include <string>

namespace qx::shell {

// Shows the message (a box with the single button "Abort") and ends the
// program at once. The window layer installs the real one; the default shows
// nothing, and the error is then raised as engine::FatalErrorRaised, so tests
// can assert it.
class TFatalErrorHost {
 public:
  virtual ~TFatalErrorHost() = default;
  virtual void ShowFatalError(const std::string& msg) { (void)msg; }
};
void SetFatalErrorHost(TFatalErrorHost* host);  // not owned; nullptr: the default
TFatalErrorHost& CurrentFatalErrorHost();
// Closes the diagnostic log first, so that its last lines are kept.
[[noreturn]] void FatalError(const std::string& msg);

}  // namespace qx::shell
