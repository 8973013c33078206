// Worksheet import: copies the cells of a worksheet ("in.wks", records of a
// 16-bit opcode and a 16-bit length, little-endian) into variables. The
// labels of row 0 name the variables of their columns (unknown names create
// variables); the cells of rows 1..Nobs become their observations.
#pragma once

#include <string>
#include <string_view>

namespace qx::engine {

// Imports the worksheet held in Bytes. Cells in columns above 255 and labels
// longer than 80 characters are ignored. A record that runs past the end of
// the data or is longer than a record may be (32,767 bytes) ends the import
// with a message; what was imported before it stays. Returns that message,
// empty when the whole worksheet was read.
std::string ImportWks(std::string_view bytes);

}  // namespace qx::engine
