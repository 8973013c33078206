/*
 * Drives the model editor, the convergence dialog and the equation damping window over the sample
 * application, and checks both what they show and what the model objects hold afterwards. A test
 * queues its answers on the fixture's ui, then opens the form, and the queued callback works the
 * form while it is shown. Changes go to the model while the window is still open, so several tests
 * compare the two inside the callback. Where saving matters, SaveAndReload writes the file and
 * loads it back, after which objects are looked up by name again instead of through earlier
 * pointers.
 */
#include "engine/forms/model_editor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>

#include "engine/equation.h"
#include "engine/forms/object_picker.h"
#include "engine/object_registry.h"
#include "forms_fixture.h"
#include "tests/common/radio_group_items.h"
#include "tests/doubles/own_drop.h"

namespace qx::engine::testing {
namespace {

class ModelEditorTest : public FormsTest {
 protected:
  // Opens the model editor and runs Act on it while it is shown.
  // Pickers: answers for the dialogs the editor opens, in order.
  void Edit(ModelObjectX* m, std::function<void(TModelForm&)> act, std::function<void()> pickers = {}) {
    // Queued before Specify, which opens the editor and runs act within that call. The cast holds
    // only while the first form Specify shows modally is the model editor.
    ui.AnswerModal(mrOk, [act](TForm& f) { act(static_cast<TModelForm&>(f)); });
    // Picker answers are queued behind the editor's own answer, because a picker opens only when
    // act presses a button in the editor that is already showing.
    if (pickers) pickers();
    m->Specify();
  }
  // The next picker selects the rows with these captions and presses "Pick".
  void Pick(std::vector<std::string> captions) {
    // The callback runs after Pick has returned, so it holds its own copy of the captions. A
    // caption without a row is passed over silently, so callers have to check the result
    // themselves.
    ui.AnswerModal(mrPick, [captions](TForm&) {
      TListView* l = PickobjForm()->List;
      for (int i = 0; i < l->Count(); ++i)
        for (const auto& c : captions)
          if (l->Caption(i) == c) l->SetSelected(i, true);
    });
  }
  static std::vector<std::string> Rows(TListView* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->Count(); ++i) out.push_back(l->Caption(i));
    return out;
  }
};

TEST_F(ModelEditorTest, TheEditorShowsTheMembersInSolvingOrder) {
  LoadSample();
  ModelObjectX* macro = Model("Macro");
  // The load must have made a ModelObject, not just some ModelObjectX.
  ASSERT_NE(dynamic_cast<ModelObject*>(macro), nullptr);
  std::vector<std::string> rows;
  std::string header;
  Edit(macro, [&](TModelForm& f) {
    // Copied out here because the comparisons run after the editor has closed.
    rows = Rows(f.MembersList);
    header = f.HeaderLabel->Caption();
    EXPECT_TRUE(f.SolveButton->Value());
    EXPECT_FALSE(f.TargetPanel->Visible());
    // The summary joins SampleBegin 3, SampleEnd 40 and the mode, where A stands for SampleMode 1;
    // the three fields are checked below.
    EXPECT_EQ(f.TimePanel->Summary, "[3,40,A]");
    // Both labels stay empty for this model; the convergence test sees them filled once a damping
    // of 0.4 and a limit of 80 are set.
    EXPECT_EQ(f.DampingLabel->Caption(), "");
    EXPECT_EQ(f.ItersLabel->Caption(), "");
  });
  EXPECT_EQ(header, "Elements of Macro");
  EXPECT_EQ(rows, (std::vector<std::string>{"Consumption", "Investment", "Income", "Taxes", "Disposable income"}));
  EXPECT_EQ(LastHelpPage(), "model.htm|Models");
  // Showing the editor changed nothing of the model.
  EXPECT_EQ(macro->SampleBegin, 3);
  EXPECT_EQ(macro->SampleEnd, 40);
  EXPECT_EQ(macro->SampleMode, 1);
}

TEST_F(ModelEditorTest, DraggingTheThirdMemberOntoTheFirstSolvesItFirst) {
  LoadSample();
  Edit(Model("Macro"), [](TModelForm& f) {
    // Row 2 goes in front of row 0, and the two rows it passes each move down by one.
    f.MoveRow(f.MembersList, 2, 0);
    EXPECT_EQ(Rows(f.MembersList).front(), "Income");
  });
  EXPECT_EQ(MemberNames(*Model("Macro")),
            (std::vector<std::string>{"Income", "Consumption", "Investment", "Taxes", "Disposable income"}));
  // The new order has to survive in the file too, not only in memory.
  SaveAndReload();
  EXPECT_EQ(MemberNames(*Model("Macro")),
            (std::vector<std::string>{"Income", "Consumption", "Investment", "Taxes", "Disposable income"}));
}

TEST_F(ModelEditorTest, MovingAMemberDownKeepsTheListAndTheModelAlike) {
  LoadSample();
  Edit(Model("Macro"), [](TModelForm& f) {
    // Dragged down, row 0 lands in front of the row that was at 3, Taxes. Its own old place closes
    // up, so Consumption ends at index 2, not 3.
    f.MoveRow(f.MembersList, 0, 3);
    // Compared while the editor is still open: the move must reach the model at once, not on
    // closing.
    EXPECT_EQ(Rows(f.MembersList), MemberNames(*Model("Macro")));
    f.MoveRow(f.MembersList, 4, 4);  // onto itself: nothing
    f.MoveRow(f.MembersList, 1, -1);  // below the rows: nothing
  });
  EXPECT_EQ(MemberNames(*Model("Macro")),
            (std::vector<std::string>{"Investment", "Income", "Consumption", "Taxes", "Disposable income"}));
}

TEST_F(ModelEditorTest, TheTrashRemovesAMemberAtOnce) {
  LoadSample();
  Edit(Model("Macro"), [](TModelForm& f) {
    f.TrashRow(f.MembersList, 1);
    EXPECT_EQ(f.MembersList->Count(), 4);
    EXPECT_TRUE(f.TrashButton->ShownPressed());
  });
  EXPECT_EQ(MemberNames(*Model("Macro")),
            (std::vector<std::string>{"Consumption", "Income", "Taxes", "Disposable income"}));
  EXPECT_NE(FindObject("Investment", ObjectType::Equation), nullptr);  // only the membership goes
  SaveAndReload();
  EXPECT_EQ(MemberNames(*Model("Macro")),
            (std::vector<std::string>{"Consumption", "Income", "Taxes", "Disposable income"}));
}

TEST_F(ModelEditorTest, RowsDroppedOnTheSkinnedTrashAreRemoved) {
  LoadSample();
  Edit(Model("Macro"), [](TModelForm& f) {
    f.show();
    // The first drop takes Investment and Income moves up to row 1, so the second drop uses the
    // same index but reads Data(1) anew and takes Income.
    EXPECT_TRUE(qx::testing::DropOwnRow(f.MembersList, 1, f.MembersList->Data(1), f.TrashButton));
    EXPECT_TRUE(f.TrashButton->ShownPressed());
    EXPECT_TRUE(qx::testing::DropOwnRow(f.MembersList, 1, f.MembersList->Data(1), f.TrashButton));
    EXPECT_EQ(f.MembersList->Count(), 3);
  });
  EXPECT_EQ(MemberNames(*Model("Macro")), (std::vector<std::string>{"Consumption", "Taxes", "Disposable income"}));
}

TEST_F(ModelEditorTest, PickedModelsAndEquationsBecomeMembers) {
  LoadSample();
  auto* sub = NewObject(ObjectType::Model);
  sub->ShortName = "Sub";
  auto* extra = NewObject(ObjectType::Equation);
  extra->ShortName = "Extra";
  ModelObjectX* macro = Model("Macro");
  Edit(
      macro,
      [](TModelForm& f) {
        // Each click uses up one queued picker: the models button gets "Sub", the equations button
        // "Extra" and "Taxes". Taxes is a member already and is added again, so 5 + 1 + 2 gives 8
        // rows.
        f.ModelsButton->Click();
        f.EquationsButton->Click();
        EXPECT_EQ(f.MembersList->Count(), 8);
      },
      [this] {
        Pick({"Sub"});
        Pick({"Extra", "Taxes"});
      });
  // The first five names are the sample's own members. The equations follow in the picker's row
  // order, Taxes before Extra, not in the order the captions were given to Pick.
  const auto names = MemberNames(*macro);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 5, names.end()),
            (std::vector<std::string>{"Sub", "Taxes", "Extra"}));
}

