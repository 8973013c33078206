#include "net/http_client.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/base64.h"
#include "net/url.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx {

namespace {

constexpr int kRcvRoom = 8190;  // reads fill at most this much of the buffer

// Days since 1970-01-01 to year, month, day (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t yy = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

}  // namespace

std::string HttpDateText(double date) {
  static const char* kDays = "MonTueWedThuFriSatSun";
  static const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  auto whole = static_cast<std::int64_t>(std::trunc(date));
  int dayIndex = static_cast<int>(((whole - 2) % 7 + 7) % 7);
  int y, m, d;
  CivilFromDays(whole - 25569, y, m, d);
  double frac = std::fabs(date - static_cast<double>(whole));
  auto secs = static_cast<std::int64_t>(std::floor(frac * 86400.0 + 0.5));
  if (secs >= 86400) secs = 86399;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3s, %2.2d %.3s %4.4d %2.2d:%2.2d:%2.2d GMT", kDays + 3 * dayIndex, d,
                kMonths + 3 * (m - 1), y, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                static_cast<int>(secs % 60));
  return buf;
}

THttpClient::THttpClient(TDispatcher* dispatcher)
    : dispatcher_(dispatcher ? dispatcher : &DefaultDispatcher()), alive_(std::make_shared<int>(0)) {
  WindowHandle_ = dispatcher_->AddSink(this);
  CtrlSocket_ = std::make_unique<TAsyncSocket>(dispatcher_);
  TAsyncSocket& s = *CtrlSocket_;
  s.OnSessionClosed = [this](TCustomAsyncSocket*, std::uint16_t e) {
    if (closeRoute_ == CloseRoute::Relocate)
      RelocateAfterClose(e);
    else
      HandleSocketClosed(e);
  };
  s.OnDataAvailable = [this](TCustomAsyncSocket*, std::uint16_t e) { HandleDataAvailable(e); };
  s.OnSessionConnected = [this](TCustomAsyncSocket*, std::uint16_t e) { HandleSocketConnected(e); };
  s.OnDataSent = [this](TCustomAsyncSocket*, std::uint16_t e) { SendNextBodyBlock(e); };
  s.OnDnsLookupDone = [this](TCustomAsyncSocket*, std::uint16_t e) { HandleDnsDone(e); };
  s.OnSendData = [this](TCustomAsyncSocket*, int) { lastActivity_ = MonotonicMs(); };
  s.OnSocksConnected = [this](TCustomAsyncSocket* sock, std::uint16_t e) {
    if (OnSocksConnected) OnSocksConnected(sock, e);
  };
  s.OnSocksError = [this](TCustomAsyncSocket* sock, int e, const std::string& msg) {
    if (OnSocksError) OnSocksError(sock, e, msg);
  };
  s.OnError = [this](TCustomAsyncSocket*) {
    socketErrorSeen_ = true;
    if (OnSocketError) OnSocketError(this);
  };
}

THttpClient::~THttpClient() {
  CtrlSocket_.reset();
  dispatcher_->RemoveSink(WindowHandle_);
}

void THttpClient::SetRequestVer(const std::string& v) {
  if (v == RequestVer_) return;
  if (v != "1.0" && v != "1.1") throw EHttpException("Insupported HTTP version", 5);
  RequestVer_ = v;
}

void THttpClient::SetMultiThreaded(bool v) {
  MultiThreaded_ = v;
  CtrlSocket_->MultiThreaded = v;
}

// ---- messages and state ----

void THttpClient::WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t /*lParam*/) {
  switch (msg) {
    case WM_HTTP_REQUEST_DONE:
      requestDonePending_ = false;
      if (OnRequestDone) OnRequestDone(this, RequestType_, RequestDoneError_);
      break;
    case WM_HTTP_SET_READY:
      if (wParam == serial_) SetState(hsIdle);
      break;
    case WM_HTTP_LOGIN:
      if (wParam == serial_) {
        authRestartPending_ = false;
        StartConnection();
      }
      break;
    default: break;
  }
}

void THttpClient::SetState(THttpState newState) {
  if (newState == State_) return;
  State_ = newState;
  if (OnStateChange) OnStateChange(this);
  if (State_ != hsIdle) return;
  // A new authentication step keeps the request going: no OnRequestDone yet.
  // A step in an unexpected state never escapes into the message loop: the
  // request ends with the answer it has.
  bool stepped = false;
  try {
    stepped = CheckNtlmAuth() || CheckBasicAuth();
  } catch (const EHttpException&) {
    stepped = false;
  }
  if (!stepped) PostRequestDone();
}

void THttpClient::PostRequestDone() {
  requestDonePending_ = true;
  dispatcher_->PostMessage(WindowHandle_, WM_HTTP_REQUEST_DONE, 0, 0);
}

void THttpClient::PostIdle() { dispatcher_->PostMessage(WindowHandle_, WM_HTTP_SET_READY, serial_, 0); }

// ---- starting a request ----

void THttpClient::ResetResponse() {
  ResponseHeaderLines_.clear();
  RequestDoneError_ = 0;
  DocumentName_.clear();
  StatusCode_ = 0;
  ReceivedCount_ = 0;
  SentCount_ = 0;
  HeaderLineCount_ = 0;
  BodyDataCount_ = 0;
  ContentType_.clear();
  TransferEncoding_.clear();
  SendingBody_ = false;
  AuthHeaderList_.clear();
  ContentLength_ = -1;
  headerLines_ = 0;
  headerBytes_ = 0;
  Location_ = URL;
  CloseFlag_ = RequestVer_ == "1.0";
}

