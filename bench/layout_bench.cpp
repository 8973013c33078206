// Parsing and laying out a generated page of about 1 MB: paragraphs with
// bold, italic and link runs, nested bulleted and numbered lists, and a
// table of 2000 rows. The page is parsed once per "ParseAndLayout" run and
// laid out again per "Layout" run at 640 and 1024 pixels, measured with the
// real fonts (the offscreen platform), the way the viewer lays out a page
// after a resize.
//
// The pages that once took time out of proportion to their size follow:
// an 8 MB page of the same kind with a style sheet and many links,
// 1,000,000 nested inline tags, a style sheet of 1,000,000 rules, 10,000
// font runs without a blank (laid out and the first screen painted) and
// blocks nested 4,000 deep in tables. Run one with --benchmark_filter and
// /usr/bin/time -v to see its peak memory.
//
// Pages as users write them, each parsed, laid out at 800 pixels and its
// first screen (800 x 600) painted, then repainted after a scroll to the
// middle: one paragraph that is one unbroken run of 1 to 64 MB (base64 data,
// a long address), one paragraph of words of 1 and 8 MB (a line of a log),
// and the ordinary page of 1 to 32 MB for the growth with size. Each reports the phases' times and the memory the
// page took at its peak (above what the process held before, the page's
// text excluded) in all and per byte of page. Pages made of one kind of
// element, 64 MB of each and 10,000,000 line breaks, show what the page's
// budget of elements and sections lets them take; a page of 40 pictures at
// the largest size a picture may have, drawn small and whole, its budget of
// pixels.
//
// Pages built from what no count of elements covers, each in the viewer's
// window at its shipped budget (`BM_OutsidePage`): one small animated GIF of
// 256 frames, each restoring what was under it, placed 20 times; frame sets
// of 20 frames nested four pages deep; 50,000 rows of cells spanning 190
// rows; one paragraph tag with 30,000,000 attributes; 200,000 anchor names
// in falling order; 10,000 drop-down lists of 99 choices (and a repaint);
// one 16-megapixel picture drawn at 500 sizes; 10,000 and 5,000 one-line
// edits; 50,000 rows of cells spanning 199 columns and 2 rows; a 10 MB style
// sheet linked 100 times; frame sets of 4 frames, each a page of 20,000,000
// class names, of a 10,000,000-step selector, of a list of 200,000 long
// choices or of an image map of 30,000,000 coordinates; 16 frames of the
// class names and 8 of the selector served by a host that keeps its last
// page and hands it to every frame whole. Each reports the
// time to its first screen (with the controls'
// windows in place), the time until its pictures are in, the peak memory
// above what the process held before, a repaint, a jump to the middle of
// the page, and what two idle seconds afterwards cost (timer events and
// processor time). A watchdog ends a case
// that runs past its limit (QX_BENCH_LIMIT_S seconds, 300 unless set) with
// the figures so far, so a page that never shows is measured too.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "html/image_cache.h"
#include "html/page_viewer.h"
#include "html/qt/frame_set_viewer.h"
#include "html/qt/html_qt_canvas.h"
#include "html/qt/page_viewer_widget.h"
#include "platform/core/font_metrics_service.h"
#include "platform/core/input_limits.h"
#include "platform/core/streams.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_metrics_service.h"

