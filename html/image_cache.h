// The page engine's pictures between loads and on their way in: the image
// cache (entries with use counts and aging by document loads), the format
// sniffer, the PNG transparency scan, the loaders that turn BMP, PNG and JPEG
// data into a bitmap ready for the screen with its transparency mask, and
// the routines that draw pictures (stretched, through a mask, by bands).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/html_container.h"
#include "html/html_picture.h"
#include "html/page_budget.h"
#include "platform/core/streams.h"

namespace qx::html {

// Transparency modes of pictures.
enum : std::uint8_t {
  tmNone = 0,       // opaque
  tmLowerLeft = 1,  // the colour of the lower-left pixel is transparent
  tmOwnMask = 2,    // the picture brings its own mask (a GIF's, or a colour the host named)
  tmPngChunk = 3,   // a PNG transparency chunk was found
};

// One cache entry. Pictures are shared: the cache and the image objects that
// show them hold them together, so a picture lives as long as either does.
class TBitmapItem {
 public:
  TBitmapItem(std::shared_ptr<TPictureBase> picture, std::uint8_t transparencyMode, std::shared_ptr<TBitmap> mask)
      : TransparencyMode(transparencyMode), Picture(std::move(picture)), MaskBitmap(std::move(mask)) {}
  int IdleLoads = 0;
  int UseCount = 0;
  std::uint8_t TransparencyMode;
  std::shared_ptr<TPictureBase> Picture;
  std::shared_ptr<TBitmap> MaskBitmap;
  // The size of the picture as its file has it, for a picture kept reduced
  // to the size it is drawn at; 0 when the picture is kept whole.
  int NaturalWidth = 0;
  int NaturalHeight = 0;
};

// The pixels a picture holds: a bitmap's, or an animation's frames and the
// surface its frames are composed on.
std::int64_t PicturePixels(const TPictureBase* picture);

// The cache key of a picture kept reduced to Width x Height: it begins with
// a character that no trimmed name begins with, and the keys of one name's
// reduced pictures stand together.
std::string ReducedCacheKey(const std::string& key, int width, int height);

// The cache: keys are image names upper-cased and trimmed, sorted.
class TStringBitmapList {
 public:
  // Adds the pair and takes a use of the item; false (nothing added) when
  // the key is present already.
  bool AddObject(const std::string& key, std::unique_ptr<TBitmapItem> item);
  // The position of a key, or -1.
  int IndexOf(const std::string& key) const;
  TBitmapItem& Item(int index) const;
  const std::string& Key(int index) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry's picture; it is no longer idle and has one more use.
  std::shared_ptr<TPictureBase> TakePicture(int index);
  void ReleaseUse(const std::string& key);
  // At the start of every document load: entries idle for more than
  // KeepCount loads that no document uses are freed.
  void AgeCache();
  void SetKeepCount(int n);
  void Clear() {
    entries_.clear();
    heldPixels_ = extraPixels_;
  }

  // The first reduced picture kept for a key, or -1.
  int IndexOfReduced(const std::string& key) const;
  // The smallest reduced picture kept for a key that is at least Width x
  // Height, or -1.
  int SmallestReduced(const std::string& key, int width, int height) const;
  // The pixels the cache's pictures hold, with what image objects hold
  // beside them (their own animation copies).
  std::int64_t HeldPixels() const { return heldPixels_; }
  // The pixels of the reduced pictures no document uses (kept for later
  // sizes of their pictures).
  std::int64_t IdleReducedPixels() const;
  // Makes room for a picture of Pixels within Budget, and within WindowBytes
  // for the window's pages and pictures together when given, freeing the
  // pictures that no document uses, the longest idle first; false when the
  // pictures in use leave no room.
  bool MakeRoom(std::int64_t pixels, std::int64_t budget, std::int64_t windowBytes = -1);
  // The bytes the window's pages are charged for their structures (the
  // cache is the one thing a window's frames share).
  void ChargePages(std::int64_t bytes) { pageBytes_ += bytes; }
  // What the pictures held are charged.
  std::int64_t PictureBytes() const { return heldPixels_ * kPictureByteFactor; }
  std::int64_t PageBytes() const { return pageBytes_; }
  // What the window holds: its pages' structures and its pictures.
  std::int64_t WindowBytes() const { return pageBytes_ + heldPixels_ * kPictureByteFactor; }
  // Pixels an image object holds outside the cache while it lives.
  void ChargeExtra(std::int64_t pixels);
  void ReleaseExtra(std::int64_t pixels);

