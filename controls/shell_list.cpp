#include "controls/shell_list.h"

#include <sys/stat.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/device_change.h"
#include "controls/folder_watcher.h"
#include "controls/shell_id_list_lists.h"
#include "controls/shell_overwrite_question.h"
#include "controls/shell_tree.h"
#include "controls/shell_view_common.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/font.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

// What the item test asks of each item: file system, folder, file-system
// ancestor, removable, hidden, share and link. (Whether a folder has
// subfolders is no matter for the list and would cost a read of each.)
constexpr std::uint32_t kItemTestMask = 0x720B0000u;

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


// The "DirectoryCols" value the last standard column set-up read.
struct LastDirectoryCols {
  std::vector<std::uint16_t> words;
  bool read = false;
};
LastDirectoryCols& LastRead() {
  static LastDirectoryCols s;
  return s;
}

// Which of the saved column widths the user gave (by the header's edge):
// those a fill leaves as they are. Kept beside the saved widths.
std::vector<bool>& SavedSizedByUser() {
  static std::vector<bool> s;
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
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      break;
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    words[i / 2] = static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
  return words;
}

// How much wider than the 8-point system face (as this program draws it)
// a font sets the texts of a file list: names, sizes, types and dates.
double FontScale(const QFont& drawn) {
  static const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789");
  const int reference = QFontMetrics(ToQFont(TFont())).horizontalAdvance(sample);
  const int now = QFontMetrics(drawn).horizontalAdvance(sample);
  return reference > 0 ? std::max(1.0, static_cast<double>(now) / reference) : 1.0;
}

// What a row was made from: the file as it was then. A file written,
// replaced, turned into a link or a folder under the same name is known by
// its name alone, so its row stays through a refresh; this tells that its
// texts, icon and attributes are to be read again.
struct TFileStamp {
  bool There = false;
  bool Link = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  mode_t Mode = 0;
  off_t Size = 0;
  std::int64_t Modified = 0;  // nanoseconds
  std::int64_t Changed = 0;   // nanoseconds
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& path) {
  TFileStamp s;
  struct stat l {};
  const std::string system = SystemName(path);
  if (path.empty() || ::lstat(system.c_str(), &l) != 0) return s;
  s.There = true;
  s.Link = S_ISLNK(l.st_mode);
  struct stat st {};
  if (!s.Link || ::stat(system.c_str(), &st) != 0) st = l;
  const auto ns = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
  s.Device = st.st_dev;
  s.Inode = st.st_ino;
  s.Mode = st.st_mode;
  s.Size = st.st_size;
  s.Modified = ns(st.st_mtim);
  // A link's own change counts too (pointed elsewhere).
  s.Changed = ns(st.st_ctim) ^ (s.Link ? ns(l.st_ctim) : 0);
  return s;
}

std::unique_ptr<QMimeData> CopyOf(const QMimeData* data) {
  auto copy = std::make_unique<QMimeData>();
  if (data)
    for (const QString& f : data->formats()) copy->setData(f, data->data(f));
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows: each carries the item's data; the detail texts are asked for when
// shown.

class TFsCustomShellList::Row : public QTreeWidgetItem {
 public:
  Row(TFsCustomShellList* list, TFsShListData* data, std::string name, std::uint32_t attributes, TFileStamp stamp)
      : list_(list), item(data), name(std::move(name)), attributes(attributes), stamp(stamp) {
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
  }
  bool IsFolder() const { return (attributes & SFGAO_FOLDER) != 0; }
  QVariant data_(int column) const {
    if (column == 0) return ToQ(name);
    return ToQ(item->DetailText(column));
  }
  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole || role == Qt::EditRole) return data_(column);
    if (role == Qt::DecorationRole && column == 0) {
      if (!iconFetched_) {
        icon_ = ShellItemIcon(item->AbsIdList(), false, attributes & SFGAO_LINK);
        iconFetched_ = true;
      }
      return icon_;
    }
    if (role == Qt::TextAlignmentRole && column == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden items are drawn ghosted.
    if (role == Qt::ForegroundRole && (attributes & SFGAO_HIDDEN)) return QColor(128, 128, 128);
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (column == 0 && role == Qt::EditRole) {
      list_->ItemEdited(treeWidget()->indexOfTopLevelItem(this), FromQ(value.toString()));
      return;
    }
    QTreeWidgetItem::setData(column, role, value);
  }
  // Size and time, read once for sorting.
  void Stat() const {
    if (statted_) return;
    statted_ = true;
    struct stat st {};
    if (::stat(SystemName(item->GetPath()).c_str(), &st) == 0) {
      size_ = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
      mtime_ = st.st_mtime;
    }
  }
  bool operator<(const QTreeWidgetItem& other) const override {
    const Row& b = static_cast<const Row&>(other);
    // Folders come before files whatever the column.
    if (IsFolder() != b.IsFolder()) return IsFolder();
    int c = 0;
    switch (std::abs(list_->ShellSortColumn()) - 1) {
      case 1:
        Stat();
        b.Stat();
        c = size_ < b.size_ ? -1 : size_ > b.size_ ? 1 : 0;
        break;
      case 2: c = CompareNames(item->DetailText(2), b.item->DetailText(2)); break;
      case 3:
        Stat();
        b.Stat();
        c = mtime_ < b.mtime_ ? -1 : mtime_ > b.mtime_ ? 1 : 0;
        break;
      default: break;
    }
    if (c == 0) c = CompareNames(name, b.name);
    return c < 0;
  }
  void Renamed(std::string n) {
    name = std::move(n);
    statted_ = false;
    stamp = StampOf(item->GetPath());
  }
  // The file is no longer what the row was made from: its texts, icon,
  // size and time are read again, with the attributes given.
  void Renew(std::uint32_t a, TFileStamp now) {
    attributes = a;
    stamp = now;
    item->ClearCache();
    statted_ = iconFetched_ = false;
    icon_ = QIcon();
  }

  TFsCustomShellList* list_;
  std::unique_ptr<TFsShListData> item;
  std::string name;
  std::uint32_t attributes;
  TFileStamp stamp;

 private:
  mutable QIcon icon_;
  mutable bool iconFetched_ = false;
  mutable bool statted_ = false;
  mutable std::int64_t size_ = 0;
  mutable std::int64_t mtime_ = 0;
};

