/*
 * Reads and writes PNG images as a list of chunks attached to a bitmap. Loading checks the
 * signature, collects the chunks with their checksums verified, and then runs AfterLoad on each in
 * list order; the first IDAT decodes the merged pixel data into the bitmap, using the header,
 * palette and gamma found through the list. Saving completes the list and lets the chunks rebuild
 * their bytes from the bitmap, header first, because later chunks read its colour type. A registry
 * maps four-letter types to chunk classes, and errors are raised as EPNGImageException.
 */
#include "html/png_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "html/compression_streams.h"

namespace qx::html {

void RaisePngError(const std::string& text) {
  throw EPNGImageException("Portable Network Graphics format handler error\r\n\r\n" + text);
}

namespace {

// Each byte is widened to unsigned 32 bits before its shift, since a top byte of 128 or more would
// overflow a signed int when shifted by 24.
std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The table for the reflected CRC-32, built on the first call. Each entry runs one byte value
// through eight shift steps: 128 shifts down to 1 in seven, and the eighth gives 0xEDB88320.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::unique_ptr<TChunkClasses>& ChunkClassesInstance() {
  static std::unique_ptr<TChunkClasses> instance;
  return instance;
}

// Computes a * b / c in 64 bits, rounding halves up for non-negative input: 1, 1, 2 gives (2 + 2)
// / 4 = 1. A zero divisor gives -1.
int MulDivHalfUp(int a, int b, int c) {
  return c == 0 ? -1 : static_cast<int>((static_cast<std::int64_t>(a) * b * 2 + c) / (2 * c));
}

}  // namespace

// The checksum runs over the type and then the data, but not the length field. With length 0 the
// data pointer is not read, so it may be null.
std::uint32_t ChunkCrc(const TChunkType& type, const char* data, std::size_t length) {
  const auto& t = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : type) c = t[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  for (std::size_t i = 0; i < length; ++i) c = t[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// ---- the chunk classes -----------------------------------------------------------

const TChunkClasses::TPair& TChunkClasses::Item(int index) const {
  if (index < 0 || index >= Count()) RaisePngError("The chunk class index especified is  out of range.");
  return items_[static_cast<std::size_t>(index)];
}

int TChunkClasses::IndexOfClass(const std::type_index& chunkClass) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].ChunkClass.Class == chunkClass) return static_cast<int>(i);
  return -1;
}

int TChunkClasses::IndexOfType(const TChunkType& type) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Type == type) return static_cast<int>(i);
  return -1;
}

// Returns null for an unregistered type, and callers then fall back to a plain TChunk. The type
// asked for is set explicitly, because the constructor finds its type by class and would take the
// first entry of a class registered under several.
std::unique_ptr<TChunk> TChunkClasses::NewChunk(const TChunkType& type, TChunkList* list) const {
  const int i = IndexOfType(type);
  if (i < 0) return nullptr;
  std::unique_ptr<TChunk> chunk = items_[static_cast<std::size_t>(i)].ChunkClass.Create(list);
  chunk->ChunkType = type;
  return chunk;
}

// Creates and fills the registry on first use, and again after FreeChunkClasses. A reference taken
// before that call must not be used after it.
TChunkClasses& ChunkClasses() {
  std::unique_ptr<TChunkClasses>& instance = ChunkClassesInstance();
  if (!instance) {
    instance = std::make_unique<TChunkClasses>();
    instance->Add<TChunkIEND>("IEND");
    instance->Add<TChunkIHDR>("IHDR");
    instance->Add<TChunkGAMA>("gAMA");
    instance->Add<TChunkIDAT>("IDAT");
    instance->Add<TChunkPLTE>("PLTE");
    instance->Add<TChunkTEXT>("tEXt");
    instance->Add<TChunkTRNS>("tRNS");
  }
  return *instance;
}

void FreeChunkClasses() { ChunkClassesInstance().reset(); }

// ---- chunks ----------------------------------------------------------------------

TChunk::TChunk(TChunkList* list, const std::type_info& chunkClass) : ChunkList(list) {
  const TChunkClasses& classes = ChunkClasses();
  const int i = classes.IndexOfClass(std::type_index(chunkClass));
  if (i >= 0) ChunkType = classes.Item(i).Type;
}