namespace qx::html {
namespace {

// Paragraphs, nested lists and a table, up to the given size; Styled adds
// class attributes that the big page's style sheet matches.
std::string GeneratedPage(std::size_t size, bool styled) {
  static const char* const kWords[] = {"income",  "consumption", "the",    "model",   "of",     "growth",
                                       "capital", "labour",      "prices", "and",     "output", "equation",
                                       "trade",   "exchange",    "rate",   "interest"};
  std::string html = "<html><head><title>Layout benchmark</title>";
  if (styled) {
    html += "<style>body { font-family: Arial } h2 { color: navy } p.note { font-style: italic }"
            " td.num { text-align: right } ul li { color: #333333 } a:hover { color: red }";
    for (int i = 0; i < 2000; ++i)
      html += " .c" + std::to_string(i) + " { color: #" + std::to_string(100000 + i) + " }";
    html += "</style>";
  }
  html += "</head><body bgcolor=white>";
  unsigned seed = 7;
  auto word = [&] {
    seed = seed * 1103515245u + 12345u;
    return std::string(kWords[(seed >> 16) % 16]);
  };
  int link = 0;
  auto sentence = [&](int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
      if (i) s += ' ';
      const int kind = static_cast<int>((seed >> 8) % 23);
      if (kind == 3)
        s += "<b>" + word() + "</b>";
      else if (kind == 5)
        s += "<i>" + word() + "</i>";
      else if (kind == 7)
        s += "<a href=\"page" + std::to_string(styled ? ++link : i) + ".htm\">" + word() + "</a>";
      else if (styled && kind == 11)
        s += "<span class=c" + std::to_string(seed % 2000) + ">" + word() + "</span>";
      else
        s += word();
    }
    return s + ".";
  };
  const std::size_t textPart = size * 2 / 3;
  int part = 0;
  while (html.size() < textPart) {
    html += "<h2>Part " + std::to_string(++part) + "</h2>";
    for (int p = 0; p < 4; ++p) html += (styled && p == 3 ? "<p class=note>" : "<p>") + sentence(60) + "</p>";
    html += "<ul>";
    for (int i = 0; i < 4; ++i) {
      html += "<li>" + sentence(12);
      if (i == 1) {
        html += "<ol>";
        for (int k = 0; k < 3; ++k) html += "<li>" + sentence(8);
        html += "</ol>";
      }
    }
    html += "</ul>";
    // The big page has many tables, as real long pages do.
    if (styled && part % 10 == 0) {
      html += "<table border=1><tr><th>Item<th>Value";
      for (int row = 0; row < 20; ++row)
        html += "<tr><td>" + sentence(3) + "<td class=num>" + std::to_string(row * 17 % 400) + ".25";
      html += "</table>";
    }
  }
  html += "<table border=1 cellpadding=2><tr><th>Year<th>Income<th>Consumption<th>Investment<th>Notes";
  for (int row = 0; html.size() < size; ++row)
    html += "<tr><td>" + std::to_string(1900 + row) + "<td align=right>" + std::to_string(row * 37 % 1000) +
            ".5<td align=right>" + std::to_string(row * 53 % 900) + "<td>" + std::to_string(row * 11 % 97) + "<td>" +
            sentence(6);
  html += "</table></body></html>";
  // One copy of the page, no larger than the page: the figures of memory
  // are the viewer's, not the generator's.
  html.shrink_to_fit();
  return html;
}

std::string MegabytePage() { return GeneratedPage(1u << 20, false); }

// 1,000,000 B tags, each opened inside the one before, with a word in the
// innermost.
std::string NestedInlinePage() {
  const int n = 1000000;
  std::string html = "<html><body><p>before ";
  html.reserve(static_cast<std::size_t>(n) * 7 + 100);
  for (int i = 0; i < n; ++i) html += "<b>";
  html += "deepest";
  for (int i = 0; i < n; ++i) html += "</b>";
  return html + " after</p></body></html>";
}

// A style sheet of 1,000,000 rules of the usual kinds (tag, class, tag and
// class, ID, contextual) and a short page that uses some of them.
std::string ManyRulesPage() {
  const int n = 1000000;
  std::string html = "<html><head><style>";
  html.reserve(static_cast<std::size_t>(n) * 30);
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    switch (i % 5) {
      case 0: html += ".c" + k + " { color: #" + std::to_string(100000 + i % 800000) + " }\n"; break;
      case 1: html += "p.p" + k + " { margin-left: " + std::to_string(i % 40) + "px }\n"; break;
      case 2: html += "#id" + k + " { font-weight: bold }\n"; break;
      case 3: html += "div span.s" + k + " { font-style: italic }\n"; break;
      default: html += "td.t" + k + " { text-align: right }\n"; break;
    }
  }
  html += "</style></head><body>";
  for (int i = 0; i < 200; ++i) {
    const std::string k = std::to_string(i * 5);
    html += "<div><p class=p" + std::to_string(i * 5 + 1) + ">Paragraph <span class=c" + k + ">" + k +
            "</span> <span class=s" + std::to_string(i * 5 + 3) + ">styled</span></p></div>";
  }
  return html + "</body></html>";
}

// One stretch of 10,000 characters without a blank, each in its own colour
// (a font run each).
std::string LongRunPage() {
  std::string html = "<html><body><p>";
  for (int i = 0; i < 10000; ++i) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", (i * 2654435761u) & 0xFFFFFF);
    html += "<font color=#" + std::string(colour) + ">" + static_cast<char>('a' + i % 26) + "</font>";
  }
  return html + "</p></body></html>";
}

// Lists, DIV, BLOCKQUOTE and one-cell tables nested inside each other 4,000
// times, a word at each level.
std::string NestedBlocksPage() {
  const int n = 4000;
  std::string html = "<html><body>";
  for (int i = 0; i < n; ++i) html += "<ul><li><div><blockquote><table><tr><td>" + std::to_string(i);
  for (int i = 0; i < n; ++i) html += "</td></tr></table></blockquote></div></li></ul>";
  return html + "</body></html>";
}

// One paragraph whose text is one run of base64 characters, no blank in it;
// with Blanks, a blank every eleventh character (a line of a log).
std::string OneWordPage(std::size_t size, bool blanks = false) {
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string html = "<html><body><p>";
  html.reserve(size + 64);
  unsigned seed = 11;
  while (html.size() < size) {
    seed = seed * 1103515245u + 12345u;
    html += blanks && html.size() % 11 == 0 ? ' ' : kBase64[(seed >> 16) % 64];
  }
  html += "</p></body></html>";
  html.shrink_to_fit();
  return html;
}

