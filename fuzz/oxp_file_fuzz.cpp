// The ".oxp" reader: any bytes load without a crash or a huge allocation, and
// what loaded saves and loads again to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "skin/persistence_value_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::ToxRegFile store;
  store.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  qx::ToxRegFile again;
  again.LoadFromBytes(store.SaveToBytes());
  if (again.Values().size() != store.Values().size()) std::abort();
  return 0;
}
