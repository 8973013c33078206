// The shell's window-free writers on a failing disk: the views' numbers
// files, the commands page, the record of the last command line and the
// settings file leave the old file whole when the disk fails, and say which
// file and why (the settings to the user, in a message box).
#include <gtest/gtest.h>

#include <functional>

#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "shell/dialogs/commands_page.h"
#include "engine/directories.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"
#include "shell/views/time/time_view.h"
#include "shell/views/xy/xy_view.h"
#include "tests/common/failing_disk.h"
#include "tests/common/scoped_env.h"
#include "tests/engine/engine_fixture.h"

namespace qx::shell {
namespace {

using qx::testing::DiskCondition;
using qx::testing::WriterCase;

class ShellWritersOnAFailingDisk : public engine::testing::EngineTest,
                                   public ::testing::WithParamInterface<DiskCondition> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTimeViewClass();
    RegisterXYViewClass();
    ResetStartupState();
  }
  void TearDown() override {
    ResetStartupState();
    EngineTest::TearDown();
  }

  // Runs Save as the program does with its settings folder where Path lies
  // and Words as its command; returns the one message the user was shown
  // ("" when none).
  std::string SettingsSaved(const std::string& path, const std::vector<std::string>& words,
                            const std::function<void()>& save) {
    ResetStartupState();  // nothing told yet
    const std::string folder = ExtractFilePath(path);
    qx::testing::ScopedEnv config("QX_CONFIG_DIR", folder);
    SetProcessArguments(programDir_.path().string() + "/quorlix", words);
    engine::ProgramDirectory = programDir_.path().string() + "/";
    engine::WriteDirectory = folder;
    host.Messages.clear();
    save();
    EXPECT_LE(host.Messages.size(), 1u) << "told once";
    return host.Messages.empty() ? std::string() : host.Messages.front();
  }

  qx::testing::ScratchDir programDir_{"qx-prog"};
};

TEST_P(ShellWritersOnAFailingDisk, KeepTheOldFileAndSayWhichAndWhy) {
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  auto* time = static_cast<TGraphObjectX*>(engine::CreateObject(engine::ObjectType::TimeView));
  auto* xy = static_cast<XYGraphObjectX*>(engine::CreateObject(engine::ObjectType::XYView));
  ASSERT_TRUE(time != nullptr && xy != nullptr);
  const std::vector<WriterCase> writers = {
      {"the time view's numbers file",
       [time](const std::string& path, const std::string& payload) {
         time->FirstPeriod = 1;
         time->LastPeriod = static_cast<std::int32_t>(payload.size() / 8);
         std::string error;
         return time->WriteNumbersFile(path, error) ? std::string() : error;
       },
       "numbers.txt"},
      {"the XY view's numbers file",
       [xy](const std::string& path, const std::string&) {
         xy->PointCount = 200;
         std::string error;
         return xy->WriteNumbersFile(path, error) ? std::string() : error;
       },
       "xy.txt"},
      {"the commands page",
       [](const std::string& path, const std::string&) {
         try {
           WriteCommandsPage(path);
           return std::string();
         } catch (const std::exception& e) {
           return std::string(e.what());
         }
       },
       "commands.htm"},
      {"the record of the last command line",
       [](const std::string& path, const std::string& payload) {
         std::string error;
         return WriteLastCommand(path, {"model.qx1", payload}, &error) ? std::string() : error;
       },
       "lastup.ini"},
      {"the settings file at the end",
       [this](const std::string& path, const std::string&) {
         return SettingsSaved(path, {}, [] {
           SetupSettings.ScreenW = 1234;
           WriteIniSettings();
         });
       },
       "quorlix.INI"},
      {"the record of the last command line of a load",
       [this](const std::string& path, const std::string& payload) {
         return SettingsSaved(path, {"model.qx1", payload}, [] { RecordLastCommand(); });
       },
       "lastup.ini"},
  };
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), writers);
}

INSTANTIATE_TEST_SUITE_P(Disk, ShellWritersOnAFailingDisk, ::testing::ValuesIn(qx::testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

}  // namespace
}  // namespace qx::shell
