/*
 * Lays out, paints and searches one box of an HTML page: margins, borders, padding, background and
 * the sections held in Content. InitFromProperties turns the style into SourceBox, which stays as
 * the style gave it apart from collapsed margins. Each Layout copies it into Box, resolves
 * percentages and automatic lengths there, lays out the content and records the positions that
 * Paint, PaintExtent and LinkAtPoint read. Layout must therefore run before painting, and again
 * when the width changes. The IndentManagerBasic passed along carries the edges that floats and
 * enclosing blocks set for the text.
 */
#include "html/block.h"

#include <algorithm>

#include "html/block_variants.h"
#include "html/builtin_pictures.h"
#include "html/gif_image.h"
#include "html/text_section.h"

namespace qx::html {

// The meaning of value depends on the side. For a left float it is the x of the float's right
// edge; for a right float it is the float's width, taken off the current right side: with that
// side at 600 and a value of 150 the edge is 450. The indent manager takes over the record.
void AddFloatingBlock(IndentManagerBasic& indents, int y, int value, std::uint8_t side, int height) {
  if (side != kFloatLeft && side != kFloatRight) return;
  auto r = std::make_unique<IndentRec>();
  r->Edge = side == kFloatLeft ? value : indents.RightSide(y) - value;
  r->Top = y;
  r->Bottom = y + height;
  r->IsFloat = true;
  indents.AddFloat(side == kFloatLeft, std::move(r));
}

TBlock::TBlock(TSectionList* owner, TCellBasic* ownerCell, const std::string& tag, const std::string& className)
    : TSectionBase(owner), Content(owner), OwnerCell(ownerCell) {
  // The joined form, such as "p.intro", is what CollapseMargins compares by prefix. Content holds
  // its sections only as TSectionBase, so the callback lets it ask whether one of them is an
  // absolutely positioned block.
  Content.OwnerTagClass = tag + "." + className;
  Content.IsAbsolute = [](const TSectionBase& s) {
    const TBlock* b = s.AsBlock();
    return b && b->IsAbsolute();
  };
}

// Copies the style and the content for another section list. The percentages are cloned, since
// each block owns its own. PaintOrder is not among the members copied, because its pointers lead
// to the source's sections; the copy's first Layout fills it from its own.
TBlock::TBlock(TSectionList* owner, const TBlock& source)
    : TSectionBase(owner, source),
      SourceBox(source.SourceBox),
      Box(source.Box),
      PercentBox(source.PercentBox ? std::make_unique<TPercentBox>(*source.PercentBox) : nullptr),
      Content(owner, source.Content),
      TextColor(source.TextColor),
      HasBorder(source.HasBorder),
      FloatSide(source.FloatSide),
      ClearSides(source.ClearSides),
      MarkerRoom(source.MarkerRoom),
      Position(source.Position),
      Visibility(source.Visibility),
      TopIsDefault(source.TopIsDefault),
      BottomIsDefault(source.BottomIsDefault),
      BreakBefore(source.BreakBefore),
      BreakAfter(source.BreakAfter),
      AvoidBreakInside(source.AvoidBreakInside),
      DisplayNone(source.DisplayNone) {
  Content.IsAbsolute = source.Content.IsAbsolute;
  if (const TBlockBackground* from = source.Background()) {
    TBlockBackground& background = MakeBackground();
    background.Position[0] = from->Position[0];
    background.Position[1] = from->Position[1];
    // Printed backgrounds only when the print asks for them.
    if (from->Image && owner && owner->PrintTableBackground) {
      std::unique_ptr<TFloatingObj> copy = from->Image->CreateCopy(owner);
      background.Image.reset(static_cast<TImageObj*>(copy.release()));
    }
  }
}

const std::string& TBlock::Title() const {
  static const std::string none;
  return title_ ? *title_ : none;
}

// The string is allocated only for a block that has a title, and an empty one frees it. Title()
// then returns a reference to a shared empty string.
void TBlock::SetTitle(const std::string& title) {
  if (title.empty())
    title_.reset();
  else
    title_ = std::make_unique<std::string>(title);
}

TBlock::TBlockBackground& TBlock::MakeBackground() {
  if (!background_) background_ = std::make_unique<TBlockBackground>();
  return *background_;
}

void TBlock::SetBackgroundImage(const TProperties& properties) {
  // The body's background is the page's.
  if (dynamic_cast<const TBodyBlock*>(this)) return;
  std::string name;
  if (!properties.GetBackgroundImage(name) || name.empty()) return;
  TBlockBackground& background = MakeBackground();
  // The picture is only created here. Layout sizes it, and PaintBox makes the tiles once the
  // picture itself is there.
  background.Image = TImageObj::CreateBackground(OwnerList, name);
  properties.GetBackgroundPosition(properties.EmSize, properties.ExSize, background.Position);
}

TSectionBase* TBlock::CreateCopy(TSectionList* owner) const { return new TBlock(owner, *this); }

void TBlock::InitFromProperties(const TProperties& properties, TAttributeList* attributes) {
  Content.OwnerTagClass = properties.Tag + "." + properties.ElemClass;
  TBoxValues values;
  properties.GetBoxValues(values);
  TBoxPixels pixels{};
  int autoCount = 0;
  // Percentages have no base yet, so 0 is passed for it; those in the table below are stored as
  // text and converted later by ConvertBox.
  ConvertBoxValues(values, 0, 0, properties.EmSize, properties.ExSize, 0, autoCount, pixels);
  bool topDefault = false, bottomDefault = false;
  ConvertVerticalMargins(values, 0, properties.EmSize, properties.ExSize, pixels, topDefault, bottomDefault);
  TBlockBox& b = SourceBox;
  b.BackgroundColor = pixels[piBackgroundColor];
  b.BorderColor = pixels[piBorderColor];
  // A margin the style leaves open is marked with AutoParagraphMargin and not yet given a size.
  // CollapseMargins turns the mark into 14 and remembers that it was a default, which several of
  // its cases depend on.
  b.MarginTop = topDefault ? AutoParagraphMargin : pixels[piMarginTop];
  b.MarginRight = pixels[piMarginRight];
  b.MarginBottom = bottomDefault ? AutoParagraphMargin : pixels[piMarginBottom];
  b.MarginLeft = pixels[piMarginLeft];
  b.PaddingTop = pixels[piPaddingTop];
  b.PaddingRight = pixels[piPaddingRight];
  b.PaddingBottom = pixels[piPaddingBottom];
  b.PaddingLeft = pixels[piPaddingLeft];
  b.BorderTopWidth = pixels[piBorderTopWidth];
  b.BorderRightWidth = pixels[piBorderRightWidth];
  b.BorderBottomWidth = pixels[piBorderBottomWidth];
  b.BorderLeftWidth = pixels[piBorderLeftWidth];
  b.Width = pixels[piWidth];
  b.Height = pixels[piHeight];
  b.TopPos = pixels[piTop];
  b.LeftPos = pixels[piLeft];
  // Percentages are converted at each layout, against the width (the height
  // against the available height); until then the width counts as auto.
  PercentBox.reset();
  const std::pair<int, int TBlockBox::*> percents[] = {{piWidth, &TBlockBox::Width},
                                                       {piMarginLeft, &TBlockBox::MarginLeft},
                                                       {piMarginRight, &TBlockBox::MarginRight},
                                                       {piPaddingLeft, &TBlockBox::PaddingLeft},
                                                       {piPaddingRight, &TBlockBox::PaddingRight},
                                                       {piPaddingTop, &TBlockBox::PaddingTop},
                                                       {piPaddingBottom, &TBlockBox::PaddingBottom},
                                                       {piHeight, &TBlockBox::Height},
                                                       {piTop, &TBlockBox::TopPos},
                                                       {piLeft, &TBlockBox::LeftPos}};
  for (const auto& [index, field] : percents) {
    const PropValue& v = values[static_cast<std::size_t>(index)];
    if (!IsTextValue(v) || TextOf(v).find('%') == std::string::npos) continue;
    if (field == &TBlockBox::Width) {
      b.Width = AutoLength;
      // A table's percentage width is its own (the table's block keeps it).
      if (dynamic_cast<TTableBlock*>(this)) continue;
    }
    if (!PercentBox) PercentBox = std::make_unique<TPercentBox>();
    PercentBox->emplace_back(field, TextOf(v));
  }
  ClearSide clear = clrNone;
  if (properties.GetClear(clear)) ClearSides = clear;
  ItemAlign side = ANone;
  if (properties.GetFloat(side)) FloatSide = side == ALeft ? kFloatLeft : side == ARight ? kFloatRight : kFloatNone;
  HasBorder = properties.HasBorderStyle();
  SetBackgroundImage(properties);
  TextColor = IntOf(properties.Value(piColor));
  DisplayNone = properties.DisplayNone();
  SetTitle(properties.Title);
  Position = properties.GetPosition();
  Visibility = properties.GetVisibility() == viHidden ? 1 : 0;
  properties.GetPageBreaks(BreakBefore, BreakAfter, AvoidBreakInside);
  // The factor 10 leaves room between normal flow and the first explicit level: a z-index of 1
  // gives 10, while floats and absolute blocks without one get 1. They paint over ordinary
  // sections at 0 but under anything with a positive z-index.
  if (Position != kPositionStatic) {
    StackLevel = properties.GetZIndex() * 10;
    if (Position == kPositionAbsolute && StackLevel == 0) StackLevel = 1;
  }
  if (FloatSide != kFloatNone && StackLevel == 0) StackLevel = 1;
  // CollapseMargins reads the tag, Position and FloatSide, so it has to come after they are set.
  if (!dynamic_cast<TTableBlock*>(this)) CollapseMargins();
  if (attributes && OwnerList && OwnerList->IDNames) {
    const std::string& id = attributes->IdText();
    // The name table is given the bare pointer to this block, so the entry is of use only while
    // the block lives.
    if (!id.empty()) OwnerList->IDNames->AddObject(id, this);
  }
}

// Joins this block's top margin with the bottom margin of the section before it. It changes the
// earlier block as well, so blocks must be set up in document order, before they are laid out.
void TBlock::CollapseMargins() {
  int& top = SourceBox.MarginTop;
  int& bottom = SourceBox.MarginBottom;
  if (top == AutoParagraphMargin) {
    top = 14;
    TopIsDefault = true;
  }
  if (bottom == AutoParagraphMargin) {
    bottom = 14;
    BottomIsDefault = true;
  }
  if (IsAbsolute()) {
    if (TopIsDefault) top = 0;
    return;
  }
  if (FloatSide != kFloatNone || !OwnerCell) return;
  TSectionBase* previous = nullptr;
  for (auto it = OwnerCell->Items.rbegin(); it != OwnerCell->Items.rend(); ++it) {
    // The block may already stand in its cell's list, so it passes over itself. Absolute blocks
    // take no room in the flow and do not separate the margins of their neighbours.
    if (it->get() == this) continue;
    const TBlock* b = (*it)->AsBlock();
    if (b && b->IsAbsolute()) continue;
    previous = it->get();
    break;
  }
  const std::string_view ownerTag = OwnerCell->OwnerTagName();
  const auto* table = dynamic_cast<const TTableBlock*>(previous);
  if (table && table->FloatSide != kFloatNone && TopIsDefault) {
    // Beside a floating table a paragraph starts at the top.
    top = 0;
  } else if (TBlock* p = previous ? previous->AsBlock() : nullptr) {
    // The joined margin is kept on the lower block and the upper one's is cleared, so it is not
    // counted twice. Bottom 14 with top 20 gives 20, -5 with -10 gives -10, and 14 with -4 gives
    // 10.
    const int a = p->SourceBox.MarginBottom, b = top;
    p->SourceBox.MarginBottom = 0;
    if (a >= 0 && b >= 0)
      top = std::max(a, b);
    else if (a < 0 && b < 0)
      top = std::min(a, b);
    else
      top = a + b;
  } else if (previous) {
    if (ownerTag == "li" && TopIsDefault && (TagClass().rfind("ul.", 0) == 0 || TagClass().rfind("ol.", 0) == 0)) top = 0;
  } else if (TopIsDefault && ownerTag != "default" && ownerTag != "body") {
    top = 0;
  }
}

// ---- widths -------------------------------------------------------------------

int TBlock::ResolveWidth(THtmlCanvas& canvas, int width, int, int autoCount) {
  // The widest stretch counts only for a box placed on its own.
  int mn = 0, mx = 0;
  const bool absolute = IsAbsolute();
  if (absolute) Content.WidthRange(canvas, mn, mx);
  // The content's least width, where it makes a box of width W wider (the
  // words of most blocks fit, and need not be measured for it).
  auto atLeast = [&](int w) { return std::max(absolute ? mn : Content.MinWidthOver(canvas, w), w); };
  TBlockBox& b = Box;
  const int sides = b.PaddingLeft + b.BorderLeftWidth + b.BorderRightWidth + b.PaddingRight;
  auto fill = [&] {
    // In a width of 600 with 20 for borders and padding and margins of 10 each, the content gets
    // 560. An absolute block shrinks to its content instead: with a widest line of 200 it becomes
    // 200 wide. The margins must be real numbers by now, hence the zeroing before the other calls.
    int inner = width - sides - b.MarginLeft - b.MarginRight;
    if (absolute) inner = std::min(mx, inner - LeftOffset);
    b.Width = atLeast(inner);
  };
  switch (autoCount) {
    case 0: b.Width = atLeast(b.Width); break;
    case 1:
      if (b.Width == AutoLength) {
        fill();
      } else {
        // One automatic margin takes up what is left. With width 300, sides 20 and a right margin
        // of 10 in 600, the left margin becomes 270 and the block stands at the right. For a float
        // an automatic right margin is simply 0.
        b.Width = atLeast(b.Width);
        if (b.MarginRight != AutoLength)
          b.MarginLeft = std::max(0, width - sides - b.MarginRight - b.Width);
        else if (FloatSide == kFloatNone)
          b.MarginRight = std::max(0, width - sides - b.MarginLeft - b.Width);
        else
          b.MarginRight = 0;
      }
      break;
    case 2:
      if (b.Width == AutoLength) {
        (b.MarginLeft == AutoLength ? b.MarginLeft : b.MarginRight) = 0;
        fill();
      } else {
        b.Width = atLeast(b.Width);
        // Two automatic margins centre the block: (600 - 300 - 20) / 2 is 140 on each side, and 0
        // when the block is too wide.
        b.MarginLeft = b.MarginRight = std::max(0, width - b.Width - sides) / 2;
      }
      break;
    default: b.MarginLeft = b.MarginRight = 0; fill();
  }
  return b.Width;
}

// Reports the least and greatest outer width for an enclosing layout. It works on a copy of
// SourceBox, so it does not need Layout and counts a percentage width as none. With sides 20 and
// content of 50 to 400 the range is 70 to 420; a fixed width of 200 makes both ends 220.
void TBlock::WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) {
  int mn = 0, mx = 0;
  Content.WidthRange(canvas, mn, mx);
  TBlockBox b = SourceBox;
  for (int* v : {&b.MarginLeft, &b.MarginRight, &b.Width})
    if (*v == AutoLength) *v = 0;
  const int sides =
      b.MarginLeft + b.BorderLeftWidth + b.PaddingLeft + b.MarginRight + b.BorderRightWidth + b.PaddingRight;
  minWidth = sides + std::max(mn, b.Width);
  maxWidth = b.Width < 1 ? sides + std::max(mx, b.Width) : minWidth;
}

