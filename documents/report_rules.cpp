/*
 * Computes the report writer's numbers and short texts without touching a window. The marker
 * functions turn points into pixels and the FromMarker functions turn a released marker back into
 * points; both directions truncate, so their constants must be changed together.
 */
#include "documents/report_rules.h"

#include <cmath>
#include <cstdio>

#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace qx::documents {
namespace {

constexpr double kPixelsPerPoint = 4.0 / 3.0;
constexpr int kGutter = 6;

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

int SymbolCode(int index) { return index <= 93 ? index + 33 : index + 67; }

// An indent of 36 points gives 48 - 4 + 6 = 50; FirstIndentFromMarker(50, 4) gives 48 pixels, or
// 36 points, again.
int FirstIndentMarkerLeft(double firstIndent) { return Trunc(firstIndent * kPixelsPerPoint) - 4 + kGutter; }

int LeftIndentMarkerLeft(double leftIndent, double firstIndent) {
  return Trunc((leftIndent + firstIndent) * kPixelsPerPoint) - 4 + kGutter;
}

int RightIndentMarkerLeft(int rulerWidth, double rightIndent) {
  return rulerWidth - kGutter - Trunc((rightIndent + kGutter) * kPixelsPerPoint);
}

int FirstIndentFromMarker(int markerLeft, int offset) {
  return Trunc((markerLeft + offset - kGutter) / kPixelsPerPoint);
}

int LeftIndentFromMarker(int markerLeft, int offset, int firstIndent) {
  return Trunc((markerLeft + offset - kGutter) / kPixelsPerPoint) - firstIndent;
}

// For a ruler of 600 pixels, 30 points put the marker at 546; with offset 4 this gives 56 pixels,
// 42 points, less 12: 30 again.
int RightIndentFromMarker(int rulerWidth, int markerLeft, int offset) {
  return Trunc((rulerWidth + offset - markerLeft - 2) / kPixelsPerPoint) - 12;
}

std::string RulerText() {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "\t|";
  return text;
}

std::string CaretStatusText(int line, int column) {
  char text[64];
  std::snprintf(text, sizeof text, "Line: %3d   Col: %3d", line, column);
  return text;
}

bool SavesAsPlainText(std::string_view fileName) {
  return UpperCase(ExtractFileExt(std::string(fileName))) == ".TXT";
}

}  // namespace qx::documents
