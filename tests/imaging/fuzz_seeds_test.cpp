// Writes the seed corpora of the picture fuzz targets (tests/fixtures/fuzz/
// png, tiff, ico, bmp, pcx, targa) with the library's own writers and with
// libpng and libtiff. Runs only with QX_WRITE_FUZZ_SEEDS=1; the seeds are
// committed, and the replay tests run them.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/bitmap_formats.h"
#include "imaging/icon_graphic.h"
#include "imaging/png_graphic.h"
#include "imaging/tiff_graphic.h"
#include "platform/core/streams.h"
#include "tests/imaging/png_fixture.h"

using namespace qx;
using namespace qx::imaging;
namespace fs = std::filesystem;

namespace {

fs::path SeedDir(const std::string& name) {
  const fs::path dir = fs::path(QX_FIXTURES) / "fuzz" / name;
  fs::create_directories(dir);
  return dir;
}

void Put(const std::string& target, const std::string& file, const std::string& bytes) {
  WriteFileBytes((SeedDir(target) / file).string(), bytes);
}

// Diagonal stripes of indexes, wrapped to the range of the format, or a colour ramp. The largest
// true-colour picture below, 9 by 7, reaches 8 * 30 = 240 and 6 * 40 = 240, so the channels stay
// within a byte.
void Pattern(TDibGraphic& g) {
  for (int y = 0; y < g.GetHeight(); ++y)
    for (int x = 0; x < g.GetWidth(); ++x) {
      if (g.ImageFormat() == ifTrueColor)
        g.SetPixel(x, y, MakeColor(x * 30, y * 40, 90));
      else
        g.SetPixelIndex(x, y, (x + y) % (1 << BitsPerPixelOf(g.ImageFormat())));
    }
}

TEST(FuzzSeeds, Write) {
  const char* on = std::getenv("QX_WRITE_FUZZ_SEEDS");
  // An unset variable gives null, which has to be tested before the string is built.
  if (!on || std::string(on) != "1") GTEST_SKIP() << "set QX_WRITE_FUZZ_SEEDS=1 to write the seeds";

  // PNG: the class's own files in each format, and libpng's of other kinds.
  for (int f = ifBlackWhite; f <= ifTrueColor; ++f) {
    TPngGraphic g;
    g.NewImage(5, 4, static_cast<TImageFormat>(f), nullptr, 72, 72);
    Pattern(g);
    // Relies on the order of the format values: those before ifColor16 are left out, and ifGray256
    // by name.
    g.WriteTransparent = f >= ifColor16 && f != ifGray256;
    g.WriteBackground = true;
    TMemoryStream s;
    g.SaveToStream(s);
    Put("png", "format" + std::to_string(f) + ".png", s.Bytes());
  }
  {
    test::PngSpec s;
    s.width = 3;
    s.depth = 2;
    // Three 2-bit pixels fit in one byte: 0x1B holds 0, 1, 2, and its last two bits are unused.
    s.rows = {{0x1B}};
    Put("png", "grey2.png", test::MakePng(s));
    s.depth = 16;
    s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Three pixels of 4 samples at 2 bytes each make 24 bytes; the width is still the 3 set above.
    s.rows = {std::vector<png_byte>(24, 0x80)};
    png_color_16 bg{};
    bg.red = 0xFFFF;
    s.bkgd = bg;
    s.gamma = 0.45455;
    Put("png", "rgba16.png", test::MakePng(s));
  }

  // TIFF: the class's files with several compressions, two images, and a tiled one.
  {
    TMemoryStream two;
    // Read in step with formats: entry i of both makes one file, so the two lists must stay
    // equally long and paired. The fax kinds stand beside ifBlackWhite because they code 1-bit
    // pictures.
    const TTiffCompression kinds[] = {tcGroup4, tcPackbits, tcZLib, tcJPEG, tcGroup3_2D, tcNone};
    const TImageFormat formats[] = {ifBlackWhite, ifColor16, ifColor256, ifGray256, ifBlackWhite, ifTrueColor};
    for (int i = 0; i < 6; ++i) {
      TTiffGraphic g;
      g.NewImage(9, 7, formats[i], nullptr, 0, 0);
      Pattern(g);
      g.SetCompression(kinds[i]);
      // Seven rows at 3 per strip ask for strips of 3, 3 and 1, so the last one is short.
      g.RowsPerStrip = 3;
      TMemoryStream s;
      g.SaveToStream(s);
      Put("tiff", "kind" + std::to_string(i) + ".tif", s.Bytes());
      // The file two.tif gets the 1-bit and the 16-colour image, pages of unlike depth.
      if (i < 2) g.AppendToStream(two);
    }
    Put("tiff", "two.tif", two.Bytes());
    TMemoryStream m;
    TIFF* tif = OpenTiffStream(m, 1);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 20);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 18);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    // Depends on the fields set above: 16 * 16 * 3 = 768 bytes.
    std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tif)), 0x44);
    // A 20 by 18 picture needs 2 by 2 tiles; those at the right and bottom edges are stored whole
    // though partly outside it.
    for (int y = 0; y < 18; y += 16)
      for (int x = 0; x < 20; x += 16)
        TIFFWriteTile(tif, tile.data(), static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, 0);
    // The close writes the directory, so the bytes are taken only afterwards.
    TIFFClose(tif);
    Put("tiff", "tiled.tif", m.Bytes());
  }

  // ICO: the class's own icon.
  {
    TIconGraphic g;
    g.NewImage(6, 5, ifTrueColor, nullptr, 0, 0);
    Pattern(g);
    TMemoryStream s;
    g.SaveToStream(s);
    Put("ico", "own.ico", s.Bytes());
  }

  // BMP, PCX, Targa: the module's own files, through files on disk.
  struct Seed {
    const char* target;
    const char* name;
    int bpp;
    // For Targa, 16 and 32 choose the depth in the file, while the bitmap handed over stays at 24
    // bits.
    const char* opt;
  } seeds[] = {
      {"bmp", "w1.bmp", 1, ""},          {"bmp", "w4.bmp", 4, "win"},    {"bmp", "o8.bmp", 8, "1.1"},
      {"bmp", "w24.bmp", 24, ""},        {"pcx", "p1.pcx", 1, ""},       {"pcx", "p4.pcx", 4, ""},
      {"pcx", "p8.pcx", 8, ""},          {"pcx", "p24.pcx", 24, ""},     {"targa", "t8.tga", 8, ""},
      {"targa", "t24.tga", 24, "ydown"}, {"targa", "t16.tga", 24, "16"}, {"targa", "t32.tga", 24, "32"},
  };
  for (const auto& s : seeds) {
    gbm::GBM gbm;
    gbm.w = 7;
    gbm.h = 3;
    gbm.bpp = s.bpp;
    std::vector<uint8_t> bits(static_cast<size_t>(gbm::gbm_data_size(gbm)), 0x5A);
    std::vector<gbm::GBMRGB> pal(256, gbm::GBMRGB{10, 200, 30});
    const fs::path path = SeedDir(s.target) / s.name;
    int ft = 0;
    ASSERT_EQ(gbm::gbm_guess_filetype(s.name, &ft), 0);
    const int fd = gbm::gbm_io_create(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(gbm::gbm_write(s.name, fd, ft, &gbm, pal.data(), bits.data(), s.opt), 0);
    gbm::gbm_io_close(fd);
  }
  // Hand-made run-length files.
  Put("bmp", "rle8.bmp",
      std::string("BM\x4A\x04\0\0\0\0\0\0\x36\x04\0\0\x28\0\0\0\x06\0\0\0\x03\0\0\0\x01\0\x08\0\x01\0\0\0", 34) +
          std::string(20 + 1024, '\0') +
          std::string("\x03\x07\x00\x03\x01\x02\x03\x00\x00\x00\x00\x02\x02\x01\x02\x09\x00\x01", 18));
  // The same grey run-length picture as in the Targa format test: 3 by 2, 8 bits, top row first,
  // with a run of 4 crossing the row end.
  std::string tga(18, '\0');
  tga[2] = 11;
  tga[12] = 3;
  tga[14] = 2;
  tga[16] = 8;
  tga[17] = 0x20;
  Put("targa", "rle_grey.tga", tga + std::string("\x83\x05\x01\x08\x09", 5));
}

}  // namespace
