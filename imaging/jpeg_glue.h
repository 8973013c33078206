// The libjpeg glue: creating and destroying compression and decompression
// objects, reading a decompression header's fields and setting compression
// and decompression parameters. libjpeg's fatal errors come back as a
// failed call, never as the end of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qx::imaging::jpeg {

struct JpegDecompressor;
struct JpegCompressor;

// Null when libjpeg cannot make the object.
JpegDecompressor* CreateDecompress();
void DestroyDecompress(JpegDecompressor* d);
JpegCompressor* CreateCompress();
void DestroyCompress(JpegCompressor* c);

struct JpegHeader {
  int ImageWidth = 0;
  int ImageHeight = 0;
  int Components = 0;
  int ColorSpace = 0;  // libjpeg's J_COLOR_SPACE value
  int DensityUnit = 0;
  int XDensity = 0;
  int YDensity = 0;
};

// Reads the header of a JPEG held in Bytes into the object and gives its
// fields; false (and the library's message) when the data is no JPEG.
bool ReadDecompressHeader(JpegDecompressor* d, const std::string& bytes, JpegHeader& header, std::string* error);
JpegHeader DecompressHeader(const JpegDecompressor* d);

// The whole picture of a JPEG held in Bytes, decoded: grey pictures one byte
// a pixel, every other kind three (red, green, blue), rows from the top
// without padding. A picture of more than MaxBytes pixel bytes is not
// decoded. False (and the library's message, or "Picture too large") when
// the data is no JPEG or is damaged.
struct JpegPixels {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 or 3
  int DensityUnit = 0;
  int XDensity = 0;
  int YDensity = 0;
  std::string Rows;
};
bool DecompressPixels(JpegDecompressor* d, const std::string& bytes, std::int64_t maxBytes, JpegPixels& pixels,
                      std::string* error);

enum class DecompressParam { OutColorSpace, ScaleNum, ScaleDenom, DctMethod, FancyUpsampling };
void SetDecompressParam(JpegDecompressor* d, DecompressParam param, int value);
int GetDecompressParam(const JpegDecompressor* d, DecompressParam param);

struct JpegCompressParams {
  int ImageWidth = 0;
  int ImageHeight = 0;
  int Components = 3;
  int InColorSpace = 2;  // JCS_RGB
  int DensityUnit = 1;   // dots per inch
  int XDensity = 72;
  int YDensity = 72;
  int Quality = 75;
  bool Progressive = false;
  bool Optimize = false;
};
// Sets the parameters (the library's defaults first); false on a libjpeg error.
bool SetCompressParams(JpegCompressor* c, const JpegCompressParams& p, std::string* error);

}  // namespace qx::imaging::jpeg
