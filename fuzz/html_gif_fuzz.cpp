// Arbitrary bytes as a GIF picture of a page: both loading passes, then,
// when it loads, the first-frame pictures, copies, frame selection, the
// animation on a stepping clock and painting at two sizes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/gif_image.h"

using namespace qx::html;

namespace {

struct NullCanvas : THtmlCanvas {
  bool Monochrome() const override { return false; }
  int TextWidth(std::string_view t) override { return static_cast<int>(t.size()); }
  int TextHeight(std::string_view) override { return 1; }
  void TextOutClipped(const THtmlRect&, int, int, std::string_view) override {}
  void FillRect(const THtmlRect&, TColorRef) override {}
  void Polyline(const std::vector<THtmlPoint>&, TColorRef) override {}
  void StretchPicture(const THtmlRect& dest, const TBitmap& picture, const TBitmap* mask) override {
    // Touch the corners the stretch would read.
    if (picture.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
    Sum += picture.Pixel(picture.Width() - 1, picture.Height() - 1);
    if (mask) Sum += mask->Pixel(mask->Width() - 1, mask->Height() - 1);
  }
  TColorRef Sum = 0;
};

struct NullWindow : THtmlContainer {
  void InvalidateRect(const THtmlRect&, bool) override {}
  void SetCursor(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures are enough to reach every path, and keep the runs fast.
  MaxPicturePixels = 1 << 18;
  static std::uint32_t now = 0;
  SetHtmlClock([] { return now; });
  qx::TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  bool single = true;
  auto gif = ReadGifStream(stream, single);
  if (!gif) return 0;
  (void)gif->FirstFrameBitmap();
  (void)gif->FirstFrameMask();
  (void)gif->FirstFrameOnKeyColour();
  auto copy = TGIFImage::CreateCopy(*gif);
  NullCanvas canvas;
  NullWindow window;
  gif->SetDrawable(true);
  gif->PaintTo(canvas, 0, 0, 3, 3);
  gif->SetAnimating(true);
  for (int i = 0; i < 2 * gif->FrameCount + 2 && i < 40; ++i) {
    now += 1000;
    gif->AdvanceIfDue(&window);
    gif->PaintTo(canvas, 1, 1, 7 + i, 5);
  }
  copy->SelectFrame(2);
  copy->SelectFrame(copy->FrameCount + 5);
  copy->SetDrawable(true);
  copy->PaintTo(canvas, 0, 0, 2, 9);
  gif.reset();
  copy->SelectFrame(0);
  return 0;
}
