// The tool box window, offscreen, with the engine reporting through it: its
// buttons solve and reset the sample application, the strips focus a
// variable for Up and Down, the Model Date field clamps, the signal square
// flashes, and a click on it stops a long computation part of the way.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/experiment.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/model_editor.h"
#include "engine/forms/view_bar.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/variable.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/startup/engine_host_window.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/busy_rule.h"
#include "shell/toolbox/shell_services.h"
#include "shell/toolbox/solution_log.h"
#include "shell/toolbox/toolbox.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/redraw.h"
#include "shell/views/time/time_graph_window.h"
#include "shell/views/time/time_view_object.h"
#include "shell/views/view_base.h"
#include "shell/views/xy/xy_graph_window.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"

namespace qx::shell {
namespace {

namespace eng = qx::engine;
using eng::BasicObject;
using eng::VariableObjectX;

VariableObjectX* Var(const char* name) {
  return static_cast<VariableObjectX*>(eng::FindObject(name, eng::ObjectType::Variable));
}

void Press(QWidget* w, int x, int y) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
}

class ToolBoxFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.HaltOnFatalError = false;
    eng::SetHost(&host);
    SetShellWindowsHost(&windows);
    eng::ResetObjectClasses();
    eng::ResetEngineState();
    eng::ResetViewBarSettings();
    eng::RegisterExperimentClass();
    eng::RegisterProjectClass();
    SolutionLogMemo().Clear();
    qx::SetInteraction(&dialogs);
    // A main window of an earlier test leaves its view area behind; the tool
    // box sizes its strips from it.
    ViewAreaWidth = ViewAreaHeight = 0;
    ResetStartupState();
  }
  void TearDown() override {
    delete form.data();
    qx::SetPumpClock(nullptr);
    qx::SetInteraction(nullptr);
    ToolBoxVariable = ToolBoxExperiment = nullptr;
    eng::ExpRunning = false;
    eng::FreeAllObjects();
    eng::Lists().Clear();
    eng::ResetObjectClasses();
    eng::SetHost(nullptr);
    SetShellWindowsHost(nullptr);
    SetShellServicesHost(nullptr);
  }

  // Loads Name.QX1 from Dir, makes the tool box, sets the project up and
  // computes once, then shows the tool box, as the deferred start does.
  void Start(const std::string& dir, const std::string& name) {
    eng::ModelDirectory = dir;
    eng::FileList = {name};
    eng::LoadModel();
    ASSERT_TRUE(eng::CurrentProject);
    windows.CreateToolBox();
    form = ToolBoxForm();
    form->KeysOverride = TKeys{};
    eng::CurrentProject.Base()->Setup();
    ASSERT_TRUE(eng::CurrentModel);
    eng::ActiveFirst = eng::ActiveLast = eng::ModelDate;
    eng::CurrentModel.Base()->Compute(true);
    eng::SaveBaseValues();
    windows.ShowToolBox();
    QCoreApplication::processEvents();
    dialogs.Clear();
  }
  void StartSample() { Start(std::string(QX_SOURCE_DIR) + "/models/macro/", "macro"); }

  // The program's engine host, reporting through the tool box's windows.
  TEngineHost host;
  TToolBoxWindows windows;
  qx::ScriptedInteraction dialogs;
  QPointer<TToolBoxForm> form;
};

