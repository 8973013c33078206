#include "html/image_fetch.h"

#include "html/html_types.h"
#include "html/page_budget.h"
#include "platform/core/text.h"

namespace qx::html {

TStream& ImageLoadStream() {
  static TMemoryStream stream;
  return stream;
}

std::string ImageCacheKey(const std::string& name) { return UpperCase(TrimBlanks(name)); }

namespace {

// A decoded GIF: one frame becomes a bitmap (with its own mask, or one made
// from the lower-left pixel when wished); several stay an animation.
std::shared_ptr<TPictureBase> FromGif(std::unique_ptr<TGIFImage> gif, bool singleFrame, int wish, int& transparency,
                                      std::shared_ptr<TBitmap>& mask) {
  if (!singleFrame) return std::shared_ptr<TPictureBase>(std::move(gif));
  const TBitmap* first = gif->FirstFrameBitmap();
  if (!first) return nullptr;
  auto bitmap = std::make_shared<TBitmap>(*first);
  if (gif->HasTransparency && gif->FirstFrameMask()) {
    mask = std::make_shared<TBitmap>(*gif->FirstFrameMask());
    transparency = tmOwnMask;
  } else if (wish == tmLowerLeft) {
    mask = MakeTransparencyMask(*bitmap, false, 0);
  }
  return bitmap;
}

}  // namespace

std::shared_ptr<TPictureBase> TDocumentImages::FetchImage(const std::string& name, int& transparency, bool& delayed,
                                                          bool& fromCache, std::shared_ptr<TBitmap>& mask) {
  TImageFetch fetch;
  fetch.Transparency = transparency;
  std::shared_ptr<TPictureBase> picture = FetchImage(name, fetch);
  transparency = fetch.Transparency;
  delayed = fetch.Delayed;
  fromCache = fetch.FromCache;
  mask = fetch.Mask;
  return picture;
}

namespace {

// The size a picture of W x H is kept at for the draw size: smaller when it
// is drawn at a quarter of its pixels or less, else its own.
bool ReducedSize(const TDrawSize& drawSize, int w, int h, int& rw, int& rh) {
  if (!drawSize || w <= 0 || h <= 0 || !drawSize(w, h, rw, rh)) return false;
  if (rw <= 0 || rh <= 0 || rw > w || rh > h) return false;
  return static_cast<std::int64_t>(w) * h >= 4 * static_cast<std::int64_t>(rw) * rh;
}

// The part of its size a picture of W x H that Fetch draws small may be
// decoded at: the smallest of 1/8, 1/4 and 1/2 that is still no smaller than
// it is drawn; whole (1) when it is drawn larger, or wanted whole by another
// use and whole within the ceiling.
int DecodeScale(const TImageFetch& fetch, int w, int h) {
  int rw = 0, rh = 0;
  if (!ReducedSize(fetch.DrawSize, w, h, rw, rh)) return 1;
  if (fetch.WholeWanted && static_cast<std::int64_t>(w) * h <= PicturePixelCeiling() && fetch.WholeWanted(w, h))
    return 1;
  for (const int d : {8, 4, 2})
    if ((w + d - 1) / d >= rw && (h + d - 1) / d >= rh) return d;
  return 1;
}

}  // namespace

std::shared_ptr<TPictureBase> TDocumentImages::TakeCached(int index, TImageFetch& fetch) {
  const int wish = fetch.Transparency;
  TBitmapItem& item = ImageCache->Item(index);
  std::shared_ptr<TPictureBase> picture = ImageCache->TakePicture(index);
  fetch.FromCache = true;
  fetch.CacheKey = ImageCache->Key(index);
  if (auto* bitmap = dynamic_cast<TBitmap*>(picture.get())) {
    if (item.TransparencyMode == tmOwnMask || item.TransparencyMode == tmPngChunk) {
      fetch.Transparency = item.TransparencyMode;
    } else if (wish == tmLowerLeft && !item.MaskBitmap) {
      item.MaskBitmap = MakeTransparencyMask(*bitmap, false, 0);
      item.TransparencyMode = tmLowerLeft;
    }
    fetch.Mask = item.MaskBitmap;
  }
  return picture;
}

std::shared_ptr<TBitmap> TDocumentImages::ReduceAndKeep(const std::string& key, const TBitmap& source,
                                                        std::shared_ptr<TBitmap> mask, int naturalWidth,
                                                        int naturalHeight, int rw, int rh, TImageFetch& fetch) {
  // A picture drawn at many sizes is not averaged whole for each: it is
  // halved step by step, each step kept (without a use, so it goes first
  // when room is needed, and only while the steps kept so take a small share
  // of the budget), and each size is reduced from a step between two and
  // four times its size, which later sizes find in the cache.
  const TBitmap* from = &source;
  std::shared_ptr<TBitmap> step, stepMask;
  while ((from->Width() + 1) / 2 >= 2 * rw && (from->Height() + 1) / 2 >= 2 * rh) {
    const int hw = (from->Width() + 1) / 2, hh = (from->Height() + 1) / 2;
    std::shared_ptr<TBitmap> half = ReducedPicture(*from, hw, hh);
    std::shared_ptr<TBitmap> halfMask = mask ? std::shared_ptr<TBitmap>(ReducedMask(*mask, hw, hh)) : nullptr;
    const std::string stepKey = ReducedCacheKey(key, hw, hh);
    // Steps no page shows are kept within a small share of the budget: the
    // pictures of a page drawn small do not fill the whole budget with them.
    if (ImageCache->IndexOf(stepKey) < 0 &&
        ImageCache->IdleReducedPixels() + PicturePixels(half.get()) <= PageBudget().PicturePixels / kIdleStepShare &&
        ImageCache->MakeRoom(PicturePixels(half.get()), PageBudget().PicturePixels, PageBudget().WindowBytes)) {
      auto item =
          std::make_unique<TBitmapItem>(half, static_cast<std::uint8_t>(halfMask ? fetch.Transparency : 0), halfMask);
      item->NaturalWidth = naturalWidth;
      item->NaturalHeight = naturalHeight;
      if (ImageCache->AddObject(stepKey, std::move(item))) ImageCache->ReleaseUse(stepKey);
    }
    step = std::move(half);
    mask = std::move(halfMask);
    from = step.get();
  }
  fetch.Mask = mask ? std::shared_ptr<TBitmap>(ReducedMask(*mask, rw, rh)) : nullptr;
  return ReducedPicture(*from, rw, rh);
}

void TDocumentImages::KeepWhole(const std::string& key, const std::shared_ptr<TPictureBase>& picture,
                                const TImageFetch& fetch) {
  if (ImageCache->IndexOf(key) >= 0 ||
      !ImageCache->MakeRoom(PicturePixels(picture.get()), PageBudget().PicturePixels, PageBudget().WindowBytes))
    return;
  auto item = std::make_unique<TBitmapItem>(picture, static_cast<std::uint8_t>(fetch.Mask ? fetch.Transparency : 0),
                                            fetch.Mask);
  // Kept for the page's larger use, which takes its own use of it.
  if (ImageCache->AddObject(key, std::move(item))) ImageCache->ReleaseUse(key);
}

std::shared_ptr<TPictureBase> TDocumentImages::KeepNew(const std::string& key, std::shared_ptr<TPictureBase> picture,
                                                       TImageFetch& fetch) {
  std::string keptKey = key;
  auto* bitmap = dynamic_cast<TBitmap*>(picture.get());
  int naturalWidth = 0, naturalHeight = 0, rw = 0, rh = 0;
  if (bitmap && fetch.NaturalWidth > 0) {
    // Reduced from a smaller copy: the size the file has goes with it.
    naturalWidth = fetch.NaturalWidth;
    naturalHeight = fetch.NaturalHeight;
    if (ReducedSize(fetch.DrawSize, naturalWidth, naturalHeight, rw, rh)) {
      picture = ReduceAndKeep(key, *bitmap, fetch.Mask, naturalWidth, naturalHeight, rw, rh, fetch);
      keptKey = ReducedCacheKey(key, rw, rh);
    }
  } else if (bitmap && ReducedSize(fetch.DrawSize, bitmap->Width(), bitmap->Height(), rw, rh)) {
    if (!fetch.FromCache && fetch.WholeWanted && fetch.WholeWanted(bitmap->Width(), bitmap->Height()))
      KeepWhole(key, picture, fetch);
    // What is transparent is decided on the whole picture, then reduced.
    std::shared_ptr<TBitmap> mask = fetch.Mask;
    if (!mask && bitmap->Transparent) {
      mask = MakeTransparencyMask(*bitmap, true, bitmap->TransparentColor);
      fetch.Transparency = tmOwnMask;
    }
    naturalWidth = bitmap->Width();
    naturalHeight = bitmap->Height();
    picture = ReduceAndKeep(key, *bitmap, std::move(mask), naturalWidth, naturalHeight, rw, rh, fetch);
    keptKey = ReducedCacheKey(key, rw, rh);
  }
  if (!ImageCache->MakeRoom(PicturePixels(picture.get()), PageBudget().PicturePixels, PageBudget().WindowBytes)) {
    fetch.OverBudget = true;
    fetch.Mask.reset();
    PicturesCut = true;
    return nullptr;
  }
  auto item = std::make_unique<TBitmapItem>(picture, static_cast<std::uint8_t>(fetch.Mask ? fetch.Transparency : 0),
                                            fetch.Mask);
  item->NaturalWidth = naturalWidth;
  item->NaturalHeight = naturalHeight;
  // A refused entry costs nothing: the caller keeps the shared picture.
  if (ImageCache->AddObject(keptKey, std::move(item))) fetch.CacheKey = keptKey;
  return picture;
}

std::shared_ptr<TPictureBase> TDocumentImages::FetchImage(const std::string& name, TImageFetch& fetch) {
  fetch.Delayed = fetch.FromCache = fetch.NotCached = fetch.OverBudget = false;
  fetch.NaturalWidth = fetch.NaturalHeight = 0;
  fetch.Mask.reset();
  fetch.CacheKey.clear();
  if (name.empty()) return nullptr;
  const int wish = fetch.Transparency;
  const std::string key = ImageCacheKey(name);
  int rw = 0, rh = 0;
  if (const int index = ImageCache->IndexOf(key); index >= 0) {
    // The whole picture is cached; one drawn much smaller gets (or makes)
    // its reduced copy.
    const auto* whole = dynamic_cast<const TBitmap*>(ImageCache->Item(index).Picture.get());
    if (!whole || !ReducedSize(fetch.DrawSize, whole->Width(), whole->Height(), rw, rh))
      return TakeCached(index, fetch);
    if (const int reduced = ImageCache->IndexOf(ReducedCacheKey(key, rw, rh)); reduced >= 0)
      return TakeCached(reduced, fetch);
    if (fetch.CacheOnly) {
      // Reducing takes a while: it waits for its turn as decoding does.
      fetch.NotCached = true;
      return nullptr;
    }
    TBitmapItem& item = ImageCache->Item(index);
    std::shared_ptr<TPictureBase> picture = item.Picture;
    fetch.Mask = item.MaskBitmap;
    fetch.Transparency = fetch.Mask ? item.TransparencyMode : 0;
    if (!fetch.Mask && wish == tmLowerLeft) {
      fetch.Mask = MakeTransparencyMask(*whole, false, 0);
      fetch.Transparency = tmLowerLeft;
    }
    fetch.FromCache = true;
    return KeepNew(key, std::move(picture), fetch);
  }
  if (const int reduced = ImageCache->IndexOfReduced(key); reduced >= 0) {
    // Only reduced copies are cached: one of the size asked for serves, and
    // one at least twice that size is reduced instead of the whole picture.
    const TBitmapItem& item = ImageCache->Item(reduced);
    const int naturalWidth = item.NaturalWidth, naturalHeight = item.NaturalHeight;
    if (ReducedSize(fetch.DrawSize, naturalWidth, naturalHeight, rw, rh)) {
      if (const int exact = ImageCache->IndexOf(ReducedCacheKey(key, rw, rh)); exact >= 0)
        return TakeCached(exact, fetch);
      if (const int from = ImageCache->SmallestReduced(key, 2 * rw, 2 * rh); from >= 0) {
        if (fetch.CacheOnly) {
          fetch.NotCached = true;
          return nullptr;
        }
        const TBitmapItem& copy = ImageCache->Item(from);
        std::shared_ptr<TPictureBase> picture = copy.Picture;
        fetch.Mask = copy.MaskBitmap;
        fetch.Transparency = fetch.Mask ? copy.TransparencyMode : 0;
        fetch.NaturalWidth = naturalWidth;
        fetch.NaturalHeight = naturalHeight;
        fetch.FromCache = true;
        return KeepNew(key, std::move(picture), fetch);
      }
    }
  }
  if (fetch.CacheOnly) {
    fetch.NotCached = true;
    return nullptr;
  }

  std::shared_ptr<TPictureBase> picture;
  std::shared_ptr<TBitmap> mask;
  int transparency = wish;
  // A picture drawn small may be decoded small: a camera's photo drawn in a
  // corner of the page stays within the page's ceiling.
  TDecodeSize decode;
  decode.Scale = [&fetch](int w, int h) { return DecodeScale(fetch, w, h); };
  if (BitmapRequest) {
    std::shared_ptr<TBitmap> bitmap;
    std::int64_t color = -1;
    BitmapRequest(Owner, name, bitmap, color);
    if (bitmap) {
      if (color != -1) {
        mask = MakeTransparencyMask(*bitmap, true, static_cast<TColorRef>(color));
        transparency = tmOwnMask;
      } else if (wish == tmLowerLeft) {
        mask = MakeTransparencyMask(*bitmap, false, 0);
      }
      picture = bitmap;
    }
  } else if (ImageRequest) {
    TStream* stream = nullptr;
    ImageRequest(Owner, name, stream);
    if (stream == &ImageLoadStream()) {
      fetch.Delayed = true;
      return nullptr;
    }
    try {
      if (stream && stream->Size() > 0) {
        stream->SetPosition(0);
        char head[5] = {};
        const std::int64_t got = stream->Read(head, 5);
        const int kind = SniffImageFormat(head, static_cast<std::size_t>(got));
        if (kind == 2 || kind == 3) {
          bool single = true;
          if (auto gif = ReadGifStream(*stream, single))
            picture = FromGif(std::move(gif), single, wish, transparency, mask);
        }
        if (!picture) {
          std::uint8_t mode = static_cast<std::uint8_t>(wish);
          std::unique_ptr<TBitmap> m;
          if (auto b = LoadImageFromStream(stream, mode, m, &decode)) {
            picture = std::shared_ptr<TBitmap>(std::move(b));
            mask = std::move(m);
            transparency = mode;
          }
        }
      }
    } catch (...) {
      picture.reset();
      mask.reset();
    }
  } else {
    // The reader is chosen by the file's first bytes, whatever its name says.
    if (const int kind = SniffImageFile(name); kind == 2 || kind == 3) {
      bool single = true;
      if (auto gif = ReadGifFile(name, single)) picture = FromGif(std::move(gif), single, wish, transparency, mask);
    }
    if (!picture) {
      std::uint8_t mode = static_cast<std::uint8_t>(wish);
      std::unique_ptr<TBitmap> m;
      if (auto b = LoadImageFromFile(name, mode, m, &decode)) {
        picture = std::shared_ptr<TBitmap>(std::move(b));
        mask = std::move(m);
        transparency = mode;
      }
    }
  }
  if (!picture) return nullptr;
  fetch.Mask = std::move(mask);
  fetch.Transparency = transparency;
  if (decode.NaturalWidth > 0) {
    // Decoded smaller than its file: reduced on from there, known by its own size.
    fetch.NaturalWidth = decode.NaturalWidth;
    fetch.NaturalHeight = decode.NaturalHeight;
  }
  return KeepNew(key, std::move(picture), fetch);
}

std::shared_ptr<TBitmap> TDocumentImages::GetBackgroundImage() {
  if (!ShowImages || BackgroundImageLoaded || BackgroundImageName.empty() || BackgroundImage) return BackgroundImage;
  if (BackgroundImageAddress.empty()) {
    std::string name = BackgroundImageName;
    if (!BitmapRequest && !ImageRequest) {
      if (ExpandFileName) name = ExpandFileName(name);
    } else if (ExpandNameRequest) {
      std::string result;
      ExpandNameRequest(Owner, name, result);
      name = result;
    }
    BackgroundImageAddress = name;
  }
  const std::string& name = BackgroundImageAddress;
  int transparency = 0;
  bool delayed = false, fromCache = false;
  std::shared_ptr<TBitmap> mask;
  std::shared_ptr<TPictureBase> picture = FetchImage(name, transparency, delayed, fromCache, mask);
  if (auto bitmap = std::dynamic_pointer_cast<TBitmap>(picture)) {
    BackgroundImage = bitmap;
    BackgroundMask = mask;
  } else if (auto* gif = dynamic_cast<TGIFImage*>(picture.get())) {
    // A page background never animates.
    if (const TBitmap* first = gif->FirstFrameBitmap()) BackgroundImage = std::make_shared<TBitmap>(*first);
    if (const TBitmap* m = gif->FirstFrameMask()) BackgroundMask = std::make_shared<TBitmap>(*m);
  } else if (delayed) {
    MissingImages.emplace_back(name, this);
  }
  BackgroundImageLoaded = true;
  return BackgroundImage;
}

void TDocumentImages::AnimationTick() {
  if (Printing) return;
  for (TGIFImage* image : AnimatedImages)
    if (image && image->Shown) image->AdvanceIfDue(PaintPanel);
  AnimationTimerInterval = 50;
}

}  // namespace qx::html
