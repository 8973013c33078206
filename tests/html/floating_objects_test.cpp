/*
 * Checks pictures and panels placed in a document: how they are sized, floated, painted,
 * hit-tested, animated, shared through the cache and freed. The fixtures act as the host, handing
 * out bitmaps or streams by name, and build sections the way a parser would. Most tests then lay
 * the document out and paint it on a recording canvas whose pixels and call log are compared with
 * hand-worked figures. The order matters: layout fetches and sizes the pictures, painting records
 * where they stand, and only then do hit tests and hover give meaningful answers. Sections, images
 * and panels belong to the document's list, so raw pointers into it last only as long as their
 * item.
 */
#include "html/floating_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/block.h"
#include "html/block_variants.h"
#include "html/builtin_pictures.h"
#include "html/gif_image.h"
#include "html/image_map.h"
#include "html/page_budget.h"
#include "html/rules_and_breaks.h"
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

// Shared ownership lets one bitmap be held by the host's map and by the document that asked for
// it. With a width or height of 0 the loops do not run, which is how the tests make pictures
// without pixels.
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
  // The table is written with red in the highest byte, unlike TColorRef, so the first frame comes
  // out pure red when painted. Frame i uses entry i modulo 4, so up to four frames all differ in
  // colour.
  s.globalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (int i = 0; i < frames; ++i) {
    GifFrameSpec f;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<std::size_t>(w * h), static_cast<std::uint8_t>(i % 4));
    f.control = true;
    // GIF delays count hundredths of a second, so each frame stays for 50 ms. A clock step of 100
    // ms in the tests is therefore enough to move on by a frame.
    f.delay = 5;
    s.frames.push_back(f);
  }
  return MakeGif(s);
}

// A document whose host hands out pictures by name: bitmaps through the
// bitmap request, or streams (GIFs, "later") through the image request.
struct Document {
  // The handlers installed below capture this, so a Document must not be copied or moved once it
  // serves pictures. The counter goes up for every request of either kind, found or not, which
  // lets tests tell a cache hit from a second request.
  TSectionList list;
  std::map<std::string, std::shared_ptr<TBitmap>> bitmaps;
  std::map<std::string, std::unique_ptr<TMemoryStream>> streams;
  std::vector<std::string> later;
  int requests = 0;

  void ServeBitmaps() {
    // A name that is not in the map leaves the bitmap as it was passed in. The tests use such
    // names to get a picture that fails.
    list.BitmapRequest = [this](void*, const std::string& name, std::shared_ptr<TBitmap>& bitmap, std::int64_t&) {
      ++requests;
      auto it = bitmaps.find(name);
      if (it != bitmaps.end()) bitmap = it->second;
    };
  }
  void ServeStreams() {
    // The stream handed out is a raw pointer that stays owned by the map, so it must outlive the
    // request. Names listed as later get the special load stream instead, which tells the document
    // that the picture is still on its way.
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

TAttributeList& FillAttrs(TAttributeList& a, const std::vector<std::pair<THtmlSymbol, std::string>>& items) {
  // The number as the tag reader gives it with the text.
  for (const auto& [symbol, text] : items) {
    // Parsing stops at the first character that is not a digit: "50%" gives 50, "#Map1" and an
    // empty text give 0. The clamp matters for texts beyond 32 bits, which would otherwise change
    // value in the cast.
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    a.Add({symbol, static_cast<std::int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX)), text});
  }
  return a;
}

// The attribute list dies when this returns, so the image may keep nothing that points into it.
// Every image made here gets position 0, which the map test later reads back from the hit.
std::unique_ptr<TImageObj> Image(TSectionList& list, const std::vector<std::pair<THtmlSymbol, std::string>>& items) {
  TAttributeList a;
  return std::make_unique<TImageObj>(&list, 0, &FillAttrs(a, items));
}

// Sizes an image without a section or a full layout. The font is null unless a test passes one
// that carries a link, and that is what gives an image its frame.
void Size(TImageObj& image, TSectionList& list, int width, const TFontObj* font = nullptr) {
  RecordingHtmlCanvas canvas;
  image.SizeFor(&list, canvas, font, width);
}

// Halves go away from zero: -5 / 2 is -2.5 and gives -3, while 7 / 3 is 2.33 and gives 2. In the
// large case the product is 6000000000, too big for 32 bits, so it has to be formed in 64 bits;
// only the quotient is then narrowed.
TEST(FloatingObjectsTest, MulDivRoundsHalfAwayFromZeroAndAnswersMinusOneForNoDivisor) {
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(7, 1, 3), 2);
  EXPECT_EQ(MulDiv(2000000000, 3, 2), static_cast<int>(3000000000LL));  // 64-bit product
  EXPECT_EQ(MulDiv(10, 10, 0), -1);
}

// A side that is not given follows the picture's proportions. Width 100 on a 50 x 25 picture gives
// 100 x 25 / 50 = 50; 50% of 300 is 150, and 150 x 40 / 100 gives height 60. With no pixels the
// division would answer -1, which must end up as 0.
TEST(FloatingObjectsTest, AnImageIsSizedFromItsAttributesAndThePicture) {
  struct Case {
    std::string width, height;
    int pw, ph, available;
    int w, h;
  };
  const std::vector<Case> cases = {
      {"100", "", 50, 25, 300, 100, 50},
      {"", "10", 50, 25, 300, 20, 10},
      {"30", "40", 50, 25, 300, 30, 40},
      {"", "", 50, 25, 300, 50, 25},
      {"50%", "", 100, 40, 300, 150, 60},
      {"50%", "", 100, 40, 400, 200, 80},  // percentages follow the layout width
      {"150%", "", 10, 10, 300, 10, 10},   // out of range: ignored
      {"100", "", 0, 0, 300, 100, 0},      // a picture without pixels never yields a negative size
      {"", "10", 0, 5, 300, 0, 10},
      {"2147483647", "", 1, 1, 300, 1000000, 1000000},  // kept within what a line can add up
  };
  for (const Case& c : cases) {
    // Each case needs a document of its own. In a shared one the cache would answer "p.bmp" with
    // the first case's picture and its size.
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
  // The second, wider layout is what separates the two images. 50% moves from 150 to 200, while
  // the fixed one keeps 20 and its height of 20 x 40 / 100 = 8.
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

// Floating images get 3 pixels at each side by default, inline ones none. Spacing loses its sign,
// so -7 gives 7, and stops at 40. An unknown alignment falls back to the bottom, a height of 0
// becomes 1, and the map name loses its blanks and hash sign and goes to upper case so that it can
// be matched regardless of case.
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
  // Both the name and the id lead to the same image. The list holds plain pointers here, so the
  // image has to take itself out when it is freed.
  EXPECT_EQ(list.IDNames->Find("pic"), named.get());
  EXPECT_EQ(list.IDNames->Find("pid"), named.get());
  named.reset();  // a freed image leaves the named positions
  EXPECT_EQ(list.IDNames->Find("pic"), nullptr);
}

// A style width in percent is turned into pixels at once, as a share of 200: 50% gives 100, and
// the image no longer counts as percentage sized. The style replaces the width attribute of 7, and
// its float beats the align attribute. Spacing the style does not mention keeps its attribute
// default of 3.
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
  // Without a given size the placeholder is 24 x 24, and alternative text widens it. A fixed 20 x
  // 20 leaves too little room for the 16 pixel picture with its 4 pixel inset, so only the sunken
  // frame is drawn.
  const std::vector<Case> cases = {
      {{{sySrc, "none.gif"}, {syAlt, "abc"}}, 44, 24, true},  // 3 x 6 + 2 + 24
      {{{sySrc, "none.gif"}}, 24, 24, true},
      {{{sySrc, "none.gif"}, {syWidth, "20"}, {syHeight, "20"}, {syAlt, "abc"}}, 20, 20, false},
  };
  for (const Case& c : cases) {
    Document doc;
    // The host serves from an empty map, so each request is answered with nothing and the image
    // turns to the error picture.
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

// Names are compared without regard to case or outer blanks, so "SLOW.GIF " joins the request
// already under way. Sizing the first image again must not list it twice: the missing list has one
// entry for each waiting image, in the order they first asked.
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
  // The missing list points at its images. An entry left behind by a freed image would be followed
  // when the picture finally arrives.
  first.reset();
  ASSERT_EQ(doc.list.MissingImages.size(), 1u);
  EXPECT_EQ(doc.list.MissingImages[0].second, second.get());
}

// The cache holds one entry for the name and counts its users, but each image gets a GIF object of
// its own, so placements can stand at different frames. Freeing an image removes its GIF from the
// animation list and gives back one use.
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
  // This pointer is taken before the second image goes, to show that the surviving entry is the
  // first image's and not merely that one entry is left.
  TGIFImage* kept = first->Gif();
  second.reset();
  ASSERT_EQ(doc.list.AnimatedImages.size(), 1u);
  EXPECT_EQ(doc.list.AnimatedImages[0], kept);
  EXPECT_EQ(doc.list.ImageCache->Item(doc.list.ImageCache->IndexOf("A.GIF")).UseCount, 1);
}

