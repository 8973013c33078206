// The chalkboard window driven through real mouse events on its board,
// tool buttons and colour columns: shapes in the buttons' colours, paint,
// notes, fills, Dry Paint, the clipboard, "File Name" and saving as PNG.
#include "documents/chalkboard.h"

#include <QRadioButton>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "documents/file_finder.h"
#include "engine/directories.h"
#include "imaging/picture_file.h"
#include "imaging/png_graphic.h"
#include "imaging/qt/picture_drawing.h"
#include "imaging/tiff_graphic.h"
#include "platform/ui/menus.h"
#include "shell/startup/startup.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"
#include "tests/common/failing_disk.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"

namespace qx::documents {
namespace {

using qx::testing::ClickAt;
using qx::testing::ClickRow;
using qx::testing::ClickOn;

constexpr int kRed = 9;    // the colour columns' cells
constexpr int kBlue = 12;
constexpr int kCell = 14;  // a cell's height

void ClickRadio(TRadioGroup* group, int index) { qx::testing::ClickRadio(group->Button(index)); }

class ChalkboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board = std::make_unique<TDrawForm>();
    board->SetBounds(0, 0, 700, 500);
    board->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board->windowHandle()));
    engine::ModelDirectory = dir.path().string() + "/";
  }
  void TearDown() override { engine::ModelDirectory.clear(); }

  QPoint OnTop(QPoint p) { return board->PaintBox1->mapTo(board->window(), p); }
  QWindow* Window() { return board->window()->windowHandle(); }
  // A drag on the board from A to B (board pixels) with the button.
  void Drag(QPoint a, QPoint b, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(Window(), button, {}, OnTop(a));
    QTest::mouseMove(Window(), OnTop((a + b) / 2));
    QTest::mouseMove(Window(), OnTop(b));
    QTest::mouseRelease(Window(), button, {}, OnTop(b));
  }
  void PickColor(QWidget* column, int cell, Qt::MouseButton button) {
    ClickAt(column, QPoint(12, cell * kCell + kCell / 2), button);
  }
  void Tool(int tool) { ClickOn(board->ToolButton(tool)); }
  static QPoint Centre(const skin::TNCButton* b) { return {b->Left + b->Width / 2, b->Top + b->Height / 2}; }
  // A click on a caption button where the caption bar draws it.
  void ClickCaption(const std::string& caption) {
    const skin::TNCButton* b = board->CaptionButton(caption);
    ASSERT_NE(b, nullptr) << caption;
    ClickAt(board.get(), Centre(b));
    QApplication::processEvents();
  }
  QImage Screen() { return board->PaintBox1->grab().toImage(); }
  // The board as the user sees it: picture, shapes and overlay.
  QImage Board() {
    QWidget* area = board->PaintBox1->parentWidget();
    return area->grab(board->PaintBox1->geometry()).toImage();
  }

  qx::testing::ScratchDir dir;
  ScriptedInteraction script;
  ScopedInteraction scoped{&script};
  std::unique_ptr<TDrawForm> board;
};

TEST_F(ChalkboardTest, ALineInEachButtonsColour) {
  PickColor(board->ColorGrid1, kRed, Qt::LeftButton);
  PickColor(board->ColorGrid1, kBlue, Qt::RightButton);
  Tool(DrawTool::Line);
  Drag({20, 20}, {120, 20}, Qt::LeftButton);
  Drag({20, 60}, {120, 60}, Qt::RightButton);
  ASSERT_EQ(board->Model().Count(), 2);
  const QImage shot = Screen();
  EXPECT_EQ(shot.pixelColor(70, 20), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(70, 60), QColor(0, 0, 255));
  EXPECT_NE(board->Shown().pixelColor(70, 20), QColor(255, 0, 0)) << "pending shapes stay off the picture";
}

TEST_F(ChalkboardTest, TheSavedPictureHasTheShapeButNoRubberBand) {
  Tool(DrawTool::CornerRect);
  Drag({20, 20}, {100, 80});
  // A second rectangle under way: its rubber band shows on the overlay.
  QTest::mousePress(Window(), Qt::LeftButton, {}, OnTop({150, 30}));
  QTest::mouseMove(Window(), OnTop({200, 60}));
  QTest::mouseMove(Window(), OnTop({250, 90}));
  ASSERT_TRUE(board->Model().RubberShown());
  EXPECT_EQ(Board().pixelColor(200, 30), QColor(255, 0, 0)) << "the rubber band is drawn";
  // (No control is reachable while the board holds the mouse; the save
  // stands for one made by a key.)
  const std::string file = (dir.path() / "board.png").string();
  script.AnswerFile(true, file);
  board->SaveToFileClick();
  QTest::mouseRelease(Window(), Qt::LeftButton, {}, OnTop({250, 90}));

  imaging::TPngGraphic png;
  png.LoadFromFile(file);
  ASSERT_EQ(png.GetWidth(), 300);
  ASSERT_EQ(png.GetHeight(), 200);
  const QImage saved = imaging::ToQImage(png).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(saved.pixelColor(60, 20), QColor(0, 0, 0)) << "the dried rectangle";
  EXPECT_NE(saved.pixelColor(200, 30), QColor(255, 0, 0)) << "no rubber band";
  EXPECT_EQ(saved.pixelColor(200, 30), ToImage(board->Model().Back1).pixelColor(200, 30));
  EXPECT_TRUE(script.Texts(ScriptedInteraction::kMessage).empty());
}

