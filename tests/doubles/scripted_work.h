// A window holding work the user has not saved, for tests: its save
// question's answer is set by the test, and it counts how often it asked.
#pragma once

#include "platform/ui/form.h"
#include "platform/ui/unsaved_work.h"

namespace qx::testing {

class TScriptedWork : public TForm, public TUnsavedWork {
 public:
  bool HoldsUnsavedWork() const override { return true; }
  bool AskToSaveWork() override {
    ++asked;
    return answer;
  }
  bool answer = false;  // false: the work is kept
  int asked = 0;
};

}  // namespace qx::testing
