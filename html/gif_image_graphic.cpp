/*
 * Decodes a GIF with a temporary TGIFImage and copies its first frame, pixel by pixel, into the
 * graphic's own true-colour picture; a start and finish pair adds the class to the picture
 * library's formats and takes it out again.
 */
#include "html/gif_image_graphic.h"

#include <memory>

#include "html/gif_image.h"

namespace qx::html {

void TGIFImageGraphic::ReadImage(TStream& stream, int) {
  TGIFImage image;
  if (!image.LoadFullFromStream(stream) || image.FrameCount < 1) throw imaging::EInvalidGraphic("Corrupt GIF Image");
  TgfFrame& first = image.Frame(1);
  const TBitmap* picture = image.FirstFrameBitmap();
  if (picture == nullptr) throw imaging::EInvalidGraphic("Corrupt GIF Image");
  NewImage(std::max(image.Width, 1), std::max(image.Height, 1), imaging::ifTrueColor, nullptr, 0, 0);
  for (int y = 0; y < picture->Height(); ++y)
    for (int x = 0; x < picture->Width(); ++x) {
      // A frame may sit anywhere on the screen: with Left 10, column 0 lands on 10, and pixels
      // that fall outside the screen are dropped.
      const int px = first.Left + x, py = first.Top + y;
      if (px < 0 || py < 0 || px >= GetWidth() || py >= GetHeight()) continue;
      const TColorRef c = picture->Pixel(x, y);
      SetPixel(px, py, imaging::MakeColor(RedOfRef(c), GreenOfRef(c), BlueOfRef(c)));
    }
}

void StartGifImageUnit() {
  imaging::RegisterPictureFormat(kGifImageExtension, kGifImageDescription,
                                 [] { return std::make_unique<TGIFImageGraphic>(); });
}

void FinishGifImageUnit() { imaging::UnregisterPictureClass(TGIFImageGraphic().ClassName()); }

}  // namespace qx::html