void THttpClient::DeriveDocumentName() {
  std::string name = DocumentName_;
  auto q = name.find('?');
  if (q != std::string::npos) name.resize(q);
  if (!name.empty() && name.back() != '/') {
    auto slash = name.rfind('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.size() > 255) last.resize(255);
    q = last.find('?');
    if (q != std::string::npos) last.resize(q);
    DocumentName_ = last;
  } else {
    DocumentName_ = "document.htm";
  }
}

std::string THttpClient::RequestedPort() const { return Proxy.empty() ? ConnPort : TargetPort; }

void THttpClient::StartRequest(THttpRequest code) {
  if (code != httpCLOSE && State_ != hsIdle) throw EHttpException("HTTP component " + Name + " is busy", 1);
  if ((code == httpPOST || code == httpPUT) && !SendStream)
    throw EHttpException("HTTP component has nothing to post or put", 2);
  ++serial_;
  if (code == httpCLOSE) {
    StatusCode_ = 200;
    ReasonPhrase_ = "OK";
    SetState(hsClosing);
    if (CtrlSocket_->State() == wsClosed)
      PostIdle();
    else
      CtrlSocket_->PostClose();
    return;
  }
  RequestType_ = code;
  ResetResponse();
  relocations_ = 0;
  authSteps_ = 0;
  serverCredentialsDropped_ = false;
  lastActivity_ = MonotonicMs();
  authRestartPending_ = false;
  Relocating_ = false;
  closeRoute_ = CloseRoute::Normal;

  std::string path, proto, user, pass, host, port;
  SplitUrl(URL, path, proto, user, pass, host, port);
  if (!user.empty()) Username = user;
  if (!pass.empty()) Password = pass;
  TargetHost = host;
  DocumentName_ = path;
  ConnProto = proto;
  if (Proxy.empty()) {
    RequestPath = path;
    ConnHost = host;
    ConnPort = port.empty() ? "80" : port;
  } else {
    TargetPort = !port.empty() ? port : proto == "https" ? "443" : "80";
    RequestPath =
        (proto.empty() ? std::string("http") : proto) + "://" + host + (port.empty() ? "" : ":" + port) + path;
    std::string ppath, pproto, puser, ppass, phost, pport;
    SplitUrl(Proxy, ppath, pproto, puser, ppass, phost, pport);
    ConnHost = phost;
    ConnPort = pport.empty() ? ProxyPort : pport;
    ProxyConnPort_ = ConnPort;
  }
  if (ConnProto.empty()) ConnProto = "http";
  if (RequestPath.empty()) RequestPath = "/";
  DeriveDocumentName();

  if (CtrlSocket_->State() == wsConnected) {
    if (ConnHost == ConnectedHost && ConnPort == ConnectedPort && ConnProto == ConnectedProto) {
      HandleSocketConnected(0);  // the kept-alive connection carries this request
      return;
    }
    CtrlSocket_->Abort();
  }
  SetState(hsStarting);
  StartConnection();
}

void THttpClient::StartConnection() {
  closeRoute_ = CloseRoute::Normal;
  if (CtrlSocket_->State() == wsConnected) {
    HandleSocketConnected(0);
    return;
  }
  ResolvedAddr.clear();
  SetState(hsResolving);
  std::string failure;
  socketErrorSeen_ = false;
  try {
    CtrlSocket_->SetLocalAddr(LocalAddr);
    CtrlSocket_->DnsLookup(ConnHost);
    if (socketErrorSeen_) failure = CtrlSocket_->LastErrorText;
  } catch (const std::exception& e) {
    failure = e.what();
    if (failure.empty()) failure = "DNS lookup failed";
  }
  if (!failure.empty()) {
    StatusCode_ = 404;
    ReasonPhrase_ = failure;
    Connected_ = false;
    SetState(hsIdle);
  }
}

void THttpClient::SetupSocket() {
  TAsyncSocket& s = *CtrlSocket_;
  s.SetAddr(ResolvedAddr);
  s.SetLocalAddr(LocalAddr);
  s.SetPort(ConnPort);
  s.SetProto("tcp");
  // The SOCKS settings reach the socket only when a SOCKS server is named,
  // and an empty level is left out (the socket keeps its own, 5): the socket
  // would refuse it with an error at every new connection.
  if (!SocksServer.empty()) {
    s.SetSocksServer(SocksServer);
    if (!SocksLevel.empty()) s.SetSocksLevel(SocksLevel);
    s.SetSocksPort(SocksPort);
    s.SocksUsercode = SocksUsercode;
    s.SocksPassword = SocksPassword;
    s.SocksAuthentication = SocksAuthentication;
  }
}

void THttpClient::HandleDnsDone(std::uint16_t error) {
  if (error != 0) {
    if (State_ == hsAborting) return;
    RequestDoneError_ = error;
    StatusCode_ = 404;
    ReasonPhrase_ = "can't resolve hostname to IP address";
    HandleSocketClosed(error);
    return;
  }
  if (State_ != hsResolving) return;  // a late answer for an abandoned request
  ResolvedAddr = CtrlSocket_->DnsResult();
  // Bytes an earlier connection left unread belong to no answer of this one.
  RcvBufUsed_ = 0;
  SetState(hsConnecting);
  // Exchanges completed on the old connection do not carry over: credentials
  // go again only when challenged again.
  if (AuthNTLMState_ == 4) AuthNTLMState_ = 0;
  if (ProxyAuthNTLMState_ == 4) ProxyAuthNTLMState_ = AuthNTLMState_ = 0;
  if (AuthBasicState_ == 2) AuthBasicState_ = 0;
  if (ProxyAuthBasicState_ == 2) ProxyAuthBasicState_ = AuthBasicState_ = 0;
  SetupSocket();
  ConnectedHost = ConnHost;
  ConnectedPort = ConnPort;
  ConnectedProto = ConnProto;
  if (ConnProto != "http") {
    RequestDoneError_ = static_cast<std::uint16_t>(CtrlSocket_->LastError());
    StatusCode_ = 501;
    ReasonPhrase_ = "Protocol \"" + ConnProto + "\" not implemented";
    CtrlSocket_->Close();
    HandleSocketClosed(RequestDoneError_);
    return;
  }
  socketErrorSeen_ = false;
  bool failed = false;
  try {
    CtrlSocket_->Connect();
  } catch (const std::exception&) {
    failed = true;
  }
  TSocketState st = CtrlSocket_->State();
  if (failed || (st != wsConnecting && st != wsConnected)) {
    int err = CtrlSocket_->LastError();
    RequestDoneError_ = static_cast<std::uint16_t>(err);
    StatusCode_ = 404;
    ReasonPhrase_ = "can't connect: " + WinsockErrorText(err) + " (Error #" + IntToStr(err) + ")";
    CtrlSocket_->Close();
    HandleSocketClosed(static_cast<std::uint16_t>(err));
  }
}

void THttpClient::HandleSocketConnected(std::uint16_t error) {
  if (error != 0) {
    RequestDoneError_ = error;
    StatusCode_ = 404;
    ReasonPhrase_ = WinsockErrorText(error) + " (Error #" + IntToStr(error) + ")";
    if (OnSessionConnected) OnSessionConnected(this);
    return;
  }
  try {
    Turn t = ThisTurn();
    Relocating_ = false;
    Connected_ = true;
    SetState(hsConnected);
    if (OnSessionConnected) OnSessionConnected(this);
    if (t.Over()) return;
    NextHandler_ = Handler::Header;
    SetState(hsAwaitingHeader);
    static const char* kMethods[] = {"", "GET", "POST", "PUT", "HEAD"};
    SendRequest(kMethods[RequestType_ >= 1 && RequestType_ <= 4 ? RequestType_ : 1], RequestVer_);
    if (t.Over()) return;
    if ((RequestType_ == httpPOST || RequestType_ == httpPUT) && !NtlmNegotiating()) {
      if (OnSendBegin) OnSendBegin(this);
      SendingBody_ = true;
      SendNextBodyBlock(0);
    }
  } catch (...) {
    DropConnection();
  }
}

void THttpClient::DropConnection() {
  CtrlSocket_->Close();
  Connected_ = false;
}

void THttpClient::SendCommand(const std::string& line) {
  std::string s = line;
  if (OnCommand) OnCommand(this, s);
  if (!s.empty()) CommandStream_.WriteString(s);
  CommandStream_.WriteString("\r\n");
}

void THttpClient::SendRequest(const std::string& method, const std::string& version) {
  CommandStream_.Clear();
  if (OnRequestHeaderBegin) OnRequestHeaderBegin(this);
  std::vector<std::string> lines;
  bool body = RequestType_ == httpPOST || RequestType_ == httpPUT;
  lines.push_back(method + " " + RequestPath + " HTTP/" + version);
  if (!Sender.empty()) lines.push_back("From: " + Sender);
  if (!Accept.empty()) lines.push_back("Accept: " + Accept);
  if (!Reference.empty()) lines.push_back("Referer: " + Reference);
  if (!Connection.empty()) lines.push_back("Connection: " + Connection);
  if (!ProxyConnection.empty()) lines.push_back("Proxy-Connection: " + ProxyConnection);
  if (!AcceptLanguage.empty()) lines.push_back("Accept-Language: " + AcceptLanguage);
  if (body && !ContentTypePost.empty()) lines.push_back("Content-Type: " + ContentTypePost);
  if (!Agent.empty()) lines.push_back("User-Agent: " + Agent);
  std::string port = RequestedPort();
  lines.push_back("Host: " + TargetHost + (port != "80" && !port.empty() ? ":" + port : std::string()));
  if (NoCache) lines.push_back("Pragma: no-cache");
  if (body) {
    std::int64_t left = SendStream && !NtlmNegotiating() ? SendStream->Size() - SendStream->Position() : 0;
    lines.push_back("Content-Length: " + IntToStr(left));
  }
  if (ModifiedSince != 0) lines.push_back("If-Modified-Since: " + HttpDateText(ModifiedSince));
  std::string authorization = AuthorizationLine();
  if (!authorization.empty()) lines.push_back(authorization);
  if (!Cookie.empty()) lines.push_back("Cookie: " + Cookie);
  if (!ContentRangeBegin.empty() || !ContentRangeEnd.empty()) {
    lines.push_back("Range: bytes=" + ContentRangeBegin + "-" + ContentRangeEnd);
    ContentRangeBegin.clear();
    ContentRangeEnd.clear();
  }
  AcceptRanges_.clear();
  if (OnBeforeHeaderSend) OnBeforeHeaderSend(this, method, lines);
  for (const auto& l : lines) SendCommand(l);
  if (OnRequestHeaderEnd) OnRequestHeaderEnd(this);
  SendCommand("");
  const std::string& bytes = CommandStream_.Bytes();
  CtrlSocket_->AppendToSendBuffer(bytes.data(), static_cast<int>(bytes.size()));
  CommandStream_.Clear();
  CtrlSocket_->Send(nullptr, 0);
}

void THttpClient::SendNextBodyBlock(std::uint16_t /*error*/) {
  if (!SendingBody_ || !SendStream) return;
  auto n = static_cast<int>(SendStream->Read(SendBlock_.data(), static_cast<std::int64_t>(SendBlock_.size())));
  if (n > 0) {
    SentCount_ += n;
    if (OnSendData) OnSendData(this, SendBlock_.data(), n);
    CtrlSocket_->Send(SendBlock_.data(), n);
  } else {
    SendingBody_ = false;
    if (OnSendEnd) OnSendEnd(this);
  }
}

// ---- the response ----

void THttpClient::HandleDataAvailable(std::uint16_t error) {
  Turn t = ThisTurn();
  lastActivity_ = MonotonicMs();
  int n = 0;
  if (RcvBufUsed_ < kRcvRoom) {
    n = CtrlSocket_->Receive(RcvBuf_.data() + RcvBufUsed_, kRcvRoom - RcvBufUsed_);
  } else {
    // A header line longer than the buffer: the rest of it is dropped, and the
    // line feed with whatever follows it replaces the buffer's last bytes.
    char scratch[25];
    int got = CtrlSocket_->Receive(scratch, sizeof scratch);
    if (got < 1) return;
    if (!CountHeader(got, 0)) return;
    auto* lf = static_cast<char*>(std::memchr(scratch, '\n', static_cast<std::size_t>(got)));
    if (!lf) return;
    int tail = got - static_cast<int>(lf - scratch);
    std::memcpy(RcvBuf_.data() + RcvBufUsed_ - tail, lf, static_cast<std::size_t>(tail));
  }
  if (RequestType_ != 0 && n > 0) {
    RcvBufUsed_ += n;
    RcvBuf_[static_cast<std::size_t>(RcvBufUsed_)] = '\0';
  }
  if (State_ != hsReceivingBody) {
    while (State_ != hsReceivingBody && RcvBufUsed_ > 0) {
      auto* lf = static_cast<char*>(std::memchr(RcvBuf_.data(), '\n', static_cast<std::size_t>(RcvBufUsed_)));
      if (!lf) break;
      int lineLen = static_cast<int>(lf - RcvBuf_.data());
      int textLen = lineLen > 0 && RcvBuf_[static_cast<std::size_t>(lineLen - 1)] == '\r' ? lineLen - 1 : lineLen;
      HeaderLine_.assign(RcvBuf_.data(), static_cast<std::size_t>(textLen));
      RcvBufUsed_ -= lineLen + 1;
      std::memmove(RcvBuf_.data(), lf + 1, static_cast<std::size_t>(RcvBufUsed_));
      RcvBuf_[static_cast<std::size_t>(RcvBufUsed_)] = '\0';
      if (State_ == hsAwaitingHeader || State_ == hsReceivingBody) {
        if (NextHandler_ != Handler::None)
          CallNextHandler();
        else
          PostIdle();
      } else {
        if (OnDataPush) OnDataPush(this, error);
      }
      if (t.Over()) return;
    }
    return;
  }
  if (n > 0) {
    if (RequestType_ == httpHEAD) {
      RcvBufUsed_ = 0;
      CtrlSocket_->Abort();
      return;
    }
    DeliverHeldBody();
    if (t.Over()) return;
    if (NextHandler_ != Handler::None) {
      BodyData_ = nullptr;
      BodyDataLen_ = 0;
      CallNextHandler();
    } else if (Relocating_) {
      RelocateNow();
    } else {
      PostIdle();
    }
  }
}

void THttpClient::CallNextHandler() {
  if (NextHandler_ == Handler::Header)
    ParseHeaderLine();
  else if (NextHandler_ == Handler::Body)
    ReceiveBody();
}

// Delivers the held bytes as body data, as far as the announced length goes.
void THttpClient::DeliverHeldBody() {
  int len = RcvBufUsed_;
  if (ContentLength_ >= 0) len = std::min(len, std::max(0, ContentLength_ - ReceivedCount_));
  BodyData_ = RcvBuf_.data();
  BodyDataLen_ = len;
  Turn t = ThisTurn();
  ReceiveBody();
  if (t.Over()) return;
  len = std::min(len, RcvBufUsed_);
  RcvBufUsed_ -= len;
  std::memmove(RcvBuf_.data(), RcvBuf_.data() + len, static_cast<std::size_t>(RcvBufUsed_));
  RcvBuf_[static_cast<std::size_t>(RcvBufUsed_)] = '\0';
  BodyData_ = nullptr;
  BodyDataLen_ = 0;
}

void THttpClient::ProtocolFailure(const std::string& reason) {
  // A reply the client cannot read ends the connection and the request.
  RequestDoneError_ = WSAECONNABORTED;
  ReasonPhrase_ = reason;
  RcvBufUsed_ = 0;
  NextHandler_ = Handler::None;
  CtrlSocket_->Abort();
}

void THttpClient::ParseHeaderLine() {
  Turn t = ThisTurn();
  if (HeaderLineCount_ == 0) {
    InHeader_ = true;
    if (OnHeaderBegin) OnHeaderBegin(this);
    if (t.Over()) return;
  }
  if (HeaderLineCount_ == -1) HeaderLineCount_ = 0;
  ++HeaderLineCount_;
  const std::string line = HeaderLine_;
  if (!CountHeader(static_cast<std::int64_t>(line.size()) + 2, line.empty() ? 0 : 1)) return;

  if (HeaderLineCount_ == 1 && StartsText("<HTML>", line)) {
    if (ContentType_.empty()) ContentType_ = "text/html";
    SetState(hsReceivingBody);
    NextHandler_ = Handler::Body;
    InHeader_ = false;
    if (OnHeaderEnd) OnHeaderEnd(this);
    if (t.Over()) return;
    std::string first = line;  // the buffer may move under the event handlers
    BodyData_ = first.data();
    BodyDataLen_ = static_cast<int>(first.size());
    ReceiveBody();
    if (t.Over()) return;
    DeliverHeldBody();
    if (t.Over()) return;
    if (NextHandler_ == Handler::None) {
      if (Relocating_)
        RelocateNow();
      else
        PostIdle();
    }
    return;
  }

  if (!line.empty()) {
    ResponseHeaderLines_.push_back(line);
    if (HeaderLineCount_ == 1) {
      std::string head = line.substr(0, 8);
      if (head != "HTTP/1.0" && head != "HTTP/1.1") {
        if (OnDataPush2) OnDataPush2(this);
        if (t.Over()) return;
      } else {
        ProtocolVersion_ = line.substr(5, 3);
        std::string code = line.size() > 9 ? line.substr(9, 3) : std::string();
        bool ok =
            code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!ok) {
          ProtocolFailure("Malformed status line");
          return;
        }
        StatusCode_ = std::stoi(code);
        ReasonPhrase_ = line.size() > 13 ? line.substr(13) : std::string();
      }
    } else {
      auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = LowerCase(line.substr(0, colon));
        std::size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        std::string value = line.substr(v);
        if (name == "location") {
          if (RequestType_ == httpPUT)
            Location_ = value;
          else if (FollowRelocation && relocations_ < kMaxRelocations)
            StartRelocation(value);
        } else if (name == "content-length") {
          std::int64_t len = 0;
          if (TryStrToInt64(Trim(value), len) && len >= 0 && len <= 0x7FFFFFFF)
            ContentLength_ = static_cast<int>(len);
          else
            ContentLength_ = -1;
        } else if (name == "transfer-encoding") {
          TransferEncoding_ = value;
        } else if (name == "content-range") {
          auto dash = value.find('-');
          auto slash = value.find('/');
          ContentRangeBegin = dash != std::string::npos && dash > 6 ? value.substr(6, dash - 6) : std::string();
          ContentRangeEnd = dash != std::string::npos && slash != std::string::npos && slash > dash
                                ? value.substr(dash + 1, slash - dash - 1)
                                : std::string();
        } else if (name == "accept-ranges") {
          AcceptRanges_ = value;
        } else if (name == "content-type") {
          ContentType_ = LowerCase(value);
        } else if (name == "www-authenticate" || name == "proxy-authenticate") {
          AuthHeaderList_.push_back(value);
        } else if (name == "set-cookie") {
          bool accept = true;
          if (OnCookie) OnCookie(this, value, accept);
          if (t.Over()) return;
        } else if (name == "connection" || name == "proxy-connection") {
          std::string v2 = LowerCase(Trim(value));
          if (v2 == "close")
            CloseFlag_ = true;
          else if (v2 == "keep-alive")
            CloseFlag_ = false;
        }
      }
    }
    if (OnHeaderData) OnHeaderData(this);
    return;
  }

  // The empty line ends the header.
  if (ProtocolVersion_ == "1.1" && StatusCode_ == 100) {
    ResponseHeaderLines_.clear();
    HeaderLineCount_ = -1;
    return;
  }
  InHeader_ = false;
  if (OnHeaderEnd) OnHeaderEnd(this);
  if (t.Over()) return;
  if (State_ != hsAwaitingHeader) {
    RcvBufUsed_ = 0;
    return;
  }
  if (ContentLength_ > MaxBodySize) {
    RefuseAnswer(502, "Document larger than " + IntToStr(MaxBodySize >> 20) + " MiB");
    return;
  }
  bool noBody = ContentLength_ == 0 || RequestType_ == httpHEAD ||
                (ContentLength_ == -1 && (StatusCode_ < 200 || StatusCode_ == 204 || StatusCode_ == 301 ||
                                          StatusCode_ == 302 || StatusCode_ == 304));
  if (noBody) {
    if (!CloseFlag_) {
      // A relocation answer without a body is followed on a kept connection too.
      if (Relocating_)
        RelocateNow();
      else
        PostIdle();
    } else if (Relocating_) {
      RelocateNow();
    } else {
      if (RequestType_ == httpHEAD) {
        RcvBufUsed_ = 0;
        SetState(hsReceivingBody);
        NextHandler_ = Handler::None;
      }
      CtrlSocket_->PostClose();
    }
    return;
  }
  std::string lowerName = LowerCase(DocumentName_);
  auto dot = lowerName.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : lowerName.substr(dot);
  if ((ext == ".exe" || ext.empty()) && ContentType_ == "text/html") {
    if (dot == std::string::npos)
      DocumentName_ += ".htm";
    else
      DocumentName_ = DocumentName_.substr(0, dot + 1) + "htm";
  }
  SetState(hsReceivingBody);
  NextHandler_ = Handler::Body;
  DeliverHeldBody();
  if (t.Over()) return;
  if (NextHandler_ == Handler::None) {
    if (Relocating_)
      RelocateNow();
    else
      PostIdle();
  }
}

