#include "shell/startup/shell_host.h"

#include "documents/document_fetcher.h"

namespace qx::shell {

qx::engine::FetchedDocument TShellHost::FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                                      const std::string& archiveName, std::uint32_t archiveKey) {
  return qx::documents::FetchDocument(url, archiveDirectory, archiveName, archiveKey);
}

}  // namespace qx::shell
