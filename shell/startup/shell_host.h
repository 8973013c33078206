#pragma once
// The shell's side of the engine host that needs no window: the engine's
// diagnostic-log lines go to QX.DBG. The window side derives from it and
// adds the rest (status lines, views, message boxes, the message pump).

#include <string>

#include "engine/engine_host.h"
#include "shell/startup/startup.h"

namespace qx::shell {

class TShellHost : public qx::engine::Host {
 public:
  void WriteLog(const std::string& line) override { LogFile.WriteLine(line); }
};

}  // namespace qx::shell
