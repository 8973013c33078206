/*
 * Turns the short text of a series reference into its parts, writes parts back as text, and
 * computes the number they stand for at an observation. Parsing peels markers off both ends of the
 * text until a bare name is left, then looks that name up in the registry's object list.
 * Formatting builds the text from the name outwards. Evaluation shifts the observation by the lag,
 * scales the raw values, applies the time transformation, and last compares the result with the
 * same calculation on base values. Failures come back as marker texts or an unset Found, so
 * callers must check these.
 */
#include "engine/series_reference.h"

#include <cmath>

#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

// With "d:X[-1]-#,*" the comma part sets Selected, "d:" gives Difference, "-#" gives the base
// Difference, "[-1]" gives Lag -1, and "X" is looked up. An early return keeps the parts read so
// far but leaves Found false and Variable null.
SeriesRef ParseSeriesRef(std::string_view text) {
  SeriesRef r;
  std::string t = TrimBlanks(text);
  std::string ref = t;
  std::size_t comma = t.find(',');
  if (comma != std::string::npos) {
    // The star must follow the first comma directly; other text after that comma is dropped.
    r.Selected = comma + 1 < t.size() && t[comma + 1] == '*';
    ref = t.substr(0, comma);
  }
  if (ref.empty()) return r;
  std::size_t lead = ref.find_first_not_of(' ');
  ref = lead == std::string::npos ? std::string() : ref.substr(lead);

  if (ref.rfind("d:", 0) == 0) {
    r.TimeTransform = TimeTransform::Difference;
    ref.erase(0, 2);
  } else if (ref.rfind("%:", 0) == 0) {
    r.TimeTransform = TimeTransform::Percentage;
    ref.erase(0, 2);
  }

  // Must come before the lag is read: cutting the text at "[" would lose a "-#" standing behind
  // the bracket.
  std::size_t base = ref.find("-#");
  if (base != std::string::npos && base + 2 == ref.size()) {
    r.BaseTransform = BaseTransform::Difference;
    ref.resize(base);
  }

  std::size_t open = ref.find('[');
  if (open != std::string::npos) {
    std::size_t close = ref.find(']', open + 1);
    if (close == std::string::npos) return r;
    int lag = 0;
    if (!TryStrToInt(ref.substr(open + 1, close - open - 1), lag)) return r;
    r.Lag = lag;
    ref.resize(open);
  }

  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode == ObjectType::Variable && o->ShortName == ref) {
      r.Variable = static_cast<VariableObjectX*>(o);
      r.Found = true;
      break;
    }
  }
  return r;
}

// X with lag -1, Log, Difference and a base Difference grows from "X[-1]" to "log(X[-1])",
// "d:log(X[-1])" and "d:log(X[-1])-#".
std::string FormatSeriesRef(std::string_view name, std::int32_t timeTransform, std::int32_t scaleTransform,
                            std::int32_t lag, std::int32_t baseTransform, bool selected) {
  std::string t(name);
  if (lag != 0) t += "[" + IntToStr(lag) + "]";
  std::string u;
  switch (scaleTransform) {
    case ScaleTransform::Exp: u = "exp(" + t + ")"; break;
    case ScaleTransform::Square: u = "sqr(" + t + ")"; break;
    case ScaleTransform::Sqrt: u = "sqrt(" + t + ")"; break;
    case ScaleTransform::Log: u = "log(" + t + ")"; break;
    case ScaleTransform::Reciprocal: u = "1/" + t; break;
    case ScaleTransform::Logit: u = "logit(" + t + ")"; break;
    case ScaleTransform::InverseLogit: u = "ilogit(" + t + ")"; break;
    default: u = t; break;
  }
  switch (timeTransform) {
    case TimeTransform::Difference: t = "d:" + u; break;
    case TimeTransform::Percentage: t = "%:" + u; break;
    default: t = u; break;
  }
  if (baseTransform == BaseTransform::Difference) t += "-#";
  else if (baseTransform == BaseTransform::Percentage) t = "(" + t + "-#)/#";
  if (selected) t += ",*";
  return t;
}

