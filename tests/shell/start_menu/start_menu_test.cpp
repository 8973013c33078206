/*
 * Checks how the lines of a dir.txt list become menu entries and how a chosen entry becomes a
 * start command. SplitStartMenuLine is tested on bare strings, while the fixture tests write a
 * small directory tree and let ReadStartMenu walk it. An entry's Hint links the two halves: it
 * holds the command line that ChooseStartMenuEntry parses into the startup and engine globals. The
 * test that makes a choice therefore resets those globals before and after.
 */
#include "shell/start_menu/start_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/load_request.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"

namespace fs = std::filesystem;
using namespace qx::shell;

TEST(StartMenuLine, SplitsCaptionThenIconThenName) {
  struct {
    const char* line;
    const char* caption;
    const char* icon;
    const char* name;
    const char* parameters;
  } cases[] = {
      {"gdp run|Growth model#g", "Growth model#g", "dir", "gdp", "run"},
      {"gdp run#g|Growth model", "Growth model", "g", "gdp", "run"},
      {"gdp run#g", "gdp run#g", "g", "gdp", "run"},
      {"gdp", "gdp", "dir", "gdp", ""},
      {"gdp +a +b|Two files", "Two files", "dir", "gdp", "+a +b"},
      {"|Caption only", "Caption only", "dir", "", ""},
  };
  // The icon is looked for before the '|', so "Growth model#g" keeps its '#g' as caption text and
  // the icon falls back to "dir". Without a '|' the whole line, icon mark included, is the
  // caption.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TStartMenuLine parts = SplitStartMenuLine(c.line);
    EXPECT_EQ(parts.Caption, c.caption);
    EXPECT_EQ(parts.Icon, c.icon);
    EXPECT_EQ(parts.Name, c.name);
    EXPECT_EQ(parts.Parameters, c.parameters);
  }
}

class StartMenuTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("qx_startmenu_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  void File(const fs::path& rel, const std::string& text = "") {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  std::string Dir(const std::string& rel = "") const {
    return rel.empty() ? root_.string() + "/" : (root_ / rel).string() + "/";
  }
  fs::path root_;
};

TEST_F(StartMenuTree, EntriesAndTheirCommandLines) {
  File("dir.txt",
       "gdp run|Growth model\r\n"
       "Sub|Applications#x\r\n"
       "empty|Empty folder\r\n"
       "\r\n"
       "missing +a#m|Nothing here\r\n"
       "|No name\r\n");
  File("dir.ico");
  File("GDP.QX1");  // a file named on another system in upper case
  File("m.ico");
  File("sub/dir.txt", "inner|Inner model\n");
  File("sub/dir.ico");
  File("sub/qx.qx1");
  fs::create_directories(root_ / "empty");

  std::vector<TStartMenuEntry> menu = ReadStartMenu(Dir());
  // Six lines, one of them blank, give five entries.
  ASSERT_EQ(menu.size(), 5u);

  EXPECT_EQ(menu[0].Caption, "Growth model");
  EXPECT_EQ(menu[0].Hint, Dir() + "gdp run");
  EXPECT_EQ(menu[0].ImageFile, Dir() + "dir.ico");
  EXPECT_TRUE(menu[0].Enabled);

  EXPECT_EQ(menu[1].Caption, "Applications#x");
  // "Sub" in the list finds the directory sub, and the hint takes the spelling on disk; entry 0
  // keeps "gdp" as listed although its file is GDP.QX1.
  EXPECT_EQ(menu[1].Hint, Dir("sub"));
  EXPECT_EQ(menu[1].ImageFile, Dir("sub") + "dir.ico");
  ASSERT_EQ(menu[1].Entries.size(), 1u);
  EXPECT_EQ(menu[1].Entries[0].Caption, "Inner model");
  EXPECT_EQ(menu[1].Entries[0].Hint, Dir("sub") + " ");  // the directory's own model

  EXPECT_EQ(menu[2].Caption, "Empty folder");
  EXPECT_FALSE(menu[2].Enabled);
  EXPECT_TRUE(menu[2].Entries.empty());

  EXPECT_EQ(menu[3].Caption, "* Nothing here");
  // Neither a model file nor a directory matches, so the caption gets "* " and the hint drops the
  // parameter +a; the icon m still applies.
  EXPECT_EQ(menu[3].Hint, Dir() + "missing/");
  EXPECT_EQ(menu[3].ImageFile, Dir() + "m.ico");

  // A line without a name does not lead back into its own directory.
  EXPECT_EQ(menu[4].Caption, "* No name");
  EXPECT_TRUE(menu[4].Entries.empty());
}

TEST_F(StartMenuTree, MissingListGivesNoEntries) {
  EXPECT_TRUE(ReadStartMenu(Dir()).empty());
  EXPECT_TRUE(ReadStartMenu(Dir("nowhere")).empty());
}

TEST_F(StartMenuTree, LinkBackUpStopsDescending) {
  File("dir.txt", "loop|Loop\n");
  // The link shows the same dir.txt again at the next level down, so the tree has no end of its
  // own and reading must stop by itself.
  fs::create_directory_symlink(root_, root_ / "loop");
  std::vector<TStartMenuEntry> menu = ReadStartMenu(Dir());
  size_t depth = 0;
  const std::vector<TStartMenuEntry>* level = &menu;
  while (!level->empty()) {
    ++depth;
    level = &level->front().Entries;
  }
  EXPECT_LE(depth, 20u);
  EXPECT_GE(depth, 2u);
}

TEST_F(StartMenuTree, ChoosingAnEntryParsesItsCommandLine) {
  qx::engine::ResetEngineState();
  ResetStartupState();
  File("dir.txt", "x +first *My_App|Mine\n");
  File("qx.qx1");  // the directory's own model
  std::vector<TStartMenuEntry> menu = ReadStartMenu(Dir());
  ASSERT_EQ(menu.size(), 1u);
  // There is no x.qx1, so the name x gives way to the directory's own model: directory, blank,
  // parameters.
  ASSERT_EQ(menu[0].Hint, Dir() + " +first *My_App");

  EXPECT_FALSE(ChooseStartMenuEntry(menu[0]));
  EXPECT_FALSE(RealCommandLine);
  EXPECT_EQ(ParameterLine, menu[0].Hint);
  EXPECT_EQ(StartMode, smLoad);
  EXPECT_EQ(qx::engine::ModelDirectory, Dir());
  EXPECT_EQ(qx::engine::BookDirectory, Dir());
  EXPECT_EQ(qx::engine::FileList, std::vector<std::string>{"first"});
  EXPECT_EQ(StartProjectName, "My App");

  // With this flag set, the same entry returns true instead of false.
  Features[0] = true;  // "Load & Go"
  EXPECT_TRUE(ChooseStartMenuEntry(menu[0]));
  ResetStartupState();
  qx::engine::ResetEngineState();
}
