// Models with windows: the model editor, the "Convergence Parameters"
// dialog and the "Equation Damping" window.
#pragma once

#include <memory>

#include "engine/forms/forms_environment.h"
#include "engine/forms/time_panel.h"
#include "engine/model.h"
#include "platform/ui/list_view.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/standard_controls.h"
#include "skin/graphic_button.h"
#include "skin/windowed_button.h"

namespace qx::engine {

class TModelForm;

class ModelObject : public ModelObjectX {
 public:
  ModelObject();
  ~ModelObject() override;
  // Opens the model editor modally.
  void Specify() override;
  void CloseForms() override;
  TModelForm* EditorForm() const { return EForm.get(); }

 private:
  std::unique_ptr<TModelForm> EForm;
};

// A skinned toggle button that takes rows dropped on it (the model
// editor's trash). While something is dragged over it, or after a click, it
// shows itself pressed for a second.
class TDropButton : public skin::ToxGraphicButton {
 public:
  explicit TDropButton(QWidget* parent, const std::string& caption = {});
  std::function<void(const TDragSource& source)> OnDrop;
  void ShowPressed();
  bool ShownPressed() const { return Value(); }
};

class TModelForm : public TEngineForm {
 public:
  TModelForm();
  ModelObjectX* Model = nullptr;

  TLabel* HeaderLabel;
  TListView* MembersList;
  TPanel* ButtonPanel;
  skin::ToxGraphicButton* ModelsButton;
  skin::ToxGraphicButton* EquationsButton;
  TDropButton* TrashButton;
  skin::ToxGraphicButton* SolveButton;
  skin::ToxGraphicButton* MaximizeButton;
  skin::ToxGraphicButton* MinimizeButton;
  TPanel* TargetPanel;
  skin::ToxGraphicButton* TargetButton;
  TEdit* TargetEdit;
  skin::ToxGraphicButton* VarsButton;
  TListView* ListedList;
  TTimeForm* TimePanel;
  TLabel* DampingLabel;
  TLabel* ItersLabel;
  TPopupMenu* Popup;

  // Puts back the model that was current before the editor showed.
  void Closed();
  void FillLists();

  void ModelsClick();
  void EquationsClick();
  void SolveClick();
  void OptimizeClick(std::int32_t objective);
  void TargetClick();
  void VarsClick();
  // A row of List dragged onto row Target of the same list.
  void MoveRow(TListView* list, int dragged, int target);
  // A row of either list dropped on the trash.
  void TrashRow(TListView* list, int row);
  void DoResize() override;

 protected:
  // Each showing: the header, the objective, the time panel, the target
  // and both lists.
  void DoShow() override;
  // Each activation: the help topic, the model made current (the model
  // current before is remembered once per showing), caption and labels.
  void DoActivate() override;

 private:
  void SetLabels();
  void PressObjective();
  ModelObjectX* previous_ = nullptr;
  bool remembered_ = false;
  bool loading_ = false;
};

// "Convergence Parameters": the current model's iteration limit and damping.
class TCgt1Form : public TEngineForm {
 public:
  TCgt1Form();
  TLabel* ModelLabel;
  TSpinEdit* ItersSpin;
  TScrollBar* DampingBar;
  TEdit* DampingEdit;
  skin::ToxButton* ManualButton;
  skin::ToxButton* AutomaticButton;

 protected:
  // Each activation shows the current model's limit and damping.
  void DoActivate() override;

 private:
  bool loading_ = false;
};
TCgt1Form* Cgt1Form();
bool Cgt1FormExists();
// Shows the dialog for the current model (the tool box's command).
void ShowConvergenceParameters();

// "Equation Damping": the current model's members with each equation's
// damping and criterion.
class TCgtForm : public TEngineForm, public FreeListener {
 public:
  TCgtForm();
  ~TCgtForm() override;
  TMemo* HintMemo;
  TListView* List;
  TScrollBar* DampingBar;
  TSpinEdit* ItersSpin;
  TEdit* DampingEdit;
  skin::ToxButton* SetButton;
  void ObjectFreeing(BasicObject& obj) override;
  void DoResize() override;

 protected:
  // Each showing lists the current model's members with their damping.
  void DoShow() override;

 private:
  void AddMembers(ModelObjectX& model, int level, std::vector<const ModelObjectX*>& path);
  bool loading_ = false;
};
TCgtForm* CgtForm();
// Shows the window (the main window's "Eq Cgt" command).
void ShowEquationDamping();

}  // namespace qx::engine
