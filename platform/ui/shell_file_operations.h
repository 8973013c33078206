#pragma once
// Copying, moving and linking files and folders into a folder for the shell
// controls' paste and drop. An existing file or folder of the same name is
// never replaced unless the overwrite host agrees; with no host installed
// nothing is ever replaced.

#include <string>
#include <vector>

namespace qx {

// Asked before a transfer would replace Target (an existing file or folder)
// with Source. The windows install theirs; the default answers no.
class TShellFileOperationHost {
 public:
  virtual ~TShellFileOperationHost() = default;
  virtual bool ConfirmOverwrite(const std::string& source, const std::string& target);
};
void SetShellFileOperationHost(TShellFileOperationHost* host);
TShellFileOperationHost& CurrentShellFileOperationHost();
class ScopedShellFileOperationHost {
 public:
  explicit ScopedShellFileOperationHost(TShellFileOperationHost* host);
  ~ScopedShellFileOperationHost();
  ScopedShellFileOperationHost(const ScopedShellFileOperationHost&) = delete;
  ScopedShellFileOperationHost& operator=(const ScopedShellFileOperationHost&) = delete;

 private:
  TShellFileOperationHost* saved_;
};

enum class TTransferKind { Copy, Move, Link };

struct TTransferResult {
  int Done = 0;     // items transferred
  int Skipped = 0;  // items left alone (refused overwrite, already there)
  std::string Error;  // the first failure, empty when none
  bool Ok() const { return Error.empty(); }
};

// Transfers each source into TargetFolder under its own name. A source
// that already lies in the target folder is copied or linked there under a
// new name (DuplicateName), and left alone by a move; a folder is never
// moved or copied into itself.
TTransferResult TransferItems(const std::vector<std::string>& sources, const std::string& targetFolder,
                              TTransferKind kind);

// A name that nothing in Folder has yet for a copy of Name beside it
// ("notes (copy).txt", then "notes (copy 2).txt", ...) or a link to it
// ("Link to notes.txt", then "Link to notes.txt (2)", ...).
std::string DuplicateName(const std::string& folder, const std::string& name, TTransferKind kind);

}  // namespace qx
