/*
 * Looks one value up by scanning registry.ini from the top on each call, so an edited file takes
 * effect at the next lookup. Nothing is cached, and a missing file, section or name gives the same
 * empty result.
 */
#include "logclient/TracerSettings.h"

#include <fstream>
#include <string_view>

#include "platform/core/paths.h"

namespace qx {

namespace {

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string ReadTracerRegistryValue(const std::string& valueName) {
  // registry.ini: one section per key path, "name=value" lines; names and
  // sections compare without regard to case. Only read, never created.
  std::ifstream in(ConfigDir() + "registry.ini", std::ios::binary);
  if (!in) return {};
  std::string line;
  bool inKey = false;
  while (std::getline(in, line)) {
    const std::string_view l = TrimView(line);
    if (l.empty() || l.front() == ';') continue;
    if (l.front() == '[') {
      const std::size_t close = l.find(']');
      inKey = close != std::string_view::npos && SameAscii(TrimView(l.substr(1, close - 1)), kTracerRegistryKey);
      continue;
    }
    if (!inKey) continue;
    const std::size_t eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    // The first match wins and the split is at the first '=', so "Path = a=b" yields "a=b".
    if (SameAscii(TrimView(l.substr(0, eq)), valueName)) return std::string(TrimView(l.substr(eq + 1)));
  }
  return {};
}

}  // namespace qx
