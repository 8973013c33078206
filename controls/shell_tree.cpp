#include "controls/shell_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <set>

#include "controls/shell_file_operations.h"
#include "controls/shell_list.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCutMime = "application/x-quorlix-cut";

// A node of the tree: its folder's name (the root: the base folder's
// path) and whether its children were read.
class ShellNode : public QTreeWidgetItem {
 public:
  ShellNode(TFsCustomShellTree* tree, std::string name) : tree_(tree), name(std::move(name)) {
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
  }
  QVariant data(int column, int role) const override {
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) return ToQ(caption.empty() ? name : caption);
    if (column == 0 && role == Qt::DecorationRole) {
      static const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
      static const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
      return isExpanded() ? open : closed;
    }
    if (column == 0 && role == Qt::ForegroundRole && hidden) return QColor(128, 128, 128);
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (column == 0 && role == Qt::EditRole) {
      tree_->NodeEdited(this, FromQ(value.toString()));
      return;
    }
    QTreeWidgetItem::setData(column, role, value);
  }
  TFsCustomShellTree* tree_;
  std::string name;
  std::string caption;  // the root's
  bool loaded = false;
  bool hidden = false;
};

ShellNode* NodeOf(QTreeWidgetItem* it) { return static_cast<ShellNode*>(it); }
const ShellNode* NodeOf(const QTreeWidgetItem* it) { return static_cast<const ShellNode*>(it); }

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The subfolders (and, when asked, the files) of a folder, sorted by name.
std::vector<std::string> ReadChildren(const std::string& folder, bool files, bool hidden) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  const int fd = ::dirfd(dir);
  while (dirent* d = ::readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    if (n[0] == '.' && !hidden) continue;
    struct stat st {};
    if (::fstatat(fd, n, &st, 0) != 0) continue;
    if (S_ISDIR(st.st_mode) || files) out.emplace_back(n);
  }
  ::closedir(dir);
  return out;
}

bool HasSubfolder(const std::string& folder, bool hidden) {
  DIR* dir = ::opendir(folder.c_str());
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
  return c != 0 ? c < 0 : a < b;
}

// The folder of a path, made absolute and without "." or ".."; empty when
// the path names no folder.
std::string FolderOfPath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
  if (ec || !IsFolder(p.string())) return {};
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

class TFsCustomShellTree::DropTarget : public TDropTargetBase {
 public:
  explicit DropTarget(TFsCustomShellTree* tree) : TDropTargetBase(tree->viewport()), tree_(tree) {}

 protected:
  TDropEffect DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override {
    return tree_->DragEnter(data, keys, pt);
  }
  TDropEffect DoDragOver(Qt::KeyboardModifiers keys, QPoint pt) override { return tree_->DragOver(keys, pt); }
  void DoDragLeave() override { tree_->DragLeave(); }
  TDropEffect DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override {
    return tree_->Drop(data, keys, pt);
  }

 private:
  TFsCustomShellTree* tree_;
};

TFsCustomShellTree::TFsCustomShellTree(QWidget* parent) : TFsCustomTreeView(parent), timer_(this, "ShellTreeTimer") {
  timer_.SetEnabled(false);
  timer_.OnTimer = [this] {
    timer_.SetEnabled(false);
    const int tag = timerTag_;
    timerTag_ = 0;
    if (tag == 1)
      ApplySelection(currentItem());
    else if (tag == 2)
      Refresh();
  };
  setRootIsDecorated(false);
  setIndentation(19);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  QObject::connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
    if (!NodeOf(node)->loaded) FillChildren(node);
  });
  QObject::connect(this, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem* now, QTreeWidgetItem*) { SelectionChanged(now); });
  SetOptions(options_);
}

TFsCustomShellTree::~TFsCustomShellTree() {
  if (list_) list_->LinkTree(nullptr);
  dropTarget_.reset();
  watcher_.reset();
}

void TFsCustomShellTree::SetOptions(TFsShellTreeOptions options) {
  const auto changed = static_cast<TFsShellTreeOptions>(options_ ^ options);
  options_ = options;
  if (HasOption(ptstoOleDrop) && !dropTarget_)
    dropTarget_ = std::make_unique<DropTarget>(this);
  else if (!HasOption(ptstoOleDrop))
    dropTarget_.reset();
  if ((changed & ShellTreeOption(ptstoDynamicRefresh)) && !HasOption(ptstoDynamicRefresh)) watcher_.reset();
}

void TFsCustomShellTree::SetShellList(TFsCustomShellList* list) {
  if (list_ == list) return;
  if (list_) list_->LinkTree(nullptr);
  list_ = list;
  if (list_) {
    list_->LinkTree(this);
    if (!selected_.empty()) list_->TreeSelected(selected_);
  }
}

