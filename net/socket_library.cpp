/*
 * Gives POSIX sockets a WinSock face: error numbers, a start and release state, and blocking name
 * resolution. The binding and the replaceable resolver are process-wide, each behind its own
 * mutex, while the last error belongs to the calling thread. The AsyncSocketResolve functions
 * check their argument, mark the library started, try the numeric form and then fall back to a
 * lookup. A failed lookup stores its code as the last error before it throws, since the exception
 * carries only text.
 */
#include "net/socket_library.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/core/text.h"

namespace qx {

namespace {

// One value per thread, so a failed lookup on one thread does not overwrite the error another is
// about to read.
thread_local int t_lastError = 0;

// State shared by the whole process; every field is read and written under lock.
struct Binding {
  std::mutex lock;
  int userCount = 0;
  bool started = false;
  std::uint8_t reqVerLow = 1;
  std::uint8_t reqVerHigh = 1;
};

// A function-local static is built on first use, so the binding is ready even when another file's
// static initialiser calls in.
Binding& TheBinding() {
  static Binding b;
  return b;
}

std::mutex g_resolverLock;
TNameResolver g_resolver;

// Collects distinct IPv4 addresses in the order the system returns them, at most 256. Asking for
// SOCK_STREAM keeps getaddrinfo from listing an address once per socket type. On failure there is
// no result list to free.
int SystemByName(const std::string& host, std::vector<std::uint32_t>& addrs, std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* res = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
  if (rc != 0) return WsaErrorFromAddrInfo(rc);
  // getaddrinfo puts the canonical name in the first entry only.
  if (res && res->ai_canonname) name = res->ai_canonname;
  for (addrinfo* p = res; p && addrs.size() < 256; p = p->ai_next) {
    if (p->ai_family != AF_INET) continue;
    std::uint32_t a = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    for (auto x : addrs) seen = seen || x == a;
    if (!seen) addrs.push_back(a);
  }
  ::freeaddrinfo(res);
  return addrs.empty() ? WSANO_DATA : 0;
}

int SystemByAddr(std::uint32_t addr, std::string& name) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = addr;
  char host[NI_MAXHOST] = {};
  // NI_NAMEREQD makes a missing name an error; without it the call would succeed and return the
  // address as digits.
  int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD);
  if (rc != 0) return WsaErrorFromAddrInfo(rc);
  name = host;
  return 0;
}

}  // namespace

int WSAGetLastError() { return t_lastError; }
void WSASetLastError(int code) { t_lastError = code; }

void SetNameResolver(TNameResolver resolver) {
  std::lock_guard<std::mutex> g(g_resolverLock);
  g_resolver = std::move(resolver);
}

TNameResolver CurrentResolver() {
  std::lock_guard<std::mutex> g(g_resolverLock);
  // Handing out a copy lets the slow lookup run without the lock, and a concurrent SetNameResolver
  // cannot destroy a function in use. The two directions fall back to the system separately, so a
  // test may replace just one.
  TNameResolver r = g_resolver;
  if (!r.byName) r.byName = SystemByName;
  if (!r.byAddr) r.byAddr = SystemByAddr;
  return r;
}

// Several errno values share one result: EPIPE becomes WSAECONNRESET like ECONNRESET, and ENOMEM
// becomes WSAENOBUFS. An errno without a case here gives WSAEINVAL, so a nonzero error never turns
// into 0.
int WsaErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where both names have the same value, as on Linux, a second label would be a duplicate case
    // and not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

int WsaErrorFromAddrInfo(int eai) {
  switch (eai) {
    case 0: return 0;
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
#ifdef EAI_NODATA
    // Not every C library defines this code or the next, hence the guards.
    case EAI_NODATA: return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return WSANO_DATA;
#endif
    // The real cause is in errno here, so nothing that may change errno can run between the failed
    // lookup and this call.
    case EAI_SYSTEM: return WsaErrorFromErrno(errno);
    default: return WSANO_RECOVERY;
  }
}

int SetLastErrorFromErrno() {
  // Call it straight after the failing system call, before another call replaces errno.
  t_lastError = WsaErrorFromErrno(errno);
  return t_lastError;
}

