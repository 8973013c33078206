// The data grid window: rows of the view's range, typing values in time
// mode, and the cases of a data table in case mode.
#include "shell/views/time/data_grid_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/directories.h"
#include "engine/periods.h"
#include "platform/ui/form.h"
#include "tests/common/failing_disk.h"
#include "tests/common/file_text.h"
#include "tests/common/widget_clicks.h"
#include "tests/controls/edit_keys.h"
#include "tests/shell/views/view_test_fixture.h"

namespace eng = qx::engine;
namespace fs = std::filesystem;
using qx::testing::Slurp;

namespace qx::shell::testing {
namespace {

class DataGridTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    dir = fs::temp_directory_path() / ("qx_datagrid_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    eng::ModelDirectory = dir.string() + "/";
    y = AddVariable("Y", 400);
    y->Description = "Income";
    c = AddVariable("C", 260);
    c->Description = "Consume";
    rate = AddVariable("TaxRate", 0.2);
    rate->Description = "Taxrate";
    rate->Kind = eng::VariableKind::Constant;
  }
  void TearDown() override {
    ViewTest::TearDown();
    fs::remove_all(dir);
  }

  // A case grid over the cases of Table (the file's bytes).
  TGraphObject* CaseGrid(const std::string& table, std::int32_t cases = 5) {
    TGraphObject* v = AddView(2, 1, cases);
    v->Description = "Cases";
    v->ByCase = 1;
    v->AddSeries(y);
    v->AddSeries(c);
    v->AddSeries(rate);
    host.Documents[eng::ModelDirectory + "Cases.dat"] = eng::FileDocument(table);
    Open(*v, 435, 300);
    return v;
  }

  fs::path dir;
  eng::VariableObjectX* y = nullptr;
  eng::VariableObjectX* c = nullptr;
  eng::VariableObjectX* rate = nullptr;
};

TEST_F(DataGridTest, RowsOfTheRangeAndColumnsOfTheFirstEightSeries) {
  TGraphObject* v = AddView(2, 3, 7);
  v->AddSeries(y);
  v->AddSeries(y, "Y[-1]")->Lag = -1;
  eng::VariableObjectX* s = AddVariable("S");
  s->Kind = eng::VariableKind::String;
  s->SetStringValue(4, "abc");
  v->AddSeries(s);
  for (int k = 0; k < 7; ++k) v->AddSeries(c);
  y->SetValue(2, 390);
  Open(*v, 435, 300);
  TTgf2Form* f = v->Form2;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->RowCount(), 6);
  EXPECT_EQ(f->Grid2->ColCount(), 9);
  EXPECT_EQ(f->Grid2->FixedCols(), 1);
  EXPECT_EQ(f->Grid2->FixedRows(), 1);
  EXPECT_EQ(f->Grid2->DefaultColWidth(), 50);
  EXPECT_EQ(f->Grid2->DefaultRowHeight(), 14);
  EXPECT_EQ(f->Cell(0, 0), "obs");
  const char* labels[] = {"   3", "   4", "   5", "   6", "   7"};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(f->Cell(0, r), labels[r - 1]);
  EXPECT_EQ(f->Cell(1, 0), "  Income");
  EXPECT_EQ(f->Cell(2, 0), " Income[-1]");
  EXPECT_EQ(f->Cell(1, 1), "400.00");
  EXPECT_EQ(f->Cell(2, 1), "390.00");  // observation 2, the lag applied
  EXPECT_EQ(f->Cell(3, 2), "     abc");  // a string padded to 8
  EXPECT_EQ(f->Cell(8, 0), " Consume");
  EXPECT_FALSE(f->SaveData1->Visible());

  // Each computed period rewrites its row.
  y->SetValue(6, 455.5);
  v->ObsUpdate(6);
  EXPECT_EQ(f->Cell(1, 4), "455.50");
  v->ObsUpdate(99);  // outside the grid: nothing
}

