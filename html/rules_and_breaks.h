// Three small sections of the layout tree: a forced page break for printing,
// a horizontal rule (a filled bar in its colour or a shaded outline), and
// preformatted text, whose lines never wrap and whose spaces all stay.
#pragma once

#include <cstdint>
#include <memory>

#include "html/html_types.h"
#include "html/style_values.h"
#include "html/text_section.h"

namespace qx::html {

// The system's 3-D colours that a shaded rule is drawn in.
struct TRuleColors {
  TColorRef ButtonShadow = 0x808080;
  TColorRef ButtonHighlight = 0xFFFFFF;
  TColorRef Window = 0xFFFFFF;
};

class TPage : public TSectionBase {
 public:
  using TSectionBase::TSectionBase;
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
            int yRef) override;
  void PaintExtent(int& top, int& bottom) const override;
};

class THorzLine : public TSectionBase {
 public:
  // Reads SIZE (1 to 20), ALIGN, WIDTH, COLOR and NOSHADE; attributes may be
  // null. With the element's properties, WIDTH, COLOR and the thickness go
  // into them (where no style rule gave a value), and the element's own
  // colour and text alignment replace the attributes'.
  THorzLine(TSectionList* owner, const TAttributeList* attributes, TProperties* properties = nullptr);
  THorzLine(TSectionList* owner, const THorzLine& source);
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  void CopySelection() override;
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override;
  int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
            int yRef) override;
  void PaintExtent(int& top, int& bottom) const override;

  int Thickness = 2;
  std::int32_t RuleColor = NoColor;
  std::uint8_t RuleAlign = 2;  // 1 left, 2 center, 3 right
  bool NoShade = false;
  int RuleWidth = 0;
  int RuleIndent = 0;
  TRuleColors SystemColors;
};

class TPreFormated : public TSection {
 public:
  TPreFormated(TSectionList* owner, std::unique_ptr<TMyFont> font);
  TPreFormated(TSectionList* owner, const TPreFormated& source);
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  void FinishText() override;
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override;
  void WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) override;
  int MinWidth(THtmlCanvas& canvas) override { return TSectionBase::MinWidth(canvas); }
  int MinWidthOver(THtmlCanvas& canvas, int) override { return MinWidth(canvas); }
  // Laid out by its own rules.
  bool MovableLaidOut() const override { return false; }
};

}  // namespace qx::html
