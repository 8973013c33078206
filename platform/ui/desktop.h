#pragma once
// The desktop around the program: clipboard, screen size, beep, keyboard
// state.  Opening links and files goes through the interaction service
// (OpenDocument in interaction.h) so that tests can record it.

#include <functional>
#include <QImage>
#include <QWidget>
#include <string>

namespace qx {

void SetClipboardText(const std::string& text);
std::string ClipboardText();
void SetClipboardImage(const QImage& image);
QImage ClipboardImage();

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

}  // namespace qx
