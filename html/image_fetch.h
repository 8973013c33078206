// How a document gets its pictures: the image fetch of the document's
// section list (the cache first, then the host's picture events, then the
// file; single-frame GIFs kept as bitmaps, animated ones as GIF images), the
// page background fetched on first use, and the animation tick that steps
// the animated pictures that were painted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/gif_image.h"
#include "html/html_container.h"
#include "html/image_cache.h"
#include "platform/core/streams.h"

namespace qx::html {

// The host answers with a bitmap and, when one of its colours is
// transparent, that colour (else it leaves -1).
using TBitmapRequestEvent =
    std::function<void(void* sender, const std::string& name, std::shared_ptr<TBitmap>& bitmap, std::int64_t& color)>;
// The host answers with a stream (it stays the host's), with nothing, or
// with ImageLoadStream() itself to say that the picture comes later.
using TImageRequestEvent = std::function<void(void* sender, const std::string& name, TStream*& stream)>;
using TExpandNameEvent = std::function<void(void* sender, const std::string& name, std::string& result)>;

// The engine's own stream object whose return from the image request means "later".
TStream& ImageLoadStream();

// The cache key of an image name: upper-cased and trimmed.
std::string ImageCacheKey(const std::string& name);

// The size at which an image object draws a picture of the given size when
// that size is fixed (not a share of the line); false when it is not.
using TDrawSize = std::function<bool(int pictureWidth, int pictureHeight, int& width, int& height)>;

// One picture asked of the document, and what came of it.
struct TImageFetch {
  // The transparency wish (0 or 1); afterwards the mode that applies: 2 for
  // an own mask, 3 passed through from the cache, 1 when a mask was made
  // from the lower-left pixel.
  int Transparency = 0;
  // When given, a picture much larger than it is drawn is kept (and cached)
  // reduced to the size it is drawn at.
  TDrawSize DrawSize;
  // Only what the cache holds: no host event, no file, no decoding.
  bool CacheOnly = false;
  // Asked, for a picture of W x H about to be kept only reduced, whether the
  // page also needs it larger than that: then the whole picture is kept in
  // the cache as well (no second fetch for the larger use).
  std::function<bool(int w, int h)> WholeWanted;
  // ---- results
  bool Delayed = false;     // the host delivers the picture later
  bool FromCache = false;   // the picture was in the cache
  bool NotCached = false;   // CacheOnly, and the cache does not hold it
  bool OverBudget = false;  // the picture did not fit the pixels a page may hold
  std::shared_ptr<TBitmap> Mask;
  std::string CacheKey;  // the key under which a use of the cache was taken
  // The size the file has, when the picture handed on is a reduced copy.
  int NaturalWidth = 0;
  int NaturalHeight = 0;
};

// The picture fields and operations of a document's section list.
class TDocumentImages {
 public:
  // The image for a name or null. Transparency comes in as the wish (0 or 1)
  // and goes out as 2 for an own mask, 3 passed through from the cache, 1
  // when a mask was made from the lower-left pixel.
  std::shared_ptr<TPictureBase> FetchImage(const std::string& name, int& transparency, bool& delayed, bool& fromCache,
                                           std::shared_ptr<TBitmap>& mask);
  // The same, with the picture's draw size and the cache-only request. A
  // picture that would take the pixels the viewer holds past the page
  // budget is refused (OverBudget, and PicturesCut is set).
  std::shared_ptr<TPictureBase> FetchImage(const std::string& name, TImageFetch& fetch);
  // The page background, fetched on first use.
  std::shared_ptr<TBitmap> GetBackgroundImage();
  // The 50 ms animation timer's handler.
  void AnimationTick();

  bool ShowImages = true;
  bool Printing = false;
  void* Owner = nullptr;                 // the viewer, as sender of the host's events
  THtmlContainer* PaintPanel = nullptr;  // the window animations repaint
  TBitmapRequestEvent BitmapRequest;
  TImageRequestEvent ImageRequest;
  TExpandNameEvent ExpandNameRequest;
  // The viewer's own file-name expansion relative to the current document.
  std::function<std::string(const std::string&)> ExpandFileName;
  std::shared_ptr<TBitmap> BackgroundImage;
  std::shared_ptr<TBitmap> BackgroundMask;
  std::string BackgroundImageName;
  // The background's name completed as the host or the viewer completes it:
  // the picture is cached and waited for by it.
  std::string BackgroundImageAddress;
  bool BackgroundImageLoaded = false;
  std::vector<TGIFImage*> AnimatedImages;                    // not owned
  std::vector<std::pair<std::string, void*>> MissingImages;  // name and the object waiting for it
  std::shared_ptr<TStringBitmapList> ImageCache = std::make_shared<TStringBitmapList>();
  // Whether the animation timer's interval was (re)set by the last tick.
  int AnimationTimerInterval = 0;
  // A picture of the page was refused for the page's budget of pixels.
  bool PicturesCut = false;

 private:
  // Takes the cached entry at Index for the fetch.
  std::shared_ptr<TPictureBase> TakeCached(int index, TImageFetch& fetch);
  // Keeps the whole picture in the cache under Key without a use, when it
  // fits the budget.
  void KeepWhole(const std::string& key, const std::shared_ptr<TPictureBase>& picture, const TImageFetch& fetch);
  // Keeps a new picture (reduced when the fetch asks for it) in the cache
  // under Key; null when it does not fit the budget.
  std::shared_ptr<TPictureBase> KeepNew(const std::string& key, std::shared_ptr<TPictureBase> picture,
                                        TImageFetch& fetch);
  // Source reduced to Rw x Rh through halving steps that are kept in the
  // cache under Key's reduced keys; Fetch.Mask becomes the reduced mask.
  std::shared_ptr<TBitmap> ReduceAndKeep(const std::string& key, const TBitmap& source, std::shared_ptr<TBitmap> mask,
                                         int naturalWidth, int naturalHeight, int rw, int rh, TImageFetch& fetch);
};

}  // namespace qx::html
