/*
 * Loads a picture file through the registered formats, then checks a refused extension and
 * assignment. The registrations are shared by the whole program, so the test clears and restarts
 * them before it begins.
 */
#include "imaging/picture.h"

#include <gtest/gtest.h>

#include "imaging/png_graphic.h"
#include "tests/common/scratch_dir.h"

using namespace qx;
using namespace qx::imaging;

namespace {

TEST(Picture, LoadsByExtensionThroughTheLatestRegistration) {
  ResetImagingLibrary();
  StartImagingLibrary();
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  TPngGraphic png;
  png.NewImage(3, 2, ifTrueColor, nullptr, 0, 0);
  png.Gamma = 1 / 2.2;
  png.SetPixel(2, 1, MakeColor(50, 60, 70));
  // Upper case in the extension shows that the lookup ignores case.
  const std::string file = (dir.path() / "pic.PNG").string();
  png.SaveToFile(file);

  TPicture picture;
  picture.LoadFromFile(file);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TPngGraphic");
  EXPECT_EQ(picture.Graphic()->GetPixel(2, 1), MakeColor(50, 60, 70));

  try {
    // No such file was written: the extension is refused before a missing file matters.
    picture.LoadFromFile((dir.path() / "pic.xyz").string());
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.xyz)");
  }
  EXPECT_EQ(picture.Graphic()->ClassName(), "TPngGraphic");  // kept

  TPicture copy;
  copy.Assign(&png);
  EXPECT_EQ(copy.Graphic()->ClassName(), "TPngGraphic");
  EXPECT_EQ(copy.Graphic()->GetPixel(2, 1), MakeColor(50, 60, 70));
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Graphic(), nullptr);
}

}  // namespace
