// The Lists tree: the store of every object's member lists (a project's views,
// a model's equations, a view's series ...) and of the named lists that the
// model file's LISTS section defines. The Lists window only shows it.
//
// The tree owns its nodes, and each node owns its entry (a ListObject whose
// Item points at the object the node stands for).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/basic_object.h"

namespace qx::engine {

// The Lists window's pictures of the nodes that stand for objects.
inline constexpr std::int32_t kExperimentImage = 1;
inline constexpr std::int32_t kModelImage = 2;
inline constexpr std::int32_t kEquationImage = 3;
inline constexpr std::int32_t kVariableImage = 4;
inline constexpr std::int32_t kProjectImage = 12;

class ListTree;

class ListNode {
 public:
  std::string Text;
  std::int32_t ImageIndex = 0;

  ListNode* Parent() const { return parent_; }
  ListObject* Entry() const { return entry_.get(); }
  // Replaces the entry (the old one is freed).
  void SetEntry(std::unique_ptr<ListObject> entry) { entry_ = std::move(entry); }
  int Count() const { return static_cast<int>(children_.size()); }
  // Child I (0-based), nullptr out of range.
  ListNode* Child(int i) const;
  // Position among its siblings (roots: among the roots).
  int Index() const;
  // Depth: 0 for a root.
  int Level() const;
  bool IsRoot() const { return parent_ == nullptr; }

 private:
  friend class ListTree;
  ListNode* parent_ = nullptr;
  std::unique_ptr<ListObject> entry_;
  std::vector<std::unique_ptr<ListNode>> children_;
};

// Told about changes, so that a window can follow the tree.
class ListTreeObserver {
 public:
  virtual ~ListTreeObserver() = default;
  // Before Node (and its subtree) is deleted.
  virtual void NodeRemoving(ListNode& node) = 0;
  // After nodes were added or moved.
  virtual void TreeChanged() = 0;
};

class ListTree {
 public:
  ListTree() = default;
  ListTree(const ListTree&) = delete;
  ListTree& operator=(const ListTree&) = delete;

  int RootCount() const { return static_cast<int>(roots_.size()); }
  ListNode* Root(int i) const;
  bool Empty() const { return roots_.empty(); }
  // Number of nodes at every level.
  int NodeCount() const;

  // A new root at the end of the roots.
  ListNode* AddRoot(const std::string& text, std::int32_t image,
                    std::unique_ptr<ListObject> entry = nullptr);
  // A new last child of Parent (nullptr: a new root).
  ListNode* AddChild(ListNode* parent, const std::string& text, std::int32_t image,
                     std::unique_ptr<ListObject> entry = nullptr);
  // A new last child standing for Item: text its ShortName, image by its type.
  ListNode* AddObject(ListNode* parent, BasicObject* item);

  // Deletes Node with its subtree.
  void Delete(ListNode* node);
  // Moves Node in front of Target, at Target's level. Moving a node into its
  // own subtree is refused (returns false).
  bool MoveBefore(ListNode* node, ListNode* target);
  // Moves Node to be the last child of Parent (nullptr: the last root).
  bool MoveToEnd(ListNode* node, ListNode* parent);
  // Deletes every node. (The engine clears the tree only together with the
  // registry, in ResetCounts; objects' member-list pointers would dangle.)
  void Clear();

  // Deletes every node whose entry stands for Obj, under Top (nullptr: the
  // whole tree).
  void RemoveEntriesFor(const BasicObject* obj, ListNode* top = nullptr);
  // First root with this exact text.
  ListNode* FindRoot(const std::string& text) const;
  // True when Node belongs to this tree (Node itself is never dereferenced).
  bool Contains(const ListNode* node) const;

  void AddObserver(ListTreeObserver* observer);
  void RemoveObserver(ListTreeObserver* observer);

  // The drag and drop of the Lists window: Dragged dropped onto Target.
  // Onto a root: a child becomes its last child, a root moves in front of it.
  // Onto a member: a child moves in front of it, a root stays.
  void DropNode(ListNode* dragged, ListNode* target);
  // A node dragged from another tree (the object editor's): a copy with the
  // same text and a copy of the entry, added as Target's last child when
  // Target is a root, else at the end of Target's level.
  ListNode* DropCopy(const ListNode& source, ListNode* target);

 private:
  std::vector<std::unique_ptr<ListNode>>& SiblingsOf(ListNode* node);
  std::unique_ptr<ListNode> Take(ListNode* node);
  void NotifyRemoving(ListNode& node);
  void NotifyChanged();

  std::vector<std::unique_ptr<ListNode>> roots_;
  std::vector<ListTreeObserver*> observers_;
};

// The application's Lists tree.
ListTree& Lists();

// A member list that its owner keeps by pointer may have been deleted from
// the tree already. These answer for such a list: the node while it is still
// in the application's tree (else nullptr), its number of members (0 when
// gone), and member Index's node and entry (nullptr when gone or out of range).
ListNode* LiveNode(ListNode* node);
int LiveCount(const ListNode* node);
ListNode* LiveChild(const ListNode* node, int index);
ListObject* LiveEntry(const ListNode* node, int index);
// One step of a walk over the objects of such a list: the object of the
// first entry from Cursor on that has one, with Cursor moved past it;
// nullptr at the end (or when the list is gone).
BasicObject* NextListedObject(const ListNode* node, std::int32_t& cursor);

// Names and images of the default lists.
inline constexpr const char* kModesOfOperation = "Modes of Operation";
inline constexpr const char* kAllExperiments = "All Experiments";
inline constexpr const char* kAllVariables = "All Variables";

// Adds the default lists: "Modes of Operation", "All Experiments" and
// "All Variables", filled from the registry.
void BuildDefaultLists();
// Reads the LISTS section from ModelInput (after the default lists).
void ReadLists();

}  // namespace qx::engine
