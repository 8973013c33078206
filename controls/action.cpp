/*
 * Keeps a command's state and passes its changes on to the links of the controls that share it.
 * Action and link point at each other: SetAction adds and removes the list entry, and either
 * side's destructor clears the other's reference. Notices go over a copy of the list, since a
 * callback may link or unlink meanwhile.
 */
#include "controls/action.h"

#include <algorithm>

#include "platform/ui/exception_barrier.h"

namespace qx {

TAction::~TAction() {
  const std::vector<TActionLink*> links = links_;
  for (TActionLink* l : links) {
    // Cleared first, so ActionGone already finds no action.
    l->action_ = nullptr;
    l->ActionGone();
  }
}

void TAction::Change() {
  const std::vector<TActionLink*> links = links_;
  for (TActionLink* l : links) l->Changed();
}

// Each setter tells the links the new value, stores it, then reports the change.
#define QX_ACTION_SETTER(Name, Type, member)                 \
  void TAction::Set##Name(Type v) {                          \
    if (v == member) return;                                 \
    const std::vector<TActionLink*> links = links_;          \
    for (TActionLink* l : links) l->Set##Name(v);            \
    member = v;                                              \
    Change();                                                \
  }
QX_ACTION_SETTER(Caption, const std::string&, caption_)
QX_ACTION_SETTER(Hint, const std::string&, hint_)
QX_ACTION_SETTER(Checked, bool, checked_)
QX_ACTION_SETTER(Enabled, bool, enabled_)
QX_ACTION_SETTER(Visible, bool, visible_)
#undef QX_ACTION_SETTER

void TAction::SetImageIndex(int i) {
  if (i == imageIndex_) return;
  // Links have no setter for the picture; Changed is their only notice.
  imageIndex_ = i;
  Change();
}

void TAction::SetImages(const TImageList* images) {
  if (images == images_) return;
  images_ = images;
  Change();
}

bool TAction::Execute() {
  if (!OnExecute) return false;
  Guarded(OnExecute);
  return true;
}

TActionLink::~TActionLink() { SetAction(nullptr); }

void TActionLink::SetAction(TAction* a) {
  if (a == action_) return;
  // Leaving the old list before joining the new one keeps a link in one list at most.
  if (action_) {
    auto& links = action_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  action_ = a;
  if (a) a->links_.push_back(this);
}

}  // namespace qx
