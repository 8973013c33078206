/*
 * Holds the sections of cells and of the whole document, and carries layout, painting, searching
 * and hit-testing to them in order. A layout stacks the sections, records their document indexes
 * and paint extents, and a later paint uses those extents to pass over what lies outside the clip.
 * Widths found during one layout pass are kept in the cell until the pass ends or is renewed.
 * Cells borrow an indent manager for each layout or paint. The document on top adds the state of
 * hover, focus, animation and forms, and charges the memory of its page to the image cache.
 */
#include "html/section_list.h"

#include <algorithm>
#include <limits>

#include "html/block.h"
#include "html/block_variants.h"
#include "html/layout_error_host.h"
#include "html/text_section.h"

namespace qx::html {

// ---- cells ------------------------------------------------------------------

TCellBasic::TCellBasic(TSectionList* owner, const TCellBasic& source) : OwnerList(owner) {
  // Copies go through Add, so the rules for empty paragraphs and the charges to the new owner
  // apply to them as well.
  for (const auto& s : source.Items) Add(std::unique_ptr<TSectionBase>(s->CreateCopy(owner)));
}


// Takes ownership. An empty paragraph is unlinked and then destroyed on return, so a caller must
// not keep a pointer to the section without knowing that it was added. Text still being filled is
// finished first, because the test for emptiness needs its final text.
void TCellBasic::Add(std::unique_ptr<TSectionBase> section) {
  if (!section) return;
  if (auto* text = section->AsText()) {
    if (text->Filling()) text->FinishText();
    // An empty paragraph that marks nothing and clears nothing takes no room.
    if (!text->IsPreformatted() && text->Text.empty() && !text->HasAnchor && text->ClearSides == 0) {
      text->Unlink();
      return;
    }
  }
  section->SetOwnerList(OwnerList);
  Items.push_back(std::move(section));
  if (OwnerList) {
    ++OwnerList->SectionsAdded;
    OwnerList->Charge(kSectionBytes);
  }
}

// Stacks the sections: each is laid out at y plus the heights so far, and h is their sum. A
// section that fails adds no height, is reported and leaves the cell, while the layout goes on
// with the others.
int TCellBasic::DoLayout(THtmlCanvas& canvas, int y, int width, int availableHeight, int& maxWidth, int& docIndex) {
  int h = 0;
  CellY = y;
  FirstIndex = docIndex;
  maxWidth = 0;
  std::size_t i = 0;
  while (i < Items.size()) {
    int sectionWidth = 0;
    try {
      h += Items[i]->Layout(canvas, 0, y + h, 1000, 1000, width, availableHeight, *Indents, sectionWidth, docIndex);
    } catch (const EProcessError& e) {
      if (OwnerList)
        OwnerList->ShowError(e.what());
      else
        CurrentLayoutErrorHost().ShowError(e.what());
      // With an owner the failed section stays alive in DroppedSections until Clear, so pointers
      // to it held elsewhere stay valid; without one, the erase destroys it. The erase moves the
      // next section to i, hence no increment. The renewed pass makes cells measure again, as
      // their kept widths may count the dropped section.
      if (OwnerList) OwnerList->DroppedSections.push_back(std::move(Items[i]));
      Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
      RenewLayoutPass();
      continue;
    }
    maxWidth = std::max(maxWidth, sectionWidth);
    ++i;
  }
  IndexCount = docIndex - FirstIndex;
  // LaidOut discards the paint index, so it has to run before BuildIndex makes the new one.
  LaidOut();
  BuildIndex(Items);
  return h;
}

// Moves a finished layout to another y. Every section is asked before the first one moves, so an
// answer of false leaves the cell and docIndex unchanged and the caller can still do a full
// layout.
bool TCellBasic::MoveLaidOut(int y, int& docIndex) {
  for (const auto& s : Items)
    if (!s->MovableLaidOut()) return false;
  int h = 0;
  CellY = y;
  FirstIndex = docIndex;
  for (const auto& s : Items) h += s->MoveLaidOut(y + h, docIndex);
  IndexCount = docIndex - FirstIndex;
  LaidOut();
  BuildIndex(Items);
  return true;
}

namespace {

int layoutPass = 0;      // the pass going on, 0 when none
int lastLayoutPass = 0;  // the number the latest pass took

}  // namespace

int CurrentLayoutPass() { return layoutPass; }

// Gives the running pass a new number, which makes all widths kept under the old one stale.
// Outside a pass there is nothing to renew.
void RenewLayoutPass() {
  if (layoutPass != 0) layoutPass = ++lastLayoutPass;
}

// Scopes may nest; the outermost one starts and ends the pass. If it takes number 7, an inner
// scope keeps 7, a renewal makes it 8, the end sets 0 and the next pass gets 9, so kept widths are
// not mistaken for those of a later pass.
TLayoutPassScope::TLayoutPassScope() : outer_(layoutPass == 0) {
  if (outer_) layoutPass = ++lastLayoutPass;
}

TLayoutPassScope::~TLayoutPassScope() {
  if (outer_) layoutPass = 0;
}

// The cell's widths are those of its widest section, for the minimum and the maximum apart. Within
// one pass the first answer is kept, which spares nested cells from measuring their contents again
// at each level. With no pass going on nothing is kept.
void TCellBasic::WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) {
  const int pass = CurrentLayoutPass();
  if (pass != 0 && widthsPass_ == pass) {
    minWidth = keptMinWidth_;
    maxWidth = keptMaxWidth_;
    return;
  }
  minWidth = 0;
  maxWidth = 0;
  for (const auto& s : Items) {
    int mn = 0, mx = 0;
    s->WidthRange(canvas, mn, mx);
    minWidth = std::max(minWidth, mn);
    maxWidth = std::max(maxWidth, mx);
  }
  // A section dropped while the widths were found starts a new pass.
  if (pass != 0 && pass == CurrentLayoutPass()) {
    widthsPass_ = pass;
    keptMinWidth_ = minWidth;
    keptMaxWidth_ = maxWidth;
  }
}

