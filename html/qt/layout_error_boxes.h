// The window layer's host of layout errors: what a page's layout could not
// show (a table with too many columns, a page cut at its budget) is told in
// an error box with one OK button, after the event that laid the page out
// (never in the middle of a layout, nor while a page of any window is still
// being read), each message once.
#pragma once

#include <string>
#include <vector>

#include "html/layout_error_host.h"

namespace qx::html {

class TLayoutErrorBoxes : public LayoutErrorHost {
 public:
  void ShowError(const std::string& message) override;

 private:
  void ShowPending();
  std::vector<std::string> pending_;
  bool posted_ = false;
};

// The program's host, installed once (the program's wiring calls it).
void InstallLayoutErrorBoxes();

}  // namespace qx::html
