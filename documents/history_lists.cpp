/*
 * Keeps the history's lists and switches the shown one by copying it whole over Lines.
 */
#include "documents/history_lists.h"

namespace qx::documents {

void THistoryLists::SetHistoryLists(const std::vector<std::string>& urls, const std::vector<std::string>& titles) {
  URLs = urls;
  Titles = titles;
  Lines = Titles;
}

bool THistoryLists::KeyUp(int key) {
  switch (key) {
    case kHistoryKeyTitles: Lines = Titles; return true;
    case kHistoryKeyURLs: Lines = URLs; return true;
    case kHistoryKeyObjects: Lines = Objects; return true;
    // Lines stays as it was, and the form neither refills its list nor clears the key.
    default: return false;
  }
}

}  // namespace qx::documents
