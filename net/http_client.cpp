/*
 * Drives one HTTP request at a time as a state machine fed by socket events and posted messages.
 * StartRequest splits the address, then uses the open connection or goes through StartConnection,
 * HandleDnsDone and HandleSocketConnected, which sends the header and starts the body. Entering
 * hsIdle in SetState runs the authentication checks, which repeat the request or let the done
 * message go out. The idle, login and watch messages carry serial_, raised by each start and
 * abort, so those of an earlier request are ignored. SyncRequest pumps the dispatcher until all
 * this is over.
 */
#include "net/http_client.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/url.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// Days since 1970-01-01 to year, month, day (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last and does not
  // disturb the month arithmetic.
  z += 719468;
  // An era is 400 years, or 146097 days; taking off 146096 first makes the division round down for
  // negative days.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365: one in four years, less the century years, and
  // the last day of the era.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t yy = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and (153 * mp + 2) / 5 is the number of days before month mp.
  // Day 0 of 1970 gives doy 306, mp 10, hence 1 January, and the year moves up by one because
  // January and February belong to the March year before.
  std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

}  // namespace

// The date is a count of days with the time as its fraction, 25569 being 1970-01-01: 25569.5 gives
// "Thu, 01 Jan 1970 12:00:00 GMT". The names come from fixed English tables, so the locale has no
// say.
std::string HttpDateText(double date) {
  static const char* kDays = "MonTueWedThuFriSatSun";
  static const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  auto whole = static_cast<std::int64_t>(std::trunc(date));
  // The second modulo keeps the index within 0 to 6 for early dates too: day 0 gives -2, then 5,
  // Saturday.
  int dayIndex = static_cast<int>(((whole - 2) % 7 + 7) % 7);
  int y, m, d;
  CivilFromDays(whole - 25569, y, m, d);
  // The time counts forward even for a negative date: -1.25 is 06:00 on day -1.
  double frac = std::fabs(date - static_cast<double>(whole));
  auto secs = static_cast<std::int64_t>(std::floor(frac * 86400.0 + 0.5));
  // Rounding can reach a full day, which would print as hour 24; it is held at 23:59:59.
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
    // Set only while StartConnection throws away a connection it cannot use.
    if (quietClose_) return;
    if (closeRoute_ == CloseRoute::Relocate)
      RelocateAfterClose(e);
    else
      HandleSocketClosed(e);
  };
  s.OnDataAvailable = [this](TCustomAsyncSocket*, std::uint16_t e) { HandleDataAvailable(e); };
  s.OnSessionConnected = [this](TCustomAsyncSocket*, std::uint16_t e) { HandleSocketConnected(e); };
  s.OnDataSent = [this](TCustomAsyncSocket*, std::uint16_t e) { SendNextBodyBlock(e); };
  s.OnDnsLookupDone = [this](TCustomAsyncSocket*, std::uint16_t e) { HandleDnsDone(e); };
  // Sending counts as activity, so a long upload does not run into the idle limit.
  s.OnSendData = [this](TCustomAsyncSocket*, int) { lastActivity_ = MonotonicMs(); };
  s.OnSocksConnected = [this](TCustomAsyncSocket* sock, std::uint16_t e) {
    if (OnSocksConnected) OnSocksConnected(sock, e);
  };
  s.OnSocksError = [this](TCustomAsyncSocket* sock, int e, const std::string& msg) {
    // The connection then fails with this code: the proxy's reason tells why.
    socksError_ = e;
    socksReason_ = msg;
    if (OnSocksError) OnSocksError(sock, e, msg);
  };
  s.OnError = [this](TCustomAsyncSocket*) {
    // StartConnection reads this after DnsLookup, to catch a failure that was reported here
    // instead of thrown.
    socketErrorSeen_ = true;
    if (OnSocketError) OnSocketError(this);
  };
}

// The socket goes first, while the members its handlers use still exist; messages still queued for
// the window are dropped once the sink is gone.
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

