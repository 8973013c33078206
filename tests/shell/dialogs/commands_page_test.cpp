// The page of command links: golden pages for the sample application and for
// an empty registry, and names that need escaping.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "engine/basic_object.h"
#include "engine/engine_state.h"
#include "engine/experiment.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "platform/core/streams.h"
#include "shell/dialogs/commands_page.h"
#include "tests/doubles/recording_host.h"
#include "tests/shell/sample_app.h"

namespace qx::shell {
namespace {

namespace OT = engine::ObjectType;

// Engine host, object classes and registry are process-wide, so SetUp resets them before each test
// and TearDown undoes them. A test that doesn't call LoadSample sees an empty registry.
class CommandsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetHost(&host_);
    engine::ResetObjectClasses();
    engine::ResetEngineState();
    // Process id and test name keep tests that run at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("qx_commands_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Objects are freed first, while their classes and the host are still set.
    engine::FreeAllObjects();
    engine::ResetObjectClasses();
    engine::SetHost(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // A failed ASSERT in here returns only from this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void LoadSample() {
    engine::RegisterExperimentClass();
    engine::RegisterProjectClass();
    // A bare object carrying only the type code is enough for a time view here, so no window class
    // is registered.
    auto plainView = []() -> engine::BasicObject* {
      auto* view = new engine::BasicObject();
      view->TypeCode = OT::TimeView;
      return view;
    };
    engine::RegisterObjectClass(OT::TimeView, engine::ObjectClass{plainView, {}});
    ASSERT_NO_FATAL_FAILURE(testing::LoadSampleApplication(host_));
  }
  std::string Written() {
    const std::string path = (dir_ / "commands.htm").string();
    WriteCommandsPage(path);
    return ReadFileBytes(path);
  }
  static std::string Golden(const char* name) {
    return ReadFileBytes(std::string(QX_FIXTURES) + "/shell/commands/" + name);
  }
  engine::RecordingHost host_;
  std::filesystem::path dir_;
};

TEST_F(CommandsPage, SampleApplicationMatchesItsGoldenPage) {
  ASSERT_NO_FATAL_FAILURE(LoadSample());
  EXPECT_EQ(Written(), Golden("sample.htm"));
}

TEST_F(CommandsPage, EmptyRegistryGivesTheFixedLinesAndNineHeadings) {
  const std::string page = Written();
  EXPECT_EQ(page, Golden("empty.htm"));
  // Each of the nine headings follows a blank paragraph and has no links.
  const std::vector<std::string> lines = CommandsPageLines();
  int headings = 0;
  // Comparing i + 1 with the size avoids the unsigned wrap that size() - 1 would give on an empty
  // list. The "Commands" title is an h4 too, so it is excluded from the count.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == "<p>&nbsp;</p>" && lines[i + 1].rfind("<h4>", 0) == 0 && lines[i + 1] != "<h4>Commands</h4>") {
      ++headings;
      EXPECT_TRUE(i + 2 < lines.size() && lines[i + 2] == "<p>&nbsp;</p>") << lines[i + 1];
    }
  EXPECT_EQ(headings, 9);
}

// A write that fails part way (here at the process's file-size limit, as a
// full disk would) leaves the page that was there.
TEST_F(CommandsPage, AFailedWriteKeepsThePreviousPage) {
  const std::string path = (dir_ / "commands.htm").string();
  WriteFileBytes(path, "<p>the previous page</p>");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, the write past the limit fails with an error
  // instead.
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit drops, so the process may raise it again afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // EXPECT, not ASSERT: the limit and signal handler below must be restored even when nothing is
  // thrown.
  EXPECT_THROW(WriteCommandsPage(path), EStreamError);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousSignal);
  EXPECT_EQ(ReadFileBytes(path), "<p>the previous page</p>");
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  // With room again the page is replaced.
  EXPECT_EQ(Written(), Golden("empty.htm"));
}

TEST_F(CommandsPage, NamesAreEscapedOnlyWhereThePageNeedsIt) {
  ASSERT_NO_FATAL_FAILURE(LoadSample());
  std::vector<engine::BasicObject*> models = engine::ObjectsOfType(OT::Model);
  ASSERT_FALSE(models.empty());
  // The link target is percent-encoded but keeps its spaces, while the visible text uses HTML
  // entities: & becomes %26 in the one and &amp; in the other, and % becomes %25 only in the
  // target.
  struct Case {
    const char* name;
    const char* line;
  } cases[] = {
      {"Plain Model", "<a HREF=\"mdl:Plain Model\">Plain Model</a><br>"},
      {"R&D <\"a\"> 5%", "<a HREF=\"mdl:R%26D %3C%22a%22%3E 5%25\">R&amp;D &lt;&quot;a&quot;&gt; 5%</a><br>"},
  };
  for (const Case& c : cases) {
    models.front()->ShortName = c.name;
    const std::vector<std::string> lines = CommandsPageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.name;
  }
}

}  // namespace
}  // namespace qx::shell
