#pragma once
// The main window's arithmetic and decisions that need no window: what the
// first showing does with the start mode, the size of the view area, and
// where the view bar and the busy marker sit while they follow the window.

#include <cstdint>
#include <string>

namespace qx::shell {

// The windows that the main window drives but other parts of the shell
// make: the tool box, the view bar, the start page and the convergence form.
// Each part overrides what it owns and installs the whole with
// SetShellWindowsHost; a call left to the base class is what happens while that
// window does not exist (nothing is shown, nothing is clicked).
class TShellWindowsHost {
 public:
  virtual ~TShellWindowsHost() = default;

  // ---- tool box ----
  virtual bool ToolBoxExists() { return false; }
  // Creates the tool box hidden and marks it to stay hidden.
  virtual void CreateToolBox() {}
  virtual bool ToolBoxVisible() { return false; }
  // Visible and not minimised (by a window manager).
  virtual bool ToolBoxOnScreen() { return ToolBoxVisible(); }
  // Kept hidden: by its own command ("Hide", its close box, the view bar's
  // button) or minimised by the user; the windows and buttons that show it
  // unless it is kept hidden leave it away.
  virtual bool ToolBoxKeepHidden() { return true; }
  // Hidden by its own command only: a bar's tool-box button, the user's own
  // command, brings back one he minimised.
  virtual bool ToolBoxHiddenByItsCommand() { return ToolBoxKeepHidden(); }
  virtual void ShowToolBox() {}
  // The user puts the tool box away (the view bar's tool box button): it is
  // kept hidden until he brings it back.
  virtual void PutToolBoxAway() {}
  // The tool box's docking item "Floating".
  virtual void MakeToolBoxFloating() {}
  // What the engine reports, as the tool box and the views show it.
  virtual void SolutionLog(const std::string& /*msg*/) {}
  virtual void ToolBoxHint(const std::string& /*text*/) {}
  virtual void FlashSignal() {}
  virtual void ShowModelDate() {}
  virtual void RedrawViews(bool /*lines*/, bool /*dots*/, bool /*all*/) {}
  virtual void ObsUpdateViews(std::int32_t /*period*/, bool /*redrawAll*/) {}

  // ---- view bar ----
  virtual bool ViewBarExists() { return false; }
  // Creates the view bar (hidden); the program entry calls it once.
  virtual void CreateViewBar() {}
  virtual bool ViewBarVisible() { return false; }
  virtual void ShowViewBar() {}
  // The view bar's exit sequence (it leads to the closing screen).
  virtual void ViewBarExit() {}
  // Clicks, in the bar's order, every button whose project entry is marked
  // to open at the start.
  virtual void ClickPreloadedViewButtons() {}
  // Its size, the left of its "Exit" button, and a move to a screen place.
  virtual std::int32_t ViewBarWidth() { return 0; }
  virtual std::int32_t ViewBarHeight() { return 0; }
  virtual std::int32_t ViewBarExitButtonLeft() { return 0; }
  virtual void MoveViewBar(std::int32_t /*left*/, std::int32_t /*top*/) {}
  // Stores the bar's and the tool box's own values in SetupSettings before
  // they are written at shutdown.
  virtual void StoreSettings() {}

  // ---- other windows ----
  // Shows the start page modally.
  virtual void ShowStartPage() {}
  // Creates the convergence-parameters form; the program entry calls it once.
  virtual void CreateConvergenceForm() {}
};

// The installed windows (never null: a base object stands in while none is
// installed). The object is not owned.
TShellWindowsHost& CurrentShellWindowsHost();
void SetShellWindowsHost(TShellWindowsHost* windows);

enum class TFirstShow {
  ShutDown,      // nothing to start: the program ends a second after showing
  DeferredLoad,  // load (or recall the last command and load) a second after showing
  Wait           // wait for the user at the start buttons
};
TFirstShow FirstShowAction(std::int32_t startMode);

// The size of the area where view windows are placed (the main window's
// client area less its margins), set by the main window at every resize.
inline std::int32_t ViewAreaWidth = 0;
inline std::int32_t ViewAreaHeight = 0;

struct TViewAreaSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TViewAreaSize&) const = default;
};
// The client area less a 2-pixel margin on each side, less 48 pixels more
// when the tool box is docked under the screens ([Setup] "ToolBar" 0).
TViewAreaSize ViewAreaOf(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t toolBar);

struct TPlace {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  bool operator==(const TPlace&) const = default;
};
// The docked view bar: 60 pixels plus the frame border in from the main
// window's right edge, level with the top of its client area's frame.
// ClientOriginX is the screen x of the main window's client area.
TPlace DockedViewBarPlace(std::int32_t mainLeft, std::int32_t mainTop, std::int32_t mainWidth,
                          std::int32_t clientOriginX, std::int32_t viewBarWidth);
// The busy marker: 2 pixels under the view bar, level with its "Exit" button.
TPlace BusyMarkerPlace(const TPlace& viewBar, std::int32_t viewBarHeight, std::int32_t exitButtonLeft);

}  // namespace qx::shell
