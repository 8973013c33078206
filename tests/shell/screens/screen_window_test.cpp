// Multi-view screens with their windows: showing a screen lays its views
// out as child windows at their fractions; the placement dialog and the
// screen editor change the fractions; spreadsheets place their frame.
#include "shell/screens/screen_window.h"

#include <unistd.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/forms/view_bar.h"
#include "engine/object_registry.h"
#include "platform/ui/desktop.h"
#include "shell/document_objects/spreadsheet_window.h"
#include "shell/startup/startup.h"
#include "shell/views/redraw.h"
#include "shell/views/screen_location_dialog.h"
#include "shell/views/time/time_graph_window.h"
#include "shell/views/xy/xy_graph_window.h"
#include "tests/common/widget_clicks.h"
#include "tests/doubles/own_drop.h"
#include "tests/shell/main_window/main_window_commands_fixture.h"
#include "tests/shell/program_fixture.h"
#include "tests/shell/views/view_test_fixture.h"

namespace eng = qx::engine;

namespace qx::shell::testing {
namespace {

// An object that is not a view but shares a view's name; it counts what a
// screen asks of it.
struct Bystander : eng::BasicObject {
  explicit Bystander(const std::string& name) {
    TypeCode = eng::ObjectType::Experiment;
    ShortName = Description = name;
  }
  void Update() override { ++updates; }
  void SetSize(double, double, double, double) override { ++updates; }
  int updates = 0;
};

class ScreenWindowTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    RegisterScreenWindows();
    views.Area = [] { return TViewArea{800, 600, 0, 0}; };
    // "Screen Location" opens the real placement dialog, as in the program.
    views.Placement = [](TFractions& place, std::uint8_t& style) { return EditPlacement(place, style); };
    main_ = new TMainForm();
    main_->SetClientSize(804, 604);
    main_->Show();
    x = AddVariable("X", 1);
    y = AddVariable("Y", 2);
  }
  void TearDown() override {
    eng::FreeAllObjects();
    delete main_;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ViewTest::TearDown();
  }
  XYGraphObject* XYView(const std::string& name) {
    auto* v = static_cast<XYGraphObject*>(eng::CreateObject(eng::ObjectType::XYView));
    v->ShortName = v->Description = name;
    eng::SeriesRef rx, ry;
    rx.Variable = x;
    ry.Variable = y;
    v->AddTrace("t", rx, ry);
    return v;
  }
  ScreenObject* Screen() { return static_cast<ScreenObject*>(eng::NewObject(eng::ObjectType::Screen)); }
  static TPixelPlace PlaceOf(const TForm& f) { return {f.Left(), f.Top(), f.Width(), f.Height()}; }

  TMainForm* main_ = nullptr;
  eng::VariableObjectX* x = nullptr;
  eng::VariableObjectX* y = nullptr;
};

TEST_F(ScreenWindowTest, ShowingLaysOutTheViewsAsChildWindows) {
  XYGraphObject* left = XYView("Left");
  XYGraphObject* right = XYView("Right");
  auto* other = new Bystander("Right");
  ScreenObject* s = Screen();
  s->AddView(left, 0.0, 0.0, 0.5, 1.0);
  s->AddView(right, 0.5, 0.25, 1.0, 0.75);
  s->AddView(other, 0.0, 0.0, 1.0, 1.0);

  // A window already open goes.
  XYGraphObject* old = XYView("Old");
  old->FormStyle = 1;
  old->SetSize(0, 0, 0.2, 0.2);
  ASSERT_EQ(main_->MDIChildCount(), 1);

  s->ShowScreen();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main_->MDIChildCount(), 2);
  EXPECT_EQ(old->Form1, nullptr);
  EXPECT_EQ(eng::CurrentScreen.Base(), s);
  EXPECT_EQ(s->Marked, 1);
  EXPECT_EQ(s->ViewOpen, 1);
  ASSERT_NE(left->Form1, nullptr);
  ASSERT_NE(right->Form1, nullptr);
  EXPECT_TRUE(left->Form1->ChildOfMain());
  EXPECT_EQ(left->FormStyle, 1);
  EXPECT_EQ(PlaceOf(*left->Form1), (TPixelPlace{0, 0, 400, 600}));
  EXPECT_EQ(PlaceOf(*right->Form1), (TPixelPlace{400, 150, 400, 300}));
  // Set up and updated: each holds its first point.
  EXPECT_EQ(left->PointCount, 0);
  // The object that only shares a name is never run.
  EXPECT_EQ(other->updates, 0);

  // A screen without views leaves the main window empty.
  ScreenObject* empty = Screen();
  empty->ShowScreen();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main_->MDIChildCount(), 0);
  EXPECT_EQ(left->Form1, nullptr);
}

