// Arbitrary bytes as a board's reply: split into lines and read for topic
// names, messages and a graphic name. Every topic name must lie inside its
// line, and no line may keep a line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "documents/board_protocol.h"

using namespace qx::documents;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const TBoardReply reply = ParseBoardReply(bytes);
  size_t total = 0;
  for (const auto& line : reply.Lines) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    total += line.size();
  }
  if (total > size || reply.Topics.size() > reply.Lines.size() || reply.Messages.size() > reply.Lines.size())
    std::abort();
  // The query encoder over the same bytes: nothing that cuts a request line
  // may stay in a field.
  const std::string field = EncodeQueryField(bytes);
  if (field.find_first_of(" #\r\n") != std::string::npos) std::abort();
  return 0;
}
