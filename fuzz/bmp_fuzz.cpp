// Arbitrary bytes through the bitmap format module's BMP reader and writer.
#include <cstddef>
#include <cstdint>

#include "bitmap_format_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return bitmap_format_fuzz::FuzzOne("a.bmp", data, size);
}