// The sides and the treatment of automatic values must stay the same in WidthRange, here and in
// MinWidthOver, or the three would disagree about one block.
int TBlock::MinWidth(THtmlCanvas& canvas) {
  // As WidthRange finds it.
  const int mn = Content.MinWidth(canvas);
  TBlockBox b = SourceBox;
  for (int* v : {&b.MarginLeft, &b.MarginRight, &b.Width})
    if (*v == AutoLength) *v = 0;
  const int sides =
      b.MarginLeft + b.BorderLeftWidth + b.PaddingLeft + b.MarginRight + b.BorderRightWidth + b.PaddingRight;
  return sides + std::max(mn, b.Width);
}

int TBlock::MinWidthOver(THtmlCanvas& canvas, int limit) {
  // As MinWidth finds it: a content within Limit less the sides leaves the
  // block within Limit, or as wide as its own width.
  TBlockBox b = SourceBox;
  for (int* v : {&b.MarginLeft, &b.MarginRight, &b.Width})
    if (*v == AutoLength) *v = 0;
  const int sides =
      b.MarginLeft + b.BorderLeftWidth + b.PaddingLeft + b.MarginRight + b.BorderRightWidth + b.PaddingRight;
  const int mn = Content.MinWidthOver(canvas, limit - sides);
  return sides + std::max(mn, b.Width);
}