namespace {

// Applies a scale transformation; false on a domain error. The full set is
// used on the current value; AllScales false is the reduced set (exp,
// square, sqrt, log) used on previous and base values.
bool Scale(double& x, std::int32_t scale, bool allScales) {
  switch (scale) {
    case ScaleTransform::Exp: x = std::exp(x); return true;
    case ScaleTransform::Square: x = x * x; return true;
    case ScaleTransform::Sqrt:
      if (x < 0) return false;
      x = std::sqrt(x);
      return true;
    case ScaleTransform::Log:
      if (x <= 0) return false;
      x = std::log(x);
      return true;
    default: break;
  }
  if (!allScales) return true;
  switch (scale) {
    case ScaleTransform::Reciprocal:
      if (x == 0) return false;
      x = 1.0 / x;
      return true;
    case ScaleTransform::Logit:
      // Written as a negated range so that not-a-number is refused too.
      if (!(x > 0 && x < 1)) return false;
      x = std::log(x / (1.0 - x));
      return true;
    case ScaleTransform::InverseLogit: {
      double e = std::exp(x);
      x = e / (e + 1.0);
      return true;
    }
    default: return true;
  }
}

}  // namespace

SeriesValue EvalSeriesRef(const VariableObjectX* variable, std::int32_t observation, std::int32_t timeTransform,
                          std::int32_t scaleTransform, std::int32_t lag, std::int32_t baseTransform) {
  SeriesValue out;
  // Added in 64 bits, so an extreme lag cannot overflow before the range test.
  const std::int64_t t64 = std::int64_t{observation} + lag;
  if (t64 < 1 || t64 > Nobs) {
    out.Text = kOutOfSampleText;
    return out;
  }
  const auto t = static_cast<std::int32_t>(t64);
  if (timeTransform != 0 && t - 1 < 1) {
    out.Text = kNoPreviousText;
    return out;
  }
  if (variable == nullptr) {
    out.Text = kDomainErrorText;
    return out;
  }
  // Strings are returned as they stand: transformations are ignored and Value stays 0.
  if (variable->Kind == VariableKind::String) {
    out.Text = variable->StringValueAt(t);
    return out;
  }

  bool ok = true;
  double x = variable->ValueAt(t);
  ok = Scale(x, scaleTransform, true);
  if (ok && timeTransform != 0) {
    double y = variable->ValueAt(t - 1);
    ok = Scale(y, scaleTransform, false);
    if (ok) {
      if (timeTransform == TimeTransform::Difference) {
        x = x - y;
      } else if (timeTransform == TimeTransform::Percentage) {
        // The divisor is the scaled value: under Log a previous value of 1 becomes 0 and gives the
        // error text. The result is a fraction, so 110 after 100 gives 0.1.
        if (y == 0) ok = false;
        else x = (x - y) / y;
      }
    }
  }
  // z repeats the steps taken for x on the base values, so like is compared with like: a growth of
  // 0.1 against a base growth of 0.05 leaves 0.05 as Difference and 1 as Percentage.
  double z = 0.0;
  if (ok && baseTransform != 0) {
    z = variable->BaseValueAt(t);
    ok = Scale(z, scaleTransform, false);
    if (ok && timeTransform != 0) {
      double w = variable->BaseValueAt(t - 1);
      ok = Scale(w, scaleTransform, false);
      if (ok) {
        if (timeTransform == TimeTransform::Difference) {
          z = z - w;
        } else if (timeTransform == TimeTransform::Percentage) {
          if (w == 0) ok = false;
          else z = (z - w) / w;
        }
      }
    }
  }
  if (ok) {
    if (baseTransform == BaseTransform::Difference) {
      x = x - z;
    } else if (baseTransform == BaseTransform::Percentage) {
      if (z == 0) ok = false;
      else x = (x - z) / z;
    }
  }
  if (!ok) {
    out.Value = 0.0;
    out.Text = kDomainErrorText;
    return out;
  }
  out.Value = x;
  out.Text = variable->FormatValue(x);
  return out;
}

}  // namespace qx::engine
