// The mini-HTML cell renderer on the window layer: its canvas over TCanvas
// (text in the cell's fonts, fills, the rule, list images and pictures, the
// focus outline), and the pictures a cell can name: system icons from the
// desktop's icon provider ("SSYS:" 16 x 16, "LSYS:" 32 x 32), the program's
// own bitmaps from its resources ("RES://" name, under ":/res/") and bitmap
// files ("FILE://" path).
#pragma once

#include <QIcon>
#include <QImage>
#include <map>
#include <string>
#include <string_view>

#include "grid/cell_html.h"
#include "platform/ui/canvas.h"
#include "platform/ui/list_view.h"

namespace qx::grid {

// The cell text's description of a window font.
inline TFontSpec SpecOf(const TFont& f) {
  TFontSpec s;
  s.Name = f.Name;
  s.Size = f.Size();
  s.Style = f.Style;
  return s;
}

class TGridHTMLPictures : public THTMLPictures {
 public:
  bool PictureSize(std::string_view source, int& width, int& height) override;
  // The picture the source names, at its own size (a null image for a
  // system icon the desktop has no picture for).
  QImage Picture(std::string_view source);

  static constexpr int kSmallIcon = 16;
  static constexpr int kLargeIcon = 32;
  // The resource folder of the program's own bitmaps.
  static constexpr const char* kResourcePrefix = ":/res/";

 private:
  // Bitmap files are read again at every paint; resources once.
  std::map<std::string, QImage, std::less<>> resources_;
};

// The icon the desktop shows for an icon number (0 computer, 1 desktop,
// 2 trash, 3 network, 4 drive, 5 folder, 6 file) or for a path (an existing
// file or folder by what it is, another by its name alone).
QIcon SystemIcon(std::string_view numberOrPath);

class TGridHTMLCanvas : public THTMLCellCanvas {
 public:
  TGridHTMLCanvas(TCanvas& canvas, TGridHTMLPictures* pictures = nullptr, const TImageList* images = nullptr)
      : canvas_(canvas), pictures_(pictures), images_(images) {}

  void FillRect(const TCellRect& r, TColor color) override;
  void TextOut(int x, int bottom, std::string_view text, const TFontSpec& font, TColor color, int angle) override;
  void HorzLine(int x1, int x2, int y, TColor color) override;
  void DrawListImage(int index, int x, int y) override;
  void DrawPicture(std::string_view source, const TCellRect& r) override;
  void TilePicture(std::string_view source, const TCellRect& r) override;
  void FocusRect(const TCellRect& r) override;

 private:
  TCanvas& canvas_;
  TGridHTMLPictures* pictures_;
  const TImageList* images_;
};

}  // namespace qx::grid