// Width and height are the first two big-endian numbers of the header. Data too short to hold them
// reads as 0, which DecodeImage rejects.
std::uint32_t TChunkIHDR::Width() const {
  return ChunkData.size() >= 4 ? Be32(reinterpret_cast<const unsigned char*>(ChunkData.data())) : 0;
}
std::uint32_t TChunkIHDR::Height() const {
  return ChunkData.size() >= 8 ? Be32(reinterpret_cast<const unsigned char*>(ChunkData.data()) + 4) : 0;
}

// Turns the three-byte entries into colours, passing each sample through the gamma table when one
// applies. An empty chunk or a size that is not a multiple of 3 raises an error; entries past the
// 256th are ignored.
std::vector<TColorRef> TChunkPLTE::MakePalette() const {
  if (ChunkData.size() % 3 != 0 || ChunkData.empty())
    RaisePngError("The current image being loaded has an invalid palette!");
  const TChunkGAMA* gamma = ChunkList->GammaChunk();
  const std::size_t n = std::min<std::size_t>(ChunkData.size() / 3, 256);
  std::vector<TColorRef> p(n);
  for (std::size_t i = 0; i < n; ++i) {
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
      const auto v = static_cast<unsigned char>(ChunkData[3 * i + static_cast<std::size_t>(k)]);
      rgb[k] = gamma ? gamma->GammaTable[v] : v;
    }
    p[i] = RGBRef(rgb[0], rgb[1], rgb[2]);
  }
  return p;
}

TColorRef TChunkTRNS::KeyColour() const {
  const TChunkIHDR* h = ChunkList->HeaderChunk();
  if (!h || h->ColorType() != 2)
    RaisePngError("Can not get transparency information because the current image color type is not RGB (value 3)");
  // Three samples of two bytes each are needed; a shorter chunk gives colour 0.
  if (ChunkData.size() < 6) return 0;
  int rgb[3];
  for (int k = 0; k < 3; ++k) {
    const int hi = static_cast<unsigned char>(ChunkData[2 * static_cast<std::size_t>(k)]);
    const int lo = static_cast<unsigned char>(ChunkData[2 * static_cast<std::size_t>(k) + 1]);
    // The samples are reduced as the image's are: the value at depth 8, the high byte at 16.
    rgb[k] = h->BitDepth() == 16 ? hi : (((hi << 8) | lo) & 0xFF);
  }
  return RGBRef(rgb[0], rgb[1], rgb[2]);
}

