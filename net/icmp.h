// TICMP: one ICMP echo request (ping) to an address, waited for at most
// Timeout ms on the calling thread, with the status codes and texts of the
// platform's echo service. The echo goes through a replaceable service: the
// system's (an ICMP datagram socket where the system allows one, else a raw
// socket where permitted) or one a test provides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace qx {

class TICMPException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// IP status codes of an echo.
enum : int {
  IP_SUCCESS = 0,
  IP_BUF_TOO_SMALL = 11001,
  IP_DEST_NET_UNREACHABLE = 11002,
  IP_DEST_HOST_UNREACHABLE = 11003,
  IP_DEST_PROT_UNREACHABLE = 11004,
  IP_DEST_PORT_UNREACHABLE = 11005,
  IP_NO_RESOURCES = 11006,
  IP_BAD_OPTION = 11007,
  IP_HW_ERROR = 11008,
  IP_PACKET_TOO_BIG = 11009,
  IP_REQ_TIMED_OUT = 11010,
  IP_BAD_REQ = 11011,
  IP_BAD_ROUTE = 11012,
  IP_TTL_EXPIRED_TRANSIT = 11013,
  IP_TTL_EXPIRED_REASSEM = 11014,
  IP_PARAM_PROBLEM = 11015,
  IP_SOURCE_QUENCH = 11016,
  IP_OPTION_TOO_BIG = 11017,
  IP_BAD_DESTINATION = 11018,
  IP_GENERAL_FAILURE = 11050,
};

// IP header options of the request, and as the reply carried them.
struct TIpOptionInformation {
  std::uint8_t Ttl = 0;
  std::uint8_t Tos = 0;
  std::uint8_t Flags = 0;  // 2: don't fragment
  std::uint8_t OptionsSize = 0;
  std::uint32_t OptionsData = 0;
};

// The reply record (28 bytes, as the platform's echo service filled it).
struct TIcmpEchoReply {
  std::uint32_t Address = 0;  // network order: who answered
  std::uint32_t Status = 0;
  std::uint32_t RoundTripTime = 0;  // ms
  std::uint16_t DataSize = 0;
  std::uint16_t Reserved = 0;
  std::uint32_t Data = 0;  // the reply's data are not kept
  TIpOptionInformation Options;
};
static_assert(sizeof(TIcmpEchoReply) == 28);

// The echo service.
class TIcmpService {
 public:
  virtual ~TIcmpService() = default;
  // False when no echo channel can be opened.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Sends one echo request with the data and waits up to timeoutMs for its
  // answer; returns the number of replies (0 or 1) and sets the status.
  virtual int SendEcho(std::uint32_t address, const std::string& data, const TIpOptionInformation& options,
                       std::uint32_t timeoutMs, TIcmpEchoReply& reply, int& status) = 0;
};

// The system's echo service.
std::unique_ptr<TIcmpService> SystemIcmpService();

class TICMP {
 public:
  using TDisplayHandler = std::function<void(TICMP* sender, const std::string& text)>;
  using TRequestHandler = std::function<void(TICMP* sender)>;
  using TReplyHandler = std::function<void(TICMP* sender, int replies)>;

  // The 45 characters at the start of every echo's data (blanks follow).
  static const char* const kIdentification;

  // nullptr: the system's service. Raises TICMPException "Unable to get ping
  // handle" when no echo channel can be opened.
  explicit TICMP(std::unique_ptr<TIcmpService> service = nullptr);
  ~TICMP();
  TICMP(const TICMP&) = delete;
  TICMP& operator=(const TICMP&) = delete;

  const std::string& Address() const { return Address_; }
  // A different text forgets the resolved address.
  void AssignAddress(const std::string& text);
  void ResolveHost();
  // Number of replies; raises ERangeError for TTL or Flags outside 0..255, a
  // negative Timeout or a Size outside 0..65535.
  int SendEcho();
  std::string StatusText() const;
  static std::string StatusText(int code);

  const std::string& HostName() const { return HostName_; }
  const std::string& HostIP() const { return HostIP_; }
  std::uint32_t IPAddress() const { return IPAddress_; }
  bool Resolved() const { return Resolved_; }
  int LastStatus() const { return LastStatus_; }
  const TIcmpEchoReply& LastReply() const { return LastReply_; }
  // The data of the last request (tests).
  const std::string& LastRequestData() const { return LastRequestData_; }

  int Size = 56;
  int Timeout = 4000;
  int TTL = 64;
  int Flags = 0;
  TDisplayHandler DisplayHandler;
  TRequestHandler RequestHandler;
  TReplyHandler ReplyHandler;

 private:
  std::unique_ptr<TIcmpService> Service_;
  TIcmpEchoReply LastReply_;
  std::string Address_, HostName_, HostIP_, LastRequestData_;
  std::uint32_t IPAddress_ = 0xFFFFFFFFu;
  int LastStatus_ = 0;
  bool Resolved_ = false;
};

}  // namespace qx