// The elements of the many-elements pages, by kind: each one costs what a
// page made of nothing else makes the viewer hold per element.
struct TElementKind {
  const char* Name;
  const char* Before;  // once, before the elements
  const char* Element;
  const char* After;
};
constexpr TElementKind kElementKinds[] = {
    {"br", "<p>", "<br>", "</p>"},
    {"p", "", "<p>x", ""},
    {"b", "<p>", "<b>x</b>", "</p>"},
    {"table row", "<table><tr><td>0", "<tr><td>x", "</table>"},
    {"div", "", "<div>x</div>", ""},
    {"list item", "<ul>", "<li>x", "</ul>"},
    {"input", "<form>", "<input>", "</form>"},
    {"img", "<p>", "<img alt=x>", "</p>"},
    {"link", "<p>", "<a href=x>y</a>", "</p>"},
    {"hr", "", "<hr>", ""},
    {"font", "<p>", "<font color=red>x</font>", "</p>"},
    {"option", "<form><select>", "<option>x", "</select></form>"},
    {"pre line", "<pre>", "x\n", "</pre>"},
    {"panel", "<p>", "<panel>", "</p>"},
    {"cell", "<table><tr>", "<td>x", "</table>"},
};

// Count copies of one kind of element in one page.
std::string ManyElementsPage(const TElementKind& kind, std::size_t count) {
  const std::string element = kind.Element;
  std::string html = std::string("<html><body>") + kind.Before;
  html.reserve(html.size() + element.size() * count + 64);
  for (std::size_t i = 0; i < count; ++i) html += element;
  html += std::string(kind.After) + "</body></html>";
  return html;
}

// The process's memory from /proc: the resident size now and its peak since
// the last reset (in bytes; 0 where /proc does not tell).
std::size_t ProcStatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::strtoull(line.c_str() + std::char_traits<char>::length(field), nullptr, 10) * 1024;
  return 0;
}

// Starts counting the peak afresh from what the process holds now.
void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The viewer without a window: layout measures on an off-screen canvas.
class BenchViewer : public TPageViewer {
 public:
  THtmlCanvas& MeasureCanvas() override { return measure_; }

 private:
  QImage image_{8, 8, QImage::Format_RGB32};
  TCanvas canvas_{&image_};
  THtmlQtCanvas measure_{canvas_};
};

const std::string& Page() {
  static const std::string page = MegabytePage();
  return page;
}

void BM_ParseAndLayout(benchmark::State& state) {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  BenchViewer viewer;
  viewer.SetControlSize(static_cast<int>(state.range(0)), 600);
  for (auto _ : state) {
    viewer.LoadFromBuffer(Page().data(), static_cast<int>(Page().size()));
    benchmark::DoNotOptimize(viewer.DocumentHeight());
  }
  state.counters["bytes"] = static_cast<double>(Page().size());
  state.counters["height"] = viewer.DocumentHeight();
}

void BM_Layout(benchmark::State& state) {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  BenchViewer viewer;
  viewer.SetControlSize(static_cast<int>(state.range(0)), 600);
  viewer.LoadFromBuffer(Page().data(), static_cast<int>(Page().size()));
  for (auto _ : state) {
    viewer.Layout();
    benchmark::DoNotOptimize(viewer.DocumentHeight());
  }
  state.counters["height"] = viewer.DocumentHeight();
}

// Parses and lays out a page at 1024 pixels, then paints its first screen
// (1024 x 600) into an image through the canvas the widget paints with.
void LoadAndPaint(benchmark::State& state, const std::string& page) {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  QImage screen(1024, 600, QImage::Format_RGB32);
  for (auto _ : state) {
    BenchViewer viewer;
    viewer.SetControlSize(1024, 600);
    viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
    TCanvas canvas(&screen);
    THtmlQtCanvas html(canvas);
    viewer.PaintPanel(html, THtmlRect{0, 0, 1024, 600});
    state.counters["height"] = viewer.DocumentHeight();
  }
  state.counters["bytes"] = static_cast<double>(page.size());
}

