// The report writer offscreen, driven through its buttons, menus, keys and
// dialogs: the save rules, the save prompt, symbols, listings of picked
// models, the caret status and opening a report document.
#include "documents/report_writer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "documents/file_finder.h"
#include "documents/help_window.h"
#include "documents/report_rules.h"
#include "documents/updater.h"
#include "documents/web_document_window.h"
#include "engine/directories.h"
#include "engine/forms/object_picker.h"
#include "engine/forms/project_editor.h"
#include "engine/forms/view_bar.h"
#include "imaging/qt/picture_drawing.h"
#include "imaging/tiff_graphic.h"
#include "platform/core/rtf_model.h"
#include "platform/ui/canvas.h"
#include "platform/ui/picture_files.h"
#include "shell/document_objects/document_windows.h"
#include "shell/startup/startup.h"
#include "tests/common/failing_disk.h"
#include "tests/common/message_box_parts.h"
#include "tests/common/widget_clicks.h"
#include "tests/engine/forms/forms_fixture.h"

namespace qx::documents {
namespace {

using engine::testing::FormsTest;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReportWriterTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<TRichEditForm>(nullptr);
    form->SetBounds(0, 0, 700, 420);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->RichEdit1->setFocus();
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    form->RichEdit1->SetModified(false);  // no prompt while the test ends
    form.reset();
    FormsTest::TearDown();
  }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  void Type(const char* text) { QTest::keyClicks(form->RichEdit1->viewport(), text); }
  void Click(const char* button) {
    auto* b = form->findChild<QWidget*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isVisible()) << button;
    qx::testing::ClickOn(b);
  }
  std::vector<std::string> Messages() const { return ui.Texts(ScriptedInteraction::kMessage); }
  // Clicks a custom button of the painted caption where the user sees it.
  void CaptionButton(const std::string& letter) {
    for (int i = 0; i < form->oxForm1->CustomButtonCount(); ++i) {
      const skin::TNCButton* b = form->oxForm1->CustomButton(i);
      if (b->Caption != letter) continue;
      qx::testing::ClickAt(form.get(), QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
      QApplication::processEvents();
      return;
    }
    ADD_FAILURE() << "no caption button " << letter;
  }

  QTemporaryDir dir;
  std::unique_ptr<TRichEditForm> form;
};

// Keys as the user presses them: to whatever has the focus.
void PressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* to = QApplication::focusWidget();
  ASSERT_NE(to, nullptr);
  QTest::keyClick(to, key, mods);
  QApplication::processEvents();
}

void TypeKeys(const char* text) {
  QWidget* to = QApplication::focusWidget();
  ASSERT_NE(to, nullptr);
  QTest::keyClicks(to, text);
  QApplication::processEvents();
}

// One user action is one undo step: a run of typing, each paste. Ctrl+Z
// takes back the last of them alone.
// The caption's own buttons are "S", "R", "F" and "+", without tips (the
// window gives them none; the roll-up box keeps its standard one).
TEST_F(ReportWriterTest, TheCaptionsButtonsShowNoTips) {
  std::vector<std::string> captions;
  for (int i = 0; i < form->oxForm1->CustomButtonCount(); ++i) {
    const skin::TNCButton* b = form->oxForm1->CustomButton(i);
    captions.push_back(b->Caption);
    EXPECT_EQ(b->TipText(), "") << "the caption button " << b->Caption << " shows a tip";
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"S", "R", "F", "+"}));
}

TEST_F(ReportWriterTest, EachPasteAndEachRunOfTypingIsOneUndoStep) {
  QTextEdit* edit = form->RichEdit1;
  const auto text = [&] { return edit->toPlainText().toStdString(); };
  const auto paste = [&](const char* clip) {
    QApplication::clipboard()->setText(clip);
    PressKey(Qt::Key_V, Qt::ControlModifier);
  };
  TypeKeys("ab");
  paste("X");
  paste("Y");
  ASSERT_EQ(text(), "abXY");
  PressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "abX");
  PressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "ab");
  // Typing after a paste is a step of its own.
  paste("Z");
  TypeKeys("cd");
  ASSERT_EQ(text(), "abZcd");
  PressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "abZ");
  PressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "ab");
  PressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "");
}

// A picture file copied in a file list (the clipboard holds its address as
// a file list and as text) and pasted with Ctrl+V is embedded as a picture
// at the caret; a file that is no picture pastes as its address.
TEST_F(ReportWriterTest, APictureFilePastedIsEmbeddedAsAPicture) {
  QImage picture(24, 16, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString png = dir.filePath("zpic.png");
  ASSERT_TRUE(picture.save(png, "PNG"));
  const auto copyFile = [](const QString& path) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(QUrl::fromLocalFile(path).toString());
    QApplication::clipboard()->setMimeData(data);
  };
  TypeKeys("ab");
  copyFile(png);
  PressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->RichEdit1->ObjectCount(), 1);
  EXPECT_EQ(form->RichEdit1->PlainText(), "ab");
  const std::string rtf = form->RichEdit1->SaveRtf();
  EXPECT_NE(rtf.find("\\pict"), std::string::npos) << "no picture in the saved report";
  EXPECT_EQ(rtf.find("zpic"), std::string::npos);
  // One Ctrl+Z takes the picture back.
  PressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->RichEdit1->ObjectCount(), 0);
  EXPECT_EQ(form->RichEdit1->PlainText(), "ab");

  const QString notes = dir.filePath("notes.txt");
  std::ofstream(notes.toStdString()) << "plain";
  copyFile(notes);
  PressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->RichEdit1->ObjectCount(), 0);
  EXPECT_EQ(form->RichEdit1->PlainText(), "ab" + QUrl::fromLocalFile(notes).toString().toStdString());
}

// A picture file the toolkit's own readers do not take (a TIFF) pasted from
// a file list is read by the program's picture reader, the picture library,
// and embedded.
TEST_F(ReportWriterTest, APastedTiffFileIsReadByThePictureLibrary) {
  imaging::TLibraryPictureFiles library;
  ScopedPictureFileHost installed(&library);
  imaging::TTiffGraphic tiff;
  tiff.NewImage(24, 16, imaging::ifTrueColor, nullptr, 0, 0);
  const QString file = dir.filePath("scan.tif");
  tiff.SaveToFile(file.toStdString());
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(file)});
  data->setText(QUrl::fromLocalFile(file).toString());
  QApplication::clipboard()->setMimeData(data);
  PressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->RichEdit1->ObjectCount(), 1);
  EXPECT_EQ(form->RichEdit1->PlainText(), "");
}

