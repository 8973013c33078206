// A file-backed stand-in for the old platform's registry, for the values the
// program only reads: "registry.ini" in the configuration folder, one section
// per key path, named "<root>\<path>", for example
//
//   [HKEY_LOCAL_MACHINE\Software\Quorlix\Updater]
//   Version=3.01
//   Location=https://example.org/update
//
// Key paths are matched ignoring case, "/" and "\" alike, and leading or
// trailing delimiters. A missing file, key or value reads as missing.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx {

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
const char* RegRootName(RegRoot root);
// The stand-in file: ConfigDir() + "registry.ini".
std::string RegistryFileName();

class TRegistry {
 public:
  // Reads FileName (default: RegistryFileName() at construction).
  explicit TRegistry(RegRoot root = RegRoot::CurrentUser, std::string fileName = {});

  RegRoot RootKey() const { return root_; }
  void SetRootKey(RegRoot root) { root_ = root; }
  const std::string& FileName() const { return fileName_; }

  // The section name that stands for Key under the root key.
  std::string SectionFor(std::string_view key) const;
  bool KeyExists(std::string_view key) const;
  // Opens an existing key for reading; false (nothing open) when it is missing.
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey() { current_.clear(); }
  bool HasOpenKey() const { return !current_.empty(); }

  bool ValueExists(std::string_view name) const;
  // The value of the open key; nullopt when no key is open or the value is missing.
  std::optional<std::string> ReadValue(std::string_view name) const;
  // "" when the value is missing.
  std::string ReadString(std::string_view name) const;
  // Raises ERegistryException "Invalid data type for '<name>'" when the value
  // is missing or not an integer.
  int ReadInteger(std::string_view name) const;
  bool ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

 private:
  RegRoot root_;
  std::string fileName_;
  std::string current_;  // section of the open key
};

}  // namespace qx
