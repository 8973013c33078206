/*
 * Keeps decoded pictures in a sorted list under pixel and byte budgets, turns BMP, PNG and JPEG
 * bytes into bitmaps with masks, and passes bitmaps to a canvas for stretched drawing. Loading
 * runs one way: the bytes are sniffed, a reader decodes them, the mask is taken from the decoded
 * colours, and only then is the picture adapted to the screen depth. The readers throw on bad
 * data, and the stream and file loaders turn that into a null result. In the cache, heldPixels_
 * ties adding, erasing, extra charges and MakeRoom together, so each change to the entries must
 * adjust it. AddObject checks no budget itself, so a caller that wants the limits kept has to call
 * MakeRoom first.
 */
#include "html/image_cache.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "html/dither.h"
#include "html/gif_image.h"
#include "html/page_budget.h"
#include "html/png_image.h"
#include "platform/core/paths.h"

namespace qx::html {

// ---- the cache -------------------------------------------------------------------

namespace {

// Orders keys with ASCII a to z folded to upper case, so "a.png" and "A.PNG" count as equal. Bytes
// compare as unsigned, which puts the \x01 of reduced keys ahead of printable characters and bytes
// from 0x80 up behind them. The binary searches below rely on the entries being sorted by exactly
// this order.
bool KeyLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto ux = static_cast<unsigned char>(x >= 'a' && x <= 'z' ? x - 32 : x);
    const auto uy = static_cast<unsigned char>(y >= 'a' && y <= 'z' ? y - 32 : y);
    return ux < uy;
  });
}

}  // namespace

int TStringBitmapList::IndexOf(const std::string& key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const auto& e, const std::string& k) { return KeyLess(e.first, k); });
  // lower_bound stops at the first entry not less than the key, so the key is present only if it
  // is not less than that entry either.
  if (it == entries_.end() || KeyLess(key, it->first)) return -1;
  return static_cast<int>(it - entries_.begin());
}

// Several waiters may stand under one key. This map uses the plain string order, so unlike the
// entries its keys must match in case. The waiter pointer serves only as an identity and is not
// followed here.
void TStringBitmapList::AddWaiter(const std::string& key, const void* waiter, TDrawSizeOf drawSize) {
  waiters_.emplace(key, std::make_pair(waiter, std::move(drawSize)));
}

void TStringBitmapList::RemoveWaiter(const std::string& key, const void* waiter) {
  const auto [from, to] = waiters_.equal_range(key);
  for (auto it = from; it != to; ++it)
    if (it->second.first == waiter) {
      // Erasing invalidates the iterator, so the loop must end here; one call removes one
      // registration, even if the same waiter was added twice.
      waiters_.erase(it);
      return;
    }
}

bool TStringBitmapList::WantedLarger(const std::string& key, const void* except, int w, int h,
                                     std::int64_t pixels) const {
  const auto [from, to] = waiters_.equal_range(key);
  for (auto it = from; it != to; ++it) {
    if (it->second.first == except) continue;
    int ow = 0, oh = 0;
    // A waiter with no size function, or whose function returns false, counts as wanting the whole
    // picture. An area equal to Pixels is not larger, and the product is taken in 64 bits so that
    // big sizes do not overflow.
    if (!it->second.second || !it->second.second(w, h, ow, oh) || static_cast<std::int64_t>(ow) * oh > pixels)
      return true;
  }
  return false;
}

// The position found for the duplicate check is also the insertion point, which keeps the list
// sorted. On a duplicate the passed item is destroyed on return, with the counters untouched.
bool TStringBitmapList::AddObject(const std::string& key, std::unique_ptr<TBitmapItem> item) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const auto& e, const std::string& k) { return KeyLess(e.first, k); });
  if (it != entries_.end() && !KeyLess(key, it->first)) return false;
  if (item) {
    ++item->UseCount;
    // The charge has to be made before the item is moved into the list, because the pointer is
    // null afterwards.
    heldPixels_ += PicturePixels(item->Picture.get());
  }
  entries_.insert(it, {key, std::move(item)});
  return true;
}

