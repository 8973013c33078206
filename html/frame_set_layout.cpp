/*
 * Works out how a frame set divides its window and which frame a history step moves, with small
 * helpers for refresh values, error pages and file names. A dimension text becomes signed codes,
 * Finish fits them to the children, Arrange turns them into Sizes for a total, and Resize scales
 * those to the real length and records the boundaries in Lines. Dragging works on Lines and writes
 * back to Sizes, so it needs a Resize first. NearestBoundary leaves its result in DragIndex, which
 * DragRange and FinishDrag then use.
 */
#include "html/frame_set_layout.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "html/floating_objects.h"
#include "platform/core/text.h"

namespace qx::html {

// Encodes each comma-separated entry by sign and range: 1 to 5000 is a fixed size, -1 to -99 a
// number of shares, -101 to -1000 a percentage offset by 100. "100,25%,2*" gives 100, -125, -2. An
// empty text still yields one entry, and so does the gap after a trailing comma. The result counts
// the entries added by this call, not what dims already held.
int ParseDimensionList(const std::string& text, std::vector<TDimension>& dims) {
  std::size_t i = 0;
  // A carriage return ends the list like the end of the text.
  const std::size_t end = std::min(text.find('\r'), text.size());
  const auto at = [&](std::size_t k) { return k < end ? text[k] : '\0'; };
  int count = 0;
  while (static_cast<int>(dims.size()) < kMaxFrameChildren) {
    ++count;
    while (i < end && at(i) != '*' && at(i) != ',' && !std::isdigit(static_cast<unsigned char>(at(i)))) ++i;
    if (i < end && std::isdigit(static_cast<unsigned char>(at(i)))) {
      // Large numbers saturate rather than fail the whole set.
      std::int64_t v = 0;
      int digits = 0;
      while (i < end && std::isdigit(static_cast<unsigned char>(at(i)))) {
        if (digits < 20) v = std::min<std::int64_t>(v * 10 + (at(i) - '0'), 1'000'000'000);
        ++digits;
        ++i;
      }
      // Zero is raised to 1 because the codes need it: "0*" stored as 0 would read as a fixed
      // size.
      v = std::max<std::int64_t>(1, v);
      while (i < end && at(i) != '%' && at(i) != '*' && at(i) != ',') ++i;
      if (at(i) == '*' && i < end) {
        dims.push_back(static_cast<TDimension>(-std::min<std::int64_t>(99, v)));
        ++i;
      } else if (at(i) == '%' && i < end) {
        dims.push_back(static_cast<TDimension>(-std::min<std::int64_t>(1000, v + 100)));
        ++i;
      } else {
        dims.push_back(static_cast<TDimension>(std::min<std::int64_t>(v, 5000)));
      }
    } else {
      // An entry without a number, whether "*" or blank, counts as one share.
      dims.push_back(-1);
      if (i < end && at(i) == '*') ++i;
    }
    while (i < end && at(i) != ',') ++i;
    if (i >= end) break;
    ++i;  // the comma
  }
  return count;
}

void TFrameSetGeometry::Clear() {
  Rows = false;
  Dims.clear();
  Sizes.clear();
  Lines.assign(1, 0);
  Fixed.clear();
  SizeTotal = 0;
  DragIndex = 0;
}

// Children without a dimension get one share each, while surplus dimensions stay and keep their
// space. Fixed is indexed by boundary number, like Lines, and starts with every boundary movable.
int TFrameSetGeometry::Finish(int childCount) {
  childCount = std::min(childCount, kMaxFrameChildren);
  while (DimCount() < childCount) Dims.push_back(-1);
  if (DimCount() > kMaxFrameChildren) Dims.resize(kMaxFrameChildren);
  Fixed.assign(static_cast<std::size_t>(DimCount()) + 2, false);
  return DimCount();
}

// Fixed sizes are served first, then percentages of the total, then shares of what remains. With
// total 600 and codes 100, -150, -1, -2, the percentage takes 300 and the remaining 200 gives 66
// per share, so Sizes are 100, 300, 66, 132.
void TFrameSetGeometry::Arrange(std::int32_t total) {
  std::int64_t fixed = 0, pct = 0, stars = 0;
  for (TDimension v : Dims) {
    if (v >= 0)
      fixed += v;
    else if (v <= -100)
      pct += -v - 100;
    else
      stars += -v;
  }
  Sizes.assign(Dims.size(), 0);
  std::int64_t rest = total - fixed;
  // Fixed sizes that fill or exceed the total are scaled down to it, and percentages and shares
  // get nothing.
  if (rest <= 0) {
    for (std::size_t k = 0; k < Dims.size(); ++k)
      if (Dims[k] >= 0) Sizes[k] = MulDiv(Dims[k], total, static_cast<std::int32_t>(fixed));
  } else {
    // Percentages asking for more than is left split the remainder in proportion: 100% and 50%
    // share it two to one.
    const std::int64_t pctSpace = std::min<std::int64_t>(rest, MulDiv(total, static_cast<std::int32_t>(pct), 100));
    rest -= pctSpace;
    const std::int64_t shareUnit = stars == 0 ? 0 : rest / stars;
    for (std::size_t k = 0; k < Dims.size(); ++k) {
      const TDimension v = Dims[k];
      if (v >= 0)
        Sizes[k] = v;
      else if (v <= -100)
        Sizes[k] = MulDiv(-v - 100, static_cast<std::int32_t>(pctSpace), static_cast<std::int32_t>(pct));
      else
        Sizes[k] = static_cast<std::int32_t>(-v * shareUnit);
    }
  }
  // SizeTotal may differ from the total: two fixed sizes of 100 in 600 sum to 200. Resize divides
  // by this sum, so they still fill the length as 300 each.
  SizeTotal = 0;
  for (std::int32_t& s : Sizes) {
    s = std::max(0, s);
    SizeTotal += s;
  }
}

// Returns start and length for each child. Each start is the running sum of the lengths before it,
// so neighbours meet without gaps or overlaps.
std::vector<std::pair<std::int32_t, std::int32_t>> TFrameSetGeometry::Resize(std::int32_t len) {
  std::vector<std::pair<std::int32_t, std::int32_t>> places;
  Lines.assign(Sizes.size() + 1, 0);
  std::int32_t sum = 0;
  for (std::size_t k = 0; k < Sizes.size(); ++k) {
    // A collapsed set has nothing to share out.
    const std::int32_t d = SizeTotal > 0 ? std::max(0, MulDiv(Sizes[k], len, SizeTotal)) : 0;
    places.emplace_back(sum, d);
    sum += d;
    Lines[k + 1] = sum;
  }
  return places;
}

int TFrameSetGeometry::NearestBoundary(std::int32_t p, std::int32_t& distance) {
  distance = INT32_MAX;
  DragIndex = 0;
  // Only inner boundaries are candidates; the outer edges cannot be dragged, and DragIndex stays 0
  // when there is no inner one.
  for (int k = 1; k < DimCount() && k < static_cast<int>(Lines.size()); ++k) {
    const std::int32_t d = std::abs(p - Lines[static_cast<std::size_t>(k)]);
    if (d < distance || (d == distance && p >= Lines[static_cast<std::size_t>(k)])) {
      distance = d;
      DragIndex = k;
    }
  }
  return DragIndex;
}

// Sets DragIndex through NearestBoundary even when the answer is false.
bool TFrameSetGeometry::CanDragAt(std::int32_t p) {
  std::int32_t distance = 0;
  const int k = NearestBoundary(p, distance);
  return k > 0 && distance <= 4 && !(static_cast<std::size_t>(k) < Fixed.size() && Fixed[static_cast<std::size_t>(k)]);
}

// Needs DragIndex on an inner boundary, since it reads the lines on both sides. The limits keep
// the dragged line at least one unit from each neighbour.
void TFrameSetGeometry::DragRange(std::int32_t& low, std::int32_t& high) const {
  low = Lines[static_cast<std::size_t>(DragIndex - 1)] + 1;
  high = Lines[static_cast<std::size_t>(DragIndex + 1)] - 1;
}

void TFrameSetGeometry::FinishDrag(std::int32_t p) {
  if (DragIndex <= 0 || DragIndex >= DimCount()) return;
  const std::int32_t full = Lines[static_cast<std::size_t>(DimCount())];
  if (full <= 0) return;
  Lines[static_cast<std::size_t>(DragIndex)] = p;
  for (int k = 0; k < DimCount(); ++k)
    Sizes[static_cast<std::size_t>(k)] = std::max(
        0, MulDiv(Lines[static_cast<std::size_t>(k + 1)] - Lines[static_cast<std::size_t>(k)], SizeTotal, full));
}

// Histories run from newest to oldest, so going back needs an entry after Index. The frame whose
// current entry has the highest number made the latest step and is chosen; -1 means no frame can
// go back.
int ChooseBackFrame(const std::vector<TFrameHistoryView>& frames) {
  int best = -1;
  std::int32_t newest = INT32_MIN;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const TFrameHistoryView& h = frames[f];
    if (h.Index > static_cast<int>(h.Sequences.size()) - 2) continue;
    const std::int32_t s = h.Sequences[static_cast<std::size_t>(h.Index)];
    if (s > newest) {
      newest = s;
      best = static_cast<int>(f);
    }
  }
  return best;
}

// Mirrors ChooseBackFrame: among the entries just ahead of each Index, the lowest number is the
// step to redo first. If frames stepped back from 14 and 12, the one with 12 goes forward first.
int ChooseForwardFrame(const std::vector<TFrameHistoryView>& frames) {
  // Any sequence number counts, however long the session has run.
  int best = -1;
  std::int32_t oldest = INT32_MAX;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const TFrameHistoryView& h = frames[f];
    if (h.Index <= 0 || h.Index > static_cast<int>(h.Sequences.size())) continue;
    const std::int32_t s = h.Sequences[static_cast<std::size_t>(h.Index - 1)];
    if (best < 0 || s < oldest) {
      oldest = s;
      best = static_cast<int>(f);
    }
  }
  return best;
}