// Loads the page (parse and layout) at 800 x 600, paints its first screen,
// scrolls to the middle of both ranges and paints the screen again (the
// median of five repaints); reports each phase and the peak memory.
void LoadPaintAndScroll(benchmark::State& state, const std::string& page) {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  QImage screen(800, 600, QImage::Format_RGB32);
  {
    // The fonts and the engine's own tables are set up once per program,
    // not per page: a small page first.
    const std::string small = "<p>Warm <b>up</b> <a href=x.htm>here</a></p><table><tr><td>1</table>";
    BenchViewer viewer;
    viewer.SetControlSize(800, 600);
    viewer.LoadFromBuffer(small.data(), static_cast<int>(small.size()));
    TCanvas canvas(&screen);
    THtmlQtCanvas html(canvas);
    viewer.PaintPanel(html, THtmlRect{0, 0, 800, 600});
  }
  for (auto _ : state) {
    // What earlier cases freed goes back to the system first.
    malloc_trim(0);
    const std::size_t before = ProcStatusBytes("VmRSS:");
    ResetPeakMemory();
    auto start = std::chrono::steady_clock::now();
    auto viewer = std::make_unique<BenchViewer>();
    viewer->SetControlSize(800, 600);
    viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
    const double load = Seconds(start);
    const std::size_t loadPeak = ProcStatusBytes("VmHWM:");
    TCanvas canvas(&screen);
    THtmlQtCanvas html(canvas);
    start = std::chrono::steady_clock::now();
    viewer->PaintPanel(html, THtmlRect{0, 0, 800, 600});
    const double firstPaint = Seconds(start);
    const std::size_t peak = ProcStatusBytes("VmHWM:");
    viewer->SetVScrollPos((viewer->DocumentHeight() - 600) / 2);
    viewer->SetHScrollPos((viewer->Bars().HMax - 800) / 2);
    double repaints[5];
    for (double& repaint : repaints) {
      start = std::chrono::steady_clock::now();
      viewer->PaintPanel(html, THtmlRect{0, 0, 800, 600});
      repaint = Seconds(start);
    }
    std::sort(std::begin(repaints), std::end(repaints));
    state.counters["load_s"] = load;
    state.counters["first_paint_ms"] = firstPaint * 1000;
    state.counters["repaint_ms"] = repaints[2] * 1000;
    const double used = peak > before ? static_cast<double>(peak - before) : 0;
    state.counters["peak_MB"] = used / (1 << 20);
    state.counters["bytes_per_byte"] = used / static_cast<double>(page.size());
    state.counters["load_peak_MB"] = loadPeak > before ? static_cast<double>(loadPeak - before) / (1 << 20) : 0;
    state.counters["height"] = viewer->DocumentHeight();
    // What the page was charged against its memory ceiling.
    state.counters["charged_MB"] = static_cast<double>(viewer->Document->BytesCharged) / (1 << 20);
    start = std::chrono::steady_clock::now();
    viewer.reset();
    state.counters["free_s"] = Seconds(start);
  }
  state.counters["bytes"] = static_cast<double>(page.size());
}

// One run of base64 characters of 1 to 64 MB in one paragraph.
void BM_OneWordPage(benchmark::State& state) {
  const std::string page = OneWordPage(static_cast<std::size_t>(state.range(0)) << 20);
  LoadPaintAndScroll(state, page);
}

// One paragraph of 1 to 8 MB of words: hundreds of thousands of lines.
void BM_OneParagraphPage(benchmark::State& state) {
  const std::string page = OneWordPage(static_cast<std::size_t>(state.range(0)) << 20, true);
  LoadPaintAndScroll(state, page);
}

// The ordinary page (paragraphs, lists, links, tables, a style sheet) of 1
// to 32 MB.
void BM_OrdinaryPage(benchmark::State& state) {
  const std::string page = GeneratedPage(static_cast<std::size_t>(state.range(0)) << 20, true);
  LoadPaintAndScroll(state, page);
}

// A page of one kind of element many times (the kind, and the page's size
// in megabytes, or 0 with a count in thousands as the third argument): the
// peak memory shows what the page's budget of elements and sections holds
// at most, kind by kind.
void BM_ManyElementsPage(benchmark::State& state) {
  const TElementKind& kind = kElementKinds[state.range(0)];
  const std::size_t count = state.range(1) > 0
                                ? (static_cast<std::size_t>(state.range(1)) << 20) / std::strlen(kind.Element)
                                : static_cast<std::size_t>(state.range(2)) * 1000;
  const std::string page = ManyElementsPage(kind, count);
  state.SetLabel(kind.Name);
  LoadPaintAndScroll(state, page);
  state.counters["elements"] = static_cast<double>(count);
}

// A folder of the benchmark's own, removed at the end.
struct BenchFolder {
  std::string Path;
  BenchFolder() {
    char pattern[] = "/tmp/qx_bench_files_XXXXXX";
    const char* made = mkdtemp(pattern);
    Path = made ? made : "";
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!Path.empty()) std::filesystem::remove_all(Path, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path + "/" + name, std::ios::binary) << bytes;
    return Path + "/" + name;
  }
};

