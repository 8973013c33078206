/*
 * Builds and transforms bitmaps in memory and holds the screen state that pictures are prepared
 * for. The factories and transforms return new bitmaps and leave their source unchanged; sized
 * bitmaps pass through one constructor, which enforces the pixel ceiling, so a transform can throw
 * std::length_error as well. Reduction divides the source into spans that ReducedPicture averages
 * and ReducedMask puts to a vote. The colour depth, the document palette and the clock are shared
 * by the whole program and have no lock here.
 */
#include "html/html_picture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "html/page_budget.h"

namespace qx::html {

std::int64_t MaxPicturePixels = kMaxPageBytes / kPictureByteFactor;

// Worked out afresh at each call, so a changed budget or a lowered MaxPicturePixels counts from
// the next bitmap on.
std::int64_t PicturePixelCeiling() { return std::min(MaxPicturePixels, PageBudget().Bytes / kPictureByteFactor); }

TBitmap::TBitmap(int width, int height, int bitsPerPixel) {
  // The product is taken in 64 bits: 65536 x 65536 would not fit an int. The check comes before
  // any allocation, and a width or height of zero passes and gives an empty picture.
  if (width < 0 || height < 0 || static_cast<std::int64_t>(width) * height > PicturePixelCeiling())
    throw std::length_error("picture too large");
  // Any other depth, such as 16 or 32, is stored as 24.
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) bitsPerPixel = 24;
  width_ = width;
  height_ = height;
  bpp_ = bitsPerPixel;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (Indexed()) {
    index_.assign(n, 0);
    // One entry for each index the depth can hold: 16 for 4 bits, 256 for 8.
    Palette.assign(std::size_t{1} << bitsPerPixel, kBlackRef);
    if (bitsPerPixel == 1) Palette[1] = kWhiteRef;
  } else {
    rgb_.assign(n, 0);
  }
}

std::unique_ptr<TBitmap> TBitmap::NewMask(int width, int height) { return std::make_unique<TBitmap>(width, height, 1); }

TColorRef TBitmap::Pixel(int x, int y) const {
  // Offset checks nothing, so x and y must lie inside the picture.
  if (!Indexed()) return rgb_[Offset(x, y)];
  const std::size_t i = index_[Offset(x, y)];
  return i < Palette.size() ? Palette[i] : kBlackRef;
}

std::unique_ptr<TBitmap> TBitmap::ToTrueColor() const {
  auto result = std::make_unique<TBitmap>(width_, height_, 24);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) result->rgb_[Offset(x, y)] = Pixel(x, y);
  // The palette is not copied, since the pixels already hold their final colours; the transparency
  // settings have to be carried over by hand.
  result->Transparent = Transparent;
  result->TransparentColor = TransparentColor;
  return result;
}

std::unique_ptr<TBitmap> TBitmap::Resized(int width, int height) const {
  auto result = std::make_unique<TBitmap>(width, height, bpp_);
  // The palette goes along because indexes are copied as they are. In an indexed result the area
  // beyond the old content therefore shows palette entry 0, whatever colour that is.
  result->Palette = Palette;
  const int w = std::min(width, width_), h = std::min(height, height_);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each side uses its own Offset, because the two row widths differ.
      if (Indexed())
        result->index_[result->Offset(x, y)] = index_[Offset(x, y)];
      else
        result->rgb_[result->Offset(x, y)] = rgb_[Offset(x, y)];
    }
  result->Transparent = Transparent;
  result->TransparentColor = TransparentColor;
  return result;
}

namespace {

// The source columns (or rows) [first, last) that reduced pixel i of n stands for.
void SourceSpan(int i, int n, int sourceSize, int& first, int& last) {
  // Neighbouring spans meet without gap or overlap when shrinking: 10 columns reduced to 4 give
  // [0,2), [2,5), [5,7) and [7,10). The product is 64-bit so that large sizes do not overflow.
  first = static_cast<int>(static_cast<std::int64_t>(i) * sourceSize / n);
  // When enlarging, a span could come out empty; it is kept at one source pixel, so the callers
  // never divide by zero. From 2 columns to 4, pixel 1 gets [0,1).
  last = std::max(first + 1, static_cast<int>(static_cast<std::int64_t>(i + 1) * sourceSize / n));
}

}  // namespace

std::unique_ptr<TBitmap> ReducedPicture(const TBitmap& source, int width, int height) {
  auto result = std::make_unique<TBitmap>(width, height, 24);
  // An empty source has no pixel to read, so the result stays black.
  if (source.Empty() || width <= 0 || height <= 0) return result;
  for (int y = 0; y < height; ++y) {
    int y0 = 0, y1 = 0;
    SourceSpan(y, height, source.Height(), y0, y1);
    for (int x = 0; x < width; ++x) {
      int x0 = 0, x1 = 0;
      SourceSpan(x, width, source.Width(), x0, x1);
      std::uint64_t red = 0, green = 0, blue = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          // Read through the palette: colours can be averaged, indexes cannot.
          const TColorRef c = source.Pixel(sx, sy);
          red += static_cast<std::uint64_t>(RedOfRef(c));
          green += static_cast<std::uint64_t>(GreenOfRef(c));
          blue += static_cast<std::uint64_t>(BlueOfRef(c));
        }
      const auto n = static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
      // Adding n / 2 rounds to the nearest value instead of down: a sum of 5 over 2 pixels gives
      // 3, not 2.
      result->SetPixel(x, y,
                       RGBRef(static_cast<int>((red + n / 2) / n), static_cast<int>((green + n / 2) / n),
                              static_cast<int>((blue + n / 2) / n)));
    }
  }
  return result;
}

