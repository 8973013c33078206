#include "controls/shell_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <unordered_map>

#include "controls/shell_file_operations.h"
#include "controls/shell_tree.h"
#include "platform/core/date_time.h"
#include "platform/core/format.h"
#include "platform/core/registry.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

constexpr const char* kCutMime = "application/x-quorlix-cut";

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The case-insensitive order of names.
int CompareNames(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// The items of a folder; "." and ".." left out.
std::vector<std::unique_ptr<TShellListEntry>> ReadFolder(const std::string& folder) {
  std::vector<std::unique_ptr<TShellListEntry>> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  const int fd = ::dirfd(dir);
  while (dirent* d = ::readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    auto e = std::make_unique<TShellListEntry>();
    e->Folder = folder;
    e->Name = n;
    e->IsHidden = n[0] == '.';
    struct stat st {};
    if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      e->IsLink = true;
      struct stat target {};
      if (::fstatat(fd, n, &target, 0) == 0) st = target;
    }
    e->IsFolder = S_ISDIR(st.st_mode);
    e->Size = e->IsFolder ? 0 : static_cast<std::int64_t>(st.st_size);
    e->Modified = st.st_mtime;
    out.push_back(std::move(e));
  }
  ::closedir(dir);
  return out;
}

const QIcon& FolderIcon() {
  static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  return icon;
}
const QIcon& FileIcon() {
  static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  return icon;
}
const QIcon& LinkIcon() {
  static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon);
  return icon;
}

// Column widths saved by the last list of the process, and the
// "DirectoryCols" value they go with.
struct SavedColumns {
  std::vector<int> widths;
  std::vector<std::uint16_t> directoryCols;
  bool read = false;
};
SavedColumns& Saved() {
  static SavedColumns s;
  return s;
}

// "DirectoryCols": up to 22 bytes, stored as hexadecimal digits, read as
// little-endian 16-bit words over the preset 200, 60, 100, 120, 50.
std::vector<std::uint16_t> ReadDirectoryCols() {
  std::vector<std::uint16_t> words = {200, 60, 100, 120, 50, 0, 0, 0, 0, 0, 0};
  TRegistry reg(RegRoot::CurrentUser);
  if (!reg.OpenKeyReadOnly("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer")) return words;
  const auto value = reg.ReadValue("DirectoryCols");
  if (!value) return words;
  std::vector<std::uint8_t> bytes;
  const std::string& hex = *value;
  for (size_t i = 0; i + 1 < hex.size() && bytes.size() < 22; i += 2) {
    const std::string pair = hex.substr(i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1]))) break;
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
  }
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    words[i / 2] = static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
  return words;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries

std::string TShellListEntry::GetPath() const { return JoinPath(Folder, Name); }

std::string KiloByteText(std::int64_t size) {
  const std::int64_t kb = size / 1024 + (size % 1024 != 0 ? 1 : 0);
  return Format("%sKB", {Format("%.0n", {static_cast<double>(kb)})});
}

std::string TShellListEntry::SizeText() const { return IsFolder ? std::string() : KiloByteText(Size); }

std::string TShellListEntry::TypeText() const {
  static QMimeDatabase db;
  if (IsFolder) return FromQ(db.mimeTypeForName("inode/directory").comment());
  return FromQ(db.mimeTypeForFile(ToQ(Name), QMimeDatabase::MatchExtension).comment());
}

std::string TShellListEntry::ModifiedText() const {
  std::tm tm{};
  if (Modified == 0 || !::localtime_r(&Modified, &tm)) return {};
  TDateTime d = 0, t = 0;
  if (!TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d)) return {};
  TryEncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), 0, t);
  return DateToStr(d) + " " + TimeToStr(t);
}

// ---------------------------------------------------------------------------
// Rows: the texts are asked for when shown.

