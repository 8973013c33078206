// The Lists window: shows the engine's Lists tree (the member lists of the
// objects and the named lists) and lets the user rearrange it.
#pragma once

#include <map>

#include "engine/forms/formsenv.h"
#include "engine/lists.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"

namespace qx::engine {

class TList1Form : public TEngineForm, public ListTreeObserver {
 public:
  TList1Form();
  ~TList1Form() override;

  TTreeView* Tree;
  TMainMenu* Menu;

  // Shows the whole tree again.
  void Rebuild();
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
  // A node dropped on Target (nullptr: on no node): from this tree it is
  // moved; from another tree (the object editor's) a copy is added.
  void DropNode(ListNode* dragged, bool fromThisTree, ListNode* target);

  void NodeRemoving(ListNode& node) override;
  void TreeChanged() override;
  void DoResize() override;
};
TList1Form* List1Form();
bool List1FormExists();

}  // namespace qx::engine
