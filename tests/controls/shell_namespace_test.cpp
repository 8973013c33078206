// The shell namespace over the file system, the locator and the item data
// of the file list, the verbs, dropped items and the folder watcher; every
// test works in a scratch folder with HOME and the XDG folders redirected.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/device_change.h"
#include "controls/folder_watcher.h"
#include "controls/shell_context_menu.h"
#include "controls/shell_drag_drop.h"
#include "controls/shell_locator.h"
#include "controls/shell_scrolling.h"
#include "controls/shell_texts.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/shell_file_operations.h"
#include "platform/ui/shell_namespace.h"
#include "platform/ui/window_messages.h"
#include "tests/common/failing_disk.h"
#include "tests/common/scoped_env.h"
#include "tests/common/scratch_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using qx::testing::ScopedEnv;
using qx::testing::ScratchDir;

// The temporary stream is closed at the end of the statement, so the text is on disk when the next
// line runs. An existing file is truncated and rewritten in place, which the watcher tests use as
// a change that touches no name.
void Touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p.string()) << text; }
// A file that cannot be opened reads as an empty text, so comparing with a non-empty text also
// proves that the file exists.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns an absolute path into an owned list. It uses EXPECT because gtest's ASSERT macros need a
// function returning void; on failure the test is marked failed and goes on with whatever list
// came back.
TIdListPtr Parse(const std::string& path) {
  PItemIDList list = nullptr;
  EXPECT_EQ(PathToIdList(path, list), S_OK) << path;
  return TIdListPtr(list);
}

// A home of the test's own, with the XDG folders inside it.
class ShellNamespace : public ::testing::Test {
 protected:
  // The four overrides take their paths from dir_, so dir_ has to be built before them. Only the
  // data folder and the work folder are made here; the config and cache folders are merely named.
  ShellNamespace()
      : home_("HOME", dir_.path().string()),
        data_("XDG_DATA_HOME", (dir_.path() / ".local/share").string()),
        config_("XDG_CONFIG_HOME", (dir_.path() / ".config").string()),
        cache_("XDG_CACHE_HOME", (dir_.path() / ".cache").string()) {
    fs::create_directories(dir_.path() / ".local/share");
    fs::create_directories(dir_.path() / "work");
    work_ = (dir_.path() / "work").string();
  }
  // The verb menu of one new file of the work folder.
  std::unique_ptr<TFsContextMenu> MenuOfNewFile(const char* name, const std::string& text) {
    Touch(work_ + "/" + name, text);
    auto folder = Parse(work_);
    // The item is a list relative to the folder, not an absolute one; the folder's own list goes
    // in beside it.
    TIdListPtr item(MakeIdListItem(name));
    std::unique_ptr<TFsContextMenu> menu;
    // Since the function returns a value it can only EXPECT, so a caller has to check the menu for
    // nullptr before using it.
    EXPECT_EQ(GetItemContextMenu(folder.get(), {item.get()}, menu), S_OK);
    return menu;
  }

  // Must stay the first member: members are built in the order of declaration, and the overrides
  // below read its path. In reverse, the overrides are destroyed before the folder.
  ScratchDir dir_;
  ScopedEnv home_, data_, config_, cache_;
  std::string work_;
};

// ---- lists, paths and folders ---------------------------------------------------

TEST_F(ShellNamespace, PathsAndListsRoundTrip) {
  fs::create_directories(work_ + "/a b/c");
  // The trailing slash adds no empty item: the path comes back without it and the last item is
  // still "c". The blank in "a b" has to survive both ways.
  auto list = Parse(work_ + "/a b/c/");
  EXPECT_EQ(IdListToPath(list.get()), work_ + "/a b/c");
  EXPECT_EQ(IdListItems(list.get()).back(), "c");
  auto root = Parse("/");
  // The root is the empty list, whose 2 bytes are the terminator alone. Both this and a null list
  // read back as "/".
  EXPECT_EQ(IdListSize(root.get()), 2u);
  EXPECT_EQ(IdListToPath(root.get()), "/");
  EXPECT_EQ(IdListToPath(nullptr), "/");

  // One variable goes through three failing calls, so finding it still null at the end shows that
  // none of them handed out a list the caller would have to free.
  PItemIDList none = nullptr;
  EXPECT_NE(PathToIdList("relative/path", none), S_OK);
  EXPECT_NE(PathToIdList(work_ + "/missing", none), S_OK);
  EXPECT_NE(PathToIdList("", none), S_OK);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ShellNamespace, CompareAbsIdListsTable) {
  // Copying null gives an allocated empty list. That is this suite's way to make the root, and it
  // is not the same as nullptr, as the comparisons below show.
  TIdListPtr empty(CopyIdList(nullptr, nullptr)), empty2(CopyIdList(nullptr, nullptr));
  auto a = Parse(work_);
  auto a2 = Parse(work_);
  EXPECT_EQ(CompareAbsIdLists(nullptr, nullptr), 0);
  EXPECT_EQ(CompareAbsIdLists(empty.get(), empty2.get()), 0);
  // Null sorts before the empty list and the empty list before a filled one, although null and
  // empty both stand for the root as a path.
  EXPECT_EQ(CompareAbsIdLists(nullptr, empty.get()), -1);
  EXPECT_EQ(CompareAbsIdLists(empty.get(), a.get()), -1);
  EXPECT_EQ(CompareAbsIdLists(a.get(), a2.get()), 0);
  // A folder and its parent share their leading items and must still differ. Only the inequality
  // is fixed here, not which of them comes first.
  auto b = Parse(dir_.path().string());
  EXPECT_NE(CompareAbsIdLists(a.get(), b.get()), 0);
}

TEST_F(ShellNamespace, SpecialFolders) {
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOP), "/");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROFILE), dir_.path().string());
  // The fixture made nothing below .local/share, so finding the SendTo folder in place on the next
  // line means that the lookup creates it.
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_SENDTO), dir_.path().string() + "/.local/share/quorlix/SendTo");
  EXPECT_TRUE(fs::is_directory(GetSpecialFolderPath(CSIDL_SENDTO)));
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DRIVES), "");  // the drives have no path
  PItemIDList none = nullptr;
  EXPECT_NE(GetSpecialFolderIdList(CSIDL_NONE, none), S_OK);  // 28 names no folder

  auto home = Parse(dir_.path().string());
  EXPECT_EQ(IdListToSpecialFolder(home.get()), CSIDL_NONE);  // the profile is above 27
  auto root = Parse("/");
  EXPECT_EQ(IdListToSpecialFolder(root.get()), CSIDL_DESKTOP);
  PItemIDList drives = nullptr;
  ASSERT_EQ(GetSpecialFolderIdList(CSIDL_DRIVES, drives), S_OK);
  // Takes over the list right after the call, so a failing ASSERT further down cannot leak it. The
  // raw pointer stays usable for as long as this owner lives.
  TIdListPtr owned(drives);
  EXPECT_EQ(IdListToSpecialFolder(drives), CSIDL_DRIVES);
  // The drives folder lists the mounts, "/" among them.
  std::unique_ptr<TShellFolder> folder;
  ASSERT_EQ(BindToFolder(drives, folder), S_OK);
  std::vector<TIdListPtr> items;
  ASSERT_EQ(folder->EnumObjects(SHCONTF_FOLDERS, items), S_OK);
  bool rootSeen = false;
  for (auto& i : items) rootSeen = rootSeen || folder->ItemPath(i.get()) == "/";
  EXPECT_TRUE(rootSeen);
}

