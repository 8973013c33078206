#pragma once
// The controls harness window: a tool bar like the help window's, the 3-D
// buttons and labels in their styles, a status bar, and a colour-rule memo
// whose hot-spot clicks are reported in the status bar.

#include <string>

#include "controls/button_3d.h"
#include "controls/colour_memo.h"
#include "controls/label_3d.h"
#include "controls/panel_3d.h"
#include "platform/ui/form.h"

namespace qx {

struct TControlsHarness {
  TForm* Form = nullptr;
  TBvToolbar* Toolbar = nullptr;
  TColorMemo* Memo = nullptr;
  TBvStatusBar* StatusBar = nullptr;
  // Shows the text of the last hot spot clicked in the memo.
  TBvLabel* Report = nullptr;
};

// The sample text of the memo: equations with comments and hot spots.
std::string HarnessMemoText();
// Gives the memo its rules: keywords, comments to the line end, notes between
// markers, and active hot spots.
void AddHarnessRules(TColorMemo& memo);
// Builds the window (not shown); the form owns everything.
TControlsHarness CreateControlsHarness();

}  // namespace qx
