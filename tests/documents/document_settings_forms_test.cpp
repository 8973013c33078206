// The documents' specification forms, the font form and the favourites,
// shown offscreen and driven by mouse and key events.
#include "documents/document_settings_forms.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "documents/web_document_window.h"
#include "engine/directories.h"
#include "engine/forms/forms_environment.h"
#include "html/section_list.h"
#include "platform/core/paths.h"
#include "platform/ui/message_boxes.h"
#include "skin/persistence_value_store.h"
#include "skin/property_persistence.h"
#include "tests/common/file_text.h"
#include "tests/common/scoped_env.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"

namespace qx::documents {
namespace {

namespace fs = std::filesystem;
using qx::testing::ClickAt;
using qx::testing::ClickOn;
using qx::testing::ScopedEnv;
using qx::testing::ScratchDir;

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Folders of the test's own, the desktop's folders redirected there too.
class FormsTest : public ::testing::Test {
 protected:
  FormsTest()
      : home_("HOME", (dir_.path() / "home").string()),
        data_("XDG_DATA_HOME", (dir_.path() / "home/.local/share").string()),
        config_("XDG_CONFIG_HOME", (dir_.path() / "home/.config").string()) {
    fs::create_directories(dir_.path() / "home/.local/share");
    fs::create_directories(work());
    document_.ShortName = "Pages";
    document_.Directory = work().string() + "/";
    engine::ModelDirectory = document_.Directory;  // the application's folder
  }
  ~FormsTest() override { engine::ModelDirectory.clear(); }
  fs::path work() const { return dir_.path() / "work"; }

  void ShowActive(TForm& form) {
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isActiveWindow(); }, 30000));
    QApplication::processEvents();
  }
  // Clicks the shell list's row named Caption.
  static void PickInList(TFsShellList* list, const std::string& caption) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Count() > 0; }, 30000));
    int row = -1;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Caption(i) == caption) row = i;
    ASSERT_GE(row, 0) << caption;
    ClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(row)).center());
  }
  static void ClearEdit(TEdit* edit) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
  }

  ScratchDir dir_{"qx-forms"};
  ScopedEnv home_, data_, config_;
  shell::DocumentObjectX document_;
};

// ---------------------------------------------------------------------------
// The web document's form

TEST_F(FormsTest, WebFormShowsTheDocumentAndTheBlackPresetWritesItsFontSpec) {
  WriteFile(work() / "index.htm", "<p>Hello</p>");
  document_.FileName = "index.htm";
  document_.StartPage = "start.htm";
  TDoc1eForm form(&document_);
  ShowActive(form);
  EXPECT_EQ(form.Caption(), "Browser:  Pages");
  EXPECT_EQ(form.Edit1->Text(), document_.Directory + "index.htm");
  EXPECT_EQ(form.Edit2->Text(), "start.htm");

  ClickOn(form.BlackButton);
  EXPECT_EQ(document_.DisplaySettings, "Comic Sans MS,10,clWhite,clYellow,clBlack");
  ClickOn(form.WhiteButton);
  EXPECT_EQ(document_.DisplaySettings, "Comic Sans MS,10,clBlack,clBlue,clWhite");
  // The web window reads the text back to the same values.
  TDocumentFont font;
  EXPECT_TRUE(ParseFontSpec(document_.DisplaySettings, font));
  EXPECT_EQ(font.LinkColor, 0xFF0000);

  ClickOn(form.IndexIconBox);
  EXPECT_TRUE(document_.IndexIcon);
}

// The form comes up with the keys in its folder tree, not in the preview of
// the page it loads as it becomes active.
TEST_F(FormsTest, WebFormComesUpWithTheKeysInItsFolderTree) {
  WriteFile(work() / "index.htm", "<p>Hello</p>");
  document_.FileName = "index.htm";
  TDoc1eForm form(&document_);
  ShowActive(form);
  QApplication::processEvents();
  ASSERT_NE(form.FrameViewer1->GetViewer(0), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), form.FsShellTree1);
}