// ---------------------------------------------------------------------------
// The list

TFsCustomShellList::TFsCustomShellList(QWidget* parent)
    : TFsCustomListView(parent),
      refreshTimer_(this, "ShellListRefresh"),
      dragScroll_(this, "ShellListDragScroll", [this](std::uint32_t keys, QPoint screen) {
        if (dragData_)
          ShellDragOver(keys, screen);
        else
          dragScroll_.Stop();
      }) {
  handle_ = AllocateHandle(this, [this](unsigned msg, std::intptr_t w, std::intptr_t l) { return WindowMessage(msg, w, l); });
  folder_.OnChange = [this](TFsShellLocator*) { FolderChanged(); };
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
  setDragEnabled(true);
  viewport()->setAcceptDrops(true);
  viewport()->installEventFilter(this);
  QObject::connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
    if (QApplication::mouseButtons() & Qt::RightButton) return;
    OpenSelected();
  });
  OnColumnClick = [this](int column) {
    const int c = column + 1;
    SortShellColumn(std::abs(shellSortColumn_) == c ? -shellSortColumn_ : c);
  };
  header()->setSectionsClickable(true);
  // The widths the user gives the columns: by dragging an edge of the
  // header, or double-clicking it (fitted to what the column shows now,
  // whether that changes its width or not).
  const auto sizedByUser = [this](int column) {
    if (column < 0) return;
    if (static_cast<size_t>(column) >= sizedByUser_.size()) sizedByUser_.resize(static_cast<size_t>(column) + 1);
    sizedByUser_[static_cast<size_t>(column)] = true;
  };
  QObject::connect(header(), &QHeaderView::sectionResized, this, [this, sizedByUser](int column, int, int) {
    if (static_cast<TFsSortHeader*>(header())->SizingByUser()) sizedByUser(column);
  });
  QObject::connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, sizedByUser);
  DeviceChangeHandler().Register(this, [this](TFsDeviceChangeHandler&, TDeviceMessage& m) {
    if (m.WParam != DBT_DEVICEARRIVAL && m.WParam != DBT_DEVICEREMOVECOMPLETE) return;
    if (IdListToSpecialFolder(folder_.GetIdList()) == CSIDL_DRIVES) Fill();
  });
  SetOptions(options_);
}

TFsCustomShellList::~TFsCustomShellList() {
  DeviceChangeHandler().Unregister(this);
  if (tree_) tree_->SetShellList(nullptr);
  SaveColumnWidths();
  watcher_.reset();
  ReleaseFileMasks();
  // The rows' data look at the folder; they go first.
  ClearItems();
  ReleaseHandle(handle_);
}

void TFsCustomShellList::ClearItems() {
  if (OnDeleteItem)
    for (int i = 0; i < Count(); ++i) OnDeleteItem(this, i, ItemData(i));
  clear();
}

std::intptr_t TFsCustomShellList::WindowMessage(unsigned msg, std::intptr_t, std::intptr_t) {
  if (msg == WM_FS_CHANGE_NOTIFY) {
    if (suppressNextNotice_ || dragRunning_) {
      suppressNextNotice_ = false;
      return 0;
    }
    refreshTimer_.SetInterval(hasFocus() ? 400 : 2000);
    refreshTimer_.SetEnabled(true);
  } else if (msg == WM_FS_DEFERRED_FILL) {
    if (Count() == 0) Fill();
  }
  return 0;
}