TEST_F(ReportWriterTest, CaretStatusAndModifiedMark) {
  EXPECT_EQ(form->StatusBar->Panel(0), "Line:   1   Col:   1");
  EXPECT_EQ(form->StatusBar->Panel(1), "");
  Type("abc");
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_Return);
  Type("de");
  EXPECT_EQ(form->StatusBar->Panel(0), "Line:   2   Col:   3");
  EXPECT_EQ(form->StatusBar->Panel(1), "Modified");
  // Undo follows the control; Cut and Copy follow the selection.
  EXPECT_TRUE(form->UndoButton->isEnabled());
  EXPECT_EQ(form->Undo1->Enabled(), form->UndoButton->isEnabled());
  EXPECT_FALSE(form->CutButton->isEnabled());
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_TRUE(form->CutButton->isEnabled());
  EXPECT_TRUE(form->Copy1->Enabled());
}

// The main menu is drawn by the skin: a click on "Format" in the menu bar
// opens an owner-drawn popup, and a click on "Bold" there flips the bold
// button and the typed text.
TEST_F(ReportWriterTest, OwnerDrawnMainMenuOpensByClickAndRunsTheChosenItem) {
  TMenuItem* format = form->MainMenu1->Items()->Find("F&ormat");
  ASSERT_NE(format, nullptr);
  QMenuBar* bar = form->MainMenu1->Bar();
  ASSERT_NE(bar, nullptr);
  qx::testing::ClickAt(bar, bar->actionGeometry(format->Action()).center());
  auto* popup = dynamic_cast<TMenuWindow*>(format->SubMenu());
  ASSERT_TRUE(popup != nullptr && popup->isVisible());
  EXPECT_TRUE(popup->OwnerDrawn());
  TMenuItem* bold = format->Find("Bold");
  ASSERT_NE(bold, nullptr);
  ASSERT_FALSE(form->BoldButton->Value());
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(bold->Action()).center());
  EXPECT_FALSE(popup->isVisible());
  EXPECT_TRUE(form->BoldButton->Value());
  form->RichEdit1->setFocus();
  Type("strong");
  QTextCursor c(form->RichEdit1->document());
  c.setPosition(3);
  EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);
}

// Whether the picture's opaque pixels show at some place of Area in Shot.
bool PictureShows(const QImage& shot, const QRect& area, const QImage& picture) {
  const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
  for (int top = area.top(); top + pic.height() <= area.bottom() + 1; ++top)
    for (int left = area.left(); left + pic.width() <= area.right() + 1; ++left) {
      bool same = true;
      for (int y = 0; y < pic.height() && same; ++y)
        for (int x = 0; x < pic.width() && same; ++x) {
          const QRgb p = pic.pixel(x, y);
          if (qAlpha(p) == 255) same = (shot.pixel(left + x, top + y) & 0xFFFFFFu) == (p & 0xFFFFFFu);
        }
      if (same) return true;
    }
  return false;
}

// The main menu is drawn in the default look with the tool bar's pictures
// beside the commands that have them: "New" and "Print" show theirs at the
// left of their row, "Save As..." none; the selected row is highlighted.
TEST_F(ReportWriterTest, TheMainMenuShowsTheToolBarsPictures) {
  EXPECT_EQ(form->MainMenu1->Style(), skin::oxmWin95);
  EXPECT_EQ(form->MainMenu1->ImageList(), &form->ToolbarImages);
  TMenuItem* file = form->MainMenu1->Items()->Find("&File");
  QMenuBar* bar = form->MainMenu1->Bar();
  qx::testing::ClickAt(bar, bar->actionGeometry(file->Action()).center());
  auto* popup = dynamic_cast<TMenuWindow*>(file->SubMenu());
  ASSERT_TRUE(popup != nullptr && popup->isVisible());
  QTest::keyClick(popup, Qt::Key_Down);
  const QImage shot = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
  auto leftOfRow = [&](const char* caption) {
    const QRect r = popup->actionGeometry(file->Find(caption)->Action());
    return QRect(r.left(), r.top(), 28, r.height());
  };
  auto picture = [&](int index) { return form->ToolbarImages.Icon(index).pixmap(16, 16).toImage(); };
  EXPECT_TRUE(PictureShows(shot, leftOfRow("&New"), picture(0)));
  EXPECT_TRUE(PictureShows(shot, leftOfRow("&Print"), picture(3)));
  EXPECT_FALSE(PictureShows(shot, leftOfRow("Save &As..."), picture(0)));
  const QRect first = popup->actionGeometry(popup->activeAction());
  EXPECT_EQ(FromQColor(shot.pixelColor(first.right() - 2, first.center().y())), ColorToRGB(clHighlight));
  popup->hide();
  // The alignment menu: its three entries show their pictures by Tag.
  EXPECT_EQ(form->oxPopupMenu1->Options(), skin::oxmMultiLine | skin::oxmUseTagAsImageIndex);
  EXPECT_EQ(form->ImageList1.Count(), 3);
  EXPECT_EQ(form->ImageList1.Width, 20);
  std::vector<std::pair<std::string, int>> entries;
  for (int i = 0; i < form->oxPopupMenu1->Items()->Count(); ++i)
    entries.emplace_back(form->oxPopupMenu1->Items()->Item(i)->Caption(), form->oxPopupMenu1->Items()->Item(i)->Tag);
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"Left", 0}, {"Center", 1}, {"Right", 2}}));
}

// The dock bar's buttons are the skin's graphic buttons: the justify buttons
// are one group (one down at a time), the others toggle on their own, and
// each shows its hint.
TEST_F(ReportWriterTest, DockBarGraphicButtonsToggleInTheirGroups) {
  EXPECT_EQ(form->JLeftButton->ButtonType(), skin::oxbToggle);
  EXPECT_TRUE(form->JLeftButton->Value());
  Type("centred");
  qx::testing::ClickOn(form->JCenterButton);
  EXPECT_TRUE(form->JCenterButton->Value());
  EXPECT_FALSE(form->JLeftButton->Value());
  EXPECT_FALSE(form->JRightButton->Value());
  EXPECT_TRUE(form->RichEdit1->textCursor().blockFormat().alignment() & Qt::AlignHCenter);
  qx::testing::ClickOn(form->JRightButton);
  EXPECT_TRUE(form->JRightButton->Value());
  EXPECT_FALSE(form->JCenterButton->Value());
  EXPECT_TRUE(form->RichEdit1->textCursor().blockFormat().alignment() & Qt::AlignRight);
  // Bold and italic are separate groups: both stay down.
  qx::testing::ClickOn(form->BoldButton);
  qx::testing::ClickOn(form->ItalicButton);
  EXPECT_TRUE(form->BoldButton->Value());
  EXPECT_TRUE(form->ItalicButton->Value());
  // A second click lets the group have none down.
  qx::testing::ClickOn(form->BoldButton);
  EXPECT_FALSE(form->BoldButton->Value());
  EXPECT_EQ(form->UnderlineButton->Hint(), "Underline");
}

