// The engine's host: everything the engine reports to, or asks of, the
// application around it: its status lines and signals, changed values and
// dates, fatal errors, questions and messages, the message pump, the
// diagnostic log, and documents to fetch or open. The host decides how each
// of these shows; the engine knows no window.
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

#include "engine/solve_plan.h"

namespace qx::engine {

// Where the document fetcher found a document. The values are written to
// the log as they are.
enum class FetchSource : std::int32_t {
  None = 0,
  Web = 1,
  ArchiveMember = 2,
  MemberMissingThenFile = 3,  // the archive lacks the member: read from the plain file
  NoArchiveThenFile = 4       // there is no archive: read from the plain file
};

// How the fetch ended. The values are written to the log as they are.
enum class FetchStatus : std::int32_t {
  Ok = 0,
  Failed = 1,                // not handled (outside the archive directory; the plain-file source: not read)
  WebError = 2,              // the web request failed; Data holds the error text
  MemberAndFileMissing = 4,  // the archive lacks the member and the plain file is missing
  NoArchiveFileMissing = 5   // there is no archive and the plain file is missing
};

// What the document fetcher delivered. An empty Data means that the document
// does not exist.
struct FetchedDocument {
  std::string Data;
  FetchSource Source = FetchSource::None;
  FetchStatus Status = FetchStatus::Ok;
};

// How a program that ShellOpen starts shows its window.
enum class ShowCommand : int { Hide = 0, Normal = 1, Minimized = 2, Maximized = 3 };

// What ShellOpen achieved.
enum class ShellOpenResult : int {
  FileNotFound = 2,  // no such file
  NoOpener = 31,     // no program to open it with, or it could not be started
  Started = 42       // the program or the desktop's opener was started
};

class Host {
 public:
  virtual ~Host() = default;

  // The engine reports a status line: a step of a command, an experiment
  // run, a faulty equation, a solve that failed ("*****" in front).
  virtual void ReportStatus(const std::string& line);
  // Shows Msg as a fatal error and ends the program; must not return (the
  // engine throws FatalErrorRaised if it does).
  virtual void FatalError(const std::string& msg);
  // The model's values changed: whatever shows them should show them again
  // (lines: connect the points; dots: emphasise the model date; all: the
  // spreadsheets and the screens' time views as well).
  virtual void ViewsChanged(bool lines, bool dots, bool all);
  // ModelDate has a new value (or the engine starts computing at it).
  virtual void ModelDateChanged();
  // One period of the model has been solved (redrawAll: the screens' time
  // views are to show it too).
  virtual void PeriodSolved(std::int32_t period, bool redrawAll);
  // The engine signals activity (an experiment step, a recalculation).
  virtual void SignalActivity();
  // The engine works on the model of that name (it initialised or computed it).
  virtual void ModelInUse(const std::string& modelName);
  // An information message box.
  virtual void ShowMessage(const std::string& text);
  // A warning with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text);
  // Lets the application process pending events (long computations call it
  // often; the host decides how often it really pumps).
  virtual void ProcessMessages();
  // The engine's loops call Pump, often once per equation. With the default
  // stride of 1 every call reaches ProcessMessages. A host that looks at its
  // clock only on every N-th call sets PumpStride to N: Pump then counts the
  // calls itself, without a call into the host, and reaches PumpNow on the
  // first call and on every N-th after it. True when the host was reached.
  bool Pump() {
    if (pumpStride_ == 1) {
      InvalidateSolvePlans();
      ProcessMessages();
      return true;
    }
    if (--pumpCountdown_ != 0) return false;
    pumpCountdown_ = pumpStride_;
    if (PumpNow()) InvalidateSolvePlans();
    return true;
  }
  // Counts N calls of Pump at once when none of them would reach PumpNow
  // (a stride above 1 and more than N calls left before the next one); the
  // solver then runs a whole sweep without a call per member. False, with
  // nothing counted, otherwise.
  bool SkipPumps(std::uint32_t n) {
    if (pumpStride_ == 1 || pumpCountdown_ <= n) return false;
    pumpCountdown_ -= n;
    return true;
  }
  // The calls of Pump that would still not reach PumpNow (0 with a stride
  // of 1): the solver counts them at once with SkipPumps.
  std::uint32_t PumpsBeforeDue() const { return pumpStride_ == 1 ? 0 : pumpCountdown_ - 1; }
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
  // desktop's opener without waiting (it ignores Show).
  virtual ShellOpenResult ShellOpen(const std::string& file, const std::string& parameters,
                                    const std::string& directory, ShowCommand show);

 protected:
  // See Pump. A stride of 0 counts as 1.
  void SetPumpStride(std::uint32_t stride) {
    pumpStride_ = stride == 0 ? 1 : stride;
    pumpCountdown_ = 1;
  }
  // Reached from Pump when the stride is above 1; true when events may have
  // been processed (handlers may then have changed the engine's objects).
  // The default processes messages.
  virtual bool PumpNow() {
    ProcessMessages();
    return true;
  }

 private:
  std::uint32_t pumpStride_ = 1;
  std::uint32_t pumpCountdown_ = 1;
};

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

void ReportStatus(const std::string& line);
[[noreturn]] void FatalError(const std::string& msg);
void ViewsChanged(bool lines, bool dots, bool all);
void ModelDateChanged();
void PeriodSolved(std::int32_t period, bool redrawAll);
void SignalActivity();
void ModelInUse(const std::string& modelName);
void ShowMessage(const std::string& text);
bool AskYesNo(const std::string& text);
void ProcessMessages();
void SetBusyCursor(bool busy);
FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                              const std::string& archiveName, std::uint32_t archiveKey);
ShellOpenResult ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
                          ShowCommand show);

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