// Uses widths that WidthRange kept, but keeps none itself, since it has not found the maximum that
// must go with them.
int TCellBasic::MinWidth(THtmlCanvas& canvas) {
  const int pass = CurrentLayoutPass();
  if (pass != 0 && widthsPass_ == pass) return keptMinWidth_;
  int minWidth = 0;
  for (const auto& s : Items) minWidth = std::max(minWidth, s->MinWidth(canvas));
  return minWidth;
}

// With a limit of 100 and sections 80 and 120 wide, the first may answer anything up to 100 and
// the second must answer 120, so the maximum is exactly 120. If none is above 100, the result is
// not above it either.
int TCellBasic::MinWidthOver(THtmlCanvas& canvas, int limit) {
  const int pass = CurrentLayoutPass();
  if (pass != 0 && widthsPass_ == pass) return keptMinWidth_;
  // The widest item above Limit answers exactly; below it any answer does.
  int minWidth = 0;
  for (const auto& s : Items) minWidth = std::max(minWidth, s->MinWidthOver(canvas, limit));
  return minWidth;
}

// ---- which sections a paint visits --------------------------------------------
//
// A page of thousands of sections shows a few of them: a paint visits only
// those whose paint extent meets the clip. In a cell of many sections the
// extents mostly follow the order, and two running bounds find the stretch
// that can meet a clip by halving: before it every section ends above the
// clip, after it every one starts below. Sections that may paint at any y
// (absolutely positioned boxes and what holds them) are listed apart and
// always visited, in their place in the order.

namespace {

// Cells of fewer sections test each one.
constexpr std::size_t kIndexFrom = 16;

// The two overloads let BuildIndex and PaintVisible work on owned sections and on lists of plain
// pointers alike.
TSectionBase* SectionOf(const std::unique_ptr<TSectionBase>& s) { return s.get(); }
TSectionBase* SectionOf(TSectionBase* s) { return s; }

// One open side is enough: such an extent would push a running bound to its limit and spoil the
// halving for all sections after or before it.
bool Unbounded(int top, int bottom) { return top == kExtentTopAll || bottom == kExtentBottomAll; }

}  // namespace

TCellBasic::~TCellBasic() = default;

// Joins the extents of all sections into the cell's own. An empty cell keeps the "none" values,
// which meet no clip. The old paint index goes because the places it was built from have changed.
void TCellBasic::LaidOut() {
  ExtentTop = kExtentTopNone;
  ExtentBottom = kExtentBottomNone;
  for (const auto& s : Items) {
    int top = 0, bottom = 0;
    s->PaintExtent(top, bottom);
    ExtentTop = std::min(ExtentTop, top);
    ExtentBottom = std::max(ExtentBottom, bottom);
  }
  paintIndex_.reset();
}

// HighestBottom[i] is the greatest bottom from the start to i, LowestTop[i] the least top from i
// to the end, so both lists rise and can be halved. Extents 0 to 20, 20 to 50 and 15 to 30 give
// bottoms 20, 50, 50 and tops 0, 15, 15. An unbounded section repeats its neighbour's bound and is
// listed by position.
template <typename Order>
void TCellBasic::BuildIndex(const Order& order) {
  paintIndex_.reset();
  const std::size_t n = order.size();
  if (n < kIndexFrom) return;
  auto index = std::make_unique<TPaintIndex>();
  // The address tells later whether the index belongs to the list being painted, so the list must
  // stay where it is while the index is used.
  index->Order = &order;
  index->HighestBottom.resize(n);
  index->LowestTop.resize(n);
  int highest = kExtentBottomNone;
  for (std::size_t i = 0; i < n; ++i) {
    int top = 0, bottom = 0;
    SectionOf(order[i])->PaintExtent(top, bottom);
    if (Unbounded(top, bottom))
      index->Unbounded.push_back(i);
    else
      highest = std::max(highest, bottom);
    index->HighestBottom[i] = highest;
  }
  int lowest = kExtentTopNone;
  for (std::size_t i = n; i-- > 0;) {
    int top = 0, bottom = 0;
    SectionOf(order[i])->PaintExtent(top, bottom);
    if (!Unbounded(top, bottom)) lowest = std::min(lowest, top);
    index->LowestTop[i] = lowest;
  }
  paintIndex_ = std::move(index);
}

void TCellBasic::IndexForPaint(const std::vector<TSectionBase*>& order) { BuildIndex(order); }

