#include "shell/toolbox/fatal_error.h"

#include <utility>

#include "engine/engine_host.h"
#include "shell/startup/startup.h"

namespace qx::shell {

namespace {
TFatalErrorHandler& FatalHandler() {
  static TFatalErrorHandler handler;
  return handler;
}
}  // namespace

void SetFatalErrorHandler(TFatalErrorHandler handler) { FatalHandler() = std::move(handler); }

void FatalError(const std::string& msg) {
  // The program ends without its shutdown; the log is closed here so that
  // nothing written to it is lost.
  LogFile.Close();
  if (FatalHandler()) FatalHandler()(msg);
  throw engine::FatalErrorRaised(msg);
}

}  // namespace qx::shell
