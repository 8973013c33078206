// Following a relocation: the new target, the credentials that may go with it,
// and the request sent again on the same or a new connection.
#include "net/http_client.h"

#include "net/url.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// The url up to and including its last '/' or ':' before the first '?'; a
// whole URL without a path keeps its host and port and gains the root "/"
// (http://docs.example:8123 gives http://docs.example:8123/).
std::string RelocationBase(const std::string& url) {
  std::string head = url.substr(0, url.find('?'));
  const auto scheme = head.find("://");
  if (scheme != std::string::npos && head.find('/', scheme + 3) == std::string::npos) return head + "/";
  auto p = head.find_last_of("/:");
  return p == std::string::npos ? std::string() : url.substr(0, p + 1);
}

}  // namespace

std::string THttpClient::TargetOrigin() const {
  if (Proxy.empty()) return LowerCase(ConnProto) + "://" + LowerCase(ConnHost) + ":" + ConnPort;
  std::string path, proto, user, pass, host, port;
  SplitUrl(RequestPath, path, proto, user, pass, host, port);
  return LowerCase(proto.empty() ? std::string("http") : proto) + "://" + LowerCase(TargetHost) + ":" + TargetPort;
}

const std::string& THttpClient::ServerUser() const {
  static const std::string kNone;
  return TargetOrigin() == credentialOrigin_ ? requestUser_ : kNone;
}

const std::string& THttpClient::ServerPassword() const {
  static const std::string kNone;
  return TargetOrigin() == credentialOrigin_ ? requestPassword_ : kNone;
}

void THttpClient::TakeAddressCredentials(const std::string& user, const std::string& password) {
  requestUser_ = user;
  requestPassword_ = password;
  credentialOrigin_ = TargetOrigin();
}

void THttpClient::StartRelocation(const std::string& value) {
  Relocating_ = true;
  ++relocations_;
  // Credentials for one server never go to another: they stay with their
  // scheme, host and port. A location that names its own goes with those,
  // for this request, and the caller's stay as they were.
  std::string ownUser, ownPassword;
  if (StartsText("http://", value) || StartsText("https://", value)) {
    std::string path, proto, host, port;
    SplitUrl(value, path, proto, ownUser, ownPassword, host, port);
  }
  struct OriginCheck {
    THttpClient& c;
    std::string origin;
    const std::string &user, &password;
    ~OriginCheck() {
      if (c.TargetOrigin() != origin) {
        c.AuthNTLMState_ = 0;
        c.AuthBasicState_ = 0;
        c.ServerChallenge_ = TNTLM_Msg2_Info{};
      }
      if (!user.empty() || !password.empty()) c.TakeAddressCredentials(user, password);
    }
  } check{*this, TargetOrigin(), ownUser, ownPassword};
  // The location keeps an explicit port, so that it names the document.
  const std::string connPort = ConnPort != "80" && !ConnPort.empty() ? ":" + ConnPort : std::string();
  bool absolute = StartsText("http://", value) || StartsText("https://", value);
  if (Proxy.empty()) {
    if (!value.empty() && value[0] == '/') {
      RequestPath = value;
      Location_ = "http://" + ConnHost + connPort + RequestPath;
    } else if (!absolute) {
      RequestPath = RelocationBase(RequestPath) + value;
      Location_ = "http://" + ConnHost + connPort + RequestPath;
    } else {
      std::string path, proto, user, pass, host, port;
      SplitUrl(value, path, proto, user, pass, host, port);
      RequestPath = path;
      ConnHost = host;
      ConnPort = port.empty() ? "80" : port;
      ConnProto = proto;
      if (proto.empty()) ConnProto = proto = "http";
      if (host.empty()) ConnHost = host = TargetHost;
      TargetHost = host;
      std::string hostPort = host + (port.empty() ? std::string() : ":" + port);
      if (RequestPath.empty()) {
        RequestPath = "/";
        Location_ = proto + "://" + hostPort;
      } else {
        Location_ = proto + "://" + hostPort + RequestPath;
      }
    }
    return;
  }
  // Through a proxy the request path is a whole URL.
  if (!value.empty() && value[0] == '/') {
    std::string path, proto, user, pass, host, port;
    SplitUrl(RequestPath, path, proto, user, pass, host, port);
    Location_ = (proto.empty() ? std::string("http") : proto) + "://" + host + (port.empty() ? "" : ":" + port) + value;
    RequestPath = Location_;
  } else if (!absolute) {
    RequestPath = RelocationBase(RequestPath) + value;
    Location_ = RequestPath;
  } else {
    std::string path, proto, user, pass, host, port;
    SplitUrl(value, path, proto, user, pass, host, port);
    if (proto.empty()) proto = "http";
    if (host.empty()) host = TargetHost;
    if (path.empty()) path = "/";
    TargetHost = host;
    TargetPort = port.empty() ? "80" : port;
    Location_ = RequestPath = proto + "://" + host + (port.empty() ? "" : ":" + port) + path;
  }
}

