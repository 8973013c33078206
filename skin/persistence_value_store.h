// The persistence value store: a small registry look-alike kept in memory
// (named string or binary values filed under key paths), read from and
// written to the ".oxp" file in one piece; and the INI-file counterpart used
// by the INI storage kind.
//
// The ".oxp" file: a 16-byte header ("03" and 14 zero bytes); per value
// "||++", a 93-byte record (name 24 bytes, key 64 bytes, type 1 byte,
// size 4 bytes little-endian), "||->" and the data; a trailer equal to the
// header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ini_file.h"

namespace qx {

enum ToxRegValueType : std::uint8_t { oxrString = 1, oxrBinary = 2 };

class ToxRegFile {
 public:
  static constexpr int MaxNameLength = 23;
  static constexpr int MaxKeyLength = 63;
  static constexpr int RecordSize = 93;
  static constexpr int HeaderSize = 16;

  struct Value {
    std::string Name;       // at most 23 characters
    std::string Key;        // at most 63 characters
    std::uint8_t Type = 0;  // oxrString or oxrBinary
    std::uint32_t Size = 0;
    bool HasData = false;  // false when the file lost the data marker
    std::string Data;      // Size bytes when HasData
  };

  ToxRegFile() = default;

  const std::string& CurrentKey() const { return currentKey_; }
  const std::vector<Value>& Values() const { return values_; }

  // Doubled backslashes collapse to one, one leading and one trailing
  // backslash go, and the first 63 characters become the current key.
  void OpenKey(std::string_view path);
  void WriteString(std::string_view name, std::string_view value);
  void WriteBinaryData(std::string_view name, const void* buffer, std::size_t size);
  // The text of a string value with data under the current key, else "".
  std::string ReadString(std::string_view name) const;
  // Copies min(size, bufSize) bytes of a binary value with data and answers
  // its full size; 0 and nothing copied otherwise.
  std::uint32_t ReadBinaryData(std::string_view name, void* buffer, std::size_t bufSize) const;
  std::uint32_t GetDataSize(std::string_view name) const;
  bool ValueExists(std::string_view name) const;
  bool DeleteValue(std::string_view name);
  void Clear() { values_.clear(); }

  // The file's bytes, and the file written through a temporary file that
  // replaces the old one only when it has been written whole.
  std::string SaveToBytes() const;
  void SaveToFile(const std::string& path) const;
  // A damaged file loads as far as it is sound; never reads past its end.
  void LoadFromBytes(std::string_view bytes);
  void LoadFromFile(const std::string& path);

  // The first value of that name under the current key, or nullptr.
  const Value* FindValue(std::string_view name) const;

 private:
  std::vector<Value> values_;
  std::string currentKey_;
};

// INI storage: a TIniFile with the section the persistence reads and writes.
class ToxIniFile : public TIniFile {
 public:
  using TIniFile::TIniFile;
  std::string Section;
  // Whether Section holds the key Name (compared without case).
  bool ValueExists(std::string_view section, std::string_view name) const;
};

}  // namespace qx
