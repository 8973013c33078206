// Blocks: the CSS boxes of a page's layout tree. A block holds its content in
// a block cell and lays it out inside its margins, borders and padding, at a
// fixed, percentage or automatic width, possibly floating left or right,
// clearing floats, or positioned; it paints its background colour and border
// and then its content in stacking order. Also the registration of floating
// blocks with the indent manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/floating_objects.h"
#include "html/section_base.h"
#include "html/section_list.h"
#include "html/style_values.h"

namespace qx::html {

// The box values of a block, in pixels (AutoLength for auto).
struct TBlockBox {
  std::int32_t BackgroundColor = NoColor;
  std::int32_t BorderColor = NoColor;
  int MarginTop = 0, MarginRight = 0, MarginBottom = 0, MarginLeft = 0;
  int PaddingTop = 0, PaddingRight = 0, PaddingBottom = 0, PaddingLeft = 0;
  int BorderTopWidth = 0, BorderRightWidth = 0, BorderBottomWidth = 0, BorderLeftWidth = 0;
  int Width = AutoLength, Height = AutoLength, TopPos = AutoLength, LeftPos = AutoLength;
};

// Float sides and positions as the style properties give them.
constexpr std::uint8_t kFloatNone = 0, kFloatLeft = 5, kFloatRight = 6;
constexpr std::uint8_t kPositionStatic = 0, kPositionAbsolute = 1, kPositionRelative = 2;

// Registers a floating block's edge from y down Height pixels: a left float
// with Value its right margin edge, a right float with Value its full width.
void AddFloatingBlock(IndentManagerBasic& indents, int y, int value, std::uint8_t side, int height);

class TBlock : public TSectionBase {
 public:
  // Tag is the element's tag name; it names the content's owner tag.
  TBlock(TSectionList* owner, TCellBasic* ownerCell, const std::string& tag, const std::string& className = "");
  TBlock(TSectionList* owner, const TBlock& source);

  // Folds the vertical margins with the predecessor in the owner cell; the
  // parser calls it once the box values are set.
  void CollapseMargins();
  // Takes the element's look from its properties: the box values, float,
  // clear, border, text colour, display, title, position, visibility, page
  // breaks and stacking level; folds the margins (not for a table's block,
  // which does so after its attributes) and registers an ID of the
  // attributes under the block.
  void InitFromProperties(const TProperties& properties, TAttributeList* attributes);

  TBlock* AsBlock() override { return this; }
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  void CopySelection() override;
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override;
  int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
            int yRef) override;
  void PaintExtent(int& top, int& bottom) const override;
  int LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                  std::string& title) override;
  bool ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside) override;
  int CharIndexAtPoint(THtmlCanvas& canvas, int x, int y, int& caretX, int& caretY, int& caretHeight,
                       bool& inText) override;
  int FindText(int fromIndex, const std::string& text, bool matchCase) override;
  int DocToSourcePos(int index) override;
  int SourceToDocPos(int sourcePos, bool previous) override;
  bool CharIndexToXY(THtmlCanvas& canvas, int index, int& x, int& y) override;
  bool CharAtIndex(int index, char& character, TIDObject*& object) override;
  void WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) override;
  int MinWidth(THtmlCanvas& canvas) override;
  // For a block whose MinWidth is this one's (a kind that finds it
  // otherwise answers as the base does).
  int MinWidthOver(THtmlCanvas& canvas, int limit) override;
  void RegisterPositions() override;
  virtual int ResolveWidth(THtmlCanvas& canvas, int width, int availableHeight, int autoCount);
  // The background picture that the properties name (none for the body,
  // whose background is the page's), placed and repeated as they say.
  void SetBackgroundImage(const TProperties& properties);

  bool IsAbsolute() const { return Position == kPositionAbsolute; }
  // Box := SourceBox with the percentages converted for this layout.
  void ConvertBox(int width, int availableHeight);

  TBlockBox SourceBox;  // as given; converted again at every layout
  TBlockBox Box;        // as the last layout resolved it
  // The box values given in percent (width, left and right margins, padding,
  // height, top and left): the field they go to and their text; every layout
  // converts them against its width, the height against the available
  // height. Null when there are none, as for most blocks.
  using TPercentBox = std::vector<std::pair<int TBlockBox::*, std::string>>;
  std::unique_ptr<TPercentBox> PercentBox;
  TBlockCell Content;
  std::int32_t TextColor = 0;
  bool HasBorder = false;
  std::uint8_t FloatSide = kFloatNone;
  std::uint8_t ClearSides = 0;
  bool MarkerRoom = false;
  std::uint8_t Position = kPositionStatic;
  std::uint8_t Visibility = 0;  // 1 hidden
  bool TopIsDefault = false;
  bool BottomIsDefault = false;
  bool BreakBefore = false, BreakAfter = false, AvoidBreakInside = false;
  bool DisplayNone = false;
  TCellBasic* OwnerCell = nullptr;
  // "tag.class" of the element ("div." without a class); the content cell
  // keeps it.
  const std::string& TagClass() const { return Content.OwnerTagClass; }
  int ContentWidth = 0;
  int ClearDrop = 0;
  int ContentIndent = 0;
  int TopOffset = 0, LeftOffset = 0;
  int ContentBottomY = 0;
  std::vector<TSectionBase*> PaintOrder;
  THtmlRect BorderRect;
  // The TITLE text; empty for most blocks, which keep none.
  const std::string& Title() const;
  void SetTitle(const std::string& title);
  // The background picture: few blocks have one, so it is kept apart.
  struct TBlockBackground {
    // The picture, or null; its place and repetition per axis (x first).
    std::unique_ptr<TImageObj> Image;
    qx::html::BackgroundPos Position[2];
    bool NeedsTiles = false;
    // The picture tiled over the padding box, and where it is transparent
    // (white); no mask when the tiles cover everything.
    bool CoversAll = false;
    std::unique_ptr<TBitmap> TiledImage;
    std::unique_ptr<TBitmap> TiledMask;
  };
  // Null for a block without a background picture.
  TBlockBackground* Background() const { return background_.get(); }
  TBlockBackground& MakeBackground();
  TImageObj* BackgroundImageObj() const { return background_ ? background_->Image.get() : nullptr; }

 protected:
  void BuildPaintOrder();

 private:
  void PaintBox(THtmlCanvas& canvas, const THtmlRect& clip, int x, int y);
  // Tiles the background picture over a box of W x H pixels.
  void BuildBackgroundTiles(int w, int h);

  std::unique_ptr<std::string> title_;
  std::unique_ptr<TBlockBackground> background_;
};

// Tiles a background picture (its first frame for an animation) over a box
// of W x H pixels from its place and repetition per axis (x first). Mask
// gets the transparent (white) pixels of the box unless the tiles cover it
// all, which is what the result tells; both stay empty when there is
// nothing to tile or the box is too large for a picture.
bool TileBackgroundPicture(TImageObj& picture, const BackgroundPos position[2], int w, int h,
                           std::unique_ptr<TBitmap>& tiled, std::unique_ptr<TBitmap>& mask);

}  // namespace qx::html