// Builds the table that corrects samples for display and its inverse for saving. The chunk stores
// gamma times 100000, so 45455 gives an exponent close to 1 and nearly unchanged samples. Until
// Built is set, GammaChunk does not offer this chunk.
void TChunkGAMA::AfterLoad() {
  Built = false;
  if (ChunkData.size() < 4) return;
  const double g = Be32(reinterpret_cast<const unsigned char*>(ChunkData.data())) / 100000.0;
  if (g <= 0) return;  // a zero gamma is no gamma
  InverseGammaTable.fill(0);
  for (int i = 0; i < 256; ++i) {
    const int v = static_cast<int>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / (g * 2.2))));
    GammaTable[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    // Several inputs may share one output, and the last one wins: at gamma 1.0 both 127 and 128
    // become 186, so the inverse of 186 is 128.
    InverseGammaTable[GammaTable[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
  }
  Built = true;
}

// The tables are copied along with the data, because Assign does not run AfterLoad on the copies.
void TChunkGAMA::AssignChunk(const TChunk& source) {
  TChunk::AssignChunk(source);
  if (const auto* g = dynamic_cast<const TChunkGAMA*>(&source)) {
    GammaTable = g->GammaTable;
    InverseGammaTable = g->InverseGammaTable;
    Built = g->Built;
  }
}

void TChunkIDAT::AfterLoad() {
  // Only the first data chunk holds the image (the others were merged into it).
  if (ChunkList->First<TChunkIDAT>() == this) ChunkList->Owner->DecodeImage(ChunkData);
}

// ---- the list --------------------------------------------------------------------

TChunk& TChunkList::Item(int index) const {
  if (index < 0 || index >= Count()) RaisePngError("The chunk index especified is out of the range.");
  return *items_[static_cast<std::size_t>(index)];
}

// Only the first chunk can be the header; an IHDR further down the list counts as missing.
TChunkIHDR* TChunkList::HeaderChunk() const {
  return items_.empty() ? nullptr : dynamic_cast<TChunkIHDR*>(items_.front().get());
}

TChunkGAMA* TChunkList::GammaChunk() const {
  // A gamma chunk after the image data comes too late to apply (the
  // standard puts it before); one with value 0 is ignored.
  for (const auto& c : items_) {
    if (dynamic_cast<TChunkIDAT*>(c.get())) return nullptr;
    if (auto* g = dynamic_cast<TChunkGAMA*>(c.get())) return g->Built ? g : nullptr;
  }
  return nullptr;
}

// Reads length, type, data and checksum, and returns the chunk now in the list. The chunk is added
// only after its checksum matches, so a failure here leaves the list as it was.
TChunk* TChunkList::ReadChunk(TStream& stream) {
  unsigned char head[8];
  stream.ReadBuffer(head, 8);
  const std::uint32_t length = Be32(head);
  TChunkType type;
  std::memcpy(type.data(), head + 4, 4);
  // A length beyond the stream is a broken file, not a reason to allocate it.
  const std::int64_t left = stream.Size() - stream.Position();
  // The data and the four checksum bytes must both fit in what is left: an empty chunk needs 4
  // more bytes. The sum is made in 64 bits so that it cannot wrap.
  if (length > 0x7FFFFFFFu || static_cast<std::int64_t>(length) + 4 > left)
    RaisePngError("Can't read the PNG image, it has corrupted data. ");
  std::unique_ptr<TChunk> chunk = ChunkClasses().NewChunk(type, this);
  if (!chunk) {
    // Bit 0x20 makes a letter lower case, and a lower-case first letter marks a chunk that a
    // decoder may ignore. An unknown type such as "abCD" is kept as a plain chunk, while "ABCD"
    // stops the load.
    if (!(type[0] & 0x20))
      RaisePngError("The currently being loaded image contains critical(s) chunk(s) not reconized by the decoder.");
    chunk = std::make_unique<TChunk>(this);
  }
  chunk->ChunkType = type;
  chunk->ChunkData.resize(length);
  if (length > 0) stream.ReadBuffer(chunk->ChunkData.data(), length);
  unsigned char crc[4];
  stream.ReadBuffer(crc, 4);
  if (Be32(crc) != ChunkCrc(type, chunk->ChunkData.data(), length))
    RaisePngError("Can't read the PNG image, it has corrupted data. ");
  // The data of an image may be split over several IDAT chunks that form one compressed stream.
  // Later pieces are appended to the first in file order and their own chunk objects are dropped,
  // so the list holds one IDAT after loading.
  if (dynamic_cast<TChunkIDAT*>(chunk.get())) {
    if (TChunkIDAT* first = First<TChunkIDAT>()) {
      first->ChunkData += chunk->ChunkData;
      return first;
    }
  }
  TChunk* result = chunk.get();
  items_.push_back(std::move(chunk));
  return result;
}

// ---- the image -------------------------------------------------------------------

TPNGImage::TPNGImage() : Chunks(this) {}

// The old chunks and bitmap are cleared before anything is read, so a failed load does not bring
// back the previous image.
void TPNGImage::LoadFromStream(TStream& stream) {
  Chunks.Clear();
  static_cast<TBitmap&>(*this) = TBitmap();
  unsigned char signature[8] = {};
  static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (stream.Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
    RaisePngError("Invalid Portable Graphics Network image, it has an invalid file header.");
  while (true) {
    TChunk* c = Chunks.ReadChunk(stream);
    // Reading ends at IEND or at the end of the stream; bytes after IEND are left unread.
    if (dynamic_cast<TChunkIEND*>(c) || stream.Position() >= stream.Size()) break;
  }
  const TChunkIHDR* header = Chunks.HeaderChunk();
  if (!header)
    RaisePngError("This PNG image is invalid, the IHDR chunk is either not present or it isn't the first chunk.");
  // The exact size guarantees that the header fields used during decoding are present.
  if (header->ChunkData.size() != 13)
    RaisePngError("This PNG image is invalid, the IHDR chunk is either not present or it isn't the first chunk.");
  if (!Chunks.First<TChunkIDAT>()) RaisePngError("The current image being loaded has no data and could not be loaded.");
  // List order matters: a gamma chunk placed before the image data has built its tables by the
  // time the IDAT chunk decodes. The header was checked above because DecodeImage uses it without
  // a null test.
  for (int i = 0; i < Chunks.Count(); ++i) Chunks.Item(i).AfterLoad();
  if (const TChunkTRNS* t = Chunks.First<TChunkTRNS>(); t && header->ColorType() == 2) {
    TransparentColor = t->KeyColour();
    Transparent = true;
  }
}

// Checks the header, sets up the bitmap and palette, then inflates, unfilters and converts the
// rows, one by one or in seven interlace passes. Alpha samples are counted in the row size but not
// stored.
void TPNGImage::DecodeImage(const std::string& data) {
  const TChunkIHDR& h = *Chunks.HeaderChunk();
  const std::uint32_t width = h.Width(), height = h.Height();
  const int depth = h.BitDepth(), type = h.ColorType();
  int samples = 0;
  switch (type) {
    case 0:
    case 3: samples = 1; break;
    case 2: samples = 3; break;
    case 4: samples = 2; break;
    case 6: samples = 4; break;
    default: RaisePngError("Could not read the image because it has an unknown color type.");
  }
  // Depths below 8 are accepted only with one sample per pixel; convert relies on that when it
  // picks bits out of a byte.
  const bool depthOk = type == 0   ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
                       : type == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                                   : (depth == 8 || depth == 16);
  if (!depthOk) RaisePngError("The image has a bit depth that its color type does not allow.");
  // Each side is limited before the product is compared, so the 64-bit multiplication cannot
  // overflow and both sides fit an int.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      static_cast<std::int64_t>(width) * height > PicturePixelCeiling())
    RaisePngError("The image has a size that cannot be held.");
  if (h.InterlaceMethod() > 1) RaisePngError("The image has an unknown interlace method.");

  // The bitmap and its palette.
  const int w = static_cast<int>(width), hgt = static_cast<int>(height);
  const TChunkGAMA* gamma = Chunks.GammaChunk();
  // Colour images become 24 bits per pixel. Depth 2 is held in 4 bits, and 16-bit grey in 8.
  const int bpp = type == 2 || type == 6 ? 24 : (depth == 1 ? 1 : (depth <= 4 ? 4 : 8));
  static_cast<TBitmap&>(*this) = TBitmap(w, hgt, bpp);
  if (type == 0 || type == 4) {
    // Grey levels are spread evenly over 0 to 255: at depth 2 the four entries are 0, 85, 170 and
    // 255. Depth 16 needs only 256 entries because just the high byte is kept.
    const int n = depth == 16 ? 256 : 1 << depth;
    Palette.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      int v = MulDivHalfUp(i, 255, n - 1);
      if (gamma) v = gamma->GammaTable[static_cast<std::size_t>(v)];
      Palette[static_cast<std::size_t>(i)] = RGBRef(v, v, v);
    }
  } else if (type == 3) {
    const TChunkPLTE* plte = Chunks.First<TChunkPLTE>();
    if (!plte) RaisePngError("The current image requeries a palette but it is not avaliable.");
    Palette = plte->MakePalette();
  }
  // Two-bit pixels are stored as 0, 5, 10 and 15, and their remainders by 4 are 0, 1, 2 and 3.
  // Repeating the palette every four entries therefore gives stored index 10 the colour of value
  // 2. Absent entries become 0.
  if (depth == 2 && bpp == 4 && Palette.size() < 16) {
    std::vector<TColorRef> p(16);
    for (std::size_t i = 0; i < 16; ++i) p[i] = i % 4 < Palette.size() ? Palette[i % 4] : 0;
    Palette = p;
  }

  // The distance in bytes to the matching byte of the pixel on the left, used by the filters. It
  // is at least 1 even for smaller pixels, and 6 for 16-bit RGB.
  const int unit = std::max(1, depth * samples / 8);
  // Rounds up to whole bytes: 10 pixels of 1 bit take 2 bytes.
  auto rowBytesOf = [&](std::int64_t pixels) { return static_cast<std::size_t>((depth * samples * pixels + 7) / 8); };
  // One output value per pixel: an index for grey and palette images, a colour otherwise.
  auto convert = [&](const std::uint8_t* row, std::int64_t count, auto&& put) {
    for (std::int64_t i = 0; i < count; ++i) {
      if (type == 0 || type == 3 || type == 4) {
        int v;
        if (depth < 8) {
          const std::int64_t bit = i * depth;
          // The leftmost pixel sits in the highest bits. At depth 2, pixel 5 starts at bit 10, so
          // it is byte 1 shifted right by 8 - 2 - 2 = 4.
          v = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
          if (depth == 2) v *= 5;
        } else {
          v = row[i * unit];  // 8 bits, or the high byte of 16
        }
        put(i, static_cast<TColorRef>(v));
      } else {
        const std::uint8_t* p = row + i * unit;
        // At depth 16 the step is 2, which takes the high byte of each sample.
        const int step = depth / 8;
        int r = p[0], g = p[step], b = p[2 * step];
        if (gamma) {
          r = gamma->GammaTable[static_cast<std::size_t>(r)];
          g = gamma->GammaTable[static_cast<std::size_t>(g)];
          b = gamma->GammaTable[static_cast<std::size_t>(b)];
        }
        put(i, RGBRef(r, g, b));
      }
    }
  };
  // Undoes the row's filter in place, from left to right, so the bytes to the left are already
  // restored when used. Both buffers begin with the filter byte, and n counts only the bytes after
  // it.
  auto unfilter = [&](std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
    const int filter = row[0];
    std::uint8_t* x = row + 1;
    const std::uint8_t* up = prior + 1;
    const std::size_t u = static_cast<std::size_t>(unit);
    switch (filter) {
      case 0: break;
      case 1:
        for (std::size_t i = u; i < n; ++i) x[i] = static_cast<std::uint8_t>(x[i] + x[i - u]);
        break;
      case 2:
        for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<std::uint8_t>(x[i] + up[i]);
        break;
      case 3:
        // The sum is made in int before halving, so 200 and 100 average to 150 instead of wrapping
        // at 256.
        for (std::size_t i = 0; i < n; ++i)
          x[i] = static_cast<std::uint8_t>(x[i] + ((i >= u ? x[i - u] : 0) + up[i]) / 2);
        break;
      case 4:
        for (std::size_t i = 0; i < n; ++i) {
          const int a = i >= u ? x[i - u] : 0, b = up[i], c = i >= u ? up[i - u] : 0;
          // Picks the neighbour closest to a + b - c: left 10, up 20 and upper left 15 give 15, so
          // the upper left is used. Ties prefer left, then up, and ChooseFilter must use the same
          // order.
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          x[i] = static_cast<std::uint8_t>(x[i] + (pa <= pb && pa <= pc ? a : (pb <= pc ? b : c)));
        }
        break;
      default: RaisePngError("The image could not be loaded because it uses an unknown set of filter types.");
    }
  };

  TMemoryStream source(data);
  TZDecompressionStream z(source);
  z.Seek(0, SeekOrigin::Beginning);
  const std::size_t fullBytes = rowBytesOf(w);
  // The previous row starts as zeros, which is what the filters expect above the first row.
  // Swapping the buffers after each row makes the restored row the next prior one without a copy.
  std::vector<std::uint8_t> a(fullBytes + 1, 0), b(fullBytes + 1, 0);
  auto report = [&](int percent) {
    if (OnProgress) OnProgress(percent, "Drawing...");
  };
  if (h.InterlaceMethod() == 0) {
    for (int y = 0; y < hgt; ++y) {
      z.Read(a.data(), static_cast<std::int64_t>(fullBytes + 1));
      unfilter(a.data(), b.data(), fullBytes);
      if (bpp == 24) {
        TColorRef* out = RgbRow(y);
        convert(a.data() + 1, w, [&](std::int64_t i, TColorRef c) { out[i] = c; });
      } else {
        std::uint8_t* out = IndexRow(y);
        convert(a.data() + 1, w, [&](std::int64_t i, TColorRef c) { out[i] = static_cast<std::uint8_t>(c); });
      }
      std::swap(a, b);
      report(y * 100 / hgt);
    }
    return;
  }
  static const int rowStart[7] = {0, 0, 4, 0, 2, 0, 1}, colStart[7] = {0, 4, 0, 2, 0, 1, 0};
  static const int rowStep[7] = {8, 8, 8, 4, 4, 2, 2}, colStep[7] = {8, 8, 4, 4, 2, 2, 1};
  for (int pass = 0; pass < 7; ++pass) {
    // Counts the pixels of a row in this pass, rounding up. For width 5 the second pass has (5 + 8
    // - 4 - 1) / 8 = 1 pixel; for width 4 it has none.
    const std::int64_t passWidth = (static_cast<std::int64_t>(w) + colStep[pass] - colStart[pass] - 1) / colStep[pass];
    // An empty pass has no bytes in the stream, not even filter bytes, so reading for it would put
    // the later passes out of step.
    if (passWidth <= 0 || rowStart[pass] >= hgt) continue;
    const std::size_t bytes = rowBytesOf(passWidth);
    // Each pass is filtered as an image of its own, so its first row must not see the last row of
    // the pass before.
    std::fill(b.begin(), b.end(), 0);
    for (int y = rowStart[pass]; y < hgt; y += rowStep[pass]) {
      z.Read(a.data(), static_cast<std::int64_t>(bytes + 1));
      unfilter(a.data(), b.data(), bytes);
      // Spreads the packed pixels of a pass over the full row: in the fourth pass, pixel 2 goes to
      // column 2 + 2 * 4 = 10.
      auto column = [&](std::int64_t i) { return static_cast<int>(colStart[pass] + i * colStep[pass]); };
      if (bpp == 24)
        convert(a.data() + 1, passWidth, [&](std::int64_t i, TColorRef c) { SetPixel(column(i), y, c); });
      else
        convert(a.data() + 1, passWidth,
                [&](std::int64_t i, TColorRef c) { SetIndex(column(i), y, static_cast<int>(c)); });
      std::swap(a, b);
    }
    report(pass * 100 / 6);
  }
}

}  // namespace qx::html