void TFsCustomShellTree::SetBaseFolder(const std::string& path) {
  std::string p = FolderOfPath(path);
  if (p.empty()) p = "/";
  if (p == base_ && topLevelItemCount() > 0) return;
  base_ = p;
  selected_.clear();
  if (HasOption(ptstoAutoFill)) {
    immediate_ = true;
    Fill();
  }
}

std::string TFsCustomShellTree::NodePath(const QTreeWidgetItem* node) const {
  if (!node) return {};
  std::vector<const std::string*> names;
  for (const QTreeWidgetItem* n = node; n->parent(); n = n->parent()) names.push_back(&NodeOf(n)->name);
  std::string path = base_;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path = JoinPath(path, **it);
  return path;
}

void TFsCustomShellTree::Fill() {
  if (busy_ || state() == QAbstractItemView::EditingState) {
    refreshPending_ = true;
    return;
  }
  refreshPending_ = false;
  ++internal_;
  clear();
  --internal_;
  if (OnFillStart) OnFillStart(this);
  if (watcher_) watcher_->removePaths(watcher_->directories());
  auto* root = new ShellNode(this, base_);
  root->caption = base_ == "/" ? "/" : fs::path(base_).filename().string();
  ++internal_;
  addTopLevelItem(root);
  --internal_;
  FillChildren(root);
  root->setExpanded(true);
  if (OnFillComplete) OnFillComplete(this);
  const std::string want = selected_;
  immediate_ = true;
  if (!want.empty())
    SelectFolder(want);
  else
    Select(root);
  ApplyPendingSelection(false);
}

QTreeWidgetItem* TFsCustomShellTree::AddItem(QTreeWidgetItem* parent, const std::string& name) {
  const std::string path = JoinPath(NodePath(parent), name);
  bool allow = true;
  if (OnAddItem) OnAddItem(this, path, allow);
  if (!allow) return nullptr;
  auto* node = new ShellNode(this, name);
  node->hidden = !name.empty() && name[0] == '.';
  const bool folder = IsFolder(path);
  const bool button = HasOption(ptstoIncludeNonFolders) ? folder : folder && HasSubfolder(path, HasOption(ptstoShowHidden));
  node->setChildIndicatorPolicy(button ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
  ++internal_;
  parent->addChild(node);
  --internal_;
  return node;
}

void TFsCustomShellTree::FillChildren(QTreeWidgetItem* node) {
  auto* n = NodeOf(node);
  n->loaded = true;
  const std::string path = NodePath(node);
  auto names = ReadChildren(path, HasOption(ptstoIncludeNonFolders), HasOption(ptstoShowHidden));
  std::sort(names.begin(), names.end(), NameLess);
  for (const auto& name : names) AddItem(node, name);
  if (node->childCount() == 0) node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  if (HasOption(ptstoDynamicRefresh)) Watch(path);
}

void TFsCustomShellTree::SortChildren(QTreeWidgetItem* node) {
  QList<QTreeWidgetItem*> kids = node->takeChildren();
  std::stable_sort(kids.begin(), kids.end(),
                   [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return NameLess(NodeOf(a)->name, NodeOf(b)->name); });
  node->addChildren(kids);
}

QTreeWidgetItem* TFsCustomShellTree::FindChild(QTreeWidgetItem* node, const std::string& name) const {
  if (!node) return RootNode();
  for (int i = 0; i < node->childCount(); ++i)
    if (NodeOf(node->child(i))->name == name) return node->child(i);
  return nullptr;
}

void TFsCustomShellTree::SetSelectedPath(const std::string& path) {
  if (internal_ > 0) return;
  std::string folder = FolderOfPath(path);
  // A path that names no folder stands for the top of the namespace.
  if (folder.empty()) folder = "/";
  selected_ = folder;
  if (topLevelItemCount() > 0) SelectFolder(folder);
}

void TFsCustomShellTree::SelectFolder(const std::string& target) {
  if (internal_ > 0) return;
  QTreeWidgetItem* root = RootNode();
  if (!root) return;
  immediate_ = true;
  const fs::path base(base_);
  const fs::path want(target);
  // Only a folder below the base folder has a node; any other folder,
  // whatever its name, selects the root.
  auto b = base.begin();
  auto w = want.begin();
  for (; b != base.end(); ++b, ++w) {
    if (b->empty()) continue;
    if (w == want.end() || *w != *b) break;
  }
  if (b != base.end() || w == want.end()) {
    root->setExpanded(true);
    Select(root);
    ApplyPendingSelection(false);
    return;
  }
  QTreeWidgetItem* node = root;
  root->setExpanded(true);
  for (; w != want.end(); ++w) {
    if (w->empty()) continue;
    if (!NodeOf(node)->loaded) FillChildren(node);
    node->setExpanded(true);
    QTreeWidgetItem* child = FindChild(node, w->string());
    if (!child && IsFolder(JoinPath(NodePath(node), w->string()))) {
      child = AddItem(node, w->string());
      SortChildren(node);
    }
    if (!child) {
      QApplication::beep();
      break;
    }
    node = child;
  }
  if (list_ && list_->HasOption(ptsloHideFoldersWhenLinkedToTree)) node->setExpanded(true);
  Select(node);
  scrollToItem(node);
  ApplyPendingSelection(false);
}

void TFsCustomShellTree::SelectionChanged(QTreeWidgetItem* node) {
  if (!node) return;
  if (internal_ > 0) {
    selected_ = NodePath(node);
    return;
  }
  if (immediate_ || !list_) {
    ApplySelection(node);
    return;
  }
  timerTag_ = 1;
  timer_.SetInterval(500);
  timer_.SetEnabled(true);
}

void TFsCustomShellTree::ApplySelection(QTreeWidgetItem* node) {
  immediate_ = false;
  if (!node) return;
  selected_ = NodePath(node);
  if (list_ && currentItem() == node) list_->TreeSelected(selected_);
}

void TFsCustomShellTree::ApplyPendingSelection(bool alsoLinked) {
  if (alsoLinked && list_) list_->CancelDelayedRefresh(false);
  if (timer_.Enabled()) timer_.Fire();
}

void TFsCustomShellTree::GoUp(int levels) {
  QTreeWidgetItem* node = currentItem();
  for (int i = 0; node && node->parent() && i < levels; ++i) node = node->parent();
  if (!node) return;
  immediate_ = true;
  Select(node);
  ApplyPendingSelection(false);
}

void TFsCustomShellTree::mousePressEvent(QMouseEvent* e) {
  immediate_ = true;
  TFsCustomTreeView::mousePressEvent(e);
  if (!timer_.Enabled()) immediate_ = false;
}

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
  if (OnFillStart) OnFillStart(this);
  QTreeWidgetItem* selected = currentItem();
  ++internal_;
  RefreshNode(RootNode(), selected);
  --internal_;
  immediate_ = true;
  if (selected && selected != currentItem())
    Select(selected);
  else
    immediate_ = false;
  if (OnFillComplete) OnFillComplete(this);
}

