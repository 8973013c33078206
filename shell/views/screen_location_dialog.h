#pragma once
// "Screen Location": the one dialog that places a view. It edits a
// rectangle of four fractions of the main window's view area (left, right,
// top, bottom) with four number edits and nine presets per axis, and,
// unless the caller hides it, whether the window stays on top.
//
// Callers write the input fields, call Execute and read the output fields.
// Only "OK" checks the rectangle; a dialog closed any other way hands back
// the input rectangle and style unchanged, so that no caller ever gets a
// rectangle that failed the checks.

#include <QButtonGroup>
#include <array>
#include <cstdint>

#include "controls/typed_edit.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"

namespace qx::shell {

inline constexpr const char* kNegativeBoundsMessage = "Negative bounds are not allowed.";
inline constexpr const char* kBoundsAboveOneMessage = "Bounds greater than 1.0000 are not allowed.";
inline constexpr const char* kEdgeOrderMessage = "You need left < right and top < bottom.";

// The presets: item i of either radio group sets the near edge (left, top)
// and the far edge (right, bottom).
inline constexpr std::array<double, 9> kPresetNear = {0, 0, 0.5, 0, 0.3333, 0.6667, 0, 0.3333, 0.05};
inline constexpr std::array<double, 9> kPresetFar = {1, 0.5, 1, 0.3333, 0.6667, 1, 0.6667, 1, 0.95};

class TSizesForm : public qx::TForm {
 public:
  TSizesForm();

  // In: the rectangle to start from and the style (1 hides the stay-on-top
  // choice; 3 starts it at "Yes"; anything else at "No").
  double InLeft = 0.0;
  double InRight = 0.0;
  double InTop = 0.0;
  double InBottom = 0.0;
  std::uint8_t StyleIn = 0;
  // Out: the rectangle as edited; 3 after "Yes", 0 after "No", else StyleIn.
  double OutLeft = 0.0;
  double OutRight = 0.0;
  double OutTop = 0.0;
  double OutBottom = 0.0;
  std::uint8_t StyleOut = 0;

  // Prepares the dialog from the inputs, shows it modally and returns true
  // when it was closed with "OK". Otherwise the outputs are the inputs.
  bool Execute();

  // Components.
  qx::TRadioGroup* RadioGroup1 = nullptr;  // "Horizontal"
  qx::TRadioGroup* RadioGroup2 = nullptr;  // "Vertical"
  qx::TExtEdit* Edit1 = nullptr;           // "Left"
  qx::TExtEdit* Edit2 = nullptr;           // "Right"
  qx::TExtEdit* Edit3 = nullptr;           // "Top"
  qx::TExtEdit* Edit4 = nullptr;           // "Bottom"
  QWidget* GroupBox1 = nullptr;            // "Stay on Top?"
  qx::TButton* YesButton = nullptr;
  qx::TButton* NoButton = nullptr;
  qx::TButton* OKButton = nullptr;

  // Handlers.
  void RadioGroup1Click();
  void RadioGroup2Click();
  void OKClick();

 protected:
  // Each showing: no preset chosen, the edits and outputs from the inputs,
  // the stay-on-top choice from the style.
  void DoShow() override;

 private:
  QButtonGroup* stayGroup_ = nullptr;
};

// The application's dialog, made on first use.
TSizesForm& SizesForm();

// The calling protocol in one step: the dialog starts from Place (left, top,
// right, bottom) and Style; on "OK" both take the dialog's outputs and the
// result is true; otherwise they are left as they were.
struct TFractions;
bool EditPlacement(TFractions& place, std::uint8_t& style);

}  // namespace qx::shell
