// Where the logging client finds its receiver program: the registry
// stand-in's key of the logging tool.
#pragma once

#include <string>

namespace qx {

// Key path of the logging tool in the registry stand-in.
inline constexpr const char* kTracerRegistryKey = "HKEY_LOCAL_MACHINE\\Software\\Quorlix\\Tracer";

// A text value of that key; empty when the key or the value is missing.
std::string ReadTracerRegistryValue(const std::string& valueName);

}  // namespace qx
