// A view-window host for tests: each request goes to what the test sets;
// one left unset does what the default host does (the view area then falls
// back on the current main window, the others do nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/views/view_window_base.h"

namespace qx::shell {

class FakeViewWindowHost : public TViewWindowHost {
 public:
  std::function<TViewArea()> Area;
  std::function<void()> ToolBox;
  std::function<bool()> ToolBoxShows;  // unset: the tool box is hidden
  std::function<bool()> ToolBoxOnTheScreen;  // unset: as ToolBoxShows (never minimised)
  std::function<void()> ToolBoxBack;         // unset: as ToolBox
  std::function<void()> ToolBoxHide;
  std::function<void(const std::string& page)> HelpPage;
  std::function<bool(TFractions& place, std::uint8_t& formStyle)> Placement;  // unset: no dialog
  std::function<void()> Solve;

  TViewArea ViewArea() override { return Area ? Area() : TViewWindowHost::ViewArea(); }
  void ShowToolBox() override {
    if (ToolBox) ToolBox();
  }
  bool ToolBoxVisible() override { return ToolBoxShows ? ToolBoxShows() : false; }
  bool ToolBoxOnScreen() override { return ToolBoxOnTheScreen ? ToolBoxOnTheScreen() : ToolBoxVisible(); }
  void BringBackToolBox() override {
    if (ToolBoxBack)
      ToolBoxBack();
    else
      ShowToolBox();
  }
  void HideToolBox() override {
    if (ToolBoxHide) ToolBoxHide();
  }
  void OpenHelpPage(const std::string& page) override {
    if (HelpPage) HelpPage(page);
  }
  bool HasPlacementDialog() override { return static_cast<bool>(Placement); }
  bool PlacementDialog(TFractions& place, std::uint8_t& formStyle) override {
    return Placement ? Placement(place, formStyle) : false;
  }
  void SolveCurrentModel() override {
    if (Solve) Solve();
  }
};

}  // namespace qx::shell
