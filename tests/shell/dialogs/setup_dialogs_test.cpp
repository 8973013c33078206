// The Setup menu's dialogs (Style, "Default Size", the application manager)
// opened from the main window's menu on the program started with the sample
// application, driven by clicks and typing on their controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <algorithm>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "controls/button_3d.h"
#include "controls/shell_list.h"
#include "engine/directories.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_writer.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "html/qt/frame_set_viewer.h"
#include "html/qt/page_viewer_widget.h"
#include "html/section_list.h"
#include "platform/core/file_replacement.h"
#include "platform/core/file_types.h"
#include "platform/core/ini_file.h"
#include "platform/core/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form_frame.h"
#include "platform/ui/timer.h"
#include "shell/dialogs/application_manager.h"
#include "shell/dialogs/closing_screen.h"
#include "shell/dialogs/settings_form.h"
#include "shell/dialogs/style_dialog.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/object_editor/object_editor.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/busy_rule.h"
#include "shell/toolbox/link_commands.h"
#include "shell/toolbox/shell_services.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/view_base.h"
#include "skin/form_decorator.h"
#include "skin/windowed_button.h"
#include "tests/common/radio_group_items.h"
#include "tests/shell/program_fixture.h"

namespace qx::shell {
void RegisterTimeViewWindows();
void RegisterXYViewWindows();
void RegisterScreenWindows();
void RegisterDocumentClass();
}  // namespace qx::shell

namespace eng = qx::engine;
using namespace qx::shell;
using qx::shell::testing::ProgramFolderTest;

namespace {

void ClickItem(qx::TRadioGroup* g, int i) {
  QRadioButton* b = g->Button(i);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The windowed button takes its clicks on its inner button, on a shown form.
void ClickButton(qx::skin::ToxButton* b) {
  b->window()->show();
  QTest::mouseClick(&b->Inner(), Qt::LeftButton, {}, QPoint(5, 5));
}

class SetupDialogs : public ProgramFolderTest {
 protected:
  SetupDialogs() : ProgramFolderTest("qx_setupdlg_") {}
  void SetUp() override {
    ProgramFolderTest::SetUp();
    RegisterTimeViewWindows();
    RegisterXYViewWindows();
    RegisterScreenWindows();
    RegisterDocumentClass();
    SetDialogScreenSize(1024, 768);
    ResetViewStyles();
  }
  void TearDown() override {
    SetDialogScreenSize(0, 0);
    ResetViewStyles();
    CloseProgramWindows();
    ProgramFolderTest::TearDown();
  }
  void StartAndLoad() {
    ASSERT_TRUE(StartProgram((prog_ / "quorlix").string(), SampleWords()));
    rtg_ = RtgForm();
    ASSERT_NE(rtg_, nullptr);
    rtg_->Show();
    qx::TTimer::AdvanceTimers(1000);
    ASSERT_TRUE(eng::ProjectStarted);
  }
  void Menu(const std::vector<std::string>& path) {
    qx::TMenuItem* item = rtg_->MainMenu1->Items();
    for (const std::string& caption : path) {
      item = item->Find(caption);
      ASSERT_NE(item, nullptr) << caption;
    }
    item->Click();
  }
  TRtgForm* rtg_ = nullptr;
};

TEST_F(SetupDialogs, StyleSetsTheGraphAndBrowserLooks) {
  StartAndLoad();
  SetupSettings.BlackWhite = 1;
  bool opened = false;
  ui_.AnswerModal(qx::mrOk, [&](qx::TForm& f) {
    auto& form = dynamic_cast<TStyleForm&>(f);
    opened = true;
    // Nothing chosen when it opens; the panel sits in the middle of the screen.
    EXPECT_EQ(form.RadioGroup1->ItemIndex(), -1);
    EXPECT_EQ(form.RadioGroup2->ItemIndex(), -1);
    EXPECT_EQ(form.RadioGroup3->ItemIndex(), -1);
    EXPECT_EQ(form.Width(), 1024);
    EXPECT_EQ(form.Panel1->x(), (1024 - form.Panel1->width()) / 2);
    EXPECT_EQ(form.Panel1->y(), (768 - form.Panel1->height()) / 2);
    EXPECT_EQ(HelpPage, "style.htm|Style");
    int groups = 0;
    EXPECT_TRUE(qx::testing::EveryRadioGroupShowsWhole(form, &groups));
    EXPECT_EQ(groups, 3);
    ClickItem(form.RadioGroup1, 2);  // "Width 3"
    ClickItem(form.RadioGroup2, 0);  // "Black"
    ClickItem(form.RadioGroup3, 0);  // "Black"
    EXPECT_EQ(GraphPenWidth, 3);
    EXPECT_EQ(GraphBackground, 2);
    EXPECT_EQ(SetupSettings.BlackWhite, 0);
    ClickItem(form.RadioGroup2, 1);  // "White"
    EXPECT_EQ(GraphBackground, 1);
    ClickButton(form.oxButton1);
    EXPECT_EQ(form.ModalResult(), qx::mrOk);
  });
  Menu({"Setup", "Lines Styles"});
  EXPECT_TRUE(opened);
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kModal), std::vector<std::string>{"Style"});

  // The page link "CMD:STYLE" opens the same dialog.
  ui_.Clear();
  ui_.AnswerModal(qx::mrOk);
  EXPECT_TRUE(ToolBoxForm()->Box().RunLinkCommand("CMD:STYLE", "index.htm", "Macro"));
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kModal), std::vector<std::string>{"Style"});
}