// ---- writing ---------------------------------------------------------------------

namespace qx::html {

namespace {

void WriteBe32(TStream& s, std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  s.WriteBuffer(b, 4);
}

// Overwrites four bytes in place; the string must already reach at + 3.
void PutBe32(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v >> 24);
  s[at + 1] = static_cast<char>(v >> 16);
  s[at + 2] = static_cast<char>(v >> 8);
  s[at + 3] = static_cast<char>(v);
}

}  // namespace

void TChunk::WriteTo(TStream& stream) {
  if (ChunkType[3] & 0x20) return;
  // The length counts the data alone, so a chunk with n bytes of data takes n + 12 in the stream.
  WriteBe32(stream, static_cast<std::uint32_t>(ChunkData.size()));
  stream.WriteBuffer(ChunkType.data(), 4);
  if (!ChunkData.empty()) stream.WriteBuffer(ChunkData.data(), static_cast<std::int64_t>(ChunkData.size()));
  WriteBe32(stream, ChunkCrc(ChunkType, ChunkData.data(), ChunkData.size()));
}

void TChunkIHDR::SetValues(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace) {
  // Bytes 10 and 11, the compression and filter methods, stay 0, the only values the PNG standard
  // defines.
  ChunkData.assign(13, '\0');
  PutBe32(ChunkData, 0, width);
  PutBe32(ChunkData, 4, height);
  ChunkData[8] = static_cast<char>(depth);
  ChunkData[9] = static_cast<char>(colorType);
  ChunkData[12] = static_cast<char>(interlace);
}