// A picture saved to a file and read back as the board's picture is the
// same picture, its mid-tones too: saving and reading again changes nothing.
TEST_F(ChalkboardTest, APictureSavedAndReadBackIsTheSamePicture) {
  QImage tones(60, 40, QImage::Format_RGB32);
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 40; ++y) tones.setPixelColor(x, y, QColor(x * 4, 128, 200 - y * 3));
  QApplication::clipboard()->setImage(tones);
  ClickOn(board->InputOutputButton("Paste From Clipbaord"));
  ASSERT_EQ(board->Shown().convertToFormat(QImage::Format_RGB32), tones);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const std::string file = (dir.path() / "tones.png").string();
    script.AnswerFile(true, file);
    board->SaveToFileClick();
    board->DrawingDirectory = dir.path().string() + "/";
    board->DrawingFileName = "tones.png";
    board->PasteFromClipboard();
    EXPECT_EQ(board->Shown().convertToFormat(QImage::Format_RGB32), tones);
  }
}

TEST_F(ChalkboardTest, TheWrongExtensionIsWarnedOfAndTheFileSavedAllTheSame) {
  const std::string file = (dir.path() / "board.bmp").string();
  script.AnswerFile(true, file);
  ClickOn(board->InputOutputButton("Save current file"));
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kPngExtensionWarning});
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(qx::testing::Slurp(file).substr(1, 3), "PNG");
  // The save dialog asked for a PNG file in the model directory.
  const auto& asked = script.asked();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front().kind, ScriptedInteraction::kFile);
}

TEST_F(ChalkboardTest, AFailedSaveSaysSoAndLeavesTheOldFile) {
  const std::filesystem::path file = dir.path() / "board.png";
  qx::testing::Spit(file, "old picture");
  script.AnswerFile(true, file.string());
  // The write stops short at the process's file-size limit.
  {
    qx::testing::ScopedFileSizeLimit limit(64);
    ClickOn(board->InputOutputButton("Save current file"));
  }
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage).size(), 1u) << "an error box";
  EXPECT_EQ(qx::testing::Slurp(file), "old picture");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ChalkboardTest, ClosingWithWetPaintAsksToDry) {
  ClickOn(board->WidthButtons[2]);  // pen width 3
  Drag({30, 100}, {90, 100});
  EXPECT_TRUE(board->Model().WetPaint());
  // A wide stroke is in the base picture too: a redraw keeps it whole,
  // not only its centre pixels.
  const QImage painted = board->Shown();
  ASSERT_EQ(painted.pixelColor(59, 99), QColor(0, 0, 0)) << "beside the centre of the dot at (60, 100)";
  ClickOn(board->InputOutputButton("Undo Paint Since Last Dry"));
  EXPECT_EQ(board->Shown(), painted);

  script.AnswerMessage(mrYes);
  board->close();
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kDryPaintQuestion});
  EXPECT_FALSE(board->Model().WetPaint()) << "Yes dried the paint";
  EXPECT_FALSE(board->Model().Back1.Empty());
  EXPECT_FALSE(board->isVisible());

  // Nothing wet, nothing pending: no question.
  script.Clear();
  board->Show();
  board->close();
  EXPECT_TRUE(script.Texts(ScriptedInteraction::kMessage).empty());
}

// As the program ends a board whose paint is not in a file asks: wet paint,
// and paint dried since the picture came. Cancel keeps the program running
// with the paint; Yes saves the picture to a file (a file dialog cancelled
// keeps the program running too); a picture loaded or saved holds nothing.
TEST_F(ChalkboardTest, AsTheProgramEndsPaintNotInAFileIsAskedAbout) {
  EXPECT_FALSE(board->HoldsUnsavedWork()) << "the help picture only";
  EXPECT_FALSE(board->AsksWhenClosed()) << "its close asks only to dry";
  Drag({30, 100}, {90, 100});
  ASSERT_TRUE(board->HoldsUnsavedWork());

  script.AnswerMessage(mrCancel);
  EXPECT_FALSE(board->AskToSaveWork());
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, kDryPaintQuestion);
  EXPECT_EQ(script.asked()[0].buttons, static_cast<TMsgDlgButtons>(mbYes | mbNo | mbCancel));
  EXPECT_TRUE(board->Model().WetPaint()) << "the paint stays as it was";
  script.AnswerMessage(mrNo);
  EXPECT_TRUE(board->AskToSaveWork());
  EXPECT_TRUE(board->Model().WetPaint());

  // Dried, the paint is in the picture but in no file yet.
  ClickOn(board->InputOutputButton("Dry Paint"));
  ASSERT_FALSE(board->Model().WetPaint());
  EXPECT_TRUE(board->HoldsUnsavedWork());
  script.AnswerMessage(mrYes);
  script.AnswerFile(false);
  EXPECT_FALSE(board->AskToSaveWork()) << "no file chosen: the program keeps running";
  const std::string file = (dir.path() / "board.png").string();
  script.AnswerMessage(mrYes);
  script.AnswerFile(true, file);
  EXPECT_TRUE(board->AskToSaveWork());
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(board->HoldsUnsavedWork());

  // A new picture from a file holds no work of the user's.
  Drag({30, 120}, {90, 120});
  ASSERT_TRUE(board->HoldsUnsavedWork());
  ClickOn(board->InputOutputButton("Dry Paint"));
  board->LoadFile1(file);
  EXPECT_FALSE(board->HoldsUnsavedWork());
}