// An image with the active attribute stays out of the animation list until the mouse is over it.
// Hover state 1 shows frame 2, or starts the animation if there are more than three frames. State
// 2 shows frame 3 if there is one: with two frames it stays at 2. State 0 goes back to frame 1 and
// leaves the list.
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

// The frame takes its colour from the link's font and adds one pixel on every side, so 10 x 10
// becomes 12 x 12. A border attribute of 0 switches it off even inside a link.
TEST(FloatingObjectsTest, AnImageInALinkIsFramedAroundItsPictureAndHitTestsInsideTheFrame) {
  Document doc;
  doc.bitmaps["p.bmp"] = Solid(10, 10, RGBRef(255, 0, 0));
  doc.ServeBitmaps();
  TFontObj link(nullptr, 0, std::make_unique<TMyFont>());
  link.MutableLink().LinkUrl = "next.htm";
  TMyFont green = *link.Font;
  green.Color = 0x00FF00;
  link.ReplaceFont(green);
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
  // The paint position is that of the picture, not of the frame: x is 5 + 1 = 6. The framed image
  // ends at the baseline, so it starts at 40 - 12 = 28, which is the top edge, and the picture at
  // 29. Its last row is 38 and the bottom edge is 39.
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
  // The hit test works from the position stored by the painting above, so it must come after it.
  // 15 - 6 and 38 - 29 both give 9, the last pixel of the picture; one step further right or down
  // is the frame and misses.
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
  // The attribute is stored as "MAP1", which is why the maps above carry upper case names. The
  // other map comes first in the list, so taking simply the first one would fail.
  images.Items.push_back(Image(list, {{syUsemap, "#Map1"}, {syIsmap, ""}}));
  auto* image = static_cast<TImageObj*>(images.Items[0].get());
  // Nothing is laid out or painted here, so the size and position the hit test reads are set by
  // hand.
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
  // The handlers have to be in place before a panel is constructed, because the constructor itself
  // asks the host for it. The sender passed on is the list's owner, and the host may change the
  // panel it gets, here its colour.
  list.PanelCreate = [&](void* sender, const std::string& name, const std::string& type, const std::string& src,
                         ThvPanel& panel) {
    EXPECT_EQ(sender, &owner);
    created.push_back(name + "|" + type + "|" + src);
    panel.Color = 0x00FFFF;
  };
  list.PanelDestroy = [&](void*, ThvPanel& panel) { destroyed.push_back(&panel); };
  TAttributeList a;
  auto panel = std::make_unique<TPanelObj>(&list, 3,
                                           &FillAttrs(a, {{syName, "chart"},
                                                      {syType, "graph"},
                                                      {sySrc, "gdp"},
                                                      {syWidth, "30%"},
                                                      {syRatio, "0.5"},
                                                      {syHspace, "50"},
                                                      {syAlt, "GDP chart"}}));
  EXPECT_EQ(created, std::vector<std::string>{"chart|graph|gdp"});
  EXPECT_EQ(panel->Panel->Name, "chart");
  EXPECT_EQ(panel->HSpaceLeft, 40);
  EXPECT_EQ(panel->HSpaceRight, 40);
  ASSERT_EQ(list.Panels.size(), 1u);
  RecordingHtmlCanvas canvas;
  panel->SizeFor(&list, canvas, nullptr, 400);
  // 30% of 400 is 120, and the ratio of 0.5 then gives the height, 60. The host's panel takes over
  // the same size, and the spacing of 50 has been cut to 40.
  EXPECT_EQ(panel->ImageWidth, 120);
  EXPECT_EQ(panel->ImageHeight, 60);
  EXPECT_EQ(panel->Panel->Width, 120);
  EXPECT_EQ(panel->Panel->Height, 60);

  // A name that is no identifier is ignored; a ratio that is no number is 0.
  TAttributeList b;
  TPanelObj odd(&list, 0, &FillAttrs(b, {{syName, "9 lives"}, {syRatio, "half"}, {syWidth, "70"}, {syHeight, "15"}}));
  EXPECT_EQ(odd.Panel->Name, "");
  EXPECT_EQ(odd.Aspect, 0);
  EXPECT_EQ(odd.ImageWidth, 70);
  EXPECT_EQ(odd.ImageHeight, 15);

  // Numbers out of range give no negative sizes and no runaway heights.
  TAttributeList c;
  // Negative sizes become 0. The smallest 32-bit number has no positive counterpart in 32 bits, so
  // plain negation would overflow; it must end at the limit of 40. A width of 10 times a ratio of
  // 1e300 does not fit an int either, and stops at 1000000.
  TPanelObj wild(&list, 0,
                 &FillAttrs(c, {{syWidth, "-30"}, {syHeight, "-5"}, {syHspace, "-2147483648"}, {syRatio, "1e300"}}));
  EXPECT_EQ(wild.ImageWidth, 0);
  EXPECT_EQ(wild.ImageHeight, 0);
  EXPECT_EQ(wild.HSpaceLeft, 40);
  wild.ImageWidth = 10;
  wild.SizeFor(&list, canvas, nullptr, 400);
  EXPECT_EQ(wild.ImageHeight, 1000000);

  // After the reset this pointer is only compared, never followed. Two panels stay listed, and
  // they too report to the destroyed vector as the test ends, so that vector has to be declared
  // before them.
  ThvPanel* window = panel->Panel.get();
  panel.reset();
  EXPECT_EQ(destroyed, std::vector<ThvPanel*>{window});
  EXPECT_EQ(list.Panels.size(), 2u);
}

