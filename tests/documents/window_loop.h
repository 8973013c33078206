// The window tests' message loop for sockets (the Qt loop, installed as the
// program installs it) and the scripted answers of their loopback servers.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "net/dispatcher.h"
#include "net/qt/qt_dispatcher.h"
#include "tests/net/loopback_peer.h"

namespace qx::documents::testing {

inline TDispatcher& Loop() {
  static TQtDispatcher d;
  SetDefaultDispatcher(&d);
  return d;
}

// Answers one request with Reply (after DelayMs) and closes.
inline qx::test::LoopbackPeer::Script Answer(std::string reply, int delayMs = 0) {
  return [reply, delayMs](qx::test::PeerConnection& c) {
    c.ReadRequest();
    if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    c.Write(reply);
    c.Close();
  };
}

inline std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

}  // namespace qx::documents::testing
