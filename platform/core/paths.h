// Paths and files. Every path a Part builds or splits goes through here:
//  - "\" is turned into "/" wherever a path is built or split;
//  - a leading "/" makes a path absolute (as a drive letter did);
//  - files written on a case-insensitive system are found when the exact
//    name is missing (ResolveFileCase);
//  - upper-casing is for display and comparison only (SamePath, UpperPath),
//    never for the name a file is opened with.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

inline constexpr char PathDelim = '/';

// ---- names as the system has them -------------------------------------------

// The program keeps a file's name as it keeps all its text, in Windows-1252;
// the system has it in its own encoding, UTF-8. Every call that hands a path
// to the system passes SystemName(path), and every name the system hands
// back (a folder's entries, the current folder, the program's own path, a
// link's target, the environment, the command line) is kept as
// ProgramName(name). A letter of a name on the disk that Windows-1252 lacks,
// and a byte of a name that is no UTF-8, are kept as kForeignNameByte (a byte
// Windows-1252 leaves undefined) before each of its bytes (all from 0x80
// up: a name's "/" and "." stay what they are), so that every name
// on the disk is one name of the program, never another's, and goes back to
// the system as it came: SystemName(ProgramName(n)) == n for every n.
inline constexpr char kForeignNameByte = '\x81';
std::string SystemName(std::string_view name);
std::string ProgramName(std::string_view systemName);

// ---- path text ------------------------------------------------------------

// Every "\" becomes "/".
std::string ToSlashes(std::string_view path);
bool IsAbsolutePath(std::string_view path);
// Dir and Name joined with exactly one "/"; Name alone when it is absolute or
// Dir is empty.
std::string JoinPath(std::string_view dir, std::string_view name);
// Directory part including its trailing "/" ("" when there is none).
std::string ExtractFilePath(std::string_view path);
// Directory part without the trailing "/" (except for the root "/").
std::string ExtractFileDir(std::string_view path);
// Name part after the last "/".
std::string ExtractFileName(std::string_view path);
// Extension of the name part including its "." ("" when there is none).
std::string ExtractFileExt(std::string_view path);
// The name part without its extension.
std::string ExtractFileBase(std::string_view path);
// Replaces (or adds, or with an empty Ext removes) the extension; Ext
// includes its ".".
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
// Absolute form against the current directory with "." and ".." removed
// (textually; links are not followed).
std::string ExpandFileName(std::string_view path);
// What the system opens for Path, taken in Base when it is relative (Base
// itself in the current folder when it is relative too): every link
// followed, "." and ".." taken as the system takes them (".." after a link
// climbs from where the link leads, not textually), and a name matched
// ignoring case where the exact one is missing. Names that do not exist yet
// stay as written. Nullopt when the system could not open it at all: a link
// that leads nowhere or round in a loop, or ".." after a name that does not
// exist.
std::optional<std::string> SystemPathOf(std::string_view path, std::string_view base);
// SystemPathOf in the current folder, or Path made absolute as text when the
// system could not open it. A trailing delimiter stays.
std::string RealPathOf(std::string_view path);
// The one decision of "inside" for every reader and writer that takes a path
// from a page, a model file, a link or a listing. Path (taken in Folder when
// it is relative, never in the current folder) and Folder are both taken as
// SystemPathOf gives them and compared exactly, case included; the result is
// the path to open or write, exactly, when it is Folder or lies inside it,
// and nullopt otherwise (also for an empty Folder).
std::optional<std::string> ResolveInside(std::string_view path, std::string_view folder);
// ResolveInside(Path, Folder) has a value.
bool PathIsInside(std::string_view path, std::string_view folder);
// Upper-cased form for display and comparison.
std::string UpperPath(std::string_view path);
// Same path ignoring ASCII case and "\" vs "/".
bool SamePath(std::string_view a, std::string_view b);

// ---- finding files ------------------------------------------------------

// The path of an existing file or folder that matches Path, component by
// component ignoring ASCII case where the exact name is missing; nullopt when
// nothing matches. The exact name wins when it exists.
std::optional<std::string> FindPathAnyCase(std::string_view path);
// The matching existing path, or Path with "\" turned into "/" when nothing
// matches (so it can still be created or reported).
std::string ResolveFileCase(std::string_view path);

// ---- file system -----------------------------------------------------------

bool FileExists(std::string_view path);       // exists and is not a folder
bool DirectoryExists(std::string_view path);  // exists and is a folder
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(std::string_view path);
bool DeleteFile(std::string_view path);
// Renames a file or folder; fails (false) when NewName already exists, so a
// rename never destroys another file.
bool RenameFile(std::string_view oldName, std::string_view newName);
// Copies a file's bytes (replacing Dest); true on success.
bool CopyFile(std::string_view source, std::string_view dest);
// Size in bytes, -1 when the file does not exist.
std::int64_t FileSize(std::string_view path);
// Last modification time, -1 when the file does not exist.
std::time_t FileAge(std::string_view path);
std::string GetCurrentDir();
// Total and free bytes of the file system that holds Path (the current
// folder by default); -1 when it cannot be asked.
std::int64_t DiskSize(std::string_view path = ".");
std::int64_t DiskFree(std::string_view path = ".");

struct DirEntry {
  std::string name;  // name only
  bool isDir = false;
  std::int64_t size = 0;
  std::time_t modified = 0;
};
// Entries of a folder (without "." and ".."), sorted by name ignoring case;
// Pattern is a wildcard pattern with "*" and "?" matched ignoring case
// ("*.qx1"). An unreadable or missing folder gives an empty list.
std::vector<DirEntry> ListFolder(std::string_view dir, std::string_view pattern = "*");
// Wildcard match ("*", "?") ignoring ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

// ---- the program's folders --------------------------------------------------

// Full path of the running program (from /proc/self/exe).
std::string ProgramFileName();
// Folder of the running program, with a trailing "/".
std::string ProgramDir();
// Folder for settings and written files, with a trailing "/": the program's
// folder when it is writable, otherwise $XDG_CONFIG_HOME/quorlix/ (default
// ~/.config/quorlix/), created when missing. The environment variable
// QX_CONFIG_DIR overrides both (tests use it). Evaluated on every call.
std::string ConfigDir();
// The same choice for a given program folder (ConfigDir uses ProgramDir()).
std::string ConfigDirFor(std::string_view programDir);

}  // namespace qx
