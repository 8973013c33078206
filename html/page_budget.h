// What one page may hold before it is cut: the budget of elements, sections,
// objects and picture pixels, and the memory ceiling in bytes of a page and
// of a window with all its frames that every structure charges as it is
// made (a setting, the limits of input_limits.h unless a test lowers them);
// what a page was cut for, and the words that tell the user so.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/input_limits.h"

namespace qx::html {

struct TPageBudget {
  // Start tags the parser acts on.
  std::int64_t Elements = kMaxPageElements;
  // Sections of the layout tree, table rows and table cells.
  std::int64_t Sections = kMaxPageSections;
  // Pictures, panels and form controls.
  std::int64_t Objects = kMaxPageObjects;
  // Pixels of the pictures one viewer (a frame set with its frames) holds at once.
  std::int64_t PicturePixels = kMaxPagePicturePixels;
  // Bytes one page's structures may take: elements, attributes, text,
  // sections and the cells that fill a table's spans.
  std::int64_t Bytes = kMaxPageBytes;
  // Bytes one window may take with all its frames: their pages and the
  // pictures it holds.
  std::int64_t WindowBytes = kMaxWindowBytes;
  // Frames (and frame sets) of one window in all its nested frame sets.
  std::int64_t Frames = kMaxWindowFrames;
};

// What the structures of a page are charged as they are made: estimates of
// the memory each takes, so that a page of any make-up meets the ceiling.
inline constexpr std::int64_t kElementBytes = 256;     // an element the parser opens
inline constexpr std::int64_t kSectionBytes = 512;     // a section, a table row or cell
inline constexpr std::int64_t kTextByteBytes = 6;      // a byte of a section's text
inline constexpr std::int64_t kRuleBytes = 256;        // a style rule of the page's sheets
inline constexpr std::int64_t kControlBytes = 24 << 10;  // a form control with its window
inline constexpr std::int64_t kOptionBytes = 400;        // a choice of a list, besides its text
inline constexpr std::int64_t kOptionTextBytes = 4;    // a byte of a choice's text: the control's, its window's (wide)
inline constexpr std::int64_t kStyleTextBytes = 4;     // a byte of an element's class, ID or title: its style, the memo
inline constexpr std::int64_t kSheetTextBytes = 20;    // a byte of a style sheet's text: its rules and selectors
inline constexpr std::int64_t kPictureByteFactor = 5;  // bytes per pixel of a picture and its mask

// What the process holds in memory now of what the page engine makes: the
// bytes the heap has handed out and not taken back, and the record places'
// blocks in use. A page's real count is how much this grows while the page
// is read and laid out, whatever structure holds it.
std::int64_t HeldBytes();

// How many bytes of its text the parser reads between two measures of what
// a page holds, and how many table rows the table's grid takes between two.
inline constexpr int kTextPerMeasure = 16 << 10;
inline constexpr int kRowsPerMeasure = 256;

// The share of the pixel budget that the halving steps of pictures drawn
// small may take while no page shows them (1/32: 2 megapixels, 8 MB): a
// page of many large pictures drawn small keeps its peak near one picture.
inline constexpr std::int64_t kIdleStepShare = 32;

// The style sheets a page may link (each read once however often it is linked).
inline constexpr int kMaxPageSheets = 32;

// The budget every page is held to.
TPageBudget& PageBudget();

// Sets the budget for the lifetime of this object (tests).
class ScopedPageBudget {
 public:
  explicit ScopedPageBudget(const TPageBudget& budget);
  ~ScopedPageBudget();
  ScopedPageBudget(const ScopedPageBudget&) = delete;
  ScopedPageBudget& operator=(const ScopedPageBudget&) = delete;

 private:
  TPageBudget previous_;
};

// What a page was cut for; a page may be cut for several.
enum TPageCut : unsigned {
  pcElements = 1u << 0,
  pcSections = 1u << 1,
  pcObjects = 1u << 2,
  pcPictures = 1u << 3,
  pcMemory = 1u << 4,
  pcFrames = 1u << 5,
};

// What the user is told of a page cut for one reason.
std::string PageCutMessage(TPageCut cut);

}  // namespace qx::html
