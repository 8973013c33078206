#include "shell/startup/diagnostic_log.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/common/file_text.h"

namespace fs = std::filesystem;
using qx::testing::Slurp;
using qx::shell::TDiagnosticLog;

namespace {

class DiagnosticLog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qx_dbglog_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "QX.DBG").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string path_;
};

}  // namespace

TEST_F(DiagnosticLog, OpenEmptiesAnOldLogAndWritesCrLfLines) {
  std::ofstream(path_, std::ios::binary) << "left over from the last run\r\n";
  TDiagnosticLog log;
  ASSERT_EQ(log.Open(path_), TDiagnosticLog::OpenResult::Opened);
  log.WriteLine("3.01");
  log.WriteLine("");
  log.WriteLine("Check directories 1:");
  EXPECT_EQ(Slurp(path_), "3.01\r\n\r\nCheck directories 1:\r\n");
  log.Close();
  log.WriteLine("after close");  // ignored
  EXPECT_EQ(Slurp(path_), "3.01\r\n\r\nCheck directories 1:\r\n");
}

TEST_F(DiagnosticLog, SecondOpenIsRefusedAndLeavesTheFirstLogWhole) {
  TDiagnosticLog first;
  ASSERT_EQ(first.Open(path_), TDiagnosticLog::OpenResult::Opened);
  first.WriteLine("first copy line 1");

  TDiagnosticLog second;
  EXPECT_EQ(second.Open(path_), TDiagnosticLog::OpenResult::HeldByAnother);
  EXPECT_FALSE(second.IsOpen());
  second.WriteLine("must not appear");

  first.WriteLine("first copy line 2");
  EXPECT_EQ(Slurp(path_), "first copy line 1\r\nfirst copy line 2\r\n");

  // Once the first copy has closed its log, a new one may start.
  first.Close();
  EXPECT_EQ(second.Open(path_), TDiagnosticLog::OpenResult::Opened);
  EXPECT_EQ(Slurp(path_), "");
}

TEST_F(DiagnosticLog, SecondProcessIsRefusedWhileTheFirstRuns) {
  TDiagnosticLog first;
  ASSERT_EQ(first.Open(path_), TDiagnosticLog::OpenResult::Opened);
  first.WriteLine("running copy");

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The second copy: closes the inherited descriptor first, as a separate
    // program would not have it, then tries to open the log.
    first.Close();
    TDiagnosticLog second;
    auto r = second.Open(path_);
    ::_exit(r == TDiagnosticLog::OpenResult::HeldByAnother ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // Closing the inherited descriptor in the child must not release the
  // parent's lock either: the child found the lock held.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  first.WriteLine("still running");
  EXPECT_EQ(Slurp(path_), "running copy\r\nstill running\r\n");
}

TEST_F(DiagnosticLog, UnwritableLocationCannotOpen) {
  TDiagnosticLog log;
  EXPECT_EQ(log.Open((dir_ / "missing" / "QX.DBG").string()), TDiagnosticLog::OpenResult::CannotOpen);
  EXPECT_EQ(log.Open(dir_.string()), TDiagnosticLog::OpenResult::CannotOpen);  // a directory
  EXPECT_FALSE(log.IsOpen());
}

// A log that reaches the process's file-size limit loses its later lines;
// the program goes on (the limit's signal would otherwise end it).
TEST_F(DiagnosticLog, TheFileSizeLimitLosesLinesNotTheProgram) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit rl {};
    rl.rlim_cur = rl.rlim_max = 100;
    ::setrlimit(RLIMIT_FSIZE, &rl);
    TDiagnosticLog log;
    if (log.Open(path_) != TDiagnosticLog::OpenResult::Opened) _exit(2);
    for (int i = 0; i < 50; ++i) log.WriteLine("a line of the diagnostic log");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(path_), 100u);
}
