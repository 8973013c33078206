// Parsing and laying out a generated page of about 1 MB: paragraphs with
// bold, italic and link runs, nested bulleted and numbered lists, and a
// table of 2000 rows. The page is parsed once per "ParseAndLayout" run and
// laid out again per "Layout" run at 640 and 1024 pixels, measured with the
// real fonts (the offscreen platform), the way the viewer lays out a page
// after a resize.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <string>

#include "html/page_viewer.h"
#include "html/qt/html_qt_canvas.h"
#include "platform/core/font_metrics_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_metrics_service.h"

namespace qx::html {
namespace {

std::string MegabytePage() {
  static const char* const kWords[] = {"income",  "consumption", "the",    "model",   "of",     "growth",
                                       "capital", "labour",      "prices", "and",     "output", "equation",
                                       "trade",   "exchange",    "rate",   "interest"};
  std::string html = "<html><head><title>Layout benchmark</title></head><body bgcolor=white>";
  unsigned seed = 7;
  auto word = [&] {
    seed = seed * 1103515245u + 12345u;
    return std::string(kWords[(seed >> 16) % 16]);
  };
  auto sentence = [&](int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
      if (i) s += ' ';
      const int kind = static_cast<int>((seed >> 8) % 23);
      if (kind == 3)
        s += "<b>" + word() + "</b>";
      else if (kind == 5)
        s += "<i>" + word() + "</i>";
      else if (kind == 7)
        s += "<a href=\"page" + std::to_string(i) + ".htm\">" + word() + "</a>";
      else
        s += word();
    }
    return s + ".";
  };
  int part = 0;
  while (html.size() < 700000) {
    html += "<h2>Part " + std::to_string(++part) + "</h2>";
    for (int p = 0; p < 4; ++p) html += "<p>" + sentence(60) + "</p>";
    html += "<ul>";
    for (int i = 0; i < 4; ++i) {
      html += "<li>" + sentence(12);
      if (i == 1) {
        html += "<ol>";
        for (int k = 0; k < 3; ++k) html += "<li>" + sentence(8);
        html += "</ol>";
      }
    }
    html += "</ul>";
  }
  html += "<table border=1 cellpadding=2><tr><th>Year<th>Income<th>Consumption<th>Investment<th>Notes";
  for (int row = 0; html.size() < (1u << 20); ++row)
    html += "<tr><td>" + std::to_string(1900 + row) + "<td align=right>" + std::to_string(row * 37 % 1000) +
            ".5<td align=right>" + std::to_string(row * 53 % 900) + "<td>" + std::to_string(row * 11 % 97) + "<td>" +
            sentence(6);
  return html + "</table></body></html>";
}

// The viewer without a window: layout measures on an off-screen canvas.
class BenchViewer : public TPageViewer {
 public:
  THtmlCanvas& MeasureCanvas() override { return measure_; }

 private:
  QImage image_{8, 8, QImage::Format_RGB32};
  TCanvas canvas_{&image_};
  THtmlQtCanvas measure_{canvas_};
};

const std::string& Page() {
  static const std::string page = MegabytePage();
  return page;
}

void BM_ParseAndLayout(benchmark::State& state) {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  BenchViewer viewer;
  viewer.SetControlSize(static_cast<int>(state.range(0)), 600);
  for (auto _ : state) {
    viewer.LoadFromBuffer(Page().data(), static_cast<int>(Page().size()));
    benchmark::DoNotOptimize(viewer.DocumentHeight());
  }
  state.counters["bytes"] = static_cast<double>(Page().size());
  state.counters["height"] = viewer.DocumentHeight();
}

void BM_Layout(benchmark::State& state) {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  BenchViewer viewer;
  viewer.SetControlSize(static_cast<int>(state.range(0)), 600);
  viewer.LoadFromBuffer(Page().data(), static_cast<int>(Page().size()));
  for (auto _ : state) {
    viewer.Layout();
    benchmark::DoNotOptimize(viewer.DocumentHeight());
  }
  state.counters["height"] = viewer.DocumentHeight();
}

BENCHMARK(BM_ParseAndLayout)->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout)->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx::html

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
