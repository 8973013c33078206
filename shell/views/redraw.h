#pragma once
// The redraw of every open view after a computation, and the Model Date shown
// in the tool box.
//
// RedrawViews walks the current project's views, the spreadsheets of the
// registry and the views of the current multi-view screen, and calls the
// views' own virtual operations (Update, ObsUpdate, BigDot), so it works with
// whatever view classes are registered. What only a window class can do (lay
// out a screen, refresh a spreadsheet's live links) comes through TRedrawHost.

#include <cstdint>
#include <vector>

#include "engine/basic_object.h"

namespace qx::shell {

// Views join their points with lines while this is set (it is set outside a
// redraw, and held at the redraw's lines argument while the views update).
inline bool DrawLines = true;

// The window classes' part of the redraw; the screens' windows install it
// with SetRedrawHost. The defaults do nothing.
class TRedrawHost {
 public:
  virtual ~TRedrawHost() = default;
  // Lays out a multi-view screen that was not shown yet (sets its Marked).
  virtual void ShowScreen(engine::BasicObject& screen) { (void)screen; }
  // Refreshes a spreadsheet's live links.
  virtual void HotLinks(engine::BasicObject& sheet) { (void)sheet; }
};
void SetRedrawHost(TRedrawHost* host);  // not owned; nullptr: the defaults
TRedrawHost& CurrentRedrawHost();

// The objects of a project's view entries, in list order (no null items).
std::vector<engine::BasicObject*> ProjectViews(const engine::BasicObject* project);
// The objects of a multi-view screen's view entries, in list order.
std::vector<engine::BasicObject*> ScreenViews(const engine::BasicObject* screen);

// Refreshes the open views. Lines: join the points; dots: afterwards
// emphasise the Model Date's point; all: also the spreadsheets' live links
// and the screen's time views.
void RedrawViews(bool lines, bool dots, bool all);

// Draws one solved period on the open views while a model computes: the
// current screen's views (time views only when RedrawAll), then the current
// project's open views.
void ObsUpdateViews(std::int32_t period, bool redrawAll);

// Shows ModelDate in the tool box (which clamps it to the usable periods).
void ShowModelDate();

}  // namespace qx::shell