// Undoes the charge of AddObject, then drops the entry. The pixel count is worked out anew, so a
// picture whose size or frame count changed while cached would leave heldPixels_ off. The picture
// itself lives on while someone else shares it.
void TStringBitmapList::Erase(int index) {
  const auto at = entries_.begin() + index;
  if (at->second) heldPixels_ -= PicturePixels(at->second->Picture.get());
  entries_.erase(at);
}

int TStringBitmapList::IndexOfReduced(const std::string& key) const {
  // Cuts the size off a reduced key: for the key "A.PNG" (5 characters) this leaves 7, namely
  // \x01, the name and \x01. The closing \x01 keeps "A" from matching the reduced pictures of
  // "AB".
  const std::string prefix = ReducedCacheKey(key, 0, 0).substr(0, key.size() + 2);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), prefix,
                             [](const auto& e, const std::string& k) { return KeyLess(e.first, k); });
  // The search folds case but this comparison is exact, so the key must be spelled in the same
  // case as when it was stored.
  if (it == entries_.end() || it->first.compare(0, prefix.size(), prefix) != 0) return -1;
  return static_cast<int>(it - entries_.begin());
}

int TStringBitmapList::SmallestReduced(const std::string& key, int width, int height) const {
  const std::string prefix = ReducedCacheKey(key, 0, 0).substr(0, key.size() + 2);
  int best = -1;
  std::int64_t bestPixels = 0;
  // Walks the neighbouring entries that share the prefix. Their sizes sort as text, so "100x50"
  // stands before "20x10", and the whole group must be looked at rather than stopping at the first
  // fit. When there is no such entry the start is -1 and the loop does not run.
  for (int i = IndexOfReduced(key); i >= 0 && i < Count() && Key(i).compare(0, prefix.size(), prefix) == 0; ++i) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(Item(i).Picture.get());
    if (!bitmap || bitmap->Width() < width || bitmap->Height() < height) continue;
    const std::int64_t pixels = static_cast<std::int64_t>(bitmap->Width()) * bitmap->Height();
    // The strict comparison keeps the earlier entry when two have the same area.
    if (best < 0 || pixels < bestPixels) {
      best = i;
      bestPixels = pixels;
    }
  }
  return best;
}


// Evicts one idle entry at a time and tests the limits again, since Erase lowers heldPixels_. With
// a budget of 100, 90 held and 30 wanted, dropping an idle picture of 20 gives 70 + 30 = 100,
// which fits. A negative windowBytes switches the second limit off. Entries already evicted stay
// gone when the answer is false, and if the pages alone exceed windowBytes, all idle pictures go
// before that answer comes.
bool TStringBitmapList::MakeRoom(std::int64_t pixels, std::int64_t budget, std::int64_t windowBytes) {
  const auto full = [&] {
    return heldPixels_ + pixels > budget ||
           (windowBytes >= 0 && WindowBytes() + pixels * kPictureByteFactor > windowBytes);
  };
  while (full()) {
    int victim = -1;
    for (int i = 0; i < Count(); ++i) {
      const TBitmapItem& item = Item(i);
      if (item.UseCount > 0) continue;
      // IdleLoads picks the oldest entry; on a tie the lowest index wins. The scan begins afresh
      // after each eviction because Erase shifts the indices.
      if (victim < 0 || item.IdleLoads > Item(victim).IdleLoads) victim = i;
    }
    if (victim < 0) return false;
    Erase(victim);
  }
  return true;
}

std::int64_t TStringBitmapList::IdleReducedPixels() const {
  std::int64_t pixels = 0;
  // Reduced pictures are told from whole ones only by the leading \x01 of their key.
  for (const auto& [key, item] : entries_)
    if (!key.empty() && key[0] == '\x01' && item->UseCount <= 0) pixels += PicturePixels(item->Picture.get());
  return pixels;
}

// Raises both counters, so that Clear can drop the entries and still keep these pixels charged.
// Eviction cannot free them; ReleaseExtra must later be given the same amount.
void TStringBitmapList::ChargeExtra(std::int64_t pixels) {
  extraPixels_ += pixels;
  heldPixels_ += pixels;
}

void TStringBitmapList::ReleaseExtra(std::int64_t pixels) {
  extraPixels_ -= pixels;
  heldPixels_ -= pixels;
}