// ---- layout -------------------------------------------------------------------

void TBlock::ConvertBox(int width, int availableHeight) {
  Box = SourceBox;
  if (!PercentBox) return;
  for (const auto& [field, text] : *PercentBox) {
    const bool height = field == &TBlockBox::Height;
    const bool autoByDefault =
        field == &TBlockBox::Width || field == &TBlockBox::TopPos || field == &TBlockBox::LeftPos;
    Box.*field = LengthToPixels(text, false, height ? availableHeight : width, 0, 0, autoByDefault ? AutoLength : 0);
  }
}

// Lists the sections from back to front: negative levels, then level 0 in document order, then
// positive ones. Levels 20, 0, 1, -10 come out as -10, 0, 1, 20, and equal levels keep their
// document order because the sort is stable. The pointers lead into Content.Items, and Layout
// fills the list only while it is empty, so changing the sections later means clearing it.
void TBlock::BuildPaintOrder() {
  PaintOrder.clear();
  PaintOrder.reserve(Content.Items.size());
  // Most blocks stack nothing: they paint in document order.
  if (std::all_of(Content.Items.begin(), Content.Items.end(),
                  [](const std::unique_ptr<TSectionBase>& s) { return s->StackLevel == 0; })) {
    for (const auto& s : Content.Items) PaintOrder.push_back(s.get());
    return;
  }
  std::vector<TSectionBase*> negative, zero, positive;
  for (const auto& s : Content.Items)
    (s->StackLevel < 0 ? negative : s->StackLevel == 0 ? zero : positive).push_back(s.get());
  auto byLevel = [](const TSectionBase* a, const TSectionBase* b) { return a->StackLevel < b->StackLevel; };
  std::stable_sort(negative.begin(), negative.end(), byLevel);
  std::stable_sort(positive.begin(), positive.end(), byLevel);
  PaintOrder = negative;
  PaintOrder.insert(PaintOrder.end(), zero.begin(), zero.end());
  PaintOrder.insert(PaintOrder.end(), positive.begin(), positive.end());
}

