/*
 * Gives images and embedded panels their size, place and paint within a section's text. An image
 * is built from tag attributes, may be adjusted by style properties, fetches its picture when
 * first measured, and is painted later through the draw list. Until the picture arrives a built-in
 * placeholder stands in, and the image sits on a waiting or missing list of its TSectionList.
 * Images and panels put plain pointers to themselves into that section list and their destructors
 * remove them, so the section list must outlive them. A TImageObjList owns the objects of a
 * section and finds them by text position.
 */
#include "html/floating_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "html/builtin_pictures.h"
#include "html/drawing_helpers.h"
#include "html/gif_image.h"
#include "html/html_fonts.h"
#include "html/image_map.h"
#include "html/section_list.h"
#include "platform/core/text.h"

namespace qx::html {

// Multiplies in 64 bits, so the product of two ints cannot overflow before the division. A zero
// denominator gives -1, which the size code later clamps to 0. MulDiv(5, 1, 2) has quotient 2 and
// remainder 1; twice the remainder reaches the denominator, so the result is 3, and -5 gives -3.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  long long q = product / denominator;
  const long long r = product % denominator;
  // Round half away from zero.
  if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(denominator)))
    q += (product < 0) != (denominator < 0) ? -1 : 1;
  return static_cast<int>(q);
}

std::unique_ptr<ThvPanel> THtmlContainer::CreatePanel() { return std::make_unique<ThvPanel>(); }

namespace {

// The largest extent an image or panel takes in a line; sizes beyond it
// come only from broken pages and would overflow the line arithmetic.
constexpr int kMaxObjectSize = 1000000;

// A size computed from a picture of no width or height: nothing to show,
// and never a negative extent in the line.
int SafeSize(int value) { return std::clamp(value, 0, kMaxObjectSize); }

TFontSpec AltFont() {
  TFontSpec spec;
  spec.Name = "Arial";
  spec.Size = 8;
  return spec;
}

// Compares addresses, not contents: the two built-in pictures are recognised by being those very
// objects.
bool IsBuiltIn(const TPictureBase* p) { return p == &DefaultImageBitmap() || p == &ErrorImageBitmap(); }

void FrameRect(THtmlCanvas& canvas, int left, int top, int right, int bottom, TColorRef color) {
  // Right and bottom are exclusive, so a box from 0 to 10 has its lines at 0 and 9. An empty box
  // draws nothing.
  if (right <= left || bottom <= top) return;
  canvas.Polyline({{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}}, color);
}

TBorderDocument BorderDocumentOf(const TSectionList* list) {
  TBorderDocument d;
  // Without a list the defaults stand: not printing, window background.
  if (list) {
    d.Printing = list->Printing;
    d.PrintMonochromeBlack = list->PrintMonochromeBlack;
    d.Background = static_cast<TColor>(list->BackgroundColor);
  }
  return d;
}

ItemAlign AlignFromText(const std::string& text, ItemAlign keep) {
  const std::string s = UpperCase(text);
  if (s == "TOP") return ATop;
  if (s == "MIDDLE" || s == "ABSMIDDLE") return AMiddle;
  if (s == "LEFT") return ALeft;
  if (s == "RIGHT") return ARight;
  // An unknown word leaves the alignment as it was, so a bad ALIGN value does no more than
  // nothing.
  return keep;
}

// The number the tag reader found in the value.
int AttrNumber(const TAttribute& a) { return a.Number; }

// A spacing of at most 40 pixels either way, whatever the number.
int Spacing(const TAttribute& a) {
  // The sign is dropped and the size capped: -7 gives 7, 100 gives 40. Widening to long long comes
  // first because the smallest int has no positive counterpart in int.
  return static_cast<int>(std::min(40LL, std::llabs(static_cast<long long>(AttrNumber(a)))));
}

}  // namespace

// ---- the common part ------------------------------------------------------------

void TFloatingObj::CopyBase(const TFloatingObj& source) {
  // Covers the layout values common to images and panels; the CreateCopy of either class adds its
  // own fields.
  Pos = source.Pos;
  ImageHeight = source.ImageHeight;
  ImageWidth = source.ImageWidth;
  Align = source.Align;
  Indent = source.Indent;
  HSpaceLeft = source.HSpaceLeft;
  HSpaceRight = source.HSpaceRight;
  VSpaceTop = source.VSpaceTop;
  VSpaceBottom = source.VSpaceBottom;
}

// ---- images -------------------------------------------------------------------

TImageObj::TImageObj(TSectionList* list) : OwnerList(list) {}

