/*
 * Keeps the one pointer to the installed window host and turns plain integers into the start
 * decision and window places. The host pointer is the only setting held here; the other functions
 * depend on their arguments alone.
 */
#include "shell/main_window/main_window_logic.h"

#include "shell/startup/command_line.h"

namespace qx::shell {

namespace {
TShellWindowsHost* g_windows = nullptr;
}  // namespace

TShellWindowsHost& CurrentShellWindowsHost() {
  static TShellWindowsHost none;
  return g_windows != nullptr ? *g_windows : none;
}

void SetShellWindowsHost(TShellWindowsHost* windows) { g_windows = windows; }

TFirstShow FirstShowAction(std::int32_t startMode) {
  if (startMode == smNothing || startMode == smNoWords) return TFirstShow::ShutDown;
  if (startMode == smLoad || startMode == smRecallLast) return TFirstShow::DeferredLoad;
  return TFirstShow::Wait;
}

TViewAreaSize ViewAreaOf(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t toolBar) {
  TViewAreaSize a;
  a.Width = clientWidth - 4;
  // With toolBar 0, a client area of 800 x 600 gives 796 x 548.
  a.Height = clientHeight - 4 - (toolBar == 0 ? 48 : 0);
  return a;
}

TPlace DockedViewBarPlace(std::int32_t mainLeft, std::int32_t mainTop, std::int32_t mainWidth,
                          std::int32_t clientOriginX, std::int32_t viewBarWidth) {
  // The left frame's width also serves for the right and top: with mainLeft 100, mainWidth 800,
  // clientOriginX 104 and viewBarWidth 200, border is 4 and Left is 636.
  const std::int32_t border = clientOriginX - mainLeft;
  return {mainLeft + mainWidth - border - viewBarWidth - 60, mainTop + border};
}

TPlace BusyMarkerPlace(const TPlace& viewBar, std::int32_t viewBarHeight, std::int32_t exitButtonLeft) {
  return {viewBar.Left + exitButtonLeft, viewBar.Top + viewBarHeight + 2};
}

}  // namespace qx::shell
