// The page engine's PNG reader as a picture of the picture library: the
// graphic registered for "PNG" while the page engine's PNG unit runs, and the
// unit's start and end (its chunk classes and that registration).
#pragma once

#include <string>

#include "imaging/dib_graphic.h"
#include "platform/core/streams.h"

namespace qx::html {

class TPNGImage;

// Reads and writes through TPNGImage: 1-, 4- and 8-bit pictures keep their
// palette, every other picture is true colour.
class TPNGImageGraphic : public imaging::TGraphicOf<TPNGImageGraphic> {
 public:
  std::string ClassName() const override { return "TPNGImage"; }
  void ReadImage(TStream& stream, int index) override;
  void SaveToStream(TStream& stream) override;

  // The picture of a page-engine bitmap, and the other way round.
  void AssignFromImage(const TPNGImage& image);
  void AssignToImage(TPNGImage& image) const;
};

constexpr const char* kPngImageExtension = "PNG";
constexpr const char* kPngImageDescription = "Portable Network Graphics";

// Fills the chunk-class registry and registers TPNGImageGraphic as "PNG",
// "Portable Network Graphics". Call it before the picture library starts, so
// that the library's own "PNG" class comes later and is the one found.
void StartPngImageUnit();
// Removes that registration and frees the chunk-class registry.
void FinishPngImageUnit();

}  // namespace qx::html
