// Arbitrary bytes through the PNG picture reader; what loads is saved again
// with transparency and background chunks and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/png_graphic.h"

using namespace qx;
using namespace qx::imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MaxImageBytes = 16 << 20;
  TPngGraphic g;
  TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    g.LoadFromStream(in);
  } catch (const EPNGError&) {
    return 0;
  } catch (const EImageError&) {
    return 0;
  }
  g.WriteBackground = true;
  g.WriteTransparent = g.ImageFormat() == ifColor16 || g.ImageFormat() == ifColor256 || g.ImageFormat() == ifTrueColor;
  g.Interlaced = size % 2 == 0;
  TMemoryStream out;
  g.SaveToStream(out);
  out.SetPosition(0);
  TPngGraphic back;
  back.LoadFromStream(out);
  return 0;
}
