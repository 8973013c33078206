#pragma once
// The engine's host in the running program. It maps what the engine reports
// onto the shell's windows: a status line goes to the tool box's solution
// log, the model in use to its hint label, activity to its signal square and
// a changed model date to its date field; changed values and solved periods
// redraw the open views. Messages go to the message boxes, the fatal error to
// its "Abort" box, the message pump to the application's rate-limited pump,
// and documents to the plain-file fetcher.

#include <cstdint>
#include <string>

#include "engine/engine_host.h"
#include "engine/solver.h"
#include "logclient/tracer.h"
#include "shell/startup/shell_host.h"

namespace qx::shell {

class TEngineHost : public TShellHost {
 public:
  // The pump looks at the clock only on every kPumpEvery-th call: it sits in
  // the solver's inner loop.
  static constexpr std::uint32_t kPumpEvery = 256;

  // The engine's own calls are counted by the engine (see Host::Pump): only
  // every kPumpEvery-th reaches PumpNow.
  TEngineHost() { SetPumpStride(kPumpEvery); }

  void ReportStatus(const std::string& line) override;
  // Shows the message with the single button "Abort" and ends the program at
  // once (no shutdown, no settings written). With HaltOnFatalError off (tests)
  // it raises FatalErrorRaised instead.
  void FatalError(const std::string& msg) override;
  void ViewsChanged(bool lines, bool dots, bool all) override;
  void ModelDateChanged() override;
  void PeriodSolved(std::int32_t period, bool redrawAll) override;
  void SignalActivity() override;
  void ModelInUse(const std::string& modelName) override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void ProcessMessages() override;
  bool PumpNow() override;
  void SetBusyCursor(bool busy) override;

  bool HaltOnFatalError = true;
  // Calls of ProcessMessages so far.
  std::uint64_t PumpCalls() const { return calls_; }

 private:
  std::uint64_t calls_ = 0;
};

// The solve path's logging object: the main window's tracer of category
// "Solve", installed as the engine's solve trace host.
class TSolveTracer : public qx::engine::SolveTraceHost {
 public:
  TSolveTracer();
  qx::TTracer& Tracer() { return tracer_; }
  void Text(const char* text) override;
  void NamedString(const char* name, const std::string& value) override;
  void NamedError(const char* name, double value) override;
  void CheckpointText(const char* name, const std::string& text) override;
  void CheckpointInt(const char* name, std::int32_t value) override;

 private:
  qx::TTracer tracer_;
};

}  // namespace qx::shell
