// The chalkboard and the title document in the running program: the view
// bar's buttons of the sample's picture and title documents, and Views >
// Single Views > Create New > "VerazUroru".
#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <cstdio>

#include "documents/chalkboard.h"
#include "documents/title_document.h"
#include "documents/web_document_window.h"
#include "engine/forms/view_bar.h"
#include "shell/document_objects/document_object.h"
#include "shell/document_objects/document_windows.h"
#include "shell/main_window/main_window.h"
#include "platform/ui/menus.h"
#include "skin/owner_drawn_menus.h"
#include "shell/views/view_window_base.h"
#include "tests/common/file_text.h"
#include "tests/common/widget_clicks.h"
#include "tests/shell/program_fixture.h"

namespace eng = qx::engine;

namespace qx::documents {
namespace {

std::vector<TDrawForm*> Boards() {
  std::vector<TDrawForm*> found;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* f = dynamic_cast<TDrawForm*>(w)) found.push_back(f);
  return found;
}

class DocumentWindowsInTheProgram : public shell::testing::ProgramFolderTest {
 protected:
  DocumentWindowsInTheProgram() : ProgramFolderTest("qx_docwin_") {}
  void SetUp() override {
    ProgramFolderTest::SetUp();
    RegisterWebDocumentClass();
    RegisterChalkboard();
    RegisterTitleDocument();
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    QGuiApplication::clipboard()->setImage(picture);
  }
  void TearDown() override {
    ProgramFolderTest::TearDown();
    shell::SetDocumentClass(nullptr);
    shell::SetDocumentWindowLookup(nullptr);
    shell::SetStepsOpener(nullptr);
  }
  void StartSample() {
    ASSERT_TRUE(shell::StartProgram(ProgramPath(), SampleWords()));
    shell::RtgForm()->Show();
    qx::TTimer::AdvanceTimers(1000);
    qx::ProcessMessagesNow();
  }
  // The main menu's item at the end of a path of captions (a failure where
  // one is missing).
  static TMenuItem* MainMenuItem(const std::vector<std::string>& path) {
    TMenuItem* item = shell::RtgForm()->MainMenu1->Items();
    for (const std::string& step : path) {
      item = item->Find(step);
      EXPECT_NE(item, nullptr) << step;
      if (item == nullptr) return nullptr;
    }
    return item;
  }
  eng::TIconButton* Button(const std::string& name) {
    for (eng::TIconButton* b : eng::IconsForm()->Buttons())
      if (b->ListObject1 != nullptr && b->ListObject1->Item != nullptr && b->ListObject1->Item->ShortName == name)
        return b;
    return nullptr;
  }
};

// The sample's picture document (sketch.png, 160 x 100, beside the model)
// opens on its own picture, not the clipboard's, and says nothing.
TEST_F(DocumentWindowsInTheProgram, APictureDocumentsButtonOpensTheChalkboardOnItsPicture) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  eng::TIconButton* sketch = Button("Sketch");
  ASSERT_NE(sketch, nullptr);
  ASSERT_TRUE(Boards().empty());
  const size_t messages = Messages().size();
  qx::testing::ClickOn(sketch);
  qx::ProcessMessagesNow();
  ASSERT_EQ(Boards().size(), 1u);
  TDrawForm* board = Boards()[0];
  EXPECT_TRUE(board->isVisible());
  EXPECT_EQ(board->Caption(), kChalkboardCaption);
  EXPECT_EQ(board->Shown().size(), QSize(160, 100)) << "the board shows another picture than the document's";
  EXPECT_EQ(Messages().size(), messages) << "a message came with the board";
  // A second click shows the same board.
  board->Hide();
  qx::testing::ClickOn(sketch);
  qx::ProcessMessagesNow();
  EXPECT_EQ(Boards().size(), 1u);
  EXPECT_TRUE(board->isVisible());
  // The board lives as long as its view: freeing the document's windows
  // takes it away.
  Button("Sketch")->ListObject1->Item->FreeMemory();
  EXPECT_TRUE(Boards().empty());
}

