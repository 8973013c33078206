/*
 * Shows a base folder and what lies below it as a tree whose nodes read their children from disk
 * when first opened. Two locators drive it: a change of baseLoc_ refills the tree, and a change of
 * selectedLoc_ walks down to the matching node. In the other direction a newly current node is
 * written to selectedLoc_ and passed to the linked list, at once or after a delay. One timer
 * serves both that delay and refreshes after change notices. While internal_ is above zero such
 * changes do not echo back, and while busy_ is set or an editor is open, rebuilding waits in
 * refreshPending_.
 */
#include "controls/shell_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "controls/device_change.h"
#include "controls/folder_watcher.h"
#include "controls/shell_list.h"
#include "controls/shell_overwrite_question.h"
#include "controls/shell_view_common.h"
#include "platform/core/paths.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace fs = std::filesystem;

namespace {

// Declared ahead because ShellNode's operator< needs it before its definition further down.
bool NameLess(const std::string& a, const std::string& b);

// A node of the tree: its data, the name it shows (the root: the base
// folder's) and whether its children were read.
class ShellNode : public QTreeWidgetItem {
 public:
  ShellNode(TFsCustomShellTree* tree, std::unique_ptr<TFsShTreeData> data, std::string name)
      : tree_(tree), shell(std::move(data)), name(std::move(name)) {
    // Nodes are not editable by default; the rename commands add that flag for a single edit and
    // NodeEdited takes it away again.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
  }
  // Children go first, each told to the tree before its data is freed.
  ~ShellNode() override {
    // The children's data hold a plain pointer to this node's data as their parent, so they must
    // go while it is still alive, which it is until this body ends.
    qDeleteAll(takeChildren());
    if (tree_->OnDeleteItem) tree_->OnDeleteItem(tree_, this, shell.get());
  }
  // Answers only what the node decides itself; an invalid QVariant tells data() to fall back to
  // the stock item.
  QVariant data_(int role) const {
    if (role == Qt::DisplayRole || role == Qt::EditRole) return ToQ(caption.empty() ? name : caption);
    if (role == Qt::DecorationRole) {
      // The small icon, and the open one while the node is selected.
      const bool open = isSelected();
      QIcon& icon = open ? openIcon_ : icon_;
      // Icons are fetched when first asked for, one for each state, so filling a large folder
      // costs no icon lookups for nodes that are never painted.
      if (icon.isNull()) icon = ShellItemIcon(shell->AbsIdList(), open, link);
      return icon;
    }
    // Hidden folders are drawn ghosted.
    if (role == Qt::ForegroundRole && hidden) return QColor(128, 128, 128);
    return QVariant();
  }
  // Names without case first, then exactly.
  bool operator<(const QTreeWidgetItem& other) const override {
    // The cast relies on every item in this tree being a ShellNode, as Fill and AddItem see to.
    return NameLess(name, static_cast<const ShellNode&>(other).name);
  }
  QVariant data(int column, int role) const override {
    if (column == 0) {
      QVariant v = data_(role);
      if (v.isValid()) return v;
    }
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (column == 0 && role == Qt::EditRole) {
      // A committed edit is not stored here: NodeEdited tries the rename on disk, and the shown
      // name changes only if that succeeds.
      tree_->NodeEdited(this, FromQ(value.toString()));
      return;
    }
    QTreeWidgetItem::setData(column, role, value);
  }
  TFsCustomShellTree* tree_;
  std::unique_ptr<TFsShTreeData> shell;
  // For a child this is its exact name in the folder, which FindChild and RefreshNode compare byte
  // for byte; for the root it is the whole base path.
  std::string name;
  std::string caption;  // the root's
  // Set once the folder has been read. Expansion and SelectFolder read the children only while it
  // is false, so each read must set it or names would be added twice.
  bool loaded = false;
  bool hidden = false;
  bool link = false;

 private:
  mutable QIcon icon_, openIcon_;
};

// Null stays null through the cast, but the result is mostly dereferenced at once, so callers
// check the item first.
ShellNode* NodeOf(QTreeWidgetItem* it) { return static_cast<ShellNode*>(it); }

// "/" is special so that "usr" below it gives "/usr" and not "//usr"; "/usr" and "lib" give
// "/usr/lib".
std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// stat follows symbolic links, so a link to a folder counts as one, and a link whose target is
// gone does not.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(SystemName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The subfolders (and, when asked, the files) of a folder, sorted by name.
// Readable is false when the folder cannot be read at all.
std::vector<std::string> ReadChildren(const std::string& folder, bool files, bool hidden, bool* readable = nullptr) {
  // The names leave in the order readdir gives them: FillChildren sorts them afterwards, and
  // RefreshNode puts them into a set.
  std::vector<std::string> out;
  DIR* dir = ::opendir(SystemName(folder).c_str());
  if (readable) *readable = dir != nullptr;
  if (!dir) return out;
  const int fd = ::dirfd(dir);
  while (dirent* d = ::readdir(dir)) {
    const char* n = d->d_name;
    // "." and ".." are dropped even when hidden names are wanted; otherwise the tree would descend
    // into itself or climb out.
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    if (n[0] == '.' && !hidden) continue;
    struct stat st {};
    // With flags 0 fstatat follows links relative to the open folder. An entry that vanished since
    // readdir, or a link without a target, fails here and is left out.
    if (::fstatat(fd, n, &st, 0) != 0) continue;
    if (S_ISDIR(st.st_mode) || files) out.push_back(ProgramName(n));
  }
  ::closedir(dir);
  return out;
}

// Stops at the first subfolder, which is enough to decide on an expand button without reading the
// whole folder. A folder that cannot be opened counts as having none.
bool HasSubfolder(const std::string& folder, bool hidden) {
  DIR* dir = ::opendir(SystemName(folder).c_str());
  if (!dir) return false;
  const int fd = ::dirfd(dir);
  bool found = false;
  while (dirent* d = ::readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0) || !hidden)) continue;
    struct stat st {};
    if (::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool NameLess(const std::string& a, const std::string& b) {
  const int c = QString::compare(ToQ(a), ToQ(b), Qt::CaseInsensitive);
  // The exact comparison breaks ties, so names differing only in case keep a fixed order: "Mail"
  // and "mail" compare equal at first, then "M" (77) sorts before "m" (109).
  return c != 0 ? c < 0 : a < b;
}


}  // namespace




