// The shell file list over a folder of 10,000 files (a tenth of them in a
// second folder, so that sizes and dates differ): a full fill, as when the
// folder is first shown, and a refresh of the unchanged folder, as after a
// change notice that changed nothing the list shows. Report view, sorted by
// name, filter off; the fill in the list style with every item placed; then
// the same fill through the filter "*.htm;*.html".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/shell_list.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;

const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string tmpl = (fs::temp_directory_path() / "qx-bench-shell-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    const char* ext[] = {".htm", ".txt", ".png", ".html", ".rtf"};
    for (int i = 0; i < kFiles; ++i)
      std::ofstream(fs::path(tmpl) / ("file" + std::to_string(i) + ext[i % 5])) << std::string(i % 3000, 'x');
    return fs::path(tmpl);
  }();
  return folder;
}

// A report-view list of the folder, not watching it.
void Prepare(TFsShellList& list, const std::string& filter = {}) {
  list.SetViewStyle(vsReport);
  list.resize(600, 400);
  list.SetOptions(list.Options() & ~ShellListOption(ptsloDynamicRefresh));
  list.SetFileFilter(filter);
  list.Folder().SetPath(Folder().string());
}

void BM_FillTenThousand(benchmark::State& state) {
  TFsShellList list(nullptr);
  Prepare(list);
  for (auto _ : state) {
    list.Fill();
    benchmark::DoNotOptimize(list.Count());
  }
  if (list.Count() != kFiles) state.SkipWithError("not every file was listed");
}
BENCHMARK(BM_FillTenThousand)->Unit(benchmark::kMillisecond);

// The list style, as the document forms show it: the fill and the placing
// of every item in its column.
void BM_FillTenThousandInColumns(benchmark::State& state) {
  TFsShellList list(nullptr);
  Prepare(list);
  list.SetViewStyle(vsList);
  for (auto _ : state) {
    list.Fill();
    list.doItemsLayout();
    benchmark::DoNotOptimize(list.visualItemRect(list.topLevelItem(kFiles - 1)));
  }
  if (list.Count() != kFiles) state.SkipWithError("not every file was listed");
}
BENCHMARK(BM_FillTenThousandInColumns)->Unit(benchmark::kMillisecond);

void BM_RefreshUnchanged(benchmark::State& state) {
  TFsShellList list(nullptr);
  Prepare(list);
  for (auto _ : state) {
    list.Refresh();
    benchmark::DoNotOptimize(list.Count());
  }
  if (list.Count() != kFiles) state.SkipWithError("not every file was listed");
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond);

void BM_FillFiltered(benchmark::State& state) {
  TFsShellList list(nullptr);
  Prepare(list, "*.htm;*.html");
  for (auto _ : state) {
    list.Fill();
    benchmark::DoNotOptimize(list.Count());
  }
  if (list.Count() != kFiles * 2 / 5) state.SkipWithError("the filter let the wrong files through");
}
BENCHMARK(BM_FillFiltered)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(qx::Folder(), ec);
  return 0;
}
