/*
 * Stores the log's lines and tracks the indent that groups them.
 */
#include "shell/toolbox/solution_log.h"

#include "platform/core/text.h"

namespace qx::shell {

void TSolutionLog::Add(const std::string& msg) {
  // Read before the marker changes it: "Solve..." goes in flush and indents what follows, while
  // "...done" is still indented itself.
  const bool indent = SolutionLogIndent;
  const int p = Pos("...", msg);
  const std::string line = indent ? "    " + msg : msg;
  lines_.push_front(line);
  if (p > 1)
    SolutionLogIndent = true;
  else if (p == 1)
    SolutionLogIndent = false;
  if (OnInsert) OnInsert(line);
}

void TSolutionLog::Clear() {
  lines_.clear();
  SolutionLogIndent = false;
}

TSolutionLog& SolutionLogMemo() {
  static TSolutionLog log;
  return log;
}

void SolutionLog(const std::string& msg) { SolutionLogMemo().Add(msg); }

}  // namespace qx::shell
