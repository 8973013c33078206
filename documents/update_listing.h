// The updater's window-free rules: the server's "files" listing (one line
// per file in the columns of a DOS directory listing) read into items, the
// names that may be written into the local folder, and the date text of a
// conditional request.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qx::documents {

// One line of the listing.
struct TListingItem {
  std::string Name;  // lower case, no blanks at the ends
  std::string Ext;
  std::string Size;  // as listed, thousands commas included
  std::string Date;
  std::string Time;  // empty when no blank follows it
  // The size as a number; -1 when the size text is not one.
  std::int64_t SizeValue = -1;
};

struct TListing {
  std::vector<TListingItem> Items;
  std::int64_t Total = 0;  // the sum of the readable sizes
};

// Reads the listing: each line (up to a line feed; a carriage return stays
// on the line) gives one item, whatever falls into its columns.
TListing ParseListing(std::string_view text);

// Name + "." + Ext, or the bare name without an extension.
std::string ListingFileName(const TListingItem& item);
// False for names that could leave the local folder or name no file: empty,
// ".." anywhere, a "/" or "\" separator, or a control character.
bool SafeListingName(std::string_view name);

// The listed size of a size text ("12,345" gives 12345); -1 when it is none.
std::int64_t ListedSize(std::string_view text);
// False for a link's local folder that could leave the program's folder:
// rooted, a drive, ".." as a part, or a control character. Empty is fine.
bool SafeLocalFolder(std::string_view folder);
// Whether Address names a server the program is set up with: the board's
// host, the maker's home page, the model web site (set or default) or the
// installed updater's location (scheme, host and port compared).
bool KnownUpdateServer(std::string_view address);
// The scheme, host and port of Address, lower case ("http://h:80").
std::string ServerOf(std::string_view address);

// The date of a conditional request (RFC 1123, always GMT, English names):
// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDateGMT(std::time_t time);

}  // namespace qx::documents
