// Sorting the grid's rows and importing them: 100,000 data rows of six
// columns (an id, an integer, a date, a word, a category of five values and
// a real) sorted by the integer, the date and the word through the grid's
// own quicksort with every comparison asking for the column's format, and
// by the category then the integer through the sort index list; and the
// same rows read back from CSV text with the delimiter detected.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grid/grid_import.h"
#include "grid/grid_sorting.h"
#include "platform/core/format_settings.h"

namespace qx::grid {
namespace {

constexpr int kRows = 100000;
constexpr int kCols = 6;

// The same pseudo-random rows every run.
const std::vector<std::vector<std::string>>& Rows() {
  static const auto rows = [] {
    std::vector<std::vector<std::string>> out;
    std::uint32_t seed = 12345;
    const auto next = [&] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) & 0xFFFFFF;
    };
    static const char* const kCategories[] = {"north", "south", "east", "west", "centre"};
    for (int r = 0; r < kRows; ++r) {
      std::string word;
      for (int i = 0; i < 6; ++i) word += static_cast<char>('a' + next() % 26);
      out.push_back({std::to_string(r), std::to_string(static_cast<int>(next() % 1000000) - 500000),
                     std::to_string(1 + next() % 12) + "/" + std::to_string(1 + next() % 28) + "/" +
                         std::to_string(1950 + next() % 70),
                     word, kCategories[next() % 5], std::to_string(next() % 100000) + "." + std::to_string(next() % 100)});
    }
    return out;
  }();
  return rows;
}

std::unique_ptr<TGridModel> FilledGrid() {
  auto g = std::make_unique<TGridModel>(kCols, kRows + 1);
  for (int c = 0; c < kCols; ++c) g->Cells(c, 0) = "H" + std::to_string(c);
  const auto& rows = Rows();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) g->Cells(c, r + 1) = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  return g;
}

void SortBy(benchmark::State& state, int column, TSortStyle style) {
  ScopedFormatSettings fs(FormatSettings{});
  for (auto _ : state) {
    state.PauseTiming();
    auto g = FilledGrid();
    TGridSorter sorter(*g);
    sorter.SortColumn = column;
    sorter.GetCellFormat = [style](int, TSortStyle& s, std::string&, std::string&) { s = style; };
    state.ResumeTiming();
    sorter.SortByColumn();
    benchmark::DoNotOptimize(g->Cells(column, 1));
  }
}

void BM_SortByNumber(benchmark::State& state) { SortBy(state, 1, stNumber); }
void BM_SortByDate(benchmark::State& state) { SortBy(state, 2, stDateTime); }
void BM_SortByText(benchmark::State& state) { SortBy(state, 3, stText); }
// With the automatic style the format is detected from the first row of each pair.
void BM_SortByNumberDetected(benchmark::State& state) { SortBy(state, 1, stAuto); }

void BM_SortByIndex(benchmark::State& state) {
  ScopedFormatSettings fs(FormatSettings{});
  for (auto _ : state) {
    state.PauseTiming();
    auto g = FilledGrid();
    TSortIndexList index;
    index.AddSortIndex(4, true);
    index.AddSortIndex(1, false);
    TGridSorter sorter(*g);
    sorter.Indexes = &index;
    state.ResumeTiming();
    sorter.SortByIndex();
    benchmark::DoNotOptimize(g->Cells(4, 1));
  }
}

void BM_ImportCSV(benchmark::State& state) {
  std::string text;
  for (const auto& row : Rows()) {
    for (int c = 0; c < kCols; ++c) {
      text += row[static_cast<std::size_t>(c)];
      text += c + 1 < kCols ? "," : "\r\n";
    }
  }
  for (auto _ : state) {
    TGridModel g(2, 2);
    TGridImporter importer(g);
    importer.ImportCSVText(text, false);
    benchmark::DoNotOptimize(g.Cells(5, kRows - 1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_SortByNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNumberDetected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCSV)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx::grid

BENCHMARK_MAIN();