  // ---- pictures the pages sharing the cache wait for (a frame set's frames
  // share one): an image waiting for the picture of Key (its address), drawn
  // at the size DrawSize gives for a picture of W x H (false: at the
  // picture's own size or a share of the line).
  using TDrawSizeOf = std::function<bool(int w, int h, int& width, int& height)>;
  void AddWaiter(const std::string& key, const void* waiter, TDrawSizeOf drawSize);
  void RemoveWaiter(const std::string& key, const void* waiter);
  // Whether an image other than Except waits for the picture of Key (W x H)
  // and draws it larger than Pixels, or whole.
  bool WantedLarger(const std::string& key, const void* except, int w, int h, std::int64_t pixels) const;

  int KeepCount = 4;

 private:
  void Erase(int index);
  std::multimap<std::string, std::pair<const void*, TDrawSizeOf>> waiters_;
  std::vector<std::pair<std::string, std::unique_ptr<TBitmapItem>>> entries_;
  std::int64_t heldPixels_ = 0;
  std::int64_t extraPixels_ = 0;
  std::int64_t pageBytes_ = 0;
};

// 1 BMP, 2 GIF87a, 3 GIF89a, 4 PNG, 5 JPEG, 0 anything else.
int SniffImageFormat(const void* bytes, std::size_t size);
// The same for the first bytes of a file (0 when it cannot be read).
int SniffImageFile(const std::string& fileName);
// Whether a palette or truecolour PNG has a transparency chunk before its
// image data; the stream's position is kept.
bool PngTransparencyChunk(TStream& stream);

// How small a picture may be decoded: Scale gives, for a picture of W x H,
// the part of its size it may be decoded at (1/1, 1/2, 1/4 or 1/8: 1, 2, 4
// or 8; JPEG pictures only). A picture decoded smaller says so by the size
// its file has, in NaturalWidth and NaturalHeight (0 when decoded whole).
struct TDecodeSize {
  std::function<int(int w, int h)> Scale;
  int NaturalWidth = 0;
  int NaturalHeight = 0;
};

// A screen-ready picture from BMP, PNG or JPEG data, or null (also for a
// picture past PicturePixelCeiling as it is decoded). Mode comes in as the
// caller's wish (0 or 1) and goes out as the mode that applies; Mask is the
// new mask or null. Decode, when given, may have it decoded smaller.
std::unique_ptr<TBitmap> LoadImageFromStream(TStream* stream, std::uint8_t& transparencyMode,
                                             std::unique_ptr<TBitmap>& mask, TDecodeSize* decode = nullptr);
std::unique_ptr<TBitmap> LoadImageFromFile(const std::string& fileName, std::uint8_t& transparencyMode,
                                           std::unique_ptr<TBitmap>& mask, TDecodeSize* decode = nullptr);
// The readers behind the loader; each raises on bad data.
std::unique_ptr<TBitmap> ReadBmp(const std::string& bytes);
std::unique_ptr<TBitmap> ReadJpeg(const std::string& bytes, TDecodeSize* decode = nullptr);

// The picture in the form that suits the screen: colour-reduced on palette
// screens, in true colour on others.
std::unique_ptr<TBitmap> AdaptToScreen(std::unique_ptr<TBitmap> bitmap);
// A copy of a palette for palette screens; empty on others.
std::vector<TColorRef> DuplicatePalette(const std::vector<TColorRef>& palette);

// A picture with its mask, stretched onto a colour surface (nothing on a
// monochrome one).
void DrawMaskedStretched(THtmlCanvas& canvas, const TBitmap& bitmap, const TBitmap* mask, int destWidth, int destHeight,
                         int x, int y);
// A picture stretched as it is (printing).
void StretchBitmapDIB(THtmlCanvas& canvas, int x, int y, const TBitmap* bitmap, int destWidth, int destHeight);
// The band SourceY..SourceY+SourceHeight of a picture, through its mask.
void StretchMaskedDIB(THtmlCanvas& canvas, int x, int y, const TBitmap& picture, const TBitmap& mask, int sourceY,
                      int sourceHeight, int destWidth, int destHeight);
// The pixels whose colour differs from Color, as one-pixel-high runs.
std::vector<THtmlRect> OpaqueRegion(const TBitmap& bitmap, TColorRef color);

}  // namespace qx::html