// "Screen Location" on a view of the screen: the fractions the dialog gives
// place the window again at the same pixels.
TEST_F(ScreenWindowTest, PlacementDialogFractionsPlaceAgainAtTheSamePixels) {
  XYGraphObject* v = XYView("Path");
  ScreenObject* s = Screen();
  s->AddView(v, 0.0, 0.0, 0.5, 0.5);
  s->ShowScreen();
  script.AnswerModal(mrOk, [](TForm& f) {
    auto& d = static_cast<TSizesForm&>(f);
    d.RadioGroup1->Button(5)->click();  // "Right Third"
    d.RadioGroup2->Button(7)->click();  // "Bottom Two-Thirds"
    d.OKClick();
  });
  v->Form1->ScreenLocationClick();
  const TPixelPlace p = PlaceOf(*v->Form1);
  EXPECT_EQ(p, (TPixelPlace{533, 200, 267, 400}));
  double l = 0, t = 0, r = 0, b = 0;
  v->GetSize(l, t, r, b);
  v->SetSize(l, t, r, b);
  EXPECT_EQ(PlaceOf(*v->Form1), p);
  EXPECT_EQ(v->PointCount, -1);  // set up again after the move

  // The editor's placement goes into the screen's entry; showing the screen
  // again puts the window there, and its fractions come back the same.
  int rows = -1;
  script.AnswerModal(mrOk, [&rows](TForm& f) { rows = static_cast<TSCREENEForm&>(f).ListView1->Count(); });
  s->Specify();  // the editor shows the screen's views
  EXPECT_EQ(rows, 1);
  TSCREENEForm* ed = s->EForm;
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(ed->ListView1->Count(), 1);
  script.AnswerModal(mrOk, [](TForm& f) {
    auto& d = static_cast<TSizesForm&>(f);
    d.Edit1->SetText("0.125");
    d.Edit2->SetText("0.625");
    d.Edit3->SetText("0.1");
    d.Edit4->SetText("0.9");
    d.OKClick();
  });
  ed->PlaceRow(0, 8, 3);
  EXPECT_EQ(ed->ListView1->Cell(0, 1), "   0.125");
  EXPECT_EQ(s->Marked, 0);
  s->ShowScreen();
  EXPECT_EQ(PlaceOf(*v->Form1), (TPixelPlace{100, 60, 400, 480}));
  v->GetSize(l, t, r, b);
  EXPECT_DOUBLE_EQ(l, 0.125);
  EXPECT_DOUBLE_EQ(t, 0.1);
  EXPECT_DOUBLE_EQ(r, 0.625);
  EXPECT_DOUBLE_EQ(b, 0.9);

  // A dialog closed without OK leaves the entry as it was.
  script.AnswerModal(mrCancel, [](TForm& f) { static_cast<TSizesForm&>(f).Edit1->SetText("0.9"); });
  ed->PlaceRow(0, 8, 3);
  EXPECT_DOUBLE_EQ(s->ViewEntry(0)->Left, 0.125);
}

