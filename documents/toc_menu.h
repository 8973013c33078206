#pragma once
// Contents menus: the entries of a page directory's "toc.txt" as nested menu
// items (the target kept in the item's hint), and the marks that show which
// entries lead to the page on show.

#include <functional>
#include <string>

#include "platform/ui/menus.h"

namespace qx::documents {

// Fills Items from the list of PagePath's directory: caption, target in the
// hint, tag 0, OnClick given the clicked item. Does nothing when the
// directory holds no list; the caller empties Items first when it rebuilds.
void BuildTocMenu(qx::TMenuItem& items, const std::string& pagePath,
                  const std::function<void(qx::TMenuItem&)>& onClick);

// Marks (checked, tag 0) the entries under Items whose target names
// PageName (an upper-case bare file name) and their ancestors, and unmarks
// (unchecked, tag -1) the others. Found tells whether any matched; the
// result is the last matching item, or nullptr.
qx::TMenuItem* CheckTocItems(const std::string& pageName, qx::TMenuItem& items, bool& found);

}  // namespace qx::documents