// ---------------------------------------------------------------------------
// Node data

TFsShTreeData::TFsShTreeData(TFsCustomShellTree* tree, TFsShTreeData* parent, PItemIDList relIdList)
    : tree_(tree), parent_(parent), relIdList_(relIdList) {}

// The node data own both lists; parent_ is only borrowed and must outlive this object.
TFsShTreeData::~TFsShTreeData() {
  ShellFree(absIdList_);
  ShellFree(relIdList_);
}

// Built on first use by recursing up the parents and then kept: the root's list is a copy of its
// own, and each level below appends its relative item. The result belongs to this object and is
// valid only until ClearCache or SetRelIdList, so callers must not free it.
PCItemIDList TFsShTreeData::AbsIdList() {
  if (!absIdList_)
    absIdList_ = parent_ ? ConcatIdLists(nullptr, parent_->AbsIdList(), relIdList_) : CopyIdList(nullptr, relIdList_);
  return absIdList_;
}

// The root has no parent to bind to, and a list of two bytes has room for the terminator but no
// item; both answer false. Otherwise the parent folder is asked, with the mask going in as the
// question and coming back as the answer.
bool TFsShTreeData::CanRename() {
  if (!parent_ || IdListSize(relIdList_) <= 2) return false;
  std::unique_ptr<TShellFolder> folder;
  if (!Succeeded(TShellFolder::Bind(parent_->AbsIdList(), folder))) return false;
  std::uint32_t a = 0x40000177u;
  return Succeeded(folder->GetAttributesOf({relIdList_}, a)) && (a & SFGAO_CANRENAME);
}

// Takes ownership of the list. Only this node's absolute list is dropped; those of nodes below
// also contain the old item, so a caller with loaded children clears them too, as NodeEdited does.
void TFsShTreeData::SetRelIdList(PItemIDList list) {
  ShellFree(relIdList_);
  relIdList_ = list;
  ClearCache();
}

// The pointer must become null as well: AbsIdList rebuilds only when it is, and the destructor
// would otherwise free the list again.
void TFsShTreeData::ClearCache() {
  ShellFree(absIdList_);
  absIdList_ = nullptr;
}

// The returned data stay owned by the node and end with it; no node gives nullptr.
TFsShTreeData* TFsCustomShellTree::NodeData(QTreeWidgetItem* node) { return node ? NodeOf(node)->shell.get() : nullptr; }

TFsCustomDraw* TFsCustomShellTree::CustomDrawDispatch(TFsCustomDrawRecord& record, std::uint32_t& answer,
                                                      QTreeWidgetItem* node) {
  // Without either shell drawing event the base class does everything, and its own drawing events
  // stay in charge.
  if (!OnCustomDrawSh && !OnCustomDrawShEx) return TFsCustomTreeView::CustomDrawDispatch(record, answer, node);
  answer = CDRF_DODEFAULT;
  const bool itemStage = record.DrawStage == CDDS_ITEMPREPAINT || record.DrawStage == CDDS_ITEMPOSTPAINT;
  // Outside the two item stages the handlers get no node, and NodeData turns that into null data.
  QTreeWidgetItem* n = itemStage ? node : nullptr;
  std::unique_ptr<TFsCustomDraw> cd = CreateCustomDraw(&record, &answer);
  if (OnCustomDrawShEx) OnCustomDrawShEx(this, *cd, n, NodeData(n));
  // This handler runs after the extended one and only before an item is painted, while the
  // extended one sees each stage passed in.
  if (OnCustomDrawSh && record.DrawStage == CDDS_ITEMPREPAINT) OnCustomDrawSh(this, *cd, n, NodeData(n));
  cd->Apply();
  // In the common controls' numbering the pre-paint stages are odd (CDDS_PREPAINT is 1,
  // CDDS_ITEMPREPAINT 0x10001). Adding the flag after Apply makes sure the item stages are still
  // asked for, whatever the handlers answered.
  if (record.DrawStage & 1) answer |= CDRF_NOTIFYITEMDRAW;
  // Ownership moves away here, so cd is empty afterwards and the pointer to return has to come
  // from LastCustomDraw.
  KeepCustomDraw(std::move(cd));
  return LastCustomDraw();
}

TFsCustomShellTree::TFsCustomShellTree(QWidget* parent)
    : TFsCustomTreeView(parent),
      timer_(this, "ShellTreeTimer"),
      dragScroll_(this, "ShellTreeDragScroll", [this](std::uint32_t keys, QPoint screen) {
        // Repeats DragOver with the last keys and position, so the tree goes on scrolling while
        // the pointer rests near an edge. Once the drag's data are gone the repetition ends
        // itself.
        if (dragData_)
          DragOver(keys, screen);
        else
          dragScroll_.Stop();
      }) {
  handle_ = AllocateHandle(this, [this](unsigned msg, std::intptr_t w, std::intptr_t l) { return WindowMessage(msg, w, l); });
  baseLoc_.OnChange = [this](TFsShellLocator*) { BaseFolderChanged(); };
  selectedLoc_.OnChange = [this](TFsShellLocator*) { SelectedFolderChanged(); };
  timer_.SetEnabled(false);
  timer_.OnTimer = [this] {
    // Each start gives one tick. The timer and tag are reset before any work, so that a request
    // made during the refresh is not wiped out afterwards.
    timer_.SetEnabled(false);
    const int tag = timerTag_;
    timerTag_ = 0;
    if (tag == 2) Refresh();
    // A change notice that came while the list was about to follow the
    // selection took the timer over: the list still follows, after the
    // refresh (unless the refresh moved it itself).
    if (selectionWaits_) ApplySelection(currentItem());
  };
  setRootIsDecorated(false);
  setIndentation(19);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  viewport()->setAcceptDrops(true);
  viewport()->installEventFilter(this);
  QObject::connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
    // Children are read at the first expansion only; a folder that could not be read stays
    // unloaded and is tried again next time.
    if (!NodeOf(node)->loaded) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      FillChildren(node);
      QGuiApplication::restoreOverrideCursor();
    }
  });
  QObject::connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
    // Current-item changes made by the view inside HoldSelection are provisional and may be put
    // back, so they must not reach the linked list.
    if (mouseHeld_ == 0) SelectionChanged(now);
  });
  DeviceChangeHandler().Register(this, [this](TFsDeviceChangeHandler&, TDeviceMessage& m) {
    if (m.WParam == DBT_DEVICEARRIVAL || m.WParam == DBT_DEVICEREMOVECOMPLETE) Refresh();
  });
  SetOptions(options_);
}