TEST_F(ScreenWindowTest, EditorColumnsDeleteAndReorder) {
  XYGraphObject* a = XYView("A");
  XYGraphObject* b = XYView("B");
  ScreenObject* s = Screen();
  s->AddView(a, 0.0, 0.0, 0.5, 0.5);
  s->AddView(b, 0.5, 0.5, 1.0, 1.0);
  s->Marked = 1;
  TSCREENEForm ed(s);
  ed.ShowActivated();  // as the screen's Specify shows it
  ASSERT_EQ(ed.ListView1->Count(), 2);
  EXPECT_EQ(ed.ListView1->Cell(1, 4), "   1.000");

  ed.ListView1->SetSelected(0, true);
  script.AnswerInput(true, "abc");  // not a number: asked again
  script.AnswerInput(true, "0.3");
  ed.ColumnClick(1);
  EXPECT_DOUBLE_EQ(s->ViewEntry(0)->Left, 0.3);
  EXPECT_EQ(ed.ListView1->Cell(0, 1), "0.3");
  EXPECT_EQ(s->Marked, 0);

  ed.ListView1->SetSelected(0, true);
  script.AnswerInput(true, "0.2");  // not right of Left
  script.AnswerInput(true, "0.8");
  ed.ColumnClick(2);
  EXPECT_DOUBLE_EQ(s->ViewEntry(0)->Right, 0.8);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"Right must be greater than Left."});

  // Cancelling changes nothing (and never loops).
  s->ViewEntry(0)->Top = 1.0;
  ed.ListView1->SetSelected(0, true);
  ed.ColumnClick(4);
  EXPECT_DOUBLE_EQ(s->ViewEntry(0)->Bottom, 0.5);

  // Reordering moves the editor's rows only.
  ed.MoveRow(1, 0);
  EXPECT_EQ(ed.ListView1->Caption(0), "B");
  EXPECT_EQ(s->ViewEntry(0)->Item, a);

  // Deleting a row takes the view off the screen; the next showing lays
  // out the rest.
  s->Marked = 1;
  ed.DeleteRow(0);
  EXPECT_EQ(s->Marked, 0);
  ASSERT_EQ(s->ViewCount(), 1);
  EXPECT_EQ(s->ViewEntry(0)->Item, a);
  s->ShowScreen();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main_->MDIChildCount(), 1);
  EXPECT_EQ(b->Form1, nullptr);
}

// The redraw shows the current screen when it is not shown yet, and adds a
// point to its XY views at every redraw; a view taken off the screen in the
// editor is gone from the next redraw's layout.
TEST_F(ScreenWindowTest, RedrawShowsTheCurrentScreenAndUpdatesItsViews) {
  XYGraphObject* a = XYView("A");
  XYGraphObject* b = XYView("B");
  ScreenObject* s = Screen();
  s->AddView(a, 0.0, 0.0, 0.5, 1.0);
  s->AddView(b, 0.5, 0.0, 1.0, 1.0);
  eng::CurrentScreen = s;
  RedrawViews(true, false, false);
  EXPECT_EQ(s->Marked, 1);
  EXPECT_EQ(main_->MDIChildCount(), 2);
  EXPECT_EQ(a->PointCount, 1);  // one point from the showing, one from the redraw
  RedrawViews(true, false, false);
  EXPECT_EQ(a->PointCount, 2);

  TSCREENEForm ed(s);
  ed.ShowActivated();  // as the screen's Specify shows it
  ed.DeleteRow(1);
  RedrawViews(true, false, false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main_->MDIChildCount(), 1);
  EXPECT_EQ(b->Form1, nullptr);
  EXPECT_EQ(a->PointCount, 1);  // laid out and set up again
}

TEST_F(ScreenWindowTest, ARowDroppedOnTheSkinnedDeleteTargetLeavesTheScreen) {
  XYGraphObject* a = XYView("A");
  XYGraphObject* b = XYView("B");
  ScreenObject* s = Screen();
  s->AddView(a, 0.0, 0.0, 0.5, 1.0);
  s->AddView(b, 0.5, 0.0, 1.0, 1.0);
  TSCREENEForm ed(s);
  ed.ShowActivated();  // as the screen's Specify shows it
  ASSERT_EQ(ed.ListView1->Count(), 2);
  EXPECT_TRUE(qx::testing::DropOwnRow(ed.ListView1, 1, ed.ListView1->Data(1), ed.DeleteButton));
  EXPECT_TRUE(ed.DeleteButton->Value());
  EXPECT_EQ(ed.ListView1->Count(), 1);
  EXPECT_EQ(s->ViewCount(), 1);
  ed.Timer1->Fire();
  EXPECT_FALSE(ed.DeleteButton->Value());
}

