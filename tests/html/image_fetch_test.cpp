// The document's image fetch: the cache first, the host's bitmap and image
// requests, files by extension, GIFs as bitmaps or animations, the page
// background and the animation tick.
#include "html/image_fetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "html/page_budget.h"
#include "tests/common/scratch_dir.h"
#include "tests/doubles/recording_html_canvas.h"
#include "tests/html/gif_fixture.h"
#include "tests/html/picture_fixtures.h"
#include "tests/imaging/png_fixture.h"

using namespace qx;
using namespace qx::html;
using namespace qx::html::test;

namespace {

GifSpec OneFrame(bool transparent) {
  GifSpec s;
  s.width = 2;
  s.height = 1;
  s.globalTable = {0xFF0000, 0x00FF00};
  GifFrameSpec f;
  f.width = 2;
  f.pixels = {0, 1};
  if (transparent) f.transparentIndex = 1;
  s.frames = {f};
  return s;
}

GifSpec TwoFullFrames() {
  GifSpec s = OneFrame(false);
  s.frames.push_back(s.frames[0]);
  s.frames[0].delay = 5;
  return s;
}

struct Fetch {
  std::shared_ptr<TPictureBase> picture;
  int transparency = 0;
  bool delayed = false, fromCache = false;
  std::shared_ptr<TBitmap> mask;
};

Fetch Get(TDocumentImages& images, const std::string& name, int wish = 0) {
  Fetch f;
  f.transparency = wish;
  f.picture = images.FetchImage(name, f.transparency, f.delayed, f.fromCache, f.mask);
  return f;
}

TEST(HtmlImageFetch, HostImageRequestsByKindOfAnswer) {
  std::map<std::string, std::string> served = {
      {"one.gif", MakeGif(OneFrame(true))},
      {"two.gif", MakeGif(TwoFullFrames())},
      {"pic.bmp", MakeBmp(2, 2, 24, {1, 2, 3, 4})},
      {"empty", ""},
      {"bad.gif", "GIF89a but nothing else that makes a picture"},
  };
  TDocumentImages images;
  int requests = 0;
  TMemoryStream answer;
  images.ImageRequest = [&](void*, const std::string& name, TStream*& stream) {
    ++requests;
    if (name == "later.gif") {
      stream = &ImageLoadStream();
      return;
    }
    auto it = served.find(name);
    if (it == served.end()) return;
    answer.Clear();
    answer.WriteString(it->second);
    stream = &answer;
  };
  Fetch one = Get(images, "one.gif");
  ASSERT_TRUE(one.picture);
  EXPECT_TRUE(dynamic_cast<TBitmap*>(one.picture.get()));
  EXPECT_EQ(one.transparency, tmOwnMask);
  ASSERT_TRUE(one.mask);
  EXPECT_TRUE(one.mask->MaskTransparent(1, 0));

  Fetch two = Get(images, "two.gif");
  ASSERT_TRUE(two.picture);
  EXPECT_TRUE(dynamic_cast<TGIFImage*>(two.picture.get()));
  EXPECT_FALSE(two.mask);

  Fetch bmp = Get(images, "pic.bmp", tmLowerLeft);
  ASSERT_TRUE(bmp.picture);
  EXPECT_EQ(bmp.transparency, tmLowerLeft);
  EXPECT_TRUE(bmp.mask);

  for (const char* name : {"empty", "missing", "bad.gif"}) {
    Fetch none = Get(images, name);
    EXPECT_FALSE(none.picture) << name;
    EXPECT_FALSE(none.delayed);
  }
  Fetch later = Get(images, "later.gif");
  EXPECT_FALSE(later.picture);
  EXPECT_TRUE(later.delayed);
  EXPECT_EQ(images.ImageCache->Count(), 3);

  // From the cache: no host call, one more use; the key ignores case and blanks.
  const int before = requests;
  Fetch again = Get(images, "  ONE.GIF ");
  EXPECT_EQ(requests, before);
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(again.picture, one.picture);
  EXPECT_EQ(again.transparency, tmOwnMask);
  EXPECT_EQ(images.ImageCache->Item(images.ImageCache->IndexOf("ONE.GIF")).UseCount, 2);
  Fetch gifAgain = Get(images, "two.gif");
  EXPECT_TRUE(gifAgain.fromCache);
  EXPECT_FALSE(gifAgain.mask);
  EXPECT_FALSE(Get(images, "").picture);
}

TEST(HtmlImageFetch, BitmapRequestsAndCachedLowerLeftMasks) {
  TDocumentImages images;
  images.BitmapRequest = [](void*, const std::string& name, std::shared_ptr<TBitmap>& bitmap, std::int64_t& color) {
    bitmap = std::make_shared<TBitmap>(2, 1, 24);
    bitmap->SetPixel(0, 0, RGBRef(1, 2, 3));
    bitmap->SetPixel(1, 0, RGBRef(4, 5, 6));
    if (name == "keyed") color = RGBRef(4, 5, 6);
  };
  Fetch keyed = Get(images, "keyed");
  EXPECT_EQ(keyed.transparency, tmOwnMask);
  ASSERT_TRUE(keyed.mask);
  EXPECT_TRUE(keyed.mask->MaskTransparent(1, 0));
  EXPECT_FALSE(keyed.mask->MaskTransparent(0, 0));
  Fetch plain = Get(images, "plain");
  EXPECT_FALSE(plain.mask);
  // Asked again with the wish for the lower-left colour: the entry gets its mask.
  Fetch wished = Get(images, "plain", tmLowerLeft);
  EXPECT_TRUE(wished.fromCache);
  ASSERT_TRUE(wished.mask);
  EXPECT_TRUE(wished.mask->MaskTransparent(0, 0));
  EXPECT_EQ(images.ImageCache->Item(images.ImageCache->IndexOf("PLAIN")).TransparencyMode, tmLowerLeft);
}

// A picture drawn at a quarter of its pixels or less is kept reduced to the
// size it is drawn at, under a key of its own: the cache holds the small
// copy, a second image of that size takes it without asking the host, and
// what was transparent stays so.
TEST(HtmlImageFetch, PicturesDrawnMuchSmallerAreKeptAtTheirDrawnSize) {
  TDocumentImages images;
  int asked = 0;
  images.BitmapRequest = [&](void*, const std::string&, std::shared_ptr<TBitmap>& bitmap, std::int64_t& color) {
    ++asked;
    bitmap = std::make_shared<TBitmap>(64, 32, 24);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) bitmap->SetPixel(x, y, x < 32 ? RGBRef(200, 0, 0) : RGBRef(0, 0, 200));
    color = RGBRef(0, 0, 200);  // the right half is transparent
  };
  auto fetch = [&](TDrawSize size) {
    TImageFetch f;
    f.DrawSize = std::move(size);
    auto picture = std::dynamic_pointer_cast<TBitmap>(images.FetchImage("big", f));
    return std::make_pair(picture, f);
  };
  const TDrawSize eighth = [](int w, int h, int& rw, int& rh) {
    rw = w / 8;
    rh = h / 8;
    return true;
  };
  auto [small, first] = fetch(eighth);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->Width(), 8);
  EXPECT_EQ(small->Height(), 4);
  EXPECT_EQ(small->Pixel(1, 1), RGBRef(200, 0, 0));
  ASSERT_TRUE(first.Mask);
  EXPECT_EQ(first.Transparency, tmOwnMask);
  EXPECT_FALSE(first.Mask->MaskTransparent(1, 1));
  EXPECT_TRUE(first.Mask->MaskTransparent(6, 1));
  // The copy, and the halving steps it was reduced through (32 x 16, 16 x 8).
  EXPECT_EQ(images.ImageCache->HeldPixels(), 32 + 512 + 128);
  EXPECT_EQ(images.ImageCache->IndexOf("BIG"), -1) << "the whole picture is not kept";
  // The same size again: from the cache, the host not asked.
  auto [again, second] = fetch(eighth);
  EXPECT_EQ(again, small);
  EXPECT_TRUE(second.FromCache);
  EXPECT_EQ(asked, 1);
  // Drawn at half its width it is not reduced: it is fetched whole.
  auto [whole, third] = fetch([](int w, int h, int& rw, int& rh) {
    rw = w / 2;
    rh = h;
    return true;
  });
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Width(), 64);
  EXPECT_EQ(asked, 2);
}

