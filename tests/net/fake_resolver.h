// A name resolver for the tests: a few names stand for 127.0.0.1, one answers
// late, everything else is unknown (11001). No test ever asks a real server.
#pragma once

#include <arpa/inet.h>

#include <chrono>
#include <thread>

#include "net/async_socket.h"

namespace qx::test {

class ScopedFakeResolver {
 public:
  ScopedFakeResolver() {
    TNameResolver r;
    r.byName = [](const std::string& host, std::vector<std::uint32_t>& addrs, std::string& name) {
      if (host == "slow.host") std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (host == "localhost" || host == "test.host" || host == "slow.host" || host == "other.host") {
        addrs.push_back(htonl(0x7F000001));
        if (host == "test.host") addrs.push_back(htonl(0x7F000002));
        name = host;
        return 0;
      }
      if (host == "again.host") return static_cast<int>(WSATRY_AGAIN);
      return static_cast<int>(WSAHOST_NOT_FOUND);
    };
    r.byAddr = [](std::uint32_t addr, std::string& name) {
      if (addr == htonl(0x7F000001)) {
        name = "localhost";
        return 0;
      }
      return static_cast<int>(WSAHOST_NOT_FOUND);
    };
    SetNameResolver(r);
  }
  ~ScopedFakeResolver() { SetNameResolver({}); }
};

}  // namespace qx::test