TEST_F(ShellNamespace, FolderEnumerationOrderAndAttributes) {
  fs::create_directories(work_ + "/zeta/inner");
  fs::create_directories(work_ + "/Alpha");
  fs::create_directories(work_ + "/.hidden");
  Touch(work_ + "/b.txt");
  Touch(work_ + "/A.txt");
  // The link points to a file, so it is listed among the files and must carry the link attribute
  // without the folder one.
  fs::create_symlink(work_ + "/b.txt", work_ + "/link");
  auto abs = Parse(work_);
  std::unique_ptr<TShellFolder> folder;
  ASSERT_EQ(BindToFolder(abs.get(), folder), S_OK);

  std::vector<TIdListPtr> items;
  // Without SHCONTF_INCLUDEHIDDEN the dot folder stays out, which leaves two folders, two files
  // and the link.
  ASSERT_EQ(folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, items), S_OK);
  // CompareIDs answers a signed order, and "< 0" makes it the strict less-than std::sort needs. It
  // puts folders before files and orders by name within each group, hence "zeta" ahead of "A.txt".
  std::sort(items.begin(), items.end(),
            [&](const TIdListPtr& a, const TIdListPtr& b) { return folder->CompareIDs(a.get(), b.get()) < 0; });
  std::vector<std::string> names;
  for (auto& i : items) names.push_back(GetDisplayNameOf(folder.get(), i.get(), SHGDN_INFOLDER));
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "zeta", "A.txt", "b.txt", "link"}));
  // Emptied so that the count below comes from the second enumeration alone: Alpha, zeta and
  // .hidden, with the files and the link left out.
  items.clear();
  folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, items);
  EXPECT_EQ(items.size(), 3u);

  // Makes a temporary relative list. It lives until the end of the full expression, so its raw
  // pointer is good for the one call it is passed to and no longer.
  auto item = [](const char* n) { return TIdListPtr(MakeIdListItem(n)); };
  // The mask goes both ways: it carries the attributes asked for in and the ones that hold out. It
  // therefore has to be set again before each call, or the last answer would limit the next
  // question.
  std::uint32_t a = 0xFFFFFFFF;
  ASSERT_EQ(folder->GetAttributesOf({item("zeta").get()}, a), S_OK);
  EXPECT_TRUE(a & SFGAO_FOLDER);
  EXPECT_TRUE(a & SFGAO_HASSUBFOLDER);
  EXPECT_TRUE(a & SFGAO_CANRENAME);
  a = 0xFFFFFFFF;
  folder->GetAttributesOf({item("Alpha").get()}, a);
  // Alpha is empty, while zeta holds "inner"; the attribute tells whether there is a folder to
  // expand, not merely that the item is one.
  EXPECT_FALSE(a & SFGAO_HASSUBFOLDER);
  a = 0xFFFFFFFF;
  folder->GetAttributesOf({item("link").get()}, a);
  EXPECT_TRUE(a & SFGAO_LINK);
  EXPECT_FALSE(a & SFGAO_FOLDER);
  // Common to all asked; limited to the request.
  a = SFGAO_FOLDER | SFGAO_CANCOPY;
  // The file is no folder, so SFGAO_FOLDER falls out of the common answer and SFGAO_CANCOPY
  // remains. SFGAO_CANRENAME, which zeta has, must not appear because it was not asked for.
  folder->GetAttributesOf({item("zeta").get(), item("b.txt").get()}, a);
  EXPECT_EQ(a, static_cast<std::uint32_t>(SFGAO_CANCOPY));
  a = 7;
  EXPECT_NE(folder->GetAttributesOf({item("missing").get()}, a), S_OK);

  EXPECT_EQ(GetDisplayNameOf(folder.get(), item("b.txt").get(), SHGDN_FORPARSING), work_ + "/b.txt");
  EXPECT_FALSE(ShellTypeName(work_ + "/b.txt").empty());
  EXPECT_EQ(ShellTypeName(work_ + "/missing"), "");
  TIdListPtr folderAbs(folder->AbsoluteOf(item("zeta").get()));
  int icon = GetShellImageIndex(folderAbs.get(), 0);
  // The image index is a position in the table of icon names, so the test looks the name up
  // instead of fixing a number.
  EXPECT_EQ(ShellIconNames().at(static_cast<std::size_t>(icon)), "folder");
}

TEST_F(ShellNamespace, RenameNeverReplaces) {
  Touch(work_ + "/one.txt", "1");
  Touch(work_ + "/two.txt", "2");
  auto abs = Parse(work_);
  std::unique_ptr<TShellFolder> folder;
  ASSERT_EQ(BindToFolder(abs.get(), folder), S_OK);
  TIdListPtr one(MakeIdListItem("one.txt"));
  // The new name is taken, so the call has to fail, and the next line makes sure that the file
  // already there kept its content.
  EXPECT_NE(folder->SetNameOf(one.get(), "two.txt", nullptr), S_OK);
  EXPECT_EQ(ReadFile(work_ + "/two.txt"), "2");
  // A name with a slash would be a path into another folder, so a rename has to refuse it.
  EXPECT_NE(folder->SetNameOf(one.get(), "a/b", nullptr), S_OK);
  PItemIDList renamed = nullptr;
  // On success the caller gets a new list and owns it. It holds the single new name relative to
  // the folder, not an absolute path.
  ASSERT_EQ(folder->SetNameOf(one.get(), "three.txt", &renamed), S_OK);
  TIdListPtr owned(renamed);
  EXPECT_EQ(IdListItems(renamed), std::vector<std::string>{"three.txt"});
  EXPECT_EQ(ReadFile(work_ + "/three.txt"), "1");
}

TEST_F(ShellNamespace, ShortcutsAreSymlinksAndDesktopEntries) {
  fs::create_directories(work_ + "/target");
  fs::create_directory_symlink(work_ + "/target", work_ + "/to-target");
  Touch(work_ + "/site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=file://" + work_ +
                                     "/target\nComment=Where it is\n");
  Touch(work_ + "/plain.desktop", "[Desktop Entry]\nType=Directory\n");
  TLinkData link;
  // The last argument asks for the target's id list too. With true the list is filled and leads
  // back to the target's path.
  ASSERT_EQ(ResolveShortcut(work_ + "/to-target", link, true), S_OK);
  EXPECT_EQ(link.Path, work_ + "/target");
  EXPECT_TRUE(link.TargetIsFolder);
  ASSERT_NE(link.IdList, nullptr);
  EXPECT_EQ(IdListToPath(link.IdList.get()), work_ + "/target");
  // The same link object is used again, this time without asking for a list. IdList must come back
  // null, so the list of the first call may not linger in it.
  ASSERT_EQ(ResolveShortcut(work_ + "/site.desktop", link, false), S_OK);
  EXPECT_EQ(link.Path, work_ + "/target");
  EXPECT_EQ(link.Description, "Where it is");
  EXPECT_EQ(link.IdList, nullptr);
  EXPECT_TRUE(IsShortcutFile(work_ + "/site.desktop"));
  // The extension alone does not make a shortcut: this entry has Type=Directory and is refused
  // both here and by ResolveShortcut.
  EXPECT_FALSE(IsShortcutFile(work_ + "/plain.desktop"));
  EXPECT_NE(ResolveShortcut(work_ + "/plain.desktop", link, false), S_OK);
  EXPECT_NE(ResolveShortcut(work_ + "/missing", link, false), S_OK);
}

