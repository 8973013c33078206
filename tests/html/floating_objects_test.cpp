#include "html/floating_objects.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/builtin_pictures.h"
#include "html/gif_image.h"
#include "html/image_map.h"
#include "html/section_list.h"
#include "html/text_section.h"
#include "platform/core/streams.h"
#include "tests/doubles/recording_html_canvas.h"
#include "tests/html/cascade_fixture.h"
#include "tests/html/gif_fixture.h"

// Layout runs against the shared fixed font metrics: every character 8
// pixels wide, a line 19 high with a descent of 3. The recording canvas
// measures alternative texts at 6 pixels a character, 10 high.

namespace qx::html {
namespace {

using test::GifFrameSpec;
using test::GifSpec;
using test::MakeGif;

std::shared_ptr<TBitmap> Solid(int w, int h, TColorRef color) {
  auto b = std::make_shared<TBitmap>(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, color);
  return b;
}

// A GIF of Frames one-pixel-stretched frames, each its own colour.
std::string AnimatedGif(int frames, int w = 4, int h = 4) {
  GifSpec s;
  s.width = w;
  s.height = h;
  s.globalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (int i = 0; i < frames; ++i) {
    GifFrameSpec f;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<std::size_t>(w * h), static_cast<std::uint8_t>(i % 4));
    f.control = true;
    f.delay = 5;
    s.frames.push_back(f);
  }
  return MakeGif(s);
}

// A document whose host hands out pictures by name: bitmaps through the
// bitmap request, or streams (GIFs, "later") through the image request.
struct Document {
  TSectionList list;
  std::map<std::string, std::shared_ptr<TBitmap>> bitmaps;
  std::map<std::string, std::unique_ptr<TMemoryStream>> streams;
  std::vector<std::string> later;
  int requests = 0;

  void ServeBitmaps() {
    list.BitmapRequest = [this](void*, const std::string& name, std::shared_ptr<TBitmap>& bitmap, std::int64_t&) {
      ++requests;
      auto it = bitmaps.find(name);
      if (it != bitmaps.end()) bitmap = it->second;
    };
  }
  void ServeStreams() {
    list.ImageRequest = [this](void*, const std::string& name, TStream*& stream) {
      ++requests;
      for (const std::string& l : later)
        if (l == name) stream = &ImageLoadStream();
      auto it = streams.find(name);
      if (it != streams.end()) stream = it->second.get();
    };
  }
  void AddStream(const std::string& name, const std::string& bytes) {
    streams[name] = std::make_unique<TMemoryStream>(bytes);
  }
};

TAttributeList& Attrs(TAttributeList& a, const std::vector<std::pair<THtmlSymbol, std::string>>& items) {
  for (const auto& [symbol, text] : items) a.Add({symbol, 0, text});
  return a;
}

std::unique_ptr<TImageObj> Image(TSectionList& list, const std::vector<std::pair<THtmlSymbol, std::string>>& items) {
  TAttributeList a;
  return std::make_unique<TImageObj>(&list, 0, &Attrs(a, items));
}

void Size(TImageObj& image, TSectionList& list, int width, const TFontObj* font = nullptr) {
  RecordingHtmlCanvas canvas;
  image.SizeFor(&list, canvas, font, width);
}

TEST(FloatingObjectsTest, MulDivRoundsHalfAwayFromZeroAndAnswersMinusOneForNoDivisor) {
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(7, 1, 3), 2);
  EXPECT_EQ(MulDiv(2000000000, 3, 2), static_cast<int>(3000000000LL));  // 64-bit product
  EXPECT_EQ(MulDiv(10, 10, 0), -1);
}

