// Arbitrary bytes through the model-file reader: the input device (plain or
// scrambled), the keyword reader and every record of the engine's classes
// and of the shell's window-free ones (time and xy views, screens,
// spreadsheets, documents).
// What was read is then solved, written, read back and written again; the
// same bytes also go through the worksheet import.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/basic_object.h"
#include "engine/engine_host.h"
#include "engine/engine_state.h"
#include "engine/lists_tree.h"
#include "engine/log_switch.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_classes.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine/worksheet_import.h"
#include "shell/document_objects/document_object.h"
#include "shell/document_objects/spreadsheet.h"
#include "shell/screens/screen.h"
#include "shell/views/time/time_view.h"
#include "shell/views/xy/xy_view.h"

using namespace qx::engine;

namespace {

// Messages and the log go nowhere; a fatal error is reported by throwing.
class QuietHost : public Host {};

void Solve() {
  if (!CurrentModel) return;
  ModelObjectX& model = *CurrentModel.Get();
  // A short sample keeps each input quick.
  model.SampleMode = 1;
  model.SampleBegin = 1;
  model.SampleEnd = 6;
  InitializeModel(model);
  ComputeModel(model, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietHost host;
  SetHost(&host);
  // The view, screen, spreadsheet and document records join the keyword
  // table with their classes.
  static const bool registered = [] {
    RegisterEngineClasses();
    qx::shell::RegisterTimeViewClass();
    qx::shell::RegisterXYViewClass();
    qx::shell::RegisterScreenClass();
    qx::shell::RegisterSpreadsheetClass();
    qx::shell::RegisterDocumentClass();
    return true;
  }();
  (void)registered;
  LogEnabled = false;
  ResetEngineState();
  ProjectNumber = 0;

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    ReadModelBytes(bytes);
    Solve();
    ModelOutputMode = size % 2 == 0 ? 1 : 2;
    const std::string first = ModelFileBytes();
    ResetCounts();
    ReadModelBytes(first);
    ModelOutputMode = 2;
    ModelFileBytes();
  } catch (const FatalErrorRaised&) {
    // A broken evaluation chain ends the program through the shell; here it
    // is only reported.
  }

  ResetCounts();
  Nobs = 8;
  ImportWks(bytes);

  FreeAllObjects();
  Lists().Clear();
  return 0;
}