TEST(ShellMounts, ParseMountInfo) {
  // Five lines give three mounts: the garbage line and the one with a relative mount point are
  // dropped. The first line has an optional field before the lone "-" and the others have none, so
  // the file system type must be found from the dash and not by a fixed column.
  const char* text =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 8:17 / /media/user/My\\040Disk rw - vfat /dev/sdb1 rw\n"
      "31 22 0:40 / /mnt/share rw - nfs4 server:/x rw\n"
      "garbage line\n"
      "32 22 0:5 / relative rw - ext4 x rw\n";
  auto mounts = ParseMountInfo(text);
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].MountPoint, "/");
  // The kernel writes a blank in a mount point as \040, octal for 32, and the parser has to turn
  // it back.
  EXPECT_EQ(mounts[1].MountPoint, "/media/user/My Disk");
  EXPECT_TRUE(mounts[1].Removable);
  EXPECT_TRUE(mounts[2].Remote);
  EXPECT_EQ(mounts[2].FsType, "nfs4");
}

// ---- locator ------------------------------------------------------------------------

TEST_F(ShellNamespace, LocatorChangesOnlyOnRealChanges) {
  // A new locator stands at the desktop, so the count starts from there: 0 after the bad path, 1
  // after the work folder, still 1 after the same folder with a slash, and 2 after the missing
  // one.
  TFsShellLocator loc;
  int changes = 0;
  loc.OnChange = [&](TFsShellLocator*) { ++changes; };
  loc.SetPath("not a path");  // at the desktop already
  EXPECT_EQ(changes, 0);
  loc.SetPath(work_);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(loc.GetPath(), work_);
  loc.SetPath(work_ + "/");  // the same folder
  EXPECT_EQ(changes, 1);
  loc.SetPath(work_ + "/missing");  // unparsable while elsewhere: to the desktop, once
  EXPECT_EQ(changes, 2);
  // The desktop is held as a null list, yet GetPath still answers "/" for it.
  EXPECT_EQ(loc.GetIdList(), nullptr);
  EXPECT_EQ(loc.GetPath(), "/");
  TIdListPtr empty(CopyIdList(nullptr, nullptr));
  loc.SetIdList(empty.get());  // an empty list is kept as nullptr
  EXPECT_EQ(loc.GetIdList(), nullptr);
  EXPECT_FALSE(loc.HasPidlValue());

  TFsShellLocator a, b;
  int aChanges = 0;
  a.OnChange = [&](TFsShellLocator*) { ++aChanges; };
  a.SetSpecialFolder(CSIDL_PROFILE);
  // Both locators reach the profile separately, so IsSame has to compare what they stand for and
  // not the pointers. Assigning an equal one then counts as no change.
  b.SetSpecialFolder(CSIDL_PROFILE);
  EXPECT_TRUE(a.IsSame(b));
  a.Assign(&b);
  EXPECT_EQ(aChanges, 1);  // only the SetSpecialFolder
  EXPECT_EQ(a.GetPath(), dir_.path().string());
}

TEST_F(ShellNamespace, LocatorPidlRoundTrip) {
  TFsShellLocator loc;
  loc.SetPath(work_);
  std::string stored = loc.WritePidl();
  TFsShellLocator back;
  int changes = 0;
  back.OnChange = [&](TFsShellLocator*) { ++changes; };
  ASSERT_TRUE(back.ReadPidl(stored));
  EXPECT_EQ(changes, 0);  // reading runs no Change
  EXPECT_EQ(back.GetPath(), work_);
  EXPECT_TRUE(back.IsSame(loc));

  // A stored value whose count runs past its data is refused whole.
  std::string cut = stored.substr(0, stored.size() - 3);
  EXPECT_FALSE(back.ReadPidl(cut));
  EXPECT_EQ(back.GetPath(), work_);
  // The length is given because the literal holds zero bytes; without it the string would end at
  // the first one and be empty.
  ASSERT_TRUE(back.ReadPidl(std::string("\0\0\0\0\0", 5)));
  EXPECT_EQ(back.Kind(), 1);
  EXPECT_EQ(back.SpecialFolder(), 0);
  EXPECT_EQ(back.GetPath(), "/");
}

// ---- item data ------------------------------------------------------------------------

struct ListOwner : TFsShListOwner {
  // Ignores both results, so the path has to name an existing folder. The list is handed to its
  // owner first, and the raw pointer, still valid, is then used for binding.
  explicit ListOwner(const std::string& path) {
    PItemIDList l = nullptr;
    PathToIdList(path, l);
    list.reset(l);
    BindToFolder(l, folder);
  }
  PCItemIDList FolderIdList() const override { return list.get(); }
  const TShellFolder* CurrentFolder() const override { return folder.get(); }
  // Keeps the list alive that FolderIdList hands out as a plain pointer; callers must not free it.
  TIdListPtr list;
  std::unique_ptr<TShellFolder> folder;
};

TEST_F(ShellNamespace, ItemDataTexts) {
  // One byte more than 1 KB, to show the rounding: 1025 / 1024 is just above 1 and is shown as
  // "2KB".
  Touch(work_ + "/page.htm", std::string(1025, 'x'));
  fs::create_directories(work_ + "/sub");
  // The items below are given this object's address, so it is declared before them and goes after
  // them.
  ListOwner owner(work_);
  TFsShListData file(&owner, MakeIdListItem("page.htm"));
  EXPECT_EQ(file.DisplayName(), "page.htm");
  EXPECT_EQ(file.GetPath(), work_ + "/page.htm");
  EXPECT_EQ(file.DetailText(0), "");
  EXPECT_EQ(file.DetailText(1), "2KB");
  EXPECT_FALSE(file.DetailText(2).empty());
  EXPECT_FALSE(file.DetailText(3).empty());
  EXPECT_EQ(file.DetailText(4), "");
  EXPECT_FALSE(file.IsFolder());
  EXPECT_TRUE(file.CanRename());

  TFsShListData sub(&owner, MakeIdListItem("sub"));
  EXPECT_TRUE(sub.IsFolder());
  EXPECT_EQ(sub.DetailText(1), "");  // folders show no size
  EXPECT_FALSE(sub.DetailText(3).empty());

  // An item that went away answers no attributes at all rather than the
  // request (which would make it look like a renamable folder).
  fs::remove(work_ + "/page.htm");
  EXPECT_EQ(file.Attributes(), 0u);
  EXPECT_FALSE(file.IsFolder());
  EXPECT_FALSE(file.CanRename());
}

// ---- verbs ------------------------------------------------------------------------