TEST(FloatingObjectsTest, AnImageIsSizedFromItsAttributesAndThePicture) {
  struct Case {
    std::string width, height;
    int pw, ph, available;
    int w, h;
  };
  const std::vector<Case> cases = {
      {"100", "", 50, 25, 300, 100, 50},  {"", "10", 50, 25, 300, 20, 10}, {"30", "40", 50, 25, 300, 30, 40},
      {"", "", 50, 25, 300, 50, 25},      {"50%", "", 100, 40, 300, 150, 60},
      {"50%", "", 100, 40, 400, 200, 80},  // percentages follow the layout width
      {"150%", "", 10, 10, 300, 10, 10},   // out of range: ignored
      {"100", "", 0, 0, 300, 100, 0},      // a picture without pixels never yields a negative size
      {"", "10", 0, 5, 300, 0, 10},
  };
  for (const Case& c : cases) {
    Document doc;
    doc.bitmaps["p.bmp"] = Solid(c.pw, c.ph, 0x0000FF);
    doc.ServeBitmaps();
    std::vector<std::pair<THtmlSymbol, std::string>> attrs = {{sySrc, "p.bmp"}};
    if (!c.width.empty()) attrs.push_back({syWidth, c.width});
    if (!c.height.empty()) attrs.push_back({syHeight, c.height});
    auto image = Image(doc.list, attrs);
    Size(*image, doc.list, c.available);
    EXPECT_EQ(image->ImageWidth, c.w) << c.width << "/" << c.height << " at " << c.available;
    EXPECT_EQ(image->ImageHeight, c.h) << c.width << "/" << c.height << " at " << c.available;
  }

  // A percentage width follows every layout; a fixed size freezes.
  Document doc;
  doc.bitmaps["p.bmp"] = Solid(100, 40, 0);
  doc.ServeBitmaps();
  auto percent = Image(doc.list, {{sySrc, "p.bmp"}, {syWidth, "50%"}});
  auto fixed = Image(doc.list, {{sySrc, "p.bmp"}, {syWidth, "20"}});
  for (int width : {300, 400}) {
    Size(*percent, doc.list, width);
    Size(*fixed, doc.list, width);
  }
  EXPECT_EQ(percent->ImageWidth, 200);
  EXPECT_FALSE(percent->SizeFixed);
  EXPECT_TRUE(fixed->SizeFixed);
  EXPECT_EQ(fixed->ImageHeight, 8);
  EXPECT_EQ(doc.requests, 1);  // the second image came from the cache
}

TEST(FloatingObjectsTest, AttributesGiveAlignmentSpacingAndMapName) {
  TSectionList list;
  auto floatLeft = Image(list, {{syAlign, "left"}});
  EXPECT_EQ(floatLeft->Align, ALeft);
  EXPECT_EQ(floatLeft->HSpaceLeft, 3);
  EXPECT_EQ(floatLeft->HSpaceRight, 3);
  auto inlined = Image(list, {{syAlign, "absmiddle"}, {syVspace, "-7"}});
  EXPECT_EQ(inlined->Align, AMiddle);
  EXPECT_EQ(inlined->HSpaceLeft, 0);
  EXPECT_EQ(inlined->VSpaceTop, 7);
  EXPECT_EQ(inlined->VSpaceBottom, 7);
  auto wide = Image(list, {{syHspace, "100"}, {syAlign, "bogus"}});
  EXPECT_EQ(wide->HSpaceLeft, 40);
  EXPECT_EQ(wide->Align, ABottom);
  auto mapped = Image(list, {{syUsemap, " #Map1 "}, {syAlt, "alt"}, {syTitle, "title"}, {syHeight, "0"}});
  EXPECT_TRUE(mapped->UseMap);
  EXPECT_EQ(mapped->MapName, "MAP1");
  EXPECT_EQ(mapped->Title, "title");
  EXPECT_EQ(mapped->Alt, "alt");
  EXPECT_EQ(mapped->SpecHeight, 1);
  auto named = Image(list, {{syName, "pic"}, {syId, "pid"}});
  EXPECT_EQ(list.IDNames->Find("pic"), named.get());
  EXPECT_EQ(list.IDNames->Find("pid"), named.get());
  named.reset();  // a freed image leaves the named positions
  EXPECT_EQ(list.IDNames->Find("pic"), nullptr);
}

TEST(FloatingObjectsTest, StyleOverridesTakePercentagesOfTwoHundredAndFloatWins) {
  Cascade c;
  c.Rules("img.half { width: 50%; float: right; margin-top: 4px } img.mid { vertical-align: middle }");
  TSectionList list;
  auto half = Image(list, {{syWidth, "7"}, {syAlign, "left"}});
  half->ApplyProperties(c.Open("img", "half"));
  EXPECT_EQ(half->SpecWidth, 100);
  EXPECT_FALSE(half->PercentWidth);
  EXPECT_EQ(half->Align, ARight);
  EXPECT_EQ(half->VSpaceTop, 4);
  EXPECT_EQ(half->HSpaceLeft, 3);
  auto mid = Image(list, {});
  mid->ApplyProperties(c.Open("img", "mid"));
  EXPECT_EQ(mid->Align, AMiddle);
}