// Callbacks are cut before the nodes go: the device handler and the list first, then the watcher,
// which posts to handle_ and so must end before the handle is released. The nodes are cleared here
// and not left to the base destructor, because each one still calls OnDeleteItem on this object.
TFsCustomShellTree::~TFsCustomShellTree() {
  DeviceChangeHandler().Unregister(this);
  if (list_) list_->LinkTree(nullptr);
  watcher_.reset();
  ++internal_;
  clear();
  --internal_;
  ReleaseHandle(handle_);
}

// The deferred fill checks for nodes again because the tree may have been filled between the
// posting and the arrival of the message.
std::intptr_t TFsCustomShellTree::WindowMessage(unsigned msg, std::intptr_t, std::intptr_t) {
  if (msg == WM_FS_CHANGE_NOTIFY)
    ChangeNotice();
  else if (msg == WM_FS_DEFERRED_FILL && topLevelItemCount() == 0)
    Fill();
  return 0;
}

void TFsCustomShellTree::showEvent(QShowEvent* e) {
  TFsCustomTreeView::showEvent(e);
  // A tree still without nodes when it first shows fills itself once the
  // window is up.
  if (HasOption(ptstoAutoFill) && topLevelItemCount() == 0) PostMessage(handle_, WM_FS_DEFERRED_FILL);
}

void TFsCustomShellTree::SetOptions(TFsShellTreeOptions options) {
  // The exclusive or leaves just the bits that differ, so setting the same options again does not
  // restart the watch.
  const auto changed = static_cast<TFsShellTreeOptions>(options_ ^ options);
  options_ = options;
  if (changed & ShellTreeOption(ptstoDynamicRefresh)) {
    if (HasOption(ptstoDynamicRefresh)) {
      // An empty tree needs no watch yet; Fill starts it.
      if (topLevelItemCount() > 0) WatchAllDrives();
    } else if (watcher_) {
      watcher_->RemoveAllWatches();
    }
  }
}

void TFsCustomShellTree::SetShellList(TFsCustomShellList* list) {
  if (list_ == list) return;
  // The old list is unlinked before the new one is linked, so two lists never follow this tree
  // together.
  if (list_) list_->LinkTree(nullptr);
  list_ = list;
  if (list_) {
    list_->LinkTree(this);
    if (currentItem()) {
      // While internal_ is raised, SetSelectedPath and SelectIdList return at once, so the list's
      // folder change cannot come back as a new selection.
      ++internal_;
      list_->Folder().Assign(&selectedLoc_);
      --internal_;
    }
  }
}

void TFsCustomShellTree::BaseFolderChanged() {
  base_ = baseLoc_.GetPath();
  // A base without a path on disk falls back to the file system root, so base_ is never empty when
  // Fill uses it.
  if (base_.empty()) base_ = "/";
  ++internal_;
  // The former selection belongs to the old base. It is cleared silently, so that the change is
  // not taken as a request to select something in the old nodes.
  selectedLoc_.Clear();
  --internal_;
  if (HasOption(ptstoAutoFill)) {
    immediate_ = true;
    Fill();
  }
}

void TFsCustomShellTree::SelectedFolderChanged() {
  // Nothing is lost on an empty tree: Fill reads selectedLoc_ once the nodes exist.
  if (internal_ > 0 || topLevelItemCount() == 0) return;
  SelectIdList(selectedLoc_.GetIdList());
}

std::string TFsCustomShellTree::NodePath(const QTreeWidgetItem* node) const {
  if (!node) return {};
  return NodeOf(const_cast<QTreeWidgetItem*>(node))->shell->Path();
}

void TFsCustomShellTree::Fill() {
  // Deleting nodes under a running menu, drag or editor would leave those with dangling pointers.
  // The request is only noted; the end of each of them looks at refreshPending_ and calls Refresh.
  if (busy_ || state() == QAbstractItemView::EditingState) {
    refreshPending_ = true;
    return;
  }
  refreshPending_ = false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // clear() deletes the node this points to.
  pressNode_ = nullptr;
  ++internal_;
  clear();
  --internal_;
  if (OnFillStart) OnFillStart(this);
  // Watched before it is read: a change made meanwhile gives a notice.
  if (HasOption(ptstoDynamicRefresh)) WatchAllDrives();
  // The root's relative list is the base folder's complete list and it has no parent, so AbsIdList
  // gives the base itself and the nodes below build on it.
  auto* root = new ShellNode(this, std::make_unique<TFsShTreeData>(this, nullptr, CopyIdList(nullptr, baseLoc_.GetIdList())),
                             base_);
  // "/srv/mail" shows as "mail"; "/" has no file name part and is shown as it is.
  root->caption = base_ == "/" ? "/" : fs::path(base_).filename().string();
  ++internal_;
  addTopLevelItem(root);
  --internal_;
  if (OnInsertItem) OnInsertItem(this, root);
  FillChildren(root);
  // Expanded after the children were read, so the itemExpanded handler finds the node loaded and
  // does not read the folder a second time.
  root->setExpanded(true);
  if (OnFillComplete) OnFillComplete(this);
  immediate_ = true;
  if (selectedLoc_.GetIdList())
    SelectIdList(selectedLoc_.GetIdList());
  else
    Select(root);
  ApplyPendingSelection(false);
  QGuiApplication::restoreOverrideCursor();
}

// Appends one child and returns it, or nullptr when OnAddItem refuses. The node goes to the end,
// so the caller provides the order: FillChildren passes sorted names, the others call SortChildren
// afterwards.
QTreeWidgetItem* TFsCustomShellTree::AddItem(QTreeWidgetItem* parent, const std::string& name) {
  const std::string path = JoinPath(NodePath(parent), name);
  bool allow = true;
  if (OnAddItem) OnAddItem(this, path, allow);
  if (!allow) return nullptr;
  auto* node = new ShellNode(this, std::make_unique<TFsShTreeData>(this, NodeOf(parent)->shell.get(), MakeIdListItem(name)),
                             name);
  node->hidden = !name.empty() && name[0] == '.';
  node->link = IsShortcutFile(path);
  const bool folder = IsFolder(path);
  // When files are shown too, a folder gets a button without a look inside. Otherwise it gets one
  // only if it has a subfolder to show, which saves an expansion that leads to nothing.
  const bool button = HasOption(ptstoIncludeNonFolders) ? folder : folder && HasSubfolder(path, HasOption(ptstoShowHidden));
  SetExpandButton(node, button);
  ++internal_;
  parent->addChild(node);
  --internal_;
  if (OnInsertItem) OnInsertItem(this, node);
  return node;
}

