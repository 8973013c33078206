// The Start menu built from dir.txt files into a popup menu, choosing its
// entries, and the message centre.

#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/forms/view_bar.h"
#include "platform/ui/qt_text.h"
#include "shell/start_menu/start_menu_window.h"
#include "skin/owner_drawn_menus.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"
#include "tests/common/file_text.h"

namespace fs = std::filesystem;
using qx::testing::Spit;
namespace eng = qx::engine;
using namespace qx::shell;

namespace {

std::string HintOf(qx::TMenuItem* item) { return qx::FromQ(item->Action()->toolTip()); }

class StartMenuWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qx_startmenuform_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    dir_ = root_.string() + "/apps/";
    // A model file entry, an entry with neither a model nor a directory, a
    // directory with its own list, and a directory without one.
    Spit(root_ / "apps" / "dir.txt",
         "gdp run#g|Growth model\r\nnothing here\r\nbooks|More books\r\nempty|Empty shelf\r\n");
    Spit(root_ / "apps" / "gdp.qx1", "x");
    Spit(root_ / "apps" / "books" / "dir.txt", "macro|Macro\r\n");
    Spit(root_ / "apps" / "books" / "macro.qx1", "x");
    fs::create_directories(root_ / "apps" / "empty");
    ResetStartupState();
    eng::ProgramDirectory = "/opt/qx/";
    eng::CurrentDirectory = "/opt/qx/";
    eng::BaseDirectory = "/opt/qx/";
  }
  void TearDown() override {
    ResetStartupState();
    eng::ResetEngineState();
    eng::ResetViewBarSettings();
    fs::remove_all(root_);
  }
  fs::path root_;
  std::string dir_;
};

}  // namespace

TEST_F(StartMenuWindow, EntriesCarryTheirCommandLinesAndSubMenus) {
  qx::TPopupMenu menu;
  BuildStartMenu(*menu.Items(), dir_, {});
  qx::TMenuItem* root = menu.Items();
  ASSERT_EQ(root->Count(), 4);
  EXPECT_EQ(root->Item(0)->Caption(), "Growth model");
  EXPECT_EQ(HintOf(root->Item(0)), dir_ + "gdp run");
  EXPECT_EQ(root->Item(1)->Caption(), "* nothing here");
  EXPECT_EQ(HintOf(root->Item(1)), dir_ + "nothing/");
  qx::TMenuItem* books = root->Item(2);
  EXPECT_EQ(books->Caption(), "More books");
  ASSERT_EQ(books->Count(), 1);
  EXPECT_FALSE(books->OnClick) << "an entry with sub-entries runs nothing itself";
  EXPECT_EQ(HintOf(books->Item(0)), dir_ + "books/macro ");
  EXPECT_FALSE(root->Item(3)->Enabled()) << "a directory without its own list";
}

TEST_F(StartMenuWindow, ChoosingAnEntryParsesItsCommandLineAndSaysWhetherToLoad) {
  qx::TPopupMenu menu;
  std::vector<bool> chosen;
  BuildStartMenu(*menu.Items(), dir_, [&](bool loadNow) { chosen.push_back(loadNow); });
  menu.Items()->Item(2)->Item(0)->Click();
  EXPECT_FALSE(RealCommandLine);
  EXPECT_EQ(ParameterLine, dir_ + "books/macro ");
  EXPECT_EQ(eng::ModelDirectory, dir_ + "books/");
  EXPECT_EQ(StartMode, smLoad);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_FALSE(chosen[0]);

  Features[1 - 1] = true;  // "Load & Go"
  menu.Items()->Item(0)->Click();
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_TRUE(chosen[1]);
}

// Icons go into the image list once each, and an entry's tag names its
// picture; the skinned Start menu then lays its items out around 32 x 32
// pictures.
TEST_F(StartMenuWindow, PicturesByTag) {
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  ASSERT_TRUE(icon.save(QString::fromStdString(dir_ + "g.ico"), "ICO"));
  icon.fill(Qt::blue);
  ASSERT_TRUE(icon.save(QString::fromStdString(dir_ + "dir.ico"), "ICO"));
  qx::TImageList images;
  images.Width = images.Height = 32;
  qx::skin::ToxPopupMenu menu;
  menu.SetImageList(&images);
  menu.SetStyle(qx::skin::oxmWin97);
  menu.SetOptions(qx::skin::oxmBackground | qx::skin::oxmMultiLine | qx::skin::oxmUseTagAsImageIndex);
  BuildStartMenu(*menu.Items(), dir_, &images, {});
  qx::TMenuItem* root = menu.Items();
  ASSERT_EQ(root->Count(), 4);
  EXPECT_EQ(images.Count(), 2);
  // "Growth model" has its own icon g; the others show the folder's; the
  // entries of "books", a folder without an icon, keep tag 0.
  EXPECT_EQ(root->Item(0)->Tag, 0);
  EXPECT_EQ(root->Item(1)->Tag, 1);
  EXPECT_EQ(root->Item(2)->Tag, 1);
  EXPECT_EQ(root->Item(2)->Item(0)->Tag, 0);
  EXPECT_TRUE(root->Item(0)->Action()->icon().isNull());
  EXPECT_TRUE(qx::skin::ItemHasGlyph(menu.Data(), *root->Item(0)));
  QImage scratch(1, 1, QImage::Format_RGB32);
  qx::TCanvas canvas(&scratch);
  qx::skin::TCanvasMenuPainter painter(canvas);
  EXPECT_EQ(qx::skin::MeasureMenuItem(menu.Data(), *root->Item(0), painter).Height, 36);
}

TEST_F(StartMenuWindow, MissingListGivesAnEmptyMenu) {
  qx::TPopupMenu menu;
  BuildStartMenu(*menu.Items(), root_.string() + "/nowhere/", {});
  EXPECT_EQ(menu.Items()->Count(), 0);
}

TEST(MessageCenter, EachShowingAddsItsMarkLine) {
  TMessCtrForm form;
  EXPECT_EQ(form.Caption(), "Message Center");
  form.Memo1()->SetText("RTG Solve");
  form.Show();
  EXPECT_EQ(form.Memo1()->Lines(), (std::vector<std::string>{"RTG Solve", ">"}));
  form.Hide();
  form.Show();
  EXPECT_EQ(form.Memo1()->LineCount(), 3);
}