// A picture drawn at many sizes is read once: each later size is reduced
// from a kept copy at least twice its size, never from the whole picture
// again, and each copy is the mean of what it stands for.
TEST(HtmlImageFetch, APictureDrawnAtManySizesIsReadOnceAndReducedFromKeptCopies) {
  TDocumentImages images;
  int asked = 0;
  images.BitmapRequest = [&](void*, const std::string&, std::shared_ptr<TBitmap>& bitmap, std::int64_t&) {
    ++asked;
    bitmap = std::make_shared<TBitmap>(256, 256, 24);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) bitmap->SetPixel(x, y, x < 128 ? RGBRef(200, 0, 0) : RGBRef(0, 0, 200));
  };
  std::vector<std::shared_ptr<TBitmap>> kept;
  for (int size = 10; size <= 60; ++size) {
    TImageFetch f;
    f.DrawSize = [size](int, int, int& rw, int& rh) {
      rw = rh = size;
      return true;
    };
    auto picture = std::dynamic_pointer_cast<TBitmap>(images.FetchImage("big", f));
    ASSERT_TRUE(picture) << size;
    EXPECT_EQ(picture->Width(), size);
    EXPECT_EQ(picture->Pixel(1, 1), RGBRef(200, 0, 0)) << size;
    EXPECT_EQ(picture->Pixel(size - 2, size - 2), RGBRef(0, 0, 200)) << size;
    kept.push_back(picture);
  }
  EXPECT_EQ(asked, 1) << "the whole picture is read once";
}

