#include "html/record_places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "html/page_viewer.h"
#include "platform/core/sanitizers.h"
#include "tests/doubles/recording_html_canvas.h"

namespace qx::html {
namespace {

// Takes Count places of Size bytes, fills each with its own pattern, and
// checks that none overlaps another before giving them all back.
void TakeFillAndGiveBack(std::size_t size, std::size_t count) {
  std::vector<unsigned char*> taken;
  for (std::size_t i = 0; i < count; ++i) {
    auto* p = static_cast<unsigned char*>(TakeRecordPlace(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kRecordAlignment, 0u) << size;
    std::memset(p, static_cast<int>(i & 0xFF), size);
    taken.push_back(p);
  }
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t b = 0; b < size; ++b)
      ASSERT_EQ(taken[i][b], static_cast<unsigned char>(i & 0xFF)) << "size " << size << " place " << i;
  for (unsigned char* p : taken) GiveRecordPlace(p, size);
}

// Places of every size a record may have hold their bytes apart, across
// many blocks and several regions; when the last record goes, the regions
// serve the same records again without the system being asked for more.
TEST(RecordPlacesTest, PlacesOfEverySizeHoldTheirBytesApartAndServeAgainWhenTheLastGoes) {
  const struct {
    std::size_t Size;
    std::size_t Count;
  } cases[] = {
      {1, 300},     {8, 300},    {9, 300},   {184, 20000},  // 184 x 20000: two regions and more
      {216, 12000}, {472, 3000}, {1023, 50}, {kMaxPooledRecord, 50}, {kMaxPooledRecord + 1, 20},  // from the heap
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const TRecordPlaceCounts before = RecordPlaceCounts();
    for (const auto& c : cases) TakeFillAndGiveBack(c.Size, c.Count);
    const TRecordPlaceCounts after = RecordPlaceCounts();
    EXPECT_EQ(after.Records, before.Records);
    if (round == 1) {
      EXPECT_EQ(after.RegionBytes, before.RegionBytes);
      EXPECT_EQ(after.RegionBytes > 0, !kUnderAddressSanitizer);
    }
  }
}

// A place given back is the next one taken of its size, while records of
// another size keep theirs; a record too large for the blocks is not counted.
TEST(RecordPlacesTest, APlaceGivenBackServesTheNextRecordOfItsSize) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "every record comes from the heap under the address sanitizer";
  const std::size_t records = RecordPlaceCounts().Records;
  void* a = TakeRecordPlace(40);
  void* b = TakeRecordPlace(40);
  void* other = TakeRecordPlace(64);
  void* large = TakeRecordPlace(kMaxPooledRecord + 8);
  EXPECT_EQ(RecordPlaceCounts().Records, records + 3);
  EXPECT_GT(RecordPlaceCounts().RegionBytes, 0u);
  GiveRecordPlace(a, 40);
  EXPECT_EQ(TakeRecordPlace(36), a);  // 36 bytes take a place of 40
  GiveRecordPlace(a, 36);
  GiveRecordPlace(b, 40);
  GiveRecordPlace(other, 64);
  GiveRecordPlace(large, kMaxPooledRecord + 8);
  GiveRecordPlace(nullptr, 40);
  EXPECT_EQ(RecordPlaceCounts().Records, records);
}

class RecordingViewer : public TPageViewer {
 public:
  THtmlCanvas& MeasureCanvas() override { return measure_; }

 private:
  RecordingHtmlCanvas measure_;
};

// A page's sections, blocks, table cells, rows and link runs live in the
// places while the page is shown, and the page leaves none behind: not
// when another page replaces it, and not when its viewer goes; the next
// viewer's page finds the room the first one left.
TEST(RecordPlacesTest, APageTakesItsRecordsFromThePlacesAndLeavesNoneBehind) {
  const TRecordPlaceCounts before = RecordPlaceCounts();
  std::string page = "<body><h1>Title</h1>";
  for (int i = 0; i < 400; ++i)
    page += "<p>Paragraph <b>" + std::to_string(i) + "</b> with <a href=\"p" + std::to_string(i) +
            ".htm\">a link</a>.</p><ul><li>one<li>two</ul><table border=1><tr><td rowspan=2>a<td>b<tr><td>c</table>";
  page += "</body>";
  const std::string small = "<p>Another <a href=x.htm>page</a></p>";
  {
    RecordingViewer viewer;
    viewer.SetControlSize(600, 400);
    viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
    ASSERT_GT(viewer.DocumentHeight(), 400 * 20);
    if (!kUnderAddressSanitizer) {
      // 400 paragraphs, lists and tables of 3 cells in 2 rows: thousands of records.
      EXPECT_GT(RecordPlaceCounts().Records, before.Records + 400 * 8);
      EXPECT_GT(RecordPlaceCounts().RegionBytes, 0u);
    }
    viewer.LoadFromBuffer(small.data(), static_cast<int>(small.size()));
    EXPECT_LT(RecordPlaceCounts().Records, before.Records + 50);
    viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  }
  EXPECT_EQ(RecordPlaceCounts().Records, before.Records);
  const std::size_t regionBytes = RecordPlaceCounts().RegionBytes;
  {
    RecordingViewer viewer;
    viewer.SetControlSize(600, 400);
    viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
    EXPECT_EQ(RecordPlaceCounts().RegionBytes, regionBytes);
  }
  EXPECT_EQ(RecordPlaceCounts().Records, before.Records);
}

}  // namespace
}  // namespace qx::html