template <typename Order>
void TCellBasic::PaintVisible(const Order& order, THtmlCanvas& canvas, const THtmlRect& clip,
                              IndentManagerBasic& indents, int x, int xRef, int yRef) {
  const auto paint = [&](TSectionBase* s) { s->Paint(canvas, clip, indents, x, xRef, yRef); };
  // A printed page is cut where its sections say, and they say it when they
  // are painted: printing visits every one.
  if (!OwnerList || OwnerList->Printing) {
    for (const auto& s : order) paint(SectionOf(s));
    return;
  }
  // Extents are in document coordinates: with YOffset 500, a clip from 0 to 300 becomes 500 to
  // 800.
  const int clipTop = clip.Top + OwnerList->YOffset, clipBottom = clip.Bottom + OwnerList->YOffset;
  const auto meets = [&](TSectionBase* s) {
    int top = 0, bottom = 0;
    s->PaintExtent(top, bottom);
    // The bottom counts as part of the extent, the clip's bottom does not: for a clip of 500 to
    // 800, a section ending at 500 is painted and one starting at 800 is not.
    return bottom >= clipTop && top < clipBottom;
  };
  const std::size_t n = order.size();
  if (n < kIndexFrom) {
    for (const auto& s : order)
      if (meets(SectionOf(s))) paint(SectionOf(s));
    return;
  }
  // This notices another list or a changed size, not sections that moved within the same list; for
  // those, LaidOut has to drop the index after a layout.
  if (!paintIndex_ || paintIndex_->Order != &order || paintIndex_->HighestBottom.size() != n) BuildIndex(order);
  const TPaintIndex& index = *paintIndex_;
  // [first, last): the stretch that can meet the clip.
  const auto first = static_cast<std::size_t>(
      std::lower_bound(index.HighestBottom.begin(), index.HighestBottom.end(), clipTop) - index.HighestBottom.begin());
  // With bottoms 20, 50, 50 and tops 0, 15, 15, a clip from 21 to 60 gives first 1 and last 3, and
  // a clip from 0 to 10 gives 0 and 1. If nothing bounded meets the clip, last may lie before
  // first and the middle loop does not run.
  const auto last = static_cast<std::size_t>(
      std::lower_bound(index.LowestTop.begin(), index.LowestTop.end(), clipBottom) - index.LowestTop.begin());
  // The unbounded sections are split around the stretch so that each keeps its place in the order:
  // those before first here, those inside it by the middle loop, those from last on at the end.
  // None is painted twice.
  auto unbounded = index.Unbounded.begin();
  for (; unbounded != index.Unbounded.end() && *unbounded < first; ++unbounded) paint(SectionOf(order[*unbounded]));
  for (std::size_t i = first; i < last; ++i)
    if (meets(SectionOf(order[i]))) paint(SectionOf(order[i]));
  for (; unbounded != index.Unbounded.end(); ++unbounded)
    if (*unbounded >= last) paint(SectionOf(order[*unbounded]));
}

int TCellBasic::PaintCell(THtmlCanvas& canvas, const THtmlRect& clip, int, int x, int y, int xRef, int yRef) {
  PaintVisible(Items, canvas, clip, *Indents, x, xRef, yRef);
  // What the last section's Paint answers, painted or not.
  return Items.empty() ? y : Items.back()->OriginY + Items.back()->SectionHeight;
}

void TCellBasic::PaintSections(const std::vector<TSectionBase*>& order, THtmlCanvas& canvas, const THtmlRect& clip,
                               IndentManagerBasic& indents, int x, int xRef, int yRef) {
  PaintVisible(order, canvas, clip, indents, x, xRef, yRef);
}

// The outputs are cleared first, then the first section in order whose band holds y and that
// answers flags ends the search.
int TCellBasic::LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                            std::string& title) {
  target = nullptr;
  control = nullptr;
  for (const auto& s : Items)
    if (InBand(*s, y))
      if (const int flags = s->LinkAtPoint(canvas, x, y, target, control, title); flags != 0) return flags;
  return 0;
}

bool TCellBasic::ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside) {
  object = nullptr;
  for (const auto& s : Items)
    if (InBand(*s, y) && s->ImageAtPoint(x, y, object, xInside, yInside)) return true;
  return false;
}

int TCellBasic::CharIndexAtPoint(THtmlCanvas& canvas, int x, int y, int& caretX, int& caretY, int& caretHeight,
                                 bool& inText) {
  for (const auto& s : Items)
    if (InBand(*s, y))
      if (const int index = s->CharIndexAtPoint(canvas, x, y, caretX, caretY, caretHeight, inText); index >= 0)
        return index;
  return -1;
}

// The first section in document order with a match wins; -1 says that none has one.
int TCellBasic::FindText(int fromIndex, const std::string& text, bool matchCase) {
  for (const auto& s : Items)
    if (const int index = s->FindText(fromIndex, text, matchCase); index >= 0) return index;
  return -1;
}

int TCellBasic::DocToSourcePos(int index) {
  for (const auto& s : Items)
    if (const int pos = s->DocToSourcePos(index); pos >= 0) return pos;
  return -1;
}

// With previous set the sections are asked from last to first, so that the nearest answer from
// behind comes first.
int TCellBasic::SourceToDocPos(int sourcePos, bool previous) {
  const int n = static_cast<int>(Items.size());
  for (int k = 0; k < n; ++k) {
    auto& s = Items[static_cast<std::size_t>(previous ? n - 1 - k : k)];
    if (const int index = s->SourceToDocPos(sourcePos, previous); index >= 0) return index;
  }
  return -1;
}

bool TCellBasic::CharIndexToXY(THtmlCanvas& canvas, int index, int& x, int& y) {
  for (const auto& s : Items)
    if (s->CharIndexToXY(canvas, index, x, y)) return true;
  return false;
}

// The end index passes too: a cell with FirstIndex 10 and IndexCount 5 asks its sections for 10 to
// 15.
bool TCellBasic::CharAtIndex(int index, char& character, TIDObject*& object) {
  if (index < FirstIndex || index > FirstIndex + IndexCount) return false;
  for (const auto& s : Items)
    if (s->CharAtIndex(index, character, object)) return true;
  return false;
}

void TCellBasic::CopySelection() {
  // Nothing to copy into unless a caller set a buffer.
  if (!OwnerList || !OwnerList->ClipBuffer) return;
  // The selection runs from start up to but not including end. For 10 to 20, a section of indexes
  // 0 to 9 is skipped and one starting at 20 ends the loop. Stopping there relies on the indexes
  // rising with the order, as a layout assigns them.
  const int start = OwnerList->SelectionStart, end = OwnerList->SelectionEnd;
  if (start >= end) return;
  for (const auto& s : Items) {
    if (start >= s->FirstIndex + s->IndexCount) continue;
    if (s->FirstIndex >= end) break;
    s->CopySelection();
  }
}

// Looks from the end for the last block in the flow, passing over sections that are no blocks and
// over absolute ones. A margin that was set explicitly stays. For a list item the search goes on
// into its content, and the answer then tells what happened there, even if the item's own margin
// was zeroed.
bool TCellBasic::DropLastBottomMargin() {
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
    auto* block = (*it)->AsBlock();
    if (!block || block->IsAbsolute()) continue;
    bool dropped = false;
    if (block->BottomIsDefault) {
      block->SourceBox.MarginBottom = 0;
      dropped = true;
    }
    if (auto* item = dynamic_cast<TBlockLI*>(block)) dropped = item->Content.DropLastBottomMargin();
    return dropped;
  }
  return false;
}

