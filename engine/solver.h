// The model solver: model initialisation (marks and the roles of the
// variables), the Gauss-Seidel solve of one period with its convergence and
// divergence tests and result codes, the optimised sub-model's call into the
// minimiser, and the computation over the model's sample. The loop over the
// members is free of allocation and of string work unless something is
// reported.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/model.h"

namespace qx::engine {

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

// The solve path's logging object (the main window's, category "Solve"),
// installed with SetSolveTraceHost; it decides what it forwards. The
// defaults send nothing.
class SolveTraceHost {
 public:
  virtual ~SolveTraceHost() = default;
  virtual void Text(const char* text) { (void)text; }
  virtual void NamedString(const char* name, const std::string& value) { (void)name, (void)value; }
  // A named real sent as an error message (an arithmetic fault of a solve).
  virtual void NamedError(const char* name, double value) { (void)name, (void)value; }
  virtual void CheckpointText(const char* name, const std::string& text) { (void)name, (void)text; }
  virtual void CheckpointInt(const char* name, std::int32_t value) { (void)name, (void)value; }
};

// Installs the host (not owned; nullptr: the defaults).
void SetSolveTraceHost(SolveTraceHost* host);
SolveTraceHost& CurrentSolveTraceHost();

// Installs a host for the lifetime of this object, then restores the previous one.
class ScopedSolveTraceHost {
 public:
  explicit ScopedSolveTraceHost(SolveTraceHost& host);
  ~ScopedSolveTraceHost();
  ScopedSolveTraceHost(const ScopedSolveTraceHost&) = delete;
  ScopedSolveTraceHost& operator=(const ScopedSolveTraceHost&) = delete;

 private:
  SolveTraceHost* previous_;
};

// Role values written by InitializeModel into VariableObjectX::Role.
namespace VariableRole {
constexpr std::int32_t Unused = 0;
constexpr std::int32_t Solved = 1;          // left-hand side (or optimised), kind Data
constexpr std::int32_t RightHand = 2;       // right-hand side only, kind Data
constexpr std::int32_t RightHandOther = 3;  // right-hand side only, other kinds
constexpr std::int32_t SolvedOther = 4;     // left-hand side (or optimised), other kinds
}  // namespace VariableRole

// Makes the model current, marks what it uses and gives every variable its role.
void InitializeModel(ModelObjectX& model);
// Solves the model at SolvePeriod (results in SolveResult).
std::int32_t SolveModel(ModelObjectX& model);
// Solves every period of the model's sample and draws each on the open views.
void ComputeModel(ModelObjectX& model, bool redrawAll);

}  // namespace qx::engine
