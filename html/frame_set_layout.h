// The window-free rules of the frame-set viewer: the ROWS and COLS lists of
// a FRAMESET, how a set shares its length among its children, how the
// boundaries between them are found and dragged, the order in which back and
// forward walk the frames' histories, the META refresh content and the page
// a frame shows when its document cannot be loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::html {

// A set holds at most this many children; further FRAME and FRAMESET
// elements are ignored.
constexpr int kMaxFrameChildren = 20;

// How long one child should be: >= 0 pixels, -1..-99 shares of the rest,
// <= -100 a percentage of (-value - 100).
using TDimension = std::int32_t;

// Reads a ROWS or COLS list into dims (appending), at most
// kMaxFrameChildren entries in all; returns the number of entries.
int ParseDimensionList(const std::string& text, std::vector<TDimension>& dims);

// The size rules of one set along its layout axis.
struct TFrameSetGeometry {
  bool Rows = false;
  std::vector<TDimension> Dims;     // one per child
  std::vector<std::int32_t> Sizes;  // computed sizes
  std::vector<std::int32_t> Lines;  // Lines[0] = 0, Lines[k] = end of child k-1
  std::vector<bool> Fixed;          // boundary k may not be dragged
  std::int32_t SizeTotal = 0;
  int DragIndex = 0;

  int DimCount() const { return static_cast<int>(Dims.size()); }
  void Clear();
  // Pads Dims with one share each up to the child count (never above
  // kMaxFrameChildren); returns the number of children the set should have.
  int Finish(int childCount);
  // Shares the total among the children (first layout); fills Sizes and
  // SizeTotal.
  void Arrange(std::int32_t total);
  // Scales the computed sizes to fill len; returns each child's start and
  // length along the axis, and fills Lines. A collapsed set (SizeTotal 0)
  // gives every child 0.
  std::vector<std::pair<std::int32_t, std::int32_t>> Resize(std::int32_t len);
  // The boundary nearest to the position p (1..DimCount-1) and its
  // distance; DragIndex becomes that boundary (0 when there is none).
  int NearestBoundary(std::int32_t p, std::int32_t& distance);
  // True when the boundary under the mouse (DragIndex) may be dragged from
  // position p.
  bool CanDragAt(std::int32_t p);
  // The range a drag of DragIndex may reach: one pixel short of the
  // neighbouring boundaries.
  void DragRange(std::int32_t& low, std::int32_t& high) const;
  // Ends a drag of DragIndex at position p: the sizes follow the new lines
  // in proportion. Nothing for a collapsed set.
  void FinishDrag(std::int32_t p);
};

// Each frame's history as back and forward see it: its position in its own
// history, the number of entries, and each entry's sequence number.
struct TFrameHistoryView {
  int Index = 0;
  std::vector<std::int32_t> Sequences;
};

// The frame that the back step moves (the newest step that can go back), or
// -1; the frame that the forward step moves (the oldest step ahead), or -1.
int ChooseBackFrame(const std::vector<TFrameHistoryView>& frames);
int ChooseForwardFrame(const std::vector<TFrameHistoryView>& frames);

// The global counter of frame-history steps; starts at 10.
std::int32_t NextFrameHistorySequence();
void ResetFrameHistorySequence();

// The content of a META refresh: the delay (-1 when it is not a number) and
// the URL after "url=" (hasUrl false when there is none).
struct TRefreshContent {
  int Delay = -1;
  bool HasUrl = false;
  std::string Url;
};
TRefreshContent ParseRefreshContent(const std::string& content);

// The longest delay a refresh waits, in seconds (the timer counts
// milliseconds in 32 bits).
constexpr int kMaxRefreshDelay = 2'000'000;
// The timer interval of a refresh delay in seconds: 0 acts as 1, very long
// delays are held to kMaxRefreshDelay.
int RefreshInterval(int delaySeconds);

// The page a frame shows when its document cannot be loaded; the name is cut
// to 255 characters of page text when cut is set and shown as text.
std::string FrameErrorPage(const std::string& loadName, bool cut);

// Splits a URL at its first '#'; the '#' stays with the destination.
void SplitDestination(const std::string& url, std::string& name, std::string& destination);

// Document kinds by name.
bool IsImageName(const std::string& name);
bool IsTextName(const std::string& name);

}  // namespace qx::html
