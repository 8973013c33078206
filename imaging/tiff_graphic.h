// The TIFF picture class over libtiff: counts the images of a file, reads
// any one of them (strip, fax and RGBA paths), writes a one-image file and
// appends images; and the stream glue and field wrappers it reaches libtiff
// through (client open on our streams, silent handlers, a clock seam).
#pragma once

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

#include "imaging/dib_graphic.h"

typedef struct tiff TIFF;

namespace qx::imaging {

// Failures of libtiff calls: "ETiffError <step>".
class ETiffError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TTiffCompression : std::uint8_t {
  tcNone = 0,
  tcPackbits = 1,
  tcGroup3_1D = 2,
  tcGroup3_2D = 3,
  tcGroup4 = 4,
  tcZLib = 5,
  tcJPEG = 6,
};
// "None", "Packbits", "CCITT Group 3, 1D", ...
std::string TiffCompressionName(int compression);
// Whether a picture of Format may be written with Compression.
bool TiffCompressionAllowed(TImageFormat format, TTiffCompression compression);

// The time the DateTime tag records; tests set their own.
extern std::function<std::tm()> TiffClock;

class TTiffGraphic : public TGraphicOf<TTiffGraphic> {
 public:
  std::string ClassName() const override { return "TTiffGraphic"; }
  void Assign(const TDibGraphic* source) override;
  void SaveToStream(TStream& stream) override;
  int GetImageCount(TStream& stream) override;
  void ReadImage(TStream& stream, int index) override;
  void AppendToStream(TStream& stream) override;
  void NewImage(int width, int height, TImageFormat format, const TLogPalette* palette, int xDpi, int yDpi) override;

  TTiffCompression Compression() const { return compression_; }
  // Refuses a compression the format does not allow:
  // "%s compression not supported with %s images".
  void SetCompression(TTiffCompression value);
  int RowsPerStrip = 16;

 private:
  void ReadFrom(TStream& stream, int index);
  void WriteTo(TStream& stream, int mode);
  TTiffCompression compression_ = tcNone;
};

// ---- stream glue

// Mode 0 "r", 1 "w", 2 "a"; libtiff works on Stream from its offset 0. Null
// when libtiff refuses.
TIFF* OpenTiffStream(TStream& stream, int mode);
void CloseTiff(TIFF* tif);

// Field wrappers: each raises "ETiffError <call>: Tag = <tag>" when libtiff
// answers 0, and gives libtiff's result otherwise.
int TiffGetField(TIFF* tif, std::uint32_t tag, void* value);
int TiffGetField3(TIFF* tif, std::uint32_t tag, void* a, void* b, void* c);
int TiffSetIntField(TIFF* tif, std::uint32_t tag, int value);
int TiffSetFloatField(TIFF* tif, std::uint32_t tag, double value);
int TiffSetTextField(TIFF* tif, std::uint32_t tag, const std::string& value);
int TiffSetColormap(TIFF* tif, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue);

}  // namespace qx::imaging
