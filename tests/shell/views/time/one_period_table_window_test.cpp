// The one-period table window: its layout, the cell texts, and typing a
// value for the model date.
#include "shell/views/time/one_period_table_window.h"

#include <QTest>

#include "controls/typed_edit.h"
#include "engine/periods.h"
#include "shell/startup/startup.h"
#include "tests/shell/views/view_test_fixture.h"

namespace eng = qx::engine;

namespace qx::shell::testing {
namespace {

class OneTableTest : public ViewTest {
 protected:
  TGraphObject* Table(int series, std::int32_t columns) {
    TGraphObject* v = AddView(3, 1, 40);
    v->Columns = columns;
    for (int k = 0; k < series; ++k) v->AddSeries(AddVariable("V" + std::to_string(k), k));
    Open(*v, 435, 300);
    return v;
  }
};

TEST_F(OneTableTest, Layout) {
  struct Case {
    int series, columns, rows;
  };
  const Case cases[] = {{5, 2, 3}, {0, 2, 1}, {3, 1, 3}, {8, 4, 2}, {1, 3, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.series) + " series, " + std::to_string(k.columns) + " columns");
    TGraphObject* v = Table(k.series, k.columns);
    TTgf3Form* f = v->Form3;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ColCount(), k.columns);
    EXPECT_EQ(f->RowCount(), k.rows);
    // The cells fill the grid.
    const int h = f->ClientHeight() - 22;
    EXPECT_EQ(f->RowHeight(), (h - k.rows - 4) / k.rows);
    EXPECT_EQ(f->ColWidth(), (f->ClientWidth() - k.columns - 5) / k.columns);
    eng::FreeObject(v);
  }
  TGraphObject* v = Table(5, 2);
  EXPECT_EQ(v->Form3->SeriesOfCell(1, 1), 3);
  EXPECT_EQ(v->Form3->SeriesOfCell(0, 2), 4);
  EXPECT_EQ(v->Form3->SeriesOfCell(1, 2), -1);  // the last row's right cell stays empty
  EXPECT_EQ(v->Form3->CellTexts(1, 2).Label, "");
}

TEST_F(OneTableTest, RoleTags) {
  struct Case {
    std::int32_t kind, role;
    std::string tag;
  };
  const Case cases[] = {
      {eng::VariableKind::Data, 1, "endog"},      {eng::VariableKind::Error, 4, "latentvar"},
      {eng::VariableKind::Data, 2, "exog"},       {eng::VariableKind::Error, 3, "errorterm"},
      {eng::VariableKind::Data, 0, "n.a."},       {eng::VariableKind::Constant, 1, "constant"},
      {eng::VariableKind::String, 2, "string"},
  };
  for (const Case& k : cases) {
    eng::VariableObjectX v;
    v.Kind = k.kind;
    v.Role = k.role;
    EXPECT_EQ(RoleTag(v), k.tag) << k.kind << " " << k.role;
    eng::DetachObject(&v);
  }
}

TEST_F(OneTableTest, ALaggedSeriesShowsItsLagButTypingWritesTheModelDate) {
  eng::ModelDate = 5;
  eng::VariableObjectX* y = AddVariable("Y", 400);
  y->Description = "Income";
  y->Role = 1;
  y->SetValue(4, 390);
  TGraphObject* v = AddView(3, 1, 40);
  v->AddSeries(y, "Y[-1]")->Lag = -1;
  Open(*v, 435, 300);
  TTgf3Form* f = v->Form3;
  TTgf3Form::TCellTexts t = f->CellTexts(0, 0);
  EXPECT_EQ(t.Label, "Income[-1]");
  EXPECT_EQ(t.Tag, "endog");
  EXPECT_EQ(t.Value, "390.00");

  script.AnswerModal(mrOk, [](TForm& dialog) {
    auto* edit = dialog.findChild<TExtEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetFloatValue(), 400.0);  // the value at the model date
    edit->SetFloatValue(7.5);
  });
  f->SelectCell(0, 0);
  f->Grid3Click();
  EXPECT_EQ(y->ValueAt(5), 7.5);
  EXPECT_EQ(y->ValueAt(4), 390);
  EXPECT_FALSE(f->RepeatBtn->isHidden());
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, "Enter value:");

  // A computed period refreshes the cells; Update hides the repeat button.
  y->SetValue(4, 395);
  v->ObsUpdate(9);
  EXPECT_EQ(f->CellTexts(0, 0).Value, "395.00");
  v->Update();
  EXPECT_TRUE(f->RepeatBtn->isHidden());

  // A cancelled dialog keeps the value and still offers to recompute.
  script.AnswerModal(mrCancel);
  f->Grid3Click();
  EXPECT_EQ(y->ValueAt(5), 7.5);
  EXPECT_FALSE(f->RepeatBtn->isHidden());

  // A click on an empty cell asks nothing.
  v->Columns = 2;
  v->Setup();
  f->SelectCell(1, 0);
  f->Grid3Click();
  EXPECT_EQ(script.asked().size(), 2u);
}

