/*
 * Draws wrapped text, control frames and one-pixel bevels straight onto a canvas, keeping no state
 * between calls. Both border functions just pick two colours, one for the left and top, one for
 * the right and bottom, and pass them to the same path routine; swapping the pair turns a raised
 * look into a sunken one. The text routine measures and draws with the font the canvas holds, so a
 * caller selects it first.
 */
#include "html/drawing_helpers.h"

#include <algorithm>
#include <string>

#include "html/html_types.h"

namespace qx::html {

void WrapTextRect(THtmlCanvas& canvas, int left, int top, int right, int bottom, std::string_view text) {
  const int lineHeight = canvas.TextHeight("A");
  const THtmlRect clip{left, top, right, bottom};
  std::string rest(text);
  std::string line;
  int y = top;
  while (true) {
    rest = TrimBlanks(rest);
    if (rest.empty() || bottom < y + lineHeight) break;
    const std::size_t space = rest.find(' ');
    const std::string word = space == std::string::npos ? rest : rest.substr(0, space);
    rest = space == std::string::npos ? std::string() : rest.substr(space);
    // The line keeps a trailing space, so this measures the words and their gaps but no space
    // after the last word. A first word that is too wide finds the line empty, so no blank line is
    // drawn before it.
    if (canvas.TextWidth(line + word) > right - left) {
      if (!line.empty()) {
        canvas.TextOutClipped(clip, left, y, line);
        y += lineHeight;
      }
      line = word + " ";
    } else {
      line += word + " ";
    }
  }
  if (!line.empty() && bottom >= y + lineHeight) canvas.TextOutClipped(clip, left, y, line);
}

namespace {

TColorRef Plain(TColor c) { return static_cast<TColorRef>(ColorToRGB(c)) & 0xFFFFFF; }

// The border path: from the bottom-left corner up and along the top in one
// colour, down the right side and back along the bottom in the other.
void BorderPath(THtmlCanvas& canvas, int left, int top, int right, int bottom, TColorRef topLeft,
                TColorRef bottomRight) {
  // Caps the length of the vertical strokes for very tall boxes: one from -5000 to 9000 is drawn
  // from -200 to 3000.
  top = std::max(top, -200);
  bottom = std::min(bottom, 3000);
  canvas.Polyline({{left, bottom - 1}, {left, top}, {right - 1, top}}, topLeft);
  canvas.Polyline({{right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}}, bottomRight);
}

}  // namespace

void PrintControlFrame(THtmlCanvas& canvas, int left, int top, int right, int bottom, bool monochromeOption,
                       bool raised) {
  const bool mono = monochromeOption && canvas.Monochrome();
  canvas.FillRect({left, top, right, bottom}, kWhiteRef);
  const int w = mono ? 1 : 2;
  const TColorRef silver = Plain(clSilver), shadow = Plain(clBtnShadow);
  const TColorRef topLeft = mono ? kBlackRef : (raised ? silver : shadow);
  const TColorRef bottomRight = mono ? kBlackRef : (raised ? shadow : silver);
  // An inside-frame pen: the frame lies within the rectangle.
  canvas.FillRect({left, top, left + w, bottom}, topLeft);
  canvas.FillRect({left, top, right, top + w}, topLeft);
  // Filled after the left and top strips, so the top-right and bottom-left corners take this
  // colour.
  canvas.FillRect({right - w, top, right, bottom}, bottomRight);
  canvas.FillRect({left, bottom - w, right, bottom}, bottomRight);
}

void RaisedBorder(const TBorderDocument& document, THtmlCanvas& canvas, int left, int top, int right, int bottom,
                  bool raised) {
  TColorRef light, dark;
  if (document.Printing && document.PrintMonochromeBlack && canvas.Monochrome()) {
    light = dark = kBlackRef;
  } else {
    const bool whiteBackground = (static_cast<std::uint32_t>(document.Background) & 0xFFFFFF) == 0xFFFFFF ||
                                 (document.Background == clWindow && Plain(clWindow) == kWhiteRef);
    // A highlight edge could vanish against white, so paper and white pages get silver instead.
    light = document.Printing || whiteBackground ? Plain(clSilver) : Plain(clBtnHighlight);
    dark = Plain(clBtnShadow);
  }
  BorderPath(canvas, left, top, right, bottom, raised ? light : dark, raised ? dark : light);
}

void ColoredBorder(THtmlCanvas& canvas, int left, int top, int right, int bottom, bool raised, TColor dark,
                   TColor light) {
  BorderPath(canvas, left, top, right, bottom, raised ? Plain(light) : Plain(dark),
             raised ? Plain(dark) : Plain(light));
}

}  // namespace qx::html