TImageObj::TImageObj(TSectionList* list, int position, const TAttributeList* attributes) : OwnerList(list) {
  Pos = position;
  Align = ABottom;
  bool hSpaceGiven = false;
  int h = 0;
  if (attributes) {
    for (const TAttribute& a : attributes->Items()) {
      switch (a.Symbol) {
        case syName:
          // The name table keeps a plain pointer to this image, which Unregister takes out again.
          if (OwnerList && OwnerList->IDNames) OwnerList->IDNames->AddObject(a.Text, this);
          break;
        case sySrc: Source = a.Text; break;
        case syAlt:
          Alt = a.Text;
          Title = Alt;
          break;
        case syAlign: Align = AlignFromText(a.Text, Align); break;
        // Just a zero matters here. Any other number leaves the one-pixel frame that SizeFor gives
        // to images inside links.
        case syBorder: NoBorder = AttrNumber(a) == 0; break;
        case syWidth: {
          const int n = AttrNumber(a);
          if (a.Text.find('%') != std::string::npos) {
            // A percentage outside 1 to 100 is ignored, as if no width had been given. For 50%
            // SpecWidth holds 50, a share of the available width that SizeFor works out.
            if (n >= 1 && n <= 100) {
              SpecWidth = n;
              PercentWidth = true;
            }
          } else {
            SpecWidth = n;
          }
          break;
        }
        // At least 1, because a SpecHeight of 0 means that no height was given.
        case syHeight: SpecHeight = std::max(1, AttrNumber(a)); break;
        case syTransp: Transparency = kTransparentLowerLeft; break;
        case syIsmap: IsMap = true; break;
        case syActive: IsHoverImage = true; break;
        case syUsemap: {
          UseMap = true;
          MapName = UpperCase(TrimBlanks(a.Text));
          // "#menu" becomes "MENU" and a lone "#" is kept. HitTest compares map names exactly, so
          // case and blanks are settled here.
          if (MapName.size() > 1 && MapName[0] == '#') MapName.erase(0, 1);
          break;
        }
        case syHspace:
          h = Spacing(a);
          hSpaceGiven = true;
          break;
        case syVspace: VSpaceTop = Spacing(a); break;
        default: break;
      }
    }
    // Looked up after the loop, so a TITLE attribute wins over ALT in whichever order the tag has
    // them.
    if (const TAttribute* t = attributes->Find(syTitle)) Title = t->Text;
    if (const TAttribute* id = attributes->Find(syId))
      if (!id->Text.empty() && OwnerList && OwnerList->IDNames) OwnerList->IDNames->AddObject(id->Text, this);
  }
  // Decided after the loop because the default depends on the alignment, which may follow HSPACE
  // in the tag. An explicit HSPACE of 0 counts as given and keeps a floating image from getting 3.
  HSpaceLeft = HSpaceRight = hSpaceGiven ? h : Floating() ? 3 : 0;
  VSpaceBottom = VSpaceTop;
}

std::unique_ptr<TImageObj> TImageObj::CreateBackground(TSectionList* list, const std::string& name) {
  std::unique_ptr<TImageObj> image(new TImageObj(list));
  image->Align = ABottom;
  image->Source = name;
  image->NoBorder = true;
  // The mark makes FetchWaiting ask for a new layout when this picture fails.
  image->background_ = true;
  return image;
}

std::unique_ptr<TFloatingObj> TImageObj::CreateCopy(TSectionList* list) const {
  std::unique_ptr<TImageObj> copy(new TImageObj(list));
  copy->CopyBase(*this);
  copy->SizeFixed = SizeFixed;
  copy->ObjHeight = ObjHeight;
  copy->ObjWidth = ObjWidth;
  copy->SpecHeight = SpecHeight;
  copy->SpecWidth = SpecWidth;
  copy->PercentWidth = PercentWidth;
  copy->NoBorder = NoBorder;
  copy->Alt = Alt;
  // Picture and Mask are plain pointers. They stay valid in the copy because it also takes the
  // shared pointers below, or because they point at built-in pictures.
  copy->Picture = Picture;
  copy->Mask = Mask;
  copy->IsMap = IsMap;
  copy->Transparency = Transparency;
  copy->HasBorder = HasBorder;
  copy->background_ = background_;
  // The copy shares the picture and mask; it keeps them alive but takes no
  // cache use of its own.
  copy->FetchedPicture = FetchedPicture;
  copy->FetchedMask = FetchedMask;
  return copy;
}

TImageObj::~TImageObj() { Unregister(); }

// Removes every trace of this image from the section list and the shared cache. The waiting flag,
// cache key and pixel charge are cleared on the way, so a second call gives nothing back twice.
void TImageObj::Unregister() {
  TSectionList* list = OwnerList;
  if (!list) return;
  // The animation list holds plain pointers to GIFs, so the entry must go while FetchedPicture
  // still keeps the GIF alive.
  if (TGIFImage* gif = Gif()) {
    auto& animated = list->AnimatedImages;
    animated.erase(std::remove(animated.begin(), animated.end(), gif), animated.end());
  }
  auto& missing = list->MissingImages;
  missing.erase(std::remove_if(missing.begin(), missing.end(), [this](const auto& e) { return e.second == this; }),
                missing.end());
  if (list->HoverImage == this) list->HoverImage = nullptr;
  list->DrawList.Remove(this);
  if (list->IDNames) list->IDNames->RemoveObject(this);
  if (waiting_) {
    auto& waiting = list->WaitingImages;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    StopWaiting();
  }
  Unwant();
  if (!list->Printing && !cacheKey_.empty() && list->ImageCache) list->ImageCache->ReleaseUse(cacheKey_);
  cacheKey_.clear();
  if (!list->Printing && chargedPixels_ != 0 && list->ImageCache) list->ImageCache->ReleaseExtra(chargedPixels_);
  chargedPixels_ = 0;
}

// Looks at FetchedPicture, not Picture, so it is null while nothing has been fetched as well as
// for pictures of other kinds.
TGIFImage* TImageObj::Gif() const { return dynamic_cast<TGIFImage*>(FetchedPicture.get()); }