TFsCustomDraw* TFsCustomShellList::CustomDrawDispatch(TFsCustomDrawRecord& record, std::uint32_t& answer, int item) {
  if (!OnCustomDrawSh && !OnCustomDrawShEx) return TFsCustomListView::CustomDrawDispatch(record, answer, item);
  answer = CDRF_DODEFAULT;
  const bool itemStage = record.DrawStage == CDDS_ITEMPREPAINT || record.DrawStage == CDDS_ITEMPOSTPAINT;
  const int at = itemStage ? item : -1;
  std::unique_ptr<TFsCustomDraw> cd = CreateCustomDraw(&record, &answer);
  if (OnCustomDrawShEx) OnCustomDrawShEx(this, *cd, at, ItemData(at));
  if (OnCustomDrawSh && record.DrawStage == CDDS_ITEMPREPAINT) OnCustomDrawSh(this, *cd, at, ItemData(at));
  cd->Apply();
  if (record.DrawStage & 1) answer |= CDRF_NOTIFYITEMDRAW;
  KeepCustomDraw(std::move(cd));
  return LastCustomDraw();
}

void TFsCustomShellList::SetOptions(TFsShellListOptions options) {
  const auto changed = static_cast<TFsShellListOptions>(options_ ^ options);
  options_ = options;
  if (changed & ShellListOption(ptsloDynamicRefresh)) {
    if (HasOption(ptsloDynamicRefresh))
      StartWatching();
    else if (watcher_)
      watcher_->RemoveAllWatches();
  }
  if ((changed & (ShellListOption(ptsloHideFoldersWhenLinkedToTree) | ShellListOption(ptsloShowHidden))) && Count())
    Refresh();
}

void TFsCustomShellList::FolderChanged() {
  if (reentry_ == 0) {
    ++reentry_;
    if (tree_) tree_->SelectedFolder().Assign(&folder_);
    Fill();
    --reentry_;
  }
  if (OnFolderChanged) OnFolderChanged(this);
}

void TFsCustomShellList::SetFileFilter(const std::string& filter) {
  if (filter == fileFilter_) return;
  fileFilter_ = filter;
  masks_.clear();
  SplitFileMasks(filter, masks_);
  if (HasOption(ptsloAutoFill)) Fill();
}

void TFsCustomShellList::PrepareFileMasks() {
  ReleaseFileMasks();
  const std::string path = shellFolder_ ? shellFolder_->Path() : std::string();
  if (path.empty() || fileFilter_.empty() || fileFilter_ == "*" || fileFilter_ == "*.*") return;
  nameSet_ = CreateNameSet();
  for (const auto& mask : masks_)
    if (!AddMaskMatches(*nameSet_, IncludeTrailingChar(path, '/') + mask)) break;
}

bool TFsCustomShellList::NameMatchesMasks(const std::string& name, std::uint32_t attributes) const {
  if (attributes & SFGAO_FOLDER) return true;
  return !nameSet_ || NameInSet(*nameSet_, name);
}

void TFsCustomShellList::ReleaseFileMasks() {
  FreeNameSet(nameSet_);
  nameSet_ = nullptr;
}

bool TFsCustomShellList::AcceptItem(const TShellFolder& folder, std::uint32_t attributes, PCItemIDList item,
                                    const std::string& name) {
  if (nameSet_ && !(attributes & SFGAO_FOLDER) && !NameMatchesMasks(name, attributes)) return false;
  if (OnAddItem) {
    bool allow = true;
    OnAddItem(this, folder, item, attributes, allow);
    if (!allow) return false;
  }
  return true;
}

bool TFsCustomShellList::PassesItemTest(PCItemIDList item, std::uint32_t& a, std::string& name) {
  const TShellFolder& folder = *shellFolder_;
  a = kItemTestMask;
  if (!Succeeded(folder.GetAttributesOf({item}, a))) return false;
  if (!HasOption(ptsloNonFilesystemAncestors) && !(a & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) return false;
  if (HasOption(ptsloHideFoldersWhenLinkedToTree) && tree_ && (a & SFGAO_FOLDER) && (a & SFGAO_FILESYSTEM))
    return false;
  name = GetDisplayNameOf(&folder, item, SHGDN_INFOLDER);
  return AcceptItem(folder, a, item, name);
}

void TFsCustomShellList::AddItems(std::vector<TIdListPtr>& items) {
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(items.size()));
  const TShellFolder& folder = *shellFolder_;
  for (auto& item : items) {
    std::uint32_t a = 0;
    std::string name;
    if (!PassesItemTest(item.get(), a, name)) continue;
    const TFileStamp stamp = StampOf(folder.ItemPath(item.get()));
    rows.append(new Row(this, new TFsShListData(this, item.release()), std::move(name), a, stamp));
  }
  addTopLevelItems(rows);
}

