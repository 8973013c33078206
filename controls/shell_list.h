#pragma once
// The shell file list: a list view of the items of one folder, the way a file
// manager shows them: names with icons, the report columns "Name", "Size",
// "Type" and "Modified", sorting by column (a click on a header reverses or
// changes the order), a file filter ("*.htm;*.html": folders always pass),
// opening folders and documents, renaming in place, the default keys and the
// verb menu of the selection, dragging items out and taking drops onto folder
// items, and a refresh of its own a moment after the folder changes on disk.
// Linked to a shell folder tree it follows the tree's selected folder.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/custom_draw_views.h"
#include "controls/shell_context_menu.h"
#include "controls/shell_drag_drop.h"
#include "controls/shell_locator.h"
#include "controls/shell_texts.h"
#include "controls/shell_view_common.h"
#include "platform/ui/shell_namespace.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_messages.h"

namespace qx {

class TFsCustomShellTree;
class TChangeHandlerThread;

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

// The message on which a view still empty after its window came up fills
// itself.
inline constexpr unsigned WM_FS_DEFERRED_FILL = WM_USER + 103;

class TFsCustomShellList : public TFsCustomListView, public TFsShListOwner {
 public:
  explicit TFsCustomShellList(QWidget* parent);
  ~TFsCustomShellList() override;

  TFsShellListOptions Options() const { return options_; }
  void SetOptions(TFsShellListOptions options);
  bool HasOption(TFsShellListOption o) const { return (options_ & ShellListOption(o)) != 0; }

  // The folder shown; setting it (SetPath, SetIdList, Assign) refills the list.
  TFsShellLocator& Folder() { return folder_; }
  void SetFolder(const TFsShellLocator& locator) { folder_.Assign(&locator); }
  const std::string& FileFilter() const { return fileFilter_; }
  void SetFileFilter(const std::string& filter);

  void Fill();
  void Refresh();
  void GoUp(int levels);
  void OpenItem(int row);
  void OpenSelected();
  void SelectAll();
  TFsShListData* GetSelectedData() const;
  TFsShListData* ItemData(int row) const;
  int SelectedShellCount() const;
  // Signed, 1-based; negative sorts descending.
  void SortShellColumn(int column);
  int ShellSortColumn() const { return shellSortColumn_; }
  void Resort();
  void SetupColumns();
  void CancelDelayedRefresh(bool alsoLinked);
  bool IsNetworkFolder() const;

  // The verb menu of the selection at a point of the viewport.
  void PopupContextMenu(QPoint clientPoint);
  // "copy", "cut", "delete" on the selection; "paste" on the folder.
  void InvokeVerbOnSelection(const std::string& verb);
  void InvokeVerbOnFolder(const std::string& verb);
  void InvokeDefaultCommand(int row);
  void SendSelectionTo(int entry);
  // The copy, move and link effects all selected items allow.
  std::uint32_t SelectedEffects() const;
  void StartOleDrag(bool rightButton);
  // Starts editing the caption of a row; false when it may not be renamed.
  bool EditCaption(int row);

  TFsCustomShellTree* LinkedTree() const { return tree_; }
  THandle Handle() const { return handle_; }
  bool DelayedRefreshWaiting() const { return refreshTimer_.Enabled(); }
  int DelayedRefreshInterval() const { return refreshTimer_.Interval(); }
  // The row highlighted as a drop target, or -1.
  int DropHighlighted() const { return dropRow_; }
  // A list filled in another style fits its detail columns as it turns to
  // the report, as one filled in the report did.
  void SetViewStyle(TViewStyle style) override;
  // Whether the user gave a report column its width (by its header's edge):
  // fills and refreshes then leave it as it is.
  bool ColumnSizedByUser(int column) const;

  // TFsShListOwner
  PCItemIDList FolderIdList() const override { return folderIdList_.get(); }
  const TShellFolder* CurrentFolder() const override { return shellFolder_.get(); }

