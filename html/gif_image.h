// GIF pictures (GIF87a and GIF89a with the looping extension): every image of
// the file becomes a frame with its pixels and, for transparent frames, a
// mask; TGIFImage composes the frames one after the other on a colour and a
// mask surface by each frame's disposal method, times the animation from the
// frames' delays and the loop count, and paints the composed picture,
// stretched and transparent, on the engine's canvas.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "html/html_container.h"
#include "html/html_picture.h"
#include "platform/core/streams.h"

namespace qx::html {

class EGifError : public std::runtime_error {  // "Corrupt GIF Image"
 public:
  using std::runtime_error::runtime_error;
};

class TGIFImage;
class TGifReader;

using TGifColours = std::array<std::uint8_t, 768>;

class TgfFrame {
 public:
  virtual ~TgfFrame() = default;
  // Decodes the frame's LZW data into the pixel buffer (rows of Width bytes)
  // and, for transparent frames, the mask buffer (one byte per pixel, 1 =
  // transparent).
  virtual void DecodePixels(TGifReader& reader, std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>* mask);
  // Reads the frame from its image descriptor on; false when the descriptor
  // is not there or the data ends inside it.
  virtual bool ReadImage(TGifReader& reader, const std::array<std::uint8_t, 6>& control, bool outline);

  int Left = 0, Top = 0, Width = 0, Height = 0;
  int LocalBits = 0;
  int DelayMs = 0;
  std::uint8_t Disposal = 0;
  bool HasLocalColours = false;
  bool Interlaced = false;
  bool Transparent = false;
  std::uint8_t TransparentIndex = 0;
  TColorRef TransparentRGB = 0;
  const TGifColours* Colours = nullptr;  // the local table or the owner's global one
  std::unique_ptr<TBitmap> Picture;      // transparent pixels black
  std::unique_ptr<TBitmap> Mask;         // white = transparent
  TGIFImage* Owner = nullptr;            // the image that decodes the frame
  std::string Comment;
  bool ReduceFrames = false;

 private:
  friend class TGIFImage;
  TGifColours localColours_{};
};

// Equally sized pictures with optional masks; frame n is entry n - 1.
struct TGifImageList {
  int Width = 0, Height = 0;
  bool Masked = false;
  std::vector<std::pair<std::unique_ptr<TBitmap>, std::unique_ptr<TBitmap>>> Entries;
};

class TGIFImage : public TPictureBase {
 public:
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;
  // A copy that animates on its own surfaces and shares the source's
  // frames and image list: however often a picture is placed, its frames
  // are held once.
  static std::unique_ptr<TGIFImage> CreateCopy(const TGIFImage& source);

  bool LoadFullFromFile(const std::string& name);
  bool LoadFullFromStream(TStream& stream);
  bool LoadOutlineFromFile(const std::string& name);
  bool LoadOutlineFromStream(TStream& stream);
  virtual bool DecodeData();

  void SetAnimating(bool on);
  void SelectFrame(int n);
  void SetDrawable(bool on) { Drawable = on; }
  // The animation step; the last painted rectangle of the window is repainted.
  void AdvanceIfDue(THtmlContainer* window);
  void PaintTo(THtmlCanvas& canvas, int x, int y, int w, int h);

  // Owned and cached by the image; null when the image is empty or only outlined.
  const TBitmap* FirstFrameBitmap();
  const TBitmap* FirstFrameMask();
  const TBitmap* FirstFrameOnKeyColour();

  void ClearFrames();
  void ReleaseAll();
  void CreateImageList();

  TgfFrame& Frame(int n) { return *Frames[static_cast<std::size_t>(n - 1)]; }
  const TBitmap* ColourSurface() const { return colourSurface_.get(); }
  const TBitmap* MaskSurface() const { return maskSurface_.get(); }
  bool Animating() const { return animating_; }
  int LoopsDone() const { return loopsDone_; }
  int CurrentDelay() const { return currentDelay_; }
  THtmlRect LastPaintRect() const { return lastPaint_; }

  bool MultiFrame = false;
  int ActiveFrame = 1;
  bool Empty = true;
  int Width = 0, Height = 0;
  int FrameCount = 0;
  int LoopLimit = 1;
  int SpeedPercent = 100;
  bool HasTransparency = false;
  bool Drawable = true;
  int GlobalBits = 0;
  TGifColours GlobalColours{};
  bool ReduceFrames = false;
  std::shared_ptr<TGifImageList> ImageList;
  // Read-only once decoded; copies share them.
  std::vector<std::shared_ptr<TgfFrame>> Frames;
  bool FirstTick = true;
  bool OutlineOnly = false;
  std::string Data;
  bool Shown = false;
  bool SharesImageList = false;

 private:
  bool Load(TStream& stream, bool outline);
  void ComposeActiveFrame();
  void DisposeFrame(int n);
  void MakeSurfaces();
  std::unique_ptr<TBitmap> colourSurface_, maskSurface_;
  // What lies under the active frame while it shows, when it is to be
  // restored afterwards ("restore to previous").
  std::unique_ptr<TBitmap> savedPicture_, savedMask_;
  std::unique_ptr<TBitmap> firstOnKey_, firstBitmap_, firstMask_;
  bool animating_ = false;
  int loopsDone_ = 1;
  std::uint32_t lastTick_ = 0;
  int currentDelay_ = 0;
  THtmlRect lastPaint_{};
};

// A decoded GIF or null; SingleFrame is false only for a loaded image of
// several frames.
std::unique_ptr<TGIFImage> ReadGifStream(TStream& stream, bool& singleFrame);
std::unique_ptr<TGIFImage> ReadGifFile(const std::string& fileName, bool& singleFrame);

}  // namespace qx::html