std::unique_ptr<TBitmap> ReducedMask(const TBitmap& mask, int width, int height) {
  auto result = TBitmap::NewMask(width, height);
  if (mask.Empty() || width <= 0 || height <= 0) return result;
  for (int y = 0; y < height; ++y) {
    int y0 = 0, y1 = 0;
    SourceSpan(y, height, mask.Height(), y0, y1);
    for (int x = 0; x < width; ++x) {
      int x0 = 0, x1 = 0;
      SourceSpan(x, width, mask.Width(), x0, x1);
      std::int64_t clear = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          if (mask.MaskTransparent(sx, sy)) ++clear;
      const std::int64_t n = static_cast<std::int64_t>(x1 - x0) * (y1 - y0);
      // A tie counts as transparent: 2 clear pixels of 4 set the mask pixel, 1 of 4 leaves it
      // opaque.
      if (2 * clear >= n) result->SetIndex(x, y, 1);
    }
  }
  return result;
}

std::unique_ptr<TBitmap> MakeTransparencyMask(const TBitmap& bitmap, bool useColor, TColorRef color) {
  if (bitmap.Empty()) return nullptr;
  if (!useColor) color = bitmap.Pixel(0, bitmap.Height() - 1);
  // SetPixel stores just the low 24 bits, so a colour with its high byte set would match no such
  // pixel.
  color &= 0xFFFFFF;
  auto mask = TBitmap::NewMask(bitmap.Width(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) == color) mask->SetIndex(x, y, 1);
  return mask;
}

// ---- screen state ------------------------------------------------------------

int ScreenColorDepth = 24;

namespace {

std::vector<TColorRef>& DocumentPaletteStore() {
  static std::vector<TColorRef> palette;
  return palette;
}

// Gives exactly 256 entries: 10 system colours, 215 of the cube, 21 greys and the other 10 system
// colours. The system colours sit at the two ends, 0 to 9 and 246 to 255.
std::vector<TColorRef> BuildDocumentPalette() {
  const std::vector<TColorRef>& sys = SystemPalette();
  std::vector<TColorRef> p;
  p.reserve(256);
  for (int i = 0; i < 10; ++i) p.push_back(sys[static_cast<std::size_t>(i)]);
  static const int levels[6] = {55, 115, 165, 205, 235, 255};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        if (r != 5 || g != 5 || b != 5) p.push_back(RGBRef(levels[r], levels[g], levels[b]));
  // 165, 205 and 235 are levels of the cube, which already holds those greys.
  for (int v = 135; v <= 250; v += 5)
    if (v != 165 && v != 205 && v != 235) p.push_back(RGBRef(v, v, v));
  for (int i = 10; i < 20; ++i) p.push_back(sys[static_cast<std::size_t>(i)]);
  return p;
}

std::function<std::uint32_t()>& ClockStore() {
  static std::function<std::uint32_t()> clock;
  return clock;
}

}  // namespace

void SetScreenColorDepth(int depth) {
  // Depths are rounded up to the next supported one: 1 becomes 4, 5 becomes 8, 16 becomes 24.
  // Assigning ScreenColorDepth directly would leave the palette out of step.
  ScreenColorDepth = depth <= 4 ? 4 : (depth <= 8 ? 8 : 24);
  if (ScreenColorDepth == 8)
    DocumentPaletteStore() = BuildDocumentPalette();
  else
    DocumentPaletteStore().clear();
}

const std::vector<TColorRef>& DocumentPalette() { return DocumentPaletteStore(); }

const std::vector<TColorRef>& SystemPalette() {
  static const std::vector<TColorRef> palette = {
      RGBRef(0, 0, 0),       RGBRef(128, 0, 0),     RGBRef(0, 128, 0),     RGBRef(128, 128, 0),
      RGBRef(0, 0, 128),     RGBRef(128, 0, 128),   RGBRef(0, 128, 128),   RGBRef(192, 192, 192),
      RGBRef(192, 220, 192), RGBRef(166, 202, 240), RGBRef(255, 251, 240), RGBRef(160, 160, 164),
      RGBRef(128, 128, 128), RGBRef(255, 0, 0),     RGBRef(0, 255, 0),     RGBRef(255, 255, 0),
      RGBRef(0, 0, 255),     RGBRef(255, 0, 255),   RGBRef(0, 255, 255),   RGBRef(255, 255, 255)};
  return palette;
}

int NearestPaletteIndex(const std::vector<TColorRef>& palette, TColorRef color) {
  // The start distance lies above the largest possible one, 3 x 255 = 765, so the first entry is
  // taken at once. An empty palette gives 0, which is then no valid index.
  int best = 0, bestDistance = 1 << 30;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const TColorRef p = palette[i];
    const int d = std::abs(RedOfRef(p) - RedOfRef(color)) + std::abs(GreenOfRef(p) - GreenOfRef(color)) +
                  std::abs(BlueOfRef(p) - BlueOfRef(color));
    // The strict comparison keeps the lowest index on ties.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::uint32_t HtmlTickCount() {
  if (ClockStore()) return ClockStore()();
  using namespace std::chrono;
  // The count wraps after about 49.7 days; unsigned subtraction of two ticks still gives the right
  // time between them across one wrap.
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() &
                                    0xFFFFFFFFu);
}

// An empty function brings the steady clock back.
void SetHtmlClock(std::function<std::uint32_t()> clock) { ClockStore() = std::move(clock); }

}  // namespace qx::html