void TImageObj::ApplyProperties(const TProperties& properties) {
  auto alignAndFloat = [&](bool spacings) {
    ItemAlign a = ANone;
    if (properties.GetVerticalAlign(a)) Align = a;
    ItemAlign f = ANone;
    if (properties.GetFloat(f) && f != ANone) {
      Align = f;
      // The default of 3 pixels applies just when no right spacing is set yet.
      if (spacings && HSpaceRight == 0) HSpaceLeft = HSpaceRight = 3;
    }
  };
  // Runs before the margins are read, so margins given by the style replace the default spacing of
  // a float.
  alignAndFloat(true);
  // A title from the tag, or its ALT text, has priority over the one from the style.
  if (Title.empty()) Title = properties.Title;
  TBoxValues values;
  properties.GetBoxValues(values);
  TBoxPixels pixels{};
  ConvertInlineBox(values, 200, 200, properties.EmSize, properties.ExSize, pixels);
  auto given = [&](int i) { return pixels[static_cast<std::size_t>(i)] != NoValue; };
  auto value = [&](int i) {
    const int v = pixels[static_cast<std::size_t>(i)];
    // Auto becomes 0, which the size code takes as no size given, so a style width of auto cancels
    // the WIDTH of the tag. A property without a value leaves the earlier setting alone.
    return v == AutoLength ? 0 : v;
  };
  if (given(piMarginLeft)) HSpaceLeft = value(piMarginLeft);
  if (given(piMarginRight)) HSpaceRight = value(piMarginRight);
  if (given(piMarginTop)) VSpaceTop = value(piMarginTop);
  if (given(piMarginBottom)) VSpaceBottom = value(piMarginBottom);
  if (given(piWidth)) {
    SpecWidth = value(piWidth);
    PercentWidth = false;
  }
  if (given(piHeight)) SpecHeight = value(piHeight);
  // Repeats alignment and float without the spacing; otherwise a right margin set to 0 above would
  // turn into 3.
  alignAndFloat(false);
}

// Tells how large a picture will be drawn once its own size is known, without needing the layout.
// It fails for a percentage width, which depends on the available width, and when neither side is
// given. One given side scales the other: a 200 by 100 picture with SpecWidth 50 gets height 50 *
// 100 / 200 = 25.
bool TImageObj::DrawSizeOf(int pictureWidth, int pictureHeight, int& width, int& height) const {
  if (PercentWidth || pictureWidth <= 0 || pictureHeight <= 0) return false;
  if (SpecHeight != 0 && SpecWidth != 0) {
    width = SpecWidth;
    height = SpecHeight;
  } else if (SpecHeight != 0) {
    height = SpecHeight;
    width = MulDiv(SpecHeight, pictureWidth, pictureHeight);
  } else if (SpecWidth != 0) {
    width = SpecWidth;
    height = MulDiv(SpecWidth, pictureHeight, pictureWidth);
  } else {
    return false;
  }
  width = SafeSize(width);
  height = SafeSize(height);
  return true;
}

// Leaves Picture non-null whatever happens: the fetched picture, the placeholder while the image
// waits or is delayed, or the error picture. SizeFor relies on this, since it calls here just
// while Picture is null. With cacheOnly set, a picture that is not in the cache puts the image on
// the waiting list.
void TImageObj::ObtainPicture(bool cacheOnly) {
  TSectionList* doc = OwnerList;
  bool fetched = false;
  if (!Source.empty() && doc) {
    if (!sourceCompleted_) {
      std::string name = Source;
      // The list's own file name expansion applies when the host has set no picture handler; with
      // a handler, the host's name request is used, if there is one.
      if (!doc->BitmapRequest && !doc->ImageRequest) {
        if (doc->ExpandFileName) name = doc->ExpandFileName(name);
      } else if (doc->ExpandNameRequest) {
        std::string result;
        doc->ExpandNameRequest(doc->Owner, name, result);
        name = result;
      }
      Source = name;
      // Remembered because this method can run again for the same image, and a completed name must
      // not be completed a second time.
      sourceCompleted_ = true;
    }
    const std::string key = ImageCacheKey(Source);
    bool missing = false;
    // A picture already listed as missing is not requested again. This image is marked as delayed
    // and joins the list further down.
    for (const auto& entry : doc->MissingImages)
      if (ImageCacheKey(entry.first) == key) missing = true;
    if (missing) {
      Delayed = true;
    } else {
      TImageFetch fetch;
      fetch.Transparency = Transparency;
      fetch.CacheOnly = cacheOnly;
      fetch.DrawSize = [this](int w, int h, int& rw, int& rh) { return DrawSizeOf(w, h, rw, rh); };
      // Another image that waits for the same picture and draws it larger
      // than this one, on this page or another sharing the cache (a frame
      // set's frames), takes it whole from the cache, not from the host again.
      fetch.WholeWanted = [this, doc, &key](int w, int h) {
        int rw = 0, rh = 0;
        // The area this image will cover, or 0 when DrawSizeOf cannot tell. It is computed in 64
        // bits because two sides of 1000000 multiply to a million million.
        const std::int64_t mine = DrawSizeOf(w, h, rw, rh) ? static_cast<std::int64_t>(rw) * rh : 0;
        return doc->ImageCache && doc->ImageCache->WantedLarger(key, this, w, h, mine);
      };
      std::shared_ptr<TPictureBase> picture = doc->FetchImage(Source, fetch);
      Delayed = fetch.Delayed;
      if (!picture && fetch.NotCached) {
        // Decoded on a later turn, after the page's text is shown.
        Picture = &DefaultImageBitmap();
        StartWaiting();
        // Returns before the common ending, which would cancel the wish just registered or show
        // the error picture.
        return;
      }
      if (auto* gif = dynamic_cast<TGIFImage*>(picture.get()); gif && fetch.FromCache) {
        // Each placement animates by itself, on surfaces of its own.
        const std::int64_t pixels = static_cast<std::int64_t>(gif->Width) * gif->Height;
        if (doc->ImageCache &&
            doc->ImageCache->MakeRoom(pixels, PageBudget().PicturePixels, PageBudget().WindowBytes)) {
          doc->ImageCache->ChargeExtra(pixels);
          // Kept so that Unregister gives back exactly the amount charged here.
          chargedPixels_ = pixels;
        } else {
          doc->ImageCache->ReleaseUse(fetch.CacheKey);
          doc->PicturesCut = true;
          picture.reset();
        }
      }
      if (picture) {
        fetched = true;
        // Both a fresh entry and a cached one hold a use for this image.
        cacheKey_ = fetch.CacheKey;
        // Read back because the fetch may settle the kind of transparency, and DrawPicture decides
        // by it whether to use the mask.
        Transparency = static_cast<std::uint8_t>(fetch.Transparency);
        if (auto* gif = dynamic_cast<TGIFImage*>(picture.get())) {
          if (fetch.FromCache) {
            picture = std::shared_ptr<TPictureBase>(TGIFImage::CreateCopy(*gif));
            // The pointer must follow to the new copy; otherwise the animation settings below
            // would reach the GIF in the cache.
            gif = static_cast<TGIFImage*>(picture.get());
            ownsGif_ = true;
          }
          // A hover image stands still and stays off the animation list until SetHoverState starts
          // it.
          if (IsHoverImage)
            gif->SetAnimating(false);
          else
            doc->AnimatedImages.push_back(gif);
        } else {
          FetchedMask = fetch.Mask;
          Mask = fetch.Mask.get();
        }
        // FetchedPicture owns the object and Picture is just a view of it, which may point at a
        // built-in picture instead.
        FetchedPicture = picture;
        Picture = picture.get();
      }
    }
  }
  // Success and final failure both end the wish held in the cache; a delayed picture keeps it.
  if (fetched || !Delayed) Unwant();
  if (!fetched) {
    if (Delayed) {
      Picture = &DefaultImageBitmap();
      if (doc) doc->MissingImages.emplace_back(Source, this);
      // Asked for again later: it still wants its picture.
      Want();
    } else {
      Picture = &ErrorImageBitmap();
      Mask = &DefaultImageMask();
      Transparency = kTransparentLowerLeft;
    }
  }
}

