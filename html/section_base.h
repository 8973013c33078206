// The common base of every object of a page's layout tree (text, tables,
// blocks, rules, breaks, preformatted text): the section's place in the
// document, its painted band, and the operations through which cells lay it
// out, paint it, search it and hit-test it. The base keeps a fixed height
// and answers every lookup with "nothing".
#pragma once

#include <climits>
#include <string>

#include "html/html_container.h"
#include "html/html_types.h"
#include "html/record_places.h"

namespace qx::html {

class TSectionList;
class TSection;
class TBlock;
class TFormControlObj;

// The sentinel TopY of a section that was never laid out: below every
// laid-out position.
constexpr int kNotLaidOutY = 999999999;

// Paint extents of sections that may paint at any y, and of those that
// paint nothing.
constexpr int kExtentTopAll = INT_MIN, kExtentBottomAll = INT_MAX;
constexpr int kExtentTopNone = INT_MAX, kExtentBottomNone = INT_MIN;

// Flags of LinkAtPoint.
constexpr int kLinkFlag = 1, kFormControlFlag = 2, kTitleFlag = 4;

class TSectionBase : public TIDObject {
 public:
  explicit TSectionBase(TSectionList* owner) : OwnerList(owner) {}
  // Copy for another section list (printing): height and stack level.
  TSectionBase(TSectionList* owner, const TSectionBase& source)
      : OwnerList(owner), SectionHeight(source.SectionHeight), StackLevel(source.StackLevel) {}
  TSectionBase(const TSectionBase&) = delete;
  TSectionBase& operator=(const TSectionBase&) = delete;
  // A page makes its sections, blocks and tables by the ten thousand.
  static void* operator new(std::size_t size) { return TakeRecordPlace(size); }
  static void operator delete(void* p, std::size_t size) noexcept { GiveRecordPlace(p, size); }

  int DocumentY() override { return TopY; }
  // The section as a text section or a block (of any kind), or null: asked
  // of every section added and of the neighbours of every block, where a
  // dynamic_cast would walk the class tree each time.
  virtual TSection* AsText() { return nullptr; }
  virtual TBlock* AsBlock() { return nullptr; }
  const TBlock* AsBlock() const { return const_cast<TSectionBase*>(this)->AsBlock(); }
  virtual TSectionBase* CreateCopy(TSectionList* owner) const;
  virtual void CopySelection() {}
  // Returns the height the section takes in the flow.
  virtual int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
                     IndentManagerBasic& indents, int& maxWidth, int& docIndex);
  // Returns the y below the section.
  virtual int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef, int yRef);
  virtual int LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                          std::string& title);
  virtual bool ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside);
  virtual int CharIndexAtPoint(THtmlCanvas& canvas, int x, int y, int& caretX, int& caretY, int& caretHeight,
                               bool& inText);
  virtual int FindText(int fromIndex, const std::string& text, bool matchCase);
  virtual int DocToSourcePos(int index);
  virtual int SourceToDocPos(int sourcePos, bool previous);
  virtual bool CharIndexToXY(THtmlCanvas& canvas, int index, int& x, int& y);
  virtual bool CharAtIndex(int index, char& character, TIDObject*& object);
  virtual void WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth);
  // The minWidth of WidthRange, for those that need no more: a kind that
  // finds it for less work answers on its own.
  virtual int MinWidth(THtmlCanvas& canvas);
  // MinWidth where only a width above Limit counts (a box that is Limit
  // wide at least grows to it): that width exactly when it is above Limit,
  // else any width up to Limit. A kind that can tell its words fit without
  // measuring them answers on its own; the base measures.
  virtual int MinWidthOver(THtmlCanvas& canvas, int limit);
  virtual void RegisterPositions();
  // The band of document y (Bottom included) outside which Paint draws
  // nothing and changes nothing, as the last layout placed the section:
  // a paint passes over the sections whose band misses its clip. The base
  // answers every y.
  virtual void PaintExtent(int& top, int& bottom) const;
  // True when a layout at another y, at the x and width of the last one and
  // beside indents that do not change below it, would lay the section out
  // as the last one did (nothing in it depends on its place: no floats,
  // items or clearing), so that MoveLaidOut may stand for that layout.
  virtual bool MovableLaidOut() const { return false; }
  // What such a layout at Y does, without breaking the lines again: the
  // section placed at Y, its document indexes from DocIndex on; answers its
  // height. Only when MovableLaidOut.
  virtual int MoveLaidOut(int y, int& docIndex);

  void SetOwnerList(TSectionList* list) { OwnerList = list; }

  TSectionList* OwnerList = nullptr;
  int SectionHeight = 0;
  int PaintHeight = 0;
  int FirstIndex = 0;
  int IndexCount = 0;
  int StackLevel = 0;
  int TopY = kNotLaidOutY;
  int BottomY = 0;
  int LeftX = 0;
  int PaintTop = 0;
  int PaintBottom = 0;
  int OriginY = 0;
};

}  // namespace qx::html
