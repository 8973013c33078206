// The way to the receiver of trace packets: a Unix-domain stream socket.
//
// Each packet travels as a frame: message type (4 bytes), packet size
// (4 bytes), both little-endian, then the packet bytes. The receiver answers
// every frame with a 4-byte little-endian integer. Every wait is bounded;
// a receiver that does not answer in time counts as a reply of 0.
#pragma once

#include <cstdint>
#include <string>

namespace qx {

// How long any one exchange or start-up may take.
inline constexpr int kTracerWaitMs = 2000;
// Largest packet a receiver accepts.
inline constexpr std::uint32_t kTracerMaxPacket = 64u << 20;

// The socket path: $QX_TRACER_SOCKET when set, else
// $XDG_RUNTIME_DIR/quorlix-tracer.sock, else /tmp/quorlix-tracer-<uid>.sock.
std::string TracerSocketPath();

// Identity of one live connection to a receiver; 0 means none. A receiver
// that went away and came back is reached under a new identity, which is how
// a sender notices a restarted receiver.
using TracerWindow = std::uint64_t;

// One sender's connection. Not safe for two threads at once.
class TracerLink {
 public:
  TracerLink() = default;
  ~TracerLink();
  TracerLink(const TracerLink&) = delete;
  TracerLink& operator=(const TracerLink&) = delete;

  // The live connection's identity; when the held connection is gone, one
  // attempt to connect to the receiver at TracerSocketPath() (no waiting).
  // Only a receiver run by the same user is accepted. 0 when none answers.
  TracerWindow Find();
  // Repeats Find until a receiver answers, the deadline passes or the given
  // started process (when Pid > 0) ends with a failure.
  TracerWindow WaitForReceiver(int pid, int timeoutMs = kTracerWaitMs);
  // Sends one frame over the connection named by Window and returns the
  // receiver's reply. 0 when Window is not the live connection, on any
  // failure and on a timeout; after a failure or a timeout the connection is
  // dropped, since a late reply could no longer be told apart.
  std::int32_t Transmit(TracerWindow window, std::int32_t msgType, const std::uint8_t* packet,
                        std::uint32_t size, int timeoutMs = kTracerWaitMs);
  void Close();

 private:
  bool Alive();
  int fd_ = -1;
  TracerWindow id_ = 0;
};

}  // namespace qx
