// TIFF files of the kinds that other tools write, made here by libtiff into
// a file of either byte order: uncompressed YCbCr with subsampled chroma, and
// RGB under either code of Deflate. Each comes with the colours its pixels
// stand for, so that a reader can be checked pixel by pixel.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qx::imaging::test {

struct ToolRgb {
  int r = 0, g = 0, b = 0;
};

// A picture of Width by Height pixels as a tool would store it.
struct ToolTiff {
  int width = 5;
  int height = 3;
  bool bigEndian = false;
  // YCbCr: the chroma block's width and height (1, 2 or 4); RGB when 0.
  int subH = 0;
  int subV = 0;
  int compression = COMPRESSION_NONE;
};

// Luma of pixel (x, y) and the chroma of block (bx, by) of the pictures
// below: grey steps, with one strongly coloured block at the top left.
inline int FixtureLuma(int x, int y) { return 40 + 30 * x + 17 * y; }
inline int FixtureCb(int bx, int by) { return bx == 0 && by == 0 ? 90 : 128; }
inline int FixtureCr(int bx, int by) { return bx == 0 && by == 0 ? 200 : 128; }
inline ToolRgb FixtureRgb(int x, int y) { return {(x * 50) % 256, (y * 70 + 5) % 256, (x + y) * 9}; }

// The colour pixel (x, y) of a picture stands for: its RGB, or its YCbCr
// taken with the usual luma weights (0.299, 0.587, 0.114) over the full
// 0..255 range.
inline ToolRgb ExpectedColor(const ToolTiff& t, int x, int y) {
  if (t.subH == 0) return FixtureRgb(x, y);
  const double luma = FixtureLuma(x, y);
  const double cb = FixtureCb(x / t.subH, y / t.subV) - 128.0;
  const double cr = FixtureCr(x / t.subH, y / t.subV) - 128.0;
  const double r = luma + 1.402 * cr;
  const double b = luma + 1.772 * cb;
  const double g = (luma - 0.299 * r - 0.114 * b) / 0.587;
  const auto clamp = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return {clamp(r), clamp(g), clamp(b)};
}

// Writes the picture into Path; false when libtiff refused a step.
inline bool WriteToolTiff(const std::string& path, const ToolTiff& t) {
  TIFF* tif = TIFFOpen(path.c_str(), t.bigEndian ? "wb" : "wl");
  if (!tif) return false;
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, t.width) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, t.height) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, t.compression) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, t.height);
  std::vector<std::uint8_t> strip;
  if (t.subH > 0) {
    ok = ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR) &&
         TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, t.subH, t.subV);
    // Block by block, each holding its lumas row by row, then Cb and Cr;
    // the blocks at the right and bottom edges repeat the last pixel.
    for (int by = 0; by * t.subV < t.height; ++by)
      for (int bx = 0; bx * t.subH < t.width; ++bx) {
        for (int v = 0; v < t.subV; ++v)
          for (int h = 0; h < t.subH; ++h) {
            const int x = std::min(bx * t.subH + h, t.width - 1), y = std::min(by * t.subV + v, t.height - 1);
            strip.push_back(static_cast<std::uint8_t>(FixtureLuma(x, y)));
          }
        strip.push_back(static_cast<std::uint8_t>(FixtureCb(bx, by)));
        strip.push_back(static_cast<std::uint8_t>(FixtureCr(bx, by)));
      }
  } else {
    ok = ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x) {
        const ToolRgb c = FixtureRgb(x, y);
        strip.insert(strip.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                   static_cast<std::uint8_t>(c.b)});
      }
  }
  ok = ok && TIFFWriteEncodedStrip(tif, 0, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0;
  TIFFClose(tif);
  return ok;
}

}  // namespace qx::imaging::test