TEST(FloatingObjectsTest, APrintedPanelDrawsThroughTheHostOrAsFramedAltText) {
  TSectionList list;
  TAttributeList a;
  TPanelObj source(&list, 0, &FillAttrs(a, {{syWidth, "40"}, {syHeight, "30"}, {syAlt, "x"}}));
  // The handler is set before the print copy is made and must be given the source's panel, not the
  // copy's, since the host knows only the panel it created.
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
  // The panel is 40 x 30 and painted at 2, 3, so this is its last pixel: 2 + 40 - 1 and 3 + 30 -
  // 1.
  EXPECT_EQ(canvas.At(41, 32), RGBRef(0, 0, 255));

  // With no handler the copy draws itself as a framed box in the panel's colour. A panel that is
  // not printable draws nothing at all, not even the frame.
  printed->PrintHandler = nullptr;
  RecordingHtmlCanvas plain(64, 64);
  printed->PrintAt(plain, 2, 3);
  EXPECT_EQ(plain.At(2, 3), kBlackRef);    // the frame
  EXPECT_EQ(plain.At(10, 10), kWhiteRef);  // the panel's colour
  printed->Panel->Printable = false;
  RecordingHtmlCanvas none(64, 64);
  printed->PrintAt(none, 2, 3);
  EXPECT_TRUE(none.Calls.empty());
}

}  // namespace
}  // namespace qx::html

namespace qx::html {
namespace {

// A section of text and images built as the parser builds it: text pieces
// and IMG tags (given by their attributes) in order.
struct Piece {
  // A piece is either text or an image: the attributes are used only if the text is empty.
  std::string text;
  std::vector<std::pair<THtmlSymbol, std::string>> image;
};

struct FloatPage : Document {
  // The attribute lists are kept for as long as the page lives, so sections are free to refer back
  // to them.
  std::vector<std::unique_ptr<TAttributeList>> attributes;
  FloatPage() { ServeBitmaps(); }

