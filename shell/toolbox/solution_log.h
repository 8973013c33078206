#pragma once
// The "Model Solution Log" that the tool box shows: the lines the solver and
// the commands report, newest first, grouped by "..." markers.

#include <deque>
#include <functional>
#include <string>

namespace qx::shell {

// The "Model Solution Log": newest line first. A message holding "..." after
// its first character opens a group whose following lines are indented by
// four blanks; a message starting with "..." closes it (and is itself
// indented when a group was open).
class TSolutionLog {
 public:
  void Add(const std::string& msg);
  const std::deque<std::string>& Lines() const { return lines_; }
  void Clear();
  // Told of every line inserted at the top (the window's memo follows it).
  std::function<void(const std::string& line)> OnInsert;

 private:
  std::deque<std::string> lines_;
};

inline bool SolutionLogIndent = false;
TSolutionLog& SolutionLogMemo();
void SolutionLog(const std::string& msg);

}  // namespace qx::shell
