// The project manager: lists every project, makes the chosen one current,
// renames it through the names dialog, opens its editor and starts or
// restarts it.
#pragma once

#include "engine/basic_object.h"
#include "engine/forms/forms_environment.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

inline constexpr const char* kProjectWithoutViews = "The selected project does not have any views.";

class TProjManForm : public TEngineForm, public FreeListener {
 public:
  TProjManForm();
  ~TProjManForm() override;

  TListView* ListView1;
  TButton* RestartButton;
  TButton* EditButton;
  TButton* CancelButton;

  // The selected row's project becomes current.
  void SelectionChanged();
  // The names dialog for the selected project.
  void ColumnClick(int column);
  void EditClick();
  // Starts (or restarts) the current project through the main window's
  // restart; refused for a project without views.
  void RestartButtonClick(QObject* sender);

  void DoResize() override;
  void ObjectFreeing(BasicObject& obj) override;

 protected:
  // Each showing starts on "Start / Restart", the dialog's active control.
  void DoShow() override;
  // Each activation lists the projects and selects the current one.
  void DoActivate() override;

 private:
  bool filling_ = false;
};

TProjManForm* ProjManForm();
bool ProjManFormExists();
// Shows the project manager modally.
int ShowProjectManager();

}  // namespace qx::engine