TEST_F(ToolBoxFormTest, SkinnedButtonsAnswerRealClicksAndShowTheirPictures) {
  StartSample();
  form->show();
  QCoreApplication::processEvents();
  Var("G")->SetValue(5, 120.0);
  qx::testing::ClickOn(form->SolveBtn);
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 420.0);
  qx::testing::ClickOn(form->ResetBtn);
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 400.0);
  // Every button shows its own picture, centred.
  // (The solve buttons take the keys: their faces are graphic buttons of their own.)
  std::vector<skin::ToxCustomGraphicButton*> faces{&form->SolveBtn->Inner(), &form->BitBtn7->Inner(),
                                                   &form->BitBtn3->Inner(), &form->BitBtn6->Inner()};
  for (skin::ToxGraphicButton* b : {form->ResetBtn, form->YYButton, form->ClearBtn, form->BitBtn1, form->BitBtn2,
                                    form->UpBtn, form->DownBtn, form->OpenBtn})
    faces.push_back(b);
  for (skin::ToxCustomGraphicButton* b : faces) {
    EXPECT_FALSE(b->PictureUp().isNull());
    const QImage face = b->FaceImage();
    const TRect r = b->PictureRect();
    EXPECT_GT(r.Width(), 0);
    int drawn = 0;
    for (int y = std::max(0, r.Top); y < std::min(face.height(), r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(face.width(), r.Right); ++x)
        if (face.pixel(x, y) != face.pixel(1, 1)) ++drawn;
    EXPECT_GT(drawn, 4) << b->Hint();
  }
  std::filesystem::create_directories(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(form->grab().save(QX_BINARY_DIR "/screenshots/toolbox.png"));
}

// The pictures show their hints when the pointer rests on them, while
// another window is the active one.
TEST_F(ToolBoxFormTest, PicturesShowTheirHintsUnderThePointer) {
  StartSample();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
  // Another window is the active one, as while the user works in a view.
  qx::TForm other;
  other.SetBounds(300, 300, 200, 120);
  other.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow() && !form->isActiveWindow(); }, 30000));
  EXPECT_EQ(qx::testing::HoverHint(form->SolveBtn), "Solve Model (shift = pen up)");
  EXPECT_EQ(qx::testing::HoverHint(form->ResetBtn), form->ResetBtn->Hint());
  EXPECT_FALSE(form->ResetBtn->Hint().empty());
}

TEST_F(ToolBoxFormTest, ButtonsSolveAndResetTheSampleModel) {
  StartSample();
  EXPECT_EQ(ToolBox(), &form->Box());
  EXPECT_TRUE(windows.ToolBoxVisible());
  EXPECT_EQ(form->Hints1->Caption(), "Macro");  // the engine's hint after its computation
  EXPECT_EQ(form->SolveBtn->Hint(), "Solve Model (shift = pen up)");
  EXPECT_FALSE(form->UpBtn->Enabled());

  Var("G")->SetValue(5, 120.0);
  form->SolveBtn->Click();
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 420.0);
  EXPECT_EQ(form->Memo1->Lines().front(), "RTG Solve");
  EXPECT_EQ(form->Box().Lights(), TToolBox::kIdleLights);

  form->ResetBtn->Click();
  EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 100.0);
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 400.0);
  EXPECT_EQ(form->Memo1->Lines().front(), "RTG Data Reset");
  EXPECT_EQ(dialogs.asked().size(), 0u);
  EXPECT_FALSE(eng::ExpRunning);
}

TEST_F(ToolBoxFormTest, StripClickFocusesAVariableForUpAndDown) {
  StartSample();
  // The first entry of the variable strip ("Income") starts at x = 1.
  Press(form->PaintBox1, 3, 5);
  EXPECT_EQ(ToolBoxVariable, Var("Y"));
  EXPECT_TRUE(form->UpBtn->Enabled());
  EXPECT_EQ(form->Memo1->Lines().front(), "VAR Income");

  // The experiment strip's second entry: find its x from the strip itself.
  int x = 1;
  while (x < form->PaintBox2->width() && form->StripIndexAt(true, x) != 1) ++x;
  ASSERT_EQ(form->StripIndexAt(true, x), 1);
  Press(form->PaintBox2, x, 5);  // runs Spending Shock
  EXPECT_EQ(ToolBoxExperiment, eng::FindObject("Spending Shock", eng::ObjectType::Experiment));
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(6), 442.0);
  EXPECT_FALSE(form->UpBtn->Enabled());
  const auto lines = form->Memo1->Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "EXP Spending Shock"), lines.end());  // from the engine

  // Focus a variable again, then step it.
  form->Box().SelectVariable(Var("G"));
  form->Box().SetUpDownEnabled(true);
  form->UpBtn->Click();
  EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 125.0);  // range 0..500: steps of 25
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 425.0);
}

