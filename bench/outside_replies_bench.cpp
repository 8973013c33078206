// Long replies from a server, read the way the user meets them: the
// updater's "Update Model Directory" window reading a "files" listing of
// many lines from a loopback server, and the communications centre asking
// for its topic list and getting a reply of many line feeds. Also the two
// readers alone (the listing and the board reply parsed from memory).
//
// Each run does one case and prints the time it took and the process's peak
// memory; run it under /usr/bin/time -v for the system's own figure:
//
//   bench_outside_replies listing-window 8000000   # lines of the listing
//   bench_outside_replies listing-parse 8000000
//   bench_outside_replies board-window 8000000     # bytes of line feeds
//   bench_outside_replies board-parse 8000000
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "documents/board_protocol.h"
#include "documents/communications_centre.h"
#include "documents/update_listing.h"
#include "documents/updater.h"
#include "engine/directories.h"
#include "net/qt/qt_dispatcher.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "tests/net/loopback_peer.h"

namespace qx::documents {
namespace {

using Clock = std::chrono::steady_clock;

long PeakKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Serves one request with a header and a body of Count line feeds, written
// piece by piece (the server holds none of it), then closes.
test::LoopbackPeer::Script ServeLineFeeds(std::size_t count) {
  return [count](test::PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n");
    const std::string piece(65536, '\n');
    for (std::size_t left = count; left > 0;) {
      const std::size_t n = std::min(left, piece.size());
      c.Write(piece.substr(0, n));
      left -= n;
    }
    c.Close();
  };
}

bool PumpUntil(TDispatcher& d, const std::function<bool()>& done, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    d.ProcessMessages(10);
  }
  return true;
}

int ListingWindow(TDispatcher& d, std::size_t lines) {
  test::LoopbackPeer peer({ServeLineFeeds(lines)});
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx-bench-updater";
  std::filesystem::create_directories(dir);
  engine::ProgramDirectory = dir.string() + "/";
  BoardWebHost = "127.0.0.1:" + peer.PortText();
  TUpdate1Form* f = Update1Form();
  f->ServerDirectory = "models";
  f->LocalDirectory = "macro";
  ShowUpdaterWindow();
  const bool read = PumpUntil(
      d, [&] { return f->UpdateButton->isEnabled(); }, 600);
  std::printf("listing read: %s, %d items shown, status \"%s\"\n", read ? "yes" : "no (10 minutes)",
              f->ListView1->topLevelItemCount(), f->StatusBar1->Panel(2).c_str());
  f->Hide();
  return read ? 0 : 1;
}

int BoardWindow(TDispatcher& d, std::size_t bytes) {
  test::LoopbackPeer peer({ServeLineFeeds(bytes)});
  TTimer::SetManualTicking(true);  // no connection check
  TDiscuss1Form* c = Discuss1Form();
  c->BoardAddress = "127.0.0.1:" + peer.PortText() + "/cgi-bin/board.cgi";
  c->GroupAddress = "Macro Group";
  c->Show();
  d.ProcessMessages(0);
  c->ChangeTopics();  // returns once the reply was read
  std::printf("log lines: %d, topics: %d\n", c->Memo4->LineCount(), c->ComboBox1->Count());
  c->Hide();
  return 0;
}

}  // namespace
}  // namespace qx::documents

int main(int argc, char** argv) {
  using namespace qx::documents;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s listing-window|listing-parse|board-window|board-parse <count>\n", argv[0]);
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string what = argv[1];
  const std::size_t n = std::strtoull(argv[2], nullptr, 10);
  const long before = PeakKiB();
  const auto start = Clock::now();
  int rc = 0;
  if (what == "listing-parse") {
    const std::string text(n, '\n');
    const TListing listing = ParseListing(text);
    std::printf("items: %zu\n", listing.Items.size());
  } else if (what == "board-parse") {
    const std::string text(n, '\n');
    const TBoardReply reply = ParseBoardReply(text);
    std::printf("lines: %zu\n", reply.Lines.size());
  } else {
    qx::TApplication app(argc, argv);
    qx::TQtDispatcher dispatcher;
    qx::SetDefaultDispatcher(&dispatcher);
    qx::ScriptedInteraction answers;  // message boxes are answered, not shown
    qx::ScopedInteraction installed(&answers);
    if (what == "listing-window")
      rc = ListingWindow(dispatcher, n);
    else if (what == "board-window")
      rc = BoardWindow(dispatcher, n);
    else
      rc = 2;
    for (const std::string& m : answers.Texts(qx::ScriptedInteraction::kMessage))
      std::printf("message: %s\n", m.c_str());
    qx::SetDefaultDispatcher(nullptr);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%s %zu: %.2f s, peak memory %.1f MB (%.1f MB at start)\n", what.c_str(), n, seconds, PeakKiB() / 1024.0,
              before / 1024.0);
  return rc;
}
