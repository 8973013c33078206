// The project editor: placement and flags of the views by column, the
// experiments' preload flag, picking objects in, reordering and deleting.
#include "engine/experiment.h"
#include "engine/forms/experiment_editor.h"
#include "engine/forms/object_picker.h"
#include "engine/forms/project_editor.h"
#include "engine/forms/view_bar.h"
#include "engine/model.h"
#include "engine/model_file_writer.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "forms_fixture.h"
#include "tests/common/widget_clicks.h"
#include "tests/doubles/own_drop.h"

namespace qx::engine::testing {
namespace {

// Opens the editor on a current project with three time views, so GDP, Prices and Jobs are rows 0,
// 1 and 2 of ListView1 and entries 0, 1 and 2 of the project. The tests act on the form and then
// compare the project's entries with the cells.
class ProjEditTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    RegisterProjectWindows();
    RegisterExperimentWindows();
    InstallViewBar();
    // The view bar is emptied before the project is made, so buttons left by an earlier test
    // cannot upset the counts.
    IconsForm()->RemoveIconButtons();
    IconsForm()->ResetBar();
    project = static_cast<ProjectObjectX*>(NewObject(ObjectType::Project));
    CurrentProject = project;
    for (const char* n : {"GDP", "Prices", "Jobs"}) {
      auto* v = new PlainObject(ObjectType::TimeView, n);
      views.push_back(v);
      project->AddView(v);
    }
    form = ProjectForm();
    // Project has to be set before Reopen, since the show step fills the lists from it.
    form->Project = project;
    Reopen();
  }
  void TearDown() override {
    form->Hide();
    // Buttons keep pointers to the project's entries in ListObject1, so they are removed before
    // the base fixture is torn down.
    IconsForm()->RemoveIconButtons();
    SetProjectViewBarHost(nullptr);
    FormsTest::TearDown();
  }
  // The editor shows again, as the project's Specify shows it: its show
  // step fills it from the project.
  void Reopen() {
    // Hiding first makes the next call a real show even when the editor is already up; without it
    // the lists could keep their old rows.
    form->Hide();
    form->ShowActivated();
  }
  void Select(std::initializer_list<int> rows) {
    // Each call replaces the selection, so rows left selected by an earlier command do not take
    // part in the next one.
    form->ListView1->ClearSelection();
    for (int r : rows) form->ListView1->SetSelected(r, true);
  }
  // Reads the order from the project and not from the list, so that a test can check the two
  // separately.
  std::vector<std::string> ViewNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < project->ViewCount(); ++i) out.push_back(project->ViewEntry(i)->Item->ShortName);
    return out;
  }

  ProjectObjectX* project = nullptr;
  std::vector<BasicObject*> views;
  TProjectForm* form = nullptr;
};

TEST_F(ProjEditTest, RowsShowTheEntries) {
  // The entry is changed directly, without the editor, so the new flags show after Reopen has
  // filled the rows again.
  project->ViewEntry(1)->PreLoad = 1;
  project->ViewEntry(1)->FormStyle = 3;
  Reopen();
  ASSERT_EQ(form->ListView1->Count(), 3);
  const std::vector<std::string> row = {form->ListView1->Cell(1, 0), form->ListView1->Cell(1, 1),
                                        form->ListView1->Cell(1, 2), form->ListView1->Cell(1, 3),
                                        form->ListView1->Cell(1, 4), form->ListView1->Cell(1, 5),
                                        form->ListView1->Cell(1, 6), form->ListView1->Cell(1, 7)};
  // After the name come Left, Right, Top and Bottom, then the three flags. A set flag is "*"; the
  // unset one in column 7 is a single space here, whereas toggling column 6 off leaves an empty
  // cell.
  EXPECT_EQ(row, (std::vector<std::string>{"Prices", "0.55", "0.95", "0.05", "0.45", "*", "*", " "}));
  EXPECT_EQ(form->Caption(), "new project");
}

