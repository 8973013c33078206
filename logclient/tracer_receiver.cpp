/*
 * Listens on a Unix-domain socket, collects the framed packets that senders deliver and answers
 * them while answering is on. Start claims the path and launches one worker thread; its Run loop
 * polls the wake pipe, the listening socket and the clients, and Serve cuts the received bytes
 * into frames. The mutex guards what callers and the worker share: the packet list, connection
 * count, reply settings and callback. Descriptors and clients have no lock, as they belong to the
 * worker from Start until Stop has joined it.
 */
#include "logclient/tracer_receiver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include "logclient/tracer_link.h"
#include "logclient/tracer_packet.h"

namespace qx {

namespace {

struct Client {
  int fd = -1;
  std::vector<std::uint8_t> buffer;
};

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

}  // namespace

struct TracerReceiver::State {
  mutable std::mutex lock;
  std::vector<ReceivedTracerPacket> packets;
  int connections = 0;
  std::int32_t reply = 1;
  bool answering = true;
  PacketCallback callback;

  int listenFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::thread thread;
  // A list, because Run keeps pointers to its elements while others are added or removed, which
  // could move the elements of a vector.
  std::list<Client> clients;

  void Run();
  // False when the client has to be dropped.
  bool Serve(Client& c);
};

TracerReceiver::TracerReceiver(std::string socketPath) : path_(std::move(socketPath)), state_(new State) {}

TracerReceiver::~TracerReceiver() { Stop(); }

bool TracerReceiver::Running() const { return state_->thread.joinable(); }

bool TracerReceiver::Start(std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (Running()) return true;
  sockaddr_un addr{};
  if (!FillAddress(path_, addr)) return fail("socket path is empty or too long: " + path_);

  struct stat st {};
  // lstat does not follow links, so a symbolic link at the path is refused like any other
  // non-socket. A socket file nobody listens on has to be removed, because bind fails on a path
  // that exists.
  if (::lstat(path_.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return fail("not a socket, left in place: " + path_);
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A full backlog (EAGAIN) also means someone is listening.
    const bool live = probe >= 0 && (::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ||
                                     errno == EAGAIN);
    if (probe >= 0) ::close(probe);
    if (live) return fail("another receiver is already listening on " + path_);
    ::unlink(path_.c_str());
  }

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail(std::string("cannot create a socket: ") + std::strerror(errno));
  // Only our own user may connect.
  const mode_t old = ::umask(0077);
  // bind creates the socket file, here with mode 0777 & ~0077 = 0700. Its error is kept at once
  // because later calls may change errno.
  const int b = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int bindErr = errno;
  ::umask(old);
  if (b != 0) {
    ::close(fd);
    return fail("cannot bind " + path_ + ": " + std::strerror(bindErr));
  }
  if (::listen(fd, 16) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(path_.c_str());
    return fail("cannot listen on " + path_ + ": " + std::strerror(e));
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(path_.c_str());
    return fail(std::string("cannot create a pipe: ") + std::strerror(e));
  }
  State& s = *state_;
  s.listenFd = fd;
  s.wakeRead = pipeFds[0];
  s.wakeWrite = pipeFds[1];
  s.thread = std::thread([&s] { s.Run(); });
  if (error) error->clear();
  return true;
}

void TracerReceiver::Stop() {
  State& s = *state_;
  if (!s.thread.joinable()) return;
  const char c = 'x';
  // The byte makes the wake pipe readable and so ends the unlimited poll in Run. Stop must not be
  // called from the packet callback: that runs on the worker, which cannot join itself.
  while (::write(s.wakeWrite, &c, 1) < 0 && errno == EINTR) {
  }
  s.thread.join();
  // Closing waits for the join; earlier, the worker could still poll or read a descriptor whose
  // number had been reused.
  for (Client& cl : s.clients) ::close(cl.fd);
  s.clients.clear();
  ::close(s.listenFd);
  ::close(s.wakeRead);
  ::close(s.wakeWrite);
  s.listenFd = s.wakeRead = s.wakeWrite = -1;
  ::unlink(path_.c_str());
}

std::vector<ReceivedTracerPacket> TracerReceiver::Packets() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->packets;
}

void TracerReceiver::ClearPackets() {
  std::lock_guard<std::mutex> g(state_->lock);
  state_->packets.clear();
}

int TracerReceiver::ConnectionCount() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->connections;
}