void TFsCustomShellTree::SetExpandButton(QTreeWidgetItem* node, bool on) {
  // Without a button a node still shows the children it comes to have: a
  // button then appears with them.
  node->setChildIndicatorPolicy(on ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// The indicator policy is the only record of the button; RefreshNode reads it to tell an unread
// folder from one known to be childless.
bool TFsCustomShellTree::HasExpandButton(const QTreeWidgetItem* node) {
  return node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

void TFsCustomShellTree::FillChildren(QTreeWidgetItem* node) {
  auto* n = NodeOf(node);
  const std::string path = NodePath(node);
  bool readable = true;
  auto names = ReadChildren(path, HasOption(ptstoIncludeNonFolders), HasOption(ptstoShowHidden), &readable);
  // A folder that cannot be read keeps its button; the next expansion tries
  // again.
  if (!readable) return;
  n->loaded = true;
  // Sorting the names first lets AddItem simply append them.
  std::sort(names.begin(), names.end(), NameLess);
  for (const auto& name : names) AddItem(node, name);
  // The button may have been a guess, or OnAddItem may have refused the children, so it goes when
  // nothing came of it.
  if (node->childCount() == 0) SetExpandButton(node, false);
}

void TFsCustomShellTree::SortChildren(QTreeWidgetItem* node) {
  // Sorted in place, so opened folders stay open and the selection stays.
  node->sortChildren(0, Qt::AscendingOrder);
}

QTreeWidgetItem* TFsCustomShellTree::FindChild(QTreeWidgetItem* node, const std::string& name) const {
  // A null parent stands for the level above the root, whose single child is the root. Below it
  // names must match exactly, including case.
  if (!node) return RootNode();
  for (int i = 0; i < node->childCount(); ++i)
    if (NodeOf(node->child(i))->name == name) return node->child(i);
  return nullptr;
}

void TFsCustomShellTree::SetSelectedPath(const std::string& path) {
  if (internal_ > 0) return;
  // The path takes the way round through the locator, whose OnChange ends in SelectFolder; program
  // and user requests so meet in one place.
  selectedLoc_.SetPath(path);
}

void TFsCustomShellTree::SelectIdList(PCItemIDList absolute) {
  if (internal_ > 0) return;
  // A list without a path on disk is treated as "/", which is never below the base and so selects
  // the root.
  const std::string path = IdListToPath(absolute);
  SelectFolder(path.empty() ? "/" : path);
}

void TFsCustomShellTree::SelectFolder(const std::string& target) {
  QTreeWidgetItem* root = RootNode();
  if (!root) return;
  immediate_ = true;
  const fs::path base(base_);
  const fs::path want(target);
  // Only a folder below the base folder has a node; any other folder,
  // whatever its name, selects the root.
  auto b = base.begin();
  auto w = want.begin();
  // Compares whole path components, not characters. With base "/srv/mail", the target
  // "/srv/mail/in" uses up the base and leaves w at "in", while "/srv/mailbox" differs at its
  // second name and "/srv" ends early; those two lead to the root.
  for (; b != base.end(); ++b, ++w) {
    if (b->empty()) continue;
    if (w == want.end() || *w != *b) break;
  }
  root->setExpanded(true);
  if (b != base.end() || w == want.end()) {
    Select(root);
    ApplyPendingSelection(false);
    return;
  }
  QTreeWidgetItem* node = root;
  for (; w != want.end(); ++w) {
    if (w->empty()) continue;
    // Read before it is opened, so that expansion does not read it again and FindChild has
    // children to search.
    if (!NodeOf(node)->loaded) FillChildren(node);
    node->setExpanded(true);
    QTreeWidgetItem* child = FindChild(node, w->string());
    // The folder may exist without a node, because it is hidden or was made since the last read.
    // It is then added in its sorted place, unless OnAddItem refuses.
    if (!child && IsFolder(JoinPath(NodePath(node), w->string()))) {
      child = AddItem(node, w->string());
      SortChildren(node);
    }
    if (!child) {
      // A missing part of the path ends the walk, and the deepest folder reached is selected
      // instead.
      QApplication::beep();
      break;
    }
    node = child;
  }
  // A list that hides folders leaves the tree as the place to see the subfolders, so the node is
  // opened.
  if (list_ && list_->HasOption(ptsloHideFoldersWhenLinkedToTree)) node->setExpanded(true);
  Select(node);
  scrollToItem(node);
  ApplyPendingSelection(false);
}

void TFsCustomShellTree::SelectionChanged(QTreeWidgetItem* node) {
  if (!node) return;
  // A change caused by the tree's own work updates the locator but neither starts the timer nor
  // moves the list.
  if (internal_ > 0) {
    selectedLoc_.SetPath(NodePath(node));
    return;
  }
  // Clicks and selections by program set immediate_ and take effect now, and without a linked list
  // there is nothing to spare. Otherwise the list waits 500 ms, so that moving through the nodes
  // with the keyboard does not load every folder passed.
  if (immediate_ || !list_) {
    ApplySelection(node);
    return;
  }
  timerTag_ = 1;
  // Kept apart from timerTag_ because ChangeNotice may overwrite the tag with 2 before the timer
  // fires.
  selectionWaits_ = true;
  timer_.SetInterval(500);
  timer_.SetEnabled(true);
}

void TFsCustomShellTree::ApplySelection(QTreeWidgetItem* node) {
  // Both flags are cleared even when there is no node; a stale immediate_ would rob the next
  // keyboard move of its delay.
  immediate_ = false;
  selectionWaits_ = false;
  if (!node) return;
  ++internal_;
  selectedLoc_.SetPath(NodePath(node));
  // The list follows only while the node is still the current one.
  if (list_ && currentItem() == node) list_->Folder().Assign(&selectedLoc_);
  --internal_;
}

void TFsCustomShellTree::ApplyPendingSelection(bool alsoLinked) {
  if (alsoLinked && list_) list_->CancelDelayedRefresh(false);
  // Brings forward whatever the timer holds, which may be a refresh as well as a waiting
  // selection.
  if (timer_.Enabled()) timer_.Fire();
}

void TFsCustomShellTree::GoUp(int levels) {
  QTreeWidgetItem* node = currentItem();
  // Stops at the root however many levels are asked for: two levels below it, GoUp(5) selects the
  // root.
  for (int i = 0; node && node->parent() && i < levels; ++i) node = node->parent();
  if (!node) return;
  immediate_ = true;
  Select(node);
  ApplyPendingSelection(false);
}

// A press only marks the node under the pointer: the selection, and the
// linked list with it, follow a click (a release over the pressed node
// without a drag in between). A folder can so be dragged onto what the list
// shows, and a right click opens the node's menu without moving to it,
// unless RightClickSelect asks for that.
void TFsCustomShellTree::HoldSelection(const std::function<void()>& viewHandling) {
  // A persistent index follows its node when rows are added or removed and becomes invalid when
  // the node is deleted, so what is restored below is never a stale row.
  const QPersistentModelIndex kept = currentIndex();
  const int drags = drags_;
  ++mouseHeld_;
  viewHandling();
  // A drag that ran meanwhile (the view starts it from a move) may have
  // changed the tree for real: what it left stays.
  if (drags_ == drags && currentIndex() != kept) {
    if (kept.isValid())
      selectionModel()->setCurrentIndex(kept, QItemSelectionModel::ClearAndSelect);
    else
      selectionModel()->clear();
    viewport()->update();
  }
  // Lowered last, so that putting the selection back is itself ignored by the currentItemChanged
  // handler.
  --mouseHeld_;
}

void TFsCustomShellTree::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  // Noted before the view handles the press, as the drag code later needs the node the button went
  // down on.
  pressNode_ = itemAt(at);
  pressButton_ = e->button();
  const bool expanded = pressNode_ && pressNode_->isExpanded();
  HoldSelection([&] { TFsCustomTreeView::mousePressEvent(e); });
  // A press on a node's button opens or closes it and is no click on it.
  if (pressNode_ && pressNode_->isExpanded() != expanded) pressNode_ = nullptr;
  // A node other than the root may be dragged with the right button.
  if (e->button() == Qt::RightButton && HasOption(ptstoOleDrag))
    if (pressNode_ && pressNode_->parent()) rightDrag_.Press(at);
}

void TFsCustomShellTree::mouseMoveEvent(QMouseEvent* e) {
  // Moves with the right button held start our drag or nothing: the view's
  // own item drag is the left button's.
  if (e->buttons() & Qt::RightButton) {
    // The right button's drag begins only when rightDrag_ reports that the pointer has moved far
    // enough from the press.
    if (rightDrag_.Moved(e->position().toPoint())) StartOleDrag(true);
    return;
  }
  HoldSelection([&] { TFsCustomTreeView::mouseMoveEvent(e); });
}

void TFsCustomShellTree::mouseReleaseEvent(QMouseEvent* e) {
  HoldSelection([&] { TFsCustomTreeView::mouseReleaseEvent(e); });
  QTreeWidgetItem* node = itemAt(e->position().toPoint());
  // A click needs the same node and the same button at press and release; a drag or a press on an
  // expand button has already cleared pressNode_.
  const bool click = node && node == pressNode_ && e->button() == pressButton_;
  pressNode_ = nullptr;
  if (click && (e->button() == Qt::LeftButton || (e->button() == Qt::RightButton && RightClickSelect))) {
    immediate_ = true;
    Select(node);
    // A click on the node that is already current changes nothing in the view, so ApplySelection
    // never runs to clear immediate_. It is cleared here, unless the timer is still running.
    if (currentItem() != node || !timer_.Enabled()) immediate_ = false;
  }
  if (e->button() == Qt::RightButton && rightDrag_.Released()) {
    const QPoint at = rightDrag_.MenuPoint();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport()->mapToGlobal(at), e->modifiers());
    // The menu held back at the press is shown now that no drag came of it. The base handler is
    // called directly, since our own would ask HoldMenu again.
    TFsCustomTreeView::contextMenuEvent(&menu);
  }
}

void TFsCustomShellTree::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double click takes the place of the second press, so the node is noted here too; otherwise
  // the release that follows would not count as a click.
  pressNode_ = itemAt(e->position().toPoint());
  pressButton_ = e->button();
  HoldSelection([&] { TFsCustomTreeView::mouseDoubleClickEvent(e); });
}

