// The title document's windows through real mouse and key events: the
// pages of an entry and its children, the section buttons, the tree editor
// with its drag and drop, and "pic" opening the chalkboard.
#include "documents/title_document.h"

#include <QApplication>
#include <QDir>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "documents/chalkboard.h"
#include "engine/directories.h"
#include "platform/ui/unsaved_work.h"
#include "shell/document_objects/document_object.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"

namespace qx::documents {
namespace {

using qx::testing::ClickAt;
using qx::testing::ClickOn;

// Each group is four lines: name, title, text and picture line. A "*" opens a section and the
// unmarked groups after it become its steps, so "Start" holds "Open" and "Run", and "End" holds
// "Close". The CR LF ends matter, since tests compare the saved file with this text byte for byte.
const char* const kGuide =
    "Guide\r\nThe Guide\r\nAbout the guide\r\n\r\n"
    "*Start\r\nStarting\r\nFirst things\r\nmap.png,\r\n"
    "Open\r\nOpening\r\nOpen the model\r\n\r\n"
    "Run\r\nRunning\r\nRun it\r\n\r\n"
    "*End\r\nEnding\r\nLast things\r\n\r\n"
    "Close\r\nClosing\r\nClose it\r\n\r\n";

// Each test gets its own folder, scripted answers to dialogs, and the tree form with the page form
// built on it. Members are destroyed in reverse order after TearDown, so the declaration order
// below is part of the design.
class TitleDocumentTest : public ::testing::Test {
 protected:
  // The steps file and its pictures lie in the application's folder.
  void SetUp() override {
    engine::ModelDirectory = dir.path().string() + "/";
    // Remembers whether a chalkboard existed before the test, so that TearDown deletes just the
    // one made during it.
    hadChalkboard_ = DrawForm() != nullptr;
  }
  // The application's chalkboard that "pic" made goes with the test.
  void TearDown() override {
    engine::ModelDirectory.clear();
    if (!hadChalkboard_) delete DrawForm();
  }
  // Builds the windows in the order they depend on each other: the file on disk, the tree form
  // that loads it, then the pages, which take the tree by reference. The ASSERTs return from this
  // helper alone, not from the calling test.
  void Open(const std::string& content) {
    file = (dir.path() / "guide.qxc").string();
    qx::testing::Spit(file, content);
    tree = std::make_unique<TDoc3TreeForm>(nullptr, file);
    std::string error;
    ASSERT_TRUE(tree->LoadSteps(error)) << error;
    pages = std::make_unique<TDoc3Form>(*tree);
    pages->ShowSteps();
    pages->Show();
    // Mouse and key events are sent to the native window, so it has to be exposed before a test
    // uses it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pages->windowHandle()));
  }
  QStringList Tabs() const {
    QStringList names;
    for (int i = 0; i < pages->PageControl1->count(); ++i) names << pages->PageControl1->tabText(i);
    return names;
  }
  // Node texts read "name : title", so the separator is part of the search: "Start" looks for
  // "Start : " and cannot match a longer name such as "Starter". The first match at any depth is
  // returned, or null when there is none, which is how a test sees that a node was deleted.
  TStepItem* Item(const char* name) const {
    for (QTreeWidgetItem* i : tree->TreeView1->findItems(QString(name) + " : ", Qt::MatchStartsWith | Qt::MatchRecursive))
      return dynamic_cast<TStepItem*>(i);
    return nullptr;
  }
  void ShowTree() {
    tree->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree->windowHandle()));
    // A node under a collapsed parent has no visible rectangle, and ItemPoint would then give no
    // usable place to click.
    tree->TreeView1->expandAll();
  }
  // The point is in the coordinates of the tree's viewport, so clicks have to be aimed at the
  // viewport and not at TreeView1 itself.
  QPoint ItemPoint(QTreeWidgetItem* item) { return tree->TreeView1->visualItemRect(item).center(); }
  // A drag of a node to a point of a widget of the tree form.
  void DragNode(QTreeWidgetItem* item, QWidget* target, QPoint at) {
    // The events go to the top-level window, so both ends of the drag are mapped into its
    // coordinates; this lets the target be a button outside the tree.
    QWidget* top = tree->window();
    QWidget* vp = tree->TreeView1->viewport();
    const QPoint from = vp->mapTo(top, ItemPoint(item));
    const QPoint to = target->mapTo(top, at);
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, from);
    // A first short move with the button held: 12 pixels is just over Qt's default drag distance
    // of 10, so the drag can start close to the node before the pointer jumps to the target.
    QTest::mouseMove(top->windowHandle(), from + QPoint(0, 12));
    QTest::mouseMove(top->windowHandle(), to);
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, to);
  }

  qx::testing::ScratchDir dir;
  std::string file;
  ScriptedInteraction script;
  // Points at script, so it must be declared after it and be destroyed before it.
  ScopedInteraction scoped{&script};
  std::unique_ptr<TDoc3TreeForm> tree;
  // Holds on to the tree form it was built from, so it is declared later and destroyed earlier.
  std::unique_ptr<TDoc3Form> pages;
  bool hadChalkboard_ = false;
};

