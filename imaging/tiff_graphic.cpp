/*
 * Moves pictures between TIFF streams and the DIB base class through libtiff. Callbacks let
 * libtiff work on a TStream, and a scoped handle closes it on every exit, exceptions included.
 * Reading first brings the data into memory, checks the tags and sizes, creates the picture, and
 * then decodes by fax lines, RGBA raster or strips. Writing sets the tags in an order libtiff
 * accepts, then sends one scanline after another, and closing completes the file. Offsets count
 * from the stream's start, which is why data at other positions goes through a temporary memory
 * stream.
 */
#include "imaging/tiff_graphic.h"

#include <tiffio.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/image_transforms.h"
#include "platform/core/format.h"

namespace qx::imaging {

// Replaceable source of local time for WriteTo, so that output can be made repeatable.
std::function<std::tm()> TiffClock = [] {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
};

namespace {

constexpr const char* kSoftware = "Quorlix picture library";

std::string FieldMessage(const char* call, std::uint32_t tag) {
  return "ETiffError " + std::string(call) + ": Tag = " + std::to_string(tag);
}

// ---- stream callbacks; the stream stays the caller's

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t size) {
  // Exceptions stop here because they must not unwind through libtiff's C frames; -1 is how
  // libtiff learns of a failed read. The other callbacks follow the same pattern.
  try {
    return static_cast<tmsize_t>(static_cast<TStream*>(h)->Read(buf, size));
  } catch (...) {
    return -1;
  }
}
tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t size) {
  try {
    return static_cast<tmsize_t>(static_cast<TStream*>(h)->Write(buf, size));
  } catch (...) {
    return -1;
  }
}
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  try {
    auto* s = static_cast<TStream*>(h);
    // Any whence other than SEEK_SET and SEEK_END counts as relative to the current position.
    const SeekOrigin o = whence == SEEK_SET   ? SeekOrigin::Beginning
                         : whence == SEEK_END ? SeekOrigin::End
                                              : SeekOrigin::Current;
    const std::int64_t pos = s->Seek(static_cast<std::int64_t>(off), o);
    return pos < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(pos);
  } catch (...) {
    return static_cast<toff_t>(-1);
  }
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) {
  try {
    return static_cast<toff_t>(static_cast<TStream*>(h)->Size());
  } catch (...) {
    return 0;
  }
}
// A file in memory is handed to libtiff whole: its reader of uncompressed
// tiles works only on a mapped file. Other streams are not mapped.
int MapProc(thandle_t h, void** base, toff_t* size) {
  auto* memory = dynamic_cast<TMemoryStream*>(static_cast<TStream*>(h));
  // Returning 0 tells libtiff there is no mapping, and it falls back to ReadProc and SeekProc. An
  // empty memory stream takes that route too.
  if (!memory || memory->Size() == 0) return 0;
  *base = memory->Memory();
  *size = static_cast<toff_t>(memory->Size());
  return 1;
}
// The mapped bytes belong to the memory stream, so there is nothing to release. The stream must
// outlive the TIFF handle and not be resized while it is open for reading.
void UnmapProc(thandle_t, void*, toff_t) {}
// The non-zero answer tells libtiff the message is dealt with, so it goes no further. Failures
// reach callers through return values instead.
int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { CloseTiff(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Gives an owning handle or throws, so callers need no null check. Mode is the one OpenTiffStream
// takes.
TiffHandle Open(TStream& stream, int mode) {
  TIFF* tif = OpenTiffStream(stream, mode);
  if (!tif) throw ETiffError("ETiffError TIFFOpen");
  return TiffHandle(tif);
}

// Only for tags libtiff returns as a single 16-bit value: the variable argument list is unchecked,
// and a wider tag would write past v. The optional found tells a stored value from the fallback.
std::uint16_t Tag16(TIFF* tif, std::uint32_t tag, std::uint16_t fallback, bool* found = nullptr) {
  std::uint16_t v = 0;
  const bool ok = TIFFGetField(tif, tag, &v) != 0;
  if (found) *found = ok;
  return ok ? v : fallback;
}

bool IsFax(int compression) {
  return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
         compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

// Any unit but inch is taken as per centimetre: 118.11 * 2.54 = 299.9994, rounded to 300. The
// negated comparison also catches NaN, which, like zero, negative or oversized values, gives 0.
int DpiOf(float value, int unit) {
  const double dpi = unit == RESUNIT_INCH ? value : value * 2.54;
  if (!(dpi > 0) || dpi > 65535) return 0;
  return Round(dpi);
}

// Strips and tiles take at most the memory of the image's own pixels as the
// file declares them (width by height by the bits of a pixel, no more than a
// picture may take), tiles rounded out to whole 16-pixel blocks: a small
// file that declares a vast strip or tile is refused before anything is
// allocated for it.
void CheckBuffers(TIFF* tif, std::uint32_t width, std::uint32_t height, int samplesPerPixel, int bitsPerSample) {
  const auto pixelBits = static_cast<std::uint64_t>(std::max(1, samplesPerPixel)) * static_cast<std::uint64_t>(std::max(1, bitsPerSample));
  // Each row rounds up to whole bytes before it is multiplied by the height: 100 one-bit pixels
  // take (100 + 7) / 8 = 13 bytes.
  const auto bytes = [&](std::uint64_t w, std::uint64_t h) { return (w * pixelBits + 7) / 8 * h; };
  const std::uint64_t declared = bytes(width, height);
  if (declared > static_cast<std::uint64_t>(MaxImageBytes)) throw EImageError("CreateDibSection failed");
  if (!TIFFIsTiled(tif)) return;
  std::uint32_t tileWidth = 0, tileLength = 0;
  TiffGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
  TiffGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
  // Lets a small picture have a normal tile. A 20 by 20 picture of 8 bits rounds out to 32 by 32,
  // or 1024 bytes, so a 32 by 32 tile passes and a 64 by 64 one, 4096 bytes, is refused.
  const auto roundUp = [](std::uint64_t v) { return (v + 15) / 16 * 16; };
  if (tileWidth == 0 || tileLength == 0 ||
      bytes(tileWidth, tileLength) > bytes(roundUp(width), roundUp(height)))
    throw ETiffError("ETiffError TIFFTileSize");
}

}  // namespace

// ---- glue

TIFF* OpenTiffStream(TStream& stream, int mode) {
  static const char* const kModes[3] = {"r", "w", "a"};
  if (mode < 0 || mode > 2) return nullptr;
  // These two calls change libtiff's process-wide handlers, so they affect other users of libtiff
  // in the program as well; the handlers set in the options below apply to this handle only.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // Caps any single allocation libtiff makes for this handle, so a tag that declares a huge size
  // fails instead of exhausting memory.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(MaxImageBytes));
  TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
  TIFF* tif = TIFFClientOpenExt("", kModes[mode], static_cast<thandle_t>(&stream), ReadProc, WriteProc, SeekProc,
                                CloseProc, SizeProc, MapProc, UnmapProc, options);
  // libtiff copies what it needs from the options while opening, so they can go whether or not the
  // open succeeded.
  TIFFOpenOptionsFree(options);
  return tif;
}

void CloseTiff(TIFF* tif) {
  if (tif) TIFFClose(tif);
}

// The pointer must match the type libtiff uses for the tag, 16-bit for compression and 32-bit for
// width, as nothing checks it at compile time.
int TiffGetField(TIFF* tif, std::uint32_t tag, void* value) {
  const int r = TIFFGetField(tif, tag, value);
  if (!r) throw ETiffError(FieldMessage("TIFFGetField", tag));
  return r;
}
int TiffGetField3(TIFF* tif, std::uint32_t tag, void* a, void* b, void* c) {
  const int r = TIFFGetField(tif, tag, a, b, c);
  if (!r) throw ETiffError(FieldMessage("TIFFGetField3", tag));
  return r;
}
int TiffSetIntField(TIFF* tif, std::uint32_t tag, int value) {
  const int r = TIFFSetField(tif, tag, value);
  if (!r) throw ETiffError(FieldMessage("TIFFSetIntField", tag));
  return r;
}
// The value stays a double because a float passed through variable arguments is promoted to one,
// and libtiff reads it back as such.
int TiffSetFloatField(TIFF* tif, std::uint32_t tag, double value) {
  const int r = TIFFSetField(tif, tag, value);
  if (!r) throw ETiffError(FieldMessage("TIFFSetFloatField", tag));
  return r;
}
int TiffSetTextField(TIFF* tif, std::uint32_t tag, const std::string& value) {
  const int r = TIFFSetField(tif, tag, value.c_str());
  if (!r) throw ETiffError(FieldMessage("TIFFSetField", tag));
  return r;
}
// libtiff copies 1 << BitsPerSample entries from each array, so that tag must be set first and the
// arrays must be at least that long.
int TiffSetColormap(TIFF* tif, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue) {
  const int r = TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue);
  if (!r) throw ETiffError("ETiffError TIFFSetColormap");
  return r;
}

// ---- compressions

std::string TiffCompressionName(int compression) {
  switch (compression) {
    case tcNone: return "None";
    case tcPackbits: return "Packbits";
    case tcGroup3_1D: return "CCITT Group 3, 1D";
    case tcGroup3_2D: return "CCITT Group 3, 2D";
    case tcGroup4: return "CCITT Group 4";
    case tcZLib: return "ZLib";
    case tcJPEG: return "JPEG";
    default: return "";
  }
}

// The fax codes work on one-bit pixels only, while JPEG needs 8-bit samples that are not palette
// indexes. A format outside the enumeration allows nothing.
bool TiffCompressionAllowed(TImageFormat format, TTiffCompression c) {
  switch (format) {
    case ifBlackWhite: return c != tcJPEG;
    case ifGray16:
    case ifColor16:
    case ifColor256: return c == tcNone || c == tcPackbits || c == tcZLib;
    case ifGray256:
    case ifTrueColor: return c == tcNone || c == tcPackbits || c == tcZLib || c == tcJPEG;
  }
  return false;
}

// ---- the class

void TTiffGraphic::SetCompression(TTiffCompression value) {
  // Checks against the current picture, so the picture must already have its final format when
  // this is called.
  if (!TiffCompressionAllowed(ImageFormat(), value))
    throw EImageError(Format("%s compression not supported with %s images",
                             {TiffCompressionName(value), ImageFormatName(ImageFormat())}));
  compression_ = value;
}

void TTiffGraphic::NewImage(int width, int height, TImageFormat format, const TLogPalette* palette, int xDpi,
                            int yDpi) {
  TDibGraphic::NewImage(width, height, format, palette, xDpi, yDpi);
  // Overwrites any earlier choice with one the format allows: Group 4 for black and white,
  // Packbits for the rest. Code that wants another compression has to set it after this call.
  compression_ = format == ifBlackWhite ? tcGroup4 : tcPackbits;
}

void TTiffGraphic::Assign(const TDibGraphic* source) {
  TDibGraphic::Assign(source);
  // A source of another class has no strip setting, and this picture's own value then stays.
  if (const auto* t = dynamic_cast<const TTiffGraphic*>(source)) RowsPerStrip = t->RowsPerStrip;
}

// Walks the chain of directories until libtiff can read no further one, so a damaged directory
// ends the count. The stream's position is not restored.
int TTiffGraphic::GetImageCount(TStream& stream) {
  stream.SetPosition(0);  // the file is addressed from the stream's start
  TiffHandle tif = Open(stream, 0);
  TIFFSetDirectory(tif.get(), 0);
  int count = 1;
  while (TIFFReadDirectory(tif.get())) ++count;
  return count;
}

void TTiffGraphic::ReadImage(TStream& stream, int index) {
  // Read from memory, so that libtiff may map the file (see MapProc).
  if (stream.Position() != 0 || !dynamic_cast<TMemoryStream*>(&stream)) {
    // The copy begins at the current position, so a TIFF that starts at byte 500 of a larger
    // stream gets its own offset 0, which the offsets inside it need.
    TMemoryStream rest;
    rest.CopyFrom(stream, stream.Size() - stream.Position());
    rest.SetPosition(0);
    ReadFrom(rest, index);
  } else {
    ReadFrom(stream, index);
  }
}

// Index counts from 1. The existing picture is left alone until NewImage below, so errors in the
// earlier checks do not disturb it; a later failure leaves the new picture partly filled.
void TTiffGraphic::ReadFrom(TStream& stream, int index) {
  TiffHandle handle = Open(stream, 0);
  TIFF* tif = handle.get();
  // An image past the last one is refused, not read from whatever directory
  // libtiff was left on.
  if (index < 1 || !TIFFSetDirectory(tif, static_cast<tdir_t>(index - 1)))
    throw ETiffError("ETiffError TIFFSetDirectory");

  std::uint32_t width = 0, height = 0;
  TiffGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TiffGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  int photometric = Tag16(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  std::uint16_t compressionTag = 0;
  TiffGetField(tif, TIFFTAG_COMPRESSION, &compressionTag);
  bool hasBits = false;
  int bitsPerSample = Tag16(tif, TIFFTAG_BITSPERSAMPLE, 1, &hasBits);
  // A fax picture without this tag is accepted as one bit a sample; for other compressions the
  // depth cannot be inferred.
  if (!hasBits && !IsFax(compressionTag)) throw ETiffError(FieldMessage("TIFFGetField", TIFFTAG_BITSPERSAMPLE));
  std::uint16_t planar = 0;
  TiffGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
  const int unit = Tag16(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  float xres = 0, yres = 0;
  const int xDpi = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) ? DpiOf(xres, unit) : 0;
  const int yDpi = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) ? DpiOf(yres, unit) : 0;

  if (compressionTag == COMPRESSION_LZW) throw EImageError("LZW compression not supported");

  // These layouts cannot be copied row by row into the picture, so libtiff's RGBA reader decodes
  // them: tiles, separate planes, CMYK, YCbCr, JPEG and samples wider than 8 bits.
  const bool rgba = compressionTag == COMPRESSION_JPEG || TIFFIsTiled(tif) || photometric == PHOTOMETRIC_SEPARATED ||
                    photometric == PHOTOMETRIC_YCBCR || bitsPerSample > 8 || planar > 1;
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
    throw ETiffError(FieldMessage("TIFFGetField", TIFFTAG_IMAGEWIDTH));
  // JPEG in YCbCr: libtiff's JPEG codec converts to RGB, so the rows are
  // three bytes a pixel whatever the chroma subsampling.
  if (compressionTag == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR &&
      !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
    throw ETiffError(FieldMessage("TIFFSetField", TIFFTAG_JPEGCOLORMODE));
  const int samplesPerPixel = Tag16(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  CheckBuffers(tif, width, height, samplesPerPixel, bitsPerSample);
  const tmsize_t scanline = TIFFScanlineSize(tif);
  if (scanline <= 0) throw ETiffError("ETiffError TIFFScanlineSize");
  // With separate planes a scanline holds one sample of each pixel.
  const std::int64_t lineBytes = planar == PLANARCONFIG_SEPARATE ? scanline * samplesPerPixel : scanline;
  // A YCbCr pixel is read as its three samples: libtiff's RGBA reader
  // expands subsampled chroma, so the picture is true colour however few
  // bytes a subsampled scanline holds per pixel.
  const std::int64_t bytesPerPixel =
      photometric == PHOTOMETRIC_YCBCR
          ? std::max(1, samplesPerPixel)
          : std::max<std::int64_t>(1, std::llround(static_cast<double>(lineBytes) / width));
  // At width 100, 8-bit RGB has 300 bytes a line, so 3 bytes a pixel and 24 bits. One-bit data has
  // 13 bytes, which rounds to 0, is raised to 1 and gives 1 bit. Four 8-bit samples give 32,
  // capped to 24. A depth of 2 is refused.
  const int bitCount = static_cast<int>(std::min<std::int64_t>(24, bitsPerSample * bytesPerPixel));
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
    throw ETiffError("ETiffError Unsupported bit count: " + std::to_string(bitCount));

  // Both fax polarities are handled as min-is-white from here on, so the line-by-line path always
  // ends in an inversion.
  if (IsFax(compressionTag) && photometric == PHOTOMETRIC_MINISBLACK) photometric = PHOTOMETRIC_MINISWHITE;
  TImageFormat format = ifTrueColor;
  TLogPalette palette{};
  const TLogPalette* paletteToUse = nullptr;
  bool invert = false;
  // The RGBA reader already turns min-is-white into black on white.
  const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE && !rgba;
  if (photometric == PHOTOMETRIC_PALETTE) {
    // A colour map of more than 256 entries does not fit a palette.
    if (bitsPerSample > 8) throw ETiffError("ETiffError Unsupported bit count: " + std::to_string(bitsPerSample));
    format = bitsPerSample <= 4 ? ifColor16 : ifColor256;
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    // The three arrays belong to libtiff and must not be freed; they are valid only while this
    // directory is loaded.
    TiffGetField3(tif, TIFFTAG_COLORMAP, &r, &g, &b);
    const int n = 1 << bitsPerSample;
    palette.palNumEntries = static_cast<std::uint16_t>(n);
    // Colour maps should use the full 16-bit range, but some files store 0 to 255. One value above
    // 255 marks the whole map as 16-bit: 32896 * 255 / 65535 = 128. Otherwise the values are used
    // as they are.
    bool wide = false;
    for (int i = 0; i < n; ++i)
      if (r[i] > 255 || g[i] > 255 || b[i] > 255) wide = true;
    auto component = [&](std::uint16_t v) { return static_cast<std::uint8_t>(wide ? v * 255 / 65535 : v & 0xFF); };
    for (int i = 0; i < n; ++i)
      palette.palPalEntry[static_cast<std::size_t>(i)] = {component(r[i]), component(g[i]), component(b[i]), 0};
    paletteToUse = &palette;
  } else if (bitCount == 1) {
    format = ifBlackWhite;
    invert = minIsWhite;
  } else if (bitCount == 4) {
    format = ifGray16;
    invert = minIsWhite;
  } else if (bitCount == 8) {
    format = ifGray256;
    invert = minIsWhite;
  }
  if (photometric == PHOTOMETRIC_MINISWHITE && compressionTag == COMPRESSION_JPEG) invert = true;

  // The raster takes four bytes a pixel whatever the file's depth, so it needs a tighter limit
  // than CheckBuffers applies. The product is formed in 64 bits so that it cannot wrap.
  if (rgba && static_cast<std::uint64_t>(width) * height > static_cast<std::uint64_t>(MaxImageBytes) / 4)
    throw EImageError("CreateDibSection failed");
  // Must come before the switch below, because NewImage resets compression_, and before
  // SetCompression, which checks against the new format.
  NewImage(static_cast<int>(width), static_cast<int>(height), format, paletteToUse, xDpi, yDpi);

  switch (compressionTag) {
    case COMPRESSION_NONE: compression_ = tcNone; break;
    case COMPRESSION_PACKBITS: compression_ = tcPackbits; break;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW: compression_ = tcGroup3_1D; break;
    case COMPRESSION_CCITTFAX3: {
      // Stays 0 when the tag is absent, which means one-dimensional coding.
      std::uint32_t options = 0;
      TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &options);
      compression_ = (options & GROUP3OPT_2DENCODING) ? tcGroup3_2D : tcGroup3_1D;
      break;
    }
    case COMPRESSION_CCITTFAX4: compression_ = tcGroup4; break;
    // Deflate has two codes: 32946 and the registered 8, which most
    // writers use today.
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: compression_ = tcZLib; break;
    case COMPRESSION_JPEG: compression_ = tcJPEG; break;
    default: throw EImageError(Format("Unsupported compression tag, %d", {static_cast<int>(compressionTag)}));
  }
  // Refuses a file whose compression could not be written back with the chosen format, such as
  // JPEG data with a palette.
  SetCompression(compression_);

  std::uint32_t rowsPerStrip = 0;
  // A file kept in one strip may declare 4294967295 rows; that is clamped to fit an int. An absent
  // or zero value becomes 16, so the strip loop below has a positive step.
  if (TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) && rowsPerStrip > 0)
    RowsPerStrip = static_cast<int>(std::min<std::uint32_t>(rowsPerStrip, INT_MAX));
  else
    RowsPerStrip = 16;
  const int h = static_cast<int>(height), w = static_cast<int>(width);
  // The file's line and the picture's row may differ in length, so the smaller bounds each copy on
  // both sides.
  const std::size_t copy = static_cast<std::size_t>(std::min<tmsize_t>(scanline, RowBytes()));

  if (IsFax(compressionTag) && !rgba) {
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(scanline));
    for (int y = 0; y < h; ++y) {
      if (TIFFReadScanline(tif, buf.data(), static_cast<std::uint32_t>(y), 0) < 0)
        throw ETiffError("ETiffError TIFFReadScanline");
      std::memcpy(ScanLine(y), buf.data(), copy);
    }
  } else if (rgba) {
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // A picture libtiff cannot read is an error, not a blank picture.
    if (!TIFFReadRGBAImage(tif, width, height, raster.data(), 1)) throw ETiffError("ETiffError TIFFReadRGBAImage");
    for (int row = 0; row < h; ++row) {
      const std::uint32_t* src = raster.data() + static_cast<std::size_t>(row) * width;
      // libtiff puts the bottom row first in the raster: with a height of 3, raster row 0 goes to
      // picture row 2. Alpha is dropped.
      const int y = h - 1 - row;
      for (int x = 0; x < w; ++x) SetPixel(x, y, MakeColor(TIFFGetR(src[x]), TIFFGetG(src[x]), TIFFGetB(src[x])));
    }
  } else {
    const tmsize_t stripSize = TIFFStripSize(tif);
    if (stripSize <= 0) throw ETiffError("ETiffError TIFFStripSize");
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(stripSize), 0);
    const int step = RowsPerStrip;
    // The counter is 64 bits wide because the step can be INT_MAX, and adding it to an int would
    // overflow.
    for (std::int64_t g = 0; g < h; g += step) {
      // The last strip may be short: 20 rows with a step of 16 are read as 16 and then 4.
      const int rows = static_cast<int>(std::min<std::int64_t>(step, h - g));
      const std::uint32_t strip = TIFFComputeStrip(tif, static_cast<std::uint32_t>(g), 0);
      const tmsize_t want = std::min<tmsize_t>(static_cast<tmsize_t>(rows) * scanline, stripSize);
      if (TIFFReadEncodedStrip(tif, strip, buf.data(), want) < 0) throw ETiffError("ETiffError TIFFReadEncodedStrip");
      // When the strip buffer limits the request, only rows wholly inside it are used, so src
      // never runs past buf.
      const int fit = static_cast<int>(std::min<tmsize_t>(rows, want / scanline));
      for (int r = 0; r < fit; ++r) {
        const std::uint8_t* src = buf.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(scanline);
        const int y = static_cast<int>(g) + r;
        // Three or four bytes a pixel go through SetPixel, which settles the order of the colours
        // in memory; a fourth sample is ignored. Other depths are already packed as the picture
        // stores them and are copied whole.
        if ((bytesPerPixel == 3 || bytesPerPixel == 4) && format == ifTrueColor) {
          for (int x = 0; x < w && x * bytesPerPixel + 2 < scanline; ++x) {
            const std::uint8_t* p = src + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel);
            SetPixel(x, y, MakeColor(p[0], p[1], p[2]));
          }
        } else {
          std::memcpy(ScanLine(y), src, copy);
        }
      }
    }
  }
  handle.reset();
  // Min-is-white files store white as 0, so the finished picture is reversed once, after its last
  // row.
  if (invert) TNegativeTransform().Apply(*this);
}

