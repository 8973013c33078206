#pragma once
// The tool box without its window: the commands of the tool box's buttons,
// strips and Model Date field, its lights and signal, and the command links
// that pages carry (link_commands.*). The window
// (shell/toolbox/toolbox_window.*) draws this state and forwards its clicks
// here; tests drive it directly.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/lists_tree.h"

namespace qx::shell {

// ---- focus of the strips ------------------------------------------------------------------

// The variable the Up and Down buttons step (nullptr when an experiment is
// focused), and the focused experiment.
inline engine::BasicObject* ToolBoxVariable = nullptr;
inline engine::BasicObject* ToolBoxExperiment = nullptr;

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
  // The same question for a number (a field that takes only a number).
  virtual bool InputNumber(const std::string& caption, const std::string& prompt, std::string& value) {
    return InputQuery(caption, prompt, value);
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
  // The field's change handler: clamps V with its message, sets ModelDate
  // and has every view follow it (DateUpdateAll).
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

}  // namespace qx::shell