std::int64_t PicturePixels(const TPictureBase* picture) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(picture))
    return static_cast<std::int64_t>(bitmap->Width()) * bitmap->Height();
  // An animation counts its frames plus one composing surface: 100 x 50 with 10 frames is 5000 *
  // 11 = 55000 pixels. A frame count below 1 is taken as 1. A null picture fails both casts and
  // counts as 0.
  if (const auto* gif = dynamic_cast<const TGIFImage*>(picture))
    return static_cast<std::int64_t>(gif->Width) * gif->Height * (std::max(gif->FrameCount, 1) + 1);
  return 0;
}

std::string ReducedCacheKey(const std::string& key, int width, int height) {
  // For "A.PNG" at 320 x 200 the key is \x01, "A.PNG", \x01, "320x200". IndexOfReduced and
  // SmallestReduced depend on this layout.
  return "\x01" + key + "\x01" + std::to_string(width) + "x" + std::to_string(height);
}

// The checked at() throws std::out_of_range for a bad index, including -1, which becomes a huge
// unsigned value. An index holds only until the next insertion or erasure.
TBitmapItem& TStringBitmapList::Item(int index) const { return *entries_.at(static_cast<std::size_t>(index)).second; }
const std::string& TStringBitmapList::Key(int index) const {
  return entries_.at(static_cast<std::size_t>(index)).first;
}

// The use taken here is given back through ReleaseUse. The shared pointer keeps the picture alive
// in any case; it is the use count that keeps the entry from being evicted.
std::shared_ptr<TPictureBase> TStringBitmapList::TakePicture(int index) {
  TBitmapItem& item = Item(index);
  item.IdleLoads = 0;
  ++item.UseCount;
  return item.Picture;
}

void TStringBitmapList::ReleaseUse(const std::string& key) {
  // Goes by key because indices shift as entries come and go; a key no longer in the list, as
  // after Clear, is ignored.
  const int i = IndexOf(key);
  if (i >= 0) --Item(i).UseCount;
}

void TStringBitmapList::AgeCache() {
  // Runs backwards so that erasing does not shift entries still to be visited. Entries in use age
  // too, and so may be freed at the first load after their release. With KeepCount 4, an entry
  // untouched since IdleLoads was 0 goes at the fifth call, when the count reaches 5.
  for (int i = Count() - 1; i >= 0; --i) {
    TBitmapItem& item = Item(i);
    ++item.IdleLoads;
    if (item.IdleLoads > KeepCount && item.UseCount < 1) Erase(i);
  }
}

void TStringBitmapList::SetKeepCount(int n) {
  // Applies the new limit at once without ageing anything, so a lower count frees memory now
  // instead of at the next load.
  for (int i = Count() - 1; i >= 0; --i) {
    const TBitmapItem& item = Item(i);
    if (item.IdleLoads > n && item.UseCount <= 0) Erase(i);
  }
  KeepCount = n;
}

// ---- sniffing --------------------------------------------------------------------

int SniffImageFile(const std::string& fileName) {
  std::ifstream file(SystemName(fileName), std::ios::binary);
  char head[8] = {};
  // A file shorter than 8 bytes fails the read but still leaves a count, and those bytes are
  // sniffed. Only a file that yields nothing, or cannot be opened, gives 0 here.
  if (!file.read(head, sizeof head) && file.gcount() <= 0) return 0;
  return SniffImageFormat(head, static_cast<std::size_t>(file.gcount()));
}

// Each test checks the size before touching the bytes. For a GIF the fifth byte decides: "GIF89a"
// gives 3, and any other character in that place gives 2.
int SniffImageFormat(const void* bytes, std::size_t size) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  if (size >= 5 && std::memcmp(b, "GIF8", 4) == 0) return b[4] == '9' ? 3 : 2;
  if (size >= 2 && b[0] == 'B' && b[1] == 'M') return 1;
  if (size >= 4 && b[0] == 0x89 && std::memcmp(b + 1, "PNG", 3) == 0) return 4;
  if (size >= 2 && b[0] == 0xFF && b[1] == 0xD8) return 5;
  return 0;
}

