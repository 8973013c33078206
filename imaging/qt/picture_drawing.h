// The pictures on Qt surfaces: a picture as a top-down QImage and back (the
// bitmap-handle steps), drawing a picture on a painter (unscaled draws are
// exact), a paint session whose canvas is written back through the
// nearest-colour converter, picture files read by the library for the
// windows, the screen facts taken from the real screen and the "PNG Error"
// warning box.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <memory>

class QTimer;

#include "imaging/dib_graphic.h"
#include "platform/ui/canvas.h"
#include "platform/ui/picture_files.h"

namespace qx::imaging {

// Mono for 1 bit, Indexed8 for 4 and 8 bits (colour table from the logical
// palette), BGR888 for true colour; a null image for an empty picture.
QImage ToQImage(const TDibGraphic& graphic);
// A system bitmap to a picture: Mono gives black and white with its two
// colours, Indexed8 256 colours with its colour table, anything else true
// colour; the resolution from the image's dots per metre.
void AssignQImage(TDibGraphic& graphic, const QImage& image);
// Draws over Rect: rows copied unscaled when the sizes agree, else stretched
// (smoothly for the palette formats); then OnAfterDraw.
void DrawPicture(QPainter& painter, TDibGraphic& graphic, const QRect& rect);

// Drawing on a picture: a 32-bit mirror with a canvas on it, written back
// into the picture when the session ends (palette formats take the nearest
// palette entry of each pixel).
class TPaintSession {
 public:
  explicit TPaintSession(TDibGraphic& graphic);
  ~TPaintSession();
  TPaintSession(const TPaintSession&) = delete;
  TPaintSession& operator=(const TPaintSession&) = delete;
  TCanvas& Canvas() { return canvas_; }
  // Writes the mirror back now; the destructor does it otherwise.
  void End();

 private:
  TDibGraphic& graphic_;
  QImage mirror_;
  TCanvas canvas_;
  bool ended_ = false;
};

// A picture file read by the library (LoadPictureFile) as a QImage; raises
// the library's errors.
QImage LoadPictureFileImage(const std::string& fileName);
// The library as the reader of picture files for the windows below it (the
// rich edit, the grid's cells); the program installs it at its start.
class TLibraryPictureFiles : public TPictureFileHost {
 public:
  bool IsPictureFile(const std::string& path) override;
  QImage ReadPictureFile(const std::string& path, std::string* error) override;
};

// The clipboard's image as a picture (false when it holds none), and a
// picture onto the clipboard.
bool PasteFromClipboard(TDibGraphic& graphic);
void CopyToClipboard(const TDibGraphic& graphic);

// The window timer of a picture's animation: while the picture's animation
// timer is enabled it ticks every AnimationInterval milliseconds.
class TAnimationTimer {
 public:
  explicit TAnimationTimer(TDibGraphic& graphic);
  ~TAnimationTimer();
  TAnimationTimer(const TAnimationTimer&) = delete;
  TAnimationTimer& operator=(const TAnimationTimer&) = delete;
  // Follows the picture's timer state (after Animate or FrameDelay changed).
  void Sync();
  bool Active() const;

 private:
  TDibGraphic& graphic_;
  std::unique_ptr<QTimer> timer_;
};

// Takes the logical resolution of the application's primary screen (when
// there is one) into ScreenFacts; tests set ScreenFacts themselves.
void UseApplicationScreen();
// Shows libpng's warnings in a "PNG Error" warning box.
void UsePngWarningBox();

}  // namespace qx::imaging