TEST_F(ProjEditTest, LeftAsksUntilANumberAndSetsEverySelectedView) {
  Select({0, 2});
  // "abc" is not a number, so the question comes again and takes the second answer. That one
  // answer then goes to both selected rows, not one question for each.
  ui.AnswerInput(true, "abc");
  ui.AnswerInput(true, "0.3");
  form->ViewColumnClick(1);
  const auto prompts = ui.Texts(ScriptedInteraction::kInput);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], kFractionPrompt);
  // The box is worded for the first selected row, GDP, and offers its present Left with two
  // decimals.
  EXPECT_EQ(ui.asked()[0].caption, "Left for GDP");
  EXPECT_EQ(ui.asked()[0].value, "0.00");
  EXPECT_EQ(project->ViewEntry(0)->Left, 0.3);
  EXPECT_EQ(project->ViewEntry(1)->Left, 0.55);
  EXPECT_EQ(project->ViewEntry(2)->Left, 0.3);
  EXPECT_EQ(form->ListView1->Cell(0, 1), "0.3");  // as typed
  // The command drops the selection when it is done, so a following command needs its rows
  // selected again.
  EXPECT_EQ(form->ListView1->SelectedCount(), 0);
}

TEST_F(ProjEditTest, RightIsComparedWithTheFirstSelectedLeftOnly) {
  project->ViewEntry(0)->Left = 0.5;
  project->ViewEntry(2)->Left = 0.9;
  Select({0, 2});
  // 0.4 is refused because GDP, the first selected row, has Left 0.5. 0.7 passes that test and
  // goes to Jobs as well, although Jobs has Left 0.9.
  ui.AnswerInput(true, "0.4");
  ui.AnswerInput(true, "0.7");
  form->ViewColumnClick(2);
  EXPECT_EQ(host.Messages, (std::vector<std::string>{kRightAfterLeft}));
  EXPECT_EQ(ui.asked()[0].caption, "Right Margin for GDP");
  EXPECT_EQ(project->ViewEntry(0)->Right, 0.7);
  EXPECT_EQ(project->ViewEntry(2)->Right, 0.7);

  // A cancelled box whose default would be refused ends the question.
  project->ViewEntry(1)->Top = 1.0;
  // The default offered is the present Bottom, 0.45, which is not below Top at 1.0. Asking again
  // after Cancel would never end, so Cancel leaves the value as it was.
  Select({1});
  ui.AnswerInput(false);
  form->ViewColumnClick(4);
  EXPECT_EQ(project->ViewEntry(1)->Bottom, 0.45);
  // No answer is left over, which proves that the box did open and was cancelled.
  EXPECT_EQ(ui.Unanswered(), 0);
}

TEST_F(ProjEditTest, FlagColumnsToggleAndPreloadOfExperiments) {
  Select({1});
  // The flag columns keep the selection, so three clicks in a row work on the same view. They ask
  // nothing and switch between 0 and a value of their own: 1 for PreLoad, 3 for FormStyle and 2
  // for WindowState.
  form->ViewColumnClick(5);
  form->ViewColumnClick(6);
  form->ViewColumnClick(7);
  const ListObject* e = project->ViewEntry(1);
  EXPECT_EQ(e->PreLoad, 1);
  EXPECT_EQ(e->FormStyle, 3);
  EXPECT_EQ(e->WindowState, 2);
  EXPECT_EQ(form->ListView1->Cell(1, 7), "*");
  form->ViewColumnClick(6);
  EXPECT_EQ(e->FormStyle, 0);
  EXPECT_EQ(form->ListView1->Cell(1, 6), "");

  auto* exp = NewObject(ObjectType::Experiment);
  project->AddExperiment(exp);
  // The experiment was added behind the editor's back, so ListView2 has no row for it until the
  // form is shown again.
  Reopen();
  form->ListView2->SetSelected(0, true);
  form->ExperimentColumnClick(1);
  EXPECT_EQ(project->ExperimentEntry(0)->PreLoad, 1);
  EXPECT_EQ(form->ListView2->Cell(0, 1), "*");
}

