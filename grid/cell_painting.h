#pragma once
// What the grid's cell painting needs besides the grid itself: the record of
// one cell being drawn, the pictures that cell graphics hold on the window
// layer (bitmaps, icons, pictures and pictures read from files), and the
// placement of rotated text as a pure function.

#include <QImage>
#include <string>

#include "grid/grid_model.h"
#include "platform/ui/canvas.h"

namespace qx::grid {

// A picture a cell graphic holds (kinds 0, 1 and 12).
class TCellImage : public TCellPicture {
 public:
  explicit TCellImage(QImage image) : image_(std::move(image)) {}
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};

// A picture named by its file (kind 13), read again at every paint; its
// size is the size it was given.
class TCellFilePicture : public TCellPicture {
 public:
  TCellFilePicture(std::string fileName, int width, int height)
      : fileName_(std::move(fileName)), width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  int width_, height_;
};

// One cell as it is drawn: real column and row, state bits, rectangle, the
// text kind (0 plain, 1 mini-HTML, 2 rich text, 3 formula), the graphic's
// box and placement codes, whether the text shows, its alignment, and the
// height of the plain text drawn (0 when none).
struct TCellDrawRecord {
  int Col = 0, Row = 0;
  unsigned State = 0;
  TRect Rect;
  int TextKind = 0;
  int GraphicWidth = 0, GraphicHeight = 0;
  int HAlign = 0, VAlign = 0;
  bool DrawText = true;
  TAlignment Alignment = TAlignment::taLeftJustify;
  int TextHeight = 0;
  TColor Brush = clWindow;
  TFont Font;
};

// Vertical alignment of rotated text: 0 top, 1 bottom, 2 centre.
enum class TRotatedVAlign { Top, Bottom, Center };

// The start point of text turned by Angle degrees in R, from the extent
// (W, H) of the text followed by "w"; the point already includes the final
// two pixels right and down.
TPoint RotatedTextStart(const TRect& r, int angle, int w, int h, TAlignment align, TRotatedVAlign valign);

// The progress bar's filled width for a value in percent of the width,
// the value held to 0..100.
int ProgressFill(int value, int width);

}  // namespace qx::grid
