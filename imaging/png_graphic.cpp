// libpng reports errors by jumping out of its own frames. Every call into it
// runs inside a small stage function whose frame holds plain data only; a
// failure comes back as a message, and the C++ caller raises EPNGError.
#include "imaging/png_graphic.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace qx::imaging {

// Starts out empty, and WarningCallback tests it before each call, so warnings are dropped until a
// handler is installed. It is one global shared by loads and saves of all pictures.
std::function<void(const std::string&)> PngWarningHandler;

namespace {

// State shared between one load or save and the callbacks. libpng receives its address twice, as
// the error pointer and as the I/O pointer, so the object has to stay at the same place until
// PngGuard has run. The writing flag decides which destroy function is used, and message carries
// the error text across the jump.
struct PngContext {
  TStream* stream = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool writing = false;
  char message[256] = {};
};

// Copies the text before jumping, because msg may point into a frame that the jump abandons; text
// over 255 characters is cut. An error callback must not return to libpng, so it ends in
// png_longjmp, which lands in the setjmp of the stage now running and makes that stage return
// false.
void ErrorCallback(png_structp png, png_const_charp msg) {
  auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof ctx->message, "%s", msg ? msg : "");
  png_longjmp(png, 1);
}

// Returns normally, so libpng carries on. Exceptions from the handler are caught here because they
// must not unwind through libpng's C frames.
void WarningCallback(png_structp, png_const_charp msg) {
  try {
    if (PngWarningHandler) PngWarningHandler(msg ? msg : "");
  } catch (...) {
    // A warning never stops the work.
  }
}

// Feeds libpng from the TStream. An exception from Read is turned into got = -1, and png_error is
// called only after the catch block has closed, so neither an exception crosses libpng's frames
// nor does the jump leave an active handler. A short read counts as failure too: 100 bytes asked
// and 60 delivered gives "Read Error".
void ReadCallback(png_structp png, png_bytep data, size_t length) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  std::int64_t got = -1;
  try {
    got = ctx->stream->Read(data, static_cast<std::int64_t>(length));
  } catch (...) {
    got = -1;
  }
  // A file that ends early is an error, not stale bytes.
  if (got != static_cast<std::int64_t>(length)) png_error(png, "Read Error");
}

// Mirror of ReadCallback: ok becomes true only when the whole length was written, and a partial
// write or an exception ends in png_error outside the try block.
void WriteCallback(png_structp png, png_bytep data, size_t length) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  bool ok = false;
  try {
    ok = ctx->stream->Write(data, static_cast<std::int64_t>(length)) == static_cast<std::int64_t>(length);
  } catch (...) {
    ok = false;
  }
  if (!ok) png_error(png, "Write Error");
}

// Does nothing but has to be passed: given a null flush function, libpng falls back to its stdio
// one, which would treat the PngContext pointer as a FILE.
void FlushCallback(png_structp) {}

// Destroys libpng's structures when the load or save ends, also after a failure.
struct PngGuard {
  // A reference, so an info structure created after the guard is still seen and freed. The context
  // must be declared before the guard, so that it is destroyed after it.
  PngContext& ctx;
  ~PngGuard() {
    if (ctx.writing)
      png_destroy_write_struct(&ctx.png, ctx.info ? &ctx.info : nullptr);
    else
      png_destroy_read_struct(&ctx.png, ctx.info ? &ctx.info : nullptr, nullptr);
  }
};

// What the header stage finds out for the C++ side.
struct ReadHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
  int passes = 1;
  // Set by ReadInfoStage when libpng itself was content but the header is refused. The stage still
  // returns true then, so a caller has to check both the return value and this field; 0 means the
  // header was accepted.
  int fail = 0;                 // 1 colour type, 2 bit depth, 3 interlace, 4 PLTE
  bool gammaCorrected = false;  // no sRGB and more than 2 bits
  bool hasGamma = false;
  double fileGamma = 0;
  int xDpi = 0;
  int yDpi = 0;
  // Bytes per row after the transforms, not as stored in the file.
  png_size_t rowBytes = 0;
  int paletteCount = 0;
  png_color palette[256] = {};
};

struct ReadSettings {
  double displayGamma = 2.2;
  TRgbColor background = 0;
  bool ignoreFileBackground = false;
};

