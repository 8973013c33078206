// The engine's host: everything the engine asks of the application around it
// (tool box, views, message boxes, the diagnostic log, the document fetcher).
//
// The shell installs its implementation with SetHost; until then (and in
// tests that install none) a quiet default host is used, whose FatalError
// throws FatalErrorRaised. Engine code calls the free functions below, never
// the host object directly.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::engine {

// What the document fetcher delivered. An empty Data means that the document
// does not exist.
struct FetchedDocument {
  std::string Data;
  int Source = 0;  // 1 web, 2 archive member, 3 member missing then file, 4 no archive then file
  int Status = 0;  // 0 success
};

class Host {
 public:
  virtual ~Host() = default;

  // Inserts a line at the top of the tool box's solution log.
  virtual void SolutionLog(const std::string& msg);
  // Shows Msg as a fatal error and ends the program; must not return (the
  // engine throws FatalErrorRaised if it does).
  virtual void FatalError(const std::string& msg);
  // Refreshes the open views (lines: connect points; dots: emphasise the
  // model date; all: spreadsheets and screen time views too).
  virtual void RedrawViews(bool lines, bool dots, bool all);
  // Shows ModelDate in the tool box.
  virtual void ShowModelDate();
  // Draws one solved period on the open views (current screen's views, time
  // views only when RedrawAll; then the current project's open views).
  virtual void ObsUpdateViews(std::int32_t period, bool redrawAll);
  // Flashes the tool box's signal square.
  virtual void FlashSignal();
  // Sets the tool box's hint label.
  virtual void ToolBoxHint(const std::string& text);
  // An information message box.
  virtual void ShowMessage(const std::string& text);
  // A warning with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text);
  // Lets the application process pending events (long computations call it
  // often; the host decides how often it really pumps).
  virtual void ProcessMessages();
  // Hourglass cursor on or off.
  virtual void SetBusyCursor(bool busy);
  // Appends one line to the diagnostic log.
  virtual void WriteLog(const std::string& line);
  // Reads a document from the web, an archive member or a plain file.
  virtual FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                        const std::string& archiveName, std::uint32_t archiveKey);
  // Opens File (a path, relative ones under Directory, or an address) with
  // the desktop's default program; an executable file is started with the
  // blank-separated Parameters. The default starts the program or the
  // desktop's opener without waiting. Returns a result above 32 when it
  // started, kShellFileNotFound or kShellNoOpener otherwise.
  virtual int ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
                        int showCommand);
};

// Results of ShellOpen below 33.
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellNoOpener = 31;

// Raised when a fatal error is reported to a host whose FatalError returns
// (the default host and test hosts).
class FatalErrorRaised : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Installs the host (nullptr: the quiet default host). The host is not owned.
void SetHost(Host* host);
Host& CurrentHost();

// Installs a host for the lifetime of this object, then restores the previous one.
class ScopedHost {
 public:
  explicit ScopedHost(Host& host);
  ~ScopedHost();
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;

 private:
  Host* previous_;
};

// ---- what the engine calls -------------------------------------------------

void SolutionLog(const std::string& msg);
[[noreturn]] void FatalError(const std::string& msg);
void RedrawViews(bool lines, bool dots, bool all);
void ShowModelDate();
void ObsUpdateViews(std::int32_t period, bool redrawAll);
void FlashSignal();
void ToolBoxHint(const std::string& text);
void ShowMessage(const std::string& text);
bool AskYesNo(const std::string& text);
void ProcessMessages();
void SetBusyCursor(bool busy);
FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                              const std::string& archiveName, std::uint32_t archiveKey);
int ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
              int showCommand);

// Writes Line to the diagnostic log when LogEnabled is set. Error lines start
// with "*****".
void LogLine(const std::string& line);
// True for a log line that reports an error.
bool IsErrorLogLine(const std::string& line);

// Sets the hourglass cursor for the lifetime of this object.
class BusyCursor {
 public:
  BusyCursor() { SetBusyCursor(true); }
  ~BusyCursor() { SetBusyCursor(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace qx::engine
