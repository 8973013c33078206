/*
 * Reads and edits an INI file as a list of raw lines, so that untouched lines go back byte for
 * byte. Each public read or write first calls Load, which parses the file again only when its
 * stamp changed; the line indexes found by FindSection and FindKey hold only until the next load
 * or edit. Writers change the lines in memory and then call Save, which writes the whole file and
 * loads it anew. Sections and keys are not indexed but searched from the top each time, which is
 * why the first match counts.
 */
#include "platform/core/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/file_replacement.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// The result points into the caller's text and lasts only as long as that text does.
std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The name of a section header line, or false when the line is none.
bool HeaderName(std::string_view line, std::string_view& name) {
  const std::string_view t = TrimView(line);
  if (t.empty() || t[0] != '[') return false;
  const std::size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  // Text after the bracket is ignored: "[ Main ] x" gives "Main".
  name = TrimView(t.substr(1, close - 1));
  return true;
}

// The key and raw value of a key line, or false for blank/comment/other lines.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::string_view t = TrimView(line);
  if (t.empty() || t[0] == ';') return false;
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimView(t.substr(0, eq));
  value = TrimView(t.substr(eq + 1));
  // A line such as "=5" has no key and counts as no key line, though key and value were already
  // set.
  return !key.empty();
}

// Removes one pair only, and only when both ends match; a lone quote character stays, since it
// cannot be both ends.
std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return std::string(v.substr(1, v.size() - 2));
  return std::string(v);
}

// Each character is replaced by itself, so a CR LF pair becomes two blanks.
std::string NoLineBreaks(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return r;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

// Const because reads call it too; the lines and the stamp it refreshes are mutable. A folder of
// that name counts as a missing file, with size -1 as its stamp.
void TIniFile::Load() const {
  struct stat st {};
  const bool exists = ::stat(SystemName(fileName_).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  const std::int64_t size = exists ? st.st_size : -1;
  const std::int64_t mtime = exists ? static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
  // A file put in place by a rename usually has another inode, which shows the change even when
  // size and time agree.
  const std::uint64_t ino = exists ? st.st_ino : 0;
  if (loaded_ && size == stamp_size_ && mtime == stamp_mtime_ns_ && ino == stamp_ino_) return;
  lines_.clear();
  std::string bytes;
  if (exists) {
    try {
      bytes = ReadFileBytes(fileName_);
    } catch (const EStreamError&) {
      bytes.clear();  // unreadable reads as empty, like a missing file
    }
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = i;
    while (j < bytes.size() && bytes[j] != '\r' && bytes[j] != '\n') ++j;
    Line l;
    l.text = bytes.substr(i, j - i);
    // The line end is kept apart from the text so that Save can write it back. CR LF counts as one
    // end, a lone CR or LF as one too; "a\n" gives a single line, with no empty one after it.
    if (j < bytes.size()) {
      if (bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') {
        l.eol = "\r\n";
        j += 2;
      } else {
        l.eol = std::string(1, bytes[j]);
        ++j;
      }
    }
    lines_.push_back(std::move(l));
    i = j;
  }
  loaded_ = true;
  // The stamp was taken before the bytes were read, so a change made in between differs from it
  // and is picked up by the next Load.
  stamp_size_ = size;
  stamp_mtime_ns_ = mtime;
  stamp_ino_ = ino;
}

void TIniFile::Save() {
  std::string bytes;
  for (const Line& l : lines_) {
    bytes += l.text;
    bytes += l.eol;
  }
  // Never in place: a folder that cannot take the new file is an error,
  // and the old file stays as it was.
  try {
    WriteFileBytes(fileName_, bytes);
  } catch (const EStreamError& e) {
    throw EIniFileException("Unable to write to " + fileName_ + ". " + FileErrorReason(e.what()));
  }
  loaded_ = false;  // take the new stamp on the next look
  Load();
}

int TIniFile::FindSection(std::string_view section) const {
  const std::string_view want = TrimView(section);
  std::string_view name;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (HeaderName(lines_[i].text, name) && SameText(name, want)) return static_cast<int>(i);
  return -1;
}

// Any header ends the section, even one that repeats its name, so keys under a repeated header are
// not found through the first. The last section ends at the line count.
int TIniFile::SectionEnd(int h) const {
  std::string_view name;
  std::size_t i = static_cast<std::size_t>(h) + 1;
  while (i < lines_.size() && !HeaderName(lines_[i].text, name)) ++i;
  return static_cast<int>(i);
}

int TIniFile::FindKey(int h, std::string_view key) const {
  const std::string_view want = TrimView(key);
  const int end = SectionEnd(h);
  std::string_view k, v;
  for (int i = h + 1; i < end; ++i)
    if (KeyLine(lines_[static_cast<std::size_t>(i)].text, k, v) && SameText(k, want)) return i;
  return -1;
}

// Leaves value untouched when it returns false. Load comes first because the indexes must belong
// to the current lines.
bool TIniFile::Lookup(std::string_view section, std::string_view key, std::string& value) const {
  Load();
  const int h = FindSection(section);
  if (h < 0) return false;
  const int i = FindKey(h, key);
  if (i < 0) return false;
  std::string_view k, v;
  KeyLine(lines_[static_cast<std::size_t>(i)].text, k, v);
  value = Unquote(v);
  return true;
}

// A key that is present but empty gives an empty text, not def.
std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  std::string v;
  return Lookup(section, key, v) ? v : std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  std::string s = ReadString(section, key, "");
  // Needs at least one character after the prefix. Erasing the '0' leaves "x1F", whose first
  // character then becomes '$'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.erase(0, 1);
    s[0] = '$';  // "0x1F" reads as "$1F"
  }
  return StrToIntDef(s, def);
}

