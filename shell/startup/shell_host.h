#pragma once
// The shell's side of the engine host that needs no window: the engine's
// diagnostic-log lines go to QX.DBG, and documents come through the
// document fetcher (web, archive members, plain files). The window side
// derives from it and adds the rest (status lines, views, message boxes,
// the message pump).

#include <cstdint>
#include <string>

#include "engine/engine_host.h"
#include "shell/startup/startup.h"

namespace qx::shell {

class TShellHost : public qx::engine::Host {
 public:
  void WriteLog(const std::string& line) override { LogFile.WriteLine(line); }
  // The archive reader's failures (a bad header, checksum or key) pass on
  // to the caller.
  qx::engine::FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                            const std::string& archiveName, std::uint32_t archiveKey) override;
};

}  // namespace qx::shell