void TCellBasic::RegisterPositions() {
  for (const auto& s : Items) s->RegisterPositions();
}

TCell::TCell(TSectionList* owner) : TCellBasic(owner) {}

TCell::TCell(TSectionList* owner, const TCell& source) : TCellBasic(owner, source) {}

// Gives a cell an indent manager for one layout or paint: its kept one, or
// one from the stack of spare ones (cells nest, so several are out at a
// time). Afterwards an empty manager goes back to the stack, its width
// and clip width kept in the cell; one that still holds floats stays.
class TCell::IndentLease {
 public:
  // A borrowed manager comes from the stack with width 0, so the widths the cell kept from its
  // last lease are put back; PaintCell depends on the one its layout left.
  explicit IndentLease(TCell& cell) : cell_(cell) {
    if (!cell.ownIndents_) {
      cell.ownIndents_ = Take();
      cell.ownIndents_->Width = cell.indentWidth_;
      cell.ownIndents_->ClipWidth = cell.clipWidth_;
    }
    cell.Indents = cell.ownIndents_.get();
  }
  ~IndentLease() {
    IndentManagerBasic& ind = *cell_.ownIndents_;
    cell_.indentWidth_ = ind.Width;
    cell_.clipWidth_ = ind.ClipWidth;
    // Floats left by a layout are needed by the paint that follows, so a manager that holds some
    // stays with its cell, and Indents stays valid. Otherwise Indents is nulled, because another
    // cell may take the manager next.
    if (!ind.Empty()) return;
    Give(std::move(cell_.ownIndents_));
    cell_.Indents = nullptr;
  }
  IndentLease(const IndentLease&) = delete;
  IndentLease& operator=(const IndentLease&) = delete;

  // A manager from the stack, or a new one.
  static std::unique_ptr<IndentManagerBasic> Take() {
    if (spareGone_) return MakeManager();
    std::vector<std::unique_ptr<IndentManagerBasic>>& spare = Spare();
    if (spare.empty()) return MakeManager();
    std::unique_ptr<IndentManagerBasic> m = std::move(spare.back());
    spare.pop_back();
    return m;
  }

  // Empties a manager and puts it on the stack (while there is room).
  static void Give(std::unique_ptr<IndentManagerBasic> manager) {
    if (!manager) return;
    // Emptied before it is stored, so that the next cell sees no floats or edges of this one.
    manager->Reset();
    manager->Init(0, 0);
    manager->Width = manager->ClipWidth = 0;
    // A cell destroyed after the thread's stack (a static one) frees it.
    if (spareGone_) return;
    std::vector<std::unique_ptr<IndentManagerBasic>>& spare = Spare();
    if (spare.size() < kMaxSpare) spare.push_back(std::move(manager));
  }

 private:
  static constexpr std::size_t kMaxSpare = 64;
  struct SpareStack {
    // Reserving the full size up front means that push_back in Give does not allocate, which
    // matters because Give runs in destructors.
    SpareStack() { Items.reserve(kMaxSpare); }
    ~SpareStack() { spareGone_ = true; }
    std::vector<std::unique_ptr<IndentManagerBasic>> Items;
  };
  // A plain bool with no destructor, so it can still be read on this thread after the stack itself
  // was destroyed.
  static inline thread_local bool spareGone_ = false;
  static std::vector<std::unique_ptr<IndentManagerBasic>>& Spare() {
    thread_local SpareStack spare;
    return spare.Items;
  }

  // A new manager, its lists and spare records already grown to what the
  // deepest nesting uses. Managers move between cells of every depth, and
  // one grown at a shallow cell would otherwise grow again at a deep one
  // long after the first pages: every manager starts equal, so a layout
  // allocates no more than it frees once the stack is filled.
  static std::unique_ptr<IndentManagerBasic> MakeManager() {
    constexpr int kEdges = 256, kFloats = 64;
    auto m = std::make_unique<IndentManagerBasic>();
    static const char owner = 0;
    // The address serves as an owner mark and its content is not read. One round of edges is added
    // under an owner, the next without one.
    m->CurrentOwner = &owner;
    // All entries are added before the first is deleted, so the lists really reach their full
    // size; adding and deleting in turn would leave them small.
    for (int i = 0; i < kEdges; ++i) m->AddLeft(0, 0);
    for (int i = 0; i < kEdges; ++i) m->AddRight(0, 0);
    for (int i = kEdges; i-- > 0;) m->DeleteRight(i);
    for (int i = kEdges; i-- > 0;) m->DeleteLeft(i);
    m->CurrentOwner = nullptr;
    for (int i = 0; i < kFloats; ++i) m->AddLeft(0, 0);
    for (int i = kFloats; i-- > 0;) m->DeleteLeft(i);
    m->Reset();
    m->Init(0, 0);
    m->Width = m->ClipWidth = 0;
    return m;
  }

  TCell& cell_;
};

// A manager the cell still holds (floats were left in it) goes back to the
// stack rather than being freed, so that the next page finds it there.
TCell::~TCell() { IndentLease::Give(std::move(ownIndents_)); }