void TFsCustomShellTree::RefreshNode(QTreeWidgetItem* node, QTreeWidgetItem*& selected) {
  if (!NodeOf(node)->loaded) return;
  const std::string path = NodePath(node);
  auto names = ReadChildren(path, HasOption(ptstoIncludeNonFolders), HasOption(ptstoShowHidden));
  std::set<std::string> onDisk(names.begin(), names.end());
  for (int i = node->childCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* child = node->child(i);
    if (onDisk.erase(NodeOf(child)->name)) continue;
    for (QTreeWidgetItem* s = selected; s; s = s->parent())
      if (s == child) {
        selected = node;
        break;
      }
    delete node->takeChild(i);
  }
  for (const auto& name : onDisk) AddItem(node, name);
  if (!onDisk.empty()) SortChildren(node);
  if (node->childCount() == 0) node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  for (int i = 0; i < node->childCount(); ++i) RefreshNode(node->child(i), selected);
}

void TFsCustomShellTree::Watch(const std::string& folder) {
  if (!watcher_) {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, [this] { ChangeNotice(); });
  }
  if (!watcher_->directories().contains(ToQ(folder))) watcher_->addPath(ToQ(folder));
}

void TFsCustomShellTree::ChangeNotice() {
  if (ignoreNextNotice_ || busy_) {
    ignoreNextNotice_ = false;
    return;
  }
  timerTag_ = 2;
  timer_.SetInterval(hasFocus() ? 400 : 2000);
  timer_.SetEnabled(true);
}

bool TFsCustomShellTree::CanRename(const QTreeWidgetItem* node) const {
  if (!node || !node->parent()) return false;
  return ::access(NodePath(node->parent()).c_str(), W_OK) == 0;
}

