/*
 * Shows the file system as a tree of item lists, turning paths into lists and back, and lists,
 * compares and renames what a folder holds. An ordinary item is one path component; two virtual
 * kinds stand for the set of drives and for a single mount. A folder comes from
 * TShellFolder::Bind, and its methods mostly join its own list with an item's, turn the result
 * into a path and ask the disk. Lists handed out as raw pointers belong to the caller. The icon
 * registry and the mime database are shared by the whole process, while each folder object
 * remembers which of its entries are folders.
 */
#include "platform/ui/shell_namespace.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/core/paths.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

QString QPath(const std::string& p) { return PathToQString(p); }
std::string SPath(const QString& p) { return PathFromQString(p); }

// Asks lstat, so a link whose target is gone still exists; st then describes the link itself.
bool Exists(const std::string& path, struct stat* st = nullptr) {
  struct stat s {};
  const std::string system = SystemName(path);
  if (::lstat(system.c_str(), &s) != 0) return false;
  if (st) {
    // A link counts as what it points to when that is there.
    struct stat t {};
    *st = ::stat(system.c_str(), &t) == 0 ? t : s;
  }
  return true;
}

bool IsDirPath(const std::string& path) { return IsFolderPath(path); }

std::string Join(const std::string& dir, const std::string& name) {
  // Keeps "/" and "usr" from becoming "//usr"; an empty dir gives the bare name.
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The last path component ("/" for the root).
std::string BaseName(const std::string& path) {
  if (path == "/" || path.empty()) return path;
  auto p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Orders names without regard to ASCII case, a shorter name before a longer one that starts with
// it. Names that differ only in case are settled by their bytes, "Readme" before "readme", so 0
// means identical and a sort has a fixed outcome.
int CompareNames(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, so that bytes of non-ASCII letters come after the ASCII ones and not before them.
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The path of a list of items: ordinary items are components below "/";
// the drives item has no path of its own; a mount item sets its path.
bool ItemsToPath(PCItemIDList list, std::string& path) {
  // A null or empty list is the root. The items drives, mount "/media/usb" and "docs" take path
  // from empty to "/media/usb" to "/media/usb/docs"; a list that ends at the drives leaves it
  // empty, and the result is false.
  path = "/";
  if (!list) return true;
  bool any = false;
  for (PCItemIDList p = list; p[0] | p[1]; p = NextIdListItem(p)) {
    if (IsVirtualItem(p)) {
      char tag = VirtualItemTag(p);
      if (tag == kVirtualItemDrives) {
        path.clear();
        continue;
      }
      if (tag == kVirtualItemMount) {
        path = VirtualItemText(p);
        any = true;
        continue;
      }
      return false;
    }
    // The first two bytes are the item's length, low byte first, and count themselves: "usr" is
    // stored with length 5, which leaves 3 bytes of name. A length of zero ends the list, as the
    // loop condition tests.
    std::uint16_t cb = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    std::string name(reinterpret_cast<const char*>(p + 2), cb - 2u);
    if (path.empty() && !any) return false;  // a plain item right below the drives
    path = Join(path, name);
    any = true;
  }
  return !path.empty();
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

// The icon names in image-index order.
struct IconRegistry {
  std::mutex lock;
  // An icon's index is its position here, and `index` is the way back. Names are added at the end
  // and not removed, so an index once given out stays valid. Slot 0 is the generic icon that
  // GetShellImageIndex falls back to.
  std::vector<std::string> names{"text-x-generic"};
  std::unordered_map<std::string, int> index{{"text-x-generic", 0}};
  int Of(const std::string& name) {
    // Held over both the search and the insertion; otherwise two threads could add the same name
    // twice.
    std::lock_guard<std::mutex> g(lock);
    auto it = index.find(name);
    if (it != index.end()) return it->second;
    int i = static_cast<int>(names.size());
    names.push_back(name);
    index.emplace(name, i);
    return i;
  }
};
// Built at the first call, which the language makes thread-safe; one registry for all callers
// gives an index the same meaning everywhere.
IconRegistry& Icons() {
  static IconRegistry r;
  return r;
}

QMimeDatabase& Mimes() {
  static QMimeDatabase db;
  return db;
}

// File systems that DriveMounts leaves out of the drives. A mount at "/" is kept whatever its
// type, so a root on overlay or tmpfs still shows.
const char* const kPseudoFileSystems[] = {
    "proc",      "sysfs",    "devtmpfs", "devpts",     "cgroup",  "cgroup2",    "securityfs", "pstore",
    "bpf",       "tracefs",  "debugfs",  "mqueue",     "hugetlbfs", "fusectl",  "configfs",   "autofs",
    "binfmt_misc", "nsfs",   "rpc_pipefs", "efivarfs", "selinuxfs", "ramfs",    "squashfs",   "tmpfs",
    "fuse.gvfsd-fuse", "fuse.portal", "overlay"};
const char* const kRemoteFileSystems[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs", "ceph"};

template <std::size_t N>
bool InList(const char* const (&list)[N], const std::string& s) {
  for (const char* x : list)
    if (s == x) return true;
  return false;
}

std::string ReadWholeFile(const char* systemPath) {
  // Read to the end as a stream, because files under /proc report a size of 0. A file that cannot
  // be opened gives an empty string.
  std::ifstream in(systemPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The mount table writes blanks and the like as a backslash and three octal digits: "\040" is 0, 4
// and 0, that is 4 * 8 = 32, a space. Anything that does not fit this pattern is copied as it
// stands.
std::string Unescape(std::string_view s) {
  auto oct = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && oct(s[i + 1]) && oct(s[i + 2]) &&
        oct(s[i + 3])) {
      out.push_back(static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0')));
      i += 3;
      continue;
    }
    out.push_back(s[i]);
  }
  return out;
}

std::string SpecialFolderPathOf(int folder) {
  auto loc = [](QStandardPaths::StandardLocation l) {
    QString p = QStandardPaths::writableLocation(l);
    return p.isEmpty() ? std::string() : SPath(QDir::cleanPath(p));
  };
  switch (folder) {
    // The top of the tree is the root of the file system, the same place an empty list names; the
    // user's desktop folder has its own number below.
    case CSIDL_DESKTOP: return "/";
    case CSIDL_PERSONAL: return loc(QStandardPaths::DocumentsLocation);
    case CSIDL_SENDTO: return SendToFolderPath();
    case CSIDL_MYMUSIC: return loc(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO: return loc(QStandardPaths::MoviesLocation);
    case CSIDL_DESKTOPDIRECTORY: return loc(QStandardPaths::DesktopLocation);
    case CSIDL_TEMPLATES: {
      // Templates have no Qt location; the user directories file names them.
      std::string home = loc(QStandardPaths::HomeLocation);
      return home.empty() ? std::string() : Join(home, "Templates");
    }
    case CSIDL_MYPICTURES: return loc(QStandardPaths::PicturesLocation);
    case CSIDL_PROFILE: return loc(QStandardPaths::HomeLocation);
    default: return {};
  }
}

}  // namespace

// ---- paths ------------------------------------------------------------------

QString PathToQString(const std::string& path) { return PathToQ(path); }
std::string PathFromQString(const QString& path) { return PathFromQ(path); }

// Follows links: a link to a folder is a folder here, and one whose target is gone is not.
bool IsFolderPath(const std::string& path) {
  struct stat s {};
  return ::stat(SystemName(path).c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Calls entry for what the folder holds, in the order the system gives it. When entry returns
// false the reading stops early, which still counts as success; the result is false when the
// folder cannot be opened.
bool ReadFolderEntries(const std::string& dir, const std::function<bool(const std::string&, bool)>& entry) {
  DIR* d = ::opendir(SystemName(dir).c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    const std::string name = ProgramName(e->d_name);
    if (name == "." || name == "..") continue;
    bool isDir = e->d_type == DT_DIR;
    // The directory usually tells the kind without a further system call. Some file systems leave
    // it unknown, and a link has to be followed to see whether it leads to a folder.
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) isDir = IsFolderPath(Join(dir, name));
    if (!entry(name, isDir)) break;
  }
  ::closedir(d);
  return true;
}

// ---- lists and paths --------------------------------------------------------

HRESULT PathToIdList(const std::string& path, PItemIDList& list) {
  // The list stays null on each failure below, so a caller has something to free only after S_OK.
  list = nullptr;
  std::string p = ToSlashes(path);
  if (p.empty() || p[0] != '/') return E_INVALIDARG;
  // Cleaning works on the text alone: "/usr//lib/../bin" becomes "/usr/bin" without a look at
  // whether "lib" is a link.
  std::string clean = SPath(QDir::cleanPath(QPath(p)));
  if (!Exists(clean)) return E_FILE_NOT_FOUND;
  std::vector<std::string> items;
  // Starts behind the leading slash. "/usr/bin" gives "usr" from 1 to 4 and "bin" from 5 to 8; "/"
  // gives no items, which makes the root's list.
  std::size_t start = 1;
  while (start < clean.size()) {
    std::size_t end = clean.find('/', start);
    if (end == std::string::npos) end = clean.size();
    if (end > start) items.push_back(clean.substr(start, end - start));
    start = end + 1;
  }
  list = IdListFromItems(items);
  return S_OK;
}

// Empty for a list that names no place on disk, such as the drives.
std::string IdListToPath(PCItemIDList list) {
  std::string path;
  return ItemsToPath(list, path) ? path : std::string();
}

int CompareAbsIdLists(PCItemIDList a, PCItemIDList b) {
  if (!a && !b) return 0;
  if (!a || !b) return -1;
  // A size of 2 is the terminator alone, so the list is the root.
  bool ea = IdListSize(a) == 2, eb = IdListSize(b) == 2;
  if (ea && eb) return 0;
  if (ea || eb) return -1;
  return TShellFolder::Desktop()->CompareIDs(a, b);
}

std::string SendToFolderPath() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) return {};
  std::string dir = SPath(QDir::cleanPath(base)) + "/quorlix/SendTo";
  // Made before the path is returned, because GetSpecialFolderIdList hands it to PathToIdList,
  // which refuses a path that is not there.
  ForceDirectories(dir);
  return dir;
}

HRESULT GetSpecialFolderIdList(int folder, PItemIDList& list) {
  list = nullptr;
  // Keeps the low seven bits, so flags that a caller adds above the folder number do not matter:
  // 0x8005 is looked up as 0x05.
  folder &= 0x7F;
  // The drives have no path, so their list is built directly instead of through PathToIdList.
  if (folder == CSIDL_DRIVES) {
    list = MakeIdListItem(VirtualItemBytes(kVirtualItemDrives));
    return S_OK;
  }
  if (folder == CSIDL_NONE) return E_FAIL;
  std::string path = SpecialFolderPathOf(folder);
  if (path.empty()) return E_FAIL;
  return PathToIdList(path, list);
}

std::string GetSpecialFolderPath(int folder) {
  PItemIDList list = nullptr;
  if (!Succeeded(GetSpecialFolderIdList(folder, list))) return {};
  TIdListPtr owned(list);
  return IdListToPath(list);
}

// Tries the numbers upwards, so when two special folders share one path the lower number is the
// answer. Each try looks its folder up on disk again, which makes this too slow to call once per
// item of a long list.
int IdListToSpecialFolder(PCItemIDList list) {
  for (int folder = 0; folder < CSIDL_NONE; ++folder) {
    PItemIDList own = nullptr;
    if (!Succeeded(GetSpecialFolderIdList(folder, own))) continue;
    TIdListPtr owned(own);
    if (CompareAbsIdLists(own, list) == 0) return folder;
  }
  return CSIDL_NONE;
}

// ---- folders ----------------------------------------------------------------

HRESULT TShellFolder::Bind(PCItemIDList absolute, std::unique_ptr<TShellFolder>& out) {
  // out is filled only at the end, so a failed bind leaves it null and not half set up.
  out.reset();
  std::unique_ptr<TShellFolder> f(new TShellFolder);
  f->abs_.reset(CopyIdList(nullptr, absolute));
  PCItemIDList last = LastIdListItem(f->abs_.get());
  // The last item decides: the drives item alone has no path and leaves path_ empty, while drives
  // followed by a mount is an ordinary folder with the mount's path.
  if (last && VirtualItemTag(last) == kVirtualItemDrives) {
    f->drives_ = true;
  } else {
    if (!ItemsToPath(f->abs_.get(), f->path_)) return E_INVALIDARG;
    if (!IsDirPath(f->path_)) return E_FILE_NOT_FOUND;
  }
  out = std::move(f);
  return S_OK;
}

// Null when the root cannot be bound; the free GetDisplayNameOf tests for that.
std::unique_ptr<TShellFolder> TShellFolder::Desktop() {
  std::unique_ptr<TShellFolder> f;
  Bind(nullptr, f);
  return f;
}

HRESULT BindToFolder(PCItemIDList absolute, std::unique_ptr<TShellFolder>& folder) {
  return TShellFolder::Bind(absolute, folder);
}

std::string TShellFolder::ItemPath(PCItemIDList item) const {
  TIdListPtr abs(AbsoluteOf(item));
  return IdListToPath(abs.get());
}

// The item is relative to this folder. The new list is the caller's to free, as ItemPath does with
// a TIdListPtr.
PItemIDList TShellFolder::AbsoluteOf(PCItemIDList item) const { return ConcatIdLists(nullptr, abs_.get(), item); }

HRESULT TShellFolder::EnumObjects(unsigned flags, std::vector<TIdListPtr>& items) const {
  items.clear();
  bool folders = flags & SHCONTF_FOLDERS, others = flags & SHCONTF_NONFOLDERS, hidden = flags & SHCONTF_INCLUDEHIDDEN;
  if (drives_) {
    // Drives count as folders, so a request for files alone finds nothing here.
    if (!folders) return S_OK;
    for (const auto& m : DriveMounts())
      items.emplace_back(MakeIdListItem(VirtualItemBytes(kVirtualItemMount, m.MountPoint)));
    return S_OK;
  }
  bool read = ReadFolderEntries(path_, [&](const std::string& name, bool isDir) {
    if (!hidden && IsHiddenName(name)) return true;
    if (isDir ? !folders : !others) return true;
    // Remembered for CompareIDs, which would otherwise ask the disk about both names at each step
    // of a sort.
    dirCache_[name] = isDir;
    items.emplace_back(MakeIdListItem(name));
    return true;
  });
  // The folder existed when it was bound, so a failure to open it is reported as lack of access.
  return read ? S_OK : E_ACCESSDENIED;
}

bool TShellFolder::IsDirItem(const std::string& dir, const std::string& name) const {
  // The cache knows only names directly in path_; deeper levels are looked up each time. An answer
  // stays until EnumObjects writes it anew or SetNameOf clears the map, so it can lag behind a
  // change made elsewhere.
  if (dir == path_) {
    auto it = dirCache_.find(name);
    if (it != dirCache_.end()) return it->second;
    bool isDir = IsDirPath(Join(dir, name));
    dirCache_[name] = isDir;
    return isDir;
  }
  return IsDirPath(Join(dir, name));
}

// Walks both lists level by level until something differs. Virtual items come before plain ones,
// then folders before files, then names decide, so the folder "zoo" stands before the file "abc".
// dir follows along as the path of the level being compared.
int TShellFolder::CompareIDs(PCItemIDList a, PCItemIDList b) const {
  std::string dir = path_;
  PCItemIDList pa = a, pb = b;
  while (true) {
    bool endA = !pa || !(pa[0] | pa[1]), endB = !pb || !(pb[0] | pb[1]);
    // A list that ends first is the parent of the other one and sorts before it; both ending
    // together means equal.
    if (endA || endB) return endA == endB ? 0 : (endA ? -1 : 1);
    bool va = IsVirtualItem(pa), vb = IsVirtualItem(pb);
    std::string na = va ? VirtualItemText(pa) : std::string(reinterpret_cast<const char*>(pa + 2), (pa[0] | (pa[1] << 8)) - 2u);
    std::string nb = vb ? VirtualItemText(pb) : std::string(reinterpret_cast<const char*>(pb + 2), (pb[0] | (pb[1] << 8)) - 2u);
    if (va != vb) return va ? -1 : 1;
    if (va && VirtualItemTag(pa) != VirtualItemTag(pb)) return VirtualItemTag(pa) < VirtualItemTag(pb) ? -1 : 1;
    // Right below the drives there is no path to look in, so the kind is not compared there.
    if (!va && !dir.empty()) {
      bool da = IsDirItem(dir, na), db = IsDirItem(dir, nb);
      if (da != db) return da ? -1 : 1;
    }
    int c = CompareNames(na, nb);
    if (c != 0) return c;
    // Equal items: go one level down.
    if (va) {
      // A mount item carries its full path, so the path starts over from it instead of being
      // joined.
      dir = VirtualItemTag(pa) == kVirtualItemMount ? na : std::string();
    } else if (!dir.empty()) {
      dir = Join(dir, na);
    }
    pa = NextIdListItem(pa);
    pb = NextIdListItem(pb);
  }
}

HRESULT TShellFolder::GetAttributesOf(const std::vector<PCItemIDList>& items, std::uint32_t& attributes) const {
  // attributes goes both ways: on entry the bits the caller wants, on return those of them that
  // all items share. An error leaves it unchanged.
  std::uint32_t request = attributes;
  // Starts with all bits set, because each item can only take bits away: with one read-only file
  // and one writable one, SFGAO_READONLY drops out.
  std::uint32_t common = 0xFFFFFFFFu;
  for (PCItemIDList item : items) {
    std::uint32_t a = 0;
    std::string path = ItemPath(item);
    if (path.empty()) return E_INVALIDARG;
    struct stat st {};
    if (!Exists(path, &st)) return E_FILE_NOT_FOUND;
    bool isMount = IsVirtualItem(item);
    bool isDir = S_ISDIR(st.st_mode);
    a |= SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_FILESYSTEM;
    // A mount point is not an entry to be moved, renamed or deleted from here.
    if (!isMount) a |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    if (isDir) {
      a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET;
      // Looked up only on request, since it means reading the folder; the callback stops at the
      // first subfolder found.
      if (request & SFGAO_HASSUBFOLDER) {
        ReadFolderEntries(path, [&](const std::string&, bool sub) {
          if (sub) a |= SFGAO_HASSUBFOLDER;
          return !sub;
        });
      }
    }
    // access also fails on a file system mounted read-only, which the mode bits alone would not
    // show.
    if (::access(SystemName(path).c_str(), W_OK) != 0) a |= SFGAO_READONLY;
    if (!isMount && IsHiddenName(BaseName(path))) a |= SFGAO_HIDDEN;
    if (!isMount && IsShortcutFile(path)) a |= SFGAO_LINK;
    if (isMount && MountOfPath(path).Removable) a |= SFGAO_REMOVABLE;
    common &= a;
  }
  attributes = items.empty() ? 0 : (common & request);
  return S_OK;
}

HRESULT TShellFolder::GetDisplayNameOf(PCItemIDList item, int kind, std::string& name) const {
  name.clear();
  if (!item) return E_INVALIDARG;
  // The parsing name is the full path; the other kinds end up as the last component alone.
  if (kind & SHGDN_FORPARSING) {
    name = ItemPath(item);
    return name.empty() ? E_FAIL : S_OK;
  }
  // An empty item list has no last item and stands for the folder itself.
  PCItemIDList last = LastIdListItem(item);
  if (!last) {
    // The folder itself.
    name = drives_ ? std::string("Drives") : BaseName(path_);
    return S_OK;
  }
  if (IsVirtualItem(last)) {
    char tag = VirtualItemTag(last);
    if (tag == kVirtualItemDrives) name = "Drives";
    else if (tag == kVirtualItemMount) name = VirtualItemText(last);
    else return E_FAIL;
    return S_OK;
  }
  name.assign(reinterpret_cast<const char*>(last + 2), (last[0] | (last[1] << 8)) - 2u);
  return S_OK;
}

HRESULT TShellFolder::ParseDisplayName(const std::string& name, PItemIDList& item) const {
  item = nullptr;
  // Takes a single component: a slash, "." or ".." would lead out of this folder, and the drives
  // cannot be named by text.
  if (drives_ || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return E_INVALIDARG;
  if (!Exists(Join(path_, name))) return E_FILE_NOT_FOUND;
  item = MakeIdListItem(name);
  return S_OK;
}

HRESULT TShellFolder::SetNameOf(PCItemIDList item, const std::string& newName, PItemIDList* newItem) const {
  if (newItem) *newItem = nullptr;
  if (drives_ || !item || IsVirtualItem(item)) return E_INVALIDARG;
  if (newName.empty() || newName.find('/') != std::string::npos || newName == "." || newName == "..")
    return E_INVALIDARG;
  std::string from = ItemPath(item);
  // The new path is built on path_, so the item must lie directly in this folder; one from further
  // down would be moved up here.
  std::string to = Join(path_, newName);
  if (from.empty() || !Exists(from)) return E_FILE_NOT_FOUND;
  if (from != to) {
    // A rename never replaces what is there (a case change of the same
    // file is fine).
    struct stat a {}, b {};
    const std::string systemFrom = SystemName(from), systemTo = SystemName(to);
    // The same inode on the same device is the same file under both names, as with "a.txt" and
    // "A.txt" on a file system that ignores case. Anything else found under the new name stops the
    // rename.
    if (::lstat(systemTo.c_str(), &b) == 0 &&
        !(::lstat(systemFrom.c_str(), &a) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev))
      return E_ACCESSDENIED;
    if (std::rename(systemFrom.c_str(), systemTo.c_str()) != 0) return E_ACCESSDENIED;
  }
  // The old name is gone and the new one may have been remembered as another kind, so the cache
  // starts afresh.
  dirCache_.clear();
  if (newItem) *newItem = MakeIdListItem(newName);
  return S_OK;
}

std::string GetDisplayNameOf(const TShellFolder* folder, PCItemIDList item, int kind) {
  std::unique_ptr<TShellFolder> desktop;
  // Without a folder the item is taken as absolute, that is, relative to the root.
  if (!folder) {
    desktop = TShellFolder::Desktop();
    folder = desktop.get();
    if (item && IdListSize(item) == 2) return "/";  // the root names itself "/" either way
  }
  std::string name;
  if (!folder || !Succeeded(folder->GetDisplayNameOf(item, kind, name))) return {};
  return name;
}

// ---- types, icons, shortcuts ------------------------------------------------

std::string ShellTypeName(const std::string& path) {
  if (!Exists(path)) return {};
  // The type is found from the name and, where that is not enough, from the content; its comment
  // is the description meant for people.
  QMimeType t = Mimes().mimeTypeForFile(QPath(path));
  return t.isValid() ? FromQ(t.comment()) : std::string();
}

int GetShellImageIndex(PCItemIDList absolute, unsigned flags) {
  // The result is a position in ShellIconNames. Virtual items are dealt with before the path is
  // asked for, since the drives have none.
  PCItemIDList last = LastIdListItem(absolute);
  if (last && IsVirtualItem(last)) {
    if (VirtualItemTag(last) == kVirtualItemDrives) return Icons().Of("computer");
    if (VirtualItemTag(last) == kVirtualItemMount) {
      TMountEntry m = MountOfPath(VirtualItemText(last));
      // Remote is tested first, so a network mount under /media shows as a remote folder and not
      // as a removable drive.
      return Icons().Of(m.Remote ? "folder-remote" : m.Removable ? "drive-removable-media" : "drive-harddisk");
    }
    return 0;
  }
  std::string path = IdListToPath(absolute);
  if (path.empty() || !Exists(path)) return 0;
  if (IsDirPath(path)) return Icons().Of((flags & SHGFI_OPENICON) ? "folder-open" : "folder");
  QMimeType t = Mimes().mimeTypeForFile(QPath(path));
  if (!t.isValid()) return 0;
  std::string icon = FromQ(t.iconName());
  // Not every type names an icon of its own; the generic one covers its whole family, such as all
  // text files.
  return Icons().Of(icon.empty() ? FromQ(t.genericIconName()) : icon);
}

std::vector<std::string> ShellIconNames() {
  // The names are copied while the lock is held, so the caller can go through them while another
  // thread adds more.
  std::lock_guard<std::mutex> g(Icons().lock);
  return Icons().names;
}

namespace {

// The keys of a ".desktop" file's [Desktop Entry] group.
bool ReadDesktopEntry(const std::string& fileName, std::unordered_map<std::string, std::string>& keys) {
  std::ifstream in(SystemName(fileName), std::ios::binary);
  if (!in) return false;
  std::string line;
  // seen stays true once the group has appeared, and is the result: a file without a [Desktop
  // Entry] line is no desktop file, whatever else it holds.
  bool inGroup = false, seen = false;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a line ended the Windows way, which would spoil the
    // group test and the values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      seen = seen || inGroup;
      continue;
    }
    if (!inGroup) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Cut at the first "=", so a value may hold more of them; blanks next to the sign go, and
    // "Name = x" gives "Name" and "x".
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    // emplace does not overwrite, so the first of two equal keys counts.
    keys.emplace(key, value);
  }
  return seen;
}

bool HasDesktopExtension(const std::string& path) {
  return path.size() > 8 && CompareNames(path.substr(path.size() - 8), ".desktop") == 0;
}

}  // namespace

bool IsShortcutFile(const std::string& path) {
  struct stat s {};
  if (::lstat(SystemName(path).c_str(), &s) != 0) return false;
  if (S_ISLNK(s.st_mode)) return true;
  // Kind and extension are tested before the file is opened, so listing a folder reads the content
  // of desktop files only.
  if (!S_ISREG(s.st_mode) || !HasDesktopExtension(path)) return false;
  std::unordered_map<std::string, std::string> keys;
  if (!ReadDesktopEntry(path, keys)) return false;
  auto t = keys.find("Type");
  return t != keys.end() && (t->second == "Link" || t->second == "Application");
}

HRESULT ResolveShortcut(const std::string& fileName, TLinkData& link, bool wantIdList) {
  // Cleared first, so nothing from an earlier use of the same object shows through.
  link = TLinkData{};
  struct stat s {};
  if (::lstat(SystemName(fileName).c_str(), &s) != 0) return E_FILE_NOT_FOUND;
  if (S_ISLNK(s.st_mode)) {
    QFileInfo fi(QPath(fileName));
    QString target = fi.symLinkTarget();
    if (target.isEmpty()) return E_FAIL;
    link.Path = SPath(QDir::cleanPath(target));
    // Path is already filled at this point, so the caller can still tell the user which target is
    // gone.
    if (!Exists(link.Path)) return E_FILE_NOT_FOUND;
  } else {
    std::unordered_map<std::string, std::string> keys;
    if (!HasDesktopExtension(fileName) || !ReadDesktopEntry(fileName, keys)) return E_FAIL;
    // Looking up a missing key this way gives an empty string, so a file without a Type ends in
    // E_FAIL, and a missing Comment or Icon just leaves its field empty.
    const std::string type = keys["Type"];
    if (type == "Link") {
      QUrl url(QString::fromUtf8(keys["URL"].c_str()));
      link.Path = url.isLocalFile() ? SPath(url.toLocalFile()) : keys["URL"];
    } else if (type == "Application") {
      const std::string& exec = keys["Exec"];
      // The command is cut at its first space: "viewer -n %f" gives the path "viewer" and the
      // arguments "-n %f". Without a space the whole text is the path.
      auto sp = exec.find(' ');
      link.Path = ProgramName(exec.substr(0, sp));
      if (sp != std::string::npos) link.Arguments = exec.substr(sp + 1);
    } else {
      return E_FAIL;
    }
    if (link.Path.empty()) return E_FAIL;
    link.Description = keys["Comment"];
    link.IconPath = keys["Icon"];
    link.WorkingDirectory = keys["Path"];
  }
  link.Options = 63;
  link.TargetIsFolder = IsDirPath(link.Path);
  // Only an absolute path can become a list; a bare command name cannot. A list that cannot be
  // built leaves IdList empty, and the call still succeeds.
  if (wantIdList && !link.Path.empty() && link.Path[0] == '/') {
    PItemIDList list = nullptr;
    if (Succeeded(PathToIdList(link.Path, list))) link.IdList.reset(list);
  }
  return S_OK;
}

// ---- mounts -----------------------------------------------------------------

std::vector<TMountEntry> ParseMountInfo(std::string_view text) {
  std::vector<TMountEntry> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::string_view> f;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t j = line.find(' ', i);
      if (j == std::string_view::npos) j = line.size();
      if (j > i) f.push_back(line.substr(i, j - i));
      i = j;
    }
    // id parent major:minor root mount-point options [optional...] - type source super-options
    auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    // The number of optional fields varies, so type and source are counted from the dash. In "36
    // 35 98:0 / /mnt rw - ext4 /dev/sda1 rw" field 4 is "/mnt", the dash is field 6, and the two
    // after it are type and source. Lines with too few fields are passed over.
    if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    TMountEntry m;
    // Unescaped only after the split, because a blank inside a name would otherwise break it into
    // two fields.
    m.MountPoint = ProgramName(Unescape(f[4]));
    m.FsType = Unescape(dash[1]);
    m.Source = ProgramName(Unescape(dash[2]));
    if (m.MountPoint.empty() || m.MountPoint[0] != '/') continue;
    // Judged by the place alone: these are the folders where desktops mount sticks and discs.
    m.Removable = m.MountPoint.rfind("/media/", 0) == 0 || m.MountPoint.rfind("/run/media/", 0) == 0;
    m.Remote = InList(kRemoteFileSystems, m.FsType);
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<TMountEntry> DriveMounts() {
  std::vector<TMountEntry> out;
  for (auto& m : ParseMountInfo(ReadWholeFile("/proc/self/mountinfo"))) {
    if (m.MountPoint != "/" && InList(kPseudoFileSystems, m.FsType)) continue;
    if (m.MountPoint.rfind("/proc", 0) == 0 || m.MountPoint.rfind("/sys", 0) == 0 || m.MountPoint.rfind("/dev", 0) == 0)
      continue;
    // Two mounts on one point show as one drive, in the place of the first but with the data of
    // the last.
    auto same = std::find_if(out.begin(), out.end(), [&](const TMountEntry& o) { return o.MountPoint == m.MountPoint; });
    if (same != out.end()) {
      *same = m;  // the later mount hides the earlier one
      continue;
    }
    out.push_back(std::move(m));
  }
  // The root is in the result in any case, even when the mount table could not be read and the
  // list would be empty.
  if (std::none_of(out.begin(), out.end(), [](const TMountEntry& m) { return m.MountPoint == "/"; }))
    out.insert(out.begin(), TMountEntry{"/", "", "", false, false});
  return out;
}

TMountEntry MountOfPath(const std::string& path) {
  TMountEntry best{"/", "", "", false, false};
  std::size_t bestLen = 0;
  // The longest mount point that holds the path wins: for "/media/usb/a", "/media/usb" (10
  // characters) beats "/" (1). With equal lengths the later line wins, as it hides the earlier
  // mount. The table is read anew at each call.
  for (auto& m : ParseMountInfo(ReadWholeFile("/proc/self/mountinfo"))) {
    const std::string& mp = m.MountPoint;
    // The character after the mount point must be a slash, or "/media/usb2" would count as lying
    // in "/media/usb".
    bool inside = mp == "/" || path == mp || (path.size() > mp.size() && path.compare(0, mp.size(), mp) == 0 && path[mp.size()] == '/');
    if (inside && mp.size() >= bestLen) {
      best = m;
      bestLen = mp.size();
    }
  }
  return best;
}

// ---- actions on items -------------------------------------------------------

bool MoveItemToTrash(const std::string& path, std::string* error) {
  // Links are not followed here, so one whose target is gone can still be put in the trash. error
  // may be null and is written only on failure.
  if (!Exists(path)) {
    if (error) *error = "The file or folder is not there.";
    return false;
  }
  QFile f(QPath(path));
  if (!f.moveToTrash()) {
    if (error) *error = FromQ(f.errorString());
    return false;
  }
  return true;
}

bool OpenItem(const std::string& path) { return OpenDocument(path); }

}  // namespace qx
