/*
 * Gives the tool box and its links one replaceable object through which to reach the windows. The
 * defaults collect the current project's view buttons and click them through the project's view
 * bar host.
 */
#include "shell/toolbox/shell_services.h"

#include "engine/log_switch.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "shell/toolbox/list_entries.h"

namespace qx::shell {

using engine::BasicObject;
using engine::ListObject;

std::vector<ListObject*> TShellServicesHost::ViewBarEntries() {
  std::vector<ListObject*> out;
  BasicObject* project = engine::CurrentProject.Base();
  if (project == nullptr) return out;
  // The view buttons, then those of the built-in documents, as the set-up adds them.
  for (ListObject* e : EntriesOf(project->ViewsNode))
    if (e->Button != engine::ViewButtonHandle::None) out.push_back(e);
  if (auto* p = dynamic_cast<engine::ProjectObjectX*>(project))
    for (const auto& e : p->BuiltInEntries())
      if (e != nullptr && e->Item != nullptr && e->Button != engine::ViewButtonHandle::None) out.push_back(e.get());
  return out;
}

void TShellServicesHost::ClickViewBarButton(ListObject& entry) {
  if (entry.Button == engine::ViewButtonHandle::None) return;
  engine::CurrentProjectViewBarHost().ClickButton(entry.Button);
}

ListObject* TShellServicesHost::PopUpBrowserEntry() { return engine::PopUpBrowserItem; }

namespace {
TShellServicesHost* g_services = nullptr;
}  // namespace

void SetShellServicesHost(TShellServicesHost* services) { g_services = services; }

// The default host is made on first use and lasts until the program ends, so callers get a usable
// reference before a host is set and after nullptr takes it away.
TShellServicesHost& CurrentShellServicesHost() {
  static TShellServicesHost defaults;
  return g_services != nullptr ? *g_services : defaults;
}

}  // namespace qx::shell
