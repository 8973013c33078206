/*
 * Drives libjpeg through the wrapper's decompress and compress objects: header fields, one
 * parameter, and how errors come back. Failures arrive as a false result with a message in the
 * string, and a decompress object stays usable after one. The objects are owned by the test, which
 * destroys them at its end.
 */
#include "imaging/jpeg_glue.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

using namespace qx::imaging::jpeg;

namespace {

// A small grey JPEG made by libjpeg for the test.
std::string MakeJpeg(int w, int h, int dpi) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager has to be in place before the compress object is created, since creation can
  // already report errors through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on the input colour space and reset the density, so this call stands
  // between the two groups of settings.
  jpeg_set_defaults(&c);
  c.density_unit = 1;
  c.X_density = static_cast<UINT16>(dpi);
  c.Y_density = static_cast<UINT16>(dpi);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w), 128);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // The copy comes before free, because jpeg_mem_dest had libjpeg allocate the buffer.
  std::string out(reinterpret_cast<char*>(buf), size);
  free(buf);
  return out;
}

TEST(JpegGlue, HeaderFieldsOfADecompressObject) {
  JpegDecompressor* d = CreateDecompress();
  ASSERT_NE(d, nullptr);
  JpegHeader h;
  std::string error;
  ASSERT_TRUE(ReadDecompressHeader(d, MakeJpeg(17, 9, 150), h, &error)) << error;
  EXPECT_EQ(h.ImageWidth, 17);
  EXPECT_EQ(h.ImageHeight, 9);
  EXPECT_EQ(h.Components, 1);
  EXPECT_EQ(h.ColorSpace, JCS_GRAYSCALE);
  EXPECT_EQ(h.DensityUnit, 1);
  EXPECT_EQ(h.XDensity, 150);
  SetDecompressParam(d, DecompressParam::ScaleDenom, 4);
  EXPECT_EQ(GetDecompressParam(d, DecompressParam::ScaleDenom), 4);
  DestroyDecompress(d);
}

TEST(JpegGlue, BrokenDataIsAFailureNotTheEnd) {
  JpegDecompressor* d = CreateDecompress();
  JpegHeader h;
  std::string error;
  EXPECT_FALSE(ReadDecompressHeader(d, "not a jpeg at all", h, &error));
  EXPECT_FALSE(error.empty());
  // The object can be used again.
  EXPECT_TRUE(ReadDecompressHeader(d, MakeJpeg(3, 2, 72), h, &error));
  DestroyDecompress(d);
}

TEST(JpegGlue, CompressParameters) {
  JpegCompressor* c = CreateCompress();
  ASSERT_NE(c, nullptr);
  JpegCompressParams p;
  p.ImageWidth = 10;
  p.ImageHeight = 10;
  p.Quality = 90;
  p.Progressive = true;
  p.Optimize = true;
  std::string error;
  EXPECT_TRUE(SetCompressParams(c, p, &error)) << error;
  // The other fields stay as accepted above, so the colour space alone causes the refusal.
  p.InColorSpace = 999;  // libjpeg refuses it
  EXPECT_FALSE(SetCompressParams(c, p, &error));
  DestroyCompress(c);
}

}  // namespace