// A page of 40 pictures, each a different PNG file at the largest size a
// picture may have (4096 x 4096), drawn at 20 x 20 (Arg 1) or whole (Arg 0),
// read from files as an application's page reads them, in the viewer's
// window: the time until the page's text is painted (the pictures come on
// the turns after that paint), the time until every picture is in, and the
// process's peak memory above what it held before.
void BM_ManyPicturesPage(benchmark::State& state) {
  const bool small = state.range(0) != 0;
  // The pictures are written once, to a folder of the benchmark's own.
  struct Folder : BenchFolder {
    Folder() {
      for (int i = 0; i < 40 && !Path.empty(); ++i) {
        QImage picture(4096, 4096, QImage::Format_RGB32);
        picture.fill(qRgb(i * 6, 255 - i * 6, 128));
        picture.save(QString::fromStdString(Path + "/p" + std::to_string(i) + ".png"), "PNG");
      }
    }
  };
  static const Folder folder;
  std::string page = "<html><body bgcolor=white><h1>Forty pictures</h1><p>The text comes first.</p><p>";
  for (int i = 0; i < 40; ++i)
    page += "<img src=\"" + folder.Path + "/p" + std::to_string(i) + ".png\"" + (small ? " width=20 height=20" : "") +
            " alt=\"picture\">";
  page += "</p></body></html>";
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  for (auto _ : state) {
    malloc_trim(0);
    const std::size_t before = ProcStatusBytes("VmRSS:");
    ResetPeakMemory();
    auto start = std::chrono::steady_clock::now();
    TPageViewerWidget viewer;
    viewer.resize(800, 600);
    viewer.show();
    viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
    viewer.PaintPanelWidget()->grab();  // the first paint: the page's text
    state.counters["text_ms"] = Seconds(start) * 1000;
    state.counters["waiting_after_text"] = static_cast<double>(viewer.Document->WaitingImages.size());
    while (viewer.PicturesWaiting()) QApplication::processEvents();
    state.counters["pictures_s"] = Seconds(start);
    const std::size_t peak = ProcStatusBytes("VmHWM:");
    state.counters["peak_MB"] = peak > before ? static_cast<double>(peak - before) / (1 << 20) : 0;
    state.counters["height"] = viewer.DocumentHeight();
  }
}

// ---- pages built from what the counts of elements do not cover --------------------------

// A GIF of Frames frames of Size x Size pixels, each "restore to previous"
// (disposal 3) and drawn whole in one colour of a four-colour table, with
// the looping extension: small on disk, large once decoded.
std::string AnimatedGif(int size, int frames) {
  std::string g = "GIF89a";
  auto le16 = [&](int v) {
    g += static_cast<char>(v & 0xFF);
    g += static_cast<char>((v >> 8) & 0xFF);
  };
  le16(size);
  le16(size);
  g += static_cast<char>(0x81);  // a global table of 4 colours
  g += '\0';
  g += '\0';
  const unsigned char colours[12] = {255, 0, 0, 0, 160, 0, 0, 0, 255, 255, 255, 0};
  g.append(reinterpret_cast<const char*>(colours), 12);
  g += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
  le16(0);
  g += '\0';
  // The LZW codes of Size * Size pixels of one colour (code size 2).
  auto lzw = [&](int colour) {
    std::string out;
    std::uint32_t bits = 0;
    int nbits = 0, width = 3, next = 6;
    auto put = [&](int code) {
      bits |= static_cast<std::uint32_t>(code) << nbits;
      nbits += width;
      while (nbits >= 8) {
        out += static_cast<char>(bits & 0xFF);
        bits >>= 8;
        nbits -= 8;
      }
    };
    std::map<std::pair<int, int>, int> table;
    put(4);  // clear
    const long total = static_cast<long>(size) * size;
    int prefix = colour;
    for (long i = 1; i < total; ++i) {
      auto it = table.find({prefix, colour});
      if (it != table.end()) {
        prefix = it->second;
        continue;
      }
      put(prefix);
      if (next < 4096) {
        table[{prefix, colour}] = next++;
        if (next > (1 << width) && width < 12) ++width;
      }
      prefix = colour;
    }
    put(prefix);
    put(5);  // end
    if (nbits > 0) out += static_cast<char>(bits & 0xFF);
    return out;
  };
  for (int f = 0; f < frames; ++f) {
    g += "\x21\xF9\x04";
    g += static_cast<char>(3 << 2);  // restore to previous
    le16(2);                         // 20 ms
    g += '\0';
    g += '\0';
    g += ',';
    le16(0);
    le16(0);
    le16(size);
    le16(size);
    g += '\0';
    g += '\x02';
    const std::string data = lzw(f % 4);
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - at);
      g += static_cast<char>(n);
      g.append(data, at, n);
    }
    g += '\0';
  }
  g += ';';
  return g;
}

// The page of a construct (its files written to Folder); a frame set's top
// page is a file that the frame-set viewer loads.
// A frame set of Count frames side by side, each showing Src.
std::string FrameSetOf(const std::string& src, int count) {
  std::string set = "<html><frameset cols=\"*";
  for (int i = 1; i < count; ++i) set += ",*";
  set += "\">";
  for (int i = 0; i < count; ++i) set += "<frame src=\"" + src + "\">";
  return set + "</frameset></html>";
}

