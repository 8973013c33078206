/*
 * Keeps the tree of named lists and member lists, and fills it from the object registry and the
 * LISTS section of the model text. Parents own their children through unique_ptr while children
 * point back with plain pointers, so every move goes through Take and a new insertion that resets
 * the parent. Observers hear of each node before it is deleted and of the tree after nodes are
 * added or moved. Code that holds node pointers over time goes through the Live functions, which
 * look the address up in the tree before following it.
 */
#include "engine/lists_tree.h"

#include <algorithm>

#include "engine/engine_host.h"
#include "engine/model_text.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"
#include "platform/core/text.h"

namespace qx::engine {

// ---- nodes ---------------------------------------------------------------------

ListNode* ListNode::Child(int i) const {
  // The test comes before the cast, since a negative index would turn into a huge unsigned one.
  if (i < 0 || i >= Count()) return nullptr;
  return children_[static_cast<std::size_t>(i)].get();
}

int ListNode::Index() const {
  // A root has no parent to ask, so it is looked up in the application's tree; a root of another
  // ListTree gets -1.
  if (parent_ == nullptr) {
    const ListTree& tree = Lists();
    for (int i = 0; i < tree.RootCount(); ++i)
      if (tree.Root(i) == this) return i;
    return -1;
  }
  for (int i = 0; i < parent_->Count(); ++i)
    if (parent_->Child(i) == this) return i;
  return -1;
}

int ListNode::Level() const {
  int level = 0;
  for (const ListNode* p = parent_; p != nullptr; p = p->parent_) ++level;
  return level;
}

// ---- tree -------------------------------------------------------------------------

ListTree& Lists() {
  static ListTree tree;
  return tree;
}

// Contains runs first in this and the next functions because the pointer may be stale; each call
// may walk the whole tree.
ListNode* LiveNode(ListNode* node) { return node != nullptr && Lists().Contains(node) ? node : nullptr; }

int LiveCount(const ListNode* node) { return node != nullptr && Lists().Contains(node) ? node->Count() : 0; }

ListNode* LiveChild(const ListNode* node, int index) {
  return node != nullptr && Lists().Contains(node) ? node->Child(index) : nullptr;
}

ListObject* LiveEntry(const ListNode* node, int index) {
  const ListNode* child = LiveChild(node, index);
  return child != nullptr ? child->Entry() : nullptr;
}

BasicObject* NextListedObject(const ListNode* node, std::int32_t& cursor) {
  // The list is looked up again at every step, so it may be deleted between calls. With members
  // (no object, A, B) and cursor 0, the calls return A (cursor 2), B (cursor 3), then nullptr.
  // Removing a member already passed shifts the others down, and the walk then skips one.
  while (cursor >= 0 && cursor < LiveCount(node)) {
    const ListObject* e = LiveEntry(node, cursor++);
    if (e != nullptr && e->Item != nullptr) return e->Item;
  }
  return nullptr;
}

ListNode* ListTree::Root(int i) const {
  if (i < 0 || i >= RootCount()) return nullptr;
  return roots_[static_cast<std::size_t>(i)].get();
}

namespace {
int CountBelow(const ListNode& node) {
  int n = 1;
  for (int i = 0; i < node.Count(); ++i) n += CountBelow(*node.Child(i));
  return n;
}

// A node counts as part of its own subtree.
bool IsInSubtree(const ListNode* node, const ListNode* top) {
  for (const ListNode* p = node; p != nullptr; p = p->Parent())
    if (p == top) return true;
  return false;
}
}  // namespace

int ListTree::NodeCount() const {
  int n = 0;
  for (const auto& r : roots_) n += CountBelow(*r);
  return n;
}

ListNode* ListTree::AddRoot(const std::string& text, std::int32_t image, std::unique_ptr<ListObject> entry) {
  return AddChild(nullptr, text, image, std::move(entry));
}

// Parent is followed without a Contains test, so it must be a live node. Observers are told once
// the node is linked in, when they can already find it.
ListNode* ListTree::AddChild(ListNode* parent, const std::string& text, std::int32_t image,
                             std::unique_ptr<ListObject> entry) {
  auto node = std::make_unique<ListNode>();
  node->Text = text;
  node->ImageIndex = image;
  node->entry_ = std::move(entry);
  node->parent_ = parent;
  ListNode* raw = node.get();
  (parent != nullptr ? parent->children_ : roots_).push_back(std::move(node));
  NotifyChanged();
  return raw;
}

ListNode* ListTree::AddObject(ListNode* parent, BasicObject* item) {
  if (item == nullptr) return nullptr;
  return AddChild(parent, item->ShortName, ObjectImageIndex(item->TypeCode), std::make_unique<ListObject>(item));
}

std::vector<std::unique_ptr<ListNode>>& ListTree::SiblingsOf(ListNode* node) {
  return node->parent_ != nullptr ? node->parent_->children_ : roots_;
}

// Unlinks the node without telling observers. The result owns the whole subtree: the caller either
// inserts it again or lets it go, which frees it.
std::unique_ptr<ListNode> ListTree::Take(ListNode* node) {
  auto& siblings = SiblingsOf(node);
  auto it = std::find_if(siblings.begin(), siblings.end(), [node](const auto& p) { return p.get() == node; });
  if (it == siblings.end()) return nullptr;
  std::unique_ptr<ListNode> owned = std::move(*it);
  siblings.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

void ListTree::NotifyRemoving(ListNode& node) {
  // Children are reported before their parent, while the subtree is still whole and linked.
  for (int i = 0; i < node.Count(); ++i) NotifyRemoving(*node.Child(i));
  // The loop runs over a copy, so an observer may add or remove observers from inside its call
  // without upsetting the iteration.
  std::vector<ListTreeObserver*> obs = observers_;
  for (ListTreeObserver* o : obs) o->NodeRemoving(node);
}

void ListTree::NotifyChanged() {
  std::vector<ListTreeObserver*> obs = observers_;
  for (ListTreeObserver* o : obs) o->TreeChanged();
}

bool ListTree::Contains(const ListNode* node) const {
  // Compared by address only: a pointer kept by an object whose node is gone
  // must not be followed.
  if (node == nullptr) return false;
  // A lambda cannot name itself, so it is handed to itself as self in order to recurse.
  auto in = [node](auto&& self, const ListNode& n) -> bool {
    if (&n == node) return true;
    for (int i = 0; i < n.Count(); ++i)
      if (self(self, *n.Child(i))) return true;
    return false;
  };
  for (const auto& r : roots_)
    if (in(in, *r)) return true;
  return false;
}

// A null, stale or already deleted pointer is harmless here. Observers get NodeRemoving only, with
// no TreeChanged afterwards.
void ListTree::Delete(ListNode* node) {
  if (!Contains(node)) return;
  NotifyRemoving(*node);
  Take(node);  // freed here with its subtree and entries
}

bool ListTree::MoveBefore(ListNode* node, ListNode* target) {
  if (!Contains(node) || !Contains(target) || node == target) return false;
  // Taking the node out would take the target with it, leaving a branch that hangs from itself.
  if (IsInSubtree(target, node)) return false;
  std::unique_ptr<ListNode> owned = Take(node);
  ListNode* parent = target->parent_;
  auto& siblings = parent != nullptr ? parent->children_ : roots_;
  // The target's place is searched for after Take, as the removal may have shifted it: moving A
  // before C in (A, B, C) leaves (B, C), and inserting at C gives (B, A, C).
  auto it = std::find_if(siblings.begin(), siblings.end(), [target](const auto& p) { return p.get() == target; });
  owned->parent_ = parent;
  siblings.insert(it, std::move(owned));
  NotifyChanged();
  return true;
}

bool ListTree::MoveToEnd(ListNode* node, ListNode* parent) {
  if (!Contains(node)) return false;
  // This also refuses the node itself as its new parent. A node already under that parent just
  // moves to the end.
  if (parent != nullptr && (!Contains(parent) || IsInSubtree(parent, node))) return false;
  std::unique_ptr<ListNode> owned = Take(node);
  owned->parent_ = parent;
  (parent != nullptr ? parent->children_ : roots_).push_back(std::move(owned));
  NotifyChanged();
  return true;
}

void ListTree::Clear() {
  // All roots are reported before any is freed, so observers still see the complete tree.
  for (auto& r : roots_) NotifyRemoving(*r);
  roots_.clear();
  NotifyChanged();
}

void ListTree::RemoveEntriesFor(const BasicObject* obj, ListNode* top) {
  if (obj == nullptr) return;
  // Nodes are collected first and deleted afterwards, because deleting during the walk would shift
  // the child indexes it relies on.
  std::vector<ListNode*> doomed;
  // Collects the highest matching nodes only; their subtrees go with them.
  auto visit = [&](auto&& self, ListNode* node) -> void {
    for (int i = 0; i < node->Count(); ++i) {
      ListNode* c = node->Child(i);
      if (c->Entry() != nullptr && c->Entry()->Item == obj)
        doomed.push_back(c);
      else
        self(self, c);
    }
  };
  if (top != nullptr) {
    // Only nodes below top are tested; top itself stays even if its entry stands for the object.
    visit(visit, top);
  } else {
    for (auto& r : roots_) {
      // visit looks at children only, so the roots need their own test.
      if (r->Entry() != nullptr && r->Entry()->Item == obj)
        doomed.push_back(r.get());
      else
        visit(visit, r.get());
    }
  }
  for (ListNode* n : doomed) Delete(n);
}

ListNode* ListTree::FindRoot(const std::string& text) const {
  for (const auto& r : roots_)
    if (r->Text == text) return r.get();
  return nullptr;
}

void ListTree::AddObserver(ListTreeObserver* observer) {
  // Adding an observer twice has no effect, so it gets one call per event. Observers are not owned
  // and must be removed before they are destroyed.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void ListTree::RemoveObserver(ListTreeObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void ListTree::DropNode(ListNode* dragged, ListNode* target) {
  if (!Contains(dragged) || !Contains(target) || dragged == target) return;
  if (target->IsRoot()) {
    if (dragged->IsRoot())
      MoveBefore(dragged, target);
    else
      MoveToEnd(dragged, target);
  } else if (!dragged->IsRoot()) {
    MoveBefore(dragged, target);
  }
}

// Source is only read and may belong to another tree. Its children are not copied.
ListNode* ListTree::DropCopy(const ListNode& source, ListNode* target) {
  if (!Contains(target)) return nullptr;
  std::unique_ptr<ListObject> entry;
  if (source.Entry() != nullptr) {
    entry = std::make_unique<ListObject>(*source.Entry());
    entry->Button = ViewButtonHandle::None;  // a button belongs to the entry it was made for
  }
  ListNode* parent = target->IsRoot() ? target : target->Parent();
  return AddChild(parent, source.Text, source.ImageIndex, std::move(entry));
}

// ---- default lists and the LISTS section ------------------------------------------

void BuildDefaultLists() {
  // The three roots are always appended, so a second call without clearing the tree would add a
  // second set.
  ListTree& tree = Lists();
  ListNode* modes = tree.AddRoot(kModesOfOperation, 13);
  ListNode* experiments = tree.AddRoot(kAllExperiments, 1);
  ListNode* variables = tree.AddRoot(kAllVariables, 4);
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    switch (o->TypeCode) {
      case ObjectType::Experiment: tree.AddChild(experiments, o->ShortName, 1, std::make_unique<ListObject>(o)); break;
      case ObjectType::Variable: tree.AddChild(variables, o->ShortName, 4, std::make_unique<ListObject>(o)); break;
      case ObjectType::Spreadsheet: tree.AddChild(modes, o->ShortName, 10, std::make_unique<ListObject>(o)); break;
      case ObjectType::Document: tree.AddChild(modes, o->ShortName, 11, std::make_unique<ListObject>(o)); break;
      case ObjectType::Screen: tree.AddChild(modes, o->ShortName, 9, std::make_unique<ListObject>(o)); break;
      default: break;
    }
  }
}

void ReadLists() {
  // The default lists go in first, so FindRoot meets them before a list of the same name from the
  // file.
  BuildDefaultLists();
  ListTree& tree = Lists();
  ModelTextIn& in = Input();
  ListNode* current = nullptr;
  while (!in.Eof()) {
    std::string raw = in.ReadLine();
    // A completely empty line ends the section, while one holding only spaces is trimmed to
    // nothing below and skipped.
    if (raw.empty()) break;
    std::string line = raw;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    // A line without a leading tab starts a new list, and the tabbed lines after it name its
    // members: "Growth" followed by a tab and "GDP" gives a root Growth with the member GDP.
    if (line[0] != '\t') {
      current = tree.AddRoot(line, 13);
      continue;
    }
    std::string name = line.substr(1);
    // The search does not stop at the first match, so every object with that short name is added;
    // an unknown name adds nothing.
    for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
      if (o->ShortName == name) tree.AddObject(current, o);
  }
}

}  // namespace qx::engine
