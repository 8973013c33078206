/*
 * Builds and carries out the verb menu for file items of one folder, and holds the Send To list
 * and the file clipboard. The set that Verbs computes is the gate for the menu class:
 * QueryContextMenu, GetCommandString and InvokeCommand each work it out afresh from the item
 * paths, so a verb that does not fit is neither listed, described nor run. Copy and cut put paths
 * on the clipboard and paste reads them back, a marker format telling the two apart. The Send To
 * submenu starts as a placeholder, is filled from a folder on disk, and SendToTarget acts on an
 * entry's name.
 */
#include "controls/shell_context_menu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "controls/shell_texts.h"
#include "platform/core/paths.h"
#include "platform/core/system_info.h"
#include "platform/core/text.h"
#include "platform/ui/shell_file_operations.h"

namespace qx {

namespace {

// Only the presence of this format marks a cut; ClipboardFiles does not look at the data stored
// under it.
constexpr const char* kCutMarkerMime = "application/x-quorlix-cut";

struct VerbInfo {
  int offset;
  const char* verb;
  const char* caption;
  const char* help;
};
// The & in a caption marks its access key, while the plain verb strings are what VerbToCommand
// compares with. Each offset that Verbs can return needs a row here, because QueryContextMenu uses
// the row it finds without a null test.
const VerbInfo kVerbs[] = {
    {svOpen, "open", "&Open", "Opens the selected items."},
    {svCut, "cut", "Cu&t", "Removes the selected items and copies them onto the clipboard."},
    {svCopy, "copy", "&Copy", "Copies the selected items to the clipboard."},
    {svPaste, "paste", "&Paste", "Inserts the items you have copied or cut into the selected location."},
    {svCreateLink, "link", "Create &Link", "Creates a link to the selected item."},
    {svDelete, "delete", "&Delete", "Moves the selected items to the trash."},
    {svRename, "rename", "Rena&me", "Renames the selected item."},
};

const VerbInfo* InfoOf(int offset) {
  for (const auto& v : kVerbs)
    if (v.offset == offset) return &v;
  return nullptr;
}

bool IsDir(const std::string& path) { return IsFolderPath(path); }

// The one list behind LoadSendToList, SendToList and FillSendToMenu. References to it stay valid,
// but their contents change with each load.
std::vector<TSendToEntry>& SendToEntries() {
  static std::vector<TSendToEntry> entries;
  return entries;
}

}  // namespace

// The lists are duplicated because callers such as GetUIObjectOfAbs pass lists that are freed when
// they return.
TFsContextMenu::TFsContextMenu(PCItemIDList folder, const std::vector<PCItemIDList>& items)
    : folder_(CopyIdList(nullptr, folder)) {
  for (PCItemIDList i : items) items_.emplace_back(CopyIdList(nullptr, i));
}

TFsContextMenu::~TFsContextMenu() = default;

std::vector<std::string> TFsContextMenu::ItemPaths() const {
  std::vector<std::string> paths;
  // Without items the menu stands for the folder itself, so the result has at least one path. An
  // item without a path keeps its place as an empty string, which Verbs relies on.
  if (items_.empty()) {
    paths.push_back(IdListToPath(folder_.get()));
    return paths;
  }
  for (const auto& i : items_) {
    TIdListPtr abs(ConcatIdLists(nullptr, folder_.get(), i.get()));
    paths.push_back(IdListToPath(abs.get()));
  }
  return paths;
}

// One item without a path empties the whole set. The root cannot be cut, deleted or renamed,
// renaming needs exactly one item, and pasting needs a single folder as its destination. For one
// ordinary folder the result is 0, 16, 17, 18, 24, 25, 26.
std::vector<int> TFsContextMenu::Verbs() const {
  std::vector<std::string> paths = ItemPaths();
  bool allPaths = std::none_of(paths.begin(), paths.end(), [](const std::string& p) { return p.empty(); });
  if (!allPaths) return {};
  if (items_.empty()) return {svOpen, svPaste};
  bool root = std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return p == "/"; });
  std::vector<int> verbs{svOpen, svCopy, svCreateLink};
  if (!root) {
    verbs.push_back(svCut);
    verbs.push_back(svDelete);
    if (items_.size() == 1) verbs.push_back(svRename);
  }
  if (items_.size() == 1 && IsDir(paths[0])) verbs.push_back(svPaste);
  std::sort(verbs.begin(), verbs.end());
  return verbs;
}