// The picture document's chalkboard reads its place back: moved by the
// user, the document's fractions follow it, and the log says so.
TEST_F(DocumentWindowsInTheProgram, APictureDocumentsChalkboardReadsItsPlaceBack) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  eng::TIconButton* button = Button("Sketch");
  ASSERT_NE(button, nullptr);
  qx::testing::ClickOn(button);
  qx::ProcessMessagesNow();
  ASSERT_EQ(Boards().size(), 1u);
  TDrawForm* board = Boards()[0];
  ASSERT_TRUE(board->isVisible());
  const shell::TPixelPlace place = shell::PixelsOfFractions({0.25, 0.5, 0.75, 1.0}, shell::CurrentViewArea(), false);
  board->SetBounds(place.X, place.Y, place.W, place.H);
  eng::BasicObject* sketch = button->ListObject1->Item;
  double left = -1, top = -1, right = -1, bottom = -1;
  sketch->GetSize(left, top, right, bottom);
  EXPECT_NEAR(left, 0.25, 0.01);
  EXPECT_NEAR(top, 0.5, 0.01);
  EXPECT_NEAR(right, 0.75, 0.01);
  EXPECT_NEAR(bottom, 1.0, 0.01);
  const std::string log = qx::testing::Slurp(cfg_ / "QX.DBG");
  EXPECT_NE(log.find("DOC Set Dimensions "), std::string::npos);
  const size_t get = log.find("DOC Get Dimensions ");
  ASSERT_NE(get, std::string::npos) << "no \"DOC Get Dimensions\" in the log";
  // The four fractions read back, each 10 wide with 3 decimals.
  char figures[64];
  std::snprintf(figures, sizeof figures, "%10.3f%10.3f%10.3f%10.3f", left, top, right, bottom);
  EXPECT_EQ(log.substr(get, log.find_first_of("\r\n", get) - get), std::string("DOC Get Dimensions ") + figures);
}

TEST_F(DocumentWindowsInTheProgram, ATitleDocumentsButtonOpensItsPages) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  eng::TIconButton* guide = Button("Guide Steps");
  ASSERT_NE(guide, nullptr);
  qx::testing::ClickOn(guide);
  qx::ProcessMessagesNow();
  TDoc3Form* pages = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* f = dynamic_cast<TDoc3Form*>(w)) pages = f;
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(pages->isVisible());
  EXPECT_EQ(pages->Caption(), "A Tour of the Macro Model");
  ASSERT_EQ(pages->PageControl1->count(), 3);
  EXPECT_EQ(pages->PageControl1->tabText(1), "Start");
}

TEST_F(DocumentWindowsInTheProgram, ViewsCreateNewVerazUroruOpensABoardOnTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  TMenuItem* item = MainMenuItem({"Views", "Single Views", "Create New", "VerazUroru"});
  ASSERT_NE(item, nullptr);
  item->Click();
  qx::ProcessMessagesNow();
  ASSERT_EQ(Boards().size(), 1u);
  EXPECT_TRUE(Boards()[0]->isVisible());
  EXPECT_EQ(Boards()[0]->Shown().size(), QSize(50, 40));
}

// The chalkboard opened while the clipboard holds no picture, by the view
// bar's button of the project's built-in board or by Views > Single Views >
// Create New > "VerazUroru", shows its own picture and says nothing: the user
// pasted nothing. Its "Paste from Clipboard" then says the clipboard holds
// no graphics.
TEST_F(DocumentWindowsInTheProgram, ABoardOpenedWithAnEmptyClipboardSaysNothingUntilThePaste) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  QGuiApplication::clipboard()->clear();
  struct Road {
    const char* what;
    std::function<void()> open;
  };
  const std::vector<Road> roads{
      {"the view bar's button",
       [&] {
         eng::TIconButton* button = Button("VerazUroru");
         ASSERT_NE(button, nullptr);
         qx::testing::ClickOn(button);
       }},
      {"Views > Single Views > Create New > VerazUroru",
       [] {
         if (TMenuItem* item = MainMenuItem({"Views", "Single Views", "Create New", "VerazUroru"})) item->Click();
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const std::vector<TDrawForm*> before = Boards();
    const size_t messages = Messages().size();
    road.open();
    qx::ProcessMessagesNow();
    TDrawForm* board = nullptr;
    for (TDrawForm* b : Boards())
      if (std::find(before.begin(), before.end(), b) == before.end()) board = b;
    ASSERT_NE(board, nullptr) << "no new board";
    EXPECT_TRUE(board->isVisible());
    EXPECT_EQ(Messages().size(), messages) << "a message came with the board";
    board->PasteFromClipboard();
    ASSERT_EQ(Messages().size(), messages + 1);
    EXPECT_EQ(Messages().back(), kNoGraphicsMessage);
  }
}

}  // namespace
}  // namespace qx::documents
