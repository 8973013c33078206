/*
 * Builds nested menu items from a contents list and later marks those that lead to a page.
 * BuildTocMenu stores each target in an item's hint, and CheckTocItems compares those hints with
 * the page name, so the menu has to be built first.
 */
#include "documents/toc_menu.h"

#include "documents/toc_list.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"

namespace qx::documents {

namespace {

void AddEntries(qx::TMenuItem& parent, const std::vector<TTocEntry>& entries,
                const std::function<void(qx::TMenuItem&)>& onClick) {
  for (const TTocEntry& e : entries) {
    qx::TMenuItem* item = parent.Add(e.Caption);
    item->SetHint(e.Target);
    item->Tag = 0;
    // The handler holds its own copy of onClick, since the caller's reference may be gone by the
    // time of a click.
    if (onClick) item->OnClick = [item, onClick] { onClick(*item); };
    AddEntries(*item, e.Children, onClick);
  }
}

void Mark(qx::TMenuItem& item, bool on) {
  item.SetChecked(on);
  item.Tag = on ? 0 : -1;
}

}  // namespace

void BuildTocMenu(qx::TMenuItem& items, const std::string& pagePath,
                  const std::function<void(qx::TMenuItem&)>& onClick) {
  const auto file = qx::FindPathAnyCase(TocListPath(pagePath));
  if (!file || !qx::FileExists(*file)) return;
  std::string text;
  try {
    text = qx::ReadFileBytes(*file);
  } catch (const std::exception&) {
    return;  // a list that cannot be read gives no entries
  }
  AddEntries(items, ParseTocList(text), onClick);
}

qx::TMenuItem* CheckTocItems(const std::string& pageName, qx::TMenuItem& items, bool& found) {
  found = false;
  qx::TMenuItem* result = nullptr;
  for (int i = items.Count() - 1; i >= 0; --i) {
    qx::TMenuItem& child = *items.Item(i);
    // Clears what an earlier page left; the tests below mark it again.
    Mark(child, false);
    if (child.Count() > 0) {
      bool below = false;
      qx::TMenuItem* hit = CheckTocItems(pageName, child, below);
      if (below) {
        Mark(child, true);
        found = true;
        if (!result) result = hit;
      }
    }
    if (TocTargetNamesPage(child.Hint(), pageName)) {
      Mark(child, true);
      found = true;
      // A direct match replaces a hit from below, and as the loop counts down, the direct match
      // with the lowest index stays.
      result = &child;
      Mark(items, true);
    }
  }
  return result;
}

}  // namespace qx::documents