TEST_F(ReportWriterTest, UntitledSaveGoesThroughSaveAsAndTxtStaysPlain) {
  Type("first line");
  qx::testing::ClickOn(form->BoldButton);
  Type(" bold");
  ui.AnswerFile(true, Path("notes.TXT"));
  Click("SaveButton");
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kFile).size(), 1u);  // the save dialog
  EXPECT_EQ(Slurp(Path("notes.TXT")), "first line bold");
  EXPECT_EQ(form->FileName(), Path("notes.TXT"));
  EXPECT_EQ(form->StatusBar->Panel(1), "");

  // Saving again keeps the ".TXT" file plain.
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_Return);
  Type("second");
  Click("SaveButton");
  EXPECT_EQ(Slurp(Path("notes.TXT")), "first line bold\r\nsecond");
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kFile).size(), 1u);  // no dialog this time

  // Save As to another name writes RTF that reads back with its bold.
  ui.AnswerFile(true, Path("notes.rtf"));
  form->FileSaveAs();
  const std::string rtf = Slurp(Path("notes.rtf"));
  ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  TRichEditForm other(nullptr);
  ASSERT_TRUE(other.LoadFile(Path("notes.rtf")));
  EXPECT_EQ(other.RichEdit1->toPlainText(), "first line bold\nsecond");
  QTextCursor c(other.RichEdit1->document());
  c.setPosition(13);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  // No temporary file stays behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// Opened with the Open button, a report longer than the window may hold
// shows its beginning and says that it was cut, rich text and plain text
// alike; a file larger than a document may be is not read at all.
TEST_F(ReportWriterTest, ALongReportOpensCutAndSaysSo) {
  rtf::ScopedRichTextLimits limits({50, 1000});
  std::string rtf = "{\\rtf1 First paragraph\\par ";
  for (int i = 0; i < 500; ++i) rtf += "line\\par ";
  { std::ofstream(Path("long.rtf"), std::ios::binary) << rtf << "Last paragraph}"; }
  ui.AnswerFile(true, Path("long.rtf"));
  Click("OpenButton");
  EXPECT_EQ(form->FileName(), Path("long.rtf"));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages().back(), Path("long.rtf") + ": " + rtf::RichTextCutMessage());
  EXPECT_LE(form->RichEdit1->document()->blockCount(), 51);
  EXPECT_TRUE(form->RichEdit1->toPlainText().startsWith("First paragraph"));
  EXPECT_FALSE(form->RichEdit1->toPlainText().contains("Last paragraph"));

  std::string text = "First line\r\n";
  for (int i = 0; i < 500; ++i) text += "line\r\n";
  { std::ofstream(Path("long.txt"), std::ios::binary) << text << "Last line"; }
  ui.AnswerFile(true, Path("long.txt"));
  Click("OpenButton");
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages().back(), Path("long.txt") + ": " + rtf::RichTextCutMessage());
  EXPECT_EQ(form->RichEdit1->document()->blockCount(), 50);
  EXPECT_FALSE(form->RichEdit1->toPlainText().contains("Last line"));

  // A report within the limits says nothing.
  { std::ofstream(Path("short.rtf"), std::ios::binary) << "{\\rtf1 a\\par b}"; }
  ui.AnswerFile(true, Path("short.rtf"));
  Click("OpenButton");
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(form->RichEdit1->toPlainText(), "a\nb");

  // A file of 65 MiB (sparse: nothing is written) is refused by its size.
  { std::ofstream(Path("huge.rtf"), std::ios::binary) << "{\\rtf1 "; }
  std::filesystem::resize_file(Path("huge.rtf"), 65u << 20);
  ui.AnswerFile(true, Path("huge.rtf"));
  Click("OpenButton");
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages().back(), Path("huge.rtf") + ": the file is larger than 64 MiB, the most a document may be.");
  EXPECT_EQ(form->FileName(), Path("short.rtf"));
  EXPECT_EQ(form->RichEdit1->toPlainText(), "a\nb");
}

TEST_F(ReportWriterTest, OverwriteNeedsYesAndAFailedSaveIsReported) {
  { std::ofstream(Path("old.rtf")) << "old"; }
  Type("new text");
  ui.AnswerFile(true, Path("old.rtf"));
  ui.AnswerMessage(mrNo);
  EXPECT_FALSE(form->FileSaveAs());
  EXPECT_EQ(Slurp(Path("old.rtf")), "old");
  EXPECT_EQ(Messages().back(), "OK to overwrite " + Path("old.rtf"));
  EXPECT_EQ(form->FileName(), "Untitled");

  // A folder that is gone: the error is shown, the report stays modified
  // and keeps its name.
  ui.AnswerFile(true, Path("gone/report.rtf"));
  EXPECT_FALSE(form->FileSaveAs());
  EXPECT_EQ(Messages().back(), "Cannot create file \"" + Path("gone/report.rtf") + "\". No such file or directory");
  EXPECT_EQ(form->StatusBar->Panel(1), "Modified");
  EXPECT_EQ(form->FileName(), "Untitled");
}

TEST_F(ReportWriterTest, SavePromptCancelAbandonsTheCommand) {
  Type("unsaved");
  ui.AnswerMessage(mrCancel);
  Click("ToolButton1");  // New
  EXPECT_EQ(Messages().back(), "Save changes to Untitled?");
  EXPECT_EQ(form->RichEdit1->toPlainText(), "unsaved");

  ui.AnswerMessage(mrCancel);
  Click("OpenButton");
  EXPECT_TRUE(ui.Texts(ScriptedInteraction::kFile).empty());  // no open dialog
  EXPECT_EQ(form->RichEdit1->toPlainText(), "unsaved");

  // Closing asks too; Cancel keeps the window.
  ui.AnswerMessage(mrCancel);
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Messages().size(), 3u);

  // No: the command goes on without saving.
  ui.AnswerMessage(mrNo);
  Click("ToolButton1");
  EXPECT_EQ(form->RichEdit1->toPlainText(), "");
  EXPECT_EQ(form->StatusBar->Panel(1), "");
}

