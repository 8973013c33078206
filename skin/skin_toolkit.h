#pragma once
// The drawing and hooking toolkit of the skinned components: the band
// gradient (TGradient), shading of pixels, 3-D frames and 3-D text, masks,
// the one background painter that buttons, menus and dock bars share, the
// caption-as-lines string list (TCaptionStrings) and the window hook
// (ToxBaseSubClass: an event filter plus a notice when the native window
// is made again).

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "skin/skin_colors.h"

namespace qx::skin {

class TGradient {
 public:
  TGradient() = default;
  virtual ~TGradient() = default;

  std::uint8_t Direction = 0;  // 0 left to right, 1 top to bottom
  std::function<void(TGradient*)> OnChange;

  TColor StartColor() const { return start_; }
  TColor EndColor() const { return end_; }
  int Steps() const { return steps_; }
  void SetStartColor(TColor c);
  void SetEndColor(TColor c);
  void SetSteps(int steps);
  bool HasTable() const { return !table_.empty(); }

  virtual void Build();
  virtual void ComputeTable();
  virtual void FreeTable() { table_.clear(); }
  virtual void DrawVertical(TCanvas& canvas, const TRect& r) { FillVertical(canvas, r, r); }
  virtual void DrawHorizontal(TCanvas& canvas, const TRect& r) { FillHorizontal(canvas, r, r); }
  virtual void FillVertical(TCanvas& canvas, const TRect& r, const TRect& clip);
  virtual void FillHorizontal(TCanvas& canvas, const TRect& r, const TRect& clip);
  virtual void Draw(TCanvas& canvas, const TRect& r);

  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Rebuild() { Build(); }
  void Release() { FreeTable(); }
  // Entry Index of the table; "Index out of range" outside 0..Steps-1.
  TColor GetColor(int index);

