// Arbitrary bytes through the archive reader. The first byte chooses the
// run: with its top bit clear the rest is an archive, walked for the member
// "a" (bit 0: with the application's key, else with none; bit 1: a custom
// method id is recognised); with its top bit set the rest goes straight
// into the expander of a method (bits 0-2), with an expanded size taken
// from the next two bytes and the key combination from bit 3.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "documents/archive_codecs.h"
#include "documents/archive_reader.h"
#include "platform/core/streams.h"

using namespace qx;
using namespace qx::documents;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  if ((mode & 0x80) == 0) {
    TCompress reader;
    reader.Key = (mode & 1) != 0 ? 0x3A96E05D : 0;
    if ((mode & 2) != 0) reader.OnRecognize = [](const std::string&, bool& ok) { ok = true; };
    TMemoryStream archive(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    TMemoryStream out;
    try {
      reader.ExpandMemberFromArchive(archive, out, "a");
    } catch (const std::runtime_error&) {
      // every verdict of the reader is an exception of its own
    }
    return 0;
  }
  if (size < 3) return 0;
  const std::int64_t expanded = (static_cast<std::int64_t>(data[1]) << 8 | data[2]) * 4;
  TCompThreadSafety pipe;
  TMemoryStream in(std::string(reinterpret_cast<const char*>(data + 3), size - 3));
  TMemoryStream out;
  try {
    RunCodec(pipe, out, in, (mode & 8) != 0, 0x6E41B2C7u, mode & 7, expanded, in.Size());
  } catch (const ELZHBadDecodeTable&) {
  }
  return 0;
}
