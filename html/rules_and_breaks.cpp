/*
 * Lays out and paints the layout tree's page breaks, horizontal rules and preformatted text. A
 * break acts while a print paints it, by pulling the list's PageBottom up to its own place. A rule
 * settles its thickness, colour and alignment when it is made, takes its indent and width from the
 * indent manager in Layout, and Paint reads those stored numbers, so a layout has to come first.
 * Preformatted text leaves line breaking to TSection, but widens the shared indent manager around
 * that call and measures its own width, which it keeps in CachedMaxWidth.
 */
#include "html/rules_and_breaks.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "html/html_symbols.h"
#include "html/section_list.h"

namespace qx::html {

// ---- page break -----------------------------------------------------------------

TSectionBase* TPage::CreateCopy(TSectionList* owner) const { return new TPage(owner, *this); }

int TPage::Paint(THtmlCanvas&, const THtmlRect& clip, IndentManagerBasic&, int, int, int) {
  TSectionList* list = OwnerList;
  if (list && list->Printing) {
    // OriginY and PageBottom are document positions, the clip is relative to YOffset. With YOffset
    // 1000, a clip from 0 to 800 and PageBottom 1800, a break at 1400 has y 400 and sets
    // PageBottom to 1400; one at 1003 has y 3, fails 5 < 3 and leaves the page as it is.
    const int y = OriginY - list->YOffset;
    // A break right at the top of a page starts no new page.
    if (clip.Top + 5 < y && y < clip.Bottom && OriginY < list->PageBottom) list->PageBottom = OriginY;
  }
  return OriginY + SectionHeight;
}

// A break draws nothing on a screen (printing visits every section).
void TPage::PaintExtent(int& top, int& bottom) const {
  // With INT_MAX as top and INT_MIN as bottom the extent meets no clip.
  top = kExtentTopNone;
  bottom = kExtentBottomNone;
}

// ---- horizontal rule ------------------------------------------------------------

THorzLine::THorzLine(TSectionList* owner, const TAttributeList* attributes, TProperties* properties)
    : TSectionBase(owner) {
  if (attributes) {
    for (const TAttribute& a : attributes->Items()) {
      switch (a.Symbol) {
        case sySize:
          // A size outside 1 to 20 is dropped, so Thickness keeps the value it had, 2 by default.
          if (a.Number >= 1 && a.Number <= 20) Thickness = a.Number;
          break;
        case syAlign: {
          std::string v = a.Text;
          for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (v == "left") RuleAlign = 1;
          if (v == "right") RuleAlign = 3;
          break;
        }
        case syWidth:
          // A width of 300 is stored as the number and 50% as the text "50%"; a percentage above
          // 100 is dropped, and without properties so is the whole attribute.
          if (properties && a.Number > 0) {
            if (a.Text.find('%') == std::string::npos)
              properties->SetFromAttribute(piWidth, a.Number);
            else if (a.Number <= 100)
              properties->SetFromAttribute(piWidth, std::to_string(a.Number) + "%");
          }
          break;
        case syColor: {
          std::int32_t color = 0;
          if (ParseColor(a.Text, false, color)) {
            RuleColor = color;
            if (properties) properties->SetFromAttribute(piColor, color | HashColorFlag);
          }
          break;
        }
        case syNoshade: NoShade = true; break;
        default: break;
      }
    }
  }
  if (!properties) return;
  // Waits until the loop has read SIZE, so that piHeight gets the final Thickness.
  properties->SetFromAttribute(piHeight, Thickness);
  // Asked after COLOR went into the properties. The mask keeps the 24 colour bits, so no flag
  // above them reaches FillRect.
  const std::int32_t own = properties->GetOwnColor();
  if (own != NoColor) RuleColor = own & 0xFFFFFF;
  const PropValue& align = properties->Value(piTextAlign);
  if (properties->Explicit[piTextAlign] && IsTextValue(align)) {
    const std::string& t = TextOf(align);
    if (t == "left") RuleAlign = 1;
    if (t == "right") RuleAlign = 3;
    if (t == "center") RuleAlign = 2;
  }
}

// RuleWidth and RuleIndent stay 0 in the copy, which needs a Layout of its own before it is
// painted.
THorzLine::THorzLine(TSectionList* owner, const THorzLine& source)
    : TSectionBase(owner, source),
      Thickness(source.Thickness),
      RuleColor(source.RuleColor),
      RuleAlign(source.RuleAlign),
      NoShade(source.NoShade),
      SystemColors(source.SystemColors) {}

TSectionBase* THorzLine::CreateCopy(TSectionList* owner) const { return new THorzLine(owner, *this); }

void THorzLine::CopySelection() {
  if (OwnerList && OwnerList->ClipBuffer) *OwnerList->ClipBuffer += "\r\n";
}

int THorzLine::Layout(THtmlCanvas&, int x, int y, int, int, int width, int, IndentManagerBasic& indents, int& maxWidth,
                      int& docIndex) {
  OriginY = TopY = PaintTop = y;
  FirstIndex = docIndex;
  // The rule fits between the floats at y. With x 10, width 200, a left indent of 30 and a right
  // side of 180, RuleIndent is 30 and RuleWidth is the smaller of 180 and 150.
  RuleIndent = std::max(x, indents.LeftIndent(y));
  RuleWidth = std::min(x + width - RuleIndent, indents.RightSide(y) - RuleIndent);
  maxWidth = RuleWidth;
  SectionHeight = PaintHeight = Thickness;
  BottomY = PaintBottom = y + Thickness;
  return Thickness;
}

void THorzLine::PaintExtent(int& top, int& bottom) const {
  top = OriginY;
  bottom = OriginY + SectionHeight;
}

int THorzLine::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int, int, int) {
  const int result = OriginY + SectionHeight;
  TSectionList* list = OwnerList;
  const int yOffset = list ? list->YOffset : 0;
  const bool printing = list && list->Printing;
  const int y = OriginY - yOffset;
  // A rule at or below PageBottom is left for the next printed page. The skipped rule still
  // answers the y below it.
  if (y + SectionHeight < clip.Top || y >= clip.Bottom || (printing && OriginY >= list->PageBottom)) return result;
  const int x = indents.LeftEdge + RuleIndent;
  // The last column inside the rule: x 30 and width 150 give 179, and the filled rectangle ends
  // before 180.
  const int r = x + RuleWidth - 1;
  if (RuleColor != NoColor) {
    canvas.FillRect({x, y, r + 1, y + Thickness}, static_cast<TColorRef>(RuleColor));
    return result;
  }
  const TColorRef page = list ? list->BackgroundColor : SystemColors.Window;
  const bool white = printing || (page & 0xFFFFFF) == 0xFFFFFF;
  const bool black = NoShade || (printing && canvas.Monochrome());
  const int bottom = y + Thickness - 1;
  // Two strokes make the outline: left and top in shadow, then right and bottom in highlight. On a
  // white page a white highlight would vanish, so grey takes its place.
  canvas.Polyline({{x, bottom}, {x, y}, {r, y}}, black ? 0 : SystemColors.ButtonShadow);
  canvas.Polyline({{r, y}, {r, bottom}, {x, bottom}}, black   ? 0
                                                      : white ? TColorRef{0xC0C0C0}
                                                              : SystemColors.ButtonHighlight);
  return result;
}