TEST(FloatingObjectsTest, APictureThatFailsShowsAPlaceholderSizedForItsAltText) {
  struct Case {
    std::vector<std::pair<THtmlSymbol, std::string>> attrs;
    int w, h;
    bool pictureDrawn;
  };
  const std::vector<Case> cases = {
      {{{sySrc, "none.gif"}, {syAlt, "abc"}}, 44, 24, true},  // 3 x 6 + 2 + 24
      {{{sySrc, "none.gif"}}, 24, 24, true},
      {{{sySrc, "none.gif"}, {syWidth, "20"}, {syHeight, "20"}, {syAlt, "abc"}}, 20, 20, false},
  };
  for (const Case& c : cases) {
    Document doc;
    doc.ServeBitmaps();
    auto image = Image(doc.list, c.attrs);
    Size(*image, doc.list, 300);
    EXPECT_EQ(image->Picture, &ErrorImageBitmap());
    EXPECT_EQ(image->Mask, &DefaultImageMask());
    EXPECT_EQ(image->Transparency, kTransparentLowerLeft);
    EXPECT_EQ(image->ImageWidth, c.w);
    EXPECT_EQ(image->ImageHeight, c.h);
    RecordingHtmlCanvas canvas(100, 100);
    image->PaintAt(canvas, 10, 20, 60, nullptr);
    bool drawn = false, sunken = false;
    for (const std::string& call : canvas.Calls) {
      if (call.rfind("picture 14,", 0) == 0) drawn = true;  // 4 pixels inset
      if (call.rfind("line", 0) == 0) sunken = true;
    }
    EXPECT_EQ(drawn, c.pictureDrawn);
    EXPECT_TRUE(sunken);
  }
}

TEST(FloatingObjectsTest, ADelayedPictureIsAskedForOnceAndEachImageWaitsForIt) {
  Document doc;
  doc.later = {"slow.gif"};
  doc.ServeStreams();
  auto first = Image(doc.list, {{sySrc, "slow.gif"}});
  auto second = Image(doc.list, {{sySrc, "SLOW.GIF "}});
  Size(*first, doc.list, 300);
  Size(*second, doc.list, 300);
  Size(*first, doc.list, 300);
  EXPECT_TRUE(first->Delayed);
  EXPECT_TRUE(second->Delayed);
  EXPECT_EQ(first->Picture, &DefaultImageBitmap());
  EXPECT_EQ(doc.requests, 1);
  ASSERT_EQ(doc.list.MissingImages.size(), 2u);
  EXPECT_EQ(doc.list.MissingImages[0].second, first.get());
  EXPECT_EQ(doc.list.MissingImages[1].second, second.get());
  first.reset();
  ASSERT_EQ(doc.list.MissingImages.size(), 1u);
  EXPECT_EQ(doc.list.MissingImages[0].second, second.get());
}

TEST(FloatingObjectsTest, EachPlacementOfACachedAnimationAnimatesByItselfAndLeavesTheListWhenFreed) {
  Document doc;
  doc.AddStream("a.gif", AnimatedGif(2));
  doc.ServeStreams();
  auto first = Image(doc.list, {{sySrc, "a.gif"}});
  auto second = Image(doc.list, {{sySrc, "a.gif"}});
  Size(*first, doc.list, 300);
  Size(*second, doc.list, 300);
  ASSERT_NE(first->Gif(), nullptr);
  ASSERT_NE(second->Gif(), nullptr);
  EXPECT_NE(first->Gif(), second->Gif());
  EXPECT_EQ(doc.list.AnimatedImages.size(), 2u);
  EXPECT_EQ(doc.list.ImageCache->Item(doc.list.ImageCache->IndexOf("A.GIF")).UseCount, 2);
  TGIFImage* kept = first->Gif();
  second.reset();
  ASSERT_EQ(doc.list.AnimatedImages.size(), 1u);
  EXPECT_EQ(doc.list.AnimatedImages[0], kept);
  EXPECT_EQ(doc.list.ImageCache->Item(doc.list.ImageCache->IndexOf("A.GIF")).UseCount, 1);
}

