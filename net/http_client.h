// THttpClient: one HTTP/1.0 or HTTP/1.1 request at a time over a TAsyncSocket
// it owns, driven by the socket's events and by messages to its own sink
// (0x401 request done, 0x402 go idle, 0x403 restart): name lookup, connect
// or reuse of a kept-alive connection, the request bytes, the status line and
// headers, bodies of known length, until close or chunked, relocation, and
// the synchronous Get and Post that pump the loop until the client is idle;
// answers to 401 and 407 challenges (Basic and NTLM) and requests through an
// HTTP proxy or, by handing its SOCKS settings to its socket, a SOCKS proxy.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/dispatcher.h"
#include "net/line_mode.h"
#include "net/ntlm.h"
#include "platform/core/input_limits.h"
#include "platform/core/streams.h"

namespace qx {

enum THttpState : std::uint8_t {
  hsIdle = 0,
  hsStarting = 1,
  hsConnected = 2,
  hsResolving = 3,
  hsConnecting = 4,
  hsAwaitingHeader = 5,
  hsReceivingBody = 6,
  hsBodyDone = 7,
  hsAwaitingTunnel = 8,
  hsClosing = 9,
  hsAborting = 10,
};

// The request code: 1 GET, 2 POST, 3 PUT, 4 HEAD, 5 close.
enum THttpRequest : std::uint8_t { httpGET = 1, httpPOST = 2, httpPUT = 3, httpHEAD = 4, httpCLOSE = 5 };

enum THttpClientOption : std::uint8_t { httpoNoBasicAuth = 0, httpoNoNTLMAuth = 1 };
using THttpClientOptions = unsigned;

class EHttpException : public std::runtime_error {
 public:
  EHttpException(const std::string& msg, int code) : std::runtime_error(msg), ErrorCode(code) {}
  int ErrorCode;
};

// Messages of the client's sink.
constexpr unsigned WM_HTTP_REQUEST_DONE = 0x401;
constexpr unsigned WM_HTTP_SET_READY = 0x402;
constexpr unsigned WM_HTTP_LOGIN = 0x403;
// The running request's clock: is it silent too long, or its header late?
constexpr unsigned WM_HTTP_WATCH = 0x404;

class THttpClient : public TMessageSink {
 public:
  using TNotify = std::function<void(THttpClient* sender)>;
  using TDataEvent = std::function<void(THttpClient* sender, const char* buffer, int len)>;
  using TRequestDone = std::function<void(THttpClient* sender, THttpRequest rqType, std::uint16_t errCode)>;
  using TBeforeHeaderSend =
      std::function<void(THttpClient* sender, const std::string& method, std::vector<std::string>& headers)>;
  using TCommandEvent = std::function<void(THttpClient* sender, std::string& s)>;
  using TCookieEvent = std::function<void(THttpClient* sender, const std::string& data, bool& accept)>;
  using TDataPush = std::function<void(THttpClient* sender, std::uint16_t errCode)>;

  // Successive relocations followed for one request; the next answer that
  // asks for another ends the request with its own status.
  static constexpr int kMaxRelocations = 20;
  // Authentication steps taken for one request; a server and a proxy that
  // keep challenging each other's credentials away end it here.
  static constexpr int kMaxAuthSteps = 10;

  // nullptr: the default dispatcher.
  explicit THttpClient(TDispatcher* dispatcher = nullptr);
  ~THttpClient() override;
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  std::string Name;  // the component's name

  // Published properties.
  std::string URL;
  std::string LocalAddr = "0.0.0.0";
  std::string Proxy;
  std::string ProxyPort = "80";
  std::string Sender;
  std::string Agent = "Mozilla/4.0 (compatible; Quorlix)";
  std::string Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
  std::string AcceptLanguage, Reference, Connection, ProxyConnection;
  std::string Username, Password, ProxyUsername, ProxyPassword;
  bool NoCache = false;
  double ModifiedSince = 0;  // days since 1899-12-30; 0 = none
  std::string Cookie;
  std::string ContentTypePost = "application/x-www-form-urlencoded";
  std::string ContentRangeBegin, ContentRangeEnd;
  bool FollowRelocation = true;
  THttpClientOptions Options = 0;
  std::string SocksServer, SocksLevel, SocksPort, SocksUsercode, SocksPassword;
  TSocksAuthentication SocksAuthentication = socksNoAuthentication;
  const std::string& RequestVer() const { return RequestVer_; }
  void SetRequestVer(const std::string& v);
  bool MultiThreaded() const { return MultiThreaded_; }
  void SetMultiThreaded(bool v);

