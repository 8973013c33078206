/*
 * Connects the engine's free functions to the installed Host and defines what a Host does by
 * default. Most calls pass through ReachHost, which invalidates the solve plans and then forwards
 * to the current host. ProcessMessages goes through Pump instead, and LogLine reaches the host
 * only while logging is on.
 */
#include "engine/engine_host.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/document_file_source.h"
#include "engine/log_switch.h"
#include "platform/core/paths.h"
#include "platform/core/system_info.h"

namespace qx::engine {

void Host::ReportStatus(const std::string&) {}
void Host::FatalError(const std::string& msg) { throw FatalErrorRaised(msg); }
void Host::ViewsChanged(bool, bool, bool) {}
void Host::ModelDateChanged() {}
void Host::PeriodSolved(std::int32_t, bool) {}
void Host::SignalActivity() {}
void Host::ModelInUse(const std::string&) {}
void Host::ShowMessage(const std::string&) {}
// With nobody to ask, the answer is No, so callers must treat false as the choice for unattended
// runs.
bool Host::AskYesNo(const std::string&) { return false; }
void Host::ProcessMessages() {}
void Host::SetBusyCursor(bool) {}
void Host::WriteLog(const std::string&) {}
FetchedDocument Host::FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                    const std::string& archiveName, std::uint32_t archiveKey) {
  return GoGet(url, archiveDirectory, archiveName, archiveKey);
}

namespace {

// "http://...", "mailto:..." and the like; a one-letter scheme would be a drive.
bool IsAddress(const std::string& target) {
  const std::size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = target[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Digits and "+", "-", "." count only after the first character. Any other character before
    // the colon makes the target a path, as the "/" does in "docs/a:b".
    const bool ok = letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

ShellOpenResult Host::ShellOpen(const std::string& file, const std::string& parameters,
                                const std::string& directory, ShowCommand) {
  if (file.empty()) return ShellOpenResult::FileNotFound;
  std::string target = file;
  if (!IsAddress(file)) {
    const std::string path = ToSlashes(file);
    // Directory is joined only to a relative path and only when it is not empty.
    const std::optional<std::string> found = FindPathAnyCase(
        IsAbsolutePath(path) || directory.empty() ? path : JoinPath(ToSlashes(directory), path));
    if (!found) return ShellOpenResult::FileNotFound;
    target = *found;
    // A file that this process may not execute falls through to the desktop's opener, which gets
    // the target alone and not the parameters.
    if (FileExists(target) && ::access(SystemName(target).c_str(), X_OK) == 0) {
      std::vector<std::string> args;
      std::size_t i = 0;
      // Runs of blanks separate arguments and yield no empty ones: "a  b" gives "a" and "b".
      // Quotes have no special meaning, so an argument cannot contain a blank.
      while (i < parameters.size()) {
        if (parameters[i] == ' ') {
          ++i;
          continue;
        }
        // The last word has no blank after it; min turns the npos from find into the end of the
        // text.
        const std::size_t end = std::min(parameters.find(' ', i), parameters.size());
        args.push_back(parameters.substr(i, end - i));
        i = end;
      }
      return SpawnDetached(target, args) != 0 ? ShellOpenResult::Started : ShellOpenResult::NoOpener;
    }
  }
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty()) return ShellOpenResult::NoOpener;
  return SpawnDetached(opener, {target}) != 0 ? ShellOpenResult::Started : ShellOpenResult::NoOpener;
}

namespace {
Host& DefaultHost() {
  // Built on first use, so a call made before any SetHost still finds a host.
  static Host host;
  return host;
}
Host* g_host = nullptr;
}  // namespace

void SetHost(Host* host) { g_host = host; }
Host& CurrentHost() { return g_host != nullptr ? *g_host : DefaultHost(); }

// previous_ takes the old pointer before the body replaces it. It may be null, which brings the
// default host back. Nested scopes must end in reverse order, or a stale pointer is restored.
ScopedHost::ScopedHost(Host& host) : previous_(g_host) { g_host = &host; }
ScopedHost::~ScopedHost() { g_host = previous_; }

// Whatever the host does may change the objects the engine works on (its
// event handlers run there): solve plans are built again afterwards.
namespace {
Host& ReachHost() {
  InvalidateSolvePlans();
  return CurrentHost();
}
}  // namespace

void ReportStatus(const std::string& line) { ReachHost().ReportStatus(line); }

void FatalError(const std::string& msg) {
  ReachHost().FatalError(msg);
  // A host that returns (tests) must not let the engine go on.
  throw FatalErrorRaised(msg);
}

void ViewsChanged(bool lines, bool dots, bool all) { ReachHost().ViewsChanged(lines, dots, all); }
void ModelDateChanged() { ReachHost().ModelDateChanged(); }
void PeriodSolved(std::int32_t period, bool redrawAll) { ReachHost().PeriodSolved(period, redrawAll); }
void SignalActivity() { ReachHost().SignalActivity(); }
void ModelInUse(const std::string& modelName) { ReachHost().ModelInUse(modelName); }
void ShowMessage(const std::string& text) { ReachHost().ShowMessage(text); }
bool AskYesNo(const std::string& text) { return ReachHost().AskYesNo(text); }
// Pump invalidates the solve plans itself, and only when the host may have run handlers. Going
// through ReachHost would discard them on every call, even the merely counted ones: with a stride
// of 4, calls 1 and 5 reach PumpNow and calls 2 to 4 only count down.
void ProcessMessages() { CurrentHost().Pump(); }
void SetBusyCursor(bool busy) { ReachHost().SetBusyCursor(busy); }

FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                              const std::string& archiveName, std::uint32_t archiveKey) {
  return ReachHost().FetchDocument(url, archiveDirectory, archiveName, archiveKey);
}

ShellOpenResult ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
                          ShowCommand show) {
  return ReachHost().ShellOpen(file, parameters, directory, show);
}

void LogLine(const std::string& line) {
  // The test comes before ReachHost so that a disabled log leaves the solve plans valid.
  if (LogEnabled) ReachHost().WriteLog(line);
}

// Searching backwards from position 0 can match only at the start, so asterisks later in the line
// do not count.
bool IsErrorLogLine(const std::string& line) { return line.rfind("*****", 0) == 0; }

}  // namespace qx::engine