// Places the block at x, y and returns the height it takes in the flow, which is 0 for a hidden,
// floating or absolute block. maxWidth receives the width used, and docIndex moves on past the
// characters of the content. xRef and yRef are the origin from which absolutely positioned blocks
// are measured.
int TBlock::Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
                   IndentManagerBasic& indents, int& maxWidth, int& docIndex) {
  if (DisplayNone) {
    SectionHeight = PaintHeight = BottomY = PaintBottom = 0;
    maxWidth = 0;
    return 0;
  }
  OriginY = y;
  ClearDrop = 0;
  if (ClearSides != 0) {
    int leftY = 0, rightY = 0;
    indents.ClearPositions(leftY, rightY);
    // ClearDrop is how far the block moves down to pass the floats it clears: with y at 100 and a
    // clear position of 121 it is 20. It is kept apart from y because PaintBox and PaintExtent add
    // it to OriginY again.
    const int l = std::max(0, leftY - y - 1), r = std::max(0, rightY - y - 1);
    ClearDrop = ClearSides == 1 ? l : ClearSides == 2 ? r : std::max(l, r);
  }
  FirstIndex = docIndex;
  maxWidth = width;
  ConvertBox(width, availableHeight);
  TBlockBox& b = Box;
  int autoCount = 0;
  for (const int v : {b.MarginLeft, b.Width, b.MarginRight})
    if (v == AutoLength) ++autoCount;
  for (int* v : {&b.MarginLeft, &b.MarginRight})
    if (*v == AutoLength && autoCount == 0) *v = 0;
  // From here on Height is a minimum, and 0 means none; taller content stretches the box.
  if (b.Height == AutoLength) b.Height = 0;
  TopOffset = b.TopPos;
  LeftOffset = b.LeftPos;
  if (Position == kPositionRelative) {
    if (TopOffset == AutoLength) TopOffset = 0;
    if (LeftOffset == AutoLength) LeftOffset = 0;
  } else if (Position == kPositionAbsolute) {
    // The offsets have to be settled before ResolveWidth, which takes LeftOffset off the room of
    // an absolute block.
    if (TopOffset == AutoLength) TopOffset = y;
    if (LeftOffset == AutoLength) LeftOffset = x;
    x = LeftOffset;
    y = TopOffset + yRef;
  }
  ContentWidth = ResolveWidth(canvas, width, availableHeight, autoCount);
  for (int* v : {&b.MarginLeft, &b.MarginRight})
    if (*v == AutoLength) *v = 0;
  Content.Indents = &indents;
  // While the content is laid out, the block is the current owner of the indents. The former owner
  // is put back afterwards, and Paint does the same.
  const void* previousOwner = indents.CurrentOwner;
  indents.CurrentOwner = this;
  const int sides =
      b.MarginLeft + b.PaddingLeft + b.BorderLeftWidth + b.MarginRight + b.PaddingRight + b.BorderRightWidth;
  const int y0 = y + ClearDrop;
  PaintTop = b.MarginTop <= 0 ? y0 + b.MarginTop : y0;
  // ContentIndent is the distance from x to the content. A left float starts to the right of
  // floats already there. A right float is counted from the right side: with x 0, a right side at
  // 600, right edges of 10 and content 200 wide, it is 390. Other blocks add their left edges
  // only.
  if (FloatSide == kFloatLeft)
    ContentIndent = std::max(x, indents.LeftIndent(y0)) + b.MarginLeft + b.PaddingLeft + b.BorderLeftWidth - x;
  else if (FloatSide == kFloatRight)
    ContentIndent = std::min(width, indents.RightSide(y0) - x) - (b.MarginRight + b.PaddingRight + b.BorderRightWidth) -
                    ContentWidth;
  else
    ContentIndent = b.MarginLeft + b.PaddingLeft + b.BorderLeftWidth;
  int contentX = x + ContentIndent;
  // Keeps at least 35 pixels free to the left of the content for the marker. If the content would
  // start at 10 with the indent at 0, it moves by 25 and a width of 300 shrinks to 275, so the
  // right edge stays where it was.
  if (MarkerRoom) {
    const int m = indents.LeftIndent(y0);
    if (contentX < m + 35) {
      const int d = m + 35 - contentX;
      ContentIndent += d;
      ContentWidth = std::max(0, ContentWidth - d);
      contentX = m + 35;
    }
  }
  TopY = y0 + b.MarginTop + b.PaddingTop + b.BorderTopWidth;
  // The block's own edges are entered as indents so that the lines of its content stay between
  // them. Both numbers are kept, since the entries must be taken out again after the content is
  // laid out.
  const int left = indents.AddLeft(contentX - indents.LeftEdge, TopY);
  const int right = indents.AddRight(contentX + ContentWidth - indents.LeftEdge, TopY);
  LeftX = contentX;
  int contentMax = 0;
  // A relative or absolute block passes its own position down as the vertical reference for
  // absolute blocks inside it; a block in normal flow hands on the references it was given.
  if (Position == kPositionRelative)
    Content.LayoutBlockContent(canvas, contentX, TopY + TopOffset, xRef, TopY + TopOffset, ContentWidth, b.Height,
                               contentMax, docIndex);
  else if (Position == kPositionAbsolute)
    Content.LayoutBlockContent(canvas, contentX, TopY, LeftOffset + xRef + b.MarginLeft + b.BorderLeftWidth,
                               TopOffset + yRef + b.MarginTop + b.BorderTopWidth, ContentWidth, b.Height, contentMax,
                               docIndex);
  else
    Content.LayoutBlockContent(canvas, contentX, TopY, xRef, yRef, ContentWidth, b.Height, contentMax, docIndex);
  IndexCount = docIndex - FirstIndex;
  if (TImageObj* image = BackgroundImageObj(); image && OwnerList && OwnerList->ShowImages) {
    image->SizeFor(OwnerList, canvas, nullptr, 100);
    // A picture that could not be loaded is dropped and the box keeps its colour. Otherwise the
    // tiles are marked for renewal, because this layout may have changed the box's size.
    if (image->Picture == &ErrorImageBitmap()) {
      background_->Image.reset();
    } else {
      image->SizeFixed = true;
      background_->NeedsTiles = true;
    }
  }
  maxWidth = contentMax + sides;
  if (Position != kPositionStatic) maxWidth += LeftOffset - b.MarginRight;
  // The content of a relative block was laid out already shifted, but the flow goes on as if it
  // had not moved, so the shift comes off. With TopY 100 and a shift of 30, content ending at 180
  // counts as ending at 150.
  ContentBottomY = std::max(TopY, Content.ContentBottom - (Position == kPositionRelative ? TopOffset : 0));
  if (ContentBottomY - TopY < b.Height) ContentBottomY = TopY + b.Height;
  BottomY = ContentBottomY + b.PaddingBottom + b.BorderBottomWidth + b.MarginBottom;
  PaintBottom = std::max(ContentBottomY, Content.PaintBottom) + b.PaddingBottom + b.BorderBottomWidth;
  int result = BottomY - y;
  SectionHeight = result;
  // Take the block's own edges out again; floats its content registered stay.
  indents.DeleteRight(right);
  indents.DeleteLeft(left);
  indents.CurrentOwner = previousOwner;
  // A block out of the flow reports no height, so what follows starts at the same y. A float
  // instead enters its area in the indents, down to PaintBottom, and the following lines run
  // beside it.
  if (FloatSide != kFloatNone || IsAbsolute()) {
    PaintHeight = IsAbsolute() ? 0 : SectionHeight;
    if (FloatSide == kFloatLeft)
      AddFloatingBlock(indents, y,
                       contentX + ContentWidth + b.MarginRight + b.PaddingRight + b.BorderRightWidth - indents.LeftEdge,
                       kFloatLeft, PaintBottom - y);
    else if (FloatSide == kFloatRight)
      AddFloatingBlock(indents, y, ContentWidth + sides, kFloatRight, PaintBottom - y);
    SectionHeight = 0;
    result = 0;
  } else {
    // Floats may hang below the block's own end, so the painted height reaches down to them while
    // SectionHeight does not.
    PaintHeight = std::max(SectionHeight, indents.FloatBottom() - y);
  }
  if (PaintOrder.empty()) BuildPaintOrder();
  Content.IndexForPaint(PaintOrder);
  return result;
}