void THttpClient::TruncateReceiveStream() {
  if (ReceiveStream && ReceivedCount_ > 0) {
    std::int64_t size = ReceiveStream->Size() - ReceivedCount_;
    if (size < 0) size = 0;
    ReceiveStream->SetSize(size);
    ReceiveStream->Seek(size, SeekOrigin::Beginning);
  }
}

void THttpClient::RewindSendStream() {
  if (SendStream && SentCount_ > 0) SendStream->Seek(-SentCount_, SeekOrigin::Current);
}

void THttpClient::RelocateNow() {
  // The body of the answer that relocates is no part of the document.
  TruncateReceiveStream();
  ReceivedCount_ = 0;
  const bool reusable = ConnectionReusable();
  RcvBufUsed_ = 0;
  HeaderLineCount_ = 0;
  BodyDataCount_ = 0;
  if (ConnHost != ConnectedHost || ConnPort != ConnectedPort || ConnProto != ConnectedProto || CloseFlag_ ||
      !reusable) {
    closeRoute_ = CloseRoute::Relocate;
    CtrlSocket_->PostClose();
    return;
  }
  std::intptr_t serial = serial_;
  if (OnLocationChange) OnLocationChange(this);
  if (serial != serial_) return;  // aborted by the handler
  std::string keep = Location_;
  ResetResponse();
  Location_ = keep;
  DocumentName_ = RequestPath;
  DeriveDocumentName();
  if (RequestType_ == httpPOST) RequestType_ = httpGET;
  RewindSendStream();
  dispatcher_->PostMessage(WindowHandle_, WM_HTTP_LOGIN, serial_, 0);
}

void THttpClient::RelocateAfterClose(std::uint16_t /*error*/) {
  std::string loc = Location_.substr(0, Location_.find('#'));
  std::string path, proto, user, pass, host, port;
  SplitUrl(loc, path, proto, user, pass, host, port);
  DocumentName_ = path;
  DeriveDocumentName();
  Connected_ = false;
  Relocating_ = false;
  if (RequestType_ == httpPOST) RequestType_ = httpGET;
  closeRoute_ = CloseRoute::Normal;
  std::intptr_t serial = serial_;
  if (OnLocationChange) OnLocationChange(this);
  if (serial != serial_) return;  // aborted by the handler
  ResponseHeaderLines_.clear();
  InHeader_ = false;
  interim_ = false;
  answerDone_ = false;
  HeaderLineCount_ = 0;
  BodyDataCount_ = 0;
  ContentLength_ = -1;
  ContentType_.clear();
  TransferEncoding_.clear();
  StatusCode_ = 0;
  RcvBufUsed_ = 0;
  if (!Proxy.empty()) ConnPort = ProxyConnPort_;
  TruncateReceiveStream();
  ReceivedCount_ = 0;
  RewindSendStream();
  SentCount_ = 0;
  dispatcher_->PostMessage(WindowHandle_, WM_HTTP_LOGIN, serial_, 0);
}

}  // namespace qx