TEST_F(TitleDocumentTest, OneGroupGivesOnePage) {
  Open("Only\nThe only page\nIts text\n");
  EXPECT_EQ(pages->Caption(), "The only page");
  ASSERT_EQ(Tabs(), QStringList{"Only"});
  auto* page = dynamic_cast<TTabSheetEx*>(pages->PageControl1->widget(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TitleEdit->text(), "The only page");
  EXPECT_EQ(page->TextMemo->toPlainText(), "Its text");
  EXPECT_EQ(page->Picture, "") << "a short group gives empty strings";
  EXPECT_TRUE(page->TextMemo->isReadOnly());
}

TEST_F(TitleDocumentTest, TheRootShowsItsSectionsAndEnterTurnsThePage) {
  Open(kGuide);
  EXPECT_EQ(Tabs(), (QStringList{"Guide", "Start", "End"}));
  EXPECT_EQ(pages->PageControl1->currentIndex(), 1) << "the pages advance one page";
  EXPECT_EQ(pages->Title->text(), "Guide : The Guide");
  QTest::keyClick(pages->windowHandle(), Qt::Key_Return);
  EXPECT_EQ(pages->PageControl1->currentIndex(), 2);
  QTest::keyClick(pages->windowHandle(), Qt::Key_Return);
  // Enter on the last of the three pages wraps round to the first.
  EXPECT_EQ(pages->PageControl1->currentIndex(), 0);
}

TEST_F(TitleDocumentTest, SectionsAreBrowsedAndTheEndsAddNoPages) {
  Open(kGuide);
  EXPECT_FALSE(pages->BitBtn3->isVisible());
  // The active page is the section "Start": pressing the toggle shows it.
  ClickOn(pages->SpeedButton3);
  EXPECT_EQ(Tabs(), (QStringList{"Start", "Open", "Run"}));
  ASSERT_TRUE(pages->BitBtn3->isVisible());
  ClickOn(pages->BitBtn3);
  EXPECT_EQ(Tabs(), (QStringList{"End", "Close"}));
  ClickOn(pages->BitBtn3);  // the last section: nothing further
  EXPECT_EQ(Tabs(), (QStringList{"End", "Close"}));
  // The first press goes back from "End" to "Start"; the second finds no earlier section and
  // leaves the pages as they are.
  ClickOn(pages->BitBtn2);
  ClickOn(pages->BitBtn2);  // the first section
  EXPECT_EQ(Tabs(), (QStringList{"Start", "Open", "Run"}));
  ClickOn(pages->SpeedButton3);  // released: the root again
  EXPECT_EQ(Tabs(), (QStringList{"Guide", "Start", "End"}));
  EXPECT_FALSE(pages->BitBtn2->isVisible());
}

TEST_F(TitleDocumentTest, NewStepGoesOnlyUnderASection) {
  Open(kGuide);
  ShowTree();
  // The root has two sections and stays at 2, the section "Start" goes from 2 to 3, and the step
  // "Open" stays at 0.
  struct Case {
    const char* node;
    int childrenBefore;
    int childrenAfter;
  } cases[] = {{"Guide", 2, 2}, {"Start", 2, 3}, {"Open", 0, 0}};
  for (const Case& c : cases) {
    TStepItem* item = Item(c.node);
    ASSERT_NE(item, nullptr) << c.node;
    ASSERT_EQ(item->childCount(), c.childrenBefore) << c.node;
    ClickAt(tree->TreeView1->viewport(), ItemPoint(item));
    ASSERT_EQ(tree->Selected(), item);
    ClickOn(tree->Button("New Step"));
    EXPECT_EQ(item->childCount(), c.childrenAfter) << c.node;
  }
  // Index 2 is the place after "Open" and "Run": a new step is appended to its section.
  EXPECT_EQ(dynamic_cast<TStepItem*>(Item("Start")->child(2))->Info.Name, "new item");
}

TEST_F(TitleDocumentTest, DraggingMovesANodeAndADropOnSaveDeletesIt) {
  Open(kGuide);
  ShowTree();
  // "Run" dropped on "Open" goes in front of it.
  DragNode(Item("Run"), tree->TreeView1->viewport(), ItemPoint(Item("Open")));
  EXPECT_EQ(Item("Start")->child(0), Item("Run"));
  // "Close" dropped on the save button is deleted.
  DragNode(Item("Close"), tree->BitBtn4, tree->BitBtn4->rect().center());
  EXPECT_EQ(Item("Close"), nullptr);
  EXPECT_EQ(Item("End")->childCount(), 0);
  // BitBtn4 is both the drop target and the save button, so this also checks that releasing a drag
  // over it does not count as a click.
  EXPECT_EQ(qx::testing::Slurp(file), kGuide) << "only Save writes the file";

  ClickOn(tree->BitBtn4);
  EXPECT_EQ(qx::testing::Slurp(file),
            "Guide\r\nThe Guide\r\nAbout the guide\r\n\r\n"
            "*Start\r\nStarting\r\nFirst things\r\nmap.png,\r\n"
            "Run\r\nRunning\r\nRun it\r\n\r\n"
            "Open\r\nOpening\r\nOpen the model\r\n\r\n"
            "*End\r\nEnding\r\nLast things\r\n\r\n");
}

TEST_F(TitleDocumentTest, TypedLineBreaksBecomeBlanksAndTheGroupsHold) {
  Open(kGuide);
  ShowTree();
  ClickAt(tree->TreeView1->viewport(), ItemPoint(Item("Open")));
  EXPECT_EQ(tree->Memo1->toPlainText(), "Open the model");
  tree->Memo1->setFocus();
  tree->Memo1->selectAll();
  QTest::keyClicks(tree->Memo1, "two");
  QTest::keyClick(tree->Memo1, Qt::Key_Return);
  QTest::keyClicks(tree->Memo1, "lines");
  // The node already has the typed text, with a blank for the line break, before any button is
  // pressed.
  EXPECT_EQ(Item("Open")->Info.Text, "two lines");
  tree->Edit2->setFocus();
  tree->Edit2->selectAll();
  QTest::keyClicks(tree->Edit2, "Opened");
  ClickOn(tree->BitBtn2);
  EXPECT_EQ(Item("Open")->text(0), "Open : Opened");
  ClickOn(tree->BitBtn4);
  const std::vector<TStepNode> back = ReadSteps(qx::testing::Slurp(file));
  // A raw line break would make the group five lines long and shift each group after it; "Close"
  // below shows that they still line up.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Children[0].Children[0].Info, (StepInfo{"Open", "Opened", "two lines", ""}));
  EXPECT_EQ(back[0].Children[1].Children[0].Info.Name, "Close") << "the groups after it are intact";
}

// Edits in the tree editor reach the file only by "Save": as the program
// ends the page window asks to save them, also when it was closed (its close
// asks nothing). Cancel keeps the program running and the edits, No leaves
// them, Yes writes them.
TEST_F(TitleDocumentTest, ThePagesAskToSaveTheEditorsChangesAsTheProgramEnds) {
  Open(kGuide);
  EXPECT_FALSE(pages->HoldsUnsavedWork()) << "just read";
  ShowTree();
  ClickAt(tree->TreeView1->viewport(), ItemPoint(Item("Open")));
  EXPECT_FALSE(pages->HoldsUnsavedWork()) << "choosing an entry changes nothing";
  tree->Edit2->setFocus();
  tree->Edit2->selectAll();
  QTest::keyClicks(tree->Edit2, "Opened");
  tree->Hide();
  pages->Hide();
  EXPECT_TRUE(pages->HoldsUnsavedWork());
  EXPECT_FALSE(pages->AsksWhenClosed());

  const std::string question = "Save changes to " + file + "?";
  // The answer is queued before the question comes up. Cancel and No are tried before Yes because
  // they leave the edit unsaved, so there is still something to ask about.
  script.AnswerMessage(mrCancel);
  EXPECT_FALSE(AskToSaveWorkBeforeProgramEnds());
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{question});
  EXPECT_TRUE(pages->Visible()) << "shown again to ask";
  EXPECT_EQ(Item("Open")->Info.Title, "Opened");
  EXPECT_EQ(qx::testing::Slurp(file), kGuide);

  script.AnswerMessage(mrNo);
  // True means that the program may go on ending, though nothing was written; the edit stays
  // pending for the next question.
  EXPECT_TRUE(pages->AskToSaveWork());
  EXPECT_EQ(qx::testing::Slurp(file), kGuide);

  script.AnswerMessage(mrYes);
  EXPECT_TRUE(pages->AskToSaveWork());
  EXPECT_EQ(ReadSteps(qx::testing::Slurp(file))[0].Children[0].Children[0].Info.Title, "Opened");
  EXPECT_FALSE(pages->HoldsUnsavedWork());
}

