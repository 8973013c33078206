// The XY graph window: one point per trace at each redraw, the cursor cross
// drawn and erased in exclusive-or, big dots, the repaint from the stored
// points, and the cases that must not break it.
#include "shell/views/xy/xy_graph_window.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

#include "engine/periods.h"
#include "shell/views/redraw.h"
#include "tests/shell/views/view_test_fixture.h"

namespace eng = qx::engine;

namespace qx::shell::testing {
namespace {

constexpr TColor kPlotRed = RGBColor(255, 0, 0);

class XYGraphTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    RegisterXYViewWindows();
    DrawLines = true;
    x = AddVariable("X", 0);
    y = AddVariable("Y", 0);
    x->Role = y->Role = 1;  // both solved by the current model
  }
  void TearDown() override {
    DrawLines = true;
    ViewTest::TearDown();
  }
  // A view with one red trace Y against X, both axes 0..100, whose plot is
  // 200 x 100 pixels.
  XYGraphObject* View() {
    auto* v = static_cast<XYGraphObject*>(eng::CreateObject(eng::ObjectType::XYView));
    v->ShortName = v->Description = "Path";
    v->FormStyle = 0;
    eng::SeriesRef rx, ry;
    rx.Variable = x;
    ry.Variable = y;
    v->AddTrace("path", rx, ry);
    v->TraceEntry(0)->ColorIndex = 10;  // red
    v->XMode = v->YMode = XYRangeMode::Custom;
    v->XMin = v->YMin = 0;
    v->XMax = v->YMax = 100;
    v->SetSize(0, 0, 244 / 1000.0, 148 / 700.0);
    v->Setup();
    qx::ProcessMessagesNow();
    return v;
  }
  // Redraw with X and Y at the Model Date.
  void Step(XYGraphObject& v, double a, double b) {
    x->SetValue(eng::ModelDate, a);
    y->SetValue(eng::ModelDate, b);
    v.Update();
  }
  static QImage Plot(XYGraphObject& v) { return v.Form1->Box1->Picture(); }
  static int Count(const QImage& img, TColor c) {
    int n = 0;
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx)
        if (PixelAt(img, xx, yy) == c) ++n;
    return n;
  }
  // A cross at (px, py) in colour C: its four arms show C on the white
  // plot, except where the segment that ends there runs under an arm (the
  // exclusive-or turns that pixel white), so at least three of them.
  static bool CrossAt(const QImage& img, int px, int py, TColor c) {
    int n = 0;
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
      if (PixelAt(img, px + dx, py + dy) == c) ++n;
    return n >= 3;
  }

  eng::VariableObjectX* x = nullptr;
  eng::VariableObjectX* y = nullptr;
};

TEST_F(XYGraphTest, OnePointPerRedrawWithTheCrossOnTheNewest) {
  XYGraphObject* v = View();
  ASSERT_NE(v->Form1, nullptr);
  ASSERT_EQ(v->Form1->Box1->width(), 200);
  ASSERT_EQ(v->Form1->Box1->height(), 100);
  EXPECT_EQ(v->PointCount, -1);
  const QImage empty = Plot(*v);

  // The first redraw after the set-up stores a point and draws nothing.
  Step(*v, 10, 20);
  EXPECT_EQ(v->PointCount, 0);
  EXPECT_EQ(Count(Plot(*v), kPlotRed), 0);
  auto* xs = XYGraphObjectX::SeriesPointsOf(*v->XEntry(0));
  auto* ys = XYGraphObjectX::SeriesPointsOf(*v->YEntry(0));
  auto* tp = XYGraphObjectX::TracePointsOf(*v->TraceEntry(0));
  EXPECT_EQ(xs->PointPixels[0], 20);
  EXPECT_EQ(ys->PointPixels[0], 80);

  // The second draws the first segment and the cross at its end.
  Step(*v, 50, 50);
  EXPECT_EQ(v->PointCount, 1);
  QImage img = Plot(*v);
  EXPECT_TRUE(CrossAt(img, 100, 50, kPlotRed));
  EXPECT_EQ(PixelAt(img, 20, 80), kPlotRed);  // the segment's start
  EXPECT_EQ(tp->PointValid[1], 1);
  EXPECT_EQ(tp->PointMarks[1], 2);

  // The third takes that cross away and puts one on the new point: the
  // plot is then what a repaint from the stored points gives, plus the
  // newest cross.
  Step(*v, 90, 30);
  EXPECT_EQ(tp->PointMarks[1], 0);
  EXPECT_EQ(tp->PointMarks[2], 2);
  const QImage incremental = Plot(*v);
  EXPECT_TRUE(CrossAt(incremental, 180, 70, kPlotRed));
  v->Form1->DrawCross(180, 70, kPlotRed ^ clWhite);  // remove the newest cross
  const QImage withoutCross = Plot(*v);
  v->Form1->GraphPaint1();
  EXPECT_EQ(Plot(*v), withoutCross);
  EXPECT_NE(withoutCross, empty);

  // The numbers of the three points.
  EXPECT_NE(v->NumbersText().find("\r\n   2  \t"), std::string::npos);
}