  // Positions count bytes of text, and an image takes one position of its own, just as it takes
  // one character in the section's text. The list becomes the owner; the returned pointer serves
  // the checks and is good until the item is erased or the list is cleared.
  TSection* Add(const std::vector<Piece>& pieces, std::uint8_t alignment = 1) {
    auto s = std::make_unique<TSection>(&list, std::make_unique<TMyFont>(), alignment);
    int pos = 0;
    for (const Piece& p : pieces) {
      if (!p.text.empty()) {
        s->AppendText(p.text, pos);
        pos += static_cast<int>(p.text.size());
      } else {
        attributes.push_back(std::make_unique<TAttributeList>());
        s->InsertImage(&FillAttrs(*attributes.back(), p.image), nullptr, pos++);
      }
    }
    TSection* raw = s.get();
    list.Add(std::move(s));
    return raw;
  }
  // Returns the height of the whole document and, if asked, the widest line, which can exceed the
  // width given when something does not fit.
  int Layout(int width, int* maxWidth = nullptr) {
    RecordingHtmlCanvas canvas;
    int docIndex = 0, mw = 0;
    const int h = list.DoLayout(canvas, 0, width, 1000, mw, docIndex);
    if (maxWidth) *maxWidth = mw;
    return h;
  }
  // Call this only after Layout, which makes the lines and image sizes it paints. It also stores
  // where the images stand, so some tests call it for that alone and drop the canvas.
  std::unique_ptr<RecordingHtmlCanvas> Paint(int w = 200, int h = 200) {
    auto canvas = std::make_unique<RecordingHtmlCanvas>(w, h);
    list.PaintCell(*canvas, {0, 0, w, h}, 6000, 0, 0, 0, 0);
    return canvas;
  }
};

// The character that stands for an image in the text is turned into '#', so that expected lines
// can be written as plain strings.
std::vector<std::string> MarkedLineTexts(const TSection& s) {
  std::vector<std::string> out;
  for (const auto& l : s.Lines) {
    std::string t = s.Text.substr(static_cast<std::size_t>(l.Start), static_cast<std::size_t>(l.CharCount));
    for (char& c : t)
      if (c == ImageChar) c = '#';
    out.push_back(t);
  }
  return out;
}

constexpr TColorRef kRed = RGBRef(255, 0, 0), kBlue = RGBRef(0, 0, 255);

TEST(TextWithImagesTest, AnInlineImageStandsOnTheBaselineAndRaisesItsLine) {
  FloatPage page;
  page.bitmaps["p.bmp"] = Solid(30, 40, kRed);
  TSection* s = page.Add({{"ab", {}}, {"", {{sySrc, "p.bmp"}}}, {"cd", {}}});
  // A text line is 16 above and 3 below the baseline. The 40 pixel image stands on that baseline,
  // so it needs 40 - 16 = 24 extra above and the line grows to 40 + 3.
  EXPECT_EQ(page.Layout(400), 43);  // 40 above the baseline, 3 below
  ASSERT_EQ(s->Lines.size(), 1u);
  EXPECT_EQ(s->Lines[0].SpaceBefore, 24);
  auto canvas = page.Paint();
  // The picture stands between "ab" and "cd", bottom on the baseline (y 40).
  EXPECT_EQ(canvas->At(16, 0), kRed);
  EXPECT_EQ(canvas->At(45, 39), kRed);
  EXPECT_NE(canvas->At(16, 40), kRed);
  EXPECT_NE(canvas->At(46, 20), kRed);
  bool cdAfterImage = false;
  for (const std::string& call : canvas->Calls)
    if (call.find(" 46,") != std::string::npos && call.find("'cd'") != std::string::npos) cdAfterImage = true;
  // "ab" takes 16 pixels and the image 30, so the text after it must start at x 46.
  EXPECT_TRUE(cdAfterImage);

  // Top and middle alignments hang the image down from the line.
  FloatPage top;
  top.bitmaps["p.bmp"] = Solid(30, 40, kRed);
  TSection* t = top.Add({{"ab", {}}, {"", {{sySrc, "p.bmp"}, {syAlign, "top"}}}});
  top.Layout(400);
  EXPECT_EQ(t->Lines[0].SpaceBefore, 0);
  // Hung from the top of the 19 pixel line, a 40 pixel image sticks out 21 below. In the middle
  // the same 21 are shared between both sides, and the odd pixel goes above: 11 and 10.
  EXPECT_EQ(t->Lines[0].SpaceAfter, 21);
  FloatPage middle;
  middle.bitmaps["p.bmp"] = Solid(30, 40, kRed);
  TSection* m = middle.Add({{"ab", {}}, {"", {{sySrc, "p.bmp"}, {syAlign, "middle"}}}});
  middle.Layout(400);
  EXPECT_EQ(m->Lines[0].SpaceBefore + m->Lines[0].SpaceAfter, 21);
  EXPECT_EQ(m->Lines[0].SpaceAfter, 10);
}

TEST(TextWithImagesTest, TextFlowsBesideALeftFloatUntilItsBottom) {
  FloatPage page;
  page.bitmaps["f.bmp"] = Solid(50, 70, kBlue);
  TSection* s = page.Add({{"", {{sySrc, "f.bmp"}, {syAlign, "left"}}}, {" aaaa bbbb cccc dddd eeee", {}}});
  // The space after the float went; the float takes 3 + 50 + 3 of 100.
  EXPECT_EQ(s->Text.substr(1, 4), "aaaa");
  const int height = page.Layout(100);
  // The float leaves 44 pixels, enough for one word of 32 but not for two. Lines start at 0, 19,
  // 38, 57 and 76, and the float is 70 high, so the first four are indented and the fifth is not.
  // Five lines of 19 make the 95.
  EXPECT_EQ(MarkedLineTexts(*s), (std::vector<std::string>{"#aaaa ", "bbbb ", "cccc ", "dddd ", "eeee"}));
  EXPECT_EQ(s->Lines[1].Indent, 56);
  EXPECT_EQ(s->Lines[3].Indent, 56);  // y 57 is still beside the float
  EXPECT_EQ(s->Lines[4].Indent, 0);   // y 76 is below it
  EXPECT_EQ(s->SectionHeight, 95);
  EXPECT_EQ(height, 95);
  auto* image = static_cast<TImageObj*>(s->Images().Items[0].get());
  EXPECT_EQ(image->Indent, 3);

  // A float taller than the text lengthens the painted band and the cell.
  FloatPage tall;
  tall.bitmaps["f.bmp"] = Solid(50, 100, kBlue);
  TSection* t = tall.Add({{"", {{sySrc, "f.bmp"}, {syAlign, "left"}}}, {"aaaa bbbb", {}}});
  EXPECT_EQ(tall.Layout(100), 100);
  // The section's own height counts only its two lines of text, while the paint height reaches to
  // the float's end. Painting needs the second figure, or the lower part of the float would be cut
  // off when only that part is in view.
  EXPECT_EQ(t->SectionHeight, 38);
  EXPECT_EQ(t->PaintHeight, 100);
  auto canvas = tall.Paint();
  EXPECT_EQ(canvas->At(3, 0), kBlue);
  EXPECT_EQ(canvas->At(52, 99), kBlue);
  EXPECT_NE(canvas->At(2, 0), kBlue);
  EXPECT_NE(canvas->At(53, 0), kBlue);
  // Floats are painted after all text, on top of it.
  EXPECT_EQ(canvas->Calls.back().rfind("picture 3,0,53,100", 0), 0u) << canvas->Calls.back();
}

// The line has already begun when the float turns up, so the float cannot stand beside it and
// starts at y 19. The full height becomes 19 + 20, but the section still ends after its text.
TEST(TextWithImagesTest, AFloatMetInsideALineHangsBelowIt) {
  FloatPage page;
  page.bitmaps["f.bmp"] = Solid(20, 20, kBlue);
  TSection* s = page.Add({{"aaaa", {}}, {"", {{sySrc, "f.bmp"}, {syAlign, "right"}}}, {"bbbb", {}}});
  page.Layout(200);
  ASSERT_EQ(s->Lines.size(), 1u);
  EXPECT_EQ(s->Lines[0].FullHeight, 39);
  EXPECT_EQ(s->PaintHeight, 39);
  EXPECT_EQ(s->SectionHeight, 19);
  auto* image = static_cast<TImageObj*>(s->Images().Items[0].get());
  EXPECT_EQ(image->Indent, 177);  // 200 - 3 - 20
  auto canvas = page.Paint();
  EXPECT_EQ(canvas->At(177, 19), kBlue);
  EXPECT_EQ(canvas->At(196, 38), kBlue);
  EXPECT_NE(canvas->At(177, 18), kBlue);
}

// A line that runs far past the window (preformatted text): its pieces
// beyond the right edge are not drawn, but a float standing out there is
// still painted where its indent puts it.
TEST(TextWithImagesTest, PiecesPastTheRightEdgeAreLeftOutButAFloatOutThereIsPainted) {
  FloatPage page;
  page.bitmaps["f.bmp"] = Solid(20, 20, kBlue);
  auto owned = std::make_unique<TPreFormated>(&page.list, std::make_unique<TMyFont>());
  TSection* s = owned.get();
  int pos = 0;
  for (int k = 0; k < 400; ++k) {
    // Every word in a font of its own.
    auto font = std::make_unique<TMyFont>();
    // Changing the font at each word splits the line into one text call per word. In a single font
    // the whole line could be one piece, and the count below would show nothing.
    font->Style = k % 2 ? unsigned(fsfBold) : 0u;
    s->SwitchFont(std::move(font));
    const std::string word = "w" + std::to_string(k) + " ";
    s->AppendText(word, pos);
    pos += static_cast<int>(word.size());
  }
  TAttributeList attributes;
  s->InsertImage(&FillAttrs(attributes, {{sySrc, "f.bmp"}, {syAlign, "left"}}), nullptr, pos++);
  s->AppendText("tail", pos);
  page.list.Add(std::move(owned));
  page.Layout(200);
  // Preformatted text does not wrap, so all 400 words share one line that is far wider than the
  // 200 pixel window.
  ASSERT_EQ(s->Lines.size(), 1u);
  auto canvas = page.Paint();
  int pieces = 0;
  for (const std::string& call : canvas->Calls) {
    if (call.rfind("text ", 0) != 0) continue;
    ++pieces;
    // A logged text call gives the clip rectangle first. Searching from after "text " finds the
    // blank behind that rectangle, and stoi reads the x that follows, stopping at the comma.
    const std::size_t at = call.find(' ', 5) + 1;
    EXPECT_LT(std::stoi(call.substr(at)), 200) << call;
  }
  // The first words are three characters or 24 pixels wide, so about nine of them start left of
  // 200. The loose bounds catch both a blank line and one where all 400 pieces are drawn.
  EXPECT_GT(pieces, 5);
  EXPECT_LT(pieces, 40);
  // The float stands at the left edge.
  int blue = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) blue += canvas->At(x, y) == kBlue;
  EXPECT_EQ(blue, 20 * 20);
}

TEST(TextWithImagesTest, LinesBreakBeforeAndAfterImages) {
  FloatPage page;
  page.bitmaps["p.bmp"] = Solid(50, 10, kRed);
  TSection* s = page.Add({{"aaaa", {}}, {"", {{sySrc, "p.bmp"}}}, {"bbbb", {}}});
  page.Layout(60);
  // An image can be broken off from the text on either side without a blank between them: 32 + 50
  // is already more than 60.
  EXPECT_EQ(MarkedLineTexts(*s), (std::vector<std::string>{"aaaa", "#", "bbbb"}));

  // An image wider than the line stands on a line of its own and widens the page.
  FloatPage wide;
  wide.bitmaps["p.bmp"] = Solid(150, 10, kRed);
  TSection* w = wide.Add({{"aa ", {}}, {"", {{sySrc, "p.bmp"}}}, {" bb", {}}});
  int maxWidth = 0;
  wide.Layout(100, &maxWidth);
  // The blank after the image stays at the end of the image's line instead of indenting the next
  // one.
  EXPECT_EQ(MarkedLineTexts(*w), (std::vector<std::string>{"aa ", "# ", "bb"}));
  EXPECT_EQ(maxWidth, 150);

  // Sizes from a broken page lay out without overflowing.
  FloatPage broken;
  broken.bitmaps["p.bmp"] = Solid(1, 1, kRed);
  TSection* b = broken.Add({{"aa", {}},
                            {"", {{sySrc, "p.bmp"}, {syWidth, "2147483647"}, {syHspace, "40"}}},
                            {"", {{sySrc, "p.bmp"}, {syHeight, "2147483647"}, {syAlign, "left"}}}});
  broken.Layout(100, &maxWidth);
  // The width is cut to one million, and the spacing of 40 on each side does not push the reported
  // width beyond that.
  EXPECT_EQ(maxWidth, 1000000);
  EXPECT_EQ(b->Lines.size(), 3u);
}

// A long paragraph of words, images and forced breaks: every line holds
// what fits and no more, a break ends its line, and each line is found
// without going through the rest of the paragraph again.
TEST(TextWithImagesTest, ALongParagraphFillsEachLineWithWhatFits) {
  FloatPage page;
  page.bitmaps["p.bmp"] = Solid(20, 10, kRed);
  std::vector<Piece> pieces;
  for (int k = 0; k < 3000; ++k) {
    // Every 13th word ends in a forced break instead of a blank, and every fifth is followed by an
    // image and a blank. The image has no spacing, so its width in the line is exactly 20.
    pieces.push_back({"w" + std::to_string(k % 97) + (k % 13 == 0 ? "\x08" : " "), {}});
    if (k % 5 == 0) pieces.push_back({"", {{sySrc, "p.bmp"}, {syHspace, "0"}}});
    if (k % 5 == 0) pieces.push_back({" ", {}});
  }
  TSection* s = page.Add(pieces);
  const int width = 200;
  page.Layout(width);
  // Fixed figures: every character is 8 pixels wide, an image 20.
  const auto widthOf = [&](int from, int to) {
    while (to > from &&
           (s->Text[static_cast<std::size_t>(to - 1)] == ' ' || s->Text[static_cast<std::size_t>(to - 1)] == BreakChar))
      --to;
    int w = 0;
    for (int i = from; i < to; ++i) w += s->Text[static_cast<std::size_t>(i)] == ImageChar ? 20 : 8;
    return w;
  };
  ASSERT_GT(s->Lines.size(), 500u);
  for (std::size_t k = 0; k < s->Lines.size(); ++k) {
    const LineRec& line = s->Lines[k];
    const int end = line.Start + line.CharCount;
    SCOPED_TRACE(s->Text.substr(static_cast<std::size_t>(line.Start), static_cast<std::size_t>(line.CharCount)));
    EXPECT_LE(widthOf(line.Start, end), width);
    for (int i = line.Start; i + 1 < end; ++i) EXPECT_NE(s->Text[static_cast<std::size_t>(i)], BreakChar);
    // The last line has nothing after it, and a line ended by a break may be short, so neither can
    // be checked for being full.
    if (k + 1 == s->Lines.size() || s->Text[static_cast<std::size_t>(end - 1)] == BreakChar) continue;
    // The next line's first word (or image) would not have fitted.
    int next = end;
    // Finds the end of the next unbreakable unit: a word up to a blank, a break or an image, or a
    // single image if one comes first. Adding that unit to the line must make it too wide,
    // otherwise the line was broken too early.
    while (next < static_cast<int>(s->Text.size()) && s->Text[static_cast<std::size_t>(next)] != ' ' &&
           s->Text[static_cast<std::size_t>(next)] != BreakChar &&
           (next == end || s->Text[static_cast<std::size_t>(next)] != ImageChar) &&
           s->Text[static_cast<std::size_t>(next - 1)] != ImageChar)
      ++next;
    EXPECT_GT(widthOf(line.Start, next), width);
  }
}

TEST(TextWithImagesTest, WidthRangeCountsFloatsBesideTheTextAndInlineImagesAsWords) {
  FloatPage page;
  page.bitmaps["f.bmp"] = Solid(50, 10, kRed);
  page.bitmaps["i.bmp"] = Solid(30, 10, kRed);
  page.bitmaps["w.bmp"] = Solid(90, 10, kRed);
  TSection* s =
      page.Add({{"aa", {}}, {"", {{sySrc, "f.bmp"}, {syAlign, "left"}}}, {"bbb", {}}, {"", {{sySrc, "i.bmp"}}}});
  RecordingHtmlCanvas canvas;
  int minWidth = 0, maxWidth = 0;
  s->WidthRange(canvas, minWidth, maxWidth);
  // The narrowest usable width is that of the widest single unit, here the float with its spacing:
  // 3 + 50 + 3. The widest sets everything on one line, with the float beside "aa", "bbb" and the
  // 30 pixel image.
  EXPECT_EQ(minWidth, 56);
  EXPECT_EQ(maxWidth, 56 + 16 + 24 + 30);
  TSection* t = page.Add({{"aa ", {}}, {"", {{sySrc, "w.bmp"}}}, {" bbb", {}}});
  t->WidthRange(canvas, minWidth, maxWidth);
  EXPECT_EQ(minWidth, 90);
  // Blanks count in full here: "aa " is 24 and " bbb" is 32. The inline image has no spacing, so
  // it adds just its 90, which is also the minimum.
  EXPECT_EQ(maxWidth, 24 + 90 + 32);
}

TEST(TextWithImagesTest, APointOnAnImageAnswersItsLinkTitleAndMap) {
  FloatPage page;
  page.bitmaps["p.bmp"] = Solid(40, 40, kRed);
  auto section = std::make_unique<TSection>(&page.list, std::make_unique<TMyFont>());
  section->Fonts.Items.front()->MutableLink().LinkUrl = "go.htm";
  TAttributeList a, b;
  // The border of 0 keeps the link from framing the images. They then stand at x 0 and x 40, and
  // window points turn into picture points by plain subtraction.
  section->InsertImage(&FillAttrs(a, {{sySrc, "p.bmp"}, {syIsmap, ""}, {syAlt, "a map"}, {syBorder, "0"}}), nullptr, 0);
  section->InsertImage(&FillAttrs(b, {{sySrc, "p.bmp"}, {syUsemap, "#areas"}, {syBorder, "0"}}), nullptr, 1);
  page.list.Add(std::move(section));
  auto map = std::make_unique<TMapItem>();
  map->MapName = "AREAS";
  TAttributeList area;
  map->AddArea(FillAttrs(area, {{syShape, "rect"}, {syCoords, "0,0,10,10"}, {syHref, "area.htm"}}));
  page.list.ImageMaps.push_back(std::move(map));
  page.Layout(400);
  // The canvas is not needed, but without this painting the images would have no position for the
  // point lookups below.
  page.Paint();
  RecordingHtmlCanvas canvas;
  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  int flags = page.list.LinkAtPoint(canvas, 10, 20, target, control, title);
  EXPECT_EQ(flags, kLinkFlag | kTitleFlag);
  ASSERT_NE(target, nullptr);
  // A server-side map gets the point inside the picture added to the link's address. The target
  // belongs to the caller, who has to delete it after each successful lookup.
  EXPECT_EQ(target->LinkUrl, "go.htm?10,20");
  EXPECT_EQ(title, "a map");
  EXPECT_NE(page.list.HoverImage, nullptr);
  delete target;
  target = nullptr;
  flags = page.list.LinkAtPoint(canvas, 45, 5, target, control, title);
  ASSERT_NE(target, nullptr);
  // The second image starts at x 40, so the point is 5, 5 inside it and lies in the rectangle from
  // 0 to 10. The area's address is used instead of the link of the font.
  EXPECT_EQ(target->LinkUrl, "area.htm");
  delete target;
  target = nullptr;
  flags = page.list.LinkAtPoint(canvas, 65, 35, target, control, title);  // no area there
  // The point is 25, 35 in the second image, outside its one area. A map that is found but not hit
  // gives no link, even though the text font has one.
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(target, nullptr);

  TIDObject* object = nullptr;
  int xi = 0, yi = 0;
  EXPECT_TRUE(page.list.ImageAtPoint(41, 39, object, xi, yi));
  EXPECT_EQ(object, page.list.HoverImage);
  EXPECT_EQ(xi, 1);
  EXPECT_EQ(yi, 39);
  EXPECT_FALSE(page.list.ImageAtPoint(81, 10, object, xi, yi));
  page.list.CancelHover();
  EXPECT_EQ(page.list.HoverImage, nullptr);
}

TEST(TextWithImagesTest, FreeingASectionTakesItsImagesAndPanelsOutOfTheDocumentsLists) {
  FloatPage page;
  page.AddStream("anim.gif", AnimatedGif(2));
  page.later = {"late.gif"};
  // The constructor installed the bitmap handler. It is removed so that the pictures come as
  // streams, the only way to get an animation or a delayed picture here.
  page.list.BitmapRequest = nullptr;
  page.ServeStreams();
  int destroyed = 0;
  page.list.PanelDestroy = [&](void*, ThvPanel&) { ++destroyed; };
  auto section = std::make_unique<TSection>(&page.list, std::make_unique<TMyFont>());
  TAttributeList a, b, c;
  section->AppendText("x", 0);
  section->InsertImage(&FillAttrs(a, {{sySrc, "anim.gif"}, {syAlign, "left"}}), nullptr, 1);
  section->InsertImage(&FillAttrs(b, {{sySrc, "late.gif"}}), nullptr, 2);
  section->InsertPanel(&FillAttrs(c, {{syWidth, "20"}, {syHeight, "20"}}), 3, nullptr);
  page.list.Add(std::move(section));
  page.Add({{"kept", {}}});
  page.Layout(300);
  page.Paint();
  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  RecordingHtmlCanvas canvas;
  // Puts the mouse on one of the section's images, so the list also holds a hover pointer that
  // would dangle once the section is freed.
  page.list.LinkAtPoint(canvas, 20, 5, target, control, title);
  delete target;
  ASSERT_EQ(page.list.AnimatedImages.size(), 1u);
  ASSERT_EQ(page.list.MissingImages.size(), 1u);
  ASSERT_EQ(page.list.Panels.size(), 1u);
  ASSERT_NE(page.list.HoverImage, nullptr);

  // Erasing the item destroys the section with its images and panel. Four places in the list
  // pointed to them, and each has to be emptied by that destruction; the second section stays, so
  // there is still something to lay out.
  page.list.Items.erase(page.list.Items.begin());
  EXPECT_TRUE(page.list.AnimatedImages.empty());
  EXPECT_TRUE(page.list.MissingImages.empty());
  EXPECT_TRUE(page.list.Panels.empty());
  EXPECT_EQ(page.list.HoverImage, nullptr);
  EXPECT_EQ(destroyed, 1);
  // Layout, painting, hover and the animation tick go on without them.
  page.Layout(300);
  page.Paint();
  page.list.CancelHover();
  page.list.SetImagePressed(true);
  page.list.AnimationTick();
  page.list.Clear();
  // Clearing the list must not report the panel again; the host has already been told once.
  EXPECT_EQ(destroyed, 1);
}

TEST(TextWithImagesTest, APanelIsShownWherePaintedAndHiddenWhenScrolledAway) {
  FloatPage page;
  auto section = std::make_unique<TSection>(&page.list, std::make_unique<TMyFont>());
  TAttributeList a;
  section->AppendText("ab", 0);
  TPanelObj* panel = section->InsertPanel(&FillAttrs(a, {{syWidth, "30"}, {syHeight, "40"}}), 2, nullptr);
  page.list.Add(std::move(section));
  // The 30 lines of 19 pixels make the document some 570 pixels longer, so it can be scrolled well
  // past the panel.
  for (int i = 0; i < 30; ++i) page.Add({{"line", {}}});
  page.Layout(300);
  page.Paint(200, 100);
  EXPECT_TRUE(panel->Shown);
  EXPECT_TRUE(panel->Panel->Visible);
  EXPECT_EQ(panel->Panel->Left, 19);  // after "ab" and 3 pixels of spacing
  EXPECT_EQ(panel->Panel->Top, 0);
  EXPECT_EQ(panel->Panel->Width, 30);
  // Scrolling alone does not move the panel's window; the next painting does. At offset 10 its top
  // goes to -10 but 30 rows are still in view, so it stays visible. At 400 nothing of it is left
  // and painting hides it.
  page.list.SetYOffset(10);
  page.Paint(200, 100);
  EXPECT_EQ(panel->Panel->Top, -10);
  EXPECT_TRUE(panel->Panel->Visible);
  page.list.SetYOffset(400);
  page.Paint(200, 100);
  EXPECT_FALSE(panel->Shown);
  EXPECT_FALSE(panel->Panel->Visible);
}

}  // namespace
}  // namespace qx::html

