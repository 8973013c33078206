/*
 * Reads the Lists tree for the strips and the view bar: nodes give their children, children their
 * entries, entries their objects, and whole lists can be copied.
 */
#include "shell/toolbox/list_entries.h"

#include <memory>
#include <utility>

namespace qx::shell {

using engine::BasicObject;
using engine::ListNode;
using engine::ListObject;

std::vector<ListNode*> ChildrenOf(ListNode* node) {
  std::vector<ListNode*> out;
  // The pointer is looked up in the tree before anything is read through it, so a deleted node
  // gives an empty list.
  if (node == nullptr || !engine::Lists().Contains(node)) return out;
  for (int i = 0; i < node->Count(); ++i) out.push_back(node->Child(i));
  return out;
}

std::vector<ListObject*> EntriesOf(ListNode* node) {
  std::vector<ListObject*> out;
  for (ListNode* child : ChildrenOf(node))
    if (child->Entry() != nullptr && child->Entry()->Item != nullptr) out.push_back(child->Entry());
  return out;
}

BasicObject* ItemOf(const ListNode* node) {
  return node != nullptr && node->Entry() != nullptr ? node->Entry()->Item : nullptr;
}

ListNode* CopyList(const std::string& text, std::int32_t image, ListNode* from) {
  auto& tree = engine::Lists();
  ListNode* root = tree.AddRoot(text, image);
  for (ListNode* child : ChildrenOf(from)) {
    std::unique_ptr<ListObject> entry;
    // The copy gets a ListObject of its own, so deleting the copied list leaves the source's
    // entries alone.
    if (child->Entry() != nullptr) entry = std::make_unique<ListObject>(*child->Entry());
    tree.AddChild(root, child->Text, child->ImageIndex, std::move(entry));
  }
  return root;
}

}  // namespace qx::shell
