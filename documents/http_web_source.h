// The document fetcher's web source over the HTTP client: one synchronous
// GET per document (the client keeps the message loop running while it
// waits), with the fetcher's stored settings. The program installs one with
// SetWebSource (documents/document_fetcher.h).
#pragma once

#include <memory>
#include <string>

#include "documents/document_fetcher.h"
#include "net/http_client.h"
#include "platform/core/streams.h"

namespace qx::documents {

class THttpWebSource : public WebSource {
 public:
  // nullptr: the default dispatcher (the program's loop) as it stands at
  // the first request, when the HTTP client is made.
  explicit THttpWebSource(TDispatcher* dispatcher = nullptr) : dispatcher_(dispatcher) {}

  TWebReply Get(const std::string& address) override;

 private:
  void MakeClient();
  // A fresh receive stream for each response body.
  void HttpClient1DocBegin(THttpClient* sender);

  TDispatcher* dispatcher_;
  std::unique_ptr<THttpClient> HttpClient1;
  std::unique_ptr<TMemoryStream> received_;
};

}  // namespace qx::documents