TEST_F(ShellNamespace, DeleteMovesToTheTrash) {
  auto menu = MenuOfNewFile("old.txt", "keep me");
  ASSERT_NE(menu, nullptr);
  // The first argument is the owner window, and 0 means none. S_OK alone would not tell a delete
  // from a move to the trash, so the checks below look for the kept file.
  ASSERT_EQ(InvokeCommandByVerb(0, *menu, "delete"), S_OK);
  EXPECT_FALSE(fs::exists(work_ + "/old.txt"));
  // QFile::moveToTrash picks the home trash (or a top-level one on the
  // scratch folder's own file system); the .trashinfo sits beside it.
  std::vector<fs::path> infos;
  // Looks in both places the file may have gone to. The error_code form of directory_iterator
  // gives an empty range when one of them does not exist, where the plain form would throw.
  for (const auto& root : {dir_.path() / ".local/share/Trash", fs::path("/tmp/.Trash-" + std::to_string(::getuid()))}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / "info", ec))
      if (e.path().filename().string().rfind("old", 0) == 0) infos.push_back(e.path());
  }
  ASSERT_EQ(infos.size(), 1u);
  std::string info = ReadFile(infos[0]);
  EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
  EXPECT_NE(info.find("Path="), std::string::npos);
  // The stem of "old.txt.trashinfo" is "old.txt", and two steps up from the info file is the trash
  // itself, so this names files/old.txt beside info/.
  fs::path kept = infos[0].parent_path().parent_path() / "files" / infos[0].stem();
  EXPECT_EQ(ReadFile(kept), "keep me");
  // The trash under /tmp lies outside the scratch folder and would outlive the test. A leftover
  // "old" entry there would make the next run find two infos instead of one.
  fs::remove(infos[0]);
  fs::remove(kept);
}

TEST_F(ShellNamespace, MissingVerbDoesNothingAndRootHasNoSendTo) {
  auto menu = MenuOfNewFile("a.txt", "a");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(VerbToCommand(*menu, "paste"), -1);  // a file takes no paste
  // Verbs are matched without regard to case; "OPEN" finds the same command as "open" would.
  EXPECT_EQ(VerbToCommand(*menu, "OPEN"), svOpen);
  EXPECT_EQ(VerbToCommand(*menu, "rename"), svRename);
  // Empties the shared clipboard first, so the count of 0 further down can only change if one of
  // the refused verbs did something.
  SetClipboardFiles({}, false);
  EXPECT_EQ(InvokeCommandByVerb(0, *menu, "paste"), E_INVALIDARG);
  EXPECT_EQ(InvokeCommandByVerb(0, *menu, "frobnicate"), E_INVALIDARG);
  EXPECT_EQ(ReadFile(work_ + "/a.txt"), "a");  // nothing ran
  EXPECT_EQ(ClipboardFiles().size(), 0u);

  std::vector<TShellMenuItem> items;
  // The ids start at 1000 and each item's id is that base plus its command, so Rename, command 18,
  // becomes 1018.
  menu->QueryContextMenu(items, 1000, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME);
  // Returns a pointer into items, which is good only until the vector is cleared or filled again.
  auto find = [&](const std::string& caption) {
    for (const auto& i : items)
      if (i.Caption == caption) return &i;
    // The cast is needed because a lambda's return type is deduced, and both returns have to give
    // the same pointer type.
    return static_cast<const TShellMenuItem*>(nullptr);
  };
  ASSERT_NE(find("Rena&me"), nullptr);
  EXPECT_EQ(find("Rena&me")->Id, 1018);
  ASSERT_NE(find("Se&nd To"), nullptr);

  // The root: from the desktop folder, the empty relative list.
  std::unique_ptr<TFsContextMenu> rootMenu;
  // A null folder stands for the desktop, and an empty list below it is the desktop itself, that
  // is the root. Its menu may offer neither Send To nor Delete nor Rename.
  TIdListPtr empty(CopyIdList(nullptr, nullptr));
  ASSERT_EQ(GetItemContextMenu(nullptr, {empty.get()}, rootMenu), S_OK);
  items.clear();
  rootMenu->QueryContextMenu(items, 1000, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME);
  for (const auto& i : items) {
    EXPECT_NE(i.Caption, "Se&nd To");
    EXPECT_NE(i.Id, 1000 + svDelete);
    EXPECT_NE(i.Id, 1000 + svRename);
  }
  std::unique_ptr<TShellFolder> f;
  TIdListPtr parent, last;
  // An empty list has no last item to split from a parent, so the call must fail instead of
  // returning an empty half.
  EXPECT_NE(SplitIdList(empty.get(), f, parent, last), S_OK);
}

