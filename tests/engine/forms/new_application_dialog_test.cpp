// The new-application dialog: the model file it writes loads back with the
// objects asked for; refused directories leave no objects behind.
#include <QClipboard>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/forms/names_dialog.h"
#include "engine/forms/new_application_dialog.h"
#include "engine/forms/project_editor.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "forms_fixture.h"
#include "tests/common/scratch_dir.h"

namespace qx::engine::testing {
namespace {

// A screen with the common record head only.
class PlainScreen : public BasicObject {
 public:
  PlainScreen() { TypeCode = ObjectType::Screen; }
};

class NewAppTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    RegisterProjectWindows();
    RegisterObjectClass(ObjectType::Screen, ObjectClass{[]() -> BasicObject* { return new PlainScreen(); }, {}});
    ASSERT_TRUE(scratch.ok());
    root = scratch.path();
    ProgramDirectory = root.string() + "/";
    form = std::make_unique<TNewMdlForm>();
    form->OnTerminate = [this] { terminated = true; };
  }
  void TearDown() override {
    form.reset();
    FormsTest::TearDown();
  }
  int CountOf(std::int32_t type) { return static_cast<int>(ObjectsOfType(type).size()); }

  qx::testing::ScratchDir scratch{"qx-newapp"};
  std::filesystem::path root;
  std::unique_ptr<TNewMdlForm> form;
  bool terminated = false;
};

TEST_F(NewAppTest, DefaultsWriteAFileThatLoadsBack) {
  const std::string dir = (root / "app").string();
  ui.AnswerFile(true, dir);
  ASSERT_TRUE(form->OkClick());
  EXPECT_EQ(ModelDirectory, dir + "/");
  const std::string file = dir + "/qx.QX1";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(host.Messages.back(), kNewApplicationDone);

  ResetEngineState();
  ResetViewBarSettings();
  ASSERT_EQ(ReadModelBytes(ReadBytes(file)), "");  // scrambled, read back
  EXPECT_EQ(Nobs, 10);
  EXPECT_EQ(ModelDate, 1);
  ASSERT_EQ(CountOf(ObjectType::Project), 1);
  ASSERT_EQ(CountOf(ObjectType::Model), 1);
  ASSERT_EQ(CountOf(ObjectType::Screen), 1);
  auto* project = static_cast<ProjectObjectX*>(ObjectsOfType(ObjectType::Project)[0]);
  EXPECT_EQ(project->ShortName, "Project 1");
  ASSERT_NE(project->DefaultModel, nullptr);
  EXPECT_EQ(project->DefaultModel->ShortName, "Model 1");
  ASSERT_EQ(project->ViewCount(), 1);
  EXPECT_EQ(project->ViewEntry(0)->Item->ShortName, kNewScreenName);
  EXPECT_EQ(project->ViewEntry(0)->Right, 1.0);
}

TEST_F(NewAppTest, TakenDirectoryIsRefusedAndARetryMakesOneSet) {
  const std::filesystem::path taken = root / "taken";
  std::filesystem::create_directories(taken);
  { std::ofstream(taken / "QX.QX1") << "x"; }  // any case of the name counts
  form->Edit1->SetText("25");
  form->Edit3->SetText("3");
  ui.AnswerFile(true, taken.string());
  EXPECT_FALSE(form->OkClick());
  EXPECT_EQ(host.Messages.back(), taken.string() + "/qx.qx1 already exists\n" + kTryAnotherDirectory);
  EXPECT_EQ(CountOf(ObjectType::Project), 0);
  // The root of the file system, as a dialog left without a typed name
  // answers, is no application's directory: nothing is written there.
  for (const char* rootChoice : {"/", "//"}) {
    ui.AnswerFile(true, rootChoice);
    EXPECT_FALSE(form->OkClick()) << rootChoice;
    EXPECT_EQ(host.Messages.back(), std::string(rootChoice) + "\n" + kTryAnotherDirectory);
    EXPECT_NE(ModelDirectory, rootChoice);
    EXPECT_EQ(CountOf(ObjectType::Project), 0);
  }
  // Cancelling the directory choice writes and makes nothing.
  ui.AnswerFile(false);
  EXPECT_FALSE(form->OkClick());
  EXPECT_EQ(CountOf(ObjectType::Model), 0);

  const std::filesystem::path fresh = root / "fresh";
  ui.AnswerFile(true, fresh.string());
  ASSERT_TRUE(form->OkClick());
  EXPECT_EQ(CountOf(ObjectType::Project), 1);
  EXPECT_EQ(CountOf(ObjectType::Model), 1);
  EXPECT_EQ(CountOf(ObjectType::Screen), 1);
  ResetEngineState();
  ResetViewBarSettings();
  ASSERT_EQ(ReadModelBytes(ReadBytes((fresh / "qx.QX1").string())), "");
  EXPECT_EQ(Nobs, 25);
  EXPECT_EQ(ModelDate, 3);
  EXPECT_EQ(CountOf(ObjectType::Project), 1);
}

