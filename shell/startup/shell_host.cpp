/*
 * Routes the shell's document requests through one program-wide pointer. The pointer is looked up
 * again on each fetch, so a source installed later also serves a TShellHost that already exists.
 */
#include "shell/startup/shell_host.h"

#include "engine/document_file_source.h"

namespace qx::shell {

namespace {

// Whoever installs a source must keep it alive until it is replaced.
TDocumentSourceHost* installedSource = nullptr;

}  // namespace

qx::engine::FetchedDocument TDocumentSourceHost::FetchDocument(const std::string& url,
                                                               const std::string& archiveDirectory,
                                                               const std::string& archiveName,
                                                               std::uint32_t archiveKey) {
  return qx::engine::GoGet(url, archiveDirectory, archiveName, archiveKey);
}

std::unique_ptr<TMemoryStream> TDocumentSourceHost::HelpPage(const std::string& /*src*/) { return nullptr; }

std::unique_ptr<TMemoryStream> TDocumentSourceHost::HelpPicture(const std::string& /*src*/) { return nullptr; }

void SetDocumentSourceHost(TDocumentSourceHost* source) { installedSource = source; }

TDocumentSourceHost& CurrentDocumentSourceHost() {
  // Built on the first call and never stored in installedSource, so a scoped install over the
  // defaults saves and restores nullptr.
  static TDocumentSourceHost defaults;
  return installedSource != nullptr ? *installedSource : defaults;
}

// Scopes must end in reverse order: if A, then B are installed and A ends first, B's end puts A's
// source back.
ScopedDocumentSourceHost::ScopedDocumentSourceHost(TDocumentSourceHost& source) : previous_(installedSource) {
  installedSource = &source;
}

// Also undoes a SetDocumentSourceHost call made during the scope.
ScopedDocumentSourceHost::~ScopedDocumentSourceHost() { installedSource = previous_; }

qx::engine::FetchedDocument TShellHost::FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                                      const std::string& archiveName, std::uint32_t archiveKey) {
  return CurrentDocumentSourceHost().FetchDocument(url, archiveDirectory, archiveName, archiveKey);
}

}  // namespace qx::shell