// A word such as "true" is not a number, so it gives def.
bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  return StrToFloatDef(ReadString(section, key, ""), def);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Load();
  // Names are cleaned before the search, so the lookup uses the same spelling that would be
  // written.
  const std::string sec = NoLineBreaks(TrimView(section));
  const std::string k = NoLineBreaks(TrimView(key));
  const std::string val = NoLineBreaks(value);
  int h = FindSection(sec);
  if (h >= 0) {
    const int i = FindKey(h, k);
    if (i >= 0) {
      // Keep the key as the file spells it and the line's own line end.
      std::string_view oldKey, oldValue;
      Line& l = lines_[static_cast<std::size_t>(i)];
      KeyLine(l.text, oldKey, oldValue);
      // oldKey points into l.text, so the new text must be complete before the line is replaced.
      // Blanks around the key and '=' are dropped: "Width = 5" becomes "Width=5".
      const std::string newText = std::string(oldKey) + "=" + val;
      // An unchanged line saves a disk write.
      if (newText == l.text) return;
      l.text = newText;
    } else {
      // After the last non-blank line of the section.
      int at = SectionEnd(h);
      while (at > h + 1 && TrimView(lines_[static_cast<std::size_t>(at - 1)].text).empty()) --at;
      // With the header at 0, a key at 1, a blank at 2 and the next header at 3, at goes from 3 to
      // 2, so the new key lands before the blank. It stops at h + 1, so the line before it exists,
      // if only the header.
      Line& prev = lines_[static_cast<std::size_t>(at - 1)];
      // Only the file's last line can lack an end; without one the new key would run on in the
      // same line. This must precede the insert, which can invalidate prev.
      if (prev.eol.empty()) prev.eol = "\r\n";
      lines_.insert(lines_.begin() + at, Line{k + "=" + val, "\r\n"});
    }
  } else {
    if (!lines_.empty()) {
      if (lines_.back().eol.empty()) lines_.back().eol = "\r\n";
      // A blank line sets the new section off, unless the file already ends in one.
      if (!TrimView(lines_.back().text).empty()) lines_.push_back(Line{"", "\r\n"});
    }
    lines_.push_back(Line{"[" + sec + "]", "\r\n"});
    lines_.push_back(Line{k + "=" + val, "\r\n"});
  }
  Save();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FloatToStr(value));
}

void TIniFile::ReadSection(std::string_view section, TStringList& strings) const {
  strings.Clear();
  Load();
  const int h = FindSection(section);
  if (h < 0) return;
  const int end = SectionEnd(h);
  std::string_view k, v;
  std::vector<std::string> seen;
  for (int i = h + 1; i < end; ++i) {
    if (!KeyLine(lines_[static_cast<std::size_t>(i)].text, k, v)) continue;
    // Compared without regard to case, as in FindKey, so the listed spelling is that of the line a
    // lookup finds.
    bool dup = false;
    for (const std::string& s : seen)
      if (SameText(s, k)) dup = true;
    if (dup) continue;
    seen.emplace_back(k);
    strings.Add(k);
  }
}

void TIniFile::ReadSections(TStringList& strings) const {
  strings.Clear();
  Load();
  std::string_view name;
  std::vector<std::string> seen;
  for (const Line& l : lines_) {
    if (!HeaderName(l.text, name)) continue;
    bool dup = false;
    for (const std::string& s : seen)
      if (SameText(s, name)) dup = true;
    if (dup) continue;
    seen.emplace_back(name);
    strings.Add(name);
  }
}

void TIniFile::ReadSectionValues(std::string_view section, TStringList& strings) const {
  TStringList keys;
  ReadSection(section, keys);
  strings.Clear();
  // Goes through ReadString, so values arrive trimmed and unquoted rather than as the file spells
  // them.
  for (int i = 0; i < keys.Count(); ++i) strings.Add(keys[i] + "=" + ReadString(section, keys[i], ""));
}

bool TIniFile::SectionExists(std::string_view section) const {
  Load();
  return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  std::string v;
  return Lookup(section, key, v);
}

void TIniFile::EraseSection(std::string_view section) {
  Load();
  bool changed = false;
  // Searches afresh after each removal because the erase shifts the later indexes. Comments and
  // blank lines up to the next header go along.
  for (int h = FindSection(section); h >= 0; h = FindSection(section)) {
    lines_.erase(lines_.begin() + h, lines_.begin() + SectionEnd(h));
    changed = true;
  }
  if (changed) Save();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Load();
  const int h = FindSection(section);
  if (h < 0) return;
  const int i = FindKey(h, key);
  if (i < 0) return;
  // Only the first matching line goes, the one that Lookup reads.
  lines_.erase(lines_.begin() + i);
  Save();
}

}  // namespace qx
