#pragma once
// The colour-rule memo's window-free steps: the stretches of its own kinds
// (hot spots, tabs, the selection), the merge of all stretches by z-order
// into runs of one colour, the hot-spot test under the pointer, and when a
// change needs only the caret's line redrawn.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/colour_rules.h"

namespace qx {

// Z-orders of the memo's own stretches.
constexpr std::uint8_t kZTab = 255;
constexpr std::uint8_t kZSelection = 254;
constexpr std::uint8_t kZHotSpotMarker = 253;
constexpr std::uint8_t kZHotSpotText = 252;

// The merge covers at most this many characters from the first stretch;
// colouring stops there.
constexpr int kMaxColourSpan = 32001;

// Hot spots from `from` on: each begin character (z 253, markerColor), the
// text up to the next end character (z 252, color) and that end character
// (z 253).  A begin character without an end ends the scan.
void ScanHotSpots(std::string_view text, int from, char beginChar, char endChar, TColor color, TColor markerColor,
                  std::vector<TKeyDescr>& out);
// Every tab character from `from` on (z 255).
void ScanTabs(std::string_view text, int from, TColor color, std::vector<TKeyDescr>& out);

// Merges the stretches character by character (a higher z-order wins; among
// equal ones the later stretch) and returns the runs of equal colour,
// z-order and keyword flag that something covers, in text order.
std::vector<TKeyDescr> MergeKeyDescriptors(const std::vector<TKeyDescr>& descriptors, int maxSpan = kMaxColourSpan);

// The memo's hot spots: text between two marker characters, drawn as a link.
struct THotSpot {
  char BeginChar = '\x1E';
  char EndChar = '\x1F';
  TColor Color = 0xFF0000;
  TColor MarkerColor = clWindow;
  bool Active = false;
  bool Underlined = true;
};

// What one colouring pass of the memo looks at.  Offsets count from the
// start of text, which runs from the scan start to the visible end.
struct TColourPass {
  std::string_view text;
  int limit = 0;  // no rule search starts beyond this offset
  const THotSpot* hotSpot = nullptr;
  bool wantTabs = false;
  TColor color = clWindow;  // the memo's colour (tabs)
  TColor fontColor = clWindowText;
  int caretLineStart = -1;  // with RedrawAlways: the caret's line up to the caret
  int caretPos = -1;
  int selStart = -1;  // the selection, first and last character
  int selEnd = -1;
};

// Collects the stretches in the memo's order (hot spots, tabs, the caret's
// line, each enabled rule, the selection) and merges them into runs.
std::vector<TKeyDescr> ColourRuns(TDrawRules& rules, const TColourPass& pass);

// Whether the pointer over `column` of `line` is over a hot spot; if so the
// text it reports when clicked.
std::optional<std::string> HotSpotAt(std::string_view line, int column, char beginChar, char endChar);

// After a change: true when only the caret's line needs colouring again (the
// same number of lines and the text exactly one character longer).
bool ChangeNeedsOnlyCaretLine(int lastLineCount, int lastLength, int lineCount, int length);

}  // namespace qx