void TChunkIHDR::WriteTo(TStream& stream) {
  TPNGImage& image = *ChunkList->Owner;
  // The header describes the bitmap as it is now, not the file it came from. Up to 8 bits per
  // pixel it is written as a palette image, so a loaded grey image is saved with a palette;
  // anything deeper becomes 8-bit RGB.
  const int bpp = image.BitsPerPixel();
  if (bpp <= 8)
    SetValues(static_cast<std::uint32_t>(image.Width()), static_cast<std::uint32_t>(image.Height()), bpp, 3,
              image.WriteInterlaced ? 1 : 0);
  else
    SetValues(static_cast<std::uint32_t>(image.Width()), static_cast<std::uint32_t>(image.Height()), 8, 2,
              image.WriteInterlaced ? 1 : 0);
  TChunk::WriteTo(stream);
}

// Rebuilds the data from the bitmap's palette, and writes nothing when that is empty. With a gamma
// chunk the colours go through the inverse table, since loading will apply the correction again.
void TChunkPLTE::WriteTo(TStream& stream) {
  const TPNGImage& image = *ChunkList->Owner;
  if (image.Palette.empty()) return;
  const TChunkGAMA* gamma = ChunkList->GammaChunk();
  ChunkData.clear();
  for (TColorRef c : image.Palette) {
    for (int v : {RedOfRef(c), GreenOfRef(c), BlueOfRef(c)})
      ChunkData += static_cast<char>(gamma ? gamma->InverseGammaTable[static_cast<std::size_t>(v)] : v);
  }
  TChunk::WriteTo(stream);
}