TEST_F(ShellNamespace, SendToListAndTypedCharacters) {
  // Asking for the path also creates the folder, so entries can be placed in it right away.
  std::string sendTo = GetSpecialFolderPath(CSIDL_SENDTO);
  fs::create_directories(work_ + "/backup");
  fs::create_directory_symlink(work_ + "/backup", sendTo + "/Backup");
  Touch(sendTo + "/Bin.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
  Touch(sendTo + "/.hidden");
  fs::create_directories(sendTo + "/folder");
  const auto& entries = LoadSendToList();
  // Of the four things in the folder two count: the link to a folder and the desktop entry. The
  // dot file and the real folder are left out.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Backup");
  EXPECT_EQ(entries[1].Name, "Bin.desktop");

  std::vector<TShellMenuItem> menu(1);
  menu[0].Caption = "Se&nd To";
  menu[0].Items.resize(1);
  // A disabled placeholder fills the submenu at first. Filling has to replace it and not add to
  // it, which is why exactly 2 items are expected below.
  menu[0].Items[0].Enabled = false;
  FillSendToMenu(menu);
  ASSERT_EQ(menu[0].Items.size(), 2u);
  // The ids count from 1, so the entry at index 1 has id 2. The caption drops the .desktop ending
  // that the entry's own name keeps.
  EXPECT_EQ(menu[0].Items[1].Id, 2);
  EXPECT_EQ(menu[0].Items[1].Caption, "Bin");

  // With entry 0 highlighted, "b" moves on to the next match, entry 1, without running it. Case
  // does not matter, as both names start with a capital.
  TMenuCharAnswer two = SendToMenuChar(entries, 0, 'b');
  EXPECT_EQ(two.Command, mcSelect);  // two entries start with B: highlight the next
  EXPECT_EQ(two.Index, 1);
  std::vector<TSendToEntry> one{{"Archive", -1}, {"Backup", -1}};
  // A single match runs at once, even from another highlighted entry; a letter that matches
  // nothing closes the menu.
  EXPECT_EQ(SendToMenuChar(one, 1, 'a').Command, mcExecute);
  EXPECT_EQ(SendToMenuChar(one, 1, 'z').Command, mcClose);

  Touch(work_ + "/doc.txt", "d");
  // The target is named by its entry, and the file arrives in the folder the link points to.
  SendToTarget("Backup", {work_ + "/doc.txt"});
  EXPECT_EQ(ReadFile(work_ + "/backup/doc.txt"), "d");
  EXPECT_THROW(SendToTarget("Nothing", {work_ + "/doc.txt"}), EShellError);
}

// ---- transfers: never replace without asking ---------------------------------------------

struct Asker : TShellFileOperationHost {
  // The reply given to each question. It starts as a refusal, so a test has to opt in to a
  // replacement.
  bool answer = false;
  std::vector<std::string> asked;
  // Notes the target before answering, so a refused question is counted too.
  bool ConfirmOverwrite(const std::string&, const std::string& target) override {
    asked.push_back(target);
    return answer;
  }
};

TEST_F(ShellNamespace, DropAndPasteNeverOverwriteWithoutAsking) {
  fs::create_directories(work_ + "/src");
  fs::create_directories(work_ + "/dst");
  Touch(work_ + "/src/a.txt", "new");
  Touch(work_ + "/dst/a.txt", "old");
  Touch(work_ + "/src/b.txt", "b");

  // No host: nothing is replaced, the rest arrives.
  TTransferResult r = TransferItems({work_ + "/src/a.txt", work_ + "/src/b.txt"}, work_ + "/dst", TTransferKind::Copy);
  // A skipped file is no error: the transfer is still Ok, and only the Skipped count tells that
  // a.txt stayed behind.
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Skipped, 1);
  EXPECT_EQ(ReadFile(work_ + "/dst/a.txt"), "old");
  EXPECT_EQ(ReadFile(work_ + "/dst/b.txt"), "b");

  // Paste of cut files with the host saying no: the file stays in both places.
  Asker asker;
  // The host stays in force until the test ends. It points to asker, which therefore has to be
  // declared first.
  ScopedShellFileOperationHost scoped(&asker);
  // The second argument marks the files as cut, so a paste would move them and remove the source.
  // The refusal below has to prevent both the replacement and the removal.
  SetClipboardFiles({work_ + "/src/a.txt"}, true);
  auto dst = Parse(work_ + "/dst");
  std::unique_ptr<TFsContextMenu> menu;
  ASSERT_EQ(GetUIObjectOfAbs(dst.get(), menu), S_OK);
  // Refusing the overwrite does not make the verb fail; it still reports S_OK.
  EXPECT_EQ(InvokeCommandByVerb(0, *menu, "paste"), S_OK);
  ASSERT_EQ(asker.asked.size(), 1u);
  EXPECT_EQ(asker.asked[0], work_ + "/dst/a.txt");
  EXPECT_EQ(ReadFile(work_ + "/dst/a.txt"), "old");
  EXPECT_EQ(ReadFile(work_ + "/src/a.txt"), "new");

  // A drop onto the folder, the host now agreeing: replaced, and moved.
  asker.answer = true;
  // The lists are temporaries that die with this statement, while the data object is used further
  // on, so it has to hold copies of its own.
  TDataObject_shlv data(Parse(work_ + "/src").get(), {TIdListPtr(MakeIdListItem("a.txt")).get()});
  std::unique_ptr<QMimeData> mime(data.ToMimeData());
  auto target = GetDropTargetOfAbs(dst.get());
  ASSERT_NE(target, nullptr);
  // The 7 is the set of allowed effects, copy 1, move 2 and link 4 together. Shift picks the move
  // out of them.
  EXPECT_EQ(target->DragEnter(mime.get(), MK_LBUTTON | MK_SHIFT, 7), static_cast<std::uint32_t>(DROPEFFECT_MOVE));
  // The mouse button is missing from the keys because a drop comes when it is released; Shift
  // alone must still mean a move.
  EXPECT_EQ(target->Drop(mime.get(), MK_SHIFT, 7), static_cast<std::uint32_t>(DROPEFFECT_MOVE));
  EXPECT_EQ(ReadFile(work_ + "/dst/a.txt"), "new");
  EXPECT_FALSE(fs::exists(work_ + "/src/a.txt"));

  // A folder never goes into itself.
  auto src = Parse(work_ + "/src");
  auto inner = GetDropTargetOfAbs(src.get());
  TDataObject_shlv self(Parse(work_).get(), {TIdListPtr(MakeIdListItem("src")).get()});
  std::unique_ptr<QMimeData> selfMime(self.ToMimeData());
  // All three effects are offered here, yet the answer is none, because the dragged folder and the
  // target are the same.
  EXPECT_EQ(inner->DragEnter(selfMime.get(), MK_LBUTTON, 7), static_cast<std::uint32_t>(DROPEFFECT_NONE));
}

// ---- drag data --------------------------------------------------------------------------

TEST_F(ShellNamespace, DragDataFormatsAndDroppedArrays) {
  Touch(work_ + "/x.txt");
  auto folder = Parse(work_);
  TIdListPtr item(MakeIdListItem("x.txt"));
  TDataObject_shlv data(folder.get(), {item.get()});
  ASSERT_EQ(data.Formats().Count(), 2);
  // The order is part of the contract: the id list comes ahead of the plain file list, and it is
  // also the first format of the mime data below.
  EXPECT_EQ(data.Formats().Items(0).Format, cfShellIdList);
  EXPECT_EQ(data.Formats().Items(1).Format, cfHDrop);
  // This query is right in all its fields. The next three each change one of them, the aspect, the
  // medium and the format, to show which error belongs to which field.
  EXPECT_EQ(data.QueryGetData({cfHDrop, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}), S_OK);
  EXPECT_EQ(data.QueryGetData({cfHDrop, DVASPECT_THUMBNAIL, -1, TYMED_HGLOBAL}), DV_E_FORMATETC);
  EXPECT_EQ(data.QueryGetData({cfHDrop, DVASPECT_CONTENT, -1, TYMED_ISTREAM}), DV_E_TYMED);
  EXPECT_EQ(data.QueryGetData({99, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}), DV_E_FORMATETC);

  std::unique_ptr<QMimeData> mime(data.ToMimeData());
  EXPECT_EQ(mime->formats().front(), QString(kShellIdListMime));
  TShellDropItems dropped = ReadShellDropItems(mime.get());
  EXPECT_TRUE(dropped.FromIdListArray);
  EXPECT_EQ(dropped.Paths, std::vector<std::string>{work_ + "/x.txt"});
  EXPECT_EQ(DropEffectOfData(mime.get()), 7u);

  // A malformed array is ignored in favour of the URI list; an array that
  // claims more items than it holds is no array at all.
  QByteArray bad = mime->data(kShellIdListMime);
  // The first byte is the low end of the item count, so the array now claims 100 items where it
  // holds one.
  bad[0] = 100;
  mime->setData(kShellIdListMime, bad);
  dropped = ReadShellDropItems(mime.get());
  EXPECT_FALSE(dropped.FromIdListArray);
  // The path is the same as before, but it now comes from the URI list; only FromIdListArray tells
  // the two apart.
  EXPECT_EQ(dropped.Paths, std::vector<std::string>{work_ + "/x.txt"});
  EXPECT_EQ(DropEffectOfData(mime.get()), 7u);

  // Read-only items cannot be moved: a mount point (the root) only copies and links.
  TIdListPtr drives;
  PItemIDList d = nullptr;
  GetSpecialFolderIdList(CSIDL_DRIVES, d);
  drives.reset(d);
  // A mount in the drives folder is a virtual item and no file name, so its bytes are made by a
  // function of their own.
  TIdListPtr mountItem(MakeIdListItem(VirtualItemBytes(kVirtualItemMount, "/")));
  TDataObject_shlv mountData(drives.get(), {mountItem.get()});
  std::unique_ptr<QMimeData> mountMime(mountData.ToMimeData());
  EXPECT_EQ(DropEffectOfData(mountMime.get()), static_cast<std::uint32_t>(DROPEFFECT_COPY | DROPEFFECT_LINK));
}