namespace {
// One counter serves all frames, which makes their sequence numbers comparable with each other.
std::int32_t nextSequence = 10;
}

std::int32_t NextFrameHistorySequence() { return nextSequence++; }
void ResetFrameHistorySequence() { nextSequence = 10; }

// "5; URL=a.htm" gives Delay 5 and Url "a.htm". The part before the semicolon must be a whole
// number, optionally signed; otherwise the default result returns at once and any URL is ignored.
// Negative delays all become -1.
TRefreshContent ParseRefreshContent(const std::string& content) {
  TRefreshContent r;
  const std::string head = content.substr(0, content.find(';'));
  std::size_t b = head.find_first_not_of(' ');
  std::size_t e = head.find_last_not_of(' ');
  const std::string number = b == std::string::npos ? std::string() : head.substr(b, e - b + 1);
  if (number.empty()) return r;
  std::size_t k = (number[0] == '+' || number[0] == '-') ? 1 : 0;
  if (k >= number.size()) return r;
  std::int64_t v = 0;
  for (; k < number.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(number[k]))) return r;
    v = std::min<std::int64_t>(v * 10 + (number[k] - '0'), INT32_MAX);
  }
  if (number[0] == '-') v = -v;
  r.Delay = static_cast<int>(std::max<std::int64_t>(v, -1));
  // The search runs on a lowercase copy of equal length, so the position found also fits the
  // original, whose letter case the URL keeps.
  std::string lower = content;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (const std::size_t u = lower.find("url="); u != std::string::npos) {
    r.HasUrl = true;
    r.Url = content.substr(u + 4);
  }
  return r;
}

