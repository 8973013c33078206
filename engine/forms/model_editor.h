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

// A button that takes rows dropped on it (the model editor's trash). While
// something is dragged over it, or after a click, it shows itself pressed
// for a second.
class TDropButton : public TButton {
 public:
  explicit TDropButton(QWidget* parent, const std::string& caption = {});
  std::function<void(const TDragSource& source)> OnDrop;
  void ShowPressed();

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

class TModelForm : public TEngineForm {
 public:
  TModelForm();
  ModelObjectX* Model = nullptr;

  TLabel* HeaderLabel;
  TListView* MembersList;
  TPanel* ButtonPanel;
  TButton* ModelsButton;
  TButton* EquationsButton;
  TDropButton* TrashButton;
  TButton* SolveButton;
  TButton* MaximizeButton;
  TButton* MinimizeButton;
  TPanel* TargetPanel;
  TButton* TargetButton;
  TEdit* TargetEdit;
  TButton* VarsButton;
  TListView* ListedList;
  TTimeForm* TimePanel;
  TLabel* DampingLabel;
  TLabel* ItersLabel;
  TPopupMenu* Popup;

  // Makes the model current (remembering the one before), then shows it.
  void Activated();
  // Puts back the model that was current before.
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

 private:
  void SetLabels();
  void PressObjective();
  ModelObjectX* previous_ = nullptr;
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
  TButton* ManualButton;
  TButton* AutomaticButton;
  void Activated();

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
  TButton* SetButton;
  void Activated();
  void ObjectFreeing(BasicObject& obj) override;
  void DoResize() override;

 private:
  void AddMembers(ModelObjectX& model, int level, std::vector<const ModelObjectX*>& path);
  bool loading_ = false;
};
TCgtForm* CgtForm();
// Shows the window (the main window's "Eq Cgt" command).
void ShowEquationDamping();

}  // namespace qx::engine
