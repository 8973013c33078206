// The equation editor: a keypad that builds the token array of an equation
// directly, with the listing repainted after every change.
#pragma once

#include <QLabel>
#include <QScrollArea>
#include <map>
#include <string>

#include "controls/typed_edit.h"
#include "engine/forms/equation_object.h"
#include "engine/forms/forms_environment.h"
#include "platform/ui/standard_controls.h"
#include "skin/form_decorator.h"
#include "skin/graphic_button.h"

namespace qx::engine {

class TEquationForm : public TEngineForm {
 public:
  TEquationForm();

  EquationObject* Equation = nullptr;

  QScrollArea* ScrollBox;
  TPaintBox* PaintBox;
  TMemo* SyntaxMemo;
  TPanel* HintPanel;
  TPanel* Keypad;
  // The caption decorator (no caption buttons).
  qx::skin::ToxForm* oxForm1;
  TExtQueryDialog ValueQuery;
  TPopupMenu* Popup;
  skin::ToxGraphicButton* CopyButton;
  skin::ToxGraphicButton* EstimateButton;
  skin::ToxGraphicButton* MetricsButton;

  // The keypad's skinned buttons by caption ("+" and "*" have two each; this
  // holds the first). Arrows: "<", ">", "|<", ">|".
  std::map<std::string, skin::ToxGraphicButton*> Keys;
  skin::ToxGraphicButton* Key(const std::string& caption) const;

  // Paints the listing and shows the syntax message.
  void Repaint();

  // The keypad's actions.
  void InsertToken(std::int32_t code);
  void VarClick();
  void LagClick();
  void ValueClick();
  void DeleteClick();
  void CoefClick();
  void MoveCursor(int how);  // -1 left, 1 right, -2 first, 2 last
  void CopyToClipboard();
  // A click on the listing at (x, y).
  void ListingClick(int x, int y);
  void KeyUp(int key);
  void DoResize() override;

 protected:
  // Each showing: caption, the cursor on the first token, the listing.
  // (Only the showing: back from the help window, the cursor stays where
  // the user put it.)
  void DoShow() override;
  // Each activation: the help topic.
  void DoActivate() override;

 private:
  void AddKey(int column, int row, const std::string& caption, const std::string& hint, std::function<void()> act);
  bool CursorOnToken() const;
};

// The placeholder estimation forms.
class TEstimateForm : public TEngineForm {
 public:
  TEstimateForm();
  QLabel* Picture;
  TButton* ExitButton;
};
class TMetricsForm : public TEngineForm {
 public:
  TMetricsForm();
  QLabel* Picture;
  TButton* SpecifyButton;
  TButton* EstimateButton;
};
TEstimateForm* EstimateForm();
TMetricsForm* MetricsForm();

}  // namespace qx::engine