// Sets up the manager for this cell, with edges at 0 and width that last while the sections are
// laid out. The lease is declared first and so ends last, after the floats have been read.
int TCell::DoLayout(THtmlCanvas& canvas, int y, int width, int availableHeight, int& maxWidth, int& docIndex) {
  IndentLease lease(*this);
  IndentManagerBasic& ind = *Indents;
  ind.Reset();
  ind.Init(0, width);
  ind.Width = width;
  const void* previousOwner = ind.CurrentOwner;
  ind.CurrentOwner = this;
  const int left = ind.AddLeft(0, y);
  const int right = ind.AddRight(width, y);
  const int h = TCellBasic::DoLayout(canvas, y, width, availableHeight, maxWidth, docIndex);
  ind.DeleteRight(right);
  ind.DeleteLeft(left);
  // A cell is at least as high as its floats reach: at CellY 100 with sections 40 high and a float
  // ending at 180, the height is 80. The bottom must be read before the lease ends, as an emptied
  // manager is handed on.
  const int floatBottom = ind.FloatBottom();
  ind.CurrentOwner = previousOwner;
  return std::max(h, floatBottom - CellY);
}

int TCell::PaintCell(THtmlCanvas& canvas, const THtmlRect& clip, int clipWidth, int x, int y, int xRef, int yRef) {
  IndentLease lease(*this);
  // Uses the width of the last layout, so a cell has to be laid out before it is painted. At x 50
  // and width 300, the manager spans 50 to 350.
  const int width = Indents->Width;
  Indents->Init(x, x + width);
  Indents->ClipWidth = clipWidth;
  return TCellBasic::PaintCell(canvas, clip, clipWidth, x, y, xRef, yRef);
}

// Stacks sections like DoLayout, but at the caller's x and references, and in the manager Indents
// already points to, which must be set. A failing section is not caught here: the error passes up
// to the cell whose DoLayout is running.
int TBlockCell::LayoutBlockContent(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width,
                                   int availableHeight, int& maxWidth, int& docIndex) {
  CellY = y;
  FirstIndex = docIndex;
  int h = 0;
  maxWidth = 0;
  ContentBottom = 0;
  // Start values for a minimum and a maximum; with no sections they remain as they are.
  PaintTop = 990000;
  PaintBottom = 0;
  for (const auto& s : Items) {
    int sectionWidth = 0;
    h += s->Layout(canvas, x, y + h, xRef, yRef, width, availableHeight, *Indents, sectionWidth, docIndex);
    maxWidth = std::max(maxWidth, sectionWidth);
    // An absolutely positioned section does not stretch ContentBottom, but it does count for the
    // painted band.
    if (!IsAbsolute || !IsAbsolute(*s)) ContentBottom = std::max(ContentBottom, s->BottomY);
    PaintTop = std::min(PaintTop, s->PaintTop);
    PaintBottom = std::max(PaintBottom, s->PaintBottom);
  }
  IndexCount = docIndex - FirstIndex;
  CellHeight = h;
  // No index is built here, and LaidOut drops the old one; IndexForPaint or the first paint of
  // many sections makes it.
  LaidOut();
  return h;
}

// ---- the document ---------------------------------------------------------

TSectionList::TSectionList() : TCell(this) {
  IDNames = std::make_unique<TIDNameList>();
  LinkFonts = std::make_unique<std::vector<TFontObj*>>();
  Positioned = std::make_unique<std::vector<TIDObject*>>();
  FormControls = std::make_unique<std::vector<TFormControlObj*>>();
  Styles = std::make_unique<TStyleList>(this);
}

TSectionList::TSectionList(const TSectionList& source, bool forPrinting) : TCell(this) {
  // The base is made empty and the sections are added here in the body, because Add counts and
  // charges in the owner, whose members do not exist yet while its base is being built. Printing
  // and ImageCache are set before that, so the copying already sees them.
  PrintTableBackground = source.PrintTableBackground;
  ImageCache = source.ImageCache;
  Printing = forPrinting;
  for (const auto& s : source.Items) Add(std::unique_ptr<TSectionBase>(s->CreateCopy(this)));
  ShowImages = source.ShowImages;
  YOffset = source.YOffset;
  YOffsetChanged = source.YOffsetChanged;
  SelectionStart = source.SelectionStart;
  SelectionEnd = source.SelectionEnd;
  FixedFontName = source.FixedFontName;
  VisitedLinkColor = source.VisitedLinkColor;
  HoverLinkColor = source.HoverLinkColor;
  LinkColor = source.LinkColor;
  PrintMonochromeBlack = source.PrintMonochromeBlack;
  PaintPanel = source.PaintPanel;
  Owner = source.Owner;
  BitmapRequest = source.BitmapRequest;
  ImageRequest = source.ImageRequest;
  ExpandNameRequest = source.ExpandNameRequest;
  ExpandFileName = source.ExpandFileName;
  PanelCreate = source.PanelCreate;
  PanelDestroy = source.PanelDestroy;
  PanelPrint = source.PanelPrint;
  BackgroundChanged = source.BackgroundChanged;
  BackgroundColor = source.BackgroundColor;
  LinksActive = source.LinksActive;
  ShowDummyCaret = source.ShowDummyCaret;
  Printing = forPrinting;
}

TSectionList::~TSectionList() {
  // The forms and sections go before the lists that name them.
  Clear();
}

int TSectionList::DoLayout(THtmlCanvas& canvas, int y, int width, int availableHeight, int& maxWidth, int& docIndex) {
  // What a layout makes (lines, a table's grid) is the page's too.
  TPageMeasure measure(this);
  // The timer rests while sections are moved and is started again further down if there is
  // something to animate.
  if (AnimationTimer) AnimationTimer->SetEnabled(false);
  for (const auto& form : Forms) form->FitControls(canvas);
  int h = 0;
  {
    // The pass covers the layout of the sections alone; when the block ends, widths are measured
    // afresh again.
    TLayoutPassScope pass;
    h = TCell::DoLayout(canvas, y, width, availableHeight, maxWidth, docIndex);
  }
  // Every layout restarts every animation at its first frame.
  for (TGIFImage* gif : AnimatedImages) {
    gif->SelectFrame(1);
    gif->SetAnimating(false);
    if (!Printing) gif->SetAnimating(true);
  }
  if (!Printing && !AnimationTimer && CreateAnimationTimer) {
    AnimationTimer = CreateAnimationTimer([this] {
      AnimationTick();
      if (AnimationTimer) AnimationTimer->SetInterval(AnimationTimerInterval);
    });
    if (AnimationTimer) AnimationTimer->SetInterval(50);
  }
  if (AnimationTimer) AnimationTimer->SetEnabled(!AnimatedImages.empty());
  ShowFocusedControl();
  // Registered once, after the first layout that finds the list empty. A later layout need not
  // repeat it, since DocumentY reads the current place of each object, and a second walk would
  // list them twice.
  if (!Printing && Positioned && Positioned->empty()) RegisterPositions();
  return h;
}