// ---- painting -----------------------------------------------------------------

void TBlock::PaintBox(THtmlCanvas& canvas, const THtmlRect& clip, int x, int y) {
  const int yOffset = OwnerList ? OwnerList->YOffset : 0;
  const TBlockBox& b = Box;
  if (FloatSide != kFloatNone) x = x + ContentIndent - b.MarginLeft - b.PaddingLeft - b.BorderLeftWidth;
  THtmlRect border;
  border.Left = x + b.MarginLeft;
  border.Right = border.Left + b.BorderLeftWidth + b.PaddingLeft + ContentWidth + b.PaddingRight + b.BorderRightWidth;
  border.Top = y + ClearDrop + b.MarginTop - yOffset;
  const int bottom = Position == kPositionRelative ? BottomY + TopOffset
                     : FloatSide == kFloatNone     ? BottomY
                                                   : PaintBottom + b.MarginBottom;
  border.Bottom = bottom - b.MarginBottom - yOffset;
  // Stored before the clip test, so it is renewed even when the box lies outside the view.
  // LinkAtPoint compares the mouse position with it.
  BorderRect = border;
  if (border.Bottom <= clip.Top || border.Top >= clip.Bottom) return;
  const THtmlRect padding{border.Left + b.BorderLeftWidth, border.Top + b.BorderTopWidth,
                          border.Right - b.BorderRightWidth, border.Bottom - b.BorderBottomWidth};
  const bool printing = OwnerList && OwnerList->Printing;
  if (b.BackgroundColor != NoColor && (!printing || OwnerList->PrintTableBackground)) {
    // Only the visible part is filled, with two pixels to spare at the top: a box from 0 to 5000
    // under a clip of 1000 to 1600 is filled from 998 to 1600.
    const int top = std::max(padding.Top, clip.Top - 2);
    const int height = std::min(padding.Bottom - top, clip.Bottom - top);
    if (height > 0)
      canvas.FillRect({padding.Left, top, padding.Right, top + height}, static_cast<TColorRef>(b.BackgroundColor));
  }
  if (BackgroundImageObj() && OwnerList && OwnerList->ShowImages) {
    TBlockBackground& bg = *background_;
    try {
      // While the picture is still the default bitmap no tiles are made and NeedsTiles stays set,
      // so a later paint tries again with the real one.
      if (bg.NeedsTiles && bg.Image->Picture != &DefaultImageBitmap()) {
        const int h = (FloatSide == kFloatNone ? ContentBottomY : PaintBottom) + b.PaddingTop + b.PaddingBottom - TopY;
        BuildBackgroundTiles(b.PaddingLeft + ContentWidth + b.PaddingRight, h);
        bg.NeedsTiles = false;
      }
      if (bg.TiledImage && !bg.NeedsTiles && padding.Bottom > clip.Top - 2 && padding.Top < clip.Bottom)
        canvas.StretchPicture({padding.Left, padding.Top, padding.Left + bg.TiledImage->Width(),
                               padding.Top + bg.TiledImage->Height()},
                              *bg.TiledImage, bg.CoversAll ? nullptr : bg.TiledMask.get());
    } catch (...) {
      // The box is painted without its picture.
    }
  }
  if (HasBorder) {
    const auto color = static_cast<TColorRef>(b.BorderColor != NoColor ? b.BorderColor : TextColor);
    // The top and bottom strips take the full width and the side strips fit between them, so no
    // corner is painted twice. Without a border colour the text colour is used.
    if (b.BorderTopWidth > 0) canvas.FillRect({border.Left, border.Top, border.Right, padding.Top}, color);
    if (b.BorderBottomWidth > 0) canvas.FillRect({border.Left, padding.Bottom, border.Right, border.Bottom}, color);
    if (b.BorderLeftWidth > 0) canvas.FillRect({border.Left, padding.Top, padding.Left, padding.Bottom}, color);
    if (b.BorderRightWidth > 0) canvas.FillRect({padding.Right, padding.Top, border.Right, padding.Bottom}, color);
  }
}

