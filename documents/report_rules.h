#pragma once
// The report writer's window-free rules: the symbol picker's codes and the
// characters they stand for, the ruler's marker arithmetic, the caret's
// status text and which names are saved as plain text.

#include <string>
#include <string_view>

#include "platform/core/symbol_font.h"

namespace qx::documents {

// The picker's grid: codes 33 to 126, then 161 to 255, ten to a row.
inline constexpr int kSymbolCells = 189;
inline constexpr int kSymbolColumns = 10;

// The "Symbol" code of picker cell `index` (0-93 give 33-126, 94 and above
// index + 67).
int SymbolCode(int index);

// The ruler: 4/3 pixel per point and a 6-pixel gutter; indents in points,
// marker positions in pixels from the ruler's left edge.
int FirstIndentMarkerLeft(double firstIndent);
int LeftIndentMarkerLeft(double leftIndent, double firstIndent);
int RightIndentMarkerLeft(int rulerWidth, double rightIndent);
// Indents from markers released at `markerLeft`; `offset` is half the
// dragged marker's width.
int FirstIndentFromMarker(int markerLeft, int offset);
int LeftIndentFromMarker(int markerLeft, int offset, int firstIndent);
int RightIndentFromMarker(int rulerWidth, int markerLeft, int offset);

// The ruler's scale: 100 pairs of a tab and "|", a mark at each tab stop.
std::string RulerText();

// "Line: %3d   Col: %3d" of a 1-based line and column.
std::string CaretStatusText(int line, int column);

// True when a file of this name is written as plain text (".TXT", any case).
bool SavesAsPlainText(std::string_view fileName);

}  // namespace qx::documents
