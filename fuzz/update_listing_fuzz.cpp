// Arbitrary bytes as the updater's "files" listing: every line gives an
// item, the total is the sum of the readable sizes, and no name that
// passes the name check can leave the local folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "documents/update_listing.h"

using namespace qx::documents;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TListing listing = ParseListing(text);
  std::int64_t total = 0;
  for (const auto& item : listing.Items) {
    if (item.SizeValue > 0) total += item.SizeValue;
    const std::string name = ListingFileName(item);
    if (SafeListingName(name) &&
        (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.find("..") != std::string::npos))
      std::abort();
  }
  if (total != listing.Total) std::abort();
  return 0;
}
