// The "Variable Transformations" dialog: the scale and time transformation
// and the comparison with the base that a view applies to a series.
#pragma once

#include <cstdint>

#include "engine/forms/forms_environment.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

class TVarTransForm : public TEngineForm {
 public:
  TVarTransForm();

  // The choices, read by the caller after the dialog closes.
  std::int32_t ScaleTransform = 0;
  std::int32_t TimeTransform = 0;
  std::int32_t BaseTransform = 0;
  std::int32_t Lag = 0;

  TRadioGroup* ScaleGroup;
  TRadioGroup* TimeGroup;
  TRadioGroup* BaseGroup;
  TRadioGroup* VariableGroup;
  TEdit* LagEdit;
  TUpDown* LagUpDown;
  TLabel* ResultLabel;
  TButton* OkButton;
  TButton* CancelButton;
  TButton* HelpButton;

  // A click on any of the three groups.
  void GroupClick();
  // Shows the dialog modally; the modal result.
  int Execute();

 protected:
  // Each activation shows the stored choices.
  void DoActivate() override;

 private:
  void ShowResult();
};
TVarTransForm* VarTransForm();

}  // namespace qx::engine