TEST_F(DataGridTest, TypingAValueInTimeMode) {
  TGraphObject* v = AddView(2, 3, 7);
  v->AddSeries(y);
  v->AddSeries(y, "Y[-1]")->Lag = -1;
  Open(*v, 435, 300);
  TTgf2Form* f = v->Form2;

  // Through the grid's own editor, as the user types.
  ASSERT_TRUE(f->Grid2->FocusCell(1, 2));
  f->Grid2->ShowEditor();
  ASSERT_TRUE(f->Grid2->EditorMode());
  for (char ch : std::string("2.5")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(f->Grid2->InplaceEditor(), &press);
  }
  EXPECT_EQ(f->Cell(1, 2), "2.5");
  EXPECT_EQ(y->ValueAt(4), 2.5);
  EXPECT_FALSE(f->RepeatBtn->isHidden());
  // Return ends the typing: the cell shows the value as its variable does
  // (its width and decimals, as the column's other cells), and the repeat
  // button stays.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(f->Grid2->InplaceEditor(), &enter);
  EXPECT_FALSE(f->Grid2->EditorMode());
  EXPECT_EQ(f->Cell(1, 2), "  2.50");
  EXPECT_FALSE(f->RepeatBtn->isHidden());

  f->Grid2SetEditText(1, 3, "abc");
  f->Grid2SetEditText(1, 3, "");
  EXPECT_EQ(y->ValueAt(5), 400);

  // A lagged series cannot be typed into, nor its cell selected.
  f->Grid2SetEditText(2, 3, "7");
  EXPECT_EQ(y->ValueAt(5), 400);
  EXPECT_FALSE(f->Grid2SelectCell(2, 3));
  // The grid asks before it moves there: the lagged column stays unselected.
  EXPECT_FALSE(f->Grid2->FocusCell(2, 3));
  EXPECT_EQ(f->Grid2->Col(), 1);
  EXPECT_TRUE(f->Grid2SelectCell(1, 3));
  EXPECT_TRUE(f->Grid2SelectCell(5, 3));  // no series there
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage),
            (std::vector<std::string>{"XX Cannot modify a transformed variable", "Cannot modify a transformed variable",
                                      "Cannot modify a transformed variable"}));

  // The repeat button recomputes and redraws.
  int solves = 0;
  views.Solve = [&] { ++solves; };
  f->RepeatBtn->Click();
  EXPECT_EQ(solves, 1);
  EXPECT_TRUE(f->RepeatBtn->isHidden());
  ASSERT_FALSE(host.ViewChanges.empty());
  EXPECT_EQ(host.ViewChanges.back(), (eng::RecordingHost::ViewChange{true, true, true}));
  eng::ExpRunning = true;
  f->RepeatBtnClick();
  eng::ExpRunning = false;
  EXPECT_EQ(solves, 1);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage).back(), "Please wait for the previous command to finish.");
}

// Tab in the grid's editor, on every road to the data grid window (a
// window of its own and a child of the main window in time mode, a case
// grid): the edit ends with the typed value kept and shown as Return shows
// it, and the keys go to the next control the user sees: the repeat button
// that the typed value brought up, or the grid itself where nothing else
// takes the keys; from the button the next Tab goes back to the grid, never
// to the window itself. The keys typed are real ones, each to the control
// that has the focus; the first value's keys come in together, faster than
// the editor opens, and each of them lands in the cell, in order.
TEST_F(DataGridTest, TabEndsTheEditAsReturnDoesAndTheKeysGoToTheNextControlShown) {
  struct Road {
    std::string name;
    bool child, byCase;
    std::string typed, again;  // the cell once 111 is typed, and once 5 is
  };
  for (const Road& road : {Road{"a window", false, false, "111.00", "  5.00"},
                           Road{"a child of the main window", true, false, "111.00", "  5.00"},
                           Road{"a case grid", false, true, "111", "5"}}) {
    SCOPED_TRACE(road.name);
    std::unique_ptr<TMainForm> main;
    if (road.child) {
      main = std::make_unique<TMainForm>();
      main->SetBounds(0, 0, 1000, 700);
      main->Show();
    }
    TGraphObject* v = nullptr;
    if (road.byCase) {
      v = CaseGrid("Income\tConsume\r\n400\t260\r\n410\t270\r\n");
    } else {
      v = AddView(2, 3, 7);
      v->AddSeries(y);
      v->FormStyle = road.child ? 1 : 0;
      Open(*v, 435, 300);
    }
    TTgf2Form* f = v->Form2;
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ChildOfMain(), road.child);
    f->Show();
    f->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f->window()));
    const auto type = [](const std::string& keys) {
      for (const char k : keys) QTest::keyClick(QApplication::focusWidget(), k);
    };
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    qx::testing::ClickAt(f->Grid2->viewport(), f->Grid2->CellRect(1, 2).center());
    ASSERT_EQ(QApplication::focusWidget(), f->Grid2);
    QueueTypedKeys(f->window()->windowHandle(), "111");
    QApplication::processEvents();
    ASSERT_TRUE(f->Grid2->EditorMode());
    key(Qt::Key_Tab);
    EXPECT_FALSE(f->Grid2->EditorMode()) << "the editor stayed open";
    EXPECT_EQ(f->Cell(1, 2), road.typed);
    EXPECT_EQ(road.byCase ? y->ValueAt(eng::ModelDate) : y->ValueAt(4), 111);
    if (!road.byCase) {
      // The repeat button, shown by the typed value, has the keys: a digit
      // does nothing there, and Tab goes on to the grid.
      ASSERT_TRUE(f->RepeatBtn->isVisible());
      EXPECT_EQ(QApplication::focusWidget(), f->RepeatBtn);
      type("5");
      EXPECT_EQ(f->Cell(1, 2), road.typed);
      key(Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), f->Grid2)
        << "the keys went to " << (QApplication::focusWidget() == f ? "the window itself" : "another control");
    type("5");
    key(Qt::Key_Return);
    EXPECT_EQ(f->Cell(1, 2), road.again) << "the 5 typed did not land in the cell";
    eng::FreeObject(v);
  }
}

