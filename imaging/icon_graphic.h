// The icon picture class: reads the first image of an icon file into a
// true-colour picture and writes a picture as a 32-by-32 icon (colour image
// and an all-opaque mask), with an icon reader and writer of our own.
#pragma once

#include <string>

#include "imaging/dib_graphic.h"

namespace qx::imaging {

// The system's standard icon size.
constexpr int kIconSize = 32;

class TIconGraphic : public TGraphicOf<TIconGraphic> {
 public:
  std::string ClassName() const override { return "TIconGraphic"; }
  void SaveToStream(TStream& stream) override;
  void ReadImage(TStream& stream, int index) override;
};

// Writes a picture as an icon into Stream (the picture itself when it is an
// icon picture, else through an icon picture assigned from it): what a
// class-library icon then loads from.
void AssignToIcon(TDibGraphic& graphic, TStream& stream);

}  // namespace qx::imaging