void TFsCustomShellTree::contextMenuEvent(QContextMenuEvent* e) {
  // A press that may still become a drag shows its menu at the release.
  if (e->reason() == QContextMenuEvent::Mouse && rightDrag_.HoldMenu(e->pos())) {
    e->accept();
    return;
  }
  TFsCustomTreeView::contextMenuEvent(e);
}

// Unlike Fill this keeps the existing nodes, so open folders, icons and the selection survive;
// only differences from the disk are applied.
void TFsCustomShellTree::Refresh() {
  if (busy_ || state() == QAbstractItemView::EditingState) {
    refreshPending_ = true;
    return;
  }
  if (topLevelItemCount() == 0) {
    Fill();
    return;
  }
  refreshPending_ = false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (OnFillStart) OnFillStart(this);
  QTreeWidgetItem* const wasSelected = currentItem();
  // RefreshNode may change this to the nearest surviving parent, and wasSelected keeps the
  // original for the comparison below. wasSelected may be deleted by then, so it is only compared,
  // never dereferenced.
  QTreeWidgetItem* selected = wasSelected;
  ++internal_;
  RefreshNode(RootNode(), selected);
  --internal_;
  immediate_ = true;
  // Deleting the current node makes the view pick another one by itself, which need not be the one
  // wanted here.
  if (selected && selected != currentItem()) {
    Select(selected);
  } else if (selected && selected != wasSelected) {
    // The selected folder went and the view already moved to the node that
    // takes its place (its parent, when it was the only child): the linked
    // list follows all the same.
    ApplySelection(selected);
  } else {
    immediate_ = false;
  }
  if (OnFillComplete) OnFillComplete(this);
  QGuiApplication::restoreOverrideCursor();
}

