#include "controls/number_box.h"

#include "controls/typed_edit.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"

namespace qx {

bool InputNumber(const std::string& caption, const std::string& prompt, std::string& value, TNumberKind kind) {
  TInputRequest request;
  request.Caption = caption;
  request.Prompt = prompt;
  request.MakeField = [kind](QWidget* parent, const std::string& shown) -> QLineEdit* {
    auto* edit = new TExtEdit(parent);
    // Escape is the box's Cancel, not the edit's undo.
    edit->SetCanUndo(false);
    if (kind == TNumberKind::Integer) {
      edit->SetEditType(etNumeric);
    } else {
      // Decimals as many as the user types; the default shows as given.
      edit->SetEditType(etFloat);
      edit->SetPrecision(-1);
    }
    edit->SetSigned(true);
    const std::string given = Trim(shown);
    std::string judged = given;
    edit->SetText(NumberAnswerRefusal(kind, judged).empty() ? given : std::string());
    return edit;
  };
  request.Judge = [kind](std::string& answer) { return NumberAnswerRefusal(kind, answer); };
  return InputValue(request, value);
}

}  // namespace qx