// The window has no caption: the square at its title's right end closes it.
TEST_F(DataGridTest, TheSquareAtTheTitleClosesTheWindow) {
  TGraphObject* v = AddView(2, 3, 7);
  v->AddSeries(y);
  Open(*v, 435, 300);
  TTgf2Form* f = v->Form2;
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->CloseBox, nullptr);
  EXPECT_EQ(f->CloseBox->geometry(), QRect(f->ClientWidth() - 17, 1, 16, 16));
  QPointer<TTgf2Form> alive(f);
  qx::testing::ClickOn(f->CloseBox);
  QApplication::processEvents();
  EXPECT_TRUE(!alive || !alive->isVisible());
  EXPECT_EQ(v->Form2, nullptr);
}

TEST_F(DataGridTest, CasesOfADataTable) {
  eng::ModelDate = 5;
  TGraphObject* v = CaseGrid("Consume\tExtra\tTaxrate\r\n260\t9\t0.25\r\n\t9\t0.3\r\n280\t9\t0.35\r\n");
  TTgf2Form* f = v->Form2;
  EXPECT_EQ(f->Cell(0, 0), "case");
  EXPECT_TRUE(f->SaveData1->Visible());
  EXPECT_EQ(f->Cell(0, 1), "1 **");
  EXPECT_EQ(f->Cell(0, 2), "2");
  EXPECT_EQ(f->Cell(1, 1), "");  // no column for Income
  EXPECT_EQ(f->Cell(2, 1), "260");
  EXPECT_EQ(f->Cell(3, 3), "0.35");
  // Case 1 is current: at the model date, and everywhere for a constant.
  EXPECT_EQ(c->ValueAt(5), 260);
  EXPECT_EQ(c->BaseValueAt(5), 260);
  EXPECT_EQ(c->ValueAt(6), 260);
  EXPECT_EQ(rate->ValueAt(1), 0.25);
  EXPECT_EQ(rate->BaseValueAt(40), 0.25);

  c->SetValue(5, 1);
  EXPECT_TRUE(f->Grid2SelectCell(2, 3));
  EXPECT_EQ(f->Cell(0, 1), "1");
  EXPECT_EQ(f->Cell(0, 3), "3 **");
  EXPECT_EQ(c->ValueAt(5), 280);
  EXPECT_EQ(rate->ValueAt(17), 0.35);
  // An empty cell of the chosen case leaves its variable alone.
  f->Grid2SelectCell(2, 2);
  EXPECT_EQ(c->ValueAt(5), 280);
  EXPECT_EQ(rate->ValueAt(17), 0.3);

  // A case grid is set up once per window.
  v->Setup();
  EXPECT_EQ(f->Cell(0, 2), "2 **");

  // "Save Data" writes the matched columns, and they read back the same.
  f->SaveData1->Click();
  const std::string saved = Slurp(dir / "Cases.dat");
  EXPECT_EQ(saved, "Consume\tTaxrate\r\n260\t0.25\r\n\t0.3\r\n280\t0.35\r\n\t\r\n\t\r\n");
  std::vector<std::string> before;
  for (int r = 1; r < 6; ++r)
    for (int col = 1; col <= 3; ++col) before.push_back(f->Cell(col, r));
  f->Close();
  host.Documents[eng::ModelDirectory + "Cases.dat"] = eng::FileDocument(saved);
  Open(*v, 435, 300);
  ASSERT_NE(v->Form2, nullptr);
  std::vector<std::string> after;
  for (int r = 1; r < 6; ++r)
    for (int col = 1; col <= 3; ++col) after.push_back(v->Form2->Cell(col, r));
  EXPECT_EQ(after, before);
  EXPECT_EQ(v->Form2->Cell(3, 2), "0.3");
  EXPECT_EQ(v->Form2->Cell(0, 1), "1 **");
}

