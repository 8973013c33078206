// Colouring the visible lines of a 1 MB text: the 60 lines a memo shows (plus
// the lines its first rule looks back over) are cut from the middle of the
// text, joined by CR LF as the memo does, scanned by keyword, note, comment
// and hot-spot rules and merged into runs.  For scale, the same pass over the
// whole megabyte.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "controls/colour_merge.h"
#include "controls/colour_rules.h"

namespace qx {
namespace {

constexpr int kVisibleLines = 60;
constexpr int kLookBack = 3;

std::vector<std::string> MegabyteOfLines() {
  static const char* const kLines[] = {
      "(* consumption follows income with a lag *)",
      "BEGIN",
      "  C = 20 + 0.8 * Y(-1);   // spending",
      "  IF Y > 100 THEN I = 12 ELSE I = 8;",
      "  Y = C + I + G;  see \x1Ehelp\x1F for the identity",
      "END",
      "  tax = rate * Y; transfers = 0.1 * unemployed; @end begin_x end2",
  };
  std::vector<std::string> lines;
  size_t bytes = 0;
  for (int i = 0; bytes < (1u << 20); ++i) {
    lines.emplace_back(kLines[i % 7]);
    bytes += lines.back().size() + 2;
  }
  return lines;
}

void AddRules(TDrawRules& rules) {
  TColorRule& keywords = rules.Add();
  keywords.KeyDrawingType = dtKeyShow;
  keywords.KeyMaxHeight = kLookBack + 1;
  keywords.SetKeywords(
      {"begin;navy", "end;navy", "if;purple", "then;purple", "else;purple", "tax;red", "transfers;red", "rate;teal"});
  TColorRule& notes = rules.Add();
  notes.KeyDrawingType = dtBeginEnd;
  notes.ZOrder = 10;
  notes.SetKeyBegEndLst({"(*;*);808080"});
  TColorRule& comments = rules.Add();
  comments.KeyDrawingType = dtBeginLineEnd;
  comments.ZOrder = 10;
  comments.SetKeyLineEndLst({"//;GREEN"});
}

std::vector<TKeyDescr> Colour(TDrawRules& rules, const THotSpot& hot, std::string_view text) {
  TColourPass pass;
  pass.text = text;
  pass.limit = static_cast<int>(text.size());
  pass.hotSpot = &hot;
  return ColourRuns(rules, pass);
}

void BM_ColourVisibleLinesOf1MB(benchmark::State& state) {
  const std::vector<std::string> lines = MegabyteOfLines();
  TDrawRules rules;
  AddRules(rules);
  THotSpot hot;
  hot.Active = true;
  std::string buffer;
  const size_t first = lines.size() / 2;
  size_t runs = 0;
  for (auto _ : state) {
    buffer.clear();
    for (size_t i = first - kLookBack; i < first + kVisibleLines; ++i) {
      if (!buffer.empty()) buffer += "\r\n";
      buffer += lines[i];
    }
    const auto result = Colour(rules, hot, buffer);
    runs = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["runs"] = static_cast<double>(runs);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_ColourVisibleLinesOf1MB)->Unit(benchmark::kMicrosecond);

void BM_ColourWhole1MB(benchmark::State& state) {
  const std::vector<std::string> lines = MegabyteOfLines();
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  TDrawRules rules;
  AddRules(rules);
  THotSpot hot;
  hot.Active = true;
  for (auto _ : state) {
    const auto result = Colour(rules, hot, text);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ColourWhole1MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx

BENCHMARK_MAIN();
