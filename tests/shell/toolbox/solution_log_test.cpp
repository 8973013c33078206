// The solution log: newest line first, grouped by "..." markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/toolbox/solution_log.h"

namespace qx::shell {
namespace {

TEST(SolutionLogTest, GroupsOpenAfterTheFirstCharacterAndCloseAtTheStart) {
  TSolutionLog log;
  SolutionLogIndent = false;
  struct Step {
    const char* msg;
    bool indentAfter;
  };
  const Step steps[] = {
      {"...stray close", false},  // leading dots with no group open: not indented, stays closed
      {"Solve...", true},         // opens
      {"period 1", true},
      {"...done", false},         // closes, itself indented
      {"after", false},
      {"a...b", true},            // dots anywhere after the first character open
      {"x...y", true},            // a second opener while open is indented
  };
  for (const Step& s : steps) {
    log.Add(s.msg);
    EXPECT_EQ(SolutionLogIndent, s.indentAfter) << s.msg;
  }
  EXPECT_EQ(std::vector<std::string>(log.Lines().begin(), log.Lines().end()),
            (std::vector<std::string>{"    x...y", "a...b", "after", "    ...done", "    period 1", "Solve...",
                                      "...stray close"}));
  log.Clear();
  EXPECT_FALSE(SolutionLogIndent);
}

}  // namespace
}  // namespace qx::shell
