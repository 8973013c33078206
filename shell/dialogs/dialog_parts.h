#pragma once
// Small pieces the Setup dialogs share: a caption over a one-line edit, and
// the skinned windowed button with its handler.

#include <QWidget>
#include <functional>

#include "platform/ui/standard_controls.h"

namespace qx::skin {
class ToxButton;
}

namespace qx::shell {

// A label at (12, Top) and a 560-pixel edit under it; read-only unless asked.
qx::TEdit* LabelledEdit(QWidget* page, const char* caption, int top, bool readOnly = true);

// A windowed button with Caption that runs OnClick.
qx::skin::ToxButton* DialogButton(QWidget* parent, const char* caption, std::function<void()> onClick);

}  // namespace qx::shell
