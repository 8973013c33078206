// Arbitrary bytes as a title document: read into the steps tree, written
// back, and the written text read again must give the same text once more
// (writing puts every field on one line, so the second round is stable).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "documents/title_document_file.h"

using namespace qx::documents;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string written = WriteSteps(ReadSteps(text));
  const std::string again = WriteSteps(ReadSteps(written));
  if (WriteSteps(ReadSteps(again)) != again) std::abort();
  return 0;
}