// The preview reads the page the model file names only inside the
// application's folder; one outside shows why instead. A page the user picks
// in the list is the user's choice and is shown wherever it lies.
TEST_F(FormsTest, WebFormPreviewsOnlyTheApplicationsPagesAndTheUsersPick) {
  const fs::path away = dir_.path() / "away";
  fs::create_directories(away);
  WriteFile(away / "secret.htm", "<title>Secret</title><p>secret contents</p>");
  document_.FileName = "../away/secret.htm";
  TDoc1eForm form(&document_);
  ShowActive(form);
  EXPECT_EQ(form.FrameViewer1->GetDocumentTitle(), "Not shown");
  ASSERT_NE(form.FrameViewer1->GetViewer(0), nullptr);
  EXPECT_LT(form.FrameViewer1->GetViewer(0)->Document->FindText(0, "secret contents", false), 0);
  form.FsShellList1->Folder().SetPath(away.string());
  PickInList(form.FsShellList1, "secret.htm");
  EXPECT_EQ(form.FrameViewer1->GetDocumentTitle(), "Secret");
}

TEST_F(FormsTest, WebFormFilePicksFillTheCheckedEditAndClosingStoresThem) {
  WriteFile(work() / "a.htm", "<h1>Model pages</h1><p>The application's <a href=b.html>start</a> page.</p>");
  WriteFile(work() / "b.html", "<h2>Start</h2><p>Pick a page for the document.</p>");
  WriteFile(work() / "c.txt", "c");
  document_.FileName = "a.htm";
  TDoc1eForm form(&document_);
  ShowActive(form);
  form.FsShellList1->Folder().SetPath(work().string());
  // Only pages are offered.
  for (int i = 0; i < form.FsShellList1->Count(); ++i) EXPECT_NE(form.FsShellList1->Caption(i), "c.txt");
  ClickOn(form.StartPageButton);
  PickInList(form.FsShellList1, "b.html");
  EXPECT_EQ(form.Edit2->Text(), (work() / "b.html").string());
  EXPECT_EQ(form.Edit1->Text(), (work() / "a.htm").string());
  QApplication::processEvents();
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(form.grab().save(QX_BINARY_DIR "/screenshots/web_specification_form.png"));
  form.Close();
  EXPECT_EQ(document_.Directory, work().string() + "/");
  EXPECT_EQ(document_.FileName, "a.htm");
  EXPECT_EQ(document_.StartPage, "b.html");
}

TEST_F(FormsTest, ClosingTheWebFormWithAnEmptyEditStoresTheRootAndNoFile) {
  document_.FileName = "a.htm";
  TDoc1eForm form(&document_);
  ShowActive(form);
  ClearEdit(form.Edit1);
  form.Close();
  EXPECT_EQ(document_.Directory, "/");
  EXPECT_EQ(document_.FileName, "");
}

// F1 in any field of the specification forms opens the help window.
TEST_F(FormsTest, F1OpensTheHelpWindow) {
  class HelpHost : public engine::FormsHost {
   public:
    void ShowHelpWindow() override { ++shown; }
    int shown = 0;
  } host;
  engine::SetFormsHost(&host);
  document_.FileName = "a.htm";
  TDoc1eForm web(&document_);
  TDoc4EForm report(&document_);
  TDoc5EForm picture(&document_);
  int expected = 0;
  for (TForm* form : std::initializer_list<TForm*>{&web, &report, &picture}) {
    ShowActive(*form);
    TEdit* edit = form == &web ? web.Edit1 : static_cast<TDocFileSpecForm*>(form)->Edit1;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(host.shown, ++expected) << form->Caption();
    form->Hide();
  }
  EXPECT_EQ(engine::LastHelpPage(), "images.htm|Images");
  engine::SetFormsHost(nullptr);
}

// ---------------------------------------------------------------------------
// The font form

