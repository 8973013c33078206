// Projects: the unit a model application presents. A project names the model
// that becomes current, the experiments it offers (some run when the project
// starts), a list of variables, and the views the user opens from the view
// bar, each with its window placement and flags. Setting a project up makes
// its model current, rebuilds the view bar and re-creates the built-in
// documents.
//
// The project's three lists are nodes of the Lists tree; each child carries a
// ListObject owned by its node. The entries of the built-in documents are
// owned by the project itself (they are not among its views and are never
// written with it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/basic_object.h"

namespace qx::engine {

class ModelObjectX;
class ExperimentObjectX;

// The view bar as the project set-up drives it; the window layer implements
// it and installs it with SetProjectViewBarHost. The defaults are what
// happens while there is no bar: no buttons are made or clicked.
class ProjectViewBarHost {
 public:
  virtual ~ProjectViewBarHost() = default;
  // Frees every view button of the bar, from the last to the first.
  virtual void RemoveIconButtons() {}
  // Puts the bar back to its empty size and place.
  virtual void ResetBar() {}
  // Grows the bar by a gap of 5 pixels.
  virtual void AddGap() {}
  // Adds a button of the kind with the hint; Entry (may be nullptr) is the
  // project entry the button stands for (its Button becomes the new handle).
  virtual ViewButtonHandle AddButton(int kind, const std::string& hint, ListObject* entry) {
    (void)kind, (void)hint, (void)entry;
    return ViewButtonHandle::None;
  }
  // Clicks the button (opens its view); nothing for a handle without a button.
  virtual void ClickButton(ViewButtonHandle button) { (void)button; }
};

// Installs the view bar (not owned; nullptr: the defaults, and the set-up
// builds no buttons).
void SetProjectViewBarHost(ProjectViewBarHost* bar);
ProjectViewBarHost& CurrentProjectViewBarHost();

// The button that opens the default view: the first view's button, else the
// tool box button.
inline ViewButtonHandle DefaultViewButton = ViewButtonHandle::None;
// The entry of the current project's "PopUp Browser" (the POPUP: link command
// opens it); nullptr when there is none.
inline ListObject* PopUpBrowserItem = nullptr;

// Tells whether a document shows its index icon; the document class
// implements it and installs it with SetDocumentIndexIconHost. The default:
// no document does.
class DocumentIndexIconHost {
 public:
  virtual ~DocumentIndexIconHost() = default;
  virtual bool ShowsIndexIcon(const BasicObject& document) {
    (void)document;
    return false;
  }
};

// Installs the host (not owned; nullptr: the default).
void SetDocumentIndexIconHost(DocumentIndexIconHost* host);
DocumentIndexIconHost& CurrentDocumentIndexIconHost();

// Names of the built-in documents.
inline constexpr const char* kReportDocumentName = "DezoruReveza";
inline constexpr const char* kChalkboardDocumentName = "VerazUroru";
inline constexpr const char* kWebBrowserName = "Web Browser";
inline constexpr const char* kPopUpBrowserName = "PopUp Browser";
inline constexpr const char* kSpreadsheetName = "Spreadsheet";

inline constexpr const char* kInvalidProjectMessage = "Invalid parameters for project";

class ProjectObjectX : public BasicObject {
 public:
  ProjectObjectX();
  ~ProjectObjectX() override;

  ModelObjectX* DefaultModel = nullptr;

  // The PROJECT record after the common head.
  void TextIn() override;
  void TextOut() override;
  // Makes the project active (see project.cpp).
  void Setup() override;
  void ListXref(ListSink& sink) override;
  void ListChoices(ListSink& sink) override;
  // The project's views, one by one (kind 3); Continue false starts again.
  BasicObject* NextLevel(bool continueWalk, std::int32_t& levelKind) override;
  void DropReferencesTo(BasicObject& gone) override;

  // A new entry for Obj at the end of the views, placed at 0.55, 0.05, 0.95,
  // 0.45 (left, top, right, bottom); returns its node.
  ListNode* AddView(BasicObject* obj);
  // New entries at the end of the experiments and of the variables.
  ListNode* AddExperiment(BasicObject* experiment, bool preload = false);
  ListNode* AddVariable(BasicObject* variable);

  // The entries of the three lists, in order (nullptr out of range).
  int ViewCount() const;
  ListObject* ViewEntry(int index) const;
  int ExperimentEntryCount() const;
  ListObject* ExperimentEntry(int index) const;
  int VariableEntryCount() const;
  ListObject* VariableEntry(int index) const;

  // The built-in documents: each makes a new document (spreadsheet) through
  // the object factory with an entry of the project, and its view-bar button.
  // Nullptr when the factory has no class of the type.
  BasicObject* DezoruReveza();
  BasicObject* VerazUroru();
  BasicObject* WebBrowser();
  BasicObject* WebBrowser2();
  BasicObject* Spreadsheet();
  // The entries of the built-in documents made so far.
  const std::vector<std::unique_ptr<ListObject>>& BuiltInEntries() const { return builtIns_; }

 private:
  BasicObject* MakeBuiltIn(std::int32_t typeCode, const char* name, std::int32_t mode, bool inModelDirectory,
                           double left, double right, double top, double bottom, int buttonKind);
  std::vector<std::unique_ptr<ListObject>> builtIns_;
};

// View-bar button kind of a project's view: time view 8, XY view 9,
// spreadsheet 2, screen 1; a document by its mode: web 14 with an "HTTP:"
// address, 15 with its index icon, else 3; chalkboard 7; others 10. 0 for
// objects that are no views.
int ProjectViewButtonKind(const BasicObject& view);

// The current project's entries marked PreLoad: its views, and its
// experiments, in list order.
std::vector<ListObject*> PreloadedViewEntries(const ProjectObjectX& project);
std::vector<ExperimentObjectX*> PreloadedExperiments(const ProjectObjectX& project);

// Registers the project class with the object factory (a new project gets
// the current model) and lets the factory's view-adding routines list new
// views on the current project and put their buttons on the view bar.
void RegisterProjectClass();

}  // namespace qx::engine
