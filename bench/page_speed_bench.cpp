// The page engine's parse and layout on its own, with the fixed font
// metrics (figures that do not depend on the machine's fonts) at a width of
// 800 pixels, one page per run of the program, so that a script can run two
// builds of it in turn on one core:
//   ordinary - 8 MB of ordinary HTML: a 1 MB body (headings, 2,000
//              paragraphs with bold, italic, links and fonts, nested lists,
//              preformatted blocks and a table of 2,000 rows with row and
//              column spans) eight times over;
//   links    - 100,000 links in paragraphs of 100, about 1.7 MB.
// Prints the time of LoadFromBuffer (parse and layout), the memory the page
// took at its peak above what the process held before, the process's own
// peak, the document's height and a fingerprint of the layout: every call
// of a paint of the whole document (texts with their places and fonts,
// fills, lines, pictures) hashed, so that two builds that lay the page out
// alike print the same fingerprint.
//
// Cold (the default), each load starts from a heap given back to the system,
// as a program's first page does: on a machine where the first touch of
// memory is dear that is a good part of the time. Warm, the page is loaded
// once untimed and the heap it leaves is kept, as a viewer's next page finds
// it.
//
//   bench_page_speed ordinary|links [runs] [warm]
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_container.h"
#include "html/page_viewer.h"
#include "platform/core/font_metrics_service.h"

namespace qx::html {
namespace {

const char* const kWords[] = {"income",  "consumption", "the",    "model",   "of",     "growth",
                              "capital", "labour",      "prices", "and",     "output", "equation",
                              "trade",   "exchange",    "rate",   "interest"};

struct Words {
  unsigned seed = 7;
  unsigned Next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
  std::string Word() { return kWords[Next() % 16]; }
};

// A sentence of N words, some of them bold, italic, a link or in a font.
std::string Sentence(Words& w, int n, int& link) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    switch (w.Next() % 19) {
      case 3: s += "<b>" + w.Word() + "</b>"; break;
      case 5: s += "<i>" + w.Word() + "</i>"; break;
      case 7: s += "<a href=\"page" + std::to_string(++link) + ".htm\">" + w.Word() + " " + w.Word() + "</a>"; break;
      case 11: s += "<font color=#80" + std::to_string(100 + w.Next() % 800) + " size=4>" + w.Word() + "</font>"; break;
      case 13: s += "<font face=\"Courier New\">" + w.Word() + "</font>"; break;
      default: s += w.Word();
    }
  }
  return s + ".";
}

// The 1 MB body of the ordinary page.
std::string OrdinaryBody() {
  Words w;
  int link = 0;
  std::string body;
  for (int part = 1; part <= 200; ++part) {
    body += "<h2>Part " + std::to_string(part) + "</h2>";
    for (int p = 0; p < 10; ++p) body += "<p>" + Sentence(w, 24, link) + "</p>";
    if (part % 2 == 0) {
      body += "<ul>";
      for (int i = 0; i < 3; ++i) {
        body += "<li>" + Sentence(w, 8, link);
        if (i == 1) {
          body += "<ol>";
          for (int k = 0; k < 3; ++k) body += "<li>" + Sentence(w, 5, link);
          body += "</ol>";
        }
      }
      body += "</ul>";
    }
    if (part % 5 == 0) {
      body += "<pre>";
      for (int k = 0; k < 4; ++k) body += "  " + w.Word() + " = " + std::to_string(w.Next() % 1000) + "\n";
      body += "</pre>";
    }
  }
  body += "<table border=1 cellpadding=2><tr><th>Year<th>Income<th colspan=2>Spending<th>Notes";
  for (int row = 0; row < 2000; ++row) {
    body += "<tr>";
    if (row % 4 == 0) body += "<td rowspan=2>" + std::to_string(1900 + row / 2);
    if (row % 4 == 2) body += "<td rowspan=2>" + std::to_string(1900 + row / 2);
    if (row % 10 == 9)
      body += "<td colspan=3 align=center>" + Sentence(w, 4, link);
    else
      body += "<td align=right>" + std::to_string(row * 37 % 1000) + ".5<td align=right>" +
              std::to_string(row * 53 % 900) + "<td>" + std::to_string(row * 11 % 97);
    body += "<td>" + Sentence(w, 6, link);
  }
  body += "</table>";
  return body;
}

std::string OrdinaryPage() {
  const std::string body = OrdinaryBody();
  std::string html = "<html><head><title>Ordinary page</title></head><body bgcolor=white>";
  html.reserve(body.size() * 8 + 100);
  for (int copy = 0; copy < 8; ++copy) html += body;
  html += "</body></html>";
  html.shrink_to_fit();
  return html;
}

std::string LinksPage() {
  std::string html = "<html><head><title>Links</title></head><body>";
  html.reserve(1700000);
  for (int p = 0; p < 1000; ++p) {
    html += "<p>";
    for (int k = 0; k < 100; ++k)
      html += "<a href=" + std::to_string(k) + ">" + static_cast<char>('a' + k % 26) + "</a> ";
    html += "</p>";
  }
  html += "</body></html>";
  html.shrink_to_fit();
  return html;
}

