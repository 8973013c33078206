// Arbitrary bytes as RTF: read into the model, and what was read written
// and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/rtf_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qx::rtf::Document doc;
  if (!qx::rtf::ParseRtf(text, doc)) return 0;
  const std::string written = qx::rtf::FormatRtf(doc);
  qx::rtf::Document again;
  (void)qx::rtf::ParseRtf(written, again);
  return 0;
}
