// Models: ordered lists of member equations and sub-models solved together
// (the solver is in engine/solver.h); the MODEL record; the editing of the
// member and listed-variable lists; the model's listings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/solve_plan.h"

namespace qx::engine {

class VariableObjectX;
class EquationObjectX;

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
  // The solver's (engine/solver.cpp).
  void Initialize() override;             // InitializeModel
  std::int32_t Solve() override;          // SolveModel
  void Compute(bool redrawAll) override;  // ComputeModel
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
  // members_ laid out for the sweeps; built again when it no longer matches.
  SolvePlan plan_;
  bool membersStale_ = true;
  std::uint64_t membersEpoch_ = 0;  // SolvePlanEpoch when the members were taken
  std::uint64_t membersVersion_ = 0;  // counts the takings of the members
  bool hasSubModels_ = false;  // a model among members_
  bool solving_ = false;       // inside this model's SolveModel
};

// Appends a member (an equation or a model) or a listed variable: a child
// node of the model's member list with an entry standing for it.
void AddMember(ModelObjectX& model, BasicObject* object);
void AddListedVariable(ModelObjectX& model, VariableObjectX* variable);

// The model's listing for the report writer: members, and each equation's text.
void ListModelText(const ModelObjectX& model, std::vector<std::string>& lines);

// Texts shown to the user.
std::string DuplicateLeftHandSideMessage(const std::string& variableName);
std::string SelfIncludingModelMessage(const std::string& modelName);

}  // namespace qx::engine
