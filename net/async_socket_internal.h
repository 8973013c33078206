// The private helper that the asynchronous socket's source files share: the
// IPv4 socket address of a network-order address and port.
#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace qx {

inline sockaddr_in MakeAddr(std::uint32_t addrNet, std::uint16_t portNet) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = portNet;
  sa.sin_addr.s_addr = addrNet;
  return sa;
}

}  // namespace qx
