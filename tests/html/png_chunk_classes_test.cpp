// The PNG unit's chunk-class registry (its pairs, lookups and error text), the
// chunks taking their type from it, and the unit's place among the picture
// library's formats: TPNGImage as a picture, registered before the library's
// own "PNG" class and removed when the unit ends.
#include <gtest/gtest.h>

#include <string>
#include <typeindex>

#include "html/png_image.h"
#include "html/png_image_graphic.h"
#include "imaging/dib_graphic.h"
#include "tests/html/png_chunks.h"
#include "tests/imaging/png_fixture.h"

using namespace qx;
using namespace qx::html;
using namespace qx::html::test;
using qx::imaging::test::MakePng;
using qx::imaging::test::PngSpec;

namespace {

// Returns the text of the PNG exception the action throws, or an empty string when it throws
// nothing. Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EPNGImageException& e) {
    return e.what();
  }
  return "";
}

const std::string kHandler = "Portable Network Graphics format handler error\r\n\r\n";

TEST(HtmlPngChunkClasses, HoldsTheSevenClassesInTheirOrder) {
  // The registry is shared by the whole program, so it is dropped first: a class added by another
  // test would change the count and the indices checked here. The reference is taken only
  // afterwards, from the rebuilt registry.
  FreeChunkClasses();
  const TChunkClasses& classes = ChunkClasses();
  struct Case {
    const char* type;
    std::type_index chunkClass;
  };
  // The position in this table is the index expected in the registry.
  const Case cases[] = {
      {"IEND", typeid(TChunkIEND)}, {"IHDR", typeid(TChunkIHDR)}, {"gAMA", typeid(TChunkGAMA)},
      {"IDAT", typeid(TChunkIDAT)}, {"PLTE", typeid(TChunkPLTE)}, {"tEXt", typeid(TChunkTEXT)},
      {"tRNS", typeid(TChunkTRNS)},
  };
  ASSERT_EQ(classes.Count(), 7);
  for (int i = 0; i < 7; ++i) {
    const Case& c = cases[i];
    const TChunkType type{c.type[0], c.type[1], c.type[2], c.type[3]};
    EXPECT_EQ(classes.Item(i).Type, type) << c.type;
    EXPECT_EQ(classes.Item(i).ChunkClass.Class, c.chunkClass) << c.type;
    EXPECT_EQ(classes.IndexOfType(type), i) << c.type;
    EXPECT_EQ(classes.IndexOfClass(c.chunkClass), i) << c.type;
    // A new chunk of a registered class carries its type from the start.
    TChunkList list(nullptr);
    const std::unique_ptr<TChunk> chunk = classes.Item(i).ChunkClass.Create(&list);
    EXPECT_EQ(chunk->TypeText(), c.type);
    // The same class is now made by looking up its type instead of its entry; both ways must give
    // the same dynamic class, which typeid reads through the base references below.
    const std::unique_ptr<TChunk> named = classes.NewChunk(type, &list);
    const TChunk& made = *chunk;
    const TChunk& madeByName = *named;
    EXPECT_EQ(typeid(made), typeid(madeByName)) << c.type;
  }
  EXPECT_EQ(classes.IndexOfType(TChunkType{'t', 'I', 'M', 'E'}), -1);
  EXPECT_EQ(classes.IndexOfType(TChunkType{'i', 'h', 'd', 'r'}), -1);  // types are matched exactly
  EXPECT_EQ(classes.IndexOfClass(typeid(TChunk)), -1);
  TChunkList list(nullptr);
  // An unregistered type gives null, not a plain chunk; falling back to TChunk is left to the
  // caller.
  EXPECT_EQ(classes.NewChunk(TChunkType{'t', 'I', 'M', 'E'}, &list), nullptr);
  EXPECT_EQ(TChunk(&list).ChunkType, (TChunkType{0, 0, 0, 0}));  // a plain chunk keeps type 0
}