// As the program ends a modified report asks as closing does; Cancel (or a
// Save As not done) keeps the program running with the text.
TEST_F(ReportWriterTest, TheProgramsEndAsksToSaveTheText) {
  EXPECT_FALSE(form->HoldsUnsavedWork());
  Type("unsaved");
  ASSERT_TRUE(form->HoldsUnsavedWork());
  ui.AnswerMessage(mrCancel);
  EXPECT_FALSE(form->AskToSaveWork());
  EXPECT_EQ(Messages().back(), "Save changes to Untitled?");
  ui.AnswerMessage(mrYes);
  ui.AnswerFile(false);
  EXPECT_FALSE(form->AskToSaveWork());
  EXPECT_EQ(form->RichEdit1->toPlainText(), "unsaved");
  ui.AnswerMessage(mrYes);
  ui.AnswerFile(true, Path("report.txt"));
  EXPECT_TRUE(form->AskToSaveWork());
  EXPECT_EQ(Slurp(Path("report.txt")), "unsaved");
  EXPECT_FALSE(form->HoldsUnsavedWork());
}

TEST_F(ReportWriterTest, SymbolPickerInsertsUnicodeOfTheSymbolCode) {
  form->StandardToolBar->show();
  Type("x");
  auto pick = [&](int cell) {
    ui.AnswerModal(mrOk, [cell](TForm& f) {
      auto& picker = static_cast<TDoc4aForm&>(f);
      picker.Show();
      QTableWidgetItem* item = picker.StringGrid1->item(cell / 10, cell % 10);
      picker.StringGrid1->scrollToItem(item);
      QTest::mouseClick(picker.StringGrid1->viewport(), Qt::LeftButton, {},
                        picker.StringGrid1->visualItemRect(item).center());
    });
    Click("oxGraphicButton4");
  };
  pick(93);
  pick(94);
  pick(0);
  EXPECT_EQ(form->RichEdit1->toPlainText(), QString::fromUtf16(u"x\u223C\u03D2!"));
  // The face returns to the text's own after the symbol.
  Type("y");
  QTextCursor c = form->RichEdit1->textCursor();
  EXPECT_NE(c.charFormat().fontFamilies().toStringList().value(0), "Symbol");
}

// A symbol inserted from the picker is drawn in the text: its place holds
// ink, as much as a letter of the text has.
TEST_F(ReportWriterTest, AnInsertedSymbolIsDrawn) {
  form->StandardToolBar->show();
  Type("x");
  for (const int cell : {64, 94, 1}) {  // alpha, upsilon with hook, for all
    ui.AnswerModal(mrOk, [cell](TForm& f) {
      auto& picker = static_cast<TDoc4aForm&>(f);
      picker.Show();
      QTableWidgetItem* item = picker.StringGrid1->item(cell / 10, cell % 10);
      picker.StringGrid1->scrollToItem(item);
      QTest::mouseClick(picker.StringGrid1->viewport(), Qt::LeftButton, {},
                        picker.StringGrid1->visualItemRect(item).center());
    });
    Click("oxGraphicButton4");
  }
  ASSERT_EQ(form->RichEdit1->toPlainText(), QString::fromUtf16(u"x\u03B1\u03D2\u2200"));
  QApplication::processEvents();
  const QImage shot = form->RichEdit1->viewport()->grab().toImage();
  const QRgb paper = shot.pixel(shot.width() - 2, shot.height() - 2);
  // The dark pixels between the caret places before and after character i.
  auto ink = [&](int i) {
    QTextCursor c(form->RichEdit1->document());
    c.setPosition(i);
    const QRect from = form->RichEdit1->cursorRect(c);
    c.setPosition(i + 1);
    const QRect to = form->RichEdit1->cursorRect(c);
    int n = 0;
    for (int y = from.top(); y <= from.bottom(); ++y)
      for (int x = from.left(); x < to.left(); ++x)
        if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height() && qGray(shot.pixel(x, y)) < qGray(paper) - 96)
          ++n;
    return n;
  };
  const int letter = ink(0);
  ASSERT_GT(letter, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_GE(ink(i), letter / 2) << i;
}

// The status bar ("S") holds its panels side by side from the left at 120
// and 60 pixels, the file's panel running on to the end, the window resized
// or not; "New File" shows whole.
TEST_F(ReportWriterTest, StatusPanelsStandSideBySideAndTheLastRunsToTheEnd) {
  CaptionButton("S");
  ASSERT_TRUE(form->StatusBar->isVisible());
  for (const int width : {700, 900, 520}) {
    form->resize(width, 420);
    QApplication::processEvents();
    const QRect a = form->StatusBar->PanelWidget(0)->geometry();
    const QRect b = form->StatusBar->PanelWidget(1)->geometry();
    const QRect c = form->StatusBar->PanelWidget(2)->geometry();
    EXPECT_EQ(a.width(), 120) << width;
    EXPECT_EQ(b.width(), 60) << width;
    EXPECT_LE(b.left() - a.right(), 4) << width;
    EXPECT_LE(c.left() - b.right(), 4) << width;
    EXPECT_GE(c.right(), form->StatusBar->width() - 4) << width;
  }
  auto* file = static_cast<QLabel*>(form->StatusBar->PanelWidget(2));
  file->setText("New File");
  EXPECT_GE(file->contentsRect().width(), file->fontMetrics().horizontalAdvance("New File"));
}

TEST_F(ReportWriterTest, TwoPickedModelsInsertTwoListings) {
  LoadSample();
  auto* second = static_cast<engine::ModelObjectX*>(engine::NewObject(engine::ObjectType::Model));
  ASSERT_NE(second, nullptr);
  second->ShortName = "Second";
  ui.AnswerModal(engine::mrPick, [](TForm&) {
    TListView* l = engine::PickobjForm()->List;
    for (int i = 0; i < l->Count(); ++i) {
      if (l->Caption(i) == "Macro" || l->Caption(i) == "Second") l->SetSelected(i, true);
    }
  });
  Type("Report:");
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_Return);
  form->MainMenu1->Items()->Find("&Insert")->Find("Model")->Click();
  const QString text = form->RichEdit1->toPlainText();
  const int macro = text.indexOf("MODEL:  Macro");
  const int other = text.indexOf("MODEL:  Second");
  ASSERT_GE(macro, 0) << text.toStdString();
  EXPECT_GT(other, macro);
  EXPECT_TRUE(text.startsWith("Report:\n\nMODEL:  Macro"));
  EXPECT_EQ(QApplication::clipboard()->text(), "\nMODEL:  Second\n");

  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_Home, Qt::ControlModifier);
  form->StatusBar->show();
  form->grab().save(QX_BINARY_DIR "/report_writer.png");
}

