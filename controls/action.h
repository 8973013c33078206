#pragma once
// Actions: a command with a caption, hint, checked and enabled state and a
// picture from an image list, shared by the controls linked to it.  A control
// links through a TActionLink of its own kind, which passes each change of
// the action on to the control.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/list_view.h"

namespace qx {

class TActionLink;

class TAction {
 public:
  TAction() = default;
  TAction(const TAction&) = delete;
  TAction& operator=(const TAction&) = delete;
  // The linked controls let go of the action.
  ~TAction();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& h);
  bool Checked() const { return checked_; }
  void SetChecked(bool c);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int i);
  // The pictures ImageIndex points into; not owned.
  const TImageList* Images() const { return images_; }
  void SetImages(const TImageList* images);

  std::function<void()> OnExecute;
  // Runs OnExecute; false when there is none.
  bool Execute();

 private:
  friend class TActionLink;
  // Tells every link that something changed.
  void Change();

  std::string caption_;
  std::string hint_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  int imageIndex_ = -1;
  const TImageList* images_ = nullptr;
  std::vector<TActionLink*> links_;
};

// One control's tie to an action.  Each property setter is called with the
// new value before the action stores it, so a link can still compare with the
// old one; Changed follows every change.
class TActionLink {
 public:
  TActionLink() = default;
  TActionLink(const TActionLink&) = delete;
  TActionLink& operator=(const TActionLink&) = delete;
  virtual ~TActionLink();

  TAction* Action() const { return action_; }
  void SetAction(TAction* a);
  bool Execute() { return action_ && action_->Execute(); }

  virtual void SetCaption(const std::string&) {}
  virtual void SetHint(const std::string&) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetVisible(bool) {}
  virtual void Changed() {}
  // The action is being destroyed.
  virtual void ActionGone() {}

 private:
  friend class TAction;
  TAction* action_ = nullptr;
};

}  // namespace qx
