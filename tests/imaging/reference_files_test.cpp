// Pictures made by other programs (libtiff's tiffcp, ImageMagick), each
// stored beside the pixels those programs decode it to (a binary PPM), read
// here and compared pixel by pixel. JPEG is compared within a small
// tolerance, as two JPEG decoders may round their colour conversion and
// upsampling differently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/bitmap_formats.h"
#include "imaging/tiff_graphic.h"
#include "tests/common/file_text.h"

using namespace qx;
using namespace qx::imaging;

namespace {

const std::filesystem::path kDir = std::filesystem::path(QX_FIXTURES) / "imaging" / "reference";

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A binary PPM ("P6", maxval 255): rows from the top.
struct Ppm {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  const Rgb& At(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

Ppm ReadPpm(const std::string& name) {
  const std::string bytes = qx::testing::Slurp(kDir / name);
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  Ppm p;
  in >> magic >> p.w >> p.h >> maxval;
  in.get();
  EXPECT_EQ(magic, "P6") << name;
  EXPECT_EQ(maxval, 255) << name;
  const size_t at = static_cast<size_t>(in.tellg());
  EXPECT_EQ(bytes.size() - at, static_cast<size_t>(p.w * p.h * 3)) << name;
  for (size_t i = at; i + 2 < bytes.size(); i += 3)
    p.px.push_back({static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(bytes[i + 1]), static_cast<uint8_t>(bytes[i + 2])});
  return p;
}

TEST(ReferencePictures, TiffFilesFromTiffcpMatchTheirDecoding) {
  struct Case {
    const char* file;       // made from the reference picture by the command below
    const char* reference;  // that file decoded by the tool
    int tolerance;
  } cases[] = {
      // tiffcp -p separate: one plane each of red, green and blue.
      {"planar.tif", "rgb37x5.ppm", 0},
      // tiffcp -c none -t -w 16 -l 16: uncompressed 16 by 16 tiles, cut at the edges.
      {"tiled.tif", "rgb37x5.ppm", 0},
      // tiffcp -c jpeg: JPEG in YCbCr with chroma subsampled 2 by 2.
      {"jpeg-ycbcr.tif", "jpeg-ycbcr.ppm", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Ppm want = ReadPpm(c.reference);
    TMemoryStream stream(qx::testing::Slurp(kDir / c.file));
    ASSERT_GT(stream.Size(), 0);
    TTiffGraphic g;
    ASSERT_NO_THROW(g.LoadFromStream(stream));
    ASSERT_EQ(g.ImageFormat(), ifTrueColor);
    ASSERT_EQ(g.GetWidth(), want.w);
    ASSERT_EQ(g.GetHeight(), want.h);
    int worst = 0;
    for (int y = 0; y < want.h; ++y)
      for (int x = 0; x < want.w; ++x) {
        const TRgbColor got = g.GetPixel(x, y);
        const Rgb& e = want.At(x, y);
        worst = std::max({worst, std::abs(RedOf(got) - e.r), std::abs(GreenOf(got) - e.g), std::abs(BlueOf(got) - e.b)});
      }
    EXPECT_LE(worst, c.tolerance);
  }
}

// ImageMagick's RLE8 at a width of 37: its runs code each row's padding
// too, and the pixels within the width are the picture.
TEST(ReferencePictures, RunLengthBitmapFromImageMagickMatchesItsDecoding) {
  using namespace qx::imaging::gbm;
  const Ppm want = ReadPpm("rle8-37.ppm");
  const std::string path = (kDir / "rle8-37.bmp").string();
  int ft = -1;
  ASSERT_EQ(gbm_guess_filetype(path, &ft), 0);
  const int fd = gbm_io_open(path.c_str(), 0);
  ASSERT_GE(fd, 0);
  GBM bmp;
  std::vector<GBMRGB> pal(256);
  std::vector<uint8_t> data;
  int rc = gbm_read_header(path, fd, ft, &bmp, "");
  if (rc == 0) rc = gbm_read_palette(fd, ft, &bmp, pal.data());
  if (rc == 0) {
    data.assign(static_cast<size_t>(gbm_data_size(bmp)), 0);
    rc = gbm_read_data(fd, ft, &bmp, data.data(), data.size());
  }
  gbm_io_close(fd);
  ASSERT_EQ(rc, 0) << gbm_err(rc);
  ASSERT_EQ(bmp.bpp, 8);
  ASSERT_EQ(bmp.w, want.w);
  ASSERT_EQ(bmp.h, want.h);
  const int64_t stride = gbm_stride(bmp);
  for (int y = 0; y < want.h; ++y)
    for (int x = 0; x < want.w; ++x) {
      // The module's rows run from the bottom up.
      const GBMRGB& got = pal[data[static_cast<size_t>((want.h - 1 - y) * stride + x)]];
      const Rgb& e = want.At(x, y);
      ASSERT_EQ((std::vector<int>{got.r, got.g, got.b}), (std::vector<int>{e.r, e.g, e.b})) << x << "," << y;
    }
}

}  // namespace