HRESULT TFsContextMenu::QueryContextMenu(std::vector<TShellMenuItem>& menu, int first, int last, unsigned flags) {
  std::vector<int> verbs = Verbs();
  std::vector<std::string> paths = ItemPaths();
  bool root = std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return p.empty() || p == "/"; });
  // Ends as the highest offset added plus one, not as the number of items: open alone gives 1, a
  // menu with paste gives 27.
  int used = 0;
  // A verb outside the set or beyond last is left out silently. With first 1000 and last 1020,
  // create link (1016) fits and cut (1024) does not.
  auto add = [&](int offset, bool enabled) {
    if (std::find(verbs.begin(), verbs.end(), offset) == verbs.end()) return;
    if (first + offset > last) return;
    const VerbInfo* v = InfoOf(offset);
    TShellMenuItem item;
    item.Id = first + offset;
    item.Caption = v->caption;
    item.Enabled = enabled;
    item.Default = offset == svOpen;
    menu.push_back(item);
    used = std::max(used, offset + 1);
  };
  // Adds no line at the top or after another line, so a group whose verbs were all left out does
  // not cause a double separator.
  auto separator = [&] {
    if (menu.empty() || menu.back().Separator) return;
    TShellMenuItem line;
    line.Caption = "-";
    line.Separator = true;
    menu.push_back(line);
  };
  add(svOpen, true);
  if (flags & CMF_DEFAULTONLY) return used;
  if (!items_.empty() && !root && !verbs.empty()) {
    separator();
    // The single disabled child with id 0 is the shape FillSendToMenu looks for; changing it on
    // one side only would leave the submenu unfilled.
    TShellMenuItem sendTo;
    sendTo.Caption = "Se&nd To";
    TShellMenuItem placeholder;
    placeholder.Caption = "(empty)";
    placeholder.Enabled = false;
    sendTo.Items.push_back(placeholder);
    menu.push_back(sendTo);
  }
  separator();
  add(svCut, true);
  add(svCopy, true);
  // Paste stays visible but disabled when the clipboard has no local files. InvokeCommand does not
  // see this flag and reads the clipboard itself.
  add(svPaste, ClipboardHasFiles());
  separator();
  add(svCreateLink, true);
  add(svDelete, true);
  if (flags & CMF_CANRENAME) add(svRename, true);
  // A folder menu has nothing after paste, so the separator added before the link group would
  // otherwise end the menu.
  if (!menu.empty() && menu.back().Separator) menu.pop_back();
  return used;
}

HRESULT TFsContextMenu::GetCommandString(int offset, unsigned kind, std::string& text) const {
  // Cleared first so that a refused offset leaves no old text behind. Any kind other than
  // GCS_HELPTEXTA yields the verb.
  text.clear();
  std::vector<int> verbs = Verbs();
  const VerbInfo* v = InfoOf(offset);
  if (!v || std::find(verbs.begin(), verbs.end(), offset) == verbs.end()) return E_INVALIDARG;
  text = kind == GCS_HELPTEXTA ? v->help : v->verb;
  return S_OK;
}

HRESULT TFsContextMenu::InvokeCommand(THandle, int offset) {
  std::vector<int> verbs = Verbs();
  if (std::find(verbs.begin(), verbs.end(), offset) == verbs.end()) return E_INVALIDARG;
  std::vector<std::string> paths = ItemPaths();
  switch (offset) {
    case svOpen: {
      bool ok = true;
      // OpenItem stands to the left of && so that it runs for each path even after a failure; the
      // other order would stop at the first one. The delete and link loops work the same way.
      for (const auto& p : paths) ok = OpenItem(p) && ok;
      return ok ? S_OK : E_FAIL;
    }
    case svCut:
    case svCopy: SetClipboardFiles(paths, offset == svCut); return S_OK;
    case svPaste: {
      bool cut = false;
      std::vector<std::string> files = ClipboardFiles(&cut);
      // An empty clipboard is not an error: S_FALSE still counts as success for Succeeded.
      if (files.empty()) return S_FALSE;
      // Verbs offers paste only for a folder menu or one selected folder, so paths[0] is the sole
      // path and the destination.
      TTransferResult r = TransferItems(files, paths[0], cut ? TTransferKind::Move : TTransferKind::Copy);
      // Cut items move once; what was left behind stays on the clipboard.
      if (cut && r.Ok() && r.Skipped == 0) QGuiApplication::clipboard()->clear();
      return r.Ok() ? S_OK : E_FAIL;
    }
    case svDelete: {
      bool ok = true;
      for (const auto& p : paths) ok = MoveItemToTrash(p) && ok;
      return ok ? S_OK : E_FAIL;
    }
    case svCreateLink: {
      bool ok = true;
      for (const auto& p : paths) {
        std::string dir = ExtractFileDir(p);
        if (dir.empty()) dir = "/";
        // The link is placed beside its item under a name that DuplicateName supplies. symlink
        // fails rather than replace an existing name, and the verb then answers E_FAIL.
        const std::string target = JoinPath(dir, DuplicateName(dir, ExtractFileName(p), TTransferKind::Link));
        ok = ::symlink(SystemName(p).c_str(), SystemName(target).c_str()) == 0 && ok;
      }
      return ok ? S_OK : E_FAIL;
    }
    default:
      // Renaming is done in place by the control that shows the item.
      return E_NOTIMPL;
  }
}

