// The updater's window-free rules: the server's "files" listing (one line
// per file in the columns of a DOS directory listing) read into items, the
// names that may be written into the local folder, and the date text of a
// conditional request.
#pragma once

#include <cstddef>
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
  // More lines came than the window takes: the rest was not read.
  bool Cut = false;
};

// What one listing may fill the window with: this many files (a model
// directory holds tens), each read from the first bytes of its line (a
// line of the listing is under 80 bytes; the rest of a longer one is not
// read).
inline constexpr int kMaxListingItems = 10000;
inline constexpr std::size_t kMaxListingLineBytes = 256;
// The number of files the window takes (a setting; tests lower it).
inline int ListingItemLimit = kMaxListingItems;

// Reads a listing as it arrives, piece by piece, keeping no more of it than
// its items need: each line (up to a line feed; a carriage return stays on
// the line) gives one item, whatever falls into its columns.
class TListingReader {
 public:
  explicit TListingReader(int maxItems = ListingItemLimit) : maxItems_(maxItems) {}
  void Add(std::string_view data);
  // The listing read; a last line without a line feed counts too.
  TListing Finish();
  // The text kept: the lines read, each as far as it was read.
  const std::string& Text() const { return text_; }

 private:
  void EndLine();

  int maxItems_;
  TListing listing_;
  std::string text_;
  std::string line_;
  bool lineCut_ = false;   // the rest of the current line is not kept
  bool lineOpen_ = false;  // a line has begun and has no line feed yet
};

// The whole listing at once, as TListingReader reads it.
TListing ParseListing(std::string_view text, int maxItems = ListingItemLimit);
// What the window says of a listing cut after MaxItems files.
std::string ListingCutMessage(int maxItems);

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
