#include "html/image_fetch.h"

#include "html/html_types.h"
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
  delayed = false;
  fromCache = false;
  mask.reset();
  if (name.empty()) return nullptr;
  const int wish = transparency;
  const std::string key = ImageCacheKey(name);
  const int index = ImageCache->IndexOf(key);
  if (index >= 0) {
    TBitmapItem& item = ImageCache->Item(index);
    std::shared_ptr<TPictureBase> picture = ImageCache->TakePicture(index);
    fromCache = true;
    if (auto* bitmap = dynamic_cast<TBitmap*>(picture.get())) {
      if (item.TransparencyMode == tmOwnMask || item.TransparencyMode == tmPngChunk) {
        transparency = item.TransparencyMode;
      } else if (wish == tmLowerLeft && !item.MaskBitmap) {
        item.MaskBitmap = MakeTransparencyMask(*bitmap, false, 0);
        item.TransparencyMode = tmLowerLeft;
      }
      mask = item.MaskBitmap;
    }
    return picture;
  }

  std::shared_ptr<TPictureBase> picture;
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
      delayed = true;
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
          if (auto b = LoadImageFromStream(stream, mode, m)) {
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
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot, 10);
    if (SameText(ext, ".gif")) {
      bool single = true;
      if (auto gif = ReadGifFile(name, single)) picture = FromGif(std::move(gif), single, wish, transparency, mask);
    }
    if (!picture) {
      std::uint8_t mode = static_cast<std::uint8_t>(wish);
      std::unique_ptr<TBitmap> m;
      if (auto b = LoadImageFromFile(name, mode, m)) {
        picture = std::shared_ptr<TBitmap>(std::move(b));
        mask = std::move(m);
        transparency = mode;
      }
    }
  }
  if (picture) {
    // A refused entry costs nothing: the caller keeps the shared picture.
    ImageCache->AddObject(
        key, std::make_unique<TBitmapItem>(picture, static_cast<std::uint8_t>(mask ? transparency : 0), mask));
  }
  return picture;
}

std::shared_ptr<TBitmap> TDocumentImages::GetBackgroundImage() {
  if (!ShowImages || BackgroundImageLoaded || BackgroundImageName.empty() || BackgroundImage) return BackgroundImage;
  std::string name = BackgroundImageName;
  if (!BitmapRequest && !ImageRequest) {
    if (ExpandFileName) name = ExpandFileName(name);
  } else if (ExpandNameRequest) {
    std::string result;
    ExpandNameRequest(Owner, name, result);
    name = result;
  }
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
    MissingImages.emplace_back(BackgroundImageName, this);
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
