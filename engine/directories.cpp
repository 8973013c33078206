/*
 * Resets, logs and loads the location globals that directories.h declares. The three functions
 * share no state but those globals.
 */
#include "engine/directories.h"

#include "engine/engine_host.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "platform/core/registry.h"

namespace qx::engine {

void ResetDirectories() {
  ModelDirectory.clear();
  ProgramDirectory.clear();
  HelpDirectory.clear();
  WriteDirectory.clear();
  BookDirectory.clear();
  CurrentDirectory.clear();
  BaseDirectory.clear();
  // The same literal initialises RequiredVersion in the header, so the two must change together.
  RequiredVersion = "0.00a";
  ModelWebSite = std::string(kDefaultModelWebSite);
  ModelGroup.clear();
  UpdaterVersion.clear();
  UpdaterLocation.clear();
}

void LogDirectories(const std::string& caption) {
  // LogLine tests LogEnabled too; leaving here saves building the strings.
  if (!LogEnabled) return;
  LogLine("");
  LogLine(caption);
  LogLine("PROGRAM DIRECTORY:  " + ProgramDirectory);
  LogLine("   HELP DIRECTORY:  " + HelpDirectory);
  LogLine("CURRENT DIRECTORY:  " + CurrentDirectory);
  LogLine("  WRITE DIRECTORY:  " + WriteDirectory);
  LogLine("   BOOK DIRECTORY:  " + BookDirectory);
  LogLine("  MODEL DIRECTORY:  " + ModelDirectory);
  LogLine("       MODEL FILE:  " + ModelFileName);
  LogLine("         ARC FILE:  " + ArcFileName);
  LogLine("");
}

void ReadUpdaterInfo(const std::string& registryFile) {
  TRegistry reg(RegRoot::LocalMachine, registryFile);
  // A missing key gives the text "none", which stays distinct from the empty strings that
  // ResetDirectories leaves when nothing has been read.
  if (!reg.OpenKeyReadOnly("\\Software\\Quorlix\\Updater")) {
    UpdaterVersion = "none";
    UpdaterLocation = "none";
    return;
  }
  UpdaterVersion = reg.ReadString("Version");
  UpdaterLocation = reg.ReadString("Location");
}

}  // namespace qx::engine