TEST_F(FormsTest, FontFormNamesAndColours) {
  TFontForm form;
  form.SetFontName("No Such Font On This Machine");
  EXPECT_EQ(form.GetFontName(), "System");
  form.FontListBox->SetItemIndex(-1);
  EXPECT_EQ(form.GetFontName(), "System");

  // A background without a name is added first, as a number.
  form.SetBackground(0x123456);
  EXPECT_EQ(form.BackListBox->Item(0), "$00123456");
  EXPECT_EQ(form.GetBackground(), 0x123456);
  form.SetBackground(clNavy);
  EXPECT_EQ(form.GetBackground(), clNavy);
  form.BackListBox->insertItem(0, "not a colour");
  form.BackListBox->SetItemIndex(0);
  EXPECT_EQ(form.GetBackground(), clBtnFace);
}

// The labels' "&" letters are mnemonics: Alt with the letter takes the
// focus to the field the label names, and the label shows no "&".
TEST_F(FormsTest, FontFormLabelMnemonicsFocusTheirFields) {
  TFontForm form;
  ShowActive(form);
  struct Case {
    Qt::Key key;
    QWidget* field;
  };
  const Case cases[] = {{Qt::Key_N, form.FontListBox},   {Qt::Key_F, form.FontColorGrid},
                        {Qt::Key_L, form.HotSpotColorGrid}, {Qt::Key_B, form.BackListBox},
                        {Qt::Key_S, form.FontSizeEdit}};
  for (const Case& c : cases) {
    QTest::keyClick(form.windowHandle(), c.key, Qt::AltModifier);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == c.field || (focus != nullptr && c.field->isAncestorOf(focus)))
        << QKeySequence(c.key).toString().toStdString();
  }
  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label->text().contains('&')) {
      EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
  }
  // The focused colour grid answers the arrow keys.
  QTest::keyClick(form.windowHandle(), Qt::Key_F, Qt::AltModifier);
  const int before = form.FontColorGrid->ForegroundIndex();
  QTest::keyClick(form.windowHandle(), before % 4 < 3 ? Qt::Key_Right : Qt::Key_Left);
  EXPECT_NE(form.FontColorGrid->ForegroundIndex(), before);
}

TEST_F(FormsTest, FontFormResetBringsBackWhatItShowedWith) {
  TFontForm form;
  form.SetFontName("System");
  form.SetFontSize(11);
  form.SetFontColor(clNavy);
  form.SetLinkColor(clGreen);
  form.SetBackground(clSilver);
  ShowActive(form);
  // The user scrolls up and picks another background, a link colour and a size.
  form.BackListBox->scrollToItem(form.BackListBox->item(0));
  ClickAt(form.BackListBox->viewport(), form.BackListBox->visualItemRect(form.BackListBox->item(0)).center());
  EXPECT_EQ(form.GetBackground(), clBlack);
  EXPECT_EQ(form.FontViewer->DefBackground(), clBlack);
  QTest::mouseClick(form.HotSpotColorGrid, Qt::LeftButton, {}, QPoint(form.HotSpotColorGrid->width() - 3, form.HotSpotColorGrid->height() - 3));
  EXPECT_EQ(form.GetLinkColor(), clWhite);
  form.FontSizeEdit->setFocus();
  QTest::keyClick(form.FontSizeEdit, Qt::Key_Up);
  EXPECT_EQ(form.GetFontSize(), 12);
  ClickOn(form.ResetButton);
  EXPECT_EQ(form.GetBackground(), clSilver);
  EXPECT_EQ(form.GetLinkColor(), clGreen);
  EXPECT_EQ(form.GetFontColor(), clNavy);
  EXPECT_EQ(form.GetFontSize(), 11);
  EXPECT_EQ(form.FontSizeEdit->Value(), 11);
  EXPECT_EQ(form.GetFontName(), "System");
}

