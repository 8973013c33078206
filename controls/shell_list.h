#pragma once
// The shell file list: a list view of the items of one folder, the way a file
// manager shows them: names with icons, the report columns "Name", "Size",
// "Type" and "Modified", sorting by column (a click on a header reverses or
// changes the order), a file filter ("*.htm;*.html": folders always pass),
// opening folders and documents, renaming in place, the default keys, drops
// of files onto folder items, and a refresh of its own a moment after the
// folder changes on disk. Linked to a shell folder tree it follows the
// tree's selected folder.

#include <QFileSystemWatcher>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/custom_draw_views.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/timer.h"

namespace qx {

class TFsCustomShellTree;

enum TFsShellListOption : unsigned {
  ptsloAutoFill,
  ptsloNonFilesystemAncestors,
  ptsloDesignInteractive,
  ptsloDefaultKeyHandling,
  ptsloContextMenus,
  ptsloDontChangeFolder,
  ptsloDontGoBelowBase,
  ptsloDynamicRefresh,
  ptsloHideFoldersWhenLinkedToTree,
  ptsloOleDrag,
  ptsloOleDrop,
  ptsloFolderContextMenu,
  ptsloShowHidden,
};
using TFsShellListOptions = std::uint16_t;
constexpr TFsShellListOptions ShellListOption(TFsShellListOption o) { return static_cast<TFsShellListOptions>(1u << o); }
// AutoFill, NonFilesystemAncestors, DefaultKeyHandling, ContextMenus,
// DynamicRefresh, OleDrag, OleDrop, FolderContextMenu, ShowHidden.
inline constexpr TFsShellListOptions kDefaultShellListOptions = 7835;

// What the list knows of one item of its folder.
struct TShellListEntry {
  std::string Folder;  // the folder's path
  std::string Name;
  bool IsFolder = false;  // a folder, or a link to one
  bool IsLink = false;
  bool IsHidden = false;
  std::int64_t Size = 0;
  std::time_t Modified = 0;

  std::string GetPath() const;
  // "Size": "<KB>KB", whole kilobytes rounded up, grouped; empty for folders.
  std::string SizeText() const;
  std::string TypeText() const;
  std::string ModifiedText() const;
};

// "%sKB" of a size in bytes: 0 gives 0KB, 1 and 1024 give 1KB, 1025 2KB.
std::string KiloByteText(std::int64_t size);

class TFsCustomShellList : public TFsCustomListView {
 public:
  explicit TFsCustomShellList(QWidget* parent);
  ~TFsCustomShellList() override;

  TFsShellListOptions Options() const { return options_; }
  void SetOptions(TFsShellListOptions options);
  bool HasOption(TFsShellListOption o) const { return (options_ & ShellListOption(o)) != 0; }

  // The folder shown (a path; "/" is the top of the namespace). Setting a
  // different folder refills the list.
  const std::string& Folder() const { return folder_; }
  void SetFolder(const std::string& path);
  const std::string& FileFilter() const { return fileFilter_; }
  void SetFileFilter(const std::string& filter);

  void Fill();
  void Refresh();
  void GoUp(int levels);
  void OpenItem(int row);
  void OpenSelected();
  void SelectAll();
  const TShellListEntry* GetSelectedData() const;
  const TShellListEntry* ItemData(int row) const;
  int SelectedShellCount() const;
  // Signed, 1-based; negative sorts descending.
  void SortShellColumn(int column);
  int ShellSortColumn() const { return shellSortColumn_; }
  void Resort();
  void SetupColumns();
  void CancelDelayedRefresh(bool alsoLinked);
  bool IsNetworkFolder() const;
  // Starts editing the caption of a row; false when it may not be renamed.
  bool EditCaption(int row);
  // The verbs of the keys: "copy", "cut", "paste", "delete".
  void InvokeVerbOnSelection(const std::string& verb);
  void InvokeVerbOnFolder(const std::string& verb);

  TFsCustomShellTree* LinkedTree() const { return tree_; }
  // The delayed refresh after a change on disk is waiting.
  bool DelayedRefreshWaiting() const { return refreshTimer_.Enabled(); }
  int DelayedRefreshInterval() const { return refreshTimer_.Interval(); }
  // The row highlighted as a drop target, or -1.
  int DropHighlighted() const { return dropRow_; }

  std::function<void(TFsCustomShellList* aSender)> OnFillStart;
  std::function<void(TFsCustomShellList* aSender)> OnFillComplete;
  std::function<void(TFsCustomShellList* aSender)> OnFolderChanged;
  std::function<void(TFsCustomShellList* aSender, bool& afHandled)> OnDblClickOpen;
  std::function<void(TFsCustomShellList* aSender, const TShellListEntry& aItem, bool& afAllowAdd)> OnAddItem;
  std::function<void(TFsCustomShellList* aSender, int aItem, std::string& aText)> OnEdited;

  // The drop side, called by the list's drop target.
  TDropEffect ShellDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint screenPoint);
  TDropEffect ShellDragOver(Qt::KeyboardModifiers keys, QPoint screenPoint);
  void ShellDragLeave();
  TDropEffect ShellDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint screenPoint);

  // Called by the row when the user finished editing its caption.
  void ItemEdited(int row, std::string text);
  // Called by a linked tree.
  void LinkTree(TFsCustomShellTree* tree) { tree_ = tree; }
  void TreeSelected(const std::string& folder);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void DoFillComplete();
  bool AcceptEntry(const TShellListEntry& e) const;
  void ChangeNotice();
  void StartWatching();

 private:
  class DropTarget;
  void AddRows(std::vector<std::unique_ptr<TShellListEntry>>& entries);
  std::string TargetFolderAt(QPoint viewportPoint, int& row) const;
  void SetDropRow(int row);
  void Navigate(const std::string& folder);

  TFsShellListOptions options_ = kDefaultShellListOptions;
  std::string folder_ = "/";
  std::string fileFilter_;
  std::vector<std::string> masks_;
  int shellSortColumn_ = 1;
  TFsCustomShellTree* tree_ = nullptr;
  TTimer refreshTimer_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::unique_ptr<DropTarget> dropTarget_;
  bool refreshPending_ = false;
  bool suppressNextNotice_ = false;
  bool dragRunning_ = false;
  bool columnsSet_ = false;
  int reentry_ = 0;
  int dropRow_ = -1;
  std::vector<std::string> dragFiles_;
  std::int64_t lastScroll_ = 0;
};

class TFsShellList : public TFsCustomShellList {
 public:
  using TFsCustomShellList::TFsCustomShellList;
};

}  // namespace qx