void TBlock::BuildBackgroundTiles(int w, int h) {
  if (!background_) return;
  TBlockBackground& bg = *background_;
  bg.TiledImage.reset();
  bg.TiledMask.reset();
  if (bg.Image) bg.CoversAll = TileBackgroundPicture(*bg.Image, bg.Position, w, h, bg.TiledImage, bg.TiledMask);
}

// Paints the picture's copies into a bitmap the size of the box and returns whether they cover it
// all, in which case there is no mask. When it returns early, tiled is left null and the box has
// no picture to draw. An animated GIF gives its first frame.
bool TileBackgroundPicture(TImageObj& picture, const BackgroundPos position[2], int w, int h,
                           std::unique_ptr<TBitmap>& tiled, std::unique_ptr<TBitmap>& tiledMask) {
  tiled.reset();
  tiledMask.reset();
  // A box larger than any picture the engine reads keeps its colour only.
  if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > PicturePixelCeiling()) return false;
  const TBitmap* image = nullptr;
  const TBitmap* mask = nullptr;
  if (TGIFImage* gif = picture.Gif()) {
    image = gif->FirstFrameBitmap();
    mask = gif->FirstFrameMask();
  } else {
    image = dynamic_cast<const TBitmap*>(picture.Picture);
    mask = picture.Mask;
  }
  // A picture without pixels has nothing to tile (and no size to step by).
  if (!image || image->Empty()) return false;
  // A mask smaller than its picture is ignored, as the tile loop reads both at the same
  // coordinates.
  if (mask && (mask->Width() < image->Width() || mask->Height() < image->Height())) mask = nullptr;
  const bool coversAll = !mask && position[0].Repeat && position[1].Repeat;
  tiled = std::make_unique<TBitmap>(w, h, 24);
  if (!coversAll) {
    tiledMask = TBitmap::NewMask(w, h);
    // In the mask 1 means transparent. With no mask on the picture the whole area starts
    // transparent, and the tile loop sets the pixels it paints to 0.
    if (!mask)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) tiledMask->SetIndex(x, y, 1);
  }
  // Finds where the first copy starts along one axis. Centring a size of 30 in 100 gives 35; with
  // repeat it steps back through 5 to -25, so the first copy reaches over the edge. The clamp
  // bounds the number of those steps, and the test for an empty picture above ensures that size is
  // not 0, with which the loop would not end.
  auto start = [](const qx::html::BackgroundPos& p, int area, int size) {
    int s = 0;
    switch (p.Kind) {
      case bpTop:
      case bpLeft: s = 0; break;
      case bpCenter: s = (area >> 1) - (size >> 1); break;
      case bpBottom:
      case bpRight: s = area - size; break;
      case bpPercent:
        s = static_cast<int>(std::clamp<long long>(static_cast<long long>(area - size) * p.Value / 100, -size, area));
        break;
      default: s = p.Value; break;
    }
    s = std::clamp(s, -size, area);
    if (p.Repeat)
      while (s > 0) s -= size;
    return s;
  };
  const int iw = image->Width(), ih = image->Height();
  const int x0 = start(position[0], w, iw), y0 = start(position[1], h, ih);
  // Without repeat the end lies one past the start, so the loop makes exactly one copy. The inner
  // loops cut each copy to the box, as the first may start before 0 and the last may run past the
  // end.
  const int x1 = position[0].Repeat ? w : x0 + 1, y1 = position[1].Repeat ? h : y0 + 1;
  for (int ty = y0; ty < y1; ty += ih)
    for (int tx = x0; tx < x1; tx += iw)
      for (int y = std::max(0, ty); y < std::min(h, ty + ih); ++y)
        for (int x = std::max(0, tx); x < std::min(w, tx + iw); ++x) {
          tiled->SetPixel(x, y, image->Pixel(x - tx, y - ty));
          if (tiledMask) tiledMask->SetIndex(x, y, mask && mask->MaskTransparent(x - tx, y - ty) ? 1 : 0);
        }
  return coversAll;
}