// The pixels the pictures of a viewer hold are bounded: a picture that would
// go past the budget makes room by freeing pictures no page uses, and is
// refused (the page cut) when the pictures in use leave none.
TEST(HtmlImageFetch, PicturesBeyondTheBudgetAreRefusedUnlessIdleOnesMakeRoom) {
  TPageBudget budget;
  budget.PicturePixels = 6000;
  ScopedPageBudget scoped(budget);
  TDocumentImages images;
  images.BitmapRequest = [](void*, const std::string&, std::shared_ptr<TBitmap>& bitmap, std::int64_t&) {
    bitmap = std::make_shared<TBitmap>(64, 64, 24);
  };
  TImageFetch a, b;
  ASSERT_TRUE(images.FetchImage("a", a));
  EXPECT_EQ(images.ImageCache->HeldPixels(), 4096);
  EXPECT_FALSE(images.FetchImage("b", b)) << "a is in use";
  EXPECT_TRUE(b.OverBudget);
  EXPECT_TRUE(images.PicturesCut);
  EXPECT_EQ(images.ImageCache->HeldPixels(), 4096);
  // Once no page uses a, b takes its room.
  images.ImageCache->ReleaseUse(a.CacheKey);
  TImageFetch again;
  EXPECT_TRUE(images.FetchImage("b", again));
  EXPECT_EQ(images.ImageCache->IndexOf("A"), -1);
  EXPECT_EQ(images.ImageCache->HeldPixels(), 4096);
}

// A palette PNG of one colour, W x H.
std::string OneColourPng(int w, int h, png_byte r, png_byte g, png_byte b) {
  qx::imaging::test::PngSpec spec;
  spec.width = w;
  spec.height = h;
  spec.colorType = PNG_COLOR_TYPE_PALETTE;
  spec.plte = {png_color{r, g, b}};
  spec.rows.assign(static_cast<std::size_t>(h), std::vector<png_byte>(static_cast<std::size_t>(w), 0));
  return qx::imaging::test::MakePng(spec);
}

