/*
 * Gives list items, the page body, horizontal rules and tables the behaviour that the general
 * TBlock lacks, mostly by overriding single steps and leaving the rest to the base class. Layout
 * has to come before Paint, because it records what painting reads: the baseline of an item's
 * marker, the body's origin and paint order, and the resolved boxes. A list item receives its
 * baseline through a pointer lent to the owning section list while its content is laid out. A
 * table's block settles the width and passes it to the table section inside it, after asking that
 * section how narrow and how wide it can be.
 */
#include "html/block_variants.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "html/builtin_pictures.h"
#include "html/html_symbols.h"
#include "platform/core/text.h"

namespace qx::html {

// ---- list items -------------------------------------------------------------------

namespace {

// Item n stands at index n - 1. Both tables need the 20 entries that ListMarkerText clamps to.
constexpr std::array<const char*, 20> kLowerRoman = {"i",    "ii",  "iii",  "iv",    "v",   "vi",   "vii",
                                                     "viii", "ix",  "x",    "xi",    "xii", "xiii", "xiv",
                                                     "xv",   "xvi", "xvii", "xviii", "xix", "xx"};
constexpr std::array<const char*, 20> kUpperRoman = {"I",    "II",  "III",  "IV",    "V",   "VI",   "VII",
                                                     "VIII", "IX",  "X",    "XI",    "XII", "XIII", "XIV",
                                                     "XV",   "XVI", "XVII", "XVIII", "XIX", "XX"};

}  // namespace

// Letters stop at the 26th and Roman numerals at the 20th, so item 30 reads "z." or "xx.". Numbers
// below 1 have no such form and are written in digits. The text is cut to 7 characters, which
// leaves room for six digits and the dot.
std::string ListMarkerText(TBulletStyle style, int itemNumber) {
  std::string text;
  const bool letters = style == bsLowerAlpha || style == bsUpperAlpha;
  const bool roman = style == bsLowerRoman || style == bsUpperRoman;
  if ((letters || roman) && itemNumber < 1) {
    text = std::to_string(itemNumber);
  } else if (letters) {
    text = std::string(1, static_cast<char>((style == bsLowerAlpha ? 'a' : 'A') + std::min(itemNumber - 1, 25)));
  } else if (roman) {
    const std::size_t i = static_cast<std::size_t>(std::min(itemNumber, 20) - 1);
    text = style == bsLowerRoman ? kLowerRoman[i] : kUpperRoman[i];
  } else {
    text = std::to_string(itemNumber);
  }
  text += '.';
  if (text.size() > 7) text.resize(7);
  return text;
}

// Sorts an item by the list it stands in and picks its bullet. The type letter matters for OL
// alone, where an unknown one gives decimal numbers. Items of a DL keep bsBlank, and any other
// symbol counts as an item outside a list and gets a disc.
void ListItemKind(int listSymbol, bool plain, char typeLetter, int nestingLevel, std::uint8_t& listKind,
                  TBulletStyle& bullet) {
  bullet = bsBlank;
  if (listSymbol == syOl) {
    listKind = kOrderedList;
    switch (typeLetter) {
      case 'A': bullet = bsUpperAlpha; break;
      case 'I': bullet = bsUpperRoman; break;
      case 'a': bullet = bsLowerAlpha; break;
      case 'i': bullet = bsLowerRoman; break;
      default: bullet = bsDecimal;
    }
  } else if (listSymbol == syUl || listSymbol == syDir || listSymbol == syMenu) {
    listKind = kUnorderedList;
    // The shapes repeat every three levels: 1 disc, 2 circle, 3 square, 4 disc again.
    if (plain)
      bullet = bsNone;
    else
      bullet = nestingLevel % 3 == 1 ? bsDisc : nestingLevel % 3 == 2 ? bsCircle : bsSquare;
  } else if (listSymbol == syDl) {
    listKind = kDefinitionList;
  } else {
    listKind = kItemOutsideList;
    bullet = bsDisc;
  }
}

TBlockLI::TBlockLI(TSectionList* owner, TCellBasic* ownerCell, int listSymbol, bool plain, char typeLetter,
                   int itemNumber, int nestingLevel, std::unique_ptr<TMyFont> markerFont)
    : TBlock(owner, ownerCell, "li"), ItemNumber(itemNumber), MarkerFont(std::move(markerFont)) {
  ListItemKind(listSymbol, plain, typeLetter, nestingLevel, ListKind, Bullet);
  if (ListKind == kItemOutsideList && SourceBox.MarginLeft == 0) SourceBox.MarginLeft = 16;
  // Paint and the copy constructor use the font without a null test, so there has to be one from
  // the start.
  if (!MarkerFont) MarkerFont = std::make_unique<TMyFont>();
}

TBlockLI::TBlockLI(TSectionList* owner, const TBlockLI& source)
    : TBlock(owner, source),
      ListKind(source.ListKind),
      Bullet(source.Bullet),
      ItemNumber(source.ItemNumber),
      MarkerFont(std::make_unique<TMyFont>(*source.MarkerFont)) {
  if (source.MarkerImage) {
    // CreateCopy returns the base type. The cast relies on the copy of an image object being an
    // image object again.
    std::unique_ptr<TFloatingObj> copy = source.MarkerImage->CreateCopy(owner);
    MarkerImage.reset(static_cast<TImageObj*>(copy.release()));
  }
}

TSectionBase* TBlockLI::CreateCopy(TSectionList* owner) const { return new TBlockLI(owner, *this); }

// An empty name leaves the present marker picture as it is.
void TBlockLI::SetMarkerImage(const TProperties& properties) {
  const std::string name = properties.GetBulletImage();
  if (!name.empty()) MarkerImage = TImageObj::CreateBackground(OwnerList, name);
}

// Lends MarkerBaselineY to the owner list while TBlock::Layout runs, so that the baseline can be
// set from within the content. It starts at 0, and a value still at 0 afterwards means there is no
// line to put a marker beside.
int TBlockLI::Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
                     IndentManagerBasic& indents, int& maxWidth, int& docIndex) {
  if (MarkerImage) {
    MarkerImage->SizeFor(OwnerList, canvas, nullptr, 100);
    // A picture that cannot be had leaves the item its bullet.
    if (MarkerImage->Picture == &ErrorImageBitmap()) MarkerImage.reset();
  }
  MarkerBaselineY = 0;
  if (OwnerList) OwnerList->MarkerBaseline = &MarkerBaselineY;
  // Takes the pointer back on every way out, also when the layout throws, so the list is not left
  // pointing into this item.
  struct Restore {
    TSectionList* List;
    ~Restore() {
      if (List) List->MarkerBaseline = nullptr;
    }
  } restore{OwnerList};
  return TBlock::Layout(canvas, x, y, xRef, yRef, width, availableHeight, indents, maxWidth, docIndex);
}

