// The main window's owner-drawn menus on the program started with the sample
// application: the Setup menu opened from the menu bar, driven by typed
// letters, and the Start menu with its settings. With QX_SCREENSHOT_DIR set,
// a picture of the main window with its Setup menu open is saved there as
// main-window-setup-menu.png.

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <cstdlib>

#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "platform/ui/timer.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_commands.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/startup/program_start.h"
#include "tests/common/widget_clicks.h"
#include "tests/shell/program_fixture.h"

namespace qx::shell {
void RegisterTimeViewWindows();
void RegisterXYViewWindows();
void RegisterScreenWindows();
void RegisterDocumentClass();
}  // namespace qx::shell

namespace eng = qx::engine;
using namespace qx::shell;
using qx::testing::ClickAt;

namespace {

// Takes the view bar's exit and does nothing, so a menu test cannot end the program through it.
class MenuWindows : public TShellWindowsHost {
 public:
  void ViewBarExit() override {}
};

class MainWindowMenus : public qx::shell::testing::ProgramFolderTest {
 protected:
  MainWindowMenus() : ProgramFolderTest("qx_rtgmenus_") {}
  void SetUp() override {
    ProgramFolderTest::SetUp();
    RegisterTimeViewWindows();
    RegisterXYViewWindows();
    RegisterScreenWindows();
    RegisterDocumentClass();
  }
  void TearDown() override {
    // Done first: the host set by a test is a local object, already destroyed when TearDown runs,
    // so nothing may reach it while the windows close.
    SetMainCommandHost(nullptr);
    CloseProgramWindows();
    // Only after the windows are closed, so that calls made during the closing still find
    // windows_, which lives as long as the fixture.
    SetShellWindowsHost(nullptr);
    ProgramFolderTest::TearDown();
  }
  // Leaves the program with the sample model loaded. The load hangs on a timer that is advanced by
  // hand, so the order matters: start, show, advance, check.
  void StartAndLoad() {
    ASSERT_TRUE(StartProgram((root_ / "Prog" / "quorlix").string(), {(models_ / "macro.QX1").string(), "+macro"}));
    SetShellWindowsHost(&windows_);
    rtg_ = RtgForm();
    ASSERT_NE(rtg_, nullptr);
    rtg_->Show();
    qx::TTimer::AdvanceTimers(1000);
    ASSERT_TRUE(eng::ProjectStarted);
  }
  // Opens a menu as a user does, with a click at the middle of its title in the menu bar. The
  // title must exist, since the item is used without a check. The result is null if the sub-menu
  // is not a TMenuWindow, so callers assert it before use.
  qx::TMenuWindow* Open(const char* title) {
    qx::TMenuItem* item = rtg_->MainMenu1->Items()->Find(title);
    QMenuBar* bar = rtg_->MainMenu1->Bar();
    ClickAt(bar, bar->actionGeometry(item->Action()).center());
    auto* popup = dynamic_cast<qx::TMenuWindow*>(item->SubMenu());
    EXPECT_TRUE(popup && popup->isVisible());
    return popup;
  }
  // The same steps as Open, for the Setup menu.
  qx::TMenuWindow* OpenSetup() {
    qx::TMenuItem* setup = rtg_->MainMenu1->Items()->Find("Setup");
    QMenuBar* bar = rtg_->MainMenu1->Bar();
    ClickAt(bar, bar->actionGeometry(setup->Action()).center());
    auto* popup = dynamic_cast<qx::TMenuWindow*>(setup->SubMenu());
    EXPECT_TRUE(popup && popup->isVisible());
    return popup;
  }
  MenuWindows windows_;
  TRtgForm* rtg_ = nullptr;
};

TEST_F(MainWindowMenus, SetupMenuIsOwnerDrawnAndAnswersTypedLetters) {
  StartAndLoad();
  EXPECT_EQ(rtg_->MainMenu1->Style(), qx::skin::oxmWin97);
  EXPECT_EQ(rtg_->MainMenu1->Options(),
            static_cast<qx::skin::ToxmOptions>(qx::skin::oxmMultiLine | qx::skin::oxmUseTagAsImageIndex));
  // Only the two commands that the typed letters should run are recorded.
  struct Commands : TMainCommandHost {
    std::vector<std::string> calls;
    void ProjectManager() override { calls.push_back("ProjectManager"); }
    void ScreenSize() override { calls.push_back("ScreenSize"); }
  } commands;
  SetMainCommandHost(&commands);
  qx::TMenuWindow* popup = OpenSetup();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->OwnerDrawn());
  // No accelerators: first letters. "P" names one item and runs it.
  QTest::keyClick(popup, 'p');
  // Running an item closes the menu, so it has to be opened again for the second letter.
  EXPECT_FALSE(popup->isVisible());
  popup = OpenSetup();
  ASSERT_TRUE(popup);
  // Here a capital letter runs "Main Screen Size", while the small "p" above ran "Project
  // Manager": both ways of typing reach an item.
  QTest::keyClick(popup, 'M');
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"ProjectManager", "ScreenSize"}));
}