TEST_F(ProjEditTest, PickedObjectsJoinTheProjectWithButtons) {
  auto* model = NewObject(ObjectType::Model);
  model->ShortName = "Macro";
  auto* extra = new PlainObject(ObjectType::TimeView, "Extra");
  // Row 0 of the picker holds no object, so the model is at row 1.
  ui.AnswerModal(mrPick, [](TForm&) { PickobjForm()->List->SetSelected(1, true); });
  form->ModelsClick();
  EXPECT_EQ(project->DefaultModel, model);
  EXPECT_EQ(form->Edit1->Text(), "Macro");

  const std::size_t buttons = IconsForm()->Buttons().size();
  ui.AnswerModal(mrPick, [&](TForm&) {
    TListView* l = PickobjForm()->List;
    // The picker also lists the three views of the fixture, so the row is found by its object and
    // not by a fixed number.
    l->SetSelected(l->IndexOfData(extra), true);
  });
  form->AddViews(ObjectType::TimeView);
  EXPECT_EQ(ViewNames(), (std::vector<std::string>{"GDP", "Prices", "Jobs", "Extra"}));
  EXPECT_EQ(form->ListView1->Count(), 4);
  ASSERT_EQ(IconsForm()->Buttons().size(), buttons + 1);
  EXPECT_EQ(IconsForm()->Buttons().back()->Kind, 8);
  // The button points to the project's entry, here the fourth, and not to the view object itself.
  EXPECT_EQ(IconsForm()->Buttons().back()->ListObject1, project->ViewEntry(3));

  auto* var = NewObject(ObjectType::Variable);
  ui.AnswerModal(mrPick, [&](TForm&) {
    TListView* l = PickobjForm()->List;
    l->SetSelected(l->IndexOfData(var), true);
  });
  form->AddVariables();
  ASSERT_EQ(project->VariableEntryCount(), 1);
  EXPECT_EQ(project->VariableEntry(0)->Item, var);
}

TEST_F(ProjEditTest, DraggingReordersTheProjectAndDeletingKeepsTheButton) {
  // The arguments are the row taken and the row it is dropped on: moving 2 to 0 turns GDP, Prices,
  // Jobs into Jobs, GDP, Prices.
  form->MoveRow(form->ListView1, 2, 0);
  EXPECT_EQ(ViewNames(), (std::vector<std::string>{"Jobs", "GDP", "Prices"}));
  EXPECT_EQ(form->ListView1->Caption(0), "Jobs");
  // A row dragged down lands before the target row: Jobs goes in ahead of Prices, which was row 2,
  // and so ends at row 1 once its old place has closed up.
  form->MoveRow(form->ListView1, 0, 2);
  EXPECT_EQ(ViewNames(), (std::vector<std::string>{"GDP", "Jobs", "Prices"}));
  EXPECT_EQ(form->ListView1->Caption(1), "Jobs");

  // Setup makes the bar's buttons for the present entries, which gives the count that the deletion
  // is compared with.
  project->Setup();
  const std::size_t buttons = IconsForm()->Buttons().size();
  Select({1});
  form->DeleteSelectedRow(form->ListView1);
  EXPECT_EQ(ViewNames(), (std::vector<std::string>{"GDP", "Prices"}));
  EXPECT_EQ(form->ListView1->Count(), 2);
  // The button stays until the next set-up, with nothing behind it.
  EXPECT_EQ(IconsForm()->Buttons().size(), buttons);
  // The button of entry 1 sits at index 2, one place further on than its entry. Its pointer is
  // cleared because the entry behind it is gone.
  EXPECT_EQ(IconsForm()->Buttons()[2]->ListObject1, nullptr);
  project->Setup();
  EXPECT_EQ(IconsForm()->Buttons().size(), buttons - 1);
}

TEST_F(ProjEditTest, ARowDroppedOnTheSkinnedDeleteTargetLeavesTheProject) {
  auto expected = ViewNames();
  ASSERT_EQ(expected.size(), 3u);
  // The expected order is the order before the drop with row 1 taken out, so the other views must
  // keep their places.
  expected.erase(expected.begin() + 1);
  Select({1});
  // BitBtn1 is the delete target. The drag carries the data of row 1, and an accepted drop removes
  // the view from the project as well as from the list.
  EXPECT_TRUE(qx::testing::DropOwnRow(form->ListView1, 1, form->ListView1->Data(1), form->BitBtn1));
  EXPECT_TRUE(form->BitBtn1->ShownPressed());
  EXPECT_EQ(ViewNames(), expected);
  EXPECT_EQ(form->ListView1->Count(), 2);
}