TEST_F(FormsTest, FontButtonAppliesTheFontFormsChoiceOnOK) {
  document_.FileName = "a.htm";
  TDoc1eForm form(&document_);
  ShowActive(form);
  ScriptedInteraction script;
  ScopedInteraction use(&script);
  // The user clicks red in the font colour grid, sets the size to 14 and picks OK.
  script.AnswerModal(mrOk, [](TForm& f) {
    auto& font = dynamic_cast<TFontForm&>(f);
    font.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&font));
    EXPECT_EQ(font.FontSizeEdit->Value(), 10);
    QTest::mouseClick(font.FontColorGrid, Qt::LeftButton, {}, QPoint(font.FontColorGrid->width() * 3 / 8, font.FontColorGrid->height() * 5 / 8));
    font.FontSizeEdit->setFocus();
    QTest::keyClick(font.FontSizeEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(font.FontSizeEdit, "14");
    ClickOn(font.OKButton);
  });
  ClickOn(form.FontButton);
  EXPECT_EQ(document_.DocFontColor, clRed);
  EXPECT_EQ(document_.DocFontSize, 14);
  // The document's "Georgia" stays when the machine has it, else the form offers "System".
  EXPECT_TRUE(document_.DocFontName == "Georgia" || document_.DocFontName == "System") << document_.DocFontName;
  EXPECT_EQ(document_.DisplaySettings, document_.DocFontName + ",14,clRed,clRed,clWhite");

  // Cancel stores nothing.
  script.AnswerModal(mrCancel, [](TForm& f) {
    auto& font = dynamic_cast<TFontForm&>(f);
    font.SetFontSize(20);
  });
  ClickOn(form.FontButton);
  EXPECT_EQ(document_.DocFontSize, 14);
}

// ---------------------------------------------------------------------------
// The favourites

// The favourites keep their list in the program's ".oxp" file, in a
// configuration folder of the test's own.
class FavoritesTest : public FormsTest {
 protected:
  FavoritesTest() : configDir_("QX_CONFIG_DIR", (dir_.path() / "config").string()) {}
  fs::path Legacy() const { return dir_.path() / "favorites.ini"; }
  std::string OxpFile() const { return ConfigDir() + ChangeFileExt(ExtractFileName(ProgramFileName()), ".oxp"); }
  void AddThroughWindow(TDoc1FavForm& form, const char* address) {
    ClearEdit(form.Edit1);
    QTest::keyClicks(form.Edit1, address);
    ClickOn(form.AddButton);
  }
  ScopedEnv configDir_;
};

TEST_F(FavoritesTest, KeptThroughThePersistenceAndTheSelectedEntryIsChosenOnClose) {
  {
    TDoc1FavForm form(Legacy().string());
    ShowActive(form);
    EXPECT_FALSE(form.SelectButton->Visible());
    AddThroughWindow(form, "http://one.example/");
    AddThroughWindow(form, "http://two.example/");
    EXPECT_EQ(form.ListBox1->Count(), 2);
    form.Close();
    EXPECT_EQ(form.Chosen(), "");
  }
  // Stored as the list box's string list under the window's key; no list
  // file of the old kind appears.
  EXPECT_FALSE(fs::exists(Legacy()));
  ToxRegFile store;
  store.LoadFromFile(OxpFile());
  store.OpenKey("Doc1FavForm\\oxPersist1");
  ASSERT_TRUE(store.ValueExists("ListBox1_Items"));
  std::string blob(static_cast<std::size_t>(store.GetDataSize("ListBox1_Items")), '\0');
  store.ReadBinaryData("ListBox1_Items", blob.data(), static_cast<int>(blob.size()));
  EXPECT_EQ(blob.rfind("TListBoxStrings", 0), 0u);
  EXPECT_NE(blob.find("http://two.example/"), std::string::npos);

  // A fresh window, as after a restart, lists them once its restore has run.
  TDoc1FavForm form(Legacy().string());
  ShowActive(form);
  ASSERT_TRUE(form.Restored());
  ASSERT_EQ(form.ListBox1->Items(), (std::vector<std::string>{"http://one.example/", "http://two.example/"}));
  ClickAt(form.ListBox1->viewport(), form.ListBox1->visualItemRect(form.ListBox1->item(1)).center());
  EXPECT_EQ(form.Edit1->Text(), "http://two.example/");
  EXPECT_TRUE(form.SelectButton->Visible());
  // The close box, not Select: the selected entry is still the choice.
  form.Close();
  EXPECT_EQ(form.Chosen(), "http://two.example/");

  ShowActive(form);
  ClickAt(form.ListBox1->viewport(), form.ListBox1->visualItemRect(form.ListBox1->item(0)).center());
  ClickOn(form.DeleteButton);
  TDoc1FavForm after(Legacy().string());
  ShowActive(after);
  EXPECT_EQ(after.ListBox1->Items(), (std::vector<std::string>{"http://two.example/"}));
}