bool PngTransparencyChunk(TStream& stream) {
  // Remembered so that the position can be put back at the end, on the normal path and after an
  // exception alike.
  const std::int64_t start = stream.Position();
  bool answer = false;
  try {
    stream.SetPosition(0);
    unsigned char sig[8];
    static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (stream.Read(sig, 8) == 8 && std::memcmp(sig, kSignature, 8) == 0) {
      const std::int64_t size = stream.Size();
      while (true) {
        unsigned char head[8];
        if (stream.Read(head, 8) != 8) break;
        // PNG lengths are big-endian and cover only the chunk's data, not its type or the 4-byte
        // checksum behind it; hence the + 4 wherever a chunk is skipped.
        const std::uint32_t length =
            (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) | (std::uint32_t{head[2]} << 8) | head[3];
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        // A length that runs past the data ends the walk.
        if (static_cast<std::int64_t>(length) + 4 > size - stream.Position()) break;
        if (type == "IHDR") {
          unsigned char h[13] = {};
          if (length < 13 || stream.Read(h, 13) != 13) break;
          // Byte 9 of the header is the colour type: 2 is truecolour, 3 is palette. Other types
          // end the walk with false, even if a tRNS chunk follows.
          if (h[9] != 2 && h[9] != 3) break;
          stream.Seek(length - 13 + 4, SeekOrigin::Current);
        } else if (type == "tRNS") {
          answer = true;
          break;
        } else if (type == "IDAT") {
          // The standard places tRNS before the image data, so nothing after the first IDAT needs
          // reading.
          break;
        } else {
          stream.Seek(length + 4, SeekOrigin::Current);
        }
      }
    }
  } catch (...) {
  }
  stream.SetPosition(start);
  return answer;
}

// ---- readers ---------------------------------------------------------------------

