// Constant name tables (colours, line styles) and the small look-ups over
// names and type codes that views, editors and the loader share: colour and
// line-style indexes, drawing colours, object images, document modes, and
// the escapes in names carried by links.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::engine {

inline const std::array<std::string_view, 17> ColorNames = {
    "Default", "Black", "Maroon", "Green", "Olive", "Navy",   "Purple", "Teal",  "Silver",
    "Gray",    "Red",   "Lime",   "Yellow", "Blue", "Fuchsia", "Aqua",  "White"};
inline const std::array<std::string_view, 16> ColorNames16 = {
    "Black",    "Blue",      "Green",      "Cyan",      "Red",      "Magenta",
    "Brown",    "LightGray", "DarkGray",   "LightBlue", "LightGreen", "LightCyan",
    "LightRed", "LightMagenta", "Yellow",  "White"};
inline const std::array<std::string_view, 6> LineStyleNames = {
    "Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"};

struct RgbColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  bool operator==(const RgbColor&) const = default;
};

// Image index of an object type in the object image list.
int ObjectImageIndex(std::int32_t typeCode);
// Index of the blank-trimmed name in ColorNames (exact compare; 0 when none).
int ColorIndexOf(std::string_view name);
// Index of the blank-trimmed name in LineStyleNames (0 when none).
int LineStyleIndexOf(std::string_view name);
// Drawing colour of a ColorNames index (0, 1 and unknown: black).
RgbColor ColorOfIndex(int index);
// Document mode of a file extension such as ".htm".
int DocumentModeOf(std::string_view extension);
// Replaces "%XY" escapes in place (see the .cpp for the exact rule).
void DecodePercentEscapes(std::string& text);

}  // namespace qx::engine