// Returns the document y below the block, even when nothing is painted. When printing, a block may
// instead pull up the list's PageBottom and leave its painting to a later page.
int TBlock::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef, int yRef) {
  const int result = OriginY + SectionHeight;
  if (DisplayNone) return result;
  int y = OriginY;
  TSectionList* list = OwnerList;
  if (list && list->Printing && !IsAbsolute()) {
    const int pageTop = clip.Top + list->YOffset;
    const TBlockBox& b = Box;
    if (BreakBefore) {
      // Once the page's top has reached the block, the test fails and the block is painted;
      // otherwise it would be put off on page after page.
      if (y + b.MarginTop > pageTop) {
        list->PageBottom = std::min(list->PageBottom, y + b.MarginTop);
        return result;
      }
    } else if (AvoidBreakInside) {
      // On a page from 0 to 1000, a block at 900 that is 300 high moves to the next page. One of
      // 1200 fits on no page, so it is painted here and split. A block already at the top of the
      // page is not moved again.
      if (clip.Top < y - list->YOffset && list->PageBottom < y + PaintHeight &&
          PaintHeight - b.MarginTop < clip.Height()) {
        list->PageBottom = std::min(list->PageBottom, y + b.MarginTop);
        return result;
      }
    } else if (BreakAfter && result > pageTop && result < list->PageBottom) {
      list->PageBottom = result;
    }
  }
  // A hidden block keeps its room in the layout, but neither its box nor its content is painted.
  if (Visibility == 1) return result;
  if (Position == kPositionRelative) {
    y += TopOffset;
    x += LeftOffset;
  } else if (IsAbsolute()) {
    y = yRef + TopOffset;
    x = xRef + LeftOffset;
  }
  PaintBox(canvas, clip, x, y);
  const void* previousOwner = indents.CurrentOwner;
  indents.CurrentOwner = this;
  const TBlockBox& b = Box;
  // These are the origins for absolute blocks further in. A relative block gives the corner of its
  // content, an absolute one the inner corner of its border; a block in normal flow hands on what
  // it got.
  int contentXRef = xRef, contentYRef = yRef;
  if (Position == kPositionRelative) {
    contentYRef = y + b.MarginTop + b.BorderTopWidth + b.PaddingTop;
    contentXRef = x + b.MarginLeft + b.BorderLeftWidth + b.PaddingLeft;
  } else if (IsAbsolute()) {
    contentYRef = y + b.MarginTop + b.BorderTopWidth;
    contentXRef = x + b.MarginLeft + b.BorderLeftWidth;
  }
  Content.PaintSections(PaintOrder, canvas, clip, indents, x + ContentIndent, contentXRef, contentYRef);
  indents.CurrentOwner = previousOwner;
  return result;
}

