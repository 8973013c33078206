#pragma once
// The frame that a form draws itself when the window system's frame is
// switched off: border metrics per border style (replaceable in tests), the
// hit-test codes, the system commands, the system menu, and the events a
// form sends to itself (and to whatever hooks it) for the parts of the frame
// that are not the client area: hit test, painting, activation, mouse,
// system commands and tracking limits.

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/font.h"

class QWidget;

namespace qx {

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;

// Where a window point lies: the answers of a hit test.
enum THitTest {
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTSYSMENU = 3,
  HTMENU = 5,
  HTMINBUTTON = 8,
  HTMAXBUTTON = 9,
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
  HTBORDER = 18,
  HTCLOSE = 20,
  HTHELP = 21,
};
bool IsSizingHitTest(int code);

// System commands (the low four bits are free for the sender).
constexpr unsigned SC_SIZE = 0xF000;
constexpr unsigned SC_MOVE = 0xF010;
constexpr unsigned SC_DRAGMOVE = 0xF012;  // moving by dragging the caption
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_MAXIMIZE = 0xF030;
constexpr unsigned SC_CLOSE = 0xF060;
constexpr unsigned SC_RESTORE = 0xF120;
constexpr unsigned SC_TASKLIST = 0xF130;
constexpr unsigned SC_CONTEXTHELP = 0xF180;

// The window system's figures for frames, captions and menus.
struct TFrameMetrics {
  int CxFrame = 4, CyFrame = 4;        // sizing frame
  int CxDlgFrame = 3, CyDlgFrame = 3;  // fixed frame
  int CxBorder = 1, CyBorder = 1;
  int CxEdge = 2, CyEdge = 2;  // a 3-D edge
  int CaptionHeight = 18, CaptionWidth = 18;      // caption bar, caption button
  int SmCaptionHeight = 15, SmCaptionWidth = 15;  // the same for tool windows
  int MenuHeight = 19;
  int CyCursor = 32;
  TFont CaptionFont{"MS Sans Serif", -11, fsBold, clCaptionText, 0};
  TFont SmCaptionFont{"Small Fonts", -9, fsBold, clCaptionText, 0};
  // The look of the newer window systems: new-style controls and captions
  // in two colours.
  bool NewStyleControls = true;
  bool SystemGradientCaptions = true;
  int ScreenBitsPerPixel = 32;
};
const TFrameMetrics& FrameMetrics();
void SetFrameMetrics(const TFrameMetrics& m);
// Installs other figures for the lifetime of the object (tests).
class ScopedFrameMetrics {
 public:
  explicit ScopedFrameMetrics(const TFrameMetrics& m);
  ~ScopedFrameMetrics();
  ScopedFrameMetrics(const ScopedFrameMetrics&) = delete;
  ScopedFrameMetrics& operator=(const ScopedFrameMetrics&) = delete;

 private:
  TFrameMetrics saved_;
};

// The frame and caption of a border style (all 0 for bsNone).
struct TFrameSizes {
  int FrameWidth = 0, FrameHeight = 0, CaptionHeight = 0, CaptionButtonWidth = 0;
};
TFrameSizes FrameSizesFor(TFormBorderStyle border);

// One line of a system menu: a command, or a separator (Command 0).
struct TSystemMenuItem {
  unsigned Command = 0;
  std::string Text;
  bool Checked = false;
  bool Enabled = true;
};

// The menu behind a window's icon (also a right click on the caption and
// Alt+Space).  Items are found by command.
class TSystemMenu {
 public:
  TSystemMenu();
  const std::vector<TSystemMenuItem>& Items() const { return items_; }
  void AppendSeparator();
  void Append(unsigned command, const std::string& text);
  // False when no item has that command.
  bool Modify(unsigned command, const std::string& text, bool checked = false);
  const TSystemMenuItem* Find(unsigned command) const;
  bool Enable(unsigned command, bool enabled);