void TFsCustomShellList::Fill() {
  if (dragRunning_ || state() == QAbstractItemView::EditingState) {
    refreshPending_ = true;
    return;
  }
  refreshPending_ = false;
  std::unique_ptr<TShellFolder> folder;
  const HRESULT hr = BindToFolder(folder_.GetIdList(), folder);
  ClearSelection();
  setUpdatesEnabled(false);
  ClearItems();
  if (!Succeeded(hr)) {
    setUpdatesEnabled(true);
    if (OnFillComplete) OnFillComplete(this);
    ShowError("The folder " + folder_.GetPath() + " cannot be opened.");
    return;
  }
  shellFolder_ = std::move(folder);
  PrepareFileMasks();
  FillFromFolder();
  ReleaseFileMasks();
  setUpdatesEnabled(true);
  if (HasOption(ptsloDynamicRefresh)) StartWatching();
}

void TFsCustomShellList::FillFromFolder() {
  if (OnFillStart) OnFillStart(this);
  folderIdList_.reset(CopyIdList(nullptr, shellFolder_->AbsIdList()));
  SetupColumns();
  std::vector<TIdListPtr> items;
  const unsigned flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | (HasOption(ptsloShowHidden) ? unsigned(SHCONTF_INCLUDEHIDDEN) : 0u);
  if (Succeeded(shellFolder_->EnumObjects(flags, items))) AddItems(items);
  FitDetailColumns();
  Resort();
  if (Count() > 0) setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
  if (OnFillComplete) OnFillComplete(this);
}

void TFsCustomShellList::Refresh() {
  if (dragRunning_ || state() == QAbstractItemView::EditingState) {
    refreshPending_ = true;
    return;
  }
  if (Count() == 0 || !shellFolder_) {
    Fill();
    return;
  }
  refreshPending_ = false;
  if (OnFillStart) OnFillStart(this);
  PrepareFileMasks();
  // The items shown and the items there now, each sorted; what both hold
  // stays as it is.
  TFsPidlList present;
  present.CompareFolder = shellFolder_->Path().empty() ? shellFolder_.get() : nullptr;
  present.SetCapacity(Count());
  for (int i = 0; i < Count(); ++i) {
    auto* row = static_cast<Row*>(topLevelItem(i));
    present.AddObject(const_cast<PItemIDList>(row->item->RelIdList()), row);
  }
  present.SetSorted(true);
  std::vector<TIdListPtr> items;
  const unsigned flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | (HasOption(ptsloShowHidden) ? unsigned(SHCONTF_INCLUDEHIDDEN) : 0u);
  if (!Succeeded(shellFolder_->EnumObjects(flags, items))) items.clear();
  // An item found among those shown is marked kept (its row cleared from
  // the list of rows to go); a kept row whose file changed under its name
  // is read again, and goes when the file no longer passes the item test.
  std::vector<TIdListPtr> fresh;
  bool renewed = false;
  for (auto& item : items) {
    const int at = present.IndexOf(item.get());
    auto* row = at >= 0 ? static_cast<Row*>(present.Objects(at)) : nullptr;
    if (!row) {
      fresh.push_back(std::move(item));
      continue;
    }
    const TFileStamp now = StampOf(shellFolder_->ItemPath(row->item->RelIdList()));
    if (now == row->stamp) {
      present.SetObject(at, nullptr);
      continue;
    }
    std::uint32_t a = 0;
    std::string name;
    if (!PassesItemTest(row->item->RelIdList(), a, name)) continue;
    present.SetObject(at, nullptr);
    row->Renew(a, now);
    renewed = true;
  }
  setUpdatesEnabled(false);
  for (int i = present.Count() - 1; i >= 0; --i) {
    auto* row = static_cast<Row*>(present.Objects(i));
    if (!row) continue;
    if (OnDeleteItem) OnDeleteItem(this, indexOfTopLevelItem(row), row->item.get());
    delete row;
  }
  const int before = Count();
  AddItems(fresh);
  if (Count() != before || renewed) {
    Resort();
    FitDetailColumns();
  }
  setUpdatesEnabled(true);
  ReleaseFileMasks();
  viewport()->update();
  if (OnFillComplete) OnFillComplete(this);
}

void TFsCustomShellList::SetViewStyle(TViewStyle style) {
  TFsCustomListView::SetViewStyle(style);
  FitDetailColumns();
}

bool TFsCustomShellList::ColumnSizedByUser(int column) const {
  return column >= 0 && static_cast<size_t>(column) < sizedByUser_.size() && sizedByUser_[static_cast<size_t>(column)];
}

void TFsCustomShellList::FitDetailColumns() {
  // A size, a type or a date is read whole: every fill, and every refresh
  // that brought or changed items, widens a column its texts do not fit.
  // A width the user gave a column stays as he gave it.
  if (Count() == 0 || ViewStyle() != vsReport) return;
  for (int c = 1; c < std::min(columnCount(), 4); ++c)
    if (!ColumnSizedByUser(c)) setColumnWidth(c, std::max(columnWidth(c), sizeHintForColumn(c)));
}

