/*
 * Sends one ping and keeps its outcome. The echo call resolves the assigned address text on first
 * use, builds the request data, hands it to the echo service and stores status and reply before
 * telling the reply handler. The resolved flag links these steps: it stays set between echoes, so
 * repeated pings skip the lookup until a different text is assigned. A Winsock user is added at
 * construction and dropped at destruction.
 */
#include "net/icmp.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/socket_library.h"
#include "platform/core/text.h"

namespace qx {

const char* const TICMP::kIdentification = "Quorlix connection check - echo request data.";
static_assert(sizeof("Quorlix connection check - echo request data.") == 46);

TICMP::TICMP(std::unique_ptr<TIcmpService> service) {
  AddWinsockUser();
  Service_ = service ? std::move(service) : SystemIcmpService();
  if (!Service_) {
    // The destructor does not run when a constructor throws, so the user added above must be
    // dropped by hand.
    DropWinsockUser();
    throw TICMPException("Unable to register icmp.dll");
  }
  if (!Service_->Open()) {
    DropWinsockUser();
    throw TICMPException("Unable to get ping handle");
  }
}

TICMP::~TICMP() {
  Service_->Close();
  DropWinsockUser();
}

void TICMP::AssignAddress(const std::string& text) {
  if (text == Address_) return;
  Address_ = text;
  Resolved_ = false;
}

void TICMP::ResolveHost() {
  IPAddress_ = InetAddr(Address_);
  // All ones marks text that is not a numeric address and goes to the resolver.
  if (IPAddress_ == 0xFFFFFFFFu) {
    std::vector<std::uint32_t> addrs;
    std::string name;
    TNameResolver resolver = CurrentResolver();
    int err = resolver.byName(Trim(Address_), addrs, name);
    if (err != 0 || addrs.empty()) {
      LastStatus_ = err != 0 ? err : WSANO_DATA;
      if (DisplayHandler) DisplayHandler(this, "Unable to resolve " + Address_);
      return;
    }
    IPAddress_ = addrs.front();
    HostName_ = name;
  } else {
    HostName_ = Address_;
  }
  HostIP_ = DottedAddress(IPAddress_);
  Resolved_ = true;
}

int TICMP::SendEcho() {
  LastStatus_ = 0;
  if (!Resolved_) ResolveHost();
  // This status replaces the resolver's code, which the display handler can read only while
  // ResolveHost calls it.
  if (!Resolved_ || IPAddress_ == 0xFFFFFFFFu) {
    LastStatus_ = IP_BAD_DESTINATION;
    if (DisplayHandler) DisplayHandler(this, "Invalid host address");
    return 0;
  }
  LastReply_ = TIcmpEchoReply{};
  if (RequestHandler) RequestHandler(this);
  // Checked after the request handler, which may still change these fields. The casts below rely
  // on it: a TTL of 256 would become 0.
  if (TTL < 0 || TTL > 255 || Flags < 0 || Flags > 255 || Timeout < 0 || Size < 0 || Size > 65535) throw ERangeError();
  std::string data(static_cast<std::size_t>(Size), ' ');
  // Size 56 gives the 45 characters and 11 blanks; Size 10 gives only the first 10 characters.
  std::memcpy(data.data(), kIdentification, std::min<std::size_t>(data.size(), std::strlen(kIdentification)));
  LastRequestData_ = data;
  TIpOptionInformation options;
  options.Ttl = static_cast<std::uint8_t>(TTL);
  options.Flags = static_cast<std::uint8_t>(Flags);
  TIcmpEchoReply reply;
  int status = 0;
  int replies = Service_->SendEcho(IPAddress_, data, options, static_cast<std::uint32_t>(Timeout), reply, status);
  LastStatus_ = status;
  LastReply_ = reply;
  if (ReplyHandler) ReplyHandler(this, replies);
  return replies;
}

std::string TICMP::StatusText() const { return StatusText(LastStatus_); }

std::string TICMP::StatusText(int code) {
  switch (code) {
    case 0: return "No error";
    case 11001: return "Buffer too small";
    case 11002: return "Destination network unreachable";
    case 11003: return "Destination host unreachable";
    case 11004: return "Destination protocol unreachable";
    case 11005: return "Destination port unreachable";
    case 11006: return "No resources";
    case 11007: return "Bad option";
    case 11008: return "Hardware error";
    case 11009: return "Packet too big";
    case 11010: return "Request timed out";
    case 11011: return "Bad request";
    case 11012: return "Bad route";
    case 11013: return "TTL expired in transit";
    case 11014: return "TTL expired in reassembly";
    case 11015: return "Parameter problem";
    case 11016: return "Source quench";
    case 11017: return "Option too big";
    case 11018: return "Bad Destination";
    case 11019: return "Address deleted";
    case 11020: return "Spec MTU change";
    case 11021: return "MTU change";
    case 11050: return "General failure";
    case 11255: return "Pending";
    default: return "ICMP error #" + IntToStr(code);
  }
}

}  // namespace qx