  // Public state.
  THttpState State() const { return State_; }
  int StatusCode() const { return StatusCode_; }
  const std::string& ReasonPhrase() const { return ReasonPhrase_; }
  const std::string& DocumentName() const { return DocumentName_; }
  const std::string& ContentType() const { return ContentType_; }
  const std::vector<std::string>& ResponseHeaderLines() const { return ResponseHeaderLines_; }
  const std::string& Location() const { return Location_; }
  const std::string& AcceptRanges() const { return AcceptRanges_; }
  int ContentLength() const { return ContentLength_; }
  const std::string& TransferEncoding() const { return TransferEncoding_; }
  const std::string& ProtocolVersion() const { return ProtocolVersion_; }
  std::uint16_t RequestDoneError() const { return RequestDoneError_; }
  int ReceivedCount() const { return ReceivedCount_; }
  // The last answer was refused because its body went past MaxBodySize.
  bool BodyTooLarge() const { return bodyTooLarge_; }
  int SentCount() const { return SentCount_; }
  const std::vector<std::string>& AuthHeaderList() const { return AuthHeaderList_; }
  bool Connected() const { return Connected_; }
  // Every request, synchronous or not, ends (status 408, the same reason,
  // error WSAETIMEDOUT) once no byte has gone either way for IdleTimeoutMs,
  // or when an answer's header block is not complete HeaderDeadlineMs after
  // the request went out; 0 switches either bound off.
  int IdleTimeoutMs = kDefaultNetworkIdleSeconds * 1000;
  int HeaderDeadlineMs = kDefaultHeaderDeadlineSeconds * 1000;
  // An answer whose header or body goes past these is refused (status 502):
  // every byte received counts against one of them, a chunked body's framing
  // included.
  int MaxHeaderLines = kMaxHeaderLines;
  std::int64_t MaxHeaderBytes = kMaxHeaderBytes;
  std::int64_t MaxBodySize = kMaxDocumentBytes;
  TStream* ReceiveStream = nullptr;  // not owned
  TStream* SendStream = nullptr;     // not owned
  TAsyncSocket& CtrlSocket() { return *CtrlSocket_; }

  // Events.
  TNotify OnStateChange, OnSessionConnected, OnSessionClosed, OnRequestHeaderBegin, OnRequestHeaderEnd, OnHeaderBegin,
      OnHeaderData, OnHeaderEnd, OnDocBegin, OnDocEnd, OnSendBegin, OnSendEnd, OnLocationChange, OnDataPush2,
      OnSocketError;
  TDataEvent OnDocData, OnSendData;
  TRequestDone OnRequestDone;
  TBeforeHeaderSend OnBeforeHeaderSend;
  TCommandEvent OnCommand;
  TCookieEvent OnCookie;
  TDataPush OnDataPush;
  TCustomSocksAsyncSocket::TSocksConnectedEvent OnSocksConnected;
  TCustomSocksAsyncSocket::TSocksErrorEvent OnSocksError;

  // Authentication state (0 none, 1 negotiate to be sent, 3 authenticate
  // sent, 4 authenticated; Basic: 0 none, 1 credentials to be sent, 2 accepted).
  std::uint8_t AuthNTLMState() const { return AuthNTLMState_; }
  std::uint8_t ProxyAuthNTLMState() const { return ProxyAuthNTLMState_; }
  std::uint8_t AuthBasicState() const { return AuthBasicState_; }
  std::uint8_t ProxyAuthBasicState() const { return ProxyAuthBasicState_; }
  const TNTLM_Msg2_Info& ServerChallenge() const { return ServerChallenge_; }
  const TNTLM_Msg2_Info& ProxyChallenge() const { return ProxyChallenge_; }
  // The client's line encoder: mode 1 (and 2) Base64, mode 0 a uuencoded line.
  static std::string EncodeLine(int mode, const std::string& text);

