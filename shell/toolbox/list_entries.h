#pragma once
// The entries of the Lists tree's nodes as the tool box and the view bar's
// services walk them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/lists_tree.h"

namespace qx::shell {

// The children of a list node that is still in the tree (none when it is gone).
std::vector<engine::ListNode*> ChildrenOf(engine::ListNode* node);
// The entries of those children that stand for an object.
std::vector<engine::ListObject*> EntriesOf(engine::ListNode* node);
// The object a node's entry stands for (nullptr when none).
engine::BasicObject* ItemOf(const engine::ListNode* node);
// Copies the children of From (text, image, entry) under a new root.
engine::ListNode* CopyList(const std::string& text, std::int32_t image, engine::ListNode* from);

}  // namespace qx::shell
