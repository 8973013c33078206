#pragma once
// The tool box without its window: the solution log, the fatal error, the
// busy rule, the commands of the tool box's buttons, strips and Model Date
// field, and the interpreter of the command links that pages carry
// (link_commands.cpp). The window (shell/toolbox/toolbox_window.*) draws this state and
// forwards its clicks here; tests drive it directly.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/lists_tree.h"

namespace qx::shell {

inline constexpr const char* kWaitMessage = "Please wait for the previous command to finish.";
inline constexpr const char* kPastMaximumMessage = "You cannot go past the maximum observation number.";

// ---- solution log ------------------------------------------------------------------

// The "Model Solution Log": newest line first. A message holding "..." after
// its first character opens a group whose following lines are indented by
// four blanks; a message starting with "..." closes it (and is itself
// indented when a group was open).
class TSolutionLog {
 public:
  void Add(const std::string& msg);
  const std::deque<std::string>& Lines() const { return lines_; }
  void Clear();
  // Told of every line inserted at the top (the window's memo follows it).
  std::function<void(const std::string& line)> OnInsert;

 private:
  std::deque<std::string> lines_;
};

inline bool SolutionLogIndent = false;
TSolutionLog& SolutionLogMemo();
void SolutionLog(const std::string& msg);

// ---- fatal error -------------------------------------------------------------------------

// Shows the message (a box with the single button "Abort") and ends the
// program at once. The window layer installs the real one; the default shows
// nothing, and the error is then raised as engine::FatalErrorRaised, so tests
// can assert it.
class TFatalErrorHost {
 public:
  virtual ~TFatalErrorHost() = default;
  virtual void ShowFatalError(const std::string& msg) { (void)msg; }
};
void SetFatalErrorHost(TFatalErrorHost* host);  // not owned; nullptr: the default
TFatalErrorHost& CurrentFatalErrorHost();
// Closes the diagnostic log first, so that its last lines are kept.
[[noreturn]] void FatalError(const std::string& msg);

// ---- busy rule ---------------------------------------------------------------------------------

// Holds ExpRunning for one computing command. When another command holds it
// already, Taken() is false and the wait message has been shown.
class TBusyRule {
 public:
  TBusyRule();
  ~TBusyRule();
  TBusyRule(const TBusyRule&) = delete;
  TBusyRule& operator=(const TBusyRule&) = delete;
  bool Taken() const { return taken_; }
  // Lets the flag go before the end of the command.
  void Release();

 private:
  bool taken_;
};

// ---- Model Date -------------------------------------------------------------------------

// The usable date for a wanted one: at least LargestLag + 1 and at most
// Nobs. Message receives the text that says why it was moved (empty when it
// was not).
std::int32_t ClampModelDate(std::int32_t wanted, std::string& message);

// ---- focus of the strips ------------------------------------------------------------------

// The variable the Up and Down buttons step (nullptr when an experiment is
// focused), and the focused experiment.
inline engine::BasicObject* ToolBoxVariable = nullptr;
inline engine::BasicObject* ToolBoxExperiment = nullptr;

// ---- what other windows provide -----------------------------------------------------------

// Services of the main window, the view bar and the document windows that
// the tool box and its link commands use. The view-bar defaults go through
// the project's view bar (engine/project.h); the others do nothing.
class TShellServices {
 public:
  virtual ~TShellServices() = default;
  // The entries of the view bar's buttons, in control order.
  // (Default: the current project's entries that have a button.)
  virtual std::vector<engine::ListObject*> ViewBarEntries();
  // Clicks the view-bar button of an entry (opens or brings forward its view).
  virtual void ClickViewBarButton(engine::ListObject& entry);
  virtual void ShowStyleDialog() {}
  // The view bar's exit sequence.
  virtual void ExitSequence() {}
  // The communications centre, shown modally with a board and a group.
  virtual void ShowDiscussion(const std::string& board, const std::string& group,
                              const std::string& pageAddress, const std::string& pageTitle) {
    (void)board, (void)group, (void)pageAddress, (void)pageTitle;
  }
  // Opens a web or mail link with the desktop's handler.
  virtual void LaunchLink(const std::string& link) { (void)link; }
  // Hourglass, and the main window's restart of CurrentProject.
  virtual void RestartProject() {}
  // The project's pop-up browser entry (nullptr when there is none).
  // (Default: the one the current project's set-up made.)
  virtual engine::ListObject* PopUpBrowserEntry();
};
void SetShellServices(TShellServices* services);  // not owned; nullptr: the defaults
TShellServices& CurrentShellServices();

// ---- the tool box ------------------------------------------------------------------------------

// Keys held at a click.
struct TKeys {
  bool Shift = false;
  bool Ctrl = false;
};

// What the window does for the tool box. The defaults suit a tool box with
// no window.
class TToolBoxUi {
 public:
  virtual ~TToolBoxUi() = default;
  virtual TKeys Keys() { return {}; }
  virtual void LightsChanged() {}
  // Paints the magenta signal square and starts its 1-second timer.
  virtual void SignalFlashed() {}
  virtual void UpDownChanged() {}
  // The Model Date field shows Value (without running its change handler).
  virtual void SpinChanged(std::int32_t value) { (void)value; }
  virtual void StripsChanged() {}
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    (void)caption, (void)prompt, (void)value;
    return false;
  }
  // The variable picker and the experiment picker (nullptr: nothing chosen).
  virtual engine::BasicObject* PickVariable() { return nullptr; }
  virtual engine::BasicObject* PickExperiment() { return nullptr; }
  // The convergence-parameters form.
  virtual void ShowConvergenceForm() {}
};

