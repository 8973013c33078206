#include "shell/document_objects/document_windows.h"

namespace qx::shell {

namespace {
TDocumentWindowLookup& Lookup() {
  static TDocumentWindowLookup lookup;
  return lookup;
}
}  // namespace

void SetDocumentWindowLookup(TDocumentWindowLookup lookup) { Lookup() = std::move(lookup); }

QWidget* DocumentWindowOf(engine::BasicObject& document, int mode) {
  return Lookup() ? Lookup()(document, mode) : nullptr;
}

}  // namespace qx::shell