TEST_F(ModelEditorTest, ObjectiveButtonsKeepTheTargetAndDecisionVariables) {
  LoadSample();
  ModelObjectX* macro = Model("Macro");
  Edit(
      macro,
      [](TModelForm& f) {
        f.MinimizeButton->Click();
        EXPECT_TRUE(f.TargetPanel->Visible());
        EXPECT_TRUE(f.MinimizeButton->Value());
        f.MaximizeButton->Click();
        // The target button uses the first queued picker and the variables button the second, so
        // the order of these clicks must match the order of the Pick calls below.
        f.TargetButton->Click();
        EXPECT_EQ(f.TargetEdit->Text(), "Y");
        f.VarsButton->Click();
        EXPECT_EQ(Rows(f.ListedList), (std::vector<std::string>{"G", "TaxRate"}));
      },
      [this] {
        Pick({"Y"});             // the target
        Pick({"G", "TaxRate"});  // the decision variables
      });
  EXPECT_EQ(macro->Objective, 1);
  EXPECT_EQ(macro->MinMode, 1);
  EXPECT_EQ(macro->FocusVariable, Var("Y"));
  SaveAndReload();
  // The earlier pointer is from before the load, so the model is looked up again.
  macro = Model("Macro");
  EXPECT_EQ(macro->MinMode, 1);
  EXPECT_EQ(macro->FocusVariable, Var("Y"));
  EXPECT_EQ(macro->ListedVariableCount(), 2);

  Edit(macro, [](TModelForm& f) {
    EXPECT_TRUE(f.MaximizeButton->Value());
    EXPECT_EQ(f.TargetEdit->Text(), "Y");
    // Going back to Solve sets MinMode from 1 to 0 and hides the panel, while Objective, the
    // target and both decision variables stay as they were.
    f.SolveButton->Click();
    EXPECT_FALSE(f.TargetPanel->Visible());
  });
  EXPECT_EQ(macro->MinMode, 0);
  EXPECT_EQ(macro->Objective, 1);
  EXPECT_EQ(macro->FocusVariable, Var("Y"));
  EXPECT_EQ(macro->ListedVariableCount(), 2);
}