TEST_F(ToolBoxFormTest, ModelDateFieldClampsAndTheSignalFlashes) {
  StartSample();
  EXPECT_EQ(form->SpinEdit1->Value(), 5);
  form->SpinEdit1->SetValue(99);  // as typed
  EXPECT_EQ(eng::ModelDate, 40);
  EXPECT_EQ(form->SpinEdit1->Value(), 40);
  EXPECT_EQ(dialogs.Texts(qx::ScriptedInteraction::kMessage),
            (std::vector<std::string>{"You cannot go past the maximum observation number."}));

  // The signal square opens the convergence parameters when nothing runs.
  Press(form->PaintBox3, 5, 5);
  ASSERT_TRUE(eng::Cgt1FormExists());
  EXPECT_TRUE(eng::Cgt1Form()->Visible());
  eng::Cgt1Form()->Hide();
  eng::StopIterations = 0;

  // A link command flashes the square for a second.
  EXPECT_TRUE(form->Box().RunLinkCommand("CMD:QUIET", "", ""));
  EXPECT_TRUE(form->Flashing());
  EXPECT_TRUE(qx::TTimer::FireTimer("ToolBoxTimer1"));
  EXPECT_FALSE(form->Flashing());

  // Web links go to the desktop.
  dialogs.Clear();
  EXPECT_TRUE(form->Box().RunLinkCommand("http://www.example.org/notes.html#top", "", ""));
  EXPECT_EQ(dialogs.Texts(qx::ScriptedInteraction::kOpen),
            (std::vector<std::string>{"http://www.example.org/notes.htm#top"}));
}

// A view of the project that, when period Trigger is drawn, posts a click on
// the signal square: the click arrives at the next message pump, as a user's
// does while the model computes.
class ClickingView : public BasicObject {
 public:
  ClickingView(TToolBoxForm* form, std::int32_t trigger) : trigger(trigger), form_(form) {
    TypeCode = eng::ObjectType::TimeView;
    ShortName = "probe";
    ViewOpen = 1;
  }
  void ObsUpdate(std::int32_t period) override {
    if (period != trigger) return;
    QPointer<TToolBoxForm> form = form_;
    QMetaObject::invokeMethod(
        form_,
        [form] {
          if (form) Press(form->PaintBox3, 5, 5);
        },
        Qt::QueuedConnection);
  }
  std::int32_t trigger;

 private:
  TToolBoxForm* form_;
};

TEST_F(ToolBoxFormTest, SignalSquareStopsALongComputationPartOfTheWay) {
  // The pump's clock moves one millisecond per look, so the real pumps come
  // at a fixed rhythm however fast the machine is.
  std::int64_t ms = 0;
  qx::SetPumpClock([&ms] { return ++ms; });
  Start(std::string(QX_FIXTURES) + "/shell/toolbox/", "long");
  ASSERT_EQ(eng::Nobs, 8000);
  EXPECT_NEAR(Var("X")->ValueAt(8000), 2.0, 1e-6);  // the start's full computation

  // Back to the data as loaded, then solve with the click coming at period 100.
  for (std::int32_t t = 1; t <= 8000; ++t) Var("X")->SetValue(t, 0.0);
  auto* probe = new ClickingView(form, 100);
  eng::Lists().AddObject(eng::CurrentProject.Base()->ViewsNode, probe);
  form->SolveBtn->Click();

  EXPECT_EQ(eng::StopIterations, 2);
  EXPECT_EQ(dialogs.Texts(qx::ScriptedInteraction::kMessage), (std::vector<std::string>{kWaitMessage}));
  EXPECT_NEAR(Var("X")->ValueAt(100), 2.0, 1e-6);  // solved before the click
  EXPECT_EQ(Var("X")->ValueAt(8000), 0.0);         // never solved
  EXPECT_FALSE(eng::ExpRunning);

  // The next solve clears the stop flag and goes to the end.
  dialogs.Clear();
  probe->trigger = -1;
  form->SolveBtn->Click();
  EXPECT_EQ(eng::StopIterations, 0);
  EXPECT_NEAR(Var("X")->ValueAt(8000), 2.0, 1e-6);
}