TEST_F(ChalkboardTest, AFloodFillStopsWhereTheSeedColourEndsOnAHugePicture) {
  QImage big(2000, 2000, QImage::Format_RGB32);
  big.fill(Qt::white);
  {
    QPainter p(&big);
    p.setPen(Qt::black);
    p.drawRect(100, 100, 1800, 1800);
  }
  QGuiApplication::clipboard()->setImage(big);
  ClickOn(board->InputOutputButton("Paste From Clipbaord"));
  ASSERT_EQ(board->Shown().size(), QSize(2000, 2000));
  PickColor(board->ColorGrid1, kRed, Qt::LeftButton);
  Tool(DrawTool::Fill);
  ClickAt(board->PaintBox1, {10, 10});
  ASSERT_EQ(board->Model().Count(), 1);
  ClickOn(board->InputOutputButton("Dry Paint"));
  const QImage& dried = board->Shown();
  EXPECT_EQ(dried.pixelColor(10, 10), QColor(255, 0, 0));
  EXPECT_EQ(dried.pixelColor(1999, 1999), QColor(255, 0, 0));
  EXPECT_EQ(dried.pixelColor(100, 500), QColor(0, 0, 0)) << "the outline stays";
  EXPECT_EQ(dried.pixelColor(1000, 1000), QColor(255, 255, 255)) << "the inside is another area";
}

TEST_F(ChalkboardTest, CopyToClipboardOffersToDryThePendingShapesFirst) {
  Tool(DrawTool::Line);
  Drag({10, 150}, {200, 150});
  script.AnswerMessage(mrYes);
  ClickOn(board->InputOutputButton("Copy to Clipboard"));
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kDryPaintQuestion});
  const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(copied.size(), QSize(300, 200));
  EXPECT_EQ(copied.pixelColor(100, 150), QColor(0, 0, 0)) << "the dried line";
  EXPECT_EQ(board->Model().Count(), 0);
}

TEST_F(ChalkboardTest, AnEmptyClipboardKeepsThePicture) {
  QGuiApplication::clipboard()->clear();
  const QImage before = board->Shown();
  ClickOn(board->InputOutputButton("Paste From Clipbaord"));
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kNoGraphicsMessage});
  EXPECT_EQ(board->Shown(), before);
}

// The board's own picture file goes through the picture library: an 8-bit
// RGB TIFF (which no reader of the toolkit here takes) shows through File >
// "Paste from Clipboard"; a damaged one says the library's message and the
// picture stays.
TEST_F(ChalkboardTest, TheFileMenuReadsATiffThroughThePictureLibrary) {
  imaging::TTiffGraphic tiff;
  tiff.NewImage(40, 30, imaging::ifTrueColor, nullptr, 0, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      tiff.SetPixel(x, y, x < 20 ? imaging::MakeColor(200, 30, 30) : imaging::MakeColor(30, 30, 200));
  const std::string file = (dir.path() / "c8.tif").string();
  tiff.SaveToFile(file);
  qx::testing::Spit(dir.path() / "cut.tif", qx::testing::Slurp(dir.path() / "c8.tif").substr(0, 60));
  std::string libraryMessage;
  try {
    imaging::LoadPictureFile((dir.path() / "cut.tif").string());
  } catch (const std::exception& e) {
    libraryMessage = e.what();
  }
  ASSERT_FALSE(libraryMessage.empty());

  TMenuItem* paste = board->MainMenu1->Items()->Find("File")->Find("Paste from Clipboard");
  ASSERT_NE(paste, nullptr);
  board->DrawingDirectory = dir.path().string() + "/";
  board->DrawingFileName = "c8.tif";
  paste->Click();
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{});
  ASSERT_EQ(board->Shown().size(), QSize(40, 30));
  EXPECT_EQ(board->Shown().pixelColor(5, 5), QColor(200, 30, 30));
  EXPECT_EQ(board->Shown().pixelColor(35, 25), QColor(30, 30, 200));
  const QImage before = board->Shown();
  board->DrawingFileName = "cut.tif";
  paste->Click();
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{libraryMessage});
  EXPECT_EQ(board->Shown(), before);
}

