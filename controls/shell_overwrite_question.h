#pragma once
// The question the shell tree and the shell file list put to the user
// before a paste or a drop replaces a file or folder of the same name; the
// answer comes through the program's message-box service. The controls ask
// it around each of their own transfers.

#include <string>

#include "platform/ui/shell_file_operations.h"

namespace qx {

class TShellOverwriteQuestion : public TShellFileOperationHost {
 public:
  bool ConfirmOverwrite(const std::string& source, const std::string& target) override;
};

// Installs the question for the object's lifetime.
class TAskBeforeOverwrite {
 public:
  TAskBeforeOverwrite() : scoped_(&question_) {}

 private:
  TShellOverwriteQuestion question_;
  ScopedShellFileOperationHost scoped_;
};

}  // namespace qx