TEST_F(ScreenWindowTest, PickAndPlaceView) {
  XYGraphObject* v = XYView("Picked");
  ScreenObject* s = Screen();
  // A picker that hands out Picked (nullptr: nothing chosen).
  struct Picker : eng::ObjectPickerHost {
    eng::BasicObject* Picked = nullptr;
    eng::BasicObject* PickObject(std::int32_t type, int mode, double, double, double, double) override {
      EXPECT_EQ(type, eng::ObjectType::XYView);
      EXPECT_EQ(mode, 0);
      return Picked;
    }
  } picker;
  struct Installed {
    explicit Installed(eng::ObjectPickerHost* p) { eng::SetObjectPickerHost(p); }
    ~Installed() { eng::SetObjectPickerHost(nullptr); }
  } installed(&picker);
  // Nothing picked: nothing happens.
  s->PickAndPlaceView(eng::ObjectType::XYView);
  EXPECT_EQ(s->ViewCount(), 0);

  picker.Picked = v;
  // The dialog closed without OK: the proposed top-left quarter.
  s->PickAndPlaceView(eng::ObjectType::XYView);
  ASSERT_EQ(s->ViewCount(), 1);
  EXPECT_DOUBLE_EQ(s->ViewEntry(0)->Right, 0.5);
  EXPECT_EQ(s->ViewEntry(0)->FormStyle, 1);
  ASSERT_NE(v->Form1, nullptr);
  EXPECT_EQ(PlaceOf(*v->Form1), (TPixelPlace{0, 0, 400, 300}));
  EXPECT_EQ(v->PointCount, 0);
}

TEST_F(ScreenWindowTest, SpreadsheetFrameIsPlacedLikeAView) {
  auto* sheet = static_cast<SpreadObject*>(eng::NewObject(eng::ObjectType::Spreadsheet));
  sheet->Directory = "/apps/";
  sheet->FileName = "data.xls";
  double l = 7, t = 7, r = 7, b = 7;
  sheet->GetSize(l, t, r, b);  // no window: the values stay
  EXPECT_DOUBLE_EQ(l, 7);
  sheet->FormStyle = 1;
  sheet->SetSize(0.25, 0.5, 0.75, 1.0);
  ASSERT_NE(sheet->Form2, nullptr);
  EXPECT_EQ(sheet->FullPath, "/apps/data.xls");
  EXPECT_EQ(PlaceOf(*sheet->Form2), (TPixelPlace{200, 300, 400, 300}));
  sheet->GetSize(l, t, r, b);
  EXPECT_DOUBLE_EQ(l, 0.25);
  EXPECT_DOUBLE_EQ(b, 1.0);
  sheet->Form2->MainMenu1->Items()->Find("File")->Find("Open")->Click();
  EXPECT_EQ(sheet->Form2->Caption(), "/apps/data.xls - Spreadsheet");
  sheet->Form2->MainMenu1->Items()->Find("Edit")->Find("Cut")->Click();
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"Not available."});

  // A sheet of the windowless kind opens nothing.
  Features[12] = true;
  auto* plain = static_cast<SpreadObject*>(eng::NewObject(eng::ObjectType::Spreadsheet));
  Features[12] = false;
  plain->SetSize(0, 0, 1, 1);
  EXPECT_EQ(plain->Form2, nullptr);
}

TEST_F(ScreenWindowTest, SpreadsheetFileDialogChoosesAnXlsFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qx_spread_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name : {"b.XLS", "a.xls", "notes.txt"}) std::ofstream(dir / name) << "x";
  auto* sheet = static_cast<SpreadObject*>(eng::NewObject(eng::ObjectType::Spreadsheet));
  sheet->Directory = dir.string() + "/";
  sheet->FileName = "old.xls";

  // The file-list panel on the left lists the sheet's folder; a click on a
  // workbook puts its path into Edit1.
  script.AnswerModal(mrOk, [](TForm& f) {
    auto& d = static_cast<TSpread2eForm&>(f);
    d.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QApplication::processEvents();
    TFileListBox* files = d.FileListPanel->FileListBox;
    EXPECT_EQ(d.FileListPanel->RadioGroup->Caption(), "Look in:");
    EXPECT_EQ(d.FileListPanel->height(), d.ClientHeight());
    EXPECT_EQ(d.Edit1->Left(), d.FileListPanel->width());
    ASSERT_EQ(files->Items(), (std::vector<std::string>{"a.xls", "b.XLS"}));
    qx::testing::ClickAt(files->viewport(), files->visualItemRect(files->item(1)).center());
    EXPECT_EQ(d.Edit1->Text(), files->Directory() + "b.XLS");
    d.Hide();
  });
  sheet->Specify();
  EXPECT_EQ(sheet->Directory, dir.string() + "/");
  EXPECT_EQ(sheet->FileName, "b.XLS");

  // A name without any folder.
  script.AnswerModal(mrOk, [](TForm& f) { static_cast<TSpread2eForm&>(f).Edit1->SetText("plain.xls"); });
  sheet->Specify();
  EXPECT_EQ(sheet->Directory, "/");
  EXPECT_EQ(sheet->FileName, "plain.xls");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qx::shell::testing

