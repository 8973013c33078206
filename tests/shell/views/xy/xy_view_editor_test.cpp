// The XY view editor over the sample's XY view: three rows per trace,
// the refusals of the wrong drag sources and targets, trace moves, the range
// after a pick, and a view defined in the editor that saves and reads back.

#include "shell/views/xy/xy_view_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "platform/ui/message_boxes.h"
#include "shell/views/time/time_view_editor.h"
#include "tests/common/message_box_parts.h"
#include "tests/common/radio_group_items.h"
#include "tests/common/widget_clicks.h"
#include "tests/shell/main_window/main_window_commands_fixture.h"

namespace qx::shell::testing {
namespace {

namespace eng = qx::engine;
namespace OT = eng::ObjectType;

class XYViewEditorTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    InstallViewEditors();
    LoadSample();
    view = static_cast<XYGraphObject*>(Find("Income-Consumption Path", OT::XYView));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->TraceCount(), 1);
  }
  void Open(std::function<void(TXYgfForm&)> act = {}) {
    ui.AnswerModal(mrOk, [act](TForm& f) {
      if (act) act(static_cast<TXYgfForm&>(f));
    });
    view->Specify();
  }
  static void Focus(TXYgfForm& f, int row) {
    f.ListView1->ClearSelection();
    f.ListView1->SetSelected(row, true);
  }
  // Gives the trace at Row a label through the "Variable" column.
  void Label(TXYgfForm& f, int row, const std::string& label) {
    Focus(f, row);
    ui.AnswerInput(true, label);
    f.ColumnClick(XyColumn::Variable);
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (int i = 0; i < view->TraceCount(); ++i) out.push_back(view->TraceNode(i)->Text);
    return out;
  }
  XYGraphObject* view = nullptr;
};

TEST_F(XYViewEditorTest, OpeningStoresNothingAndKeepsAManualRange) {
  view->XMode = 2;
  view->XMin = 0.125;
  view->XMax = 9.875;
  const std::string before = eng::ModelBodyText();
  std::vector<std::string> captions;
  Open([&](TXYgfForm& f) {
    EXPECT_EQ(f.Min1->Text(), "      0.13");
    EXPECT_EQ(f.Max1->Text(), "      9.88");
    EXPECT_TRUE(f.XYOverTimeButton->Value() != f.XYButton->Value());
    for (int r = 0; r < f.ListView1->Count(); ++r) captions.push_back(f.ListView1->Caption(r));
    EXPECT_EQ(f.ListView1->Cell(0, XyColumn::Color), "Red");
    EXPECT_EQ(f.ListView1->Cell(1, XyColumn::Lag), " ");
  });
  EXPECT_EQ(captions, (std::vector<std::string>{"Income path", "Income", "Consume"}));
  EXPECT_EQ(view->XMin, 0.125);
  EXPECT_EQ(view->XMax, 9.875);
  EXPECT_EQ(eng::ModelBodyText(), before);
}

