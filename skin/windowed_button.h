#pragma once
// The skinned windowed button (ToxCustomButton, published as ToxButton): a
// focusable push button for dialogs, with tab order, Default and Cancel,
// ModalResult and a Kind (OK, Cancel, Help, Yes, No, Close), worked by the
// mouse and the keyboard (Space, Enter, Escape, the caption's mnemonic); its
// face is a graphic button it owns that covers it.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/graphic_control.h"
#include "skin/graphic_button.h"

namespace qx::skin {

enum ToxBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose };

class ToxCustomButton : public TControlOf<QWidget>, public TDialogKeyControl, public TMessageForwarder {
  Q_OBJECT

 public:
  explicit ToxCustomButton(QWidget* parent);
  ~ToxCustomButton() override;

  ToxCustomGraphicButton& Inner() { return *inner_; }

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  TCaptionStrings& Lines() { return *lines_; }
  ToxBtnKind Kind() const;
  void SetKind(ToxBtnKind k);
  bool Default() const { return default_; }
  void SetDefault(bool d);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool c) { cancel_ = c; }
  int ModalResult = 0;
  void SetPopupMenu(QMenu* m) { inner_->SetPopupMenu(m); }

  // Runs the button's command: for bkHelp the application's help of the
  // first control up the parent chain (this button first) that has a help
  // context, and nothing else; closing the form for bkClose; otherwise (and
  // when there is no such control or form) the modal result and OnClick.
  virtual void Click();
  std::function<void()> OnClick;
  std::function<void()> OnChange;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

  bool DialogKey(int key) override;
  // The caption's accelerator (Alt and its "&" letter, wherever the keys
  // are in the window), Return on the default look, Escape on a cancel
  // button: a toggle toggles and clicks, a menu button drops its menu, any
  // other clicks. False for a button that cannot take the focus.
  bool Accelerator();
  std::intptr_t ForwardMessage(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;

 protected:
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  void UpdateDefaultLook();
  ToxCustomGraphicButton* inner_;
  std::unique_ptr<TCaptionStrings> lines_;
  std::string caption_;
  ToxBtnKind kind_ = bkCustom;
  bool default_ = false;
  bool cancel_ = false;
  bool spaceHeld_ = false;
  QMetaObject::Connection focusWatch_;
};

class ToxButton : public ToxCustomButton {
  Q_OBJECT

 public:
  using ToxCustomButton::ToxCustomButton;
};

}  // namespace qx::skin