void TFsCustomShellTree::RefreshNode(QTreeWidgetItem* node, QTreeWidgetItem*& selected) {
  // A node with a button whose children were never read has nothing to
  // bring up to date; every other node is read again.
  if (!NodeOf(node)->loaded && HasExpandButton(node)) return;
  const std::string path = NodePath(node);
  bool readable = true;
  auto names = ReadChildren(path, HasOption(ptstoIncludeNonFolders), HasOption(ptstoShowHidden), &readable);
  // A folder read earlier that can no longer be read goes on with an empty list of names, which
  // removes all its children.
  if (!readable && !NodeOf(node)->loaded) return;
  NodeOf(node)->loaded = true;
  // Names that have a node are erased from the set, so what remains is new. With nodes a and b and
  // b and c on disk, a is deleted, b stays and c is added.
  std::set<std::string> onDisk(names.begin(), names.end());
  // Counted backwards because removing a child shifts the ones after it.
  for (int i = node->childCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* child = node->child(i);
    if (onDisk.erase(NodeOf(child)->name)) continue;
    // A vanished folder that held the selection hands it to its parent.
    for (QTreeWidgetItem* s = selected; s; s = s->parent())
      if (s == child) {
        selected = node;
        break;
      }
    // The pressed node may lie anywhere below the deleted child, so its whole line of parents is
    // checked before the pointer could dangle.
    for (QTreeWidgetItem* p = pressNode_; p; p = p->parent())
      if (p == child) {
        pressNode_ = nullptr;
        break;
      }
    delete node->takeChild(i);
  }
  for (const auto& name : onDisk) AddItem(node, name);
  if (!onDisk.empty()) SortChildren(node);
  if (node->childCount() == 0) SetExpandButton(node, false);
  for (int i = 0; i < node->childCount(); ++i) RefreshNode(node->child(i), selected);
}

void TFsCustomShellTree::WatchAllDrives() {
  if (!watcher_) watcher_ = std::make_unique<TChangeHandlerThread>(handle_, WM_FS_CHANGE_NOTIFY);
  // Old watches go first, so a former base folder is no longer reported after the base has
  // changed.
  watcher_->RemoveAllWatches();
  // The tree shows one folder and what lies below it: that folder is its
  // drive, watched with its whole subtree.
  WatchDrive(base_);
}

void TFsCustomShellTree::WatchDrive(const std::string& root) {
  if (!watcher_) return;
  if (root.empty()) {
    watcher_->RemoveAllWatches();
    return;
  }
  int slot = -1;
  // File names matter only when the tree shows files; otherwise creating or deleting a file causes
  // no refresh.
  const unsigned filter = HasOption(ptstoIncludeNonFolders) ? FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME
                                                             : FILE_NOTIFY_CHANGE_DIR_NAME;
  watcher_->AddWatch(root, filter, slot, true);
}

void TFsCustomShellTree::ChangeNotice() {
  // NodeEdited sets ignoreNextNotice_ around its own rename, whose result is already in the tree;
  // one notice uses the flag up.
  if (ignoreNextNotice_ || busy_) {
    ignoreNextNotice_ = false;
    return;
  }
  timerTag_ = 2;
  // Collects a burst of changes into one refresh, sooner when the user is working in the tree.
  // This replaces the interval of a waiting selection, which is then applied after the refresh.
  timer_.SetInterval(hasFocus() ? 400 : 2000);
  timer_.SetEnabled(true);
}

bool TFsCustomShellTree::CanRename(const QTreeWidgetItem* node) const {
  return node && NodeOf(const_cast<QTreeWidgetItem*>(node))->shell->CanRename();
}

namespace {

// Drops the cached absolute lists of a node's subtree.
void ClearCaches(QTreeWidgetItem* node) {
  // Each node's cached absolute list contains the items of all nodes above it, so renaming one
  // outdates the lists of its whole subtree.
  NodeOf(node)->shell->ClearCache();
  for (int i = 0; i < node->childCount(); ++i) ClearCaches(node->child(i));
}

}  // namespace