TEST_F(XYGraphTest, NoLinesNoModelWideLines) {
  struct Case {
    const char* what;
    bool drawLines;
    bool inModel;
    int penWidth;
    int lineWidth;
    bool joined;
    bool cross;
  } cases[] = {
      {"plain", true, true, 1, 1, true, true},
      {"lines off: stored, the pen only moves", false, true, 1, 1, false, false},
      {"not in the model: stored, not joined", true, false, 1, 1, false, false},
      {"wide pen: no cross", true, true, 2, 1, true, false},
      {"wide trace: no cross", true, true, 1, 2, true, false},
  };
  for (const Case& c : cases) {
    GraphPenWidth = c.penWidth;
    x->Role = c.inModel ? 1 : 0;
    XYGraphObject* v = View();
    v->TraceEntry(0)->LineWidth = c.lineWidth;
    Step(*v, 10, 20);
    DrawLines = c.drawLines;
    Step(*v, 50, 50);
    DrawLines = true;
    const QImage img = Plot(*v);
    auto* tp = XYGraphObjectX::TracePointsOf(*v->TraceEntry(0));
    EXPECT_EQ(v->PointCount, 1) << c.what;
    EXPECT_DOUBLE_EQ(XYGraphObjectX::SeriesPointsOf(*v->XEntry(0))->Values[1], 50) << c.what;
    EXPECT_EQ(tp->PointValid[1] == 1, c.joined) << c.what;
    EXPECT_EQ(PixelAt(img, 60, 65) == kPlotRed, c.joined) << c.what;  // the segment's middle
    EXPECT_EQ(CrossAt(img, 100, 50, kPlotRed), c.cross) << c.what;
    EXPECT_EQ(tp->PointMarks[1], c.cross ? 2 : 0) << c.what;
    // A further point erases nothing that is not there.
    Step(*v, 60, 60);
    if (!c.inModel) {
      EXPECT_EQ(Count(Plot(*v), kPlotRed), 0) << c.what;
    }
    eng::FreeObject(v);
  }
  GraphPenWidth = 1;
}

TEST_F(XYGraphTest, WhiteTraceOnWhiteIsDrawnBlack) {
  XYGraphObject* v = View();
  v->TraceEntry(0)->ColorIndex = 16;  // white
  Step(*v, 10, 20);
  Step(*v, 50, 50);
  EXPECT_EQ(PixelAt(Plot(*v), 60, 65), clBlack);
}

TEST_F(XYGraphTest, EqualBoundsPlaceThePointsInTheMiddle) {
  XYGraphObject* v = View();
  v->XMax = v->XMin = 5;
  v->YMax = v->YMin = 5;
  Step(*v, 10, 20);
  Step(*v, 50, 50);
  EXPECT_EQ(XYGraphObjectX::SeriesPointsOf(*v->XEntry(0))->PointPixels[1], 100);
  EXPECT_EQ(XYGraphObjectX::SeriesPointsOf(*v->YEntry(0))->PointPixels[1], 50);
  EXPECT_TRUE(CrossAt(Plot(*v), 100, 50, kPlotRed));
}

