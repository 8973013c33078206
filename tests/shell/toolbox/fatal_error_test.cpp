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

// The first FatalError call has a host that keeps the text, the second has none; both must raise,
// so showing the message does not replace the exception.
TEST(FatalErrorTest, ClosesTheLogAndRaisesWithoutAHandler) {
  qx::testing::ScratchDir scratch("qx-toolbox-fatal");
  ASSERT_TRUE(scratch.ok());
  const fs::path path = scratch.path() / "QX.DBG";
  ASSERT_EQ(LogFile.Open(path.string()), TDiagnosticLog::OpenResult::Opened);
  LogFile.WriteLine("last line");
  struct Shown : TFatalErrorHost {
    std::string text;
    void ShowFatalError(const std::string& msg) override { text = msg; }
  } shown;
  SetFatalErrorHost(&shown);
  EXPECT_THROW(FatalError("broken"), engine::FatalErrorRaised);
  // The host is a local object, so the pointer to it has to be withdrawn before the test ends.
  SetFatalErrorHost(nullptr);
  EXPECT_EQ(shown.text, "broken");
  EXPECT_FALSE(LogFile.IsOpen());
  // WriteLine ended the text with CR LF, and closing the log put it on disk.
  EXPECT_EQ(qx::testing::Slurp(path), "last line\r\n");
  EXPECT_THROW(FatalError("again"), engine::FatalErrorRaised);
}

}  // namespace
}  // namespace qx::shell
