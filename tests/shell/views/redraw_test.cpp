// The redraw of the open views: which views take part, in which order, with
// which DrawLines, and when the screen and the spreadsheets' live links run.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/lists_tree.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "shell/views/redraw.h"
#include "tests/doubles/recording_host.h"

namespace qx::shell {
namespace {

using engine::BasicObject;
namespace ObjectType = engine::ObjectType;

// Drives RedrawViews and ObsUpdateViews against fake views and compares the exact sequence of
// calls they cause. The fixture builds a small project out of RecordingView objects and installs a
// StepRedrawHost; the views and the host's default steps append to this one log, so its order is
// the order across views, screen and spreadsheets. The log is global because the views write to it
// without knowing the fixture, and so SetUp must empty it, as must a test that starts a second
// redraw with a fresh expectation.
std::vector<std::string> g_calls;

// A view that writes down each call, with DrawLines at that moment.
class RecordingView : public BasicObject {
 public:
  RecordingView(const std::string& name, std::int32_t type, bool open) {
    ShortName = name;
    TypeCode = type;
    ViewOpen = open ? 1 : 0;
  }
  void Update() override { g_calls.push_back(ShortName + ".Update" + Pen()); }
  // Logs the period instead of the pen mark, so "tv.Obs7" says nothing about DrawLines.
  void ObsUpdate(std::int32_t period) override { g_calls.push_back(ShortName + ".Obs" + std::to_string(period)); }
  void BigDot() override { g_calls.push_back(ShortName + ".BigDot" + Pen()); }

 private:
  // Reads the global DrawLines at the moment of the call, so "tv.Update-" means the update ran
  // while it was false.
  static std::string Pen() { return DrawLines ? "+" : "-"; }
};

// The window classes' part of the redraw; each test may change a step.
struct StepRedrawHost : TRedrawHost {
  std::function<void(BasicObject&)> Show, Links;
  void ShowScreen(BasicObject& s) override {
    // Calling an empty std::function throws, so a step that a test leaves unset has to be skipped
    // here.
    if (Show) Show(s);
  }
  void HotLinks(BasicObject& s) override {
    if (Links) Links(s);
  }
};

class RedrawTest : public ::testing::Test {
 protected:
  StepRedrawHost redraw;
  void SetUp() override {
    engine::SetHost(&host);
    engine::ResetEngineState();
    g_calls.clear();
    // The redraw passes this date to the views as the period, hence the "Obs7" entries below.
    engine::ModelDate = 7;
    redraw.Show = [](BasicObject& s) {
      g_calls.push_back(s.ShortName + ".Show");
      // Marks the screen as shown; a later redraw in the same test then adds no second
      // "screen.Show".
      s.Marked = 1;
    };
    redraw.Links = [](BasicObject& s) { g_calls.push_back(s.ShortName + ".HotLinks"); };
    SetRedrawHost(&redraw);

    project = new BasicObject();
    project->TypeCode = ObjectType::Project;
    project->ViewsNode = engine::Lists().AddRoot("project", 12);
    engine::CurrentProject = project;
    // The project's views: an open time view, a closed XY view, an open document.
    AddTo(project->ViewsNode, new RecordingView("tv", ObjectType::TimeView, true));
    // Closed views of the project stay out of the redraw, so "closed" must appear in no expected
    // log.
    AddTo(project->ViewsNode, new RecordingView("closed", ObjectType::XYView, false));
    AddTo(project->ViewsNode, new RecordingView("doc", ObjectType::Document, true));
    // Belongs to no list and is not open, yet its HotLinks is still expected.
    sheet = new RecordingView("sheet", ObjectType::Spreadsheet, false);
  }
  void TearDown() override {
    SetRedrawHost(nullptr);
    engine::FreeAllObjects();
    engine::Lists().Clear();
    engine::SetHost(nullptr);
    // DrawLines is global and would otherwise carry over into the next test.
    DrawLines = true;
  }

  static void AddTo(engine::ListNode* node, BasicObject* obj) { engine::Lists().AddObject(node, obj); }