namespace qx::html {
namespace {

// A 2 x 2 picture: red, green on top, blue, white below.
std::shared_ptr<TBitmap> Checker() {
  // Four different colours make the phase of the tiling visible: any pixel shows which column and
  // row of the picture landed there.
  auto b = std::make_shared<TBitmap>(2, 2, 24);
  b->SetPixel(0, 0, RGBRef(255, 0, 0));
  b->SetPixel(1, 0, RGBRef(0, 255, 0));
  b->SetPixel(0, 1, RGBRef(0, 0, 255));
  b->SetPixel(1, 1, kWhiteRef);
  return b;
}

struct BoxPage : Document {
  TBlock* block = nullptr;
  // The box is 10 x 6 on grey, so grey at a probe means that no picture pixel was painted there.
  // The list owns the block and the pointer kept here only borrows it. Tests may change the
  // background up to the call of Paint, which lays out anew each time.
  explicit BoxPage(std::shared_ptr<TBitmap> picture) {
    bitmaps["bg.bmp"] = std::move(picture);
    ServeBitmaps();
    auto b = std::make_unique<TBlock>(&list, &list, "div");
    b->SourceBox.Width = 10;
    b->SourceBox.Height = 6;
    b->SourceBox.BackgroundColor = 0x808080;
    b->MakeBackground().Image = TImageObj::CreateBackground(&list, "bg.bmp");
    block = b.get();
    list.Add(std::move(b));
  }
  std::unique_ptr<RecordingHtmlCanvas> Paint() {
    RecordingHtmlCanvas layout;
    int maxWidth = 0, docIndex = 0;
    list.DoLayout(layout, 0, 100, 1000, maxWidth, docIndex);
    auto canvas = std::make_unique<RecordingHtmlCanvas>(32, 32);
    list.PaintCell(*canvas, {0, 0, 32, 32}, 6000, 0, 0, 0, 0);
    return canvas;
  }
};

TEST(BlockBackgroundTest, APictureIsTiledOverThePaddingBoxAsPlaced) {
  const TColorRef red = RGBRef(255, 0, 0), green = RGBRef(0, 255, 0), blue = RGBRef(0, 0, 255), grey = 0x808080;
  struct Case {
    BackgroundPos x, y;
    std::vector<std::pair<THtmlPoint, TColorRef>> probes;
  };
  // The room left over is 10 - 2 = 8 across and 6 - 2 = 4 down. Centred, the picture starts at 4,
  // 2; 50% and 100% give 4, 4. With an offset of 1 and repeat, a tile starts at row -1, so row 0
  // shows the picture's lower half, blue.
  const std::vector<Case> cases = {
      // Repeating from the top left corner in both directions.
      {{bpLeft, 0, true}, {bpTop, 0, true}, {{{0, 0}, red}, {{1, 0}, green}, {{9, 5}, kWhiteRef}, {{8, 4}, red}}},
      // Once, in the centre: the colour shows around it.
      {{bpCenter, 0, false},
       {bpCenter, 0, false},
       {{{4, 2}, red}, {{5, 3}, kWhiteRef}, {{3, 2}, grey}, {{6, 2}, grey}, {{4, 1}, grey}}},
      // At the right, repeating downwards only; started above the box top.
      {{bpRight, 0, false}, {bpLength, 1, true}, {{{8, 0}, blue}, {{8, 1}, red}, {{9, 2}, kWhiteRef}, {{7, 1}, grey}}},
      // Percentages of the room left over.
      {{bpPercent, 50, false}, {bpPercent, 100, false}, {{{4, 4}, red}, {{4, 3}, grey}}},
      // A percentage far beyond the box puts the picture outside it.
      {{bpPercent, 2000000000, false}, {bpTop, 0, true}, {{{0, 0}, grey}, {{9, 5}, grey}}},
  };
  for (const Case& c : cases) {
    BoxPage page(Checker());
    page.block->Background()->Position[0] = c.x;
    page.block->Background()->Position[1] = c.y;
    auto canvas = page.Paint();
    // The flag is set only if the picture repeats in both directions. In every other case grey can
    // show beside it, so the colour behind must be painted too.
    EXPECT_EQ(page.block->Background()->CoversAll, c.x.Repeat && c.y.Repeat);
    for (const auto& [p, color] : c.probes)
      EXPECT_EQ(canvas->At(p.X, p.Y), color) << p.X << "," << p.Y << " kind " << int(c.x.Kind);
  }
}

TEST(BlockBackgroundTest, TheStyleNamesPlacesAndRepeatsThePictureButNotForTheBody) {
  Cascade c;
  c.Rules("div, body { background-image: url(bg.bmp); background-repeat: repeat-y; background-position: right }");
  BoxPage page(Checker());
  // The picture from the fixture is dropped first, so the one found afterwards can only have come
  // from the style.
  page.block->Background()->Image.reset();
  page.block->SetBackgroundImage(c.Open("div"));
  ASSERT_TRUE(page.block->BackgroundImageObj());
  EXPECT_EQ(page.block->BackgroundImageObj()->Source, "bg.bmp");
  EXPECT_FALSE(page.block->Background()->Position[0].Repeat);
  EXPECT_TRUE(page.block->Background()->Position[1].Repeat);
  auto canvas = page.Paint();
  EXPECT_EQ(canvas->At(8, 0), RGBRef(255, 0, 0));
  // The picture stands at the right, from x 8, and repeats downwards from row 0. Row 5 is odd and
  // so shows the lower row of the picture.
  EXPECT_EQ(canvas->At(8, 5), RGBRef(0, 0, 255));
  EXPECT_EQ(canvas->At(0, 0), 0x808080u);
  TBodyBlock body(&page.list, &page.list);
  c.Close();
  // The same rule matches the body, but its block takes no picture from it.
  body.SetBackgroundImage(c.Open("body"));
  EXPECT_FALSE(body.BackgroundImageObj());
}

TEST(BlockBackgroundTest, AnEmptyOrMissingPictureLeavesTheBoxItsColour) {
  // A picture without pixels: nothing to tile, and painting ends.
  BoxPage empty(std::make_shared<TBitmap>(0, 0, 24));
  auto canvas = empty.Paint();
  EXPECT_EQ(canvas->At(5, 3), 0x808080u);
  EXPECT_FALSE(empty.block->Background()->TiledImage);
  BoxPage wide(std::make_shared<TBitmap>(0, 3, 24));
  EXPECT_EQ(wide.Paint()->At(5, 3), 0x808080u);

  // A box too large for one picture (past what the page's byte ceiling
  // holds of one) keeps its colour.
  TPageBudget budget;
  budget.Bytes = 40 << 20;
  ScopedPageBudget small(budget);
  ASSERT_EQ(PicturePixelCeiling(), budget.Bytes / kPictureByteFactor);
  BoxPage tall(Checker());
  // The box becomes 10 x 2000000, or 20 million pixels, for a single tiled picture. Layout and
  // painting go on without it.
  tall.block->SourceBox.Height = 2000000;
  EXPECT_EQ(tall.Paint()->At(5, 3), 0x808080u);
  EXPECT_FALSE(tall.block->Background()->TiledImage);

  // One that cannot be had is dropped at layout.
  BoxPage missing(Checker());
  missing.block->Background()->Image = TImageObj::CreateBackground(&missing.list, "none.bmp");
  EXPECT_EQ(missing.Paint()->At(0, 0), 0x808080u);
  EXPECT_FALSE(missing.block->BackgroundImageObj());
}

TEST(BlockBackgroundTest, ATransparentPictureShowsTheColourThroughItsMask) {
  BoxPage page(Checker());
  page.block->BackgroundImageObj()->Transparency = kTransparentLowerLeft;  // blue is transparent
  auto canvas = page.Paint();
  // Both directions repeat, yet the picture does not cover the box, since the colour must come
  // through wherever blue was.
  EXPECT_FALSE(page.block->Background()->CoversAll);
  EXPECT_EQ(canvas->At(0, 0), RGBRef(255, 0, 0));
  EXPECT_EQ(canvas->At(0, 1), 0x808080u);
  // Column 2 and row 3 fall on the lower left pixel of a repeated tile, so the mask has to repeat
  // in step with the picture.
  EXPECT_EQ(canvas->At(2, 3), 0x808080u);
}

TEST(ListItemImageTest, TheListStyleImageStandsOnTheFirstBaselineInPlaceOfTheBullet) {
  Document doc;
  doc.bitmaps["dot.bmp"] = Solid(6, 5, RGBRef(255, 0, 0));
  doc.ServeBitmaps();
  auto body = std::make_unique<TBodyBlock>(&doc.list, &doc.list);
  TBodyBlock* b = body.get();
  doc.list.Add(std::move(body));
  TBlockLI* items[2] = {};
  for (const char* name : {"dot.bmp", "none.bmp"}) {
    auto li = std::make_unique<TBlockLI>(&doc.list, &b->Content, syUl, false, 0, 1, 1, nullptr);
    li->SourceBox.MarginLeft = 40;
    Cascade c;
    c.Rules(std::string("li { list-style-image: url(") + name + ") }");
    li->SetMarkerImage(c.Open("li"));
    ASSERT_TRUE(li->MarkerImage);
    EXPECT_EQ(li->MarkerImage->Source, name);
    auto s = std::make_unique<TSection>(&doc.list, std::make_unique<TMyFont>());
    s->AppendText("item", 0);
    li->Content.Add(std::move(s));
    // Fills slot 0 and then slot 1. The items are owned by the body's content, so these pointers
    // stay good after the move below.
    items[items[0] ? 1 : 0] = li.get();
    b->Content.Add(std::move(li));
  }
  RecordingHtmlCanvas layout;
  int maxWidth = 0, docIndex = 0;
  doc.list.DoLayout(layout, 0, 200, 1000, maxWidth, docIndex);
  EXPECT_TRUE(items[0]->MarkerImage);
  EXPECT_FALSE(items[1]->MarkerImage);  // fell back to its bullet
  RecordingHtmlCanvas canvas(100, 64);
  doc.list.PaintCell(canvas, {0, 0, 100, 64}, 6000, 0, 0, 0, 0);
  // Left edge at 40 - 16, bottom on the baseline at 16.
  EXPECT_EQ(canvas.At(24, 11), RGBRef(255, 0, 0));
  EXPECT_EQ(canvas.At(29, 15), RGBRef(255, 0, 0));
  EXPECT_NE(canvas.At(24, 16), RGBRef(255, 0, 0));
  EXPECT_NE(canvas.At(23, 11), RGBRef(255, 0, 0));
  EXPECT_EQ(canvas.Calls.back(), "fill 25,30,30,33 #000000");  // the second item's disc
}

}  // namespace
}  // namespace qx::html

