/*
 * Provides the texts and small data formats that the shell controls share: sizes, column widths,
 * the stored folder value, file masks and shortcut names. Column widths go through one in-memory
 * stream that lasts as long as the program. The writer and reader of the folder value must agree
 * byte for byte, and shortcut parsing works by comparing with the text that ShortCutToText
 * produces, so each pair has to be changed together.
 */
#include "controls/shell_texts.h"

#include <cstring>
#include <mutex>

#include "platform/core/format.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx {

std::string FileSizeText(std::int64_t bytes) {
  if (bytes < 0) bytes = 0;
  // Rounds up to whole kilobytes: 1 byte gives 1, 1024 gives 1, 1025 gives 2 and 0 stays 0. Using
  // the remainder avoids the overflow that adding 1023 first could cause.
  std::int64_t kb = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return Format(SFsKB, {Format("%.0n", {static_cast<double>(kb)})});
}

// ---- the file list's report columns -------------------------------------------

namespace {
TMemoryStream& ColumnStream() {
  static TMemoryStream stream;
  return stream;
}
}  // namespace

void SaveShellListColumns(const std::vector<int>& widths) {
  TMemoryStream& s = ColumnStream();
  // The layout is a 4-byte count and then 4 bytes for each width, so three widths take 16 bytes.
  // Saving replaces the earlier widths.
  s.Clear();
  std::int32_t n = static_cast<std::int32_t>(widths.size());
  s.WriteBuffer(&n, 4);
  for (int w : widths) {
    std::int32_t v = w;
    s.WriteBuffer(&v, 4);
  }
}

bool LoadShellListColumns(std::vector<int>& widths) {
  TMemoryStream& s = ColumnStream();
  if (s.Size() < 4) return false;
  s.SetPosition(0);
  std::int32_t n = 0;
  s.ReadBuffer(&n, 4);
  // The size must fit the count exactly, and it is worked out in 64 bits so that a large count
  // cannot overflow. On failure the caller's widths stay as they were.
  if (n < 0 || s.Size() != 4 + 4 * static_cast<std::int64_t>(n)) return false;
  widths.clear();
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t v = 0;
    s.ReadBuffer(&v, 4);
    widths.push_back(v);
  }
  return true;
}

// ---- "Pidl" -----------------------------------------------------------------

std::string WritePidlValue(std::uint8_t kind, std::uint8_t specialFolder, PCItemIDList list) {
  // The first byte is the kind. A non-zero kind is followed by one byte, the folder number; kind 0
  // by a 4-byte count and the list's bytes.
  std::string out(1, static_cast<char>(kind));
  if (kind != 0) {
    out.push_back(static_cast<char>(specialFolder));
    return out;
  }
  std::uint32_t n = static_cast<std::uint32_t>(IdListSize(list));
  // Lowest byte first, whatever the machine's own order: 300 is written as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  if (list) out.append(reinterpret_cast<const char*>(list), n);
  return out;
}

bool ReadPidlValue(const std::uint8_t* data, std::size_t size, TPidlValue& value) {
  if (!data || size < 1) return false;
  std::uint8_t kind = data[0];
  if (kind != 0) {
    if (size < 2) return false;
    // Whatever non-zero kind was stored is read as 1.
    value.Kind = 1;
    value.SpecialFolder = data[1];
    value.IdList.reset();
    return true;
  }
  // One kind byte and four count bytes. This check also keeps size - 5 below from wrapping around.
  if (size < 5) return false;
  std::uint32_t n = static_cast<std::uint32_t>(data[1]) | (static_cast<std::uint32_t>(data[2]) << 8) |
                    (static_cast<std::uint32_t>(data[3]) << 16) | (static_cast<std::uint32_t>(data[4]) << 24);
  // A count of zero has no list to restore and is read as special folder 0.
  if (n == 0) {
    value.Kind = 1;
    value.SpecialFolder = 0;
    value.IdList.reset();
    return true;
  }
  // The count must not run past the data, and the bytes must hold exactly
  // one whole list.
  if (n > size - 5) return false;
  if (CheckIdList(data + 5, n) != n) return false;
  // Taken from ShellAlloc because the locator that receives the list frees it with ShellFree.
  auto* list = static_cast<PItemIDList>(ShellAlloc(n));
  std::memcpy(list, data + 5, n);
  value.Kind = 0;
  value.SpecialFolder = 0;
  value.IdList.reset(list);
  return true;
}

