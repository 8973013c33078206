#pragma once
// The busy marker: a small yellow window without a frame that stays on top
// under the view bar while the start-up computation runs.

#include "platform/ui/form.h"

namespace qx::shell {

class TStatus1Form : public qx::TForm {
 public:
  static constexpr int kWidth = 20;
  static constexpr int kHeight = 10;
  TStatus1Form();
  void DoCreate() override;
};

// The one busy marker, made by the program entry (nullptr before, and after
// it has gone).
TStatus1Form* Status1Form();
void SetStatus1Form(TStatus1Form* form);

}  // namespace qx::shell
