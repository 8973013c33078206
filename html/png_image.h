// PNG pictures of the page engine: TPNGImage keeps the file's chunks in a
// list of chunk objects (header, palette, image data, transparency, gamma,
// text, end, and any ancillary chunk as a plain one) and decodes the image
// data into its bitmap: grey, truecolour and palette images with and without
// alpha (alpha dropped, 16-bit samples cut to their high byte, 2-bit pixels
// widened to 4 bits), the five filters, Adam7 interlace, gamma, and the
// transparent colour of truecolour images.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "html/html_picture.h"
#include "platform/core/streams.h"

namespace qx::html {

class EPNGImageException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Raises EPNGImageException with the handler's text in front of Text.
[[noreturn]] void RaisePngError(const std::string& text);

using TChunkType = std::array<char, 4>;
class TChunkList;
class TPNGImage;

class TChunk {
 public:
  // A plain chunk: type 0 until the reader or the caller sets it.
  explicit TChunk(TChunkList* list) : ChunkList(list) {}
  virtual ~TChunk() = default;
  virtual void AfterLoad() {}
  virtual void AssignChunk(const TChunk& source) {
    ChunkData = source.ChunkData;
    ChunkType = source.ChunkType;
  }
  // Length, type, data and CRC; a chunk whose fourth letter is lower case
  // writes nothing.
  virtual void WriteTo(TStream& stream);
  std::string TypeText() const { return std::string(ChunkType.data(), 4); }

  TChunkList* ChunkList;
  std::string ChunkData;
  TChunkType ChunkType{};

 protected:
  // A chunk of a registered class takes the type of the first registration
  // of its class (type 0 when the class is not registered).
  TChunk(TChunkList* list, const std::type_info& chunkClass);
};

class TChunkIHDR : public TChunk {
 public:
  explicit TChunkIHDR(TChunkList* list) : TChunk(list, typeid(TChunkIHDR)) { ChunkData.assign(13, '\0'); }
  // Rebuilds the header from the bitmap, then writes it.
  void WriteTo(TStream& stream) override;
  void SetValues(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace);
  std::uint32_t Width() const;
  std::uint32_t Height() const;
  int BitDepth() const { return Byte(8); }
  int ColorType() const { return Byte(9); }
  int CompressionMethod() const { return Byte(10); }
  int FilterMethod() const { return Byte(11); }
  int InterlaceMethod() const { return Byte(12); }

 private:
  int Byte(std::size_t i) const { return i < ChunkData.size() ? static_cast<unsigned char>(ChunkData[i]) : 0; }
};

class TChunkPLTE : public TChunk {
 public:
  explicit TChunkPLTE(TChunkList* list) : TChunk(list, typeid(TChunkPLTE)) {}
  // The palette's colours (at most 256), through the gamma table when there is one.
  std::vector<TColorRef> MakePalette() const;
  // The bitmap's palette (through the inverse gamma table); nothing at all
  // without one.
  void WriteTo(TStream& stream) override;
};

class TChunkIDAT : public TChunk {
 public:
  explicit TChunkIDAT(TChunkList* list) : TChunk(list, typeid(TChunkIDAT)) {}
  void AfterLoad() override;
  // Encodes the bitmap into one data chunk, then writes it.
  void WriteTo(TStream& stream) override;
};

class TChunkTRNS : public TChunk {
 public:
  explicit TChunkTRNS(TChunkList* list) : TChunk(list, typeid(TChunkTRNS)) {}
  TColorRef KeyColour() const;
  // The bitmap's transparent colour, for truecolour images only.
  void WriteTo(TStream& stream) override;
};

class TChunkGAMA : public TChunk {
 public:
  // Four data bytes holding the value 1.
  explicit TChunkGAMA(TChunkList* list) : TChunk(list, typeid(TChunkGAMA)) { ChunkData = std::string("\0\0\0\1", 4); }
  void AfterLoad() override;
  void AssignChunk(const TChunk& source) override;
  bool Built = false;
  std::array<std::uint8_t, 256> GammaTable{};
  std::array<std::uint8_t, 256> InverseGammaTable{};
};

class TChunkTEXT : public TChunk {
 public:
  explicit TChunkTEXT(TChunkList* list) : TChunk(list, typeid(TChunkTEXT)) { ChunkData.assign(2, '\0'); }
};

class TChunkIEND : public TChunk {
 public:
  explicit TChunkIEND(TChunkList* list) : TChunk(list, typeid(TChunkIEND)) {}
};

// A chunk class: its identity and its constructor.
struct TChunkClass {
  std::type_index Class;
  std::unique_ptr<TChunk> (*Create)(TChunkList* list);
  template <class T>
  static TChunkClass Of() {
    return {std::type_index(typeid(T)), [](TChunkList* list) -> std::unique_ptr<TChunk> { return std::make_unique<T>(list); }};
  }
};

// The chunk classes by type: pairs of four type bytes and a chunk class, in
// the order they were added. The reader creates every chunk through it.
class TChunkClasses {
 public:
  struct TPair {
    TChunkType Type;
    TChunkClass ChunkClass;
  };
  void Add(const TChunkType& type, const TChunkClass& chunkClass) { items_.push_back({type, chunkClass}); }
  template <class T>
  void Add(const char* type) {
    Add(TChunkType{type[0], type[1], type[2], type[3]}, TChunkClass::Of<T>());
  }
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises "The chunk class index especified is  out of range." outside 0..Count-1.
  const TPair& Item(int index) const;
  // The first pair of the class, or -1.
  int IndexOfClass(const std::type_index& chunkClass) const;
  // The pair of the type, or -1.
  int IndexOfType(const TChunkType& type) const;
  // A new chunk of the class registered for the type, null for an unregistered type.
  std::unique_ptr<TChunk> NewChunk(const TChunkType& type, TChunkList* list) const;

