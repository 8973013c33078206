// A forms host for tests: a fixed screen size, and feature switches and a
// placement dialog that a test sets when it needs them.
#pragma once

#include <functional>

#include "engine/forms/forms_environment.h"

namespace qx::engine {

class FakeFormsHost : public FormsHost {
 public:
  int Width = 1024;
  int Height = 768;
  std::function<bool(int index)> FeatureSwitch;  // unset: every switch is off
  std::function<bool(double& left, double& right, double& top, double& bottom, std::uint8_t& formStyle)>
      Placement;  // unset: none

  int ScreenWidth() override { return Width; }
  int ScreenHeight() override { return Height; }
  bool Feature(int index) override { return FeatureSwitch ? FeatureSwitch(index) : false; }
  bool HasPlacementDialog() override { return static_cast<bool>(Placement); }
  bool PlacementDialog(double& left, double& right, double& top, double& bottom, std::uint8_t& formStyle) override {
    return Placement ? Placement(left, right, top, bottom, formStyle) : false;
  }
};

}  // namespace qx::engine
