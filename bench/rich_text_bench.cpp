// Long rich texts read the way the user meets them: the report writer's
// window opening (its Open button's command) an RTF file of many paragraphs
// or a plain-text file of many lines, and the RTF reader alone.
//
// Each run does one case and prints the time it took, what the window holds
// and the process's peak memory; run it under /usr/bin/time -v for the
// system's own figure:
//
//   bench_rich_text report-rtf 10000000    # paragraphs ("\par")
//   bench_rich_text report-text 10000000   # lines
//   bench_rich_text rtf-parse 10000000
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "documents/report_writer.h"
#include "platform/core/rtf_model.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// "{\rtf1 " and Count paragraphs of one letter, or Count lines of one letter.
std::string LongText(bool rtf, std::size_t count) {
  std::string text = rtf ? "{\\rtf1 " : "";
  text.reserve(text.size() + count * (rtf ? 6 : 3) + 2);
  for (std::size_t i = 0; i < count; ++i) text += rtf ? "x\\par " : "x\r\n";
  if (rtf) text += "}";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s report-rtf|report-text|rtf-parse <count>\n", argv[0]);
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string what = argv[1];
  const std::size_t n = std::strtoull(argv[2], nullptr, 10);
  int rc = 0;
  if (what == "rtf-parse") {
    const std::string text = LongText(true, n);
    const long before = PeakKiB();
    const auto start = Clock::now();
    qx::rtf::Document doc;
    const bool read = qx::rtf::ParseRtf(text, doc);
    std::printf("read: %s, paragraphs kept: %zu, cut: %s\n", read ? "yes" : "no", doc.Blocks.size(),
                doc.Cut ? "yes" : "no");
    std::printf("%s %zu: %.2f s, peak memory %.1f MB (%.1f MB with the text, before reading)\n", what.c_str(), n,
                std::chrono::duration<double>(Clock::now() - start).count(), PeakKiB() / 1024.0, before / 1024.0);
    return read ? 0 : 1;
  }
  if (what != "report-rtf" && what != "report-text") return 2;
  // The file is written first, and the text let go: the window reads it
  // from the disk as it does for the user.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("qx-bench-report-" + std::to_string(::getpid()) + (what == "report-rtf" ? ".rtf" : ".txt"));
  { std::ofstream(path, std::ios::binary) << LongText(what == "report-rtf", n); }
  qx::TApplication app(argc, argv);
  qx::ScriptedInteraction answers;  // message boxes are answered, not shown
  qx::ScopedInteraction installed(&answers);
  const long before = PeakKiB();
  const auto start = Clock::now();
  {
    qx::documents::TRichEditForm form(nullptr);
    form.Show();
    QApplication::processEvents();
    answers.AnswerFile(true, path.string());
    form.FileOpen();
    QApplication::processEvents();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("window holds %d paragraphs, file \"%s\"\n", form.RichEdit1->document()->blockCount(),
                form.FileName().c_str());
    for (const std::string& m : answers.Texts(qx::ScriptedInteraction::kMessage))
      std::printf("message: %s\n", m.c_str());
    std::printf("%s %zu: %.2f s, peak memory %.1f MB (%.1f MB at start)\n", what.c_str(), n, seconds,
                PeakKiB() / 1024.0, before / 1024.0);
    form.RichEdit1->SetModified(false);
    rc = form.FileName() == path.string() ? 0 : 1;
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return rc;
}
