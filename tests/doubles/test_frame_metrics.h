#pragma once
// Frame figures for the tests of forms with their own frame: a sizing
// frame of 4 pixels, a fixed frame of 3, an 18-pixel caption with 18-pixel
// buttons, a 14-pixel tool-window caption, a 19-pixel menu bar and a
// 32-pixel pointer.

#include "platform/ui/form_frame.h"

namespace qx::testing {

inline TFrameMetrics TestFrameMetrics() {
  TFrameMetrics m;
  m.CxFrame = m.CyFrame = 4;
  m.CxDlgFrame = m.CyDlgFrame = 3;
  m.CaptionHeight = m.CaptionWidth = 18;
  m.SmCaptionHeight = m.SmCaptionWidth = 14;
  m.MenuHeight = 19;
  m.CyCursor = 32;
  return m;
}

}  // namespace qx::testing
