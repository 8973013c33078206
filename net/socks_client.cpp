/*
 * Puts a SOCKS 4, 4A or 5 handshake between the TCP connect and the session the application sees.
 * Connect aims the base socket at the proxy, and SocksPhase_ then leads from method selection
 * through optional authentication to the connect request; in socksData calls pass to the base
 * class. FireDataAvailable drives the steps, gathering each reply in SocksRcvBuf_, and the base
 * SessionConnectedStage is held back until the proxy agrees or the exchange fails. Event handlers
 * may destroy the socket, so code that goes on after one tests a weak_ptr from Alive() first.
 */
#include "net/socks_client.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/core/text.h"

namespace qx {

namespace {

// What the class library called the exception, for the level-4 lookup text.
std::string ExceptionClassName(const std::exception& e) {
  // The two classes have different standard bases, so each needs its own cast; anything else is
  // reported under the general name.
  if (dynamic_cast<const ESocketException*>(&e)) return "ESocketException";
  if (dynamic_cast<const ERangeError*>(&e)) return "ERangeError";
  return "Exception";
}

// A request is built in a buffer of this many bytes; one that would not fit
// is refused before anything is sent.
constexpr std::size_t kRequestRoom = 128;
// The longest host name a level-5 connect request carries.
constexpr std::size_t kMostHostName5 = 122;

// The refusal of a request that does not fit, naming what is too long.
std::string TooLong(const std::string& what, std::size_t bytes, const std::string& request, std::size_t most) {
  return what + " of " + std::to_string(bytes) + " bytes too long for the " + request + " (at most " +
         std::to_string(most) + ")";
}

}  // namespace

TCustomSocksAsyncSocket::TCustomSocksAsyncSocket(TDispatcher* dispatcher) : TCustomAsyncSocket(dispatcher) {}

void TCustomSocksAsyncSocket::ResetToDefaults() {
  TCustomAsyncSocket::ResetToDefaults();
  SocksLevel_ = "5";
  SocksServer_.clear();
  SocksServerIsSet_ = false;
  SocksPort_.clear();
  SocksPortAssigned_ = false;
  // socksData is the resting phase: without a proxy the overrides below behave like the base
  // class.
  SocksPhase_ = socksData;
  SocksLeftoverCount_ = 0;
  SocksLeftoverPos_ = 0;
}

void TCustomSocksAsyncSocket::SetSocksLevel(const std::string& v) {
  if (State() != wsClosed) {
    ReportError("Can't change socks level if not closed");
    return;
  }
  if (v != "4" && v != "5" && v != "4A" && v != "4a") {
    ReportError("Invalid socks level. Must be 4, 4A or 5.");
    return;
  }
  // Stored in upper case, so later tests need only "4A". A first character of '4' covers both
  // level 4 and 4A.
  SocksLevel_ = UpperCase(v);
}

void TCustomSocksAsyncSocket::SetSocksPort(const std::string& v) {
  if (State() != wsClosed) {
    ReportError("Can't change socks port if not closed");
    return;
  }
  SocksPort_ = Trim(v);
  SocksPortAssigned_ = !SocksPort_.empty();
}

void TCustomSocksAsyncSocket::SetSocksServer(const std::string& v) {
  if (State() != wsClosed) {
    ReportError("Can't change socks server if not closed");
    return;
  }
  // A blank server name clears the flag and turns the proxy off, so Connect and Listen go directly
  // to the base class.
  SocksServer_ = Trim(v);
  SocksServerIsSet_ = !SocksServer_.empty();
}

void TCustomSocksAsyncSocket::Listen() {
  if (SocksServerIsSet_) {
    ReportError("Listening is not supported thru socks server");
    return;
  }
  TCustomAsyncSocket::Listen();
}

void TCustomSocksAsyncSocket::Connect() {
  if (!SocksServerIsSet_) {
    TCustomAsyncSocket::Connect();
    return;
  }
  // Refused before anything is resolved, as the request built later asks the proxy for a TCP
  // connection.
  if (LowerCase(Proto()) != "tcp") {
    ReportError("tcp is the only protocol supported thru socks server");
    return;
  }
  try {
    // The connection goes to the proxy; the destination's port goes into the
    // request.
    if (!PortIsResolved()) SetResolvedRemotePort(AsyncSocketResolvePort(SocksPort_, Proto()));
    if (!AddrIsResolved()) SetResolvedRemoteAddr(AsyncSocketResolveHost(SocksServer_));
    // Only the destination's port is resolved here. Its host name stays text until
    // SendSocksRequest, because levels 4A and 5 leave that lookup to the proxy.
    SetRemotePortNumber(AsyncSocketResolvePort(Port(), Proto()));
  } catch (const std::exception& e) {
    ReportError(std::string("connect: ") + e.what());
    return;
  }
  // Set before the base Connect, because SessionConnectedStage tells the proxy's connection from
  // the finished session by this phase.
  SocksPhase_ = socksMethodSelection;
  SocksRcvdCount_ = 0;
  TCustomAsyncSocket::Connect();
}

int TCustomSocksAsyncSocket::RcvdCount() {
  // Bytes that came in behind the proxy's reply count first, matching the order in which RecvRaw
  // hands them out.
  if (SocksLeftoverCount_ > 0) return SocksLeftoverCount_;
  return TCustomAsyncSocket::RcvdCount();
}

int TCustomSocksAsyncSocket::RecvRaw(void* buffer, int length, int flags) {
  if (SocksLeftoverCount_ <= 0) return TCustomAsyncSocket::RecvRaw(buffer, length, flags);
  // One call serves either leftovers or the socket, never both. With 10 bytes left and a length of
  // 4 it returns 4 and keeps 6; the socket is read again once they are used up.
  int n = std::min(length < 0 ? 0 : length, SocksLeftoverCount_);
  std::memcpy(buffer, SocksRcvBuf_.data() + SocksLeftoverPos_, static_cast<std::size_t>(n));
  SocksLeftoverPos_ += n;
  SocksLeftoverCount_ -= n;
  return n;
}

void TCustomSocksAsyncSocket::FireSocksConnected(std::uint16_t error) {
  if (OnSocksConnected) OnSocksConnected(this, error);
}

void TCustomSocksAsyncSocket::FireSocksError(int code, const std::string& msg) {
  if (OnSocksError) OnSocksError(this, code, msg);
}

void TCustomSocksAsyncSocket::FireSocksAuthState(TSocksAuthState state) {
  if (OnSocksAuthState) OnSocksAuthState(this, state);
}

// Runs twice in a successful proxy connect: first when TCP to the proxy is up, which starts the
// handshake and returns, then in phase socksData, which goes on to the base class. A failed TCP
// connect falls through to the base with its error.
void TCustomSocksAsyncSocket::SessionConnectedStage(std::uint16_t error) {
  if (SocksPhase_ == socksMethodSelection) {
    std::weak_ptr<int> alive = Alive();
    FireSocksConnected(error);
    if (alive.expired()) return;
    if (error == 0) {
      if (!SocksLevel_.empty() && SocksLevel_[0] == '4') {
        SendSocksRequest();
      } else {
        SocksAuthMethod_ = SocksAuthentication == socksAuthenticateUsercode ? 2 : 0;
        // Version 5, one method offered, then the method: 2 for user name and password, 0 for
        // none.
        const char greeting[3] = {5, 1, static_cast<char>(SocksAuthMethod_)};
        Send(greeting, 3);
      }
      return;
    }
  }
  TCustomAsyncSocket::SessionConnectedStage(error);
}

// Ends a failed handshake in a fixed order: the error event, the connected stage with the code,
// then the close.
void TCustomSocksAsyncSocket::SocksError(int code, const std::string& msg) {
  std::weak_ptr<int> alive = Alive();
  FireSocksError(code, msg);
  if (alive.expired()) return;
  // The phase changes before the call below; in socksMethodSelection that call would fire
  // OnSocksConnected a second time instead of only reporting the failure.
  SocksPhase_ = socksData;
  SocksLeftoverCount_ = 0;
  SessionConnectedStage(static_cast<std::uint16_t>(code));
  if (alive.expired()) return;
  ShutAndClose(true, static_cast<std::uint16_t>(code));
}

void TCustomSocksAsyncSocket::SendSocksRequest() {
  SocksPhase_ = socksConnectRequest;
  std::string request;
  const std::string& host = Addr();
  const auto port = static_cast<std::uint16_t>(RemotePortNumber());
  if (!SocksLevel_.empty() && SocksLevel_[0] == '4') {
    const bool level4A = SocksLevel_ == "4A";
    // Eight fixed bytes, the user name and its zero byte, for 4A the host
    // name and its zero byte.
    std::size_t size = 8 + SocksUsercode.size() + 1 + (level4A ? host.size() + 1 : 0);
    if (size > kRequestRoom) {
      if (level4A)
        SocksError(20013, TooLong("user name and host name", SocksUsercode.size() + host.size(), "connect request",
                                  kRequestRoom - 10));
      else
        SocksError(20013, TooLong("user name", SocksUsercode.size(), "connect request", kRequestRoom - 9));
      return;
    }
    std::uint32_t addr = 0;  // network order
    if (level4A) {
      addr = htonl(1);
    } else {
      try {
        // Level 4 carries an address and no name, so the destination is looked up on this side,
        // and the call blocks until that is done.
        addr = AsyncSocketResolveHost(host);
      } catch (const std::exception& e) {
        FireSocksError(20017, ExceptionClassName(e) + " " + e.what());
        ShutAndClose(true, 20017);
        return;
      }
    }
    // Version 4 and command 1, connect. The port follows high byte first: 1080 goes out as 4 and
    // 56.
    request += '\x04';
    request += '\x01';
    request += static_cast<char>(port >> 8);
    request += static_cast<char>(port & 0xFF);
    request.append(reinterpret_cast<const char*>(&addr), 4);
    request += SocksUsercode;
    request += '\0';
    if (level4A) {
      request += host;
      request += '\0';
    }
  } else {
    if (host.size() > kMostHostName5) {
      SocksError(20013, TooLong("host name", host.size(), "connect request", kMostHostName5));
      return;
    }
    // The explicit length is needed because the third byte is zero and would end the literal. The
    // last byte, 3, announces a host name with a length byte in front, so the proxy does the
    // lookup.
    request = std::string("\x05\x01\x00\x03", 4);
    request += static_cast<char>(host.size());
    request += host;
    request += static_cast<char>(port >> 8);
    request += static_cast<char>(port & 0xFF);
  }
  try {
    Send(request.data(), static_cast<int>(request.size()));
  } catch (...) {
  }
}

void TCustomSocksAsyncSocket::SendSocksAuthentication() {
  SocksPhase_ = socksAuthentication;
  std::weak_ptr<int> alive = Alive();
  FireSocksAuthState(sasStarting);
  if (alive.expired()) return;
  // The version byte and a length byte for each field.
  if (3 + SocksUsercode.size() + SocksPassword.size() > kRequestRoom) {
    SocksError(20013, TooLong("user name and password", SocksUsercode.size() + SocksPassword.size(),
                              "authentication request", kRequestRoom - 3));
    return;
  }
  std::string request = "\x01";
  request += static_cast<char>(SocksUsercode.size());
  request += SocksUsercode;
  request += static_cast<char>(SocksPassword.size());
  request += SocksPassword;
  Send(request.data(), static_cast<int>(request.size()));
}

// Appends to what earlier calls stored, since TCP may deliver a reply in pieces; callers test
// SocksRcvdCount_ to see whether enough is there. A negative result is Receive's failure, 0 can
// also mean that the limit is reached.
int TCustomSocksAsyncSocket::ReceiveReply(int limit) {
  int room = std::min(limit, kReplyBufferSize) - SocksRcvdCount_;
  if (room <= 0) return 0;
  int n = Receive(SocksRcvBuf_.data() + SocksRcvdCount_, room);
  if (n > 0) SocksRcvdCount_ += n;
  return n;
}

bool TCustomSocksAsyncSocket::FireDataAvailable(std::uint16_t error) {
  if (SocksPhase_ == socksData) return TCustomAsyncSocket::FireDataAvailable(error);
  if (error != 0) {
    SocksError(error, "data receive error");
    return false;
  }
  std::weak_ptr<int> alive = Alive();
  // The cast to unsigned keeps bytes from 128 up from turning negative where char is signed; they
  // serve as codes and lengths below.
  auto byte = [this](int i) { return static_cast<unsigned char>(SocksRcvBuf_[static_cast<std::size_t>(i)]); };
  const bool level4 = !SocksLevel_.empty() && SocksLevel_[0] == '4';
  switch (SocksPhase_) {
    case socksMethodSelection: {
      if (ReceiveReply(kReplyBufferSize) < 0) return true;
      // Level 4 has no method selection: its connect request goes out as soon as the proxy is
      // connected, so a reply in this phase is out of place.
      if (level4) {
        SocksError(20001, "TAsyncSocket logic error");
        return true;
      }
      if (SocksRcvdCount_ < 2) return true;
      // Clears the count for the next reply but not the buffer, so byte() below still reads this
      // one.
      SocksRcvdCount_ = 0;
      if (byte(0) != 5) {
        SocksError(20002, "socks version error");
      } else if (byte(1) == 0) {
        // A user name was offered but the proxy does not want it; the application is told before
        // the connect request goes out.
        if (SocksAuthMethod_ == 2) FireSocksAuthState(sasNotRequired);
        if (!alive.expired()) SendSocksRequest();
      } else if (byte(1) == 2) {
        SendSocksAuthentication();
      } else {
        SocksError(20003, "authentification method not acceptable");
      }
      return true;
    }
    case socksAuthentication: {
      if (ReceiveReply(kReplyBufferSize) < 0) return true;
      // The version is judged on the first byte alone; the status needs the second. More than two
      // bytes is an error, as the proxy has nothing to send before it gets the connect request.
      if (SocksRcvdCount_ >= 1 && byte(0) != 1) {
        SocksError(20002, "socks version error");
      } else if (SocksRcvdCount_ > 2) {
        SocksError(20001, "too much data availaible");
      } else if (SocksRcvdCount_ == 2) {
        if (byte(1) != 0) {
          SocksError(20015, "socks authentication failed");
        } else {
          SocksRcvdCount_ = 0;
          FireSocksAuthState(sasSucceeded);
          if (!alive.expired()) SendSocksRequest();
        }
      }
      return true;
    }
    case socksConnectRequest: {
      if (level4) {
        // A level-4 reply has exactly 8 bytes. Reading no further leaves the session's first data
        // in the socket, so this branch needs no leftover handling.
        if (ReceiveReply(8) < 0) return true;
        if (SocksRcvdCount_ < 8) return true;
        SocksRcvdCount_ = 0;
        if (byte(0) != 0) {
          SocksError(20002, "socks version error");
          return true;
        }
        switch (byte(1)) {
          case 90:
            SocksPhase_ = socksData;
            SessionConnectedStage(0);
            if (alive.expired() || SocketHandle() < 0) return true;
            // With the phase now socksData this reaches the base class, which handles data that
            // arrived along with the reply.
            return FireDataAvailable(0);
          case 91: SocksError(20016, "request rejected or failed"); break;
          case 92: SocksError(20008, "connection refused"); break;
          case 93: SocksError(20015, "authentification failed"); break;
          default: SocksError(20012, "unassigned error #" + IntToStr(byte(1))); break;
        }
        return true;
      }
      if (ReceiveReply(kReplyBufferSize) < 0) return true;
      if (SocksRcvdCount_ >= 1 && byte(0) != 5) {
        SocksError(20002, "socks version error");
        return true;
      }
      // Tested as soon as two bytes are in, because a proxy that refuses may close without sending
      // the rest.
      if (SocksRcvdCount_ >= 2 && byte(1) != 0) {
        static const char* const kReplies[] = {"general SOCKS server failure", "connection not allowed by ruleset",
                                               "network unreachable",          "host unreachable",
                                               "connection refused",           "time to live expired",
                                               "command not supported",        "address type not supported"};
        int code = byte(1);
        // Codes 1 to 8 index the table from 0 and map to 20004 to 20011: code 5 gives 20008, the
        // number level 4 uses for a refused connection.
        if (code >= 1 && code <= 8)
          SocksError(20003 + code, kReplies[code - 1]);
        else
          SocksError(20012, "unassigned error #" + IntToStr(code));
        return true;
      }
      // Five bytes are the least needed, since for a host name the fifth holds its length.
      if (SocksRcvdCount_ < 5) return true;
      int type = byte(3);
      // Type 1 is 4 header, 4 address and 2 port bytes. Type 3 adds a length byte, so an 11-byte
      // name gives 18. Other types are refused below, for which 5 bytes suffice.
      int total = type == 1 ? 10 : type == 3 ? byte(4) + 7 : 5;
      if (SocksRcvdCount_ < total) return true;
      int portAt;
      if (type == 1) {
        SocksReplyAddr_ =
            IntToStr(byte(4)) + "." + IntToStr(byte(5)) + "." + IntToStr(byte(6)) + "." + IntToStr(byte(7));
        portAt = 8;
      } else if (type == 3) {
        SocksReplyAddr_.assign(SocksRcvBuf_.data() + 5, static_cast<std::size_t>(byte(4)));
        portAt = 5 + byte(4);
      } else {
        SocksError(20011, "address type not supported");
        return true;
      }
      // High byte first: 4 and 56 give 4 * 256 + 56 = 1080.
      SocksReplyPort_ = IntToStr(byte(portAt) * 256 + byte(portAt + 1));
      // The bytes behind the reply are the first data of the session; they
      // are there before OnSessionConnected, so a handler reads them first.
      SocksLeftoverPos_ = portAt + 2;
      // With 14 bytes received and an IPv4 reply, portAt is 8, the session data starts at 10 and 4
      // bytes are left over.
      SocksLeftoverCount_ = std::max(0, SocksRcvdCount_ - SocksLeftoverPos_);
      SocksPhase_ = socksData;
      SessionConnectedStage(0);
      if (alive.expired() || SocketHandle() < 0) return true;
      return FireDataAvailable(0);
    }
    default: SocksError(20013, "internal error"); return false;
  }
}

void TCustomSocksAsyncSocket::FireSessionClosed(std::uint16_t error) {
  // A close during authentication counts as its failure. After SocksError the phase is already
  // socksData, so this does not fire.
  if (SocksPhase_ == socksAuthentication) {
    std::weak_ptr<int> alive = Alive();
    FireSocksAuthState(sasFailed);
    if (alive.expired()) return;
  }
  TCustomAsyncSocket::FireSessionClosed(error);
}

void TCustomSocksAsyncSocket::DoCloseEvent(std::uint16_t error) {
  if (SocksPhase_ == socksData || State() != wsConnected) {
    TCustomAsyncSocket::DoCloseEvent(error);
    return;
  }
  // The proxy went away during the exchange. What it sent last may still
  // finish the exchange; otherwise the session ends as a failed connect
  // instead of a quiet close that would look like success.
  std::weak_ptr<int> alive = Alive();
  // wsoNoReceiveLoop is masked out so that everything the proxy still sent is read now; no later
  // event would bring it.
  ReceiveLoop(0, ComponentOptions & ~SocketOption(wsoNoReceiveLoop));
  if (alive.expired()) return;
  if (SocksPhase_ != socksData && SocketHandle() >= 0) {
    // Fired here because SocksError moves the phase to socksData, after which FireSessionClosed no
    // longer reports it.
    if (SocksPhase_ == socksAuthentication) {
      FireSocksAuthState(sasFailed);
      if (alive.expired()) return;
    }
    // An orderly close arrives with error 0, which the connected stage would take for success, so
    // WSAECONNRESET stands in for it.
    SocksError(error != 0 ? static_cast<int>(error) : static_cast<int>(WSAECONNRESET), "data receive error");
    return;
  }
  // The last data completed the handshake or the socket is already closed, so the close proceeds
  // as for a plain connection.
  TCustomAsyncSocket::DoCloseEvent(error);
}

}  // namespace qx