 private:
  TColor start_ = clWhite;
  TColor end_ = clBlack;
  int steps_ = 128;
  std::vector<TColor> table_;
};

enum T3DEffect { ox3Normal, ox3Flat, ox3Raised, ox3Inset, ox3Ridged, ox3Grooved, ox3Shadow, ox3None, ox3Disabled };

// Replaces |length| + 1 pixels from (x, y), right or down for a positive
// length, left or up otherwise, by their shaded colour.
void ShadeLine(TCanvas& canvas, int x, int y, int delta, bool horizontal, int length);
// Rings of a 3-D frame; see the colours' meaning (clNone draws nothing, a
// shade code shades).  A positive width leaves r shrunk by that width.
void DrawFrame3D(TCanvas& canvas, TRect& r, TColor topLeft, int width, TColor bottomRight);
// Fills r with c, or shades every pixel of r when c is a shade code.
void FillOrShade(TCanvas& canvas, const TRect& r, TColor c);
TRect CenterRect(const TRect& item, const TRect& container);
void DrawIconSized(TCanvas& canvas, int x, int y, int height, int width, const QImage& icon);

// A mask's dark pixels are its "0 bits": the ink.
bool MaskInk(const QImage& mask, int x, int y);
// Makes a mask from a picture: every pixel not of the transparent colour (the
// bottom left pixel) is ink.
QImage MakeMask(const QImage& picture);
// Paints the mask's ink in the canvas's font colour, leaves the rest.
void DrawMask(TCanvas& canvas, int x, int y, const QImage& mask);
// Shades every pixel under the mask's ink.
void ShadeMask(TCanvas& canvas, int x, int y, int delta, const QImage& mask);
// Shades the part of the mask's ink not covered by the mask moved by shift.
void ShadeMaskEdge(TCanvas& canvas, int x, int y, int shift, int delta, const QImage& mask);
void DrawEmbossed(TCanvas& canvas, int x, int y, const QImage& glyph);
void DrawShadowEdge(TCanvas& canvas, int x, int y, const QImage& glyph);

// The 3-D text effects, each drawn by At(offset, colour): the text once or
// twice moved by the offset in the colour given, the last time in place.
template <class F>
inline void Effect3D(T3DEffect effect, TColor t, F at) {
  const TColor shadow = clBtnShadow, highlight = clBtnHighlight;
  const bool tIsHighlight = ColorToRGB(t) == ColorToRGB(highlight);
  switch (effect) {
    case ox3Normal: at(0, t); break;
    case ox3Flat: at(0, shadow); break;
    case ox3Raised:
      at(tIsHighlight ? 1 : -1, tIsHighlight ? shadow : highlight);
      at(0, t);
      break;
    case ox3Inset:
      at(tIsHighlight ? -1 : 1, tIsHighlight ? shadow : highlight);
      at(0, t);
      break;
    case ox3Ridged:
      at(1, shadow);
      at(-1, highlight);
      at(0, t);
      break;
    case ox3Grooved:
      at(1, highlight);
      at(-1, shadow);
      at(0, t);
      break;
    case ox3Shadow:
      at(2, shadow);
      at(0, t);
      break;
    case ox3None: break;
    case ox3Disabled:
      at(1, highlight);
      at(0, shadow);
      break;
  }
}

std::string FitTextEllipsis(TCanvas& canvas, const std::string& text, int maxWidth);
void DrawText3D(TCanvas& canvas, const TRect& r, const std::string& text, int maxWidth, unsigned format, T3DEffect effect);
void DrawText3DAt(TCanvas& canvas, int x, int y, int maxWidth, T3DEffect effect, const std::string& text);
// The font that menus use.
void GetMenuFont(TFont& font);

// The background of a skinned face, menu or bar.
enum ToxBackgroundStyle { oxbSolid, oxbClear, oxbPictureClip, oxbPictureStretch, oxbPicturePattern, oxbGradient, oxbVertGradient };
// Paints r in the given style: face colour, picture and gradient (its end
// colour becomes the face colour).  A shade-code colour on a clear
// background shades what is there.
void PaintBackground(TCanvas& canvas, const TRect& r, ToxBackgroundStyle style, TColor face, const QImage& picture,
                     TGradient* gradient);

// A control's caption presented as lines, "||" marking a line break.
class TCaptionStrings {
 public:
  TCaptionStrings(std::function<std::string()> getText, std::function<void(const std::string&)> setText)
      : get_(std::move(getText)), set_(std::move(setText)) {}
  virtual ~TCaptionStrings() = default;

  int Count() const;
  std::string Get(int i) const;
  void Put(int i, const std::string& s);
  void Insert(int i, const std::string& s);
  void Delete(int i);
  void Clear() { SetTextBuf(""); }

 protected:
  virtual void SetTextBuf(const std::string& text) { set_(text); }
  virtual std::string GetTextBuf() const { return get_(); }

 private:
  std::vector<std::string> Lines() const;
  void Store(const std::vector<std::string>& lines);
  std::function<std::string()> get_;
  std::function<void(const std::string&)> set_;
};

// Sees every event of a control before the control does.  WndProc answers
// true to keep an event from the control.  When the control's native window
// is made again, Rehook runs (a decorator re-reads its metrics there).
class ToxBaseSubClass : public QObject {
 public:
  explicit ToxBaseSubClass(QObject* owner = nullptr) : QObject(owner) {}
  ~ToxBaseSubClass() override;

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool on);
  QWidget* Control() const { return control_; }
  void SetControl(QWidget* control);
  std::function<void(int, int)> NotifyHandler;
  virtual void Notify(int a, int b) {
    if (NotifyHandler) NotifyHandler(a, b);
  }
  virtual void Changed() {}
  virtual void Rehook();
  int RehookCount() const { return rehooks_; }

 protected:
  virtual bool WndProc(QEvent* event);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Hook();
  void Unhook();
  QPointer<QWidget> control_;
  bool enabled_ = false;
  bool hooked_ = false;
  int rehooks_ = 0;
};

}  // namespace qx::skin