// Paints the content first and then the marker to the left of it. The marker does not affect the
// result, which is that of TBlock::Paint.
int TBlockLI::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
                    int yRef) {
  const int result = TBlock::Paint(canvas, clip, indents, x, xRef, yRef);
  if (MarkerBaselineY <= 0 || DisplayNone || Visibility == 1) return result;
  // The baseline is kept in document coordinates; taking off the scroll offset gives the position
  // on the canvas.
  const int y = MarkerBaselineY - (OwnerList ? OwnerList->YOffset : 0);
  // The 50 pixels allow for markers that reach beyond their baseline. PaintExtent reports the same
  // range, so the two must change together.
  if (y < clip.Top - 50 || y > clip.Bottom + 50) return result;
  const int X = x + ContentIndent;
  // The bullet below stands in as long as the picture is not loaded, is the default one or images
  // are switched off.
  if (MarkerImage && MarkerImage->Picture && MarkerImage->Picture != &DefaultImageBitmap() && OwnerList &&
      OwnerList->ShowImages) {
    // The picture's lower edge stands on the baseline, and its left edge 16 pixels before the
    // content.
    MarkerImage->DrawPicture(canvas, X - 16, y - MarkerImage->ObjHeight, MarkerImage->Picture, MarkerImage->Mask);
    return result;
  }
  if (ListKind == kDefinitionList) return result;
  const auto color = static_cast<TColorRef>(MarkerFont->Color);
  switch (Bullet) {
    case bsBlank:
    case bsNone: break;
    case bsCircle:
      // An unfilled circle in the box (X - 16, y - 7) to (X - 9, y).
      canvas.Polyline({{X - 14, y - 7},
                       {X - 11, y - 7},
                       {X - 9, y - 5},
                       {X - 9, y - 2},
                       {X - 11, y},
                       {X - 14, y},
                       {X - 16, y - 2},
                       {X - 16, y - 5},
                       {X - 14, y - 7}},
                      color);
      break;
    case bsDisc:
      // A filled disc in the box (X - 15, y - 6) to (X - 10, y - 1).
      canvas.FillRect({X - 14, y - 6, X - 11, y - 1}, color);
      // One bar is 3 wide and 5 high, the other 5 wide and 3 high. Together they fill a 5 by 5 box
      // without its corners, which looks round at this size.
      canvas.FillRect({X - 15, y - 5, X - 10, y - 2}, color);
      break;
    case bsSquare: canvas.FillRect({X - 15, y - 6, X - 10, y - 1}, color); break;
    default: {
      const std::string text = ListMarkerText(Bullet, ItemNumber);
      const int w = PartialTextWidth(*MarkerFont, text, static_cast<int>(text.size()));
      const TFontMetricsInfo m = FontMetricsService().Metrics(MarkerFont->Spec());
      canvas.SetTextFont(MarkerFont->Spec(), color);
      // The text ends 10 pixels before the content, so markers of different widths line up at the
      // right: with X = 100 and a width of 14 it starts at 76. Taking off the ascent puts its
      // baseline on that of the item's line.
      canvas.TextOutClipped(clip, X - w - 10, y - m.Ascent, text);
    }
  }
  return result;
}