TEST_F(XYViewEditorTest, OnlyTracesAreDeletedAndMoved) {
  Open([&](TXYgfForm& f) {
    f.NewTrace();
    f.NewTrace();
    ASSERT_EQ(f.ListView1->Count(), 9);
    Label(f, 3, "second");
    Label(f, 6, "third");
    // Wrong sources and targets: a message each, nothing changes.
    f.DropOnDelete(4);
    f.DropOnRow(7, 0);
    f.DropOnRow(6, 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{kDeleteTraceMessage, kMoveTraceMessage, kMoveToTraceMessage}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Income path", "second", "third"}));

    // Trace 3 onto trace 1.
    f.DropOnRow(6, 0);
    std::vector<std::string> rows;
    for (int r = 0; r < f.ListView1->Count(); r += 3) rows.push_back(f.ListView1->Caption(r));
    EXPECT_EQ(rows, (std::vector<std::string>{"third", "Income path", "second"}));
    EXPECT_EQ(f.ListView1->Caption(4), "Income");  // the X row moved with its trace
    EXPECT_EQ(Labels(), rows);
    // And back down: trace 1 in front of trace 3.
    f.DropOnRow(0, 6);
    rows.clear();
    for (int r = 0; r < f.ListView1->Count(); r += 3) rows.push_back(f.ListView1->Caption(r));
    EXPECT_EQ(rows, (std::vector<std::string>{"Income path", "third", "second"}));
    EXPECT_EQ(Labels(), rows);

    // Deleting the trace row takes the trace and its three rows.
    f.DropOnDelete(3);
    EXPECT_EQ(f.ListView1->Count(), 6);
  });
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Income path", "second"}));
}

TEST_F(XYViewEditorTest, PickingTheXVariableOfTheOnlyTraceRecomputesTheRange) {
  view->XMode = 2;
  Var("G")->Minimum = 10.0;
  Var("G")->Maximum = 150.0;
  Open([&](TXYgfForm& f) {
    Focus(f, 1);  // the X row
    PickRows({"G"});
    f.VariablesButton->Click();
    EXPECT_EQ(f.ListView1->Caption(1), "G");
    EXPECT_EQ(f.RadioGroup3->ItemIndex(), 0);
    EXPECT_EQ(f.Min1->Text(), "     10.00");
  });
  EXPECT_EQ(view->XVariable(0), Var("G"));
  EXPECT_EQ(view->XMode, 0);
  EXPECT_EQ(view->XMin, 10.0);
  EXPECT_EQ(view->XMax, 150.0);
  // On a trace row the button does nothing.
  Open([&](TXYgfForm& f) {
    Focus(f, 0);
    f.VariablesButton->Click();
  });
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(XYViewEditorTest, ColumnActionsOnSeriesAndTraces) {
  view->YMode = 1;
  Open([&](TXYgfForm& f) {
    Focus(f, 2);  // Y row
    ui.AnswerInput(true, "-2");
    f.ColumnClick(XyColumn::Lag);
    EXPECT_EQ(f.ListView1->Cell(2, XyColumn::Lag), "-2");
    Focus(f, 2);
    ui.AnswerInput(true, "120");
    f.ColumnClick(XyColumn::Max);
    Focus(f, 2);
    f.ColumnClick(XyColumn::R);
    EXPECT_EQ(f.ListView1->Cell(2, XyColumn::R), "");
    // Trace styling through the focused row.
    Focus(f, 1);
    f.ColorGrid1->ClickCell(1);
    f.ListBox1->SetItemIndex(3);
    f.LineStyleClick();
    f.SpinEdit1->SetValue(4);
    EXPECT_EQ(f.ListView1->Cell(0, XyColumn::Width), "4");
    EXPECT_EQ(f.ListView1->Cell(0, XyColumn::Color), "Maroon");
  });
  EXPECT_EQ(view->YEntry(0)->Lag, -2);
  EXPECT_EQ(Var("C")->Maximum, 120.0);
  EXPECT_EQ(view->YEntry(0)->Selected, 0);
  const eng::ListObject* t = view->TraceEntry(0);
  EXPECT_EQ(t->ColorIndex, 2);
  EXPECT_EQ(t->LineStyle, 3);
  EXPECT_EQ(t->LineWidth, 4);
}

TEST_F(XYViewEditorTest, AViewDefinedInTheEditorSavesAndReadsBack) {
  Open([&](TXYgfForm& f) {
    f.NewTrace();
    Label(f, 3, "Taxes path");
    Focus(f, 4);
    PickRows({"Y"});
    f.VariablesButton->Click();
    Focus(f, 5);
    PickRows({"T"});
    f.VariablesButton->Click();
    f.Edit1->SetText("Income");
    f.Edit2->SetText("Taxes");
    f.RadioGroup4->Button(2)->click();
    f.Min2->SetText("oops");
    f.Min2->SetText("12.5");
    f.Max2->SetText("99.75");
    // A third trace left without variables.
    f.NewTrace();
  });
  ASSERT_EQ(view->TraceCount(), 3);
  EXPECT_EQ(view->YMode, 2);
  EXPECT_EQ(view->YMin, 12.5);
  EXPECT_EQ(view->YMax, 99.75);
  const std::string bytes = eng::ModelFileBytes();
  LoadBytes(bytes);
  view = static_cast<XYGraphObject*>(Find("Income-Consumption Path", OT::XYView));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->TraceCount(), 2);  // the trace without variables has no record line
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Income path", "Taxes path"}));
  EXPECT_EQ(view->XVariable(1), Var("Y"));
  EXPECT_EQ(view->YVariable(1), Var("T"));
  EXPECT_EQ(view->XCaption, "Income");
  EXPECT_EQ(view->YCaption, "Taxes");
  EXPECT_EQ(view->YMin, 12.5);
  EXPECT_EQ(view->YMax, 99.75);

  // The next set-up draws both traces.
  view->SetSize(0.0, 0.0, 0.5, 0.5);
  view->Setup();
  ASSERT_NE(view->Form1, nullptr);
  view->Update();
  EXPECT_EQ(view->PointCount, 0);
  view->FreeMemory();
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

TEST_F(XYViewEditorTest, AFreedVariableTakesItsTraceRowsAndAFreedViewItsEditor) {
  Open([&](TXYgfForm& f) {
    f.NewTrace();
    ASSERT_EQ(f.ListView1->Count(), 6);
    ASSERT_TRUE(eng::FreeObject(Var("C")));
    EXPECT_EQ(f.ListView1->Count(), 3);  // the (Y, C) trace went with C
    EXPECT_EQ(f.ListView1->Caption(0), "");
  });
  EXPECT_EQ(view->TraceCount(), 1);
  QPointer<TXYgfForm> editor = XYViewEditorOf(*view);
  ASSERT_TRUE(editor);
  ASSERT_TRUE(eng::FreeObject(view));
  EXPECT_EQ(editor->View(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(editor);
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

// The column commands reached with the mouse: the editor shows its column
// headers, and a click on a header acts on the focused row.
TEST_F(XYViewEditorTest, ColumnHeadersRunTheirCommandsUnderTheMouse) {
  struct Case {
    int row;
    int column;
    const char* answer;
    const char* prompt;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {0, XyColumn::Variable, "Path of C",
       "Please enter a line label for the graph legend:", [&] { return view->TraceNode(0)->Text == "Path of C"; }},
      {1, XyColumn::Lag, "-1", "Enter a lag value for this variable:", [&] { return view->XEntry(0)->Lag == -1; }},
      {2, XyColumn::Min, "10", "Enter the minimum value for this variable:", [&] { return Var("C")->Minimum == 10.0; }},
      {2, XyColumn::Max, "600",
       "Enter the maximum value for this variable:", [&] { return Var("C")->Maximum == 600.0; }},
  };
  Open([&](TXYgfForm& f) {
    f.Show();
    qx::ProcessMessagesNow();
    ASSERT_TRUE(f.ListView1->header()->isVisible());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.column);
      Focus(f, c.row);
      ui.AnswerInput(true, c.answer);
      qx::testing::ClickColumnHeader(f.ListView1, c.column);
      const std::vector<std::string> prompts = ui.Texts(ScriptedInteraction::kInput);
      ASSERT_FALSE(prompts.empty());
      EXPECT_EQ(prompts.back(), c.prompt);
      EXPECT_TRUE(c.done());
    }
    // "Variable" on the X row picks the trace's X variable.
    Focus(f, 1);
    PickRows({"G"});
    qx::testing::ClickColumnHeader(f.ListView1, XyColumn::Variable);
    EXPECT_EQ(view->XEntry(0)->Item, Var("G"));
    EXPECT_EQ(f.ListView1->Caption(1), "G");
    f.Hide();
  });
}

// On every page, opened by its tab, each radio group shows its items whole
// (the two range choices among them).
TEST_F(XYViewEditorTest, EveryPagesChoicesShowWhole) {
  Open([&](TXYgfForm& f) {
    f.Show();
    qx::ProcessMessagesNow();
    // As shown, and with the client area 30 pixels lower, as where the
    // window draws its own caption: each group inside the window.
    for (const int groups : qx::testing::EveryPagesRadioGroupsShowWhole(f, *f.PageControl1, 30)) EXPECT_GE(groups, 2);
    f.Hide();
  });
}

// Escape in the "Line Label" box that a click on the trace row's "Variable"
// header opens cancels the box; the editor behind it, which closes by
// Escape itself, stays open and the label stays as it was.
TEST_F(XYViewEditorTest, EscapeInTheLineLabelBoxCancelsTheBoxAndNotTheEditor) {
  const std::string label = view->TraceNode(0)->Text;
  Open([&](TXYgfForm& f) {
    f.Show();
    QApplication::setActiveWindow(&f);
    qx::ProcessMessagesNow();
    Focus(f, 0);  // the trace row
    qx::QtInteraction real;
    qx::ScopedInteraction scope(&real);
    std::string title;
    bool boxWasUp = false;
    auto* poll = new QTimer(&f);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      QWidget* box = qx::testing::ModalBox("InputBox");
      if (box == nullptr) return;
      poll->stop();
      title = box->windowTitle().toStdString();
      // Typed where the user types: in the box's field, which has the focus.
      auto* field = box->findChild<QLineEdit*>();
      ASSERT_NE(field, nullptr);
      QApplication::setActiveWindow(box);
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Escape);
      boxWasUp = box->isVisible();
      if (boxWasUp) qx::testing::BoxButton(box, "Cancel")->click();
    });
    poll->start();
    qx::testing::ClickColumnHeader(f.ListView1, XyColumn::Variable);
    EXPECT_EQ(title, "Line Label");
    EXPECT_FALSE(boxWasUp) << "Escape did not cancel the box";
    EXPECT_EQ(f.ModalResult(), qx::mrNone) << "the box's Escape closed the editor behind it";
    EXPECT_EQ(f.ListView1->Caption(0), label);
    // Escape in the editor itself still closes it.
    QApplication::setActiveWindow(&f);
    f.ListView1->setFocus();
    QTest::keyClick(f.ListView1, Qt::Key_Escape);
    EXPECT_EQ(f.ModalResult(), qx::mrOk);
    f.Hide();
  });
  EXPECT_EQ(view->TraceNode(0)->Text, label);
}

}  // namespace
}  // namespace qx::shell::testing