namespace qx::html {
namespace {

struct FakeTimer : TAnimationTimer {
  // The log is held by reference and must outlive the timer. In the test below it is declared
  // after the page and so dies first, which is why clearing the list there has to free the timer.
  explicit FakeTimer(std::vector<std::string>& log) : Log(log) {}
  void SetEnabled(bool enabled) override { Log.push_back(enabled ? "on" : "off"); }
  void SetInterval(int ms) override { Log.push_back(std::to_string(ms)); }
  std::vector<std::string>& Log;
};

TEST(DocumentImagesTest, LayoutRestartsAnimationsAndRunsTheTimerOnlyWhileSomethingAnimates) {
  FloatPage page;
  page.list.BitmapRequest = nullptr;
  page.AddStream("a.gif", AnimatedGif(3));
  page.ServeStreams();
  std::vector<std::string> log;
  std::function<void()> tick;
  int made = 0;
  page.list.CreateAnimationTimer = [&](std::function<void()> handler) {
    ++made;
    tick = std::move(handler);
    return std::make_unique<FakeTimer>(log);
  };
  page.Add({{"still", {}}});
  page.Layout(300);
  EXPECT_EQ(made, 1);
  // The first layout makes the timer, sets 50 ms and leaves it off, as nothing moves. Later
  // layouts reuse it: they switch it off while they work and on again only if an animation is
  // listed.
  EXPECT_EQ(log, (std::vector<std::string>{"50", "off"}));

  page.Add({{"", {{sySrc, "a.gif"}}}});
  log.clear();
  page.Layout(300);
  ASSERT_EQ(page.list.AnimatedImages.size(), 1u);
  TGIFImage* gif = page.list.AnimatedImages[0];
  EXPECT_TRUE(gif->Animating());
  EXPECT_EQ(gif->ActiveFrame, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"off", "on"}));

