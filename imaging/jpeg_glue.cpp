// libjpeg's standard error manager ends the process on a fatal error; ours
// keeps its message and jumps back to the glue call, which reports failure.
// The frames that set the jump point hold plain data only.
#include "imaging/jpeg_glue.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

namespace qx::imaging::jpeg {

namespace {

// The library's part must stay the first member: the handlers get a pointer to it and cast that to
// the whole structure.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // The data ended before the picture did (libjpeg goes on with grey).
  bool endedEarly;
};

// libjpeg does not expect this handler to return. The message is formatted before the jump, so the
// caller can still read it once the stage function has returned false.
void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Replaces the library's default, which prints to the standard error output.
void QuietMessage(j_common_ptr) {}

// Warnings and traces are counted, not shown; a warning that the data ended
// early keeps its message.
void NoteMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  // Negative levels are warnings; trace messages, from level 0 up, leave here uncounted.
  if (level >= 0) return;
  ++cinfo->err->num_warnings;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
    (*cinfo->err->format_message)(cinfo, err->message);
    err->endedEarly = true;
  }
}

// jpeg_std_error fills in the whole table, so our handlers must be set after it.
void InitErrors(ErrorManager& e) {
  jpeg_std_error(&e.pub);
  e.pub.error_exit = ErrorExit;
  e.pub.output_message = QuietMessage;
  e.pub.emit_message = NoteMessage;
  e.message[0] = 0;
  e.endedEarly = false;
}

}  // namespace

// info.err points into err of the same object, so the object must stay at its address: a copy
// would still report to the first one.
struct JpegDecompressor {
  jpeg_decompress_struct info;
  ErrorManager err;
};
struct JpegCompressor {
  jpeg_compress_struct info;
  ErrorManager err;
};