// Codes without a case of their own, E_FAIL and S_FALSE among them, get the general text.
std::string ShellErrorText(HRESULT code) {
  switch (code) {
    case S_OK: return "The operation completed successfully.";
    case E_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case E_ACCESSDENIED: return "Access is denied.";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case E_OUTOFMEMORY: return "Not enough storage is available to complete this operation.";
    case E_NOTIMPL: return "Not implemented.";
    case E_ABORT: return "Operation aborted.";
    default: return "Unspecified error.";
  }
}

void RaiseShellError(HRESULT code) { throw EShellError(ShellErrorText(code)); }

HRESULT GetItemContextMenu(PCItemIDList folder, const std::vector<PCItemIDList>& items,
                           std::unique_ptr<TFsContextMenu>& menu) {
  std::unique_ptr<TShellFolder> f;
  // Binding only tests that the folder can be reached; the bound object is dropped on return. On
  // failure menu keeps its old value.
  HRESULT hr = BindToFolder(folder, f);
  if (!Succeeded(hr)) return hr;
  if (f->IsDrives() && items.empty()) return E_INVALIDARG;
  menu = std::make_unique<TFsContextMenu>(folder, items);
  return S_OK;
}

HRESULT GetUIObjectOfAbs(PCItemIDList absolute, std::unique_ptr<TFsContextMenu>& menu) {
  std::unique_ptr<TShellFolder> folder;
  TIdListPtr parent, item;
  HRESULT hr = SplitIdList(absolute, folder, parent, item);
  if (!Succeeded(hr)) return hr;
  menu = std::make_unique<TFsContextMenu>(parent.get(), std::vector<PCItemIDList>{item.get()});
  return S_OK;
}

// Asks the menu for each verb's text instead of reading the table, so a verb that does not fit the
// items cannot match: rename gives -1 when two items are selected.
int VerbToCommand(const TFsContextMenu& menu, const std::string& verb) {
  for (const auto& v : kVerbs) {
    std::string text;
    if (Succeeded(menu.GetCommandString(v.offset, GCS_VERBA, text)) && SameText(text, verb)) return v.offset;
  }
  return -1;
}

HRESULT InvokeCommand(THandle window, TFsContextMenu& menu, int offset) { return menu.InvokeCommand(window, offset); }

HRESULT InvokeCommandByVerb(THandle window, TFsContextMenu& menu, const std::string& verb) {
  int offset = VerbToCommand(menu, verb);
  if (offset < 0) return E_INVALIDARG;
  return menu.InvokeCommand(window, offset);
}

HRESULT SplitIdList(PCItemIDList absolute, std::unique_ptr<TShellFolder>& folder, TIdListPtr& parent,
                    TIdListPtr& item) {
  // The outputs are emptied before absolute is read, so it must not be a list that parent or item
  // owns.
  folder.reset();
  parent.reset();
  item.reset();
  int count = IdListItemCount(absolute);
  // The root has no folder above it.
  if (count == 0) return E_INVALIDARG;
  std::vector<std::string> items = IdListItems(absolute);
  std::string last = items.back();
  items.pop_back();
  // For a list of three items, parent gets the first two and item the third; for a single item,
  // parent is the empty list.
  parent.reset(IdListFromItems(items));
  item.reset(IdListFromItems({last}));
  HRESULT hr = BindToFolder(parent.get(), folder);
  if (!Succeeded(hr)) {
    parent.reset();
    item.reset();
  }
  return hr;
}

// ---- Send To ----------------------------------------------------------------

