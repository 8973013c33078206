#include "documents/http_web_source.h"

#include <exception>

#include "platform/core/input_limits.h"
#include "platform/core/number_text.h"
#include "platform/core/registry.h"
#include "platform/core/text.h"

namespace qx::documents {

namespace {

int SettingMs(const std::string& registryFile, const char* name, int defaultSeconds) {
  try {
    TRegistry reg(RegRoot::CurrentUser, registryFile);
    if (reg.OpenKeyReadOnly(kNetworkSettingsKey) && reg.ValueExists(name)) {
      double seconds = 0;
      if (TryStrToFloat(Trim(reg.ReadString(name)), seconds) && seconds >= 0 && seconds <= 86400 * 365)
        return static_cast<int>(seconds * 1000 + 0.5);
    }
  } catch (const std::exception&) {
    // unreadable: the default
  }
  return defaultSeconds * 1000;
}

}  // namespace

int NetworkIdleTimeoutMs(const std::string& registryFile) {
  return SettingMs(registryFile, "IdleTimeout", kDefaultNetworkIdleSeconds);
}

int NetworkHeaderDeadlineMs(const std::string& registryFile) {
  return SettingMs(registryFile, "HeaderTimeout", kDefaultHeaderDeadlineSeconds);
}

void ApplyNetworkSettings(THttpClient& client, const std::string& registryFile) {
  client.IdleTimeoutMs = NetworkIdleTimeoutMs(registryFile);
  client.HeaderDeadlineMs = NetworkHeaderDeadlineMs(registryFile);
}

void THttpWebSource::MakeClient() {
  HttpClient1 = std::make_unique<THttpClient>(dispatcher_);
  THttpClient& h = *HttpClient1;
  h.Name = "HttpClient1";
  h.LocalAddr = "0.0.0.0";
  h.ProxyPort = "80";
  h.Agent = std::string(kWebAgent);
  h.Accept = std::string(kWebAccept);
  h.NoCache = false;
  h.ContentTypePost = "application/x-www-form-urlencoded";
  h.SetMultiThreaded(false);
  h.SetRequestVer(std::string(kWebRequestVersion));
  h.FollowRelocation = true;
  h.Options = 0;
  ApplyNetworkSettings(h, RegistryFile);
  h.OnDocBegin = [this](THttpClient* sender) { HttpClient1DocBegin(sender); };
}

void THttpWebSource::HttpClient1DocBegin(THttpClient* sender) {
  received_ = std::make_unique<TMemoryStream>();
  sender->ReceiveStream = received_.get();
}

TWebReply THttpWebSource::Get(const std::string& address) {
  if (!HttpClient1) MakeClient();
  THttpClient& h = *HttpClient1;
  h.URL = address;
  h.Proxy.clear();
  h.ProxyPort = "80";
  h.ReceiveStream = nullptr;
  // What a page pulls in comes only as far as the page has room for.
  h.MaxBodySize = DocumentRoom();
  received_.reset();
  TWebReply reply;
  try {
    h.Get();
    // A final relocation answer (one not followed, or the last of too many)
    // brought no document: its status and reason say why.
    reply.Ok = h.StatusCode() < 300 || h.StatusCode() > 399;
    if (received_ && reply.Ok) reply.Body = received_->Bytes();
  } catch (const std::exception&) {
    reply.Ok = false;
  }
  // A document longer than a lowered room is refused, not cut: whoever
  // asked within that room learns it came not at all.
  if (h.BodyTooLarge() && h.MaxBodySize < kMaxDocumentBytes) NoteDocumentRoomRefusal();
  reply.HeaderLines = h.ResponseHeaderLines();
  // A document the server moved came from where the last relocation said.
  if (h.Location() != address && StartsText("http://", h.Location()))
    reply.FinalAddress = h.Location().substr(0, h.Location().find('#'));
  reply.StatusCode = h.StatusCode();
  reply.ReasonPhrase = h.ReasonPhrase();
  h.ReceiveStream = nullptr;
  received_.reset();
  return reply;
}

}  // namespace qx::documents