void TTiffGraphic::SaveToStream(TStream& stream) {
  if (stream.Position() == 0) {
    WriteTo(stream, 1);
    return;
  }
  // TIFF offsets count from the file's own start, so a file placed further along is built at
  // offset 0 and then copied in as a block. ReadImage reads it back from that same position.
  TMemoryStream temporary;
  WriteTo(temporary, 1);
  temporary.SetPosition(0);
  stream.CopyFrom(temporary, 0);
}

void TTiffGraphic::AppendToStream(TStream& stream) {
  // There is no TIFF to extend in an empty stream, so the first image is an ordinary save.
  // Otherwise the stream must hold a TIFF from its offset 0.
  if (stream.Size() == 0) {
    SaveToStream(stream);
    return;
  }
  stream.SetPosition(0);
  WriteTo(stream, 2);
}

// Mode 1 starts a new file and mode 2 adds a directory to an existing one. The picture itself is
// not changed; rows that need conversion are altered in a copy.
void TTiffGraphic::WriteTo(TStream& stream, int mode) {
  TiffHandle handle = Open(stream, mode);
  TIFF* tif = handle.get();
  const TImageFormat format = ImageFormat();
  // A local copy, so that the 8 rows JPEG uses, the height of one of its blocks, do not replace
  // the caller's RowsPerStrip.
  int rowsPerStrip = RowsPerStrip;
  int tag = COMPRESSION_NONE;
  switch (compression_) {
    case tcNone: tag = COMPRESSION_NONE; break;
    case tcPackbits: tag = COMPRESSION_PACKBITS; break;
    case tcGroup3_1D:
    case tcGroup3_2D: tag = COMPRESSION_CCITTFAX3; break;
    case tcGroup4: tag = COMPRESSION_CCITTFAX4; break;
    case tcZLib: tag = COMPRESSION_DEFLATE; break;
    case tcJPEG:
      tag = COMPRESSION_JPEG;
      rowsPerStrip = 8;
      break;
  }
  // Zero or less leaves the tag unset and the choice to libtiff.
  if (rowsPerStrip > 0) TiffSetIntField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  // Must precede the Group 3 options: libtiff knows that tag only once the matching codec is
  // selected.
  TiffSetIntField(tif, TIFFTAG_COMPRESSION, tag);
  if (compression_ == tcGroup3_1D || compression_ == tcGroup3_2D)
    TiffSetIntField(tif, TIFFTAG_GROUP3OPTIONS, compression_ == tcGroup3_2D ? GROUP3OPT_2DENCODING : 0);
  TiffSetIntField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TiffSetTextField(tif, TIFFTAG_SOFTWARE, kSoftware);
  const std::tm t = TiffClock();
  char stamp[96];
  // TIFF wants exactly this colon-separated form, 19 characters long. tm_year counts from 1900 and
  // tm_mon from 0, hence the additions.
  std::snprintf(stamp, sizeof stamp, "%04d:%02d:%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  TiffSetTextField(tif, TIFFTAG_DATETIME, stamp);
  TiffSetIntField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TiffSetFloatField(tif, TIFFTAG_XRESOLUTION, XDpi());
  TiffSetFloatField(tif, TIFFTAG_YRESOLUTION, YDpi());
  TiffSetIntField(tif, TIFFTAG_IMAGEWIDTH, GetWidth());
  TiffSetIntField(tif, TIFFTAG_IMAGELENGTH, GetHeight());
  const bool ccitt = compression_ == tcGroup3_1D || compression_ == tcGroup3_2D || compression_ == tcGroup4;
  int bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
  switch (format) {
    case ifBlackWhite:
      bits = 1;
      // Fax data is written as min-is-white, and the row loop below complements the bits to match.
      // Changing one without the other would give a negative.
      photometric = ccitt ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
      break;
    case ifGray16: bits = 4; break;
    case ifGray256: bits = 8; break;
    case ifColor16:
      bits = 4;
      photometric = PHOTOMETRIC_PALETTE;
      break;
    case ifColor256:
      bits = 8;
      photometric = PHOTOMETRIC_PALETTE;
      break;
    case ifTrueColor:
      bits = 8;
      samples = 3;
      photometric = PHOTOMETRIC_RGB;
      break;
  }
  TiffSetIntField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TiffSetIntField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TiffSetIntField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  if (photometric == PHOTOMETRIC_PALETTE) {
    const int n = 1 << bits;
    std::vector<std::uint16_t> r(static_cast<std::size_t>(n), 0), g(r), b(r);
    const TLogPalette& p = LogPalette();
    // Entries beyond the picture's palette stay 0, black, since the map must always hold n
    // entries.
    for (int i = 0; i < std::min<int>(n, p.palNumEntries); ++i) {
      const TPaletteEntry& e = p.palPalEntry[static_cast<std::size_t>(i)];
      // Spreads 8 bits over the full 16: 255 * 257 = 65535 and 128 * 257 = 32896. Any non-zero
      // colour becomes at least 257, so ReadFrom recognises the map as 16-bit and recovers the
      // same values.
      r[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(e.peRed * 257);
      g[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(e.peGreen * 257);
      b[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(e.peBlue * 257);
    }
    TiffSetColormap(tif, r.data(), g.data(), b.data());
  }
  // Only these rows differ between memory and file, and they are converted in a scratch row so
  // that the picture keeps its pixels. The others go to libtiff directly.
  const bool scratch = (format == ifBlackWhite && ccitt) || format == ifTrueColor;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(RowBytes()));
  for (int y = 0; y < GetHeight(); ++y) {
    std::uint8_t* out = ScanLine(y);
    if (scratch) {
      std::memcpy(row.data(), out, row.size());
      if (format == ifBlackWhite) {
        for (auto& b : row) b = static_cast<std::uint8_t>(~b);
      } else {
        // The picture holds blue first and TIFF RGB wants red first, so the outer bytes of each
        // triple change places.
        for (std::size_t i = 0; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
      }
      out = row.data();
    }
    if (TIFFWriteScanline(tif, out, static_cast<std::uint32_t>(y), 0) < 0)
      throw ETiffError("ETiffError TIFFWriteScanLine");
  }
  // Closing flushes the last strip and writes the directory; before that the stream does not hold
  // a complete image, and SaveToStream copies it right after this returns.
  handle.reset();
}

}  // namespace qx::imaging