TEST_F(OneTableTest, EvaluationProblemsShowInTheCell) {
  eng::ModelDate = 1;
  eng::VariableObjectX* y = AddVariable("Y", -1);
  TGraphObject* v = AddView(3, 1, 40);
  v->AddSeries(y, "Y[-1]")->Lag = -1;
  v->AddSeries(y, "d:Y")->TimeTransform = eng::TimeTransform::Difference;
  v->AddSeries(y, "log(Y)")->ScaleTransform = eng::ScaleTransform::Log;
  Open(*v, 435, 300);
  EXPECT_EQ(v->Form3->CellTexts(0, 0).Value, "*****");
  EXPECT_EQ(v->Form3->CellTexts(1, 0).Value, "-----");
  EXPECT_EQ(v->Form3->CellTexts(0, 1).Value, "ERROR");
  EXPECT_EQ(v->Form3->CellTexts(0, 1).Label, "log(Y)");
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

TEST_F(OneTableTest, ActivationSetsTheHelpTopicsAndHidesTheRepeatButton) {
  TGraphObject* v = Table(2, 2);
  v->HelpTopic = "taxes.htm";
  TTgf3Form* f = v->Form3;
  // Another view's window takes the input; then the user comes back to the
  // table's window.
  TGraphObject* other = Table(1, 1);
  other->Form3->activateWindow();
  qx::ProcessMessagesNow();
  int toolBoxShows = 0;
  views.ToolBox = [&] { ++toolBoxShows; };
  f->RepeatBtn->show();
  HelpPage = "index.htm";
  f->activateWindow();
  qx::ProcessMessagesNow();
  EXPECT_EQ(HelpPage, "timeview.htm|Time Views");
  EXPECT_EQ(ViewHelpTopic, "taxes.htm");
  EXPECT_EQ(toolBoxShows, 1);
  EXPECT_TRUE(f->RepeatBtn->isHidden());
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

// A value typed into a table that was not the active window: without a
// window manager the table becomes active only once the query box has gone,
// and that activation leaves the repeat button the entry showed.
TEST_F(OneTableTest, AValueTypedIntoAnInactiveTableKeepsTheRepeatButton) {
  TGraphObject* v = Table(2, 2);
  TTgf3Form* f = v->Form3;
  TGraphObject* other = Table(1, 1);
  other->Form3->activateWindow();
  qx::ProcessMessagesNow();
  ASSERT_FALSE(f->isActiveWindow());
  script.AnswerModal(mrOk, [](TForm& dialog) { dialog.findChild<TExtEdit*>()->SetFloatValue(441); });
  QTest::mouseClick(f->Grid3, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(v->SeriesVariable(0)->ValueAt(eng::ModelDate), 441);
  f->activateWindow();  // the activation that follows the closed box
  qx::ProcessMessagesNow();
  EXPECT_FALSE(f->RepeatBtn->isHidden());
  // Coming back to the table later hides it as ever.
  other->Form3->activateWindow();
  qx::ProcessMessagesNow();
  f->activateWindow();
  qx::ProcessMessagesNow();
  EXPECT_TRUE(f->RepeatBtn->isHidden());
}

}  // namespace
}  // namespace qx::shell::testing
