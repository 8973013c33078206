// The start state of the tests that run the whole program: the program
// installed in <tmp>/Prog, its settings and log in <tmp>/cfg, and the sample
// application copied to <tmp>/models/macro; the engine and the start-up state
// reset, timers ticked by hand and the message boxes scripted. Afterwards the
// program is shut down, its windows go, and the settings folder and the
// application object's run state that were in force before the test are in
// force again.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "engine/engine_state.h"
#include "engine/forms/view_bar.h"
#include "engine/periods.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "shell/main_window/busy_marker.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/startup/engine_host_window.h"
#include "shell/startup/program_start.h"
#include "shell/startup/startup.h"
#include "tests/common/scoped_env.h"

namespace qx::shell::testing {

class ProgramFolderTest : public ::testing::Test {
 protected:
  // Prefix names the test's folder under the temporary folder.
  explicit ProgramFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    root_ = fs::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    prog_ = root_ / "Prog";
    cfg_ = root_ / "cfg";
    models_ = root_ / "models" / "macro";
    fs::create_directories(prog_);
    fs::create_directories(cfg_);
    fs::create_directories(models_);
    fs::copy(fs::path(QX_SOURCE_DIR) / "models" / "macro", models_, fs::copy_options::recursive);
    configDir_.emplace("QX_CONFIG_DIR", cfg_.string());
    engine::ResetEngineState();
    engine::ResetViewBarSettings();
    ResetStartupState();
    ProgramEngineHost().HaltOnFatalError = false;
    qx::TTimer::SetManualTicking(true);
    qx::SetInteraction(&ui_);
    if (qx::TApplication* app = qx::TApplication::Instance()) wasTerminated_ = app->Terminated();
  }

  void TearDown() override {
    CloseProgramWindows();
    // The program's shutdown terminated the application object that the
    // next test runs the program on again.
    if (qx::TApplication* app = qx::TApplication::Instance(); app && !wasTerminated_) app->ClearTerminated();
    SetShellWindowsHost(nullptr);
    qx::SetInteraction(nullptr);
    qx::TTimer::SetManualTicking(false);
    engine::SetHost(nullptr);
    engine::ResetEngineState();
    engine::ResetViewBarSettings();
    ResetStartupState();
    configDir_.reset();
    std::filesystem::remove_all(root_);
  }

  // Shuts the started program down (a computation still marked as running is
  // let go first) and deletes its main window and the busy marker.
  static void CloseProgramWindows() {
    if (TRtgForm* rtg = RtgForm()) {
      if (!ShutDownDone()) {
        engine::ExpRunning = false;
        ShutDown();
      }
      delete rtg;
    }
    delete Status1Form();
  }

  std::string ProgramPath() const { return (prog_ / "quorlix").string(); }
  // The command line that opens the sample application.
  std::vector<std::string> SampleWords() const { return {(models_ / "macro.QX1").string(), "+macro"}; }
  std::vector<std::string> Messages() const { return ui_.Texts(qx::ScriptedInteraction::kMessage); }

  std::filesystem::path root_, prog_, cfg_, models_;
  qx::ScriptedInteraction ui_;

 private:
  std::string prefix_;
  std::optional<qx::testing::ScopedEnv> configDir_;
  bool wasTerminated_ = false;
};

}  // namespace qx::shell::testing
