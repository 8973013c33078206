#pragma once
// The main window's commands: the handler of every item of its menu bar and
// of its start buttons. Most are short: they show a dialog, or forward to the
// tool box, the view bar, the object factory or the current screen. Dialogs
// that other parts of the shell own are reached through TMainCommandHost;
// while none is installed those items do nothing.

#include <QImage>
#include <cstdint>
#include <string>

namespace qx {
class TMainForm;
class TMenuItem;
}  // namespace qx

namespace qx::shell {

class TRtgForm;

// The windows behind the main window's commands that other parts of the
// program own; the wiring installs them with SetMainCommandHost. The
// defaults are what happens while nothing is installed.
class TMainCommandHost {
 public:
  virtual ~TMainCommandHost() = default;
  virtual void NewApplication() {}      // modal new-application dialog, released afterwards
  virtual void Settings() {}            // modal settings form
  virtual void ApplicationManager() {}  // modal application manager
  virtual void ProjectManager() {}      // modal project manager
  virtual void ScreenSize() {}          // modal main-screen size dialog
  virtual void LineStyles() {}          // modal line-styles dialog
  virtual void About() {}               // modal about box
  virtual void DiscussionGroup() {}     // the discussion-group form
  virtual void Discuss1() {}            // the communications centre, filled from it
  virtual void Updater() {}             // "Update Model Directory"
  virtual void NewToolBox() {}          // a further tool box as a child window
  // The view bar's screen capture; the default captures when the bar exists.
  virtual void ScreenCapture();
  // Prints the main window's image as the screen shows it (with the views
  // and the program's other windows over it); the default prints it on the
  // printer.
  virtual void PrintMainWindow(TRtgForm& rtg);
  // The address the "News" item and button open.
  virtual std::string NewsPage() { return "http://www.quorlix.org/news.htm"; }
};
// What "News" says when no program on the computer opens its address.
inline constexpr const char* kNewsNotOpenedMessage =
    "The news page could not be opened: no web browser is set up on this computer.\n";
// The main window's image as the screen shows it: with the windows of the
// program that show over it (views, pages, bars), as they are stacked.
QImage MainWindowAsShown(TRtgForm& rtg);
void SetMainCommandHost(TMainCommandHost* host);  // not owned; nullptr: the defaults
TMainCommandHost& CurrentMainCommandHost();

// Binds the commands to the main window's menu items and start buttons,
// adding the items the window does not have yet. Also makes the view
// objects open their editors and the object editor save through
// SaveModelFile.
void InstallMainWindowCommands(TRtgForm& rtg);

// File > Open (and "Search"): choose a project archive or a model file; the
// deferred load then reads it a second later.
void Open1Click();
// File > Save: writes the model file in plain text; ModelFileName keeps its
// value. A failed write is reported and leaves the file as it was.
void SaveModelFile();
// Setup > Object Editor and the view bar's button.
void ObjectEditorCommand();

// File > Open's refusal of a file of another type.
std::string NotOpenedMessage(const std::string& extension);
inline constexpr const char* kNoScreenMessage = "You must first create a Multi-View Screen.";
inline constexpr const char* kNoScreenToSpecifyMessage = "There is no Multi-View Screen to specify.";
inline constexpr const char* kNotEnabledMessage = "Not enabled.";
// The "Copy Graphics to Clipboard" message.
std::string CopyGraphicsMessage();

// Cascade: child i to left = top = 22 x i, brought to the front.
void CascadeChildren(qx::TMainForm& frame);
// Tile: child i to quadrant (i mod 4) + 1 of the view area.
struct TTileRect {
  std::int32_t Left, Top, Width, Height;
  bool operator==(const TTileRect&) const = default;
};
// The rectangle (left, top, right, bottom fractions) of the table entry.
struct TTileFractions {
  double Left, Top, Right, Bottom;
};
TTileFractions TileFractions(int index);
TTileRect TileRectOf(int childIndex, std::int32_t viewAreaWidth, std::int32_t viewAreaHeight);
void TileChildren(qx::TMainForm& frame, std::int32_t viewAreaWidth, std::int32_t viewAreaHeight);

}  // namespace qx::shell
