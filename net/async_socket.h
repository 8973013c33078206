// TCustomAsyncSocket and TAsyncSocket: one non-blocking socket driven by the
// message loop. Readiness of the descriptor becomes WinSock-style select
// notifications (connect, read, write, accept, close) delivered as message
// 0x401 to the socket's own sink; name lookups run on a worker thread and
// answer with 0x402/0x403. Every notification carries the socket's identity,
// which is never reused, so a notice meant for a closed socket can never reach
// the next one that gets the same descriptor. Sending never raises SIGPIPE.
//
// Sockets that free themselves (PostFree) must have been made with new.
// The SOCKS layer (socks_client.h) and line mode (line_mode.h) derive from
// it; TAsyncSocket, the socket the program uses, is in line_mode.h.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/dispatcher.h"
#include "net/send_buffer.h"
#include "net/socket_library.h"

namespace qx {

enum TSocketState : std::uint8_t {
  wsInvalidState = 0,
  wsOpened = 1,
  wsBound = 2,
  wsConnecting = 3,
  wsSocksConnected = 4,
  wsConnected = 5,
  wsAccepting = 6,
  wsListening = 7,
  wsClosed = 8,
};
enum TSocketLingerOnOff : std::uint8_t { wsLingerOff = 0, wsLingerOn = 1, wsLingerNoSet = 2 };
enum TSocketSendFlags : std::uint8_t { wsSendNormal = 0, wsSendUrgent = 1 };
enum TAsyncSocketOption : std::uint8_t { wsoNoReceiveLoop = 0, wsoTcpNoDelay = 1, wsoSIO_RCVALL = 2 };
using TAsyncSocketOptions = unsigned;  // bit (1 << option) per option
constexpr TAsyncSocketOptions SocketOption(TAsyncSocketOption o) { return 1u << o; }

// Select events, as the notifications carry them.
constexpr unsigned FD_READ = 1, FD_WRITE = 2, FD_OOB = 4, FD_ACCEPT = 8, FD_CONNECT = 16, FD_CLOSE = 32;

// Messages of the socket's sink.
constexpr unsigned WM_ASYNCSELECT = 0x401;
constexpr unsigned WM_ASYNCGETHOSTBYNAME = 0x402;
constexpr unsigned WM_ASYNCGETHOSTBYADDR = 0x403;
constexpr unsigned WM_CLOSE_DELAYED = 0x404;
constexpr unsigned WM_FREE = 0x405;
constexpr unsigned WM_TRIGGER_EXCEPTION = 0x406;

class TCustomAsyncSocket : public TMessageSink {
 public:
  using TSessionEvent = std::function<void(TCustomAsyncSocket* sender, std::uint16_t errCode)>;
  using TSendDataEvent = std::function<void(TCustomAsyncSocket* sender, int bytesSent)>;
  using TChangeStateEvent =
      std::function<void(TCustomAsyncSocket* sender, TSocketState oldState, TSocketState newState)>;
  using TNotifyEvent = std::function<void(TCustomAsyncSocket* sender)>;
  using TBgExceptionEvent = std::function<void(TCustomAsyncSocket* sender, const std::exception& e, bool& canClose)>;

  // nullptr: the default dispatcher.
  explicit TCustomAsyncSocket(TDispatcher* dispatcher = nullptr);
  ~TCustomAsyncSocket() override;
  TCustomAsyncSocket(const TCustomAsyncSocket&) = delete;
  TCustomAsyncSocket& operator=(const TCustomAsyncSocket&) = delete;

  std::string Name;  // the component's name

