#pragma once
// The tool box window: skinned solve buttons, reset and store, clear screen, the
// experiment and variable strips with their Up and Down buttons, the Model
// Date field, the solution log, the solver lights and the signal square.
// Its logic is TToolBox (shell/toolbox/toolbox.h); the window draws that state and
// forwards its clicks.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"
#include "skin/graphic_button.h"
#include "skin/windowed_button.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/toolbox/shell_services.h"
#include "shell/toolbox/toolbox.h"

namespace qx::shell {

class TToolBoxForm : public qx::TForm, public TToolBoxUi {
 public:
  // The run's tool box shows the solution log as it grows; a further one
  // (LogGrows false) shows the log as it stood when it was made.
  explicit TToolBoxForm(bool logGrows = true);
  ~TToolBoxForm() override;

  TToolBox& Box() { return box_; }

  // The solve buttons are buttons that take the keys (Space and Return
  // press the focused one); the others are graphic buttons.
  skin::ToxButton* SolveBtn;
  skin::ToxButton* BitBtn7;
  skin::ToxButton* BitBtn3;
  skin::ToxButton* BitBtn6;
  skin::ToxGraphicButton* ResetBtn;
  skin::ToxGraphicButton* YYButton;
  skin::ToxGraphicButton* ClearBtn;
  skin::ToxGraphicButton* BitBtn1;  // experiments
  skin::ToxGraphicButton* BitBtn2;  // variables
  skin::ToxGraphicButton* UpBtn;
  skin::ToxGraphicButton* DownBtn;
  qx::TPanel* Panel1;
  qx::TPaintBox* PaintBox1;  // the variable strip
  qx::TPanel* Panel3;
  qx::TPaintBox* PaintBox2;  // the experiment strip
  qx::TLabel* Hints1;
  qx::TMemo* Memo1;
  skin::ToxGraphicButton* OpenBtn;
  qx::TSpinEdit* SpinEdit1;
  std::array<qx::TLabel*, 3> Lights{};
  qx::TPaintBox* PaintBox3;  // the signal square
  qx::TPopupMenu* PopupMenu1;
  qx::TMenuItem* DockScreens1;
  qx::TMenuItem* DockBottom1;
  qx::TMenuItem* Floating1;
  qx::TTimer* Timer1;

  // Keys the next clicks see instead of the keyboard's (tests).
  std::optional<TKeys> KeysOverride;
  // Floating, it keeps the place and size it was given (a further tool
  // box) instead of the floating tool box's own.
  bool KeepsItsPlace = false;
  // Replacements for the convergence-parameters form (default: the engine's
  // dialog) and the view-area recalculation (default: the main window's),
  // and the help window where the window layer has one.
  std::function<void()> OnShowConvergenceForm;
  std::function<void()> OnShowHelp;
  std::function<void()> OnRecalcViewArea;

  // The hint line (the engine shows the model's name in it).
  void SetHint(const std::string& text);
  // The "Help" item and F1: the help window on the tool box's page.
  void ShowToolBoxHelp();
  // The user puts the tool box away (its "Hide", the view bar's tool box
  // button): it stays hidden, whatever window comes up or goes, until he
  // brings it back.
  void PutAway();
  // The user minimised it (by any road) and it has not shown since: it
  // stays away as one put away does, until he brings it back.
  bool MinimisedAway() const { return minimisedAway_; }
  // Docking items: 0 docked to the screens, 1 screen bottom, 2 floating.
  void SetDockMode(std::int32_t mode);
  // Lays the controls out for the dock mode.
  void LayOut();
  // The strip entry under x (-1 for none).
  int StripIndexAt(bool experiments, int x);
  bool Flashing() const { return Timer1->Enabled(); }

  // TToolBoxUi
  TKeys Keys() override;
  void LightsChanged() override;
  void SignalFlashed() override;
  void UpDownChanged() override;
  void SpinChanged(std::int32_t value) override;
  void StripsChanged() override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool InputNumber(const std::string& caption, const std::string& prompt, std::string& value) override;
  engine::BasicObject* PickVariable() override;
  engine::BasicObject* PickExperiment() override;
  void ShowConvergenceForm() override;

  void DoShow() override;
  void DoActivate() override;
  void DoClose(qx::TCloseAction& action) override;
  void DoResize() override;

 protected:
  // Minimised by the user, by any road, it is away (MinimisedAway).
  bool event(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  skin::ToxGraphicButton* MakeButton(const std::string& picture, const std::string& hint,
                                     std::function<void()> onClick);
  skin::ToxButton* MakeSolveButton(const std::string& picture, std::function<void()> onClick);
  void PaintStrip(bool experiments);
  void PaintSignal();
  void MarkerCross(int x, int y);
  void OpenMessageCenter();

  TToolBox box_;
  bool logGrows_ = true;
  bool minimisedAway_ = false;
  bool layingOut_ = false;
};

// The tool box of the run: made on first use.
TToolBoxForm* ToolBoxForm();
bool ToolBoxFormExists();
// A further tool box (the developer's Test menu): a child window of the main
// window, floating, at 0,400, 320 x 80; nullptr without a main window.
TToolBoxForm* NewFurtherToolBox();

// What the link commands ask of the program's other windows, as far as they
// exist: web and mail links go to the desktop, the exit to the view bar's
// exit sequence, a project restart to the main window's restart timer.
class TToolBoxServices : public TShellServicesHost {
 public:
  void LaunchLink(const std::string& link) override;
  void ExitSequence() override;
  void RestartProject() override;
  void ShowDiscussion(const std::string& board, const std::string& group, const std::string& pageAddress,
                      const std::string& pageTitle) override;
  void ShowStyleDialog() override;
};

// The tool box's part of the windows the main window drives, and the
// engine's reports that go through the tool box (solution log, hint, signal,
// Model Date, redraws). The windows object the program installs derives
// from it and adds the other parts.
class TToolBoxWindows : public TShellWindowsHost {
 public:
  bool ToolBoxExists() override { return ToolBoxFormExists(); }
  // Creates the tool box hidden and marked to stay hidden, and installs the
  // link commands' services.
  void CreateToolBox() override;
  bool ToolBoxVisible() override;
  bool ToolBoxOnScreen() override;
  bool ToolBoxKeepHidden() override;
  bool ToolBoxHiddenByItsCommand() override;
  // Shown, it is no longer kept hidden.
  void ShowToolBox() override;
  void PutToolBoxAway() override;
  void MakeToolBoxFloating() override;
  void SolutionLog(const std::string& msg) override;
  void ToolBoxHint(const std::string& text) override;
  void FlashSignal() override;
  void ShowModelDate() override;
  void RedrawViews(bool lines, bool dots, bool all) override;
  void ObsUpdateViews(std::int32_t period, bool redrawAll) override;
  void CreateConvergenceForm() override;
  // The docking the tool box has now (its own menu's items included).
  void StoreSettings() override;
};

}  // namespace qx::shell
