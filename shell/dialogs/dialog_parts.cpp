/*
 * Builds two kinds of dialog control; DialogButton leaves size and place to its caller.
 */
#include "shell/dialogs/dialog_parts.h"

#include "skin/windowed_button.h"

namespace qx::shell {

// Label and edit take 40 pixels: with top 24 the edit runs from 42 to 64, clear of a next row at
// 68.
qx::TEdit* LabelledEdit(QWidget* page, const char* caption, int top, bool readOnly) {
  auto* label = new qx::TLabel(page, caption);
  label->setGeometry(12, top, 300, 18);
  auto* edit = new qx::TEdit(page);
  edit->setGeometry(12, top + 18, 560, 22);
  edit->setReadOnly(readOnly);
  return edit;
}

qx::skin::ToxButton* DialogButton(QWidget* parent, const char* caption, std::function<void()> onClick) {
  auto* b = new qx::skin::ToxButton(parent);
  b->SetCaption(caption);
  // The caption sits in the middle of the face.
  b->Inner().SetTextX(0);
  b->Inner().SetTextY(0);
  b->OnClick = std::move(onClick);
  return b;
}

}  // namespace qx::shell
