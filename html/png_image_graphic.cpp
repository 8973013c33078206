/*
 * Carries PNG pictures between the picture library's graphic and the page engine's bitmap. Reading
 * decodes the stream into a temporary TPNGImage and copies its pixels into the graphic; saving
 * fills a temporary TPNGImage from the graphic and lets that write the stream. Pictures of 1, 4 or
 * 8 bits travel as palette and indices, the rest as colours whose red and blue bytes change places
 * on the way.
 */
#include "html/png_image_graphic.h"

#include <algorithm>
#include <memory>

#include "html/png_image.h"

namespace qx::html {

namespace {

imaging::TImageFormat FormatOfDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return imaging::ifBlackWhite;
    case 4: return imaging::ifColor16;
    case 8: return imaging::ifColor256;
    default: return imaging::ifTrueColor;
  }
}

// Grey formats share the depth of the colour ones, so their greys travel as palette entries: an
// ifGray256 picture goes out with 8 bits, and FormatOfDepth makes 8 bits ifColor256.
int DepthOfFormat(imaging::TImageFormat format) {
  switch (format) {
    case imaging::ifBlackWhite: return 1;
    case imaging::ifGray16:
    case imaging::ifColor16: return 4;
    case imaging::ifGray256:
    case imaging::ifColor256: return 8;
    default: return 24;
  }
}

// 0x00BBGGRR (the engine's) and 0x00RRGGBB (the library's).
imaging::TRgbColor ToLibrary(TColorRef c) { return imaging::MakeColor(RedOfRef(c), GreenOfRef(c), BlueOfRef(c)); }
TColorRef ToEngine(imaging::TRgbColor c) { return RGBRef(imaging::RedOf(c), imaging::GreenOf(c), imaging::BlueOf(c)); }

}  // namespace

// When decoding raises, AssignFromImage is not reached and the partly decoded image goes with the
// local variable.
void TPNGImageGraphic::ReadImage(TStream& stream, int) {
  TPNGImage image;
  image.LoadFromStream(stream);
  AssignFromImage(image);
}

void TPNGImageGraphic::SaveToStream(TStream& stream) {
  TPNGImage image;
  AssignToImage(image);
  image.SaveToStream(stream);
}

void TPNGImageGraphic::AssignFromImage(const TPNGImage& image) {
  if (image.Empty()) {
    FreeImage();
    return;
  }
  const int depth = image.BitsPerPixel();
  const imaging::TImageFormat format = FormatOfDepth(depth);
  if (format == imaging::ifTrueColor) {
    NewImage(image.Width(), image.Height(), format, nullptr, 0, 0);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) SetPixel(x, y, ToLibrary(image.Pixel(x, y)));
    return;
  }
  imaging::TLogPalette palette;
  // No more entries than an index can address: at depth 4 a palette of 20 colours is cut to 16.
  const std::size_t entries = std::min<std::size_t>(image.Palette.size(), std::size_t{1} << depth);
  palette.palNumEntries = static_cast<std::uint16_t>(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    const TColorRef c = image.Palette[i];
    palette.palPalEntry[i] = {static_cast<std::uint8_t>(RedOfRef(c)), static_cast<std::uint8_t>(GreenOfRef(c)),
                              static_cast<std::uint8_t>(BlueOfRef(c)), 0};
  }
  // Indices are copied unchanged below, so the palette entries above must keep their positions.
  NewImage(image.Width(), image.Height(), format, entries > 0 ? &palette : nullptr, 0, 0);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) SetPixelIndex(x, y, image.Index(x, y));
}

void TPNGImageGraphic::AssignToImage(TPNGImage& image) const {
  if (GetEmpty()) {
    image.ResetChunks();
    return;
  }
  const int depth = DepthOfFormat(ImageFormat());
  TBitmap bitmap(GetWidth(), GetHeight(), depth);
  if (depth == 24) {
    for (int y = 0; y < GetHeight(); ++y)
      for (int x = 0; x < GetWidth(); ++x) bitmap.SetPixel(x, y, ToEngine(GetPixel(x, y)));
  } else {
    const imaging::TLogPalette& palette = LogPalette();
    bitmap.Palette.clear();
    for (int i = 0; i < palette.palNumEntries && i < 256; ++i) {
      const imaging::TPaletteEntry& e = palette.palPalEntry[static_cast<std::size_t>(i)];
      bitmap.Palette.push_back(RGBRef(e.peRed, e.peGreen, e.peBlue));
    }
    for (int y = 0; y < GetHeight(); ++y)
      for (int x = 0; x < GetWidth(); ++x) bitmap.SetIndex(x, y, GetPixelIndex(x, y));
  }
  // Only the bitmap part is replaced; the image's chunk list, FilterSet and WriteInterlaced stay
  // as they were.
  static_cast<TBitmap&>(image) = bitmap;
}

void StartPngImageUnit() {
  // Called for its effect alone: the first use fills the registry.
  ChunkClasses();
  imaging::RegisterPictureFormat(kPngImageExtension, kPngImageDescription,
                                 [] { return std::make_unique<TPNGImageGraphic>(); });
}

void FinishPngImageUnit() {
  // The temporary graphic only supplies the class name. Unregistering comes first, because a use
  // of the chunk classes after they are freed would make the registry again.
  imaging::UnregisterPictureClass(TPNGImageGraphic().ClassName());
  FreeChunkClasses();
}

}  // namespace qx::html
