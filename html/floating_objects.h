// Objects that stand in a line of text like one big character or float to
// the left or right edge with text flowing around them: images (IMG, image
// buttons, and the background and bullet pictures of blocks and list items)
// and panels (an empty window that the host fills). An image gets its
// picture through the document's image fetch, is sized from its attributes,
// its style and the picture, and paints its picture, a placeholder with its
// alternative text, its link frame and its hover frames. A text section
// keeps its objects in an image list, one per image character of its text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/html_container.h"
#include "html/html_types.h"
#include "html/style_properties.h"

namespace qx::html {

class TSectionList;
class TStringBitmapList;
class TFontObj;
class TMapItem;
class TFormControlObj;
class TCellBasic;
class TGIFImage;

// Windows semantics of a multiply-then-divide: 64-bit product, rounded half
// away from zero, -1 for a zero divisor.
int MulDiv(int number, int numerator, int denominator);

class TFloatingObj : public TIDObject {
 public:
  TFloatingObj() = default;
  TFloatingObj(const TFloatingObj&) = delete;
  TFloatingObj& operator=(const TFloatingObj&) = delete;

  int DocumentY() override { return PaintY; }
  // Sizes the object for a layout; Font is the run the object stands in
  // (null for background and bullet pictures).
  virtual void SizeFor(TSectionList* list, THtmlCanvas& canvas, const TFontObj* font, int availableWidth) = 0;
  // A copy of the object for a print copy of the document.
  virtual std::unique_ptr<TFloatingObj> CreateCopy(TSectionList* list) const = 0;

  bool Floating() const { return Align == ALeft || Align == ARight; }

  int Pos = 0;
  int ImageHeight = 0;
  int ImageWidth = 0;
  ItemAlign Align = ABottom;
  int Indent = 0;
  int HSpaceLeft = 0;
  int HSpaceRight = 0;
  int VSpaceTop = 0;
  int VSpaceBottom = 0;
  int SpecWidth = 0;
  bool PercentWidth = false;
  std::string Title;
  std::string Alt;
  int PaintY = 0;
  int PaintX = 0;

 protected:
  // The place, size, alignment and spacing of Source.
  void CopyBase(const TFloatingObj& source);
};

// Transparency of an image's picture.
constexpr std::uint8_t kTransparentNone = 0, kTransparentLowerLeft = 1, kTransparentOwnMask = 2,
                       kTransparentFromCache = 3;

class TImageObj : public TFloatingObj {
 public:
  // An image from an IMG or image INPUT tag at a character index.
  TImageObj(TSectionList* list, int position, const TAttributeList* attributes);
  // A background or bullet picture.
  static std::unique_ptr<TImageObj> CreateBackground(TSectionList* list, const std::string& name);
  ~TImageObj() override;

  std::unique_ptr<TFloatingObj> CreateCopy(TSectionList* list) const override;
  // Style overrides after the tag's attributes: vertical-align and float win.
  void ApplyProperties(const TProperties& properties);
  void SizeFor(TSectionList* list, THtmlCanvas& canvas, const TFontObj* font, int availableWidth) override;
  // Paints the picture or its placeholder; the y values are document values.
  void PaintAt(THtmlCanvas& canvas, int x, int topY, int baselineY, const TFontObj* font);
  // Draws just the picture at a window position; failures draw nothing.
  void DrawPicture(THtmlCanvas& canvas, int x, int y, const TPictureBase* picture, const TBitmap* mask);
  // The picture as a plain bitmap (tile sizes and pictures of backgrounds);
  // null for the error picture and for nothing.
  const TBitmap* GetBitmap();
  // 0 normal, 1 the mouse is over the image, 2 over it with the button down.
  void SetHoverState(std::uint8_t state);
  // The image's own animated picture, when it has one.
  TGIFImage* Gif() const;

  std::unique_ptr<TBitmap> ScreenCopy;
  std::uint8_t HoverState = 0;
  bool IsHoverImage = false;
  int SpecHeight = 0;
  int ObjHeight = 0;
  int ObjWidth = 0;
  bool SizeFixed = false;
  std::string Source;
  bool NoBorder = false;
  const TPictureBase* Picture = nullptr;
  std::shared_ptr<TPictureBase> FetchedPicture;
  const TBitmap* Mask = nullptr;
  std::shared_ptr<TBitmap> FetchedMask;  // keeps a fetched mask alive
  TSectionList* OwnerList = nullptr;
  std::uint8_t Transparency = kTransparentNone;
  bool IsMap = false;
  bool UseMap = false;
  bool HasBorder = false;
  std::string MapName;
  TFormControlObj* FormControl = nullptr;
  TCellBasic* Cell = nullptr;
  bool Delayed = false;
  // The picture is on its way: it was not cached when the page was laid
  // out, and is fetched on a later turn (FetchWaiting).
  bool Waiting() const { return waiting_; }
  // Fetches a waiting picture; true when the page must be laid out again:
  // the image's size may change with it, or a background picture that
  // cannot be had is to be dropped before it is ever drawn.
  bool FetchWaiting();
  // A picture the host said would come later waits again, to be asked for
  // on a later turn.
  void WaitAgain();
  // The size the image is drawn at for a picture of the given size, when
  // that size is fixed; false when it follows the line's width or the picture.
  bool DrawSizeOf(int pictureWidth, int pictureHeight, int& width, int& height) const;

