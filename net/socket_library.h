// The socket library as the socket classes and the HTTP client see it: the
// process-wide binding (user count and the requested version, fixed once the
// first socket call ran), the WinSock error numbers the application branches
// on with their texts, the translation of POSIX errors into those numbers,
// and the shared routines: decimal and dotted-address parsing, host, port and
// protocol resolution (blocking) and the local host name.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The socket family's exception: a message and nothing more.
class ESocketException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The class library's range error (a port above 65535).
class ERangeError : public std::out_of_range {
 public:
  ERangeError() : std::out_of_range("Range check error") {}
};

// WinSock error numbers, kept as the application knows them.
enum : int {
  WSAEINTR = 10004,
  WSAEBADF = 10009,
  WSAEACCES = 10013,
  WSAEFAULT = 10014,
  WSAEINVAL = 10022,
  WSAEMFILE = 10024,
  WSAEWOULDBLOCK = 10035,
  WSAEINPROGRESS = 10036,
  WSAEALREADY = 10037,
  WSAENOTSOCK = 10038,
  WSAEDESTADDRREQ = 10039,
  WSAEMSGSIZE = 10040,
  WSAEPROTOTYPE = 10041,
  WSAENOPROTOOPT = 10042,
  WSAEPROTONOSUPPORT = 10043,
  WSAESOCKTNOSUPPORT = 10044,
  WSAEOPNOTSUPP = 10045,
  WSAEPFNOSUPPORT = 10046,
  WSAEAFNOSUPPORT = 10047,
  WSAEADDRINUSE = 10048,
  WSAEADDRNOTAVAIL = 10049,
  WSAENETDOWN = 10050,
  WSAENETUNREACH = 10051,
  WSAENETRESET = 10052,
  WSAECONNABORTED = 10053,
  WSAECONNRESET = 10054,
  WSAENOBUFS = 10055,
  WSAEISCONN = 10056,
  WSAENOTCONN = 10057,
  WSAESHUTDOWN = 10058,
  WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061,
  WSAENAMETOOLONG = 10063,
  WSAEHOSTDOWN = 10064,
  WSAEHOSTUNREACH = 10065,
  WSANOTINITIALISED = 10093,
  WSAHOST_NOT_FOUND = 11001,
  WSATRY_AGAIN = 11002,
  WSANO_RECOVERY = 11003,
  WSANO_DATA = 11004,
};

// The calling thread's last socket error, in WinSock numbering.
int WSAGetLastError();
void WSASetLastError(int code);
// POSIX errno and getaddrinfo results in WinSock numbering.
int WsaErrorFromErrno(int err);
int WsaErrorFromAddrInfo(int eai);
// Sets the last error from errno and returns it.
int SetLastErrorFromErrno();

// The text of a WinSock error number ("Not a WinSock error" for others).
std::string WinsockErrorText(int code);

// The binding: live socket objects plus counted calls in flight. The first
// socket call starts the library, which fixes the requested version until
// the last user is gone and the library is released.
void AddWinsockUser();
void DropWinsockUser();
int WinsockUserCount();
void StartWinsock();  // marks the library started (first socket call)
bool WinsockStarted();
// Releases the library when no user is left; the next call starts it again.
void ReleaseWinsock();
std::uint8_t WinsockReqVerLow();
std::uint8_t WinsockReqVerHigh();
// The version word the first start requests: (high << 8) | low.
std::uint16_t WinsockVersionRequested();
// False when the library is started and the value differs (refused).
bool SetWinsockReqVerLow(std::uint8_t v);
bool SetWinsockReqVerHigh(std::uint8_t v);

// Decimal digits after leading blanks; saturates instead of overflowing.
std::int64_t ParseDecimal(std::string_view text);
bool IsDecimalDigit(char c);
bool IsDottedAddress(std::string_view text);

// Address in network order; raises ESocketException.
std::uint32_t AsyncSocketResolveHost(const std::string& host);
// Port in host order; raises ESocketException or ERangeError.
std::uint16_t AsyncSocketResolvePort(const std::string& port, const std::string& proto);
int AsyncSocketResolveProto(const std::string& proto);
// Raises ESocketException "Winsock.GetHostName failed".
std::string LocalHostName();

// Name lookups, replaceable for tests. Forward: up to 256 addresses in
// network order and the official name; returns 0 or a WinSock error.
// Reverse: the host name of an address in network order.
struct TNameResolver {
  std::function<int(const std::string& host, std::vector<std::uint32_t>& addrs, std::string& name)> byName;
  std::function<int(std::uint32_t addr, std::string& name)> byAddr;
};
// Empty functions restore the system's resolver.
void SetNameResolver(TNameResolver resolver);
// The resolver in force (the system's where none is set).
TNameResolver CurrentResolver();

// Dotted text of an address in network order.
std::string DottedAddress(std::uint32_t networkOrder);
// inet_addr: the address in network order, or all ones when the text is not one.
std::uint32_t InetAddr(const std::string& text);

}  // namespace qx
