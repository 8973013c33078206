#pragma once
// A lightweight control: a child widget without a focus of its own that paints
// itself, knows whether it holds the mouse (pressed on it and not yet
// released), answers messages sent to it (Perform) and broadcasts them to its
// sibling controls, reacts to the mnemonic of its caption ("&x" with Alt) and
// accepts the program's own drags (rows of a list view) dropped on it.
// Also the look the platform stands for (kOsIdentity).

#include <QShortcut>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

namespace qx {

// What the program reports of the system it runs on: new-style controls and
// a minor version that is not 0 (the later look of buttons).
struct TOsIdentity {
  bool NewStyleControls;
  int MinorVersion;
};
constexpr TOsIdentity kOsIdentity{true, 10};

// Control messages between our own controls.
constexpr unsigned CM_BASE = 0xB000;
constexpr unsigned CM_BUTTONPRESSED = CM_BASE + 10;

// The mnemonic letter of a caption ("&Open" -> 'O', "&&" is a plain "&"),
// upper-cased; 0 when there is none.
char MnemonicOf(const std::string& caption);

class TGraphicControl : public TControlOf<QWidget> {
 public:
  explicit TGraphicControl(QWidget* parent);

  std::string Caption() const { return caption_; }
  virtual void SetCaption(const std::string& caption);

  // True from a left press on the control until the release.
  bool MouseCapture() const { return capture_; }
  void ReleaseCapture() { capture_ = false; }

  // A message sent to this control; the default answers 0.
  virtual std::intptr_t Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);
  // Sends the message to every control on `parent` (this one included) that
  // answers messages: graphic controls and controls that forward to one.
  static void Broadcast(QWidget* parent, unsigned msg, std::intptr_t wParam, std::intptr_t lParam);

  // The caption's mnemonic was typed; true when the control used it.
  virtual bool DialogChar() { return false; }

  // Drops of the program's own drags.  OnDragOver decides whether a drop is
  // accepted (default: no); OnDragDrop receives it.
  std::function<void(const TDragSource& source, bool& accept)> OnDragOver;
  std::function<void(const TDragSource& source)> OnDragDrop;

  // Shows the control's hint as the application's hint while the pointer is
  // over it.
  void SetHintText(const std::string& hint);

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dragMoveEvent(QDragMoveEvent*) override;
  void dropEvent(QDropEvent*) override;

 private:
  std::string caption_;
  bool capture_ = false;
  QShortcut* mnemonic_ = nullptr;
};

// A control that holds a graphic control answers the messages sent to it by
// handing them on.
class TMessageForwarder {
 public:
  virtual ~TMessageForwarder() = default;
  virtual std::intptr_t ForwardMessage(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

}  // namespace qx
