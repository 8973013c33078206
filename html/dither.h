// Colour reduction of pictures for palette screens: any picture to an 8-bit
// picture with a chosen palette (the system's 20 colours, a 6x6x6 cube, the
// document palette or an octree-quantized palette that keeps the system
// colours), matched to the nearest colour or with Floyd-Steinberg error
// diffusion scanned in serpentine order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "html/html_picture.h"

namespace qx::html {

class GIFException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TColorReduction { KeepColours = 0, SystemColours = 1, CubeColours = 3, DocumentColours = 4, QuantizedColours = 5 };
enum TDitherMode { NearestColour = 0, ErrorDiffusion = 1 };

// For palette screens: error diffusion to the document palette (8-bit
// screens) or the system colours (below); null for a null or empty picture.
std::unique_ptr<TBitmap> ReduceForScreen(const TBitmap* bitmap);
// A new 8-bit picture (24 bits for KeepColours). Reading the source leaves it
// in 24 bits per pixel. Unsupported reductions or modes and empty palettes
// give a blank picture of the source's size.
std::unique_ptr<TBitmap> ReduceColours(TBitmap& bitmap, int reduction, int dither);
// 216 entries: entry r*36 + g*6 + b is (51r, 51g, 51b).
std::vector<TColorRef> CubePalette();
// An octree palette of at most Count colours at Bits bits; with Keep the 20
// system colours take entries 0-9 and 246-255 around 236 quantized ones.
std::vector<TColorRef> QuantizedPalette(const TBitmap& bitmap, int count, int bits, bool keep);

class TColorLookup {
 public:
  virtual ~TColorLookup() = default;
  // The palette index of a colour; the entry's colour comes back in r, g, b.
  virtual int MatchColour(int& r, int& g, int& b) = 0;
  int ColourCount = 0;
};

// Nearest entry (smallest sum of channel differences, lowest index on ties),
// remembered per 5-5-5 colour cell.
class TFastColorLookup : public TColorLookup {
 public:
  explicit TFastColorLookup(const std::vector<TColorRef>& palette);
  int MatchColour(int& r, int& g, int& b) override;

 private:
  std::vector<TColorRef> entries_;
  std::vector<std::int16_t> cellCache_;
};

// The 6x6x6 cube: level (v + 3) div 51 per channel.
class TNetscapeColorLookup : public TColorLookup {
 public:
  TNetscapeColorLookup() { ColourCount = 216; }
  int MatchColour(int& r, int& g, int& b) override;
};

class TDitherEngine {
 public:
  TDitherEngine(int width, TColorLookup& lookup) : Matcher(lookup), RowWidth(width) {}
  virtual ~TDitherEngine() = default;
  virtual int DitherPixel(int& r, int& g, int& b);
  virtual void NextRow();
  int Step = 1;
  int Column = 0;
  TColorLookup& Matcher;
  int RowWidth;
};

class TFloydSteinbergEngine : public TDitherEngine {
 public:
  TFloydSteinbergEngine(int width, TColorLookup& lookup);
  int DitherPixel(int& r, int& g, int& b) override;
  void NextRow() override;

 private:
  struct Channel {
    std::vector<int> errors;
    int carried = 0, belowBehind = 0, below = 0;
  };
  std::array<Channel, 3> channels_;
  int cursor_ = 0;
};

}  // namespace qx::html