// Widens the block's extent by the strip in which Paint may draw the marker, under the same
// conditions. If it were narrower, an item could be passed over while its marker still shows.
void TBlockLI::PaintExtent(int& top, int& bottom) const {
  TBlock::PaintExtent(top, bottom);
  if (MarkerBaselineY <= 0 || DisplayNone || Visibility == 1) return;
  // Paint draws the marker while its baseline is within 50 pixels of the
  // clip; a marker picture stands on the baseline.
  const int picture = MarkerImage ? std::max(0, MarkerImage->ObjHeight) : 0;
  top = std::min(top, MarkerBaselineY - 51 - picture);
  bottom = std::max(bottom, MarkerBaselineY + 50);
}

// ---- the body ----------------------------------------------------------------------

TSectionBase* TBodyBlock::CreateCopy(TSectionList* owner) const { return new TBodyBlock(owner, *this); }

// The body ignores the position it is given across the page and takes its width from the indents,
// not from its own box.
int TBodyBlock::Layout(THtmlCanvas& canvas, int, int y, int, int, int width, int availableHeight,
                       IndentManagerBasic& indents, int& maxWidth, int& docIndex) {
  OriginY = y;
  FirstIndex = docIndex;
  ConvertBox(width, availableHeight);
  TBlockBox& b = Box;
  for (int* v : {&b.MarginLeft, &b.MarginRight, &b.Width, &b.Height})
    if (*v == AutoLength) *v = 0;
  const int left = b.MarginLeft + b.PaddingLeft + b.BorderLeftWidth;
  // With a page 800 wide and margins of 8 on both sides, the content starts at 8 and is 784 wide.
  ContentWidth = indents.Width - left - b.MarginRight - b.PaddingRight - b.BorderRightWidth;
  ContentIndent = left;
  PaintTop = b.MarginTop;
  Content.Indents = &indents;
  const void* previousOwner = indents.CurrentOwner;
  // The body becomes the owner of the indents while its content is laid out. The edges added below
  // are removed again and the previous owner put back before returning.
  indents.CurrentOwner = this;
  const int leftEdge = indents.AddLeft(left, y);
  const int rightEdge = indents.AddRight(left + ContentWidth, y);
  TopY = y + b.MarginTop + b.PaddingTop + b.BorderTopWidth;
  LeftX = left;
  int contentMax = 0;
  Content.LayoutBlockContent(canvas, left, TopY, 0, 0, ContentWidth, availableHeight - b.MarginTop - b.MarginBottom,
                             contentMax, docIndex);
  IndexCount = docIndex - FirstIndex;
  // Empty content may report a bottom above TopY; the larger value keeps the height from turning
  // negative.
  const int c = std::max(TopY, Content.ContentBottom);
  BottomY = c + b.PaddingBottom + b.BorderBottomWidth + b.MarginBottom;
  PaintBottom = std::max(c, Content.PaintBottom) + b.PaddingBottom + b.BorderBottomWidth;
  SectionHeight = PaintBottom + b.MarginBottom - y;
  indents.DeleteRight(rightEdge);
  indents.DeleteLeft(leftEdge);
  // A float may hang below the last line, and the painted height has to include it.
  PaintHeight = std::max(SectionHeight, indents.FloatBottom() - y);
  indents.CurrentOwner = previousOwner;
  maxWidth = std::max(indents.Width, std::max(contentMax, ContentWidth) + b.MarginLeft + b.MarginRight);
  // The order is built at the first layout and kept, while the index over it is renewed each time
  // because the positions have changed.
  if (PaintOrder.empty()) BuildPaintOrder();
  Content.IndexForPaint(PaintOrder);
  return SectionHeight;
}