namespace {

// Each stage function sets the jump point anew, because a jump into a function that has already
// returned is undefined. A fatal error comes back here as a second return from setjmp, with a
// value other than zero.
bool CreateD(JpegDecompressor* d) {
  if (setjmp(d->err.jump)) return false;
  jpeg_create_decompress(&d->info);
  return true;
}
bool CreateC(JpegCompressor* c) {
  if (setjmp(c->err.jump)) return false;
  jpeg_create_compress(&c->info);
  return true;
}
bool HeaderStage(JpegDecompressor* d, const unsigned char* data, unsigned long size) {
  if (setjmp(d->err.jump)) return false;
  // The library keeps the pointer and copies nothing, so the bytes must stay alive and unchanged
  // until decoding ends.
  jpeg_mem_src(&d->info, data, size);
  // TRUE makes a stream that holds tables but no picture an error.
  jpeg_read_header(&d->info, TRUE);
  return true;
}
// Starts decoding the picture whose header was read: grey stays grey, CMYK
// (also YCCK) comes as CMYK, every other kind as RGB.
bool StartStage(JpegDecompressor* d) {
  // The output colour space must be chosen between reading the header, which sets a default, and
  // jpeg_start_decompress, which fixes the conversion. This choice replaces a value set earlier
  // through SetDecompressParam.
  if (setjmp(d->err.jump)) return false;
  jpeg_decompress_struct& i = d->info;
  if (i.jpeg_color_space == JCS_GRAYSCALE)
    i.out_color_space = JCS_GRAYSCALE;
  else if (i.jpeg_color_space == JCS_CMYK || i.jpeg_color_space == JCS_YCCK)
    i.out_color_space = JCS_CMYK;
  else
    i.out_color_space = JCS_RGB;
  jpeg_start_decompress(&i);
  return true;
}
// Reads every row into Out (rows of Stride bytes, from the top).
bool ScanStage(JpegDecompressor* d, unsigned char* out, std::size_t stride) {
  if (setjmp(d->err.jump)) return false;
  jpeg_decompress_struct& i = d->info;
  // libjpeg advances output_scanline itself, so Out must have room for output_height rows of
  // Stride bytes.
  while (i.output_scanline < i.output_height) {
    JSAMPROW row = out + static_cast<std::size_t>(i.output_scanline) * stride;
    // Leaving early does not pass for success: jpeg_finish_decompress raises a fatal error when
    // rows are still unread, and the stage then returns false.
    if (jpeg_read_scanlines(&i, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&i);
  return true;
}
// Order matters: jpeg_set_defaults needs the input colour space and resets the other parameters,
// so density, quality, progression and optimizing come after it.
bool CompressStage(JpegCompressor* c, const JpegCompressParams& p) {
  if (setjmp(c->err.jump)) return false;
  jpeg_compress_struct& i = c->info;
  i.image_width = static_cast<JDIMENSION>(p.ImageWidth);
  i.image_height = static_cast<JDIMENSION>(p.ImageHeight);
  i.input_components = p.Components;
  i.in_color_space = static_cast<J_COLOR_SPACE>(p.InColorSpace);
  jpeg_set_defaults(&i);
  i.density_unit = static_cast<UINT8>(p.DensityUnit);
  i.X_density = static_cast<UINT16>(p.XDensity);
  i.Y_density = static_cast<UINT16>(p.YDensity);
  // TRUE holds the quantization values to 1 to 255, the range baseline JPEG allows.
  jpeg_set_quality(&i, p.Quality, TRUE);
  if (p.Progressive) jpeg_simple_progression(&i);
  i.optimize_coding = p.Optimize ? TRUE : FALSE;
  return true;
}

}  // namespace

JpegDecompressor* CreateDecompress() {
  auto* d = new JpegDecompressor{};
  InitErrors(d->err);
  // The error manager must be attached before the library creates its object, since creation can
  // already fail and report through it.
  d->info.err = &d->err.pub;
  if (!CreateD(d)) {
    delete d;
    return nullptr;
  }
  return d;
}

// Null is accepted. The library's own memory goes first, because it is reached through the
// structure deleted after it.
void DestroyDecompress(JpegDecompressor* d) {
  if (!d) return;
  jpeg_destroy_decompress(&d->info);
  delete d;
}

JpegCompressor* CreateCompress() {
  auto* c = new JpegCompressor{};
  InitErrors(c->err);
  c->info.err = &c->err.pub;
  if (!CreateC(c)) {
    delete c;
    return nullptr;
  }
  return c;
}

void DestroyCompress(JpegCompressor* c) {
  if (!c) return;
  jpeg_destroy_compress(&c->info);
  delete c;
}

JpegHeader DecompressHeader(const JpegDecompressor* d) {
  JpegHeader h;
  h.ImageWidth = static_cast<int>(d->info.image_width);
  h.ImageHeight = static_cast<int>(d->info.image_height);
  h.Components = d->info.num_components;
  h.ColorSpace = d->info.jpeg_color_space;
  h.DensityUnit = d->info.density_unit;
  h.XDensity = d->info.X_density;
  h.YDensity = d->info.Y_density;
  return h;
}

// On failure Header stays untouched, and the abort puts the object back into its idle state so
// that it can read another file. On success the object still points into Bytes.
bool ReadDecompressHeader(JpegDecompressor* d, const std::string& bytes, JpegHeader& header, std::string* error) {
  const bool ok =
      HeaderStage(d, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (!ok) {
    if (error) *error = d->err.message;
    jpeg_abort_decompress(&d->info);
    return false;
  }
  header = DecompressHeader(d);
  return true;
}

// Checks the size from the header, then starts, scans and converts. Pixels is written only after
// the scan has succeeded, so a failed call leaves it as it was.
bool DecompressPixels(JpegDecompressor* d, const std::string& bytes, std::int64_t maxBytes, JpegPixels& pixels,
                      std::string* error) {
  auto fail = [&](const char* message) {
    if (error) *error = message;
    jpeg_abort_decompress(&d->info);
    return false;
  };
  // The object may have decoded another file before, whose flag must not count against this one.
  d->err.endedEarly = false;
  JpegHeader header;
  if (!ReadDecompressHeader(d, bytes, header, error)) return false;
  const jpeg_decompress_struct& i = d->info;
  // Bytes per pixel as StartStage will have them decoded; CMYK counts as four here although the
  // result has three.
  const int stored = i.jpeg_color_space == JCS_GRAYSCALE                                ? 1
                     : i.jpeg_color_space == JCS_CMYK || i.jpeg_color_space == JCS_YCCK ? 4
                                                                                        : 3;
  // Dividing the limit avoids an overflow in the product and refuses exactly what exceeds it: 100
  // by 50 in RGB needs 15000 bytes, and with a limit of 14999 the test is 300 > 299. It runs
  // before the pixel buffer is allocated.
  if (header.ImageWidth <= 0 || header.ImageHeight <= 0 ||
      std::int64_t{header.ImageWidth} * stored > maxBytes / header.ImageHeight)
    return fail("Picture too large");
  if (!StartStage(d)) return fail(d->err.message);
  // The output fields are valid only once decompression has started.
  const int components = i.output_components;
  if (components != 1 && components != 3 && components != 4) return fail("Unsupported colour space");
  const auto width = static_cast<std::size_t>(i.output_width), height = static_cast<std::size_t>(i.output_height);
  // The buffer belongs to this frame, not to ScanStage, so a jump there skips no destructor.
  std::string decoded(width * height * static_cast<std::size_t>(components), '\0');
  if (!ScanStage(d, reinterpret_cast<unsigned char*>(decoded.data()), width * static_cast<std::size_t>(components)))
    return fail(d->err.message);
  // libjpeg fills up a file that breaks off and carries on, so a completed scan alone does not
  // prove that the picture was whole.
  if (d->err.endedEarly) return fail(d->err.message);
  pixels.Width = static_cast<int>(width);
  pixels.Height = static_cast<int>(height);
  pixels.DensityUnit = header.DensityUnit;
  pixels.XDensity = header.XDensity;
  pixels.YDensity = header.YDensity;
  if (components != 4) {
    pixels.Components = components;
    pixels.Rows = std::move(decoded);
    return true;
  }
  // CMYK to RGB; Adobe's files keep the inks inverted.
  const bool inverted = i.saw_Adobe_marker;
  pixels.Components = 3;
  pixels.Rows.assign(width * height * 3, '\0');
  for (std::size_t p = 0; p < width * height; ++p) {
    const auto* cmyk = reinterpret_cast<const unsigned char*>(decoded.data()) + 4 * p;
    // Both k and ink are turned into the light left over, 255 meaning no ink. Inverted values of
    // 200 and 128 give 200 * 128 / 255 = 100, and so do plain values of 55 and 127.
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      const int ink = inverted ? cmyk[c] : 255 - cmyk[c];
      pixels.Rows[3 * p + static_cast<std::size_t>(c)] = static_cast<char>(ink * k / 255);
    }
  }
  return true;
}

// Reading a header sets these fields back to the library's defaults, so a value must be set after
// the header and before decoding starts.
void SetDecompressParam(JpegDecompressor* d, DecompressParam param, int value) {
  switch (param) {
    case DecompressParam::OutColorSpace: d->info.out_color_space = static_cast<J_COLOR_SPACE>(value); break;
    case DecompressParam::ScaleNum: d->info.scale_num = static_cast<unsigned>(value); break;
    case DecompressParam::ScaleDenom: d->info.scale_denom = static_cast<unsigned>(value); break;
    case DecompressParam::DctMethod: d->info.dct_method = static_cast<J_DCT_METHOD>(value); break;
    case DecompressParam::FancyUpsampling: d->info.do_fancy_upsampling = value ? TRUE : FALSE; break;
  }
}

int GetDecompressParam(const JpegDecompressor* d, DecompressParam param) {
  switch (param) {
    case DecompressParam::OutColorSpace: return d->info.out_color_space;
    case DecompressParam::ScaleNum: return static_cast<int>(d->info.scale_num);
    case DecompressParam::ScaleDenom: return static_cast<int>(d->info.scale_denom);
    case DecompressParam::DctMethod: return d->info.dct_method;
    case DecompressParam::FancyUpsampling: return d->info.do_fancy_upsampling;
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

bool SetCompressParams(JpegCompressor* c, const JpegCompressParams& p, std::string* error) {
  if (!CompressStage(c, p)) {
    if (error) *error = c->err.message;
    return false;
  }
  return true;
}

}  // namespace qx::imaging::jpeg
