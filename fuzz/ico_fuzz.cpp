// Arbitrary bytes through the icon reader; what loads is written as an icon
// and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/icon_graphic.h"

using namespace qx;
using namespace qx::imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIconGraphic g;
  TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    g.LoadFromStream(in);
  } catch (const EInvalidGraphic&) {
    return 0;
  } catch (const EImageError&) {
    return 0;
  }
  TMemoryStream out;
  g.SaveToStream(out);
  out.SetPosition(0);
  TIconGraphic back;
  back.LoadFromStream(out);
  return 0;
}