  // Synchronous calls: return once the client is idle again; raise
  // EHttpException for statuses of 400 and above other than 401 and 407.
  void Get() { SyncRequest(httpGET); }
  void Post() { SyncRequest(httpPOST); }
  virtual void SyncRequest(THttpRequest code);
  // Starts a request; the end is announced by OnRequestDone.
  virtual void StartRequest(THttpRequest code);
  void Abort();

  void WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;

 protected:
  enum class Handler { None, Header, Body };
  enum class CloseRoute { Normal, Relocate };

  virtual void SetupSocket();
  virtual void SendRequest(const std::string& method, const std::string& version);
  virtual void ParseHeaderLine();
  virtual void ReceiveBody();
  virtual void SendCommand(const std::string& line);
  virtual void StartConnection();
  virtual void DropConnection();
  virtual void ResetResponse();
  virtual void RelocateNow();
  virtual void DoNtlmAuth();
  virtual void DoProxyNtlmAuth();
  virtual void DoBasicAuth();
  virtual void DoProxyBasicAuth();
  virtual void HandleDnsDone(std::uint16_t error);
  virtual void HandleSocketClosed(std::uint16_t error);
  virtual void HandleSocketConnected(std::uint16_t error);
  virtual void SendNextBodyBlock(std::uint16_t error);
  virtual void HandleDataAvailable(std::uint16_t error);
  virtual void RelocateAfterClose(std::uint16_t error);
  virtual void SetState(THttpState newState);
  virtual void PostRequestDone();
  virtual void PostIdle();
  virtual void DeriveDocumentName();
  void TruncateReceiveStream();
  void RewindSendStream();
  // True when a new authentication step was started.
  bool CheckNtlmAuth();
  bool CheckBasicAuth();

 private:
  void CallNextHandler();
  void StartRelocation(const std::string& value);
  void DeliverHeldBody();
  // False when the body went past MaxBodySize and the answer was refused.
  bool DeliverBody(const char* data, int len);
  // Counts a header line (or dropped header bytes) against the limits;
  // false when the answer was refused.
  bool CountHeader(std::int64_t bytes, int lines);
  // Ends the running answer with a status and reason of the client's own.
  void RefuseAnswer(int status, const std::string& reason);
  // Refuses an answer whose body goes past MaxBodySize.
  void RefuseLargeBody();
  void AbortWith(int status, const std::string& reason, std::uint16_t error);
  // The credentials for the server of this request, only while the request
  // stands at the scheme, host and port they were given for: Username and
  // Password for the document asked for, replaced for this request alone by
  // those the address (or a relocation's address) carries.
  const std::string& ServerUser() const;
  const std::string& ServerPassword() const;
  void TakeAddressCredentials(const std::string& user, const std::string& password);
  // Posts the next look at the request's clock.
  void ArmWatch(int delayMs);
  void CheckWatch();
  // Scheme, host and port of the document asked for.
  std::string TargetOrigin() const;
  void CompleteBody();
  void ProtocolFailure(const std::string& reason);
  // The authorization line of the next request, or empty.
  std::string AuthorizationLine();
  // The first step of an NTLM exchange is running: no body is sent yet.
  bool NtlmNegotiating() const;
  // Prepares the request to be sent again and posts the restart.
  void RepeatRequest();
  bool Chunked() const;
  // Whether the request that was running when it was taken has been aborted,
  // replaced or freed meanwhile (by a handler of one of the events).
  struct Turn {
    std::weak_ptr<int> alive;
    std::intptr_t serial;
    const THttpClient* self;
    bool Over() const { return alive.expired() || self->serial_ != serial; }
  };
  Turn ThisTurn() const { return {alive_, serial_, this}; }
  std::string RequestedPort() const;
  // Whether the connection may carry another request: nothing came on it
  // that no request asked for.
  bool ConnectionReusable();
  // The proxy the connection goes through, as "SOCKS proxy host:port" or
  // "proxy host:port", or empty without one.
  std::string ProxyName() const;
  // The reason of a failure in the SOCKS exchange with the proxy.
  std::string SocksFailureReason(int code) const;