TEST(FloatingObjectsTest, HoverImagesShowTheirOtherFrames) {
  for (int frames : {2, 3, 4}) {
    Document doc;
    doc.AddStream("h.gif", AnimatedGif(frames));
    doc.ServeStreams();
    auto image = Image(doc.list, {{sySrc, "h.gif"}, {syActive, ""}});
    Size(*image, doc.list, 300);
    TGIFImage* gif = image->Gif();
    ASSERT_NE(gif, nullptr);
    EXPECT_TRUE(doc.list.AnimatedImages.empty()) << frames;
    image->SetHoverState(1);
    if (frames == 4) {
      EXPECT_TRUE(gif->Animating());
      EXPECT_EQ(doc.list.AnimatedImages.size(), 1u);
    } else {
      EXPECT_EQ(gif->ActiveFrame, 2) << frames;
    }
    image->SetHoverState(2);
    if (frames < 4) {
      EXPECT_EQ(gif->ActiveFrame, frames) << "button down";
    }
    image->SetHoverState(0);
    EXPECT_EQ(gif->ActiveFrame, 1) << frames;
    EXPECT_FALSE(gif->Animating());
    EXPECT_TRUE(doc.list.AnimatedImages.empty());
  }
}

TEST(FloatingObjectsTest, AnImageInALinkIsFramedAroundItsPictureAndHitTestsInsideTheFrame) {
  Document doc;
  doc.bitmaps["p.bmp"] = Solid(10, 10, RGBRef(255, 0, 0));
  doc.ServeBitmaps();
  TFontObj link(nullptr, 0, std::make_unique<TMyFont>());
  link.Link.LinkUrl = "next.htm";
  link.Font->Color = 0x00FF00;
  auto image = Image(doc.list, {{sySrc, "p.bmp"}});
  auto plain = Image(doc.list, {{sySrc, "p.bmp"}, {syBorder, "0"}});
  Size(*image, doc.list, 300, &link);
  Size(*plain, doc.list, 300, &link);
  EXPECT_TRUE(image->HasBorder);
  EXPECT_EQ(image->ImageWidth, 12);
  EXPECT_EQ(image->ImageHeight, 12);
  EXPECT_FALSE(plain->HasBorder);
  EXPECT_EQ(plain->ImageWidth, 10);

  // Baseline at window y 40: the picture stands on it inside its frame.
  RecordingHtmlCanvas canvas(64, 64);
  image->PaintAt(canvas, 5, 20, 40, &link);
  EXPECT_EQ(image->PaintX, 6);
  EXPECT_EQ(image->PaintY, 29);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(canvas.At(6 + i, 29 + i), RGBRef(255, 0, 0)) << i;
    EXPECT_EQ(canvas.At(5, 29 + i), 0x00FF00u) << "left edge " << i;
    EXPECT_EQ(canvas.At(16, 29 + i), 0x00FF00u) << "right edge " << i;
    EXPECT_EQ(canvas.At(6 + i, 28), 0x00FF00u) << "top edge " << i;
    EXPECT_EQ(canvas.At(6 + i, 39), 0x00FF00u) << "bottom edge " << i;
  }

  TImageObjList images;
  images.Items.push_back(std::move(image));
  int xi = 0, yi = 0, pos = 0;
  bool isMap = false, mapFound = false;
  TMapItem* map = nullptr;
  TImageObj* hit = nullptr;
  EXPECT_TRUE(images.HitTest(15, 38, xi, yi, pos, isMap, mapFound, map, hit));
  EXPECT_EQ(xi, 9);
  EXPECT_EQ(yi, 9);
  EXPECT_FALSE(images.HitTest(16, 38, xi, yi, pos, isMap, mapFound, map, hit));  // on the frame
  EXPECT_FALSE(images.HitTest(6, 39, xi, yi, pos, isMap, mapFound, map, hit));
}

TEST(FloatingObjectsTest, AMapNamedByUseMapIsFoundForAHit) {
  TSectionList list;
  auto map = std::make_unique<TMapItem>();
  map->MapName = "MAP1";
  list.ImageMaps.push_back(std::make_unique<TMapItem>());
  list.ImageMaps.back()->MapName = "OTHER";
  list.ImageMaps.push_back(std::move(map));
  TImageObjList images;
  images.Items.push_back(Image(list, {{syUsemap, "#Map1"}, {syIsmap, ""}}));
  auto* image = static_cast<TImageObj*>(images.Items[0].get());
  image->ImageWidth = image->ImageHeight = 10;
  image->PaintX = 100;
  image->PaintY = 200;
  int xi = 0, yi = 0, pos = -1;
  bool isMap = false, mapFound = false;
  TMapItem* found = nullptr;
  TImageObj* hit = nullptr;
  ASSERT_TRUE(images.HitTest(103, 204, xi, yi, pos, isMap, mapFound, found, hit));
  EXPECT_TRUE(mapFound);
  EXPECT_EQ(found, list.ImageMaps[1].get());
  EXPECT_TRUE(isMap);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(hit, image);
}

