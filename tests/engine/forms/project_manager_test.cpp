// The project manager: choosing, renaming, editing and restarting projects.
#include "engine/forms/names_dialog.h"
#include "engine/forms/project_editor.h"
#include "engine/forms/project_manager.h"
#include "engine/forms/view_bar.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "forms_fixture.h"

namespace qx::engine::testing {
namespace {

class RestartRecorder : public ViewBarHost {
 public:
  void RestartProject() override { ++restarts; }
  int restarts = 0;
};

class ProjManTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    RegisterProjectWindows();
    SetViewBarHost(&recorder);
    for (const char* n : {"First", "Second"}) {
      auto* p = static_cast<ProjectObjectX*>(NewObject(ObjectType::Project));
      p->ShortName = n;
      p->HelpTopic2 = std::string("about ") + n;
      projects.push_back(p);
    }
    projects[1]->AddView(new PlainObject(ObjectType::TimeView, "GDP"));
    CurrentProject = projects[0];
    form = ProjManForm();
    form->Activated();
  }
  void TearDown() override {
    SetViewBarHost(nullptr);
    FormsTest::TearDown();
  }

  RestartRecorder recorder;
  std::vector<ProjectObjectX*> projects;
  TProjManForm* form = nullptr;
};

TEST_F(ProjManTest, ListsProjectsAndTheChosenOneBecomesCurrent) {
  ASSERT_EQ(form->ListView1->Count(), 2);
  EXPECT_EQ(form->ListView1->Caption(1), "Second");
  EXPECT_EQ(form->ListView1->Cell(1, 1), "about Second");
  EXPECT_TRUE(form->ListView1->Selected(0));
  form->ListView1->ClearSelection();
  form->ListView1->SetSelected(1, true);
  form->SelectionChanged();
  EXPECT_EQ(CurrentProject.Base(), projects[1]);
  form->CancelButton->Click();
  EXPECT_EQ(CurrentProject.Base(), projects[1]);  // Cancel keeps the choice
}

TEST_F(ProjManTest, RestartNeedsViewsThenGoesThroughTheMainWindow) {
  form->RestartButtonClick(form->RestartButton);
  EXPECT_EQ(host.Messages, (std::vector<std::string>{kProjectWithoutViews}));
  EXPECT_EQ(recorder.restarts, 0);

  CurrentProject = projects[1];
  form->RestartButtonClick(form->RestartButton);
  EXPECT_EQ(recorder.restarts, 1);
}

TEST_F(ProjManTest, HeaderClickRenamesThroughTheNamesDialog) {
  ui.AnswerModal(mrOk, [](TForm&) {
    Name2Form()->ShortName = "Main";
    Name2Form()->LongName = "Main project";
    Name2Form()->Comment = "the one to start";
  });
  form->ColumnClick(0);
  EXPECT_EQ(projects[0]->ShortName, "Main project");
  EXPECT_EQ(projects[0]->Description, "Main");
  EXPECT_EQ(form->ListView1->Caption(0), "Main project");
  EXPECT_EQ(form->ListView1->Cell(0, 1), "the one to start");
}

TEST_F(ProjManTest, DefaultRestartSetsTheProjectUp) {
  // Without a main window the project is set up at once: its model becomes current.
  SetViewBarHost(nullptr);
  auto* model = static_cast<ModelObjectX*>(NewObject(ObjectType::Model));
  projects[1]->DefaultModel = model;
  CurrentModel = nullptr;
  CurrentProject = projects[1];
  form->RestartButtonClick(form->RestartButton);
  EXPECT_EQ(CurrentModel.Base(), model);
}

}  // namespace
}  // namespace qx::engine::testing