// Uses plain numbers because the table covers codes the enum lacks, such as 10059 and 10066.
std::string WinsockErrorText(int code) {
  switch (code) {
    case 0: return "No Error";
    case 10004: return "Interrupted system call";
    case 10009: return "Bad file number";
    case 10013: return "Permission denied";
    case 10014: return "Bad address";
    case 10022: return "Invalid argument";
    case 10024: return "Too many open files";
    case 10035: return "Operation would block";
    case 10036: return "Operation now in progress";
    case 10037: return "Operation already in progress";
    case 10038: return "Socket operation on non-socket";
    case 10039: return "Destination address required";
    case 10040: return "Message too long";
    case 10041: return "Protocol wrong type for socket";
    case 10042: return "Protocol not available";
    case 10043: return "Protocol not supported";
    case 10044: return "Socket type not supported";
    case 10045: return "Operation not supported on socket";
    case 10046: return "Protocol family not supported";
    case 10047: return "Address family not supported by protocol family";
    case 10048: return "Address already in use";
    case 10049: return "Address not available";
    case 10050: return "Network is down";
    case 10051: return "Network is unreachable";
    case 10052: return "Network dropped connection on reset";
    case 10053: return "Connection aborted";
    case 10054: return "Connection reset by peer";
    case 10055: return "No buffer space available";
    case 10056: return "Socket is already connected";
    case 10057: return "Socket is not connected";
    case 10058: return "Can't send after socket shutdown";
    case 10059: return "Too many references: can't splice";
    case 10060: return "Connection timed out";
    case 10061: return "Connection refused";
    case 10062: return "Too many levels of symbolic links";
    case 10063: return "File name too long";
    case 10064: return "Host is down";
    case 10065: return "No route to host";
    case 10066: return "Directory not empty";
    case 10067: return "Too many processes";
    case 10068: return "Too many users";
    case 10069: return "Disc quota exceeded";
    case 10070: return "Stale NFS file handle";
    case 10071: return "Too many levels of remote in path";
    case 10091: return "Network sub-system is unusable";
    case 10092: return "WinSock DLL cannot support this application";
    case 10093: return "WinSock not initialized";
    case 11001: return "Host not found";
    case 11002: return "Non-authoritative host not found";
    case 11003: return "Non-recoverable error";
    case 11004: return "No Data";
    default: return "Not a WinSock error";
  }
}

// The binding's mutex is not recursive: the functions from here to SetVer each take it, so none
// may call another while holding it.
void AddWinsockUser() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  ++TheBinding().userCount;
}

void DropWinsockUser() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  // Dropping the last user leaves the library started; that takes a separate ReleaseWinsock call.
  --TheBinding().userCount;
}

int WinsockUserCount() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  return TheBinding().userCount;
}

void StartWinsock() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  TheBinding().started = true;
}

bool WinsockStarted() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  return TheBinding().started;
}

void ReleaseWinsock() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  // Does nothing while users remain. Once released, the requested version can be changed again.
  if (TheBinding().started && TheBinding().userCount <= 0) TheBinding().started = false;
}

std::uint8_t WinsockReqVerLow() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  return TheBinding().reqVerLow;
}

std::uint8_t WinsockReqVerHigh() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  return TheBinding().reqVerHigh;
}

std::uint16_t WinsockVersionRequested() {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  // High byte first: the default 1 and 1 gives 0x0101, high 2 with low 1 gives 0x0201.
  return static_cast<std::uint16_t>((TheBinding().reqVerHigh << 8) | TheBinding().reqVerLow);
}

// Shared by both setters; the member pointer selects the byte. The test of started and the write
// happen under one lock, so a start cannot slip in between.
static bool SetVer(std::uint8_t Binding::*field, std::uint8_t v) {
  std::lock_guard<std::mutex> g(TheBinding().lock);
  // Tested before started, so that setting the present value again succeeds even on a running
  // library.
  if (TheBinding().*field == v) return true;
  if (TheBinding().started) return false;
  TheBinding().*field = v;
  return true;
}

bool SetWinsockReqVerLow(std::uint8_t v) { return SetVer(&Binding::reqVerLow, v); }
bool SetWinsockReqVerHigh(std::uint8_t v) { return SetVer(&Binding::reqVerHigh, v); }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Stops at the first character that is not a digit: "80abc" gives 80, and text without leading
// digits gives 0. Callers that need a number must test for a digit themselves.
std::int64_t ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = 0x7FFFFFFF;
  for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
    // The clamp below runs after each digit, so this product stays near 2 * 10^10 at most and
    // cannot overflow 64 bits.
    value = value * 10 + (text[i] - '0');
    if (value > kMax) value = kMax;  // saturate: far beyond any port or address group
  }
  return value;
}

bool IsDottedAddress(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '.') return false;
  int dots = 0;
  std::int64_t group = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      ++dots;
      // A dot closes the group before it, so that group is checked here; the last group has no dot
      // behind it and is checked in the final return. A fourth dot or a dot at the end is refused.
      if (dots > 3 || group > 255 || i + 1 >= text.size()) return false;
      if (!IsDecimalDigit(text[i + 1])) return false;
      group = 0;
    } else if (IsDecimalDigit(c)) {
      group = group * 10 + (c - '0');
      if (group > 256) group = 256;  // anything above 255 fails; no overflow
    } else {
      // The first other character must begin the trailing blanks; any non-blank after it fails the
      // text.
      for (; i < text.size(); ++i)
        if (text[i] != ' ') return false;
      break;
    }
  }
  return dots == 3 && group <= 255;
}