void TChunkTRNS::WriteTo(TStream& stream) {
  const TChunkIHDR* h = ChunkList->HeaderChunk();
  // The colour type tested is the one the header set when it was written just before, so a palette
  // image gets no such chunk.
  if (!h || h->ColorType() != 2) return;
  const TColorRef c = ChunkList->Owner->TransparentColor;
  ChunkData.clear();
  for (int v : {RedOfRef(c), GreenOfRef(c), BlueOfRef(c)}) {
    // Samples take two bytes each even at depth 8, so the high one is 0: a red of 255 is stored as
    // 0, 255.
    ChunkData += '\0';
    ChunkData += static_cast<char>(v);
  }
  TChunk::WriteTo(stream);
}

// The pixels are compressed only now, replacing whatever data the chunk held.
void TChunkIDAT::WriteTo(TStream& stream) {
  ChunkList->Owner->EncodeImage(ChunkData);
  TChunk::WriteTo(stream);
}

// An index out of range is moved to the nearest end, so inserting at 1 into an empty list puts the
// chunk first.
void TChunkList::Insert(int index, std::unique_ptr<TChunk> chunk) {
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, std::move(chunk));
}

// Destroys the chunk as well as unlinking it, so the caller's pointer is dead afterwards. A chunk
// of another list raises an error.
void TChunkList::Remove(TChunk* chunk) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->get() == chunk) {
      items_.erase(it);
      return;
    }
  RaisePngError(
      "The especified chunk is not inside the chunk list containing the method being used. The funcion could not be "
      "completed.");
}

