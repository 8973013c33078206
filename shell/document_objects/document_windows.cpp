/*
 * Keeps the hooks through which the documents subsystem supplies its windows, and sends each
 * request to them. A window search asks the general lookup first and then the per-mode table;
 * opening, first showing and forgetting use the table alone. A hook that was not installed is an
 * empty function, so it is tested before the call, and the answer is then nullptr, false or no
 * action.
 */
#include "shell/document_objects/document_windows.h"

#include <map>

#include "shell/document_objects/document_object.h"

namespace qx::shell {

namespace {
// Built on first use, so a hook can be installed even while other files' static objects are still
// being constructed.
TDocumentWindowLookup& Lookup() {
  static TDocumentWindowLookup lookup;
  return lookup;
}
std::map<int, TModeWindows>& ModeWindows() {
  static std::map<int, TModeWindows> windows;
  return windows;
}
TStepsOpener& StepsOpener() {
  static TStepsOpener opener;
  return opener;
}
}  // namespace

void SetDocumentWindowLookup(TDocumentWindowLookup lookup) { Lookup() = std::move(lookup); }

QWidget* DocumentWindowOf(engine::BasicObject& document, int mode) {
  if (QWidget* w = Lookup() ? Lookup()(document, mode) : nullptr) return w;
  // find, not operator[], so that asking about a mode without windows adds no empty entry to the
  // table.
  auto it = ModeWindows().find(mode);
  return it != ModeWindows().end() && it->second.Window ? it->second.Window(document) : nullptr;
}

// Replaces all four functions of the mode together: one left empty here drops the one installed
// before.
void SetModeWindows(int mode, TModeWindows windows) { ModeWindows()[mode] = std::move(windows); }

bool OpenModeWindow(engine::BasicObject& document, int mode, double left, double top, double right, double bottom) {
  auto it = ModeWindows().find(mode);
  if (it == ModeWindows().end() || !it->second.Open) return false;
  it->second.Open(document, left, top, right, bottom);
  return true;
}

void ModeWindowShown(engine::BasicObject& document, int mode) {
  auto it = ModeWindows().find(mode);
  if (it != ModeWindows().end() && it->second.Shown) it->second.Shown(document);
}

void ForgetModeWindows(engine::BasicObject& document) {
  for (auto& [mode, windows] : ModeWindows())
    if (windows.Forget) windows.Forget(document);
}

std::vector<QWidget*> WindowsOfDocument(engine::BasicObject& document) {
  std::vector<QWidget*> windows;
  for (const int mode : {DocumentMode::Web, DocumentMode::Commands, DocumentMode::Report, DocumentMode::Chalkboard})
    if (QWidget* w = DocumentWindowOf(document, mode)) windows.push_back(w);
  return windows;
}

bool IsWindowOfDocuments(const QWidget& window, const std::vector<engine::BasicObject*>& documents) {
  // (A window inside the main window shows in a frame of its own.)
  for (engine::BasicObject* document : documents) {
    if (document == nullptr) continue;
    for (const QWidget* w : WindowsOfDocument(*document))
      if (w == &window || w->isAncestorOf(&window)) return true;
  }
  return false;
}

void SetStepsOpener(TStepsOpener opener) { StepsOpener() = std::move(opener); }

QWidget* OpenStepsWindow(engine::BasicObject& document) {
  return StepsOpener() ? StepsOpener()(document) : nullptr;
}

}  // namespace qx::shell
