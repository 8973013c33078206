// The file finder and the file-list panel, driven by mouse and key events.
#include "documents/file_finder.h"

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "engine/directories.h"
#include "platform/core/text.h"
#include "platform/ui/qt_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"

namespace qx::documents {
namespace {

namespace fs = std::filesystem;
using qx::testing::ClickAt;
using qx::testing::ClickRow;
using qx::testing::ScratchDir;

// The temporary stream is closed at the end of the statement, so the one-byte file is on disk when
// this returns. The parent folder must exist already: the stream creates no folders, and a failed
// open goes unreported.
void Touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }

void ClickOption(TRadioGroup* group, int index) { qx::testing::ClickRadio(group->Button(index)); }

// Each test gets its own scratch tree, with three files and the folder "sub" in the model folder
// and one file in the help folder. The engine's two directory globals point into it while the test
// runs.
class FinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(model() / "sub");
    fs::create_directories(help());
    Touch(model() / "a.txt");
    Touch(model() / "b.rtf");
    Touch(model() / "c.png");
    Touch(model() / "sub" / "d.txt");
    Touch(help() / "h.txt");
    // Both globals are saved before they are overwritten, so that TearDown can put them back for
    // other tests in the same process.
    saved_ = {engine::ModelDirectory, engine::HelpDirectory};
    engine::ModelDirectory = model().string() + "/";
    engine::HelpDirectory = help().string() + "/";
  }
  void TearDown() override {
    // The finder is shared through Open1Form() and its callback refers to locals of the test body,
    // so it must not live on into the next test.
    FreeOpen1Form();
    engine::ModelDirectory = saved_.first;
    engine::HelpDirectory = saved_.second;
  }
  fs::path model() const { return dir_.path() / "model"; }
  fs::path help() const { return dir_.path() / "help"; }

  ScratchDir dir_{"qx-finder"};
  std::pair<std::string, std::string> saved_;
};

TEST_F(FinderTest, OneCallbackPerChosenFileAndNoneForARefill) {
  TOpen1Form* finder = Open1Form();
  EXPECT_EQ(Open1Form(), finder) << "made once";
  QObject client;
  std::vector<std::string> calls;
  finder->ClientObject = &client;
  finder->Callback = [&](QObject* c, TFileListBox* list) {
    EXPECT_EQ(c, &client);
    calls.push_back(list->FileName());
  };
  finder->FilterComboBox1->SetFilter(kReportFileFilter);
  finder->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(finder));
  EXPECT_FALSE(finder->DirectoryListBox1->Visible());

  ClickOption(finder->RadioGroup1, 0);  // "Model Directory"
  // Of the model folder's a.txt, b.rtf and c.png only the first passes the filter's first entry,
  // and d.txt is left out because it lies in "sub".
  ASSERT_EQ(finder->FileListBox1->Items(), (std::vector<std::string>{"a.txt"}));
  EXPECT_TRUE(calls.empty());
  ClickRow(finder->FileListBox1, 0);
  ClickRow(finder->FileListBox1, 0);  // the same file again: no second call
  EXPECT_EQ(calls, (std::vector<std::string>{(model() / "a.txt").string()}));

  // Another filter refills the list without a choice: no call.
  finder->FilterComboBox1->setFocus();
  // One step down moves from the text entry to the rich text entry, so b.rtf replaces a.txt in the
  // list.
  QTest::keyClick(finder->FilterComboBox1, Qt::Key_Down);
  EXPECT_EQ(finder->FileListBox1->Items(), (std::vector<std::string>{"b.rtf"}));
  ClickRow(finder->FileListBox1, 0);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls.back(), (model() / "b.rtf").string());

  // "Help Directory": the help folder's files, and again no call until one is picked.
  finder->FilterComboBox1->SetFilter(kReportFileFilter);
  // Setting the filter again has put the combo box back on its first entry; with the rich text
  // mask still chosen, h.txt would not be listed.
  ClickOption(finder->RadioGroup1, 1);
  EXPECT_EQ(finder->FileListBox1->Items(), (std::vector<std::string>{"h.txt"}));
  EXPECT_EQ(calls.size(), 2u);

  // "User Specified Directory": the drive box and directory list appear;
  // opening a folder in the list moves the file list there.
  ClickOption(finder->RadioGroup1, 3);
  EXPECT_TRUE(finder->DriveComboBox1->Visible());
  EXPECT_TRUE(finder->DirectoryListBox1->Visible());
  finder->DirectoryListBox1->SetDirectory(model().string());
  int sub = -1;
  // The row is looked up by its trimmed text, so neither padding around the name nor the rows
  // before it matter. If nothing matches, sub stays -1 and the assertion stops the test before a
  // click.
  for (int i = 0; i < finder->DirectoryListBox1->Count(); ++i)
    if (Trim(finder->DirectoryListBox1->Item(i)) == "sub") sub = i;
  ASSERT_GE(sub, 0);
  ClickRow(finder->DirectoryListBox1, sub);
  QTest::keyClick(finder->DirectoryListBox1, Qt::Key_Return);
  EXPECT_EQ(finder->FileListBox1->Directory(), (model() / "sub").string() + "/");
  EXPECT_EQ(finder->FileListBox1->Items(), (std::vector<std::string>{"d.txt"}));
  EXPECT_EQ(calls.size(), 2u);
  // Choosing another directory hides them again.
  ClickOption(finder->RadioGroup1, 0);
  EXPECT_FALSE(finder->DirectoryListBox1->Visible());
}

