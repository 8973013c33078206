// The time graph window: its geometry, the period-by-period plot, the
// repaint from the stored points, the time axis, and the window's life.
#include "shell/views/time/time_graph_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <cstdio>
#include "engine/directories.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "platform/ui/desktop.h"
#include "shell/toolbox/toolbox.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/time/data_grid_window.h"
#include "shell/views/xy/xy_graph_window.h"
#include "engine/forms/view_bar.h"
#include "tests/common/widget_clicks.h"
#include "tests/engine/engine_fixture.h"
#include "tests/shell/program_fixture.h"
#include "tests/shell/views/view_test_fixture.h"

namespace eng = qx::engine;

namespace qx::shell::testing {
namespace {

constexpr TColor kBlue = RGBColor(0, 0, 255);

class TimeGraphTest : public ViewTest {
 protected:
  // A graph of one blue series Y on the custom scale 0..100.
  TGraphObject* Graph(std::int32_t first, std::int32_t last, bool square) {
    y = AddVariable("Y", 50);
    y->ColorIndex = 13;  // blue
    TGraphObject* v = AddView(1, first, last);
    v->AddSeries(y);
    v->ScaleMode = 2;
    v->ScaleMin = 0;
    v->ScaleMax = 100;
    v->Square = square ? 1 : 0;
    return v;
  }
  static QImage Plot(TGraphObject& v) { return v.Form1->Box1->Picture(); }

  eng::VariableObjectX* y = nullptr;
};

TEST_F(TimeGraphTest, PixelsPerPeriodAndTheSquareOffset) {
  eng::Nobs = 41;
  TGraphObject* v = Graph(1, 41, true);
  Open(*v, 444, 300);
  TTgf1Form* f = v->Form1;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ClientWidth(), 444);
  EXPECT_EQ(f->Box1->width(), 400);
  EXPECT_EQ(v->BeginDate, 1);
  EXPECT_EQ(v->EndDate, 41);
  EXPECT_EQ(v->PixelsPerPeriod, 10);
  EXPECT_EQ(f->XOf(0), 4);  // each point sits 4 pixels right of its tick
  EXPECT_EQ(f->YOf(100), 0);
  EXPECT_EQ(f->YOf(0), f->Box1->height());

