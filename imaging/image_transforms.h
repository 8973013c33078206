// Picture transforms: the base (apply in place or into another picture, with
// progress in percent) and the negative transform.
#pragma once

#include <string>

#include "imaging/dib_graphic.h"

namespace qx::imaging {

class TImageTransform {
 public:
  virtual ~TImageTransform() = default;
  virtual std::string ClassName() const { return "TImageTransform"; }
  // Transforms Graphic in place.
  virtual void Apply(TDibGraphic& graphic);
  // Leaves Source as it is and puts the result into Dest.
  virtual void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest);

  TProgressEvent OnProgress;

 protected:
  void Progress(std::int64_t position, std::int64_t min, std::int64_t max);
  int lastPercent_ = 255;
};

// Inverts a picture: grey and black-and-white rows bytewise, true colour per
// pixel, and the palette (not the pixels) of the colour formats.
class TNegativeTransform : public TImageTransform {
 public:
  std::string ClassName() const override { return "TNegativeTransform"; }
  void Apply(TDibGraphic& graphic) override;
  void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
};

}  // namespace qx::imaging
