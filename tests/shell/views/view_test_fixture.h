// Common start of the view-window tests: a fresh engine with the time views'
// window class, a host that records and that hands each computed period to
// the open views, scripted dialogs, and fixed view colours.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "engine/basic_object.h"
#include "engine/engine_state.h"
#include "engine/forms/view_bar.h"
#include "engine/lists_tree.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "shell/views/time/time_view_object.h"
#include "shell/views/view_base.h"
#include "tests/doubles/fake_view_window_host.h"
#include "tests/doubles/recording_host.h"

namespace qx::shell::testing {

// Records like the engine's test host; a computed period goes to every open
// time view, and the message pump really runs, as in the application.
class ViewHost : public engine::RecordingHost {
 public:
  void PeriodSolved(std::int32_t period, bool redrawAll) override {
    RecordingHost::PeriodSolved(period, redrawAll);
    for (engine::BasicObject* o : engine::ObjectsOfType(engine::ObjectType::TimeView))
      if (o->ViewOpen) o->ObsUpdate(period);
    if (AfterPeriod) AfterPeriod(period);
    qx::ProcessMessagesNow();
  }
  std::function<void(std::int32_t)> AfterPeriod;
};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetHost(&host);
    engine::ResetObjectClasses();
    engine::ResetEngineState();
    engine::ResetViewBarSettings();
    RegisterTimeViewWindows();
    ResetViewStyles();
    views.Area = [] { return TViewArea{1000, 700, 0, 0}; };
    SetViewWindowHost(&views);
    SetViewEditorHost(nullptr);
    SetInteraction(&script);
    engine::Nobs = 40;
    engine::ModelDate = 5;
  }
  void TearDown() override {
    engine::FreeAllObjects();
    engine::Lists().Clear();
    engine::ResetObjectClasses();
    SetViewWindowHost(nullptr);
    SetViewEditorHost(nullptr);
    SetInteraction(nullptr);
    engine::SetHost(nullptr);
    qx::ProcessMessagesNow();
  }

  engine::VariableObjectX* AddVariable(const std::string& name, double value = 0.0) {
    auto* v = new engine::VariableObjectX();
    v->ShortName = name;
    v->Description = name;
    engine::EnterObject(v);
    v->ResizeSeries(engine::Nobs);
    v->FillSeries(value);
    return v;
  }

  // A time view of the subtype over the absolute range First..Last.
  TGraphObject* AddView(std::int32_t subtype, std::int32_t first, std::int32_t last) {
    auto* v = new TGraphObject();
    v->ShortName = "View";
    v->Description = "View";
    v->Subtype = subtype;
    v->SampleMode = 1;
    v->SampleBegin = first;
    v->SampleEnd = last;
    v->FormStyle = 0;
    return v;
  }

  // Opens the view's window with a client area of W x H pixels and sets it up.
  static void Open(TGraphObject& v, int w, int h) {
    v.SetSize(0.0, 0.0, w / 1000.0, h / 700.0);
    v.Setup();
    qx::ProcessMessagesNow();
  }

  ViewHost host;
  FakeViewWindowHost views;
  ScriptedInteraction script;
};

inline TColor PixelAt(const QImage& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return static_cast<TColor>(-1);
  QRgb p = img.pixel(x, y);
  return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace qx::shell::testing
