// Experiments: named, stored actions on the model. An experiment solves a
// model over a range of periods, shocks one variable (adds to, multiplies or
// replaces its values) and solves before and after, sweeps a variable over a
// range of values solving at each step, sets a list of parameter values, or
// exchanges equations between models. Every run goes through Update
// (RunExperiment) under the busy flag ExpRunning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/periods.h"

namespace qx::engine {

class VariableObjectX;

// Kinds of experiment (ExperimentObjectX::ExperimentType).
namespace ExperimentKind {
constexpr std::int32_t None = 0;
constexpr std::int32_t SolveModel = 1;
constexpr std::int32_t Range = 2;
constexpr std::int32_t MonteCarlo = 3;  // stored and edited; does nothing when run
constexpr std::int32_t IncreaseByConstant = 4;
constexpr std::int32_t MultiplyByConstant = 5;
constexpr std::int32_t ReplaceWithConstant = 6;
constexpr std::int32_t IncreaseByVariable = 7;
constexpr std::int32_t MultiplyByVariable = 8;
constexpr std::int32_t ReplaceWithVariable = 9;
constexpr std::int32_t SetValues = 10;
constexpr std::int32_t ExchangeEquations = 11;
constexpr std::int32_t LoadData = 12;  // stored and edited; does nothing when run
constexpr std::int32_t SetModel = 13;
}  // namespace ExperimentKind

// Texts shown to the user.
inline constexpr const char* kBusyMessage = "Please wait for the previous command to finish.";
inline constexpr const char* kNoModelMessage = "No model specified.  Experiment terminated.";
inline constexpr const char* kNoVariableMessage = "No focus variable specified.  Experiment terminated.";
inline constexpr const char* kNoSubVariableMessage = "No second variable specified.  Experiment terminated.";
inline constexpr const char* kModelDatePastEndMessage = "Cannot increase Model Date past last observation.";
inline constexpr const char* kInvalidExperimentMessage = "Invalid parameters for experiment";

// Holds the busy flag ExpRunning for one computing command. Taken() is false
// when another command holds it already; the flag is released when the
// holder goes out of scope, however it leaves (return or exception), so an
// error inside a computation never leaves the program busy.
class ExpRunningGuard {
 public:
  ExpRunningGuard() : taken_(!ExpRunning) {
    if (taken_) ExpRunning = true;
  }
  ~ExpRunningGuard() {
    if (taken_) ExpRunning = false;
  }
  ExpRunningGuard(const ExpRunningGuard&) = delete;
  ExpRunningGuard& operator=(const ExpRunningGuard&) = delete;
  bool Taken() const { return taken_; }

 private:
  bool taken_;
};

class ExperimentObjectX : public BasicObject {
 public:
  ExperimentObjectX();

  VariableObjectX* Variable = nullptr;     // the variable the experiment changes
  VariableObjectX* SubVariable = nullptr;  // the source variable of kinds 7 to 9
  BasicObject* FocusModel = nullptr;       // the model or equation computed
  std::int32_t ExperimentType = ExperimentKind::None;
  std::int32_t RangeSteps = 0;
  std::int32_t TimeIncrement = 0;  // 0 none, 1 before the run, 2 after it (not stored)
  double Constant = 0.0;
  double RangeIncrement = 0.0;
  double RangeMinimum = 0.0;
  double RangeMaximum = 0.0;
  double DrawMean = 0.0;  // not stored
  double DrawStdDev = 0.0;
  // Kinds 4 to 9: set, the shock adds or multiplies; clear, it subtracts or
  // divides. Not stored; the tool box sets it before a run.
  std::uint8_t AddShock = 1;
  std::uint8_t Temporary = 1;        // restore the changed variable after a shock
  std::uint8_t Relative = 0;         // range values are offsets from the saved values
  std::uint8_t UseCurrentModel = 1;  // no model of its own: CurrentModel is used
  std::uint8_t DrawLines = 0;
  std::uint8_t DrawDots = 0;
  std::string ValueList;  // kinds 10 and 11

  // The EXPERIMENT record after the common head.
  void TextIn() override;
  void TextOut() override;
  // RunExperiment.
  void Update() override;
  // Projects that list the experiment, its model ("Current Model" when it has
  // none), its variables.
  void ListXref(ListSink& sink) override;
  void DropReferencesTo(BasicObject& gone) override;
  bool UsesModel(const BasicObject& model) const override;

  // The model a run computes: the focus model, or CurrentModel when the
  // experiment uses the current model (nullptr when there is none).
  BasicObject* RunModel() const;
  // A number of the record in the variable's width and decimals (6 and 2
  // without a variable), with more decimals when those would change it.
  std::string RealText(double value) const;
};

// Runs the experiment (see experiment.cpp for the steps of a run).
void RunExperiment(ExperimentObjectX& experiment);

// The experiment's lines for the report writer (the list is cleared first).
void ListExperimentText(const ExperimentObjectX& experiment, std::vector<std::string>& lines);

// Registers the experiment class with the object factory (NewObject(1002)
// and the model-file reader); a window layer may register its subclass over it.
void RegisterExperimentClass();

}  // namespace qx::engine