bool THttpClient::Chunked() const { return SameText(Trim(TransferEncoding_), "chunked"); }

bool THttpClient::CountHeader(std::int64_t bytes, int lines) {
  headerBytes_ += bytes;
  headerLines_ += lines;
  if (headerLines_ <= MaxHeaderLines && headerBytes_ <= MaxHeaderBytes) return true;
  RefuseAnswer(502, "Response header longer than " + IntToStr(MaxHeaderLines) + " lines or " +
                        IntToStr(MaxHeaderBytes >> 10) + " KiB");
  return false;
}

void THttpClient::RefuseAnswer(int status, const std::string& reason) {
  StatusCode_ = status;
  Relocating_ = false;
  closeRoute_ = CloseRoute::Normal;
  ProtocolFailure(reason);
}

bool THttpClient::DeliverBody(const char* data, int len) {
  if (len <= 0) return true;
  if (ReceivedCount_ + std::int64_t{len} > MaxBodySize) {
    RefuseAnswer(502, "Document larger than " + IntToStr(MaxBodySize >> 20) + " MiB");
    return false;
  }
  ReceivedCount_ += len;
  if (ReceiveStream) ReceiveStream->WriteBuffer(data, len);
  if (OnDocData) OnDocData(this, data, len);
  return true;
}