TEST_F(ChalkboardTest, NotesArePlacedEditedMovedAndDeletedWithTheMouse) {
  Tool(DrawTool::BoxedText);
  EXPECT_TRUE(board->ColorGrid2->isVisible()) << "note tools show the text colours";
  EXPECT_FALSE(board->ColorGrid1->isVisible());
  ClickOn(board->FontButtons[2]);  // "12": 13-point bold
  script.AnswerInput(true, "Hello");
  ClickAt(board->PaintBox1, {150, 100});
  ASSERT_EQ(board->Model().Count(), 1);
  const DrawingNotes& note = board->Model().Shape(1);
  EXPECT_EQ(note.Text, "Hello");
  EXPECT_EQ(note.Size, 13);
  EXPECT_EQ((note.BoxLeft + note.BoxRight) / 2, 150) << "a click centres the note";
  EXPECT_EQ(Screen().pixelColor(note.BoxLeft, 100), QColor(0, 0, 0)) << "its frame";

  // A cancelled note is gone again.
  script.AnswerInput(false);
  ClickAt(board->PaintBox1, {50, 50});
  EXPECT_EQ(board->Model().Count(), 1);

  Tool(DrawTool::EditText);
  script.AnswerInput(true, "Changed");
  ClickAt(board->PaintBox1, {150, 100});
  EXPECT_EQ(board->Model().Shape(1).Text, "Changed");

  Tool(DrawTool::MoveElement);
  Drag({150, 100}, {170, 130});
  EXPECT_EQ((board->Model().Shape(1).BoxLeft + board->Model().Shape(1).BoxRight) / 2, 170);

  Tool(DrawTool::DeleteElement);
  ClickAt(board->PaintBox1, {170, 130});
  EXPECT_EQ(board->Model().Count(), 0);
}

TEST_F(ChalkboardTest, FileNameLoadsTheBasePictureAndDropsThePendingShapes) {
  // Full levels: the picture library's PNG reader corrects the gamma of a
  // file that states none, which leaves them as they are.
  QImage green(40, 30, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  const std::string file = (dir.path() / "Green.png").string();
  ASSERT_TRUE(green.save(QString::fromStdString(file)));
  qx::testing::Spit(dir.path() / "notes.txt", "not a picture");
  shell::DeveloperMachine = true;
  TDrawForm dev;
  shell::DeveloperMachine = false;
  dev.Show();
  dev.Model().Append(DrawingNotes{});
  ASSERT_TRUE(dev.TestMenu->Visible());
  dev.TestMenu->Find("File Name")->Click();
  TOpen1Form* finder = Open1Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(finder));
  ClickRadio(finder->RadioGroup1, 0);  // "Model Directory"
  ASSERT_EQ(finder->FileListBox1->Items(), std::vector<std::string>{"Green.png"}) << "the picture filter";
  ClickRow(finder->FileListBox1, 0);
  EXPECT_EQ(dev.Model().Count(), 0);
  EXPECT_EQ(dev.DrawingFileName, "Green.png");
  dev.RedrawBoard();
  EXPECT_EQ(dev.Shown().size(), QSize(40, 30)) << "a redraw keeps the loaded picture";
  EXPECT_EQ(dev.Shown().pixelColor(5, 5), QColor(0, 255, 0));
  FreeOpen1Form();
}

// The File menu's "Load from File" and the tool bar's "Open an existing
// file", each clicked, choose a picture as "File Name" does: the file
// finder with the picture filter, and the file clicked there becomes the
// picture; a damaged one gets the picture library's message and the
// picture stays.
TEST_F(ChalkboardTest, LoadFromFileAndTheOpenButtonLoadThePictureChosen) {
  QImage green(40, 30, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  ASSERT_TRUE(green.save(QString::fromStdString((dir.path() / "green.png").string())));
  qx::testing::Spit(dir.path() / "broken.png", qx::testing::Slurp(dir.path() / "green.png").substr(0, 40));
  std::string libraryMessage;
  try {
    imaging::LoadPictureFile((dir.path() / "broken.png").string());
  } catch (const std::exception& e) {
    libraryMessage = e.what();
  }
  ASSERT_FALSE(libraryMessage.empty());
  struct Road {
    const char* what;
    std::function<void()> open;
  };
  const Road roads[] = {
      {"File > Load from File",
       [&] {
         TMenuItem* file = board->MainMenu1->Items()->Find("File");
         QMenuBar* bar = board->MainMenu1->Bar();
         ClickAt(bar, bar->actionGeometry(file->Action()).center());
         auto* popup = dynamic_cast<TMenuWindow*>(file->SubMenu());
         ASSERT_TRUE(popup != nullptr && popup->isVisible());
         QTest::mouseClick(popup, Qt::LeftButton, {},
                           popup->actionGeometry(file->Find("Load from File")->Action()).center());
       }},
      {"the tool bar's \"Open an existing file\"", [&] { ClickOn(board->InputOutputButton("Open an existing file")); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    board->RedrawBoard();
    ASSERT_NE(board->Shown().size(), QSize(40, 30));
    script.Clear();
    road.open();
    TOpen1Form* finder = Open1Form();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(finder)) << "no file finder";
    ClickRadio(finder->RadioGroup1, 0);  // "Model Directory"
    const std::vector<std::string> files = finder->FileListBox1->Items();
    ASSERT_EQ(files, (std::vector<std::string>{"broken.png", "green.png"}));
    ClickRow(finder->FileListBox1, 1);
    EXPECT_EQ(board->DrawingFileName, "green.png");
    ASSERT_EQ(board->Shown().size(), QSize(40, 30));
    EXPECT_EQ(board->Shown().pixelColor(5, 5), QColor(0, 255, 0));
    ClickRow(finder->FileListBox1, 0);
    EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{libraryMessage});
    EXPECT_EQ(board->Shown().pixelColor(5, 5), QColor(0, 255, 0)) << "the picture stays";
    FreeOpen1Form();
    // The help picture again for the next road.
    board = std::make_unique<TDrawForm>();
    board->SetBounds(0, 0, 700, 500);
    board->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board->windowHandle()));
  }
}

