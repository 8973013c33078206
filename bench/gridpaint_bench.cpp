// Repainting the grid: a 1280 x 1024 view scrolled to the middle of a grid
// of 100,000 rows and 10 columns whose cells mix plain text, numbers aligned
// right, mini-HTML, check boxes, progress bars, comment marks, a URL and
// banded rows. Each run paints the whole view once on the offscreen
// platform, as the window does after a change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <memory>
#include <string>

#include "grid/ext_string_grid.h"
#include "platform/ui/font_metrics_service.h"

namespace qx::grid {
namespace {

struct View {
  QWidget form;
  TExtStringGrid* grid;
  View() {
    form.resize(1280, 1024);
    grid = new TExtStringGrid(&form);
    grid->setGeometry(0, 0, 1280, 1024);
    grid->SetColCount(10);
    grid->SetRowCount(100000);
    grid->SetDefaultColWidth(120);
    for (int c = 0; c < 10; ++c) grid->SetColWidths(c, 120);
    grid->SetEnableGraphics(true);
    grid->AutoNumAlign = true;
    grid->SetURLShow(true);
    grid->Bands.SetActive(true);
    grid->Bands.SetPrimaryLength(2);
    TGridModel& m = grid->Model();
    for (int r = 1; r < 100000; ++r) {
      m.Cells(1, r) = "Row " + std::to_string(r);
      m.Cells(2, r) = std::to_string(r * 37 % 10007);
      m.Cells(3, r) = std::to_string(r % 997) + "." + std::to_string(r % 100);
      m.Cells(4, r) = "<b>bold</b> and <font color=\"clRed\">red</font> <i>text</i>";
      m.Cells(5, r) = r % 2 ? "Y" : "N";
      m.Cells(6, r) = std::to_string(r % 101);
      m.Cells(7, r) = "a longer text that does not fit into its cell at all";
      m.Cells(8, r) = "http://www.example.com/page" + std::to_string(r % 50);
      m.Cells(9, r) = "note";
      auto check = std::make_unique<TCellGraphic>();
      check->Kind = 5;
      check->VAlign = 2;
      m.SetCellGraphic(5, r, std::move(check));
      auto bar = std::make_unique<TCellGraphic>();
      bar->Kind = 15;
      bar->BarColor = 0x00C000;
      bar->Color = 0xFFFFFF;
      m.SetCellGraphic(6, r, std::move(bar));
      auto mark = std::make_unique<TCellGraphic>();
      mark->Kind = 16;
      m.SetCellGraphic(9, r, std::move(mark));
    }
    for (int c = 0; c < 10; ++c) grid->SetCells(c, 0, "Column " + std::to_string(c));
    form.show();
    grid->SetTopRow(50000);
    grid->FocusCell(2, 50005);
  }
};

void BM_RepaintView(benchmark::State& state) {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  View view;
  QImage target(view.grid->viewport()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    view.grid->viewport()->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["cells"] = static_cast<double>((view.grid->VisibleRowCount() + 1) * 10);
}
BENCHMARK(BM_RepaintView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace qx::grid

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