TEST_F(DataGridTest, RaggedTablesReadSafely) {
  struct Case {
    std::string name;
    std::string table;
  };
  const Case cases[] = {
      {"more cells than headers, no final line end", "Consume\r\n260\t999\t777\r\n270"},
      {"LF alone", "Consume\n260\t999\t777\n270\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TGraphObject* v = CaseGrid(k.table);
    TTgf2Form* f = v->Form2;
    EXPECT_EQ(f->Cell(0, 1), "1 **");
    EXPECT_EQ(f->Cell(0, 2), "2");
    EXPECT_EQ(f->Cell(2, 1), "260");
    EXPECT_EQ(f->Cell(2, 2), "270");
    EXPECT_EQ(f->Cell(1, 1), "");
    EXPECT_EQ(f->Cell(3, 1), "");
    eng::FreeObject(v);
  }
  // A missing table leaves the case grid empty.
  TGraphObject* v = CaseGrid("");
  EXPECT_EQ(v->Form2->Cell(0, 1), "");
  EXPECT_EQ(v->Form2->RowCount(), 6);
}

TEST_F(DataGridTest, SaveDataReportsAFileItCannotWrite) {
  TGraphObject* v = CaseGrid("Consume\r\n260\r\n");
  eng::ModelDirectory = (dir / "missing" / "").string();
  v->Form2->SaveData1Click();
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_NE(script.asked()[0].text.find("Cases.dat"), std::string::npos);
}

// "Save Data" on a failing disk: the data file it was to replace stays
// byte for byte, and the error box names the file and the reason.
class DataGridOnAFailingDisk : public DataGridTest, public ::testing::WithParamInterface<qx::testing::DiskCondition> {};

TEST_P(DataGridOnAFailingDisk, SaveDataAndCopyGraphicKeepTheOldFileAndSayWhichAndWhy) {
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  TGraphObject* v = CaseGrid("Consume\tIncome\r\n260.125\t400.5\r\n270.25\t410.75\r\n280.5\t420\r\n");
  const qx::testing::WriterCase save{"the data grid's Save Data",
                                     [this, v](const std::string& path, const std::string&) {
                                       const fs::path p(path);
                                       eng::ModelDirectory = p.parent_path().string() + "/";
                                       v->Description = p.stem().string();
                                       const std::size_t before = script.asked().size();
                                       v->Form2->SaveData1Click();
                                       return script.asked().size() > before ? script.asked().back().text
                                                                             : std::string();
                                     },
                                     "Cases.dat"};
  const qx::testing::WriterCase picture{"the view's Copy Graphic to File",
                                        [this, v](const std::string& path, const std::string&) {
                                          const std::size_t before = script.asked().size();
                                          script.AnswerFile(true, path);
                                          v->Form2->CopyGraphicToFile();
                                          std::string shown;
                                          for (std::size_t i = before; i < script.asked().size(); ++i)
                                            if (script.asked()[i].kind == ScriptedInteraction::kMessage)
                                              shown = script.asked()[i].text;
                                          return shown;
                                        },
                                        "graphic.bmp"};
  // The painter hands large pictures to the threads of the global pool; a
  // writing process forked while idle threads wait there would hand its
  // picture to threads it does not have, and wait for ever. They go first.
  QThreadPool::globalInstance()->waitForDone();
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), {save, picture});
}

INSTANTIATE_TEST_SUITE_P(Disk, DataGridOnAFailingDisk, ::testing::ValuesIn(qx::testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

// The model file names the view, and so the data file: the file stays in
// the model's folder whatever the name says.
TEST_F(DataGridTest, SaveDataWritesOnlyIntoTheModelFolder) {
  const fs::path model = dir / "model";
  fs::create_directories(model);
  eng::ModelDirectory = model.string() + "/";
  TGraphObject* v = CaseGrid("Consume\r\n260\r\n");
  for (const std::string& name :
       {std::string("../escaped"), std::string("sub/../../escaped"), std::string("../../../../../../tmp/escaped")}) {
    script.Clear();
    v->Description = name;
    v->Form2->SaveData1Click();
    ASSERT_EQ(script.asked().size(), 1u) << name;
    EXPECT_NE(script.asked()[0].text.find("lies outside the model folder"), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(dir / "escaped.dat")) << name;
  }
  EXPECT_FALSE(fs::exists("/tmp/escaped.dat"));
  script.Clear();
  v->Description = "Cases";
  v->Form2->SaveData1Click();
  EXPECT_TRUE(script.asked().empty());
  EXPECT_TRUE(fs::exists(model / "Cases.dat"));
}

}  // namespace
}  // namespace qx::shell::testing
