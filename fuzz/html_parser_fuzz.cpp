// Arbitrary bytes as a page (its first kilobyte): parsed as HTML (or as
// plain text, or as a frame-set document, by the first byte), then laid out
// at one of two widths (by the page's length) and painted, and the tree's
// lookups asked about a few points.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html/frame_set_parser.h"
#include "html/html_parser.h"
#include "html/section_list.h"
#include "platform/core/string_list.h"

using namespace qx::html;

namespace {

struct NullCanvas : THtmlCanvas {
  bool Monochrome() const override { return false; }
  int TextWidth(std::string_view t) override { return 6 * static_cast<int>(t.size()); }
  int TextHeight(std::string_view) override { return 10; }
  void TextOutClipped(const THtmlRect&, int, int, std::string_view) override {}
  void FillRect(const THtmlRect&, TColorRef) override {}
  void Polyline(const std::vector<THtmlPoint>&, TColorRef) override {}
  void StretchPicture(const THtmlRect&, const TBitmap&, const TBitmap*) override {}
};

struct CountingFrames : TFrameSetViewerBase {
  int Calls = 0;
  TfvFrame* AddFrame(TSubFrameSet*, TAttributeList&, const std::string&) override {
    ++Calls;
    return nullptr;
  }
  TSubFrameSet* AddNestedFrameSet(TSubFrameSet* set) override {
    ++Calls;
    return set;
  }
  void ApplyFrameSetAttributes(TSubFrameSet*, TAttributeList&) override { ++Calls; }
  void FinishFrameSet(TSubFrameSet*) override { ++Calls; }
};

}  // namespace

// Every page allocates thousands of small objects (style entries, property
// sets, sections); with the address sanitizer's defaults each one is filled,
// has a deep stack recorded and is kept in a large quarantine, which costs
// more than parsing the page. The environment's ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options() {
  return "max_malloc_fill_size=0:quarantine_size_mb=16:malloc_context_size=8";
}

// Pages are cut at this many bytes: a kilobyte reaches every part of the
// parser, its nesting limits included, while layout costs grow faster than
// the page (deep nesting), so that longer inputs left the fuzzer a few runs
// a second.
constexpr size_t kMaxPage = 1024;

// The longest input the fuzzer makes unless told otherwise. Parsing and
// laying out an element costs more the deeper it is nested, and the fuzzer
// soon fills its corpus with pages nested as deep as the length allows: at
// a kilobyte it ran five hundred to a thousand inputs a second, at this
// length about three times as many, reaching every element, table, form
// and list path and as much coverage in the same time. The nesting limits
// need longer pages: the seed corpus replays them whole, and -max_len=1024
// fuzzes them.
constexpr size_t kDefaultMaxLen = 384;

// The fuzzer's own defaults for this target, unless the command line sets
// them: inputs no longer than kDefaultMaxLen, and the plain input
// schedule. A run through parser, layout and painting meets tens of
// thousands of coverage features, and the default (entropic) schedule's
// bookkeeping of the rarest ones took more than half of every run; the
// plain schedule runs about four times as many inputs and reaches at least
// as much coverage in the same time.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static std::string maxLen = "-max_len=" + std::to_string(kDefaultMaxLen);
  static char entropic[] = "-entropic=0";
  bool hasMaxLen = false, hasEntropic = false;
  for (int i = 0; i < *argc; ++i) {
    const std::string a = (*argv)[i];
    hasMaxLen = hasMaxLen || a.rfind("-max_len=", 0) == 0;
    hasEntropic = hasEntropic || a.rfind("-entropic", 0) == 0;
  }
  args.assign(*argv, *argv + *argc);
  if (!hasMaxLen) args.push_back(maxLen.data());
  if (!hasEntropic) args.push_back(entropic);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size = std::min(size, kMaxPage);
  const std::string page(reinterpret_cast<const char*>(data), size);
  ResetHtmlEngineState();
  THtmlParser parser;
  TParseViewer viewer;
  const int mode = size > 0 ? data[0] % 4 : 0;
  if (mode == 3) {
    qx::TStringList lines;
    lines.SetText(page);
    TFrameDocumentSource source;
    source.Kind = 2;
    source.Strings = &lines;
    if (IsFrameSetDocument(parser, source)) {
      CountingFrames frames;
      ParseFrameDocument(parser, frames, nullptr, source);
    }
    return 0;
  }
  TSectionList list;
  const std::string included = "<b>included</b>";
  const TIncludeHandler include = [&](const std::string&, const std::vector<std::string>&, const char*& buffer,
                                      int& length) {
    buffer = included.data();
    length = static_cast<int>(included.size());
  };
  if (mode == 2)
    parser.ParsePlainText(page, list, viewer);
  else
    parser.ParseDocument(page, list, viewer, nullptr, nullptr, include);

  // One layout per page, wide or narrow by the page's length: a second
  // layout of the same tree at another width cost as much as the first and
  // found little that the other pages' layouts do not.
  NullCanvas canvas;
  const int width = size % 2 ? 40 : 640;
  int maxWidth = 0, docIndex = 0;
  const int height = list.DoLayout(canvas, 0, width, 480, maxWidth, docIndex);
  const THtmlRect clip{0, 0, width, height > 0 ? height : 1};
  list.PaintCell(canvas, clip, width, 0, 0, 0, 0);
  for (const int y : {0, 5, height / 2}) {
    TUrlTarget* target = nullptr;
    TFormControlObj* control = nullptr;
    std::string title;
    list.LinkAtPoint(canvas, 10, y, target, control, title);
    delete target;  // a hit test's link belongs to the caller
    int caretX = 0, caretY = 0, caretHeight = 0;
    bool inText = false;
    list.CharIndexAtPoint(canvas, 10, y, caretX, caretY, caretHeight, inText);
  }
  return 0;
}
