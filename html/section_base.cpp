/*
 * Gives objects of the layout tree the default behaviour of a box of fixed height that draws
 * nothing. Layout records the place and the document index, Paint and MoveLaidOut answer from
 * stored numbers, and the lookups return values that let a cell's search go on to its next
 * section. A kind that overrides WidthRange gets matching answers from MinWidth and MinWidthOver,
 * which both end there.
 */
#include "html/section_base.h"

#include "html/section_list.h"

namespace qx::html {

TSectionBase* TSectionBase::CreateCopy(TSectionList* owner) const { return new TSectionBase(owner, *this); }

int TSectionBase::Layout(THtmlCanvas&, int, int y, int, int, int, int, IndentManagerBasic& indents, int& maxWidth,
                         int& docIndex) {
  FirstIndex = docIndex;
  PaintHeight = SectionHeight;
  maxWidth = indents.Width;
  TopY = PaintTop = OriginY = y;
  BottomY = y + SectionHeight;
  PaintBottom = y + PaintHeight;
  return SectionHeight;
}

int TSectionBase::Paint(THtmlCanvas&, const THtmlRect&, IndentManagerBasic&, int, int, int) {
  return OriginY + SectionHeight;
}

// Leaves the place and docIndex as they were. The base answers false to MovableLaidOut, so a kind
// that answers true needs its own version.
int TSectionBase::MoveLaidOut(int, int&) { return SectionHeight; }

void TSectionBase::PaintExtent(int& top, int& bottom) const {
  top = kExtentTopAll;
  bottom = kExtentBottomAll;
}

int TSectionBase::LinkAtPoint(THtmlCanvas&, int, int, TUrlTarget*&, TFormControlObj*&, std::string&) { return 0; }
bool TSectionBase::ImageAtPoint(int, int, TIDObject*&, int&, int&) { return false; }
int TSectionBase::CharIndexAtPoint(THtmlCanvas&, int, int, int&, int&, int&, bool&) { return -1; }
int TSectionBase::FindText(int, const std::string&, bool) { return -1; }
int TSectionBase::DocToSourcePos(int) { return -1; }
int TSectionBase::SourceToDocPos(int, bool) { return -1; }
bool TSectionBase::CharIndexToXY(THtmlCanvas&, int, int&, int&) { return false; }
bool TSectionBase::CharAtIndex(int, char&, TIDObject*&) { return false; }

void TSectionBase::WidthRange(THtmlCanvas&, int& minWidth, int& maxWidth) {
  minWidth = 0;
  maxWidth = 0;
}

int TSectionBase::MinWidth(THtmlCanvas& canvas) {
  int minWidth = 0, maxWidth = 0;
  WidthRange(canvas, minWidth, maxWidth);
  return minWidth;
}

int TSectionBase::MinWidthOver(THtmlCanvas& canvas, int) { return MinWidth(canvas); }

// Appends without looking for duplicates, so a second walk over the same sections would list them
// twice.
void TSectionBase::RegisterPositions() {
  if (OwnerList && OwnerList->Positioned) OwnerList->Positioned->push_back(this);
}

}  // namespace qx::html