std::uint32_t InetAddr(const std::string& text) {
  in_addr a{};
  std::string t = Trim(text);
  if (::inet_aton(t.c_str(), &a) == 0) return 0xFFFFFFFFu;
  return a.s_addr;
}

std::string DottedAddress(std::uint32_t networkOrder) {
  char buf[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = networkOrder;
  ::inet_ntop(AF_INET, &a, buf, sizeof buf);
  return buf;
}

std::uint32_t AsyncSocketResolveHost(const std::string& host) {
  // The length is checked before blanks are trimmed, and before StartWinsock, so a refused name
  // does not fix the requested version.
  if (host.empty() || host.size() > 256)
    throw ESocketException("AsyncSocketResolveHost: '" + host + "' Invalid Hostname.");
  StartWinsock();
  std::string h = Trim(host);
  if (IsDottedAddress(h)) {
    std::uint32_t a = InetAddr(h);
    if (a == 0xFFFFFFFFu && h != "255.255.255.255")
      throw ESocketException("AsyncSocketResolveHost: '" + host + "' Invalid IP address.");
    return a;
  }
  std::vector<std::uint32_t> addrs;
  std::string name;
  int code = CurrentResolver().byName(h, addrs, name);
  // A replaced resolver may report success without an address; front() below needs at least one.
  if (code == 0 && addrs.empty()) code = WSANO_DATA;
  if (code != 0) {
    WSASetLastError(code);
    throw ESocketException("AsyncSocketResolveHost: Cannot convert host address '" + host + "', Error #" +
                           IntToStr(code));
  }
  return addrs.front();
}

std::uint16_t AsyncSocketResolvePort(const std::string& port, const std::string& proto) {
  if (port.empty() || port.size() >= 32) throw ESocketException("AsyncSocketResolvePort: Invalid Port.");
  if (proto.empty() || proto.size() >= 32) throw ESocketException("AsyncSocketResolvePort: Invalid Proto.");
  StartWinsock();
  if (IsDecimalDigit(port[0])) {
    // ParseDecimal saturates far above 65535, so a port with too many digits still ends in
    // ERangeError instead of wrapping to a valid one.
    std::int64_t v = ParseDecimal(port);
    if (v > 65535) throw ERangeError();
    return static_cast<std::uint16_t>(v);
  }
  std::string p = Trim(port);
  std::string pr = Trim(proto);
  // A protocol of nothing but blanks becomes nullptr, which matches a service under any protocol.
  servent* s = ::getservbyname(p.c_str(), pr.empty() ? nullptr : pr.c_str());
  if (!s) {
    WSASetLastError(WSANO_DATA);
    throw ESocketException("AsyncSocketResolvePort: Cannot convert port '" + port + "', Error #" +
                           IntToStr(WSANO_DATA));
  }
  // getservbyname delivers the port in network order; callers expect host order.
  return ntohs(static_cast<std::uint16_t>(s->s_port));
}

int AsyncSocketResolveProto(const std::string& proto) {
  if (proto.empty() || proto.size() >= 32) throw ESocketException("AsyncSocketResolveProto: Invalid Protocol.");
  StartWinsock();
  // A number is passed on without a lookup; the saturation limit 0x7FFFFFFF still fits an int.
  if (IsDecimalDigit(proto[0])) return static_cast<int>(ParseDecimal(proto));
  std::string p = LowerCase(Trim(proto));
  // The three common names are answered here and so do not depend on the system's protocol
  // database.
  if (p == "tcp") return 6;
  if (p == "udp") return 17;
  if (p == "raw") return 255;
  protoent* e = ::getprotobyname(p.c_str());
  if (!e) {
    WSASetLastError(WSANO_DATA);
    throw ESocketException("AsyncSocketResolveProto: Cannot convert protocol '" + proto + "', Error #" +
                           IntToStr(WSANO_DATA));
  }
  return e->p_proto;
}

std::string LocalHostName() {
  // Counted as a user for the length of the call, so a ReleaseWinsock on another thread cannot
  // reset the started state meanwhile. The count is dropped before the result is tested, which
  // keeps it balanced when this throws.
  AddWinsockUser();
  StartWinsock();
  // Room for the longest host name Linux allows and its terminator.
  char buf[256] = {};
  // One byte less than the buffer, so its last zero always ends the string.
  int rc = ::gethostname(buf, sizeof buf - 1);
  DropWinsockUser();
  if (rc != 0) throw ESocketException("Winsock.GetHostName failed");
  return buf;
}

}  // namespace qx
