/*
 * Names both parent folders and the target's file name in a Yes/No box; only Yes gives true, so
 * closing the box or answering otherwise counts as a refusal.
 */
#include "controls/shell_overwrite_question.h"

#include <filesystem>

#include "platform/ui/message_boxes.h"

namespace qx {

bool TShellOverwriteQuestion::ConfirmOverwrite(const std::string& source, const std::string& target) {
  namespace fs = std::filesystem;
  const std::string text = "The folder " + fs::path(target).parent_path().string() + " already holds \"" +
                           fs::path(target).filename().string() + "\".\nReplace it with the one from " +
                           fs::path(source).parent_path().string() + "?";
  return MessageDlg(text, mtConfirmation, mbYesNo) == mrYes;
}

}  // namespace qx