// A picture is decoded within what the page's byte ceiling holds of one:
// a camera's photo (a 6000 x 4000 JPEG) drawn small shows, decoded at the
// size it is drawn (libjpeg's 1/8), and so does a PNG past 16 megapixels;
// past the ceiling a picture drawn whole is refused (its image shows the
// error picture), while a JPEG drawn small is still decoded small enough.
TEST(HtmlImageFetch, PicturesAreDecodedWithinThePagesCeilingAndPhotosDrawnSmallShow) {
  std::map<std::string, std::string> served;
  TDocumentImages images;
  TMemoryStream answer;
  images.ImageRequest = [&](void*, const std::string& name, TStream*& stream) {
    answer.Clear();
    answer.WriteString(served.at(name));
    stream = &answer;
  };
  auto fetch = [&](const std::string& name, int drawW, int drawH) {
    TImageFetch f;
    if (drawW > 0)
      f.DrawSize = [drawW, drawH](int, int, int& rw, int& rh) {
        rw = drawW;
        rh = drawH;
        return true;
      };
    auto picture = std::dynamic_pointer_cast<TBitmap>(images.FetchImage(name, f));
    return std::make_pair(picture, f);
  };
  const auto colourOf = [](const TBitmap& b) { return b.Pixel(b.Width() / 2, b.Height() / 2); };

  served["photo.jpg"] = MakeJpeg(6000, 4000, 200, 40, 40);
  auto [photo, photoFetch] = fetch("photo.jpg", 300, 200);
  ASSERT_TRUE(photo) << "a camera's photo drawn small shows";
  EXPECT_EQ(photo->Width(), 300);
  EXPECT_EQ(photo->Height(), 200);
  EXPECT_NEAR(RedOfRef(colourOf(*photo)), 200, 6);
  EXPECT_EQ(photoFetch.NaturalWidth, 6000) << "known by the size its file has";
  EXPECT_EQ(images.ImageCache->HeldPixels(), 300 * 200) << "only the picture as it is drawn is held";
  served["big.png"] = OneColourPng(4200, 4000, 40, 40, 200);
  auto [png, pngFetch] = fetch("big.png", 210, 200);
  ASSERT_TRUE(png) << "a PNG past 16 megapixels drawn small shows";
  EXPECT_EQ(png->Width(), 210);
  EXPECT_NEAR(BlueOfRef(colourOf(*png)), 200, 6);

  // A page whose byte ceiling holds 100,000 pixels of a picture.
  TPageBudget budget;
  budget.Bytes = 100'000 * kPictureByteFactor;
  ScopedPageBudget scoped(budget);
  ASSERT_EQ(PicturePixelCeiling(), 100'000);
  served["past.jpg"] = MakeJpeg(400, 300, 40, 200, 40);
  served["past.png"] = OneColourPng(400, 300, 40, 200, 40);
  served["within.png"] = OneColourPng(300, 300, 40, 200, 40);
  EXPECT_FALSE(fetch("past.jpg", 0, 0).first) << "a JPEG past the ceiling drawn whole";
  EXPECT_FALSE(fetch("past.png", 40, 30).first) << "a PNG past the ceiling is decoded whole or not at all";
  auto [small, smallFetch] = fetch("past.jpg", 40, 30);
  ASSERT_TRUE(small) << "a JPEG past the ceiling drawn small is decoded small";
  EXPECT_EQ(small->Width(), 40);
  EXPECT_NEAR(GreenOfRef(colourOf(*small)), 200, 6);
  auto [within, withinFetch] = fetch("within.png", 0, 0);
  ASSERT_TRUE(within) << "a PNG within the ceiling drawn whole";
  EXPECT_EQ(within->Width(), 300);
}

// The reader is chosen by a file's first bytes, whatever its name says.
TEST(HtmlImageFetch, FilesAreReadByTheirFirstBytes) {
  qx::testing::ScratchDir dir;
  const std::string root = dir.path().string();
  const std::string gif = root + "/anim.GIF", bmp = root + "/pic.bmp", wrong = root + "/really_bmp.gif",
                    disguised = root + "/really_gif.png", unnamed = root + "/anim";
  TMemoryStream(MakeGif(TwoFullFrames())).SaveToFile(gif);
  TMemoryStream(MakeBmp(1, 1, 24, {0x00FF00})).SaveToFile(bmp);
  TMemoryStream(MakeBmp(1, 1, 24, {0x00FF00})).SaveToFile(wrong);
  TMemoryStream(MakeGif(TwoFullFrames())).SaveToFile(disguised);
  TMemoryStream(MakeGif(TwoFullFrames())).SaveToFile(unnamed);
  TDocumentImages images;
  EXPECT_TRUE(dynamic_cast<TGIFImage*>(Get(images, gif).picture.get()));
  EXPECT_TRUE(dynamic_cast<TBitmap*>(Get(images, bmp).picture.get()));
  EXPECT_TRUE(dynamic_cast<TBitmap*>(Get(images, wrong).picture.get()));
  EXPECT_TRUE(dynamic_cast<TGIFImage*>(Get(images, disguised).picture.get()));
  EXPECT_TRUE(dynamic_cast<TGIFImage*>(Get(images, unnamed).picture.get()));
  EXPECT_FALSE(Get(images, root + "/missing.png").picture);
}

TEST(HtmlImageFetch, BackgroundIsFetchedOnceAndDelayedOnesWait) {
  TDocumentImages images;
  images.BackgroundImageName = "bg.gif";
  int calls = 0;
  images.ImageRequest = [&](void*, const std::string&, TStream*& stream) {
    ++calls;
    stream = &ImageLoadStream();
  };
  images.ExpandNameRequest = [](void*, const std::string& name, std::string& result) { result = "http://x/" + name; };
  EXPECT_FALSE(images.GetBackgroundImage());
  ASSERT_EQ(images.MissingImages.size(), 1u);
  // It waits by its address, as the page's pictures do.
  EXPECT_EQ(images.MissingImages[0].first, "http://x/bg.gif");
  EXPECT_EQ(images.MissingImages[0].second, &images);
  EXPECT_TRUE(images.BackgroundImageLoaded);
  EXPECT_FALSE(images.GetBackgroundImage());
  EXPECT_EQ(calls, 1);

  // An animated background shows its first frame.
  TDocumentImages anim;
  anim.BackgroundImageName = "a.gif";
  TMemoryStream data(MakeGif(TwoFullFrames()));
  anim.ImageRequest = [&](void*, const std::string& name, TStream*& stream) {
    EXPECT_EQ(name, "a.gif");
    stream = &data;
  };
  auto bg = anim.GetBackgroundImage();
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->Pixel(0, 0), RGBRef(255, 0, 0));
  TDocumentImages hidden;
  hidden.ShowImages = false;
  hidden.BackgroundImageName = "x.gif";
  EXPECT_FALSE(hidden.GetBackgroundImage());
  EXPECT_FALSE(hidden.BackgroundImageLoaded);
}

