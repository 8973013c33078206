// The updater's listing, its name check and the date of a conditional
// request.
#include "documents/update_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qx::documents {
namespace {

TEST(UpdateListing, ColumnsOfADirectoryListing) {
  const TListing l = ParseListing(
      "MACRO    QX0    12,345 01-02-99  10:30a\r\n"
      "INDEX    HTM     1,024 01-02-99  10:31a \r\n"
      "README              17 03-04-00  9:00p \n"
      "garbage\n"
      "        ,,,, -x 99999999999999999999 \n");
  ASSERT_EQ(l.Items.size(), 5u);
  const TListingItem& a = l.Items[0];
  EXPECT_EQ(a.Name, "macro");
  EXPECT_EQ(a.Ext, "qx0");
  EXPECT_EQ(a.Size, "12,345");
  EXPECT_EQ(a.SizeValue, 12345);
  EXPECT_EQ(a.Date, "01-02-99");
  EXPECT_EQ(a.Time, "");  // no blank after the time: the carriage return stays on it
  EXPECT_EQ(l.Items[1].Time, "10:31a");
  EXPECT_EQ(ListingFileName(l.Items[1]), "index.htm");
  // A file without extension keeps its bare name.
  EXPECT_EQ(l.Items[2].Ext, "");
  EXPECT_EQ(ListingFileName(l.Items[2]), "readme");
  EXPECT_EQ(l.Items[2].Time, "9:00p");
  // Lines off the layout give whatever falls into the columns and add
  // nothing unreadable to the total.
  EXPECT_EQ(l.Items[3].Name, "garbage");
  EXPECT_EQ(l.Items[3].SizeValue, -1);
  EXPECT_EQ(l.Items[4].SizeValue, -1);
  EXPECT_EQ(l.Total, 12345 + 1024 + 17);
}

// The listing arrives in pieces of any size; lines split between pieces
// read as whole ones, a line is read from its first bytes only, and past the
// number of files the window takes the rest is not read.
TEST(UpdateListing, ReadPieceByPieceWithinItsLimits) {
  const std::string a = "MACRO    QX0        10 01-02-99  10:30a\r";
  const std::string b = "INDEX    HTM     1,024 01-02-99  10:31a\r";
  const std::string c = "LONG     TXT         7 01-02-99  " + std::string(1000, 't') + " ";
  const std::string d = "LAST     DAT         3 01-02-99";
  const std::string text = a + "\n" + b + "\n" + c + "\n" + d;
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, text.size()}) {
    TListingReader reader(10);
    for (std::size_t at = 0; at < text.size(); at += piece) reader.Add(std::string_view(text).substr(at, piece));
    const TListing l = reader.Finish();
    ASSERT_EQ(l.Items.size(), 4u) << piece;
    EXPECT_FALSE(l.Cut);
    EXPECT_EQ(l.Items[1].Size, "1,024");
    EXPECT_EQ(l.Items[2].Name, "long");
    EXPECT_EQ(l.Items[2].Date, "01-02-99");
    // The time column lies past the bytes read: it stays empty.
    EXPECT_EQ(l.Items[2].Time, "");
    EXPECT_EQ(l.Items[3].Name, "last");
    EXPECT_EQ(l.Total, 10 + 1024 + 7 + 3);
    EXPECT_EQ(reader.Text(), a + "\n" + b + "\n" + c.substr(0, kMaxListingLineBytes) + "\n" + d + "\n") << piece;
  }
  // Past the limit nothing more is read, and the listing says it was cut.
  const TListing cut = ParseListing("a\nb\nc\nd", 3);
  ASSERT_EQ(cut.Items.size(), 3u);
  EXPECT_TRUE(cut.Cut);
  EXPECT_FALSE(ParseListing("a\nb\nc\n", 3).Cut);
  EXPECT_EQ(ListingCutMessage(3), "The listing names more than 3 files: only the first 3 are shown and updated.");
  // The program's own limit: 8 million empty lines give 10,000 items.
  const TListing big = ParseListing(std::string(8'000'000, '\n'));
  EXPECT_EQ(big.Items.size(), static_cast<std::size_t>(kMaxListingItems));
  EXPECT_TRUE(big.Cut);
  // Sizes too large to add stop the sum at the largest number.
  std::string huge;
  for (int i = 0; i < kMaxListingItems; ++i) huge += "A        B   999999999999999 x y\n";
  EXPECT_EQ(ParseListing(huge).Total, INT64_MAX);
}

TEST(UpdateListing, NamesThatCouldLeaveTheFolderAreRefused) {
  for (const char* bad : {"", ".", "..", "..\\..\\x", "../x", "a/b", "a\\b", "x..y", "tab\tname"})
    EXPECT_FALSE(SafeListingName(bad)) << bad;
  for (const char* good : {"macro.qx0", "readme", "index.htm", "a.b.c"}) EXPECT_TRUE(SafeListingName(good)) << good;
}

TEST(UpdateListing, ConditionalRequestDatesAreGmtInEnglish) {
  EXPECT_EQ(HttpDateGMT(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(HttpDateGMT(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

}  // namespace
}  // namespace qx::documents