TEST_F(FinderTest, PictureFilterTakesEveryMaskOfItsEntry) {
  TFileListBox list(nullptr);
  // Declared after the list it points to, the filter is destroyed before it.
  TFilterComboBox filter(nullptr);
  filter.SetFileList(&list);
  filter.SetFilter(kPictureFileFilter);
  // The upper-case extension shows that the mask "*.bmp" matches without regard to case. The file
  // has to exist before SetDirectory reads the folder.
  Touch(model() / "e.BMP");
  list.SetDirectory(model().string());
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"c.png", "e.BMP"}));
  ASSERT_EQ(filter.Count(), 2);
  EXPECT_EQ(filter.Item(0), "Graphics Files");
  EXPECT_EQ(filter.Mask(), "*.bmp;*.gif;*.png");
}

TEST_F(FinderTest, PanelLayoutFollowsItsSize) {
  TForm form;
  form.SetClientSize(640, 480);
  // The form's client area is the panel's parent and deletes it, so the test does not.
  auto* panel = new TFileListPanel(form.Client());
  EXPECT_EQ(panel->parentWidget(), form.Client());
  EXPECT_EQ(panel->size(), QSize(300, 300));
  EXPECT_EQ(panel->font().family(), ToQFont(TFont{.Name = "Arial"}).family());
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  struct Case {
    int w, h;
  };
  // The odd width 401 gives a left column of 200 and a right one of 201. At height 90, 90 - 119 is
  // negative, so the lists' expected height is held at 0.
  for (const Case& c : {Case{300, 300}, Case{401, 250}, Case{120, 90}}) {
    panel->resize(c.w, c.h);
    QApplication::processEvents();
    const int a = c.w / 2, low = std::max(0, c.h - 119);
    EXPECT_EQ(panel->RadioGroup->geometry(), QRect(0, 0, a, 100)) << c.w;
    EXPECT_EQ(panel->DriveComboBox->pos(), QPoint(0, 100));
    EXPECT_EQ(panel->DriveComboBox->width(), a);
    EXPECT_EQ(panel->DirectoryListBox->geometry(), QRect(0, 119, a, low));
    EXPECT_EQ(panel->FilterComboBox->pos(), QPoint(a, 100));
    EXPECT_EQ(panel->FilterComboBox->width(), c.w - a);
    EXPECT_EQ(panel->FileListBox->geometry(), QRect(a, 119, c.w - a, low));
  }
}

TEST_F(FinderTest, PanelLookInChoices) {
  TForm form;
  form.SetClientSize(400, 400);
  auto* panel = new TFileListPanel(form.Client());
  panel->ModelDirectory = engine::ModelDirectory;
  panel->InitLookIn();
  int web = 0;
  panel->OnWorldWideWeb = [&](TFileListPanel* p) {
    EXPECT_EQ(p, panel);
    ++web;
  };
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(panel->RadioGroup->Caption(), "Look in:");
  ASSERT_EQ(panel->RadioGroup->Count(), 3);
  EXPECT_EQ(panel->RadioGroup->ItemIndex(), 0);

  ClickOption(panel->RadioGroup, 2);  // "World Wide Web"
  EXPECT_FALSE(panel->DirectoryListBox->Visible());
  EXPECT_FALSE(panel->DriveComboBox->Visible());
  EXPECT_EQ(web, 1);
  // The panel started on this choice, so the test had to leave it first for the click to be a
  // change.
  ClickOption(panel->RadioGroup, 0);  // "Model Directory": shown but disabled
  EXPECT_TRUE(panel->DirectoryListBox->Visible());
  EXPECT_FALSE(panel->DirectoryListBox->Enabled());
  EXPECT_FALSE(panel->DriveComboBox->Enabled());
  EXPECT_EQ(panel->FileListBox->Directory(), engine::ModelDirectory);
  // The three files are a.txt, b.rtf and c.png; the folder "sub" is not counted.
  EXPECT_EQ(panel->FileListBox->Count(), 3);
  ClickOption(panel->RadioGroup, 1);  // "User Specified Directory"
  EXPECT_TRUE(panel->DirectoryListBox->Enabled());
  EXPECT_TRUE(panel->DriveComboBox->Enabled());
  EXPECT_EQ(panel->DriveComboBox->Item(0), "/");
  // Neither of the two later choices called the web handler again.
  EXPECT_EQ(web, 1);
}

}  // namespace
}  // namespace qx::documents
