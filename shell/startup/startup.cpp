#include "shell/startup/startup.h"

#include <algorithm>
#include <cstdlib>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "engine/object_registry.h"
#include "logclient/tracer.h"
#include "platform/core/ini_file.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/system_info.h"
#include "platform/core/text.h"
#include "shell/startup/command_line.h"

namespace qx::shell {

namespace eng = qx::engine;

namespace {

// A directory named in the settings file, in the form the rest of the
// program joins names to: "/" separators and a trailing "/".
std::string SettingDirectory(const std::string& text) {
  if (text.empty()) return text;
  return IncludeTrailingPathDelimiter(ToSlashes(text));
}

std::string ProgramFileDirectory() { return ExtractFilePath(ParamWord(0)); }

}  // namespace

TFeatures FeaturesFromText(const std::string& text) {
  TFeatures f{};
  const size_t n = std::min<size_t>(text.size(), FeatureCount);
  for (size_t i = 0; i < n; ++i) f[i] = text[i] == '1';
  return f;
}

std::string IniFileName() {
  return ConfigDir() + ChangeFileExt(ExtractFileName(ParamWord(0)), ".INI");
}

bool MarkerFileExists() { return FileExists(ProgramFileDirectory() + "cd"); }

TSetupSettings DefaultSetupSettings(std::int32_t screenWidth, std::int32_t screenHeight) {
  TSetupSettings s;
  s.SplashW = screenWidth;
  s.SplashH = screenHeight;
  s.ScreenW = screenWidth;
  s.ScreenH = screenHeight;
  return s;
}

namespace {

// One side of a rectangle: its size within [min, the desktop's], then its
// start so that it ends on the desktop.
void ClampSpan(std::int32_t& start, std::int32_t& size, std::int32_t deskStart, std::int32_t deskSize) {
  if (deskSize < 1) deskSize = 1;
  const std::int32_t smallest = std::min(MinSetupWindowSize, deskSize);
  size = std::clamp(size, smallest, deskSize);
  const std::int64_t last = static_cast<std::int64_t>(deskStart) + deskSize - size;
  start = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, deskStart, last));
}

}  // namespace

void ClampSetupGeometry(TSetupSettings& s, const TDesktopArea& desktop) {
  ClampSpan(s.ScreenL, s.ScreenW, desktop.Left, desktop.Width);
  ClampSpan(s.ScreenT, s.ScreenH, desktop.Top, desktop.Height);
  ClampSpan(s.SplashL, s.SplashW, desktop.Left, desktop.Width);
  ClampSpan(s.SplashT, s.SplashH, desktop.Top, desktop.Height);
}

void CheckIniFile(std::int32_t screenWidth, std::int32_t screenHeight) {
  eng::BaseDirectory.clear();
  GlobalTracer->SendMsg("CheckIniFile");
  TracerDestination = "Viewer";
  GlobalTracer->SetDestinationDetails(TracerDestination);
  const TSetupSettings defaults = DefaultSetupSettings(screenWidth, screenHeight);
  SetupSettings = defaults;
  Features.fill(false);
  GlobalTracer->SendMsg("CheckIniFile Init");
  if (MarkerFileExists()) return;

  GlobalTracer->SendMsg("CheckIniFile Start");

  std::string write;
  try {
    TIniFile ini(IniFileName());
    eng::BaseDirectory = SettingDirectory(ini.ReadString(SetupSection, "Base", ""));
    const std::string features = ini.ReadString(SetupSection, "Features", "");
    TracerDestination = ini.ReadString(SetupSection, "Tracer", "Viewer");
    GlobalTracer->SetDestinationDetails(TracerDestination);
    for (const auto& key : SetupKeys)
      SetupSettings.*key.Field = ini.ReadInteger(SetupSection, key.Name, defaults.*key.Field);
    Features = FeaturesFromText(features);
    write = ini.ReadString(SetupSection, "Write-Enabled Disk", "");
  } catch (const std::exception&) {
    // A settings file that cannot be read leaves what was read so far and
    // the defaults for the rest.
  }
  eng::WriteDirectory = write.empty() ? ConfigDir() : SettingDirectory(write);
}

void CheckDirectories() {
  GlobalTracer->SendMsg("CheckDirectories");
  eng::ProgramDirectory = ProgramFileDirectory();
  eng::CurrentDirectory = IncludeTrailingPathDelimiter(eng::ProgramDirectory);
  if (eng::BaseDirectory.empty()) eng::BaseDirectory = eng::ProgramDirectory;
  eng::ModelDirectory = eng::BaseDirectory;
  if (FindPathAnyCase(eng::ProgramDirectory + "QX.HLP")) {
    eng::HelpDirectory = eng::ProgramDirectory;
  } else {
    auto help = FindPathAnyCase(eng::ProgramDirectory + "HELP");
    eng::HelpDirectory = IncludeTrailingPathDelimiter(help ? *help : eng::ProgramDirectory + "HELP");
  }
  if (Features[20 - 1]) eng::HelpDirectory = "W:/QX-HELP/";
}

bool TryWriteIniSettings(std::string& error) {
  if (FileExists(eng::ProgramDirectory + "cd")) return true;
  try {
    TIniFile ini(IniFileName());
    for (const auto& key : SetupKeys) ini.WriteInteger(SetupSection, key.Name, SetupSettings.*key.Field);
  } catch (const std::exception& e) {
    // The file keeps its old values; the first key that fails stops the rest.
    error = e.what();
    return false;
  }
  return true;
}