// Works out x from the indents' left edge just as Layout did and ignores the one passed in. The
// result is the document position of the body's lower edge.
int TBodyBlock::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int, int, int) {
  const void* previousOwner = indents.CurrentOwner;
  indents.CurrentOwner = this;
  const int x = indents.LeftEdge + Box.MarginLeft + Box.BorderLeftWidth + Box.PaddingLeft;
  Content.PaintSections(PaintOrder, canvas, clip, indents, x, indents.LeftEdge, 0);
  indents.CurrentOwner = previousOwner;
  return OriginY + SectionHeight;
}

int TBodyBlock::LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                            std::string& title) {
  // The body's title holds over the whole page.
  int flags = 0;
  if (!Title().empty()) {
    title = Title();
    flags = kTitleFlag;
  }
  // The content is asked after the body's title is set, so an element with a title of its own can
  // replace it.
  return flags | Content.LinkAtPoint(canvas, x, y, target, control, title);
}

// ---- the rule's block ------------------------------------------------------------------

TSectionBase* THRBlock::CreateCopy(TSectionList* owner) const { return new THRBlock(owner, *this); }

// Fixes the rule's width and shifts it through the left margin. In a width of 600 a rule of 200
// leaves 400: RuleAlign 2 moves it by 200, 1 leaves it at the left and any other value moves it by
// the full 400.
int THRBlock::ResolveWidth(THtmlCanvas&, int width, int, int) {
  TBlockBox& b = Box;
  for (int* v : {&b.MarginLeft, &b.MarginRight})
    if (*v == AutoLength) *v = 0;
  const int l = b.MarginLeft + b.PaddingLeft + b.BorderLeftWidth;
  const int r = b.MarginRight + b.PaddingRight + b.BorderRightWidth;
  const int room = width - l - r;
  if (b.Width == AutoLength || b.Width < 1)
    b.Width = std::max(15, room);
  else
    b.Width = std::min(b.Width, room);
  const int rest = width - (b.Width + l + r);
  if (RuleAlign != 1 && rest > 0) b.MarginLeft += RuleAlign == 2 ? rest / 2 : rest;
  // A height given for the block becomes the thickness of the rule, except when printing.
  if (Rule && !(OwnerList && OwnerList->Printing) && b.Height != AutoLength && b.Height > 0) Rule->Thickness = b.Height;
  return b.Width;
}

// ---- the table's block -----------------------------------------------------------------

namespace {

// The leading decimal number of an attribute text ("50%" gives 50).
int LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long n = 0;
  // Capping at 100000000 keeps the number within an int however many digits follow. A text without
  // digits gives 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = std::min(n * 10 + (text[i] - '0'), 100000000LL);
  return static_cast<int>(negative ? -n : n);
}

// a * b / c with a 64-bit product, rounded to the nearest integer (halves
// away from zero); c is never 0 here.
int MulDivRound(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  // Adding half the divisor before the division does the rounding: 333 * 500 / 1000 is 166.5 and
  // gives 167.
  const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return static_cast<int>(q);
}

}  // namespace