// In Views, "s" is the first letter of "Single Views" (a sub-menu) and of
// "Solve": the first "s" highlights "Single Views" and leaves its sub-menu
// closed, the second highlights "Solve"; nothing runs.
TEST_F(MainWindowMenus, TypedLettersReachAnItemPastASubMenuOfTheSameLetter) {
  StartAndLoad();
  qx::TMenuWindow* popup = Open("Views");
  ASSERT_TRUE(popup);
  qx::TMenuItem* views = rtg_->MainMenu1->Items()->Find("Views");
  qx::TMenuItem* single = views->Find("Single Views");
  qx::TMenuItem* solve = views->Find("Solve");
  ASSERT_TRUE(single && solve);
  QTest::keyClick(popup, 's');
  // Only the highlight moves: with two items for the letter, the first key must not choose between
  // them.
  EXPECT_EQ(popup->activeAction(), single->Action());
  EXPECT_FALSE(single->SubMenu()->isVisible()) << "the sub-menu opened at once";
  QTest::keyClick(popup, 's');
  EXPECT_EQ(popup->activeAction(), solve->Action());
  EXPECT_TRUE(popup->isVisible()) << "Solve ran";
  // Leaves the menu without running the highlighted item.
  QTest::keyClick(popup, Qt::Key_Escape);
}

TEST_F(MainWindowMenus, StartMenuSettings) {
  StartAndLoad();
  qx::skin::ToxPopupMenu* start = rtg_->PopupMenu1;
  EXPECT_EQ(start->Style(), qx::skin::oxmWin97);
  EXPECT_EQ(start->Color(), qx::clSilver);
  // Compares addresses: the menu uses the form's own image list, not a copy with the same
  // pictures.
  EXPECT_EQ(start->ImageList(), &rtg_->ImageList1);
  EXPECT_EQ(rtg_->ImageList1.Width, 32);
  EXPECT_EQ(rtg_->ImageList1.Height, 32);
  EXPECT_TRUE(start->Data().Has(qx::skin::oxmBackground));
  EXPECT_TRUE(start->Data().Has(qx::skin::oxmUseTagAsImageIndex));
}

TEST_F(MainWindowMenus, ScreenshotWithTheSetupMenuOpen) {
  StartAndLoad();
  // Sized before the menu opens, because the popup's place depends on where the menu bar stands.
  rtg_->SetBounds(0, 0, 720, 480);
  qx::TMenuWindow* popup = OpenSetup();
  ASSERT_TRUE(popup);
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Down);
  // The highlighted item's geometry is needed for the colour check below, so the test stops if the
  // arrow keys highlighted nothing.
  ASSERT_NE(popup->activeAction(), nullptr);
  // The popup is a window of its own and is missing from this picture, so it is grabbed separately
  // and painted on.
  QImage shot = rtg_->grab().toImage();
  const QImage menu = popup->grab().toImage();
  // The popup's corner measured from the main window's corner. With the main window at (100, 100)
  // and the popup at (140, 122), the menu is painted at (40, 22).
  const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - rtg_->mapToGlobal(QPoint(0, 0));
  EXPECT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(at));
  {
    // The painter lives in its own block, so it has finished with the image before pixels are read
    // from it.
    QPainter p(&shot);
    p.drawImage(at, menu);
  }
  // The highlighted item shows in the picture.
  const QRect r = popup->actionGeometry(popup->activeAction()).translated(at);
  // Samples 3 pixels in from the item's right edge at half its height, and compares after turning
  // the system colour into plain RGB.
  EXPECT_EQ(qx::FromQColor(shot.pixelColor(r.right() - 3, r.center().y())), qx::ColorToRGB(qx::clHighlight));
  if (const char* dir = std::getenv("QX_SCREENSHOT_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + "/main-window-setup-menu.png"));
  }
  // Closes the menu before TearDown takes down the windows under it.
  popup->hide();
}

}  // namespace