void TFsCustomShellList::SaveColumnWidths() {
  // Only the report view shows the widths the user may have changed.
  if (!columnsSet_ || ViewStyle() != vsReport) return;
  std::vector<int> widths;
  std::vector<bool> byUser;
  for (int i = 0; i < columnCount(); ++i) {
    widths.push_back(columnWidth(i));
    byUser.push_back(ColumnSizedByUser(i));
  }
  SaveShellListColumns(widths);
  SavedSizedByUser() = byUser;
}

void TFsCustomShellList::SetupColumns() {
  SaveColumnWidths();
  auto& last = LastRead();
  const auto words = ReadDirectoryCols();
  std::vector<int> saved;
  const bool same = last.read && words == last.words && LoadShellListColumns(saved);
  SetColumns({SFsColName, SFsColSize, SFsColType, SFsColModified});
  headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  // The words are widths for the 8-point system face; the list draws its
  // texts in its own font, and the columns are sized to it. Widths the user
  // gave the columns stay as they were.
  const double scale = FontScale(font());
  const std::vector<bool>& byUser = SavedSizedByUser();
  sizedByUser_.assign(4, false);
  for (int i = 0; i < 4; ++i) {
    const auto at = static_cast<size_t>(i);
    const bool restored = same && at < saved.size();
    setColumnWidth(i, restored ? saved[at] : static_cast<int>(std::ceil(words[at] * scale)));
    sizedByUser_[at] = restored && at < byUser.size() && byUser[at];
  }
  last.words = words;
  last.read = true;
  columnsSet_ = true;
  SetViewStyle(ViewStyle());
  // The sort column stays when the columns still have it.
  const int c = shellSortColumn_;
  shellSortColumn_ = 0;
  SortShellColumn(c > columnCount() ? 1 : c);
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

bool TFsCustomShellList::IsNetworkFolder() const {
  const std::string path = shellFolder_ ? shellFolder_->Path() : std::string();
  return path.rfind("//", 0) == 0 || MountOfPath(path).Remote;
}

TFsShListData* TFsCustomShellList::ItemData(int row) const {
  QTreeWidgetItem* it = topLevelItem(row);
  return it ? static_cast<Row*>(it)->item.get() : nullptr;
}

TFsShListData* TFsCustomShellList::GetSelectedData() const { return ItemData(FirstSelected()); }

int TFsCustomShellList::SelectedShellCount() const { return SelectedCount(); }

std::vector<PCItemIDList> TFsCustomShellList::SelectedItems() const {
  std::vector<PCItemIDList> out;
  for (int row : SelectedRows()) out.push_back(ItemData(row)->RelIdList());
  return out;
}

void TFsCustomShellList::SelectAll() {
  setUpdatesEnabled(false);
  selectAll();
  setUpdatesEnabled(true);
}

void TFsCustomShellList::GoUp(int levels) {
  if (HasOption(ptsloDontChangeFolder)) return;
  if (tree_) {
    tree_->GoUp(levels);
    return;
  }
  std::vector<std::string> items = IdListItems(folder_.GetIdList());
  if (items.empty()) return;
  items.resize(items.size() > static_cast<size_t>(levels) ? items.size() - static_cast<size_t>(levels) : 0);
  TIdListPtr up(IdListFromItems(items));
  folder_.SetIdList(up.get());
}

void TFsCustomShellList::OpenItem(int row) {
  CancelDelayedRefresh(true);
  TFsShListData* data = ItemData(row);
  if (!data) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  TIdListPtr target;
  if (data->IsLink()) {
    // A shortcut to a folder opens the folder it names.
    TLinkData link;
    PItemIDList list = nullptr;
    if (Succeeded(ResolveShortcut(data->GetPath(), link, false)) && link.TargetIsFolder &&
        Succeeded(PathToIdList(link.Path, list)))
      target.reset(list);
  }
  if (!target && (data->Attributes() & SFGAO_FOLDER)) target.reset(CopyIdList(nullptr, data->AbsIdList()));
  QGuiApplication::restoreOverrideCursor();
  if (target) {
    if (HasOption(ptsloDontChangeFolder)) return;
    ClearItems();
    if (tree_)
      tree_->SelectedFolder().SetIdList(target.get());
    else
      folder_.SetIdList(target.get());
    // A linked tree may stay where the list already was (a folder outside
    // its base selects its root): the list still shows that folder.
    if (Count() == 0) Fill();
    return;
  }
  if (DoDblClickOpen()) InvokeDefaultCommand(row);
}

bool TFsCustomShellList::DoDblClickOpen() {
  bool handled = false;
  if (OnDblClickOpen) OnDblClickOpen(this, handled);
  return !handled;
}

void TFsCustomShellList::OpenSelected() {
  CancelDelayedRefresh(true);
  if (SelectedShellCount() < 2) {
    if (const int row = FirstSelected(); row >= 0) OpenItem(row);
    return;
  }
  if (DoDblClickOpen()) InvokeDefaultCommand(-1);
}

void TFsCustomShellList::InvokeDefaultCommand(int row) {
  std::vector<PCItemIDList> items;
  if (row >= 0)
    items.push_back(ItemData(row)->RelIdList());
  else
    items = SelectedItems();
  std::unique_ptr<TFsContextMenu> menu;
  if (items.empty() || !Succeeded(GetItemContextMenu(folderIdList_.get(), items, menu))) return;
  std::vector<TShellMenuItem> entries;
  menu->QueryContextMenu(entries, 1000, 0x7FFF, CMF_EXPLORE);
  for (const auto& e : entries)
    if (e.Default && e.Id >= 1000) {
      menu->InvokeCommand(handle_, e.Id - 1000);
      return;
    }
}

bool TFsCustomShellList::EditCaption(int row) {
  QTreeWidgetItem* it = topLevelItem(row);
  if (!it || !ItemData(row)->CanRename()) return false;
  it->setFlags(it->flags() | Qt::ItemIsEditable);
  editItem(it, 0);
  return true;
}

void TFsCustomShellList::ItemEdited(int row, std::string text) {
  QTreeWidgetItem* it = topLevelItem(row);
  if (!it) return;
  it->setFlags(it->flags() & ~Qt::ItemIsEditable);
  auto* r = static_cast<Row*>(it);
  if (OnEdited) OnEdited(this, row, text);
  if (text != r->name) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    suppressNextNotice_ = true;
    PItemIDList renamed = nullptr;
    if (Succeeded(shellFolder_->SetNameOf(r->item->RelIdList(), text, &renamed))) {
      r->item->SetRelIdList(renamed);
      r->Renamed(GetDisplayNameOf(shellFolder_.get(), r->item->RelIdList(), SHGDN_INFOLDER));
      emit model()->dataChanged(indexFromItem(it, 0), indexFromItem(it, columnCount() - 1));
    } else {
      ShellFree(renamed);
      suppressNextNotice_ = false;
    }
    QGuiApplication::restoreOverrideCursor();
  }
  if (refreshPending_) QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Verbs and the menu

void TFsCustomShellList::InvokeVerbOnSelection(const std::string& verb) {
  std::unique_ptr<TFsContextMenu> menu;
  const auto items = SelectedItems();
  if (items.empty() || !Succeeded(GetItemContextMenu(folderIdList_.get(), items, menu))) return;
  TAskBeforeOverwrite ask;
  InvokeCommandByVerb(handle_, *menu, verb);
  if (IsNetworkFolder()) Refresh();
}

void TFsCustomShellList::InvokeVerbOnFolder(const std::string& verb) {
  std::unique_ptr<TFsContextMenu> menu;
  if (!Succeeded(GetUIObjectOfAbs(folderIdList_.get(), menu))) {
    ShowError("The folder " + folder_.GetPath() + " cannot be reached.");
    return;
  }
  TAskBeforeOverwrite ask;
  InvokeCommandByVerb(handle_, *menu, verb);
}

void TFsCustomShellList::SendSelectionTo(int entry) {
  const auto& list = SendToList();
  if (entry < 0 || entry >= static_cast<int>(list.size())) return;
  std::vector<std::string> paths;
  for (int row : SelectedRows()) paths.push_back(ItemData(row)->GetPath());
  if (paths.empty()) return;
  try {
    TAskBeforeOverwrite ask;
    SendToTarget(list[static_cast<size_t>(entry)].Name, paths);
  } catch (const EShellError& e) {
    ShowError(e.what());
  }
}

int TFsCustomShellList::TrackShellMenu(const std::vector<TShellMenuItem>& items, QPoint clientPoint) {
  return TrackVerbMenu(viewport(), items, trackedMenu_, clientPoint);
}

void TFsCustomShellList::PopupContextMenu(QPoint clientPoint) {
  const auto items = SelectedItems();
  if (items.empty()) return;
  std::unique_ptr<TFsContextMenu> menu;
  if (!Succeeded(GetItemContextMenu(folderIdList_.get(), items, menu))) return;
  unsigned flags = CMF_EXPLORE;
  if (TFsShListData* focused = ItemData(Focused()); focused && !focused->GetPath().empty()) flags |= CMF_CANRENAME;
  std::vector<TShellMenuItem> entries;
  if (!Succeeded(menu->QueryContextMenu(entries, 1000, 32767, flags))) return;
  trackedMenu_ = menu.get();
  const int id = TrackShellMenu(entries, clientPoint);
  trackedMenu_ = nullptr;
  if (id == 1000 + svRename) {
    EditCaption(Focused());
  } else if (id >= 1000) {
    TAskBeforeOverwrite ask;
    InvokeCommand(handle_, *menu, id - 1000);
    // As after the keys' paste and delete: a file the command replaced
    // under its own name changes no name the watcher could see.
    Refresh();
  } else if (id >= 1) {
    SendSelectionTo(id - 1);
  }
}

void TFsCustomShellList::DoContextMenuForItem(int item, QPoint& point, QMenu*& menu) {
  TFsCustomListView::DoContextMenuForItem(item, point, menu);
  if (HasOption(ptsloContextMenus) && !dragRunning_) {
    PopupContextMenu(point);
    menu = nullptr;
  }
}

void TFsCustomShellList::keyPressEvent(QKeyEvent* e) {
  if (HasOption(ptsloDefaultKeyHandling) && state() != QAbstractItemView::EditingState) {
    TShortCut sc = ShortCutOfKey(e);
    int key = DefaultKeyOf(sc);
    // Del deletes with Shift held too.
    if (key < 0 && (sc & ~scShift) == 46) key = DefaultKeyOf(static_cast<TShortCut>(sc & ~scShift));
    bool done = true;
    switch (key) {
      case dkSelectAll: SelectAll(); break;
      case dkRefresh: Fill(); break;
      case dkCopy: InvokeVerbOnSelection("copy"); break;
      case dkCut: InvokeVerbOnSelection("cut"); break;
      case dkPaste:
        InvokeVerbOnFolder("paste");
        Refresh();
        break;
      case dkRename: EditCaption(Focused()); break;
      case dkDelete:
        InvokeVerbOnSelection("delete");
        Refresh();
        break;
      default:
        if (e->key() == Qt::Key_Backspace)
          GoUp(1);
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
          OpenSelected();
        else
          done = false;
    }
    if (done) {
      e->accept();
      return;
    }
  }
  TFsCustomListView::keyPressEvent(e);
}

void TFsCustomShellList::showEvent(QShowEvent* e) {
  TFsCustomListView::showEvent(e);
  // A list that is still empty when it first shows fills itself once the
  // window is up.
  if (HasOption(ptsloAutoFill) && Count() == 0 && !shellFolder_) PostMessage(handle_, WM_FS_DEFERRED_FILL);
}

void TFsCustomShellList::wheelEvent(QWheelEvent* e) {
  // The wheel reaches the view under the pointer; the list scrolls itself,
  // sideways in the list style, whose columns flow to the right.
  e->accept();
  const QPoint d = e->angleDelta();
  ScrollByWheel(this, ViewStyle() == vsList, d.y() != 0 ? d.y() : d.x());
}

void TFsCustomShellList::StartWatching() {
  refreshTimer_.SetEnabled(false);
  if (watcher_)
    watcher_->RemoveAllWatches();
  else
    watcher_ = std::make_unique<TChangeHandlerThread>(handle_, WM_FS_CHANGE_NOTIFY);
  const std::string path = shellFolder_ ? shellFolder_->Path() : std::string();
  int slot = -1;
  if (!path.empty()) watcher_->AddWatch(path, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, slot, false);
}

// ---------------------------------------------------------------------------
// Dragging out

std::uint32_t TFsCustomShellList::SelectedEffects() const {
  const auto items = SelectedItems();
  if (items.empty() || !shellFolder_) return 0;
  std::uint32_t a = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
  if (!Succeeded(shellFolder_->GetAttributesOf(items, a))) return 0;
  return a & 7;
}

void TFsCustomShellList::startDrag(Qt::DropActions) {
  StartOleDrag((QApplication::mouseButtons() & Qt::RightButton) != 0);
}

void TFsCustomShellList::mousePressEvent(QMouseEvent* e) {
  TFsCustomListView::mousePressEvent(e);
  // Items may be dragged with the right button.
  const QPoint at = e->position().toPoint();
  if (e->button() == Qt::RightButton && HasOption(ptsloOleDrag) && itemAt(at)) rightDrag_.Press(at);
}

void TFsCustomShellList::mouseMoveEvent(QMouseEvent* e) {
  // Moves with the right button held start our drag or nothing: the view's
  // own item drag is the left button's.
  if (e->buttons() & Qt::RightButton) {
    if (rightDrag_.Moved(e->position().toPoint())) StartOleDrag(true);
    return;
  }
  TFsCustomListView::mouseMoveEvent(e);
}

void TFsCustomShellList::mouseReleaseEvent(QMouseEvent* e) {
  TFsCustomListView::mouseReleaseEvent(e);
  if (e->button() == Qt::RightButton && rightDrag_.Released()) {
    const QPoint at = rightDrag_.MenuPoint();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport()->mapToGlobal(at), e->modifiers());
    TFsCustomListView::contextMenuEvent(&menu);
  }
}