namespace {

// Puts the value together byte by byte, so neither alignment nor the machine's byte order matters,
// and throws when the field runs past the data.
std::uint32_t Le32(const std::string& s, std::size_t at) {
  if (at + 4 > s.size()) throw std::runtime_error("bitmap data ends early");
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
int Le16(const std::string& s, std::size_t at) {
  if (at + 2 > s.size()) throw std::runtime_error("bitmap data ends early");
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// Scales a masked field to 0..255. For pixel 0x4000 and mask 0x7C00 the shift is 10, the field 16
// and its maximum 31, giving 16 * 255 / 31 = 131. An empty mask must return early, as the search
// for its lowest bit would find none.
int ChannelOf(std::uint32_t pixel, std::uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const std::uint32_t max = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

std::unique_ptr<TBitmap> ReadBmp(const std::string& s) {
  // 26 bytes are the 14-byte file header and the smallest, 12-byte info header; fields further on
  // are checked as Le16 and Le32 read them.
  if (s.size() < 26 || s[0] != 'B' || s[1] != 'M') throw std::runtime_error("not a bitmap");
  const std::uint32_t offBits = Le32(s, 10), headerSize = Le32(s, 14);
  int width, height, bpp;
  std::uint32_t compression = 0, clrUsed = 0;
  std::size_t paletteAt = 14 + headerSize, entryBytes = 4;
  if (headerSize == 12) {
    width = Le16(s, 18);
    height = static_cast<std::int16_t>(Le16(s, 20));
    bpp = Le16(s, 24);
    entryBytes = 3;
  } else if (headerSize >= 40) {
    width = static_cast<std::int32_t>(Le32(s, 18));
    height = static_cast<std::int32_t>(Le32(s, 22));
    bpp = Le16(s, 28);
    compression = Le32(s, 30);
    clrUsed = Le32(s, 46);
  } else {
    throw std::runtime_error("unknown bitmap header");
  }
  const bool topDown = height < 0;
  // A negative height marks rows stored top-down. INT32_MIN is refused because it has no positive
  // counterpart for std::abs.
  if (height == INT32_MIN || width <= 0 || height == 0) throw std::runtime_error("bad bitmap size");
  height = std::abs(height);
  if (static_cast<std::int64_t>(width) * height > PicturePixelCeiling()) throw std::runtime_error("bitmap too large");
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  if (compression == 3 && (bpp == 16 || bpp == 32)) {
    // Both cases come to offset 54: a 40-byte header is followed by the masks (14 + 40), while a
    // longer one holds them at that place.
    const std::size_t at = headerSize == 40 ? paletteAt : 54;
    for (int i = 0; i < 3; ++i) masks[i] = Le32(s, at + 4 * static_cast<std::size_t>(i));
    if (headerSize == 40) paletteAt += 12;
  } else if (compression != 0 && !(compression == 1 && bpp == 8) && !(compression == 2 && bpp == 4)) {
    throw std::runtime_error("unsupported bitmap compression");
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw std::runtime_error("bad bit count");
  auto result = std::make_unique<TBitmap>(width, height, bpp <= 8 ? bpp : 24);
  if (bpp <= 8) {
    // A colour count of 0, or one above what the bit depth can index, means a full palette. With 4
    // bits and a count of 10, ten entries are read and the other six stay black, so each possible
    // index has a colour.
    const std::size_t n = clrUsed && clrUsed <= (1u << bpp) ? clrUsed : (std::size_t{1} << bpp);
    result->Palette.assign(std::size_t{1} << bpp, kBlackRef);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = paletteAt + i * entryBytes;
      if (at + 3 > s.size()) throw std::runtime_error("bitmap palette ends early");
      result->Palette[i] = RGBRef(static_cast<unsigned char>(s[at + 2]), static_cast<unsigned char>(s[at + 1]),
                                  static_cast<unsigned char>(s[at]));
    }
  }
  auto rowOf = [&](int fileRow) { return topDown ? fileRow : height - 1 - fileRow; };
  if (compression == 1 || compression == 2) {
    // Run-length encoded rows, bottom-up; pixels the runs skip stay 0.
    std::size_t p = offBits;
    int x = 0, y = 0;
    // The column advances even outside the picture, so an overlong run is clipped at the right
    // edge instead of spilling into the next row.
    auto put = [&](int v) {
      if (x < width && y < height) result->SetIndex(x, rowOf(y), v & ((1 << bpp) - 1));
      ++x;
    };
    while (p + 1 < s.size() && y < height) {
      const int n = static_cast<unsigned char>(s[p]), v = static_cast<unsigned char>(s[p + 1]);
      p += 2;
      if (n > 0) {
        // In the 4-bit form the two halves of the byte alternate: n = 5 with 0x12 gives 1, 2, 1,
        // 2, 1.
        for (int i = 0; i < n; ++i) put(bpp == 8 ? v : (i % 2 ? v & 0x0F : v >> 4));
      } else if (v == 0) {
        x = 0;
        ++y;
      } else if (v == 1) {
        break;
      } else if (v == 2) {
        if (p + 1 >= s.size()) break;
        x += static_cast<unsigned char>(s[p]);
        y += static_cast<unsigned char>(s[p + 1]);
        p += 2;
      } else {
        // A literal run of v pixels, padded to an even number of bytes: with 4 bits, v = 5 takes 3
        // bytes and the cursor moves by 4. A run cut off by the end of the data stops decoding,
        // and the pixels set so far are returned, whereas uncompressed data that is too short
        // throws.
        const std::size_t bytes = bpp == 8 ? static_cast<std::size_t>(v) : (static_cast<std::size_t>(v) + 1) / 2;
        if (p + bytes > s.size()) break;
        for (int i = 0; i < v; ++i) {
          const int b = static_cast<unsigned char>(s[p + static_cast<std::size_t>(bpp == 8 ? i : i / 2)]);
          put(bpp == 8 ? b : (i % 2 ? b & 0x0F : b >> 4));
        }
        p += (bytes + 1) & ~std::size_t{1};
      }
    }
    return result;
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which rounds up to 4 words, or
  // 16 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap, and dividing avoids a product
  // that might overflow. The last row must have its padding as well.
  if (offBits > s.size() || (s.size() - offBits) / stride < static_cast<std::size_t>(height))
    throw std::runtime_error("bitmap data ends early");
  for (int fy = 0; fy < height; ++fy) {
    const auto* row =
        reinterpret_cast<const unsigned char*>(s.data() + offBits + stride * static_cast<std::size_t>(fy));
    const int y = rowOf(fy);
    for (int x = 0; x < width; ++x) {
      switch (bpp) {
        case 1: result->SetIndex(x, y, (row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: result->SetIndex(x, y, (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F); break;
        case 8: result->SetIndex(x, y, row[x]); break;
        case 24: result->SetPixel(x, y, RGBRef(row[3 * x + 2], row[3 * x + 1], row[3 * x])); break;
        case 16: {
          const std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
          result->SetPixel(x, y, RGBRef(ChannelOf(v, masks[0]), ChannelOf(v, masks[1]), ChannelOf(v, masks[2])));
          break;
        }
        default: {
          const std::uint32_t v = std::uint32_t{row[4 * x]} | (std::uint32_t{row[4 * x + 1]} << 8) |
                                  (std::uint32_t{row[4 * x + 2]} << 16) | (std::uint32_t{row[4 * x + 3]} << 24);
          result->SetPixel(x, y, RGBRef(ChannelOf(v, masks[0]), ChannelOf(v, masks[1]), ChannelOf(v, masks[2])));
        }
      }
    }
  }
  return result;
}

namespace {

// pub has to stay the first member: libjpeg keeps a pointer to it, and JpegErrorExit casts that
// pointer back to the whole struct.
struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg expects its error handler not to return. The jump leads to the setjmp of the function
// that called the library, which must still be running.
void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

// The size a JPEG is decoded at, at 1/Scale of its own (1, 2, 4 or 8), and
// its own size; false when its header cannot be read.
bool JpegSizes(const std::string& bytes, int scale, int& width, int& height, int& ownWidth, int& ownHeight) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JpegErrorExit;
  errors.pub.output_message = JpegQuiet;
  // Set before the decoder is created so that a failure there lands here too; cinfo starts zeroed,
  // so it can be destroyed even then.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(scale);
  jpeg_calc_output_dimensions(&cinfo);
  // The size comes from the library because it rounds up: a width of 101 at 1/8 gives 13, not 12.
  // DecodeJpeg insists on the same numbers.
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  ownWidth = static_cast<int>(cinfo.image_width);
  ownHeight = static_cast<int>(cinfo.image_height);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Decodes at 1/Scale straight into Out's rows, which JpegSizes measured;
// false on any libjpeg error. Nothing of C++ is made between the jump's mark
// and the jump: the row buffer is the decoder's own.
bool DecodeJpeg(const std::string& bytes, int scale, TBitmap& out) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JpegErrorExit;
  errors.pub.output_message = JpegQuiet;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(scale);
  jpeg_start_decompress(&cinfo);
  // The loop below writes by the bitmap's width and reads three bytes per pixel, so any other size
  // or component count has to be turned away first.
  if (static_cast<int>(cinfo.output_width) != out.Width() || static_cast<int>(cinfo.output_height) != out.Height() ||
      cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  JSAMPARRAY row =
      (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 3, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
    TColorRef* to = out.RgbRow(y);
    const unsigned char* in = row[0];
    for (int x = 0; x < out.Width(); ++x) to[x] = RGBRef(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
  }
  // After an early break this call raises libjpeg's error for missing rows, so an incomplete
  // picture returns false.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

// Measures at full size first, lets the caller choose a scale from that, and measures again if it
// is reduced. The ceiling applies to the reduced size, so 4000 x 3000 at scale 4 is judged as 1000
// x 750. The natural size is written only for a reduced picture; otherwise the caller's values
// remain.
std::unique_ptr<TBitmap> ReadJpeg(const std::string& bytes, TDecodeSize* decode) {
  int width = 0, height = 0, ownWidth = 0, ownHeight = 0;
  if (!JpegSizes(bytes, 1, width, height, ownWidth, ownHeight) || width <= 0 || height <= 0)
    throw std::runtime_error("bad JPEG data");
  int scale = decode != nullptr && decode->Scale ? decode->Scale(ownWidth, ownHeight) : 1;
  if (scale != 2 && scale != 4 && scale != 8) scale = 1;
  if (scale > 1 && !JpegSizes(bytes, scale, width, height, ownWidth, ownHeight))
    throw std::runtime_error("bad JPEG data");
  // Past the page's ceiling: refused before any pixel is held.
  if (static_cast<std::int64_t>(width) * height > PicturePixelCeiling()) throw std::runtime_error("JPEG too large");
  auto result = std::make_unique<TBitmap>(width, height, 24);
  if (!DecodeJpeg(bytes, scale, *result)) throw std::runtime_error("bad JPEG data");
  if (decode != nullptr && scale > 1) {
    decode->NaturalWidth = ownWidth;
    decode->NaturalHeight = ownHeight;
  }
  return result;
}

// ---- loading ---------------------------------------------------------------------

namespace {

// The PNG transparency chunk as the standard means it: the palette entries
// whose alpha is 0, or the key colour of a truecolour picture.
std::unique_ptr<TBitmap> PngMask(const TPNGImage& png) {
  const TChunkIHDR* header = png.Chunks.HeaderChunk();
  const TChunkTRNS* trns = png.Chunks.First<TChunkTRNS>();
  if (!header || !trns) return nullptr;
  // A truecolour picture has no palette to look up, so its mask marks the pixels of the key
  // colour.
  if (header->ColorType() == 2)
    return png.Transparent ? MakeTransparencyMask(png, true, png.TransparentColor) : nullptr;
  if (header->ColorType() != 3) return nullptr;
  auto mask = TBitmap::NewMask(png.Width(), png.Height());
  const std::string& alpha = trns->ChunkData;
  for (int y = 0; y < png.Height(); ++y)
    for (int x = 0; x < png.Width(); ++x) {
      int entry = png.Index(x, y);
      if (header->BitDepth() == 2) entry %= 4;  // 2-bit pixels were widened to 4 bits
      // Only alpha 0 becomes transparent; partly transparent entries are drawn opaque, as are
      // entries beyond the end of a short chunk.
      if (static_cast<std::size_t>(entry) < alpha.size() && alpha[static_cast<std::size_t>(entry)] == 0)
        mask->SetIndex(x, y, 1);
    }
  return mask;
}

}  // namespace

std::unique_ptr<TBitmap> LoadImageFromStream(TStream* stream, std::uint8_t& transparencyMode,
                                             std::unique_ptr<TBitmap>& mask, TDecodeSize* decode) {
  mask.reset();
  if (!stream) return nullptr;
  try {
    if (stream->Size() < 20) return nullptr;
    stream->SetPosition(0);
    const std::string bytes = stream->ReadRest();
    const int format = SniffImageFormat(bytes.data(), bytes.size());
    std::unique_ptr<TBitmap> result;
    std::unique_ptr<TBitmap> pngMask;
    if (format == 5) {
      transparencyMode = tmNone;
      result = ReadJpeg(bytes, decode);
    } else if (format == 4) {
      // A chunk that is found overrides the caller's wish for the lower-left colour. The scan does
      // its own rewinding, so it does not matter that the stream has been read to its end.
      if (PngTransparencyChunk(*stream)) transparencyMode = tmPngChunk;
      TPNGImage png;
      TMemoryStream m(bytes);
      png.LoadFromStream(m);
      // The mask must be built before the pixels are moved out of png below.
      if (transparencyMode == tmPngChunk) pngMask = PngMask(png);
      // The decoded pixels move to the result (a picture may take 64 MB).
      result = std::make_unique<TBitmap>(std::move(static_cast<TBitmap&>(png)));
    } else if (format == 1) {
      result = ReadBmp(bytes);
    } else {
      return nullptr;
    }
    if (transparencyMode == tmLowerLeft)
      mask = MakeTransparencyMask(*result, false, 0);
    else if (transparencyMode == tmPngChunk)
      mask = std::move(pngMask);
    // Without a usable mask the picture is reported as opaque, so tmPngChunk on return comes with
    // a mask.
    if (transparencyMode == tmPngChunk && !mask) transparencyMode = tmNone;
    return AdaptToScreen(std::move(result));
  } catch (...) {
    mask.reset();
    return nullptr;
  }
}

std::unique_ptr<TBitmap> LoadImageFromFile(const std::string& fileName, std::uint8_t& transparencyMode,
                                           std::unique_ptr<TBitmap>& mask, TDecodeSize* decode) {
  mask.reset();
  std::error_code ec;
  // The error_code form makes a missing file a plain null instead of an exception; the try below
  // covers a file that fails while being read.
  if (!std::filesystem::is_regular_file(SystemName(fileName), ec)) return nullptr;
  try {
    TMemoryStream m;
    m.LoadFromFile(fileName);
    return LoadImageFromStream(&m, transparencyMode, mask, decode);
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<TBitmap> AdaptToScreen(std::unique_ptr<TBitmap> bitmap) {
  if (!bitmap) return bitmap;
  if (ScreenColorDepth <= 8) {
    // When ReduceForScreen gives nothing, the picture is used with the colours it has.
    if (auto reduced = ReduceForScreen(bitmap.get())) return reduced;
    return bitmap;
  }
  if (bitmap->Indexed()) return bitmap->ToTrueColor();
  return bitmap;
}

std::vector<TColorRef> DuplicatePalette(const std::vector<TColorRef>& palette) {
  if (ScreenColorDepth > 8 || palette.empty()) return {};
  return std::vector<TColorRef>(
      palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256)));
}

// ---- drawing ---------------------------------------------------------------------

void DrawMaskedStretched(THtmlCanvas& canvas, const TBitmap& bitmap, const TBitmap* mask, int destWidth, int destHeight,
                         int x, int y) {
  if (canvas.Monochrome()) return;
  canvas.StretchPicture({x, y, x + destWidth, y + destHeight}, bitmap, mask);
}

void StretchBitmapDIB(THtmlCanvas& canvas, int x, int y, const TBitmap* bitmap, int destWidth, int destHeight) {
  if (!bitmap) return;
  canvas.StretchPicture({x, y, x + destWidth, y + destHeight}, *bitmap, nullptr);
}

void StretchMaskedDIB(THtmlCanvas& canvas, int x, int y, const TBitmap& picture, const TBitmap& mask, int sourceY,
                      int sourceHeight, int destWidth, int destHeight) {
  if (picture.Empty() || sourceHeight <= 0) return;
  sourceY = std::clamp(sourceY, 0, picture.Height());
  // Cuts the band at the picture's lower edge: with 100 rows, a band of 20 from row 90 keeps 10,
  // and these are still stretched over the full destHeight.
  sourceHeight = std::min(sourceHeight, picture.Height() - sourceY);
  if (sourceHeight <= 0) return;
  if (sourceY == 0 && sourceHeight == picture.Height()) {
    canvas.StretchPicture({x, y, x + destWidth, y + destHeight}, picture, &mask);
    return;
  }
  // A partial band is copied into a bitmap of its own, so that no rows outside it take part in the
  // stretching.
  TBitmap band(picture.Width(), sourceHeight, 24);
  auto bandMask = TBitmap::NewMask(picture.Width(), sourceHeight);
  for (int row = 0; row < sourceHeight; ++row)
    for (int col = 0; col < picture.Width(); ++col) {
      band.SetPixel(col, row, picture.Pixel(col, sourceY + row));
      // Pixels the mask does not reach count as opaque, so a mask smaller than the picture is
      // accepted.
      const bool clear =
          col < mask.Width() && sourceY + row < mask.Height() && mask.MaskTransparent(col, sourceY + row);
      bandMask->SetIndex(col, row, clear ? 1 : 0);
    }
  canvas.StretchPicture({x, y, x + destWidth, y + destHeight}, band, bandMask.get());
}

// Skips pixels of the colour, then collects those that differ, row by row. In a row 6 wide with
// the colour at columns 0 and 3, the runs are 1 to 3 and 4 to 6, right edges excluded. A row that
// ends in the colour adds no empty run.
std::vector<THtmlRect> OpaqueRegion(const TBitmap& bitmap, TColorRef color) {
  std::vector<THtmlRect> runs;
  color &= 0xFFFFFF;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int x = 0;
    while (x < bitmap.Width()) {
      while (x < bitmap.Width() && bitmap.Pixel(x, y) == color) ++x;
      const int start = x;
      while (x < bitmap.Width() && bitmap.Pixel(x, y) != color) ++x;
      if (x > start) runs.push_back({start, y, x, y + 1});
    }
  }
  return runs;
}

}  // namespace qx::html
