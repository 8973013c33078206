#pragma once
// The diagnostic log QX.DBG. The open log doubles as the single-instance
// guard: the file is locked before it is emptied, so a second copy of the
// program that finds the lock taken backs off without touching the file.

#include <string>
#include <string_view>

namespace qx::shell {

class TDiagnosticLog {
public:
  enum class OpenResult {
    Opened,         // locked and emptied; ready for lines
    HeldByAnother,  // another open (another running copy) holds the lock
    CannotOpen      // the file cannot be created or written
  };

  TDiagnosticLog() = default;
  ~TDiagnosticLog();
  TDiagnosticLog(const TDiagnosticLog&) = delete;
  TDiagnosticLog& operator=(const TDiagnosticLog&) = delete;

  // Creates the file when missing, takes an exclusive lock without waiting
  // and only then empties it. A file whose lock is held is left as it is.
  OpenResult Open(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // One line with CR LF. Lines go to the file at once, so the log is
  // complete even when the program ends abnormally. Does nothing while closed.
  void WriteLine(std::string_view line);

  // Releases the lock and closes the file; safe to call when closed.
  void Close();

private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace qx::shell
