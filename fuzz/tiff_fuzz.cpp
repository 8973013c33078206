// Arbitrary bytes through the TIFF picture class: the image count, the first
// two images, and a save and append of what loads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/tiff_graphic.h"

using namespace qx;
using namespace qx::imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MaxImageBytes = 16 << 20;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TTiffGraphic g;
  try {
    TMemoryStream in(bytes);
    g.GetImageCount(in);
  } catch (const std::runtime_error&) {
  }
  for (int index : {1, 2}) {
    try {
      TMemoryStream in(bytes);
      g.ImageIndex = index;
      g.LoadFromStream(in);
    } catch (const ETiffError&) {
      return 0;
    } catch (const EImageError&) {
      return 0;
    }
  }
  if (g.GetEmpty()) return 0;
  TMemoryStream out;
  g.SaveToStream(out);
  g.AppendToStream(out);
  TTiffGraphic back;
  back.ImageIndex = 2;
  out.SetPosition(0);
  back.LoadFromStream(out);
  return 0;
}
