#pragma once
// The shell namespace over the file system: what the shell controls ask of
// folders and files, answered from paths, the XDG user directories, the
// mount table and the freedesktop MIME database. Window-free (QtCore and
// QtGui only).
//
// - An absolute ID list holds one item per path component; the empty list
//   (and nullptr) is "/". The drives folder is a list of one virtual item;
//   below it each mount point is one virtual item holding its path, and the
//   components below a mount follow as ordinary items.
// - Special folders: 0 the root "/", 16 the desktop directory and 5 the
//   documents directory (XDG user directories), 9 our Send To folder
//   ($XDG_DATA_HOME/quorlix/SendTo), 17 the drives, 40 the home folder and a
//   few more user directories. 28 names no folder: it stands for "none".
// - Types are MIME comments; icons are theme icon names kept in one
//   process-wide list whose index is the image index.
// - Shortcuts are symbolic links and ".desktop" files of type Link or
//   Application.
//
// Results follow the shell's habits: operations that may fail give an
// HRESULT (S_OK = 0, failures negative), text answers are empty on failure.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/item_id_lists.h"

namespace qx {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
// A file or folder that is not there.
inline constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline bool Succeeded(HRESULT hr) { return hr >= 0; }

// Special folder numbers.
enum : int {
  CSIDL_DESKTOP = 0,
  CSIDL_PERSONAL = 5,
  CSIDL_SENDTO = 9,
  CSIDL_MYMUSIC = 13,
  CSIDL_MYVIDEO = 14,
  CSIDL_DESKTOPDIRECTORY = 16,
  CSIDL_DRIVES = 17,
  CSIDL_TEMPLATES = 21,
  CSIDL_NONE = 28,  // also what IdListToSpecialFolder answers for "none"
  CSIDL_MYPICTURES = 39,
  CSIDL_PROFILE = 40,
};

// Item attributes.
enum : std::uint32_t {
  SFGAO_CANCOPY = 0x1,
  SFGAO_CANMOVE = 0x2,
  SFGAO_CANLINK = 0x4,
  SFGAO_CANRENAME = 0x10,
  SFGAO_CANDELETE = 0x20,
  SFGAO_DROPTARGET = 0x100,
  SFGAO_LINK = 0x10000,
  SFGAO_SHARE = 0x20000,
  SFGAO_READONLY = 0x40000,
  SFGAO_HIDDEN = 0x80000,
  SFGAO_REMOVABLE = 0x2000000,
  SFGAO_VALIDATE = 0x1000000,
  SFGAO_FILESYSANCESTOR = 0x10000000,
  SFGAO_FOLDER = 0x20000000,
  SFGAO_FILESYSTEM = 0x40000000,
  SFGAO_HASSUBFOLDER = 0x80000000,
};

// What EnumObjects lists.
enum : unsigned { SHCONTF_FOLDERS = 0x20, SHCONTF_NONFOLDERS = 0x40, SHCONTF_INCLUDEHIDDEN = 0x80 };

// Display-name kinds.
enum : int { SHGDN_NORMAL = 0, SHGDN_INFOLDER = 1, SHGDN_FORPARSING = 0x8000 };

// ---- paths ------------------------------------------------------------------

// A path between the program's names and Qt's strings (PathToQ and
// PathFromQ of qt_text.h): every name of the disk, whatever its letters.
QString PathToQString(const std::string& path);
std::string PathFromQString(const QString& path);
// Whether the path is a folder (a link to one counts).
bool IsFolderPath(const std::string& path);
// Calls Entry with each name of a folder ("." and ".." left out) and whether
// it is a folder (links to folders count), until Entry answers false.
// False when the folder cannot be read.
bool ReadFolderEntries(const std::string& dir, const std::function<bool(const std::string& name, bool isFolder)>& entry);

// ---- lists and paths --------------------------------------------------------

// Parses an absolute path of an existing file or folder ("~" and relative
// paths are refused, "\" counts as "/"). The list is fresh and the caller's.
HRESULT PathToIdList(const std::string& path, PItemIDList& list);
// The file-system path of an absolute list; empty when it has none (the
// drives folder). nullptr and the empty list give "/".
std::string IdListToPath(PCItemIDList list);
// 0 when both are nullptr or both empty; -1 when exactly one is nullptr or
// exactly one empty; otherwise the root folder's order (negative, 0,
// positive).
int CompareAbsIdLists(PCItemIDList a, PCItemIDList b);

// The list of a special folder (number masked to its low 7 bits); E_FAIL
// for an unknown number or one whose folder is missing.
HRESULT GetSpecialFolderIdList(int folder, PItemIDList& list);
// Its path; empty on failure.
std::string GetSpecialFolderPath(int folder);
// The first special folder 0..27 whose list equals the given one; 28 when none.
int IdListToSpecialFolder(PCItemIDList list);
// Our Send To folder (made when missing).
std::string SendToFolderPath();

// ---- folders ----------------------------------------------------------------

// One bound folder. Its items are relative lists of one item each.
class TShellFolder : public IIdListComparer {
 public:
  // The folder of an absolute list: the root for nullptr or empty.
  static HRESULT Bind(PCItemIDList absolute, std::unique_ptr<TShellFolder>& out);
  static std::unique_ptr<TShellFolder> Desktop();

