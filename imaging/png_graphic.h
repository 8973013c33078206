// The PNG picture class: reads PNG files of every colour type and bit depth
// into the six picture formats and writes them back, over libpng.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "imaging/dib_graphic.h"

namespace qx::imaging {

// Every PNG failure: libpng's own message or one of this class's.
class EPNGError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where libpng's warnings go (the drawing side shows them in a "PNG Error"
// box); the work goes on after each. Unset: warnings are dropped.
extern std::function<void(const std::string& message)> PngWarningHandler;

class TPngGraphic : public TGraphicOf<TPngGraphic> {
 public:
  std::string ClassName() const override { return "TPngGraphic"; }
  void SaveToStream(TStream& stream) override;
  void ReadImage(TStream& stream, int index) override;

  double Gamma = 0.5;
  TRgbColor BackgroundColor = 0;
  TRgbColor TransparentColor = 0;
  bool IgnoreFileBackground = false;
  std::uint8_t CompressionLevel = 1;
  bool Interlaced = true;
  bool WriteBackground = false;
  bool WriteTransparent = false;
};

}  // namespace qx::imaging
