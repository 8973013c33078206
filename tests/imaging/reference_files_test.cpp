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

}  // namespace
