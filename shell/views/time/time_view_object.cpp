/*
 * Gives a time view its three kinds of window and passes the engine's calls on to the one that
 * Subtype selects. SetSize creates that window on demand and places it, SetupWindow fills it, and
 * the update methods refresh it while the model computes. The windows are held through QPointers,
 * which turn null when a window is destroyed, so each use tests the pointer first.
 */
#include "shell/views/time/time_view_object.h"

#include "engine/engine_host.h"
#include "engine/object_factory.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "shell/views/time/data_grid_window.h"
#include "shell/views/time/one_period_table_window.h"
#include "shell/views/time/time_graph_window.h"

namespace qx::shell {

TGraphObject::TGraphObject() = default;

// The windows refer back to this view, so they are released before its members go.
TGraphObject::~TGraphObject() { FreeMemory(); }

TViewForm* TGraphObject::Window() const {
  switch (Subtype) {
    case TimeViewKind::Graph: return Form1.data();
    case TimeViewKind::Grid: return Form2.data();
    case TimeViewKind::Table: return Form3.data();
    default: return nullptr;
  }
}

// Turns the four fractions of the view area into pixels, creating the window first if the subtype
// has none open.
void TGraphObject::SetSize(double left, double top, double right, double bottom) {
  GlobalTracer->SendString("SetSize", ShortName);
  TViewForm* w = Window();
  if (w == nullptr) {
    switch (Subtype) {
      case TimeViewKind::Graph: w = Form1 = new TTgf1Form(this); break;
      case TimeViewKind::Grid: w = Form2 = new TTgf2Form(this); break;
      case TimeViewKind::Table: w = Form3 = new TTgf3Form(this); break;
      default: break;
    }
    // Applied just once, to a new window and before it is shown.
    if (w != nullptr) w->SetFormStyle(FormStyleOf(FormStyle));
  }
  if (w != nullptr) w->Show();
  ViewOpen = 1;
  // A window that is not a child of the main one needs the area's origin added, hence the last
  // argument.
  const TPixelPlace p = PixelsOfFractions({left, top, right, bottom}, CurrentViewArea(), w != nullptr && w->ChildOfMain());
  if (w != nullptr) w->SetBounds(p.X, p.Y, p.W, p.H);
  engine::LogLine("TGF Set Dimensions " + IntText(p.X, 8) + IntText(p.Y, 8) + IntText(p.W, 8) + IntText(p.H, 8));
}

// With no window open the four arguments keep the caller's values.
void TGraphObject::GetSize(double& left, double& top, double& right, double& bottom) {
  TViewForm* w = Window();
  if (w == nullptr) return;
  const TFractions f = w->Place();
  left = f.Left;
  top = f.Top;
  right = f.Right;
  bottom = f.Bottom;
  engine::LogLine("TGF Get Dimensions " + FixedText(left, 10, 3) + FixedText(top, 10, 3) +
                  FixedText(right, 10, 3) + FixedText(bottom, 10, 3));
}

// Only forgets the windows; it does not destroy them. FreeMemory relies on this and releases them
// afterwards.
void TGraphObject::CloseForms() {
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  ViewOpen = 0;
}

void TGraphObject::Specify() { CurrentViewEditorHost().EditTimeView(*this); }

void TGraphObject::Update() {
  if (Subtype == TimeViewKind::Table && Form3) Form3->UpdateTable();
}

void TGraphObject::DateUpdate() {
  if (Subtype == TimeViewKind::Graph && Form1) Form1->RefreshFrame();
}

// Notes the period's values first, then refreshes the window. Graph and grid handle just this
// period, while the table is set up anew.
void TGraphObject::ObsUpdate(std::int32_t period) {
  if (Window() != nullptr) NoteShownValues(period, period);
  switch (Subtype) {
    case TimeViewKind::Graph:
      if (Form1) Form1->PlotPeriod(period);
      break;
    case TimeViewKind::Grid:
      if (Form2) Form2->ShowPeriod(period);
      break;
    case TimeViewKind::Table:
      if (Form3) Form3->SetupTable();
      break;
    default: break;
  }
}

void TGraphObject::BringForward() {
  if (TViewForm* w = Window()) w->BringToFront();
}

void TGraphObject::FreeMemory() {
  // The windows let go of the view before they go, so that nothing they
  // still do (a paint, their close) reaches a view that is being freed;
  // this also finds a window of an earlier subtype that the view forgot.
  CloseForms();
  ReleaseViewWindows(this);
}

// Notes the whole range from FirstPeriod to LastPeriod, where ObsUpdate notes a single period.
void TGraphObject::SetupWindow() {
  if (Window() != nullptr) NoteShownValues(FirstPeriod, LastPeriod);
  switch (Subtype) {
    case TimeViewKind::Graph:
      if (Form1) Form1->SetupGraph();
      break;
    case TimeViewKind::Grid:
      if (Form2) Form2->SetupGrid();
      break;
    case TimeViewKind::Table:
      if (Form3) Form3->SetupTable();
      break;
    default: break;
  }
}

// Has to run before time views are created through the factory, or they would not be made as this
// class.
void RegisterTimeViewWindows() {
  engine::RegisterObjectClass(engine::ObjectType::TimeView,
                              engine::ObjectClass{[]() -> engine::BasicObject* { return new TGraphObject(); }, {}});
}

}  // namespace qx::shell