TEST(HtmlImageFetch, AnimationTickStepsOnlyShownImagesAndNotWhilePrinting) {
  struct Window : THtmlContainer {
    void InvalidateRect(const THtmlRect&, bool) override { ++count; }
    void SetCursor(int) override {}
    int count = 0;
  } window;
  std::uint32_t now = 0;
  SetHtmlClock([&] { return now; });
  TDocumentImages images;
  images.PaintPanel = &window;
  TMemoryStream a(MakeGif(TwoFullFrames())), b(MakeGif(TwoFullFrames()));
  bool single = true;
  auto shown = ReadGifStream(a, single);
  auto hidden = ReadGifStream(b, single);
  ASSERT_TRUE(shown && hidden);
  for (TGIFImage* g : {shown.get(), hidden.get()}) {
    g->SetAnimating(true);
    images.AnimatedImages.push_back(g);
  }
  shown->Shown = true;
  for (int i = 0; i < 3; ++i) {
    now += 60;
    images.AnimationTick();
  }
  EXPECT_EQ(shown->ActiveFrame, 2);
  EXPECT_EQ(hidden->ActiveFrame, 1);
  EXPECT_EQ(images.AnimationTimerInterval, 50);
  images.Printing = true;
  const int frame = shown->ActiveFrame;
  now += 1000;
  images.AnimationTick();
  EXPECT_EQ(shown->ActiveFrame, frame);
  SetHtmlClock(nullptr);
}

}  // namespace
