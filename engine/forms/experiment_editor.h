// Experiments with windows: the experiment editor. Every control writes
// straight into the experiment; closing the editor takes the experiment's
// kind from the page that is open and the button that is down there.
#pragma once

#include <memory>
#include <string>

#include "engine/experiment.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/time_panel.h"
#include "platform/ui/standard_controls.h"
#include "skin/graphic_button.h"

class QTabWidget;

namespace qx::engine {

class TExpForm;

class ExperimentObject : public ExperimentObjectX {
 public:
  ExperimentObject();
  ~ExperimentObject() override;
  // Opens the experiment's editor modally.
  void Specify() override;
  void CloseForms() override;
  TExpForm* EditorForm() const { return EForm.get(); }

 private:
  std::unique_ptr<TExpForm> EForm;
};

// Texts of the editor.
inline constexpr const char* kNoVariableText = "no variable";
inline constexpr const char* kDefaultModelText = "default model";

// A skinned toggle button of a group: one of the group is down.
class TToggleButton : public skin::ToxGraphicButton {
  Q_OBJECT

 public:
  TToggleButton(QWidget* parent, const std::string& caption, int group);
  bool Down() const { return Value(); }
  void SetDown(bool down) { SetValue(down); }
  // As if the user had clicked it.
  void Click();
};

class TExpForm : public TEngineForm, public FreeListener {
 public:
  TExpForm();
  ~TExpForm() override;

  ExperimentObjectX* Experiment = nullptr;

  // Pages, in order.
  enum Page { SetDataPage = 0, ConstantPage = 1, VariablePage = 2, RangePage = 3, MonteCarloPage = 4 };

  TLabel* NameLabel;
  TButton* VariableButton;
  TPanel* VariablePanel;
  TButton* ModelButton;
  TPanel* ModelPanel;
  QTabWidget* Pages;
  // "Set Data/Model"
  TToggleButton* SolveModelButton;
  TToggleButton* SetModelButton;
  TToggleButton* LoadDataButton;
  TToggleButton* SetParametersButton;
  TToggleButton* ExchangeButton;
  TMemo* ValueListMemo;
  TCheckBox* LinesCheck;
  TCheckBox* DotsCheck;
  // "+/x/= Constant"
  TToggleButton* IncreaseConstantButton;
  TToggleButton* MultiplyConstantButton;
  TToggleButton* ReplaceConstantButton;
  TToggleButton* PermanentButton1;
  TToggleButton* TemporaryButton1;
  TEdit* ConstantEdit;
  // "+/x/= Variable"
  TToggleButton* IncreaseVariableButton;
  TToggleButton* MultiplyVariableButton;
  TToggleButton* ReplaceVariableButton;
  TToggleButton* PermanentButton2;
  TToggleButton* TemporaryButton2;
  TButton* SubVariableButton;
  TPanel* SubVariablePanel;
  // "Range from Min to Max"
  TEdit* MinimumEdit;
  TEdit* MaximumEdit;
  TEdit* IncrementEdit;
  TEdit* StepsEdit;
  TToggleButton* RelativeButton;
  TToggleButton* AbsoluteButton;
  // "Monte Carlo Draws"
  TEdit* DrawsEdit;
  TEdit* MeanEdit;
  TEdit* StdDevEdit;
  TEdit* DistributionEdit;
  TRadioGroup* TimeIncrementGroup;
  TTimeForm* TimePanel;
  TPopupMenu* Popup;

  // Takes the kind from the open page and its buttons.
  void Closed();
  // Opens a page as the user would (its kind is set as the page says).
  void SelectPage(int page);
  int CurrentPage() const;

  void VariableClick();
  void ModelClick();
  void SubVariableClick();

  void DoResize() override;
  void ObjectFreeing(BasicObject& obj) override;

 protected:
  // Each showing: the panel shows the experiment's sample.
  void DoShow() override;
  // Each activation fills every control from the experiment.
  void DoActivate() override;

 private:
  void SetKind(std::int32_t kind);
  void PageChanged(int page);
  void SetTemporary(bool temporary);
  // A change rule: reads the edit as a number, colours it, and runs Apply.
  void RealRule(TEdit* edit, const std::function<void(double)>& apply);
  void IntegerRule(TEdit* edit, const std::function<void(int)>& apply);
  void MemoChanged();

  bool filling_ = false;
};

// Registers the experiment class with windows over the engine's class.
void RegisterExperimentWindows();

}  // namespace qx::engine