void TFsCustomShellList::contextMenuEvent(QContextMenuEvent* e) {
  // A press that may still become a drag shows its menu at the release.
  if (e->reason() == QContextMenuEvent::Mouse && rightDrag_.HoldMenu(e->pos())) {
    e->accept();
    return;
  }
  TFsCustomListView::contextMenuEvent(e);
}

void TFsCustomShellList::StartOleDrag(bool rightButton) {
  if (!HasOption(ptsloOleDrag)) return;
  const auto items = SelectedItems();
  if (items.empty()) return;
  dragRunning_ = true;
  const std::uint32_t effects = SelectedEffects();
  const Qt::DropActions actions = ActionsOf(effects);
  TDataObject_shlv data(folderIdList_.get(), items);
  auto* drag = new QDrag(this);
  drag->setMimeData(data.ToMimeData());
  const Qt::DropAction result = RunShellDrag(*drag, actions, rightButton ? MK_RBUTTON : MK_LBUTTON);
  ReleaseDrag(drag);
  dragRunning_ = false;
  if (result != Qt::IgnoreAction || refreshPending_) {
    Refresh();
    Resort();
  }
}

// ---------------------------------------------------------------------------
// Drops

std::unique_ptr<TShellFolderDropTarget> TFsCustomShellList::TargetAt(QPoint viewportPoint, int& row) const {
  row = -1;
  if (QTreeWidgetItem* it = itemAt(viewportPoint)) {
    auto* r = static_cast<Row*>(it);
    if (auto target = GetDropTargetOfAbs(r->item->AbsIdList())) {
      row = indexOfTopLevelItem(it);
      return target;
    }
    return GetDropTargetOfAbs(folderIdList_.get());
  }
  // Empty space: a drag that started here has nowhere to go.
  if (dragRunning_) return nullptr;
  return GetDropTargetOfAbs(folderIdList_.get());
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

void TFsCustomShellList::AutoScroll(QPoint pt) { ScrollNearEdges(this, pt, scrollBeat_); }

std::uint32_t TFsCustomShellList::ShellDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point) {
  scrollBeat_.Start(NowMs());
  dragData_ = CopyOf(data);
  dragKeys_ = keyState;
  int row = -1;
  auto target = TargetAt(viewport()->mapFromGlobal(point), row);
  std::uint32_t effect = DROPEFFECT_NONE;
  if (target) {
    effect = target->DragEnter(dragData_.get(), keyState, 7);
    target->DragLeave();
  }
  SetDropRow(effect ? row : -1);
  return effect;
}