TEST(HtmlPngChunkClasses, AnIndexOutOfRangeFailsWithItsText) {
  const TChunkClasses& classes = ChunkClasses();
  // Valid indices are 0 to 6, so 7 is the first one past the end and -1 the first one before the
  // start.
  for (int index : {-1, 7, 1000}) {
    EXPECT_EQ(MessageOf([&] { (void)classes.Item(index); }),
              kHandler + "The chunk class index especified is  out of range.")
        << index;
  }
  EXPECT_NO_THROW((void)classes.Item(0));
  EXPECT_NO_THROW((void)classes.Item(6));
  // The chunk list's own index error is a different text.
  TPNGImage png;
  EXPECT_EQ(MessageOf([&] { (void)png.Chunks.Item(3); }), kHandler + "The chunk index especified is out of the range.");
}

// A chunk class of the program's own: the reader makes chunks of the type through it.
class TChunkTIME : public TChunk {
 public:
  // The class hands its own typeid to the base, which is how a new chunk finds its type in the
  // registry. It therefore has to be registered before a chunk made from it can carry "tIME".
  explicit TChunkTIME(TChunkList* list) : TChunk(list, typeid(TChunkTIME)) {}
};

// Reads the same bytes twice, before and after the class is registered, so the registry alone
// accounts for the different chunk class.
TEST(HtmlPngChunkClasses, TheReaderMakesEveryChunkThroughTheRegistry) {
  PngSpec s;
  s.width = 2;
  s.height = 1;
  s.rows = {{10, 20}};
  // The end chunk has no data and takes the last 12 bytes: 4 of length, 4 of type and 4 of
  // checksum. Inserting at size - 12 puts the new chunk just before it, hence the index Count() -
  // 2 below.
  std::string file = MakePng(s);
  // An ancillary chunk before the end chunk.
  file.insert(file.size() - 12, Chunk("tIME", std::string(7, '\1')));
  {
    TPNGImage png;
    TMemoryStream m(file);
    png.LoadFromStream(m);
    ASSERT_GE(png.Chunks.Count(), 3);
    const TChunk& unknown = png.Chunks.Item(png.Chunks.Count() - 2);
    EXPECT_EQ(typeid(unknown), typeid(TChunk));
  }
  // Registration affects the whole program until the registry is freed at the end of the test.
  ChunkClasses().Add<TChunkTIME>("tIME");
  {
    TPNGImage png;
    TMemoryStream m(file);
    png.LoadFromStream(m);
    const TChunk& time = png.Chunks.Item(png.Chunks.Count() - 2);
    EXPECT_EQ(typeid(time), typeid(TChunkTIME));
    EXPECT_EQ(time.TypeText(), "tIME");
    EXPECT_EQ(time.ChunkData, std::string(7, '\1'));
    // A copy keeps the class too.
    TPNGImage copy;
    // The assigned picture must rebuild its chunks by class, not as plain TChunk objects.
    copy.Assign(png);
    const TChunk& copied = copy.Chunks.Item(copy.Chunks.Count() - 2);
    EXPECT_EQ(typeid(copied), typeid(TChunkTIME));
  }
  // Freeing the registry drops the added class; the next use has the seven again.
  FreeChunkClasses();
  EXPECT_EQ(ChunkClasses().Count(), 7);
  EXPECT_EQ(ChunkClasses().IndexOfClass(typeid(TChunkTIME)), -1);
}

// Gives the position in registration order of the first format whose factory makes the named
// class, or -1. Each format is asked by making an object, since the entry itself is not compared
// by class.
int IndexOfClass(const std::string& className) {
  const auto& formats = imaging::PictureFormats();
  for (std::size_t i = 0; i < formats.size(); ++i)
    if (formats[i].Factory()->ClassName() == className) return static_cast<int>(i);
  return -1;
}

