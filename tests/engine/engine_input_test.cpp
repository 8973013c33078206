// Arbitrary text reaching the record readers and the series parser: nothing
// may crash or read outside its data (the test build runs under the address
// and undefined-behaviour sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine_fixture.h"

namespace qx::engine::testing {
namespace {

std::string RandomText(std::mt19937& rng, std::size_t maxLen) {
  static const std::string alphabet =
      "ab XYZ,,, \t\r\n\n0123456789--.#[]:%*$+EeDCS\x1a\x7f\xff";
  std::uniform_int_distribution<std::size_t> len(0, maxLen);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string s(len(rng), ' ');
  for (char& c : s) c = alphabet[pick(rng)];
  return s;
}

using EngineInputTest = EngineTest;

TEST_F(EngineInputTest, ArbitraryTextNeverBreaksTheReaders) {
  std::mt19937 rng(20261212);
  Nobs = 4;
  for (int round = 0; round < 1500; ++round) {
    std::string text = RandomText(rng, 300);
    {
      VariableObjectX* v = AddVariable("v");
      MemoryTextIn in(text);
      ScopedModelInput bind(in);
      v->TextIn();
      v->ReadSampleLine();
      (void)Written(*v);
      (void)EvalSeriesRef(v, 2, round % 3, round % 9, round % 5 - 2, round % 3);
    }
    {
      MemoryTextIn in(text);
      ScopedModelInput bind(in);
      ReadVariablesBlock();
      ReadLists();
    }
    SeriesRef r = ParseSeriesRef(text);
    if (r.Found) {
      EXPECT_NE(r.Variable, nullptr);
    }
    if (round % 100 == 99) ResetCounts();
  }
}

}  // namespace
}  // namespace qx::engine::testing
