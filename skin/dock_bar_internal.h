#pragma once
// What the dock bar's own source files share (dock_bar.cpp and
// dock_bar_popup.cpp): the primary screen's rectangle.
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace qx::dock_bar_internal {

inline QRect ScreenRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace qx::dock_bar_internal
