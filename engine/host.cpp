/*
 * Passes the engine's messages, questions, redraw requests and document fetches to one replaceable
 * Host object. Each free function forwards to CurrentHost(), which is the installed host or, while
 * none is set, a shared default one. The default host ignores notifications, answers questions
 * with false, fetches through GoGet and turns a fatal error into an exception. The installed host
 * is kept as a plain pointer and is not owned, so it must outlive its installation.
 */
#include "engine/host.h"

#include "engine/goget.h"
#include "engine/misc.h"

namespace qx::engine {

void Host::SolutionLog(const std::string&) {}
void Host::FatalError(const std::string& msg) { throw FatalErrorRaised(msg); }
void Host::RedrawViews(bool, bool, bool) {}
void Host::ShowModelDate() {}
void Host::ObsUpdateViews(std::int32_t, bool) {}
void Host::FlashSignal() {}
void Host::ToolBoxHint(const std::string&) {}
void Host::ShowMessage(const std::string&) {}
bool Host::AskYesNo(const std::string&) { return false; }
void Host::ProcessMessages() {}
void Host::SetBusyCursor(bool) {}
void Host::WriteLog(const std::string&) {}
FetchedDocument Host::FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                    const std::string& archiveName, std::uint32_t archiveKey) {
  return GoGet(url, archiveDirectory, archiveName, archiveKey);
}

namespace {
Host& DefaultHost() {
  static Host host;
  return host;
}
Host* g_host = nullptr;
}  // namespace

// nullptr brings the default host back.
void SetHost(Host* host) { g_host = host; }
Host& CurrentHost() { return g_host != nullptr ? *g_host : DefaultHost(); }

// Scopes nest if they end in reverse order: each puts back the host it found, which also undoes a
// SetHost made in between.
ScopedHost::ScopedHost(Host& host) : previous_(g_host) { g_host = &host; }
ScopedHost::~ScopedHost() { g_host = previous_; }

void SolutionLog(const std::string& msg) { CurrentHost().SolutionLog(msg); }

// Control never comes back to the caller, whatever the host does, so callers need no error path
// after it.
void FatalError(const std::string& msg) {
  CurrentHost().FatalError(msg);
  // A host that returns (tests) must not let the engine go on.
  throw FatalErrorRaised(msg);
}

void RedrawViews(bool lines, bool dots, bool all) { CurrentHost().RedrawViews(lines, dots, all); }
void ShowModelDate() { CurrentHost().ShowModelDate(); }
void ObsUpdateViews(std::int32_t period, bool redrawAll) { CurrentHost().ObsUpdateViews(period, redrawAll); }
void FlashSignal() { CurrentHost().FlashSignal(); }
void ToolBoxHint(const std::string& text) { CurrentHost().ToolBoxHint(text); }
void ShowMessage(const std::string& text) { CurrentHost().ShowMessage(text); }
bool AskYesNo(const std::string& text) { return CurrentHost().AskYesNo(text); }
void ProcessMessages() { CurrentHost().ProcessMessages(); }
void SetBusyCursor(bool busy) { CurrentHost().SetBusyCursor(busy); }

FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                              const std::string& archiveName, std::uint32_t archiveKey) {
  return CurrentHost().FetchDocument(url, archiveDirectory, archiveName, archiveKey);
}

void LogLine(const std::string& line) {
  if (LogEnabled) CurrentHost().WriteLog(line);
}

// rfind with position 0 tests only the start of the line: "***** x" matches, " ***** x" does not.
bool IsErrorLogLine(const std::string& line) { return line.rfind("*****", 0) == 0; }

}  // namespace qx::engine
