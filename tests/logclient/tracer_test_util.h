// Shared pieces of the logging-client tests: a private socket path and
// configuration folder per test, an in-process receiver, and a logging
// object whose clock, ids and names are fixed so packets can be compared
// byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "logclient/tracer.h"
#include "logclient/tracer_packet.h"
#include "logclient/tracer_receiver.h"

namespace qx::test {

inline std::string UniqueName(const char* what) {
  static int counter = 0;
  return "/tmp/qxlc-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + what;
}

// A logging object with a fixed time stamp, ids and names, that never finds
// a receiver program unless DispatcherPath is set, and counts its attempts
// to start one.
class FixedTracer : public TTracer {
 public:
  std::string DispatcherPath;
  std::string DispatcherFileName = "qx-tracer-test-no-such-program";
  int StartAttempts = 0;
  int LastStartedPid = 0;

  TTracerTimeStamp GetTimeStamp() override { return {45296789, 739000}; }  // 12:34:56.789
  std::uint32_t GetProcessId() override { return 0x01020304; }
  std::uint32_t GetThreadId() override { return 4242; }
  std::string GetComputerName() override { return "HOSTNAME"; }
  std::string GetAppName() override { return "qxapp"; }
  std::string ReadDispatcherPath() override { return DispatcherPath; }
  std::string GetDispatcherFileName() override { return DispatcherFileName; }
  void StartDispatcher(const std::string& path, TracerWindow& window) override {
    ++StartAttempts;
    TTracer::StartDispatcher(path, window);
  }
  TracerWindow WaitForDispatcher(int pid) override {
    LastStartedPid = pid;
    return TTracer::WaitForDispatcher(pid);
  }
};

// Each test gets its own socket path and an empty configuration folder.
class TracerTest : public ::testing::Test {
 protected:
  TracerTest() : socketPath_(UniqueName(".sock")), configDir_(UniqueName("-config")), rx(socketPath_) {
    std::filesystem::create_directories(configDir_);
    ::setenv("QX_TRACER_SOCKET", socketPath_.c_str(), 1);
    ::setenv("QX_CONFIG_DIR", configDir_.c_str(), 1);
  }
  ~TracerTest() override {
    rx.Stop();
    std::error_code ec;
    std::filesystem::remove_all(configDir_, ec);
  }

  void StartReceiver() {
    std::string error;
    ASSERT_TRUE(rx.Start(&error)) << error;
  }

  // The packets received so far, decoded; a malformed one fails the test.
  std::vector<DecodedTracerPacket> Received() {
    std::vector<DecodedTracerPacket> out;
    for (const ReceivedTracerPacket& p : rx.Packets()) {
      DecodedTracerPacket d;
      std::string error;
      EXPECT_TRUE(DecodeTracerPacket(p.Bytes.data(), p.Bytes.size(), d, &error)) << error;
      EXPECT_EQ(p.MsgType, d.Fields.MsgType) << "frame type and packet type differ";
      out.push_back(d);
    }
    return out;
  }

  std::vector<int> ReceivedTypes() {
    std::vector<int> types;
    for (const ReceivedTracerPacket& p : rx.Packets()) types.push_back(p.MsgType);
    return types;
  }

  std::string socketPath_;
  std::string configDir_;
  TracerReceiver rx;
};

}  // namespace qx::test