TEST_F(TitleDocumentTest, PicOpensTheChalkboardOnTheStepsPicture) {
  QImage map(64, 48, QImage::Format_RGB32);
  map.fill(QColor(0, 0, 255));
  ASSERT_TRUE(map.save(QString::fromStdString((dir.path() / "map.png").string())));
  Open(kGuide);
  ASSERT_EQ(pages->PageControl1->currentIndex(), 1);  // "Start", whose picture line is "map.png,"
  std::string seen;
  QSize loaded;
  // The callback runs on the chalkboard in place of a user, and copies out what it sees for the
  // checks after the click.
  script.AnswerModal(mrOk, [&](TForm& form) {
    auto& board = dynamic_cast<TDrawForm&>(form);
    seen = board.DrawingDirectory + "|" + board.DrawingFileName;
    board.Show();
    // The button is looked up by its caption, so the spelling here has to match the one on the
    // form.
    ClickOn(board.InputOutputButton("Paste From Clipbaord"));
    loaded = board.Shown().size();
    board.Hide();
  });
  ClickOn(pages->PicButton);
  EXPECT_EQ(seen, dir.path().string() + "/|map.png");
  EXPECT_EQ(loaded, QSize(64, 48));
  // A picture line that leads out of the application's folder is not read.
  QImage outside(32, 32, QImage::Format_RGB32);
  outside.fill(QColor(255, 0, 0));
  // Lies beside the scratch folder, with that folder's name in its own so that parallel runs do
  // not collide. Its 32x32 size tells it apart from the 64x48 map.
  const std::filesystem::path away = dir.path().parent_path() / ("qx_away_" + dir.path().filename().string() + ".png");
  ASSERT_TRUE(outside.save(QString::fromStdString(away.string())));
  // Drops the texts recorded so far, so that the one message counted below belongs to this
  // attempt.
  script.Clear();
  script.AnswerModal(mrOk, [&](TForm& form) {
    auto& board = dynamic_cast<TDrawForm&>(form);
    board.DrawingFileName = "../" + away.filename().string();
    board.Show();
    ClickOn(board.InputOutputButton("Paste From Clipbaord"));
    loaded = board.Shown().size();
    board.Hide();
  });
  ClickOn(pages->PicButton);
  // ScratchDir does not cover this file, so it is removed here, ahead of the checks.
  std::filesystem::remove(away);
  EXPECT_NE(loaded, QSize(32, 32));
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage).size(), 1u);
  // A page whose picture line has no "," opens nothing.
  script.Clear();
  // Page 0 is the root, whose picture line is empty in kGuide.
  pages->PageControl1->setCurrentIndex(0);
  ClickOn(pages->PicButton);
  EXPECT_TRUE(script.asked().empty());
}