TEST_F(ReportWriterTest, RightClickFileNamePicksTheDocumentsFile) {
  shell::DocumentObjectX doc;
  doc.ShortName = "Notes";
  TRichEditForm window(&doc);
  window.SetBounds(0, 0, 500, 300);
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  { std::ofstream(Path("chosen.txt")) << "plain report\r\nline two"; }
  engine::ModelDirectory = dir.path().toStdString() + "/";
  // The finder: "Model Directory", then a click on the file.
  ui.AnswerModal(mrOk, [](TForm& f) {
    auto& finder = static_cast<TOpen1Form&>(f);
    finder.Show();
    QRadioButton* model = finder.RadioGroup1->Button(0);
    QTest::mouseClick(model, Qt::LeftButton, {}, QPoint(6, model->height() / 2));
    TFileListBox* list = finder.FileListBox1;
    ASSERT_EQ(list->Items(), std::vector<std::string>{"chosen.txt"});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  });
  const QPoint at = window.RichEdit1->viewport()->mapTo(&window, QPoint(30, 20));
  QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, at);
  QMenu* menu = window.PopupMenu1->Menu();
  ASSERT_NE(menu, nullptr);
  QTRY_VERIFY(menu->isVisible());
  QAction* fileName = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->text() == "File Name") fileName = a;
  }
  ASSERT_NE(fileName, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fileName).center());
  EXPECT_EQ(doc.Directory, dir.path().toStdString() + "/");
  EXPECT_EQ(doc.FileName, "chosen.txt");
  EXPECT_EQ(window.RichEdit1->toPlainText(), "plain report\nline two");
  EXPECT_EQ(window.Caption(), "DezoruReveza");  // the caption stays
  FreeOpen1Form();
}

TEST_F(ReportWriterTest, DraggingTheLeftMarkerIndentsTheParagraph) {
  form->Ruler->show();
  Type("indented");
  QApplication::processEvents();
  EXPECT_EQ(form->LeftInd->x(), 2);   // no indent: the gutter less half a marker
  EXPECT_EQ(form->FirstInd->x(), 2);
  QTest::mousePress(form->LeftInd, Qt::LeftButton, {}, QPoint(4, 5));
  QTest::mouseMove(form->LeftInd, QPoint(44, 5));
  EXPECT_EQ(form->LeftInd->x(), 42);
  QTest::mouseRelease(form->LeftInd, Qt::LeftButton, {}, QPoint(4, 5));
  // (42 + 4 - 6) pixels at 4/3 pixel per point: 30 points, 40 pixels.
  EXPECT_DOUBLE_EQ(form->RichEdit1->textCursor().blockFormat().leftMargin(), 40.0);
  EXPECT_EQ(form->LeftInd->x(), LeftIndentMarkerLeft(30, 0));
}

// "R" shows the ruler: its scale (a mark at each tab stop of the ruler
// text) and the right-indent marker at the right end at once, before the
// caret moves.
TEST_F(ReportWriterTest, TheRulerShowsItsScaleAndItsRightMarkerAtTheRightEnd) {
  Type("text");
  ASSERT_FALSE(form->Ruler->isVisible());
  CaptionButton("R");
  ASSERT_TRUE(form->Ruler->isVisible());
  EXPECT_EQ(form->RightInd->x(), RightIndentMarkerLeft(form->Ruler->width(), 0));
  EXPECT_GT(form->RightInd->x(), form->Ruler->width() - 30);
  ASSERT_NE(form->RulerLine, nullptr);
  std::string pairs;
  for (int i = 0; i < 100; ++i) pairs += "\t|";
  EXPECT_EQ(form->RulerLine->Text(), pairs);
  // The marks: thin dark columns at one spacing along the ruler.
  const QImage shot = form->RulerLine->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::vector<int> marks;
  for (int x = 0; x < std::min(shot.width(), form->Ruler->width() - kRulerGutter); ++x) {
    int ink = 0;
    for (int y = 0; y < shot.height() - 2; ++y) ink += QColor(shot.pixel(x, y)).lightness() < 100;
    if (ink >= 4 && (marks.empty() || x > marks.back() + 2)) marks.push_back(x);
  }
  ASSERT_GE(marks.size(), 8u) << "the ruler shows no scale";
  for (std::size_t i = 2; i < marks.size(); ++i)
    EXPECT_NEAR(marks[i] - marks[i - 1], marks[1] - marks[0], 1) << "mark " << i;
  // Widened, the window keeps the marker at the end.
  form->SetBounds(0, 0, 900, 420);
  QApplication::processEvents();
  EXPECT_EQ(form->RightInd->x(), RightIndentMarkerLeft(form->Ruler->width(), 0));
}

// The formatting bar's face box names the face of the text at the caret:
// the default face's name is in no list of installed faces, and the box
// shows the face the text is drawn in rather than the list's first entry.
TEST_F(ReportWriterTest, TheFaceBoxNamesTheFaceOfTheText) {
  CaptionButton("F");
  ASSERT_TRUE(form->StandardToolBar->isVisible());
  Type("plain");
  const QFont drawn =
      form->RichEdit1->textCursor().charFormat().font().resolve(form->RichEdit1->document()->defaultFont());
  ASSERT_GE(form->FontName->currentIndex(), 0);
  EXPECT_TRUE(form->FontName->currentText().startsWith(QFontInfo(drawn).family()))
      << form->FontName->currentText().toStdString() << " for text drawn in "
      << QFontInfo(drawn).family().toStdString();
  // A face chosen in the box is the face of the next text, and the box
  // follows the caret between the two.
  const int serif = form->FontName->findText("Liberation Serif");
  if (serif < 0) GTEST_SKIP() << "no Liberation Serif installed";
  form->FontName->setCurrentIndex(serif);
  emit form->FontName->activated(serif);
  Type(" serif");
  EXPECT_EQ(form->FontName->currentText(), "Liberation Serif");
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_Home);
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_Right);
  EXPECT_TRUE(form->FontName->currentText().startsWith(QFontInfo(drawn).family()));
}

// Runs Act on the dialog of class D once it is up (modally).
template <class D>
void WhenDialogUp(std::function<void(D*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(d);
    }
  });
  poll->start();
}