TEST_F(ModelEditorTest, TheTimePanelWritesTheSampleAtOnce) {
  LoadSample();
  ModelObjectX* macro = Model("Macro");
  Edit(macro, [](TModelForm& f) {
    f.TimePanel->FirstEdit->SetText("5");
    f.TimePanel->ModeGroup->SetItemIndex(0);
    // ModeClick is called directly after the edits. The model then holds begin 5 and mode 0, and
    // the end, which was not touched, is still 40.
    f.TimePanel->ModeClick();
  });
  EXPECT_EQ(macro->SampleBegin, 5);
  EXPECT_EQ(macro->SampleEnd, 40);
  EXPECT_EQ(macro->SampleMode, 0);
  SaveAndReload();
  EXPECT_EQ(Model("Macro")->SampleBegin, 5);
  EXPECT_EQ(Model("Macro")->SampleMode, 0);
}

// The time panel at the height the editor gives it: both radio groups show
// every item whole, circle and text.
TEST_F(ModelEditorTest, TheTimePanelsChoicesShowWhole) {
  LoadSample();
  Edit(Model("Macro"), [](TModelForm& f) {
    // A failed ASSERT leaves only this callback, not the test; here that skips the two checks that
    // depend on the height.
    ASSERT_EQ(f.TimePanel->height(), 220);
    EXPECT_TRUE(qx::testing::ItemsShowWhole(*f.TimePanel->RangeGroup));
    EXPECT_TRUE(qx::testing::ItemsShowWhole(*f.TimePanel->ModeGroup));
  });
}

