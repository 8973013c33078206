#pragma once
// What the form layer and the window rules share beyond window_rules.h: a
// window the program makes again for a new style.

namespace qx {

class TForm;

// A window the program makes again for a new style (its border, its form
// style) comes back as it was while this runs: with the window it belonged
// to, and taking the activation only when it had it (a tool box docked from
// a modal dialog stays under the dialog, which keeps the keys).
class TRemadeWindowScope {
 public:
  explicit TRemadeWindowScope(TForm& form);
  ~TRemadeWindowScope();
  TRemadeWindowScope(const TRemadeWindowScope&) = delete;
  TRemadeWindowScope& operator=(const TRemadeWindowScope&) = delete;
};

}  // namespace qx
