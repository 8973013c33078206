#pragma once
// The shell controls' fixed texts, the file-size text of the file list, the
// stored "Pidl" value of a shell locator, file masks, and the default
// shortcut table with its key-name converters. Window-free.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/item_id_lists.h"

namespace qx {

// ---- texts ------------------------------------------------------------------
inline constexpr const char* SFsKB = "%sKB";
inline constexpr const char* SFsColName = "Name";
inline constexpr const char* SFsColSize = "Size";
inline constexpr const char* SFsColType = "Type";
inline constexpr const char* SFsColModified = "Modified";
inline constexpr const char* SFsSystemFolder = "System Folder";

// The size text of a file: whole kilobytes rounded up, grouped ("2KB",
// "1,024KB"); 0 bytes give "0KB".
std::string FileSizeText(std::int64_t bytes);

// ---- the file list's report columns -------------------------------------------
// One process-wide store of the file list's column widths: the number of
// columns, then each width, as 32-bit integers. Saving clears it first;
// loading answers false (and nothing) when it holds no whole record.
void SaveShellListColumns(const std::vector<int>& widths);
bool LoadShellListColumns(std::vector<int>& widths);

// ---- "Pidl" -----------------------------------------------------------------
// The stored form: a kind byte; kind not 0: the special-folder byte; kind 0:
// N (32-bit little-endian) and N bytes of list.
struct TPidlValue {
  std::uint8_t Kind = 0;
  std::uint8_t SpecialFolder = 0;
  TIdListPtr IdList;  // kind 0 only; nullptr when N was 0
};
std::string WritePidlValue(std::uint8_t kind, std::uint8_t specialFolder, PCItemIDList list);
// Reads a stored value. False (and Value untouched) when the data is cut
// short, N runs past the data, or the N bytes are not exactly one valid
// list. Kind 0 with N = 0 reads as kind 1, special folder 0 (the desktop).
bool ReadPidlValue(const std::uint8_t* data, std::size_t size, TPidlValue& value);

// A file name without its extension ("Mail.desktop" gives "Mail"; a name
// that starts with its only dot keeps it).
std::string NameWithoutExtension(const std::string& name);

// ---- file masks -------------------------------------------------------------
// The ";"-separated masks of a filter, empty pieces dropped, blanks kept.
void SplitFileMasks(std::string_view filter, std::vector<std::string>& masks);
// Upper-case file names, sorted, duplicates ignored.
using TNameSet = std::set<std::string>;
TNameSet* CreateNameSet();
void FreeNameSet(TNameSet* set);
// Adds the files (not folders) of the folder part of PathWithMask that
// match its mask, upper-cased. True when something matched or the folder
// exists without a match; false when the folder cannot be read.
bool AddMaskMatches(TNameSet& set, const std::string& pathWithMask);
bool NameInSet(const TNameSet& set, std::string_view fileName);

// ---- shortcuts --------------------------------------------------------------
// A shortcut word: the key in the low byte, 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
std::string ShortCutToText(TShortCut shortCut);
TShortCut TextToShortCut(std::string_view text);

enum TFsShellDefKey { dkSelectAll, dkDelete, dkCopy, dkCut, dkPaste, dkRefresh, dkRename };
struct TFsShellControlDefKeyRec {
  const char* Text;
  TShortCut ShortCut;
};
// The seven default keys: "Ctrl+A", "Del", "Ctrl+C", "Ctrl+X", "Ctrl+V",
// "F5", "F2"; their words are worked out once, on first use.
const TFsShellControlDefKeyRec* LoadDefaultKeys();
// The default key a shortcut word matches; -1 when none.
int DefaultKeyOf(TShortCut shortCut);

}  // namespace qx