// The flag keeps the image from entering the list twice and tells Unregister that there is an
// entry to remove.
void TImageObj::StartWaiting() {
  TSectionList* doc = OwnerList;
  if (waiting_ || !doc) return;
  waiting_ = true;
  doc->WaitingImages.push_back(this);
  Want();
}

// Clears the flag and leaves WaitingImages untouched; Unregister erases its entry itself.
void TImageObj::StopWaiting() { waiting_ = false; }

// Tells the shared cache which picture this image still needs and how large it will draw it. A
// live registration is not repeated. The callback captures this image, so Unwant has to run before
// the image dies, which Unregister sees to.
void TImageObj::Want() {
  TSectionList* doc = OwnerList;
  if (!waitCache_.expired() || !doc || !doc->ImageCache || doc->Printing) return;
  // The key is stored so that Unwant removes the waiter under the same key, even if Source has
  // changed since.
  waitKey_ = ImageCacheKey(Source);
  waitCache_ = doc->ImageCache;
  doc->ImageCache->AddWaiter(waitKey_, this,
                             [this](int w, int h, int& rw, int& rh) { return DrawSizeOf(w, h, rw, rh); });
}

void TImageObj::Unwant() {
  // The cache is held weakly: waiting images do not keep it alive, and once it is gone there is
  // nothing to remove.
  if (const std::shared_ptr<TStringBitmapList> cache = waitCache_.lock()) cache->RemoveWaiter(waitKey_, this);
  waitCache_.reset();
}

// Fetches the picture for real, with the cache-only limit lifted. True means that the page needs a
// new layout; false means that the image was not waiting or keeps the space it already has.
bool TImageObj::FetchWaiting() {
  if (!waiting_) return false;
  StopWaiting();
  Picture = nullptr;
  ObtainPicture(false);
  // A box, table, cell or list item lays itself out again without a
  // background or bullet picture that failed, so that its error picture is
  // never tiled behind the text.
  if (background_ && Picture == &ErrorImageBitmap()) return true;
  // A size given in full stays; any other follows the picture.
  return !SizeFixed;
}

// Moves a delayed image back to waiting. Entries with its key must have left MissingImages before
// FetchWaiting runs, or ObtainPicture will find them and delay the image again.
void TImageObj::WaitAgain() {
  TSectionList* doc = OwnerList;
  if (!Delayed || waiting_ || !doc) return;
  Delayed = false;
  Picture = &DefaultImageBitmap();
  StartWaiting();
}