TEST_F(SetupDialogs, SizeCentresTheMainWindowAndOkMovesIt) {
  StartAndLoad();
  ui_.AnswerModal(qx::mrOk, [&](qx::TForm& f) {
    auto& form = dynamic_cast<TSize2Form&>(f);
    EXPECT_FALSE(form.GroupBox1->isVisibleTo(&form));  // hidden until a size is picked
    // Every choice's caption fits beside its circle ("Bottom of Screen" too).
    form.show();
    QApplication::processEvents();
    for (qx::TRadioGroup* g : {form.RadioGroup1, form.RadioGroup2, form.RadioGroup3})
      for (int i = 0; i < g->Count(); ++i)
        EXPECT_GE(g->Button(i)->width(), g->Button(i)->sizeHint().width()) << g->Item(i);
    EXPECT_TRUE(qx::testing::EveryRadioGroupShowsWhole(form));
    ClickItem(form.RadioGroup1, 2);                    // "800 x 600"
    EXPECT_TRUE(form.GroupBox1->isVisibleTo(&form));
    EXPECT_TRUE(qx::testing::EveryRadioGroupShowsWhole(form));  // "Horizontal" and "Vertical" too
    EXPECT_EQ(form.RadioGroup4->ItemIndex(), 0);
    ClickItem(form.RadioGroup4, 1);  // "Center"
    ClickItem(form.RadioGroup6, 1);  // "Center"
    EXPECT_EQ(SetupSettings.ScreenL, 112);
    EXPECT_EQ(SetupSettings.ScreenT, 84);
    EXPECT_EQ(SetupSettings.ScreenW, 800);
    EXPECT_EQ(SetupSettings.ScreenH, 600);
    ClickButton(form.oxButton2);  // "OK"
  });
  Menu({"Setup", "Main Screen Size"});
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kModal), std::vector<std::string>{"Default Size"});
  EXPECT_EQ(rtg_->Left(), 112);
  EXPECT_EQ(rtg_->Top(), 84);
  EXPECT_EQ(rtg_->Width(), 800);
  EXPECT_EQ(rtg_->Height(), 600);
  // The view bar goes on the main window's caption, 75 pixels from its
  // right, but clear of the caption's own buttons.
  if (eng::IconsFormExists()) {
    const qx::TFrameMetrics& m = qx::FrameMetrics();
    eng::TIconsForm* bar = eng::IconsForm();
    const bool onMain = SetupSettings.SplashF == 1 ||
                        (SetupSettings.ScreenW == SetupSettings.SplashW && SetupSettings.ScreenH == SetupSettings.SplashH);
    if (onMain) {
      EXPECT_EQ(bar->Left(), std::min(112 + 800 - bar->Width() - 75, rtg_->CaptionButtonsLeft() - bar->Width()));
      EXPECT_LE(bar->Left() + bar->Width(), rtg_->CaptionButtonsLeft());
      EXPECT_EQ(bar->Top(), 84 + m.CyFrame + (m.CaptionHeight - bar->Height()) / 2);
    } else {
      EXPECT_EQ(bar->Left(), 1024 - bar->Width() - 75);
      EXPECT_EQ(bar->Top(), m.CyEdge + (m.CaptionHeight - bar->Height()) / 2);
    }
  }
}

TEST_F(SetupDialogs, SizeCancelKeepsChangesAndRestoreDefaultSelectsOnly) {
  StartAndLoad();
  const int left = rtg_->Left();
  SetupSettings.ScreenW = 640;
  SetupSettings.ScreenH = 480;
  ui_.AnswerModal(qx::mrCancel, [&](qx::TForm& f) {
    auto& form = dynamic_cast<TSize2Form&>(f);
    ClickItem(form.RadioGroup1, 3);  // "640 x 480"
    ClickItem(form.RadioGroup4, 2);  // "Right"
    EXPECT_EQ(SetupSettings.ScreenL, 1024 - 640);
    // "Restore Default" selects the defaults without running their handlers.
    ClickButton(form.oxButton3);
    EXPECT_EQ(form.RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(form.RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(form.RadioGroup3->ItemIndex(), 2);
    EXPECT_EQ(form.RadioGroup4->ItemIndex(), 0);
    EXPECT_EQ(SetupSettings.ScreenL, 0);
    EXPECT_EQ(SetupSettings.ScreenT, 0);
    EXPECT_EQ(SetupSettings.ScreenW, 640);  // unchanged until "Basic Size" is picked
    ClickItem(form.RadioGroup4, 2);  // "Right" again
    ClickButton(form.oxButton4);     // "Cancel"
    EXPECT_EQ(form.ModalResult(), qx::mrCancel);
  });
  Menu({"Setup", "Main Screen Size"});
  EXPECT_EQ(SetupSettings.ScreenL, 1024 - 640);  // kept after "Cancel"
  EXPECT_EQ(rtg_->Left(), left);                 // only "OK" moves the window
}

TEST_F(SetupDialogs, ToolBarBottomOfFormLowersTheViewArea) {
  StartAndLoad();
  TToolBoxForm* box = ToolBoxForm();
  box->SetDockMode(2);
  const int before = ViewAreaHeight;
  ui_.AnswerModal(qx::mrOk, [&](qx::TForm& f) {
    auto& form = dynamic_cast<TSize2Form&>(f);
    EXPECT_EQ(form.RadioGroup3->ItemIndex(), 2);
    ClickItem(form.RadioGroup3, 0);  // "Bottom of Form"
    EXPECT_EQ(SetupSettings.ToolBar, 0);
    EXPECT_EQ(box->Box().DockMode, 0);
  });
  Menu({"Setup", "Main Screen Size"});
  EXPECT_EQ(ViewAreaHeight, before - 48);
}

// ---- the application manager ----

class AppManager : public SetupDialogs {
 protected:
  void TearDown() override {
    delete &AppManForm();
    DeveloperMachine = false;
    SetupDialogs::TearDown();
  }
  // Opens the manager from the menu and runs Act on it while it is shown.
  void Open(std::function<void(TAppManForm&)> act) {
    bool opened = false;
    ui_.AnswerModal(qx::mrOk, [act, &opened](qx::TForm& f) {
      auto& form = dynamic_cast<TAppManForm&>(f);
      EXPECT_EQ(form.Caption(), "Application Manager");
      opened = true;
      act(form);
    });
    Menu({"Setup", "Application Manager"});
    EXPECT_TRUE(opened);
  }
  static bool FilesShown(TAppManForm& form) {
    return form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.FilesPage));
  }
  // Types a number into a spin edit as the user does: select all, type.
  // Types the number over the field's and enters it by Return.
  static void TypeNumber(QSpinBox* spin, const std::string& digits) {
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::fromStdString(digits));
    QTest::keyClick(spin, Qt::Key_Return);
  }
};

