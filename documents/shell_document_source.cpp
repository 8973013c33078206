/*
 * Forwards the shell's document and help requests to the documents' own fetch function and to
 * BrowserX(), adding no checks or state of its own.
 */
#include "documents/shell_document_source.h"

#include "documents/document_fetcher.h"

namespace qx::documents {

qx::engine::FetchedDocument TFetcherDocumentSource::FetchDocument(const std::string& url,
                                                                  const std::string& archiveDirectory,
                                                                  const std::string& archiveName,
                                                                  std::uint32_t archiveKey) {
  // The qualified name is needed: a plain FetchDocument here would find this member first and call
  // itself without end.
  return qx::documents::FetchDocument(url, archiveDirectory, archiveName, archiveKey);
}

std::unique_ptr<TMemoryStream> TFetcherDocumentSource::HelpPage(const std::string& src) {
  return BrowserX().HelpStreamRequest(src);
}

std::unique_ptr<TMemoryStream> TFetcherDocumentSource::HelpPicture(const std::string& src) {
  return BrowserX().HelpImageRequest(src);
}

}  // namespace qx::documents