// Leaves an empty image with header, data and end chunks in that order. The header values are only
// placeholders, since writing the header replaces them.
void TPNGImage::ResetChunks() {
  Chunks.Clear();
  auto header = std::make_unique<TChunkIHDR>(&Chunks);
  header->SetValues(0, 0, 2, 3, 0);
  if (Width() != 0 || Height() != 0) static_cast<TBitmap&>(*this) = TBitmap();
  Palette.clear();
  Chunks.Add(std::move(header));
  Chunks.Add(std::make_unique<TChunkIDAT>(&Chunks));
  Chunks.Add(std::make_unique<TChunkIEND>(&Chunks));
}

// Builds new chunks that belong to this list rather than sharing the source's, and copies the
// finished bitmap instead of decoding it again.
void TPNGImage::Assign(const TPNGImage& source) {
  Chunks.Clear();
  for (int i = 0; i < source.Chunks.Count(); ++i) {
    const TChunk& from = source.Chunks.Item(i);
    std::unique_ptr<TChunk> c = ChunkClasses().NewChunk(from.ChunkType, &Chunks);
    if (!c) c = std::make_unique<TChunk>(&Chunks);
    c->AssignChunk(from);
    Chunks.Add(std::move(c));
  }
  SetFilterSet(source.FilterSet);
  WriteInterlaced = source.WriteInterlaced;
  static_cast<TBitmap&>(*this) = static_cast<const TBitmap&>(source);
}

void TPNGImage::SaveToStream(TStream& stream) {
  static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  stream.WriteBuffer(kSignature, 8);
  if (Chunks.Count() == 0) {
    // An empty list gets the three chunks of a new image, keeping the bitmap.
    TBitmap keep = static_cast<const TBitmap&>(*this);
    ResetChunks();
    static_cast<TBitmap&>(*this) = keep;
  }
  if (!Chunks.HeaderChunk()) Chunks.Insert(0, std::make_unique<TChunkIHDR>(&Chunks));
  // Index 1 is directly behind the header, which puts the palette ahead of image data already in
  // the list.
  if (BitsPerPixel() <= 8 && !Chunks.First<TChunkPLTE>()) Chunks.Insert(1, std::make_unique<TChunkPLTE>(&Chunks));
  if (Transparent) {
    if (!Chunks.First<TChunkTRNS>()) Chunks.Insert(1, std::make_unique<TChunkTRNS>(&Chunks));
  } else {
    while (TChunkTRNS* t = Chunks.First<TChunkTRNS>()) Chunks.Remove(t);
  }
  if (!Chunks.First<TChunkIEND>()) Chunks.Add(std::make_unique<TChunkIEND>(&Chunks));
  if (!Chunks.First<TChunkIDAT>()) Chunks.Insert(1, std::make_unique<TChunkIDAT>(&Chunks));
  for (int i = 0; i < Chunks.Count(); ++i) Chunks.Item(i).WriteTo(stream);
}

