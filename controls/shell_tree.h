#pragma once
// The shell folder tree: one root node for a base folder and a node per
// subfolder below it, filled when a node is first expanded, sorted by name,
// brought up to date a moment after its folders change on disk. A linked
// shell file list shows the folder of the selected node: at once after a
// click, half a second after the last move with the keys. Folders can be
// renamed in place (F2), refreshed (F5), cut, copied, pasted into and moved
// to the trash (Del) from the keyboard, and files dropped on a node land in
// its folder.

#include <QMimeData>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "controls/custom_draw_views.h"
#include "controls/shell_context_menu.h"
#include "controls/shell_drag_drop.h"
#include "controls/shell_locator.h"
#include "controls/shell_view_common.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_messages.h"

namespace qx {

class TFsCustomShellList;
class TFsCustomShellTree;
class TChangeHandlerThread;

enum TFsShellTreeOption : unsigned {
  ptstoAutoFill,
  ptstoVirtualFolders,
  ptstoDesignInteractive,
  ptstoDefaultKeyHandling,
  ptstoContextMenus,
  ptstoDynamicRefresh,
  ptstoIncludeNonFolders,
  ptstoOleDrag,
  ptstoOleDrop,
  ptstoShowHidden,
};
using TFsShellTreeOptions = std::uint16_t;
constexpr TFsShellTreeOptions ShellTreeOption(TFsShellTreeOption o) { return static_cast<TFsShellTreeOptions>(1u << o); }
// AutoFill, VirtualFolders, DefaultKeyHandling, ContextMenus,
// DynamicRefresh, OleDrag, OleDrop, ShowHidden.
inline constexpr TFsShellTreeOptions kDefaultShellTreeOptions = 955;

// The data of every node: its item under its parent's folder (the root: the
// base folder's whole list) and the absolute list built from them.
class TFsShTreeData {
 public:
  // Takes ownership of the relative list.
  TFsShTreeData(TFsCustomShellTree* tree, TFsShTreeData* parent, PItemIDList relIdList);
  ~TFsShTreeData();
  TFsShTreeData(const TFsShTreeData&) = delete;
  TFsShTreeData& operator=(const TFsShTreeData&) = delete;

  TFsCustomShellTree* Tree() const { return tree_; }
  TFsShTreeData* Parent() const { return parent_; }
  PCItemIDList RelIdList() const { return relIdList_; }
  // Cached: the parent's list joined with the relative one (the root's own).
  PCItemIDList AbsIdList();
  std::string Path() { return IdListToPath(AbsIdList()); }
  // False for the root; otherwise whether the parent folder lets the item
  // be renamed.
  bool CanRename();
  // Takes the new relative list and rebuilds the absolute one.
  void SetRelIdList(PItemIDList list);
  void ClearCache();

 private:
  TFsCustomShellTree* tree_;
  TFsShTreeData* parent_;
  PItemIDList relIdList_ = nullptr;
  PItemIDList absIdList_ = nullptr;
};

class TFsCustomShellTree : public TFsCustomTreeView {
 public:
  explicit TFsCustomShellTree(QWidget* parent);
  ~TFsCustomShellTree() override;

  TFsShellTreeOptions Options() const { return options_; }
  void SetOptions(TFsShellTreeOptions options);
  bool HasOption(TFsShellTreeOption o) const { return (options_ & ShellTreeOption(o)) != 0; }

  // The folder shown as the root; setting another one refills the tree.
  TFsShellLocator& BaseFolder() { return baseLoc_; }
  void SetBaseFolder(const TFsShellLocator& locator) { baseLoc_.Assign(&locator); }
  // The folder of the selected node; setting it selects that folder.
  TFsShellLocator& SelectedFolder() { return selectedLoc_; }
  // Selects the folder of Path, making and expanding the nodes on the way.
  // A path that cannot be parsed names the desktop; a folder outside the
  // base folder selects the root.
  void SetSelectedPath(const std::string& path);
  // Expands the path to a folder and selects it.
  void SelectIdList(PCItemIDList absolute);

  TFsCustomShellList* ShellList() const { return list_; }
  void SetShellList(TFsCustomShellList* list);

  void Fill();
  void Refresh();
  QTreeWidgetItem* RootNode() const { return topLevelItem(0); }
  // The child of Node named Name; the root for no node.
  QTreeWidgetItem* FindChild(QTreeWidgetItem* node, const std::string& name) const;
  // The folder a node stands for.
  std::string NodePath(const QTreeWidgetItem* node) const;
  void GoUp(int levels);
  // Runs a waiting delayed selection change or refresh now.
  void ApplyPendingSelection(bool alsoLinked);
  void CancelDelayedRefresh() { ApplyPendingSelection(false); }
  // Whether the node's folder may get a new name.
  bool CanRename(const QTreeWidgetItem* node) const;
  // A verb of a node's menu ("copy", "cut", "paste", "delete"), then Refresh.
  void InvokeVerb(QTreeWidgetItem* node, const std::string& verb);
  void ShowShellContextMenu(QTreeWidgetItem* node, QPoint clientPoint);
  void SendNodeTo(QTreeWidgetItem* node, int entry);
  // Shows a verb menu and gives the chosen command id (0: none).
  virtual int TrackShellMenu(const std::vector<TShellMenuItem>& items, QPoint clientPoint);
  // Drags the selected node (not the root) to other windows, with the left
  // or the right button; the tree brings itself up to date when it dropped.
  void StartOleDrag(bool rightButton);
  THandle Handle() const { return handle_; }

  bool TimerWaiting() const { return timer_.Enabled(); }
  int TimerTag() const { return timerTag_; }
  int TimerInterval() const { return timer_.Interval(); }

