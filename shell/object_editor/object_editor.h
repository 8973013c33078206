#pragma once
// The object editor: one page per object type lists every object of that
// type as a tree, with the objects each one contains below it. From here the
// developer opens an object's own editor, creates objects ("Create New
// Object"), deletes them from the application, moves them to another model
// file and reorders them in the registry (the registry order is the order of
// the model file).

#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "controls/button_3d.h"
#include "engine/forms/forms_environment.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "skin/form_decorator.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

class QButtonGroup;
class QLabel;
class QScrollArea;
class QTreeWidgetItem;

namespace qx::shell {

// ---- what the editor does to the registry (no window needed) ----------------

// The text of an object's node: its name; a variable adds two blanks and its
// value at the model date in its own width and decimals.
std::string ObjectNodeText(const engine::BasicObject& obj);
// The picture of a top-level node: the type's picture (a web document has
// its own), shifted to the "not included" variant (+15) unless the object is
// a view of the current screen, a marked variable or equation, the current
// project or model on their page, or has its view open.
int ObjectNodeImage(const engine::BasicObject& obj, std::int32_t pageType);
// Moves Obj in the registry to just before Target. The registry head stays
// first: nothing moves before it, and it does not move. False when nothing
// moved (same object, a missing one, the head, or an object not in the
// registry).
bool MoveObjectBefore(engine::BasicObject* obj, engine::BasicObject* target);
// Deletes the object from the application: traces "Free " + its name and
// frees it through the engine's one freeing routine, which closes its
// windows and clears every table, list, view and global that points at it.
// While a computation runs it answers the busy message and frees nothing.
bool DeleteObjectFromApplication(engine::BasicObject* obj);

// Windows that other parts of the shell own; the main window installs them
// with SetObjectEditorHost. The defaults do nothing.
class TObjectEditorHost {
 public:
  virtual ~TObjectEditorHost() = default;
  // The application manager, shown modally.
  virtual void ApplicationManager() {}
  // The "S" button: saves the model file.
  virtual void SaveModel() {}
  // The editor, activated, hides the tool box when it shows.
  virtual void HideToolBox() {}
};
void SetObjectEditorHost(TObjectEditorHost* host);  // not owned; nullptr: the defaults
TObjectEditorHost& CurrentObjectEditorHost();

// ---- "Create New Object" ------------------------------------------------------

class TEditor4Form : public qx::engine::TEngineForm {
 public:
  // Page: the type code of the editor's page.
  explicit TEditor4Form(std::int32_t pageType);

  qx::TEdit* Edit1;  // "Short Name"
  qx::TEdit* Edit2;  // "Long Name"
  qx::TEdit* Edit3;  // "Help File"
  qx::TMemo* Memo1;  // "Comment (256 char)"
  qx::TRadioGroup* RadioGroup1;
  qx::TBvButton* CreateMoreButton;  // "Create + One More"
  qx::TBvButton* CreateExitButton;  // "Create / Exit"
  qx::TBvButton* CancelButton;

  // The objects made so far.
  const std::vector<engine::BasicObject*>& Created() const { return created_; }

  // Makes one object from the fields; nullptr when the names are refused or
  // the factory could not make one.
  engine::BasicObject* CreateObject();

 private:
  std::int32_t pageType_;
  std::vector<engine::BasicObject*> created_;
};

// The message for names that are not letters, digits and blanks.
inline constexpr const char* kBadVariableNameMessage =
    "Variable names cannot contain characters except numbers, letters, and spaces.";

// ---- the editor ------------------------------------------------------------------

class TEditorForm : public qx::engine::TEngineForm, public engine::FreeListener {
 public:
  TEditorForm();
  ~TEditorForm() override;

  // The pages, in button order, and their type codes.
  static const std::vector<std::pair<std::string, std::int32_t>>& Pages();

  std::vector<qx::TButton*> PageButtons;
  qx::TButton* ApplicationButton;
  qx::TButton* ListsButton;
  qx::TButton* EditParametersButton;
  qx::TButton* NamesButton;
  qx::TButton* NewButton;
  qx::TButton* DelButton;
  // The caption decorator: a roll-up button and "S", which saves the model.
  qx::skin::ToxForm* oxForm1;
  qx::TTreeView* TreeView1;
  qx::TListView* ListView1;
  qx::TMemo* Memo1;
  QScrollArea* ScrollBox1;
  qx::TPaintBox* PaintBox1;  // where an equation's listing is drawn
  qx::TLabel* Label3;
  qx::TLabel* FileLabel;  // "File", over the file filter
  qx::TComboBox* ComboBox1;
  qx::TPopupMenu* PopupMenu1;
  qx::TMenuItem* FileName1;
  qx::TPopupMenu* PopupMenu2;
  qx::TPopupMenu* PopupMenu4;  // the form's: "Help"

  // The page's type is engine::EditorObjectType (shared with the names table).
  bool ChoicesMode = false;
  int FileFilter = 0;  // 0 all files, else a 1-based file number

  // Shows the page of the button (0-based in Pages()).
  void ShowPage(int index);
  // Fills the current page again.
  void FillPage();
  // The objects of the top-level nodes, in tree order.
  std::vector<engine::BasicObject*> TopObjects() const;
  // The object of the selected node, or nullptr.
  engine::BasicObject* SelectedObject() const;
  void SelectObject(engine::BasicObject* obj);
  // The object under the mouse (cross references or its comment).
  void PointAt(engine::BasicObject* obj);
  engine::BasicObject* PointedObject() const { return pointed_; }

  // Actions.
  void EditSelected();
  void NewClick();
  void DeleteClick();
  void FileNumberClick(int index);
  void FilterChange();
  void ShowChoices();
  void ShowXref();
  // A node dropped on another (or on none).
  void DropOnNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target);

  void DoActivate() override;
  void DoShow() override;
  void DoResize() override;
  void ObjectFreeing(engine::BasicObject& obj) override;

 private:
  void AddSubObjects(QTreeWidgetItem* node, engine::BasicObject& obj, int depth);
  void FillChoices();
  void FillFileItems();
  void Layout();
  int pageIndex_ = 0;
  engine::BasicObject* pointed_ = nullptr;
  QButtonGroup* group_ = nullptr;
};

// The application's object editor (created on first use).
TEditorForm* EditorForm();
bool EditorFormExists();
// Shows the object editor modally.
void ShowObjectEditor();

}  // namespace qx::shell