// The board shown modally (a guide's picture), painted and closed by
// Ctrl+Q: "No" to its question leaves it out of the questions as the
// program ends, off the screen; "Yes" dried the paint into a picture that
// is in no file: the program's end shows it again and asks.
TEST_F(ChalkboardTest, ABoardClosedWithNoIsNeitherAskedNorShownAsTheProgramEnds) {
  struct Case {
    int answer;
    bool askedAtTheEnd;
  };
  for (const Case c : {Case{mrNo, false}, Case{mrYes, true}}) {
    SCOPED_TRACE(c.answer == mrNo ? "No at its close" : "Yes at its close");
    Drag({30, 100}, {90, 100});
    ASSERT_TRUE(board->HoldsUnsavedWork());
    script.Clear();
    script.AnswerMessage(c.answer);
    QTimer::singleShot(0, board.get(), [this] { QTest::keyClick(Window(), Qt::Key_Q, Qt::ControlModifier); });
    QTimer::singleShot(3000, board.get(), [this] { board->SetModalResult(mrAbort); });  // a safety net
    EXPECT_EQ(board->ExecModal(), mrOk);
    ASSERT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kDryPaintQuestion});
    ASSERT_FALSE(board->isVisible());
    script.Clear();
    script.AnswerMessage(mrNo);
    EXPECT_TRUE(AskToSaveWorkBeforeProgramEnds());
    EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage),
              c.askedAtTheEnd ? std::vector<std::string>{kDryPaintQuestion} : std::vector<std::string>{});
    EXPECT_EQ(board->isVisible(), c.askedAtTheEnd);
    board->Show();
  }
}

TEST_F(ChalkboardTest, TheHistoryGoesBackThreeDries) {
  const QImage first = board->Shown();
  Tool(DrawTool::Line);
  for (int i = 0; i < 3; ++i) {
    Drag({10, 10 + 20 * i}, {200, 10 + 20 * i});
    ClickOn(board->InputOutputButton("Dry Paint"));
  }
  board->PopupMenu1->Items()->Find("Back 4")->Click();
  EXPECT_EQ(board->Shown(), first) << "the picture from before the first dry";
  TDrawForm fresh;
  fresh.PopupMenu1->Items()->Find("Back 1")->Click();
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kNoImageMessage});
}

TEST_F(ChalkboardTest, TheStepListShowsOneAlignedRowPerShape) {
  Tool(DrawTool::CornerRect);
  Drag({10, 10}, {40, 50});
  TDrawListForm list(*board);
  list.FillList();
  ASSERT_EQ(list.List->topLevelItemCount(), 1);
  QTreeWidgetItem* row = list.List->topLevelItem(0);
  QStringList headers;
  for (int c = 0; c < list.List->columnCount(); ++c) headers << list.List->headerItem()->text(c);
  EXPECT_EQ(row->text(headers.indexOf("Type")), "Rect2");
  EXPECT_EQ(row->text(headers.indexOf("x1")), "10");
  EXPECT_EQ(row->text(headers.indexOf("y2")), "50");
}

TEST_F(ChalkboardTest, CtrlQClosesTheBoardShownModally) {
  // Outside a modal showing the key does nothing.
  QTest::keyClick(Window(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(board->isVisible());
  QTimer::singleShot(0, board.get(), [this] { QTest::keyClick(Window(), Qt::Key_Q, Qt::ControlModifier); });
  QTimer::singleShot(3000, board.get(), [this] { board->SetModalResult(mrAbort); });  // a safety net
  EXPECT_EQ(board->ExecModal(), mrOk);
}

// Ctrl+Q ends the modal showing as any close does: with paint not yet dry
// the board asks first, and Yes dries it.
TEST_F(ChalkboardTest, CtrlQOnTheModalBoardAsksToDryTheWetPaint) {
  ClickOn(board->WidthButtons[2]);
  Drag({30, 100}, {90, 100});
  ASSERT_TRUE(board->Model().WetPaint());
  script.AnswerMessage(mrYes);
  QTimer::singleShot(0, board.get(), [this] { QTest::keyClick(Window(), Qt::Key_Q, Qt::ControlModifier); });
  QTimer::singleShot(3000, board.get(), [this] { board->SetModalResult(mrAbort); });  // a safety net
  EXPECT_EQ(board->ExecModal(), mrOk);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kDryPaintQuestion});
  EXPECT_FALSE(board->Model().WetPaint()) << "Yes dried the paint";
}