void THttpClient::CompleteBody() {
  BodyDataCount_ = 0;
  NextHandler_ = Handler::None;
  SetState(hsBodyDone);
  if (OnDocEnd) OnDocEnd(this);
}

void THttpClient::ReceiveBody() {
  Turn t = ThisTurn();
  if (BodyDataCount_ == 0) {
    ChunkSize_ = ChunkRead_ = 0;
    ChunkPhase_ = 0;
    ++BodyDataCount_;
    if (OnDocBegin) OnDocBegin(this);
    if (t.Over()) return;
  } else {
    ++BodyDataCount_;
  }
  const char* p = BodyData_;
  int len = BodyDataLen_;
  if (!Chunked()) {
    if (!DeliverBody(p, len) || t.Over()) return;
    if (ReceivedCount_ == ContentLength_) {
      CompleteBody();
      // When relocating, the caller goes on with the relocation.
      if (!Relocating_) {
        if (CloseFlag_)
          CtrlSocket_->PostClose();
        else
          PostIdle();
      }
    }
    return;
  }
  int i = 0;
  bool bad = false;
  while (i < len && ChunkPhase_ != 4) {
    switch (ChunkPhase_) {
      case 0:
        if (IsHexDigit(p[i])) {
          ChunkSize_ = ChunkSize_ * 16 + HexCharValue(p[i]);
          if (ChunkSize_ > 0x7FFFFFFF) {
            bad = true;
            i = len;
            break;
          }
          ++i;
        } else {
          ChunkPhase_ = 1;
        }
        break;
      case 1:
        if (p[i++] == '\n') ChunkPhase_ = 2;
        break;
      case 2: {
        int n = static_cast<int>(std::min<std::int64_t>(ChunkSize_ - ChunkRead_, len - i));
        if (!DeliverBody(p + i, n) || t.Over()) return;
        ChunkRead_ += n;
        i += n;
        if (ChunkRead_ >= ChunkSize_) ChunkPhase_ = 3;
        break;
      }
      case 3:
        if (p[i++] == '\n') {
          ChunkPhase_ = ChunkSize_ != 0 ? 0 : 4;
          ChunkSize_ = ChunkRead_ = 0;
        }
        break;
    }
  }
  if (bad) {
    ProtocolFailure("Invalid chunk size");
    return;
  }
  if (ChunkPhase_ == 4) {
    CompleteBody();
    if (CloseFlag_ && !Relocating_) CtrlSocket_->PostClose();
  }
}