// The Font command's dialog opens on the text's face as the face box names
// it (the installed face the stored name stands for), and OK without a
// change leaves the text as it was; a size chosen there changes the size
// alone.
TEST_F(ReportWriterTest, TheFontDialogOpensOnTheTextsFaceAndOkWithoutAChangeChangesNothing) {
  CaptionButton("F");
  Type("plain");
  QTextCursor all = form->RichEdit1->textCursor();
  all.select(QTextCursor::Document);
  form->RichEdit1->setTextCursor(all);
  QApplication::processEvents();
  const QString face = form->FontName->currentText();
  ASSERT_FALSE(face.isEmpty());
  const std::string before = form->RichEdit1->SaveRtf();
  const QStringList families = form->RichEdit1->textCursor().charFormat().fontFamilies().toStringList();
  QString preset;
  WhenDialogUp<QFontDialog>([&](QFontDialog* d) {
    preset = d->currentFont().family();
    d->accept();
  });
  Click("FontButton");
  EXPECT_TRUE(face.startsWith(preset) && !preset.isEmpty())
      << "the dialog opened on " << preset.toStdString() << ", the face box names " << face.toStdString();
  EXPECT_EQ(form->RichEdit1->SaveRtf(), before) << "OK without a change changed the text";
  EXPECT_EQ(form->FontName->currentText(), face);

  WhenDialogUp<QFontDialog>([](QFontDialog* d) {
    QFont f = d->currentFont();
    f.setPointSize(14);
    d->setCurrentFont(f);
    d->accept();
  });
  Click("FontButton");
  const QTextCharFormat after = form->RichEdit1->textCursor().charFormat();
  EXPECT_EQ(after.fontPointSize(), 14);
  EXPECT_EQ(after.fontFamilies().toStringList(), families) << "a new size alone changed the face";
}

// The symbol picker's cells are 16 by 16 pixels: its ten columns show
// whole beside the vertical scroll bar, with no horizontal one.
TEST_F(ReportWriterTest, TheSymbolPickerShowsItsTenColumnsOfSixteenPixelCells) {
  form->StandardToolBar->show();
  bool checked = false;
  ui.AnswerModal(mrCancel, [&](TForm& f) {
    auto& picker = static_cast<TDoc4aForm&>(f);
    picker.Show();
    QApplication::processEvents();
    QTableWidget* grid = picker.StringGrid1;
    for (int c = 0; c < 10; ++c) EXPECT_EQ(grid->columnWidth(c), 16) << c;
    for (int r = 0; r < 19; ++r) EXPECT_EQ(grid->rowHeight(r), 16) << r;
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    const QRect last = grid->visualItemRect(grid->item(0, 9));
    EXPECT_TRUE(grid->viewport()->rect().contains(last)) << "the tenth column shows whole";
    checked = true;
  });
  Click("oxGraphicButton4");
  EXPECT_TRUE(checked);
}

// Save As onto a file that exists asks once, with the writer's own
// question; the file dialog asks nothing of its own.
TEST_F(ReportWriterTest, SaveAsOntoAFileAsksOnce) {
  const std::string path = Path("old.rtf");
  { std::ofstream(path) << "old"; }
  Type("new text");
  qx::SetInteraction(nullptr);  // the real file dialog and boxes
  std::vector<std::string> questions;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (dialog->property("qx_test_chosen").toBool()) return;
      dialog->setProperty("qx_test_chosen", true);
      dialog->selectFile(QString::fromStdString(path));
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    } else if (QWidget* box = qx::testing::ModalBox("MessageBox")) {
      questions.push_back(qx::testing::BoxText(box).toStdString());
      QAbstractButton* yes = qx::testing::BoxButton(box, "Yes");
      if (yes == nullptr) yes = qx::testing::BoxButton(box, "OK");
      if (yes != nullptr) yes->click();
    }
  });
  poll.start();
  const bool saved = form->FileSaveAs();
  poll.stop();
  qx::SetInteraction(&ui);
  ASSERT_EQ(questions.size(), 1u) << (questions.empty() ? std::string() : questions.front());
  EXPECT_EQ(questions[0], "OK to overwrite " + path);
  EXPECT_TRUE(saved);
  EXPECT_EQ(form->FileName(), path);
  EXPECT_NE(Slurp(path).find("new text"), std::string::npos);
}

// A report opened cut (longer than the window may hold) is never written
// back over its file: Save says what would be lost and offers another name;
// Save As refuses the file itself; nothing after the cut is lost.
TEST_F(ReportWriterTest, ACutReportIsNeverSavedOverItsFile) {
  rtf::ScopedRichTextLimits limits({50, 1000});
  std::string rtf = "{\\rtf1 First paragraph\\par ";
  for (int i = 0; i < 500; ++i) rtf += "line " + std::to_string(i) + "\\par ";
  rtf += "Last paragraph}";
  const std::string path = Path("long.rtf");
  { std::ofstream(path, std::ios::binary) << rtf; }
  ui.AnswerFile(true, path);
  Click("OpenButton");
  ASSERT_EQ(Messages().size(), 1u);  // the cut is told
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_Home, Qt::ControlModifier);
  Type("X");
  ASSERT_EQ(form->StatusBar->Panel(1), "Modified");

  // Save: the question, No: nothing is written.
  ui.AnswerMessage(mrNo);
  Click("SaveButton");
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages().back(), path +
                                   " was opened cut: the window holds only its part before the cut, and saving it "
                                   "over the file would lose everything after the cut.\nSave the part shown under "
                                   "another name?");
  EXPECT_EQ(Slurp(path), rtf);
  EXPECT_EQ(form->StatusBar->Panel(1), "Modified");
  // Ctrl+S asks the same.
  ui.AnswerMessage(mrNo);
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Slurp(path), rtf);

  // Yes: Save As; the file itself is refused there too.
  ui.AnswerMessage(mrYes);
  ui.AnswerFile(true, path);
  Click("SaveButton");
  EXPECT_EQ(Messages().back(), path +
                                   " was opened cut: the window holds only its part before the cut, and saving it "
                                   "over the file would lose everything after the cut.");
  EXPECT_EQ(Slurp(path), rtf);
  EXPECT_EQ(form->FileName(), path);

  // Another name takes the part shown; from then on Save writes there.
  ui.AnswerMessage(mrYes);
  ui.AnswerFile(true, Path("part.rtf"));
  Click("SaveButton");
  EXPECT_EQ(form->FileName(), Path("part.rtf"));
  EXPECT_NE(Slurp(Path("part.rtf")).find("XFirst paragraph"), std::string::npos);
  EXPECT_EQ(Slurp(path), rtf);
  const std::size_t asked = Messages().size();
  Type("Y");
  Click("SaveButton");
  EXPECT_EQ(Messages().size(), asked);  // no question
  EXPECT_NE(Slurp(Path("part.rtf")).find("XYFirst paragraph"), std::string::npos);
  EXPECT_EQ(Slurp(path), rtf);

  // Closing with changes: Yes to saving reaches the same question.
  ui.AnswerFile(true, path);
  Click("OpenButton");  // not modified: no save prompt
  Type("Z");
  ui.AnswerMessage(mrYes);  // save changes?
  ui.AnswerMessage(mrNo);   // not under another name
  form->close();
  EXPECT_TRUE(form->isVisible()) << "the close waits for a decision";
  EXPECT_EQ(Slurp(path), rtf);
}

class ReportUpdater : public TReportWriterHost {
 public:
  void RunUpdater(const std::string& fileName) override { Names.push_back(fileName); }
  std::vector<std::string> Names;
};