 private:
  explicit TImageObj(TSectionList* list);
  // Fetches the picture (only from the cache when CacheOnly: a picture that
  // is not cached then waits), or takes the waiting or error picture.
  void ObtainPicture(bool cacheOnly);
  // Joins the page's waiting images (fetched on a later turn); leaves them.
  void StartWaiting();
  void StopWaiting();
  // Joins the images that want their picture from the cache the page
  // shares, by the picture's address, until it has it (or never can):
  // waiting for a turn, or for the host to deliver it later.
  void Want();
  void Unwant();
  bool waiting_ = false;
  std::string waitKey_;
  std::weak_ptr<TStringBitmapList> waitCache_;
  bool sourceCompleted_ = false;
  // The picture of a box, table, cell or list item (CreateBackground): its
  // box drops it at the layout after it fails.
  bool background_ = false;
  // Pixels this image holds beside the cache (its own animation's surfaces).
  std::int64_t chargedPixels_ = 0;
  // Takes the object out of the document's lists that name it.
  void Unregister();
  // The picture is this image's own animation copy (not the cache's).
  bool ownsGif_ = false;
  // A cache use was taken under this key.
  std::string cacheKey_;
};

// The window that a PANEL element shows and the host fills. The page engine
// keeps its place and looks here; the window layer shows it.
class ThvPanel {
 public:
  virtual ~ThvPanel() = default;
  virtual void SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
  }
  virtual void Show() { Visible = true; }
  virtual void Hide() { Visible = false; }
  // False (and the name unchanged) when the name is not an identifier.
  virtual bool SetName(const std::string& name);

  int Left = -400;
  int Top = -400;
  int Width = 30;
  int Height = 20;
  bool Visible = true;
  TColorRef Color = 0xFFFFFF;
  bool Printable = true;
  std::string Caption;
  std::string Name;
};

// The host's panel events: the viewer as sender.
using TPanelCreateEvent = std::function<void(void* sender, const std::string& name, const std::string& type,
                                             const std::string& source, ThvPanel& panel)>;
using TPanelDestroyEvent = std::function<void(void* sender, ThvPanel& panel)>;
using TPanelPrintEvent = std::function<void(void* sender, ThvPanel& panel, TBitmap& bitmap)>;

class TPanelObj : public TFloatingObj {
 public:
  // A panel from a PANEL tag at a character index; the host sees it in
  // the section list's PanelCreate.
  TPanelObj(TSectionList* list, int position, const TAttributeList* attributes);
  ~TPanelObj() override;

  std::unique_ptr<TFloatingObj> CreateCopy(TSectionList* list) const override;
  void SizeFor(TSectionList* list, THtmlCanvas& canvas, const TFontObj* font, int availableWidth) override;
  // Prints the panel's picture (through the print handler) or its framed
  // alternative text at a window position.
  void PrintAt(THtmlCanvas& canvas, int x, int y);

  TSectionList* OwnerList = nullptr;
  bool Shown = false;
  std::unique_ptr<ThvPanel> Panel;
  ThvPanel* SourcePanel = nullptr;
  void* SourceSender = nullptr;
  TPanelPrintEvent PrintHandler;
  double Aspect = 0;

 private:
  TPanelObj() = default;
};

// The images and panels of one section in increasing Pos; owns them.
class TImageObjList {
 public:
  TImageObjList() = default;
  TImageObjList(TSectionList* list, const TImageObjList& source);

  void Add(std::unique_ptr<TFloatingObj> object) { Items.push_back(std::move(object)); }
  bool Empty() const { return Items.empty(); }
  TFloatingObj* FindAt(int pos) const;
  int HeightAt(int pos, ItemAlign& align, TFloatingObj*& object) const;
  int WidthAt(int pos, ItemAlign& align, int& leftSpacing, int& rightSpacing, TFloatingObj*& object) const;
  int DistanceToNext(int pos) const;
  void ShiftAfterDelete(int pos);
  // The first image whose picture holds the point, with the map it uses
  // (when the document has one of that name).
  bool HitTest(int x, int y, int& xInside, int& yInside, int& position, bool& isMap, bool& mapFound, TMapItem*& map,
               TImageObj*& image) const;
  bool ImageAtPoint(int x, int y, TImageObj*& image, int& xInside, int& yInside) const;

  TFreeList<TFloatingObj> Items;
};

// Registers a floating object at y with a layout's indent manager: a left
// one at the left indent, a right one at the right side; sets its Indent.
void AddFloatingObject(IndentManagerBasic& indents, int y, TFloatingObj* object);

// A floating image handed over during a paint pass, painted after the text.
struct TImageRec {
  TImageObj* Image = nullptr;
  THtmlCanvas* Canvas = nullptr;
  int X = 0;
  int TopY = 0;
  int BaselineY = 0;
  const TFontObj* Font = nullptr;
};

class TDrawList {
 public:
  void AddImagePaint(TImageObj* image, THtmlCanvas* canvas, int x, int topY, int baselineY, const TFontObj* font);
  void PaintImages();
  void Clear() { Items.clear(); }
  // An image that is freed leaves the list.
  void Remove(const TImageObj* image);

  std::vector<TImageRec> Items;
};

}  // namespace qx::html