 private:
  std::vector<TPair> items_;
};

// The one registry, made on first use with the classes of "IEND", "IHDR",
// "gAMA", "IDAT", "PLTE", "tEXt" and "tRNS", in that order.
TChunkClasses& ChunkClasses();
// Frees the registry (the next use makes it again).
void FreeChunkClasses();

class TChunkList {
 public:
  explicit TChunkList(TPNGImage* owner) : Owner(owner) {}
  int Count() const { return static_cast<int>(items_.size()); }
  TChunk& Item(int index) const;
  void Add(std::unique_ptr<TChunk> chunk) { items_.push_back(std::move(chunk)); }
  void Insert(int index, std::unique_ptr<TChunk> chunk);
  void Remove(TChunk* chunk);
  void Clear() { items_.clear(); }
  // Reads one chunk; a data chunk after the first is merged into the first,
  // which is returned.
  TChunk* ReadChunk(TStream& stream);
  template <class T>
  T* First() const {
    for (const auto& c : items_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // The header (chunk 0) and the gamma chunk that counts: one that comes
  // before the image data with a usable value (null otherwise).
  TChunkIHDR* HeaderChunk() const;
  TChunkGAMA* GammaChunk() const;

  TPNGImage* Owner;

 private:
  std::vector<std::unique_ptr<TChunk>> items_;
};

// CRC-32 over the type bytes and then the data.
std::uint32_t ChunkCrc(const TChunkType& type, const char* data, std::size_t length);

class TPNGImage : public TBitmap {
 public:
  TPNGImage();
  // Reads a PNG stream; raises EPNGImageException (or a stream or
  // decompression error) on a bad file, keeping what was decoded.
  void LoadFromStream(TStream& stream);
  // Writes the bitmap as PNG, rebuilding the header, palette, transparency
  // and data chunks and writing every chunk of the list.
  void SaveToStream(TStream& stream);
  // An empty header (0 x 0, depth 2, palette), a data and an end chunk.
  void ResetChunks();
  void SetFilterSet(std::uint8_t set) { FilterSet = static_cast<std::uint8_t>(set | 1); }
  void Assign(const TPNGImage& source);
  // The filter type for a row of the writer (its filtered bytes in Out);
  // the row becomes Prior.
  int ChooseFilter(const std::vector<std::uint8_t>& row, std::vector<std::uint8_t>& prior, int unit,
                   std::vector<std::uint8_t>& out);

  // Percent and "Drawing..." while rows are decoded.
  std::function<void(int percent, const std::string& message)> OnProgress;
  std::uint8_t FilterSet = 0x1B;  // bit n: filter n may be chosen (None, Sub, Average, Paeth)
  bool WriteInterlaced = false;
  TChunkList Chunks;

 private:
  friend class TChunkIDAT;
  void DecodeImage(const std::string& data);
  void EncodeImage(std::string& data);
};

}  // namespace qx::html