TEST_F(TitleDocumentTest, TheEditorButtonShowsTheTreeAndRebuildsTheRootView) {
  Open(kGuide);
  ClickOn(pages->SpeedButton3);
  // Renames the root in the tree's own data while the editor is open, so the "Book" tab can only
  // come from pages rebuilt afterwards.
  script.AnswerModal(mrOk, [](TForm& form) {
    auto& t = dynamic_cast<TDoc3TreeForm&>(form);
    t.Root()->Info.Name = "Book";
  });
  ClickOn(pages->BitBtn4);
  EXPECT_FALSE(pages->SpeedButton3->isChecked());
  EXPECT_EQ(Tabs(), (QStringList{"Book", "Start", "End"}));
}

TEST_F(TitleDocumentTest, AFileThatCannotBeReadOpensNoWindow) {
  shell::DocumentObject document;
  document.Directory = dir.path().string() + "/";
  document.FileName = "missing.qxc";
  EXPECT_EQ(OpenTitleDocument(document), nullptr);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage).size(), 1u);
  // The message alone would not show that a half-made page window was cleaned up, so the
  // application's top-level widgets are searched as well.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<TDoc3Form*>(w), nullptr);
}

// The picture in docs/screenshots: the pages of the sample's guide.
TEST_F(TitleDocumentTest, Screenshot) {
  Open(kGuide);
  pages->SetBounds(0, 0, 480, 300);
  // Saving a pixmap does not create missing folders.
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(pages->grab().save(QX_BINARY_DIR "/screenshots/title_pages.png"));
}

}  // namespace
}  // namespace qx::documents