void THttpClient::WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case WM_HTTP_REQUEST_DONE:
      // Cleared before the handler runs: a handler that starts another request may set it again.
      requestDonePending_ = false;
      if (OnRequestDone) OnRequestDone(this, RequestType_, RequestDoneError_);
      break;
    case WM_HTTP_SET_READY:
      if (wParam == serial_) SetState(hsIdle);
      break;
    case WM_HTTP_LOGIN:
      // The next authentication step, posted by RepeatRequest; an abort or a new request in
      // between has raised serial_ and drops it.
      if (wParam == serial_) {
        authRestartPending_ = false;
        StartConnection();
      }
      break;
    case WM_HTTP_WATCH:
      if (wParam == serial_ && lParam == watchGeneration_) CheckWatch();
      break;
    default: break;
  }
}

// Setting the present state again does nothing, so a second hsIdle posts no second end. The test
// for idle reads State_ rather than newState because OnStateChange may have moved it.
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

// Posted rather than called, so that OnRequestDone runs from the message loop and not deep inside
// a socket event. The flag keeps SyncRequest waiting until then.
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
  // Minus one stays distinct from a stated length of 0.
  ContentLength_ = -1;
  headerLines_ = 0;
  headerBytes_ = 0;
  bodyTooLarge_ = false;
  interim_ = false;
  answerDone_ = false;
  Location_ = URL;
  // By default HTTP/1.0 closes the connection after the answer, while 1.1 keeps it open.
  CloseFlag_ = RequestVer_ == "1.0";
}

// Takes the last path segment without the query, cut to 255 characters: "/a/b.html?x=1" gives
// "b.html". A path that is empty or ends in a slash gives "document.htm". The query goes first, so
// a slash inside it does not count.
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

// Through a proxy ConnPort is the proxy's own port, so the address's port is kept in TargetPort.
std::string THttpClient::RequestedPort() const { return Proxy.empty() ? ConnPort : TargetPort; }

// Once noted, stray bytes bar the connection until HandleDnsDone clears the mark for a new one.
bool THttpClient::ConnectionReusable() {
  // Bytes held or waiting behind the last answer would be read as the start
  // of the next one.
  if (!strayBytes_ && RcvBufUsed_ == 0 && CtrlSocket_->State() == wsConnected && CtrlSocket_->RcvdCount() > 0)
    strayBytes_ = true;
  return !strayBytes_ && RcvBufUsed_ == 0;
}

// A SOCKS server takes precedence over an HTTP proxy; an empty result means a direct connection,
// and the error texts then name no proxy.
std::string THttpClient::ProxyName() const {
  if (!SocksServer.empty()) return "SOCKS proxy " + SocksServer + (SocksPort.empty() ? "" : ":" + SocksPort);
  if (!Proxy.empty()) return "proxy " + ConnHost + ":" + ConnPort;
  return {};
}

std::string THttpClient::SocksFailureReason(int code) const {
  return ProxyName() + ": " + socksReason_ + " (Error #" + IntToStr(code) + ")";
}

