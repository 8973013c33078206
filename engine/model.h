// Models: ordered lists of member equations and sub-models solved together,
// period by period, by Gauss-Seidel iteration; the MODEL record; model
// initialisation (the roles of the variables); the solver of one period and
// the computation over the model's sample; the model's listings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/basic_object.h"

namespace qx::engine {

class VariableObjectX;
class EquationObjectX;

// Results of SolveModel.
namespace SolveResult {
constexpr std::int32_t Converged = 1;
constexpr std::int32_t IterationLimit = 2;  // also "not solved" (stop flag, refused model)
constexpr std::int32_t Diverged = 3;
constexpr std::int32_t OutOfRange = -9;
}  // namespace SolveResult

// A member equation whose value leaves +-kDivergenceBound (or is not a
// number at all) has diverged.
inline constexpr double kDivergenceBound = 1000000.0;

// Counters that the tool box resets and shows; entries 1..4 are used, and
// entry 2 counts the periods that ended at the iteration limit.
inline std::array<std::int32_t, 5> SolveCounters{};

// The solve path's logging object (the main window's, category "Solve").
// Nothing is sent while none is installed; the sink decides what it forwards.
class SolveTraceSink {
 public:
  virtual ~SolveTraceSink() = default;
  virtual void Text(const char* text) = 0;
  virtual void NamedString(const char* name, const std::string& value) = 0;
  virtual void CheckpointText(const char* name, const std::string& text) = 0;
  virtual void CheckpointInt(const char* name, std::int32_t value) = 0;
};
inline SolveTraceSink* SolveTracer = nullptr;

// Role values written by InitializeModel into VariableObjectX::Role.
namespace VariableRole {
constexpr std::int32_t Unused = 0;
constexpr std::int32_t Solved = 1;          // left-hand side (or optimised), kind Data
constexpr std::int32_t RightHand = 2;       // right-hand side only, kind Data
constexpr std::int32_t RightHandOther = 3;  // right-hand side only, other kinds
constexpr std::int32_t SolvedOther = 4;     // left-hand side (or optimised), other kinds
}  // namespace VariableRole

class ModelObjectX : public BasicObject {
 public:
  ModelObjectX();
  ~ModelObjectX() override;

  VariableObjectX* FocusVariable = nullptr;  // maximised or minimised by an optimised sub-model
  std::int32_t FirstPeriod = 0;
  std::int32_t LastPeriod = 0;
  std::uint8_t TwoPass = 0;
  std::int32_t MinMode = 0;    // 0 solve; 1 optimise the listed variables; others: nothing
  std::int32_t Objective = 0;  // 1 maximise, 2 minimise
  std::int32_t IterationCount = 0;
  std::int32_t IterationLimit = 50;
  double Damping = 1.0;

  void TextIn() override;
  void TextOut() override;
  void Initialize() override;            // InitializeModel
  std::int32_t Solve() override;         // SolveModel
  void Compute(bool redrawAll) override; // ComputeModel
  void List(ListCanvas& canvas) override;
  void ListXref(ListSink& sink) override;
  void ListChoices(ListSink& sink) override;
  BasicObject* NextLevel(bool continueWalk, std::int32_t& levelKind) override;
  void DropReferencesTo(BasicObject& gone) override;

  // Members (equations and sub-models) in solving order.
  int MemberCount() const;
  BasicObject* Member(int index) const;  // 0-based; nullptr out of range
  // Listed variables of an optimised model, in order.
  int ListedVariableCount() const;
  VariableObjectX* ListedVariable(int index) const;  // 0-based; nullptr out of range

  // True when the model is among its own members, directly or through
  // sub-models at any depth. Such a model is never solved or computed.
  bool IncludesItself() const;

 private:
  friend std::int32_t SolveModel(ModelObjectX& model);
  // The members as the solver walks them, taken from the member list when a
  // period's solve starts and again whenever an object was freed meanwhile.
  void RefreshMembers();
  // A member as the solver walks it: an equation or a sub-model (the other
  // pointer is nullptr).
  struct SolveMember {
    BasicObject* object;
    EquationObjectX* equation;
    ModelObjectX* model;
  };
  std::vector<SolveMember> members_;
  bool membersStale_ = true;
  bool solving_ = false;  // inside this model's SolveModel
};

// Makes the model current, marks what it uses and gives every variable its role.
void InitializeModel(ModelObjectX& model);
// Solves the model at SolvePeriod (results in SolveResult).
std::int32_t SolveModel(ModelObjectX& model);
// Solves every period of the model's sample and draws each on the open views.
void ComputeModel(ModelObjectX& model, bool redrawAll);

// Appends a member (an equation or a model) or a listed variable: a child
// node of the model's member list with an entry standing for it.
void AddMember(ModelObjectX& model, BasicObject* object);
void AddListedVariable(ModelObjectX& model, VariableObjectX* variable);

// The model's listing for the report writer: members, and each equation's text.
void ListModelText(const ModelObjectX& model, std::vector<std::string>& lines);

// How the cross-reference list learns which projects and experiments use a
// model (their classes fill these in: a project's default model, an
// experiment's focus model).
struct ModelUserHooks {
  std::function<bool(const BasicObject& project, const ModelObjectX& model)> ProjectUses;
  std::function<bool(const BasicObject& experiment, const ModelObjectX& model)> ExperimentUses;
};
ModelUserHooks& ModelUsers();

// Texts shown to the user.
std::string DuplicateLeftHandSideMessage(const std::string& variableName);
std::string SelfIncludingModelMessage(const std::string& modelName);

}  // namespace qx::engine