std::string NameWithoutExtension(const std::string& name) {
  auto dot = name.find_last_of('.');
  // Only the last extension goes: "a.tar.gz" becomes "a.tar". A name whose only dot comes first,
  // such as ".profile", is kept whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// ---- file masks -------------------------------------------------------------

void SplitFileMasks(std::string_view filter, std::vector<std::string>& masks) {
  std::size_t start = 0;
  while (start <= filter.size()) {
    std::size_t end = filter.find(';', start);
    if (end == std::string_view::npos) end = filter.size();
    // Empty pieces are skipped, so "*.txt;;*.cpp" adds two masks. They are appended to what the
    // vector already holds, and blanks are not trimmed.
    if (end > start) masks.emplace_back(filter.substr(start, end - start));
    start = end + 1;
  }
}

TNameSet* CreateNameSet() { return new TNameSet; }
void FreeNameSet(TNameSet* set) { delete set; }

bool AddMaskMatches(TNameSet& set, const std::string& pathWithMask) {
  std::string path = ToSlashes(pathWithMask);
  auto slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  // "/x*" leaves nothing before its slash, which means the root. A mask without a slash looks in
  // the current directory.
  if (dir.empty()) dir = "/";
  std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!DirectoryExists(dir)) return false;
  // False means that the folder is missing; a mask that matches nothing still gives true.
  for (const auto& e : ListFolder(dir, mask))
    if (!e.isDir) set.insert(UpperCase(e.name));
  return true;
}

bool NameInSet(const TNameSet& set, std::string_view fileName) {
  // Names are stored in upper case, so the lookup has to convert the same way.
  return set.count(UpperCase(fileName)) != 0;
}

// ---- shortcuts --------------------------------------------------------------

namespace {

std::string KeyName(int key) {
  switch (key) {
    case 8: return "BkSp";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 45: return "Ins";
    case 46: return "Del";
    default: break;
  }
  static const char* const kNav[] = {"Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};
  // Codes 32 to 40 index the table directly: 33 is kNav[1], "PgUp".
  if (key >= 32 && key <= 40) return kNav[key - 32];
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return std::string(1, static_cast<char>(key));
  // These codes share their text with 48 to 57: both 49 and 97 give "1".
  if (key >= 96 && key <= 105) return std::string(1, static_cast<char>('0' + key - 96));
  if (key >= 112 && key <= 135) return "F" + std::to_string(key - 111);
  return {};
}

bool StripPrefix(std::string_view& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  if (!StartsText(prefix, text)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The position in this table is what DefaultKeyOf answers, so reordering it changes the meaning of
// its results. The zeros are filled in by LoadDefaultKeys.
TFsShellControlDefKeyRec g_defaultKeys[] = {
    {"Ctrl+A", 0}, {"Del", 0}, {"Ctrl+C", 0}, {"Ctrl+X", 0}, {"Ctrl+V", 0}, {"F5", 0}, {"F2", 0},
};
std::once_flag g_keysLoaded;

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
  std::string name = KeyName(shortCut & 0xFF);
  // A key without a name is shown as "#" and the whole value, modifier bits included.
  if (name.empty()) name = "#" + std::to_string(shortCut);
  std::string prefix;
  if (shortCut & scShift) prefix += "Shift+";
  if (shortCut & scCtrl) prefix += "Ctrl+";
  if (shortCut & scAlt) prefix += "Alt+";
  return prefix + name;
}

TShortCut TextToShortCut(std::string_view text) {
  TShortCut modifiers = 0;
  // Prefixes are taken off in whatever order they come, until none matches.
  while (true) {
    if (StripPrefix(text, "Shift+")) modifiers |= scShift;
    else if (StripPrefix(text, "^")) modifiers |= scCtrl;
    else if (StripPrefix(text, "Ctrl+")) modifiers |= scCtrl;
    else if (StripPrefix(text, "Alt+")) modifiers |= scAlt;
    else break;
  }
  if (text.empty()) return 0;
  // The lowest matching code wins: "Ctrl+C" finds 67 and gets scCtrl added, and "1" gives 49, not
  // 97.
  for (int key = 8; key <= 597; ++key) {
    if (key == 255) continue;
    // Codes above 255 carry modifier bits of their own; their text is
    // compared as the converter gives it.
    if (SameText(ShortCutToText(static_cast<TShortCut>(key)), text))
      return static_cast<TShortCut>(key | modifiers);
  }
  return 0;
}

const TFsShellControlDefKeyRec* LoadDefaultKeys() {
  // The texts are parsed once, on first use, even if several threads ask together.
  std::call_once(g_keysLoaded, [] {
    for (auto& k : g_defaultKeys) k.ShortCut = TextToShortCut(k.Text);
  });
  return g_defaultKeys;
}

int DefaultKeyOf(TShortCut shortCut) {
  const TFsShellControlDefKeyRec* keys = LoadDefaultKeys();
  // The bound is the table's length. Zero is refused because an entry whose text could not be
  // parsed would hold 0 and match it.
  for (int i = 0; i < 7; ++i)
    if (keys[i].ShortCut == shortCut && shortCut != 0) return i;
  return -1;
}

}  // namespace qx
