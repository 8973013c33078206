#pragma once
// Start-up: everything that runs before the message loop. Reads section
// [Setup] of the settings file, sets the directories, opens the diagnostic
// log (which is also the guard against a second running copy), parses the
// command line, and says what the windows are to do next.
//
// The settings file is "<program>.INI" in the configuration folder: beside
// the program when that folder is writable, else $XDG_CONFIG_HOME/quorlix/.
// A file named "cd" beside the program switches off the log (and with it the
// guard), every read and write of the settings file and the last-command
// record.

#include <array>
#include <cstdint>
#include <string>

#include "shell/startup/diagnostic_log.h"

namespace qx::shell {

// The integers of section [Setup].
struct TSetupSettings {
  std::int32_t SplashF = 0;  // backdrop: 0 its own rectangle, 1 the main window's
  std::int32_t SplashL = 0;
  std::int32_t SplashT = 0;
  std::int32_t SplashW = 0;  // default: the screen width
  std::int32_t SplashH = 0;  // default: the screen height
  std::int32_t ScreenL = 0;  // main window
  std::int32_t ScreenT = 0;
  std::int32_t ScreenW = 0;  // default: the screen width
  std::int32_t ScreenH = 0;  // default: the screen height
  std::int32_t ViewBar = 0;
  std::int32_t ToolBar = 2;  // 0 docked to the screens, 1 at the screen bottom, 2 floating
  std::int32_t BlackWhite = 1;  // document browser background: 1 white, 0 black
  bool operator==(const TSetupSettings&) const = default;
};

// The key of each integer, in the order of the settings.
struct TSetupKey {
  const char* Name;
  std::int32_t TSetupSettings::*Field;
};
inline constexpr std::array<TSetupKey, 12> SetupKeys = {{
    {"SplashF", &TSetupSettings::SplashF}, {"SplashL", &TSetupSettings::SplashL},
    {"SplashT", &TSetupSettings::SplashT}, {"SplashW", &TSetupSettings::SplashW},
    {"SplashH", &TSetupSettings::SplashH}, {"ScreenL", &TSetupSettings::ScreenL},
    {"ScreenT", &TSetupSettings::ScreenT}, {"ScreenW", &TSetupSettings::ScreenW},
    {"ScreenH", &TSetupSettings::ScreenH}, {"ViewBar", &TSetupSettings::ViewBar},
    {"ToolBar", &TSetupSettings::ToolBar}, {"BlackWhite", &TSetupSettings::BlackWhite},
}};

inline constexpr int FeatureCount = 40;
// Feature switch i (1-based) is entry i - 1.
using TFeatures = std::array<bool, FeatureCount>;

inline constexpr const char* SetupSection = "Setup";

// ---- globals of the start-up ----

inline TSetupSettings SetupSettings;
inline TFeatures Features{};
inline std::string TracerDestination = "Viewer";
// Shows the developer menus and pages; off in every ordinary installation.
// A development installation runs with QX_DEVELOPER_MACHINE=1 in its
// environment.
inline bool DeveloperMachine = false;
// The help topic the active form last set ("page" or "page|title").
inline std::string HelpPage = "index.htm";
// The diagnostic log QX.DBG, open from start-up to shutdown.
inline TDiagnosticLog LogFile;

// The address of the page that lists the model applications.
inline constexpr const char* ModelLinkPage = "http://www.quorlix.org/models.htm";

// Switch i (1-based) of a "Features" text: on when character i is "1".
// Characters after the 40th count for nothing.
TFeatures FeaturesFromText(const std::string& text);

// The settings file of the program: "<program name>.INI" in the
// configuration folder.
std::string IniFileName();
// True when the marker file "cd" lies beside the program.
bool MarkerFileExists();

// Defaults for a screen of the given size.
TSetupSettings DefaultSetupSettings(std::int32_t screenWidth, std::int32_t screenHeight);

// Sets the defaults, then (unless the marker file exists) reads section
// [Setup]: the base directory, the feature switches, the logging
// destination, the integers and the write directory.
void CheckIniFile(std::int32_t screenWidth, std::int32_t screenHeight);
// Sets the program, current, base, model and help directories.
void CheckDirectories();
// Writes the integers of [Setup] back, unless the marker file exists. The
// view bar and the tool box store their own values in SetupSettings first.
// False, with the writer's message (the file and the system's reason) in
// Error, when the file could not be written; it then keeps its old contents.
bool TryWriteIniSettings(std::string& error);
// TryWriteIniSettings with a failure reported by ReportSettingsNotSaved.
void WriteIniSettings();

// A write of the settings failed (the settings file, the view bar's
// [LastOpen] entry, the last-command record); Error is the writer's message,
// which names the file and gives the system's reason. Each failure is an
// error line of the diagnostic log; the user is told once in the run, in a
// message box (SettingsNotSavedMessage), that the settings were not saved,
// unless Always asks to tell again (a Save the user asked for).
void ReportSettingsNotSaved(const std::string& error, bool always = false);
// "The settings were not saved." and, on a line of its own, Error.
std::string SettingsNotSavedMessage(const std::string& error);

// Sends the program path and the size and free space of its file system
// to the logging object.
void LogDiskInfo();

// The installed updater's version and location from the registry stand-in;
// both "none" when its key is missing.
void ReadUpdaterInfo();

// The two messages of the start-up.
std::string AnotherCopyMessage(const std::string& writeDirectory);
std::string StartFromLinkMessage();

// The area the screens cover together, in desktop pixels.
struct TDesktopArea {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Brings the rectangles of the settings (main window, backdrop) onto the
// desktop: each size to at most the desktop's (a size below the smallest
// window, a negative one included, to that smallest size), each position so
// that the whole rectangle lies on the desktop. Values read from a damaged
// or hand-made INI file never reach the window system as they are.
void ClampSetupGeometry(TSetupSettings& s, const TDesktopArea& desktop);
// The smallest width and height a window of the settings is given.
inline constexpr std::int32_t MinSetupWindowSize = 100;

// What the start-up needs of the windowing side.
class TStartupHost {
 public:
  virtual ~TStartupHost() = default;
  virtual std::int32_t ScreenWidth() = 0;
  virtual std::int32_t ScreenHeight() = 0;
  // The area of all screens; by default the one screen at the origin.
  virtual TDesktopArea Desktop() { return {0, 0, ScreenWidth(), ScreenHeight()}; }
  virtual void ShowMessage(const std::string& text) = 0;
  // Asks the application to end once the start-up returns.
  virtual void Terminate() = 0;
  // Seeds the random numbers from the clock, clears the help-file name and
  // switches the hints on.
  virtual void PrepareApplication() {}
  virtual void CreateVerticalFonts() {}
  // The history browser that serves the document fetcher.
  virtual void CreateHistoryBrowser() {}
  // Shows the start page modally.
  virtual void ShowStartPage() {}
};

// Opens the diagnostic log in the write directory when the log is enabled.
// When another copy holds it, or the folder cannot be written, shows the
// message, asks the host to terminate and returns false.
bool CheckDump(TStartupHost& host);

// The whole start-up before the windows are made. Returns false when the
// program is to end at once (the log could not be opened); the windows are
// then not to be created.
bool Preliminaries(TStartupHost& host);

// Shutdown's end of the log: the lines "--" and "Close Exit", then close.
void CloseDiagnosticLog();

// Which start buttons of the main window can do something: "Browse" when
// the model directory has an index page, "Last" when there is a last-command
// record, "Load" when the model file is there. Names are found in any case.
struct TStartButtons {
  bool Browse = false;
  bool Last = false;
  bool Load = false;
};
TStartButtons StartButtonStates();

// Puts every global of this unit back to its initial value; tests start from it.
void ResetStartupState();

}  // namespace qx::shell