TEST_F(ShellNamespace, NodeDataObjects) {
  fs::create_directories(work_ + "/node");
  auto node = Parse(work_ + "/node");
  // The node's absolute list is split into its parent folder and its last item, which is what a
  // data object is built from.
  auto data = NodeDataObject(node.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Paths(), std::vector<std::string>{work_ + "/node"});
  TIdListPtr root(CopyIdList(nullptr, nullptr));
  EXPECT_EQ(NodeDataObject(root.get()), nullptr);  // the root has no folder above it
}

TEST(ShellListColumns, StoreRoundTrip) {
  SaveShellListColumns({120, 60, 90, 110});
  std::vector<int> widths;
  ASSERT_TRUE(LoadShellListColumns(widths));
  EXPECT_EQ(widths, (std::vector<int>{120, 60, 90, 110}));
  // An empty list is a value that can be stored. Loading it must succeed and clear the four widths
  // still in the vector, not leave them there.
  SaveShellListColumns({});
  ASSERT_TRUE(LoadShellListColumns(widths));
  EXPECT_TRUE(widths.empty());
}

TEST(ShellFormatEnumerator, NextSkipResetClone) {
  TFsFormatEtcList list;
  list.Add(cfShellIdList);
  list.Add(cfHDrop);
  TFsFormatEtcList_IEnumFormatEtc e(&list);
  std::vector<TFormatEtc> got;
  int fetched = -1;
  EXPECT_EQ(e.Next(1, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 1);
  auto clone = e.Clone();
  // One format is left, so asking for 5 fetches 1 and answers S_FALSE. Next appends to the vector,
  // so it now holds both formats.
  EXPECT_EQ(e.Next(5, got, &fetched), S_FALSE);  // fewer than asked
  EXPECT_EQ(fetched, 1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Format, cfShellIdList);
  EXPECT_EQ(got[1].Format, cfHDrop);
  EXPECT_EQ(got[1].Tymed, static_cast<std::uint32_t>(TYMED_HGLOBAL));
  got.clear();
  // The clone was taken at position 1, before the original ran on to the end, so it still has the
  // second format to give. The fetched count may be left out.
  EXPECT_EQ(clone->Next(1, got), S_OK);  // the clone kept its own position
  EXPECT_EQ(got[0].Format, cfHDrop);
  EXPECT_EQ(e.Skip(1), S_FALSE);
  e.Reset();
  // Skipping exactly to the end still counts as success; only the step beyond it answers S_FALSE.
  EXPECT_EQ(e.Skip(2), S_OK);
  EXPECT_EQ(e.Skip(1), S_FALSE);
}

TEST(ShellDropSource, ButtonRules) {
  // One row per rule: the button that began the drag, whether Escape is down, the keys and buttons
  // held now, and the answer. Letting go of the starting button drops, Escape or another mouse
  // button cancels, and a modifier key changes nothing.
  struct Case {
    std::uint32_t button;
    bool escape;
    std::uint32_t keys;
    HRESULT answer;
  } cases[] = {
      {MK_LBUTTON, false, MK_LBUTTON, S_OK},
      {MK_LBUTTON, false, 0, DRAGDROP_S_DROP},
      {MK_LBUTTON, true, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {MK_RBUTTON, false, MK_RBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},  // left pressed during a right drag
      {MK_RBUTTON, false, MK_RBUTTON | MK_SHIFT, S_OK},
      {MK_MBUTTON, false, MK_CONTROL, DRAGDROP_S_DROP},
  };
  for (const auto& c : cases) EXPECT_EQ(TDropSource_shlvtv(c.button).QueryContinueDrag(c.escape, c.keys), c.answer);
  EXPECT_EQ(TDropSource_shlvtv(MK_LBUTTON).GiveFeedback(0), DRAGDROP_S_USEDEFAULTCURSORS);
}

// ---- scrolling -----------------------------------------------------------------------

TEST(ShellScrolling, LinesOnlyWhereTheBarHasRoom) {
  QListWidget list;
  list.resize(200, 120);
  for (int i = 0; i < 100; ++i) list.addItem(QString("row %1").arg(i));
  // Scrolling by item makes the bar's value a row number, so one line down is exactly 1.
  list.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  list.show();
  // The bar gets its range only when the list is laid out, so the events have to run before the
  // maximum is read. Without room to scroll, the checks below would mean nothing.
  QCoreApplication::processEvents();
  QScrollBar* v = list.verticalScrollBar();
  ASSERT_GT(v->maximum(), 0);
  ScrollLine(&list, SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(v->value(), 1);
  ScrollLine(&list, SB_VERT, SB_LINEUP);
  EXPECT_EQ(v->value(), 0);
  int h = list.horizontalScrollBar()->value();
  ScrollLine(&list, SB_HORZ, SB_LINERIGHT);  // no room sideways
  EXPECT_EQ(list.horizontalScrollBar()->value(), h);
  // Sets the lines per wheel step, so that the single step below moves the bar from 0 to 3
  // whatever the desktop's setting is. The setting belongs to the whole application.
  QApplication::setWheelScrollLines(3);
  WheelScroll(&list, SB_VERT, SB_LINEDOWN, SB_PAGEDOWN);
  EXPECT_EQ(v->value(), 3);
}

// ---- the watcher ---------------------------------------------------------------------------

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

// Runs the event loop for at least the given time. A plain sleep would not do, because the notices
// are delivered to this thread through its event loop.
void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ::usleep(2000);
  }
}

struct Notices {
  QObject owner;
  THandle handle;
  // The notices in the order they came: first the slot of the watch, then the second message
  // parameter, which the tests expect to be 0.
  std::vector<std::pair<std::intptr_t, std::intptr_t>> got;
  Notices() {
    // The handler captures this object, so a Notices must stay where it was built and outlive the
    // watcher that posts to it.
    handle = AllocateHandle(&owner, [this](unsigned msg, std::intptr_t w, std::intptr_t l) -> std::intptr_t {
      if (msg == WM_FS_CHANGE_NOTIFY) got.emplace_back(w, l);
      return 0;
    });
  }
  // Pumps until `count` notices came (a minute at most: only a lost notice
  // waits that long), then a little longer, so that one more would show.
  std::size_t PumpUntilCount(std::size_t count) {
    QElapsedTimer t;
    t.start();
    while (got.size() < count && t.elapsed() < 60000) Pump(10);
    Pump(100);
    // Returns the real count, which can be higher than asked for, so an exact comparison also
    // catches a surplus notice.
    return got.size();
  }
};

TEST_F(ShellNamespace, WatcherSlotsFillAndRefuse) {
  // Taken before any watcher exists. The inner block ends the watchers before the second count, so
  // a descriptor that was not closed shows as a difference.
  int before = OpenDescriptors();
  {
    std::vector<std::string> dirs;
    // One folder more than there are slots: 63 can be watched and the 64th has to be refused.
    for (int i = 0; i < 64; ++i) {
      dirs.push_back(work_ + "/d" + std::to_string(i));
      fs::create_directories(dirs.back());
    }
    TChangeHandlerThread watcher(0, WM_FS_CHANGE_NOTIFY);
    int slot = -1;
    // The 3 joins the file name (1) and folder name (2) filters. The failed adds may not use up a
    // slot, as the loop below expects to start at 0.
    EXPECT_FALSE(watcher.AddWatch("", 3, slot));
    EXPECT_FALSE(watcher.AddWatch(work_ + "/missing", 3, slot));
    Touch(work_ + "/file");
    EXPECT_FALSE(watcher.AddWatch(work_ + "/file", 3, slot));  // no folder
    for (int i = 0; i < 63; ++i) {
      ASSERT_TRUE(watcher.AddWatch(dirs[i], 3, slot)) << i;
      EXPECT_EQ(slot, i);
    }
    EXPECT_FALSE(watcher.AddWatch(dirs[63], 3, slot));
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(watcher.SlotPath(62), dirs[62]);
    EXPECT_TRUE(watcher.RemoveWatch(5));
    EXPECT_FALSE(watcher.RemoveWatch(5));
    // The folder refused before now fits. It gets slot 5, the only free one, so freed numbers are
    // used again and a slot number names a folder only while its watch lasts.
    ASSERT_TRUE(watcher.AddWatch(dirs[63], 3, slot));
    EXPECT_EQ(slot, 5);
    watcher.RemoveAllWatches();
    ASSERT_TRUE(watcher.AddWatch(dirs[10], 3, slot));
    // After all watches are removed the numbering starts at 0 again.
    EXPECT_EQ(slot, 0);
  }
  {
    TChangeHandlerThread idle(0, WM_FS_CHANGE_NOTIFY);  // never watched anything
  }
  Pump(20);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ShellNamespace, TimedOutAddLeavesNoWatchBehind) {
  fs::create_directories(work_ + "/late");
  fs::create_directories(work_ + "/next");
  Notices n;
  TChangeHandlerThread watcher(n.handle, WM_FS_CHANGE_NOTIFY);
  watcher.SetAckTimeoutMs(100);
  // Hold the worker up longer than the caller waits.
  QObject staller;
  // A queued call runs in the thread its object lives in, so the object is moved to the worker to
  // make the sleep happen there. The worker is held for 400 ms, and the caller gives up after 100.
  staller.moveToThread(watcher.WorkerThread());
  QMetaObject::invokeMethod(&staller, [] { ::usleep(400 * 1000); }, Qt::QueuedConnection);
  // A start value that no call here would give, so the -1 below must have been written by the
  // failed add.
  int slot = 7;
  EXPECT_FALSE(watcher.AddWatch(work_ + "/late", 3, slot));
  EXPECT_EQ(slot, -1);
  watcher.SetAckTimeoutMs(60000);  // the worker comes back after its hold
  // When the worker comes to the withdrawn add it drops it: the slot stays
  // free and the folder unwatched.
  ASSERT_TRUE(watcher.AddWatch(work_ + "/next", 3, slot));
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(watcher.SlotPath(0), work_ + "/next");
  EXPECT_EQ(watcher.SlotPath(1), "");
  Touch(work_ + "/late/x");
  Pump(300);
  EXPECT_TRUE(n.got.empty());
  // An object can be pushed to another thread only from the one it lives in, so the worker has to
  // send it back. The blocking call waits for that, because the object is destroyed in this thread
  // when the test ends.
  QMetaObject::invokeMethod(&staller, [&staller] { staller.moveToThread(QCoreApplication::instance()->thread()); },
                            Qt::BlockingQueuedConnection);
}

TEST(DeviceChange, HandlersInOrderAndFailuresDoNotStopOthers) {
  ScriptedInteraction boxes;
  ScopedInteraction scoped(&boxes);
  TFsDeviceChangeHandler handler;
  std::vector<std::string> calls;
  // The two numbers are never read; their addresses serve as the keys for registering and
  // unregistering.
  int a = 0, b = 0;
  handler.Register(&a, [&](TFsDeviceChangeHandler&, TDeviceMessage& m) {
    // The call is noted before the throw, so the list shows that a ran first and b still had its
    // turn. The text of the exception has to reach the scripted message box.
    calls.push_back("a" + std::to_string(m.WParam));
    throw std::runtime_error("handler failed");
  });
  handler.Register(&b, [&](TFsDeviceChangeHandler&, TDeviceMessage& m) { calls.push_back("b" + std::to_string(m.WParam)); });
  handler.DeviceChange(DBT_DEVICEARRIVAL);
  Pump(30);
  // DBT_DEVICEARRIVAL is 0x8000, which is 32768 in decimal.
  EXPECT_EQ(calls, (std::vector<std::string>{"a32768", "b32768"}));
  EXPECT_EQ(boxes.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"handler failed"});
  handler.Unregister(&a);
  handler.DeviceChange(0x0007);  // any device message reaches the handlers
  Pump(30);
  EXPECT_EQ(calls.back(), "b7");
  // Two calls from the arrival and one from this message make 3; a no longer gets any after being
  // unregistered.
  EXPECT_EQ(calls.size(), 3u);
  handler.Enabled = false;
  handler.DeviceChange(DBT_DEVICEREMOVECOMPLETE);
  Pump(30);
  EXPECT_EQ(calls.size(), 3u);

  // The counter may have moved before this test, so it is compared with its value here and not
  // with 0.
  int before = DriveRefreshCount();
  LockDriveRefresh();
  RefreshDrives();
  EXPECT_EQ(DriveRefreshCount(), before);
  UnlockDriveRefresh();
  RefreshDrives();
  // The refresh asked for under the lock is dropped, not put off: after unlocking only the new one
  // counts, which makes 1 and not 2.
  EXPECT_EQ(DriveRefreshCount(), before + 1);
}