std::string OutsidePage(int construct, const BenchFolder& folder) {
  std::string page = "<html><body bgcolor=white><h1>Outside input</h1><p>The text comes first.</p>";
  switch (construct) {
    case 0: {  // one animated GIF placed 20 times
      const std::string gif = AnimatedGif(360, 256);
      folder.Write("spin.gif", gif);
      for (int i = 0; i < 20; ++i) page += "<img src=\"" + folder.Path + "/spin.gif\">";
      break;
    }
    case 1: {  // frame sets of 20 frames, four pages deep
      for (int level = 0; level < 4; ++level) {
        std::string set = "<html><frameset rows=\"*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*\">";
        for (int i = 0; i < 20; ++i) set += "<frame src=\"l" + std::to_string(level + 1) + ".htm\">";
        folder.Write("l" + std::to_string(level) + ".htm", set + "</frameset></html>");
      }
      folder.Write("l4.htm", "<html><body><p>Leaf page</p></body></html>");
      return folder.Path + "/l0.htm";
    }
    case 2:  // 50,000 rows of a cell spanning 190 rows
      page += "<table>";
      for (int i = 0; i < 50000; ++i) page += "<tr><td rowspan=190>x";
      page += "</table>";
      break;
    case 3: {  // one paragraph with 30,000,000 attributes
      page += "<p";
      page.reserve(page.size() + 60'000'100);
      for (int i = 0; i < 30'000'000; ++i) page += " a";
      page += ">after";
      break;
    }
    case 4:  // 200,000 anchor names in falling order
      for (int i = 200000; i > 0; --i) page += "<a name=n" + std::to_string(i) + ">" + std::to_string(i) + "</a> ";
      break;
    case 5: {  // 10,000 drop-down lists of 99 choices
      std::string options;
      for (int o = 0; o < 99; ++o) options += "<option>choice " + std::to_string(o);
      page += "<form>";
      for (int i = 0; i < 10000; ++i) page += "<select name=s" + std::to_string(i) + ">" + options + "</select>";
      page += "</form>";
      break;
    }
    case 7:    // 10,000 one-line edits
    case 8: {  // 5,000 one-line edits, for the scale
      page += "<form>";
      for (int i = 0; i < (construct == 7 ? 10000 : 5000); ++i) page += "<input name=e" + std::to_string(i) + ">";
      page += "</form>";
      break;
    }
    case 6: {  // one 16-megapixel picture drawn at 500 sizes
      QImage picture(4096, 4096, QImage::Format_RGB32);
      for (int y = 0; y < 4096; ++y)
        for (int x = 0; x < 4096; ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
      picture.save(QString::fromStdString(folder.Path + "/big.png"), "PNG");
      for (int i = 0; i < 500; ++i)
        page += "<img src=\"" + folder.Path + "/big.png\" width=" + std::to_string(10 + i) +
                " height=" + std::to_string(10 + (i * 7) % 500) + ">";
      break;
    }
    case 9:  // 50,000 rows of a cell spanning 199 columns and 2 rows
      page += "<table>";
      for (int i = 0; i < 50000; ++i) page += "<tr><td colspan=199 rowspan=2>x";
      page += "</table>";
      break;
    case 10: {  // one 10 MB style sheet linked 100 times
      std::string sheet;
      for (int i = 0; sheet.size() < (10u << 20); ++i) sheet += "p.c" + std::to_string(i) + " { color: red }\n";
      folder.Write("big.css", sheet);
      std::string links;
      for (int i = 0; i < 100; ++i) links += "<link rel=stylesheet href=\"" + folder.Path + "/big.css\">";
      page = "<html><head>" + links + "</head>" + page.substr(6);
      break;
    }
    case 11: {  // 4 frames, each a page of 20,000,000 class names
      std::string frame = "<html><body><p>Frame</p>";
      const std::string names = [] {
        std::string n;
        for (int i = 0; i < 20000; ++i) n += "cl ";
        return n;
      }();
      for (int i = 0; i < 1000; ++i) frame += "<span class=\"" + names + "\">x</span>";
      folder.Write("f.htm", frame + "</body></html>");
      return folder.Write("set.htm", FrameSetOf("f.htm", 4));
    }
    case 12: {  // 4 frames, each a page with a selector of 10,000,000 steps
      std::string frame = "<html><head><style>";
      frame.reserve(20'000'100);
      for (int i = 0; i < 10'000'000; ++i) frame += "p ";
      frame += "{ color: red }</style></head><body>";
      for (int i = 0; i < 1000; ++i) frame += "<p>paragraph</p>";
      folder.Write("f.htm", frame + "</body></html>");
      return folder.Write("set.htm", FrameSetOf("f.htm", 4));
    }
    case 13: {  // 4 frames, each a list of 200,000 long choices
      std::string frame = "<html><body><form><select size=10>";
      const std::string text(100, 'o');
      for (int i = 0; i < 200000; ++i) frame += "<option>" + text + std::to_string(i);
      folder.Write("f.htm", frame + "</select></form></body></html>");
      return folder.Write("set.htm", FrameSetOf("f.htm", 4));
    }
    case 15: {  // 16 frames of the page of 20,000,000 class names, served by a host that keeps its last page
      std::string frame = "<html><body><p>Frame</p>";
      const std::string names = [] {
        std::string n;
        for (int i = 0; i < 20000; ++i) n += "cl ";
        return n;
      }();
      for (int i = 0; i < 1000; ++i) frame += "<span class=\"" + names + "\">x</span>";
      folder.Write("f.htm", frame + "</body></html>");
      return folder.Write("set.htm", FrameSetOf("f.htm", 16));
    }
    case 16: {  // 8 frames of the page with a 10,000,000-step selector, served by such a host
      std::string frame = "<html><head><style>";
      frame.reserve(20'000'100);
      for (int i = 0; i < 10'000'000; ++i) frame += "p ";
      frame += "{ color: red }</style></head><body>";
      for (int i = 0; i < 1000; ++i) frame += "<p>paragraph</p>";
      folder.Write("f.htm", frame + "</body></html>");
      return folder.Write("set.htm", FrameSetOf("f.htm", 8));
    }
    case 14: {  // 4 frames, each an image map of 30,000,000 coordinates
      std::string frame = "<html><body><map name=m>";
      std::string coords;
      for (int i = 0; i < 150; ++i) coords += "1,2,";
      for (int i = 0; i < 100000; ++i) frame += "<area shape=poly href=x.htm coords=\"" + coords + "\">";
      folder.Write("f.htm", frame + "</map><p>Map</p></body></html>");
      return folder.Write("set.htm", FrameSetOf("f.htm", 4));
    }
  }
  return page + "<p>End of the page</p></body></html>";
}

const char* const kOutsideNames[] = {"gif_placed_20_times",
                                     "frame_sets_4_deep",
                                     "rowspan_fillers",
                                     "30M_attributes",
                                     "200k_anchor_names",
                                     "10k_selects",
                                     "picture_at_500_sizes",
                                     "10k_inputs",
                                     "5k_inputs",
                                     "colspan_fillers",
                                     "sheet_linked_100_times",
                                     "4_frames_of_class_names",
                                     "4_frames_of_long_selector",
                                     "4_frames_of_200k_options",
                                     "4_frames_of_map_coordinates",
                                     "16_frames_of_class_names_kept_by_host",
                                     "8_frames_of_long_selector_kept_by_host"};

// Whether a construct is made of form controls, whose windows are placed
// after the paint that asked for them.
bool FormConstruct(int construct) { return construct == 5 || construct == 7 || construct == 8; }
// Whether a construct is a frame set, loaded from its file.
bool FrameConstruct(int construct) { return construct == 1 || construct >= 11; }
// Whether a frame set's pages come from a host that keeps the last page it
// read and serves it again for the same name, as the program's web window
// does: every frame of the set gets the whole page in its stream.
bool KeptByHost(int construct) { return construct >= 15; }

// Runs the window loop for a while with nothing to do and counts the timer
// events it delivers and the processor time it takes: an idle page spends
// next to none.
class IdleMeter : public QObject {
 public:
  void Measure(benchmark::State& state, int milliseconds) {
    QCoreApplication::instance()->installEventFilter(this);
    const double cpu0 = CpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = CpuSeconds() - cpu0;
    QCoreApplication::instance()->removeEventFilter(this);
    state.counters["idle_timer_events"] = timers_ - 1;  // the meter's own
    state.counters["idle_cpu_ms_per_s"] = cpu * 1000 / (milliseconds / 1000.0);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer) ++timers_;
    return QObject::eventFilter(watched, event);
  }

 private:
  static double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  int timers_ = 0;
};