// The restore is queued: it runs when the application's loop next turns,
// without the window being shown.
TEST_F(FavoritesTest, RestoreRunsFromTheQueueAfterCreation) {
  {
    TDoc1FavForm form(Legacy().string());
    ShowActive(form);
    AddThroughWindow(form, "http://queued.example/");
  }
  TDoc1FavForm form(Legacy().string());
  EXPECT_FALSE(form.Restored());
  ToxPersist::ProcessQueuedCalls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Restored(); }, 30000));
  EXPECT_EQ(form.ListBox1->Items(), (std::vector<std::string>{"http://queued.example/"}));
}

// A window that goes before its restore ran does not write its empty list
// over the stored favourites.
TEST_F(FavoritesTest, WindowClosedBeforeItsRestoreKeepsTheStoredList) {
  {
    TDoc1FavForm form(Legacy().string());
    ShowActive(form);
    AddThroughWindow(form, "http://kept.example/");
  }
  { TDoc1FavForm early(Legacy().string()); }
  TDoc1FavForm form(Legacy().string());
  ShowActive(form);
  EXPECT_EQ(form.ListBox1->Items(), (std::vector<std::string>{"http://kept.example/"}));
}

// A damaged stored value is reported once, though the queued restore comes
// due while the window's own restore shows its box (the box's loop runs it).
// Opened from a web window, the favourites come up over it (its middle on
// the window's middle), not at the screen's top left over the main window's
// caption.
TEST_F(FavoritesTest, OpenOverTheWebWindowTheyServe) {
  TForm web;
  web.SetBounds(120, 90, 620, 460);
  ShowActive(web);
  TDoc1FavForm form(Legacy().string());
  QRect at;
  QTimer::singleShot(0, &form, [&] {
    at = QRect(form.Left(), form.Top(), form.Width(), form.Height());
    form.Close();
  });
  form.ShowModal();
  ASSERT_FALSE(at.isNull());
  EXPECT_NEAR(at.center().x(), 120 + 620 / 2, 4) << "the favourites at " << at.x() << "," << at.y();
  EXPECT_NEAR(at.center().y(), 90 + 460 / 2, 4) << "the favourites at " << at.x() << "," << at.y();
}

TEST_F(FavoritesTest, ADamagedStoredListIsReportedOnce) {
  {
    TDoc1FavForm form(Legacy().string());
    ShowActive(form);
    AddThroughWindow(form, "http://damaged.example/");
  }
  std::string bytes = qx::testing::Slurp(OxpFile());
  const std::size_t at = bytes.find("http://damaged.example/");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(static_cast<unsigned char>(bytes[at - 1]), std::string("http://damaged.example/").size());
  bytes[at - 1] = 0x7f;  // the address now runs past the value's end
  qx::testing::Spit(OxpFile(), bytes);

  std::vector<std::string> boxes;
  auto shown = ToxPersist::ShowExceptBox;
  ToxPersist::ShowExceptBox = [&](const std::string& text) {
    boxes.push_back(text);
    // What the box's own loop lets in.
    ToxPersist::ProcessQueuedCalls();
    QCoreApplication::processEvents();
  };
  TDoc1FavForm form(Legacy().string());
  ShowActive(form);
  ToxPersist::ProcessQueuedCalls();
  QCoreApplication::processEvents();
  ToxPersist::ShowExceptBox = shown;
  EXPECT_EQ(boxes, std::vector<std::string>{"except"});
  EXPECT_TRUE(form.Restored());
}