class HelpCounter : public TReportWriterHost {
 public:
  void ShowHelp() override { ++Shown; }
  int Shown = 0;
};

TEST_F(ReportWriterTest, FunctionKeysShowHelpAndTheF2Box) {
  HelpCounter help;
  SetReportWriterHost(&help);
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_F1);
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_F4);
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_F2);
  SetReportWriterHost(nullptr);
  EXPECT_EQ(help.Shown, 2);
  EXPECT_EQ(Messages(), std::vector<std::string>{"F2 pushed."});
}

// F1, F4 and the Help menu's "Help", through the program's own host: the
// help window shows modally on the report writer's page, one tab for it
// however often it is asked; a help window already on the screen is
// taken down to come back modal.
TEST_F(ReportWriterTest, HelpShowsTheHelpWindowModallyOnTheReportWritersPage) {
  const std::string savedHelp = engine::HelpDirectory;
  engine::HelpDirectory = QX_BINARY_DIR "/app/";
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  QApplication::processEvents();
  ASSERT_EQ(shell::HelpPage, "reportwr.htm|DezoruReveza");
  ShowHelpWindow();  // open beside the report, not modal
  // The window's hidings: one between its showing beside the report and
  // its first showing as a modal window.
  struct HideCount : QObject {
    int hides = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) ++hides;
      return false;
    }
  } hideCount;
  Help1Form()->installEventFilter(&hideCount);
  struct Seen {
    int hidesBefore;
    std::string title;
    int tabs;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 3; ++i)
    ui.AnswerModal(mrCancel, [&](TForm& f) {
      auto* help = dynamic_cast<THelp1Form*>(&f);
      ASSERT_NE(help, nullptr);
      const THelpTabSheet* tab = help->CurrentTab();
      ASSERT_NE(tab, nullptr);
      ASSERT_NE(tab->Viewer, nullptr);
      seen.push_back({hideCount.hides, tab->Viewer->GetDocumentTitle(), help->HelpTabCount()});
    });
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_F1);
  QTest::keyClick(form->RichEdit1->viewport(), Qt::Key_F4);
  TMenuItem* helpMenu = form->MainMenu1->Items()->Find("&Help");
  ASSERT_NE(helpMenu, nullptr);
  QMenuBar* bar = form->MainMenu1->Bar();
  qx::testing::ClickAt(bar, bar->actionGeometry(helpMenu->Action()).center());
  auto* popup = dynamic_cast<TMenuWindow*>(helpMenu->SubMenu());
  ASSERT_TRUE(popup != nullptr && popup->isVisible());
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(helpMenu->Find("&Help")->Action()).center());
  QApplication::processEvents();
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kModal), (std::vector<std::string>(3, kHelpWindowCaption)));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_GE(seen[0].hidesBefore, 1) << "a shown window turns modal only after it went";
  for (const Seen& s : seen) {
    EXPECT_EQ(s.title, "The report writer");
    EXPECT_EQ(s.tabs, 1);
  }
  Help1Form()->removeEventFilter(&hideCount);
  delete Help1Form();
  engine::HelpDirectory = savedHelp;
}

// The tool bar is the flat kind: no grip at its start, and it may be hidden
// without it coming back by itself.
TEST_F(ReportWriterTest, TheToolBarIsFlatWithoutAGrip) {
  EXPECT_EQ(form->oxDockBar1->Style(), oxdWin97);
  EXPECT_TRUE(form->oxDockBar1->Options() & opAutoHide);
  ASSERT_EQ(form->oxDockBar1->Dock(), dkTop);
  // No grip: the first button starts at the bar's margin, and between the
  // bar's frame and the button there is only the bar's face.
  QApplication::processEvents();
  auto* first = form->oxDockBar1->findChild<QWidget*>("ToolButton1");
  ASSERT_NE(first, nullptr);
  EXPECT_LE(first->x(), 4);
  const QImage shot = form->oxDockBar1->grab().toImage();
  const QRgb face = ToQColor(clBtnFace).rgb();
  for (int y = 4; y < shot.height() - 4; ++y)
    for (int x = 2; x < first->x(); ++x) EXPECT_EQ(shot.pixel(x, y), face) << x << "," << y;
}

TEST_F(ReportWriterTest, OpenDocumentLoadsOrStartsUntitled) {
  shell::DocumentObjectX doc;
  doc.ShortName = "Notes";
  doc.Directory = dir.path().toStdString() + "/";
  engine::ModelDirectory = doc.Directory;
  // A report the model file names outside the application's folder is
  // neither read nor, later, written.
  QTemporaryDir away;
  { std::ofstream(away.filePath("secret.rtf").toStdString()) << "{\\rtf1 secret\\par}"; }
  doc.FileName = away.filePath("secret.rtf").toStdString();
  doc.Directory.clear();
  TRichEditForm outside(&doc);
  outside.OpenDocument();
  EXPECT_EQ(Messages().back(), "Cannot open the file " + doc.FileName + ": it lies outside the application's folder.");
  EXPECT_EQ(outside.FileName(), "Untitled");
  EXPECT_EQ(outside.RichEdit1->toPlainText(), "");
  doc.Directory = engine::ModelDirectory;
  doc.FileName = "missing.rtf";
  TRichEditForm window(&doc);
  window.OpenDocument();
  EXPECT_EQ(Messages().back(), Path("missing.rtf") + " not found.");
  EXPECT_EQ(window.FileName(), "Untitled");
  EXPECT_EQ(window.Caption(), "DezoruReveza");

  // With feature 24 the updater runs first, for the file's name.
  { std::ofstream(Path("here.rtf")) << "{\\rtf1 {\\b Hello} there\\par}"; }
  ReportUpdater updater;
  SetReportWriterHost(&updater);
  shell::Features[23] = true;
  doc.FileName = "here.rtf";
  window.OpenDocument();
  shell::Features[23] = false;
  SetReportWriterHost(nullptr);
  EXPECT_EQ(updater.Names, std::vector<std::string>{"here.rtf"});
  EXPECT_EQ(window.RichEdit1->toPlainText(), "Hello there");
  EXPECT_EQ(window.FileName(), Path("here.rtf"));

  // By default it is the program's single-file updater, shown modally
  // while the report is still unread.
  std::string asked;
  QString textMeanwhile = "unset";
  ui.AnswerModal(mrCancel, [&](TForm& f) {
    if (auto* u = dynamic_cast<TUpdate2Form*>(&f)) asked = u->FileName;
    textMeanwhile = window.RichEdit1->toPlainText();
  });
  window.RichEdit1->Clear();
  shell::Features[23] = true;
  window.OpenDocument();
  shell::Features[23] = false;
  EXPECT_EQ(asked, "here.rtf");
  EXPECT_EQ(textMeanwhile, "");
  EXPECT_EQ(window.RichEdit1->toPlainText(), "Hello there");
  engine::ModelDirectory.clear();
}

}  // namespace
}  // namespace qx::documents