void THttpClient::HandleSocketClosed(std::uint16_t error) {
  if (error != 0) RequestDoneError_ = error;
  Connected_ = false;
  std::weak_ptr<int> alive = alive_;
  bool relocate = Relocating_;
  if (InHeader_) {
    InHeader_ = false;
    if (OnHeaderEnd) OnHeaderEnd(this);
    if (alive.expired()) return;
    if (relocate) {
      RelocateAfterClose(error);
      return;
    }
  } else {
    if (BodyDataCount_ > 0) {
      BodyDataCount_ = 0;
      if (OnDocEnd) OnDocEnd(this);
      if (alive.expired()) return;
    }
    if (Relocating_) {
      RelocateAfterClose(error);
      return;
    }
  }
  if (OnSessionClosed) OnSessionClosed(this);
  if (alive.expired()) return;
  if (State_ != hsIdle) PostIdle();
}

// ---- relocation ----

namespace {

// The url up to and including its last '/' or ':' before the first '?'.
std::string RelocationBase(const std::string& url) {
  std::string head = url.substr(0, url.find('?'));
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
  return serverCredentialsDropped_ ? kNone : Username;
}

const std::string& THttpClient::ServerPassword() const {
  static const std::string kNone;
  return serverCredentialsDropped_ ? kNone : Password;
}

void THttpClient::StartRelocation(const std::string& value) {
  Relocating_ = true;
  ++relocations_;
  // Credentials for one server never go to another: a relocation to another
  // scheme, host or port goes without them unless it names its own.
  bool ownCredentials = false;
  if (StartsText("http://", value) || StartsText("https://", value)) {
    std::string path, proto, user, pass, host, port;
    SplitUrl(value, path, proto, user, pass, host, port);
    ownCredentials = !user.empty() && !pass.empty();
  }
  struct OriginCheck {
    THttpClient& c;
    std::string origin;
    bool own;
    ~OriginCheck() {
      if (c.TargetOrigin() == origin) return;
      c.serverCredentialsDropped_ = !own;
      c.AuthNTLMState_ = 0;
      c.AuthBasicState_ = 0;
      c.ServerChallenge_ = TNTLM_Msg2_Info{};
    }
  } check{*this, TargetOrigin(), ownCredentials};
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
      if (!user.empty() && !pass.empty()) {
        Username = user;
        Password = pass;
      }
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
    if (!user.empty() && !pass.empty()) {
      Username = user;
      Password = pass;
    }
  } else if (!absolute) {
    RequestPath = RelocationBase(RequestPath) + value;
    Location_ = RequestPath;
  } else {
    std::string path, proto, user, pass, host, port;
    SplitUrl(value, path, proto, user, pass, host, port);
    if (!user.empty() && !pass.empty()) {
      Username = user;
      Password = pass;
    }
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
  RcvBufUsed_ = 0;
  HeaderLineCount_ = 0;
  BodyDataCount_ = 0;
  if (ConnHost != ConnectedHost || ConnPort != ConnectedPort || ConnProto != ConnectedProto || CloseFlag_) {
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

// ---- synchronous calls and abort ----

void THttpClient::SyncRequest(THttpRequest code) {
  StartRequest(code);
  std::weak_ptr<int> alive = alive_;
  // OnRequestDone normally fires before the call returns.
  while (State_ != hsIdle || requestDonePending_ || authRestartPending_) {
    int wait = 1000;
    if (Timeout > 0 && State_ != hsIdle) {
      const std::int64_t left = lastActivity_ + std::int64_t{Timeout} * 1000 - MonotonicMs();
      if (left <= 0) {
        AbortWith(408, "No answer from the server for " + IntToStr(Timeout) + " seconds", WSAETIMEDOUT);
        continue;
      }
      wait = static_cast<int>(std::min<std::int64_t>(left, wait));
    }
    if (MultiThreaded_) {
      dispatcher_->ProcessMessages(0);
      if (alive.expired()) return;
      sched_yield();
    } else {
      dispatcher_->ProcessMessages(wait);
      if (alive.expired()) return;
      if (dispatcher_->Terminating()) {
        if (State_ != hsIdle) Abort();
        break;
      }
    }
  }
  if (StatusCode_ > 399 && StatusCode_ != 401 && StatusCode_ != 407) throw EHttpException(ReasonPhrase_, StatusCode_);
}

void THttpClient::Abort() { AbortWith(404, "Connection aborted on request", 3); }

void THttpClient::AbortWith(int status, const std::string& reason, std::uint16_t error) {
  ++serial_;  // a pending restart or idle step of this request is dropped
  authRestartPending_ = false;
  if (State_ != hsIdle) {
    bool resolving = State_ == hsResolving;
    // A relocation under way is dropped with the request.
    Relocating_ = false;
    closeRoute_ = CloseRoute::Normal;
    SetState(hsAborting);
    if (resolving) {
      try {
        CtrlSocket_->CancelDnsRequest();
      } catch (...) {
      }
    }
    StatusCode_ = status;
    ReasonPhrase_ = reason;
    RequestDoneError_ = error;
    if (resolving)
      HandleSocketClosed(0);
    else
      CtrlSocket_->Close();
    SetState(hsIdle);
    return;
  }
  State_ = hsAborting;
  if (CtrlSocket_->State() != wsClosed) CtrlSocket_->Abort();
  StatusCode_ = 200;
  ReasonPhrase_ = "OK";
  RequestDoneError_ = 0;
  State_ = hsIdle;
  if (OnStateChange) OnStateChange(this);
  if (OnRequestDone) OnRequestDone(this, RequestType_, 0);
}

// ---- authentication ----

namespace {

constexpr unsigned OptionBit(THttpClientOption o) { return 1u << o; }

// The last authenticate value that offers the scheme, or nullptr.
const std::string* LastOffer(const std::vector<std::string>& list, std::string_view scheme) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (StartsText(scheme, *it)) return &*it;
  return nullptr;
}

std::string HostNameOrEmpty() {
  try {
    return LocalHostName();
  } catch (...) {
    return {};
  }
}

}  // namespace

std::string THttpClient::EncodeLine(int mode, const std::string& text) {
  if (mode != 0) return EncodeBase64Text(text);
  // A uuencoded line: its length, then four characters per three bytes.
  auto uu = [](unsigned v) { return static_cast<char>(((v - 1) & 63) + 33); };
  std::string out(1, uu(static_cast<unsigned>(text.size())));
  for (std::size_t i = 0; i < text.size(); i += 3) {
    unsigned b[3] = {0, 0, 0};
    for (std::size_t k = 0; k < 3 && i + k < text.size(); ++k) b[k] = static_cast<unsigned char>(text[i + k]);
    out += uu(b[0] >> 2);
    out += uu(((b[0] & 3) << 4) | (b[1] >> 4));
    out += uu(((b[1] & 15) << 2) | (b[2] >> 6));
    out += uu(b[2] & 63);
  }
  return out;
}

bool THttpClient::NtlmNegotiating() const {
  return NtlmToServer_ ? AuthNTLMState_ == 1 : ProxyAuthNTLMState_ == 1;
}

std::string THttpClient::AuthorizationLine() {
  if (NtlmToServer_ && AuthNTLMState_ == 1) return "Authorization: NTLM " + NtlmNegotiateMessage("", "");
  if (NtlmToServer_ && AuthNTLMState_ == 3)
    return "Authorization: NTLM " +
           NtlmAuthenticateMessage("", HostNameOrEmpty(), ServerUser(), ServerPassword(), ServerChallenge_);
  if (!NtlmToServer_ && ProxyAuthNTLMState_ == 1) return "Proxy-Authorization: NTLM " + NtlmNegotiateMessage("", "");
  if (!NtlmToServer_ && ProxyAuthNTLMState_ == 3)
    return "Proxy-Authorization: NTLM " +
           NtlmAuthenticateMessage("", HostNameOrEmpty(), ProxyUsername, ProxyPassword, ProxyChallenge_);
  if (BasicToServer_ && AuthBasicState_ == 1)
    return "Authorization: Basic " + EncodeLine(1, ServerUser() + ":" + ServerPassword());
  if (!BasicToServer_ && ProxyAuthBasicState_ == 1)
    return "Proxy-Authorization: Basic " + EncodeLine(1, ProxyUsername + ":" + ProxyPassword);
  return {};
}

void THttpClient::RepeatRequest() {
  // The answer that challenged is no part of the document; the body goes
  // again from where its upload began.
  TruncateReceiveStream();
  RewindSendStream();
  RcvBufUsed_ = 0;
  std::string doc = DocumentName_;
  ResetResponse();
  DocumentName_ = doc;
  ++authSteps_;
  authRestartPending_ = true;
  dispatcher_->PostMessage(WindowHandle_, WM_HTTP_LOGIN, serial_, 0);
}

bool THttpClient::CheckNtlmAuth() {
  if (Options & OptionBit(httpoNoNTLMAuth)) return false;
  if (AuthNTLMState_ == 3 && StatusCode_ != 401)
    AuthNTLMState_ = 4;
  else if (AuthNTLMState_ == 4 && StatusCode_ == 401)
    AuthNTLMState_ = 0;
  if (ProxyAuthNTLMState_ == 3 && StatusCode_ != 407)
    ProxyAuthNTLMState_ = 4;
  else if (ProxyAuthNTLMState_ == 4 && StatusCode_ == 407)
    ProxyAuthNTLMState_ = AuthNTLMState_ = 0;
  if (authSteps_ >= kMaxAuthSteps) return false;
  if (StatusCode_ == 401 && !AuthHeaderList_.empty() && !ServerUser().empty() && !ServerPassword().empty() &&
      LastOffer(AuthHeaderList_, "NTLM")) {
    DoNtlmAuth();
    return true;
  }
  if (StatusCode_ == 407 && !AuthHeaderList_.empty() && !ProxyUsername.empty() && !ProxyPassword.empty() &&
      LastOffer(AuthHeaderList_, "NTLM")) {
    DoProxyNtlmAuth();
    return true;
  }
  return false;
}

bool THttpClient::CheckBasicAuth() {
  if (Options & OptionBit(httpoNoBasicAuth)) return false;
  if (AuthBasicState_ == 1 && StatusCode_ != 401)
    AuthBasicState_ = 2;
  else if (AuthBasicState_ == 2 && StatusCode_ == 401)
    AuthBasicState_ = 0;
  if (ProxyAuthBasicState_ == 1 && StatusCode_ != 407)
    ProxyAuthBasicState_ = 2;
  else if (ProxyAuthBasicState_ == 2 && StatusCode_ == 407)
    ProxyAuthBasicState_ = AuthBasicState_ = 0;
  if (authSteps_ >= kMaxAuthSteps) return false;
  if (StatusCode_ == 401 && !AuthHeaderList_.empty() && !ServerUser().empty() && !ServerPassword().empty() &&
      LastOffer(AuthHeaderList_, "Basic")) {
    DoBasicAuth();
    return true;
  }
  if (StatusCode_ == 407 && !AuthHeaderList_.empty() && !ProxyUsername.empty() && !ProxyPassword.empty() &&
      LastOffer(AuthHeaderList_, "Basic")) {
    DoProxyBasicAuth();
    return true;
  }
  return false;
}

namespace {

// The challenge text behind "NTLM " (at most 1000 characters).
std::string ChallengeText(const std::string& offer) {
  return offer.size() > 5 ? Trim(offer.substr(5, 1000)) : std::string();
}

}  // namespace

void THttpClient::DoNtlmAuth() {
  switch (AuthNTLMState_) {
    case 0:
      NtlmToServer_ = true;
      AuthNTLMState_ = 1;
      // The exchange needs the connection kept; it stays so.
      if (RequestVer_ == "1.0") Connection = "Keep-alive";
      RepeatRequest();
      break;
    case 1:
      if (const std::string* offer = LastOffer(AuthHeaderList_, "NTLM")) {
        ServerChallenge_ = NtlmReadChallenge(ChallengeText(*offer));
        AuthNTLMState_ = 3;
        RepeatRequest();
      }
      break;
    case 3:  // the credentials were refused
      AuthHeaderList_.clear();
      AuthNTLMState_ = 0;
      PostRequestDone();
      break;
    default: throw EHttpException("Unexpected AuthNTLMState", 6);
  }
}

void THttpClient::DoProxyNtlmAuth() {
  switch (ProxyAuthNTLMState_) {
    case 0:
      NtlmToServer_ = false;
      ProxyAuthNTLMState_ = 1;
      if (RequestVer_ == "1.0") ProxyConnection = "Keep-alive";
      RepeatRequest();
      break;
    case 1:
      if (const std::string* offer = LastOffer(AuthHeaderList_, "NTLM")) {
        ProxyChallenge_ = NtlmReadChallenge(ChallengeText(*offer));
        ProxyAuthNTLMState_ = 3;
        RepeatRequest();
      }
      break;
    case 3:
      AuthHeaderList_.clear();
      ProxyAuthNTLMState_ = 0;
      PostRequestDone();
      break;
    default: throw EHttpException("Unexpected ProxyAuthNTLMState", 6);
  }
}

void THttpClient::DoBasicAuth() {
  switch (AuthBasicState_) {
    case 0:
      BasicToServer_ = true;
      AuthBasicState_ = 1;
      RepeatRequest();
      break;
    case 1:
      AuthHeaderList_.clear();
      AuthBasicState_ = 0;
      PostRequestDone();
      break;
    default: throw EHttpException("Unexpected AuthBasicState", 6);
  }
}

void THttpClient::DoProxyBasicAuth() {
  switch (ProxyAuthBasicState_) {
    case 0:
      BasicToServer_ = false;
      ProxyAuthBasicState_ = 1;
      RepeatRequest();
      break;
    case 1:
      AuthHeaderList_.clear();
      ProxyAuthBasicState_ = 0;
      PostRequestDone();
      break;
    default: throw EHttpException("Unexpected ProxyAuthBasicState", 6);
  }
}

}  // namespace qx
