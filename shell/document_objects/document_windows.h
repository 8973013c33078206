#pragma once
// The windows of documents, as the documents subsystem makes them: the view
// bar asks here for a document's open window of a mode.

#include <QWidget>
#include <functional>
#include <vector>

#include "engine/basic_object.h"

namespace qx::shell {

using TDocumentWindowLookup = std::function<QWidget*(engine::BasicObject& document, int mode)>;
// Installed by the documents subsystem; an empty lookup: no window.
void SetDocumentWindowLookup(TDocumentWindowLookup lookup);
// The document's open window of the mode, nullptr when it has none.
QWidget* DocumentWindowOf(engine::BasicObject& document, int mode);

// The window of a document mode that the documents subsystem supplies
// beside the web window (the chalkboard): Open creates it when missing and
// places it on the view's fractions; Window finds it (nullptr: none);
// Shown runs after the view bar first showed it; Forget drops it when the
// document goes.
struct TModeWindows {
  std::function<void(engine::BasicObject& document, double left, double top, double right, double bottom)> Open;
  std::function<QWidget*(engine::BasicObject& document)> Window;
  std::function<void(engine::BasicObject& document)> Shown;
  std::function<void(engine::BasicObject& document)> Forget;
};
void SetModeWindows(int mode, TModeWindows windows);
// False when no window is supplied for the mode.
bool OpenModeWindow(engine::BasicObject& document, int mode, double left, double top, double right, double bottom);
void ModeWindowShown(engine::BasicObject& document, int mode);
void ForgetModeWindows(engine::BasicObject& document);

// The document's open windows, of every mode.
std::vector<QWidget*> WindowsOfDocument(engine::BasicObject& document);
// Whether the window (a form, or the frame it shows in) is one of them.
bool IsWindowOfDocuments(const QWidget& window, const std::vector<engine::BasicObject*>& documents);

// The steps window of a title document (mode 3), opened from its view-bar
// button; installed by the documents subsystem. Returns the window shown.
using TStepsOpener = std::function<QWidget*(engine::BasicObject& document)>;
void SetStepsOpener(TStepsOpener opener);
QWidget* OpenStepsWindow(engine::BasicObject& document);

}  // namespace qx::shell