// The first redraw with dots marks point 0; the repaint that follows starts
// the path there, with no line from wherever the pen was left (the date at
// the plot's top right) to point 0.
TEST_F(XYGraphTest, ARepaintStartsThePathAtPointZero) {
  XYGraphObject* v = View();
  Step(*v, 10, 20);
  v->BigDot();
  v->Form1->GraphPaint1();
  const QImage img = Plot(*v);
  EXPECT_EQ(PixelAt(img, 20, 80), kPlotRed);  // the big dot at point 0
  // Halfway between the top right corner and point 0 the plot stays white.
  EXPECT_EQ(Count(img.copy(100, 30, 20, 30), kPlotRed), 0);
}

TEST_F(XYGraphTest, BigDotsAreMarkedAndRepainted) {
  XYGraphObject* v = View();
  for (int i = 0; i < 5; ++i) Step(*v, 10 + 10 * i, 10 + 10 * i);
  v->BigDot();
  auto* tp = XYGraphObjectX::TracePointsOf(*v->TraceEntry(0));
  EXPECT_EQ(tp->PointMarks[4], 1);
  EXPECT_EQ(PixelAt(Plot(*v), 101, 49), kPlotRed);  // the 3 x 3 square at (100, 50)
  v->Form1->GraphPaint1();
  const QImage img = Plot(*v);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(PixelAt(img, 100 + dx, 50 + dy), kPlotRed);

  // The dot's pattern by size, on an empty plot.
  const int sizes[][2] = {{1, 9}, {2, 21}, {3, 49}};
  for (const auto& s : sizes) {
    v->Form1->Box1->Canvas().Brush.Color = clWhite;
    v->Form1->Box1->Canvas().Brush.Style = bsSolid;
    v->Form1->Box1->Canvas().FillRect({0, 0, 200, 100});
    v->Form1->Box1->Canvas().Pen.Color = kPlotRed;
    v->Form1->DrawBigDot(30, 30, s[0]);
    EXPECT_EQ(Count(Plot(*v), kPlotRed), s[1]) << "size " << s[0];
  }
  EXPECT_EQ(PixelAt(Plot(*v), 34, 30), kPlotRed);
  EXPECT_EQ(PixelAt(Plot(*v), 33, 33), clWhite);
}

TEST_F(XYGraphTest, FullBuffersStopAddingPoints) {
  XYGraphObject* v = View();
  for (int i = 0; i < kXYPointSlots + 5; ++i) Step(*v, i % 100, (i * 7) % 100);
  EXPECT_EQ(v->PointCount, kXYLastPoint);
  const std::string text = v->NumbersText();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + kXYPointSlots);
  // A set-up starts the path again.
  v->Setup();
  EXPECT_EQ(v->PointCount, -1);
  Step(*v, 1, 1);
  EXPECT_EQ(v->PointCount, 0);
}

TEST_F(XYGraphTest, PlacementRoundTripsAndTheWindowGoes) {
  XYGraphObject* v = View();
  v->SetSize(0.1, 0.2, 0.6, 0.9);
  double l = 0, t = 0, r = 0, b = 0;
  v->GetSize(l, t, r, b);
  EXPECT_DOUBLE_EQ(l, 0.1);
  EXPECT_DOUBLE_EQ(t, 0.2);
  EXPECT_DOUBLE_EQ(r, 0.6);
  EXPECT_DOUBLE_EQ(b, 0.9);
  QPointer<TXYgf1Form> f = v->Form1.data();
  v->FreeMemory();
  EXPECT_EQ(v->ViewOpen, 0);
  EXPECT_EQ(v->Form1, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.isNull());
  v->Update();  // nothing to draw on, nothing happens
}

}  // namespace
}  // namespace qx::shell::testing
