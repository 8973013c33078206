// The frame-set viewer's window-free rules: ROWS and COLS lists, how a set
// shares its length, boundaries and drags, the order of back and forward
// across frames, META refresh content and the error page.
#include "html/frame_set_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace qx::html {
namespace {

std::vector<TDimension> Dims(const std::string& text) {
  std::vector<TDimension> d;
  ParseDimensionList(text, d);
  return d;
}

TEST(FrameSetLayoutTest, DimensionListsReadPixelsSharesAndPercentagesWithTheirLimits) {
  struct Row {
    const char* text;
    std::vector<TDimension> dims;
  } rows[] = {
      {"100,*,2*", {100, -1, -2}},
      {"30%,*", {-130, -1}},
      {"0", {1}},                           // 0 reads as one pixel
      {"7000", {5000}},                     // pixels stop at 5000
      {"950%", {-1000}},                    // percentages stop at 900
      {"150*", {-99}},                      // shares stop at 99
      {" a12b ,,x*", {12, -1, -1}},         // text is skipped, empty entries are one share
      {"10,20\r30", {10, 20}},              // a carriage return ends the list
      {"99999999999999999999999", {5000}},  // too large for 32 bits saturates
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Dims(row.text), row.dims);
  }
  std::string many;
  for (int i = 0; i < 30; ++i) many += std::to_string(i + 1) + ",";
  EXPECT_EQ(Dims(many).size(), 20u) << "at most 20 entries";
}

struct Shared {
  const char* dims;
  int total;
  std::vector<int> arranged;
  std::vector<int> resized;
};

TEST(FrameSetLayoutTest, ASetSharesItsLengthThenScalesToFillIt) {
  const Shared rows[] = {
      {"100,*,2*", 400, {100, 100, 200}, {100, 100, 200}},
      {"30%,*", 500, {150, 350}, {150, 350}},
      {"20%,20%", 500, {100, 100}, {250, 250}},
      {"300,300", 400, {200, 200}, {200, 200}},
      {"*,*,*", 100, {33, 33, 33}, {33, 33, 33}},
  };
  for (const Shared& row : rows) {
    SCOPED_TRACE(row.dims);
    TFrameSetGeometry g;
    g.Clear();
    ParseDimensionList(row.dims, g.Dims);
    g.Finish(g.DimCount());
    g.Arrange(row.total);
    EXPECT_EQ(std::vector<int>(g.Sizes.begin(), g.Sizes.end()), row.arranged);
    std::vector<int> lengths;
    for (const auto& place : g.Resize(row.total)) lengths.push_back(place.second);
    EXPECT_EQ(lengths, row.resized);
  }
}

TEST(FrameSetLayoutTest, FinishPadsTheListButNeverBeyondTwentyChildren) {
  TFrameSetGeometry g;
  g.Clear();
  ParseDimensionList("*", g.Dims);
  EXPECT_EQ(g.Finish(3), 3);
  EXPECT_EQ(g.Dims, (std::vector<TDimension>{-1, -1, -1}));
  EXPECT_EQ(g.Finish(25), 20);
  EXPECT_EQ(g.DimCount(), 20);
}

TEST(FrameSetLayoutTest, ACollapsedSetGivesNoNegativeSizes) {
  TFrameSetGeometry g;
  g.Clear();
  ParseDimensionList("*,*", g.Dims);
  g.Finish(2);
  g.Arrange(0);
  for (const auto& place : g.Resize(0)) EXPECT_EQ(place.second, 0);
  // Dragging in a set of no length changes nothing.
  g.DragIndex = 1;
  g.FinishDrag(5);
  EXPECT_EQ(g.Sizes, (std::vector<std::int32_t>{0, 0}));
  // Sizes beyond 16 bits stay right.
  g.Arrange(100000);
  EXPECT_EQ(g.Resize(100000)[1].first, 50000);
}