namespace {

// Selects the document palette on screens of 8 bits or less for the time of
// a paint, and the palette that was there before again afterwards, also
// when painting fails.
class ScopedDocumentPalette {
 public:
  explicit ScopedDocumentPalette(THtmlCanvas& canvas) : canvas_(canvas) {
    if (ScreenColorDepth <= 8) {
      // The previous palette may be null, so selected_ records separately whether there is
      // something to undo.
      previous_ = canvas_.SelectPalette(&DocumentPalette());
      selected_ = true;
    }
  }
  ~ScopedDocumentPalette() {
    if (selected_) canvas_.SelectPalette(previous_);
  }
  ScopedDocumentPalette(const ScopedDocumentPalette&) = delete;
  ScopedDocumentPalette& operator=(const ScopedDocumentPalette&) = delete;

 private:
  THtmlCanvas& canvas_;
  const std::vector<TColorRef>* previous_ = nullptr;
  bool selected_ = false;
};

}  // namespace

int TSectionList::PaintCell(THtmlCanvas& canvas, const THtmlRect& clip, int clipWidth, int x, int y, int xRef,
                            int yRef) {
  // Starts at the bottom of the clip, and sections may pull it up while they are painted. With
  // YOffset 2000 and clip.Bottom 900 it is 2900, and a page break at 2500 lowers it to 2500.
  PageBottom = YOffset + clip.Bottom;
  PageShortened = false;
  if (AnimationTimer) AnimationTimer->SetEnabled(false);
  // Images set the flag again when they are painted; the timer steps only those.
  for (TGIFImage* gif : AnimatedImages) gif->Shown = false;
  int result = 0;
  {
    const ScopedDocumentPalette palette(canvas);
    // The sections fill the list while they are painted, and its images are drawn after all of
    // them. It is emptied on both sides so that nothing carries over between paints.
    DrawList.Clear();
    result = TCell::PaintCell(canvas, clip, clipWidth, x, y, xRef, yRef);
    DrawList.PaintImages();
    DrawList.Clear();
  }
  // SetYOffset marked every control and panel as not shown. Whatever this paint did not mark again
  // lies out of view, so its window may go now; hiding it before the paint would be too early to
  // tell.
  if (YOffsetChanged) {
    ShowFocusedControl();
    for (TPanelObj* panel : Panels)
      if (!panel->Shown && panel->Panel) panel->Panel->Hide();
    YOffsetChanged = false;
  }
  if (AnimationTimer) AnimationTimer->SetEnabled(!AnimatedImages.empty());
  return result;
}

namespace {

void InvalidateAll(THtmlContainer* panel) {
  if (panel) panel->InvalidateRect({0, 0, 32767, 32767}, false);
}

}  // namespace

int TSectionList::LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                              std::string& title) {
  TFontObj* const previous = HoverLink;
  TImageObj* const previousImage = HoverImage;
  // Both are emptied before the search, so that afterwards they name just what this point hit. The
  // comparison with the previous ones limits the link changes and the repaint to a real change.
  HoverLink = nullptr;
  HoverImage = nullptr;
  const int flags = TCellBasic::LinkAtPoint(canvas, x, y, target, control, title);
  if (LinksActive && HoverLink != previous && LinkFonts) {
    if (previous) previous->SetHoverAll(*LinkFonts, false);
    if (HoverLink) HoverLink->SetHoverAll(*LinkFonts, true);
    InvalidateAll(PaintPanel);
  }
  if (previousImage && previousImage != HoverImage) previousImage->SetHoverState(0);
  // State 2 is an image with the button held down on it, 1 one under the pointer, 0 one that was
  // left.
  if (HoverImage) HoverImage->SetHoverState(LeftButtonDown && LeftButtonDown() ? 2 : 1);
  return flags;
}

// The repaint is asked for first, since the test needs the hover fields that are nulled below.
void TSectionList::CancelHover() {
  if (HoverLink || HoverImage) InvalidateAll(PaintPanel);
  if (HoverLink && LinkFonts) HoverLink->SetHoverAll(*LinkFonts, false);
  HoverLink = nullptr;
  if (HoverImage) HoverImage->SetHoverState(0);
  HoverImage = nullptr;
}

void TSectionList::SetImagePressed(bool pressed) {
  if (!HoverImage) return;
  HoverImage->SetHoverState(pressed ? 2 : 1);
  InvalidateAll(PaintPanel);
}

// Drops the loaded image even when the name stays the same, so it will be loaded again; the
// address is kept in that case and forgotten for a new name.
void TSectionList::SetBackgroundImageName(const std::string& name) {
  BackgroundImage.reset();
  if (name != BackgroundImageName) BackgroundImageAddress.clear();
  BackgroundImageName = name;
  BackgroundImageLoaded = false;
}

// A source position that no section knows maps beyond the end: with an IndexCount of 500 the
// answer is 501, not -1.
int TSectionList::SourceToDocPos(int sourcePos, bool previous) {
  const int index = TCellBasic::SourceToDocPos(sourcePos, previous);
  return index < 0 ? IndexCount + 1 : index;
}

// The controls are marked as not shown at once, and YOffsetChanged tells the next PaintCell to
// deal with those that stayed unmarked.
void TSectionList::SetYOffset(int y) {
  if (y == YOffset) return;
  YOffset = y;
  YOffsetChanged = true;
  HideAllControls();
}

