/*
 * Passes the engine's reports on to the shell's windows and message boxes, and the solver's trace
 * calls on to a tracer. The window host is looked up through CurrentShellWindowsHost on each call,
 * so nothing here holds on to a particular host. Two ways lead to the message pump:
 * ProcessMessages thins out its own calls, while PumpNow pumps at each call and tells whether
 * anything ran.
 */
#include "shell/startup/engine_host_window.h"

#include <cstdlib>

#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "shell/main_window/main_window_logic.h"

namespace qx::shell {

void TEngineHost::ReportStatus(const std::string& line) { CurrentShellWindowsHost().SolutionLog(line); }

void TEngineHost::FatalError(const std::string& msg) {
  // The program ends without its shutdown; closing the log keeps its last lines.
  LogFile.Close();
  qx::FatalErrorBox(msg);
  if (!HaltOnFatalError) throw qx::engine::FatalErrorRaised(msg);
  // _Exit runs no destructors and no atexit handlers, which is why the log had to be closed by
  // hand above.
  std::_Exit(1);
}

void TEngineHost::ViewsChanged(bool lines, bool dots, bool all) {
  CurrentShellWindowsHost().RedrawViews(lines, dots, all);
}
void TEngineHost::ModelDateChanged() { CurrentShellWindowsHost().ShowModelDate(); }
void TEngineHost::PeriodSolved(std::int32_t period, bool redrawAll) {
  CurrentShellWindowsHost().ObsUpdateViews(period, redrawAll);
}
void TEngineHost::SignalActivity() { CurrentShellWindowsHost().FlashSignal(); }
void TEngineHost::ModelInUse(const std::string& modelName) { CurrentShellWindowsHost().ToolBoxHint(modelName); }
void TEngineHost::ShowMessage(const std::string& text) { qx::ShowMessage(text); }

bool TEngineHost::AskYesNo(const std::string& text) {
  return qx::MessageDlg(text, qx::mtWarning, qx::mbYesNo) == qx::mrYes;
}

void TEngineHost::ProcessMessages() {
  // The counter is compared before it is raised, so the very first call pumps, then the 257th, the
  // 513th and so on.
  if (calls_++ % kPumpEvery != 0) return;
  qx::ProcessMessages();
}

bool TEngineHost::PumpNow() {
  // The application's pump may decline to run because it limits its own rate; comparing its count
  // before and after shows whether it did.
  const std::int64_t before = qx::PumpCount();
  qx::ProcessMessages();
  return qx::PumpCount() != before;
}

void TEngineHost::SetBusyCursor(bool busy) { qx::SetBusyCursor(busy); }

TSolveTracer::TSolveTracer() { tracer_.Category = "Solve"; }

void TSolveTracer::Text(const char* text) { tracer_.SendMsg(text); }
void TSolveTracer::NamedString(const char* name, const std::string& value) { tracer_.SendString(name, value); }
void TSolveTracer::NamedError(const char* name, double value) { tracer_.SendFloatOfType(cmtError, name, value); }
void TSolveTracer::CheckpointText(const char* name, const std::string& text) {
  tracer_.SendCheckpointText(name, text);
}
void TSolveTracer::CheckpointInt(const char* name, std::int32_t value) { tracer_.SendCheckpoint(name, value); }

}  // namespace qx::shell
