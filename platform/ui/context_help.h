#pragma once
// Context help of controls: the help context number a control carries, the
// short help text it shows for it, the small pop-up that shows that text at a
// screen point until the next click or key, and the application's help by
// context number.

#include <QPoint>
#include <QWidget>
#include <string>

#include "platform/ui/hint_window.h"

namespace qx {

// 0 when the control has none.
int HelpContextOf(const QWidget* control);
void SetHelpContext(QWidget* control, int context);
// The control's "what's this" text, else its tip; empty when it has neither.
std::string HelpTextOf(const QWidget* control);

// Shows the text in the help pop-up with its top left corner at the screen
// point; an empty text shows nothing.  The pop-up goes at the next mouse
// press or key anywhere in the program.
void ShowHelpPopup(const std::string& text, QPoint globalPos);
// The help pop-up (nullptr before it was first shown).
const THintWindow* HelpPopup();

// The application's help at a context number: what the program shows for a
// help topic a control carries. Without a host nothing shows (the program
// has no help file of numbered topics).
class THelpContextHost {
 public:
  virtual ~THelpContextHost() = default;
  virtual void HelpContext(int /*topic*/) {}
};
// Installs a host (not owned); nullptr brings the default back.
void SetHelpContextHost(THelpContextHost* host);
THelpContextHost& CurrentHelpContextHost();
// The application's help for Topic, through the installed host.
void ApplicationHelpContext(int topic);

}  // namespace qx