  // Properties.
  const std::string& Addr() const { return Addr_; }
  void SetAddr(const std::string& v);
  const std::string& Port() const { return Port_; }
  virtual void SetPort(const std::string& v);
  const std::string& Proto() const { return Proto_; }
  virtual void SetProto(const std::string& v);
  const std::string& LocalAddr() const { return LocalAddr_; }
  void SetLocalAddr(const std::string& v);
  const std::string& LocalPort() const { return LocalPort_; }
  void SetLocalPort(const std::string& v);
  std::string PeerAddr();
  std::string PeerPort();
  const std::string& DnsResult() const { return DnsResult_; }
  const std::vector<std::string>& DnsResultList() const { return DnsResultList_; }
  TSocketState State() const { return State_; }
  // Bytes taken by Receive since the session began (past 2 GiB too).
  std::int64_t ReadCount() const { return ReadCount_; }
  virtual int RcvdCount();
  int LastError() const { return LastError_; }
  // A data handler may set -1 to end the receive loop.
  void SetLastError(int v) { LastError_ = v; }
  bool MultiThreaded = false;
  bool MultiCast = false;
  std::string MultiCastAddrStr;
  int MultiCastIpTTL = 1;
  bool ReuseAddr = false;
  TAsyncSocketOptions ComponentOptions = 0;
  int ListenBacklog = 5;
  // How long a graceful close goes on in the background (seconds; the
  // caller never waits for it): sending what is queued, then reading and
  // dropping what the peer still sends until it closes too. The program's
  // exit waits for the closes still running, each within this time.
  int FlushTimeout() const { return FlushTimeoutMs_ / 1000; }
  void SetFlushTimeout(int seconds) { FlushTimeoutMs_ = seconds * 1000; }
  void SetFlushTimeoutMs(int ms) { FlushTimeoutMs_ = ms; }
  std::uint8_t ReqVerLow() const { return WinsockReqVerLow(); }
  void SetReqVerLow(std::uint8_t v);
  std::uint8_t ReqVerHigh() const { return WinsockReqVerHigh(); }
  void SetReqVerHigh(std::uint8_t v);
  TSocketSendFlags SendFlags();
  void SetSendFlags(int v);
  // Off: a plain Close hands the system everything sent and lets it finish
  // in the background; only Abort resets the connection and discards.
  TSocketLingerOnOff LingerOnOff = wsLingerOff;
  int LingerTimeout = 0;
  bool QuitReceived = false;
  // The text of the last error reported (also when OnError took it).
  std::string LastErrorText;
  int SocketHandle() const { return SocketHandle_; }
  // The identity the notifications carry; never reused.
  std::uint64_t SocketId() const { return SocketId_; }
  bool SendQueueEmpty() const { return SendQueueEmpty_; }
  bool IsPaused() const { return IsPaused_; }
  int SendBufferSize() const { return SendBufferSize_; }
  int EventMask() const { return EventMask_; }
  TDispatcher& Dispatcher() const { return *dispatcher_; }
  TDispatcher::SinkId WindowHandle() const { return WindowHandle_; }
  std::uint64_t LookupRequest() const { return LookupRequest_; }
  // Number of send blocks (tests).
  std::size_t SendQueueBlocks() const { return SendQueue_.size(); }
  const TBuffer* SendQueueBlock(std::size_t i) const { return SendQueue_[i].get(); }
  int SendBlockSize() const { return SendBlockSize_; }

  // Events.
  TSessionEvent OnSessionConnected, OnSessionClosed, OnSessionAvailable, OnDataAvailable, OnDataSent, OnDnsLookupDone;
  TSendDataEvent OnSendData;
  TChangeStateEvent OnChangeState;
  TNotifyEvent OnError;
  TBgExceptionEvent OnBgException;

  // Operations.
  virtual void Connect();
  virtual void Close();
  virtual void PostClose();
  virtual void PostFree();
  virtual void Abort();
  virtual void Flush();
  virtual void DrainUntilClosed();
  virtual void Listen();
  virtual int Accept();
  virtual int Receive(void* buffer, int length);
  virtual std::string ReceiveString();
  virtual int ReceiveFrom(void* buffer, int length, void* from, int& fromLen);
  virtual int Send(const void* data, int length);
  virtual int SendTo(const void* addr, int addrLen, const void* data, int length);
  virtual int SendString(const std::string& text);
  virtual void DnsLookup(const std::string& hostName);
  virtual void ReverseDnsLookup(const std::string& hostAddr);
  virtual void CancelDnsRequest();
  virtual int GetPeerSockAddr(void* buffer, int& length);
  virtual std::string GetBoundPort();
  virtual std::string GetBoundAddr();
  static bool TimevalIsSet(const timeval& t) { return t.tv_sec != 0 || t.tv_usec != 0; }
  static void TimevalClear(timeval& t) { t.tv_sec = t.tv_usec = 0; }
  static bool TimevalCompare(const timeval& a, const timeval& b, bool equal) {
    return (a.tv_sec == b.tv_sec && a.tv_usec == b.tv_usec) == equal;
  }
  virtual int GetLocalSockAddr(void* buffer, int& length);
  virtual void Dup(int newHandle);
  virtual void Shutdown(int how);
  virtual void Pause();
  virtual void Resume();
  virtual void AppendToSendBuffer(const void* data, int length);
  virtual void PumpMessages();

  void WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;