// ---- measuring ------------------------------------------------------------------

std::size_t ProcStatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
  return 0;
}

void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// A canvas that measures with the fixed metrics and hashes every drawing
// call (FNV-1a over the call's figures and text).
class FingerprintCanvas : public THtmlCanvas {
 public:
  bool Monochrome() const override { return false; }
  void SetTextFont(const TFontSpec& font, TColorRef color) override {
    font_ = font;
    Mix("font");
    Mix(font.Name);
    Mix(font.Size);
    Mix(static_cast<int>(font.Style));
    Mix(font.Charset);
    Mix(static_cast<int>(color));
  }
  int TextWidth(std::string_view text) override { return FontMetricsService().TextWidth(font_, text, 1252); }
  int TextHeight(std::string_view) override { return FontMetricsService().Metrics(font_).Height; }
  void TextOutClipped(const THtmlRect& clip, int x, int y, std::string_view text) override {
    Mix("text");
    Mix(clip);
    Mix(x);
    Mix(y);
    Mix(text);
  }
  void FillRect(const THtmlRect& r, TColorRef color) override {
    Mix("fill");
    Mix(r);
    Mix(static_cast<int>(color));
  }
  void Polyline(const std::vector<THtmlPoint>& points, TColorRef color) override {
    Mix("line");
    for (const THtmlPoint& p : points) {
      Mix(p.X);
      Mix(p.Y);
    }
    Mix(static_cast<int>(color));
  }
  void StretchPicture(const THtmlRect& dest, const TBitmap&, const TBitmap*) override {
    Mix("picture");
    Mix(dest);
  }

  std::uint64_t Hash = 14695981039346656037ull;
  long Calls = 0;

 private:
  void Mix(std::string_view bytes) {
    for (const char c : bytes) Hash = (Hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    Hash = (Hash ^ 0xFF) * 1099511628211ull;
    ++Calls;
  }
  void Mix(int v) { Mix(std::string_view(reinterpret_cast<const char*>(&v), sizeof v)); }
  void Mix(const THtmlRect& r) {
    Mix(r.Left);
    Mix(r.Top);
    Mix(r.Right);
    Mix(r.Bottom);
  }
  TFontSpec font_;
};

class BenchViewer : public TPageViewer {
 public:
  THtmlCanvas& MeasureCanvas() override { return measure_; }

 private:
  FingerprintCanvas measure_;
};

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace
}  // namespace qx::html

int main(int argc, char** argv) {
  using namespace qx::html;
  const std::string which = argc > 1 ? argv[1] : "";
  if (which != "ordinary" && which != "links") {
    std::fprintf(stderr, "usage: %s ordinary|links [runs] [warm]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const bool warm = argc > 3 && std::string(argv[3]) == "warm";
  qx::TFixedFontMetrics metrics;
  qx::ScopedFontMetricsService scoped(&metrics);
  const std::string page = which == "ordinary" ? OrdinaryPage() : LinksPage();
  {
    // The engine's own tables are set up once per program, not per page.
    const std::string small = "<p>Warm <b>up</b> <a href=x.htm>here</a></p><table><tr><td>1</table>";
    BenchViewer viewer;
    viewer.SetControlSize(800, 600);
    viewer.LoadFromBuffer(small.data(), static_cast<int>(small.size()));
  }
  if (warm) {
    BenchViewer viewer;
    viewer.SetControlSize(800, 600);
    viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  }
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    if (!warm) malloc_trim(0);
    const std::size_t before = ProcStatusBytes("VmRSS:");
    ResetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    auto viewer = std::make_unique<BenchViewer>();
    viewer->SetControlSize(800, 600);
    viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
    const double ms = Milliseconds(start);
    const std::size_t peak = ProcStatusBytes("VmHWM:");
    times.push_back(ms);
    FingerprintCanvas paint;
    const int height = viewer->DocumentHeight();
    viewer->Document->PaintCell(paint, THtmlRect{0, 0, 800, height + 1}, 6000, 0, 0, 0, 0);
    std::printf(
        "page=%s heap=%s bytes=%zu load_ms=%.1f page_peak_MiB=%.1f height=%d width=%d paint_calls=%ld layout=%016llx\n",
        which.c_str(), warm ? "warm" : "cold", page.size(), ms,
        peak > before ? static_cast<double>(peak - before) / (1 << 20) : 0.0, height, viewer->DocumentWidth(),
        paint.Calls, static_cast<unsigned long long>(paint.Hash));
  }
  std::sort(times.begin(), times.end());
  if (runs > 1) std::printf("median_ms=%.1f\n", times[times.size() / 2]);
  std::printf("process_peak_MiB=%.1f\n", static_cast<double>(ProcStatusBytes("VmHWM:")) / (1 << 20));
  return 0;
}
