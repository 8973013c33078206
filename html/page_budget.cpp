/*
 * Holds the one budget setting that pages are measured against, counts the memory in use, and
 * words the messages for a cut page. The messages read the limits in force when they are built, so
 * a scoped budget changes their figures too.
 */
#include "html/page_budget.h"

#include "html/record_places.h"
#include "platform/core/sanitizers.h"
#include "platform/core/text.h"

#ifdef QX_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qx::html {

namespace {

TPageBudget& BudgetSetting() {
  static TPageBudget budget;
  return budget;
}

// 1000000 as "1,000,000".
std::string Grouped(std::int64_t n) {
  std::string digits = IntToStr(n);
  // Working from the right keeps the positions still to come valid: "1234567" gets a comma at 4,
  // then at 1, and becomes "1,234,567"; "100" starts at 0 and gets none.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

std::int64_t HeldBytes() {
  // Stays 0 where neither allocator can be asked; then only the record places count.
  std::int64_t heap = 0;
#ifdef QX_ADDRESS_SANITIZER
  heap = static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  // Blocks that malloc maps on their own are not part of uordblks, so hblkhd adds them.
  heap = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
  return heap + static_cast<std::int64_t>(RecordPlaceBytes());
}

TPageBudget& PageBudget() { return BudgetSetting(); }

// The old budget is copied before it is overwritten, so nested scopes must end in reverse order.
ScopedPageBudget::ScopedPageBudget(const TPageBudget& budget) : previous_(BudgetSetting()) { BudgetSetting() = budget; }
ScopedPageBudget::~ScopedPageBudget() { BudgetSetting() = previous_; }

std::string PageCutMessage(TPageCut cut) {
  const TPageBudget& b = PageBudget();
  const std::string shown = " Only the part before the cut is shown.";
  switch (cut) {
    case pcElements: return "This page was cut: it has more than " + Grouped(b.Elements) + " elements." + shown;
    case pcSections:
      return "This page was cut: it has more than " + Grouped(b.Sections) +
             " paragraphs, lines, blocks and table cells." + shown;
    case pcObjects:
      return "This page was cut: it has more than " + Grouped(b.Objects) + " pictures, panels and form controls." +
             shown;
    case pcMemory:
      return "This page was cut: it needs more memory than a page may use (" + Grouped(b.Bytes >> 20) + " MB)." + shown;
    case pcFrames:
      return "This page was cut: it has more than " + Grouped(b.Frames) +
             " frames. Only the frames before the cut are shown.";
    case pcPictures:
      return "Some pictures of this page are not shown: together they need more memory than a page may use (" +
             Grouped(b.PicturePixels >> 20) + " megapixels).";
  }
  return {};
}

}  // namespace qx::html