 protected:
  virtual void TryToSend();
  virtual void ResetToDefaults();
  virtual void ShutAndClose(bool shutFirst, std::uint16_t error);
  virtual void AbortWithError(std::uint16_t error);
  virtual void BindLocal();
  virtual int SendRaw(const void* data, int length);
  virtual void ReportError(const std::string& msg);
  // Sets one part of the remote end (address, port, protocol) while the
  // socket is closed; reports the error and keeps the value otherwise. True
  // when the value was taken.
  bool SetEndpointPart(const std::string& v, const char* name, std::string& value, bool& isSet, bool& isResolved);
  virtual void HandleBgException(const std::exception& e);
  virtual bool FireDataAvailable(std::uint16_t error);
  virtual void FireSessionAvailable(std::uint16_t error);
  virtual void SessionConnectedStage(std::uint16_t error);
  virtual void FireSessionConnected(std::uint16_t error);
  virtual void FireSessionClosed(std::uint16_t error);
  virtual void FireDataSent(std::uint16_t error);
  virtual void FireChangeState(TSocketState oldState, TSocketState newState);
  virtual void FireDnsLookupDone(std::uint16_t error);
  virtual void FireError();
  virtual int RecvRaw(void* buffer, int length, int flags);
  virtual int RecvFromRaw(void* buffer, int length, int flags, void* from, int& fromLen);
  virtual void DoConnectEvent(std::uint16_t error);
  virtual void DoReadEvent(std::uint16_t error);
  virtual void DoWriteEvent(std::uint16_t error);
  virtual void DoAcceptEvent(std::uint16_t error);
  virtual void DoCloseEvent(std::uint16_t error);
  virtual void MarkConnected();

  void ChangeState(TSocketState newState);
  void SocketError(const std::string& function);
  void ReceiveLoop(std::uint16_t error, TAsyncSocketOptions options);
  void DeleteSendQueue();
  void ApplyLinger();
  void FireSendData(int bytesSent);
  bool Destroying() const { return destroying_; }
  // The remote end as resolved for the next connect (a proxy connects to
  // itself but asks for the destination's port).
  bool PortIsResolved() const { return PortIsResolved_; }
  bool AddrIsResolved() const { return AddrIsResolved_; }
  void SetResolvedRemotePort(std::uint16_t hostOrder);
  void SetResolvedRemoteAddr(std::uint32_t networkOrder);
  int RemotePortNumber() const { return RemotePortNumber_; }
  void SetRemotePortNumber(int port) { RemotePortNumber_ = port; }
  // Stays true while this object lives; handlers may free it.
  std::weak_ptr<int> Alive() const { return alive_; }

 private:
  struct LookupJob;
  void HandleSelect(std::intptr_t wParam, std::intptr_t lParam);
  void HandleLookupReply(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);
  void StartLookup(bool reverse, const std::string& host, std::uint32_t addr);
  bool ResolveProtoPortAddr(bool connect);
  bool CreateSocket(const std::string& function);
  void CloseHandle();
  // The select emulation.
  void Select(int mask);
  void UpdateWatch();
  void OnReady(unsigned ready);

  TDispatcher* dispatcher_;
  TDispatcher::SinkId WindowHandle_ = 0;
  std::shared_ptr<int> alive_;
  bool destroying_ = false;

  std::string DnsResult_;
  std::vector<std::string> DnsResultList_;
  int SendFlagsValue_ = 0;
  int LastError_ = 0;
  int SocketHandle_ = -1;
  std::uint64_t SocketId_ = 0;
  int LastAcceptedHandle_ = -1;
  std::string Addr_;
  bool AddrIsSet_ = false, AddrIsResolved_ = false;
  std::string Proto_;
  bool ProtoIsSet_ = false, ProtoIsResolved_ = false;
  int ProtoNumber_ = 6;
  std::string Port_;
  bool PortIsSet_ = false, PortIsResolved_ = false;
  int RemotePortNumber_ = 0;
  std::string LocalPort_;
  bool LocalPortIsResolved_ = false;
  int LocalPortNumber_ = 0;
  std::string LocalAddr_;
  int SocketType_ = 1;
  std::uint32_t RemoteAddr_ = 0;  // network order
  std::uint16_t RemotePortNet_ = 0;
  std::vector<std::unique_ptr<TBuffer>> SendQueue_;
  int SendBlockSize_ = 1460;
  bool SendQueueEmpty_ = true;
  std::int64_t ReadCount_ = 0;
  bool IsPaused_ = false;
  bool ClosedNotified_ = false;
  int FlushTimeoutMs_ = 60000;
  std::uint64_t LookupRequest_ = 0;
  std::shared_ptr<LookupJob> lookup_;
  TSocketState State_ = wsClosed;
  int EventMask_ = 0;
  int SendBufferSize_ = 0;
  // Select emulation state.
  TDispatcher::WatchId watch_ = 0;
  bool connectPending_ = false;
  bool readArmed_ = true;
  bool acceptArmed_ = true;
  bool writeWanted_ = false;
  bool peerClosed_ = false;
};

}  // namespace qx
