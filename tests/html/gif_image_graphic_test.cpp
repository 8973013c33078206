#include "html/gif_image_graphic.h"

#include <gtest/gtest.h>

#include <fstream>

#include "imaging/picture_file.h"
#include "tests/common/scratch_dir.h"
#include "tests/html/gif_fixture.h"

using namespace qx;
using namespace qx::html;

namespace {

// A GIF file the program reads by file comes through the page engine's GIF
// reader once its unit runs: the first image on the file's screen, at its
// place; a damaged GIF says so.
TEST(GifImageGraphic, AGifFileReadsThroughThePictureFileEntryWhileTheUnitRuns) {
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  test::GifSpec spec;
  spec.width = 4;
  spec.height = 3;
  spec.globalTable = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  test::GifFrameSpec frame;
  frame.left = 1;
  frame.top = 1;
  frame.width = 3;
  frame.height = 2;
  frame.pixels = {1, 2, 3, 3, 2, 1};
  spec.frames = {frame};
  const std::string file = (dir.path() / "pic.gif").string();
  std::ofstream(file, std::ios::binary) << test::MakeGif(spec);
  const std::string damaged = (dir.path() / "cut.gif").string();
  std::ofstream(damaged, std::ios::binary) << "GIF89a\x04";

  StartGifImageUnit();
  std::unique_ptr<imaging::TDibGraphic> g;
  ASSERT_NO_THROW(g = imaging::LoadPictureFile(file));
  EXPECT_EQ(g->ClassName(), "TGIFImage");
  EXPECT_EQ(g->GetWidth(), 4);
  EXPECT_EQ(g->GetHeight(), 3);
  EXPECT_EQ(g->GetPixel(0, 0), imaging::MakeColor(0, 0, 0));
  EXPECT_EQ(g->GetPixel(1, 1), imaging::MakeColor(255, 0, 0));
  EXPECT_EQ(g->GetPixel(3, 1), imaging::MakeColor(0, 0, 255));
  EXPECT_EQ(g->GetPixel(1, 2), imaging::MakeColor(0, 0, 255));
  try {
    imaging::LoadPictureFile(damaged);
    ADD_FAILURE() << "a damaged GIF read without an error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Corrupt GIF Image");
  }
  FinishGifImageUnit();
  EXPECT_THROW(imaging::LoadPictureFile(file), imaging::EInvalidGraphic);
}

}  // namespace