void TFsCustomShellTree::NodeEdited(QTreeWidgetItem* node, std::string text) {
  node->setFlags(node->flags() & ~Qt::ItemIsEditable);
  auto* n = NodeOf(node);
  if (OnEdited) OnEdited(this, node, text);
  if (text != n->name) {
    ignoreNextNotice_ = true;
    if (RenameShellItem(NodePath(node), text)) {
      ++internal_;
      n->name = text;
      --internal_;
      if (currentItem() == node) {
        selected_ = NodePath(node);
        if (list_) list_->TreeSelected(selected_);
      }
      viewport()->update();
    } else {
      ignoreNextNotice_ = false;
    }
  }
  if (refreshPending_) QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void TFsCustomShellTree::InvokeVerb(QTreeWidgetItem* node, const std::string& verb) {
  if (!node) return;
  const std::string path = NodePath(node);
  if (verb == "paste") {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime) return;
    TDropData data(mime);
    if (!data.HasFiles()) return;
    const bool cut = mime->hasFormat(kCutMime);
    TransferItems(data.Files(), path, cut);
    if (cut) QApplication::clipboard()->clear();
    Refresh();
    return;
  }
  // The other verbs act on the folder itself, which the root's is not.
  if (!node->parent()) return;
  if (verb == "copy" || verb == "cut") {
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(ToQ(path))});
    if (verb == "cut") mime->setData(kCutMime, "1");
    QApplication::clipboard()->setMimeData(mime);
  } else if (verb == "delete") {
    MoveItemToTrash(path);
  }
  Refresh();
}

void TFsCustomShellTree::keyPressEvent(QKeyEvent* e) {
  if (HasOption(ptstoDefaultKeyHandling) && state() != QAbstractItemView::EditingState) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    QTreeWidgetItem* node = currentItem();
    bool done = true;
    if (mods == Qt::NoModifier && key == Qt::Key_F2) {
      if (CanRename(node)) {
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        editItem(node, 0);
      }
    } else if (mods == Qt::NoModifier && key == Qt::Key_F5) {
      Refresh();
    } else if (mods == Qt::ControlModifier && key == Qt::Key_X) {
      InvokeVerb(node, "cut");
    } else if (mods == Qt::ControlModifier && key == Qt::Key_C) {
      InvokeVerb(node, "copy");
    } else if (mods == Qt::ControlModifier && key == Qt::Key_V) {
      InvokeVerb(node, "paste");
    } else if ((mods == Qt::NoModifier || mods == Qt::ShiftModifier) && key == Qt::Key_Delete) {
      InvokeVerb(node, "delete");
    } else {
      done = false;
    }
    if (done) {
      e->accept();
      return;
    }
  }
  TFsCustomTreeView::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Drops

void TFsCustomShellTree::SetDropNode(QTreeWidgetItem* node) {
  if (node == dropNode_) return;
  if (dropNode_) dropNode_->setBackground(0, QBrush());
  dropNode_ = node;
  if (dropNode_) dropNode_->setBackground(0, palette().highlight());
  viewport()->repaint();
}

TDropEffect TFsCustomShellTree::DragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint screenPoint) {
  busy_ = true;
  lastScroll_ = QDateTime::currentMSecsSinceEpoch();
  dragFiles_ = data.Files();
  QTreeWidgetItem* node = itemAt(viewport()->mapFromGlobal(screenPoint));
  // Nothing goes onto the root when the drag comes in.
  if (!node || !node->parent() || dragFiles_.empty()) {
    SetDropNode(nullptr);
    return deNone;
  }
  SetDropNode(node);
  return KeyboardEffect(keys);
}

TDropEffect TFsCustomShellTree::DragOver(Qt::KeyboardModifiers keys, QPoint screenPoint) {
  const QPoint pt = viewport()->mapFromGlobal(screenPoint);
  QTreeWidgetItem* node = itemAt(pt);
  const TDropEffect effect = (node && !dragFiles_.empty()) ? KeyboardEffect(keys) : deNone;
  SetDropNode(effect == deNone ? nullptr : node);
  const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
  if (now - lastScroll_ > 100) {
    const QRect r = viewport()->rect();
    auto step = [](QScrollBar* bar, int delta) {
      if (bar && bar->maximum() > bar->minimum()) bar->setValue(bar->value() + delta * bar->singleStep());
    };
    if (pt.x() < r.left() + 26) step(horizontalScrollBar(), -1);
    if (pt.x() > r.right() - 26) step(horizontalScrollBar(), 1);
    if (pt.y() < r.top() + 20) step(verticalScrollBar(), -1);
    if (pt.y() > r.bottom() - 20) step(verticalScrollBar(), 1);
    lastScroll_ = now;
  }
  return effect;
}

void TFsCustomShellTree::DragLeave() {
  dragFiles_.clear();
  SetDropNode(nullptr);
  busy_ = false;
  if (refreshPending_) Refresh();
}

TDropEffect TFsCustomShellTree::Drop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint screenPoint) {
  QTreeWidgetItem* node = itemAt(viewport()->mapFromGlobal(screenPoint));
  TDropEffect effect = deNone;
  if (node && data.HasFiles()) {
    effect = KeyboardEffect(keys);
    TransferItems(data.Files(), NodePath(node), effect == deMove);
  }
  dragFiles_.clear();
  SetDropNode(nullptr);
  busy_ = false;
  Refresh();
  if (list_) list_->Refresh();
  return effect;
}

}  // namespace qx
