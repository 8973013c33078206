// The project manager: choosing, renaming, editing and restarting projects.
#include "engine/forms/names_dialog.h"
#include "engine/forms/project_editor.h"
#include "engine/forms/project_manager.h"
#include "engine/forms/view_bar.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "forms_fixture.h"
#include "tests/common/widget_clicks.h"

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
  }
  void TearDown() override {
    SetViewBarHost(nullptr);
    FormsTest::TearDown();
  }
  // Opens the manager as the main window's "Project Manager" does and runs
  // Act on it while it shows; the modal result.
  int Open(const std::function<void(TProjManForm&)>& act) {
    ui.AnswerModal(mrCancel, [&](TForm& f) {
      form = &static_cast<TProjManForm&>(f);
      act(*form);
    });
    return ShowProjectManager();
  }

  RestartRecorder recorder;
  std::vector<ProjectObjectX*> projects;
  TProjManForm* form = nullptr;
};

TEST_F(ProjManTest, ListsProjectsAndTheChosenOneBecomesCurrent) {
  Open([&](TProjManForm& f) {
    ASSERT_EQ(f.ListView1->Count(), 2);
    EXPECT_EQ(f.ListView1->Caption(1), "Second");
    EXPECT_EQ(f.ListView1->Cell(1, 1), "about Second");
    EXPECT_TRUE(f.ListView1->Selected(0));
    qx::testing::ClickAt(f.ListView1->viewport(),
                         f.ListView1->visualRect(f.ListView1->model()->index(1, 0)).center());
    EXPECT_EQ(CurrentProject.Base(), projects[1]);
    qx::testing::ClickOn(f.CancelButton);
  });
  EXPECT_EQ(CurrentProject.Base(), projects[1]);  // Cancel keeps the choice
  // Shown again, the list follows the registry and the current project.
  projects.push_back(static_cast<ProjectObjectX*>(NewObject(ObjectType::Project)));
  Open([&](TProjManForm& f) {
    EXPECT_EQ(f.ListView1->Count(), 3);
    EXPECT_TRUE(f.ListView1->Selected(1));
  });
}

TEST_F(ProjManTest, RestartNeedsViewsThenGoesThroughTheMainWindow) {
  Open([&](TProjManForm& f) {
    qx::testing::ClickOn(f.RestartButton);
    EXPECT_EQ(host.Messages, (std::vector<std::string>{kProjectWithoutViews}));
    EXPECT_EQ(recorder.restarts, 0);
    CurrentProject = projects[1];
    qx::testing::ClickOn(f.RestartButton);
    EXPECT_EQ(recorder.restarts, 1);
  });
}

// The manager shows its column headers; a click on either opens the names
// dialog on the selected project, and what it gives back renames it.
TEST_F(ProjManTest, HeaderClickRenamesThroughTheNamesDialog) {
  for (int column : {0, 1}) {
    SCOPED_TRACE(column);
    Open([&](TProjManForm& f) {
      ASSERT_TRUE(f.ListView1->header()->isVisible());
      EXPECT_EQ(f.ListView1->model()->headerData(0, Qt::Horizontal).toString(), "Name");
      EXPECT_EQ(f.ListView1->model()->headerData(1, Qt::Horizontal).toString(), "Description");
      std::string shownLong;
      ui.AnswerModal(mrOk, [&](TForm& d) {
        auto& names = static_cast<TName2Form&>(d);
        shownLong = names.LongEdit->Text();
        names.ShortEdit->SetText(column == 0 ? "Main" : "Prime");
        names.LongEdit->SetText(column == 0 ? "Main project" : "Prime project");
        names.CommentMemo->SetText("the one to start");
        qx::testing::ClickOn(names.OkButton);
      });
      qx::testing::ClickColumnHeader(f.ListView1, column);
      EXPECT_EQ(shownLong, column == 0 ? "First" : "Main project");
      EXPECT_EQ(f.ListView1->Caption(0), column == 0 ? "Main project" : "Prime project");
      EXPECT_EQ(f.ListView1->Cell(0, 1), "the one to start");
    });
  }
  EXPECT_EQ(projects[0]->ShortName, "Prime project");
  EXPECT_EQ(projects[0]->Description, "Prime");
  EXPECT_EQ(projects[0]->HelpTopic2, "the one to start");
}

TEST_F(ProjManTest, DefaultRestartSetsTheProjectUp) {
  // Without a main window the project is set up at once: its model becomes current.
  SetViewBarHost(nullptr);
  auto* model = static_cast<ModelObjectX*>(NewObject(ObjectType::Model));
  projects[1]->DefaultModel = model;
  CurrentModel = nullptr;
  CurrentProject = projects[1];
  ProjManForm()->RestartButtonClick(nullptr);  // as the size dialog's "Project Restart"
  EXPECT_EQ(CurrentModel.Base(), model);
}

}  // namespace
}  // namespace qx::engine::testing
