// Arbitrary bytes as colour rules and the text they colour.  The first byte
// picks the switches (case, part words, z-orders, hot-spot markers); the
// bytes up to the first zero are rule lines (one per line feed) given to
// every kind of rule; the rest is the text, scanned by each rule, the hot
// spots and tabs, and merged into runs, once with the full span and once
// with a small one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/colour_merge.h"
#include "controls/colour_rules.h"

using namespace qx;

namespace {

std::vector<std::string> Lines(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t nl = s.find('\n', start);
    out.emplace_back(s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = rest.find('\0');
  const std::string_view ruleText = rest.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  const std::vector<std::string> lines = Lines(ruleText);

  TDrawRules rules;
  rules.ColorLimMax = static_cast<int>(flags & 7);
  rules.OnDraw = [&](TColorRule&, std::string_view fromText, std::vector<TKeyDescr>& a, int& count) {
    // The host hands back stretches derived from the text, some out of range.
    count = static_cast<int>(a.size()) + static_cast<int>(flags >> 6) - 1;
    for (size_t i = 0; i < a.size(); ++i) {
      const int base = fromText.empty() ? 0 : static_cast<unsigned char>(fromText[i % fromText.size()]);
      a[i].KeyStart = base - 8;
      a[i].KeyEnd = base + static_cast<int>(i) * 3;
      a[i].KeyColor = base;
      a[i].ZOrder = static_cast<std::uint8_t>(base);
    }
  };
  const TKeyDrawingType kinds[] = {dtKeyShow, dtBeginEnd, dtBeginLineEnd, dtEventDraw};
  for (int k = 0; k < 4; ++k) {
    TColorRule& rule = rules.Add();
    rule.KeyDrawingType = kinds[k];
    rule.KeyCase = flags & 8;
    rule.PartWord = flags & 16;
    rule.ZOrder = static_cast<std::uint8_t>((flags & 32) ? k * 80 : 0);
    rule.SetKeywords(lines);
    rule.SetKeyBegEndLst(lines);
    rule.SetKeyLineEndLst(lines);
  }
  THotSpot hot;
  hot.Active = true;
  if (!ruleText.empty()) {
    hot.BeginChar = ruleText[0];
    hot.EndChar = ruleText[ruleText.size() - 1];
  }
  TColourPass pass;
  pass.text = text;
  pass.limit = static_cast<int>(text.size());
  pass.hotSpot = &hot;
  pass.wantTabs = true;
  pass.caretLineStart = 0;
  pass.caretPos = static_cast<int>(text.size() / 2);
  pass.selStart = static_cast<int>(text.size() / 3);
  pass.selEnd = static_cast<int>(text.size() / 3) + static_cast<int>(flags & 3);
  std::vector<TKeyDescr> runs = ColourRuns(rules, pass);
  // Runs lie inside the text, in order, and never overlap.
  std::int32_t last = -1;
  for (const TKeyDescr& r : runs) {
    if (r.KeyStart <= last || r.KeyEnd < r.KeyStart) __builtin_trap();
    last = r.KeyEnd;
  }

  std::vector<TKeyDescr> all;
  for (int i = 0; i < rules.Count(); ++i) rules.Items(i).Scan(text, static_cast<int>(flags % 5), pass.limit, all);
  MergeKeyDescriptors(all, 1 + static_cast<int>(flags % 64));
  if (!text.empty()) {
    const std::string line(text.substr(0, text.find('\r')));
    for (int col = -1; col <= static_cast<int>(line.size()); ++col) HotSpotAt(line, col, hot.BeginChar, hot.EndChar);
  }
  return 0;
}
