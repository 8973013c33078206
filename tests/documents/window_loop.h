// The window tests' message loop for sockets (the Qt loop, installed as the
// program installs it, for one test or from then on) and the request line of
// what a loopback server read.
#pragma once

#include <string>

#include "net/dispatcher.h"
#include "net/qt/qt_dispatcher.h"
#include "tests/net/loopback_peer.h"

namespace qx::documents::testing {

inline TDispatcher& Loop() {
  static TQtDispatcher d;
  SetDefaultDispatcher(&d);
  return d;
}

// Loop() installed for a test's lifetime; afterwards the process's own loop
// is the sockets' default again, as the tests that come next expect.
class ScopedWindowLoop {
 public:
  ScopedWindowLoop() { Loop(); }
  ~ScopedWindowLoop() { SetDefaultDispatcher(nullptr); }
  ScopedWindowLoop(const ScopedWindowLoop&) = delete;
  ScopedWindowLoop& operator=(const ScopedWindowLoop&) = delete;
};

inline std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

}  // namespace qx::documents::testing