TEST_F(ShellNamespace, WatcherPostsOneNoticePerChange) {
  int before = OpenDescriptors();
  {
    fs::create_directories(work_ + "/watched");
    fs::create_directories(work_ + "/other");
    Notices n;
    TChangeHandlerThread watcher(n.handle, WM_FS_CHANGE_NOTIFY);
    int other = -1, slot = -1;
    // Watched first only to take slot 0, so the folder under test gets slot 1 and a notice with a
    // wrong or default slot would be seen.
    ASSERT_TRUE(watcher.AddWatch(work_ + "/other", 3, other));
    ASSERT_TRUE(watcher.AddWatch(work_ + "/watched", 3, slot));
    EXPECT_EQ(slot, 1);
    Pump(100);
    // Setting up the watches must not post anything by itself, or each count below would be off.
    EXPECT_TRUE(n.got.empty());

    Touch(work_ + "/watched/new.txt", "hello");
    ASSERT_EQ(n.PumpUntilCount(1), 1u);
    EXPECT_EQ(n.got[0].first, slot);
    EXPECT_EQ(n.got[0].second, 0);

    // Writing into an existing file changes no name: no notice.
    Touch(work_ + "/watched/new.txt", "again");
    // That nothing comes can only be shown by waiting, so the quiet cases use a fixed time and not
    // PumpUntilCount.
    Pump(300);
    EXPECT_EQ(n.got.size(), 1u);

    // The old name goes and a new one comes, but within one rename this counts as a single change.
    fs::rename(work_ + "/watched/new.txt", work_ + "/watched/renamed.txt");
    EXPECT_EQ(n.PumpUntilCount(2), 2u);

    // A file saved through a temporary renamed over it, or replaced by a
    // folder of its name, is a new entry under an old name: one notice each,
    // though the names are the same once the change is over.
    Touch(work_ + "/watched/.save", "saved whole");
    fs::rename(work_ + "/watched/.save", work_ + "/watched/renamed.txt");
    EXPECT_EQ(n.PumpUntilCount(3), 3u);
    fs::remove(work_ + "/watched/renamed.txt");
    fs::create_directories(work_ + "/watched/renamed.txt");
    EXPECT_EQ(n.PumpUntilCount(4), 4u);

    // Folders only: a new file says nothing, a new folder does.
    fs::create_directories(work_ + "/dirs");
    int dirSlot = -1;
    ASSERT_TRUE(watcher.AddWatch(work_ + "/dirs", FILE_NOTIFY_CHANGE_DIR_NAME, dirSlot));
    Touch(work_ + "/dirs/file");
    Pump(300);
    EXPECT_EQ(n.got.size(), 4u);
    fs::create_directories(work_ + "/dirs/sub");
    ASSERT_EQ(n.PumpUntilCount(5), 5u);
    EXPECT_EQ(n.got[4].first, dirSlot);

    // A watcher with no window re-arms but posts nothing.
    TChangeHandlerThread silent(0, WM_FS_CHANGE_NOTIFY);
    int s = -1;
    ASSERT_TRUE(silent.AddWatch(work_ + "/other", 3, s));
    // Ends this watcher's own watch on the same folder, so the file made next is seen by the
    // silent one alone and the count has to stay at 5.
    watcher.RemoveAllWatches();
    Touch(work_ + "/other/x");
    Pump(300);
    EXPECT_EQ(n.got.size(), 5u);
  }
  Pump(20);
  EXPECT_EQ(OpenDescriptors(), before);
}

