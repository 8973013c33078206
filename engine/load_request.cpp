/*
 * Restores the shared load globals to their initial values and takes the project number out of a
 * model file name.
 */
#include "engine/load_request.h"

#include "platform/core/number_text.h"

namespace qx::engine {

void ResetLoadRequest() {
  ModelFileName.clear();
  ArcFileName.clear();
  FileList.clear();
  LoadFileNumber = 1;
  LoadedFiles.clear();
  UnreadFiles.clear();
  StatusMessages.clear();
  for (auto& line : FileHeader) line.clear();
  ProjectStarted = false;
  LastModelFileScrambled = false;
}

int ProjectNumberOf(std::string_view fileName) {
  std::size_t plus = fileName.find('+');
  if (plus == std::string_view::npos || fileName.empty()) return 0;
  // The last character is dropped first, so a dot at the very end does not count: "a+12." gives 0,
  // while "a+12(3).txt" gives 12.
  std::string_view withoutLast = fileName.substr(0, fileName.size() - 1);
  std::string rest = plus + 1 <= withoutLast.size() ? std::string(withoutLast.substr(plus + 1)) : std::string();
  std::size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0) return 0;
  rest.resize(dot);
  std::size_t paren = rest.find('(');
  if (paren != std::string::npos) rest.resize(paren);
  std::size_t bracket = rest.find('[');
  if (bracket != std::string::npos) rest.resize(bracket);
  int n = 0;
  // Text that is not an integer gives 0, as does a missing "+".
  return TryStrToInt(rest, n) ? n : 0;
}

}  // namespace qx::engine
