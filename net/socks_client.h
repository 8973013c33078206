// TCustomSocksAsyncSocket: the socket's SOCKS layer. With SocksServer set, a
// stream socket connects to the proxy instead of its destination, runs the
// SOCKS 4, 4A or 5 exchange (with user name and password for level 5) inside
// its data events, and only then reports OnSessionConnected; bytes that came
// behind the proxy's final reply are handed on as ordinary data. Failures end
// the session with the codes 20001-20017 (OnSocksError, then the code as the
// ErrCode of OnSessionConnected and OnSessionClosed).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "net/async_socket.h"

namespace qx {

enum TSocksAuthentication : std::uint8_t { socksNoAuthentication = 0, socksAuthenticateUsercode = 1 };
enum TSocksAuthState : std::uint8_t { sasStarting = 0, sasSucceeded = 1, sasFailed = 2, sasNotRequired = 3 };

class TCustomSocksAsyncSocket : public TCustomAsyncSocket {
 public:
  using TSocksErrorEvent = std::function<void(TCustomAsyncSocket* sender, int error, const std::string& msg)>;
  using TSocksConnectedEvent = std::function<void(TCustomAsyncSocket* sender, std::uint16_t errCode)>;
  using TSocksAuthStateEvent = std::function<void(TCustomAsyncSocket* sender, TSocksAuthState authState)>;

  // The phases of the exchange.
  enum : std::uint8_t { socksData = 0, socksMethodSelection = 1, socksAuthentication = 2, socksConnectRequest = 3 };
  // The largest level-5 reply: a 255-byte bound name and its framing.
  static constexpr int kReplyBufferSize = 262;

  explicit TCustomSocksAsyncSocket(TDispatcher* dispatcher = nullptr);

  const std::string& SocksLevel() const { return SocksLevel_; }
  void SetSocksLevel(const std::string& v);
  const std::string& SocksServer() const { return SocksServer_; }
  virtual void SetSocksServer(const std::string& v);
  const std::string& SocksPort() const { return SocksPort_; }
  virtual void SetSocksPort(const std::string& v);
  bool SocksServerIsSet() const { return SocksServerIsSet_; }
  std::string SocksUsercode, SocksPassword;
  TSocksAuthentication SocksAuthentication = socksNoAuthentication;
  const std::string& SocksReplyAddr() const { return SocksReplyAddr_; }
  const std::string& SocksReplyPort() const { return SocksReplyPort_; }
  std::uint8_t SocksPhase() const { return SocksPhase_; }

  TSocksErrorEvent OnSocksError;
  TSocksConnectedEvent OnSocksConnected;
  TSocksAuthStateEvent OnSocksAuthState;

  void Connect() override;
  void Listen() override;
  int RcvdCount() override;

 protected:
  virtual void FireSocksConnected(std::uint16_t error);
  virtual void FireSocksError(int code, const std::string& msg);
  void ResetToDefaults() override;
  void SessionConnectedStage(std::uint16_t error) override;
  void FireSessionClosed(std::uint16_t error) override;
  bool FireDataAvailable(std::uint16_t error) override;
  int RecvRaw(void* buffer, int length, int flags) override;
  void DoCloseEvent(std::uint16_t error) override;

  void SendSocksAuthentication();
  void SendSocksRequest();
  void SocksError(int code, const std::string& msg);
  void FireSocksAuthState(TSocksAuthState state);

 private:
  // Receives behind what the phase gathered, at most up to limit bytes in all.
  int ReceiveReply(int limit);

  std::uint8_t SocksPhase_ = socksData;
  std::string SocksServer_, SocksLevel_ = "5", SocksPort_;
  bool SocksPortAssigned_ = false, SocksServerIsSet_ = false;
  std::uint8_t SocksAuthMethod_ = 0;
  std::string SocksReplyAddr_, SocksReplyPort_;
  std::array<char, kReplyBufferSize + 1> SocksRcvBuf_{};
  int SocksRcvdCount_ = 0;
  int SocksLeftoverCount_ = 0;
  int SocksLeftoverPos_ = 0;
};

}  // namespace qx
