// Variables with windows: the variable editor of one variable
// (TVariableForm) and the table of all variables (TVarsForm).
#pragma once

#include <memory>

#include "engine/forms/forms_environment.h"
#include "engine/variable.h"
#include "platform/ui/color_grid.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

class TVariableForm;

class VariableObject : public VariableObjectX {
 public:
  VariableObject();
  ~VariableObject() override;
  // Opens the variable editor modally.
  void Specify() override;
  void CloseForms() override;
  TVariableForm* EditorForm() const { return EForm.get(); }

 private:
  std::unique_ptr<TVariableForm> EForm;
};

class TVariableForm : public TEngineForm {
 public:
  TVariableForm();
  VariableObjectX* Variable = nullptr;

  TMemo* HintMemo;
  TPanel* ObsPanel;
  TListBox* ObsList;
  TEdit* InputEdit;
  TButton* SetButton;
  TButton* PlusButton;
  TButton* MinusButton;
  TButton* TimesButton;
  TButton* DivideButton;
  TButton* ExitButton;
  TColorGrid* ColorGrid;
  TRadioGroup* TypeGroup;
  TRadioGroup* FormatGroup;
  TEdit* WidthEdit;
  TEdit* DecimalsEdit;
  TEdit* MinimumEdit;
  TEdit* MaximumEdit;
  TEdit* MeanEdit;
  TEdit* StdDevEdit;
  TButton* MeanButton;
  TRadioGroup* NameGroup;
  TEdit* ShortEdit;
  TEdit* LongEdit;
  TButton* CopyShortButton;
  TPopupMenu* Popup;

  // The text of observation T as the list shows it.
  std::string ObservationText(std::int32_t t) const;
  // The observations an operation applies to: the selected ones, or all of
  // them for a Parameter.
  std::vector<std::int32_t> TargetObservations() const;
  // "=", "+", "-", "*", "/".
  void SetClick();
  void Arithmetic(char op);
  void MeanClick();
  void DoResize() override;

 protected:
  // Each activation shows the variable in the controls.
  void DoActivate() override;

 private:
  void NumberEdit(TEdit* edit, const std::function<void(double)>& store, bool integer);
  void AfterOperation(const std::vector<std::int32_t>& obs);
  bool loading_ = false;
};

class TVarsForm : public TEngineForm, public FreeListener {
 public:
  TVarsForm();
  ~TVarsForm() override;
  TListView* List;
  TPanel* BottomPanel;
  TColorGrid* ColorGrid;
  TComboBox* KindCombo;
  TButton* CloneButton;

  void ColumnClick(int column);
  void ColorGridMouseUp();
  void KindChosen();
  void SelectionChanged();
  void CloneClick();
  void ObjectFreeing(BasicObject& obj) override;
  void DoResize() override;

 protected:
  // Each showing takes the whole screen and lists every variable.
  void DoShow() override;

 private:
  void FillRow(int row, const VariableObjectX& v);
  bool EnsureSelection();
};
TVarsForm* VarsForm();

}  // namespace qx::engine