// A list file of an earlier version is taken over once: its addresses join
// the stored ones (a count the entries do not bear out shows the entries
// there are), the file is renamed with ".bak" and kept as it was, and it is
// not read again.
TEST_F(FavoritesTest, OldListFileIsTakenOverOnceAndKeptAsBackup) {
  {
    TDoc1FavForm form(Legacy().string());
    ShowActive(form);
    AddThroughWindow(form, "http://stored.example/");
  }
  const std::string text =
      "[ListBox1]\nCount=2000000000\nItem0=http://one.example/\nItem1=http://stored.example/\n"
      "Item2=http://two.example/\n";
  WriteFile(Legacy(), text);
  {
    TDoc1FavForm form(Legacy().string());
    ShowActive(form);
    EXPECT_EQ(form.ListBox1->Items(), (std::vector<std::string>{"http://stored.example/", "http://one.example/",
                                                                "http://two.example/"}));
    // The user deletes one of the old addresses.
    ClickAt(form.ListBox1->viewport(), form.ListBox1->visualItemRect(form.ListBox1->item(1)).center());
    ClickOn(form.DeleteButton);
  }
  EXPECT_FALSE(fs::exists(Legacy()));
  const fs::path backup = dir_.path() / "favorites.ini.bak";
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_EQ(qx::testing::Slurp(backup.string()), text);
  // After a restart the deleted address stays deleted.
  TDoc1FavForm form(Legacy().string());
  ShowActive(form);
  EXPECT_EQ(form.ListBox1->Items(), (std::vector<std::string>{"http://stored.example/", "http://two.example/"}));
  EXPECT_TRUE(fs::exists(backup));
}

// ---------------------------------------------------------------------------
// The report and picture forms

TEST_F(FormsTest, PictureFormPreviewsPngAndClearsForOtherFilesButStoresThem) {
  QImage red(120, 80, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString((work() / "red.png").string()), "PNG"));
  WriteFile(work() / "anim.gif", "GIF89a");
  document_.FileName = "red.png";
  TDoc5EForm form(&document_);
  ShowActive(form);
  EXPECT_EQ(form.Caption(), "VerazUroru:  Pages");
  EXPECT_EQ(form.Edit1->Text(), (work() / "red.png").string());
  form.FsShellList1->Folder().SetPath(work().string());
  // "*.png" at first; all files once the filter box says so.
  PickInList(form.FsShellList1, "red.png");
  ASSERT_FALSE(form.PictureEmpty());
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(120, 80));
  QApplication::processEvents();
  const QImage shown = form.ScrollBox1->viewport()->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::red));
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(form.grab().save(QX_BINARY_DIR "/screenshots/picture_specification_form.png"));

  form.ComboBox1->setFocus();
  QTest::keyClick(form.ComboBox1, Qt::Key_End);
  ASSERT_EQ(form.ComboBox1->Text(), "*.*");
  EXPECT_EQ(form.FsShellList1->FileFilter(), "*.*");
  PickInList(form.FsShellList1, "anim.gif");
  EXPECT_TRUE(form.PictureEmpty());
  EXPECT_EQ(form.Edit1->Text(), (work() / "anim.gif").string());
  form.Close();
  EXPECT_EQ(document_.Directory, work().string() + "/");
  EXPECT_EQ(document_.FileName, "anim.gif");
}

