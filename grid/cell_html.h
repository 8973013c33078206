// Mini-HTML in grid cells, without a window: the colour names and "#RRGGBB"
// values of its tags, the plain text of a cell, and the cell renderer's
// layout pass, which measures the text, hit-tests its anchors and lists
// what the painter draws (text runs, bullets and rules) in pixels given by
// the font-metrics service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/font_metrics_service.h"

namespace qx::grid {

// Blue, green and red bytes from high to low; $80 in the top byte marks a
// system colour by its index.
using TColor = std::uint32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;

// The colour of a name such as "clRed" (any case); black when unknown.
TColor ColorFromName(std::string_view name);
// "#RRGGBB" with hexadecimal digits in either case; black for a value that
// is shorter or holds a character that is not a hexadecimal digit.
TColor ColorFromHex(std::string_view value);

// 1-based position of Sub in S ignoring ASCII case; 0 when absent.
std::size_t PosIgnoreCase(std::string_view sub, std::string_view s);
// Replaces the first occurrence of From in S (ignoring case) by To; true
// when there was one.
bool ReplaceFirstIgnoreCase(std::string& s, std::string_view from, std::string_view to);

// "<BR>" and "<HR>" become line breaks, other tags go. A "<" that no ">"
// follows ends the text: what comes before it is kept.
std::string HTMLToPlainText(std::string_view text);

struct TCellRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

enum class THTMLAlign { Left, Right, Center };

// What the painter draws, placed by the layout.
struct THTMLDrawItem {
  enum Kind { Run, Bullet, Rule, Image } kind = Run;
  int X = 0;       // left
  int Bottom = 0;  // text bottom (the line's bottom moved by sub/superscript and image alignment)
  int Width = 0;
  std::string Text;  // a run's text; for a bullet "\u2022" or "o"
  TFontSpec Font;
  TColor Color = clBlack;
  bool Shadow = false;
  int ImageIndex = -1;  // IDX images
};

struct THTMLCellInput {
  std::string_view Text;
  TCellRect Rect;
  TFontSpec Font;
  TColor FontColor = clBlack;
  TColor AnchorColor = 0xFF0000;  // clBlue
  bool Wrap = true;
  bool KeepColors = false;
  bool MeasureOnly = false;
  bool HitTestOnly = false;
  int HitX = -1, HitY = -1;
  int ImageCount = 0;  // images of the "IDX:" list
  int ImageWidth = 16, ImageHeight = 16;
};

struct THTMLCellResult {
  bool AnchorHit = false;  // the hit point lies on an anchor
  int Width = 0;           // widest line
  int Height = 0;          // all lines
  std::string AnchorURL;   // the anchor under the hit point
  std::string PlainText;
  std::vector<THTMLDrawItem> Items;  // empty when measuring only
  TColor BodyColor = clNone;       // <BODY BGCOLOR>
  TColor ParagraphColor = clNone;  // the last <P BGCOLOR>
};

// Lays the cell's mini-HTML out in Rect: measures every line, places it by
// its alignment and tests the hit point against the anchors.
THTMLCellResult LayoutHTMLCell(const THTMLCellInput& in);

}  // namespace qx::grid
