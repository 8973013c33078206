// The shell's window-free writers on a failing disk: the views' numbers
// files, the commands page and the record of the last command line leave
// the old file whole when the disk fails, and say which file and why.
#include <gtest/gtest.h>

#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "platform/core/streams.h"
#include "shell/dialogs/commands_page.h"
#include "shell/startup/command_line.h"
#include "shell/views/time/time_view.h"
#include "shell/views/xy/xy_view.h"
#include "tests/common/failing_disk.h"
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
  }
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
  };
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), writers);
}

INSTANTIATE_TEST_SUITE_P(Disk, ShellWritersOnAFailingDisk, ::testing::ValuesIn(qx::testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

}  // namespace
}  // namespace qx::shell