// The caption's buttons, clicked where they are drawn in the caption bar:
// "W", "T" and "+" show and hide the bottom bar and the two dock bars, "A"
// asks for the view bar.
TEST_F(ChalkboardTest, TheCaptionButtonsShowAndHideTheBars) {
  ASSERT_NE(board->oxForm1, nullptr);
  EXPECT_EQ(board->oxForm1->Caption(), "VerazUroru");
  struct Case {
    const char* button;
    const char* hint;
    QWidget* bar;
    bool before;
  } cases[] = {{"W", "Import / Export -- Words", board->ToolBar1, false},
               {"T", "Painting Tools", board->DrawingTools, true},
               {"+", "Standard Tools", board->InputOutput, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_NE(board->CaptionButton(c.button), nullptr);
    EXPECT_EQ(board->CaptionButton(c.button)->Hint, c.hint);
    ASSERT_EQ(c.bar->isVisible(), c.before);
    ClickCaption(c.button);
    EXPECT_EQ(c.bar->isVisible(), !c.before);
    ClickCaption(c.button);
    EXPECT_EQ(c.bar->isVisible(), c.before);
  }
  // Hiding the top bar gives its room to the board.
  const int top = board->ScrollBox1->y();
  ClickCaption("+");
  EXPECT_LT(board->ScrollBox1->y(), top);
  ClickCaption("+");
  EXPECT_EQ(board->ScrollBox1->y(), top);

  struct Host : TChalkboardHost {
    int viewBar = 0;
    void ShowViewBar() override { ++viewBar; }
  } host;
  SetChalkboardHost(&host);
  ClickCaption("A");
  SetChalkboardHost(nullptr);
  EXPECT_EQ(host.viewBar, 1);
}

// Every drawing tool and every "Input / Output" command shows a picture of
// its own (no letters) under its hint, as the board draws it; the tools
// stay one group: the one clicked is the one held down.
TEST_F(ChalkboardTest, EachToolAndCommandShowsAPictureOfItsOwn) {
  const char* tools[] = {"Paint",
                         "Erase",
                         "Fill Area with Color",
                         "Draw Line",
                         "Draw Centered Rectangle",
                         "Draw Ellipse",
                         "Draw Circle",
                         "Draw Rectangle Using Corners",
                         "Text",
                         "Highlighted Text",
                         "Boxed Text",
                         "Boxed Text with Connecting Line",
                         "Edit Text",
                         "Move Drawing Element",
                         "Delete Drawing Element"};
  const char* commands[] = {"Paste From Clipbaord",     "Copy to Clipboard", "Cut to Clipboard",   "Create a new file",
                            "Open an existing file",    "Save current file", "Print current file", "Dry Paint",
                            "Undo Paint Since Last Dry"};
  std::vector<QAbstractButton*> buttons;
  for (const auto& b : board->DrawingTools->findChildren<QAbstractButton*>())
    if (!board->DrawingTools->IsSystemButton(b)) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), std::size(tools));
  for (const char* hint : commands) buttons.push_back(board->InputOutputButton(hint));
  std::vector<std::string> hints;
  std::vector<QImage> faces;
  for (QAbstractButton* b : buttons) {
    ASSERT_NE(b, nullptr);
    SCOPED_TRACE(b->toolTip().toStdString());
    hints.push_back(b->toolTip().toStdString());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->text().isEmpty()) << "a picture, not a letter";
    // The picture as the bar draws it: its middle 16 by 16 pixels, with ink
    // of more than one colour besides the button's face.
    const QImage shot = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage face = shot.copy(QRect(QPoint(0, 0), QSize(16, 16)).translated(shot.rect().center() - QPoint(7, 7)));
    const QRgb ground = shot.pixel(1, shot.height() - 2);
    std::size_t inked = 0;
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width(); ++x) inked += face.pixel(x, y) != ground;
    EXPECT_GE(inked, 12u) << "the picture fills part of the button";
    faces.push_back(face);
  }
  std::vector<std::string> expected(std::begin(tools), std::end(tools));
  expected.insert(expected.end(), std::begin(commands), std::end(commands));
  std::vector<std::string> sortedHints = hints, sortedExpected = expected;
  std::sort(sortedHints.begin(), sortedHints.end());
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sortedHints, sortedExpected);
  for (std::size_t i = 0; i < faces.size(); ++i)
    for (std::size_t j = i + 1; j < faces.size(); ++j)
      EXPECT_NE(faces[i], faces[j]) << hints[i] << " and " << hints[j] << " look alike";

  // One tool held down at a time, the one clicked.
  for (int tool : {DrawTool::Circle, DrawTool::Text, DrawTool::Paint}) {
    Tool(tool);
    for (QAbstractButton* b : board->DrawingTools->findChildren<QAbstractButton*>()) {
      if (!board->DrawingTools->IsSystemButton(b)) {
        EXPECT_EQ(b->isChecked(), b == board->ToolButton(tool));
      }
    }
  }
}