namespace {

class ShellRow : public QTreeWidgetItem {
 public:
  ShellRow(TFsCustomShellList* list, std::unique_ptr<TShellListEntry> e) : list_(list), entry(std::move(e)) {
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
  }
  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
      switch (column) {
        case 0: return ToQ(entry->Name);
        case 1: return ToQ(entry->SizeText());
        case 2:
          if (!typeFetched_) {
            type_ = ToQ(entry->TypeText());
            typeFetched_ = true;
          }
          return type_;
        case 3: return ToQ(entry->ModifiedText());
        default: return QString();
      }
    }
    if (role == Qt::DecorationRole && column == 0)
      return entry->IsLink ? LinkIcon() : entry->IsFolder ? FolderIcon() : FileIcon();
    if (role == Qt::TextAlignmentRole && column == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && entry->IsHidden) return QColor(128, 128, 128);
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (column == 0 && role == Qt::EditRole) {
      list_->ItemEdited(treeWidget()->indexOfTopLevelItem(this), FromQ(value.toString()));
      return;
    }
    QTreeWidgetItem::setData(column, role, value);
  }
  bool operator<(const QTreeWidgetItem& other) const override {
    const auto& a = *entry;
    const auto& b = *static_cast<const ShellRow&>(other).entry;
    // Folders come before files whatever the column.
    if (a.IsFolder != b.IsFolder) return a.IsFolder;
    int c = 0;
    switch (std::abs(list_->ShellSortColumn()) - 1) {
      case 1: c = a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0; break;
      case 2: c = CompareNames(data(2, Qt::DisplayRole).toString().toStdString(),
                               other.data(2, Qt::DisplayRole).toString().toStdString());
        break;
      case 3: c = a.Modified < b.Modified ? -1 : a.Modified > b.Modified ? 1 : 0; break;
      default: break;
    }
    if (c == 0) c = CompareNames(a.Name, b.Name);
    return c < 0;
  }
  void ForgetType() { typeFetched_ = false; }

  TFsCustomShellList* list_;
  std::unique_ptr<TShellListEntry> entry;

 private:
  mutable QString type_;
  mutable bool typeFetched_ = false;
};

ShellRow* RowOf(QTreeWidgetItem* it) { return static_cast<ShellRow*>(it); }

}  // namespace

// ---------------------------------------------------------------------------
// The drop target

class TFsCustomShellList::DropTarget : public TDropTargetBase {
 public:
  explicit DropTarget(TFsCustomShellList* list) : TDropTargetBase(list->viewport()), list_(list) {}

 protected:
  TDropEffect DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override {
    return list_->ShellDragEnter(data, keys, pt);
  }
  TDropEffect DoDragOver(Qt::KeyboardModifiers keys, QPoint pt) override { return list_->ShellDragOver(keys, pt); }
  void DoDragLeave() override { list_->ShellDragLeave(); }
  TDropEffect DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override {
    return list_->ShellDrop(data, keys, pt);
  }

 private:
  TFsCustomShellList* list_;
};

// ---------------------------------------------------------------------------
// The list

TFsCustomShellList::TFsCustomShellList(QWidget* parent) : TFsCustomListView(parent), refreshTimer_(this, "ShellListRefresh") {
  refreshTimer_.SetEnabled(false);
  refreshTimer_.OnTimer = [this] {
    refreshTimer_.SetEnabled(false);
    ++reentry_;
    if (tree_) tree_->CancelDelayedRefresh();
    --reentry_;
    Refresh();
  };
  setUniformRowHeights(true);
  SetMultiSelect(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OpenSelected(); });
  OnColumnClick = [this](int column) {
    const int c = column + 1;
    SortShellColumn(std::abs(shellSortColumn_) == c ? -shellSortColumn_ : c);
  };
  header()->setSectionsClickable(true);
  SetOptions(options_);
}

TFsCustomShellList::~TFsCustomShellList() {
  if (tree_) tree_->SetShellList(nullptr);
  // Only the report view shows the widths the user may have changed.
  if (columnsSet_ && ViewStyle() == vsReport) {
    auto& s = Saved();
    s.widths.clear();
    for (int i = 0; i < columnCount(); ++i) s.widths.push_back(columnWidth(i));
  }
  dropTarget_.reset();
  watcher_.reset();
}

void TFsCustomShellList::SetOptions(TFsShellListOptions options) {
  const TFsShellListOptions old = options_;
  options_ = options;
  if (HasOption(ptsloOleDrop) && !dropTarget_)
    dropTarget_ = std::make_unique<DropTarget>(this);
  else if (!HasOption(ptsloOleDrop))
    dropTarget_.reset();
  const auto changed = static_cast<TFsShellListOptions>(old ^ options);
  if (changed & ShellListOption(ptsloDynamicRefresh)) {
    if (HasOption(ptsloDynamicRefresh))
      StartWatching();
    else
      watcher_.reset();
  }
  if ((changed & (ShellListOption(ptsloHideFoldersWhenLinkedToTree) | ShellListOption(ptsloShowHidden))) && Count())
    Fill();
}

void TFsCustomShellList::SetFolder(const std::string& path) {
  std::string p = path.empty() ? "/" : path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == folder_ && Count() > 0) return;
  folder_ = p;
  if (reentry_ > 0) {
    if (OnFolderChanged) OnFolderChanged(this);
    return;
  }
  ++reentry_;
  Fill();
  --reentry_;
  if (OnFolderChanged) OnFolderChanged(this);
}

