// Arbitrary bytes as a PNG picture of a page: the chunk reader and decoder,
// the transparency scan, and the page engine's loader (which also reads the
// bytes as BMP or JPEG when they start like one) with each transparency wish.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/image_cache.h"
#include "html/png_image.h"

using namespace qx::html;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures are enough to reach every path, and keep the runs fast.
  MaxPicturePixels = 1 << 18;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    qx::TMemoryStream stream(bytes);
    TPNGImage png;
    try {
      png.LoadFromStream(stream);
      if (!png.Empty()) (void)png.Pixel(png.Width() - 1, png.Height() - 1);
    } catch (const std::exception&) {
      // A broken picture: the loader treats it as not loaded.
    }
  }
  qx::TMemoryStream stream(bytes);
  (void)PngTransparencyChunk(stream);
  for (std::uint8_t wish : {std::uint8_t{0}, std::uint8_t{1}}) {
    std::uint8_t mode = wish;
    std::unique_ptr<TBitmap> mask;
    auto picture = LoadImageFromStream(&stream, mode, mask);
    if (picture && mask && (mask->Width() != picture->Width() || mask->Height() != picture->Height())) __builtin_trap();
  }
  return 0;
}
