// Pictures of the page engine without a window: a bitmap of 1, 4, 8 or 24
// bits per pixel (indexed formats keep one index byte per pixel and their
// palette), one-bit masks (white = transparent), the transparency mask made
// from a colour, the screen state pictures are prepared for (colour depth and
// the document palette of 8-bit screens) and the engine's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qx::html {

// Colours of pictures: 0x00BBGGRR (red in the low byte), as the engine's colours.
using TColorRef = std::uint32_t;
constexpr TColorRef RGBRef(int r, int g, int b) {
  return static_cast<TColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOfRef(TColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOfRef(TColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOfRef(TColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr TColorRef kBlackRef = 0x000000, kWhiteRef = 0xFFFFFF;

// Anything a picture slot of a page may hold: a bitmap or an animated GIF.
class TPictureBase {
 public:
  virtual ~TPictureBase() = default;
};

class TBitmap : public TPictureBase {
 public:
  TBitmap() = default;
  // A picture of the size and depth (1, 4, 8: indexed; 24: colours), all
  // pixels 0 (black); indexed formats get a palette of 2^bits black entries
  // (a one-bit picture: black and white).
  TBitmap(int width, int height, int bitsPerPixel);
  // A one-bit mask of the size, every pixel opaque (black).
  static std::unique_ptr<TBitmap> NewMask(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bpp_; }
  bool Indexed() const { return bpp_ <= 8; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // The colour of a pixel (through the palette for indexed pictures; an
  // index outside the palette reads as black).
  TColorRef Pixel(int x, int y) const;
  // Colour pictures only.
  void SetPixel(int x, int y, TColorRef color) { rgb_[Offset(x, y)] = color & 0xFFFFFF; }
  // Indexed pictures only.
  int Index(int x, int y) const { return index_[Offset(x, y)]; }
  void SetIndex(int x, int y, int i) { index_[Offset(x, y)] = static_cast<std::uint8_t>(i); }
  std::uint8_t* IndexRow(int y) { return index_.data() + static_cast<std::size_t>(y) * width_; }
  TColorRef* RgbRow(int y) { return rgb_.data() + static_cast<std::size_t>(y) * width_; }

  // For masks: white (index 1) is transparent.
  bool MaskTransparent(int x, int y) const { return Pixel(x, y) != kBlackRef; }

  // A copy in 24 bits per pixel.
  std::unique_ptr<TBitmap> ToTrueColor() const;
  // A picture of another size with this one's content at its top left; the
  // rest is 0.
  std::unique_ptr<TBitmap> Resized(int width, int height) const;

  std::vector<TColorRef> Palette;  // indexed formats
  bool Transparent = false;        // a colour of the picture is transparent
  TColorRef TransparentColor = 0;

 private:
  std::size_t Offset(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
  int width_ = 0;
  int height_ = 0;
  int bpp_ = 24;
  std::vector<std::uint8_t> index_;
  std::vector<TColorRef> rgb_;
};

// Pictures larger than this many pixels are refused by the decoders whatever
// the page's budget says: what the page's byte ceiling (input_limits.h)
// holds of a picture and its mask. Fuzzing lowers it.
extern std::int64_t MaxPicturePixels;
// The most pixels one picture is decoded at (and one bitmap made with): what
// the page's byte ceiling as it stands (page_budget.h) holds of a picture and
// its mask, kPictureByteFactor bytes a pixel, and never above
// MaxPicturePixels. A picture past it shows the error picture; one drawn
// small may be decoded small to stay within it.
std::int64_t PicturePixelCeiling();

// A picture reduced to width x height (each pixel the mean of the pixels it
// stands for), in 24 bits per pixel; for a one-bit mask, a mask whose pixel is
// transparent where at least half the pixels it stands for are.
std::unique_ptr<TBitmap> ReducedPicture(const TBitmap& source, int width, int height);
std::unique_ptr<TBitmap> ReducedMask(const TBitmap& mask, int width, int height);

// A new one-bit mask that is white where the picture has the colour; without
// UseColor the colour is the picture's lower-left pixel. Null for an empty picture.
std::unique_ptr<TBitmap> MakeTransparencyMask(const TBitmap& bitmap, bool useColor, TColorRef color);

// Colour depth of the screen: 4, 8 or 24 (24 unless a test forces another);
// setting it builds or drops the document palette.
extern int ScreenColorDepth;
void SetScreenColorDepth(int depth);
// The 256-entry palette of 8-bit screens (system colours, the 6x6x6 cube
// without white and 21 greys); empty on other screens.
const std::vector<TColorRef>& DocumentPalette();
// The 20 colours of the system's default palette.
const std::vector<TColorRef>& SystemPalette();
// The palette entry nearest a colour (smallest sum of channel differences,
// the lowest index on ties).
int NearestPaletteIndex(const std::vector<TColorRef>& palette, TColorRef color);

// The engine's millisecond clock (animation timing); tests replace it.
std::uint32_t HtmlTickCount();
void SetHtmlClock(std::function<std::uint32_t()> clock);

}  // namespace qx::html