void TFsCustomShellTree::NodeEdited(QTreeWidgetItem* node, std::string text) {
  // Editing was allowed for this one edit, however it ends.
  node->setFlags(node->flags() & ~Qt::ItemIsEditable);
  auto* n = NodeOf(node);
  if (OnEdited) OnEdited(this, node, text);
  if (text != n->name && node->parent()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ignoreNextNotice_ = true;
    ++internal_;
    std::unique_ptr<TShellFolder> folder;
    PItemIDList renamed = nullptr;
    // The rename runs in the parent folder, with the node's relative list still naming the old
    // item.
    if (Succeeded(TShellFolder::Bind(NodeOf(node->parent())->shell->AbsIdList(), folder)) &&
        Succeeded(folder->SetNameOf(n->shell->RelIdList(), text, &renamed))) {
      ClearCaches(node);
      // The node takes over the list returned by SetNameOf, so it is not freed here.
      n->shell->SetRelIdList(renamed);
      n->name = text;
      if (currentItem() == node) {
        // The selected folder now has a new path; the locator and the list are moved along while
        // internal_ keeps that from starting a new selection.
        selectedLoc_.SetIdList(n->shell->AbsIdList());
        if (list_) list_->Folder().Assign(&selectedLoc_);
      }
      viewport()->update();
    } else {
      // After a failure no notice is expected, so the flag is taken back; otherwise it would
      // swallow a later, real change.
      ShellFree(renamed);
      ignoreNextNotice_ = false;
    }
    --internal_;
    QGuiApplication::restoreOverrideCursor();
  }
  // Queued because the editor is still open while its text is being committed; a direct Refresh
  // would find the editing state and postpone itself again.
  if (refreshPending_) QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

std::unique_ptr<TFsContextMenu> TFsCustomShellTree::NodeMenu(QTreeWidgetItem* node) const {
  std::unique_ptr<TFsContextMenu> menu;
  if (!Succeeded(GetUIObjectOfAbs(NodeOf(node)->shell->AbsIdList(), menu))) return nullptr;
  return menu;
}

void TFsCustomShellTree::InvokeVerb(QTreeWidgetItem* node, const std::string& verb) {
  // The root takes no verbs, and no current node means nothing to do.
  if (!node || !node->parent()) return;
  std::unique_ptr<TFsContextMenu> menu = NodeMenu(node);
  if (!menu) {
    ShowError("The folder " + NodePath(node) + " cannot be reached.");
    return;
  }
  {
    // The block ends this object's life before the refresh, so it covers just the command.
    TAskBeforeOverwrite ask;
    InvokeCommandByVerb(handle_, *menu, verb);
  }
  // The refresh may delete the node, for example after "delete", so callers must not use it
  // afterwards.
  Refresh();
}

int TFsCustomShellTree::TrackShellMenu(const std::vector<TShellMenuItem>& items, QPoint clientPoint) {
  std::function<void(const std::string&)> hint;
  if (OnPopupHint) hint = [this](const std::string& text) { OnPopupHint(this, text); };
  return TrackVerbMenu(viewport(), items, trackedMenu_, clientPoint, hint);
}

void TFsCustomShellTree::ShowShellContextMenu(QTreeWidgetItem* node, QPoint clientPoint) {
  std::unique_ptr<TFsContextMenu> menu = node ? NodeMenu(node) : nullptr;
  if (!menu) return;
  std::vector<TShellMenuItem> entries;
  // Shell commands get ids from 1000 up, which leaves 1 to 999 for the Send To entries and 0 for
  // no choice.
  if (!Succeeded(menu->QueryContextMenu(entries, 1000, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME))) return;
  // No Send To on the root: its data would need a parent the root lacks.
  // (The Send To submenu is the menu's only submenu.)
  if (!node->parent())
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const TShellMenuItem& i) { return !i.Items.empty(); }),
                  entries.end());
  // The menu runs its own event loop, in which a notice or timer could otherwise refresh the tree
  // and delete the node it was opened for.
  busy_ = true;
  trackedMenu_ = menu.get();
  const int id = TrackShellMenu(entries, clientPoint);
  trackedMenu_ = nullptr;
  busy_ = false;
  // Rename needs the tree's editor, so it is not passed to the menu object. Any other id from 1000
  // is a command number plus 1000: 1003 runs command 3.
  if (id == 1000 + svRename) {
    if (CanRename(node)) {
      node->setFlags(node->flags() | Qt::ItemIsEditable);
      editItem(node, 0);
    }
  } else if (id >= 1000) {
    {
      TAskBeforeOverwrite ask;
      InvokeCommand(handle_, *menu, id - 1000);
    }
    Refresh();
  } else if (id >= 1 && node->parent()) {
    // Send To ids count from 1 and the list from 0, so id 1 is entry 0.
    SendNodeTo(node, id - 1);
  }
  // Catches up on what was put off while the menu was open. If a rename has just opened the
  // editor, Refresh postpones itself once more and NodeEdited runs it.
  if (refreshPending_) Refresh();
}

void TFsCustomShellTree::SendNodeTo(QTreeWidgetItem* node, int entry) {
  const auto& list = SendToList();
  // The entry is checked against the list as it is now, which may differ from the one the menu was
  // built from.
  if (!node || !node->parent() || entry < 0 || entry >= static_cast<int>(list.size())) return;
  try {
    TAskBeforeOverwrite ask;
    SendToTarget(list[static_cast<size_t>(entry)].Name, {NodePath(node)});
  } catch (const EShellError& e) {
    ShowError(e.what());
  }
}

void TFsCustomShellTree::DoContextMenuForNode(QTreeWidgetItem* node, QPoint& point, QMenu*& menu) {
  TFsCustomTreeView::DoContextMenuForNode(node, point, menu);
  if (HasOption(ptstoContextMenus) && node) {
    ShowShellContextMenu(node, point);
    // The shell menu has already been shown, so the caller is left without a popup menu to show.
    menu = nullptr;
  }
}