TEST_F(AppManager, ShowsTheApplicationAndHidesFilesOffTheDevelopersMachine) {
  StartAndLoad();
  DeveloperMachine = false;
  Open([](TAppManForm& form) {
    EXPECT_EQ(form.PageControl1->currentWidget(), form.AboutPage);
    EXPECT_FALSE(FilesShown(form));
    EXPECT_EQ(form.ModelDirectoryEdit->Text(), eng::ModelDirectory);
    EXPECT_EQ(form.ProgramVersionEdit->Text(), eng::ProgramVersion);
    EXPECT_TRUE(form.ProgramDirectoryEdit->isReadOnly());
    EXPECT_EQ(HelpPage, "projects.htm|Project Manager");
    // "Program Version Needed" is stored back at each change.
    form.RequiredVersionEdit->setFocus();
    form.RequiredVersionEdit->selectAll();
    QTest::keyClicks(form.RequiredVersionEdit, "3.05");
    EXPECT_EQ(eng::RequiredVersion, "3.05");
  });
  DeveloperMachine = true;
  Open([](TAppManForm& form) {
    EXPECT_TRUE(FilesShown(form));
    EXPECT_EQ(form.LoadedLabel->Caption(), "Model Loaded");
    EXPECT_EQ(form.SecurityLabel->Caption(), "SW " + std::to_string(eng::ModelOutputMode));
  });
}

TEST_F(AppManager, TheObjectEditorsApplicationButtonOpensIt) {
  StartAndLoad();
  ShowObjectEditor();
  ui_.Clear();
  ui_.AnswerModal(qx::mrOk);
  QTest::mouseClick(EditorForm()->ApplicationButton, Qt::LeftButton);
  const std::vector<std::string> modals = ui_.Texts(qx::ScriptedInteraction::kModal);
  EXPECT_NE(std::find(modals.begin(), modals.end(), "Application Manager"), modals.end());
  delete EditorForm();
}

TEST_F(AppManager, ModelDateKeepsRoomForTheLags) {
  StartAndLoad();
  DeveloperMachine = true;
  eng::LargestLag = 2;
  Open([this](TAppManForm& form) {
    ui_.Clear();
    TypeNumber(form.ModelDateEdit, "0");
    EXPECT_EQ(Messages(), std::vector<std::string>{"You need room for 2 lags."});
    EXPECT_EQ(eng::ModelDate, 3);
    EXPECT_EQ(form.ModelDateEdit->Value(), 3);
    ui_.Clear();
    TypeNumber(form.ModelDateEdit, "99");  // past the 40 observations
    EXPECT_EQ(Messages(), std::vector<std::string>{"You cannot go past the maximum observation number."});
    EXPECT_EQ(eng::ModelDate, eng::Nobs);
    // A number whose first digit alone leaves no room for the lags is
    // taken whole, without a word, once the user has typed it.
    ui_.Clear();
    TypeNumber(form.ModelDateEdit, "12");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(eng::ModelDate, 12);
    EXPECT_EQ(form.ModelDateEdit->Value(), 12);
  });
}

TEST_F(AppManager, SetKeepsTheObservationsWithinTheLoadedSeries) {
  StartAndLoad();
  DeveloperMachine = true;
  ASSERT_EQ(eng::Nobs, 40);
  eng::LargestLag = 1;
  Open([this](TAppManForm& form) {
    struct Case {
      const char* typed;
      int nobs;
      int date;  // the Model Date 30 afterwards
      const char* message;  // a number held at a limit says so
    } cases[] = {{"99999", 40, 30, "Maximum Observations can be from 1 to 40: it is held at 40."},
                 {"20", 20, 20, nullptr},
                 {"0", 1, -1, "Maximum Observations can be from 1 to 40: it is held at 1."}};
    for (const Case& c : cases) {
      eng::ModelDate = 30;
      TypeNumber(form.NobsEdit, c.typed);
      ui_.Clear();
      QTest::mouseClick(form.SetButton, Qt::LeftButton);
      EXPECT_EQ(eng::Nobs, c.nobs) << c.typed;
      EXPECT_EQ(form.NobsEdit->Value(), c.nobs) << c.typed;
      const std::vector<std::string> said = Messages();
      EXPECT_EQ(said.empty() ? std::string() : said.front(), c.message ? c.message : "") << c.typed;
      // The Model Date is brought back within the new range.
      if (c.date > 0) {
        EXPECT_EQ(eng::ModelDate, c.date) << c.typed;
      }
    }
  });
}