// Tries the filters allowed by the bits of FilterSet, where bit t stands for filter t. It returns
// the number chosen, puts the filtered bytes in out, and leaves the raw row in prior for the next
// call.
int TPNGImage::ChooseFilter(const std::vector<std::uint8_t>& row, std::vector<std::uint8_t>& prior, int unit,
                            std::vector<std::uint8_t>& out) {
  const std::size_t n = row.size(), u = static_cast<std::size_t>(unit);
  std::vector<std::uint8_t> candidates[5];
  candidates[0] = row;
  for (int type = 1; type <= 4; ++type) {
    if (!(FilterSet & (1 << type))) continue;
    std::vector<std::uint8_t>& c = candidates[type];
    c.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const int a = i >= u ? row[i - u] : 0, b = prior[i], cc = i >= u ? prior[i - u] : 0;
      int pred = 0;
      if (type == 1) pred = a;
      if (type == 2) pred = b;
      if (type == 3) pred = (a + b) / 2;
      if (type == 4) {
        const int p = a + b - cc, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - cc);
        pred = pa <= pb && pa <= pc ? a : (pb <= pc ? b : cc);
      }
      // The difference wraps modulo 256, and the decoder's addition wraps back: 5 - 10 is stored
      // as 251, and 251 + 10 gives 5 again.
      c[i] = static_cast<std::uint8_t>(row[i] - pred);
    }
  }
  // This must follow the filtering above, which still needs the row before. The raw row is kept
  // because the decoder predicts from restored bytes.
  prior = row;
  int best = 0;
  if (FilterSet != 1) {
    // The score counts bytes equal to the four before them, as long runs compress well. For 10 to
    // 16 rising by 1, filter 1 gives 10 and then six ones, scoring 2 against 0 unfiltered. Ties
    // keep the lower number, and a row without such runs stays unfiltered.
    int bestScore = 0;
    for (int type = 0; type <= 4; ++type) {
      if (!(FilterSet & (1 << type))) continue;
      const std::vector<std::uint8_t>& c = candidates[type];
      int score = 0;
      if (n > 4)
        for (std::size_t k = 4; k < n; ++k)
          if (c[k] == c[k - 1] && c[k] == c[k - 2] && c[k] == c[k - 3] && c[k] == c[k - 4]) ++score;
      if (score > bestScore) {
        bestScore = score;
        best = type;
      }
    }
  }
  out = candidates[best];
  return best;
}

void TPNGImage::EncodeImage(std::string& data) {
  data.clear();
  WriteInterlaced = false;
  TMemoryStream target;
  {
    // The inner block ends the compressor's life before the bytes are taken from target.
    TZCompressionStream z(target);
    const int bpp = BitsPerPixel();
    const TChunkGAMA* gamma = Chunks.GammaChunk();
    const std::size_t rowBytes = bpp <= 8 ? (static_cast<std::size_t>(Width()) * static_cast<std::size_t>(bpp) + 7) / 8
                                          : static_cast<std::size_t>(Width()) * 3;
    std::vector<std::uint8_t> row(rowBytes), prior(rowBytes, 0), out;
    for (int y = 0; y < Height(); ++y) {
      // Small pixels are merged in with OR, so bits left from the previous row would corrupt this
      // one.
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < Width(); ++x) {
        if (bpp <= 8) {
          // The mask keeps an index within its own bits, so it cannot spill into the neighbouring
          // pixel. At 4 bits, pixel 3 starts at bit 12 and goes unshifted into the low half of
          // byte 1.
          const int v = Index(x, y) & ((1 << bpp) - 1);
          const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
          row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (v << (8 - bpp - bit % 8)));
        } else {
          const TColorRef c = Pixel(x, y);
          const int rgb[3] = {RedOfRef(c), GreenOfRef(c), BlueOfRef(c)};
          for (int k = 0; k < 3; ++k)
            row[static_cast<std::size_t>(3 * x + k)] =
                static_cast<std::uint8_t>(gamma ? gamma->InverseGammaTable[static_cast<std::size_t>(rgb[k])] : rgb[k]);
        }
      }
      // The pixel distance of 1 or 3 bytes must match what DecodeImage derives from the header
      // written for this bitmap.
      const std::uint8_t type = static_cast<std::uint8_t>(ChooseFilter(row, prior, bpp <= 8 ? 1 : 3, out));
      z.Write(&type, 1);
      if (!out.empty()) z.Write(out.data(), static_cast<std::int64_t>(out.size()));
    }
    // Finish comes after the last row and before target is read, so the compressed stream is
    // complete.
    z.Finish();
  }
  data = target.Bytes();
}

}  // namespace qx::html