// Both refusals come before anything is changed, so a throw leaves the present request as it was.
// Closing is accepted in any state.
void THttpClient::StartRequest(THttpRequest code) {
  if (code != httpCLOSE && State_ != hsIdle) throw EHttpException("HTTP component " + Name + " is busy", 1);
  if ((code == httpPOST || code == httpPUT) && !SendStream)
    throw EHttpException("HTTP component has nothing to post or put", 2);
  // Raised before the close branch, so the idle message posted there carries the new number and
  // those of the previous request are out of date.
  ++serial_;
  if (code == httpCLOSE) {
    StatusCode_ = 200;
    ReasonPhrase_ = "OK";
    SetState(hsClosing);
    // With the socket already closed there is nothing to wait for, so the step to idle is posted
    // directly.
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
  lastActivity_ = MonotonicMs();
  headerSince_ = 0;
  authRestartPending_ = false;
  Relocating_ = false;
  closeRoute_ = CloseRoute::Normal;
  // An exchange a request left half done (it was aborted) is no part of this one.
  if (AuthNTLMState_ != 4) AuthNTLMState_ = 0;
  if (ProxyAuthNTLMState_ != 4) ProxyAuthNTLMState_ = 0;
  if (AuthBasicState_ != 2) AuthBasicState_ = 0;
  if (ProxyAuthBasicState_ != 2) ProxyAuthBasicState_ = 0;

  std::string path, proto, user, pass, host, port;
  SplitUrl(URL, path, proto, user, pass, host, port);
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
    // A port written in the Proxy address wins over ProxyPort.
    ConnPort = pport.empty() ? ProxyPort : pport;
    ProxyConnPort_ = ConnPort;
  }
  if (ConnProto.empty()) ConnProto = "http";
  if (RequestPath.empty()) RequestPath = "/";
  DeriveDocumentName();
  // The caller's credentials, or those the address carries, go to the
  // address's own server, for this request only.
  requestUser_ = Username;
  requestPassword_ = Password;
  credentialOrigin_ = TargetOrigin();
  if (!user.empty() || !pass.empty()) TakeAddressCredentials(user, pass);
  // The first look comes at once only to work out the real due time; CheckWatch then arms itself
  // again.
  ArmWatch(0);

  if (CtrlSocket_->State() == wsConnected) {
    // An open connection serves only the same host, port and protocol, and only when nothing is
    // left over from the last answer.
    if (ConnHost == ConnectedHost && ConnPort == ConnectedPort && ConnProto == ConnectedProto && ConnectionReusable()) {
      HandleSocketConnected(0);  // the kept-alive connection carries this request
      return;
    }
    CtrlSocket_->Abort();
  }
  SetState(hsStarting);
  StartConnection();
}

// Also the entry for a repeated request: when the server kept the connection, the next step goes
// out on it. NTLM depends on this, since it authenticates the connection and not the single
// request.
void THttpClient::StartConnection() {
  closeRoute_ = CloseRoute::Normal;
  if (CtrlSocket_->State() == wsConnected) {
    if (ConnectionReusable()) {
      HandleSocketConnected(0);
      return;
    }
    // A new connection carries the request; the old one's end is no event
    // of this request.
    quietClose_ = true;
    CtrlSocket_->Abort();
    quietClose_ = false;
    Connected_ = false;
  }
  ResolvedAddr.clear();
  SetState(hsResolving);
  std::string failure;
  // The lookup can fail by throwing or through OnError; both end up in the failure text below.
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
    // A local failure takes the form of a 404 with its cause as the reason, so callers handle it
    // like a refused request and SyncRequest throws it.
    StatusCode_ = 404;
    ReasonPhrase_ = failure;
    Connected_ = false;
    SetState(hsIdle);
  }
}

