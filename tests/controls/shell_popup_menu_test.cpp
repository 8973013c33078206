// The shell context menu as the user meets it: a real popup driven by keys,
// the Send To submenu with its first-letter rule and its owner-drawn
// entries, and the help text of the highlighted command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "controls/shell_popup_menu.h"
#include "platform/core/color.h"
#include "platform/ui/canvas.h"
#include "tests/common/scoped_env.h"
#include "tests/common/scratch_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

class ShellPopup : public ::testing::Test {
 protected:
  ShellPopup()
      : home_("HOME", dir_.path().string()), data_("XDG_DATA_HOME", (dir_.path() / "share").string()) {
    fs::create_directories(dir_.path() / "work");
    work_ = (dir_.path() / "work").string();
    std::ofstream(work_ + "/doc.txt") << "d";
    sendTo_ = GetSpecialFolderPath(CSIDL_SENDTO);
    fs::create_directories(work_ + "/backup");
    fs::create_directory_symlink(work_ + "/backup", sendTo_ + "/Backup");
    std::ofstream(sendTo_ + "/Bin.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
    std::ofstream(sendTo_ + "/Mail.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
    PItemIDList folder = nullptr;
    PathToIdList(work_, folder);
    folder_.reset(folder);
    item_.reset(MakeIdListItem("doc.txt"));
    GetItemContextMenu(folder_.get(), {item_.get()}, context_);
    context_->QueryContextMenu(items_, 1000, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME);
    menu_.Load(items_, context_.get());
  }

  // Runs the steps one after the other while the menu is open.
  int TrackWith(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    QTimer::singleShot(50, &guard_, [this] { Step(0); });
    return menu_.Track(QPoint(100, 100));
  }
  void Step(std::size_t i) {
    if (i >= steps_.size()) return;
    steps_[i]();
    QTimer::singleShot(20, &guard_, [this, i] { Step(i + 1); });
  }
  static TMenuWindow* Popup() { return dynamic_cast<TMenuWindow*>(QApplication::activePopupWidget()); }

  qx::testing::ScratchDir dir_;
  qx::testing::ScopedEnv home_, data_;
  std::string work_, sendTo_;
  TIdListPtr folder_, item_;
  std::unique_ptr<TFsContextMenu> context_;
  std::vector<TShellMenuItem> items_;
  TShellPopupMenu menu_;
  std::vector<std::function<void()>> steps_;
  QObject guard_;  // its timers go with the test
};

TEST_F(ShellPopup, RenameIsCommand1018AndEscapeAnswersNothing) {
  TMenuItem* rename = menu_.ItemOfId(1018);
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->Caption(), "Rena&me");
  int chosen = TrackWith({[&] { Popup()->setActiveAction(rename->Action()); },
                          [] { QTest::keyClick(Popup(), Qt::Key_Return); }});
  EXPECT_EQ(chosen, 1018);
  chosen = TrackWith({[] { QTest::keyClick(Popup(), Qt::Key_Escape); }});
  EXPECT_EQ(chosen, 0);
}

TEST_F(ShellPopup, SendToEntriesAnswerFirstLettersAndShowHints) {
  TMenuItem* sendTo = menu_.Items()->Find("Se&nd To");
  ASSERT_NE(sendTo, nullptr);
  ASSERT_EQ(sendTo->Count(), 3);
  EXPECT_EQ(sendTo->Item(1)->Tag, 2);
  std::vector<std::string> hints;
  menu_.OnPopupHint = [&](const std::string& h) { hints.push_back(h); };
  QAction* bin = sendTo->Item(1)->Action();
  QAction* backup = sendTo->Item(0)->Action();
  QImage drawn;
  int chosen = TrackWith({
      [&] { QTest::keyClick(Popup(), Qt::Key_Down); },
      [&] { Popup()->setActiveAction(sendTo->Action()); },
      [] { QTest::keyClick(Popup(), Qt::Key_Right); },
      [&] {
        ASSERT_EQ(Popup()->ParentItem(), sendTo);
        Popup()->setActiveAction(backup);
      },
      // Two entries start with B: the letter only moves the highlight.
      [&] { QTest::keyClick(Popup(), 'b'); },
      [&] {
        EXPECT_EQ(Popup()->activeAction(), bin);
        EXPECT_TRUE(Popup()->isVisible());
        drawn = Popup()->grab().toImage();
      },
      [&] { QTest::keyClick(Popup(), 'b'); },
      [&] { EXPECT_EQ(Popup()->activeAction(), backup); },
      // One entry starts with M: it is chosen at once.
      [&] { QTest::keyClick(Popup(), 'm'); },
  });
  EXPECT_EQ(chosen, 3);
  ASSERT_FALSE(hints.empty());
  EXPECT_EQ(hints.front(), "Opens the selected items.");
  // The highlighted entry is drawn in the highlight colour.
  ASSERT_FALSE(drawn.isNull());
  bool highlight = false;
  for (int y = 0; y < drawn.height() && !highlight; ++y)
    highlight = FromQColor(drawn.pixelColor(drawn.width() / 2, y)) == ColorToRGB(clHighlight);
  EXPECT_TRUE(highlight);
}

}  // namespace
}  // namespace qx
