#include "shell/toolbox/fatal_error.h"

#include "engine/engine_host.h"
#include "shell/startup/startup.h"

namespace qx::shell {

namespace {
TFatalErrorHost* g_fatalErrorHost = nullptr;
}  // namespace

void SetFatalErrorHost(TFatalErrorHost* host) { g_fatalErrorHost = host; }
TFatalErrorHost& CurrentFatalErrorHost() {
  static TFatalErrorHost defaults;
  return g_fatalErrorHost != nullptr ? *g_fatalErrorHost : defaults;
}

void FatalError(const std::string& msg) {
  // The program ends without its shutdown; the log is closed here so that
  // nothing written to it is lost.
  LogFile.Close();
  CurrentFatalErrorHost().ShowFatalError(msg);
  throw engine::FatalErrorRaised(msg);
}

}  // namespace qx::shell