// Works out the drawn size in ObjWidth and ObjHeight, then the size taken in the line, which adds
// a link frame. Once SizeFixed is set, later layouts keep the drawn size; placeholders and
// percentage widths are measured afresh.
void TImageObj::SizeFor(TSectionList* list, THtmlCanvas& canvas, const TFontObj* font, int availableWidth) {
  if (!OwnerList) OwnerList = list;
  TSectionList* doc = OwnerList;
  const bool showImages = doc ? doc->ShowImages : true;
  // On a screen page that defers its pictures, the first try asks just the cache, so layout does
  // not stop to decode. Printing needs the picture at once.
  if (showImages && !Picture) ObtainPicture(doc && doc->DeferPictures && !doc->Printing);
  const TPictureBase* measured = showImages && Picture ? Picture : &DefaultImageBitmap();
  int h = 0, w = 0;
  if (const auto* gif = dynamic_cast<const TGIFImage*>(measured)) {
    h = gif->Height;
    w = gif->Width;
  } else if (const auto* bmp = dynamic_cast<const TBitmap*>(measured)) {
    h = bmp->Height();
    w = bmp->Width();
  }
  if (!SizeFixed) {
    const bool builtIn = Picture == &ErrorImageBitmap() || measured == &DefaultImageBitmap();
    if (builtIn) {
      if (SpecHeight != 0 && SpecWidth != 0) {
        ObjHeight = SpecHeight;
        ObjWidth = SpecWidth;
        // The space is now settled before the picture arrives, so FetchWaiting will not ask for a
        // new layout.
        SizeFixed = true;
      } else {
        ObjHeight = h;
        ObjWidth = w;
      }
    } else if (PercentWidth) {
      // With 600 pixels available, 50% gives a width of 300, and a 200 by 100 picture then gets
      // height 150. SizeFixed stays unset because the width must follow the next layout.
      ObjWidth = MulDiv(availableWidth, SpecWidth, 100);
      ObjHeight = SpecHeight != 0 ? SpecHeight : MulDiv(ObjWidth, h, w);
    } else {
      if (SpecHeight != 0 && SpecWidth != 0) {
        ObjHeight = SpecHeight;
        ObjWidth = SpecWidth;
      } else if (SpecHeight != 0) {
        ObjHeight = SpecHeight;
        ObjWidth = MulDiv(SpecHeight, w, h);
      } else if (SpecWidth != 0) {
        ObjWidth = SpecWidth;
        ObjHeight = MulDiv(SpecWidth, h, w);
      } else {
        ObjHeight = h;
        ObjWidth = w;
      }
      SizeFixed = true;
    }
    ObjHeight = SafeSize(ObjHeight);
    ObjWidth = SafeSize(ObjWidth);
    const bool placeholder = !showImages || Picture == &ErrorImageBitmap() || Picture == &DefaultImageBitmap();
    if (placeholder && !SizeFixed) {
      int tw = 0, th = 0;
      if (!Alt.empty()) {
        canvas.SetTextFont(AltFont(), 0);
        tw = canvas.TextWidth(Alt) + 2;
        th = canvas.TextHeight(Alt);
      }
      // Leaves 24 pixels on the left for the small placeholder picture, where PaintAt starts the
      // text at x + 24. An ALT text 50 wide gives 50 + 2 + 24 = 76.
      ObjWidth = std::max(ObjWidth, tw + 24);
      ObjHeight = std::max(ObjHeight, std::max(24, th));
    }
  }
  ImageHeight = ObjHeight;
  ImageWidth = ObjWidth;
  // The frame is for images inside a link. It adds one pixel on every side, hence 2 to both
  // extents, and HitTest subtracts the same 2.
  HasBorder = !NoBorder && font && !font->Link().LinkUrl.empty();
  if (HasBorder) {
    ImageHeight += 2;
    ImageWidth += 2;
  }
}

// Takes vertical positions in document coordinates and subtracts the scroll offset for drawing.
// PaintX and PaintY are left at the picture's corner inside any frame, where the hit tests look
// for it.
void TImageObj::PaintAt(THtmlCanvas& canvas, int x, int topY, int baselineY, const TFontObj* font) {
  const bool showImages = OwnerList ? OwnerList->ShowImages : true;
  const int y0 = OwnerList ? OwnerList->YOffset : 0;
  const int top = topY - y0, base = baselineY - y0;
  const TPictureBase* picture = showImages && Picture ? Picture : &DefaultImageBitmap();
  // The separate mask belongs to plain bitmaps; a GIF brings its own.
  const TBitmap* mask = showImages && dynamic_cast<const TBitmap*>(picture) ? Mask : nullptr;
  const bool placeholder = !(showImages && Picture && !IsBuiltIn(Picture));
  const int descent = font ? font->Descent() : 0, cellHeight = font ? font->CellHeight() : 0;
  // Centres the object on the middle of the font's cell. With baseline 100, descent 4, cell height
  // 16, image height 30 and no spacing, the cell's middle is 96 and the image starts at 81.
  const int middle = base + descent - cellHeight / 2 - (ImageHeight + VSpaceBottom - VSpaceTop) / 2;
  // The top of the object's box (its frame when it has one).
  int boxTop = 0;
  switch (Align) {
    case AMiddle: boxTop = middle; break;
    case ATop:
    case ALeft:
    case ARight: boxTop = top + VSpaceTop; break;
    default: boxTop = base - ImageHeight - VSpaceBottom; break;
  }
  PaintX = x;
  PaintY = boxTop;
  if (HasBorder) {
    ++PaintX;
    ++PaintY;
  }
  const int g = placeholder ? 4 : 0;
  // Built-in pictures are drawn in their own size, so a box of 23 pixels or less in either
  // direction goes without one.
  if (!(placeholder && (ObjHeight <= 23 || ObjWidth <= 23))) DrawPicture(canvas, PaintX + g, PaintY + g, picture, mask);
  // Back to document coordinates, so that hit tests still work after scrolling.
  PaintY += y0;
  const TColorRef runColor = font ? static_cast<TColorRef>(font->Font->Color & 0xFFFFFF) : 0;
  if (placeholder && !HasBorder) {
    canvas.SetTextFont(AltFont(), runColor);
    const int boxBottom = boxTop + ObjHeight - 1;
    WrapTextRect(canvas, x + 24, boxTop + g, x + ObjWidth - 2, boxBottom - 1, Alt);
    RaisedBorder(BorderDocumentOf(OwnerList), canvas, x, boxTop, x + ObjWidth - 1, boxBottom, false);
  }
  if (HasBorder) {
    if (placeholder) {
      canvas.SetTextFont(AltFont(), runColor);
      WrapTextRect(canvas, x + 25, boxTop + 1 + g, x + ObjWidth - 1, boxTop + ObjHeight - 1, Alt);
    }
    // The frame surrounds the picture, one pixel out on every side.
    if (Align != ANone) FrameRect(canvas, x, boxTop, x + ImageWidth, boxTop + ImageHeight, runColor);
  }
}