  // Only painted animations step.
  std::uint32_t now = 0;
  SetHtmlClock([&] { return now; });
  page.Paint(200, 10);  // the image stands below the clip
  EXPECT_FALSE(gif->Shown);
  // 100 ms is more than a frame's delay, so only the missing painting can keep the frame from
  // changing.
  now += 100;
  tick();
  EXPECT_EQ(gif->ActiveFrame, 1);
  page.Paint();
  EXPECT_TRUE(gif->Shown);
  for (int i = 0; i < 2; ++i) {  // the first step only starts the clock
    now += 100;
    tick();
  }
  EXPECT_EQ(gif->ActiveFrame, 2);
  page.Layout(300);
  EXPECT_EQ(gif->ActiveFrame, 1);
  EXPECT_EQ(made, 1);

  // A print copy shares the pictures, never animates and gives back no cache use.
  const int uses = page.list.ImageCache->Item(page.list.ImageCache->IndexOf("A.GIF")).UseCount;
  {
    TSectionList copy(page.list, true);
    RecordingHtmlCanvas canvas;
    int maxWidth = 0, docIndex = 0;
    copy.DoLayout(canvas, 0, 300, 1000, maxWidth, docIndex);
    EXPECT_FALSE(copy.AnimationTimer);
    EXPECT_TRUE(copy.AnimatedImages.empty());
    RecordingHtmlCanvas paper(200, 200);
    copy.PaintCell(paper, {0, 0, 200, 200}, 6000, 0, 0, 0, 0);
    EXPECT_EQ(paper.At(0, 20), kRed);  // the first frame, printed
  }
  EXPECT_EQ(page.list.ImageCache->Item(page.list.ImageCache->IndexOf("A.GIF")).UseCount, uses);
  page.list.Clear();
  EXPECT_FALSE(page.list.AnimationTimer);
  EXPECT_EQ(page.list.ImageCache->Item(page.list.ImageCache->IndexOf("A.GIF")).UseCount, 0);
  // The clock reads a local variable by reference, so it has to be reset before the test ends.
  SetHtmlClock(nullptr);
}

