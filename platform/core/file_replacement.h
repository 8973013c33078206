// The one way the program writes a file.
//
// The new contents go into a temporary file in the same folder (a hidden
// name made from the file's own: ".<name>.qxnew-<process>-<random>"), are
// written whole, pushed to the disk, and the temporary file is renamed over
// the file in one step. Until that rename the old file is untouched; on any
// failure the temporary file is removed and the error names the file and
// gives the system's reason ("No space left on device", "File too large",
// "Permission denied"). A folder that cannot take the temporary file is an
// error: nothing is ever written in place. A name that is a symbolic link is
// followed, so the link stays and the file it names is replaced.
//
// Temporary files that a process left behind when it was killed during a
// write are recognised by their name (their process is gone) and removed the
// next time a file of that name is written.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qx {

// The steps of a write at which a failure can be injected.
enum class FileWriteStep { Create, Write, Flush, Rename };

// Tests: called at each step of every write with the file's name (as the
// writer gave it); returns a system error number to make that step fail as
// if the system had refused it, or 0 to let it go ahead.
using FileWriteFault = std::function<int(FileWriteStep step, const std::string& fileName)>;
// Installs Fault (nullptr: none); returns the previous one.
FileWriteFault SetFileWriteFault(FileWriteFault fault);

class TFileReplacement {
 public:
  // Removes stale temporary files of FileName, then makes a fresh one
  // beside it. Raises EFCreateError ("Cannot create file "<name>".
  // <reason>") when there is none to be made.
  explicit TFileReplacement(const std::string& fileName);
  // Not committed: the temporary file is removed, the file stays as it was.
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  const std::string& FileName() const { return fileName_; }
  // The temporary file ("" for a device or pipe, which is written directly).
  const std::string& TempName() const { return temp_; }
  // The open temporary file; -1 once finished or abandoned.
  int Handle() const { return fd_; }

  // Appends Size bytes. Raises EWriteError ("Cannot write file "<name>".
  // <reason>"); after a failure the replacement is abandoned.
  void Write(const void* data, std::size_t size);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  // Records a failure met outside Write (a seek, a truncation) so that the
  // replacement is abandoned and the error raised.
  [[noreturn]] void Fail(int err);
  // Pushes the temporary file to the disk and closes it (the file still has
  // its temporary name). Raises EWriteError.
  void Finish();
  // Finishes when not yet done and renames the temporary file over the
  // file. Raises EWriteError; the file is then as it was.
  void Commit();
  // Removes the temporary file; the file stays as it was.
  void Abandon() noexcept;
  bool Committed() const { return committed_; }
  // The system's error number of the failure that abandoned it, else 0.
  int Error() const { return error_; }

 private:
  [[noreturn]] void Raise(int err);

  std::string fileName_;
  std::string target_;  // the real file (a symbolic link followed)
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  bool finished_ = false;
  bool committed_ = false;
  bool direct_ = false;  // a device or pipe: written as it is
};

// The system's reason in the message of a failed write ("No space left on
// device"): the text after the quoted file name, else the whole message.
std::string FileErrorReason(std::string_view message);

// A fresh name for a temporary file of Kind ("qxnew", "qxold") beside
// Target, of the form the stale-file clean-up recognises. The file does not
// exist yet.
std::string TemporaryNameBeside(const std::string& target, std::string_view kind);
// Removes the temporary files beside Target that were left by processes no
// longer running (and by this process, when it holds them no more).
void RemoveStaleTemporaries(const std::string& target);
// True when Name (a file name without folder) is a temporary file of
// FileName (without folder), of any kind.
bool IsTemporaryOf(std::string_view name, std::string_view fileName);

}  // namespace qx