void WriteIniSettings() {
  std::string error;
  if (!TryWriteIniSettings(error)) ReportSettingsNotSaved(error);
}

namespace {
bool g_settingsNotSavedTold = false;
}  // namespace

std::string SettingsNotSavedMessage(const std::string& error) { return "The settings were not saved.\n" + error; }

void ReportSettingsNotSaved(const std::string& error, bool always) {
  eng::LogLine("***** " + error);
  if (g_settingsNotSavedTold && !always) return;
  g_settingsNotSavedTold = true;
  eng::ShowMessage(SettingsNotSavedMessage(error));
}

void LogDiskInfo() {
  GlobalTracer->SendString("EXE", ParamWord(0));
  // The file system that holds the program stands for the current drive.
  const std::string where = eng::ProgramDirectory.empty() ? std::string(".") : eng::ProgramDirectory;
  GlobalTracer->SendInt64("DiskSize", DiskSize(where));
  GlobalTracer->SendInt64("DiskFree", DiskFree(where));
}

void ReadUpdaterInfo() {
  TRegistry reg(RegRoot::LocalMachine);
  if (reg.OpenKeyReadOnly("\\Software\\Quorlix\\Updater")) {
    eng::UpdaterVersion = reg.ReadString("Version");
    eng::UpdaterLocation = reg.ReadString("Location");
  } else {
    eng::UpdaterVersion = "none";
    eng::UpdaterLocation = "none";
  }
}

std::string AnotherCopyMessage(const std::string& writeDirectory) {
  return "Another copy of Quorlix is already running\nor directory " + writeDirectory +
         " is not write-enabled.";
}

std::string StartFromLinkMessage() {
  return std::string("Quorlix has to start from a Model Link.\nGo to ") + ModelLinkPage +
         "\nand click on a Model Link.";
}

bool CheckDump(TStartupHost& host) {
  GlobalTracer->SendMsg("CheckDump");
  if (!eng::LogEnabled) return true;
  if (LogFile.Open(eng::WriteDirectory + "QX.DBG") == TDiagnosticLog::OpenResult::Opened) return true;
  host.ShowMessage(AnotherCopyMessage(eng::WriteDirectory));
  host.Terminate();
  return false;
}

bool Preliminaries(TStartupHost& host) {
  // A write past the file-size limit (the log, the settings, a save) fails
  // with its error instead of ending the program.
  IgnoreFileSizeSignal();
  if (MarkerFileExists()) eng::LogEnabled = false;
  CheckIniFile(host.ScreenWidth(), host.ScreenHeight());
  ClampSetupGeometry(SetupSettings, host.Desktop());
  GlobalTracer->Category = "Main";
  GlobalTracer->SendSeparator();
  GlobalTracer->SendString("Preliminaries", "");
  GlobalTracer->SendBoolean("logit", eng::LogEnabled);
  GlobalTracer->SendMemoryStatus();
  host.PrepareApplication();
  eng::StatusMessages.clear();
  eng::LoadedFiles.clear();
  eng::StatusMessages.push_back("Program Initialization");
  HelpPage = "index.htm";
  const char* developer = std::getenv("QX_DEVELOPER_MACHINE");
  DeveloperMachine = developer && std::string(developer) == "1";
  eng::ResetCounts();
  eng::ProjectStarted = false;
  CheckDirectories();
  // A copy that cannot have the log stops here: it must not go on to show
  // the start page or parse a command line it will never run.
  if (!CheckDump(host)) return false;
  eng::LogLine(eng::ProgramVersion);
  eng::LogDirectories("Check directories 1:");
  host.CreateVerticalFonts();
  LogDiskInfo();
  ReadUpdaterInfo();
  eng::LogDirectories("Check directories 2:");
  ParseCommandLine();
  eng::LogDirectories("Check parameters:");
  host.CreateHistoryBrowser();
  // Without command words a program that ships its own start pages opens
  // them: they lead to the sample application, a model application's
  // folder or the last application.
  if (StartMode == smNoWords && FindPathAnyCase(eng::ProgramDirectory + "preface.arc")) {
    eng::ModelDirectory = eng::ProgramDirectory;
    StartMode = smStartPage;
  }
  if (StartMode == smStartPage) host.ShowStartPage();
  if (StartMode == smNoWords) host.ShowMessage(StartFromLinkMessage());
  return true;
}

void CloseDiagnosticLog() {
  if (eng::LogEnabled) {
    LogFile.WriteLine("--");
    LogFile.WriteLine("Close Exit");
  }
  LogFile.Close();
}

TStartButtons StartButtonStates() {
  auto exists = [](const std::string& path) {
    auto found = FindPathAnyCase(path);
    return found && FileExists(*found);
  };
  TStartButtons b;
  b.Browse = exists(eng::ModelDirectory + "index.htm");
  b.Last = !eng::WriteDirectory.empty() && exists(eng::WriteDirectory + "lastup.ini");
  b.Load = !eng::ModelFileName.empty() && exists(eng::ModelDirectory + eng::ModelFileName + ".qx1");
  return b;
}

void ResetStartupState() {
  SetupSettings = TSetupSettings{};
  Features.fill(false);
  TracerDestination = "Viewer";
  DeveloperMachine = false;
  HelpPage = "index.htm";
  LogFile.Close();
  g_settingsNotSavedTold = false;
  ResetCommandLineState();
}

}  // namespace qx::shell
