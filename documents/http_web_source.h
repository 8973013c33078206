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

// The settings that bound a web request's waits, values of this key of the
// user's settings (platform/core/registry.h), in seconds (a fraction is
// allowed; 0: no bound; missing, negative or unreadable: the default):
// "IdleTimeout", the wait without a byte, and "HeaderTimeout", the whole
// wait for an answer's header block. Both in milliseconds here.
inline constexpr std::string_view kNetworkSettingsKey = "\\Software\\Quorlix\\Network";
int NetworkIdleTimeoutMs(const std::string& registryFile = {});
int NetworkHeaderDeadlineMs(const std::string& registryFile = {});
// Gives a client of the program both bounds from the settings.
void ApplyNetworkSettings(THttpClient& client, const std::string& registryFile = {});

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
