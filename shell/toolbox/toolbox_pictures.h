#pragma once
// The small pictures of the tool box's skinned buttons, drawn in code on a
// white ground (the buttons take the bottom left pixel as transparent).

#include <QImage>
#include <QPixmap>
#include <string>

namespace qx::shell {

// 16 x 16 pictures: "solve", "lines", "dots", "linesdots", "reset", "base",
// "clear", "experiments", "variables", "up", "down", "open". An unknown name
// gives an empty picture.
QImage ToolBoxPicture(const std::string& name);

// The "Leds" list of lamps (12 x 12): 0 green idle, 1 red, 2 yellow idle,
// 3 yellow, 4 red, 5 green lit.
QPixmap LedImage(int index);

}  // namespace qx::shell
