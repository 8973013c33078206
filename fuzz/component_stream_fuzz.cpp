// The component-stream reader and the object blobs built on it (a list box's
// lines, a picture, a font): any bytes are read or refused cleanly, and what
// was read writes back to the same bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/component_stream.h"
#include "skin/property_persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    std::size_t used = 0;
    const qx::TStreamObject o = qx::ReadComponentStream(bytes, &used);
    if (qx::WriteComponentStream(o) != bytes.substr(0, used)) std::abort();
  } catch (const qx::EComponentStreamError&) {
  }
  qx::RegisterBasicClasses();
  qx::TPersistentStrings lines("TListBoxStrings");
  qx::TPersistentPicture picture;
  qx::TPersistentFont font;
  for (qx::TPersistent* object : {static_cast<qx::TPersistent*>(&lines), static_cast<qx::TPersistent*>(&picture),
                                  static_cast<qx::TPersistent*>(&font)}) {
    try {
      qx::ReadObjectBlob(*object, bytes);
    } catch (const qx::EComponentStreamError&) {
    }
  }
  return 0;
}