  std::function<void(TFsCustomShellList* aSender)> OnFillStart;
  std::function<void(TFsCustomShellList* aSender)> OnFillComplete;
  std::function<void(TFsCustomShellList* aSender)> OnFolderChanged;
  std::function<void(TFsCustomShellList* aSender, bool& afHandled)> OnDblClickOpen;
  std::function<void(TFsCustomShellList* aSender, const TShellFolder& aParentIShf, PCItemIDList aItemRelIdList,
                     std::uint32_t aAttribs, bool& afAllowAdd)>
      OnAddItem;
  std::function<void(TFsCustomShellList* aSender, int aItem, std::string& aText)> OnEdited;
  std::function<void(TFsCustomShellList* aSender, int aItem, TFsShListData* aShListData)> OnDeleteItem;
  // Item pre-paint only; every stage (item -1 and data nullptr outside items).
  using TFsShLvCustomDrawEvent =
      std::function<void(TFsCustomShellList* aSender, TFsCustomDraw& aCD, int aItem, TFsShListData* aData)>;
  TFsShLvCustomDrawEvent OnCustomDrawSh;
  TFsShLvCustomDrawEvent OnCustomDrawShEx;
  TFsCustomDraw* CustomDrawDispatch(TFsCustomDrawRecord& record, std::uint32_t& answer, int item) override;

  // The drop side. Points are screen coordinates; key states MK_* bits.
  std::uint32_t ShellDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point);
  std::uint32_t ShellDragOver(std::uint32_t keyState, QPoint point);
  void ShellDragLeave();
  std::uint32_t ShellDrop(const QMimeData* data, std::uint32_t keyState, QPoint point);

  // Called by the row when the user finished editing its caption.
  void ItemEdited(int row, std::string text);
  // Called by a linked tree.
  void LinkTree(TFsCustomShellTree* tree) { tree_ = tree; }

  // Shows a verb menu and gives the chosen command id (0: none).
  virtual int TrackShellMenu(const std::vector<TShellMenuItem>& items, QPoint clientPoint);

 protected:
  void DoContextMenuForItem(int item, QPoint& point, QMenu*& menu) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void startDrag(Qt::DropActions actions) override;
  void wheelEvent(QWheelEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool AcceptItem(const TShellFolder& folder, std::uint32_t attributes, PCItemIDList item, const std::string& name);
  void FillFromFolder();
  void PrepareFileMasks();
  bool NameMatchesMasks(const std::string& name, std::uint32_t attributes) const;
  void ReleaseFileMasks();
  void StartWatching();
  void FolderChanged();
  bool DoDblClickOpen();

 private:
  class Row;
  // Whether an item of the folder is listed (with its attributes and name).
  bool PassesItemTest(PCItemIDList item, std::uint32_t& attributes, std::string& name);
  void AddItems(std::vector<TIdListPtr>& items);
  // Removes every item, each told to OnDeleteItem before its data goes.
  void ClearItems();
  std::unique_ptr<TShellFolderDropTarget> TargetAt(QPoint viewportPoint, int& row) const;
  void SetDropRow(int row);
  void SaveColumnWidths();
  void FitDetailColumns();
  void AutoScroll(QPoint viewportPoint);
  std::vector<PCItemIDList> SelectedItems() const;
  std::intptr_t WindowMessage(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);

  TFsShellListOptions options_ = kDefaultShellListOptions;
  TFsShellLocator folder_;
  std::unique_ptr<TShellFolder> shellFolder_;
  TIdListPtr folderIdList_;
  std::string fileFilter_;
  std::vector<std::string> masks_;
  TNameSet* nameSet_ = nullptr;
  int shellSortColumn_ = 1;
  TFsCustomShellTree* tree_ = nullptr;
  THandle handle_ = 0;
  TTimer refreshTimer_;
  std::unique_ptr<TChangeHandlerThread> watcher_;
  bool refreshPending_ = false;
  bool suppressNextNotice_ = false;
  bool dragRunning_ = false;
  bool columnsSet_ = false;
  // The columns whose widths the user gave.
  std::vector<bool> sizedByUser_;
  int reentry_ = 0;
  int dropRow_ = -1;
  std::unique_ptr<QMimeData> dragData_;
  const TFsContextMenu* trackedMenu_ = nullptr;
  std::uint32_t dragKeys_ = 0;
  TDragScrollBeat scrollBeat_;
  // A drag held still near an edge goes on scrolling.
  TDragScrollTimer dragScroll_;
  TRightDragStart rightDrag_;
};

class TFsShellList : public TFsCustomShellList {
 public:
  using TFsCustomShellList::TFsCustomShellList;
};

}  // namespace qx