// The order of the steps sets the precedence. The CSS float is read first, so ALIGN can supply one
// only if there is none; the CSS width is read last and replaces WIDTH.
TTableBlock::TTableBlock(TSectionList* owner, const TProperties* properties, TCellBasic* ownerCell,
                         std::unique_ptr<TTableSection> table, TAttributeList* attributes, int nestingLevel)
    : TBlock(owner, ownerCell, "table", properties ? properties->ElemClass : std::string()) {
  if (properties) {
    ItemAlign side = ANone;
    if (properties->GetFloat(side)) FloatSide = side == ALeft ? kFloatLeft : side == ARight ? kFloatRight : kFloatNone;
  }
  if (attributes) {
    for (const TAttribute& a : attributes->Items()) {
      const bool percent = a.Text.find('%') != std::string::npos;
      const int number = LeadingNumber(a.Text);
      switch (a.Symbol) {
        case syAlign:
          if (SameText(a.Text, "CENTER"))
            TableAlign = kTableAlignCenter;
          else if (SameText(a.Text, "LEFT") && FloatSide == kFloatNone)
            FloatSide = kFloatLeft;
          else if (SameText(a.Text, "RIGHT") && FloatSide == kFloatNone)
            FloatSide = kFloatRight;
          break;
        case syBgcolor: HasAttrBgColor = ParseColor(a.Text, false, AttrBgColor); break;
        case syBackground:
          if (!BackgroundImageObj() && !a.Text.empty()) {
            TBlockBackground& background = MakeBackground();
            background.Image = TImageObj::CreateBackground(owner, a.Text);
            background.Position[0] = {bpLength, 0, true};
            background.Position[1] = {bpLength, 0, true};
          }
          break;
        case syWidth:
          if (!percent) {
            WidthAttr = number;
          } else {
            WidthIsPercent = true;
            // Percentages are kept in tenths, so 50% is stored as 500 and later divided by 1000.
            if (number >= 1 && number <= 100) WidthAttr = number * 10;
          }
          break;
        case syHeight:
          if (!percent) {
            // A percentage height counts for an outermost table only.
            HeightAttr = number;
          } else if (nestingLevel == 1 && number >= 1 && number <= 110) {
            HeightAttr = number * 10;
            HeightIsPercent = true;
          }
          break;
        case syHspace: HSpace = std::min(40, std::abs(number)); break;
        case syVspace: VSpace = std::min(200, std::abs(number)); break;
        default: break;
      }
    }
  }
  if (properties) {
    // A CSS width wins over WIDTH; converted against 100 a percentage reads
    // as its number.
    TBoxValues values;
    properties->GetBoxValues(values);
    TBoxPixels pixels{};
    int autoCount = 0;
    ConvertBoxValues(values, 100, 0, properties->EmSize, properties->ExSize, 0, autoCount, pixels);
    const int cssWidth = pixels[piWidth];
    if (cssWidth > 0) {
      const PropValue& source = values[piWidth];
      if (!(IsTextValue(source) && TextOf(source).find('%') != std::string::npos)) {
        WidthAttr = cssWidth;
        WidthIsPercent = false;
      } else if (cssWidth < 100) {
        WidthIsPercent = true;
        WidthAttr = cssWidth * 10;
      }
    }
  }
  if (FloatSide != kFloatNone && StackLevel == 0) StackLevel = 1;
  if (table) {
    // The plain pointer is taken before the table moves into Content, which owns it from then on.
    Table = table.get();
    Table->Float = FloatSide != kFloatNone;
    Content.Add(std::move(table));
  }
}

TTableBlock::TTableBlock(TSectionList* owner, const TTableBlock& source)
    : TBlock(owner, source),
      WidthAttr(source.WidthAttr),
      WidthIsPercent(source.WidthIsPercent),
      HeightAttr(source.HeightAttr),
      HeightIsPercent(source.HeightIsPercent),
      AttrBgColor(source.AttrBgColor),
      HasAttrBgColor(source.HasAttrBgColor),
      HSpace(source.HSpace),
      VSpace(source.VSpace),
      TableAlign(source.TableAlign) {
  // The source's pointer leads to the source's table, so the copy looks up its own in the content
  // that was copied with it.
  if (!Content.Items.empty()) Table = dynamic_cast<TTableSection*>(Content.Items.front().get());
}

TSectionBase* TTableBlock::CreateCopy(TSectionList* owner) const { return new TTableBlock(owner, *this); }

int TTableBlock::Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
                        IndentManagerBasic& indents, int& maxWidth, int& docIndex) {
  if (FloatSide == kFloatNone) {
    // Squeezed between the floats beside its top.
    const int left = std::max(x, indents.LeftIndent(y));
    // With x = 0, width = 600 and floats that leave 150 to 500 free, the table starts at 150 and
    // gets 350.
    width = std::min(x + width, indents.RightSide(y)) - left;
    x = left;
  }
  return TBlock::Layout(canvas, x, y, xRef, yRef, width, availableHeight, indents, maxWidth, docIndex);
}

