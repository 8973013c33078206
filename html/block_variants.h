// The blocks with special jobs: the list item that draws its marker (bullet,
// number, letter or roman numeral) beside its first text line, the page body
// laid out against the full cell width and painted without a box, the block
// that wraps a table (its width, height, background, spacing and alignment
// from the table's attributes) and the block that sizes and aligns a
// horizontal rule.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/block.h"
#include "html/html_fonts.h"
#include "html/rules_and_breaks.h"
#include "html/style_properties.h"

namespace qx::html {

// Marker styles as the style properties give them.
enum TBulletStyle : std::uint8_t {
  bsBlank = 0,
  bsCircle,
  bsDecimal,
  bsDisc,
  bsLowerAlpha,
  bsLowerRoman,
  bsNone,
  bsSquare,
  bsUpperAlpha,
  bsUpperRoman
};

// The list kinds of a list item.
constexpr std::uint8_t kOrderedList = 1, kUnorderedList = 2, kDefinitionList = 3, kItemOutsideList = 4;

// The text of a numbered marker, "." included, at most 7 characters. Letters
// stop at z, roman numerals at xx; numbers below 1, which have neither,
// are written in decimal.
std::string ListMarkerText(TBulletStyle style, int itemNumber);

// The bullet a list of the tag (syOl, syUl, syDir, syMenu, syDl or another)
// gives its items: by the TYPE letter for ordered lists, by nesting for
// unordered ones (disc, circle, square, disc ...), none for PLAIN ones.
void ListItemKind(int listSymbol, bool plain, char typeLetter, int nestingLevel, std::uint8_t& listKind,
                  TBulletStyle& bullet);

class TBlockLI : public TBlock {
 public:
  TBlockLI(TSectionList* owner, TCellBasic* ownerCell, int listSymbol, bool plain, char typeLetter, int itemNumber,
           int nestingLevel, std::unique_ptr<TMyFont> markerFont);
  TBlockLI(TSectionList* owner, const TBlockLI& source);
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override;
  int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
            int yRef) override;
  void PaintExtent(int& top, int& bottom) const override;
  // The list-style image that the properties name, when they name one.
  void SetMarkerImage(const TProperties& properties);

  std::uint8_t ListKind = kOrderedList;
  TBulletStyle Bullet = bsBlank;
  int ItemNumber = 1;
  int MarkerBaselineY = 0;
  std::unique_ptr<TMyFont> MarkerFont;
  // The list-style-image, drawn in place of the bullet; null for none.
  std::unique_ptr<TImageObj> MarkerImage;
};

class TBodyBlock : public TBlock {
 public:
  TBodyBlock(TSectionList* owner, TCellBasic* ownerCell) : TBlock(owner, ownerCell, "body") {}
  TBodyBlock(TSectionList* owner, const TBodyBlock& source) : TBlock(owner, source) {}
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override;
  int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
            int yRef) override;
  int LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                  std::string& title) override;
};

// What a table block needs of its table; the table section (rows, cells,
// columns) descends from it.
class TTableSection : public TSectionBase {
 public:
  using TSectionBase::TSectionBase;

  // Asked for by the table block before each width request: pixels (0 for
  // none), or tenths of a percent with SpecWidthPercent.
  int SpecWidth = 0;
  bool SpecWidthPercent = false;
  int SpecHeight = 0;
  bool HasBackground = false;
  std::int32_t BackgroundColor = NoColor;
  // The table's block floats.
  bool Float = false;
};

// Table alignment in the available width.
constexpr std::uint8_t kTableAlignNone = 0, kTableAlignCenter = 2, kTableAlignRight = 3;

class TTableBlock : public TBlock {
 public:
  // A block around a table, its values from the table's attributes: ALIGN
  // (center, or a float left or right unless the properties float it),
  // BGCOLOR, WIDTH and HEIGHT (a percentage height only for a table that is
  // not nested), HSPACE and VSPACE; a CSS width in the properties wins over
  // WIDTH. The table goes into the block's content.
  TTableBlock(TSectionList* owner, const TProperties* properties, TCellBasic* ownerCell,
              std::unique_ptr<TTableSection> table, TAttributeList* attributes, int nestingLevel);
  TTableBlock(TSectionList* owner, const TTableBlock& source);
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override;
  int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
            int yRef) override;
  void WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) override;
  int MinWidth(THtmlCanvas& canvas) override { return TSectionBase::MinWidth(canvas); }
  int MinWidthOver(THtmlCanvas& canvas, int) override { return MinWidth(canvas); }
  int ResolveWidth(THtmlCanvas& canvas, int width, int availableHeight, int autoCount) override;
  // The table stands for the block among the scroll positions.
  void RegisterPositions() override;

  TTableSection* Table = nullptr;  // in the content
  int WidthAttr = 0;               // pixels, or tenths of a percent
  bool WidthIsPercent = false;
  int HeightAttr = 0;
  bool HeightIsPercent = false;
  std::int32_t AttrBgColor = NoColor;
  bool HasAttrBgColor = false;
  int HSpace = 3;  // side margins of a floating table
  int VSpace = 0;  // top and bottom margins of a floating table
  std::uint8_t TableAlign = kTableAlignNone;
};

class THRBlock : public TBlock {
 public:
  THRBlock(TSectionList* owner, TCellBasic* ownerCell) : TBlock(owner, ownerCell, "hr") {}
  THRBlock(TSectionList* owner, const THRBlock& source) : TBlock(owner, source), RuleAlign(source.RuleAlign) {}
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  int ResolveWidth(THtmlCanvas& canvas, int width, int availableHeight, int autoCount) override;

  std::uint8_t RuleAlign = 2;
  THorzLine* Rule = nullptr;  // in the content
};

}  // namespace qx::html
