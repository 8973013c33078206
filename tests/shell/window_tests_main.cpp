// Window tests need an application object; they run on the offscreen
// platform unless told otherwise. As in the program, the shell reads its
// documents and the help book through the documents' fetcher.
#include <gtest/gtest.h>

#include <cstdlib>

#include "documents/shell_document_source.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  qx::TApplication app(argc, argv);
  qx::documents::TFetcherDocumentSource documentSource;
  qx::shell::ScopedDocumentSourceHost installedDocumentSource(documentSource);
  return RUN_ALL_TESTS();
}