namespace qx::documents {
namespace {

// The view bar asks the documents subsystem for a document's window.
class DocumentWindowsBarHost : public engine::ViewBarHost {
 public:
  QWidget* DocumentWindow(engine::BasicObject& document, int mode) override {
    return shell::DocumentWindowOf(document, mode);
  }
};

class ReportFromTheViewBar : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    engine::RegisterProjectWindows();
    RegisterWebDocumentClass();
    engine::SetViewBarHost(&barHost);
    engine::InstallViewBar();
    bar = engine::IconsForm();
    bar->RemoveIconButtons();
    bar->ResetBar();
  }
  void TearDown() override {
    bar->RemoveIconButtons();
    engine::SetProjectViewBarHost(nullptr);
    engine::SetViewBarHost(nullptr);
    FormsTest::TearDown();
    shell::SetDocumentClass(nullptr);
    shell::SetDocumentWindowLookup(nullptr);
  }
  // The view bar's button of the sample's report, shown as the user sees it.
  engine::TIconButton* ReportButton() {
    engine::TIconButton* report = nullptr;
    for (engine::TIconButton* b : bar->Buttons())
      if (b->Hint() == "DezoruReveza") report = b;
    bar->Show();
    return report;
  }
  DocumentWindowsBarHost barHost;
  engine::TIconsForm* bar = nullptr;
};

TEST_F(ReportFromTheViewBar, TheReportButtonOpensTheReportWriter) {
  LoadSample();
  engine::CurrentProject->Setup();
  engine::TIconButton* report = ReportButton();
  ASSERT_NE(report, nullptr);
  QTest::mouseClick(report, Qt::LeftButton);
  auto* doc = engine::FindObject("DezoruReveza", engine::ObjectType::Document);
  ASSERT_NE(doc, nullptr);
  QWidget* window = shell::DocumentWindowOf(*doc, shell::DocumentMode::Report);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  auto* writer = dynamic_cast<TRichEditForm*>(window->findChild<QWidget*>("RichEditForm") != nullptr
                                                  ? window->findChild<QWidget*>("RichEditForm")
                                                  : window);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->Caption(), "DezoruReveza");
  EXPECT_EQ(writer->Document(), doc);
  // A second click shows the same window.
  QTest::mouseClick(report, Qt::LeftButton);
  EXPECT_EQ(shell::DocumentWindowOf(*doc, shell::DocumentMode::Report), window);
}

// The report a model's document names, opened with its view-bar button: one
// longer than the window may hold opens cut at its beginning, and the user is
// told once (this is where a report of millions of paragraphs took the
// program past a gigabyte before its window showed).
TEST_F(ReportFromTheViewBar, ALongReportTheModelNamesOpensCutAndSaysSo) {
  LoadSample();
  engine::CurrentProject->Setup();
  auto* doc = dynamic_cast<shell::DocumentObjectX*>(engine::FindObject("DezoruReveza", engine::ObjectType::Document));
  ASSERT_NE(doc, nullptr);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::string rtf = "{\\rtf1 First paragraph\\par ";
  for (int i = 0; i < 5000; ++i) rtf += "\\par ";
  { std::ofstream(folder.filePath("long.rtf").toStdString(), std::ios::binary) << rtf << "Last paragraph}"; }
  engine::ModelDirectory = folder.path().toStdString() + "/";
  doc->Directory = engine::ModelDirectory;
  doc->FileName = "long.rtf";
  rtf::ScopedRichTextLimits limits({100, 1000});
  engine::TIconButton* report = ReportButton();
  ASSERT_NE(report, nullptr);
  QTest::mouseClick(report, Qt::LeftButton);
  QWidget* window = shell::DocumentWindowOf(*doc, shell::DocumentMode::Report);
  ASSERT_NE(window, nullptr);
  auto* writer = dynamic_cast<TRichEditForm*>(
      window->findChild<QWidget*>("RichEditForm") != nullptr ? window->findChild<QWidget*>("RichEditForm") : window);
  ASSERT_NE(writer, nullptr);
  const std::string path = engine::ModelDirectory + "long.rtf";
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{path + ": " + rtf::RichTextCutMessage()});
  EXPECT_EQ(writer->FileName(), path);
  EXPECT_EQ(writer->RichEdit1->document()->blockCount(), 100);
  EXPECT_TRUE(writer->RichEdit1->toPlainText().startsWith("First paragraph"));
  EXPECT_FALSE(writer->RichEdit1->toPlainText().contains("Last paragraph"));
  // One letter typed and saved: the file keeps everything after the cut.
  const std::string before = Slurp(path);
  writer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(writer->window()));
  writer->RichEdit1->setFocus();
  QTest::keyClicks(writer->RichEdit1->viewport(), "A");
  ui.AnswerMessage(mrNo);
  QTest::keyClick(writer->RichEdit1->viewport(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage).size(), 2u);
  EXPECT_EQ(Slurp(path), before);
  EXPECT_NE(before.find("Last paragraph"), std::string::npos);
  writer->RichEdit1->SetModified(false);
  engine::ModelDirectory.clear();
}

// Saving a report on a failing disk: the report it was to replace stays
// byte for byte, and the error box names the file and the reason.
class ReportWriterOnAFailingDisk : public ReportWriterTest,
                                   public ::testing::WithParamInterface<qx::testing::DiskCondition> {};

TEST_P(ReportWriterOnAFailingDisk, SaveAsKeepsTheOldReportAndSaysWhichAndWhy) {
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const qx::testing::WriterCase save{"the report writer's Save As",
                                     [this](const std::string& path, const std::string& payload) {
                                       form->RichEdit1->SetPlainText(payload);
                                       const std::size_t before = Messages().size();
                                       ui.AnswerFile(true, path);
                                       ui.AnswerMessage(mrYes);  // OK to overwrite
                                       form->FileSaveAs();
                                       const auto messages = Messages();
                                       std::string shown;
                                       for (std::size_t i = before; i < messages.size(); ++i)
                                         if (messages[i].rfind("OK to overwrite", 0) != 0) shown = messages[i];
                                       return shown;
                                     },
                                     "report.rtf"};
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), {save});
}

INSTANTIATE_TEST_SUITE_P(Disk, ReportWriterOnAFailingDisk, ::testing::ValuesIn(qx::testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

}  // namespace
}  // namespace qx::documents
