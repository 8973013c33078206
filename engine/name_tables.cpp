/*
 * Translates names, type codes and file extensions into the small numbers and colours used for
 * display, and decodes percent escapes. The look-ups keep no state and answer unknown input with a
 * fallback value instead of an error.
 */
#include "engine/name_tables.h"

#include "engine/basic_object.h"
#include "platform/core/text.h"

namespace qx::engine {

int ObjectImageIndex(std::int32_t typeCode) {
  switch (typeCode) {
    case ObjectType::Project: return 12;
    case ObjectType::Experiment: return 1;
    case ObjectType::Model: return 2;
    case ObjectType::Equation: return 3;
    case ObjectType::Variable: return 4;
    case ObjectType::VariableList: return 5;
    case ObjectType::TimeView: return 6;
    case ObjectType::XYView: return 7;
    case ObjectType::Screen: return 9;
    case ObjectType::Spreadsheet: return 10;
    case ObjectType::Document: return 11;
    default: return 0;
  }
}

int ColorIndexOf(std::string_view name) {
  std::string t = TrimBlanks(name);
  // The loop stops before index 0, because 0 is both "Default" and the answer for an unknown name;
  // callers cannot tell the two apart. " Red " gives 10, while "red" gives 0.
  for (int i = static_cast<int>(ColorNames.size()) - 1; i >= 1; --i)
    if (t == ColorNames[static_cast<std::size_t>(i)]) return i;
  return 0;
}

int LineStyleIndexOf(std::string_view name) {
  std::string t = TrimBlanks(name);
  for (int i = static_cast<int>(LineStyleNames.size()) - 1; i >= 1; --i)
    if (t == LineStyleNames[static_cast<std::size_t>(i)]) return i;
  return 0;
}

RgbColor ColorOfIndex(int index) {
  // Index 8 ("Silver") draws the darker grey and 9 ("Gray") the lighter one,
  // the order of the 16-colour grid that picks them.
  static const RgbColor table[17] = {
      {0, 0, 0},       {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},   {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},   {255, 0, 255}, {0, 255, 255},   {255, 255, 255}};
  // An index outside the table gives the default RgbColor, which is black.
  if (index < 0 || index > 16) return {};
  return table[index];
}

int DocumentModeOf(std::string_view extension) {
  std::string e = UpperCase(extension);
  if (e == ".HTM") return 1;
  if (e == ".QXD") return 2;
  if (e == ".QXC") return 3;
  if (e == ".PNG" || e == ".BMP") return 5;
  return 4;
}

void DecodePercentEscapes(std::string& text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  // Going from the end keeps the positions still to be visited valid while the text shrinks. Only
  // digits and upper-case A to F have a value, anything else counts as 0: "%41" becomes "A" and
  // "%4G" becomes "@" (64). An escape worth 0, or one with fewer than two characters after the
  // percent sign, stays as it is.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] != '%') continue;
    int value = 0;
    if (i + 2 < text.size()) value = digit(text[i + 1]) * 16 + digit(text[i + 2]);
    if (value > 0) text.replace(i, 3, 1, static_cast<char>(value));
  }
}

}  // namespace qx::engine
