/*
 * Answers registry-style lookups from an INI file in which each key path is a section. SectionFor
 * turns the root and a key path into a section name, OpenKeyReadOnly remembers that name if the
 * section exists, and the value readers look names up under it. Every lookup builds its own
 * TIniFile, so the remembered name is what links one call to the next, and a key must be opened
 * before its values can be read.
 */
#include "platform/core/registry.h"

#include "platform/core/ini_file.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"

namespace qx {

const char* RegRootName(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
  }
  return "HKEY_CURRENT_USER";
}

std::string RegistryFileName() { return ConfigDir() + "registry.ini"; }

TRegistry::TRegistry(RegRoot root, std::string fileName)
    : root_(root), fileName_(fileName.empty() ? RegistryFileName() : std::move(fileName)) {}

// With CurrentUser, "/Software/App/" becomes "HKEY_CURRENT_USER\Software\App"; a key that is empty
// or holds only delimiters gives the root name alone.
std::string TRegistry::SectionFor(std::string_view key) const {
  std::string path;
  for (char c : key) path += c == '/' ? '\\' : c;
  std::size_t b = 0, e = path.size();
  while (b < e && path[b] == '\\') ++b;
  while (e > b && path[e - 1] == '\\') --e;
  std::string section = RegRootName(root_);
  if (e > b) {
    section.push_back('\\');
    section.append(path, b, e - b);
  }
  return section;
}

bool TRegistry::KeyExists(std::string_view key) const {
  return TIniFile(fileName_).SectionExists(SectionFor(key));
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  current_.clear();
  const std::string section = SectionFor(key);
  if (!TIniFile(fileName_).SectionExists(section)) return false;
  current_ = section;
  return true;
}

bool TRegistry::ValueExists(std::string_view name) const { return ReadValue(name).has_value(); }

std::optional<std::string> TRegistry::ReadValue(std::string_view name) const {
  if (current_.empty()) return std::nullopt;
  const TIniFile ini(fileName_);
  if (!ini.ValueExists(current_, name)) return std::nullopt;
  return ini.ReadString(current_, name, "");
}

std::string TRegistry::ReadString(std::string_view name) const { return ReadValue(name).value_or(""); }

int TRegistry::ReadInteger(std::string_view name) const {
  const auto v = ReadValue(name);
  int n = 0;
  // Missing values and text that is not a number end in the same exception.
  if (!v || !TryStrToInt(*v, n)) throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  return n;
}

}  // namespace qx
