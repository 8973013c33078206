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

// "http://...", "mailto:..." and the like; a one-letter scheme would be a drive.
bool IsAddress(const std::string& target) {
  const std::size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = target[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool ok = letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int Host::ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory, int) {
  constexpr int kStarted = 42;
  if (file.empty()) return kShellFileNotFound;
  std::string target = file;
  if (!IsAddress(file)) {
    const std::string path = ToSlashes(file);
    const std::optional<std::string> found = FindPathAnyCase(
        IsAbsolutePath(path) || directory.empty() ? path : JoinPath(ToSlashes(directory), path));
    if (!found) return kShellFileNotFound;
    target = *found;
    if (FileExists(target) && ::access(target.c_str(), X_OK) == 0) {
      std::vector<std::string> args;
      std::size_t i = 0;
      while (i < parameters.size()) {
        if (parameters[i] == ' ') {
          ++i;
          continue;
        }
        const std::size_t end = std::min(parameters.find(' ', i), parameters.size());
        args.push_back(parameters.substr(i, end - i));
        i = end;
      }
      return SpawnDetached(target, args) != 0 ? kStarted : kShellNoOpener;
    }
  }
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty()) return kShellNoOpener;
  return SpawnDetached(opener, {target}) != 0 ? kStarted : kShellNoOpener;
}

namespace {
Host& DefaultHost() {
  static Host host;
  return host;
}
Host* g_host = nullptr;
}  // namespace

void SetHost(Host* host) { g_host = host; }
Host& CurrentHost() { return g_host != nullptr ? *g_host : DefaultHost(); }

ScopedHost::ScopedHost(Host& host) : previous_(g_host) { g_host = &host; }
ScopedHost::~ScopedHost() { g_host = previous_; }

void SolutionLog(const std::string& msg) { CurrentHost().SolutionLog(msg); }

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

int ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
              int showCommand) {
  return CurrentHost().ShellOpen(file, parameters, directory, showCommand);
}

void LogLine(const std::string& line) {
  if (LogEnabled) CurrentHost().WriteLog(line);
}

bool IsErrorLogLine(const std::string& line) { return line.rfind("*****", 0) == 0; }

}  // namespace qx::engine