void TFsCustomShellTree::keyPressEvent(QKeyEvent* e) {
  // While a name is being edited, keys such as Del and Ctrl+C belong to the editor.
  if (HasOption(ptstoDefaultKeyHandling) && state() != QAbstractItemView::EditingState) {
    TShortCut sc = ShortCutOfKey(e);
    int key = DefaultKeyOf(sc);
    // Del deletes with Shift held too.
    if (key < 0 && (sc & ~scShift) == 46) key = DefaultKeyOf(static_cast<TShortCut>(sc & ~scShift));
    QTreeWidgetItem* node = currentItem();
    bool done = true;
    switch (key) {
      case dkRename:
        if (CanRename(node)) {
          node->setFlags(node->flags() | Qt::ItemIsEditable);
          editItem(node, 0);
        }
        break;
      case dkRefresh: Refresh(); break;
      case dkCut: InvokeVerb(node, "cut"); break;
      case dkCopy: InvokeVerb(node, "copy"); break;
      case dkPaste:
        InvokeVerb(node, "paste");
        Refresh();
        break;
      case dkDelete:
        InvokeVerb(node, "delete");
        Refresh();
        break;
      // Keys without a case, Ctrl+A among them, and a key of -1 go on to the base class.
      default: done = false;
    }
    if (done) {
      e->accept();
      return;
    }
  }
  TFsCustomTreeView::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Drags and drops

void TFsCustomShellTree::startDrag(Qt::DropActions) {
  // Replaces the view's own item drag, so that the data offered are the shell's and not the
  // model's.
  StartOleDrag((QApplication::mouseButtons() & Qt::RightButton) != 0);
}

void TFsCustomShellTree::StartOleDrag(bool rightButton) {
  // The node the drag started on; the keyboard's drag (none) takes the selection.
  QTreeWidgetItem* node = pressNode_ ? pressNode_ : currentItem();
  // Cleared so that the button's release after the drag is not taken for a click on the node.
  pressNode_ = nullptr;
  if (!HasOption(ptstoOleDrag) || !node || !node->parent()) return;
  std::unique_ptr<TDataObject_shlv> data = NodeDataObject(NodeOf(node)->shell->AbsIdList());
  if (!data) return;
  // The effects the node allows in its folder; all when they cannot be read.
  std::uint32_t a = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
  std::unique_ptr<TShellFolder> folder;
  if (!Succeeded(TShellFolder::Bind(NodeOf(node->parent())->shell->AbsIdList(), folder)) ||
      !Succeeded(folder->GetAttributesOf({NodeOf(node)->shell->RelIdList()}, a)))
    a = 7;
  // The drag runs a nested event loop; with busy_ set, no refresh can delete the dragged node
  // meanwhile.
  busy_ = true;
  // Lets HoldSelection see that a drag ran inside the view's handling, so it leaves the selection
  // as the drag left it.
  ++drags_;
  // The drag's own changes are no moves of the view's mouse handling.
  const int held = std::exchange(mouseHeld_, 0);
  // The dragged node is marked while the drag runs; the selection stays.
  dragNode_ = node;
  SetDropNode(nullptr);
  auto* drag = new QDrag(this);
  drag->setMimeData(data->ToMimeData());
  const Qt::DropAction result = RunShellDrag(*drag, ActionsOf(a), rightButton ? MK_RBUTTON : MK_LBUTTON);
  ReleaseDrag(drag);
  busy_ = false;
  dragNode_ = nullptr;
  SetDropNode(nullptr);
  // Must come after busy_ is cleared, or Refresh would only postpone itself.
  if (result != Qt::IgnoreAction || refreshPending_) Refresh();
  // Restored because the HoldSelection around this call still lowers the counter once.
  mouseHeld_ = held;
}

void TFsCustomShellTree::wheelEvent(QWheelEvent* e) {
  e->accept();
  const QPoint d = e->angleDelta();
  // The vertical turn wins; a purely sideways one is used in its place, so such wheels scroll too.
  ScrollByWheel(this, false, d.y() != 0 ? d.y() : d.x());
}

void TFsCustomShellTree::SetDropNode(QTreeWidgetItem* node) {
  // With no target under the pointer the mark goes back to the dragged node.
  if (!node) node = dragNode_;
  if (node == dropNode_) return;
  // An empty brush gives the node back its normal background.
  if (dropNode_) dropNode_->setBackground(0, QBrush());
  dropNode_ = node;
  if (dropNode_) dropNode_->setBackground(0, palette().highlight());
  viewport()->repaint();
}

void TFsCustomShellTree::AutoScroll(QPoint pt) { ScrollNearEdges(this, pt, scrollBeat_); }

std::uint32_t TFsCustomShellTree::DragEnter(const QMimeData* data, std::uint32_t keyState, QPoint screenPoint) {
  scrollBeat_.Start(NowMs());
  // A copy is kept because the later DragOver calls bring no data, and the event's own object is
  // not ours to keep.
  dragData_ = std::make_unique<QMimeData>();
  if (data)
    for (const QString& f : data->formats()) dragData_->setData(f, data->data(f));
  dragKeys_ = keyState;
  QTreeWidgetItem* node = itemAt(viewport()->mapFromGlobal(screenPoint));
  // Nothing goes onto the root when the drag comes in.
  std::unique_ptr<TShellFolderDropTarget> target;
  if (node && node->parent())
    target = GetDropTargetOfAbs(NodeOf(node)->shell->AbsIdList());
  if (!target) {
    SetDropNode(nullptr);
    return DROPEFFECT_NONE;
  }
  const std::uint32_t effect = target->DragEnter(dragData_.get(), keyState, 7);
  // The target lives only for this question, so it is left again at once; DragOver makes a new one
  // for each move.
  target->DragLeave();
  SetDropNode(effect ? node : nullptr);
  return effect;
}

std::uint32_t TFsCustomShellTree::DragOver(std::uint32_t keyState, QPoint screenPoint) {
  const QPoint pt = viewport()->mapFromGlobal(screenPoint);
  QTreeWidgetItem* node = itemAt(pt);
  std::uint32_t effect = DROPEFFECT_NONE;
  if (node && dragData_)
    if (auto target = GetDropTargetOfAbs(NodeOf(node)->shell->AbsIdList())) {
        // A fresh target has to be entered before it can be asked, hence the full round of enter,
        // over and leave on each move. The root is accepted here, unlike in DragEnter.
        target->DragEnter(dragData_.get(), keyState, 7);
        effect = target->DragOver(keyState, 7);
        target->DragLeave();
      }
  SetDropNode(effect ? node : nullptr);
  AutoScroll(pt);
  // Passes on the keys and position for the timed repetition set up in the constructor.
  dragScroll_.Over(keyState, screenPoint);
  return effect | DROPEFFECT_SCROLL;
}

void TFsCustomShellTree::DragLeave() {
  dragScroll_.Stop();
  dragData_.reset();
  SetDropNode(nullptr);
}

std::uint32_t TFsCustomShellTree::Drop(const QMimeData* data, std::uint32_t keyState, QPoint screenPoint) {
  dragScroll_.Stop();
  QTreeWidgetItem* node = itemAt(viewport()->mapFromGlobal(screenPoint));
  std::uint32_t effect = DROPEFFECT_NONE;
  if (node)
    if (auto target = GetDropTargetOfAbs(NodeOf(node)->shell->AbsIdList())) {
      // A right-button drop is carried out when the user has chosen.
      target->OnDeferredDrop = [tree = QPointer<TFsCustomShellTree>(this)](std::uint32_t done) {
        // The choice may be made after the tree is gone, which the QPointer reveals. An effect of
        // zero means nothing was done and needs no refresh.
        if (tree && done) tree->Refresh();
      };
      // At the drop the button is already up and may be missing from keyState, so the buttons
      // noted in DragEnter are added. A drag begun with MK_RBUTTON is still treated as a
      // right-button drop.
      effect = CarryOutDrop(*target, data, keyState | (dragKeys_ & (MK_LBUTTON | MK_RBUTTON)), 7, screenPoint);
      Refresh();
      }
  dragData_.reset();
  SetDropNode(nullptr);
  return effect;
}

bool TFsCustomShellTree::eventFilter(QObject* watched, QEvent* e) {
  // The viewport receives the drag events, so they are caught by this filter; without ptstoOleDrop
  // they take the base class's normal way.
  if (watched == viewport() && HasOption(ptstoOleDrop) &&
      DispatchDragEvent(viewport(), e,
                        {[this](const QMimeData* d, std::uint32_t k, QPoint p) { return DragEnter(d, k, p); },
                         [this](std::uint32_t k, QPoint p) { return DragOver(k, p); }, [this] { DragLeave(); },
                         [this](const QMimeData* d, std::uint32_t k, QPoint p) { return Drop(d, k, p); }}))
    return true;
  return TFsCustomTreeView::eventFilter(watched, e);
}

}  // namespace qx