TEST_F(ToolBoxFormTest, FatalErrorShowsAbortAndKeepsTheLog) {
  qx::testing::ScratchDir scratch("qx-toolbox-ui-fatal");
  ASSERT_TRUE(scratch.ok());
  const std::filesystem::path path = scratch.path() / "QX.DBG";
  ASSERT_EQ(LogFile.Open(path.string()), TDiagnosticLog::OpenResult::Opened);
  LogFile.WriteLine("before the end");
  EXPECT_THROW(eng::FatalError("Equation table broken"), eng::FatalErrorRaised);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].text, "Equation table broken");
  EXPECT_EQ(dialogs.asked()[0].buttons, qx::mbAbort);
  EXPECT_FALSE(LogFile.IsOpen());
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "before the end\r\n");
}

}  // namespace
}  // namespace qx::shell

namespace qx::shell {
namespace {

namespace eng = qx::engine;

// "Help" on the tool box's pop-up menu, clicked with the mouse, shows the
// help window on the tool box's page.
TEST_F(ToolBoxFormTest, HelpOnThePopUpMenuShowsTheHelpWindow) {
  struct HelpForms : eng::FormsHost {
    int shown = 0;
    void ShowHelpWindow() override { ++shown; }
  } helpForms;
  eng::SetFormsHost(&helpForms);
  StartSample();
  form->PopupMenu1->Popup(form->x() + 10, form->y() + 10);
  qx::ProcessMessagesNow();
  QMenu* popup = form->PopupMenu1->Menu();
  ASSERT_TRUE(popup->isVisible());
  QAction* help = nullptr;
  for (QAction* a : popup->actions())
    if (a->text() == "Help") help = a;
  ASSERT_NE(help, nullptr);
  qx::testing::ClickAt(popup, popup->actionGeometry(help).center());
  qx::ProcessMessagesNow();
  EXPECT_EQ(helpForms.shown, 1);
  EXPECT_EQ(HelpPage, "ToolBox.htm");
  eng::SetFormsHost(nullptr);
}

// F1 typed in the tool box is its own context help: the tool box's page,
// whatever page the window the user was in before set.
TEST_F(ToolBoxFormTest, F1ShowsTheToolBoxsOwnHelpPage) {
  struct HelpForms : eng::FormsHost {
    int shown = 0;
    void ShowHelpWindow() override { ++shown; }
  } helpForms;
  eng::SetFormsHost(&helpForms);
  StartSample();
  form->show();
  HelpPage = "tgraph.htm|Time Views";
  QTest::keyClick(form->SolveBtn, Qt::Key_F1);
  EXPECT_EQ(helpForms.shown, 1);
  EXPECT_EQ(HelpPage, "ToolBox.htm");
  eng::SetFormsHost(nullptr);
}

// The solve buttons take the keys: Space or Return on the one that has the
// focus (the tool box focuses SolveBtn as it shows) presses it.
TEST_F(ToolBoxFormTest, SpaceAndReturnPressTheFocusedSolveButton) {
  StartSample();
  form->show();
  form->activateWindow();
  form->SolveBtn->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->SolveBtn->hasFocus(); }, 30000));
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    Var("G")->SetValue(5, 120.0);
    form->Memo1->Insert(0, "before");
    QTest::keyClick(form->SolveBtn, key);
    qx::ProcessMessagesNow();
    EXPECT_EQ(form->Memo1->Lines().front(), "RTG Solve") << "key " << key;
    EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 420.0) << "key " << key;
  }
}


TColor PixelOf(const QImage& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return static_cast<TColor>(-1);
  const QRgb p = img.pixel(x, y);
  return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

// Clicks one of the Model Date field's arrows with the mouse.
void ClickSpinArrow(QSpinBox* spin, bool up) {
  QStyleOptionSpinBox opt;
  opt.initFrom(spin);
  opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
  opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  opt.buttonSymbols = spin->buttonSymbols();
  opt.frame = spin->hasFrame();
  const QRect arrow = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt,
                                                    up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, spin);
  QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, arrow.center());
  QCoreApplication::processEvents();
}