void TracerReceiver::SetReply(std::int32_t reply) {
  std::lock_guard<std::mutex> g(state_->lock);
  state_->reply = reply;
}

// While off, packets are still stored and the callback still runs; just the reply is held back, so
// a sender in Transmit waits out its timeout.
void TracerReceiver::SetAnswering(bool answering) {
  std::lock_guard<std::mutex> g(state_->lock);
  state_->answering = answering;
}

void TracerReceiver::SetPacketCallback(PacketCallback callback) {
  std::lock_guard<std::mutex> g(state_->lock);
  state_->callback = std::move(callback);
}

void TracerReceiver::State::Run() {
  std::vector<pollfd> fds;
  std::vector<Client*> order;
  while (true) {
    fds.clear();
    order.clear();
    fds.push_back({wakeRead, POLLIN, 0});
    fds.push_back({listenFd, POLLIN, 0});
    for (Client& c : clients) {
      fds.push_back({c.fd, POLLIN, 0});
      order.push_back(&c);
    }
    const int r = ::poll(fds.data(), fds.size(), -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;  // asked to stop
    if (fds[1].revents & POLLIN) {
      while (true) {
        const int cfd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (cfd < 0) break;
        clients.push_back(Client{cfd, {}});
        std::lock_guard<std::mutex> g(lock);
        ++connections;
      }
    }
    // order[i] belongs to fds[i + 2], after the pipe and the listener. Clients accepted just above
    // are not in order yet and get their turn after the next poll.
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (fds[i + 2].revents == 0) continue;
      Client* c = order[i];
      if (!Serve(*c)) {
        ::close(c->fd);
        clients.remove_if([c](const Client& x) { return &x == c; });
      }
    }
  }
}

bool TracerReceiver::State::Serve(Client& c) {
  // One read per wake-up, so the buffer holds at most one partial frame
  // plus one chunk.
  std::uint8_t chunk[65536];
  ssize_t n;
  do {
    n = ::recv(c.fd, chunk, sizeof chunk, 0);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return false;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
  c.buffer.insert(c.buffer.end(), chunk, chunk + n);
  std::size_t at = 0;
  while (c.buffer.size() - at >= 8) {
    const std::uint8_t* head = c.buffer.data() + at;
    const std::uint32_t size = tracer_packet::GetInt(head + 4);
    if (size > kTracerMaxPacket) return false;  // not a sender of ours
    // A frame may arrive in pieces. Suppose 300 bytes are buffered and the header gives 228: the
    // frame takes 8 + 228 = 236, and the 64 left over wait as the start of the next.
    if (c.buffer.size() - at - 8 < size) break;
    ReceivedTracerPacket packet;
    packet.MsgType = static_cast<std::int32_t>(tracer_packet::GetInt(head));
    packet.Bytes.assign(head + 8, head + 8 + size);
    at += 8 + static_cast<std::size_t>(size);

    DecodedTracerPacket decoded;
    const bool wellFormed = DecodeTracerPacket(packet.Bytes.data(), packet.Bytes.size(), decoded);
    PacketCallback cb;
    std::int32_t reply;
    bool answer;
    {
      std::lock_guard<std::mutex> g(lock);
      packets.push_back(packet);
      cb = callback;
      // A packet that fails decoding is still stored and passed on, but answered with 0.
      reply = wellFormed ? this->reply : 0;
      answer = answering;
    }
    // Called without the lock, so the callback may use Packets or SetReply; a reply set there
    // counts from the next packet. The packet is stored and the callback done before the answer
    // goes out.
    if (cb) cb(packet);
    if (answer) {
      std::uint8_t out[4];
      for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(reply) >> (8 * i));
      // Four bytes always fit an idle socket's buffer; a sender that lets
      // replies pile up is dropped.
      ssize_t w;
      do {
        w = ::send(c.fd, out, sizeof out, MSG_NOSIGNAL);
      } while (w < 0 && errno == EINTR);
      if (w != static_cast<ssize_t>(sizeof out)) return false;
    }
  }
  // Finished frames are removed together after the loop, so the remaining bytes are shifted once
  // and not for each frame.
  c.buffer.erase(c.buffer.begin(), c.buffer.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

}  // namespace qx