// Delays below 1, including the -1 of a negative text, wait one second.
int RefreshInterval(int delaySeconds) {
  const int d = std::clamp(delaySeconds, 1, kMaxRefreshDelay);
  return d * 1000;
}

std::string FrameErrorPage(const std::string& loadName, bool cut) {
  static const std::string prefix = "<p><img src=\"qw%&.bmp\" alt=\"Error\"> Can't load ";
  // The cut limits prefix and raw name to 255 characters together, before HtmlText can lengthen
  // the name.
  std::string name = cut ? loadName.substr(0, 255 - prefix.size()) : loadName;
  // The name is text on the page, never markup.
  return prefix + HtmlText(name);
}

// The destination keeps its "#": "a.htm#top" splits into "a.htm" and "#top", and "#top" alone
// leaves the name empty.
void SplitDestination(const std::string& url, std::string& name, std::string& destination) {
  const std::size_t hash = url.find('#');
  if (hash == std::string::npos) {
    name = url;
    destination.clear();
  } else {
    name = url.substr(0, hash);
    destination = url.substr(hash);
  }
}

namespace {
std::string LowerExt(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of("/\\");
  // A dot before the last slash belongs to a folder, so "v1.2/readme" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return {};
  std::string e = name.substr(dot);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}
}  // namespace

bool IsImageName(const std::string& name) {
  const std::string e = LowerExt(name);
  return e == ".gif" || e == ".jpg" || e == ".jpeg" || e == ".bmp" || e == ".png";
}

bool IsTextName(const std::string& name) { return LowerExt(name) == ".txt"; }

}  // namespace qx::html
