// The system's echo service over an ICMP socket: the unprivileged datagram
// socket where the system allows it, else a raw socket where permitted.
#include <arpa/inet.h>
#include <errno.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "net/dispatcher.h"
#include "net/icmp.h"

namespace qx {

namespace {

// Shared by all services in the process and atomic, so echoes from different threads draw
// different numbers until the low 16 bits wrap.
std::atomic<unsigned> g_sequence{0};

// Internet checksum: adds big-endian 16-bit words, folds the carries back in and returns the
// complement. Eight bytes holding 8 and then zeros sum to 0x0800 and give 0xF7FF.
std::uint16_t Checksum(const std::uint8_t* p, std::size_t n) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < n; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
  // An odd last byte counts as the high half of a word padded with zero.
  if (n & 1) sum += static_cast<std::uint32_t>(p[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

// The IP status of an ICMP error message.
int StatusOfIcmpError(int type, int code) {
  switch (type) {
    case 3:
      // Codes 0, 6, 9 and 11 concern the network; codes not listed here count as an unreachable
      // host.
      switch (code) {
        case 0:
        case 6:
        case 9:
        case 11: return IP_DEST_NET_UNREACHABLE;
        case 2: return IP_DEST_PROT_UNREACHABLE;
        case 3: return IP_DEST_PORT_UNREACHABLE;
        case 4: return IP_PACKET_TOO_BIG;
        default: return IP_DEST_HOST_UNREACHABLE;
      }
    case 4: return IP_SOURCE_QUENCH;
    case 11: return code == 0 ? IP_TTL_EXPIRED_TRANSIT : IP_TTL_EXPIRED_REASSEM;
    case 12: return IP_PARAM_PROBLEM;
    default: return IP_GENERAL_FAILURE;
  }
}

// Maps local socket errors to the same status range, so callers see one set of codes whether the
// network or this host refused the packet.
int StatusOfErrno(int err) {
  switch (err) {
    case EMSGSIZE: return IP_PACKET_TOO_BIG;
    case ENETUNREACH: return IP_DEST_NET_UNREACHABLE;
    case EHOSTUNREACH: return IP_DEST_HOST_UNREACHABLE;
    case ENOBUFS:
    case ENOMEM: return IP_NO_RESOURCES;
    default: return IP_GENERAL_FAILURE;
  }
}

class TSocketIcmpService : public TIcmpService {
 public:
  // Close resets the descriptor to -1, so this second call after an explicit Close does nothing.
  ~TSocketIcmpService() override { Close(); }

  bool Open() override {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = false;
    if (fd_ < 0) {
      fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
      raw_ = true;
    }
    if (fd_ < 0) return false;
    // Only the datagram socket needs these: errors arrive through its error queue and the TTL as a
    // control message. A raw socket delivers the IP header and the ICMP errors themselves.
    if (!raw_) {
      int one = 1;
      ::setsockopt(fd_, IPPROTO_IP, IP_RECVERR, &one, sizeof one);
      ::setsockopt(fd_, IPPROTO_IP, IP_RECVTTL, &one, sizeof one);
    }
    // The low 16 bits of the process id, as the header field is 16 bits wide: 70000 becomes 4464.
    id_ = static_cast<std::uint16_t>(::getpid() & 0xFFFF);
    return true;
  }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int SendEcho(std::uint32_t address, const std::string& data, const TIpOptionInformation& options,
               std::uint32_t timeoutMs, TIcmpEchoReply& reply, int& status) override {
    reply = TIcmpEchoReply{};
    status = IP_GENERAL_FAILURE;
    if (fd_ < 0) return 0;
    int ttl = options.Ttl;
    // Socket options outlast the call, so a TTL of 0 leaves the previous one in force.
    if (ttl > 0) ::setsockopt(fd_, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    int tos = options.Tos;
    ::setsockopt(fd_, IPPROTO_IP, IP_TOS, &tos, sizeof tos);
    // With don't fragment set, a packet larger than the path MTU fails with EMSGSIZE, which
    // becomes IP_PACKET_TOO_BIG.
    int pmtu = (options.Flags & 2) ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
    ::setsockopt(fd_, IPPROTO_IP, IP_MTU_DISCOVER, &pmtu, sizeof pmtu);

    const auto seq = static_cast<std::uint16_t>(++g_sequence & 0xFFFF);
    // The vector starts zeroed, which leaves the code at 0 and the checksum bytes at 0 while the
    // sum is taken.
    std::vector<std::uint8_t> packet(8 + data.size());
    packet[0] = 8;  // echo request
    packet[4] = static_cast<std::uint8_t>(id_ >> 8);
    packet[5] = static_cast<std::uint8_t>(id_ & 0xFF);
    packet[6] = static_cast<std::uint8_t>(seq >> 8);
    packet[7] = static_cast<std::uint8_t>(seq & 0xFF);
    if (!data.empty()) std::memcpy(packet.data() + 8, data.data(), data.size());
    std::uint16_t sum = Checksum(packet.data(), packet.size());
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum & 0xFF);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The address is already in network order, so it is not swapped.
    to.sin_addr.s_addr = address;
    const std::int64_t sent = MonotonicMs();
    if (::sendto(fd_, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
      status = StatusOfErrno(errno);
      return 0;
    }
    // A fixed deadline: unrelated packets and interrupted waits use up the same timeout instead of
    // restarting it.
    const std::int64_t end = sent + timeoutMs;
    std::vector<std::uint8_t> buf(65536 + 128);
    for (;;) {
      std::int64_t left = end - MonotonicMs();
      // A negative timeout would make poll wait forever; zero still picks up a reply that is
      // already queued.
      if (left < 0) left = 0;
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        status = IP_REQ_TIMED_OUT;
        return 0;
      }
      if (!raw_ && (p.revents & POLLERR)) {
        // False means no usable error was queued, so the wait goes on for the time left.
        if (ReadError(reply, status)) return 0;
        continue;
      }
      sockaddr_in from{};
      char control[256];
      iovec iov{buf.data(), buf.size()};
      msghdr msg{};
      msg.msg_name = &from;
      msg.msg_namelen = sizeof from;
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      msg.msg_control = control;
      msg.msg_controllen = sizeof control;
      // Does not block, so that poll alone decides how long to wait; if nothing is there after
      // all, the loop polls again.
      ssize_t n = ::recvmsg(fd_, &msg, MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        status = StatusOfErrno(errno);
        return 0;
      }
      const std::uint8_t* icmp = buf.data();
      std::size_t len = static_cast<std::size_t>(n);
      int replyTtl = 0;
      if (raw_) {
        if (len < 20) continue;
        // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes. The length check then
        // ensures a full 8-byte ICMP header behind it.
        std::size_t ihl = static_cast<std::size_t>(buf[0] & 0x0F) * 4;
        if (ihl < 20 || len < ihl + 8) continue;
        // Byte 8 of the IP header is the TTL.
        replyTtl = buf[8];
        icmp += ihl;
        len -= ihl;
      } else {
        if (len < 8) continue;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
          if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
            std::memcpy(&replyTtl, CMSG_DATA(c), sizeof replyTtl);
      }
      const int type = icmp[0];
      const auto gotId = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
      const auto gotSeq = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
      // The kernel puts its own identifier into echoes from a datagram socket and delivers only
      // matching replies, so the id is compared only for a raw socket, which also sees replies
      // meant for other processes.
      if (type == 0 && gotSeq == seq && (!raw_ || gotId == id_)) {
        reply.Address = from.sin_addr.s_addr;
        reply.Status = 0;
        reply.RoundTripTime = static_cast<std::uint32_t>(MonotonicMs() - sent);
        // Without the 8-byte ICMP header: 64 bytes received give 56.
        reply.DataSize = static_cast<std::uint16_t>(len - 8);
        reply.Options.Ttl = static_cast<std::uint8_t>(replyTtl);
        status = IP_SUCCESS;
        return 1;
      }
      // The least length is 36: the error's own 8-byte header, a quoted IP header of 20 and the
      // first 8 bytes of the quoted echo.
      if (raw_ && (type == 3 || type == 4 || type == 11 || type == 12) && len >= 8 + 20 + 8) {
        // An error about a packet of ours: its IP header and first bytes follow.
        const std::uint8_t* inner = icmp + 8;
        std::size_t innerIhl = static_cast<std::size_t>(inner[0] & 0x0F) * 4;
        if (innerIhl < 20 || len < 8 + innerIhl + 8) continue;
        const std::uint8_t* echo = inner + innerIhl;
        // The quoted bytes are the request as sent, hence type 8 with our id and sequence; errors
        // about other traffic are passed over and the wait continues.
        if (echo[0] == 8 && (echo[4] << 8 | echo[5]) == id_ && (echo[6] << 8 | echo[7]) == seq) {
          status = StatusOfIcmpError(type, icmp[1]);
          reply.Address = from.sin_addr.s_addr;
          reply.Status = static_cast<std::uint32_t>(status);
          return 0;
        }
      }
    }
  }

 private:
  // An error the datagram socket queued; true when it answered our echo.
  bool ReadError(TIcmpEchoReply& reply, int& status) {
    char data[512];
    char control[512];
    sockaddr_in from{};
    iovec iov{data, sizeof data};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    if (::recvmsg(fd_, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
      sock_extended_err err{};
      std::memcpy(&err, CMSG_DATA(c), sizeof err);
      // An ICMP origin means a router or host reported the error, so its type and code are mapped;
      // otherwise only the errno is used and the reply address stays 0.
      if (err.ee_origin == SO_EE_ORIGIN_ICMP) {
        status = StatusOfIcmpError(err.ee_type, err.ee_code);
        sockaddr_in offender{};
        // The address of the node that sent the error lies directly behind the error record in the
        // control data, so it is reached through the original buffer, not the local copy.
        std::memcpy(&offender, SO_EE_OFFENDER(reinterpret_cast<sock_extended_err*>(CMSG_DATA(c))), sizeof offender);
        reply.Address = offender.sin_addr.s_addr;
      } else {
        status = StatusOfErrno(static_cast<int>(err.ee_errno));
      }
      reply.Status = static_cast<std::uint32_t>(status);
      return true;
    }
    return false;
  }

  int fd_ = -1;
  bool raw_ = false;
  std::uint16_t id_ = 0;
};

}  // namespace

std::unique_ptr<TIcmpService> SystemIcmpService() { return std::make_unique<TSocketIcmpService>(); }

}  // namespace qx