const std::vector<TSendToEntry>& LoadSendToList() {
  auto& entries = SendToEntries();
  entries.clear();
  std::string dir = SendToFolderPath();
  if (dir.empty()) return entries;
  PItemIDList folderList = nullptr;
  TIdListPtr owned;
  if (Succeeded(PathToIdList(dir, folderList))) owned.reset(folderList);
  for (const auto& e : ListFolder(dir, "*")) {
    if (e.name.empty() || e.name[0] == '.') continue;
    // Links to folders are entries; folders themselves are not.
    struct stat st {};
    if (::lstat(SystemName(JoinPath(dir, e.name)).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (std::any_of(entries.begin(), entries.end(), [&](const TSendToEntry& x) { return x.Name == e.name; })) continue;
    // The image index stays -1 when no ID list can be made for the entry, which is listed all the
    // same.
    TSendToEntry entry{e.name, -1};
    PItemIDList abs = nullptr;
    if (Succeeded(PathToIdList(JoinPath(dir, e.name), abs))) {
      TIdListPtr a(abs);
      entry.ImageIndex = GetShellImageIndex(abs, SHGFI_SMALLICON);
    }
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(), [](const TSendToEntry& a, const TSendToEntry& b) {
    return CompareText(a.Name, b.Name) < 0;
  });
  return entries;
}

// Returns the result of the last load without touching the disk; the list is empty until
// LoadSendToList has run.
const std::vector<TSendToEntry>& SendToList() { return SendToEntries(); }

void FillSendToMenu(std::vector<TShellMenuItem>& menu) {
  for (auto& item : menu) {
    // Recognises the placeholder by its shape: a sole child that is disabled and has id 0. Filled
    // submenus have enabled children with ids from 1, so a second call does not load them again.
    if (item.Items.size() == 1 && !item.Items[0].Enabled && item.Items[0].Id == 0) {
      const auto& entries = LoadSendToList();
      // Without entries the placeholder stays, and a later call tries again.
      if (entries.empty()) continue;
      item.Items.clear();
      int id = 1;
      for (const auto& e : entries) {
        TShellMenuItem m;
        m.Id = id++;
        m.Caption = NameWithoutExtension(e.Name);
        m.ImageIndex = e.ImageIndex;
        item.Items.push_back(m);
      }
    } else if (!item.Items.empty()) {
      FillSendToMenu(item.Items);
    }
  }
}

TMenuCharAnswer SendToMenuChar(const std::vector<TSendToEntry>& entries, int highlighted, char typed) {
  TMenuCharAnswer answer;
  char up = UpCase(typed);
  int n = static_cast<int>(entries.size());
  auto starts = [&](int i) { return !entries[i].Name.empty() && UpCase(entries[i].Name[0]) == up; };
  int hit = -1, matches = 0;
  for (int i = 0; i < n; ++i)
    if (starts(i)) ++matches;
  // Tries the n positions after the highlighted one, ending with the highlighted one itself. With
  // three entries and index 2 highlighted the order is 0, 1, 2; with none highlighted it also
  // starts at 0.
  for (int k = 1; k <= n && hit < 0; ++k) {
    int i = ((highlighted < 0 ? -1 : highlighted) + k) % n;
    if (i < 0) i += n;
    if (starts(i)) hit = i;
  }
  if (hit < 0) {
    answer.Command = mcClose;
    return answer;
  }
  answer.Command = matches > 1 ? mcSelect : mcExecute;
  answer.Index = hit;
  return answer;
}

void SendToTarget(const std::string& entryName, const std::vector<std::string>& paths) {
  std::string dir = SendToFolderPath();
  std::string entry = JoinPath(dir, entryName);
  struct stat st {};
  // lstat looks at the entry itself, so a link whose target has gone still passes here.
  if (dir.empty() || entryName.empty() || ::lstat(SystemName(entry).c_str(), &st) != 0)
    throw EShellError("The Send To entry " + entryName + " is not there.");
  TLinkData link;
  std::string target = entry;
  if (IsShortcutFile(entry)) {
    if (!Succeeded(ResolveShortcut(entry, link, false)))
      throw EShellError("The Send To entry " + entryName + " names nothing that is there.");
    target = link.Path;
  }
  // Folders are tested before programs because access with X_OK also succeeds for a folder that
  // may be searched.
  if (IsDir(target)) {
    TTransferResult r = TransferItems(paths, target, TTransferKind::Copy);
    if (!r.Ok()) throw EShellError(r.Error);
    return;
  }
  if (::access(SystemName(target).c_str(), X_OK) == 0 || !FindProgram(target).empty()) {
    std::string program = target[0] == '/' ? target : FindProgram(target);
    if (SpawnDetached(program, paths) <= 0) throw EShellError("Cannot start " + program + ".");
    return;
  }
  throw EShellError("Cannot send to " + entryName + ".");
}

// ---- the file clipboard -----------------------------------------------------

void SetClipboardFiles(const std::vector<std::string>& paths, bool cut) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const auto& p : paths) urls.push_back(QUrl::fromLocalFile(PathToQString(p)));
  data->setUrls(urls);
  if (cut) data->setData(kCutMarkerMime, "1");
  // The clipboard takes ownership of data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

bool ClipboardHasFiles() { return !ClipboardFiles().empty(); }

std::vector<std::string> ClipboardFiles(bool* cut) {
  std::vector<std::string> files;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // Set before the early return, so the caller's flag is written even when there are no files.
  if (cut) *cut = data && data->hasFormat(kCutMarkerMime);
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& u : data->urls())
    if (u.isLocalFile()) files.push_back(PathFromQString(u.toLocalFile()));
  return files;
}

}  // namespace qx
