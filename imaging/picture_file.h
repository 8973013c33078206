// The one way the program reads a picture file: the library's own readers,
// chosen by what the file holds (PNG, TIFF, JPEG, icon, BMP and GIF are known
// by their first bytes), else by its extension (PCX, Targa and the other
// names of the bitmap format module, then the picture classes registered for
// the extension).
#pragma once

#include <memory>
#include <string>

#include "imaging/dib_graphic.h"

namespace qx::imaging {

// The picture of the file. A file that cannot be opened raises the file
// error ("Cannot open file ..."); a damaged picture the reader's own error
// (EImageError, EPNGError, ETiffError, EInvalidGraphic) with its message; a
// file of no kind the library reads EInvalidGraphic "Unknown picture file
// extension (.ext)".
std::unique_ptr<TDibGraphic> LoadPictureFile(const std::string& fileName);
// Whether LoadPictureFile takes the file for a kind it reads (by its first
// bytes or its name), without reading it whole; false when it cannot be
// opened.
bool IsPictureFile(const std::string& fileName);

}  // namespace qx::imaging