  PCItemIDList AbsIdList() const { return abs_.get(); }
  // The folder's path; empty for the drives folder.
  const std::string& Path() const { return path_; }
  bool IsDrives() const { return drives_; }
  // The path of one item of the folder; empty when it has none.
  std::string ItemPath(PCItemIDList item) const;
  // The item's absolute list (fresh).
  PItemIDList AbsoluteOf(PCItemIDList item) const;

  // The items (SHCONTF_* flags), in directory order; fresh lists.
  HRESULT EnumObjects(unsigned flags, std::vector<TIdListPtr>& items) const;
  // Folders first, then names ignoring case, then exactly; multi-item lists
  // compare item by item.
  int CompareIDs(PCItemIDList a, PCItemIDList b) const override;
  // The attributes common to all Items among those asked (Attributes in:
  // the request; out: the answer). Fails when an item is not there.
  HRESULT GetAttributesOf(const std::vector<PCItemIDList>& items, std::uint32_t& attributes) const;
  // SHGDN_NORMAL / SHGDN_INFOLDER: the item's name; SHGDN_FORPARSING: its path.
  HRESULT GetDisplayNameOf(PCItemIDList item, int kind, std::string& name) const;
  // The item for a name inside the folder (must exist).
  HRESULT ParseDisplayName(const std::string& name, PItemIDList& item) const;
  // Renames the item; NewItem (when given) receives the renamed item.
  HRESULT SetNameOf(PCItemIDList item, const std::string& newName, PItemIDList* newItem) const;

 private:
  TShellFolder() = default;
  bool IsDirItem(const std::string& dir, const std::string& name) const;
  TIdListPtr abs_;
  std::string path_;
  bool drives_ = false;
  // Whether names of this folder are folders, learnt while listing it.
  mutable std::unordered_map<std::string, bool> dirCache_;
};

// The folder of an absolute list (BindToObject of the root).
HRESULT BindToFolder(PCItemIDList absolute, std::unique_ptr<TShellFolder>& folder);
// A name of an item of Folder (the root when nullptr); empty on failure.
// Kind 0 normal, 1 in folder, 2 for parsing.
std::string GetDisplayNameOf(const TShellFolder* folder, PCItemIDList item, int kind);

// ---- types, icons, shortcuts ------------------------------------------------

// The MIME type's description ("HTML document"), or "Folder"; empty when
// the path is not there.
std::string ShellTypeName(const std::string& path);
// Image index flags.
enum : unsigned { SHGFI_LARGEICON = 0x0, SHGFI_SMALLICON = 0x1, SHGFI_OPENICON = 0x2, SHGFI_LINKOVERLAY = 0x8000 };
// The index of the item's icon in the process-wide icon-name list.
int GetShellImageIndex(PCItemIDList absolute, unsigned flags);
// The theme icon names, indexed by image index (index 0 is the generic file).
std::vector<std::string> ShellIconNames();

// What a shortcut names.
struct TLinkData {
  std::string Path;          // the target's path (or address)
  unsigned Options = 0;      // which fields were read (63: all)
  std::string Description;   // Comment=
  std::string Arguments;     // the rest of Exec=
  std::string IconPath;      // Icon=
  int IconIndex = 0;
  std::string WorkingDirectory;  // Path=
  int ShowCommand = 1;
  std::uint16_t HotKey = 0;
  bool NoUI = false;
  bool TargetIsFolder = false;
  TIdListPtr IdList;  // only when asked for
};
// Symbolic links and ".desktop" files of type Link or Application.
bool IsShortcutFile(const std::string& path);
// Reads a shortcut; E_FAIL when the file is none, E_FILE_NOT_FOUND when it is missing.
HRESULT ResolveShortcut(const std::string& fileName, TLinkData& link, bool wantIdList);

// ---- mounts -----------------------------------------------------------------

struct TMountEntry {
  std::string MountPoint;
  std::string FsType;
  std::string Source;
  bool Removable = false;  // under /media or /run/media
  bool Remote = false;     // a network file system
};
// Parses /proc/self/mountinfo text (octal escapes undone); malformed lines
// are skipped.
std::vector<TMountEntry> ParseMountInfo(std::string_view text);
// The mounts the drives folder lists: real file systems, no pseudo ones.
std::vector<TMountEntry> DriveMounts();
// The mount that holds a path (the longest matching mount point).
TMountEntry MountOfPath(const std::string& path);

// ---- actions on items -------------------------------------------------------

// Moves to the freedesktop trash; false with the reason when it cannot.
bool MoveItemToTrash(const std::string& path, std::string* error = nullptr);
// Opens with the type's default application (through the interaction
// service, which tests replace).
bool OpenItem(const std::string& path);

}  // namespace qx