void TSectionList::SetDefaults(const std::string& fontName, const std::string& fixedFontName, int marginWidth,
                               int marginHeight, int charset, bool linksUnderlined, bool linksActive,
                               TColorRef backgroundColor, TColorRef hoverLinkColor, TColorRef visitedLinkColor,
                               TColorRef linkColor, TColorRef fontColor, int fontSize) {
  if (Styles)
    Styles->Initialize(fontName, fixedFontName, fontSize, static_cast<std::int32_t>(fontColor),
                       static_cast<std::int32_t>(linkColor), static_cast<std::int32_t>(visitedLinkColor),
                       static_cast<std::int32_t>(hoverLinkColor), linksUnderlined, charset, marginHeight, marginWidth);
  // Cut to 32 bytes here, while the styles above got the full name.
  FixedFontName = fixedFontName.substr(0, 32);
  LinkColor = linkColor;
  VisitedLinkColor = visitedLinkColor;
  HoverLinkColor = hoverLinkColor;
  LinksActive = linksActive;
  SetBackgroundColor(backgroundColor);
}

void TSectionList::SetBackgroundColor(TColorRef color) {
  BackgroundColor = color;
  if (BackgroundChanged) BackgroundChanged();
}

// Clears marks and touches no window; ShowFocusedControl and PaintCell act on the marks later.
void TSectionList::HideAllControls() {
  for (const auto& form : Forms)
    for (const auto& control : form->FormControls) control->Shown = false;
  for (TPanelObj* panel : Panels) panel->Shown = false;
}

// Two loops are needed: whether any control has the focus must be known before the first window is
// treated. If one has it, all windows out of view are moved to x -4000 instead of being hidden, so
// the focus is not lost.
void TSectionList::ShowFocusedControl() {
  if (Printing || !FormControls || FormControls->empty()) return;
  bool focused = false;
  for (const TFormControlObj* c : *FormControls)
    if (c->HasWindow() && c->WindowHasFocus()) focused = true;
  for (TFormControlObj* c : *FormControls) {
    if (c->Shown || !c->HasWindow()) continue;
    // The focused control keeps the focus while it is out of sight.
    if (focused)
      c->ShowWindowAtX(-4000);
    else
      c->HideWindow();
  }
}

namespace {

// Answers false for a control without a window or without a part that takes the focus, which lets
// callers try the next one.
bool TakeFocus(TFormControlObj* control) {
  TFormWindow* window = control->HasWindow() ? control->FocusControl() : nullptr;
  if (!window) return false;
  window->SetFocus();
  return true;
}

}  // namespace

// Starts from the control with the window focus, or else from the first one marked Active. It does
// not wrap: from the third of four controls going forward, the fourth is tried and then the answer
// is false, so the caller can move on.
bool TSectionList::FocusNextControl(bool forward) {
  if (!FormControls) return false;
  const std::vector<TFormControlObj*>& controls = *FormControls;
  const int count = static_cast<int>(controls.size());
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (controls[static_cast<std::size_t>(i)]->WindowHasFocus()) at = i;
  for (int i = 0; i < count && at < 0; ++i)
    if (controls[static_cast<std::size_t>(i)]->Active) at = i;
  if (at < 0) return false;
  for (int i = forward ? at + 1 : at - 1; i >= 0 && i < count; i += forward ? 1 : -1)
    if (TakeFocus(controls[static_cast<std::size_t>(i)])) return true;
  return false;
}

// Enters the controls from the first or, going back, from the last. A control that already has the
// focus counts as success.
bool TSectionList::FocusEndControl(bool forward) {
  if (!FormControls) return false;
  const std::vector<TFormControlObj*>& controls = *FormControls;
  const int count = static_cast<int>(controls.size());
  for (int i = forward ? 0 : count - 1; i >= 0 && i < count; i += forward ? 1 : -1) {
    TFormControlObj* c = controls[static_cast<std::size_t>(i)];
    if (c->HasWindow() && c->WindowHasFocus()) return true;
    if (TakeFocus(c)) return true;
  }
  return false;
}

void TSectionList::ClearControlLists() {
  if (FormControls) FormControls->clear();
  Panels.clear();
}

// Null when the page has no forms. Values are stored by form order, and SetFormData pairs them by
// the same order, so surplus entries on either side are ignored.
std::unique_ptr<TFormData> TSectionList::GetFormData() {
  if (Forms.empty()) return nullptr;
  auto data = std::make_unique<TFormData>();
  for (const auto& form : Forms) data->push_back(form->SaveValues());
  return data;
}

void TSectionList::SetFormData(const TFormData& data) {
  try {
    for (std::size_t i = 0; i < data.size() && i < Forms.size(); ++i) Forms[i]->LoadValues(data[i]);
  } catch (const std::exception&) {
    // Forms before the one that failed keep what they got.
  }
}

void TSectionList::ShowError(const std::string& message) { CurrentLayoutErrorHost().ShowError(message); }

// Walks from the last registered object back to the first whose y is not below the given one. For
// objects at 0, 100 and 250, y 120 gives index 1 and objectY 100. Sections not laid out yet carry
// a huge TopY and are passed over. When null is returned, objectY and index are not set.
TIDObject* TSectionList::PositionedAt(int y, int& objectY, int& index) const {
  if (!Positioned) return nullptr;
  for (int i = static_cast<int>(Positioned->size()) - 1; i >= 0; --i) {
    TIDObject* obj = (*Positioned)[static_cast<std::size_t>(i)];
    const int oy = obj->DocumentY();
    if (oy <= y) {
      objectY = oy;
      index = i;
      return obj;
    }
  }
  return nullptr;
}

