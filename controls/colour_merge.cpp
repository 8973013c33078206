/*
 * Finds hot spots and tabs in a text, adds the stretches of the colour rules, and flattens them
 * all into runs that do not overlap. ColourRuns drives a pass: it collects the stretches in a
 * fixed order, which decides between equal z-orders, and hands them to MergeKeyDescriptors.
 * Stretch ends are inclusive throughout. HotSpotAt works apart from that pass, on a single line
 * and a column.
 */
#include "controls/colour_merge.h"

#include <algorithm>
#include <climits>

namespace qx {

void ScanHotSpots(std::string_view text, int from, char beginChar, char endChar, TColor color, TColor markerColor,
                  std::vector<TKeyDescr>& out) {
  // In "a<b>c" with < and > as markers, this adds a marker at 1, text at 2 and a marker at 3. A
  // begin character of zero turns the scan off.
  if (beginChar == '\0' || from < 0) return;
  size_t pos = static_cast<size_t>(from);
  while ((pos = text.find(beginChar, pos)) != std::string_view::npos) {
    const size_t end = text.find(endChar, pos + 1);
    if (end == std::string_view::npos) return;
    auto add = [&](size_t first, size_t last, std::uint8_t z, TColor c) {
      TKeyDescr d;
      d.KeyStart = static_cast<std::int32_t>(first);
      d.KeyEnd = static_cast<std::int32_t>(last);
      d.KeyColor = c;
      d.ZOrder = z;
      out.push_back(d);
    };
    add(pos, pos, kZHotSpotMarker, markerColor);
    // With nothing between the markers the text stretch would end before it starts, so it is left
    // out.
    if (end > pos + 1) add(pos + 1, end - 1, kZHotSpotText, color);
    add(end, end, kZHotSpotMarker, markerColor);
    pos = end + 1;
  }
}

void ScanTabs(std::string_view text, int from, TColor color, std::vector<TKeyDescr>& out) {
  if (from < 0) return;
  for (size_t pos = static_cast<size_t>(from); (pos = text.find('\t', pos)) != std::string_view::npos; ++pos) {
    TKeyDescr d;
    d.KeyStart = d.KeyEnd = static_cast<std::int32_t>(pos);
    d.KeyColor = color;
    d.ZOrder = kZTab;
    out.push_back(d);
  }
}

std::vector<TKeyDescr> MergeKeyDescriptors(const std::vector<TKeyDescr>& descriptors, int maxSpan) {
  std::vector<TKeyDescr> runs;
  std::int32_t first = INT_MAX, last = INT_MIN;
  for (const TKeyDescr& d : descriptors) {
    // The same stretches must be skipped here and in the filling loop below, or an index could
    // fall outside the map.
    if (d.KeyStart == kFreeKey || d.KeyEnd < d.KeyStart || d.KeyStart < 0) continue;
    first = std::min(first, d.KeyStart);
    last = std::max(last, d.KeyEnd);
  }
  if (first > last || maxSpan <= 0) return runs;
  // The map never grows past maxSpan characters: stretches beyond stay plain.
  last = static_cast<std::int32_t>(std::min<long long>(last, static_cast<long long>(first) + maxSpan - 1));
  struct Cell {
    TColor color = 0;
    std::uint8_t z = 0;
    std::uint8_t keyword = 0;
    bool covered = false;
  };
  std::vector<Cell> map(static_cast<size_t>(last - first + 1));
  for (const TKeyDescr& d : descriptors) {
    if (d.KeyStart == kFreeKey || d.KeyEnd < d.KeyStart || d.KeyStart < 0 || d.KeyStart > last) continue;
    const std::int32_t end = std::min(d.KeyEnd, last);
    for (std::int32_t i = d.KeyStart; i <= end; ++i) {
      Cell& c = map[static_cast<size_t>(i - first)];
      // A stretch from 2 to 5 with z 1 and a later one from 4 to 8 with z 254 leave runs 2 to 3
      // and 4 to 8. Cells start at z 0, so >= also lets a z 0 stretch cover them.
      if (d.ZOrder >= c.z) c = {d.KeyColor, d.ZOrder, d.IsKeyword, true};
    }
  }
  size_t i = 0;
  while (i < map.size()) {
    size_t j = i;
    // The covered flag keeps a gap apart from a stretch of colour 0 and z 0, which would otherwise
    // look the same.
    while (j + 1 < map.size() && map[j + 1].color == map[i].color && map[j + 1].z == map[i].z &&
           map[j + 1].keyword == map[i].keyword && map[j + 1].covered == map[i].covered)
      ++j;
    if (map[j].covered) {
      TKeyDescr r;
      r.KeyStart = first + static_cast<std::int32_t>(i);
      r.KeyEnd = first + static_cast<std::int32_t>(j);
      r.KeyColor = map[i].color;
      r.ZOrder = map[i].z;
      r.IsKeyword = map[i].keyword;
      runs.push_back(r);
    }
    i = j + 1;
  }
  return runs;
}

std::vector<TKeyDescr> ColourRuns(TDrawRules& rules, const TColourPass& pass) {
  std::vector<TKeyDescr> all;
  if (pass.hotSpot && pass.hotSpot->Active)
    ScanHotSpots(pass.text, 0, pass.hotSpot->BeginChar, pass.hotSpot->EndChar, pass.hotSpot->Color,
                 pass.hotSpot->MarkerColor, all);
  if (pass.wantTabs) ScanTabs(pass.text, 0, pass.color, all);
  if (pass.caretLineStart >= 0 && pass.caretPos >= pass.caretLineStart) {
    TKeyDescr d;
    d.KeyStart = pass.caretLineStart;
    d.KeyEnd = pass.caretPos;
    d.KeyColor = pass.fontColor;
    all.push_back(d);
  }
  // The rules scan with tables built from their lists, so these must be ready before the first
  // Scan.
  rules.Prepare();
  for (int i = 0; i < rules.Count(); ++i)
    if (rules.Items(i).Enabled) rules.Items(i).Scan(pass.text, 0, pass.limit, all);
  if (pass.selStart >= 0 && pass.selEnd >= pass.selStart) {
    TKeyDescr d;
    d.KeyStart = pass.selStart;
    d.KeyEnd = pass.selEnd;
    d.ZOrder = kZSelection;
    all.push_back(d);
  }
  return MergeKeyDescriptors(all);
}

std::optional<std::string> HotSpotAt(std::string_view line, int column, char beginChar, char endChar) {
  if (column < 0 || static_cast<size_t>(column) >= line.size()) return std::nullopt;
  const std::string_view rest = line.substr(static_cast<size_t>(column) + 1);
  const size_t e = rest.find(endChar);
  if (e == std::string_view::npos) return std::nullopt;
  const size_t b = rest.find(beginChar);
  // A begin character ahead of the next end character means the column lies outside a hot spot.
  // When both markers are the same character the two searches find the same place, so the test is
  // waived.
  if (!(b == std::string_view::npos || e < b || beginChar == endChar)) return std::nullopt;
  const size_t endAt = static_cast<size_t>(column) + 1 + e;
  // In "a<b>c", columns 1 and 2 both report "b", as the search back includes the column itself;
  // column 3 has no end character after it and reports nothing. Without a begin character the text
  // counts from the start of the line.
  const size_t before = line.substr(0, static_cast<size_t>(column) + 1).rfind(beginChar);
  const size_t start = before == std::string_view::npos ? 0 : before + 1;
  if (start > endAt) return std::string();
  return std::string(line.substr(start, endAt - start));
}

bool ChangeNeedsOnlyCaretLine(int lastLineCount, int lastLength, int lineCount, int length) {
  return lineCount == lastLineCount && length == lastLength + 1;
}

}  // namespace qx