  std::function<void(TFsCustomShellTree* aSender)> OnFillStart;
  std::function<void(TFsCustomShellTree* aSender)> OnFillComplete;
  std::function<void(TFsCustomShellTree* aSender, const std::string& folder, bool& afAllowAdd)> OnAddItem;
  std::function<void(TFsCustomShellTree* aSender, QTreeWidgetItem* aNode, std::string& aText)> OnEdited;
  std::function<void(TFsCustomShellTree* aSender, QTreeWidgetItem* aNode, TFsShTreeData* aShTreeData)> OnDeleteItem;
  std::function<void(TFsCustomShellTree* aSender, QTreeWidgetItem* aNode)> OnInsertItem;
  std::function<void(TFsCustomShellTree* aSender, const std::string& hint)> OnPopupHint;
  // Item pre-paint only; every stage (node and data nullptr outside items).
  using TFsShTvCustomDrawEvent =
      std::function<void(TFsCustomShellTree* aSender, TFsCustomDraw& aCD, QTreeWidgetItem* aNode, TFsShTreeData* aData)>;
  TFsShTvCustomDrawEvent OnCustomDrawSh;
  TFsShTvCustomDrawEvent OnCustomDrawShEx;
  // The node's data; nullptr for nodes without shell data.
  static TFsShTreeData* NodeData(QTreeWidgetItem* node);
  TFsCustomDraw* CustomDrawDispatch(TFsCustomDrawRecord& record, std::uint32_t& answer, QTreeWidgetItem* node) override;

  // The drop side. Points are screen coordinates; key states MK_* bits.
  std::uint32_t DragEnter(const QMimeData* data, std::uint32_t keyState, QPoint screenPoint);
  std::uint32_t DragOver(std::uint32_t keyState, QPoint screenPoint);
  void DragLeave();
  std::uint32_t Drop(const QMimeData* data, std::uint32_t keyState, QPoint screenPoint);
  QTreeWidgetItem* DropHighlighted() const { return dropNode_; }

  // A right click selects the node it is made on (off: it only opens the node's menu).
  bool RightClickSelect = false;
  // The folder watcher while the tree watches (tests wait for it to settle).
  const TChangeHandlerThread* Watcher() const { return watcher_.get(); }

  // Called by a node when the user finished editing its caption.
  void NodeEdited(QTreeWidgetItem* node, std::string text);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void startDrag(Qt::DropActions actions) override;
  void wheelEvent(QWheelEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void DoContextMenuForNode(QTreeWidgetItem* node, QPoint& point, QMenu*& menu) override;
  void BaseFolderChanged();
  void SelectedFolderChanged();
  void FillChildren(QTreeWidgetItem* node);
  // Shows or hides a node's expand button; a node without one still shows a
  // button once it has children.
  static void SetExpandButton(QTreeWidgetItem* node, bool on);
  static bool HasExpandButton(const QTreeWidgetItem* node);
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const std::string& name);
  void SelectFolder(const std::string& target);
  void SelectionChanged(QTreeWidgetItem* node);
  void ApplySelection(QTreeWidgetItem* node);
  void RefreshNode(QTreeWidgetItem* node, QTreeWidgetItem*& selected);
  // Watches the base folder with everything below it (with the dynamic
  // refresh option); WatchDrive with an empty path removes every watch.
  void WatchAllDrives();
  virtual void WatchDrive(const std::string& root);
  void ChangeNotice();
  // Runs the view's own mouse handling without letting it move the selection.
  void HoldSelection(const std::function<void()>& viewHandling);

 private:
  void SortChildren(QTreeWidgetItem* node);
  void SetDropNode(QTreeWidgetItem* node);
  void AutoScroll(QPoint viewportPoint);
  std::unique_ptr<TFsContextMenu> NodeMenu(QTreeWidgetItem* node) const;
  std::intptr_t WindowMessage(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);

  TFsShellTreeOptions options_ = kDefaultShellTreeOptions;
  TFsShellLocator baseLoc_;
  TFsShellLocator selectedLoc_;
  std::string base_ = "/";
  TFsCustomShellList* list_ = nullptr;
  THandle handle_ = 0;
  TTimer timer_;
  int timerTag_ = 0;
  std::unique_ptr<TChangeHandlerThread> watcher_;
  bool immediate_ = false;
  // The list is still to follow the tree's selection (the timer's first
  // tag), also when a change notice has taken the timer over since.
  bool selectionWaits_ = false;
  int internal_ = 0;
  bool ignoreNextNotice_ = false;
  bool busy_ = false;
  bool refreshPending_ = false;
  QTreeWidgetItem* dropNode_ = nullptr;
  QTreeWidgetItem* dragNode_ = nullptr;   // the node an own drag carries
  QTreeWidgetItem* pressNode_ = nullptr;  // the node under the last press, until its release
  Qt::MouseButton pressButton_ = Qt::NoButton;
  int mouseHeld_ = 0;  // the view's own mouse handling runs: its moves of the current node are undone
  int drags_ = 0;      // drags started, so that the mouse handling that started one keeps what it changed
  std::unique_ptr<QMimeData> dragData_;
  const TFsContextMenu* trackedMenu_ = nullptr;
  std::uint32_t dragKeys_ = 0;
  TDragScrollBeat scrollBeat_;
  // A drag held still near an edge goes on scrolling: the place it was last
  // over is asked again at every tick.
  TDragScrollTimer dragScroll_;
  TRightDragStart rightDrag_;
};

class TFsShellTree : public TFsCustomShellTree {
 public:
  using TFsCustomShellTree::TFsCustomShellTree;
};

}  // namespace qx
