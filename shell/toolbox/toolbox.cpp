/*
 * Runs the commands of the tool box: solving, resetting, storing base values, clearing, stepping
 * with the arrows and moving the Model Date. Clicks on the two strips choose a variable or an
 * experiment, and Step then acts on that choice. Computing commands hold the shared busy flag
 * through TBusyRule or leave it to the experiment's run, so a method that holds it must not call
 * another that takes it. Lights are reset before a computation and read from the solver's counters
 * after it. The user interface pointer may be null, and the commands then run without a window.
 */
#include "shell/toolbox/toolbox.h"

#include <memory>

#include "engine/engine_host.h"
#include "engine/experiment.h"
#include "engine/model.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "shell/toolbox/busy_rule.h"
#include "shell/toolbox/list_entries.h"
#include "shell/toolbox/shell_services.h"
#include "shell/toolbox/solution_log.h"
#include "shell/views/redraw.h"

namespace qx::shell {

using engine::BasicObject;
using engine::ListNode;
using engine::ListObject;
namespace ObjectType = engine::ObjectType;

// ---- the tool box of the run -------------------------------------------------------------------------------------

namespace {
TToolBox* g_toolBox = nullptr;

void Trace(const std::string& text) { GlobalTracer->SendMsgOfType(cmtUserAction, text); }

bool IsGraphView(const BasicObject& obj) {
  return obj.TypeCode == ObjectType::TimeView || obj.TypeCode == ObjectType::XYView;
}
}  // namespace

TToolBox* ToolBox() { return g_toolBox; }

void FlashSignal() {
  if (g_toolBox != nullptr) g_toolBox->FlashSignal();
}

// ---- the tool box -------------------------------------------------------------------------------

TToolBox::TToolBox(TToolBoxUi* ui) : ui_(ui) {
  // The first tool box becomes the one that ToolBox() returns; one made while it lives does not
  // replace it, but still listens for freed objects.
  if (g_toolBox == nullptr) g_toolBox = this;
  engine::AddFreeListener(this);
}

TToolBox::~TToolBox() {
  engine::RemoveFreeListener(this);
  // Only the registered tool box clears the global pointer, so the end of a second one leaves the
  // first in place.
  if (g_toolBox == this) g_toolBox = nullptr;
}

// The selection is held as plain pointers, so it must be dropped when its object is freed;
// otherwise Step would use a dead object.
void TToolBox::ObjectFreeing(BasicObject& obj) {
  if (ToolBoxVariable == &obj) ToolBoxVariable = nullptr;
  if (ToolBoxExperiment == &obj) ToolBoxExperiment = nullptr;
}

void TToolBox::BuildStrips() {
  auto& tree = engine::Lists();
  // A second showing replaces the strips' lists instead of adding more.
  if (ExperimentsNode != nullptr && tree.Contains(ExperimentsNode)) tree.Delete(ExperimentsNode);
  if (VariablesNode != nullptr && tree.Contains(VariablesNode)) tree.Delete(VariablesNode);
  BasicObject* project = engine::CurrentProject.Base();
  // The strips work on copies, so entries added later by the buttons do not end up in the
  // project's own lists. Without a project the copies are empty.
  ExperimentsNode = CopyList("ToolBar Experiments", engine::ObjectImageIndex(ObjectType::Experiment),
                             project != nullptr ? project->ExperimentsNode : nullptr);
  VariablesNode = CopyList("ToolBar Variables", engine::ObjectImageIndex(ObjectType::Variable),
                           project != nullptr ? project->VariablesNode : nullptr);
  if (ExperimentsNode == nullptr) engine::ShowMessage("XL is nil");
  if (VariablesNode == nullptr) engine::ShowMessage("VL is nil");
  highlightVar_ = highlightExp_ = -1;
  if (ui_ != nullptr) ui_->StripsChanged();
}

// An empty list comes back when the strip's node is missing or gone from the tree, so the callers
// need only check their index.
std::vector<ListNode*> TToolBox::VariableEntries() const { return ChildrenOf(VariablesNode); }
std::vector<ListNode*> TToolBox::ExperimentEntries() const { return ChildrenOf(ExperimentsNode); }

void TToolBox::SelectVariable(BasicObject* variable) {
  // The variable becomes the arrows' target even when the strip has no entry for it, as can happen
  // with a link; the highlight then stays at -1 and no line is logged.
  ToolBoxVariable = variable;
  ToolBoxExperiment = nullptr;
  highlightVar_ = -1;
  const auto entries = VariableEntries();
  for (std::size_t i = 0; i < entries.size() && variable != nullptr; ++i) {
    if (ItemOf(entries[i]) == variable) {
      highlightVar_ = static_cast<int>(i);
      SolutionLog("VAR " + variable->Description);
      break;
    }
  }
  if (ui_ != nullptr) ui_->StripsChanged();
}

void TToolBox::SelectExperiment(BasicObject* experiment) {
  ToolBoxExperiment = experiment;
  ToolBoxVariable = nullptr;
  highlightExp_ = -1;
  const auto entries = ExperimentEntries();
  for (std::size_t i = 0; i < entries.size() && experiment != nullptr; ++i)
    if (ItemOf(entries[i]) == experiment) {
      highlightExp_ = static_cast<int>(i);
      break;
    }
  if (ui_ != nullptr) ui_->StripsChanged();
}

void TToolBox::VariableStripClick(int index) {
  // A click outside the entries, or on an entry without an object, ends with nothing selected and
  // no highlight.
  ToolBoxVariable = ToolBoxExperiment = nullptr;
  const auto entries = VariableEntries();
  highlightExp_ = -1;
  if (index >= 0 && index < static_cast<int>(entries.size()) && ItemOf(entries[static_cast<std::size_t>(index)]))
    SelectVariable(ItemOf(entries[static_cast<std::size_t>(index)]));
  else
    highlightVar_ = -1;
  SetUpDownEnabled(true);
  if (ui_ != nullptr) ui_->StripsChanged();
}

void TToolBox::ExperimentStripClick(int index) {
  ToolBoxVariable = ToolBoxExperiment = nullptr;
  const auto entries = ExperimentEntries();
  highlightVar_ = -1;
  BasicObject* chosen = nullptr;
  if (index >= 0 && index < static_cast<int>(entries.size())) chosen = ItemOf(entries[static_cast<std::size_t>(index)]);
  if (chosen != nullptr)
    SelectExperiment(chosen);
  else
    highlightExp_ = -1;
  SetUpDownEnabled(true);
  if (ui_ != nullptr) ui_->StripsChanged();
  if (chosen == nullptr) return;
  GlobalTracer->SendMsg("Exp Click " + chosen->ShortName);
  // Same value as the up arrow gives in Step. No busy guard is taken here, because the
  // experiment's run takes the flag itself.
  if (auto* e = dynamic_cast<engine::ExperimentObjectX*>(chosen)) e->AddShock = 1;
  SetUpDownEnabled(false);
  // The counters are zeroed before the run and read after it, so the lights tell of this run and
  // not of earlier ones.
  ResetLights();
  chosen->Update();
  ShowLights();
}

std::string TToolBox::StripHint(bool experiments, int index) const {
  const auto entries = experiments ? ExperimentEntries() : VariableEntries();
  if (index < 0 || index >= static_cast<int>(entries.size())) return {};
  const BasicObject* item = ItemOf(entries[static_cast<std::size_t>(index)]);
  // Index 2 with an object named "Tax" gives "  2 Tax"; an entry without an object shows its
  // number alone.
  return "  " + IntToStr(index) + " " + (item != nullptr ? item->ShortName : std::string());
}

void TToolBox::SetUpDownEnabled(bool on) {
  upDown_ = on;
  if (ui_ != nullptr) ui_->UpDownChanged();
}

// ---- commands -----------------------------------------------------------------------------------

void TToolBox::SolveCurrentModel() {
  // The guard lasts to the end of this method only, so the flag is down again when the caller
  // redraws the views.
  TBusyRule busy;
  if (!busy.Taken()) return;
  SolutionLog("RTG Solve");
  // A click on the signal square leaves this at 2; it is cleared so that an old request to stop
  // does not reach the new solve.
  engine::StopIterations = 0;
  Trace("RTG2 Solve Model");
  ResetLights();
  // Both ends are the Model Date, so the active range is a single period.
  engine::ActiveFirst = engine::ActiveLast = engine::ModelDate;
  if (BasicObject* model = engine::CurrentModel.Base()) model->Compute(true);
  ShowLights();
}

void TToolBox::SolveButtonClick(TSolveButton button) {
  Trace("RTG2 Solve Button");
  // The keys are read before the solve, so what counts is Shift at the click and not after a long
  // computation. With Shift down both the line and the dot flag go out false, whichever button was
  // pressed.
  const bool pen = !Keys().Shift;
  SolveCurrentModel();
  switch (button) {
    case TSolveButton::Lines:
    case TSolveButton::Lines2: RedrawViews(pen, false, true); break;
    case TSolveButton::Dots: RedrawViews(false, pen, true); break;
    case TSolveButton::LinesAndDots: RedrawViews(pen, pen, true); break;
  }
}

void TToolBox::ResetButtonClick() {
  TBusyRule busy;
  if (!busy.Taken()) return;
  BasicObject* model = engine::CurrentModel.Base();
  if (model == nullptr) return;  // nothing loaded: nothing to reset
  SolutionLog("RTG Data Reset");
  Trace("RTG2 Data Reset");
  if (Keys().Ctrl) {
    engine::ShowMessage("What file?");
  } else {
    engine::RestoreBaseValues();
    DateUpdateAll();
  }
  model->Compute(true);
  // ClearScreen is called directly: ClearButtonClick would ask for the busy flag, which this
  // method already holds, and be refused.
  ClearScreen();
  engine::StopIterations = 0;
}

void TToolBox::StoreBaseButtonClick() {
  TBusyRule busy;
  if (!busy.Taken()) return;
  BasicObject* model = engine::CurrentModel.Base();
  if (model == nullptr) return;
  SolutionLog("RTG Data Set");
  Trace("RTG2 Data Set");
  engine::SaveBaseValues();
  model->Compute(true);
  RedrawViews(true, true, true);
}

void TToolBox::ClearButtonClick() {
  TBusyRule busy;
  if (!busy.Taken()) return;
  SolutionLog("RTG Clear Screen");
  Trace("RTG2 Clear Screen");
  ClearScreen();
}

// Takes no busy guard itself and relies on the caller's. It handles the views waiting on the
// current screen first, then the project's open graph views, then the graphs of the current
// screen.
void TToolBox::ClearScreen() {
  Trace("RTG2 Clear Button");
  BasicObject* screen = engine::CurrentScreen.Base();
  if (screen != nullptr) {
    // The pending marks of all the screen's views are gathered and cleared first, because one
    // ShowScreen call serves them together.
    bool anyPending = false;
    for (BasicObject* v : ScreenViews(screen)) {
      if (v->RebuildPending != 0) anyPending = true;
      v->RebuildPending = 0;
    }
    if (anyPending) {
      for (ListObject* e : EntriesOf(screen->VariablesNode)) e->Item->GetSize(e->Left, e->Top, e->Right, e->Bottom);
      CurrentRedrawHost().ShowScreen(*screen);
      engine::NoRedraw = false;
      DrawLines = true;
    }
  }
  if (BasicObject* project = engine::CurrentProject.Base()) {
    for (ListObject* e : EntriesOf(project->ViewsNode)) {
      BasicObject* view = e->Item;
      // Only open time and XY views are redrawn; closed ones and views of other kinds are left as
      // they are.
      if (!IsGraphView(*view) || view->ViewOpen == 0) continue;
      if (view->RebuildPending != 0) {
        // The bounds are read while the view still has its memory. The click on its button then
        // opens it again, and the mark is cleared last.
        view->GetSize(e->Left, e->Top, e->Right, e->Bottom);
        view->FreeMemory();
        CurrentShellServicesHost().ClickViewBarButton(*e);
        view->RebuildPending = 0;
      } else {
        view->Setup();
        view->Update();
      }
    }
  }
  // Read again, since the clicks and updates above may have changed which screen is current.
  screen = engine::CurrentScreen.Base();
  if (screen == nullptr) return;
  if (screen->Marked == 0) CurrentRedrawHost().ShowScreen(*screen);
  for (BasicObject* v : ScreenViews(screen)) {
    if (!IsGraphView(*v)) continue;
    v->Setup();
    v->Update();
  }
}

void TToolBox::ExperimentsButtonClick() {
  // The flag is tested but not taken, because the Update further down runs the experiment, which
  // takes the flag itself and would be refused.
  if (engine::ExpRunning) {
    engine::ShowMessage(kWaitMessage);
    return;
  }
  BasicObject* experiment = nullptr;
  if (Keys().Ctrl) {
    experiment = engine::NewObject(ObjectType::Experiment);
    if (experiment != nullptr) {
      // A cancelled question, or no window to ask it, does not stop the command: the experiment is
      // still made, under the name "New".
      std::string name = "New";
      if (ui_ == nullptr || !ui_->InputQuery("New Experiment", "Please enter a name for this experimant:", name))
        name = "New";
      experiment->ShortName = name;
      experiment->Description = Copy(name, 1, 8);
      experiment->Specify();
    }
  } else if (ui_ != nullptr) {
    experiment = ui_->PickExperiment();
  }
  if (experiment == nullptr) return;
  GlobalTracer->SendStringOfType(cmtUserAction, "RTG2 Select Experiment", experiment->ShortName);
  auto& tree = engine::Lists();
  if (ExperimentsNode != nullptr && tree.Contains(ExperimentsNode))
    tree.AddChild(ExperimentsNode, experiment->ShortName, engine::ObjectImageIndex(experiment->TypeCode),
                  std::make_unique<ListObject>(experiment));
  experiment->Update();
  highlightVar_ = highlightExp_ = -1;
  if (ui_ != nullptr) ui_->StripsChanged();
}

void TToolBox::VariablesButtonClick() {
  // The flag stays up while the picker is open, so a computing command started meanwhile gets the
  // wait message.
  TBusyRule busy;
  if (!busy.Taken()) return;
  BasicObject* variable = ui_ != nullptr ? ui_->PickVariable() : nullptr;
  if (variable == nullptr) return;
  GlobalTracer->SendStringOfType(cmtUserAction, "RTG2 Select Variable", variable->ShortName);
  SolutionLog("VAR " + variable->ShortName);
  auto& tree = engine::Lists();
  if (VariablesNode != nullptr && tree.Contains(VariablesNode))
    tree.AddChild(VariablesNode, variable->ShortName, engine::ObjectImageIndex(variable->TypeCode),
                  std::make_unique<ListObject>(variable));
  highlightExp_ = -1;
  // The strip is repainted selecting the entry at its left end.
  const auto entries = VariableEntries();
  if (!entries.empty() && ItemOf(entries.front()) != nullptr) SelectVariable(ItemOf(entries.front()));
  SetUpDownEnabled(true);
  if (ui_ != nullptr) ui_->StripsChanged();
}

void TToolBox::Step(bool up) {
  TBusyRule busy;
  if (!busy.Taken()) return;
  // One reading of the keys serves the whole step, so letting go of Ctrl or Shift halfway does not
  // change what it does.
  const TKeys keys = Keys();
  SolutionLog(up ? "up arrow" : "down arrow");
  // Shift turns line drawing off for this step only; the last line of the method turns it on
  // again.
  DrawLines = !keys.Shift;
  BasicObject* model = engine::CurrentModel.Base();
  if (auto* v = dynamic_cast<engine::VariableObjectX*>(ToolBoxVariable); v != nullptr) {
    if (model != nullptr) {
      ResetLights();
      GlobalTracer->SendMsg((up ? "Scroll Up " : "Scroll Down ") + v->ShortName + " for " + model->ShortName);
      // Both ends are the Model Date, so the loops below change the variable in one period.
      engine::ActiveFirst = engine::ActiveLast = engine::ModelDate;
      if (keys.Ctrl) {
        const std::string shown = v->FormatValue(v->ValueAt(engine::ModelDate));
        double value = 0.0;
        // An answer that is not a number is asked for again, starting from the value first shown.
        // Cancelling, or having no window, answers with that shown value.
        for (;;) {
          std::string answer = shown;
          if (ui_ == nullptr || !ui_->InputNumber("Quorlix", "Enter value for " + v->Description + ":", answer))
            answer = shown;
          if (TryStrToFloat(Trim(answer), value)) break;
        }
        for (std::int32_t t = engine::ActiveFirst; t <= engine::ActiveLast; ++t) v->SetValue(t, value);
      } else {
        // One step is a twentieth of the variable's range: with Minimum 0 and Maximum 200 it is
        // 10, so a value of 50 goes to 60 or to 40.
        const double step = (v->Maximum - v->Minimum) * 0.05;
        for (std::int32_t t = engine::ActiveFirst; t <= engine::ActiveLast; ++t)
          v->SetValue(t, v->ValueAt(t) + (up ? step : -step));
      }
      model->Compute(true);
      RedrawViews(true, false, true);
      ShowLights();
    }
  } else if (auto* e = dynamic_cast<engine::ExperimentObjectX*>(ToolBoxExperiment);
             e != nullptr && e->ExperimentType > 3) {
    // Up runs the experiment with the shock flag at 1, down with it at 0.
    e->AddShock = up ? 1 : 0;
    ResetLights();
    // The run holds the busy flag itself; holding it here would make the
    // experiment refuse to run.
    busy.Release();
    e->Update();
    ShowLights();
  }
  DrawLines = true;
}

void TToolBox::SignalSquareClick() {
  // The stop flag goes up first, so a running computation ends even though
  // the click itself is refused as busy.
  engine::StopIterations = 2;
  TBusyRule busy;
  if (!busy.Taken()) return;
  if (ui_ != nullptr) ui_->ShowConvergenceForm();
}

void TToolBox::DateUpdateAll() {
  // NextObject is read after DateUpdate returns, so an object must not free itself during that
  // call.
  for (BasicObject* obj = engine::FirstObject; obj != nullptr; obj = obj->NextObject) obj->DateUpdate();
}

// ---- Model Date field --------------------------------------------------------------------------

void TToolBox::ModelDateChanged(std::int32_t v) {
  std::string message;
  const std::int32_t date = ClampModelDate(v, message);
  if (!message.empty()) engine::ShowMessage(message);
  // The date and the field's copy are both set before the window is told, so a ShowModelDate call
  // made from there finds them equal and stops.
  engine::ModelDate = date;
  spin_ = date;
  if (ui_ != nullptr) ui_->SpinChanged(date);
  GlobalTracer->SendIntegerOfType(cmtUserAction, "RTG2 Model Data", date);
  // The views mark the Model Date (the time graph's date tick, the XY
  // view's date): they move with it at once.
  DateUpdateAll();
}

void TToolBox::ShowModelDate() {
  // Links change ModelDate without the field; the comparison brings the field into line and does
  // nothing when it already agrees.
  if (spin_ != engine::ModelDate) ModelDateChanged(engine::ModelDate);
}

// ---- lights and signal --------------------------------------------------------------------------

void TToolBox::ResetLights() {
  lights_ = kIdleLights;
  engine::SolveCounters.fill(0);
  if (ui_ != nullptr) ui_->LightsChanged();
}

void TToolBox::ShowLights() {
  // With 2 failures and no limits the lights get 1 and 4 and the log turns red; with limits alone
  // they get 3 and 4 and it turns yellow. With both, all three are set and red wins.
  const std::int32_t limits = engine::SolveCounters[2];
  const std::int32_t failures = engine::SolveCounters[3];
  if (failures > 0) {
    lights_[0] = 1;
    lights_[2] = 4;
  }
  if (limits > 0) {
    lights_[1] = 3;
    lights_[2] = 4;
  }
  // The colour is chosen afresh at each call, while the lights are only switched on here and need
  // ResetLights to go back to idle.
  logColor_ = failures > 0 ? TLogColor::Red : limits > 0 ? TLogColor::Yellow : TLogColor::Window;
  if (ui_ != nullptr) ui_->LightsChanged();
}

void TToolBox::FlashSignal() {
  // The count goes up even without a window, so flashes can be followed there too.
  ++flashes_;
  if (ui_ != nullptr) ui_->SignalFlashed();
}

}  // namespace qx::shell