// The screen editor of the sample's screen as a user meets it: the column
// headers show and run their questions, and the add buttons take every
// object picked.
namespace qx::shell::testing {
namespace {

class ScreenEditorTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    LoadSample();
    screen = dynamic_cast<ScreenObject*>(Find("Cycle Screen", eng::ObjectType::Screen));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->ViewCount(), 2);
  }
  void Edit(std::function<void(TSCREENEForm&)> act) {
    ui.AnswerModal(mrOk, [act](TForm& f) {
      auto& ed = static_cast<TSCREENEForm&>(f);
      ed.Show();
      qx::ProcessMessagesNow();
      act(ed);
      ed.Hide();
    });
    screen->Specify();
  }
  ScreenObject* screen = nullptr;
};

TEST_F(ScreenEditorTest, ColumnHeadersAskForTheEdgesOfTheSelectedView) {
  struct Case {
    int column;
    const char* title;
    const char* answer;
    double eng::ListObject::*edge;
    double want;
  };
  const Case cases[] = {
      {1, "Left for Income and Spending", "0.1", &eng::ListObject::Left, 0.1},
      {2, "Right Margin for Income and Spending", "0.5", &eng::ListObject::Right, 0.5},
      {3, "Top for Income and Spending", "0.2", &eng::ListObject::Top, 0.2},
      {4, "Height for Income and Spending", "0.9", &eng::ListObject::Bottom, 0.9},
  };
  Edit([&](TSCREENEForm& ed) {
    ASSERT_TRUE(ed.ListView1->header()->isVisible());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      ed.ListView1->ClearSelection();
      ed.ListView1->SetSelected(0, true);
      ui.AnswerInput(true, c.answer);
      qx::testing::ClickColumnHeader(ed.ListView1, c.column);
      ASSERT_FALSE(ui.asked().empty());
      EXPECT_EQ(ui.asked().back().caption, c.title);
      EXPECT_DOUBLE_EQ(screen->ViewEntry(0)->*c.edge, c.want);
    }
  });
}

// The right button places the row at once (two decimals, the row stays
// selected); the keyboard's menu key opens the pop-up menu, whose "Screen
// Location" places it with three decimals and deselects the row.
TEST_F(ScreenEditorTest, RightButtonPlacesTheRowAndTheMenuKeyOpensThePopUp) {
  auto answer = [this](const char* left) {
    ui.AnswerModal(mrOk, [left](TForm& d) {
      auto& sizes = static_cast<TSizesForm&>(d);
      sizes.Edit1->SetText(left);
      qx::testing::ClickOn(sizes.OKButton);
    });
  };
  Edit([&](TSCREENEForm& ed) {
    ed.ListView1->ClearSelection();
    ed.ListView1->SetSelected(1, true);
    const QPoint row = ed.ListView1->visualItemRect(ed.ListView1->topLevelItem(1)).center();
    answer("0.25");
    qx::testing::ClickAt(ed.ListView1->viewport(), row, Qt::RightButton);
    qx::ProcessMessagesNow();
    EXPECT_DOUBLE_EQ(screen->ViewEntry(1)->Left, 0.25);
    EXPECT_EQ(ed.ListView1->Cell(1, 1), "0.25");
    EXPECT_EQ(ed.ListView1->FirstSelected(), 1);

    QMenu* shown = nullptr;
    qx::TPopupShower old = qx::SetPopupShower([&](QMenu* m, QPoint) { shown = m; });
    answer("0.125");
    ed.ListView1->setFocus();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10), ed.ListView1->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(ed.ListView1, &menuKey);
    qx::ProcessMessagesNow();
    qx::SetPopupShower(old);
    ASSERT_NE(shown, nullptr) << "the menu key showed no pop-up menu";
    EXPECT_EQ(ui.Pending(), 1u) << "the menu key went past the menu to the dialog";
    for (QAction* a : shown->actions())
      if (a->text() == "Screen Location") a->trigger();
    EXPECT_DOUBLE_EQ(screen->ViewEntry(1)->Left, 0.125);
    EXPECT_EQ(ed.ListView1->Cell(1, 1), "   0.125");
    EXPECT_EQ(ed.ListView1->FirstSelected(), -1);
  });
}

