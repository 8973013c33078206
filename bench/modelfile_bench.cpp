// Loading and saving a generated model file of 1,000 variables over 8,000
// observations, 200 equations and 20 models, through LoadModel and SaveModel
// on a temporary folder (plain mode, then scrambled mode). Prints the median
// time of each and checks that a saved file loads back to the same bytes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/engine_state.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "platform/core/streams.h"

namespace qx::engine {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kVariables = 1000;
constexpr int kObservations = 8000;
// Must be a multiple of kModels, since each model takes kEquations / kModels equations; 200 / 20
// gives 10, and a remainder would leave the last equations in no model.
constexpr int kEquations = 200;
constexpr int kModels = 20;
// Odd, so that Median has a true middle sample: with 7 rounds it takes index 3 of the sorted
// times.
constexpr int kRounds = 7;

class QuietHost : public Host {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};

std::string GeneratedFile() {
  // No line end follows the 0x1a byte, so the first SET stands on the same line as that byte.
  std::string s = "\r\n\r\n\r\n\r\n\x1a";
  auto line = [&s](const std::string& l) { s += l + "\r\n"; };
  line("SET");
  line("NOBS");
  line(std::to_string(kObservations) + " maximum observations");
  line("MODELDATE");
  line("    10 model date");
  for (int i = 1; i <= kVariables; ++i) {
    line("");
    line("VARIABLE");
    line("V" + std::to_string(i) + ",v" + std::to_string(i));
    line("VARS.TXT");
    line("        Blue Data    8  2   -100.00   100.00     " + std::to_string(i % 10) + ".00     1.00");
  }
  for (int i = 1; i <= kEquations; ++i) {
    const int lhs = i;
    line("");
    line("EQUATION");
    line("E" + std::to_string(i));
    line("EQS.TXT");
    // Equation 1 reads V1 = 0.5 * V201[-1] + V401 * 0.25 - log( V601 + 20 ). The highest index
    // used is 200 + 600 = 800, which must stay within kVariables. Left-hand variables end at V200
    // and the others start at V201, so no equation uses another's result.
    line("V" + std::to_string(lhs) + " = 0.5 * V" + std::to_string(lhs + 200) + "[-1] + V" +
         std::to_string(lhs + 400) + " * 0.25 - log( V" + std::to_string(lhs + 600) + " + 20 ) ;");
    line("");
    line("");
  }
  for (int m = 1; m <= kModels; ++m) {
    line("");
    line("MODEL");
    line("M" + std::to_string(m));
    line("MODELS.TXT");
    line("Relative     -5     5");
    line("     0");
    line("      1.00 50");
    // Models take consecutive blocks: model 2 lists E11 to E20, and model 20 ends at E200.
    for (int k = 0; k < kEquations / kModels; ++k) line("E" + std::to_string((m - 1) * (kEquations / kModels) + k + 1));
    line("");
  }
  return s;
}

// Takes a copy, so sorting leaves the caller's samples in order. The vector must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Run() {
  QuietHost host;
  SetHost(&host);
  LogEnabled = false;
  ResetEngineState();

  const fs::path dir = fs::temp_directory_path() / ("qx_bench_modelfile_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The trailing slash is needed because file names are appended directly.
  ModelDirectory = dir.string() + "/";
  const std::string bytes = GeneratedFile();
  WriteFileBytes(ModelDirectory + "big.QX1", bytes);
  std::printf("generated file: %zu bytes\n", bytes.size());

  int faults = 0;
  // Mode 2 is plain and 1 is scrambled. Loads and saves share the name "big", so after the first
  // round a load reads what the previous save wrote.
  for (int mode : {2, 1}) {
    ModelOutputMode = mode;
    std::vector<double> loads, saves;
    for (int r = 0; r < kRounds; ++r) {
      FileList = {"big"};
      auto t0 = Clock::now();
      LoadModel();
      auto t1 = Clock::now();
      ModelFileName = "big";
      SaveModel();
      auto t2 = Clock::now();
      loads.push_back(std::chrono::duration<double>(t1 - t0).count());
      saves.push_back(std::chrono::duration<double>(t2 - t1).count());
      // A mismatch is counted and the rounds go on; it shows in the exit status.
      if (VariableCount != kVariables || EquationCount != kEquations || ModelCount != kModels || Nobs != kObservations) {
        std::printf("FAULT: loaded %d variables, %d equations, %d models, %d observations\n", VariableCount,
                    EquationCount, ModelCount, static_cast<int>(Nobs));
        ++faults;
      }
    }
    // A saved file loads back to the same text.
    ModelOutputMode = 2;
    // Both texts are built under mode 2, while the file being read was saved under this pass's own
    // mode.
    const std::string body = ModelBodyText();
    FileList = {"big"};
    LoadModel();
    if (ModelBodyText() != body) {
      std::printf("FAULT: the saved file does not read back to the same text\n");
      ++faults;
    }
    std::printf("%-9s load %.3f s   save %.3f s   (median of %d)\n", mode == 1 ? "scrambled" : "plain",
                Median(loads), Median(saves), kRounds);
  }
  FreeAllObjects();
  Lists().Clear();
  fs::remove_all(dir);
  // The host is a local of Run, so the engine must drop its pointer before Run returns.
  SetHost(nullptr);
  return faults == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qx::engine

int main() { return qx::engine::Run(); }
