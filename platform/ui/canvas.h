#pragma once
// Drawing surface.  A canvas draws into an image that outlives every paint
// event, so a window can be drawn on at any moment (a view plots each period
// while the model computes) and the paint event only shows the image.
// Coordinates are pixels; a line leaves out its end point, and a rectangle
// (x1, y1, x2, y2) covers x1..x2-1 and y1..y2-1.

#include <QImage>
#include <QWidget>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/ui/font.h"

namespace qx {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Span(Left, Right); }
  int Height() const { return Span(Top, Bottom); }

 private:
  static int Span(int a, int b) {
    long long d = static_cast<long long>(b) - a;
    return d > INT_MAX ? INT_MAX : (d < INT_MIN ? INT_MIN : static_cast<int>(d));
  }

 public:
  bool operator==(const TRect&) const = default;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode { pmCopy, pmXor, pmNot, pmNotXor };
enum TBrushStyle { bsSolid, bsClear };
// How CopyRect combines source S, destination D and the brush P:
// S, S xor D, S and D, S or D, P xor D (pattern invert), not D (destination
// invert), not S or D (merge paint).
enum TCopyMode { cmSrcCopy, cmSrcInvert, cmSrcAnd, cmSrcPaint, cmPatInvert, cmDstInvert, cmMergePaint };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// Where TextOut's point lies on the text (combine one of each).
enum TTextAlignBits : unsigned { txLeft = 0, txRight = 2, txCenter = 6, txTop = 0, txBaseline = 24 };

// DrawText's format flags.
enum TDrawTextBits : unsigned {
  dtLeft = 0,
  dtCenter = 1,
  dtRight = 2,
  dtVCenter = 4,
  dtBottom = 8,
  dtWordBreak = 0x10,
  dtSingleLine = 0x20,
  dtExpandTabs = 0x40,
  dtCalcRect = 0x400,
  dtNoPrefix = 0x800,
};

// Sets the system colour table to the classic fixed palette (grey button
// face, black dark shadow, ...) until the object ends; tests draw with it so
// that pixels do not depend on the program's theme.
class ScopedClassicPalette {
 public:
  ScopedClassicPalette();
  ~ScopedClassicPalette();
  ScopedClassicPalette(const ScopedClassicPalette&) = delete;
  ScopedClassicPalette& operator=(const ScopedClassicPalette&) = delete;

 private:
  TColor saved_[kSystemColorCount];
};

// What Pixel answers outside the image.
constexpr TColor kInvalidColor = static_cast<TColor>(0xFFFFFFFFu);

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

class TCanvas {
 public:
  explicit TCanvas(QImage* target = nullptr) : image_(target) {}
  void SetTarget(QImage* target) { image_ = target; }
  QImage* Image() const { return image_; }

  TPen Pen;
  TBrush Brush;
  TFont Font;
  TCopyMode CopyMode = cmSrcCopy;
  TPoint PenPos;
  // An 8 x 8 pattern for the brush; when set, FillRect with a solid brush
  // tiles it from the image's top left corner instead of the brush colour.
  QImage BrushPattern;
  // TTextAlignBits: where TextOut's point lies on the text.
  unsigned TextAlign = txLeft | txTop;
  // Called after every drawing operation (a paint box repaints itself).
  std::function<void()> OnChange;

  TRect ClipRect() const;

  void MoveTo(int x, int y) { PenPos = {x, y}; }
  void LineTo(int x, int y);
  void Polyline(const std::vector<TPoint>& points);
  void Polygon(const std::vector<TPoint>& points);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int x1, int y1, int x2, int y2);
  void FillRect(const TRect& r);   // with the brush, no outline
  void FrameRect(const TRect& r);  // one-pixel outline in the brush colour
  // The dotted focus outline, drawn by inverting every other pixel of the
  // rectangle's edge, so that a second call takes it away again.
  void DrawFocusRect(const TRect& r);

  // Text with its top left corner at (x, y); with a rotated font the text
  // turns about that corner.  A solid brush fills the text's cell first.
  void TextOut(int x, int y, std::string_view text);
  // TextOut clipped to r.
  void TextRect(const TRect& r, int x, int y, std::string_view text);
  // TextRect for text that may run far beyond what shows (a word of
  // megabytes): only the characters that can show in r and the image are
  // drawn, each exactly where drawing the whole text puts it. The pen
  // position is left as it was.
  void TextPart(const TRect& r, int x, int y, std::string_view text);
  // Text laid out in r with TDrawTextBits (word break, centring, tabs, "&"
  // marking an underlined letter unless dtNoPrefix); with dtCalcRect nothing
  // is drawn and r's bottom (and, on one line, its right) is set to the text's
  // extent.  Returns the height of the text.
  int DrawText(std::string_view text, TRect& r, unsigned flags);
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);

  void Draw(int x, int y, const QImage& picture);
  void StretchDraw(const TRect& r, const QImage& picture);
  // Copies part of another canvas's image, combined through CopyMode.
  void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

 private:
  void Changed() const;
  void PlotPixel(int x, int y, quint32 rgb);
  void ThinLine(int x0, int y0, int x1, int y1);
  // The part of a rectangle that can show, with a margin that keeps edges
  // outside the image outside.
  QRect Visible(int x1, int y1, int x2, int y2) const;
  QImage* image_;
  int dashPhase_ = 0;
};

// A control that shows a persistent image.  Its Canvas may be drawn on at
// any time; the widget's paint event only shows the image, so what was drawn
// stays until it is drawn over.  OnPaint (a window that redraws itself from
// stored data) runs at Repaint, and before the image is first shown at a new
// size.  The image follows the control's size, keeping what was drawn.
class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(QWidget* parent = nullptr);

  TCanvas& Canvas() { return canvas_; }
  QImage& Picture() { return image_; }
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  void SetBounds(int left, int top, int width, int height);

  // Runs OnPaint at once into the image and shows it (the original "repaint
  // now").
  void Repaint();

  std::function<void()> OnPaint;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseUp;
  std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, int, int)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  void FitImage();
  QImage image_;
  TCanvas canvas_;
  TColor color_ = clBtnFace;
  bool inPaint_ = false;
  bool stale_ = true;  // no picture drawn for the image's size yet
};

}  // namespace qx