 private:
  std::vector<TSystemMenuItem> items_;
};

// The events of the frame.  A form sends them to itself; hooks on the form
// see them first and may change them or keep them from the form, which
// then does what the window system would have done.
struct TFrameEventTypes {
  static QEvent::Type HitTest();
  static QEvent::Type Paint();
  static QEvent::Type Activate();
  static QEvent::Type Mouse();
  static QEvent::Type SysCommand();
  static QEvent::Type MinMaxInfo();
  static QEvent::Type EraseBackground();
  static QEvent::Type ContextHelp();
};

// Where is Pos (window pixels)?  Result comes filled with the frame's own
// answer.  For a point of the client area, Control is the lightweight
// control there, if any.
class TNCHitTestEvent : public QEvent {
 public:
  TNCHitTestEvent(QPoint pos, int result, QWidget* control)
      : QEvent(TFrameEventTypes::HitTest()), Pos(pos), Result(result), Control(control) {}
  QPoint Pos;
  int Result;
  QWidget* Control;
};

// The frame has been drawn into Image (the whole window, window pixels); a
// hook may draw its caption over it.
class TNCPaintEvent : public QEvent {
 public:
  TNCPaintEvent(QImage* image, bool active) : QEvent(TFrameEventTypes::Paint()), Image(image), Active(active) {}
  QImage* Image;
  bool Active;
};

// The caption turns active or inactive.
class TNCActivateEvent : public QEvent {
 public:
  explicit TNCActivateEvent(bool active) : QEvent(TFrameEventTypes::Activate()), Active(active) {}
  bool Active;
};

// A mouse event outside the client area (or on a spot the hit test gave to
// the frame).  Kind is QEvent::MouseButtonPress, MouseButtonRelease,
// MouseButtonDblClick or MouseMove; Pos in window pixels.
class TNCMouseEvent : public QEvent {
 public:
  TNCMouseEvent(QEvent::Type kind, Qt::MouseButton button, QPoint pos, QPoint globalPos, int hitTest)
      : QEvent(TFrameEventTypes::Mouse()),
        Kind(kind),
        Button(button),
        Pos(pos),
        GlobalPos(globalPos),
        HitTest(hitTest) {}
  QEvent::Type Kind;
  Qt::MouseButton Button;
  QPoint Pos;
  QPoint GlobalPos;
  int HitTest;
};

// A system command.  AfterTheFact: the window system has already done it
// (a minimize from the task bar); keeping the event from the form asks the
// form to undo it.
class TSysCommandEvent : public QEvent {
 public:
  TSysCommandEvent(unsigned command, QPoint globalPos, bool afterTheFact = false)
      : QEvent(TFrameEventTypes::SysCommand()), Command(command), GlobalPos(globalPos), AfterTheFact(afterTheFact) {}
  unsigned Command;
  QPoint GlobalPos;
  bool AfterTheFact;
};

// The smallest and largest size the user may give the window.
class TMinMaxInfoEvent : public QEvent {
 public:
  TMinMaxInfoEvent(QSize minTrack, QSize maxTrack)
      : QEvent(TFrameEventTypes::MinMaxInfo()), MinTrackSize(minTrack), MaxTrackSize(maxTrack) {}
  QSize MinTrackSize;
  QSize MaxTrackSize;
};

// The client area's background is due (Image: client pixels).  A hook that
// paints it keeps the event from the form.
class TEraseBackgroundEvent : public QEvent {
 public:
  explicit TEraseBackgroundEvent(QImage* image) : QEvent(TFrameEventTypes::EraseBackground()), Image(image) {}
  QImage* Image;
};

// Context help asked for by a click in the help mode (Control is the control
// under the point, a disabled one too, nullptr on the form itself), or by F1
// (Control is the control with the focus, or the form); GlobalPos is the
// point, or the mouse pointer's place for F1.  The form does nothing more
// with it; a hook that answers it accepts it, and an F1 that none answered
// goes on as any other key.
class TContextHelpEvent : public QEvent {
 public:
  TContextHelpEvent(QWidget* control, QPoint globalPos)
      : QEvent(TFrameEventTypes::ContextHelp()), Control(control), GlobalPos(globalPos) {}
  QWidget* Control;
  QPoint GlobalPos;
};

}  // namespace qx