TEST_F(ModelEditorTest, TheConvergenceDialogEditsTheModelUnderTheEditor) {
  LoadSample();
  ModelObjectX* macro = Model("Macro");
  auto* other = static_cast<ModelObjectX*>(NewObject(ObjectType::Model));
  other->ShortName = "Other";
  AddMember(*other, FindObject("Income", ObjectType::Equation));
  // Another model is current when the editor opens on Other. The editor must make its own model
  // current while it shows and put Macro back when it closes.
  CurrentModel = macro;
  Edit(other, [&](TModelForm& f) {
    EXPECT_EQ(CurrentModel.Get(), other);
    f.SolveButton->Click();
    TCgt1Form* c = Cgt1Form();
    EXPECT_TRUE(c->Visible());
    EXPECT_EQ(c->ModelLabel->Caption(), "Other");
    EXPECT_EQ(c->ItersSpin->Value(), 50);
    EXPECT_EQ(c->DampingBar->Position(), 100);
    c->ItersSpin->SetValue(80);
    // Position 40 means 40 hundredths: the edit shows 0.40 and the model gets a damping of 0.4.
    c->DampingBar->SetPosition(40);
    EXPECT_EQ(c->DampingEdit->Text(), "0.40");
  });
  EXPECT_EQ(CurrentModel.Get(), macro);
  EXPECT_FALSE(Cgt1Form()->Visible());
  EXPECT_EQ(other->IterationLimit, 80);
  EXPECT_DOUBLE_EQ(other->Damping, 0.4);
  // Macro keeps its 50, so the changes went to the edited model alone.
  EXPECT_EQ(macro->IterationLimit, 50);
  Edit(other, [](TModelForm& f) {
    EXPECT_EQ(f.DampingLabel->Caption(), "Damping 0.4");
    EXPECT_EQ(f.ItersLabel->Caption(), "Max iters 80");
  });
  SaveAndReload();
  EXPECT_EQ(Model("Other")->IterationLimit, 80);
  EXPECT_DOUBLE_EQ(Model("Other")->Damping, 0.4);
}

// Both damping bars run from 0 to 100: the whole range of dampings from 0
// to 1 in hundredths.
TEST_F(ModelEditorTest, TheDampingBarsRunFromZeroToAHundred) {
  LoadSample();
  CurrentModel = Model("Macro");
  // Less than one hundredth, so the bar can only stand at 0. Writing the bar's position back on
  // showing would turn 0.001 into 0.
  Model("Macro")->Damping = 0.001;
  ShowConvergenceParameters();
  TCgt1Form* c = Cgt1Form();
  EXPECT_EQ(Model("Macro")->Damping, 0.001);  // showing it changes nothing
  EXPECT_EQ(c->DampingBar->Position(), 0);
  // The comma expression opens the equation damping window before its bar is read, so both windows
  // are showing during the loop.
  for (TScrollBar* bar : {c->DampingBar, (ShowEquationDamping(), CgtForm()->DampingBar)}) {
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
  }
  CgtForm()->Hide();
  // The bar already stands at 0, so it is moved to 5 first to make the return to 0 a real change
  // that writes the damping.
  c->DampingBar->SetPosition(5);
  c->DampingBar->SetPosition(0);
  EXPECT_EQ(c->DampingBar->Position(), 0);
  EXPECT_DOUBLE_EQ(Model("Macro")->Damping, 0.0);
  EXPECT_EQ(c->DampingEdit->Text(), "0.00");
  c->Hide();
  EXPECT_FALSE(c->ManualButton->Visible());
}

// Opened from the menu, the convergence dialog sits clear of the main
// window's menu bar, and Escape (typed in one of its edits) or the window
// system's close box leaves it.
TEST_F(ModelEditorTest, TheConvergenceDialogLeavesOnEscapeAndOnItsCloseBox) {
  LoadSample();
  CurrentModel = Model("Macro");
  ShowConvergenceParameters();
  TCgt1Form* c = Cgt1Form();
  ASSERT_TRUE(c->Visible());
  EXPECT_GT(c->Top(), 40);
  EXPECT_EQ(c->Left(), (ScreenW() - c->Width()) / 2);
  QTest::keyClick(c->DampingEdit, Qt::Key_Escape);
  EXPECT_FALSE(c->Visible());

  ShowConvergenceParameters();
  ASSERT_TRUE(c->Visible());
  // The close event goes to the native window, as the window system would send it, so that window
  // must exist before it is used.
  ASSERT_NE(c->windowHandle(), nullptr);
  QCloseEvent close;
  QCoreApplication::sendEvent(c->windowHandle(), &close);
  EXPECT_FALSE(c->Visible());
}

