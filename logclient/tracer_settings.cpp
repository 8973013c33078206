/*
 * Fetches one named setting, opening the registry key anew and keeping nothing between calls.
 */
#include "logclient/tracer_settings.h"

#include "platform/core/registry.h"

namespace qx {

std::string ReadTracerRegistryValue(const std::string& valueName) {
  TRegistry reg(RegRoot::LocalMachine);
  if (!reg.OpenKeyReadOnly(kTracerRegistryKey)) return {};
  return reg.ReadString(valueName);
}

}  // namespace qx