  // Mode E with the end not after the begin: twice the screen width, so only
  // the first observation lies in the plot.
  v->HorizontalMode = 1;
  v->BeginDate = 9;
  v->EndDate = 9;
  f->RefreshFrame();
  EXPECT_EQ(v->PixelsPerPeriod, 2 * ScreenWidth());
}

TEST_F(TimeGraphTest, PlotAndRepaintFromTheStoredPoints) {
  TGraphObject* v = Graph(1, 30, false);
  Open(*v, 444, 300);
  TTgf1Form* f = v->Form1;
  const int y50 = f->YOf(50);
  auto mid = [&](std::int32_t p) { return (f->XOf(p - 2) + f->XOf(p - 1)) / 2; };  // between p-1 and p
  EXPECT_EQ(PixelAt(Plot(*v), mid(10), y50), kBlue);

  // Every stored point is valid; a gap in the buffer breaks the line at a repaint.
  TPointBuffers* b = TGraphObjectX::PointBuffersOf(*v->SeriesEntry(0));
  for (std::int32_t p = 1; p <= 30; ++p) EXPECT_EQ(b->PointValid[static_cast<std::size_t>(p)], 1) << p;
  b->PointValid[20] = 0;
  f->Box1->Repaint();
  EXPECT_EQ(PixelAt(Plot(*v), mid(20), y50), clWhite);
  EXPECT_EQ(PixelAt(Plot(*v), mid(21), y50), clWhite);
  EXPECT_EQ(PixelAt(Plot(*v), mid(22), y50), kBlue);

  // A period whose predecessor was never plotted starts a new line there.
  y->SetValue(21, 80);
  v->ObsUpdate(21);
  EXPECT_EQ(PixelAt(Plot(*v), mid(21), f->YOf(80)), clWhite);
  v->ObsUpdate(20);
  v->ObsUpdate(21);
  bool slope = false;  // the line from 50 up to 80
  for (int yy = f->YOf(80) + 1; yy < y50; ++yy) slope = slope || PixelAt(Plot(*v), mid(21), yy) == kBlue;
  EXPECT_TRUE(slope);

  // A paint event shows the picture as it was drawn: the segment to
  // observation 22 drawn from the old value 50 stays until the plot is drawn
  // anew from the points, which join 22 to the new value 80.
  const QImage drawn = Plot(*v).copy();
  (void)f->grab();
  qx::ProcessMessagesNow();
  EXPECT_EQ(drawn, Plot(*v));
  EXPECT_EQ(PixelAt(Plot(*v), mid(22), y50), kBlue);
  f->Box1->Repaint();
  EXPECT_NE(PixelAt(Plot(*v), mid(22), y50), kBlue);

  // An empty scale plots and stores nothing.
  v->ScaleMax = v->ScaleMin;
  b->PointValid[25] = 0;
  v->ObsUpdate(25);
  EXPECT_EQ(b->PointValid[25], 0);
}

TEST_F(TimeGraphTest, SquareStepsAndThePenWidthSetting) {
  TGraphObject* v = Graph(1, 30, true);
  for (std::int32_t p = 11; p <= 30; ++p) y->SetValue(p, 80);
  Open(*v, 444, 300);
  TTgf1Form* f = v->Form1;
  const int y50 = f->YOf(50);
  const int y80 = f->YOf(80);
  // Observation 11 (10 periods after the left edge): a vertical step at the
  // previous point's position, then the level to its own.
  const int xPrev = f->XOf(9);
  const int xThis = f->XOf(10);
  EXPECT_EQ(PixelAt(Plot(*v), xPrev, (y50 + y80) / 2), kBlue);
  EXPECT_EQ(PixelAt(Plot(*v), (xPrev + xThis) / 2, y80), kBlue);
  EXPECT_NE(PixelAt(Plot(*v), (xPrev + xThis) / 2, y80 + 1), kBlue);

  GraphPenWidth = 3;  // every series 3 pixels wide whatever its own width
  f->Box1->Repaint();
  EXPECT_EQ(PixelAt(Plot(*v), (xPrev + xThis) / 2, y80 + 1), kBlue);
  EXPECT_EQ(PixelAt(Plot(*v), (xPrev + xThis) / 2, y80 - 1), kBlue);
}

TEST_F(TimeGraphTest, MorePeriodsThanPixelsAndObservationsAbove1000) {
  eng::Nobs = 8000;
  TGraphObject* v = Graph(1, 8000, false);
  const auto start = std::chrono::steady_clock::now();
  Open(*v, 300, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  TTgf1Form* f = v->Form1;
  EXPECT_EQ(v->PixelsPerPeriod, 0);  // 256 pixels for 7999 periods
  EXPECT_EQ(f->StepWidth(), 1);
  TPointBuffers* b = TGraphObjectX::PointBuffersOf(*v->SeriesEntry(0));
  ASSERT_EQ(b->PointValid.size(), 8001u);
  EXPECT_EQ(b->PointValid[5000], 1);
  EXPECT_EQ(b->PointY[7999], f->YOf(50));
  f->RefreshFrame();
  f->Box1->Repaint();

  // Mode P with a stored step of 0 or less draws as well.
  v->HorizontalMode = 2;
  v->PixelsPerPeriod = -3;
  f->RefreshFrame();
  EXPECT_EQ(v->PixelsPerPeriod, -3);
}

TEST_F(TimeGraphTest, ValuesFarOutsideTheScaleAreClipped) {
  TGraphObject* v = Graph(1, 20, false);
  y->SetValue(10, 1e300);
  y->SetValue(11, -1e300);
  Open(*v, 444, 300);
  TPointBuffers* b = TGraphObjectX::PointBuffersOf(*v->SeriesEntry(0));
  EXPECT_LT(b->PointY[10], 0);
  EXPECT_GT(b->PointY[11], v->Form1->Box1->height());
  EXPECT_EQ(b->PointValid[12], 1);  // the rest of the plot goes on
}

TEST_F(TimeGraphTest, TimeAxisTicksAndTheModelDate) {
  TGraphObject* v = Graph(1, 20, false);
  eng::ModelDate = 7;
  Open(*v, 444, 300);
  TTgf1Form* f = v->Form1;
  const int H = f->ClientHeight();
  auto x = [&](int i) { return v->PixelsPerPeriod * (i - v->BeginDate) + 22; };
  const TColor date = ColorToRGB(ViewDateColor);
  const TColor pen = ColorToRGB(ViewPenColor);
  const TColor frame = ColorToRGB(ViewFrameColor);
  QImage img = f->Box2->Picture();
  EXPECT_EQ(PixelAt(img, x(6), H - 19), pen);  // every observation: a short tick
  EXPECT_EQ(PixelAt(img, x(6), H - 17), frame);
  EXPECT_EQ(PixelAt(img, x(10), H - 16), pen);  // multiples of 5: a longer tick
  EXPECT_EQ(PixelAt(img, x(7), H - 16), date);  // the model date, in its colour
  EXPECT_EQ(PixelAt(img, x(7), H - 19), date);

  eng::ModelDate = 8;
  v->DateUpdate();
  img = f->Box2->Picture();
  EXPECT_EQ(PixelAt(img, x(8), H - 16), date);
  EXPECT_EQ(PixelAt(img, x(7), H - 19), pen);
  EXPECT_EQ(PixelAt(img, x(7), H - 16), frame);
}

// The caption under the time axis ("Period") and the axis numbers share the
// strip below the plot: no number is drawn into the caption, and the numbers
// clear of it still are.
TEST_F(TimeGraphTest, TheHorizontalCaptionIsNotDrawnOverTheAxisNumbers) {
  const TColor savedFont = ViewFontColor, savedTitle = ViewTitleColor;
  ViewFontColor = RGBColor(0, 0, 255);
  ViewTitleColor = RGBColor(255, 0, 0);
  TGraphObject* v = Graph(1, 40, false);
  v->HorizontalCaption = "Period";
  eng::ModelDate = 0;
  Open(*v, 444, 300);
  TTgf1Form* f = v->Form1;
  const int H = f->ClientHeight();
  const QImage img = f->Box2->Picture();
  // Text is smoothed: ink is any pixel leaning clearly to its colour.
  auto Reddish = [](QColor c) { return c.red() > c.blue() + 60 && c.red() > c.green() + 60; };
  auto Blueish = [](QColor c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 60; };
  // The caption's ink (the title colour) in the strip.
  int left = img.width(), right = -1;
  for (int y = H - 17; y < H; ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Reddish(img.pixelColor(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, left);
  // Period 20 lies under the caption: no number ink there.
  auto x = [&](int i) { return v->PixelsPerPeriod * (i - v->BeginDate) + 22; };
  ASSERT_GT(x(20), left);
  ASSERT_LT(x(20), right);
  auto numberInk = [&](int from, int to) {
    int n = 0;
    for (int y = H - 14; y < H; ++y)
      for (int px = std::max(from, 0); px <= std::min(to, img.width() - 1); ++px)
        if (Blueish(img.pixelColor(px, y))) ++n;
    return n;
  };
  EXPECT_EQ(numberInk(left - 1, right + 1), 0);
  EXPECT_GT(numberInk(x(5) - 6, x(5) + 6), 0);
  EXPECT_GT(numberInk(x(40) - 8, x(40) + 8), 0);
  ViewFontColor = savedFont;
  ViewTitleColor = savedTitle;
}

TEST_F(TimeGraphTest, SetUpNeedsSeriesAndARange) {
  TGraphObject* v = Graph(5, 5, false);
  Open(*v, 444, 300);
  TPointBuffers* b = TGraphObjectX::PointBuffersOf(*v->SeriesEntry(0));
  EXPECT_EQ(b->PointValid[5], 0);
  EXPECT_EQ(v->Form1->Caption(), "");
}

TEST_F(TimeGraphTest, PlacingAgainDoesNotMoveTheWindow) {
  views.Area = [] { return TViewArea{1000, 700, 40, 60}; };
  TGraphObject* v = Graph(1, 20, false);
  v->SetSize(0.1, 0.2, 0.55, 0.65);
  TTgf1Form* f = v->Form1;
  const int left = f->Left();
  const int top = f->Top();
  EXPECT_EQ(left, 140);
  EXPECT_EQ(top, 200);
  for (int round = 0; round < 3; ++round) {
    double l = 0, t = 0, r = 0, b = 0;
    v->GetSize(l, t, r, b);
    v->SetSize(l, t, r, b);
  }
  EXPECT_EQ(f->Left(), left);
  EXPECT_EQ(f->Top(), top);
  EXPECT_EQ(f->Width(), 450);
}

TEST_F(TimeGraphTest, ClosingAndFreeing) {
  TGraphObject* v = Graph(1, 20, false);
  Open(*v, 444, 300);
  QPointer<TTgf1Form> f = v->Form1.data();
  f->Close();
  qx::ProcessMessagesNow();
  EXPECT_TRUE(v->Form1.isNull());
  EXPECT_EQ(v->ViewOpen, 0);

  Open(*v, 444, 300);
  f = v->Form1.data();
  ASSERT_FALSE(f.isNull());
  ASSERT_TRUE(eng::FreeObject(v));
  f->Box1->Repaint();  // a window that outlives its view for a moment draws nothing
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.isNull());
}

TEST_F(TimeGraphTest, AWindowOfAnEarlierSubtypeGoesWithItsView) {
  TGraphObject* v = Graph(1, 20, false);
  Open(*v, 444, 300);
  QPointer<TTgf1Form> graphWindow = v->Form1.data();
  v->Subtype = 2;  // the editor changed the kind; the graph window stays
  Open(*v, 435, 300);
  ASSERT_NE(v->Form2, nullptr);
  v->Form2->Close();  // the view forgets all its windows
  EXPECT_TRUE(v->Form1.isNull());
  ASSERT_FALSE(graphWindow.isNull());
  ASSERT_TRUE(eng::FreeObject(v));
  EXPECT_EQ(graphWindow->View(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(graphWindow.isNull());
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

TEST_F(TimeGraphTest, PopUpMenuCopiesAndPlaces) {
  TGraphObject* v = Graph(1, 20, false);
  Open(*v, 444, 300);
  TTgf1Form* f = v->Form1;
  TMenuItem* root = f->PopupMenu1->Items();
  std::vector<std::string> captions;
  for (int k = 0; k < root->Count(); ++k) captions.push_back(root->Item(k)->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"Specification", "Documentation", "Economics Help", "Screen Location",
                                                "Copy Information"}));
  TMenuItem* copy = root->Find("Copy Information");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->Find("Copy Numbers to ClipBoard"), nullptr);

  copy->Find("Copy Numbers to ClipBoard")->Click();
  EXPECT_EQ(ClipboardText(), v->NumbersText());

  const std::string dir = ::testing::TempDir();
  script.AnswerFile(true, dir + "qx_numbers.txt");
  copy->Find("Copy Numbers to File")->Click();
  script.AnswerFile(true, dir + "qx_graph.bmp");
  copy->Find("Copy Graphic to File")->Click();
  QImage saved(QString::fromStdString(dir + "qx_graph.bmp"));
  EXPECT_EQ(saved.size(), QSize(444, 300));
  std::remove((dir + "qx_numbers.txt").c_str());
  std::remove((dir + "qx_graph.bmp").c_str());

  // "Screen Location": the dialog's place and style, then a new set-up.
  views.Placement = [](TFractions& place, std::uint8_t& style) {
    place = {0.1, 0.1, 0.5, 0.6};
    style = 0;
    return true;
  };
  root->Find("Screen Location")->Click();
  EXPECT_EQ(f->Width(), 400);
  EXPECT_EQ(f->Height(), 350);
  EXPECT_EQ(v->PixelsPerPeriod, (400 - 44) / 19);

  std::string page;
  views.HelpPage = [&](const std::string& p) { page = p; };
  eng::HelpDirectory = "/help/";
  root->Find("Documentation")->Click();
  EXPECT_EQ(page, "/help/timeview.htm");
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

TEST_F(TimeGraphTest, DraggingTheFrameMovesTheWindow) {
  TGraphObject* v = Graph(1, 20, false);
  Open(*v, 444, 300);
  TTgf1Form* f = v->Form1;
  auto* model = new eng::testing::TestObject(eng::ObjectType::Model, "Macro");
  eng::CurrentModel = model;
  const int left = f->Left();
  const int top = f->Top();
  f->FrameMouseDown(f->Box2, Qt::LeftButton, 10, 10);
  f->FrameMouseMove(Qt::NoButton, 40, 40);  // only the hint
  EXPECT_EQ(f->Left(), left);
  f->FrameMouseMove(Qt::LeftButton, 25, 5);
  EXPECT_EQ(f->Left(), left + 15);
  EXPECT_EQ(f->Top(), top - 5);
  ASSERT_FALSE(host.ModelsInUse.empty());
  EXPECT_EQ(host.ModelsInUse.back(), "Macro");
}

}  // namespace
}  // namespace qx::shell::testing

// The time graph of the sample application in the running program, driven
// by the tool box the way a user drives it.
namespace qx::shell::testing {
namespace {

class TimeGraphInTheProgram : public ProgramFolderTest {
 protected:
  TimeGraphInTheProgram() : ProgramFolderTest("qx_tgf_") {}

  void StartSample() {
    ASSERT_TRUE(StartProgram(ProgramPath(), SampleWords()));
    ASSERT_NE(RtgForm(), nullptr);
    RtgForm()->Show();
    qx::TTimer::AdvanceTimers(1000);  // the deferred start loads and computes
    ASSERT_TRUE(ToolBoxFormExists());
    ToolBoxForm()->Hide();  // the tool box outlives the program of an earlier test
    ToolBoxForm()->Show();
    graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->Form1, nullptr);
    y = static_cast<eng::VariableObjectX*>(eng::FindObject("Y", eng::ObjectType::Variable));
    ASSERT_NE(y, nullptr);
    qx::ProcessMessagesNow();
  }

  // A click on the tool box's experiment strip, on the experiment's entry.
  void ClickExperiment(const std::string& name) {
    TToolBoxForm* box = ToolBoxForm();
    int x = 1;
    for (eng::ListNode* node : box->Box().ExperimentEntries()) {
      const eng::BasicObject* item = node->Entry() != nullptr ? node->Entry()->Item : nullptr;
      const std::string text = item != nullptr ? item->Description : std::string();
      const int w = box->PaintBox2->Canvas().TextWidth(text) + 10;
      if (item != nullptr && item->ShortName == name) {
        qx::testing::ClickAt(box->PaintBox2, QPoint(x + w / 2, box->PaintBox2->height() / 2));
        qx::ProcessMessagesNow();
        return;
      }
      x += w;
    }
    std::string names;
    for (eng::ListNode* node : box->Box().ExperimentEntries())
      names += (node->Entry() && node->Entry()->Item ? node->Entry()->Item->ShortName : "-") + "|";
    ADD_FAILURE() << name << " is not on the experiment strip: " << names;
  }

  // The window as the screen shows it, and where the plot lies in it.
  QImage Window() const { return graph->Form1->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QPoint PlotOrigin() const { return graph->Form1->Box1->mapTo(graph->Form1.data(), QPoint(0, 0)); }

  // Where Y's line starts its segment to each period after P: the pixel of
  // the value at P.
  std::vector<QPoint> PathOf(const std::vector<double>& values) const {
    std::vector<QPoint> path;
    const TTgf1Form* f = graph->Form1;
    for (std::int32_t p = graph->FirstPeriod; p < graph->LastPeriod; ++p)
      path.push_back(PlotOrigin() + QPoint(f->XOf(p - graph->BeginDate), f->YOf(values[static_cast<std::size_t>(p)])));
    return path;
  }
  std::vector<double> YValues() const {
    std::vector<double> v;
    for (std::int32_t p = 0; p <= eng::Nobs; ++p) v.push_back(y->ValueAt(p));
    return v;
  }
  // How many points of the path show Y's colour (blue) in the picture.
  static int Shown(const QImage& img, const std::vector<QPoint>& path, const std::vector<bool>& where) {
    int n = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
      if (where[i] && PixelAt(img, path[i].x(), path[i].y()) == RGBColor(0, 0, 255)) ++n;
    return n;
  }

  TGraphObject* graph = nullptr;
  eng::VariableObjectX* y = nullptr;
};

TEST_F(TimeGraphInTheProgram, EachSolutionStaysDrawnUntilClearScreen) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  ClickExperiment("Baseline");
  const std::vector<double> baseline = YValues();
  ClickExperiment("Spending Shock");
  const std::vector<double> shocked = YValues();

  // The periods where the two paths lie apart on the screen.
  const std::vector<QPoint> before = PathOf(baseline);
  const std::vector<QPoint> after = PathOf(shocked);
  std::vector<bool> apart(before.size());
  int count = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    apart[i] = std::abs(before[i].y() - after[i].y()) > 3;
    count += apart[i] ? 1 : 0;
  }
  ASSERT_GE(count, 10) << "the shock moves income visibly";

  // Both paths are in the window, and an expose shows the same picture.
  QImage shown = Window();
  EXPECT_EQ(Shown(shown, before, apart), count);
  EXPECT_EQ(Shown(shown, after, apart), count);
  graph->Form1->Hide();
  graph->Form1->Show();
  qx::ProcessMessagesNow();
  EXPECT_EQ(Window(), shown);

  if (std::getenv("QX_WRITE_SCREENSHOTS") != nullptr) {
    EXPECT_TRUE(graph->Form1->grab().save(
        QString::fromStdString(std::string(QX_SOURCE_DIR) + "/docs/screenshots/time-graph-paths.png")));
  }

  // "Clear Screen" sets the graph up again: the earlier path goes and the
  // plot shows the model's present solution alone.
  qx::testing::ClickOn(ToolBoxForm()->ClearBtn);
  qx::ProcessMessagesNow();
  shown = Window();
  const std::vector<QPoint> present = PathOf(YValues());
  EXPECT_EQ(Shown(shown, before, apart), 0);
  EXPECT_EQ(Shown(shown, present, std::vector<bool>(present.size(), true)), static_cast<int>(present.size()));
}

TEST_F(TimeGraphInTheProgram, ARangeExperimentDrawsOnePathPerValue) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  qx::testing::ClickOn(ToolBoxForm()->ClearBtn);
  ClickExperiment("Tax Rate Range");
  // At the last period, the blue runs in the plot's column: one line per
  // tax rate (0.10 to 0.30 by 0.05) and the restored solution.
  const QImage shown = Window();
  const TTgf1Form* f = graph->Form1;
  const int x = PlotOrigin().x() + f->XOf(graph->LastPeriod - 1 - graph->BeginDate);
  int runs = 0;
  bool in = false;
  for (int yy = PlotOrigin().y(); yy < PlotOrigin().y() + f->Box1->height(); ++yy) {
    const bool blue = PixelAt(shown, x, yy) == RGBColor(0, 0, 255);
    if (blue && !in) ++runs;
    in = blue;
  }
  EXPECT_GE(runs, 5);
}


// A left click on the graph, plot or frame, shows nothing and changes
// nothing: the left button only moves the window when it is dragged.
TEST_F(TimeGraphTest, AClickOnTheGraphChangesNothingAndADragMovesIt) {
  TGraphObject* v = Graph(1, 20, false);
  Open(*v, 444, 300);
  TTgf1Form* f = v->Form1;
  f->show();
  qx::ProcessMessagesNow();
  const QImage before = f->grab().toImage();
  const int left = f->Left();
  const int top = f->Top();
  const QPoint onTheLine(f->XOf(10 - v->BeginDate), f->YOf(50));
  ASSERT_EQ(PixelAt(Plot(*v), onTheLine.x(), onTheLine.y()), kBlue);
  QTest::mouseClick(f->Box1, Qt::LeftButton, Qt::NoModifier, onTheLine);
  QTest::mouseClick(f->Box2, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
  qx::ProcessMessagesNow();
  EXPECT_EQ(f->grab().toImage(), before);
  EXPECT_EQ(f->Left(), left);
  EXPECT_EQ(f->Top(), top);
  EXPECT_TRUE(script.asked().empty());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // Held down and moved, the left button drags the window by the distance.
  QTest::mousePress(f->Box2, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(50, 4), f->Box2->mapToGlobal(QPointF(50, 4)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(f->Box2, &move);
  QTest::mouseRelease(f->Box2, Qt::LeftButton, Qt::NoModifier, QPoint(50, 4));
  EXPECT_EQ(f->Left(), left + 20);
  EXPECT_EQ(f->Top(), top - 6);
}


// The sample's "Income-Consumption Path" on the "Cycle Screen": each redraw
// of the views adds the pair (income, consumption) of the Model Date. The
// spending shock, solved before and after at period 5, draws one segment;
// a lasting change (Govt stepped up at period 5 with the tool box) and then
// the date moved on and the model solved at each date draws the path of the
// solution period by period, the cycle dying out towards the stationary state.
TEST_F(TimeGraphInTheProgram, TheXYPathGrowsAsTheDateMovesOnAndTheModelSolves) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  eng::TIconButton* screenButton = nullptr;
  for (eng::TIconButton* b : eng::IconsForm()->Buttons())
    if (b->Hint() == "Cycle Screen") screenButton = b;
  ASSERT_NE(screenButton, nullptr);
  qx::testing::ClickOn(screenButton);
  qx::ProcessMessagesNow();
  auto* xy = dynamic_cast<XYGraphObject*>(eng::FindObject("Income-Consumption Path", eng::ObjectType::XYView));
  ASSERT_NE(xy, nullptr);
  ASSERT_NE(xy->Form1, nullptr);
  TXYSeriesPoints* px = XYGraphObjectX::SeriesPointsOf(*xy->XEntry(0));
  TXYSeriesPoints* py = XYGraphObjectX::SeriesPointsOf(*xy->YEntry(0));
  const auto at = [](std::int32_t i) { return static_cast<std::size_t>(i); };

  ClickExperiment("Spending Shock");
  const std::int32_t shocked = xy->PointCount;
  ASSERT_GE(shocked, 1);
  EXPECT_DOUBLE_EQ(px->Values[at(shocked - 1)], 400.0);  // solved before the shock
  EXPECT_DOUBLE_EQ(px->Values[at(shocked)], 420.0);      // and after it: income up at once,
  EXPECT_DOUBLE_EQ(py->Values[at(shocked)], 260.0);      // consumption not yet

  // Govt focused on the variable strip and stepped up at the Model Date.
  TToolBoxForm* box = ToolBoxForm();
  int x = 1;
  while (x < box->PaintBox1->width() && box->StripIndexAt(false, x) != 1) ++x;
  qx::testing::ClickAt(box->PaintBox1, QPoint(x + 2, box->PaintBox1->height() / 2));
  ASSERT_EQ(ToolBoxVariable, eng::FindObject("G", eng::ObjectType::Variable));
  qx::testing::ClickOn(box->UpBtn);
  for (std::int32_t date = 6; date <= 10; ++date) {
    QTest::keyClick(box->SpinEdit1, Qt::Key_Up);
    ASSERT_EQ(eng::ModelDate, date);
    qx::testing::ClickOn(box->SolveBtn);
    qx::ProcessMessagesNow();
  }
  const std::int32_t stepped = shocked + 1;
  ASSERT_EQ(xy->PointCount, stepped + 5);

  // Each point is the pair of its date, and the path runs on to it on the
  // screen in the trace's colour (red).
  const QImage plot = xy->Form1->Box1->grab().toImage();
  for (std::int32_t i = stepped + 1; i <= xy->PointCount; ++i) {
    const std::int32_t date = 5 + (i - stepped);
    SCOPED_TRACE(date);
    EXPECT_DOUBLE_EQ(px->Values[at(i)], y->ValueAt(date));
    const QPoint a(px->PointPixels[at(i - 1)], py->PointPixels[at(i - 1)]);
    const QPoint b(px->PointPixels[at(i)], py->PointPixels[at(i)]);
    EXPECT_NE(a, b);
    const QPoint mid = (a + b) / 2;
    bool red = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) red = red || PixelAt(plot, mid.x() + dx, mid.y() + dy) == clRed;
    EXPECT_TRUE(red) << mid.x() << "," << mid.y();
  }
  // Income overshoots and turns back: the path is a cycle, not a line.
  EXPECT_GT(px->Values[at(stepped + 1)], px->Values[at(stepped)]);
  EXPECT_LT(px->Values[at(stepped + 5)], px->Values[at(stepped + 2)]);
}

}  // namespace
}  // namespace qx::shell::testing
