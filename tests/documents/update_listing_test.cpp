// The updater's listing, its name check and the date of a conditional
// request.
#include "documents/update_listing.h"

#include <gtest/gtest.h>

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
