#pragma once
// The windows of documents, as the documents subsystem makes them: the view
// bar asks here for a document's open window of a mode.

#include <QWidget>
#include <functional>

#include "engine/basic_object.h"

namespace qx::shell {

using TDocumentWindowLookup = std::function<QWidget*(engine::BasicObject& document, int mode)>;
// Installed by the documents subsystem; an empty lookup: no window.
void SetDocumentWindowLookup(TDocumentWindowLookup lookup);
// The document's open window of the mode, nullptr when it has none.
QWidget* DocumentWindowOf(engine::BasicObject& document, int mode);

}  // namespace qx::shell
