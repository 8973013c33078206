// A receiver of trace packets that runs inside the process on a thread of
// its own: it listens on a Unix-domain socket, keeps every frame it reads
// (message type and raw packet bytes) and answers each well-formed packet.
// The receiver program is built on it, and tests use it to see exactly what
// a sender delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx {

struct ReceivedTracerPacket {
  std::int32_t MsgType = 0;           // from the frame
  std::vector<std::uint8_t> Bytes;    // the packet as it arrived
};

class TracerReceiver {
 public:
  // Called on the receiver's thread for each packet, before it is answered.
  using PacketCallback = std::function<void(const ReceivedTracerPacket&)>;

  explicit TracerReceiver(std::string socketPath);
  ~TracerReceiver();
  TracerReceiver(const TracerReceiver&) = delete;
  TracerReceiver& operator=(const TracerReceiver&) = delete;

  // Creates the socket and starts listening. Fails, with a reason, when
  // another receiver already answers on the path or the socket cannot be
  // made. A stale socket file left by a receiver that died is replaced.
  bool Start(std::string* error = nullptr);
  // Closes every connection, removes the socket and stops the thread.
  // Received packets are kept. Start may be called again afterwards.
  void Stop();
  bool Running() const;
  const std::string& SocketPath() const { return path_; }

  std::vector<ReceivedTracerPacket> Packets() const;
  void ClearPackets();
  // Connections accepted since construction.
  int ConnectionCount() const;

  // The reply to each well-formed packet (default 1). A malformed one is
  // answered with 0.
  void SetReply(std::int32_t reply);
  // When false, packets are read and kept but never answered, like a
  // receiver that hangs.
  void SetAnswering(bool answering);
  // Set before Start.
  void SetPacketCallback(PacketCallback callback);

 private:
  struct State;
  std::string path_;
  std::unique_ptr<State> state_;
};

}  // namespace qx
