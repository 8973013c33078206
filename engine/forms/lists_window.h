// The Lists window: shows the engine's Lists tree (the member lists of the
// objects and the named lists) and lets the user rearrange it.
#pragma once

#include <map>

#include "engine/forms/forms_environment.h"
#include "engine/lists_tree.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

class TList1Form : public TEngineForm, public ListTreeObserver {
 public:
  TList1Form();
  ~TList1Form() override;

  TTreeView* Tree;
  TMainMenu* Menu;

  // Shows the whole tree again. Changes of the tree from elsewhere (a load
  // adds thousands of nodes one by one) are shown once the program is idle;
  // the window's own commands show theirs at once.
  void Rebuild();
  bool RebuildPending() const { return pending_; }
  // The node a tree item stands for.
  static ListNode* NodeOf(const QTreeWidgetItem* item);
  QTreeWidgetItem* ItemOf(const ListNode* node) const { return Tree->Find(node); }
  ListNode* SelectedNode() const;
  void SelectNode(const ListNode* node);

  void NewList();
  void ExpandAll() { Tree->FullExpand(); }
  void CollapseAll() { Tree->FullCollapse(); }
  void DeleteItem();
  void SetScreenLocation();
  // A drag dropped on Target (nullptr: on no node). A node of this tree is
  // moved. From elsewhere a copy is added (onto a list: as its last child;
  // onto a member: at the end of the member's level): of a Lists-tree node,
  // or a node standing for an object (the object editor drags objects).
  // Anything else is ignored.
  void DropNode(void* dragged, bool fromThisTree, ListNode* target);

  void NodeRemoving(ListNode& node) override;
  void TreeChanged() override;
  void DoResize() override;
  // Its first showing puts it at the top left of the main window's view
  // area, clear of the main window's caption and menu bar; afterwards it
  // stays where the user puts it.
  void DoShow() override;

 private:
  bool pending_ = false;
  bool placed_ = false;
};
TList1Form* List1Form();
bool List1FormExists();

}  // namespace qx::engine
