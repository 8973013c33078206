// The new-application dialog: starts a model application from nothing. It
// makes a project with a model and an empty multi-view screen, sets the
// number of periods and the model date, lets the user choose (or create) a
// directory and writes the new model file there.
#pragma once

#include <functional>
#include <string>

#include "controls/typed_edit.h"
#include "engine/forms/forms_environment.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

// Texts of the dialog.
inline constexpr const char* kNewScreenName = "New MV Screen";
inline constexpr const char* kNewModelFile = "qx.qx1";
inline constexpr const char* kTryAnotherDirectory = "Please try another subdirectory.";
inline constexpr const char* kNewApplicationDone =
    "The new application has been created.\nYou need to restart Quorlix and read the qx1 file.";
inline constexpr const char* kPeriodsOutOfRange = "The number of time periods must be between 1 and 8000.";
inline constexpr const char* kModelDateOutOfRange =
    "The model date must be between 1 and the number of time periods.";

class TNewMdlForm : public TEngineForm {
 public:
  TNewMdlForm();

  TEdit* Edit2;  // "Name of Project"
  TEdit* Edit5;  // "Name of Model"
  // Whole numbers: typed edits that take no other characters.
  TExtEdit* Edit1;  // "Maximum Number of Time Periods"
  TExtEdit* Edit3;  // "Model Date"
  TLabel* NamesLabel;
  TEdit* NamesEdit;  // hidden, not used
  TButton* OkButton;
  TButton* CancelButton;

  // Ends the program after "Cancel" (default: the application terminates).
  std::function<void()> OnTerminate;

  // Creates the application in a directory the user chooses; true when the
  // model file was written.
  bool OkClick();
  void CancelClick();
};

TNewMdlForm* NewMdlForm();
// Shows the dialog modally and returns its result.
int ShowNewApplicationDialog();

}  // namespace qx::engine