void TFsCustomShellList::TreeSelected(const std::string& folder) {
  ++reentry_;
  SetFolder(folder);
  --reentry_;
  Fill();
}

void TFsCustomShellList::SetFileFilter(const std::string& filter) {
  if (filter == fileFilter_) return;
  fileFilter_ = filter;
  masks_ = FilterPassesAll(filter) ? std::vector<std::string>() : SplitShellMasks(filter);
  if (HasOption(ptsloAutoFill)) Fill();
}

bool TFsCustomShellList::AcceptEntry(const TShellListEntry& e) const {
  if (e.IsHidden && !HasOption(ptsloShowHidden)) return false;
  if (e.IsFolder && tree_ && HasOption(ptsloHideFoldersWhenLinkedToTree)) return false;
  if (!e.IsFolder && !masks_.empty() && !NameMatchesAnyMask(e.Name, masks_)) return false;
  if (OnAddItem) {
    bool allow = true;
    OnAddItem(const_cast<TFsCustomShellList*>(this), e, allow);
    if (!allow) return false;
  }
  return true;
}

void TFsCustomShellList::AddRows(std::vector<std::unique_ptr<TShellListEntry>>& entries) {
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(entries.size()));
  for (auto& e : entries)
    if (e && AcceptEntry(*e)) rows.append(new ShellRow(this, std::move(e)));
  addTopLevelItems(rows);
}

void TFsCustomShellList::Fill() {
  if (dragRunning_ || state() == QAbstractItemView::EditingState) {
    refreshPending_ = true;
    return;
  }
  refreshPending_ = false;
  if (OnFillStart) OnFillStart(this);
  setUpdatesEnabled(false);
  ClearSelection();
  Clear();
  if (!columnsSet_) SetupColumns();
  auto entries = ReadFolder(folder_);
  AddRows(entries);
  Resort();
  if (Count() > 0) setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
  setUpdatesEnabled(true);
  DoFillComplete();
  if (HasOption(ptsloDynamicRefresh)) StartWatching();
}

void TFsCustomShellList::Refresh() {
  if (dragRunning_ || state() == QAbstractItemView::EditingState) {
    refreshPending_ = true;
    return;
  }
  if (Count() == 0) {
    Fill();
    return;
  }
  refreshPending_ = false;
  if (OnFillStart) OnFillStart(this);
  std::unordered_map<std::string, QTreeWidgetItem*> present;
  present.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) present.emplace(RowOf(topLevelItem(i))->entry->Name, topLevelItem(i));
  auto entries = ReadFolder(folder_);
  std::vector<std::unique_ptr<TShellListEntry>> fresh;
  for (auto& e : entries) {
    auto it = present.find(e->Name);
    if (it != present.end()) {
      ShellRow* row = RowOf(it->second);
      if (row->entry->Size != e->Size || row->entry->Modified != e->Modified) {
        row->entry->Size = e->Size;
        row->entry->Modified = e->Modified;
      }
      present.erase(it);
    } else {
      fresh.push_back(std::move(e));
    }
  }
  setUpdatesEnabled(false);
  for (auto& [name, item] : present) delete item;
  const int before = Count();
  AddRows(fresh);
  if (Count() != before) Resort();
  setUpdatesEnabled(true);
  viewport()->update();
  DoFillComplete();
}

void TFsCustomShellList::DoFillComplete() {
  if (OnFillComplete) OnFillComplete(this);
}

void TFsCustomShellList::SetupColumns() {
  auto& s = Saved();
  const auto words = ReadDirectoryCols();
  const bool same = s.read && words == s.directoryCols;
  SetColumns({"Name", "Size", "Type", "Modified"});
  headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  for (int i = 0; i < 4; ++i) setColumnWidth(i, (same && i < static_cast<int>(s.widths.size())) ? s.widths[i] : words[i]);
  s.directoryCols = words;
  s.read = true;
  columnsSet_ = true;
  SetViewStyle(ViewStyle());
  const int c = shellSortColumn_;
  shellSortColumn_ = 0;
  SortShellColumn(std::abs(c) > 4 ? 1 : c);
}

void TFsCustomShellList::SortShellColumn(int column) {
  SetSortColumn(std::abs(column) - 1);
  SetSortDirection(column > 0 ? 1 : 0);
  if (column == shellSortColumn_) return;
  shellSortColumn_ = column;
  Resort();
}