TEST_F(NewAppTest, PeriodsAndDateAreCheckedBeforeAnythingIsAsked) {
  struct Case {
    const char* periods;
    const char* date;
    const char* message;
  };
  const Case cases[] = {{"9000", "1", kPeriodsOutOfRange},
                        {"0", "1", kPeriodsOutOfRange},
                        {"10", "11", kModelDateOutOfRange},
                        {"10", "-2", kModelDateOutOfRange}};
  for (const Case& c : cases) {
    form->Edit1->SetText(c.periods);
    form->Edit3->SetText(c.date);
    EXPECT_FALSE(form->OkClick());
    EXPECT_EQ(host.Messages.back(), c.message) << c.periods << " " << c.date;
  }
  // Names with a comma would not come back from the file whole.
  form->Edit1->SetText("10");
  form->Edit3->SetText("1");
  for (TEdit* name : {form->Edit2, form->Edit5}) {
    const std::string kept = name->Text();
    name->SetText("Name, with comma");
    EXPECT_FALSE(form->OkClick());
    EXPECT_EQ(host.Messages.back(), kBadNameMessage);
    name->SetText(kept);
  }
  EXPECT_TRUE(ui.asked().empty());  // no directory dialog
}

// The two numbers' fields take only digits, by the keys and by a paste; a
// field left empty is no number in its range, and its message says so
// (instead of the application being made with one period).
TEST_F(NewAppTest, TheNumberFieldsTakeOnlyDigitsAndAnEmptyOneIsSaid) {
  form->Show();
  for (TExtEdit* edit : {form->Edit1, form->Edit3}) {
    const std::string kept = edit->Text();
    edit->setFocus();
    edit->setCursorPosition(static_cast<int>(kept.size()));
    QTest::keyClicks(edit, "ten-2.5");
    EXPECT_EQ(edit->Text(), kept + "25");
    QApplication::clipboard()->setText("x");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), kept + "25");
    edit->SetText(kept);
  }
  const struct {
    const char* periods;
    const char* date;
    const char* message;
  } cases[] = {{"", "1", kPeriodsOutOfRange}, {"10", "", kModelDateOutOfRange}};
  for (const auto& c : cases) {
    form->Edit1->SetText(c.periods);
    form->Edit3->SetText(c.date);
    EXPECT_FALSE(form->OkClick());
    EXPECT_EQ(host.Messages.back(), c.message) << "\"" << c.periods << "\" \"" << c.date << "\"";
  }
  EXPECT_TRUE(ui.asked().empty());  // no directory dialog
}

TEST_F(NewAppTest, CancelEndsTheProgram) {
  ModelDirectory = "/somewhere/";
  form->CancelClick();
  EXPECT_TRUE(terminated);
  EXPECT_EQ(ModelDirectory, ProgramDirectory);
  EXPECT_EQ(ModelFileName, "xxxxxxx");
}

}  // namespace
}  // namespace qx::engine::testing