TEST_F(ScreenEditorTest, AddButtonsTakeEveryPickedObject) {
  Edit([&](TSCREENEForm& ed) {
    PickRows({"National Accounts", "Income and Spending"});
    qx::testing::ClickOn(ed.TimeViewsButton);
    EXPECT_EQ(ed.ListView1->Count(), 4);
  });
  ASSERT_EQ(screen->ViewCount(), 4);
  std::vector<std::string> added;
  for (int i = 2; i < 4; ++i) added.push_back(screen->ViewEntry(i)->Item->ShortName);
  std::sort(added.begin(), added.end());
  EXPECT_EQ(added, (std::vector<std::string>{"Income and Spending", "National Accounts"}));
  EXPECT_EQ(screen->Marked, 0);
}

}  // namespace
}  // namespace qx::shell::testing

// The sample's screen shown in the running program after the project opened
// its time graph as a window of its own.
namespace qx::shell::testing {
namespace {

class ScreensInTheProgram : public ProgramFolderTest {
 protected:
  ScreensInTheProgram() : ProgramFolderTest("qx_scr_") {}
};

TEST_F(ScreensInTheProgram, ShowingTheScreenTakesEveryViewIntoTheMainWindow) {
  ASSERT_TRUE(StartProgram(ProgramPath(), SampleWords()));
  TRtgForm* rtg = RtgForm();
  rtg->Show();
  qx::TTimer::AdvanceTimers(1000);
  auto* graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
  auto* path = dynamic_cast<XYGraphObject*>(eng::FindObject("Income-Consumption Path", eng::ObjectType::XYView));
  eng::BasicObject* screen = eng::FindObject("Cycle Screen", eng::ObjectType::Screen);
  ASSERT_TRUE(graph && path && screen);
  ASSERT_NE(graph->Form1, nullptr);
  ASSERT_FALSE(graph->Form1->ChildOfMain()) << "the project opens its graph in a window of its own";

  // The screen's button on the view bar.
  ASSERT_TRUE(eng::IconsFormExists());
  eng::IconsForm()->Show();
  qx::ProcessMessagesNow();
  eng::TIconButton* button = nullptr;
  for (eng::TIconButton* b : eng::IconsForm()->Buttons())
    if (b->ListObject1 != nullptr && b->ListObject1->Item == screen) button = b;
  ASSERT_NE(button, nullptr);
  qx::testing::ClickOn(button);
  qx::ProcessMessagesNow();

  ASSERT_NE(path->Form1, nullptr);
  EXPECT_TRUE(graph->Form1->ChildOfMain());
  EXPECT_TRUE(path->Form1->ChildOfMain());
  EXPECT_EQ(rtg->MDIChildCount(), 2);
  // Side by side at the screen's fractions: the graph on the left 60 %, the
  // path beside it, not behind it.
  EXPECT_LE(graph->Form1->Left() + graph->Form1->Width(), path->Form1->Left() + 1);

  // "Tile" reaches both.
  rtg->MainMenu1->Items()->Find("Views")->Find("Multi-View Screen")->Find("Tile")->Click();
  qx::ProcessMessagesNow();
  EXPECT_EQ(graph->Form1->Left(), 0);
  EXPECT_EQ(graph->Form1->Top(), 0);
  EXPECT_GT(path->Form1->Left(), 0);
  EXPECT_EQ(path->Form1->Top(), 0);
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

// A spreadsheet window inside the main window, Size of it wide and high.
TSpread2Form* OpenSpreadsheetWindow(double size) {
  auto* sheet = static_cast<SpreadObject*>(eng::NewObject(eng::ObjectType::Spreadsheet));
  sheet->FormStyle = 1;
  sheet->SetSize(0.0, 0.0, size, size);
  qx::ProcessMessagesNow();
  return sheet->Form2;
}

// The centre of the caption's "+" (window pixels).
QPoint PlusButtonCentre(TSpread2Form* f) {
  const skin::TNCButton* plus = f->oxForm1->CustomButton(0);
  return QPoint(plus->Left + plus->Width / 2, plus->Top + plus->Height / 2);
}

// The spreadsheet frame's buttons under the mouse: the "Links" bar's tool-box
// button puts the tool box away and brings it back, and the caption's "+"
// brings back a "Links" bar that the user closed.
TEST_F(ScreenWindowTest, SpreadsheetButtonsToggleTheToolBoxAndTheLinksBar) {
  bool toolBox = true;
  views.ToolBox = [&] { toolBox = true; };
  views.ToolBoxShows = [&] { return toolBox; };
  views.ToolBoxHide = [&] { toolBox = false; };
  TSpread2Form* f = OpenSpreadsheetWindow(0.5);
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(f->LinksBar->isHidden());
  ASSERT_TRUE(f->LinksBar->FloatWindow()->isVisible());

  QPushButton* toolBoxButton = nullptr;
  for (QPushButton* b : f->LinksBar->findChildren<QPushButton*>())
    if (b->text() == "Tool Box") toolBoxButton = b;
  ASSERT_NE(toolBoxButton, nullptr);
  qx::testing::ClickOn(toolBoxButton);
  EXPECT_FALSE(toolBox);
  qx::testing::ClickOn(toolBoxButton);
  EXPECT_TRUE(toolBox);
  // A tool box a window manager minimised still shows to the toolkit, but
  // not on the screen: one click brings it back (the user's own command,
  // which a view's activation is not).
  bool minimised = true;
  views.ToolBoxOnTheScreen = [&] { return toolBox && !minimised; };
  views.ToolBox = [&] { ADD_FAILURE() << "the view's way of showing the tool box, not the user's"; };
  views.ToolBoxBack = [&] { minimised = false; };
  qx::testing::ClickOn(toolBoxButton);
  EXPECT_FALSE(minimised) << "one click left the minimised tool box away";
  EXPECT_TRUE(toolBox);
  views.ToolBoxOnTheScreen = nullptr;
  views.ToolBoxBack = nullptr;

  f->LinksBar->FloatWindow()->Close();
  qx::ProcessMessagesNow();
  EXPECT_FALSE(f->LinksBar->FloatWindow()->isVisible());
  // The caption's "+", clicked with the mouse.
  EXPECT_EQ(f->oxForm1->CustomButton(0)->Hint, "Show Link ToolBar");
  const QPoint at = PlusButtonCentre(f);
  qx::testing::ClickAt(f, at);
  EXPECT_TRUE(f->LinksBar->FloatWindow()->isVisible());
  qx::testing::ClickAt(f, at);
  EXPECT_FALSE(f->LinksBar->FloatWindow()->isVisible());
}

// The "Links" bar floats at the lower right of the window's client area, 40
// pixels in, in a window of its own with a painted caption "Links": from
// the window's first showing, and again after the caption's "+" hid it and
// showed it.
TEST_F(ScreenWindowTest, SpreadsheetLinksBarFloatsAtTheLowerRight) {
  TSpread2Form* f = OpenSpreadsheetWindow(0.6);
  ASSERT_NE(f, nullptr);
  qx::TDockForm* w = f->LinksBar->FloatWindow();
  const QPoint at = PlusButtonCentre(f);
  for (const char* when : {"first shown", "after \"+\" twice"}) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(w->isVisible());
    const qx::TPoint o = f->ClientOrigin();
    EXPECT_EQ(w->Left() + w->Width(), o.X + f->ClientWidth() - 40);
    EXPECT_EQ(w->Top() + w->Height(), o.Y + f->ClientHeight() - 40);
    qx::testing::ClickAt(f, at);
    qx::testing::ClickAt(f, at);
  }
  EXPECT_EQ(w->Caption(), "Links");
  EXPECT_EQ(f->LinksBar->Dock(), qx::dkFloat);

  // What the user sees: the window with the bar over it.
  QImage shot = f->Frame()->grab().toImage();
  const QImage bar = w->grab().toImage();
  ASSERT_FALSE(bar.isNull());
  // The painted caption differs from the bar's face below it.
  const qx::TRect client = w->ClientRectInWindow();
  EXPECT_NE(bar.pixel(client.Left + 2, client.Top / 2), bar.pixel(client.Left + 2, client.Top + 2));
  {
    QPainter p(&shot);
    const QPoint frameOrigin = f->Frame()->mapToGlobal(QPoint(0, 0));
    p.drawImage(QPoint(w->Left(), w->Top()) - frameOrigin, bar);
  }
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(shot.save(QX_BINARY_DIR "/screenshots/spreadsheet-links-bar.png"));
}

// A spreadsheet window whose lower right lies past the screen's edge still
// shows its "Links" bar on the screen, where the user can reach it.
TEST_F(ScreenWindowTest, SpreadsheetLinksBarStaysOnTheScreen) {
  auto* sheet = static_cast<SpreadObject*>(eng::NewObject(eng::ObjectType::Spreadsheet));
  sheet->FormStyle = 0;
  sheet->SetSize(0.0, 0.0, 0.5, 0.5);
  qx::ProcessMessagesNow();
  TSpread2Form* f = sheet->Form2;
  ASSERT_NE(f, nullptr);
  f->Frame()->move(qx::ScreenWidth() - 60, qx::ScreenHeight() - 60);
  qx::ProcessMessagesNow();
  const QPoint at = PlusButtonCentre(f);
  qx::testing::ClickAt(f, at);
  qx::testing::ClickAt(f, at);
  qx::TDockForm* w = f->LinksBar->FloatWindow();
  ASSERT_TRUE(w->isVisible());
  EXPECT_GE(w->Left(), 0);
  EXPECT_GE(w->Top(), 0);
  EXPECT_LE(w->Left() + w->Width(), qx::ScreenWidth());
  EXPECT_LE(w->Top() + w->Height(), qx::ScreenHeight());
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

// The spreadsheet frame's menu is owner-drawn: its Edit menu, opened from
// the frame's bar, answers first letters (it has no accelerators).
TEST_F(ScreenWindowTest, SpreadsheetMenuIsOwnerDrawn) {
  auto* sheet = static_cast<SpreadObject*>(eng::NewObject(eng::ObjectType::Spreadsheet));
  sheet->FormStyle = 1;
  sheet->SetSize(0.0, 0.0, 0.6, 0.6);
  ASSERT_NE(sheet->Form2, nullptr);
  qx::ProcessMessagesNow();
  TSpread2Form* f = sheet->Form2;
  EXPECT_EQ(f->MainMenu1->Options(),
            static_cast<qx::skin::ToxmOptions>(qx::skin::oxmMultiLine | qx::skin::oxmUseTagAsImageIndex));
  qx::TMenuItem* edit = f->MainMenu1->Items()->Find("Edit");
  QMenuBar* bar = f->MainMenu1->Bar();
  ASSERT_TRUE(bar->isVisible());
  qx::testing::ClickAt(bar, bar->actionGeometry(edit->Action()).center());
  auto* popup = dynamic_cast<qx::TMenuWindow*>(edit->SubMenu());
  ASSERT_TRUE(popup && popup->isVisible());
  EXPECT_TRUE(popup->OwnerDrawn());
  EXPECT_TRUE(qx::skin::ShortCutShows(*edit->Find("Cut")));
  QTest::keyClick(popup, 'c');
  EXPECT_EQ(popup->activeAction(), edit->Find("Cut")->Action());
  QTest::keyClick(popup, 'c');
  EXPECT_EQ(popup->activeAction(), edit->Find("Copy")->Action());
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_FALSE(popup->isVisible());
}

}  // namespace
}  // namespace qx::shell::testing
