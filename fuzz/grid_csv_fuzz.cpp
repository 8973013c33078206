// Arbitrary file text through the grid's CSV reader: the first byte picks
// the delimiter (detected, ";" or TAB), the line-break marker, the OEM
// conversion and whether fixed cells take data; the rest is the file. The
// text is read once into an empty grid and once appended.
#include <cstddef>
#include <cstdint>
#include <string>

#include "grid/grid_import.h"

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  grid::TGridModel model(2, 2);
  model.FixedRows = 1;
  grid::TGridImporter importer(model);
  importer.Delimiter = "\0;\t,"[options & 3];
  importer.TildeLineBreaks = (options & 4) != 0;
  importer.OemConvert = (options & 8) != 0;
  importer.IncludeFixedCells = (options & 16) == 0;
  importer.FixedCols = 1;
  importer.ImportCSVText(text, false);
  importer.ImportCSVText(text, true);
  return 0;
}