// ---- preformatted text ------------------------------------------------------------

TPreFormated::TPreFormated(TSectionList* owner, std::unique_ptr<TMyFont> font) : TSection(owner, std::move(font)) {
  Preformatted = true;
}

TPreFormated::TPreFormated(TSectionList* owner, const TPreFormated& source) : TSection(owner, source) {}

TSectionBase* TPreFormated::CreateCopy(TSectionList* owner) const { return new TPreFormated(owner, *this); }

void TPreFormated::FinishText() { TSection::FinishText(); }

void TPreFormated::WidthRange(THtmlCanvas&, int& minWidth, int& maxWidth) {
  minWidth = maxWidth = 0;
  if (Text.empty()) return;
  // Zero stands for not measured yet. A change of text or fonts after this needs CachedMaxWidth
  // back at 0, or the old width is answered.
  if (CachedMaxWidth == 0) {
    int w = 0;
    int i = 0;
    const int length = static_cast<int>(Text.size());
    while (i < length) {
      // A run ends where the next font starts: fonts at 0 and 5 over 12 characters give the runs 0
      // to 5 and 5 to 12. This takes the first start above i, so Fonts.Items must be in ascending
      // order.
      int next = length;
      for (const auto& f : Fonts.Items)
        if (f->StartIndex > i) {
          next = f->StartIndex;
          break;
        }
      int at = 0;
      const TFontObj& f = *Fonts.FontObjAt(i, at);
      w += PartialTextWidth(f.Font, std::string_view(Text).substr(static_cast<std::size_t>(i)), next - i) + f.Overhang();
      i = next;
    }
    CachedMaxWidth = w;
  }
  maxWidth = CachedMaxWidth;
  minWidth = std::min(2000, maxWidth);
}

int TPreFormated::Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
                         IndentManagerBasic& indents, int& maxWidth, int& docIndex) {
  // Empty text still takes the height of its first font, so Fonts.Items must hold one; docIndex
  // does not advance.
  if (Text.empty()) {
    TopY = OriginY = PaintTop = y;
    FirstIndex = docIndex;
    Lines.clear();
    SectionHeight = PaintHeight = Fonts.Items.front()->Font->Size;
    maxWidth = 0;
    BottomY = PaintBottom = y + SectionHeight;
    return SectionHeight;
  }
  // The manager is shared with the caller's other sections, so the width of 32000 may last for
  // this one call and no longer.
  const int savedWidth = indents.Width;
  indents.Width = 32000;
  const int h = TSection::Layout(canvas, x, y, xRef, yRef, width, availableHeight, indents, maxWidth, docIndex);
  indents.Width = savedWidth;
  // Replaces the maxWidth TSection answered with the measured width of the text.
  int mn = 0;
  WidthRange(canvas, mn, maxWidth);
  return h;
}

}  // namespace qx::html