void TImageObj::DrawPicture(THtmlCanvas& canvas, int x, int y, const TPictureBase* picture, const TBitmap* mask) {
  if (!picture) return;
  const bool printing = OwnerList && OwnerList->Printing;
  try {
    // Painting changes the GIF's state, so the const of the general picture pointer is removed
    // here.
    if (auto* gif = const_cast<TGIFImage*>(dynamic_cast<const TGIFImage*>(picture))) {
      if (!printing) {
        gif->Shown = true;
        gif->SetDrawable(true);
        if (ObjWidth > 0 && ObjHeight > 0) gif->PaintTo(canvas, x, y, ObjWidth, ObjHeight);
        return;
      }
      // Paper cannot animate, so the first frame is printed as a still picture with the mask of
      // that frame.
      const TBitmap* first = gif->FirstFrameBitmap();
      const TBitmap* firstMask = gif->FirstFrameMask();
      if (firstMask) Transparency = kTransparentOwnMask;
      if (first && !first->Empty() && ObjWidth > 0 && ObjHeight > 0)
        canvas.StretchPicture({x, y, x + ObjWidth, y + ObjHeight}, *first, firstMask);
      return;
    }
    const auto* bitmap = dynamic_cast<const TBitmap*>(picture);
    if (!bitmap || bitmap->Empty()) return;
    const bool builtIn = IsBuiltIn(bitmap);
    // The placeholder and error pictures keep their own size instead of being stretched to the
    // box.
    const int w = builtIn ? bitmap->Width() : ObjWidth, h = builtIn ? bitmap->Height() : ObjHeight;
    if (w <= 0 || h <= 0) return;
    const bool transparent = Transparency != kTransparentNone || bitmap == &ErrorImageBitmap();
    canvas.StretchPicture({x, y, x + w, y + h}, *bitmap, transparent ? mask : nullptr);
  } catch (...) {
    // A picture that cannot be drawn is left out.
  }
}

const TBitmap* TImageObj::GetBitmap() {
  // Nothing while the picture is missing or still on its way.
  if (!Picture || IsBuiltIn(Picture)) return nullptr;
  if (TGIFImage* gif = Gif(); gif && Picture == gif) return gif->FirstFrameOnKeyColour();
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(Picture)) {
    // The copy is made on the first request and then reused. It belongs to this image, so the
    // caller must not free it.
    if (!ScreenCopy) ScreenCopy = std::make_unique<TBitmap>(*bitmap);
    return ScreenCopy.get();
  }
  return nullptr;
}

void TImageObj::SetHoverState(std::uint8_t state) {
  // Repeated calls with the same state cost nothing and cause no repaint.
  if (state == HoverState || !IsHoverImage) return;
  TGIFImage* gif = Gif();
  if (!gif || Picture != gif) return;
  std::vector<TGIFImage*>* animated = OwnerList ? &OwnerList->AnimatedImages : nullptr;
  if (state > 0) {
    // Two frames use the second for any hover state. Three frames show the third for state 2 and
    // the second otherwise. With any other frame count the GIF runs as an animation.
    if (gif->FrameCount == 2) {
      gif->SelectFrame(2);
    } else if (gif->FrameCount == 3) {
      gif->SelectFrame(state == 2 ? 3 : 2);
    } else {
      gif->SetAnimating(true);
      // The search keeps the GIF from being listed twice when the state moves between two nonzero
      // values.
      if (animated && std::find(animated->begin(), animated->end(), gif) == animated->end()) animated->push_back(gif);
    }
  } else {
    gif->SetAnimating(false);
    gif->SelectFrame(1);
    if (animated) animated->erase(std::remove(animated->begin(), animated->end(), gif), animated->end());
  }
  HoverState = state;
  if (OwnerList && OwnerList->PaintPanel) OwnerList->PaintPanel->InvalidateRect({0, 0, 32767, 32767}, false);
}

// ---- panels -------------------------------------------------------------------

bool ThvPanel::SetName(const std::string& name) {
  // The name must be an identifier of ASCII letters, digits and underscores that does not start
  // with a digit. "edit1" is accepted; "1edit" and "a-b" are refused and the old name stays.
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  Name = name;
  return true;
}

TPanelObj::TPanelObj(TSectionList* list, int position, const TAttributeList* attributes) : OwnerList(list) {
  Pos = position;
  // The paint panel acts as a factory, so a derived class can supply its own kind of panel. If it
  // returns null, a plain one takes its place, because the code below uses Panel without checks.
  Panel = list && list->PaintPanel ? list->PaintPanel->CreatePanel() : std::make_unique<ThvPanel>();
  if (!Panel) Panel = std::make_unique<ThvPanel>();
  // Parked outside the visible area until something places it, with a default size of 30 by 20.
  Panel->SetBounds(-400, -400, 30, 20);
  Panel->Color = 0xFFFFFF;
  Panel->Printable = true;
  Align = ABottom;
  HSpaceLeft = 3;
  std::string name, source, type;
  if (attributes) {
    for (const TAttribute& a : attributes->Items()) {
      switch (a.Symbol) {
        case syName:
          // The raw text is kept for the PanelCreate handler even when SetName refuses it as an
          // identifier.
          name = a.Text;
          Panel->SetName(a.Text);
          break;
        case sySrc: source = a.Text; break;
        case syType: type = a.Text; break;
        case syAlt: Alt = a.Text; break;
        case syAlign: Align = AlignFromText(a.Text, Align); break;
        case syWidth: {
          const int n = AttrNumber(a);
          if (a.Text.find('%') != std::string::npos) {
            // Unlike an image, a panel pulls a percentage into range: 150% counts as 100 and 0% as
            // 1.
            SpecWidth = std::max(1, std::min(n, 100));
            PercentWidth = true;
          } else {
            SpecWidth = n;
            Panel->SetBounds(Panel->Left, Panel->Top, SafeSize(n), Panel->Height);
          }
          break;
        }
        case syHeight: Panel->SetBounds(Panel->Left, Panel->Top, Panel->Width, SafeSize(AttrNumber(a))); break;
        case syHspace: HSpaceLeft = Spacing(a); break;
        case syVspace: VSpaceTop = Spacing(a); break;
        case syRatio: {
          char* end = nullptr;
          const std::string t = TrimBlanks(a.Text);
          const double v = std::strtod(t.c_str(), &end);
          // The whole text must be a finite number: "0.5" gives 0.5, while "0.5x" or an empty
          // value gives 0, which means no fixed ratio.
          Aspect = !t.empty() && end && *end == '\0' && std::isfinite(v) ? v : 0;
          break;
        }
        default: break;
      }
    }
  }
  HSpaceRight = HSpaceLeft;
  VSpaceBottom = VSpaceTop;
  Panel->Caption.clear();
  if (list && list->PanelCreate) list->PanelCreate(list->Owner, name, type, source, *Panel);
  // Read after the handler has run, because the host may have resized the panel there.
  ImageWidth = Panel->Width;
  ImageHeight = Panel->Height;
  if (list) list->Panels.push_back(this);
}