// Prints the figures so far and ends the program when a case runs past its
// limit: the page that never shows its first screen is measured too.
class Watchdog {
 public:
  Watchdog(const char* name, std::size_t before) {
    const char* limit = std::getenv("QX_BENCH_LIMIT_S");
    const int seconds = limit ? std::atoi(limit) : 300;
    thread_ = std::thread([this, name, before, seconds] {
      const auto start = std::chrono::steady_clock::now();
      while (!done_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (Seconds(start) >= seconds) {
          const std::size_t peak = ProcStatusBytes("VmHWM:");
          std::printf("%s: not done after %d s; peak so far %.0f MB\n", name, seconds,
                      static_cast<double>(peak - std::min(peak, before)) / (1 << 20));
          std::fflush(stdout);
          _exit(3);
        }
      }
    });
  }
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

void BM_OutsidePage(benchmark::State& state) {
  const int construct = static_cast<int>(state.range(0));
  state.SetLabel(kOutsideNames[construct]);
  const BenchFolder folder;
  const std::string page = OutsidePage(construct, folder);
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped(&fonts);
  for (auto _ : state) {
    malloc_trim(0);
    const std::size_t before = ProcStatusBytes("VmRSS:");
    ResetPeakMemory();
    Watchdog watchdog(kOutsideNames[construct], before);
    auto start = std::chrono::steady_clock::now();
    if (FrameConstruct(construct)) {
      TFrameSetViewer viewer;
      viewer.resize(800, 600);
      viewer.show();
      std::string keptName;
      TMemoryStream kept;
      if (KeptByHost(construct))
        viewer.OnStreamRequest = [&](TFrameSet*, const std::string& src, TStream*& stream) {
          const std::string path = src.find('/') == std::string::npos ? folder.Path + "/" + src : src;
          if (path != keptName) {
            // Fetched as the program's fetcher reads a file: as far as
            // the document room allows.
            keptName = path;
            std::ifstream in(path, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (static_cast<std::int64_t>(text.size()) > DocumentRoom())
              text.resize(static_cast<std::size_t>(DocumentRoom()));
            kept.Clear();
            kept.Write(text.data(), static_cast<std::int64_t>(text.size()));
          }
          kept.Seek(0, SeekOrigin::Beginning);
          stream = &kept;
        };
      if (KeptByHost(construct))
        viewer.LoadURL(page);
      else
        viewer.LoadFromFile(page);
      viewer.grab();
      state.counters["first_screen_s"] = Seconds(start);
      state.counters["viewers"] = viewer.GetViewerCount();
      if (viewer.GetViewerCount() > 0 && viewer.GetViewer(0)->Document->ImageCache)
        state.counters["charged_MB"] =
            static_cast<double>(viewer.GetViewer(0)->Document->ImageCache->WindowBytes()) / (1 << 20);
      std::int64_t texts = 0;
      for (int i = 0; i < viewer.GetViewerCount(); ++i)
        texts += static_cast<std::int64_t>(viewer.GetViewer(i)->DocumentSource().size());
      state.counters["texts_MB"] = static_cast<double>(texts) / (1 << 20);
      IdleMeter().Measure(state, 2000);
    } else {
      TPageViewerWidget viewer;
      viewer.resize(800, 600);
      viewer.show();
      viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
      viewer.PaintPanelWidget()->grab();
      // The controls' windows stand where the paint put them.
      if (FormConstruct(construct)) {
        QApplication::processEvents();
        viewer.PaintPanelWidget()->grab();
      }
      state.counters["first_screen_s"] = Seconds(start);
      while (viewer.PicturesWaiting()) QApplication::processEvents();
      state.counters["pictures_s"] = Seconds(start);
      start = std::chrono::steady_clock::now();
      viewer.PaintPanelWidget()->grab();
      state.counters["repaint_s"] = Seconds(start);
      // A jump to the middle of the page, with the controls that come
      // into view.
      start = std::chrono::steady_clock::now();
      viewer.SetVScrollPos(viewer.DocumentHeight() / 2);
      viewer.PaintPanelWidget()->grab();
      QApplication::processEvents();
      viewer.PaintPanelWidget()->grab();
      state.counters["scroll_s"] = Seconds(start);
      IdleMeter().Measure(state, 2000);
      state.counters["height"] = viewer.DocumentHeight();
      state.counters["charged_MB"] = static_cast<double>(viewer.Document->BytesCharged) / (1 << 20);
    }
    const std::size_t peak = ProcStatusBytes("VmHWM:");
    state.counters["peak_MB"] = peak > before ? static_cast<double>(peak - before) / (1 << 20) : 0;
  }
}

void BM_EightMegabytePage(benchmark::State& state) {
  static const std::string page = GeneratedPage(8u << 20, true);
  LoadAndPaint(state, page);
}

void BM_NestedInlineTags(benchmark::State& state) {
  static const std::string page = NestedInlinePage();
  LoadAndPaint(state, page);
}

void BM_MillionStyleRules(benchmark::State& state) {
  static const std::string page = ManyRulesPage();
  LoadAndPaint(state, page);
}

void BM_LongRunOfFonts(benchmark::State& state) {
  static const std::string page = LongRunPage();
  LoadAndPaint(state, page);
}

void BM_NestedBlocksInTables(benchmark::State& state) {
  static const std::string page = NestedBlocksPage();
  LoadAndPaint(state, page);
}

BENCHMARK(BM_ParseAndLayout)->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout)->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond);
// One run each: the slow ones took minutes before they were made linear.
BENCHMARK(BM_EightMegabytePage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NestedInlineTags)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MillionStyleRules)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongRunOfFonts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NestedBlocksInTables)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneWordPage)->RangeMultiplier(2)->Range(1, 64)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneParagraphPage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);
// Every kind filling a page of 64 MB (the largest body a page may have),
// and the page of 10,000,000 line breaks.
BENCHMARK(BM_ManyElementsPage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {64}, {0}})
    ->Args({0, 0, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ManyPicturesPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
// One run per construct; each best in a process of its own
// (--benchmark_filter=BM_OutsidePage/3).
BENCHMARK(BM_OutsidePage)->DenseRange(0, 16)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OrdinaryPage)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qx::html

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