// A watch of a subtree: a change anywhere below the folder gives one notice
// with the watch's slot; folders made later are watched as they appear, and
// those that went are no longer; a link to a folder elsewhere is not followed.
TEST_F(ShellNamespace, WatcherOfASubtreeSeesChangesBelowItsFolder) {
  int before = OpenDescriptors();
  {
    fs::create_directories(work_ + "/root/sub/deep");
    fs::create_directories(work_ + "/root/sub2");
    fs::create_directories(work_ + "/outside");
    fs::create_directory_symlink(work_ + "/outside", work_ + "/root/link");
    fs::create_directories(work_ + "/flat/below");
    Notices n;
    TChangeHandlerThread watcher(n.handle, WM_FS_CHANGE_NOTIFY);
    int flat = -1, slot = -1;
    // The last argument selects the subtree. It is false here, so a folder made one level further
    // down in "flat/below" must give no notice.
    ASSERT_TRUE(watcher.AddWatch(work_ + "/flat", FILE_NOTIFY_CHANGE_DIR_NAME, flat, false));
    ASSERT_TRUE(watcher.AddWatch(work_ + "/root", FILE_NOTIFY_CHANGE_DIR_NAME, slot, true));
    EXPECT_EQ(slot, 1);
    // AddWatch returns before the folders below have all been visited. A change made during the
    // scan could be missed, so the steps wait for its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.Scanning(); }, 30000));

    // The steps build on one another and must run in this order: the second needs the folder of
    // the first, the fifth the name given by the fourth, and the last removes what the first three
    // made.
    struct Step {
      const char* what;
      std::function<void()> change;
      bool noticed;
    } steps[] = {
        {"a folder three levels down", [&] { fs::create_directory(work_ + "/root/sub/deep/newdir"); }, true},
        {"a folder in the new folder", [&] { fs::create_directory(work_ + "/root/sub/deep/newdir/newer"); }, true},
        {"a file deep down (folders only)", [&] { Touch(work_ + "/root/sub/deep/file.txt"); }, false},
        {"a folder renamed", [&] { fs::rename(work_ + "/root/sub2", work_ + "/root/sub3"); }, true},
        {"a folder in the renamed one", [&] { fs::create_directory(work_ + "/root/sub3/x"); }, true},
        {"a folder behind the link", [&] { fs::create_directory(work_ + "/outside/y"); }, false},
        {"a folder below an unwatched one's child", [&] { fs::create_directory(work_ + "/flat/below/z"); }, false},
        {"a tree removed", [&] { fs::remove_all(work_ + "/root/sub"); }, true},
    };
    std::size_t expected = 0;
    for (const Step& step : steps) {
      step.change();
      if (step.noticed) {
        // One notice, or a few for a change made of many (a whole tree
        // removed); each names the watch's slot.
        ASSERT_GE(n.PumpUntilCount(expected + 1), expected + 1) << step.what;
        // Lets late notices of the same step arrive before the count is taken as the new base;
        // otherwise they would be charged to the next step.
        Pump(300);
        for (std::size_t i = expected; i < n.got.size(); ++i) {
          EXPECT_EQ(n.got[i].first, slot) << step.what;
          EXPECT_EQ(n.got[i].second, 0) << step.what;
        }
        expected = n.got.size();
      } else {
        Pump(300);
        EXPECT_EQ(n.got.size(), expected) << step.what;
      }
    }
    // The removed folders are watched no more: made again, they count as new.
    fs::create_directories(work_ + "/root/sub");
    // Only a lower bound is checked, as in the noticed steps above.
    ASSERT_GE(n.PumpUntilCount(expected + 1), expected + 1);
  }
  Pump(20);
  EXPECT_EQ(OpenDescriptors(), before);
}

// A copy that replaces a file (the host agreeing) on a failing disk: the
// file it was to replace stays byte for byte, and the error names it and
// gives the reason.
class CopyOnAFailingDisk : public ::testing::TestWithParam<qx::testing::DiskCondition> {};

TEST_P(CopyOnAFailingDisk, KeepsTheReplacedFileAndSaysWhichAndWhy) {
  // A condition that cannot be set up on this machine skips the test with its reason instead of
  // failing it.
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  qx::testing::ScratchDir source("qx-copy-source");
  ASSERT_TRUE(source.ok());
  fs::permissions(source.path(), fs::perms(0755));  // readable by the "nobody" of the read-only case
  Asker agree;
  // The host agrees to the replacement, so the copy really goes ahead and the old file is kept by
  // the way it is written, not by a refusal.
  agree.answer = true;
  ScopedShellFileOperationHost scoped(&agree);
  // The file to copy lies on a sound disk, readable by everyone.
  const fs::path from = source.path() / "copied.dat";
  // The stream is a temporary, so the 20000 bytes are written out before the permissions change
  // and the copy starts.
  std::ofstream(from, std::ios::binary) << std::string(20000, 'c');
  fs::permissions(from, fs::perms(0644));
  // The writer ignores the text it is offered and copies the prepared file into the folder of the
  // given path. A transfer keeps the file's name, so the case has to be called "copied.dat" like
  // the source; under another name the copy would land beside the old file and replace nothing.
  const qx::testing::WriterCase copy{"a copy over an existing file",
                                 [&from](const std::string& path, const std::string&) {
                                   return TransferItems({from.string()}, fs::path(path).parent_path().string(),
                                                        TTransferKind::Copy)
                                       .Error;
                                 },
                                 "copied.dat"};
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), {copy});
}

// Runs the test once for each disk condition and names each run after its condition, so a failure
// shows at once which disk it was.
INSTANTIATE_TEST_SUITE_P(Disk, CopyOnAFailingDisk, ::testing::ValuesIn(testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

}  // namespace
}  // namespace qx
