#pragma once
// The main window's start picture: 179 x 181 pixels on a white background
// with one closed shape in its middle, which gives the window its shape
// until the model application is loaded; and the program's icon.

#include <QImage>

namespace qx::shell {

constexpr int kStartPictureWidth = 179;
constexpr int kStartPictureHeight = 181;
QImage StartPicture();

// The program's icon (32 x 32): the start picture's shape and rising line,
// drawn in every caption before its text.
QImage ProgramIcon();

}  // namespace qx::shell
