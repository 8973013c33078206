// The sample application's screen: the time graph and the XY graph side by
// side in the main window, following the spending shock. With
// QX_SCREENSHOT_DIR set, the main window's picture is saved there as
// screen-sample.png.
#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "shell/screens/screen_window.h"
#include "shell/views/time/time_graph_window.h"
#include "shell/views/xy/xy_graph_window.h"
#include "tests/shell/views/view_test_fixture.h"

namespace eng = qx::engine;

namespace qx::shell::testing {
namespace {

constexpr TColor kRed = RGBColor(255, 0, 0);

TEST_F(ViewTest, SampleScreenShowsTheTimeGraphBesideTheXYPath) {
  RegisterScreenWindows();
  auto* main = new TMainForm();
  main->SetCaption("Quorlix - Multiplier-Accelerator");
  main->SetClientSize(904, 524);
  main->Show();
  views.Area = [] { return TViewArea{900, 520, 0, 0}; };

  std::ifstream in(std::string(QX_SOURCE_DIR) + "/models/macro/macro.QX1", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  ASSERT_EQ(eng::ReadModelBytes(ss.str()), "");
  auto* screen = dynamic_cast<ScreenObject*>(eng::FindObject("Cycle Screen", eng::ObjectType::Screen));
  auto* graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
  auto* path = dynamic_cast<XYGraphObject*>(eng::FindObject("Income-Consumption Path", eng::ObjectType::XYView));
  auto* model = static_cast<eng::ModelObjectX*>(eng::FindObject("Macro", eng::ObjectType::Model));
  ASSERT_TRUE(screen && graph && path && model);
  auto* g = static_cast<eng::VariableObjectX*>(eng::FindObject("G", eng::ObjectType::Variable));

  eng::InitializeModel(*model);
  eng::ComputeModel(*model, true);
  screen->ShowScreen();
  qx::ProcessMessagesNow();
  ASSERT_EQ(main->MDIChildCount(), 2);
  EXPECT_EQ(path->Form1->Width(), 360);
  EXPECT_EQ(graph->Form1->Width(), 540);

  // The spending shock, then the Model Date walks through the cycle: the
  // time graph draws period by period, the XY view gains a point per step.
  for (int t = eng::ModelDate; t <= eng::Nobs; ++t) g->SetValue(t, 120.0);
  graph->Setup();
  eng::ComputeModel(*model, true);
  for (int t = 4; t <= 30; ++t) {
    eng::ModelDate = t;
    path->Update();
    graph->DateUpdate();
  }
  path->BigDot();
  path->DateUpdate();  // the repaint shows the date and keeps the big dot
  qx::ProcessMessagesNow();
  EXPECT_EQ(path->PointCount, 27);  // the first point came with the showing
  int red = 0;
  const QImage plot = path->Form1->Box1->Picture();
  for (int yy = 0; yy < plot.height(); ++yy)
    for (int xx = 0; xx < plot.width(); ++xx)
      if (PixelAt(plot, xx, yy) == kRed) ++red;
  EXPECT_GT(red, 200);

  EXPECT_TRUE(path->Form1->Box1->isVisible());
  EXPECT_TRUE(graph->Form1->Box1->isVisible());
  EXPECT_TRUE(graph->Form1->Box2->isVisible());
  if (const char* dir = std::getenv("QX_SCREENSHOT_DIR")) {
    graph->Form1->Box1->Repaint();
    graph->Form1->Box2->Repaint();
    QImage shot = main->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + "/screen-sample.png", "PNG"));
  }
  eng::FreeAllObjects();
  delete main;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace qx::shell::testing