TEST(FrameSetLayoutTest, BoundariesAreFoundNearTheMouseAndDragsStopShortOfTheNeighbours) {
  TFrameSetGeometry g;
  g.Clear();
  ParseDimensionList("100,100,200", g.Dims);
  g.Finish(3);
  g.Arrange(400);
  g.Resize(400);
  std::int32_t distance = 0;
  EXPECT_EQ(g.NearestBoundary(103, distance), 1);
  EXPECT_EQ(distance, 3);
  EXPECT_EQ(g.NearestBoundary(202, distance), 2);
  EXPECT_TRUE(g.CanDragAt(196));
  EXPECT_FALSE(g.CanDragAt(195)) << "five pixels away";
  g.Fixed[2] = true;
  EXPECT_FALSE(g.CanDragAt(200)) << "a fixed boundary";
  g.CanDragAt(101);
  std::int32_t low = 0, high = 0;
  g.DragRange(low, high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 199);
  g.FinishDrag(150);
  EXPECT_EQ(g.Sizes, (std::vector<std::int32_t>{150, 50, 200}));
}

TEST(FrameSetLayoutTest, BackTakesTheNewestFrameStepAndForwardTheOldest) {
  // Frame 0 went through steps 10, 11 (now at 11); frame 1 through 12.
  std::vector<TFrameHistoryView> frames = {{0, {11, 10}}, {0, {12, 5}}};
  EXPECT_EQ(ChooseBackFrame(frames), 1);
  frames[1].Index = 1;
  EXPECT_EQ(ChooseBackFrame(frames), 0);
  frames[0].Index = 1;
  EXPECT_EQ(ChooseBackFrame(frames), -1) << "nothing left to go back to";
  EXPECT_EQ(ChooseForwardFrame(frames), 0) << "step 11 came before step 12";
  // Late in a long session the numbers pass 9999: forward still works.
  frames = {{1, {20000, 19999}}, {0, {5}}};
  EXPECT_EQ(ChooseForwardFrame(frames), 0);
}

TEST(FrameSetLayoutTest, RefreshContentAndItsInterval) {
  struct Row {
    const char* content;
    int delay;
    bool hasUrl;
    const char* url;
  } rows[] = {
      {"5; url=next.htm", 5, true, "next.htm"},
      {"0", 0, false, ""},
      {"soon; URL=x.htm", -1, false, ""},  // not a number: ignored
      {"10;Url=a.htm#b", 10, true, "a.htm#b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content);
    const TRefreshContent r = ParseRefreshContent(row.content);
    EXPECT_EQ(r.Delay, row.delay);
    EXPECT_EQ(r.HasUrl, row.hasUrl);
    EXPECT_EQ(r.Url, row.url);
  }
  EXPECT_EQ(RefreshInterval(0), 1000);
  EXPECT_EQ(RefreshInterval(5), 5000);
  // A delay whose milliseconds do not fit 32 bits waits the longest time
  // instead of firing at once.
  EXPECT_EQ(RefreshInterval(3'000'000), kMaxRefreshDelay * 1000);
  EXPECT_GT(RefreshInterval(INT_MAX), 0);
}

TEST(FrameSetLayoutTest, TheErrorPageShowsTheNameAsText) {
  EXPECT_EQ(FrameErrorPage("a.htm", true), "<p><img src=\"qw%&.bmp\" alt=\"Error\"> Can't load a.htm");
  EXPECT_EQ(FrameErrorPage("<b>&x.htm", true),
            "<p><img src=\"qw%&.bmp\" alt=\"Error\"> Can't load &lt;b&gt;&amp;x.htm");
  const std::string longName(400, 'n');
  const std::string page = FrameErrorPage(longName, true);
  EXPECT_EQ(page.size(), 255u);
  EXPECT_EQ(FrameErrorPage(longName, false).size(), FrameErrorPage("", false).size() + 400) << "a reload does not cut";
}

TEST(FrameSetLayoutTest, NamesSplitAtTheirFirstHashAndKindsGoByExtension) {
  std::string n, d;
  SplitDestination("a.htm#p#q", n, d);
  EXPECT_EQ(n, "a.htm");
  EXPECT_EQ(d, "#p#q");
  SplitDestination("a.htm", n, d);
  EXPECT_EQ(d, "");
  EXPECT_TRUE(IsImageName("x.JPEG"));
  EXPECT_TRUE(IsTextName("notes.TXT"));
  EXPECT_FALSE(IsImageName("dir.png/page.htm"));
}

}  // namespace
}  // namespace qx::html
