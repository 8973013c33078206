#include "html/block_variants.h"

#include <algorithm>
#include <array>

#include "html/html_symbols.h"

namespace qx::html {

// ---- list items -------------------------------------------------------------------

namespace {

constexpr std::array<const char*, 20> kLowerRoman = {"i",    "ii",  "iii",  "iv",    "v",   "vi",   "vii",
                                                     "viii", "ix",  "x",    "xi",    "xii", "xiii", "xiv",
                                                     "xv",   "xvi", "xvii", "xviii", "xix", "xx"};
constexpr std::array<const char*, 20> kUpperRoman = {"I",    "II",  "III",  "IV",    "V",   "VI",   "VII",
                                                     "VIII", "IX",  "X",    "XI",    "XII", "XIII", "XIV",
                                                     "XV",   "XVI", "XVII", "XVIII", "XIX", "XX"};

}  // namespace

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
  if (!MarkerFont) MarkerFont = std::make_unique<TMyFont>();
}

TBlockLI::TBlockLI(TSectionList* owner, const TBlockLI& source)
    : TBlock(owner, source),
      ListKind(source.ListKind),
      ItemNumber(source.ItemNumber),
      Bullet(source.Bullet),
      MarkerFont(std::make_unique<TMyFont>(*source.MarkerFont)) {}

TSectionBase* TBlockLI::CreateCopy(TSectionList* owner) const { return new TBlockLI(owner, *this); }

int TBlockLI::Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
                     IndentManagerBasic& indents, int& maxWidth, int& docIndex) {
  MarkerBaselineY = 0;
  if (OwnerList) OwnerList->MarkerBaseline = &MarkerBaselineY;
  struct Restore {
    TSectionList* List;
    ~Restore() {
      if (List) List->MarkerBaseline = nullptr;
    }
  } restore{OwnerList};
  return TBlock::Layout(canvas, x, y, xRef, yRef, width, availableHeight, indents, maxWidth, docIndex);
}

int TBlockLI::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
                    int yRef) {
  const int result = TBlock::Paint(canvas, clip, indents, x, xRef, yRef);
  if (MarkerBaselineY <= 0 || DisplayNone || Visibility == 1 || ListKind == kDefinitionList) return result;
  const int y = MarkerBaselineY - (OwnerList ? OwnerList->YOffset : 0);
  if (y < clip.Top - 50 || y > clip.Bottom + 50) return result;
  const int X = x + ContentIndent;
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
      canvas.FillRect({X - 15, y - 5, X - 10, y - 2}, color);
      break;
    case bsSquare: canvas.FillRect({X - 15, y - 6, X - 10, y - 1}, color); break;
    default: {
      const std::string text = ListMarkerText(Bullet, ItemNumber);
      const int w = PartialTextWidth(*MarkerFont, text, static_cast<int>(text.size()));
      const TFontMetricsInfo m = FontMetricsService().Metrics(MarkerFont->Spec());
      canvas.SetTextFont(MarkerFont->Spec(), color);
      canvas.TextOutClipped(clip, X - w - 10, y - m.Ascent, text);
    }
  }
  return result;
}

// ---- the body ----------------------------------------------------------------------

TSectionBase* TBodyBlock::CreateCopy(TSectionList* owner) const { return new TBodyBlock(owner, *this); }

int TBodyBlock::Layout(THtmlCanvas& canvas, int, int y, int, int, int, int availableHeight, IndentManagerBasic& indents,
                       int& maxWidth, int& docIndex) {
  OriginY = y;
  FirstIndex = docIndex;
  Box = SourceBox;
  TBlockBox& b = Box;
  for (int* v : {&b.MarginLeft, &b.MarginRight, &b.Width, &b.Height})
    if (*v == AutoLength) *v = 0;
  const int left = b.MarginLeft + b.PaddingLeft + b.BorderLeftWidth;
  ContentWidth = indents.Width - left - b.MarginRight - b.PaddingRight - b.BorderRightWidth;
  ContentIndent = left;
  PaintTop = b.MarginTop;
  Content.Indents = &indents;
  const void* previousOwner = indents.CurrentOwner;
  indents.CurrentOwner = this;
  const int leftEdge = indents.AddLeft(left, y);
  const int rightEdge = indents.AddRight(left + ContentWidth, y);
  TopY = y + b.MarginTop + b.PaddingTop + b.BorderTopWidth;
  LeftX = left;
  int contentMax = 0;
  Content.LayoutBlockContent(canvas, left, TopY, 0, 0, ContentWidth, availableHeight - b.MarginTop - b.MarginBottom,
                             contentMax, docIndex);
  IndexCount = docIndex - FirstIndex;
  const int c = std::max(TopY, Content.ContentBottom);
  BottomY = c + b.PaddingBottom + b.BorderBottomWidth + b.MarginBottom;
  PaintBottom = std::max(c, Content.PaintBottom) + b.PaddingBottom + b.BorderBottomWidth;
  SectionHeight = PaintBottom + b.MarginBottom - y;
  indents.DeleteRight(rightEdge);
  indents.DeleteLeft(leftEdge);
  PaintHeight = std::max(SectionHeight, indents.FloatBottom() - y);
  indents.CurrentOwner = previousOwner;
  maxWidth = std::max(indents.Width, std::max(contentMax, ContentWidth) + b.MarginLeft + b.MarginRight);
  if (PaintOrder.empty()) BuildPaintOrder();
  return SectionHeight;
}

int TBodyBlock::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int, int, int) {
  const void* previousOwner = indents.CurrentOwner;
  indents.CurrentOwner = this;
  const int x = indents.LeftEdge + Box.MarginLeft + Box.BorderLeftWidth + Box.PaddingLeft;
  for (TSectionBase* s : PaintOrder) s->Paint(canvas, clip, indents, x, indents.LeftEdge, 0);
  indents.CurrentOwner = previousOwner;
  return OriginY + SectionHeight;
}

int TBodyBlock::LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                            std::string& title) {
  if (!Title.empty()) title = Title;
  return Content.LinkAtPoint(canvas, x, y, target, control, title);
}

// ---- the rule's block ------------------------------------------------------------------

TSectionBase* THRBlock::CreateCopy(TSectionList* owner) const { return new THRBlock(owner, *this); }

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
  if (Rule && !(OwnerList && OwnerList->Printing) && b.Height != AutoLength && b.Height > 0) Rule->Thickness = b.Height;
  return b.Width;
}

}  // namespace qx::html