// Has to run before Connect: the socket gets the resolved address, while the port comes from the
// request.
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
    // AbortWith is ending the request and sets its own status.
    if (State_ == hsAborting) return;
    RequestDoneError_ = error;
    StatusCode_ = 404;
    ReasonPhrase_ = "can't resolve hostname to IP address";
    // No connection was opened, so the closing step is run by hand.
    HandleSocketClosed(error);
    return;
  }
  if (State_ != hsResolving) return;  // a late answer for an abandoned request
  ResolvedAddr = CtrlSocket_->DnsResult();
  // Bytes an earlier connection left unread belong to no answer of this one.
  RcvBufUsed_ = 0;
  strayBytes_ = false;
  SetState(hsConnecting);
  // Exchanges completed on the old connection do not carry over: credentials
  // go again only when challenged again.
  if (AuthNTLMState_ == 4) AuthNTLMState_ = 0;
  if (ProxyAuthNTLMState_ == 4) ProxyAuthNTLMState_ = AuthNTLMState_ = 0;
  if (AuthBasicState_ == 2) AuthBasicState_ = 0;
  if (ProxyAuthBasicState_ == 2) ProxyAuthBasicState_ = AuthBasicState_ = 0;
  SetupSocket();
  // Remembered for the reuse test in StartRequest, which compares the next request with these.
  ConnectedHost = ConnHost;
  ConnectedPort = ConnPort;
  ConnectedProto = ConnProto;
  // Only plain http is spoken here; another scheme ends with 501 before any connection is tried.
  if (ConnProto != "http") {
    RequestDoneError_ = static_cast<std::uint16_t>(CtrlSocket_->LastError());
    StatusCode_ = 501;
    ReasonPhrase_ = "Protocol \"" + ConnProto + "\" not implemented";
    CtrlSocket_->Close();
    HandleSocketClosed(RequestDoneError_);
    return;
  }
  socketErrorSeen_ = false;
  // Cleared for each attempt, so an earlier proxy failure is not given as the reason for this one.
  socksError_ = 0;
  socksReason_.clear();
  bool failed = false;
  try {
    CtrlSocket_->Connect();
  } catch (const std::exception&) {
    failed = true;
  }
  TSocketState st = CtrlSocket_->State();
  // Connect can fail by throwing or by leaving the socket in some other state; both count. Still
  // connecting is the usual case, and HandleSocketConnected then follows.
  if (failed || (st != wsConnecting && st != wsConnected)) {
    int err = CtrlSocket_->LastError();
    RequestDoneError_ = static_cast<std::uint16_t>(err);
    StatusCode_ = 404;
    const std::string proxy = ProxyName();
    ReasonPhrase_ = (proxy.empty() ? "can't connect: " : "can't connect to the " + proxy + ": ") +
                    WinsockErrorText(err) + " (Error #" + IntToStr(err) + ")";
    CtrlSocket_->Close();
    HandleSocketClosed(static_cast<std::uint16_t>(err));
  }
}