  TDispatcher* dispatcher_;
  TDispatcher::SinkId WindowHandle_ = 0;
  std::unique_ptr<TAsyncSocket> CtrlSocket_;
  std::shared_ptr<int> alive_;
  bool MultiThreaded_ = false;
  THttpState State_ = hsIdle;
  std::string ConnHost, TargetHost, TargetPort, ConnPort, ConnProto = "http";
  std::string Location_, ConnectedHost, ConnectedPort, ConnectedProto;
  bool Connected_ = false;
  std::string ResolvedAddr;
  std::array<char, 8193> SendBlock_{};
  THttpRequest RequestType_ = static_cast<THttpRequest>(0);
  std::array<char, 8194> RcvBuf_{};
  int RcvBufUsed_ = 0;
  std::string HeaderLine_;
  int HeaderLineCount_ = 0;
  int BodyDataCount_ = 0;
  bool SendingBody_ = false;
  std::string RequestPath, DocumentName_;
  int StatusCode_ = 0;
  std::string ReasonPhrase_, ProtocolVersion_, RequestVer_ = "1.0";
  int ContentLength_ = -1;
  std::string ContentType_, TransferEncoding_;
  std::int64_t ChunkSize_ = 0, ChunkRead_ = 0;
  int ChunkPhase_ = 0;
  std::vector<std::string> AuthHeaderList_;
  std::string AcceptRanges_;
  bool Relocating_ = false, InHeader_ = false;
  std::vector<std::string> ResponseHeaderLines_;
  int ReceivedCount_ = 0, SentCount_ = 0;
  TMemoryStream CommandStream_;
  std::uint16_t RequestDoneError_ = 0;
  Handler NextHandler_ = Handler::None;
  const char* BodyData_ = nullptr;
  int BodyDataLen_ = 0;
  bool CloseFlag_ = false;
  CloseRoute closeRoute_ = CloseRoute::Normal;
  // Each request (and each abort) gets a serial: the idle and restart
  // messages carry it, so one left over from an ended request is dropped.
  std::intptr_t serial_ = 0;
  std::intptr_t watchGeneration_ = 0;
  bool requestDonePending_ = false;
  int relocations_ = 0;
  bool socketErrorSeen_ = false;
  TNTLM_Msg2_Info ServerChallenge_, ProxyChallenge_;
  std::uint8_t AuthNTLMState_ = 0, ProxyAuthNTLMState_ = 0, AuthBasicState_ = 0, ProxyAuthBasicState_ = 0;
  bool NtlmToServer_ = false, BasicToServer_ = false;
  // An authentication step waits for its restart while the client is idle.
  bool authRestartPending_ = false;
  int authSteps_ = 0;
  // The credentials of the running request and the origin they belong to.
  std::string requestUser_, requestPassword_, credentialOrigin_;
  std::string ProxyConnPort_;
  int headerLines_ = 0;
  std::int64_t headerBytes_ = 0;
  // Bytes of a chunked body as they came, framing included.
  std::int64_t bodyWireBytes_ = 0;
  // A size line had a hexadecimal digit.
  bool chunkDigits_ = false;
  bool bodyTooLarge_ = false;
  // The SOCKS proxy's reason for refusing the connection, and its code.
  std::string socksReason_;
  int socksError_ = 0;
  // The line being handed on was longer than the buffer and was cut.
  bool headerLineCut_ = false;
  // The header being read is an interim answer's (1xx): the final answer
  // follows it on the same connection.
  bool interim_ = false;
  // Bytes came behind a complete answer that no request asked for: the
  // connection carries no further request.
  bool strayBytes_ = false;
  // The answer ended at its header (HEAD, 204, 304, no length): nothing that
  // comes after it on the connection is read.
  bool answerDone_ = false;
  // The connection is dropped to open a new one: its end is no event.
  bool quietClose_ = false;
  // When a byte last went either way (or the request started), and when the
  // request went out for the answer whose header is awaited.
  std::int64_t lastActivity_ = 0;
  std::int64_t headerSince_ = 0;
};

// The If-Modified-Since text of a date value (days since 1899-12-30), without
// a time-zone conversion: "Sat, 30 Dec 1899 00:00:00 GMT".
std::string HttpDateText(double date);

}  // namespace qx
