// What the documents' specification forms share: their "Help" pop-up menu
// and F1 key.
#pragma once

#include "platform/ui/form.h"
#include "platform/ui/menus.h"

namespace qx::documents {

// The forms' "Help" (F1, also from the pop-up menu): the help window.
void AddHelp(TForm& form, TPopupMenu*& menu);

}  // namespace qx::documents
