// The fatal error: the diagnostic log is closed first, and without a
// handler the error is raised.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine_host.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/fatal_error.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"

namespace qx::shell {
namespace {

namespace fs = std::filesystem;

TEST(FatalErrorTest, ClosesTheLogAndRaisesWithoutAHandler) {
  qx::testing::ScratchDir scratch("qx-toolbox-fatal");
  ASSERT_TRUE(scratch.ok());
  const fs::path path = scratch.path() / "QX.DBG";
  ASSERT_EQ(LogFile.Open(path.string()), TDiagnosticLog::OpenResult::Opened);
  LogFile.WriteLine("last line");
  std::string shown;
  SetFatalErrorHandler([&](const std::string& msg) { shown = msg; });
  EXPECT_THROW(FatalError("broken"), engine::FatalErrorRaised);
  SetFatalErrorHandler(nullptr);
  EXPECT_EQ(shown, "broken");
  EXPECT_FALSE(LogFile.IsOpen());
  EXPECT_EQ(qx::testing::Slurp(path), "last line\r\n");
  EXPECT_THROW(FatalError("again"), engine::FatalErrorRaised);
}

}  // namespace
}  // namespace qx::shell
