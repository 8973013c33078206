// Drawing helpers of the page engine: alternative text wrapped into a
// rectangle, the paper look of a form control's box, and the one-pixel 3-D
// borders of tables, cells and images (in system colours or in two given
// colours). All draw through the engine's canvas and leave it as they found it.
#pragma once

#include <string_view>

#include "html/html_container.h"
#include "platform/core/color.h"

namespace qx::html {

// What a border needs to know of the document it belongs to.
struct TBorderDocument {
  bool Printing = false;
  bool PrintMonochromeBlack = false;  // the viewer's print-monochrome-black option
  TColor Background = clWindow;       // the document's background colour
};

// Word-wraps a text into a rectangle, line by line while lines fit; a word
// wider than the rectangle is drawn alone and clipped.
void WrapTextRect(THtmlCanvas& canvas, int left, int top, int right, int bottom, std::string_view text);

// The box of a form control on paper: white inside, a frame of width 2 (1 and
// black on a monochrome surface when the option asks for it), lighter at the
// top left for a raised control (buttons), darker for a sunken one (edits,
// lists).
void PrintControlFrame(THtmlCanvas& canvas, int left, int top, int right, int bottom, bool monochromeOption,
                       bool raised);

// A one-pixel 3-D border in system colours.
void RaisedBorder(const TBorderDocument& document, THtmlCanvas& canvas, int left, int top, int right, int bottom,
                  bool raised);

// The same border in two given colours (BORDERCOLORDARK, BORDERCOLORLIGHT).
void ColoredBorder(THtmlCanvas& canvas, int left, int top, int right, int bottom, bool raised, TColor dark,
                   TColor light);

}  // namespace qx::html