void TFsCustomShellList::Resort() {
  if (shellSortColumn_ == 0 || Count() < 2) return;
  sortItems(std::abs(shellSortColumn_) - 1, shellSortColumn_ > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFsCustomShellList::CancelDelayedRefresh(bool alsoLinked) {
  if (alsoLinked && tree_) tree_->CancelDelayedRefresh();
  if (refreshTimer_.Enabled()) refreshTimer_.Fire();
}

bool TFsCustomShellList::IsNetworkFolder() const { return folder_.rfind("//", 0) == 0; }

const TShellListEntry* TFsCustomShellList::ItemData(int row) const {
  QTreeWidgetItem* it = topLevelItem(row);
  return it ? RowOf(it)->entry.get() : nullptr;
}

const TShellListEntry* TFsCustomShellList::GetSelectedData() const { return ItemData(FirstSelected()); }

int TFsCustomShellList::SelectedShellCount() const { return SelectedCount(); }

void TFsCustomShellList::SelectAll() {
  setUpdatesEnabled(false);
  selectAll();
  setUpdatesEnabled(true);
}

void TFsCustomShellList::Navigate(const std::string& folder) {
  if (HasOption(ptsloDontChangeFolder)) return;
  Clear();
  if (tree_)
    tree_->SetSelectedPath(folder);
  else
    SetFolder(folder);
}

void TFsCustomShellList::GoUp(int levels) {
  if (HasOption(ptsloDontChangeFolder)) return;
  if (tree_) {
    tree_->GoUp(levels);
    return;
  }
  std::filesystem::path p(folder_);
  for (int i = 0; i < levels && p.has_relative_path(); ++i) p = p.parent_path();
  SetFolder(p.string());
}

void TFsCustomShellList::OpenItem(int row) {
  CancelDelayedRefresh(true);
  const TShellListEntry* e = ItemData(row);
  if (!e) return;
  const std::string path = e->GetPath();
  if (e->IsFolder) {
    std::error_code ec;
    Navigate(e->IsLink ? std::filesystem::canonical(path, ec).string() : path);
    return;
  }
  bool handled = false;
  if (OnDblClickOpen) OnDblClickOpen(this, handled);
  if (!handled) OpenDocument(path);
}

void TFsCustomShellList::OpenSelected() {
  CancelDelayedRefresh(true);
  if (SelectedCount() < 2) {
    if (const int row = FirstSelected(); row >= 0) OpenItem(row);
    return;
  }
  bool handled = false;
  if (OnDblClickOpen) OnDblClickOpen(this, handled);
  if (!handled)
    for (int row : SelectedRows()) OpenDocument(ItemData(row)->GetPath());
}

bool TFsCustomShellList::EditCaption(int row) {
  QTreeWidgetItem* it = topLevelItem(row);
  if (!it) return false;
  const TShellListEntry* e = ItemData(row);
  // A name may change only where the folder may be written.
  if (::access(e->Folder.c_str(), W_OK) != 0) return false;
  it->setFlags(it->flags() | Qt::ItemIsEditable);
  editItem(it, 0);
  return true;
}

void TFsCustomShellList::ItemEdited(int row, std::string text) {
  QTreeWidgetItem* it = topLevelItem(row);
  if (!it) return;
  it->setFlags(it->flags() & ~Qt::ItemIsEditable);
  ShellRow* r = RowOf(it);
  if (OnEdited) OnEdited(this, row, text);
  if (text != r->entry->Name) {
    suppressNextNotice_ = true;
    if (RenameShellItem(r->entry->GetPath(), text)) {
      r->entry->Name = text;
      r->ForgetType();
      emit model()->dataChanged(indexFromItem(it, 0), indexFromItem(it, 3));
    } else {
      suppressNextNotice_ = false;
    }
  }
  if (refreshPending_) QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void TFsCustomShellList::InvokeVerbOnSelection(const std::string& verb) {
  std::vector<std::string> paths;
  for (int row : SelectedRows()) paths.push_back(ItemData(row)->GetPath());
  if (paths.empty()) return;
  if (verb == "copy" || verb == "cut") {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromLocalFile(ToQ(p));
    mime->setUrls(urls);
    if (verb == "cut") mime->setData(kCutMime, "1");
    QApplication::clipboard()->setMimeData(mime);
  } else if (verb == "delete") {
    for (const auto& p : paths) MoveItemToTrash(p);
  }
  if (IsNetworkFolder()) Refresh();
}

void TFsCustomShellList::InvokeVerbOnFolder(const std::string& verb) {
  if (verb != "paste") return;
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime) return;
  TDropData data(mime);
  if (!data.HasFiles()) return;
  const bool cut = mime->hasFormat(kCutMime);
  TransferItems(data.Files(), folder_, cut);
  if (cut) QApplication::clipboard()->clear();
}

void TFsCustomShellList::keyPressEvent(QKeyEvent* e) {
  if (HasOption(ptsloDefaultKeyHandling) && state() != QAbstractItemView::EditingState) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    bool done = true;
    if (mods == Qt::ControlModifier && key == Qt::Key_A)
      SelectAll();
    else if (mods == Qt::NoModifier && key == Qt::Key_F5)
      Fill();
    else if (mods == Qt::ControlModifier && key == Qt::Key_C)
      InvokeVerbOnSelection("copy");
    else if (mods == Qt::ControlModifier && key == Qt::Key_X)
      InvokeVerbOnSelection("cut");
    else if (mods == Qt::ControlModifier && key == Qt::Key_V) {
      InvokeVerbOnFolder("paste");
      Refresh();
    } else if (mods == Qt::NoModifier && key == Qt::Key_F2)
      EditCaption(Focused());
    else if ((mods == Qt::NoModifier || mods == Qt::ShiftModifier) && key == Qt::Key_Delete) {
      InvokeVerbOnSelection("delete");
      Refresh();
    } else if (key == Qt::Key_Backspace)
      GoUp(1);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
      OpenSelected();
    else
      done = false;
    if (done) {
      e->accept();
      return;
    }
  }
  TFsCustomListView::keyPressEvent(e);
}

void TFsCustomShellList::focusInEvent(QFocusEvent* e) { TFsCustomListView::focusInEvent(e); }

void TFsCustomShellList::StartWatching() {
  refreshTimer_.SetEnabled(false);
  watcher_ = std::make_unique<QFileSystemWatcher>();
  QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, [this] { ChangeNotice(); });
  watcher_->addPath(ToQ(folder_));
}