// The roll-up button folds the board to its caption bar and back.
TEST_F(ChalkboardTest, TheRollUpButtonFoldsTheBoardToItsCaption) {
  skin::ToxForm& ox = *board->oxForm1;
  ASSERT_TRUE(ox.RollUpButton()->ShowInCaption);
  const int height = board->Height();
  ClickAt(board.get(), Centre(ox.RollUpButton()));
  EXPECT_TRUE(ox.RollUp());
  EXPECT_EQ(board->Height(), 2 * ox.FrameHeight() + ox.CaptionHeight());
  EXPECT_LT(board->Height(), 60);
  ClickAt(board.get(), Centre(ox.RollUpButton()));
  EXPECT_FALSE(ox.RollUp());
  EXPECT_EQ(board->Height(), height);
  EXPECT_TRUE(board->ScrollBox1->isVisible());
  EXPECT_GT(board->ScrollBox1->height(), 300);
}

// "Input / Output" dragged off its edge floats in a window of its own; a
// double click docks it at the top again. "Drawing Tools" floats by a double
// click to the right of where "Input / Output" floats and goes back left.
TEST_F(ChalkboardTest, TheDockBarsFloatAndDockAgain) {
  ToxDockBar* io = board->InputOutput;
  ToxDockBar* tools = board->DrawingTools;
  EXPECT_EQ(io->Caption(), "Input / Output");
  EXPECT_EQ(tools->Caption(), "Drawing Tools");
  ASSERT_EQ(io->Dock(), dkTop);
  ASSERT_EQ(tools->Dock(), dkLeft);
  EXPECT_EQ(io->height(), 30);
  EXPECT_EQ(tools->width(), 30);
  EXPECT_EQ(tools->geometry().left(), 0);
  EXPECT_EQ(board->ScrollBox1->x(), 30);
  EXPECT_EQ(board->ScrollBox1->y(), 30);

  // Pressed on an empty spot at the bar's end and dragged to the middle of
  // the board.
  const QPoint press(io->width() - 3, io->height() / 2);
  const QPoint drop = board->Client()->mapToGlobal(QPoint(300, 200));
  QTest::mousePress(io, Qt::LeftButton, {}, press);
  QTest::mouseMove(io, io->mapFromGlobal(drop));
  QTest::mouseRelease(io, Qt::LeftButton, {}, io->mapFromGlobal(drop));
  QApplication::processEvents();
  ASSERT_EQ(io->Dock(), dkFloat);
  ASSERT_NE(io->FloatWindow(), nullptr);
  EXPECT_TRUE(io->FloatWindow()->isVisible());
  EXPECT_EQ(io->window(), io->FloatWindow());
  EXPECT_EQ(board->ScrollBox1->y(), 0) << "the board takes the bar's room";
  // Its buttons still work where they float.
  ClickOn(board->InputOutputButton("Cut to Clipboard"));
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"Not in service."});

  QTest::mouseDClick(io, Qt::LeftButton, {}, QPoint(io->width() - 3, 3));
  QApplication::processEvents();
  EXPECT_EQ(io->Dock(), dkTop);
  EXPECT_EQ(io->parentWidget(), board->Client());
  EXPECT_FALSE(io->FloatWindow()->isVisible());
  EXPECT_EQ(board->ScrollBox1->y(), 30);

  board->PlaceDockBars();
  QTest::mouseDClick(tools, Qt::LeftButton, {}, QPoint(tools->width() / 2, tools->height() - 3));
  QApplication::processEvents();
  ASSERT_EQ(tools->Dock(), dkFloat);
  const TPoint origin = board->ClientOrigin();
  EXPECT_EQ(tools->FloatWindow()->Top(), origin.Y + 10);
  EXPECT_EQ(tools->FloatWindow()->Left(), origin.X + 10 + io->FloatWidth() + 10);
  EXPECT_EQ(board->ScrollBox1->x(), 0);
  // A tool chosen on the floating bar is the tool.
  ClickOn(board->ToolButton(DrawTool::Line));
  EXPECT_EQ(board->Model().Tool, DrawTool::Line);
  // The floating bar leaves with the board and comes back with it.
  board->Hide();
  EXPECT_FALSE(tools->FloatWindow()->isVisible());
  board->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(board->windowHandle()));
  EXPECT_TRUE(tools->FloatWindow()->isVisible());
  EXPECT_EQ(tools->Dock(), dkFloat);
  QTest::mouseDClick(tools, Qt::LeftButton, {}, QPoint(tools->width() - 3, tools->height() - 3));
  QApplication::processEvents();
  EXPECT_EQ(tools->Dock(), dkLeft);
  EXPECT_EQ(board->ScrollBox1->x(), 30);
}