TEST(FloatingObjectsTest, PanelsAreMadeSizedAndFreedThroughTheHost) {
  TSectionList list;
  int owner = 0;
  list.Owner = &owner;
  std::vector<std::string> created;
  std::vector<ThvPanel*> destroyed;
  list.PanelCreate = [&](void* sender, const std::string& name, const std::string& type, const std::string& src,
                         ThvPanel& panel) {
    EXPECT_EQ(sender, &owner);
    created.push_back(name + "|" + type + "|" + src);
    panel.Color = 0x00FFFF;
  };
  list.PanelDestroy = [&](void*, ThvPanel& panel) { destroyed.push_back(&panel); };
  TAttributeList a;
  auto panel = std::make_unique<TPanelObj>(
      &list, 3,
      &Attrs(a, {{syName, "chart"}, {syType, "graph"}, {sySrc, "gdp"}, {syWidth, "30%"}, {syRatio, "0.5"},
                 {syHspace, "50"}, {syAlt, "GDP chart"}}));
  EXPECT_EQ(created, std::vector<std::string>{"chart|graph|gdp"});
  EXPECT_EQ(panel->Panel->Name, "chart");
  EXPECT_EQ(panel->HSpaceLeft, 40);
  EXPECT_EQ(panel->HSpaceRight, 40);
  ASSERT_EQ(list.Panels.size(), 1u);
  RecordingHtmlCanvas canvas;
  panel->SizeFor(&list, canvas, nullptr, 400);
  EXPECT_EQ(panel->ImageWidth, 120);
  EXPECT_EQ(panel->ImageHeight, 60);
  EXPECT_EQ(panel->Panel->Width, 120);
  EXPECT_EQ(panel->Panel->Height, 60);

  // A name that is no identifier is ignored; a ratio that is no number is 0.
  TAttributeList b;
  TPanelObj odd(&list, 0, &Attrs(b, {{syName, "9 lives"}, {syRatio, "half"}, {syWidth, "70"}, {syHeight, "15"}}));
  EXPECT_EQ(odd.Panel->Name, "");
  EXPECT_EQ(odd.Aspect, 0);
  EXPECT_EQ(odd.ImageWidth, 70);
  EXPECT_EQ(odd.ImageHeight, 15);

  ThvPanel* window = panel->Panel.get();
  panel.reset();
  EXPECT_EQ(destroyed, std::vector<ThvPanel*>{window});
  EXPECT_EQ(list.Panels.size(), 1u);
}

TEST(FloatingObjectsTest, APrintedPanelDrawsThroughTheHostOrAsFramedAltText) {
  TSectionList list;
  TAttributeList a;
  TPanelObj source(&list, 0, &Attrs(a, {{syWidth, "40"}, {syHeight, "30"}, {syAlt, "x"}}));
  list.PanelPrint = [&](void*, ThvPanel& panel, TBitmap& bitmap) {
    EXPECT_EQ(&panel, source.Panel.get());
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) bitmap.SetPixel(x, y, RGBRef(0, 0, 255));
  };
  TSectionList printCopy(list, true);
  auto copy = source.CreateCopy(&printCopy);
  auto* printed = static_cast<TPanelObj*>(copy.get());
  RecordingHtmlCanvas canvas(64, 64);
  printed->PrintAt(canvas, 2, 3);
  EXPECT_EQ(canvas.At(2, 3), RGBRef(0, 0, 255));
  EXPECT_EQ(canvas.At(41, 32), RGBRef(0, 0, 255));

  printed->PrintHandler = nullptr;
  RecordingHtmlCanvas plain(64, 64);
  printed->PrintAt(plain, 2, 3);
  EXPECT_EQ(plain.At(2, 3), kBlackRef);     // the frame
  EXPECT_EQ(plain.At(10, 10), kWhiteRef);  // the panel's colour
  printed->Panel->Printable = false;
  RecordingHtmlCanvas none(64, 64);
  printed->PrintAt(none, 2, 3);
  EXPECT_TRUE(none.Calls.empty());
}

}  // namespace
}  // namespace qx::html
