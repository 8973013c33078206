#pragma once
// The main window's arithmetic and decisions that need no window: what the
// first showing does with the start mode, the size of the view area, and
// where the view bar and the busy marker sit while they follow the window.

#include <cstdint>

namespace qx::shell {

enum class TFirstShow {
  ShutDown,      // nothing to start: the program ends a second after showing
  DeferredLoad,  // load (or recall the last command and load) a second after showing
  Wait           // wait for the user at the start buttons
};
TFirstShow FirstShowAction(std::int32_t startMode);

struct TViewArea {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TViewArea&) const = default;
};
// The client area less a 2-pixel margin on each side, less 48 pixels more
// when the tool box is docked under the screens ([Setup] "ToolBar" 0).
TViewArea ViewAreaOf(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t toolBar);

struct TPlace {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  bool operator==(const TPlace&) const = default;
};
// The docked view bar: 60 pixels plus the frame border in from the main
// window's right edge, level with the top of its client area's frame.
// ClientOriginX is the screen x of the main window's client area.
TPlace DockedViewBarPlace(std::int32_t mainLeft, std::int32_t mainTop, std::int32_t mainWidth,
                          std::int32_t clientOriginX, std::int32_t viewBarWidth);
// The busy marker: 2 pixels under the view bar, level with its "Exit" button.
TPlace BusyMarkerPlace(const TPlace& viewBar, std::int32_t viewBarHeight, std::int32_t exitButtonLeft);

}  // namespace qx::shell
