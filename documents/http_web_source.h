// The document fetcher's web source over the HTTP client: one synchronous
// GET per document (the client keeps the message loop running while it
// waits), with the fetcher's stored settings. The program installs one with
// SetWebSource (documents/document_fetcher.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "documents/document_fetcher.h"
#include "net/http_client.h"
#include "platform/core/streams.h"

namespace qx::documents {

// The setting that bounds a web request's wait: seconds without a byte
// before it gives up (0: no bound), value "IdleTimeout" of this key of the
// user's settings (platform/core/registry.h); missing or negative: the default.
inline constexpr std::string_view kNetworkSettingsKey = "\\Software\\Quorlix\\Network";
int NetworkIdleTimeout(const std::string& registryFile = {});

class THttpWebSource : public WebSource {
 public:
  // nullptr: the default dispatcher (the program's loop) as it stands at
  // the first request, when the HTTP client is made.
  explicit THttpWebSource(TDispatcher* dispatcher = nullptr) : dispatcher_(dispatcher) {}

  TWebReply Get(const std::string& address) override;
  // The settings file the wait's bound is read from (empty: the user's).
  std::string RegistryFile;

 private:
  void MakeClient();
  // A fresh receive stream for each response body.
  void HttpClient1DocBegin(THttpClient* sender);

  TDispatcher* dispatcher_;
  std::unique_ptr<THttpClient> HttpClient1;
  std::unique_ptr<TMemoryStream> received_;
};

}  // namespace qx::documents
