#include "imaging/picture_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "imaging/bitmap_formats.h"
#include "imaging/icon_graphic.h"
#include "imaging/png_graphic.h"
#include "imaging/tiff_graphic.h"
#include "platform/core/streams.h"
#include "tests/common/scratch_dir.h"

using namespace qx;
using namespace qx::imaging;
namespace fs = std::filesystem;

namespace {

constexpr int kPicW = 5, kPicH = 3;

// Every pixel of the test picture differs, so a picture read upside down or
// mirrored shows.
TRgbColor TestColour(int x, int y) { return MakeColor(40 * x + 20, 60 * y + 10, 200 - 30 * x + 5 * y); }

void FillTestPicture(TDibGraphic& g) {
  g.NewImage(kPicW, kPicH, ifTrueColor, nullptr, 0, 0);
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) g.SetPixel(x, y, TestColour(x, y));
}

void WriteFileOf(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The picture through the bitmap format module (rows bottom-up, padded).
void WriteThroughGbm(const fs::path& file, int bpp) {
  using namespace gbm;
  GBM bmp;
  bmp.w = kPicW;
  bmp.h = kPicH;
  bmp.bpp = bpp;
  std::vector<GBMRGB> palette(256);
  std::vector<std::uint8_t> data(static_cast<size_t>(gbm_data_size(bmp)), 0);
  const auto stride = static_cast<size_t>(gbm_stride(bmp));
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      const TRgbColor c = TestColour(x, y);
      std::uint8_t* row = data.data() + stride * static_cast<size_t>(kPicH - 1 - y);
      if (bpp == 24) {
        row[3 * x] = static_cast<std::uint8_t>(BlueOf(c));
        row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
        row[3 * x + 2] = static_cast<std::uint8_t>(RedOf(c));
      } else {
        const int index = y * kPicW + x;
        palette[static_cast<size_t>(index)] = {static_cast<std::uint8_t>(RedOf(c)),
                                               static_cast<std::uint8_t>(GreenOf(c)),
                                               static_cast<std::uint8_t>(BlueOf(c))};
        row[x] = static_cast<std::uint8_t>(index);
      }
    }
  const std::string name = file.string();
  int ft = -1;
  ASSERT_EQ(gbm_guess_filetype(name, &ft), 0);
  const int fd = gbm_io_create(name.c_str(), 0);
  ASSERT_GE(fd, 0);
  const int rc = gbm_write(name, fd, ft, &bmp, palette.data(), data.data(), "");
  gbm_io_close(fd);
  ASSERT_EQ(rc, 0) << gbm_err(rc);
}

// A JPEG made by libjpeg: the colour test picture, each pixel a block of 8
// by 8 (so the compression keeps its colours), or one grey level.
std::string JpegOfTestPicture(bool grey) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = kPicW * 8;
  c.image_height = kPicH * 8;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(kPicW * 8 * 3);
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline) / 8;
    for (int x = 0; x < kPicW * 8; ++x) {
      const TRgbColor col = TestColour(x / 8, y);
      if (grey) {
        row[static_cast<size_t>(x)] = 100;
      } else {
        row[static_cast<size_t>(3 * x)] = static_cast<unsigned char>(RedOf(col));
        row[static_cast<size_t>(3 * x + 1)] = static_cast<unsigned char>(GreenOf(col));
        row[static_cast<size_t>(3 * x + 2)] = static_cast<unsigned char>(BlueOf(col));
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  std::free(buf);
  return out;
}

int ColourDistance(TRgbColor a, TRgbColor b) {
  return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)), std::abs(BlueOf(a) - BlueOf(b))});
}

