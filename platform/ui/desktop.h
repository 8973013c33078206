#pragma once
// The desktop around the program: clipboard, screen size, beep, keyboard
// state.  Opening links and files goes through the interaction service
// (OpenDocument in interaction.h) so that tests can record it.

#include <QImage>
#include <QMimeData>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qx {

void SetClipboardText(const std::string& text);
std::string ClipboardText();
void SetClipboardImage(const QImage& image);
QImage ClipboardImage();

// What a paste or a drop brings, read once into data of the program's own
// before anything of it is inserted.  Another program's clipboard is read
// while the program waits: its owner may go away meanwhile, and the data
// the toolkit hands on then offers nothing, not even its formats (the
// toolkit's text controls fail on such data).  What text controls insert is
// copied: the text, HTML, the toolkit's rich text, RTF, file addresses and,
// with Pictures, the picture.  nullptr when nothing could be read: there is
// nothing to insert.
std::unique_ptr<QMimeData> OwnCopyOfPastedData(const QMimeData* source, bool pictures = true);

// A picture of a window's client area (for copying a view).
QImage GrabClient(QWidget* w);

int ScreenWidth();
int ScreenHeight();

void Beep();
// Beeps go through a replaceable service (tests count them); nullptr: the
// system's. Returns the previous one.
std::function<void()> SetBeepService(std::function<void()> service);

// Keys held at the latest input event (a click's Shift or Ctrl).
bool ShiftDown();
bool CtrlDown();

// Whether a window manager looks after the program's windows: on X11 one
// that announces itself on the root window; on other platforms (and the
// offscreen one of the tests) windows count as managed. Without one nobody
// draws frames, places, stacks or closes windows but the program itself.
bool WindowManagerRunning();
// The name the running window manager gives itself; empty without one.
std::string WindowManagerName();
// Tests choose the answer; nullopt asks the display again.
void SetWindowManagerOverride(std::optional<bool> running);
// The frame the running window manager will give a top-level window that has
// yet to show, as it answers when asked; null where it does not answer (no
// window manager, or one that does not tell). Creates the window's handle.
QMargins FrameToCome(QWidget& window);

}  // namespace qx