TEST_F(FormsTest, ReportFormPreviewsTheDocumentsFileAndPickedOnes) {
  WriteFile(work() / "notes.rtf", "first report");
  WriteFile(work() / "other.rtf", "{\\rtf1\\ansi second {\\b bold} report\\par}");
  document_.FileName = "notes.rtf";
  TDoc4EForm form(&document_);
  ShowActive(form);
  EXPECT_EQ(form.Caption(), "DezoruReveza:  Pages");
  EXPECT_TRUE(form.RichEditOle1->toPlainText().contains("first report"));
  form.FsShellList1->Folder().SetPath(work().string());
  PickInList(form.FsShellList1, "other.rtf");
  EXPECT_TRUE(form.RichEditOle1->toPlainText().contains("second bold report")) << form.RichEditOle1->PlainText();
  EXPECT_FALSE(form.RichEditOle1->toPlainText().contains("rtf1"));
  EXPECT_EQ(form.Edit1->Text(), (work() / "other.rtf").string());
  ClearEdit(form.Edit1);
  form.Close();
  EXPECT_EQ(document_.Directory, "/");
  EXPECT_EQ(document_.FileName, "");
}

// Each form's list shows the files of the folder picked in its tree; the
// folders show in the tree only.
TEST_F(FormsTest, TheFormsListFilesAndLeaveTheFoldersToTheirTree) {
  fs::create_directories(work() / "pages");
  for (const char* name : {"index.htm", "notes.rtf", "red.png"}) WriteFile(work() / name, "");
  // Each form with its tree and list.
  struct Made {
    std::unique_ptr<TForm> form;
    TFsShellTree* tree;
    TFsShellList* list;
  };
  auto make = [](auto form) {
    auto* tree = form->FsShellTree1;
    auto* list = form->FsShellList1;
    return Made{std::move(form), tree, list};
  };
  struct Case {
    const char* file;
    std::function<Made(shell::DocumentObjectX*)> make;
  } cases[] = {
      {"index.htm", [&](shell::DocumentObjectX* d) { return make(std::make_unique<TDoc1eForm>(d)); }},
      {"notes.rtf", [&](shell::DocumentObjectX* d) { return make(std::make_unique<TDoc4EForm>(d)); }},
      {"red.png", [&](shell::DocumentObjectX* d) { return make(std::make_unique<TDoc5EForm>(d)); }},
  };
  for (const Case& c : cases) {
    Made made = c.make(&document_);
    ShowActive(*made.form);
    TFsShellTree* tree = made.tree;
    TFsShellList* list = made.list;
    ClickAt(tree->viewport(), tree->visualItemRect(tree->RootNode()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Count() > 0; }, 3000)) << c.file;
    std::vector<std::string> shown;
    for (int i = 0; i < list->Count(); ++i) shown.push_back(list->Caption(i));
    EXPECT_EQ(shown, std::vector<std::string>{c.file});
    EXPECT_NE(tree->FindChild(tree->RootNode(), "pages"), nullptr) << c.file;
  }
}

TEST_F(FormsTest, SpecifyShowsTheFormOfTheDocumentsKind) {
  ScriptedInteraction script;
  ScopedInteraction use(&script);
  TDocumentForms forms;
  const std::pair<int, const char*> kinds[] = {{shell::DocumentMode::Web, "Browser:  Pages"},
                                               {shell::DocumentMode::Report, "DezoruReveza:  Pages"},
                                               {shell::DocumentMode::Chalkboard, "VerazUroru:  Pages"}};
  for (const auto& [kind, caption] : kinds) {
    document_.Subtype = kind;
    std::string seen;
    script.AnswerModal(mrOk, [&seen](TForm& f) {
      f.Show();
      f.activateWindow();
      EXPECT_TRUE(QTest::qWaitFor([&] { return f.isActiveWindow(); }, 30000));
      seen = f.Caption();
      f.Close();
    });
    forms.Specify(document_);
    EXPECT_EQ(seen, caption);
  }
  // The forms are made once and kept.
  TDoc1eForm* web = forms.E1Form();
  document_.Subtype = shell::DocumentMode::Web;
  script.AnswerModal(mrOk);
  forms.Specify(document_);
  EXPECT_EQ(forms.E1Form(), web);
  document_.Subtype = shell::DocumentMode::Steps;
  forms.Specify(document_);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage).back(), shell::kUnknownDocumentModeMessage);
}

}  // namespace
}  // namespace qx::documents