// Runs as the socket's event, or directly with 0 when a kept connection is used again. An error
// only records status and reason and tells OnSessionConnected; the state is not changed here.
void THttpClient::HandleSocketConnected(std::uint16_t error) {
  if (error != 0) {
    RequestDoneError_ = error;
    // The codes must agree, so that a SOCKS reason is not attached to an unrelated failure.
    if (error == socksError_ && !socksReason_.empty()) {
      // The proxy was reached and failed (or the exchange with it could not
      // be made): the proxy is a gateway that failed, and its reason says why.
      StatusCode_ = 502;
      ReasonPhrase_ = SocksFailureReason(error);
    } else {
      // The connection itself failed: to the server, or to the proxy named.
      StatusCode_ = 404;
      const std::string proxy = ProxyName();
      ReasonPhrase_ = (proxy.empty() ? std::string() : "can't connect to the " + proxy + ": ") +
                      WinsockErrorText(error) + " (Error #" + IntToStr(error) + ")";
    }
    if (OnSessionConnected) OnSessionConnected(this);
    return;
  }
  try {
    // Taken before any handler runs and tested after the calls that may run one, because a handler
    // can end this request or start another; going on would then send for the wrong one.
    Turn t = ThisTurn();
    Relocating_ = false;
    Connected_ = true;
    SetState(hsConnected);
    if (OnSessionConnected) OnSessionConnected(this);
    if (t.Over()) return;
    NextHandler_ = Handler::Header;
    SetState(hsAwaitingHeader);
    headerSince_ = MonotonicMs();
    // The look already under way may be timed by a longer idle limit, so it is replaced. With a
    // header deadline of 5000 and an idle limit of 30000 the next look comes after 5000 ms; with
    // the idle limit off the deadline alone counts.
    if (HeaderDeadlineMs > 0)
      ArmWatch(std::min(HeaderDeadlineMs, IdleTimeoutMs > 0 ? IdleTimeoutMs : HeaderDeadlineMs));
    static const char* kMethods[] = {"", "GET", "POST", "PUT", "HEAD"};
    // The table is indexed by the request code, so its order must follow the enumeration; a code
    // outside 1 to 4 falls back to GET.
    SendRequest(kMethods[RequestType_ >= 1 && RequestType_ <= 4 ? RequestType_ : 1], RequestVer_);
    if (t.Over()) return;
    // Sends the first block only; the later ones follow from OnDataSent. In the opening NTLM step
    // the header has announced no body, so none may follow.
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

// OnCommand gets a copy it may rewrite. An empty line still writes its line break, which is how
// SendRequest ends the header.
void THttpClient::SendCommand(const std::string& line) {
  std::string s = line;
  if (OnCommand) OnCommand(this, s);
  if (!s.empty()) CommandStream_.WriteString(s);
  CommandStream_.WriteString("\r\n");
}

// Collects the lines first, so OnBeforeHeaderSend sees the complete list and can change it before
// SendCommand writes each one to CommandStream_.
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
  // Port 80 is left out: host h gives "Host: h" on 80 and "Host: h:8080" on 8080.
  lines.push_back("Host: " + TargetHost + (port != "80" && !port.empty() ? ":" + port : std::string()));
  if (NoCache) lines.push_back("Pragma: no-cache");
  if (body) {
    // Counts from the stream's present position, matching what SendNextBodyBlock will read: 100
    // bytes with 40 already passed announce 60.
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
  // The header is handed over in one piece; the empty Send after it adds no bytes of its own.
  CtrlSocket_->AppendToSendBuffer(bytes.data(), static_cast<int>(bytes.size()));
  CommandStream_.Clear();
  CtrlSocket_->Send(nullptr, 0);
}

void THttpClient::SendNextBodyBlock(std::uint16_t /*error*/) {
  // OnDataSent also comes after the header has gone, and for requests without a body; the flag
  // makes those calls do nothing.
  if (!SendingBody_ || !SendStream) return;
  // One block per call, each sent block bringing the next through OnDataSent, so the stream is not
  // loaded into memory whole. A read of 0 or less ends the upload.
  auto n = static_cast<int>(SendStream->Read(SendBlock_.data(), static_cast<std::int64_t>(SendBlock_.size())));
  if (n > 0) {
    SentCount_ += n;
    if (OnSendData) OnSendData(this, SendBlock_.data(), n);
    CtrlSocket_->Send(SendBlock_.data(), n);
  } else {
    // Cleared before OnSendEnd, so a further OnDataSent cannot report the end twice.
    SendingBody_ = false;
    if (OnSendEnd) OnSendEnd(this);
  }
}

// ---- synchronous calls and abort ----

void THttpClient::SyncRequest(THttpRequest code) {
  StartRequest(code);
  // A handler run by the loop may destroy this client. The weak pointer expires with it, and no
  // member may be touched after that.
  std::weak_ptr<int> alive = alive_;
  // OnRequestDone normally fires before the call returns.
  // The request's own clock (CheckWatch) ends it when the server is silent.
  while (State_ != hsIdle || requestDonePending_ || authRestartPending_) {
    const int wait = 1000;
    // Polls without waiting and gives up the processor between rounds; Terminating is not looked
    // at in this mode.
    if (MultiThreaded_) {
      dispatcher_->ProcessMessages(0);
      if (alive.expired()) return;
      sched_yield();
    } else {
      // Returns early when something arrives, so the second only bounds how long a quiet loop goes
      // between looks at Terminating.
      dispatcher_->ProcessMessages(wait);
      if (alive.expired()) return;
      if (dispatcher_->Terminating()) {
        if (State_ != hsIdle) Abort();
        break;
      }
    }
  }
  // 401 and 407 return normally, and the caller has to look at the status. Failures of this side,
  // such as 408 from the watch or 502 from a SOCKS proxy, are thrown like those of the server.
  if (StatusCode_ > 399 && StatusCode_ != 401 && StatusCode_ != 407) throw EHttpException(ReasonPhrase_, StatusCode_);
}

void THttpClient::Abort() { AbortWith(404, "Connection aborted on request", 3); }

namespace {

// 30000 reads "30 seconds" and 1500 reads "1500 ms".
std::string DurationText(int ms) { return ms % 1000 == 0 ? IntToStr(ms / 1000) + " seconds" : IntToStr(ms) + " ms"; }

}  // namespace

void THttpClient::ArmWatch(int delayMs) {
  // With both limits off no look is posted, and a silent server is waited for without end.
  if (IdleTimeoutMs <= 0 && HeaderDeadlineMs <= 0) return;
  // One look at a time: an earlier one still on its way is dropped.
  ++watchGeneration_;
  dispatcher_->PostMessageAfter(WindowHandle_, std::max(delayMs, 0), WM_HTTP_WATCH, serial_, watchGeneration_);
}

// Compares the clock with the last activity and posts the next look for the moment a limit could
// run out, so traffic need not move a timer. With an idle limit of 30000 and activity 10 seconds
// ago the next look comes in 20 seconds.
void THttpClient::CheckWatch() {
  // The state is also idle between authentication steps, when the request goes on.
  if (State_ == hsIdle && !authRestartPending_) return;  // the request is over
  const std::int64_t now = MonotonicMs();
  std::int64_t due = now + 1000;  // the header's clock may start meanwhile
  if (IdleTimeoutMs > 0) {
    const std::int64_t at = lastActivity_ + IdleTimeoutMs;
    if (now >= at) {
      AbortWith(408, "No answer from the server for " + DurationText(IdleTimeoutMs), WSAETIMEDOUT);
      return;
    }
    due = at;
  }
  // Applies only while the header is awaited; a long body is held to the idle limit alone.
  if (HeaderDeadlineMs > 0 && headerSince_ > 0 && State_ == hsAwaitingHeader) {
    const std::int64_t at = headerSince_ + HeaderDeadlineMs;
    if (now >= at) {
      AbortWith(408, "The server's answer did not come within " + DurationText(HeaderDeadlineMs), WSAETIMEDOUT);
      return;
    }
    due = std::min(due, at);
  }
  // The due time lies ahead here, as both limits were tested against now; the cap keeps the
  // conversion to int in range.
  ArmWatch(static_cast<int>(std::min<std::int64_t>(due - now, 0x7FFFFFFF)));
}

// Ends a running request with the given status. When the state is already idle it only drops the
// connection and reports 200 with no error, whatever was passed in.
void THttpClient::AbortWith(int status, const std::string& reason, std::uint16_t error) {
  ++serial_;  // a pending restart or idle step of this request is dropped
  authRestartPending_ = false;
  if (State_ != hsIdle) {
    // Remembered now because the next SetState overwrites it.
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
    // Set before the socket is closed, so the handling of the close finds the abort's result in
    // place.
    StatusCode_ = status;
    ReasonPhrase_ = reason;
    RequestDoneError_ = error;
    // During a lookup there is no connection whose end could be reported, so the closing step is
    // called directly.
    if (resolving)
      HandleSocketClosed(0);
    else
      CtrlSocket_->Close();
    // Has no effect when the close has already brought the state to idle.
    SetState(hsIdle);
    return;
  }
  // State_ is assigned directly: SetState would run the authentication checks and post a second
  // end, while both handlers are called here at once.
  State_ = hsAborting;
  if (CtrlSocket_->State() != wsClosed) CtrlSocket_->Abort();
  StatusCode_ = 200;
  ReasonPhrase_ = "OK";
  RequestDoneError_ = 0;
  State_ = hsIdle;
  if (OnStateChange) OnStateChange(this);
  if (OnRequestDone) OnRequestDone(this, RequestType_, 0);
}

}  // namespace qx
