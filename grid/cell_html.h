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
  bool operator==(const TCellRect&) const = default;
};

enum class THTMLAlign { Left, Right, Center };

// The pictures a cell can name besides the images of the grid's list:
// system icons ("SSYS:" small, "LSYS:" large, then an icon number or a path),
// the program's own bitmaps ("RES://" and a name) and bitmap files
// ("FILE://" and a path). The window layer provides them; without a
// provider only the list's images show.
class THTMLPictures {
 public:
  virtual ~THTMLPictures() = default;
  // The size of the picture the source names; false when there is none
  // (a missing file or resource draws nothing and takes no space).
  virtual bool PictureSize(std::string_view source, int& width, int& height) = 0;
};

// What the painter draws, placed by the layout.
struct THTMLDrawItem {
  // Run: text whose bottom lies at Bottom. Bullet: the list mark, drawn as
  // text. Rule: a black line at Bottom from X over Width. Image: a picture of
  // the list (ImageIndex) or named by Source, in X, Top, Width, Height. Fill:
  // a rectangle in Color. Tile: the picture Source repeated over the
  // rectangle from its top left corner. Focus: the focus outline.
  enum Kind { Run, Bullet, Rule, Image, Fill, Tile, Focus } kind = Run;
  int X = 0;       // left
  int Bottom = 0;  // text bottom (the line's bottom moved by sub/superscript and image alignment)
  int Width = 0;
  int Top = 0, Height = 0;  // images, fills, tiles and focus outlines
  std::string Text;  // a run's text; for a bullet the Windows-1252 bullet or "o"
  TFontSpec Font;
  TColor Color = clBlack;     // text colour; clNone draws no text
  TColor Background = clNone;  // behind a run (<FONT BGCOLOR>, hover brush)
  bool Shadow = false;
  int Angle = 0;        // degrees, <R...>
  int ImageIndex = -1;  // IDX images
  std::string Source;   // other images and tiles
};

constexpr TColor kShadowColor = 0x808080;
constexpr int kShadowOffset = 1;

struct THTMLCellInput {
  std::string_view Text;
  TCellRect Rect;
  TFontSpec Font;
  TColor FontColor = clBlack;
  TColor BrushColor = clNone;  // the cell's background, the colour of blinking text while it is off
  TColor AnchorColor = 0xFF0000;  // clBlue
  bool Wrap = true;
  bool Blink = true;  // the blink phase: blinking text shows while it is on
  bool KeepColors = false;
  bool MeasureOnly = false;
  bool HitTestOnly = false;
  int HitX = -1, HitY = -1;
  int ImageCount = 0;  // images of the "IDX:" list
  int ImageWidth = 16, ImageHeight = 16;
  THTMLPictures* Pictures = nullptr;
  // Anchors counted from 0: the one under the mouse and the one with the
  // focus (-1 none); with HoverUnderlineOnly only the hovered anchor is
  // underlined. The hover colours apply to the hovered anchor unless clNone.
  int HoverAnchor = -1;
  int FocusAnchor = -1;
  bool HoverUnderlineOnly = false;
  TColor HoverFontColor = clNone;
  TColor HoverBrushColor = clNone;
};

struct THTMLCellResult {
  bool AnchorHit = false;  // the hit point lies on an anchor
  int Width = 0;           // widest line
  int Height = 0;          // all lines
  std::string AnchorURL;   // the anchor under the hit point
  std::string FocusURL;    // the URL of the focused anchor
  std::string PlainText;
  std::vector<THTMLDrawItem> Items;  // empty when measuring only
  TColor BodyColor = clNone;       // <BODY BGCOLOR>
  TColor ParagraphColor = clNone;  // the last <P BGCOLOR>
};

// Lays the cell's mini-HTML out in Rect: measures every line, places it by
// its alignment and tests the hit point against the anchors.
THTMLCellResult LayoutHTMLCell(const THTMLCellInput& in);

// Where the painter draws: the window layer puts this over its canvas, tests
// record the calls.
class THTMLCellCanvas {
 public:
  virtual ~THTMLCellCanvas() = default;
  virtual void FillRect(const TCellRect& r, TColor color) = 0;
  // Text in the font and colour with its bottom at Bottom, turned by Angle
  // degrees about its start.
  virtual void TextOut(int x, int bottom, std::string_view text, const TFontSpec& font, TColor color, int angle) = 0;
  virtual void HorzLine(int x1, int x2, int y, TColor color) = 0;
  virtual void DrawListImage(int index, int x, int y) = 0;
  virtual void DrawPicture(std::string_view source, const TCellRect& r) = 0;
  // The picture repeated over R from its top left corner, clipped to R.
  virtual void TilePicture(std::string_view source, const TCellRect& r) = 0;
  virtual void FocusRect(const TCellRect& r) = 0;
};

// The cell renderer: lays the text out and, unless measuring or
// hit-testing, draws it on the canvas in its order (a shadowed run first in
// the shadow colour, one pixel down and right). True when the hit point lies
// on an anchor.
bool DrawHTMLCell(THTMLCellCanvas* canvas, const THTMLCellInput& in, THTMLCellResult& out);

}  // namespace qx::grid
