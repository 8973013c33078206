// Text dumps of a style sheet for golden tests: each key with the values its
// rules set (colours in hex as red, green, blue).
#pragma once

#include <cstdio>
#include <string>

#include "html/style_sheet.h"

namespace qx::html {

// The index matters only for whole numbers, where it tells a colour from a plain count; doubles
// print with six decimals and the rest goes in quotes.
inline std::string DumpValue(int index, const PropValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) {
    if (index == piColor || index == piBackgroundColor || index == piBorderColor) {
      if (*i == NoColor) return "none";
      char buf[32];
      // Red sits in the lowest byte, so 0x0000FF prints as #ff0000; the suffix keeps colours that
      // carry the flag apart from equal ones that don't.
      std::snprintf(buf, sizeof buf, "#%02x%02x%02x%s", *i & 0xFF, (*i >> 8) & 0xFF, (*i >> 16) & 0xFF,
                    (*i & HashColorFlag) ? " (#)" : "");
      return buf;
    }
    return std::to_string(*i);
  }
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return "\"" + TextOf(v) + "\"";
}

inline std::string DumpRules(const TStyleList& sheet) {
  std::string out;
  for (const auto& [key, rule] : sheet) {
    out += "[" + key + "]\n";
    const TProperties& p = *rule.Props;
    for (int i = 0; i < kPropertyCount; ++i) {
      const PropValue& v = p.Values[static_cast<std::size_t>(i)];
      if (IsEmptyValue(v)) continue;
      // A margin-to-left property holding NoValue counts as unset, as does a z-index of 0 below,
      // so a rule that sets z-index to 0 dumps like one that doesn't.
      if (i >= piMarginTop && i <= piLeft && IsIntValue(v) && std::get<std::int32_t>(v) == NoValue) continue;
      if (i == piZIndex && IsIntValue(v) && std::get<std::int32_t>(v) == 0) continue;
      out += "  " + std::string(kPropertyNames[i]) + ": " + DumpValue(i, v) + "\n";
    }
  }
  return out;
}

}  // namespace qx::html
