// Where the logging client finds its receiver program: the registry
// stand-in's key of the logging tool.
#pragma once

#include <string>

namespace qx {

// Key of the logging tool under HKEY_LOCAL_MACHINE in the registry stand-in.
inline constexpr const char* kTracerRegistryKey = "Software\\Quorlix\\Tracer";

// A text value of that key; empty when the key or the value is missing.
// The key is only read, never created.
std::string ReadTracerRegistryValue(const std::string& valueName);

}  // namespace qx