// Both classes claim the extension PNG and the one registered later is found, so the order of the
// two start calls decides the result.
TEST(HtmlPngImageUnit, RegistersBeforeThePictureLibrarySoTheLibrarysPngWins) {
  imaging::ResetImagingLibrary();
  StartPngImageUnit();
  imaging::StartImagingLibrary();

  // Asked in lower case although the unit registers "PNG": the lookup ignores case.
  const imaging::TPictureFormat* found = imaging::FindPictureFormat("png");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Factory()->ClassName(), "TPngGraphic");
  EXPECT_EQ(found->Description, "Portable Network Graphic");
  const int engine = IndexOfClass("TPNGImage");
  ASSERT_GE(engine, 0);
  EXPECT_LT(engine, IndexOfClass("TPngGraphic"));
  const imaging::TPictureFormat& own = imaging::PictureFormats()[static_cast<std::size_t>(engine)];
  EXPECT_EQ(own.Extension, "PNG");
  EXPECT_EQ(own.Description, "Portable Network Graphics");

  // Ending the unit takes out its own entry only; the library's PNG and TIF formats must still be
  // found.
  FinishPngImageUnit();
  EXPECT_EQ(IndexOfClass("TPNGImage"), -1);
  ASSERT_NE(imaging::FindPictureFormat("PNG"), nullptr);
  EXPECT_EQ(imaging::FindPictureFormat("PNG")->Factory()->ClassName(), "TPngGraphic");
  EXPECT_NE(imaging::FindPictureFormat("TIF"), nullptr);
  imaging::ResetImagingLibrary();
}

// Compares the registered graphic with a direct TPNGImage read of the same file, pixel by pixel,
// first after loading and again after a round trip through SaveToStream.
TEST(HtmlPngImageUnit, ThePictureReadsAndWritesThroughTPNGImage) {
  struct Case {
    const char* what;
    PngSpec spec;
  };
  PngSpec palette;
  palette.width = 3;
  palette.height = 2;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.depth = 8;
  palette.plte = {{255, 0, 0}, {0, 128, 0}, {1, 2, 3}};
  palette.rows = {{0, 1, 2}, {2, 1, 0}};
  PngSpec rgb;
  rgb.width = 2;
  rgb.height = 2;
  rgb.colorType = PNG_COLOR_TYPE_RGB;
  rgb.rows = {{10, 20, 30, 40, 50, 60}, {70, 80, 90, 200, 210, 220}};
  PngSpec grey1;
  grey1.width = 3;
  grey1.height = 1;
  grey1.depth = 1;
  // 0xA0 is 1010 0000 in binary, so the three one-bit pixels are white, black, white and the other
  // five bits are padding.
  grey1.rows = {{0xA0}};
  const Case cases[] = {{"palette", palette}, {"truecolour", rgb}, {"one-bit grey", grey1}};
  // The library is reset and not started again, so that "PNG" finds the unit's class below and not
  // the library's own.
  imaging::ResetImagingLibrary();
  for (const Case& c : cases) {
    const std::string file = MakePng(c.spec);
    TPNGImage image;
    TMemoryStream m(file);
    image.LoadFromStream(m);

    StartPngImageUnit();
    // The graphic is made while the format is registered and goes on working after the unit has
    // ended, as it no longer needs the entry.
    std::unique_ptr<imaging::TDibGraphic> graphic = imaging::FindPictureFormat("PNG")->Factory();
    FinishPngImageUnit();
    TMemoryStream in(file);
    graphic->LoadFromStream(in);
    ASSERT_EQ(graphic->GetWidth(), image.Width()) << c.what;
    ASSERT_EQ(graphic->GetHeight(), image.Height()) << c.what;
    auto same = [&](const imaging::TDibGraphic& g, const char* stage) {
      for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
          // The two libraries have different colour types, so the expected value is rebuilt
          // channel by channel.
          const TColorRef want = image.Pixel(x, y);
          EXPECT_EQ(g.GetPixel(x, y), imaging::MakeColor(RedOfRef(want), GreenOfRef(want), BlueOfRef(want)))
              << c.what << " " << stage << " " << x << "," << y;
        }
    };
    same(*graphic, "read");
    // Written and read again, by the same class.
    TMemoryStream out;
    graphic->SaveToStream(out);
    // A fresh object reads the written bytes, so nothing left over from the first load can make
    // the comparison pass.
    TPNGImageGraphic again;
    TMemoryStream back(out.Bytes());
    again.LoadFromStream(back);
    same(again, "written");
  }
  imaging::ResetImagingLibrary();
}

}  // namespace
