// The library's start: the format classes register their extensions, TIFF
// first, then PNG, so the PNG class is the latest registration for "PNG".
#include "imaging/dib_graphic.h"
#include "imaging/png_graphic.h"
#include "imaging/tiff_graphic.h"

namespace qx::imaging {

namespace {
bool started = false;
}

void ResetImagingLibrary() {
  ClearPictureFormats();
  started = false;
}

void StartImagingLibrary() {
  if (started) return;
  started = true;
  DisplayGamma = 2.2;
  RegisterPictureFormat("TIF", "TIFF file", [] { return std::make_unique<TTiffGraphic>(); });
  RegisterPictureFormat("TIFF", "TIFF file", [] { return std::make_unique<TTiffGraphic>(); });
  RegisterPictureFormat("PNG", "Portable Network Graphic", [] { return std::make_unique<TPngGraphic>(); });
}

}  // namespace qx::imaging