TPanelObj::~TPanelObj() {
  if (OwnerList) {
    // The host is told while the panel still exists; the member itself is destroyed after this
    // body.
    if (OwnerList->PanelDestroy && Panel) OwnerList->PanelDestroy(OwnerList->Owner, *Panel);
    auto& panels = OwnerList->Panels;
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
  }
}

// The copy for printing gets a plain panel with the same size and colour instead of the live
// control. It points back to the original through SourcePanel, so the original must live until the
// copy has been printed.
std::unique_ptr<TFloatingObj> TPanelObj::CreateCopy(TSectionList* list) const {
  std::unique_ptr<TPanelObj> copy(new TPanelObj());
  copy->CopyBase(*this);
  copy->Alt = Alt;
  copy->Panel = std::make_unique<ThvPanel>();
  if (Panel) {
    copy->Panel->SetBounds(Panel->Left, Panel->Top, Panel->Width, Panel->Height);
    copy->Panel->Printable = Panel->Printable;
    copy->Panel->Color = Panel->Color;
  }
  copy->SpecWidth = SpecWidth;
  copy->PercentWidth = PercentWidth;
  copy->Aspect = Aspect;
  copy->SourcePanel = Panel.get();
  if (OwnerList) {
    copy->SourceSender = OwnerList->Owner;
    copy->PrintHandler = OwnerList->PanelPrint;
  }
  (void)list;  // the copy stays out of the print copy's lists
  return copy;
}

void TPanelObj::SizeFor(TSectionList*, THtmlCanvas&, const TFontObj*, int availableWidth) {
  if (PercentWidth && availableWidth > 0) {
    ImageWidth = MulDiv(availableWidth, SpecWidth, 100);
    Panel->SetBounds(Panel->Left, Panel->Top, ImageWidth, Panel->Height);
  }
  if (Aspect > 0) {
    // The ratio is height over width: 0.5 with a width of 300 gives 150. The limit is applied
    // before rounding, so a huge ratio cannot overflow the integer.
    ImageHeight = static_cast<int>(std::lrint(std::min(Aspect * ImageWidth, static_cast<double>(kMaxObjectSize))));
    Panel->SetBounds(Panel->Left, Panel->Top, Panel->Width, ImageHeight);
  }
}

void TPanelObj::PrintAt(THtmlCanvas& canvas, int x, int y) {
  if (!Panel || !Panel->Printable) return;
  if (PrintHandler && SourcePanel) {
    if (ImageWidth <= 0 || ImageHeight <= 0) return;
    // The host paints into a bitmap of its own, which is then placed on the page, so the handler
    // never sees the page canvas.
    TBitmap bitmap(ImageWidth, ImageHeight, 24);
    PrintHandler(SourceSender, *SourcePanel, bitmap);
    canvas.StretchPicture({x, y, x + ImageWidth, y + ImageHeight}, bitmap, nullptr);
    return;
  }
  // With no handler the panel prints as a framed box in its colour, with the ALT text set in by 15
  // pixels.
  canvas.FillRect({x, y, x + ImageWidth, y + ImageHeight}, Panel->Color);
  FrameRect(canvas, x, y, x + ImageWidth, y + ImageHeight, kBlackRef);
  canvas.SetTextFont(TFontSpec{}, kBlackRef);
  WrapTextRect(canvas, x + 15, y + 15, x + ImageWidth - 15, y + ImageHeight - 15, Alt);
}

// ---- the list of a section ---------------------------------------------------------

TImageObjList::TImageObjList(TSectionList* list, const TImageObjList& source) {
  // Copies in the same order, so the binary searches below work on the new list too.
  for (const auto& item : source.Items) Items.push_back(item->CreateCopy(list));
}

// The objects stand in text order: a paragraph of many pictures finds each
// by a binary search.
TFloatingObj* TImageObjList::FindAt(int pos) const {
  // Needs Items sorted by Pos. The search yields the first object at or after pos, so the position
  // is compared again: with objects at 3 and 8, asking for 5 lands on 8 and returns null.
  const auto at = std::lower_bound(Items.begin(), Items.end(), pos,
                                   [](const std::unique_ptr<TFloatingObj>& item, int p) { return item->Pos < p; });
  return at != Items.end() && (*at)->Pos == pos ? at->get() : nullptr;
}

