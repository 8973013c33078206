#pragma once
// The documents' fetcher and help book as the shell's document source: the
// program's entry installs it, so that the engine's documents and the
// closing screen's help pages come through the one fetcher.

#include <cstdint>
#include <memory>
#include <string>

#include "shell/startup/shell_host.h"

namespace qx::documents {

class TFetcherDocumentSource : public qx::shell::TDocumentSourceHost {
 public:
  // BrowserX().GoGet into a fresh stream.
  qx::engine::FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                            const std::string& archiveName, std::uint32_t archiveKey) override;
  // BrowserX()'s help requests.
  std::unique_ptr<TMemoryStream> HelpPage(const std::string& src) override;
  std::unique_ptr<TMemoryStream> HelpPicture(const std::string& src) override;
};

}  // namespace qx::documents
