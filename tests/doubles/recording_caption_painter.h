/*
 * Turns each drawing call of a caption into one string at the end of Calls, so the order of the
 * strings is the order of drawing. The inherited Font is read at the moment of a call, so it has
 * to be set before text is measured or written. The static helpers give points, rectangles and
 * colours one fixed spelling, which the expected strings in tests must match exactly.
 */
#pragma once
// A caption painter that records every drawing call as a line of text, with
// fixed text figures (every character 6 pixels wide, 7 when bold, lines 11
// pixels high), so that tests see what a caption draws and where, whatever
// the fonts of the machine.

#include <string>
#include <vector>

#include "skin/form_decorator.h"

namespace qx::skin {

class RecordingCaptionPainter : public TCaptionPainter {
 public:
  int TextWidth(const std::string& text) override {
    // The length counts bytes, not letters: "abc" is 18 wide, or 21 in bold, and a character
    // stored in two bytes counts twice.
    return static_cast<int>(text.size()) * ((Font.Style & fsBold) ? 7 : 6);
  }
  int TextHeight(const std::string&) override { return 11; }
  void FillRect(const TRect& r, TColor c) override { Calls.push_back("fill " + R(r) + " " + C(c)); }
  void Gradient(TGradient& g, const TRect& r) override {
    Calls.push_back("gradient " + R(r) + " " + C(g.StartColor()) + " " + C(g.EndColor()));
  }
  void Icon(int x, int y, int w, int h, const QImage&) override {
    Calls.push_back("icon " + P(x, y) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
  void TextOut(int x, int y, const std::string& text) override {
    Calls.push_back("text " + P(x, y) + " '" + text + "' " + C(Font.Color) +
                    ((Font.Style & fsItalic) ? " italic" : ""));
  }
  void Frame3D(TRect& r, TColor topLeft, int width, TColor bottomRight) override {
    Calls.push_back("frame3d " + R(r) + " " + C(topLeft) + " " + std::to_string(width) + " " + C(bottomRight));
    // The caller's rectangle shrinks by the frame so that it can go on with the inner area:
    // 0,0,100,20 with width 1 becomes 1,1,99,19. The line recorded above still shows the outer
    // rectangle.
    if (width > 0) r = TRect{r.Left + width, r.Top + width, r.Right - width, r.Bottom - width};
  }
  void Line(int x1, int y1, int x2, int y2, TColor c) override {
    Calls.push_back("line " + P(x1, y1) + " " + P(x2, y2) + " " + C(c));
  }
  void StretchPicture(const TRect& r, const QImage&) override { Calls.push_back("picture " + R(r)); }
  void CenteredText(const TRect& r, const std::string& text) override {
    Calls.push_back("centred " + R(r) + " '" + text + "'");
  }

  // The calls that start with Prefix.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  std::vector<std::string> Calls;

  static std::string C(TColor c) {
    switch (c) {
      case clActiveCaption: return "activecaption";
      case clInactiveCaption: return "inactivecaption";
      case clGradientActiveCaption: return "gradientactive";
      case clGradientInactiveCaption: return "gradientinactive";
      case clCaptionText: return "captiontext";
      case clWindowText: return "windowtext";
      case clBtnShadow: return "shadow";
      case clBtnHighlight: return "highlight";
      case clBtnFace: return "face";
      case clWindowFrame: return "frame";
      case clBlack: return "black";
      case clSilver: return "silver";
      default: break;
    }
    static const char* digits = "0123456789ABCDEF";
    std::string s = "#";
    // Six hex digits, highest first, cover the low 24 bits, so 0xFF8000 gives #FF8000. Bits above
    // these are not shown.
    for (int shift = 20; shift >= 0; shift -= 4) s += digits[(c >> shift) & 0xF];
    return s;
  }

 private:
  static std::string P(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string R(const TRect& r) { return P(r.Left, r.Top) + "," + P(r.Right, r.Bottom); }
};

}  // namespace qx::skin