std::uint32_t TFsCustomShellList::ShellDragOver(std::uint32_t keyState, QPoint point) {
  // While the drag is held still, this point is the one the ticks go over
  // again: where the drag is now, whatever lies under it.
  dragScroll_.Over(keyState, point);
  const QPoint pt = viewport()->mapFromGlobal(point);
  // Near an edge the list scrolls wherever the pointer is, over a row or
  // over empty space, whether a drop could go there or not; the target is
  // then what lies under the pointer after the step.
  AutoScroll(pt);
  int row = -1;
  auto target = TargetAt(pt, row);
  if (!target) {
    SetDropRow(-1);
    // A right-button drag of our own over empty space may still copy here.
    return (itemAt(pt) == nullptr && dragRunning_ && (keyState & MK_RBUTTON)) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  std::uint32_t effect = target->DragEnter(dragData_.get(), keyState, 7);
  effect = target->DragOver(keyState, 7);
  target->DragLeave();
  SetDropRow(effect ? row : -1);
  return effect | DROPEFFECT_SCROLL;
}

void TFsCustomShellList::ShellDragLeave() {
  dragScroll_.Stop();
  dragData_.reset();
  SetDropRow(-1);
}

std::uint32_t TFsCustomShellList::ShellDrop(const QMimeData* data, std::uint32_t keyState, QPoint point) {
  dragScroll_.Stop();
  const QPoint pt = viewport()->mapFromGlobal(point);
  int row = -1;
  std::unique_ptr<TShellFolderDropTarget> target = TargetAt(pt, row);
  std::uint32_t allowed = 7;
  if (!target && dragRunning_ && itemAt(pt) == nullptr && (dragKeys_ & MK_RBUTTON)) {
    target = GetDropTargetOfAbs(folderIdList_.get());
    allowed &= ~DROPEFFECT_MOVE;
  }
  std::uint32_t effect = DROPEFFECT_NONE;
  if (target) {
    // A right-button drop is carried out when the user has chosen.
    // What the drop brought shows at once, also a file that replaced one of
    // its name (which changes no name the watcher could see).
    target->OnDeferredDrop = [list = QPointer<TFsCustomShellList>(this)](std::uint32_t done) {
      if (list && done) list->Refresh();
    };
    effect = CarryOutDrop(*target, data, keyState | (dragKeys_ & (MK_LBUTTON | MK_RBUTTON)), allowed, point);
    if (effect) Refresh();
  }
  dragData_.reset();
  SetDropRow(-1);
  return effect;
}

bool TFsCustomShellList::eventFilter(QObject* watched, QEvent* e) {
  if (watched == viewport() && HasOption(ptsloOleDrop) &&
      DispatchDragEvent(viewport(), e,
                        {[this](const QMimeData* d, std::uint32_t k, QPoint p) { return ShellDragEnter(d, k, p); },
                         [this](std::uint32_t k, QPoint p) { return ShellDragOver(k, p); }, [this] { ShellDragLeave(); },
                         [this](const QMimeData* d, std::uint32_t k, QPoint p) { return ShellDrop(d, k, p); }}))
    return true;
  return TFsCustomListView::eventFilter(watched, e);
}

}  // namespace qx
