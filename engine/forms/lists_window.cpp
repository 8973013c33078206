#include "engine/forms/lists_window.h"

#include <QTimer>
#include <set>

#include "engine/object_registry.h"

namespace qx::engine {

namespace {
TGlobalForm<TList1Form> g_list1;

// The object whose own member list this root is, or nullptr.
BasicObject* OwnerOfRoot(const ListNode* node) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->VariablesNode == node || o->EquationsNode == node || o->ExperimentsNode == node || o->ViewsNode == node)
      return o;
  return nullptr;
}
}  // namespace

TList1Form::TList1Form() : TEngineForm(fsStayOnTop) {
  SetCaption("Lists");
  // Always on top: it stays over the windows the user clicks or opens, as
  // the program's bars do, not only over the object editor it belongs to.
  SetOverWindowsBroughtForward(true);
  Tree = new TTreeView(this);
  Tree->SetImages(&EditTypeImages());
  Tree->SetDragEnabled(true);
  Tree->setRootIsDecorated(true);
  Tree->setIndentation(16);
  Tree->OnDropOnNode = [this](const TDragSource& s, QTreeWidgetItem* target) {
    DropNode(s.Data, s.View == Tree, NodeOf(target));
  };
  Menu = new TMainMenu(this);
  TMenuItem* lists = Menu->Items()->Add("Lists");
  lists->Add("New List", [this] { NewList(); });
  lists->Add("Expand All Lists", [this] { ExpandAll(); });
  lists->Add("Collapse All Lists", [this] { CollapseAll(); });
  TMenuItem* items = Menu->Items()->Add("Items");
  items->Add("Set Screen Location", [this] { SetScreenLocation(); });
  items->Add("Delete Item", [this] { DeleteItem(); }, "Del");
  SetMenu(Menu);
  SetBounds(0, 0, 300, 480);
  Lists().AddObserver(this);
  Rebuild();
}

TList1Form::~TList1Form() { Lists().RemoveObserver(this); }

void TList1Form::DoShow() {
  if (!placed_) {
    placed_ = true;
    if (TMainForm* main = TMainForm::Current(); main != nullptr && main->Visible()) {
      const TPoint at = main->MdiOrigin();
      SetBounds(at.X, at.Y, Width(), Height());
    }
  }
  TEngineForm::DoShow();
}

void TList1Form::DoResize() {
  Tree->SetBounds(0, 0, ClientWidth(), ClientHeight());
  TEngineForm::DoResize();
}

ListNode* TList1Form::NodeOf(const QTreeWidgetItem* item) { return static_cast<ListNode*>(TTreeView::Data(item)); }

ListNode* TList1Form::SelectedNode() const {
  ListNode* n = NodeOf(Tree->SelectedNode());
  return n != nullptr && Lists().Contains(n) ? n : nullptr;
}

void TList1Form::SelectNode(const ListNode* node) {
  if (pending_) Rebuild();
  Tree->Select(ItemOf(node));
}

void TList1Form::Rebuild() {
  pending_ = false;
  // Keep what was open and selected.
  std::set<const ListNode*> expanded;
  for (QTreeWidgetItemIterator it(Tree); *it; ++it)
    if ((*it)->isExpanded()) expanded.insert(NodeOf(*it));
  const ListNode* selected = NodeOf(Tree->SelectedNode());
  Tree->Clear();
  ListTree& tree = Lists();
  std::function<void(QTreeWidgetItem*, ListNode*)> add = [&](QTreeWidgetItem* parent, ListNode* n) {
    QTreeWidgetItem* item = Tree->Add(parent, n->Text, n->ImageIndex, n);
    for (int i = 0; i < n->Count(); ++i) add(item, n->Child(i));
    if (expanded.count(n)) item->setExpanded(true);
  };
  for (int i = 0; i < tree.RootCount(); ++i) add(nullptr, tree.Root(i));
  if (selected && tree.Contains(selected)) SelectNode(selected);
}

void TList1Form::NodeRemoving(ListNode& node) {
  // The items of the node and its subtree go before the nodes do.
  delete ItemOf(&node);
}

void TList1Form::TreeChanged() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (pending_) Rebuild();
  });
}

void TList1Form::NewList() {
  std::string name;
  if (!qx::InputQuery("New List", "Name:", name)) return;
  Lists().AddRoot(name, 13);
  Rebuild();
}

void TList1Form::DeleteItem() {
  ListNode* n = SelectedNode();
  if (n == nullptr) return;
  // An object's own member list stays: the object keeps its members in it.
  if (n->IsRoot()) {
    if (BasicObject* owner = OwnerOfRoot(n)) {
      qx::ShowMessage("This list belongs to " + owner->ShortName + " and cannot be deleted.");
      return;
    }
  }
  Lists().Delete(n);
  if (pending_) Rebuild();
}

void TList1Form::SetScreenLocation() {
  // The dialog starts from what it last held and its outcome goes to the
  // selected entry however it was closed (closed without "OK" it hands
  // back what it started from).
  FormsHost& host = CurrentFormsHost();
  if (!host.HasPlacementDialog()) return;
  double left = 0, right = 0, top = 0, bottom = 0;
  std::uint8_t style = 0;
  host.LastPlacement(left, right, top, bottom, style);
  host.PlacementDialog(left, right, top, bottom, style);
  ListNode* n = SelectedNode();
  if (n == nullptr || n->Entry() == nullptr) return;
  ListObject* e = n->Entry();
  e->Left = left;
  e->Right = right;
  e->Top = top;
  e->Bottom = bottom;
}

void TList1Form::DropNode(void* dragged, bool fromThisTree, ListNode* target) {
  ListTree& tree = Lists();
  if (dragged == nullptr || target == nullptr || !tree.Contains(target)) return;
  // The pointer is only used once it is known to be what it claims.
  auto* node = static_cast<ListNode*>(dragged);
  if (fromThisTree) {
    if (tree.Contains(node)) tree.DropNode(node, target);
  } else if (tree.Contains(node)) {
    tree.DropCopy(*node, target);
  } else {
    for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
      if (o == dragged) {
        tree.AddObject(target->IsRoot() ? target : target->Parent(), o);
        break;
      }
  }
  if (pending_) Rebuild();
}

TList1Form* List1Form() { return g_list1.Get(); }
bool List1FormExists() { return g_list1.Exists(); }

}  // namespace qx::engine