void TSectionList::Clear() {
  if (!Printing) {
    if (IDNames) IDNames = std::make_unique<TIDNameList>();
    if (Positioned) Positioned->clear();
  }
  BackgroundImage.reset();
  BackgroundMask.reset();
  // The use is given back before the address is cleared, since the cache key is made from it.
  if (BackgroundImageLoaded && !BackgroundImageAddress.empty() && ImageCache)
    ImageCache->ReleaseUse(ImageCacheKey(BackgroundImageAddress));
  BackgroundImageName.clear();
  BackgroundImageAddress.clear();
  BackgroundImageLoaded = false;
  // The lists of plain pointers to controls, link fonts, panels and images are emptied before the
  // forms and sections that own those objects go, so no list points to a destroyed object.
  if (FormControls) FormControls->clear();
  Forms.clear();
  AnimatedImages.clear();
  AnimationTimer.reset();
  SelectionStart = SelectionEnd = 0;
  ImageMaps.clear();
  MissingImages.clear();
  if (LinkFonts) LinkFonts->clear();
  LastLinkLooks.reset();
  LastLinkFontLooks = nullptr;
  LastLinkFont = TRunFont();
  HoverLink = nullptr;
  HoverImage = nullptr;
  Panels.clear();
  DrawList.Clear();
  if (!Printing && Styles) Styles->Clear();
  WaitingImages.clear();
  Items.clear();
  DroppedSections.clear();
  SectionsAdded = 0;
  // Returns the page's whole charge to the cache; the counters are zeroed after it because it
  // reads BytesCharged.
  if (ImageCache) ImageCache->ChargePages(-BytesCharged);
  BytesCharged = 0;
  BytesHeld = 0;
  HeldExtra = 0;
  HeldBefore = 0;
  if (MeasureStart >= 0) {
    // Cleared inside a measure: what is held from here on is the page's.
    MeasureStart = HeldBytes();
    MeasurePictures = ImageCache ? ImageCache->PictureBytes() : 0;
  }
  CutReasons = 0;
  CutReported = 0;
  PicturesCut = false;
}

// Handles waiting images until the slice is used up, at least one per call, so that even a slice
// of zero makes progress. The answer tells whether one of them calls for a new layout.
bool TSectionList::FetchWaitingImages(std::chrono::steady_clock::duration slice) {
  const auto start = std::chrono::steady_clock::now();
  bool relayout = false;
  std::size_t done = 0;
  while (done < WaitingImages.size()) {
    TImageObj* image = WaitingImages[done++];
    // FetchWaiting stands first, as the other order would skip the fetch once relayout is true.
    relayout = image->FetchWaiting() || relayout;
    if (std::chrono::steady_clock::now() - start >= slice) break;
  }
  // An image fetched above may have joined the list again (never: it is no
  // longer waiting), so the first Done entries are the ones handled.
  WaitingImages.erase(WaitingImages.begin(), WaitingImages.begin() + static_cast<std::ptrdiff_t>(done));
  return relayout;
}

// Charges the larger of the estimate and what was measured, without pictures, which the cache
// counts itself. With HeldBefore 100, HeldBytes 700, MeasureStart 500 and 50 bytes of new
// pictures, 250 are held; given an estimate of 180 and 200 charged so far, 50 more are charged and
// HeldExtra is 70. The difference may be negative.
void TSectionList::ChargeHeld() {
  if (Printing || MeasureStart < 0) return;
  std::int64_t held = HeldBefore + HeldBytes() - MeasureStart;
  if (ImageCache) held -= ImageCache->PictureBytes() - MeasurePictures;
  BytesHeld = std::max<std::int64_t>(0, held);
  const std::int64_t estimated = BytesEstimated();
  const std::int64_t more = std::max(estimated, BytesHeld) - BytesCharged;
  BytesCharged += more;
  HeldExtra = BytesCharged - estimated;
  if (ImageCache) ImageCache->ChargePages(more);
}

TPageMeasure::TPageMeasure(TSectionList* list) {
  // A measure inside another one for the same list does nothing, so the bytes are not counted
  // twice. Printing lists are not measured.
  if (!list || list->Printing || list->MeasureStart >= 0) return;
  list_ = list;
  list_->MeasurePictures = list_->ImageCache ? list_->ImageCache->PictureBytes() : 0;
  list_->MeasureStart = HeldBytes();
}

TPageMeasure::~TPageMeasure() {
  if (!list_) return;
  // The order matters: ChargeHeld needs MeasureStart, its result becomes the base for the next
  // measure, and -1 then marks that none is going on.
  list_->ChargeHeld();
  list_->HeldBefore = list_->BytesHeld;
  list_->MeasureStart = -1;
}

// Reaching the limit exactly is still allowed: with a budget of 1000 and 900 charged, 100 extra
// bytes pass and 101 do not. The page's own limit is tested first; making room in the cache does
// not help there.
bool TSectionList::OverCeiling(std::int64_t extra) {
  if (Printing) return false;
  const TPageBudget& budget = PageBudget();
  if (BytesCharged + extra > budget.Bytes) return true;
  if (!ImageCache || ImageCache->WindowBytes() + extra <= budget.WindowBytes) return false;
  // Pictures that no page shows give way first.
  return !ImageCache->MakeRoom(0, std::numeric_limits<std::int64_t>::max(), budget.WindowBytes - extra);
}

// Moves the amount between the caches but does not change ImageCache, so it has to be called
// before the new cache is set.
void TSectionList::MoveCharges(const std::shared_ptr<TStringBitmapList>& to) {
  if (ImageCache == to) return;
  if (ImageCache) ImageCache->ChargePages(-BytesCharged);
  if (to) to->ChargePages(BytesCharged);
}

// Answers each reason once: if one was reported before and the pictures are cut now, the result
// holds pcPictures alone. Clear empties CutReported, and a new page reports afresh.
unsigned TSectionList::TakeNewCuts() {
  const unsigned all = CutReasons | (PicturesCut ? pcPictures : 0u);
  const unsigned fresh = all & ~CutReported;
  CutReported = all;
  return fresh;
}

}  // namespace qx::html