int TTableBlock::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
                       int yRef) {
  // Layout moved the table past the floats at its top. Paint is given the unmoved x and has to
  // repeat the step at the same height.
  if (FloatSide == kFloatNone) x = std::max(x, indents.LeftIndent(OriginY));
  return TBlock::Paint(canvas, clip, indents, x, xRef, yRef);
}

// A fixed width narrows the range to a single value that is not below what the content needs:
// WIDTH=300 with a minimum of 340 gives 340 for both. A percentage cannot be resolved yet and is
// left out.
void TTableBlock::WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) {
  if (Table) Table->SpecWidth = WidthIsPercent ? 0 : WidthAttr;
  TBlock::WidthRange(canvas, minWidth, maxWidth);
  if (WidthAttr > 0 && !WidthIsPercent) minWidth = maxWidth = std::max(minWidth, WidthAttr);
}

// Settles the table's width from the CSS width, else from WIDTH, else from the content, and passes
// width, height and background on to the table section.
int TTableBlock::ResolveWidth(THtmlCanvas& canvas, int width, int availableHeight, int) {
  TBlockBox& b = Box;
  for (int* v : {&b.MarginLeft, &b.MarginRight})
    if (*v == AutoLength) *v = 0;
  if (FloatSide != kFloatNone) {
    // HSPACE and VSPACE apply to floating tables and fill just those margins that are 0.
    for (int* v : {&b.MarginLeft, &b.MarginRight})
      if (*v == 0) *v = HSpace;
    for (int* v : {&b.MarginTop, &b.MarginBottom})
      if (*v == 0) *v = VSpace;
  }
  if (HasAttrBgColor && b.BackgroundColor == NoColor) b.BackgroundColor = AttrBgColor;
  if (Table) {
    Table->HasBackground = b.BackgroundColor != NoColor && !BackgroundImageObj();
    Table->BackgroundColor = b.BackgroundColor;
    // WidthRange may have left a width here, and the measuring below must not start from it.
    Table->SpecWidth = 0;
    Table->SpecWidthPercent = false;
  }
  const int l = b.MarginLeft + b.PaddingLeft + b.BorderLeftWidth;
  const int r = b.MarginRight + b.PaddingRight + b.BorderRightWidth;
  const int w = b.Width == AutoLength ? 0 : b.Width;
  int tableMin = 0, tableMax = 0;
  int result = 0;
  if (w > 0) {
    result = w;
    if (Table) Table->SpecWidth = w;
  } else if (WidthAttr <= 0) {
    if (Table) Table->WidthRange(canvas, tableMin, tableMax);
    // The table takes its widest size if that fits, otherwise the available room, but not less
    // than its minimum. With room for 600, a range of 200 to 450 gives 450, 200 to 900 gives 600
    // and 700 to 900 gives 700.
    result = tableMax <= width - l - r ? tableMax : std::max(tableMin, width - l - r);
  } else {
    if (WidthIsPercent) {
      result = MulDivRound(width, WidthAttr, 1000);
    } else {
      result = WidthAttr;
      if (Table) Table->SpecWidth = WidthAttr;
    }
    if (Table) Table->WidthRange(canvas, tableMin, tableMax);
    // The wish gives way to the content's minimum, and the table section is then told the final
    // figure.
    result = std::max(tableMin, result);
    if (Table) Table->SpecWidth = result;
  }
  b.Width = result;
  // Alignment applies only while both side margins are 0. A table of 400 in 600 gets a left margin
  // of 100 when centered and 200 when aligned right.
  if (result < width && b.MarginLeft == 0 && b.MarginRight == 0) {
    if (TableAlign == kTableAlignCenter)
      b.MarginLeft = (width - result) / 2;
    else if (TableAlign == kTableAlignRight)
      b.MarginLeft = width - result;
  }
  if (b.Height == 0 && HeightAttr > 0)
    b.Height = HeightIsPercent ? MulDivRound(availableHeight, HeightAttr, 1000) : HeightAttr;
  if (Table) Table->SpecHeight = b.Height;
  return result;
}

void TTableBlock::RegisterPositions() {
  if (Table) Table->RegisterPositions();
}

}  // namespace qx::html
