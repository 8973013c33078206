/*
 * Writes each drawing call of a menu item as one string in Calls, in the order drawn. Measuring
 * calls are answered from fixed figures and leave no record. Text lines also carry the effect, the
 * colour and the boldness of the inherited Font as it is at that moment, so the font has to be set
 * first. Image contents are not recorded, only places, sizes or kinds.
 */
#pragma once
// A menu painter that records every drawing call as a line of text, with
// fixed text figures (every character 6 pixels wide, an 11-pixel font on
// 13-pixel lines), so that tests see what an item draws and where, whatever
// the fonts of the machine.

#include <string>
#include <vector>

#include "skin/menu_drawing.h"

namespace qx::skin {

class RecordingMenuPainter : public TMenuPainter {
 public:
  int TextWidth(const std::string& line) override {
    int n = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // A single & marks the shortcut letter and takes no room, while && stands for one visible &:
      // "&File" counts 4 characters and is 24 wide, "A&&B" counts 3 and is 18. An & at the very
      // end counts as a character.
      if (line[i] == '&' && i + 1 < line.size() && line[i + 1] != '&') continue;
      if (line[i] == '&') ++i;
      ++n;
    }
    return 6 * n;
  }
  int CharHeight() override { return 11; }
  int LineHeight() override { return 13; }
  void FillRect(const TRect& r, TColor c) override { Calls.push_back("fill " + R(r) + " " + C(c)); }
  void FrameRect(const TRect& r, TColor c) override { Calls.push_back("frame " + R(r) + " " + C(c)); }
  void Line(int x1, int y1, int x2, int y2, TColor c) override {
    Calls.push_back("line " + P(x1, y1) + " " + P(x2, y2) + " " + C(c));
  }
  void Frame3D(TRect& r, TColor topLeft, int width, TColor bottomRight) override {
    Calls.push_back("frame3d " + R(r) + " " + C(topLeft) + " " + std::to_string(width) + " " + C(bottomRight));
    // The caller gets the inner area back: 0,0,50,20 with width 2 becomes 2,2,48,18. With width 0
    // the rectangle stays as it was.
    if (width > 0) r = TRect{r.Left + width, r.Top + width, r.Right - width, r.Bottom - width};
  }
  void Text3D(int x, int y, const std::string& text, T3DEffect effect) override {
    std::string shown;
    // Line breaks would split the record, so "\r" is dropped and "\n" becomes "|": "a\r\nb" is
    // shown as a|b.
    for (char ch : text) shown += ch == '\r' ? std::string() : ch == '\n' ? std::string("|") : std::string(1, ch);
    Calls.push_back("text " + P(x, y) + " '" + shown + "' " + E(effect) + " " + C(Font.Color) +
                    ((Font.Style & fsBold) ? " bold" : ""));
  }
  void Picture(int x, int y, const QImage& picture) override {
    Calls.push_back("picture " + P(x, y) + " " + std::to_string(picture.width()) + "x" +
                    std::to_string(picture.height()));
  }
  void StretchPicture(const TRect& r, const QImage&) override { Calls.push_back("stretch " + R(r)); }
  void Mask(int x, int y, const QImage& mask, TColor c) override {
    // The bullet is known by its address, not its pixels, so the caller must pass the very object
    // that BulletBitmap returns; a copy would be recorded as a check.
    Calls.push_back(std::string(&mask == &BulletBitmap() ? "bullet " : "check ") + P(x, y) + " " + C(c));
  }
  void Embossed(int x, int y, const QImage&, bool shadowOnly) override {
    Calls.push_back(std::string(shadowOnly ? "shadow-edge " : "embossed ") + P(x, y));
  }
  void Dither(const TRect& r) override { Calls.push_back("dither " + R(r)); }
  void CopyCache(const char* what, const TRect& dest, const QImage&, const TRect&) override {
    // Only the name and the target are kept; a change in the source rectangle does not show in the
    // record.
    Calls.push_back(std::string("copy ") + what + " " + R(dest));
  }

  // The calls that start with Prefix.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  std::vector<std::string> Calls;

 private:
  static std::string P(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string R(const TRect& r) { return P(r.Left, r.Top) + "," + P(r.Right, r.Bottom); }
  static std::string C(TColor c) {
    switch (c) {
      case clHighlight: return "highlight";
      case clHighlightText: return "highlighttext";
      case clMenu: return "menu";
      case clMenuText: return "menutext";
      case clBtnShadow: return "shadow";
      // Spelled with "btn" because "highlight" already stands for clHighlight, the colour of the
      // selected item.
      case clBtnHighlight: return "btnhighlight";
      default: break;
    }
    static const char* digits = "0123456789ABCDEF";
    std::string s = "#";
    for (int shift = 20; shift >= 0; shift -= 4) s += digits[(c >> shift) & 0xF];
    return s;
  }
  static std::string E(T3DEffect e) {
    static const char* names[] = {"normal",  "flat",   "raised", "inset",   "ridged",
                                  "grooved", "shadow", "none",   "disabled"};
    // The effect's number is the index, so the names must stay in the order of the enum's values.
    return names[e];
  }
};

}  // namespace qx::skin