TEST_F(ModelEditorTest, EquationDampingSetsTheSelectedEquations) {
  LoadSample();
  ModelObjectX* macro = Model("Macro");
  auto* sub = static_cast<ModelObjectX*>(NewObject(ObjectType::Model));
  sub->ShortName = "Sub";
  AddMember(*sub, FindObject("Taxes", ObjectType::Equation));
  AddMember(*sub, sub);  // a model that includes itself is listed, not walked for ever
  AddMember(*macro, sub);
  CurrentModel = macro;
  ShowEquationDamping();
  TCgtForm* f = CgtForm();
  const auto rows = Rows(f->List);
  // Nine rows: Macro, its five sample members and Sub, then Taxes and Sub inside Sub. Each level
  // is indented by four spaces, and the inner Sub is not opened again.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], "Macro");
  EXPECT_EQ(rows[1], "    Consumption");
  EXPECT_EQ(rows[6], "    Sub");
  EXPECT_EQ(rows[7], "        Taxes");
  EXPECT_EQ(rows[8], "        Sub");
  EXPECT_EQ(f->List->Cell(1, 1), "    1.00");
  EXPECT_EQ(f->List->Cell(1, 2), "1E-5");
  EXPECT_EQ(f->ItersSpin->Value(), 50);
  EXPECT_EQ(f->DampingEdit->Text(), "1.000");

  // Rows 1 and 3 are Consumption and Income. Investment between them is not selected and must keep
  // its 1.0.
  f->List->SetSelected(1, true);
  f->List->SetSelected(3, true);
  f->DampingBar->SetPosition(50);
  EXPECT_DOUBLE_EQ(Find<EquationObjectX>("Consumption", ObjectType::Equation)->Damping, 0.5);
  EXPECT_DOUBLE_EQ(Find<EquationObjectX>("Income", ObjectType::Equation)->Damping, 0.5);
  EXPECT_DOUBLE_EQ(Find<EquationObjectX>("Investment", ObjectType::Equation)->Damping, 1.0);
  EXPECT_EQ(f->List->Cell(3, 1), "    0.50");

  // The iteration limit goes to the current model, whatever rows are selected.
  f->ItersSpin->SetValue(70);
  EXPECT_EQ(macro->IterationLimit, 70);
  // Text that is no number leaves the model's damping at 1.0 and turns the field red.
  f->DampingEdit->SetText("abc");
  f->SetButton->Click();
  EXPECT_EQ(macro->Damping, 1.0);
  EXPECT_EQ(f->DampingEdit->palette().color(QPalette::Base), ToQColor(clRed));
  // The box tells why.
  const std::vector<std::string> boxes = ui.Texts(ScriptedInteraction::kMessage);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "'abc' is not a valid floating point value");
  f->DampingEdit->SetText("0.75");
  f->SetButton->Click();
  EXPECT_EQ(macro->Damping, 0.75);
  EXPECT_EQ(f->DampingEdit->Text(), "0.750");
  f->Hide();

  SaveAndReload();
  // Income still has 0.5: the 0.75 set with the button went to Macro only.
  EXPECT_DOUBLE_EQ(Find<EquationObjectX>("Income", ObjectType::Equation)->Damping, 0.5);
  EXPECT_EQ(Model("Macro")->IterationLimit, 70);
}

TEST_F(ModelEditorTest, EquationDampingWithoutACurrentModelIsEmpty) {
  CurrentModel = nullptr;
  ShowEquationDamping();
  EXPECT_EQ(CgtForm()->List->Count(), 0);
  // With no current model there is nothing to set; the click only has to come through without
  // failing.
  CgtForm()->SetButton->Click();
  CgtForm()->Hide();
}

}  // namespace
}  // namespace qx::engine::testing