TEST(DocumentImagesTest, TheImageUnderTheMouseLooksPressedWhileTheButtonIsDown) {
  FloatPage page;
  page.list.BitmapRequest = nullptr;
  page.AddStream("h.gif", AnimatedGif(3, 10, 10));
  page.ServeStreams();
  bool down = false;
  // The document asks the host for the button when the mouse reaches an image. So the second image
  // goes straight to state 2, without passing through the plain hover state, and the first falls
  // back to frame 1.
  page.list.LeftButtonDown = [&] { return down; };
  page.Add({{"", {{sySrc, "h.gif"}, {syActive, ""}}}, {"", {{sySrc, "h.gif"}, {syActive, ""}}}});
  page.Layout(300);
  page.Paint();
  auto* section = static_cast<TSection*>(page.list.Items[0].get());
  auto* first = static_cast<TImageObj*>(section->Images().Items[0].get());
  auto* second = static_cast<TImageObj*>(section->Images().Items[1].get());
  RecordingHtmlCanvas canvas;
  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  page.list.LinkAtPoint(canvas, 5, 5, target, control, title);
  EXPECT_EQ(first->HoverState, 1);
  EXPECT_EQ(first->Gif()->ActiveFrame, 2);
  page.list.SetImagePressed(true);
  // Pressing acts on the image found by the last point lookup. Of three frames, the third is the
  // pressed look.
  EXPECT_EQ(first->Gif()->ActiveFrame, 3);
  down = true;
  page.list.LinkAtPoint(canvas, 15, 5, target, control, title);
  EXPECT_EQ(first->HoverState, 0);
  EXPECT_EQ(first->Gif()->ActiveFrame, 1);
  EXPECT_EQ(second->HoverState, 2);
  page.list.CancelHover();
  EXPECT_EQ(second->HoverState, 0);
  EXPECT_EQ(page.list.HoverImage, nullptr);
}

TEST(DocumentImagesTest, WithImagesOffEveryImageIsAPlaceholderAndNothingIsFetched) {
  FloatPage page;
  page.bitmaps["p.bmp"] = Solid(100, 50, kRed);
  // Set before layout, because layout is where pictures are requested. The size then comes from
  // the placeholder's rules and not from the 100 x 50 bitmap the host could deliver.
  page.list.ShowImages = false;
  TSection* s = page.Add({{"", {{sySrc, "p.bmp"}, {syAlt, "ab"}}}});
  page.Layout(300);
  auto* image = static_cast<TImageObj*>(s->Images().Items[0].get());
  EXPECT_EQ(page.requests, 0);
  EXPECT_EQ(image->ImageWidth, 38);  // 2 x 6 + 2 + 24
  EXPECT_EQ(image->ImageHeight, 24);
  auto canvas = page.Paint();
  bool globe = false;
  for (const std::string& call : canvas->Calls)
    if (call.find("picture 4,") == 0 && call.find("16x16") != std::string::npos) globe = true;
  EXPECT_TRUE(globe);
}

}  // namespace
}  // namespace qx::html
