// What one page may hold before it is cut: the budget of elements, sections,
// objects and picture pixels (a setting, the limits of input_limits.h unless
// a test lowers them), what a page was cut for, and the words that tell the
// user so.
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
};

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
};

// What the user is told of a page cut for one reason.
std::string PageCutMessage(TPageCut cut);

}  // namespace qx::html
