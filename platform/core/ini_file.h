// INI files with the semantics of the old platform's profile functions:
//  - section and key names are matched ignoring ASCII case and surrounding
//    blanks; the first section and the first key of a name count;
//  - a value is the text after the first '=', with blanks trimmed and one
//    pair of matching surrounding quotes (" or ') removed;
//  - lines starting with ';' are comments;
//  - every Write/Erase/Delete goes to the disk at once; lines that the change
//    does not touch keep their bytes exactly (including LF-only line ends);
//    new lines end in CR LF. The new file replaces the old one in a single
//    rename, so a failed write never leaves a truncated settings file;
//  - a missing file reads as empty; the file is created by the first write.
// The file is read again whenever it changed on disk since the last look, so
// several objects over one file see each other's writes.
#pragma once

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/string_list.h"

namespace qx {

// Raised when a change cannot be written: "Unable to write to <file>".
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIniFile {
 public:
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // The text as an integer ("0x" hex accepted); Def when missing or not a number.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // ReadInteger(.., Def ? 1 : 0) != 0.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // The text as a real ('.' decimal point); Def when missing or not a number.
  double ReadFloat(std::string_view section, std::string_view key, double def) const;

  // A CR or LF in a key or value would break the file's structure; each
  // becomes a blank. Raise EIniFileException when the file cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
  void WriteFloat(std::string_view section, std::string_view key, double value);  // FloatToStr

  // Key names of a section, in file order, without repeats (Strings is cleared first).
  void ReadSection(std::string_view section, TStringList& strings) const;
  // Section names in file order, without repeats.
  void ReadSections(TStringList& strings) const;
  // "key=value" lines of a section.
  void ReadSectionValues(std::string_view section, TStringList& strings) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Removes every occurrence of the section with its lines.
  void EraseSection(std::string_view section);
  // Removes the key from the section where it is read from.
  void DeleteKey(std::string_view section, std::string_view key);
  // Writes are immediate; kept for callers that flush explicitly.
  void UpdateFile() {}

 private:
  struct Line {
    std::string text;  // without line end
    std::string eol;   // "\r\n", "\n", "\r" or "" for a last line without one
  };
  void Load() const;
  void Save();
  // Index of the first section header with that name, -1 when absent.
  int FindSection(std::string_view section) const;
  // End (exclusive) of the section starting at header index H.
  int SectionEnd(int h) const;
  int FindKey(int h, std::string_view key) const;
  bool Lookup(std::string_view section, std::string_view key, std::string& value) const;

  std::string fileName_;
  mutable std::vector<Line> lines_;
  mutable bool loaded_ = false;
  mutable std::int64_t stamp_size_ = -1;
  mutable std::int64_t stamp_mtime_ns_ = 0;
  mutable std::uint64_t stamp_ino_ = 0;
};

}  // namespace qx