TEST_F(ProjEditTest, ScreenLocationPlacesEachSelectedView) {
  int asked = 0;
  // Stands in for the placement dialog: it writes the four fractions through its references, and
  // returning true accepts them. The counter shows that it is called once for each selected view.
  forms.Placement = [&](double& l, double& r, double& t, double& b, std::uint8_t&) {
    ++asked;
    l = 0.125;
    r = 0.5;
    t = 0.25;
    b = 0.75;
    return true;
  };
  Select({0, 2});
  form->ScreenLocation();
  EXPECT_EQ(asked, 2);
  for (int row : {0, 2}) {
    const ListObject* e = project->ViewEntry(row);
    EXPECT_EQ(e->Left, 0.125);
    EXPECT_EQ(e->Bottom, 0.75);
    EXPECT_EQ(form->ListView1->Cell(row, 1), "   0.125");  // width 8, 3 decimals
    // Each placement cell shows its text whole in its column (with the
    // margins an item's text keeps on both sides).
    for (int column = 1; column <= 4; ++column) {
      // The text is measured with the list's own font, so the check holds whatever font the
      // platform supplies.
      const int text =
          form->ListView1->fontMetrics().horizontalAdvance(QString::fromStdString(form->ListView1->Cell(row, column)));
      EXPECT_GE(form->ListView1->columnWidth(column), text + 8)
          << "\"" << form->ListView1->Cell(row, column) << "\" in column " << column;
    }
  }
  EXPECT_EQ(project->ViewEntry(1)->Left, 0.55);
  EXPECT_EQ(form->ListView1->SelectedCount(), 0);

  // The right button's dialog works on the focused row when none is selected.
  form->ListView1->SetFocused(1);
  // PlaceView writes the fraction plainly, as "0.25", where ScreenLocation pads it to a fixed
  // width.
  form->PlaceView();
  EXPECT_EQ(project->ViewEntry(1)->Top, 0.25);
  EXPECT_EQ(form->ListView1->Cell(1, 3), "0.25");
}

TEST_F(ProjEditTest, SpecifyOpensTheEditorOnTheProject) {
  // The fixture has left the editor open, so it is hidden before Specify shows it modally.
  form->Hide();
  std::string caption;
  ui.AnswerModal(mrCancel, [&](TForm& f) { caption = f.Caption(); });
  project->ShortName = "Main";
  project->Specify();
  EXPECT_EQ(caption, "Main");
  EXPECT_EQ(form->ListView1->Count(), 3);
}

}  // namespace
}  // namespace qx::engine::testing

namespace qx::engine::testing {
namespace {

// The column commands under the mouse: the editor shows both lists' column
// headers, and a click on a header acts on the selected rows.
TEST_F(ProjEditTest, ColumnHeadersRunTheirCommandsUnderTheMouse) {
  auto* exp = NewObject(ObjectType::Experiment);
  project->AddExperiment(exp);
  Reopen();
  // Pending events are handled first, so that the headers are shown and laid out before they are
  // checked and clicked.
  qx::ProcessMessagesNow();
  ASSERT_TRUE(form->ListView1->header()->isVisible());
  ASSERT_TRUE(form->ListView2->header()->isVisible());

  Select({2});
  ui.AnswerInput(true, "0.25");
  // The click goes through the header widget, unlike the direct ViewColumnClick calls above, so it
  // also checks that the header is connected to the command.
  qx::testing::ClickColumnHeader(form->ListView1, 1);
  EXPECT_EQ(project->ViewEntry(2)->Left, 0.25);
  ASSERT_FALSE(ui.asked().empty());
  EXPECT_EQ(ui.asked().back().caption, "Left for Jobs");

  Select({0});
  qx::testing::ClickColumnHeader(form->ListView1, 5);  // P: preload
  EXPECT_EQ(project->ViewEntry(0)->PreLoad, 1);

  form->ListView2->SetSelected(0, true);
  qx::testing::ClickColumnHeader(form->ListView2, 1);
  EXPECT_EQ(project->ExperimentEntry(0)->PreLoad, 1);
  form->Hide();
}

}  // namespace
}  // namespace qx::engine::testing
