// The page engine's GIF reader as a picture of the picture library: the
// graphic registered for "GIF" while the page engine's GIF unit runs, so a
// GIF file the program reads by file (imaging::LoadPictureFile) comes
// through it.
#pragma once

#include <string>

#include "imaging/dib_graphic.h"
#include "platform/core/streams.h"

namespace qx::html {

// Reads the first image of a GIF into a true-colour picture of the file's
// screen size (transparent pixels black); "Corrupt GIF Image" when the file
// cannot be read.
class TGIFImageGraphic : public imaging::TGraphicOf<TGIFImageGraphic> {
 public:
  std::string ClassName() const override { return "TGIFImage"; }
  void ReadImage(TStream& stream, int index) override;
};

constexpr const char* kGifImageExtension = "GIF";
constexpr const char* kGifImageDescription = "GIF Image";

// Registers TGIFImageGraphic as "GIF", "GIF Image"; the finish removes it.
void StartGifImageUnit();
void FinishGifImageUnit();

}  // namespace qx::html