TEST_F(AppManager, HtmlWritesTheCommandPageIntoTheModelDirectory) {
  StartAndLoad();
  DeveloperMachine = true;
  Open([this](TAppManForm& form) {
    ui_.Clear();
    QTest::mouseClick(form.HtmlButton, Qt::LeftButton);
  });
  const std::string path = eng::ModelDirectory + "commands.htm";
  EXPECT_EQ(Messages(), std::vector<std::string>{"Writing HTML commands to " + path});
  const std::string page = qx::ReadFileBytes(path);
  EXPECT_NE(page.find("<a HREF=\"mdl:Macro\">Macro</a><br>\r\n"), std::string::npos);
}

TEST_F(AppManager, AboutShowsTheApplicationsRichText) {
  qx::WriteFileBytes((models_ / "about.rtf").string(),
                     "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b multiplier} model.\\par}");
  StartAndLoad();
  Open([](TAppManForm& form) {
    EXPECT_EQ(form.RichEdit1->toPlainText().trimmed().toStdString(), "The multiplier model.");
    QDir().mkpath(QX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(form.grab().save(QX_BINARY_DIR "/screenshots/application_manager.png"));
  });
}

}  // namespace

// ---- the settings form ----

namespace {

class SettingsForm : public SetupDialogs {
 protected:
  void SetUp() override {
    SetupDialogs::SetUp();
    // The ".qx0" registration as the desktop would give it.
    registry_.SetString(".qx0", "", "Quorlix.Project");
    registry_.SetString("Quorlix.Project", "", "Quorlix project archive");
    registry_.SetBinary("Quorlix.Project", "EditFlags", {0x00, 0x00, 0x01, 0x00});
    registry_.SetString("Quorlix.Project\\shell", "", "open");
    registry_.SetString("Quorlix.Project\\shell\\open", "", "Open with Quorlix");
    registry_.SetString("Quorlix.Project\\shell\\open\\command", "", "quorlix %f");
    qx::SetClassesRegistry(&registry_);
  }
  void TearDown() override {
    if (form_) delete form_.data();
    qx::SetClassesRegistry(nullptr);
    DeveloperMachine = false;
    SetupDialogs::TearDown();
  }
  // Opens the form from the menu and runs Act while it is shown.
  void Open(std::function<void(TSetupForm&)> act) {
    bool opened = false;
    ui_.AnswerModal(1, [this, act, &opened](qx::TForm& f) {
      auto& form = dynamic_cast<TSetupForm&>(f);
      form_ = &form;
      opened = true;
      act(form);
    });
    Menu({"Setup", "Quorlix Setup"});
    EXPECT_TRUE(opened);
  }
  static std::vector<std::string> Tabs(TSetupForm& form) {
    std::vector<std::string> out;
    for (int i = 0; i < form.PageControl1->count(); ++i)
      if (form.PageControl1->isTabVisible(i)) out.push_back(form.PageControl1->tabText(i).toStdString());
    return out;
  }
  static void Tick(TSetupForm& form, int item) {  // 1-based, as the switches count
    form.PageControl1->setCurrentWidget(form.FeaturesPage);
    QListWidgetItem* it = form.Box1->item(item - 1);
    const QRect r = form.Box1->visualItemRect(it);
    QTest::mouseClick(form.Box1->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
  }
  std::string IniValue(const char* key) {
    qx::TIniFile ini(IniFileName());
    return ini.ReadString(SetupSection, key, "<none>");
  }
  qx::TFakeClassesRegistry registry_;
  QPointer<TSetupForm> form_;
};

TEST_F(SettingsForm, OffTheDevelopersMachineOnlyTheInstallationShows) {
  StartAndLoad();
  DeveloperMachine = false;
  Open([](TSetupForm& form) {
    EXPECT_EQ(Tabs(form), (std::vector<std::string>{"Files Installed", "qx0 File Association", "Version"}));
    EXPECT_EQ(form.PageControl1->currentWidget(), form.FilesPage);
    EXPECT_FALSE(form.BitBtn1->isVisible());
    EXPECT_TRUE(form.BitBtn2->isVisible());
    // The association as the registry gives it; the check box never toggles.
    EXPECT_EQ(form.IdEdit->Text(), "Quorlix.Project");
    EXPECT_EQ(form.DescriptionEdit->Text(), "Quorlix project archive");
    EXPECT_EQ(form.EditFlagsEdit->Text(), "0x00010000");
    EXPECT_TRUE(form.CheckBox1->Checked());
    ASSERT_EQ(form.ListView1->Count(), 1);
    EXPECT_EQ(form.ListView1->Cell(0, 0), "open");
    EXPECT_EQ(form.ListView1->Cell(0, 1), "Open with Quorlix");
    EXPECT_EQ(form.ListView1->Cell(0, 2), "quorlix %f");
    EXPECT_EQ(form.ListView1->Cell(0, 3), "");
    // The verb list shows its column headers.
    form.PageControl1->setCurrentWidget(form.ListView1->parentWidget());
    QApplication::processEvents();
    EXPECT_TRUE(form.ListView1->header()->isVisible());
    EXPECT_EQ(form.ListView1->headerItem()->text(0), "Verb");
    EXPECT_EQ(form.ListView1->headerItem()->text(3), "DDE");
    form.PageControl1->setCurrentWidget(form.AssociationPage);
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(6, form.CheckBox1->height() / 2));
    EXPECT_TRUE(form.CheckBox1->Checked());
    // "Exit" closes with result 1.
    ClickButton(form.BitBtn2);
    EXPECT_EQ(form.ModalResult(), 1);
  });
}

// "Refresh" under the file list shows the program's folder as it is now:
// from a folder entered below it, and when the list shows it already (a file
// there grown since).
TEST_F(SettingsForm, RefreshShowsTheProgramsFolderAsItIsNow) {
  std::filesystem::create_directories(prog_ / "sub");
  { std::ofstream(prog_ / "grown.txt") << "g"; }
  StartAndLoad();
  Open([&](TSetupForm& form) {
    qx::TFsShellList& list = *form.ShellList1;
    const auto sizeOf = [&](const std::string& name) {
      for (int row = 0; row < list.Count(); ++row)
        if (list.Caption(row) == name) return list.Cell(row, 1);
      return std::string("<none>");
    };
    ASSERT_EQ(sizeOf("grown.txt"), "1KB");
    { std::ofstream(prog_ / "grown.txt") << std::string(3000, 'g'); }
    ClickButton(form.oxButton1);
    EXPECT_EQ(sizeOf("grown.txt"), "3KB") << "the list already there";
    list.Folder().SetPath((prog_ / "sub").string());
    ASSERT_EQ(sizeOf("grown.txt"), "<none>");
    ClickButton(form.oxButton1);
    EXPECT_EQ(list.Folder().GetPath(), prog_.string());
    EXPECT_EQ(sizeOf("grown.txt"), "3KB") << "from a folder below";
    ClickButton(form.BitBtn2);
  });
}

// The windowed buttons' captions sit in the middle of their faces: the ink
// of "Save" and "Exit" is centred (within two pixels) both ways.
TEST_F(SettingsForm, ButtonCaptionsAreCentred) {
  StartAndLoad();
  DeveloperMachine = true;
  Open([](TSetupForm& form) {
    for (qx::skin::ToxButton* b : {form.BitBtn1, form.BitBtn2}) {
      SCOPED_TRACE(b->Caption());
      ASSERT_TRUE(b->isVisible());
      const QImage face = b->grab().toImage();
      const QColor back = face.pixelColor(face.width() / 2, 3);
      int left = face.width(), right = -1, top = face.height(), bottom = -1;
      // Inside the bevel, the caption's ink.
      for (int y = 4; y < face.height() - 4; ++y)
        for (int x = 4; x < face.width() - 4; ++x)
          if (face.pixelColor(x, y) != back) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      ASSERT_GE(right, left);
      EXPECT_NEAR(left + right, face.width() - 1, 4);
      EXPECT_NEAR(top + bottom, face.height() - 1, 4);
    }
  });
}

TEST_F(SettingsForm, SaveWritesTheFeaturesAndTheSpecifiedDisk) {
  StartAndLoad();
  DeveloperMachine = true;
  Features = {};
  qx::TIniFile(IniFileName()).WriteString(SetupSection, "Write-Enabled Disk", "/old/place");
  Open([this](TSetupForm& form) {
    EXPECT_EQ(Tabs(form).size(), 6u);
    Tick(form, 1);
    Tick(form, 20);
    EXPECT_TRUE(Features[0]);
    EXPECT_TRUE(Features[19]);
    // "Program Directory" leaves the key as it is.
    form.PageControl1->setCurrentWidget(form.LocationsPage);
    QTest::mouseClick(form.RadioButton1, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_FALSE(form.DirectoryEdit->isEnabled());
    ClickButton(form.BitBtn1);
    const std::string features = IniValue("Features");
    ASSERT_EQ(features.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(features[i], i == 0 || i == 19 ? '1' : '0') << i + 1;
    EXPECT_EQ(IniValue("Write-Enabled Disk"), "/old/place");
    // "Specify:" writes the typed directory.
    QTest::mouseClick(form.RadioButton2, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(form.DirectoryEdit->isEnabled());
    form.DirectoryEdit->setFocus();
    form.DirectoryEdit->selectAll();
    QTest::keyClicks(form.DirectoryEdit, "/data/quorlix");
    ClickButton(form.BitBtn1);
    EXPECT_EQ(IniValue("Write-Enabled Disk"), "/data/quorlix");
    form.PageControl1->setCurrentWidget(form.FeaturesPage);
    QDir().mkpath(QX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(form.grab().save(QX_BINARY_DIR "/screenshots/settings_form.png"));
  });
}

// A Save the settings folder refuses says so on every click, with the file
// and the reason, and leaves the settings file as it was.
TEST_F(SettingsForm, ASaveThatCannotBeWrittenSaysSoEachTime) {
  StartAndLoad();
  DeveloperMachine = true;
  qx::TIniFile(IniFileName()).WriteString(SetupSection, "Features", "1");
  const std::string before = qx::ReadFileBytes(IniFileName());
  ui_.Clear();
  Open([&](TSetupForm& form) {
    const qx::FileWriteFault previous = qx::SetFileWriteFault(
        [](qx::FileWriteStep step, const std::string&) { return step == qx::FileWriteStep::Create ? EACCES : 0; });
    Tick(form, 2);
    ClickButton(form.BitBtn1);
    ClickButton(form.BitBtn1);
    qx::SetFileWriteFault(previous);
  });
  const std::string said = "The settings were not saved.\nUnable to write to " + IniFileName() + ". Permission denied";
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kMessage), (std::vector<std::string>{said, said}));
  EXPECT_EQ(qx::ReadFileBytes(IniFileName()), before);
}

TEST_F(SettingsForm, MarkerFileCdStopsTheSave) {
  StartAndLoad();
  DeveloperMachine = true;
  qx::WriteFileBytes((prog_ / "cd").string(), "");
  Open([this](TSetupForm& form) {
    Tick(form, 3);
    ClickButton(form.BitBtn1);
    EXPECT_EQ(IniValue("Features"), "<none>");
  });
}

TEST_F(SettingsForm, ColourGridsSetTheViewColoursForTheRun) {
  StartAndLoad();
  DeveloperMachine = true;
  Open([](TSetupForm& form) {
    form.PageControl1->setCurrentWidget(form.ScreenPage);
    QApplication::processEvents();
    // Cells 4 x 4: cell 7 is the palette's light grey, cell 8 its dark grey.
    const int cw = form.ColorGrids[0]->width() / 4, ch = form.ColorGrids[0]->height() / 4;
    auto cell = [cw, ch](int c) { return QPoint((c % 4) * cw + cw / 2, (c / 4) * ch + ch / 2); };
    const std::array<qx::TColor*, 5> colours = {&ViewFrameColor, &ViewTitleColor, &ViewFontColor, &ViewDateColor,
                                                &ViewPenColor};
    const struct {
      int cell;
      qx::TColor set;
    } cases[] = {{7, qx::clSilver}, {8, qx::clGray}, {9, qx::clRed}, {0, qx::clBlack}, {15, qx::clWhite}};
    for (std::size_t g = 0; g < colours.size(); ++g) {
      qx::TColorGrid* grid = form.ColorGrids[g];
      for (const auto& c : cases) {
        SCOPED_TRACE("grid " + std::to_string(g) + ", cell " + std::to_string(c.cell));
        // The colour drawn under the pointer before the click is the colour
        // the click sets.
        const QRgb drawn = grid->grab().toImage().pixel(cell(c.cell)) & 0xFFFFFF;
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell(c.cell));
        EXPECT_EQ(*colours[g], c.set);
        EXPECT_EQ(drawn, qx::ToQColor(c.set).rgb() & 0xFFFFFF);
      }
    }
  });
}

}  // namespace

// ---- the closing screen and the about box ----

namespace {

class ClosingScreen : public SetupDialogs {
 protected:
  void SetUp() override {
    SetupDialogs::SetUp();
    previousBeep_ = qx::SetBeepService([this] { ++beeps_; });
  }
  void TearDown() override {
    qx::SetBeepService(previousBeep_);
    delete &CloseForm();
    delete &AboutBox();
    SetupDialogs::TearDown();
  }
  static void ClickBv(qx::TBvButton* b) {
    b->window()->show();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }
  int beeps_ = 0;
  std::function<void()> previousBeep_;
};

TEST_F(ClosingScreen, CreditsFollowTheRegistryWithoutBlankNames) {
  StartAndLoad();
  std::vector<eng::BasicObject*> vars = eng::ObjectsOfType(eng::ObjectType::Variable);
  ASSERT_GE(vars.size(), 2u);
  vars[0]->ShortName = "blank7";
  vars[1]->ShortName = "Blanket";  // only lower-case "blank" is left out
  const std::vector<std::string> credits = ClosingCredits();
  std::vector<std::string> expected = {" ", eng::CurrentProject.Base()->ShortName, " ",
                                       eng::CurrentModel.Base()->ShortName, " "};
  for (eng::BasicObject* o = eng::RegistryHead()->NextObject; o != nullptr; o = o->NextObject)
    if (o->ShortName != "blank7") expected.push_back(o->ShortName);
  ASSERT_GE(credits.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(credits.begin(), credits.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(std::count(credits.begin(), credits.end(), "Quorlix"), 1);
  // Without a current model its line is left out instead of failing.
  eng::CurrentModel = nullptr;
  const std::vector<std::string> noModel = ClosingCredits();
  EXPECT_EQ(noModel.size(), credits.size() - 1);
}

TEST_F(ClosingScreen, ExitFromTheMenuScrollsThenShutsDownOnce) {
  StartAndLoad();
  int shutdowns = 0;
  ui_.AnswerModal(0, [&](qx::TForm& f) {
    auto& form = dynamic_cast<TCloseForm&>(f);
    qx::TTimer::AdvanceTimers(500);  // the text
    EXPECT_FALSE(form.Marquee->Items().empty());
    qx::TTimer::AdvanceTimers(100);  // the scrolling
    EXPECT_TRUE(form.Marquee->Active());
    qx::TTimer::AdvanceTimers(qx::kMarqueeStepInterval * 300);  // the credits well on their way
    form.resize(800, 600);
    QDir().mkpath(QX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(form.grab().save(QX_BINARY_DIR "/screenshots/closing_screen.png"));
    auto shut = form.Timer3->OnTimer;
    form.Timer3->OnTimer = [&shutdowns, shut] {
      ++shutdowns;
      shut();
    };
    ClickBv(form.BvButton1);  // "Exit"
    ClickBv(form.BvButton1);
    qx::TTimer::AdvanceTimers(100);
    qx::TTimer::AdvanceTimers(100);
  });
  Menu({"File", "Exit"});
  qx::TTimer::AdvanceTimers(100);
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kModal), std::vector<std::string>{"Closing Quorlix"});
  EXPECT_EQ(shutdowns, 1);
  EXPECT_TRUE(ShutDownDone());
  EXPECT_EQ(beeps_, 0);
}

// Left alone, the closing screen scrolls its text through, one row a step
// from the bottom of the screen until the last line has left the top,
// and then ends the program; until then "Return" still goes back.
TEST_F(ClosingScreen, LeftAloneItEndsTheProgramWhenTheTextHasScrolledThrough) {
  StartAndLoad();
  TCloseForm& form = CloseForm();
  bool endedWhileScrolling = true;
  std::int64_t scrolled = 0;
  ui_.AnswerModal(0, [&](qx::TForm&) {
    qx::TTimer::AdvanceTimers(500);  // the text
    qx::TTimer::AdvanceTimers(100);  // the scrolling starts
    ASSERT_TRUE(form.Marquee->Active());
    const int rows = form.Marquee->height() + static_cast<int>(form.Marquee->Items().size()) *
                                                  form.Marquee->LineHeight();
    // One client height in, the text is still on its way.
    const int step = form.Marquee->Timer()->Interval();
    qx::TTimer::AdvanceTimers(std::int64_t{step} * form.Marquee->height());
    endedWhileScrolling = ShutDownDone() || !form.Marquee->Active();
    for (scrolled = std::int64_t{step} * form.Marquee->height();
         form.Marquee->Active() && scrolled < std::int64_t{step} * (rows + 10); scrolled += step)
      qx::TTimer::AdvanceTimers(step);
    EXPECT_FALSE(form.Marquee->Active());
    EXPECT_NEAR(static_cast<double>(scrolled), static_cast<double>(step) * rows, 2.0 * step);
    qx::TTimer::AdvanceTimers(100);  // the shutdown timer
  });
  ShowClosingScreen();
  EXPECT_FALSE(endedWhileScrolling);
  EXPECT_TRUE(ShutDownDone());
  EXPECT_EQ(beeps_, 0);
}

TEST_F(ClosingScreen, ReturnBeepsAndGoesBackIntoTheProgram) {
  StartAndLoad();
  TCloseForm& form = CloseForm();
  ui_.AnswerModal(0, [&](qx::TForm&) {
    qx::TTimer::AdvanceTimers(600);
    ASSERT_TRUE(form.Marquee->Active());
    ClickBv(form.BvButton2);  // "Return"
    EXPECT_EQ(form.ModalResult(), 1);
  });
  ShowClosingScreen();
  EXPECT_EQ(beeps_, 1);
  EXPECT_FALSE(form.Marquee->Active());
  EXPECT_TRUE(eng::ViewBarDocked);
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_FALSE(ShutDownDone());
}

// Put away any other way than by "Exit" (Escape, Alt+F4, the window
// manager's close box), the closing screen goes back as "Return" does: its
// credits stop, the view bar keeps to the main window again and nothing
// ends the program later.
TEST_F(ClosingScreen, ClosedByTheWindowSystemItGoesBackAsReturnDoes) {
  StartAndLoad();
  TCloseForm& form = CloseForm();
  ui_.AnswerModal(0, [&](qx::TForm&) {
    qx::TTimer::AdvanceTimers(600);
    ASSERT_TRUE(form.Marquee->Active());
    eng::ViewBarDocked = false;  // as the exit sequence leaves it
    form.Close();
  });
  ShowClosingScreen();
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.Marquee->Active());
  EXPECT_TRUE(eng::ViewBarDocked);
  qx::TTimer::AdvanceTimers(std::int64_t{qx::kMarqueeStepInterval} * 5000);
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_FALSE(ShutDownDone());
}

// A window system may hand the activation to the closing screen after
// "Return" has put it away: no credits start then, so nothing ends the
// program later.
TEST_F(ClosingScreen, AnActivationAfterReturnStartsNoCredits) {
  StartAndLoad();
  TCloseForm& form = CloseForm();
  ui_.AnswerModal(0, [&](qx::TForm&) {
    form.show();
    form.DoActivate();
    qx::TTimer::AdvanceTimers(600);
    ASSERT_TRUE(form.Marquee->Active());
    ClickBv(form.BvButton2);  // "Return"
    form.hide();
  });
  ShowClosingScreen();
  form.DoActivate();
  qx::TTimer::AdvanceTimers(600);
  EXPECT_FALSE(form.Marquee->Active());
  qx::TTimer::AdvanceTimers(std::int64_t{qx::kMarqueeStepInterval} * 5000);
  EXPECT_FALSE(ShutDownDone());
}

// The three buttons are grey with white captions.
TEST_F(ClosingScreen, ButtonsAreGreyWithWhiteCaptions) {
  StartAndLoad();
  TCloseForm& form = CloseForm();
  ui_.AnswerModal(0, [&](qx::TForm&) {
    for (qx::TBvButton* b : {form.BvButton1, form.BvButton2, form.BvButton3}) {
      const QImage shot = b->grab().toImage();
      // The face grey; the caption's ink light (smoothed into the grey at its edges), none of it dark.
      int grey = 0, light = 0, dark = 0;
      for (int y = 6; y < shot.height() - 6; ++y)
        for (int x = 6; x < shot.width() - 6; ++x) {
          const QRgb c = shot.pixel(x, y) & 0xFFFFFFu;
          grey += c == 0x808080u;
          light += qGray(c) > 200;
          dark += qGray(c) < 64;
        }
      EXPECT_GT(grey, (shot.width() - 12) * (shot.height() - 12) / 2) << b->Caption();
      EXPECT_GT(light, 10) << b->Caption();
      EXPECT_EQ(dark, 0) << b->Caption();
      EXPECT_EQ(b->Font().PixelSize(), 13);
    }
    ClickBv(form.BvButton2);  // "Return"
  });
  ShowClosingScreen();
}

TEST_F(ClosingScreen, HelpShowsTheExitOptionsAndResumesTheScrolling) {
  // The program as installed: its help book beside it.
  std::filesystem::copy_file(QX_BINARY_DIR "/app/qx.hlp", prog_ / "qx.hlp");
  StartAndLoad();
  ASSERT_EQ(eng::HelpDirectory, eng::ProgramDirectory);
  TCloseForm& form = CloseForm();
  form.ShowActivated();
  qx::TTimer::AdvanceTimers(600);
  ASSERT_TRUE(form.Marquee->Active());
  bool scrollingMeanwhile = true;
  std::string title;
  std::vector<std::string> found;
  QImage shot;
  ui_.AnswerModal(0, [&](qx::TForm& f) {
    EXPECT_EQ(f.Caption(), "Save / Exit Options");
    scrollingMeanwhile = form.Marquee->Timer()->Enabled();
    f.show();
    qx::ProcessMessagesNow();
    // The painted caption carries no caption button, and the system menu
    // offers no roll-up.
    auto& options = dynamic_cast<TClose2Form&>(f);
    for (const qx::skin::TNCButton* b : options.oxForm1->AllButtons()) EXPECT_FALSE(b->ShowInCaption);
    for (const qx::TSystemMenuItem& item : options.SystemMenu().Items())
      EXPECT_EQ(item.Text.find("Roll"), std::string::npos);
    auto* page = options.FrameViewer1;
    title = page->GetDocumentTitle();
    if (qx::html::TPageViewerWidget* v = page->GetViewer(0))
      for (const char* t : {"goes back into the program without closing it", "Saving your work", "Can't"})
        if (v->Document->FindText(0, t, true) >= 0) found.push_back(t);
    shot = page->grab().toImage();
  });
  ClickBv(form.BvButton3);  // "Help"
  EXPECT_TRUE(ui_.Texts(qx::ScriptedInteraction::kMessage).empty()) << "no load error";
  EXPECT_EQ(title, "Save / Exit Options");
  EXPECT_EQ(found, (std::vector<std::string>{"goes back into the program without closing it", "Saving your work"}));
  // The page is drawn: dark text on the white page.
  ASSERT_FALSE(shot.isNull());
  int dark = 0, white = 0;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) {
      const QColor c = shot.pixelColor(x, y);
      if (c.lightness() < 80) ++dark;
      if (c == Qt::white) ++white;
    }
  EXPECT_GT(dark, 50);
  EXPECT_GT(white, dark);
  EXPECT_FALSE(scrollingMeanwhile);
  EXPECT_TRUE(form.Marquee->Timer()->Enabled());
  EXPECT_FALSE(ShutDownDone());
}

TEST_F(ClosingScreen, WithoutAProjectTheProgramEndsWithoutTheShutdown) {
  StartAndLoad();
  eng::ProjectStarted = false;
  TCloseForm& form = CloseForm();
  int terminated = 0;
  form.OnTerminate = [&terminated] { ++terminated; };
  ui_.AnswerModal(0, [&](qx::TForm&) {
    qx::TTimer::AdvanceTimers(1000);
  });
  ShowClosingScreen();
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_FALSE(ShutDownDone());
  eng::ProjectStarted = true;
}

TEST_F(ClosingScreen, AboutScrollsTheProgramsTextAndClosesItself) {
  StartAndLoad();
  qx::WriteFileBytes(eng::ProgramDirectory + "about.txt", "Quorlix\r\nline two\r\n");
  bool opened = false;
  ui_.AnswerModal(0, [&](qx::TForm& f) {
    auto& box = dynamic_cast<TAboutBox&>(f);
    EXPECT_EQ(box.Marquee->Items(), (std::vector<std::string>{"Quorlix", "line two"}));
    qx::TTimer::AdvanceTimers(100);
    ASSERT_TRUE(box.Marquee->Active());
    // "Application" without the application's about.txt says so.
    ui_.Clear();
    ClickButton(box.BitBtn2);
    EXPECT_EQ(Messages(), std::vector<std::string>{kNoApplicationAboutMessage});
    // "OK" stops the text; the box closes 100 ms later.
    ClickButton(box.BitBtn1);
    qx::TTimer::AdvanceTimers(100);
    ClickButton(box.OKButton);
    qx::TTimer::AdvanceTimers(100);
    EXPECT_EQ(box.ModalResult(), 1);
    opened = true;
  });
  Menu({"&Help", "About"});
  EXPECT_TRUE(opened);
}

// The box shows the program's icon beside the product's name, painted.
TEST_F(ClosingScreen, AboutBoxShowsTheProgramIcon) {
  StartAndLoad();
  qx::WriteFileBytes(eng::ProgramDirectory + "about.txt", "Quorlix\r\n");
  auto box = std::make_unique<TAboutBox>();
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  ASSERT_NE(box->ProgramIcon, nullptr);
  ASSERT_TRUE(box->ProgramIcon->isVisible());
  EXPECT_LT(box->ProgramIcon->geometry().right(), box->ProductName->geometry().left());
  const QImage shot = box->grab().toImage();
  const QRect r(box->ProgramIcon->mapTo(box.get(), QPoint(0, 0)), box->ProgramIcon->size());
  const QRgb back = shot.pixel(r.left() - 4, r.top());
  int drawn = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (shot.pixel(x, y) != back) ++drawn;
  EXPECT_GT(drawn, r.width() * r.height() / 8);
}

// The box freed while its text scrolls: the marquee's last "done" must not
// reach the half-destroyed box.
TEST_F(ClosingScreen, AboutBoxFreedWhileScrollingStopsQuietly) {
  StartAndLoad();
  qx::WriteFileBytes(eng::ProgramDirectory + "about.txt", "Quorlix\r\nline two\r\n");
  auto* box = new TAboutBox();
  box->ShowActivated();
  qx::TTimer::AdvanceTimers(100);
  ASSERT_TRUE(box->Marquee->Active());
  delete box;
  qx::TTimer::AdvanceTimers(200);
}

TEST_F(ClosingScreen, AboutWithoutTheProgramsTextShowsAnEmptyBox) {
  StartAndLoad();
  std::filesystem::remove(eng::ProgramDirectory + "about.txt");
  ui_.AnswerModal(0, [&](qx::TForm& f) {
    auto& box = dynamic_cast<TAboutBox&>(f);
    EXPECT_TRUE(box.Marquee->Items().empty());
    qx::TTimer::AdvanceTimers(200);
    EXPECT_FALSE(box.Marquee->Active());
    ClickButton(box.OKButton);  // still closes
    EXPECT_EQ(box.ModalResult(), 1);
  });
  ShowAboutBox();
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