// The result includes the spacing above and below. Where no object stands it is -1, and align
// keeps its old value.
int TImageObjList::HeightAt(int pos, ItemAlign& align, TFloatingObj*& object) const {
  object = FindAt(pos);
  if (!object) return -1;
  align = object->Align;
  return object->ImageHeight + object->VSpaceTop + object->VSpaceBottom;
}

// Unlike the height, the width comes without spacing; the two sides are returned separately, since
// the caller may treat them differently.
int TImageObjList::WidthAt(int pos, ItemAlign& align, int& leftSpacing, int& rightSpacing,
                           TFloatingObj*& object) const {
  object = FindAt(pos);
  if (!object) return -1;
  align = object->Align;
  leftSpacing = object->HSpaceLeft;
  rightSpacing = object->HSpaceRight;
  return object->ImageWidth;
}

int TImageObjList::DistanceToNext(int pos) const {
  const auto at = std::lower_bound(Items.begin(), Items.end(), pos,
                                   [](const std::unique_ptr<TFloatingObj>& item, int p) { return item->Pos < p; });
  // With objects at 3 and 8, position 5 gives 3, and a position holding an object gives 0. Past
  // the last object 9999 stands for none ahead.
  return at != Items.end() ? (*at)->Pos - pos : 9999;
}

// For one deleted character: later objects move up by one, and an object exactly at pos stays.
void TImageObjList::ShiftAfterDelete(int pos) {
  for (const auto& item : Items)
    if (item->Pos > pos) --item->Pos;
}

// Takes the first image in text order that contains the point, in the document coordinates PaintAt
// stored. xInside is written even for images that miss, so the results count just when the call
// returns true.
bool TImageObjList::HitTest(int x, int y, int& xInside, int& yInside, int& position, bool& isMap, bool& mapFound,
                            TMapItem*& map, TImageObj*& image) const {
  for (const auto& item : Items) {
    auto* img = dynamic_cast<TImageObj*>(item.get());
    if (!img) continue;
    xInside = x - img->PaintX;
    const int yi = y - img->PaintY;
    // PaintX and PaintY lie inside the frame, so its 2 pixels are taken off and a click on the
    // frame does not hit.
    const int w = img->ImageWidth - (img->HasBorder ? 2 : 0), h = img->ImageHeight - (img->HasBorder ? 2 : 0);
    if (xInside >= 0 && xInside < w && yi >= 0 && yi < h) {
      yInside = yi;
      isMap = img->IsMap;
      position = img->Pos;
      mapFound = false;
      map = nullptr;
      image = img;
      // An image that names a map absent from the page still counts as hit, with mapFound false.
      if (img->UseMap && img->OwnerList)
        for (const auto& m : img->OwnerList->ImageMaps)
          if (m && m->MapName == img->MapName) {
            mapFound = true;
            map = m.get();
            break;
          }
      return true;
    }
  }
  return false;
}

// Uses the same test as HitTest without the map search, and leaves all outputs untouched on a
// miss.
bool TImageObjList::ImageAtPoint(int x, int y, TImageObj*& image, int& xInside, int& yInside) const {
  for (const auto& item : Items) {
    auto* img = dynamic_cast<TImageObj*>(item.get());
    if (!img) continue;
    const int xi = x - img->PaintX, yi = y - img->PaintY;
    const int w = img->ImageWidth - (img->HasBorder ? 2 : 0), h = img->ImageHeight - (img->HasBorder ? 2 : 0);
    if (xi >= 0 && xi < w && yi >= 0 && yi < h) {
      image = img;
      xInside = xi;
      yInside = yi;
      return true;
    }
  }
  return false;
}

// ---- floats and the draw list ---------------------------------------------------------

void AddFloatingObject(IndentManagerBasic& indents, int y, TFloatingObj* object) {
  if (!object) return;
  const int w = object->ImageWidth + object->HSpaceLeft + object->HSpaceRight;
  const int bottom = y + object->ImageHeight + object->VSpaceTop + object->VSpaceBottom;
  auto record = std::make_unique<IndentRec>();
  record->Top = y;
  record->Bottom = bottom;
  record->IsFloat = true;
  if (object->Align == ALeft) {
    // With a left indent of 10, a width of 100 and 3 pixels on both sides, the object stands at 13
    // and text starts again at 116.
    const int x = indents.LeftIndent(y);
    object->Indent = x + object->HSpaceLeft;
    record->Edge = x + w;
    indents.AddFloat(true, std::move(record));
  } else if (object->Align == ARight) {
    const int x = indents.RightSide(y);
    // With the right side at 500 and the same object, text ends at 394 and the object stands at
    // 397. Any other alignment adds no record.
    object->Indent = x - w + object->HSpaceLeft;
    record->Edge = x - w;
    indents.AddFloat(false, std::move(record));
  }
}

void TDrawList::AddImagePaint(TImageObj* image, THtmlCanvas* canvas, int x, int topY, int baselineY,
                              const TFontObj* font) {
  // Stores plain pointers, so the canvas and font must last until PaintImages has run.
  Items.push_back({image, canvas, x, topY, baselineY, font});
}

void TDrawList::PaintImages() {
  // Painting may not add to the list; an image freed meanwhile has left it.
  for (std::size_t i = 0; i < Items.size(); ++i) {
    // Works on a copy of the record, because an image removed during painting shifts the entries
    // in Items.
    const TImageRec r = Items[i];
    if (r.Image && r.Canvas) r.Image->PaintAt(*r.Canvas, r.X, r.TopY, r.BaselineY, r.Font);
  }
}

// Drops every record of the image, since the same one may have been queued more than once.
void TDrawList::Remove(const TImageObj* image) {
  Items.erase(std::remove_if(Items.begin(), Items.end(), [image](const TImageRec& r) { return r.Image == image; }),
              Items.end());
}

}  // namespace qx::html
