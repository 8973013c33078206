// Projects with windows: the project editor, which edits one project's
// default model, its views (placement and window flags), its experiments
// (with their preload flag) and its variables. Objects are added with the
// object picker, reordered by dragging rows and removed by dropping them on
// the delete button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/forms/forms_environment.h"
#include "engine/forms/model_editor.h"
#include "engine/lists_tree.h"
#include "engine/project.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

class TProjectForm;

class ProjectObject : public ProjectObjectX {
 public:
  ProjectObject();
  ~ProjectObject() override;
  // Opens the project editor on this project, modally.
  void Specify() override;
  void CloseForms() override;
};

// Texts of the editor.
inline constexpr const char* kFractionPrompt = "Please enter a fraction between 0 and 1:";
inline constexpr const char* kRightAfterLeft = "Right must be greater than Left.";
inline constexpr const char* kBottomAfterTop = "Bottom must be greater than Top.";

class TProjectForm : public TEngineForm, public FreeListener, public ListTreeObserver {
 public:
  TProjectForm();
  ~TProjectForm() override;

  ProjectObjectX* Project = nullptr;

  TButton* SpeedButton3;   // "Time Views"
  TButton* SpeedButton5;   // "XY Views"
  TButton* SpeedButton9;   // "MV Screens"
  TButton* SpeedButton11;  // "File Views"
  TButton* SpeedButton2;   // "  Models"
  TButton* SpeedButton1;   // "Experiments"
  TButton* SpeedButton4;   // " Variables"
  TDropButton* BitBtn1;    // the delete target
  TPanel* ModelPanel;
  TEdit* Edit1;
  TPanel* ViewsPanel;
  TPanel* ExperimentsPanel;
  TPanel* VariablesPanel;
  TListView* ListView1;  // views
  TListView* ListView2;  // experiments
  TListView* ListView3;  // variables
  TLabel* Legend1;
  TLabel* Legend2;
  TPopupMenu* PopupMenu1;
  TPopupMenu* PopupMenu2;

  // Closing: the Lists window closes too and moves to the left edge.
  void Closed();

  void ModelsClick();
  // Picks objects of the type and adds them to the views, with their buttons.
  void AddViews(std::int32_t typeCode);
  void AddExperiments();
  void AddVariables();
  void ViewColumnClick(int column);
  void ExperimentColumnClick(int column);
  // The placement dialog for the selected (or focused) view row.
  void PlaceView();
  // "Screen Location": the placement dialog for each selected view row.
  void ScreenLocation();
  // Row From of List dropped on row To of the same list.
  void MoveRow(TListView* list, int from, int to);
  // The selected row of List leaves the project.
  void DeleteSelectedRow(TListView* list);

  void DoResize() override;
  void ObjectFreeing(BasicObject& obj) override;
  void NodeRemoving(ListNode& node) override;
  void TreeChanged() override {}

 protected:
  // Each showing: caption and the three lists from the project.
  void DoShow() override;

 private:
  int AddViewRow(ListNode* node);
  void WriteViewRow(int row, const ListObject& e, int width, int decimals);
  static ListObject* EntryOfRow(const TListView* list, int row);
  // Selects the focused row when none is selected; false when there is none.
  bool EnsureSelection(TListView* list);
  // Asks for a fraction until a number comes that Accept takes; false when
  // the box was cancelled and its default is refused too.
  bool AskFraction(const std::string& title, const std::string& def, const std::function<bool(double)>& accept,
                   const std::string& refusal, std::string& text, double& value);
};

TProjectForm* ProjectForm();
bool ProjectFormExists();

// Registers the project class with windows over the engine's project class.
void RegisterProjectWindows();

}  // namespace qx::engine