  // A screen (not shown yet) with a time view and an XY view, neither open.
  BasicObject* MakeScreen() {
    auto* screen = new BasicObject();
    screen->TypeCode = ObjectType::Screen;
    screen->ShortName = "screen";
    screen->VariablesNode = engine::Lists().AddRoot("screen", 9);
    AddTo(screen->VariablesNode, new RecordingView("stv", ObjectType::TimeView, false));
    AddTo(screen->VariablesNode, new RecordingView("sxy", ObjectType::XYView, false));
    engine::CurrentScreen = screen;
    return screen;
  }

  engine::RecordingHost host;
  BasicObject* project = nullptr;
  BasicObject* sheet = nullptr;
};

TEST_F(RedrawTest, ProjectOnlyFullRedrawWithDots) {
  // The first argument is the DrawLines value during Update, the second asks for BigDot, and the
  // third requests the full redraw with HotLinks. The dots are drawn with DrawLines true even
  // though false was passed, and the links run again after them.
  RedrawViews(false, true, true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"tv.Update-", "doc.Update-", "tv.Obs7", "doc.Obs7", "sheet.HotLinks",
                                                "tv.BigDot+", "doc.BigDot+", "sheet.HotLinks"}));
  EXPECT_TRUE(DrawLines);
}

TEST_F(RedrawTest, ScreenIsShownOnceAndItsTimeViewsTakePartOnlyInAFullRedraw) {
  BasicObject* screen = MakeScreen();
  RedrawViews(true, true, false);
  // Without the full redraw "stv" is left out and no links run; "sxy" takes part although its
  // ViewOpen is 0.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"tv.Update+", "doc.Update+", "tv.Obs7", "doc.Obs7", "screen.Show",
                                                "sxy.Update+", "tv.BigDot+", "doc.BigDot+", "sxy.BigDot+"}));
  EXPECT_EQ(screen->Marked, 1);

  g_calls.clear();
  RedrawViews(false, false, true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"tv.Update-", "doc.Update-", "tv.Obs7", "doc.Obs7", "sheet.HotLinks",
                                                "stv.Update-", "sxy.Update-"}));
  EXPECT_TRUE(DrawLines);
}

TEST_F(RedrawTest, NoProjectNoScreenDoesNothingButRefreshSheets) {
  engine::CurrentProject = nullptr;
  RedrawViews(true, true, false);
  EXPECT_TRUE(g_calls.empty());
  RedrawViews(true, false, true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sheet.HotLinks"}));
}

TEST_F(RedrawTest, AViewClosedByAnEarlierUpdateIsSkippedLater) {
  // The first view's update closes the document (as a user's close does
  // while a redraw pumps messages).
  auto* doc = engine::FindObject("doc", ObjectType::Document);
  // The document closes in the HotLinks step, after its own Update and Obs calls, so only
  // "doc.BigDot" is missing from the log.
  redraw.Links = [doc](BasicObject&) { doc->ViewOpen = 0; };
  RedrawViews(true, true, true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"tv.Update+", "doc.Update+", "tv.Obs7", "doc.Obs7", "tv.BigDot+"}));
}

TEST_F(RedrawTest, DrawLinesComesBackWhenAViewThrows) {
  class Throwing : public RecordingView {
   public:
    Throwing() : RecordingView("bad", ObjectType::TimeView, true) {}
    void Update() override { throw std::runtime_error("view failed"); }
  };
  AddTo(project->ViewsNode, new Throwing());
  // Passing false matters: DrawLines is off when the exception leaves, so the check below proves
  // it was restored.
  EXPECT_THROW(RedrawViews(false, false, false), std::runtime_error);
  EXPECT_TRUE(DrawLines);
}

TEST_F(RedrawTest, PeriodUpdatesGoToScreenViewsFirstThenOpenProjectViews) {
  MakeScreen();
  ObsUpdateViews(12, false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sxy.Obs12", "tv.Obs12", "doc.Obs12"}));
  g_calls.clear();
  // True lets the screen's time view "stv" in as well, ahead of "sxy".
  ObsUpdateViews(13, true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stv.Obs13", "sxy.Obs13", "tv.Obs13", "doc.Obs13"}));
}

}  // namespace
}  // namespace qx::shell
