#pragma once
// Formatted text on the canvas: lines broken at words (and, as an edit
// control does, inside a word too long for the line), one line only, an
// ellipsis at the end of a line that does not fit, left, centred or right
// lines, right-to-left reading, tabs expanded to eight average characters,
// "&" marking an underlined letter, and the rectangle the text needs.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/canvas.h"

class QFontMetrics;

namespace qx {

// Format flags besides the ones TCanvas::DrawText already knows.
enum TDrawTextExBits : unsigned {
  dtNoClip = 0x100,
  dtEditControl = 0x2000,
  dtEndEllipsis = 0x8000,
  dtRtlReading = 0x20000,
};

// One laid-out line: its text as drawn (ellipsis included, "&" removed),
// its left edge and width, and the position of the underlined letter (-1 when none).
struct TTextLine {
  std::string Text;
  int Left = 0;
  int Width = 0;
  int Underline = -1;
};

struct TTextLayout {
  std::vector<TTextLine> Lines;
  int Top = 0;         // the first line's top
  int LineHeight = 0;
  int Width = 0;       // the widest line
  int Height() const { return static_cast<int>(Lines.size()) * LineHeight; }
};

// Lays the text out in R by the flags with the font's metrics.
TTextLayout LayoutDrawText(const QFontMetrics& fm, std::string_view text, const TRect& r, unsigned flags);

// Draws the text in R in the canvas font and colour (nothing with
// dtCalcRect, which instead sets R's bottom, and its right to the widest
// line unless lines break at words).  Returns the text's height.
int DrawTextEx(TCanvas& canvas, std::string_view text, TRect& r, unsigned flags);

// The flags for a right-to-left control: left and right alignment swap and
// the text reads from the right.
unsigned DrawTextBiDiModeFlags(unsigned flags, bool rightToLeft);

}  // namespace qx
