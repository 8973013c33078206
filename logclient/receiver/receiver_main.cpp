// qx-tracer-receiver: listens where the logging client sends its trace
// packets, prints each packet (type, category, text, details) on standard
// output and answers it with 1.
//
//   qx-tracer-receiver [--socket PATH]
//
// Without --socket it listens on the client's default path
// ($QX_TRACER_SOCKET, else $XDG_RUNTIME_DIR/quorlix-tracer.sock, else
// /tmp/quorlix-tracer-<uid>.sock). It runs until interrupted.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "logclient/tracer_link.h"
#include "logclient/tracer_packet.h"
#include "logclient/tracer_receiver.h"

namespace {

// Packet texts come from outside: control characters are shown escaped so
// that they cannot steer the terminal.
std::string Printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

void PrintPacket(const qx::ReceivedTracerPacket& packet) {
  qx::DecodedTracerPacket p;
  std::string error;
  if (!qx::DecodeTracerPacket(packet.Bytes.data(), packet.Bytes.size(), p, &error)) {
    std::printf("malformed packet of type %d, %zu bytes: %s\n", static_cast<int>(packet.MsgType),
                packet.Bytes.size(), error.c_str());
    std::fflush(stdout);
    return;
  }
  const std::string_view name = qx::TracerMessageTypeName(p.Fields.MsgType);
  std::printf("%d %s  category \"%s\"  text \"%s\"\n", static_cast<int>(p.Fields.MsgType),
              name.empty() ? "?" : std::string(name).c_str(), Printable(p.Fields.Category).c_str(),
              Printable(p.Text).c_str());
  // Details: one line each, as the sender broke them.
  std::string_view rest = p.Details;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of("\r\n");
    const std::string_view line = rest.substr(0, end);
    std::printf("    | %s\n", Printable(line).c_str());
    if (end == std::string_view::npos) break;
    if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ++end;
    rest.remove_prefix(end + 1);
  }
  std::fflush(stdout);
}

void Usage(std::FILE* to) {
  std::fprintf(to, "usage: qx-tracer-receiver [--socket PATH]\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = qx::TracerSocketPath();
  for (int i = 1; i < argc; ++i) {
    if ((std::strcmp(argv[i], "--socket") == 0 || std::strcmp(argv[i], "-s") == 0) && i + 1 < argc) {
      path = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(stdout);
      return 0;
    } else {
      Usage(stderr);
      return 2;
    }
  }

  // The signals that end the program are taken by sigwait below; block them
  // before the receiver's thread starts so that it inherits the mask.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  qx::TracerReceiver receiver(path);
  receiver.SetPacketCallback(PrintPacket);
  std::string error;
  if (!receiver.Start(&error)) {
    std::fprintf(stderr, "qx-tracer-receiver: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on %s\n", path.c_str());
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stop, &sig);
  receiver.Stop();
  return 0;
}