// Gives the vertical range in document coordinates that painting the block may touch. The box's
// part repeats the sums of PaintBox, so a change to the border there must be made here too.
// Content can reach beyond the box, which is why its extent is joined in.
void TBlock::PaintExtent(int& top, int& bottom) const {
  if (DisplayNone) {
    top = kExtentTopNone;
    bottom = kExtentBottomNone;
    return;
  }
  // An absolutely positioned box stands where its references put it at
  // paint time.
  if (IsAbsolute()) {
    top = kExtentTopAll;
    bottom = kExtentBottomAll;
    return;
  }
  // The border box as PaintBox places it, and whatever the content paints.
  const TBlockBox& b = Box;
  const int shift = Position == kPositionRelative ? TopOffset : 0;
  const int boxBottom = Position == kPositionRelative ? BottomY + TopOffset
                        : FloatSide == kFloatNone     ? BottomY
                                                      : PaintBottom + b.MarginBottom;
  top = std::min(OriginY + shift + ClearDrop + b.MarginTop, Content.ExtentTop);
  bottom = std::max(boxBottom - b.MarginBottom, Content.ExtentBottom);
}

// ---- lookups --------------------------------------------------------------------

void TBlock::CopySelection() {
  if (!DisplayNone) Content.CopySelection();
}

int TBlock::LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                        std::string& title) {
  if (DisplayNone) return 0;
  const int yOffset = OwnerList ? OwnerList->YOffset : 0;
  int flags = 0;
  // The box's title holds anywhere over the box, also where no text is; a
  // title of what the point finds inside it comes after and wins.
  if (title_ && x >= BorderRect.Left && x < BorderRect.Right && y - yOffset >= BorderRect.Top &&
      y - yOffset < BorderRect.Bottom) {
    title = *title_;
    flags = kTitleFlag;
  }
  return flags | Content.LinkAtPoint(canvas, x, y, target, control, title);
}

bool TBlock::ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside) {
  return !DisplayNone && Content.ImageAtPoint(x, y, object, xInside, yInside);
}

// The lookups answer "not found" for a block that is not displayed: Layout returned early for it,
// so its content has no positions to search.
int TBlock::CharIndexAtPoint(THtmlCanvas& canvas, int x, int y, int& caretX, int& caretY, int& caretHeight,
                             bool& inText) {
  return DisplayNone ? -1 : Content.CharIndexAtPoint(canvas, x, y, caretX, caretY, caretHeight, inText);
}

int TBlock::FindText(int fromIndex, const std::string& text, bool matchCase) {
  return DisplayNone ? -1 : Content.FindText(fromIndex, text, matchCase);
}

int TBlock::DocToSourcePos(int index) { return DisplayNone ? -1 : Content.DocToSourcePos(index); }

int TBlock::SourceToDocPos(int sourcePos, bool previous) {
  return DisplayNone ? -1 : Content.SourceToDocPos(sourcePos, previous);
}

bool TBlock::CharIndexToXY(THtmlCanvas& canvas, int index, int& x, int& y) {
  return !DisplayNone && Content.CharIndexToXY(canvas, index, x, y);
}

bool TBlock::CharAtIndex(int index, char& character, TIDObject*& object) {
  return !DisplayNone && Content.CharAtIndex(index, character, object);
}

// Unlike the lookups above, this passes on to the content even when the block is not displayed.
void TBlock::RegisterPositions() { Content.RegisterPositions(); }

}  // namespace qx::html