enum class TSolveButton {
  Lines,          // SolveBtn
  Lines2,         // BitBtn7
  Dots,           // BitBtn3
  LinesAndDots    // BitBtn6
};

enum class TLogColor { Window, Yellow, Red };

class TToolBox : private engine::FreeListener {
 public:
  // Images of the solver lights in the "Leds" list.
  static constexpr std::array<int, 3> kIdleLights{0, 2, 5};

  explicit TToolBox(TToolBoxUi* ui = nullptr);
  ~TToolBox() override;
  TToolBox(const TToolBox&) = delete;
  TToolBox& operator=(const TToolBox&) = delete;

  void SetUi(TToolBoxUi* ui) { ui_ = ui; }

  std::int32_t DockMode = 2;  // 0 docked to the screens, 1 screen bottom, 2 floating
  bool KeepHidden = true;

  // ---- the strips (nodes of the Lists tree) ----
  engine::ListNode* ExperimentsNode = nullptr;
  engine::ListNode* VariablesNode = nullptr;
  // Adds "ToolBar Experiments" and "ToolBar Variables" to the Lists tree with
  // copies of the current project's experiments and variables.
  void BuildStrips();
  // The entries of a strip (children of its node; empty when the node is gone).
  std::vector<engine::ListNode*> VariableEntries() const;
  std::vector<engine::ListNode*> ExperimentEntries() const;
  // Focuses the variable (logs "VAR " + its description when it is in the
  // strip); Object nullptr: nothing focused.
  void SelectVariable(engine::BasicObject* variable);
  void SelectExperiment(engine::BasicObject* experiment);
  // Clicks on a strip, Index the entry under the pointer (-1: none).
  void VariableStripClick(int index);
  void ExperimentStripClick(int index);
  // The hint line for the pointer over entry Index of a strip.
  std::string StripHint(bool experiments, int index) const;

  // ---- commands ----
  void SolveCurrentModel();
  void SolveButtonClick(TSolveButton button);
  void ResetButtonClick();
  void StoreBaseButtonClick();
  void ClearButtonClick();
  void ClearScreen();
  void ExperimentsButtonClick();
  void VariablesButtonClick();
  void UpButtonClick() { Step(true); }
  void DownButtonClick() { Step(false); }
  void SignalSquareClick();
  void DateUpdateAll();

  // ---- Model Date field ----
  // The field's change handler: clamps V with its message and sets ModelDate.
  void ModelDateChanged(std::int32_t v);
  // Puts ModelDate into the field; the change handler runs when it differs
  // from what the field shows.
  void ShowModelDate();
  std::int32_t SpinValue() const { return spin_; }

  // ---- lights and signal ----
  void ResetLights();
  void ShowLights();
  const std::array<int, 3>& Lights() const { return lights_; }
  TLogColor LogColor() const { return logColor_; }
  void FlashSignal();
  int FlashCount() const { return flashes_; }

  bool UpDownEnabled() const { return upDown_; }
  void SetUpDownEnabled(bool on);

  // The strip entries shown selected (white), -1 for none.
  int HighlightedVariable() const { return highlightVar_; }
  int HighlightedExperiment() const { return highlightExp_; }

  // ---- link commands (link_commands.cpp) ----
  // Runs a command link clicked on a page; true when the link was a
  // command (whether or not it did anything).
  bool RunLinkCommand(const std::string& link, const std::string& pageAddress, const std::string& pageTitle);

 private:
  void ObjectFreeing(engine::BasicObject& obj) override;
  void Step(bool up);
  void LinkDate(const std::string& argument);
  void LinkSet(const std::string& argument);
  void LinkCmd(const std::string& argument, const std::string& pageAddress, const std::string& pageTitle,
               bool& exited);
  TKeys Keys() const { return ui_ != nullptr ? ui_->Keys() : TKeys{}; }

  TToolBoxUi* ui_;
  std::array<int, 3> lights_ = kIdleLights;
  TLogColor logColor_ = TLogColor::Window;
  int flashes_ = 0;
  bool upDown_ = false;
  std::int32_t spin_ = INT32_MIN;
  int highlightVar_ = -1;
  int highlightExp_ = -1;
};

// The tool box of the run (the first one made; nullptr before).
TToolBox* ToolBox();

// Flashes the tool box's signal square (nothing without a tool box).
void FlashSignal();

// Cleans the argument of a command link: leading "/" removed, blanks
// trimmed, "%XY" escapes decoded, "_" turned into blanks.
std::string CleanLinkArgument(const std::string& argument);

}  // namespace qx::shell
