// The drawing part of the page engine's container: the one surface through
// which the engine draws (text, rectangles, lines, pictures with masks) and
// the window it draws for (invalidation, cursors). The window layer
// implements it over its canvas; tests record the calls. Coordinates are
// pixels; a rectangle covers Left..Right-1 and Top..Bottom-1.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_picture.h"
#include "platform/core/font_metrics_service.h"

namespace qx::html {

class ThvPanel;

struct THtmlPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const THtmlPoint&) const = default;
};

struct THtmlRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const THtmlRect&) const = default;
};

// A surface the engine paints on: the screen's paint panel, an off-screen
// picture or a printer page. Text is drawn in the surface's current font
// (the font of the section being painted).
class THtmlCanvas {
 public:
  virtual ~THtmlCanvas() = default;
  // True for surfaces with 1 bit per pixel and 1 plane (a monochrome printer).
  virtual bool Monochrome() const = 0;
  // The font and colour of the text drawn next.
  virtual void SetTextFont(const TFontSpec& font, TColorRef color) {
    (void)font;
    (void)color;
  }
  // Selects a palette as the surface's background palette and realizes it;
  // returns the palette selected before (null for the surface's own), which
  // the caller selects again when done. Surfaces without palettes (every
  // true-colour surface) ignore it.
  virtual const std::vector<TColorRef>* SelectPalette(const std::vector<TColorRef>* palette) {
    (void)palette;
    return nullptr;
  }
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;
  // Text with its top left corner at (x, y), transparent background, in Color,
  // clipped to Clip.
  virtual void TextOutClipped(const THtmlRect& clip, int x, int y, std::string_view text) = 0;
  // Fills the rectangle with a colour (0x00BBGGRR).
  virtual void FillRect(const THtmlRect& r, TColorRef color) = 0;
  // A one-pixel line through the points, every point included.
  virtual void Polyline(const std::vector<THtmlPoint>& points, TColorRef color) = 0;
  // A picture stretched onto the rectangle (rows and columns dropped or
  // repeated, never blended); pixels under a white mask pixel are left as
  // they were. Mask may be null.
  virtual void StretchPicture(const THtmlRect& dest, const TBitmap& picture, const TBitmap* mask) = 0;
};

// The window controls of a page's forms.
enum class TFormWindowKind { Edit, Button, CheckBox, RadioButton, ListBox, ComboBox, Memo };

// Key codes a form window reports with OnKeyDown and OnKeyPress.
constexpr int kKeyReturn = 13, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

// A window control on the document's window, as the page's form controls
// use it. Sizes are the outer size unless said otherwise. A move or a show
// asked for while the window paints takes effect once painting is over.
class TFormWindow {
 public:
  virtual ~TFormWindow() = default;
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  virtual void SetSize(int width, int height) = 0;
  // The size of the part inside the frame (and scroll bars); -1 keeps one.
  virtual void SetClientSize(int width, int height) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Focused() const = 0;
  virtual void SetFocus() = 0;
  // Width of the system's vertical scroll bar.
  virtual int ScrollBarWidth() const = 0;

  // Edit and memo text; button caption.
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetMaxLength(int length) = 0;
  virtual void SetPassword(bool password) = 0;
  // Check box and radio button.
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
  // List box and drop-down list.
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  virtual int Count() const = 0;
  virtual std::string Item(int index) const = 0;
  virtual int ItemIndex() const = 0;  // the current item, -1 for none
  virtual void SetItemIndex(int index) = 0;
  virtual void SetMultiSelect(bool multi) = 0;
  virtual bool Selected(int index) const = 0;
  virtual void SetSelected(int index, bool selected) = 0;
  virtual int TopIndex() const = 0;
  virtual void SetTopIndex(int index) = 0;
  // Memo: 0 no wrapping and both scroll bars, 1 and 2 word wrap and a
  // vertical scroll bar.
  virtual void SetWrap(int wrap) = 0;
  // The lines as shown, soft line ends included.
  virtual std::vector<std::string> DisplayedLines() const = 0;
  virtual void SetCaretToStart() = 0;

  // Events of the user's doing.
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  std::function<void()> OnClick;
  // A typed character; true swallows it.
  std::function<bool(char key)> OnKeyPress;
  // A key went down; true when it was dealt with.
  std::function<bool(int key)> OnKeyDown;
};

// The window that a document is painted for.
class THtmlContainer {
 public:
  virtual ~THtmlContainer() = default;
  // A new panel window inside this one, out of sight; the engine's plain
  // panel (no window) unless the window layer makes a real one.
  virtual std::unique_ptr<ThvPanel> CreatePanel();
  // Marks a rectangle of the window for repainting (with its background
  // erased first when Erase is set).
  virtual void InvalidateRect(const THtmlRect& r, bool erase) = 0;
  // Shows one of the engine's cursors (HandCursor ... DownOnlyCursor), or
  // the ordinary arrow for 0.
  virtual void SetCursor(int number) = 0;
  // A window control of a form on this window, in the font, out of sight
  // until a paint places it; null for windows that have none.
  virtual std::unique_ptr<TFormWindow> CreateFormWindow(TFormWindowKind kind, const TFontSpec& font) {
    (void)kind;
    (void)font;
    return nullptr;
  }
};

}  // namespace qx::html