// Each format of the library, written by the library (or by libjpeg), read
// back through the one entry point: the same pixels, the right way up.
TEST(LoadPictureFile, ReadsEveryFormatOfTheLibrary) {
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> write;
    int scale = 1;      // pixels of the file per pixel of the test picture
    int tolerance = 0;  // per colour component
    bool grey = false;  // one grey level throughout
  };
  const std::vector<Case> cases = {
      {"p.png",
       [](const fs::path& f) {
         TPngGraphic g;
         FillTestPicture(g);
         g.Gamma = 1 / 2.2;
         g.SaveToFile(f.string());
       }},
      // 8 bits a sample, red, green and blue: what a scanner or a paint
      // program writes.
      {"c8.tif",
       [](const fs::path& f) {
         TTiffGraphic g;
         FillTestPicture(g);
         g.SaveToFile(f.string());
       }},
      {"g8.tif",
       [](const fs::path& f) {
         TTiffGraphic g;
         g.NewImage(kPicW, kPicH, ifGray256, nullptr, 0, 0);
         for (int y = 0; y < kPicH; ++y)
           for (int x = 0; x < kPicW; ++x) g.SetPixelIndex(x, y, 100);
         g.SaveToFile(f.string());
       },
       1, 0, true},
      {"i.ico",
       [](const fs::path& f) {
         TIconGraphic g;
         FillTestPicture(g);
         g.SaveToFile(f.string());
       }},
      {"b24.bmp", [](const fs::path& f) { WriteThroughGbm(f, 24); }},
      {"b8.bmp", [](const fs::path& f) { WriteThroughGbm(f, 8); }},
      {"p24.pcx", [](const fs::path& f) { WriteThroughGbm(f, 24); }},
      {"p8.pcx", [](const fs::path& f) { WriteThroughGbm(f, 8); }},
      {"t24.tga", [](const fs::path& f) { WriteThroughGbm(f, 24); }},
      {"j.jpg", [](const fs::path& f) { WriteFileOf(f, JpegOfTestPicture(false)); }, 8, 12},
      {"g.jpeg", [](const fs::path& f) { WriteFileOf(f, JpegOfTestPicture(true)); }, 8, 1, true},
      // The first bytes decide, whatever the name says.
      {"png-named.bmp",
       [](const fs::path& f) {
         TPngGraphic g;
         FillTestPicture(g);
         g.Gamma = 1 / 2.2;
         g.SaveToFile(f.string());
       }},
      {"tif-named.jpg",
       [](const fs::path& f) {
         TTiffGraphic g;
         FillTestPicture(g);
         g.SaveToFile(f.string());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / c.name;
    c.write(file);
    ASSERT_TRUE(fs::exists(file));
    std::unique_ptr<TDibGraphic> g;
    ASSERT_NO_THROW(g = LoadPictureFile(file.string()));
    ASSERT_NE(g, nullptr);
    // An icon is written at the system's icon size, the picture at its top left.
    ASSERT_GE(g->GetWidth(), kPicW * c.scale);
    ASSERT_GE(g->GetHeight(), kPicH * c.scale);
    if (c.name != "i.ico") {
      EXPECT_EQ(g->GetWidth(), kPicW * c.scale);
      EXPECT_EQ(g->GetHeight(), kPicH * c.scale);
    }
    for (int y = 0; y < kPicH; ++y)
      for (int x = 0; x < kPicW; ++x) {
        const TRgbColor want = c.grey ? MakeColor(100, 100, 100) : TestColour(x, y);
        const TRgbColor got = g->GetPixel(x * c.scale + c.scale / 2, y * c.scale + c.scale / 2);
        EXPECT_LE(ColourDistance(got, want), c.tolerance) << "pixel " << x << "," << y << ": " << std::hex << got;
      }
  }
}

// The files other tools write (TIFF planar, tiled, JPEG in YCbCr; ImageMagick's
// RLE8 bitmap) read through the entry point.
TEST(LoadPictureFile, ReadsTheTiffFilesOfOtherTools) {
  const fs::path refs = fs::path(QX_FIXTURES) / "imaging" / "reference";
  const std::pair<const char*, int> files[] = {
      {"planar.tif", 37}, {"tiled.tif", 37}, {"jpeg-ycbcr.tif", 24}, {"rle8-37.bmp", 37}};
  for (const auto& [name, width] : files) {
    SCOPED_TRACE(name);
    std::unique_ptr<TDibGraphic> g;
    ASSERT_NO_THROW(g = LoadPictureFile((refs / name).string()));
    EXPECT_EQ(g->GetWidth(), width);
  }
}

// A damaged file gets the message its reader gives, the same as the
// library's class reading the same bytes says; a file of no kind the
// library reads, and a missing file, say so.
TEST(LoadPictureFile, ADamagedFileGetsItsReadersMessage) {
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  auto messageOf = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  auto classMessage = [&](TDibGraphic&& g, const std::string& bytes) {
    return messageOf([&] {
      TMemoryStream s(bytes);
      g.LoadFromStream(s);
    });
  };
  const std::string jpeg = JpegOfTestPicture(false);
  const std::string cutPng = [] {
    TPngGraphic g;
    FillTestPicture(g);
    TMemoryStream s;
    g.SaveToStream(s);
    return s.Bytes().substr(0, 40);
  }();
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;  // empty: as the class says for the same bytes
    std::function<std::string()> classSays;
  };
  const std::vector<Case> cases = {
      {"cut.png", cutPng, "", [&] { return classMessage(TPngGraphic(), cutPng); }},
      {"junk.png", "not a png at all", "", [&] { return classMessage(TPngGraphic(), "not a png at all"); }},
      {"junk.tif", std::string("II*\0\x7f\0\0\0junk", 12), "ETiffError TIFFOpen", {}},
      {"junk.ico", std::string("\0\0\1\0\1\0", 6), "Invalid icon", {}},
      {"junk.jpg", "\xff\xd8\xff\xe0 broken", "", {}},
      {"cut.jpg", jpeg.substr(0, jpeg.size() - 40), "Premature end of JPEG file", {}},
      {"junk.bmp", "BMxxxxxxxxxxxxxxxxxxxxxxxx", "", {}},
      {"junk.pcx", std::string(200, '\0'), "bad magic number / signiture block", {}},
      {"notes.xyz", "some text", "Unknown picture file extension (.xyz)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / c.name;
    WriteFileOf(file, c.bytes);
    const std::string got = messageOf([&] { LoadPictureFile(file.string()); });
    EXPECT_NE(got, "(no error)");
    EXPECT_FALSE(got.empty());
    if (!c.message.empty()) {
      EXPECT_EQ(got, c.message);
    }
    if (c.classSays) {
      EXPECT_EQ(got, c.classSays());
    }
  }
  const std::string missing = (dir.path() / "gone.png").string();
  EXPECT_EQ(messageOf([&] { LoadPictureFile(missing); }).rfind("Cannot open file \"" + missing + "\"", 0), 0u);
}

// A picture larger than the library holds is refused with the library's
// message, a JPEG (decoded from memory) before it is read.
TEST(LoadPictureFile, APictureLargerThanTheLibraryHoldsIsRefused) {
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const fs::path jpeg = dir.path() / "big.jpg", tiff = dir.path() / "big.tif";
  WriteFileOf(jpeg, JpegOfTestPicture(false));
  TTiffGraphic t;
  FillTestPicture(t);
  t.SaveToFile(tiff.string());
  const std::int64_t saved = MaxImageBytes;
  MaxImageBytes = 40;
  auto messageOf = [](const fs::path& file) {
    try {
      LoadPictureFile(file.string());
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(messageOf(jpeg), "Picture too large");
  EXPECT_NE(messageOf(tiff), "(no error)");
  MaxImageBytes = saved;
  EXPECT_EQ(messageOf(jpeg), "(no error)");
}

}  // namespace