void TFsCustomShellList::ChangeNotice() {
  if (suppressNextNotice_ || dragRunning_) {
    suppressNextNotice_ = false;
    return;
  }
  refreshTimer_.SetInterval(hasFocus() ? 400 : 2000);
  refreshTimer_.SetEnabled(true);
}

// ---------------------------------------------------------------------------
// Drops

std::string TFsCustomShellList::TargetFolderAt(QPoint viewportPoint, int& row) const {
  row = -1;
  if (QTreeWidgetItem* it = itemAt(viewportPoint)) {
    const ShellRow* r = RowOf(it);
    if (r->entry->IsFolder) {
      row = indexOfTopLevelItem(it);
      return r->entry->GetPath();
    }
    return folder_;
  }
  // Empty space: a drag that started here has nowhere to go.
  if (dragRunning_) return {};
  return folder_;
}

void TFsCustomShellList::SetDropRow(int row) {
  if (row == dropRow_) return;
  if (QTreeWidgetItem* old = topLevelItem(dropRow_))
    for (int c = 0; c < columnCount(); ++c) old->setBackground(c, QBrush());
  dropRow_ = row;
  if (QTreeWidgetItem* now = topLevelItem(dropRow_))
    for (int c = 0; c < columnCount(); ++c) now->setBackground(c, palette().highlight());
  viewport()->repaint();
}

TDropEffect TFsCustomShellList::ShellDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint screenPoint) {
  lastScroll_ = QDateTime::currentMSecsSinceEpoch();
  dragFiles_ = data.Files();
  return ShellDragOver(keys, screenPoint);
}

TDropEffect TFsCustomShellList::ShellDragOver(Qt::KeyboardModifiers keys, QPoint screenPoint) {
  const QPoint pt = viewport()->mapFromGlobal(screenPoint);
  int row = -1;
  const std::string target = TargetFolderAt(pt, row);
  const TDropEffect effect = (target.empty() || dragFiles_.empty()) ? deNone : KeyboardEffect(keys);
  SetDropRow(effect == deNone ? -1 : row);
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

void TFsCustomShellList::ShellDragLeave() {
  dragFiles_.clear();
  SetDropRow(-1);
}

TDropEffect TFsCustomShellList::ShellDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint screenPoint) {
  const QPoint pt = viewport()->mapFromGlobal(screenPoint);
  int row = -1;
  const std::string target = TargetFolderAt(pt, row);
  TDropEffect effect = deNone;
  if (!target.empty() && data.HasFiles()) {
    effect = KeyboardEffect(keys);
    TransferItems(data.Files(), target, effect == deMove);
  }
  dragFiles_.clear();
  SetDropRow(-1);
  if (effect != deNone) Refresh();
  return effect;
}

}  // namespace qx
