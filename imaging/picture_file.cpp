#include "imaging/picture_file.h"

#include <cstring>
#include <vector>

#include "imaging/bitmap_formats.h"
#include "imaging/icon_graphic.h"
#include "imaging/jpeg_glue.h"
#include "imaging/png_graphic.h"
#include "imaging/tiff_graphic.h"
#include "platform/core/text.h"

namespace qx::imaging {

namespace {

enum class TFileKind { Unknown, Png, Tiff, Jpeg, Icon, Bitmap, Gif };

TFileKind KindOfBytes(const unsigned char* b, std::int64_t n) {
  auto starts = [&](const char* magic, std::size_t size) {
    return n >= static_cast<std::int64_t>(size) && std::memcmp(b, magic, size) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return TFileKind::Png;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return TFileKind::Tiff;
  if (starts("\xff\xd8\xff", 3)) return TFileKind::Jpeg;
  if (starts("\0\0\1\0", 4)) return TFileKind::Icon;
  if (starts("BM", 2) || starts("BA", 2)) return TFileKind::Bitmap;
  if (starts("GIF8", 4)) return TFileKind::Gif;
  return TFileKind::Unknown;
}

TFileKind KindOfExtension(const std::string& ext) {
  const std::string e = UpperCase(ext);
  if (e == "PNG") return TFileKind::Png;
  if (e == "TIF" || e == "TIFF") return TFileKind::Tiff;
  if (e == "JPG" || e == "JPEG" || e == "JPE" || e == "JFIF") return TFileKind::Jpeg;
  if (e == "ICO") return TFileKind::Icon;
  if (e == "GIF") return TFileKind::Gif;
  return TFileKind::Unknown;
}

// The text after the name's last dot (none when a folder follows it).
std::string ExtensionOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || fileName.find_first_of("/\\", dot) != std::string::npos) return {};
  return fileName.substr(dot + 1);
}

[[noreturn]] void Unknown(const std::string& fileName) {
  throw EInvalidGraphic("Unknown picture file extension (." + ExtensionOf(fileName) + ")");
}

// A JPEG, decoded whole into a true-colour or 256-grey picture.
std::unique_ptr<TDibGraphic> ReadJpeg(TStream& stream) {
  // The file is decoded from memory: one larger than any picture the
  // library holds is not read.
  if (stream.Size() > MaxImageBytes) throw EImageError("Picture too large");
  const std::string bytes = stream.ReadRest();
  jpeg::JpegDecompressor* d = jpeg::CreateDecompress();
  if (d == nullptr) throw EImageError("Out of memory");
  jpeg::JpegPixels pixels;
  std::string error;
  const bool read = jpeg::DecompressPixels(d, bytes, MaxImageBytes, pixels, &error);
  jpeg::DestroyDecompress(d);
  if (!read) throw EImageError(error);
  auto dpi = [&](int density) {
    if (density <= 0 || pixels.DensityUnit == 0) return 0;
    return pixels.DensityUnit == 2 ? static_cast<int>(density * 2.54 + 0.5) : density;
  };
  auto g = std::make_unique<TDibGraphic>();
  const bool grey = pixels.Components == 1;
  g->NewImage(pixels.Width, pixels.Height, grey ? ifGray256 : ifTrueColor, nullptr, dpi(pixels.XDensity),
              dpi(pixels.YDensity));
  const std::size_t stride = static_cast<std::size_t>(pixels.Width) * static_cast<std::size_t>(pixels.Components);
  for (int y = 0; y < pixels.Height; ++y) {
    const auto* from = reinterpret_cast<const std::uint8_t*>(pixels.Rows.data()) + stride * static_cast<std::size_t>(y);
    std::uint8_t* to = g->ScanLine(y);
    if (grey) {
      std::memcpy(to, from, stride);
      continue;
    }
    for (int x = 0; x < pixels.Width; ++x) {  // red, green, blue into blue, green, red
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  return g;
}

// A BMP, PCX or Targa file through the bitmap format module: its rows run
// from the bottom up, padded to four bytes, as the picture's own do.
std::unique_ptr<TDibGraphic> ReadBitmapFile(const std::string& fileName, int ft) {
  using namespace gbm;
  const int fd = gbm_io_open(fileName.c_str(), 0);
  if (fd < 0) throw EImageError(gbm_err(GBM_ERR_READ));
  GBM bmp;
  std::vector<GBMRGB> palette(256);
  std::vector<std::uint8_t> data;
  int rc = gbm_read_header(fileName, fd, ft, &bmp, "");
  if (rc == GBM_ERR_OK) rc = gbm_read_palette(fd, ft, &bmp, palette.data());
  if (rc == GBM_ERR_OK) {
    const std::int64_t size = gbm_data_size(bmp);
    if (size <= 0 || size > MaxImageBytes) {
      gbm_io_close(fd);
      throw EImageError("CreateDibSection failed");
    }
    data.assign(static_cast<std::size_t>(size), 0);
    rc = gbm_read_data(fd, ft, &bmp, data.data(), data.size());
  }
  gbm_io_close(fd);
  if (rc != GBM_ERR_OK) throw EImageError(gbm_err(rc));
  TLogPalette logPalette;
  if (bmp.bpp <= 8) {
    logPalette.palNumEntries = static_cast<std::uint16_t>(1u << bmp.bpp);
    for (int i = 0; i < logPalette.palNumEntries; ++i)
      logPalette.palPalEntry[static_cast<std::size_t>(i)] = {palette[static_cast<std::size_t>(i)].r,
                                                             palette[static_cast<std::size_t>(i)].g,
                                                             palette[static_cast<std::size_t>(i)].b, 0};
  }
  auto g = std::make_unique<TDibGraphic>();
  g->NewImage(bmp.w, bmp.h, FormatOfBitCount(bmp.bpp), bmp.bpp <= 8 ? &logPalette : nullptr, 0, 0);
  std::memcpy(g->Bits(), data.data(), std::min(g->BitsSize(), data.size()));
  return g;
}

// The picture class registered last for the extension (a page engine's GIF
// reader registers "GIF").
std::unique_ptr<TDibGraphic> ReadRegistered(const std::string& fileName, const std::string& ext, TStream& stream) {
  const TPictureFormat* format = FindPictureFormat(ext);
  if (format == nullptr) Unknown(fileName);
  std::unique_ptr<TDibGraphic> g = format->Factory();
  g->LoadFromStream(stream);
  return g;
}

}  // namespace

namespace {

// The kind of the file (and the bitmap module's format of a bitmap file),
// from its first bytes, else from its extension.
TFileKind KindOfFile(TStream& stream, const std::string& fileName, int& ft) {
  unsigned char head[8] = {};
  const std::int64_t got = stream.Read(head, sizeof head);
  stream.SetPosition(0);
  ft = -1;
  const TFileKind kind = KindOfBytes(head, got);
  if (kind != TFileKind::Unknown) return kind;
  // A file the first bytes do not name goes by its extension, so a damaged
  // picture still reaches its own reader and its message.
  const TFileKind named = KindOfExtension(ExtensionOf(fileName));
  if (named != TFileKind::Unknown) return named;
  if (gbm::gbm_guess_filetype(fileName, &ft) == gbm::GBM_ERR_OK) return TFileKind::Bitmap;
  return TFileKind::Unknown;
}

}  // namespace

std::unique_ptr<TDibGraphic> LoadPictureFile(const std::string& fileName) {
  TFileStream stream(fileName, FileMode::OpenRead);
  int ft = -1;
  std::unique_ptr<TDibGraphic> g;
  switch (KindOfFile(stream, fileName, ft)) {
    case TFileKind::Png: g = std::make_unique<TPngGraphic>(); break;
    case TFileKind::Tiff: g = std::make_unique<TTiffGraphic>(); break;
    case TFileKind::Icon: g = std::make_unique<TIconGraphic>(); break;
    case TFileKind::Jpeg: return ReadJpeg(stream);
    case TFileKind::Bitmap: return ReadBitmapFile(fileName, ft >= 0 ? ft : 0);
    case TFileKind::Gif: return ReadRegistered(fileName, "GIF", stream);
    case TFileKind::Unknown: return ReadRegistered(fileName, ExtensionOf(fileName), stream);
  }
  g->LoadFromStream(stream);
  return g;
}

bool IsPictureFile(const std::string& fileName) {
  try {
    TFileStream stream(fileName, FileMode::OpenRead);
    int ft = -1;
    switch (KindOfFile(stream, fileName, ft)) {
      case TFileKind::Gif: return FindPictureFormat("GIF") != nullptr;
      case TFileKind::Unknown: return FindPictureFormat(ExtensionOf(fileName)) != nullptr;
      default: return true;
    }
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace qx::imaging
