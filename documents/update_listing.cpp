/*
 * Turns a downloaded directory listing into file items and supplies the checks and date text that
 * the update windows use around a download. Bytes pass through TListingReader::Add, which gathers
 * them into a line; EndLine hands each finished line to ParseLine and adds its size to the total.
 * Finish must come last, as it closes an unfinished line and gives the result away. The remaining
 * functions keep no state between calls, though KnownUpdateServer reads the program's current
 * settings.
 */
#include "documents/update_listing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "documents/board_protocol.h"
#include "engine/directories.h"
#include "platform/core/text.h"

namespace qx::documents {

namespace {

// Takes the text up to the next blank (empty when there is none) and
// removes it with the blank and every blank after it.
std::string TakeWord(std::string& s) {
  const size_t blank = s.find(' ');
  if (blank == std::string::npos) return {};
  std::string word = s.substr(0, blank);
  size_t next = blank;
  while (next < s.size() && s[next] == ' ') ++next;
  s.erase(0, next);
  return word;
}

void DropLeadingBlanks(std::string& s) {
  size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  s.erase(0, n);
}

// A size with its commas dropped: digits only, and no more than fit.
std::int64_t SizeOf(const std::string& text) {
  // Fifteen digits stay far below the 64-bit limit, so the loop below cannot overflow. A minus
  // sign is refused like any other non-digit, which keeps -1 free to mean "no size".
  std::string digits;
  for (char c : text)
    if (c != ',') digits += c;
  if (digits.empty() || digits.size() > 15) return -1;
  std::int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

TListingItem ParseLine(std::string s) {
  TListingItem item;
  item.Name = TrimBlanks(LowerCase(s.substr(0, 8)));
  // Name and extension go by position, the rest by blanks: in "MODEL   TXT  1,234 " the name is
  // columns 0 to 7, the extension 9 to 11, and the size 1,234.
  s.erase(0, std::min<size_t>(9, s.size()));
  item.Ext = TrimBlanks(LowerCase(s.substr(0, 3)));
  s.erase(0, std::min<size_t>(4, s.size()));
  // TakeWord would return an empty word if the text still began with a blank.
  DropLeadingBlanks(s);
  item.Size = LowerCase(TakeWord(s));
  item.SizeValue = SizeOf(item.Size);
  item.Date = LowerCase(TakeWord(s));
  const size_t blank = s.find(' ');
  if (blank != std::string::npos) item.Time = LowerCase(s.substr(0, blank));
  return item;
}

}  // namespace

std::int64_t ListedSize(std::string_view text) { return SizeOf(std::string(text)); }

bool SafeLocalFolder(std::string_view folder) {
  if (folder.empty()) return true;
  if (folder[0] == '/' || folder[0] == '\\' || folder.find(':') != std::string_view::npos) return false;
  for (char c : folder)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  // Parts are compared whole, after trimming: "a/../b" is refused, while "a..b" passes.
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = folder.size();
    if (TrimBlanks(std::string(folder.substr(start, end - start))) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ServerOf(std::string_view address) {
  std::string a = LowerCase(TrimBlanks(std::string(address)));
  std::string scheme = "http";
  if (const std::size_t at = a.find("://"); at != std::string::npos) {
    scheme = a.substr(0, at);
    a.erase(0, at + 3);
  }
  a = a.substr(0, a.find_first_of("/\\?#"));
  if (const std::size_t at = a.rfind('@'); at != std::string::npos) a.erase(0, at + 1);
  if (a.find(':') == std::string::npos) a += scheme == "https" ? ":443" : ":80";
  return scheme + "://" + a;
}

bool KnownUpdateServer(std::string_view address) {
  const std::string server = ServerOf(address);
  const std::string known[] = {BoardWebHost, engine::HomePageAddress, engine::ModelWebSite,
                               std::string(engine::kDefaultModelWebSite), engine::UpdaterLocation};
  for (const std::string& k : known)
    if (!k.empty() && LowerCase(k) != "none" && ServerOf(k) == server) return true;
  return false;
}

void TListingReader::EndLine() {
  lineOpen_ = false;
  lineCut_ = false;
  // Tested before the line is stored, so a listing of exactly maxItems_ lines is not marked as
  // cut.
  if (static_cast<int>(listing_.Items.size()) >= maxItems_) {
    listing_.Cut = true;
    line_.clear();
    return;
  }
  text_ += line_;
  text_ += '\n';
  listing_.Items.push_back(ParseLine(std::move(line_)));
  // The move above leaves line_ in an unspecified state; the next line must start empty.
  line_.clear();
  const std::int64_t size = listing_.Items.back().SizeValue;
  // (The sum stops at the largest number rather than run over.)
  if (size > 0) listing_.Total = std::min(listing_.Total, INT64_MAX - size) + size;
}

void TListingReader::Add(std::string_view data) {
  while (!data.empty() && !listing_.Cut) {
    const size_t lf = data.find('\n');
    const std::string_view part = data.substr(0, lf);
    if (!lineCut_) {
      // line_ never exceeds the limit, so this subtraction cannot wrap, even when a line arrives
      // in several pieces.
      const size_t room = kMaxListingLineBytes - line_.size();
      line_.append(part.substr(0, room));
      lineCut_ = part.size() > room;
    }
    lineOpen_ = true;
    if (lf == std::string_view::npos) return;
    EndLine();
    data.remove_prefix(lf + 1);
  }
}

TListing TListingReader::Finish() {
  // Without lineOpen_, a listing ending in a line feed would gain an empty last item.
  if (lineOpen_) EndLine();
  return std::move(listing_);
}

TListing ParseListing(std::string_view text, int maxItems) {
  TListingReader reader(maxItems);
  reader.Add(text);
  return reader.Finish();
}

std::string ListingCutMessage(int maxItems) {
  return "The listing names more than " + IntToStr(maxItems) + " files: only the first " + IntToStr(maxItems) +
         " are shown and updated.";
}

std::string ListingFileName(const TListingItem& item) {
  return item.Ext.empty() ? item.Name : item.Name + "." + item.Ext;
}

bool SafeListingName(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

std::string HttpDateGMT(std::time_t time) {
  // Fixed tables keep the names English whatever the locale, which strftime would not.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  gmtime_r(&time, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[t.tm_wday], t.tm_mday,
                kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

}  // namespace qx::documents
