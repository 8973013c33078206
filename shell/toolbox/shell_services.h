#pragma once
// What the main window, the view bar and the document windows do for the
// tool box and its link commands.

#include <string>
#include <vector>

#include "engine/lists_tree.h"

namespace qx::shell {

// Services of the main window, the view bar and the document windows that
// the tool box and its link commands use. The view-bar defaults go through
// the project's view bar (engine/project.h); the others do nothing.
class TShellServicesHost {
 public:
  virtual ~TShellServicesHost() = default;
  // The entries of the view bar's buttons, in control order.
  // (Default: the current project's entries that have a button.)
  virtual std::vector<engine::ListObject*> ViewBarEntries();
  // Clicks the view-bar button of an entry (opens or brings forward its view).
  virtual void ClickViewBarButton(engine::ListObject& entry);
  virtual void ShowStyleDialog() {}
  // The view bar's exit sequence.
  virtual void ExitSequence() {}
  // The communications centre, shown modally with a board and a group.
  virtual void ShowDiscussion(const std::string& board, const std::string& group,
                              const std::string& pageAddress, const std::string& pageTitle) {
    (void)board, (void)group, (void)pageAddress, (void)pageTitle;
  }
  // Opens a web or mail link with the desktop's handler.
  virtual void LaunchLink(const std::string& link) { (void)link; }
  // Hourglass, and the main window's restart of CurrentProject.
  virtual void RestartProject() {}
  // The project's pop-up browser entry (nullptr when there is none).
  // (Default: the one the current project's set-up made.)
  virtual engine::ListObject* PopUpBrowserEntry();
};
void SetShellServicesHost(TShellServicesHost* services);  // not owned; nullptr: the defaults
TShellServicesHost& CurrentShellServicesHost();

}  // namespace qx::shell