// A Model Date typed into the field is judged once the user enters it (by
// Return or by leaving the field): a number whose first digit alone would
// be refused is taken whole, and a refused one is said once it is entered,
// where the Return that enters it cannot dismiss the message unseen.
TEST_F(ToolBoxFormTest, AModelDateTypedIsJudgedAsTheUserEntersIt) {
  StartSample();
  form->show();
  ASSERT_EQ(eng::LargestLag, 2);
  struct Case {
    const char* typed;
    std::int32_t date;
    const char* message;  // said as it is entered (nullptr: nothing)
  };
  const Case cases[] = {{"12", 12, nullptr},
                        {"45", 40, "You cannot go past the maximum observation number."},
                        {"1", 3, "You need room for 2 lags."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dialogs.Clear();
    form->SpinEdit1->setFocus();
    QTest::keyClick(form->SpinEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->SpinEdit1, QString::fromLatin1(c.typed));
    EXPECT_TRUE(dialogs.Texts(qx::ScriptedInteraction::kMessage).empty()) << "a message came up while typing";
    QTest::keyClick(form->SpinEdit1, Qt::Key_Return);
    EXPECT_EQ(eng::ModelDate, c.date);
    EXPECT_EQ(form->SpinEdit1->Value(), c.date);
    EXPECT_EQ(dialogs.Texts(qx::ScriptedInteraction::kMessage),
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST_F(ToolBoxFormTest, ModelDateArrowsMoveTheViewsDateMarks) {
  RegisterTimeViewWindows();
  RegisterXYViewWindows();
  StartSample();
  form->show();
  auto* graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
  auto* xy = dynamic_cast<XYGraphObject*>(eng::FindObject("Income-Consumption Path", eng::ObjectType::XYView));
  ASSERT_TRUE(graph != nullptr && xy != nullptr);
  graph->SetSize(0.0, 0.0, 0.6, 0.55);
  graph->Setup();
  xy->SetSize(0.6, 0.0, 1.0, 0.55);
  xy->Setup();
  xy->Update();
  QCoreApplication::processEvents();
  ASSERT_TRUE(graph->Form1 && xy->Form1);
  TTgf1Form* g = graph->Form1;
  TXYgf1Form* x = xy->Form1;

  // The time graph's tick of an observation, a few pixels under the axis
  // line: drawn long, in the date colour, only for the Model Date.
  const auto tickColour = [&](std::int32_t p) {
    const QImage frame = g->Box2->grab().toImage();
    const int tx = graph->PixelsPerPeriod * (p - graph->BeginDate) + 22;
    return PixelOf(frame, tx, g->ClientHeight() - 16);
  };
  // The XY view writes the Model Date at the top right of its plot.
  const auto dateCorner = [&] { return x->Box1->grab().toImage().copy(x->Box1->width() - 30, 0, 30, 14); };
  const QImage cornerAt5 = dateCorner();
  EXPECT_EQ(tickColour(5), ViewDateColor);
  EXPECT_NE(tickColour(8), ViewDateColor);

  for (int k = 0; k < 3; ++k) ClickSpinArrow(form->SpinEdit1, true);
  EXPECT_EQ(eng::ModelDate, 8);
  EXPECT_EQ(form->SpinEdit1->Value(), 8);
  EXPECT_EQ(tickColour(8), ViewDateColor);
  EXPECT_NE(tickColour(5), ViewDateColor);
  EXPECT_NE(dateCorner(), cornerAt5);

  for (int k = 0; k < 3; ++k) ClickSpinArrow(form->SpinEdit1, false);
  EXPECT_EQ(eng::ModelDate, 5);
  EXPECT_EQ(tickColour(5), ViewDateColor);
  EXPECT_EQ(dateCorner(), cornerAt5);
}

}  // namespace
}  // namespace qx::shell