// Stage 1: header, transforms and the updated row layout. Returns false when
// libpng failed (message in ctx).
bool ReadInfoStage(PngContext& ctx, const ReadSettings& s, ReadHeader& h) {
  // Each stage arms the jump buffer anew, since a buffer set by an earlier stage would point into
  // a frame that has already returned. No object with a destructor may live in this frame, because
  // the jump would skip it.
  if (setjmp(png_jmpbuf(ctx.png))) return false;
  png_set_read_fn(ctx.png, &ctx, ReadCallback);
  // ReadImage has already taken the 8 signature bytes from the stream; without this call libpng
  // would look for them again and fail.
  png_set_sig_bytes(ctx.png, 8);
  png_read_info(ctx.png, ctx.info);
  int compression = 0, filter = 0;
  png_get_IHDR(ctx.png, ctx.info, &h.width, &h.height, &h.bitDepth, &h.colorType, &h.interlace, &compression, &filter);
  const int depth = h.bitDepth, type = h.colorType;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) {
    h.fail = 2;
    return true;
  }
  // The PNG format allows fewer than 8 bits per sample only for grey and palette images, so RGB,
  // grey with alpha and RGB with alpha are refused below 8.
  const bool lowRefused = depth < 8 && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GRAY_ALPHA ||
                                        type == PNG_COLOR_TYPE_RGB_ALPHA);
  if (lowRefused || (type != 0 && type != 2 && type != 3 && type != 4 && type != 6)) {
    h.fail = 1;
    return true;
  }
  // Samples of 16 bits are cut to 8, as no picture format holds more. h.bitDepth keeps the file's
  // 16, which the format choice in ReadImage allows for.
  if (depth == 16) {
    png_set_strip_16(ctx.png);
    png_set_swap(ctx.png);
  }
  // True-colour pictures keep their bytes in the order blue, green, red, while PNG stores red
  // first.
  if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) png_set_bgr(ctx.png);
  int intent = 0;
  // A file with an sRGB chunk, or one of 1 or 2 bits, gets no gamma correction here:
  // gammaCorrected stays false and the picture's Gamma property is left alone. In the other cases
  // a missing or zero file gamma is replaced by 0.5, since zero cannot serve as a gamma.
  if (png_get_sRGB(ctx.png, ctx.info, &intent)) {
    png_set_sRGB(ctx.png, ctx.info, intent);
  } else if (depth > 2) {
    double gamma = 0;
    if (png_get_gAMA(ctx.png, ctx.info, &gamma)) {
      h.hasGamma = true;
      h.fileGamma = gamma;
    }
    h.gammaCorrected = true;
    png_set_gamma(ctx.png, s.displayGamma, h.hasGamma && gamma != 0 ? gamma : 0.5);
  }
  png_color_16 own{};
  own.index = 0;
  own.red = static_cast<png_uint_16>(RedOf(s.background));
  own.green = static_cast<png_uint_16>(GreenOf(s.background));
  own.blue = static_cast<png_uint_16>(BlueOf(s.background));
  own.gray = 0;
  png_color_16p fileBackground = nullptr;
  // Setting a background makes libpng blend transparent pixels onto it and drop the alpha channel,
  // so an RGB-with-alpha row 100 pixels wide comes out as 300 bytes, not 400, and fits a
  // true-colour row. The file's own colour is given in the file's sample form and gamma, hence the
  // expand flag of 1; the caller's colour is already in screen terms.
  if (png_get_bKGD(ctx.png, ctx.info, &fileBackground) && !s.ignoreFileBackground)
    png_set_background(ctx.png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  else
    png_set_background(ctx.png, &own, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  // PNG gives pixels per metre, and an inch is 0.0254 m: 3780 * 0.0254 = 96.012, rounded to 96
  // dpi. With no pHYs chunk or an unknown unit both values stay 0.
  if (png_get_pHYs(ctx.png, ctx.info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
    h.xDpi = static_cast<int>(std::lround(resX * 0.0254));
    h.yDpi = static_cast<int>(std::lround(resY * 0.0254));
  }
  if (h.interlace == PNG_INTERLACE_ADAM7) {
    // Gives 7 passes for Adam7. It has to be requested before png_read_update_info, which fixes
    // the transforms and the row layout.
    h.passes = png_set_interlace_handling(ctx.png);
  } else if (h.interlace != PNG_INTERLACE_NONE) {
    h.fail = 3;
    return true;
  }
  // From here on the row size reflects the stripped, blended and reordered pixels. ReadImage sizes
  // its buffer by it and checks it against the picture's own rows.
  png_read_update_info(ctx.png, ctx.info);
  h.rowBytes = png_get_rowbytes(ctx.png, ctx.info);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp plte = nullptr;
    int count = 0;
    // The count is checked before the copy because h.palette has room for 256 entries.
    if (!png_get_PLTE(ctx.png, ctx.info, &plte, &count) || count < 0 || count > 256) {
      h.fail = 4;
      return true;
    }
    h.paletteCount = count;
    std::memcpy(h.palette, plte, sizeof(png_color) * static_cast<std::size_t>(count));
  }
  return true;
}

// Stage 2: rows, straight into the picture's rows or, for 2-bit images, into
// the full-image buffer.
bool ReadRowsStage(PngContext& ctx, png_bytep* rows, int height, int passes, bool wholeImage) {
  if (setjmp(png_jmpbuf(ctx.png))) return false;
  if (wholeImage) {
    png_read_image(ctx.png, rows);
  } else {
    for (int pass = 0; pass < passes; ++pass)
      for (int y = 0; y < height; ++y) png_read_row(ctx.png, rows[y], nullptr);
  }
  return true;
}

// Everything WriteStage needs, gathered beforehand by SaveToStream, so that no C++ call that could
// throw runs between libpng calls. It holds plain data only.
struct WriteSettings {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  bool interlaced = true;
  int paletteCount = 0;
  png_color palette[256] = {};
  png_uint_32 resX = 0;
  png_uint_32 resY = 0;
  double gamma = 0.5;
  bool writeBackground = false;
  png_color_16 background{};
  bool writeTransparent = false;
  int alphaCount = 0;
  png_byte alpha[256] = {};
  png_color_16 transparent{};
  // A negative value leaves libpng's own default level in place.
  int zlibLevel = -1;
  bool bgr = false;
};

bool WriteStage(PngContext& ctx, const WriteSettings& s, png_bytep* rows) {
  if (setjmp(png_jmpbuf(ctx.png))) return false;
  png_set_write_fn(ctx.png, &ctx, WriteCallback, FlushCallback);
  // The header fields go in first, because libpng judges the palette and transparency by the
  // colour type set here. The chunks are written together by png_write_info, so everything they
  // hold must be set before that call.
  png_set_IHDR(ctx.png, ctx.info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (s.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(ctx.png, ctx.info, s.palette, s.paletteCount);
  png_set_pHYs(ctx.png, ctx.info, s.resX, s.resY, PNG_RESOLUTION_METER);
  png_set_gAMA(ctx.png, ctx.info, s.gamma);
  if (s.writeBackground) png_set_bKGD(ctx.png, ctx.info, &s.background);
  if (s.writeTransparent) {
    // For true colour tRNS names a single colour; for a palette image it is a table with one alpha
    // value per entry.
    if (s.colorType == PNG_COLOR_TYPE_RGB)
      png_set_tRNS(ctx.png, ctx.info, nullptr, 0, &s.transparent);
    else
      png_set_tRNS(ctx.png, ctx.info, s.alpha, s.alphaCount, nullptr);
  }
  if (s.zlibLevel >= 0) png_set_compression_level(ctx.png, s.zlibLevel);
  png_write_info(ctx.png, ctx.info);
  // Transforms of the pixel rows are set after png_write_info and before the first row.
  if (s.bgr) png_set_bgr(ctx.png);
  // An interlaced save hands over the complete image 7 times, and libpng picks the pixels
  // belonging to each pass.
  const int passes = s.interlaced ? png_set_interlace_handling(ctx.png) : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < s.height; ++y) png_write_row(ctx.png, rows[y]);
  png_write_end(ctx.png, ctx.info);
  return true;
}

}  // namespace

// Works in a fixed order: signature, header stage, choice of format, NewImage, then the rows. The
// picture is created only after the header has been accepted, so a bad header leaves the old
// pixels alone, whereas a failure in the rows comes after they were replaced. The index parameter
// is not used.
void TPngGraphic::ReadImage(TStream& stream, int) {
  png_byte signature[8] = {};
  if (stream.Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    throw EPNGError("PNG file is not valid or corrupted");

  PngContext ctx;
  ctx.stream = &stream;
  ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, ErrorCallback, WarningCallback);
  if (!ctx.png) throw EPNGError("png_create_read_struct failed");
  // Placed directly after the first successful creation, so that every later throw frees libpng's
  // structures.
  PngGuard guard{ctx};
  ctx.info = png_create_info_struct(ctx.png);
  if (!ctx.info) throw EPNGError("png_create_info_struct failed");

  ReadSettings settings{DisplayGamma, BackgroundColor, IgnoreFileBackground};
  auto header = std::make_unique<ReadHeader>();
  ReadHeader& h = *header;
  if (!ReadInfoStage(ctx, settings, h)) throw EPNGError(ctx.message);
  switch (h.fail) {
    case 1: throw EPNGError("Invalid color type for bit depth");
    case 2: throw EPNGError("Invalid bit depth");
    case 3: throw EPNGError("Interlace type not valid");
    case 4: throw EPNGError("png_get_PLTE failed");
    default: break;
  }
  // Stores the gamma actually used for correction, with the same fallback as ReadInfoStage;
  // SaveToStream writes this property into the gAMA chunk.
  if (h.gammaCorrected) Gamma = h.hasGamma && h.fileGamma != 0 ? h.fileGamma : 0.5;

  TImageFormat format = ifTrueColor;
  const bool palette = h.colorType == PNG_COLOR_TYPE_PALETTE;
  switch (h.bitDepth) {
    case 1: format = ifBlackWhite; break;
    case 2:
    // No picture format has 2 bits, so those images are widened to 4 bits further down.
    case 4: format = palette ? ifColor16 : ifGray16; break;
    // Takes depths 8 and 16 alike, since the header stage has reduced 16-bit samples to 8.
    default:
      if (palette)
        format = ifColor256;
      else if (h.colorType == PNG_COLOR_TYPE_GRAY || h.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        format = ifGray256;
      else
        format = ifTrueColor;
      break;
  }
  TLogPalette logPalette{};
  if (palette) {
    logPalette.palNumEntries = static_cast<std::uint16_t>(h.paletteCount);
    for (int i = 0; i < h.paletteCount; ++i)
      logPalette.palPalEntry[static_cast<std::size_t>(i)] = {h.palette[i].red, h.palette[i].green, h.palette[i].blue,
                                                             0};
  }
  // Must precede the casts to int, which would turn larger values negative.
  if (h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF) throw EPNGError("PNG file is not valid or corrupted");
  NewImage(static_cast<int>(h.width), static_cast<int>(h.height), format, palette ? &logPalette : nullptr, h.xDpi,
           h.yDpi);
  const int height = GetHeight();
  const int width = GetWidth();

  // Unpacks 2-bit pixels from a separate buffer into 4-bit ones. Four pixels share a source byte,
  // highest bits first: x = 5 reads byte 1 shifted right by 4 and goes to the low half of
  // destination byte 2.
  if (h.bitDepth == 2) {
    std::vector<png_byte> buffer(h.rowBytes * static_cast<std::size_t>(height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = buffer.data() + h.rowBytes * y;
    // Four pixels per byte must cover the width, or the loop below would read past the row: a
    // width of 5 needs 2 bytes.
    if (h.rowBytes * 4 < static_cast<std::size_t>(width)) throw EPNGError("PNG file is not valid or corrupted");
    if (!ReadRowsStage(ctx, rows.data(), height, h.passes, true)) throw EPNGError(ctx.message);
    // Grey levels 0 to 3 are spread over the 16 levels as 0, 5, 10 and 15; palette indexes must
    // stay unchanged.
    const int scale = palette ? 1 : 5;
    for (int y = 0; y < height; ++y) {
      const png_byte* src = rows[static_cast<std::size_t>(y)];
      std::uint8_t* dst = ScanLine(y);
      for (int x = 0; x < width; ++x) {
        const int v = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        const int index = v * scale;
        if (x & 1)
          dst[x >> 1] = static_cast<std::uint8_t>((dst[x >> 1] & 0xF0) | index);
        else
          dst[x >> 1] = static_cast<std::uint8_t>((dst[x >> 1] & 0x0F) | (index << 4));
      }
    }
    return;
  }
  // libpng writes its rows straight into ours: they must fit.
  if (h.rowBytes > static_cast<std::size_t>(RowBytes())) throw EPNGError("PNG file is not valid or corrupted");
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = ScanLine(y);
  if (!ReadRowsStage(ctx, rows.data(), height, h.passes, false)) throw EPNGError(ctx.message);
}

// Refuses impossible requests first, gathers all settings into plain data, then lets WriteStage do
// the output. Data goes to the stream as libpng produces it, so after an error part of a file may
// already be there.
void TPngGraphic::SaveToStream(TStream& stream) {
  const TImageFormat format = ImageFormat();
  if (WriteTransparent && (format == ifBlackWhite || format == ifGray16 || format == ifGray256))
    throw EPNGError(
        "Gray scale transparent PNG images are not supported.\rUse the ifColor16 or ifColor256 image format "
        "instead.");
  PngContext ctx;
  ctx.stream = &stream;
  ctx.writing = true;
  ctx.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, ErrorCallback, WarningCallback);
  if (!ctx.png) throw EPNGError("png_create_write_struct failed");
  PngGuard guard{ctx};
  ctx.info = png_create_info_struct(ctx.png);
  if (!ctx.info) throw EPNGError("png_create_info_struct failed");
  // A tRNS table longer than the palette is a warning: the file goes without it.
  png_set_benign_errors(ctx.png, 1);

  auto settings = std::make_unique<WriteSettings>();
  WriteSettings& s = *settings;
  s.width = static_cast<png_uint_32>(GetWidth());
  s.height = static_cast<png_uint_32>(GetHeight());
  switch (format) {
    case ifBlackWhite:
      s.bitDepth = 1;
      s.colorType = PNG_COLOR_TYPE_GRAY;
      break;
    case ifGray16:
      s.bitDepth = 4;
      s.colorType = PNG_COLOR_TYPE_GRAY;
      break;
    case ifGray256:
      s.bitDepth = 8;
      s.colorType = PNG_COLOR_TYPE_GRAY;
      break;
    case ifColor16:
      s.bitDepth = 4;
      s.colorType = PNG_COLOR_TYPE_PALETTE;
      break;
    case ifColor256:
      s.bitDepth = 8;
      s.colorType = PNG_COLOR_TYPE_PALETTE;
      break;
    case ifTrueColor:
      s.bitDepth = 8;
      s.colorType = PNG_COLOR_TYPE_RGB;
      s.bgr = true;
      break;
  }
  s.interlaced = Interlaced;
  if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
    s.paletteCount = LogPalette().palNumEntries;
    for (int i = 0; i < s.paletteCount; ++i) {
      const TPaletteEntry& e = LogPalette().palPalEntry[static_cast<std::size_t>(i)];
      s.palette[i] = {e.peRed, e.peGreen, e.peBlue};
    }
  }
  // The reverse of the conversion in ReadInfoStage: 96 / 0.0254 = 3779.5 is stored as 3780, which
  // reads back as 96.
  s.resX = static_cast<png_uint_32>(std::lround(XDpi() / 0.0254));
  s.resY = static_cast<png_uint_32>(std::lround(YDpi() / 0.0254));
  s.gamma = Gamma;
  if (WriteBackground) {
    s.writeBackground = true;
    if (format == ifTrueColor) {
      s.background.red = static_cast<png_uint_16>(RedOf(BackgroundColor));
      s.background.green = static_cast<png_uint_16>(GreenOf(BackgroundColor));
      s.background.blue = static_cast<png_uint_16>(BlueOf(BackgroundColor));
    } else if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
      s.background.index = static_cast<png_byte>(NearestIndex(BackgroundColor));
    } else {
      s.background.gray = NearestIndex(BackgroundColor);
    }
  }
  if (WriteTransparent) {
    s.writeTransparent = true;
    if (format == ifTrueColor) {
      s.transparent.red = static_cast<png_uint_16>(RedOf(TransparentColor));
      s.transparent.green = static_cast<png_uint_16>(GreenOf(TransparentColor));
      s.transparent.blue = static_cast<png_uint_16>(BlueOf(TransparentColor));
    } else {
      // Only the two palette formats get here, as the grey ones were refused at the start. All
      // entries begin opaque (255), and the one nearest to TransparentColor becomes fully
      // transparent; the mask keeps the index inside the table.
      s.alphaCount = format == ifColor16 ? 16 : 256;
      std::memset(s.alpha, 255, sizeof s.alpha);
      s.alpha[NearestIndex(TransparentColor) & 0xFF] = 0;
    }
  }
  // Maps the three property values to zlib levels 1 (fastest), 5 and 9 (smallest); any other value
  // keeps the default.
  switch (CompressionLevel) {
    case 0: s.zlibLevel = 1; break;
    case 1: s.zlibLevel = 5; break;
    case 2: s.zlibLevel = 9; break;
    default: s.zlibLevel = -1; break;
  }
  std::vector<png_bytep> rows(s.height);
  for (png_uint_32 y = 0; y < s.height; ++y) rows[y] = ScanLine(static_cast<int>(y));
  if (!WriteStage(ctx, s, rows.data())) throw EPNGError(ctx.message);
}

}  // namespace qx::imaging