// The side panel stands over the right edge of the picture, not at the
// window's edge: its colour cells are drawn there.
TEST_F(ChalkboardTest, TheSidePanelStandsAtThePicturesRightEdge) {
  const QPoint pictureRight = board->PaintBox1->mapTo(board->Client(), QPoint(board->PaintBox1->width(), 0));
  EXPECT_EQ(board->Panel1->geometry().right() + 1, pictureRight.x());
  EXPECT_LT(board->Panel1->geometry().right(), board->Client()->width() - 100);
  const QImage shot = board->Client()->grab().toImage();
  const QPoint cell = board->ColorGrid1->mapTo(board->Client(), QPoint(12, kRed * kCell + kCell / 2));
  EXPECT_EQ(shot.pixelColor(cell), QColor(255, 0, 0));
  // Left of the panel the picture shows.
  const QPoint beside(board->Panel1->geometry().left() - 3, cell.y());
  EXPECT_EQ(shot.pixelColor(beside), board->Shown().pixelColor(board->PaintBox1->mapFrom(board->Client(), beside)));
  // A narrow window keeps the panel in sight at the view's edge.
  board->SetBounds(0, 0, 250, 400);
  QApplication::processEvents();
  const QRect view(board->ScrollBox1->viewport()->mapTo(board->Client(), QPoint(0, 0)),
                   board->ScrollBox1->viewport()->size());
  EXPECT_TRUE(view.contains(board->Panel1->geometry().topRight()));
  EXPECT_TRUE(board->Panel1->isVisible());
}

TEST_F(ChalkboardTest, NotesAndPreviewFollowTheFeatureSwitch) {
  EXPECT_FALSE(board->NotesButton->isEnabled());
  shell::Features[16] = true;
  TDrawForm on;
  shell::Features[16] = false;
  EXPECT_TRUE(on.NotesButton->isEnabled());
  EXPECT_TRUE(on.PreviewButton->isEnabled());
  // "Notes" lists the pending shapes in a modal window.
  on.Show();
  const skin::TNCButton* w = on.CaptionButton("W");
  ASSERT_NE(w, nullptr);
  ClickAt(&on, Centre(w));
  int rows = -1;
  script.AnswerModal(mrOk, [&](TForm& form) { rows = dynamic_cast<TDrawListForm&>(form).List->topLevelItemCount(); });
  ClickOn(on.NotesButton);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kModal), std::vector<std::string>{"Notes"});
  EXPECT_EQ(rows, 0);
}

TEST_F(ChalkboardTest, TheHelpPictureIsOurOwnSixteenColourPicture) {
  const QImage help = ChalkboardHelpPicture();
  EXPECT_EQ(help.size(), QSize(300, 200));
  QSet<QRgb> colours;
  for (int y = 0; y < help.height(); ++y)
    for (int x = 0; x < help.width(); ++x) colours.insert(help.pixel(x, y));
  EXPECT_LE(colours.size(), 16);
  EXPECT_EQ(board->Shown(), help);
}

// The picture in docs/screenshots: shapes and notes on the help picture.
TEST_F(ChalkboardTest, Screenshot) {
  PickColor(board->ColorGrid1, kRed, Qt::LeftButton);
  Tool(DrawTool::Circle);
  Drag({150, 110}, {180, 130});
  Tool(DrawTool::Line);
  Drag({40, 40}, {260, 60});
  Tool(DrawTool::LinkedText);
  PickColor(board->ColorGrid2, kBlue, Qt::LeftButton);
  PickColor(board->ColorGrid2, 11, Qt::RightButton);
  script.AnswerInput(true, "Look here");
  Drag({150, 110}, {220, 160});
  Tool(DrawTool::HighlightedText);
  script.AnswerInput(true, "A note");
  ClickAt(board->PaintBox1, {70, 150});
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(board->grab().save(QX_BINARY_DIR "/screenshots/chalkboard.png"));
}

// "Save to File" on a failing disk: the picture it was to replace stays
// byte for byte, and the error box names the file and the reason.
class ChalkboardOnAFailingDisk : public ChalkboardTest,
                                 public ::testing::WithParamInterface<qx::testing::DiskCondition> {};

TEST_P(ChalkboardOnAFailingDisk, SaveKeepsTheOldPictureAndSaysWhichAndWhy) {
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const qx::testing::WriterCase save{"the chalkboard's Save to File",
                                     [this](const std::string& path, const std::string&) {
                                       const std::size_t before = script.Texts(ScriptedInteraction::kMessage).size();
                                       script.AnswerFile(true, path);
                                       board->SaveToFileClick();
                                       const auto messages = script.Texts(ScriptedInteraction::kMessage);
                                       return messages.size() > before ? messages.back() : std::string();
                                     },
                                     "board.png"};
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), {save});
}

INSTANTIATE_TEST_SUITE_P(Disk, ChalkboardOnAFailingDisk, ::testing::ValuesIn(qx::testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

}  // namespace
}  // namespace qx::documents
