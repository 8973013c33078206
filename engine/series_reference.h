// Series references: the short text by which views and models name a series
// ("d:X[-1]-#,*"), parsed, formatted and evaluated at an observation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::engine {

class VariableObjectX;

namespace TimeTransform {
constexpr std::int32_t None = 0;
constexpr std::int32_t Difference = 1;  // "d:"
constexpr std::int32_t Percentage = 2;  // "%:"
}  // namespace TimeTransform

namespace BaseTransform {
constexpr std::int32_t None = 0;
constexpr std::int32_t Difference = 1;  // "-#"
constexpr std::int32_t Percentage = 2;  // "(...-#)/#"
}  // namespace BaseTransform

// Scale transformations 0..8: none, exp(y), y*y, y, sqrt(y), log(y), 1/y,
// log(y/(1-y)), exp(y)/(1+exp(y)).
namespace ScaleTransform {
constexpr std::int32_t None = 0;
constexpr std::int32_t Exp = 1;
constexpr std::int32_t Square = 2;
constexpr std::int32_t Identity = 3;
constexpr std::int32_t Sqrt = 4;
constexpr std::int32_t Log = 5;
constexpr std::int32_t Reciprocal = 6;
constexpr std::int32_t Logit = 7;
constexpr std::int32_t InverseLogit = 8;
}  // namespace ScaleTransform

// Texts of an evaluation that gives no number.
inline constexpr std::string_view kOutOfSampleText = "*****";
inline constexpr std::string_view kNoPreviousText = "-----";
inline constexpr std::string_view kDomainErrorText = "ERROR";

struct SeriesRef {
  VariableObjectX* Variable = nullptr;
  std::int32_t TimeTransform = 0;
  std::int32_t ScaleTransform = 0;  // never set by parsing
  std::int32_t Lag = 0;
  std::int32_t BaseTransform = 0;
  bool Selected = false;
  bool Found = false;
};

// Parses a reference; the variable is the first of that exact name in the registry.
SeriesRef ParseSeriesRef(std::string_view text);

// Display text of a reference.
std::string FormatSeriesRef(std::string_view name, std::int32_t timeTransform,
                            std::int32_t scaleTransform, std::int32_t lag,
                            std::int32_t baseTransform, bool selected);

struct SeriesValue {
  double Value = 0.0;
  std::string Text;
};

// Value of the reference at Observation + Lag, with its display text.
SeriesValue EvalSeriesRef(const VariableObjectX* variable, std::int32_t observation,
                          std::int32_t timeTransform, std::int32_t scaleTransform,
                          std::int32_t lag, std::int32_t baseTransform);

}  // namespace qx::engine
