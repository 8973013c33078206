#pragma once
// The Start menu as a popup menu, and the message centre that shows the
// solution log in a large window.

#include <functional>
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "shell/start_menu/start_menu.h"

namespace qx::shell {

// Adds the entries of Dir's dir.txt tree under Parent. Each entry carries its
// command line in its hint; an entry with sub-entries runs nothing itself,
// and a directory without its own dir.txt is disabled. An entry's icon goes
// into Images (once per file) and the entry's tag names it; without Images
// the icon is the item's own. Choosing an entry parses its command line and
// calls OnChosen with whether to load at once.
void BuildStartMenu(qx::TMenuItem& parent, const std::string& dir, qx::TImageList* images,
                    std::function<void(bool loadNow)> onChosen);
inline void BuildStartMenu(qx::TMenuItem& parent, const std::string& dir, std::function<void(bool loadNow)> onChosen) {
  BuildStartMenu(parent, dir, nullptr, std::move(onChosen));
}

// The "Message Center": one memo with a vertical scroll bar. Each showing
// adds the line ">" to what the caller put in.
class TMessCtrForm : public qx::TForm {
 public:
  TMessCtrForm();
  qx::TMemo* Memo1() const { return memo_; }
  void DoShow() override;

 private:
  qx::TMemo* memo_;
};

}  // namespace qx::shell
