// The cells of a page's layout tree and its root: a cell is an ordered list
// of sections that it lays out one below the other, paints, and asks about
// points and document indexes; a block's content cell borrows its block's
// indent manager; the section list is the cell that stands for the whole
// document and holds the per-document lists (named positions, the scroll
// anchors, the selection, the clip buffer, the forms and their controls,
// the style sheet) and the document's defaults.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "html/floating_objects.h"
#include "html/form_controls.h"
#include "html/html_container.h"
#include "html/html_fonts.h"
#include "html/html_types.h"
#include "html/image_fetch.h"
#include "html/image_map.h"
#include "html/page_budget.h"
#include "html/record_places.h"
#include "html/section_base.h"
#include "html/style_sheet.h"

namespace qx::html {

// Raised by a section whose layout cannot go on (a table with too many
// columns); the nearest cell layout reports it and drops the section.
class EProcessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCellBasic {
 public:
  explicit TCellBasic(TSectionList* owner) : OwnerList(owner) {}
  // A copy of every section (through its own class) for another list.
  TCellBasic(TSectionList* owner, const TCellBasic& source);
  TCellBasic(const TCellBasic&) = delete;
  TCellBasic& operator=(const TCellBasic&) = delete;
  virtual ~TCellBasic();

  // Appends a section and makes it belong to this cell's document; null is
  // ignored.
  void Add(std::unique_ptr<TSectionBase> section);

  virtual int DoLayout(THtmlCanvas& canvas, int y, int width, int availableHeight, int& maxWidth, int& docIndex);
  // Lays the content out at Y, as DoLayout does at the width of the last
  // layout, by moving what that layout placed, when every section may be
  // moved so (see TSectionBase::MovableLaidOut); false, with nothing
  // changed, when one may not. For a cell laid out again in the same pass
  // at the same width, among indents made only of its own edges.
  bool MoveLaidOut(int y, int& docIndex);
  virtual void WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth);
  // The minWidth of WidthRange alone.
  int MinWidth(THtmlCanvas& canvas);
  // The same where only a width above Limit counts (see TSectionBase::MinWidthOver).
  int MinWidthOver(THtmlCanvas& canvas, int limit);
  virtual int PaintCell(THtmlCanvas& canvas, const THtmlRect& clip, int clipWidth, int x, int y, int xRef, int yRef);
  // Paints the sections of Order (the cell's sections in the order they
  // paint in) that can show in the clip; while printing, every one.
  // IndexForPaint prepares it after a layout.
  void PaintSections(const std::vector<TSectionBase*>& order, THtmlCanvas& canvas, const THtmlRect& clip,
                     IndentManagerBasic& indents, int x, int xRef, int yRef);
  void IndexForPaint(const std::vector<TSectionBase*>& order);
  virtual int LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                          std::string& title);

  bool ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside);
  int CharIndexAtPoint(THtmlCanvas& canvas, int x, int y, int& caretX, int& caretY, int& caretHeight, bool& inText);
  int FindText(int fromIndex, const std::string& text, bool matchCase);
  int DocToSourcePos(int index);
  int SourceToDocPos(int sourcePos, bool previous);
  bool CharIndexToXY(THtmlCanvas& canvas, int index, int& x, int& y);
  bool CharAtIndex(int index, char& character, TIDObject*& object);
  void CopySelection();
  void RegisterPositions();
  // Takes away the default bottom margin of the last block when it has one
  // (for a list item: of the item's own last block); true when one went.
  bool DropLastBottomMargin();

  // The tag of the element whose content the cell is ("li", "td" ...); the
  // blocks' content cells keep theirs, other cells have none.
  virtual std::string_view OwnerTagName() const { return {}; }

  // A page may have a great many cells: the fields are ordered to leave no
  // gaps, and the sections' list is kept in the record places.
  std::vector<std::unique_ptr<TSectionBase>, TRecordPlaceAllocator<std::unique_ptr<TSectionBase>>> Items;
  TSectionList* OwnerList = nullptr;
  IndentManagerBasic* Indents = nullptr;
  int CellY = 0;
  int FirstIndex = 0;
  int IndexCount = 0;
  TColorRef BackgroundColor = 0;
  // The band that painting the sections may touch (the union of their paint
  // extents), as the last layout left it.
  int ExtentTop = kExtentTopNone;
  int ExtentBottom = kExtentBottomNone;
  bool HasBackground = false;

 protected:
  // The sections a point lookup asks: those whose painted band holds y.
  static bool InBand(const TSectionBase& s, int y) { return s.PaintTop <= y && y < s.PaintBottom; }
  // After a layout: the union of the sections' extents; the index for the
  // earlier layout goes.
  void LaidOut();

 private:
  // Which sections a paint visits, for cells of many sections (see
  // section_list.cpp); built after each layout.
  struct TPaintIndex {
    const void* Order = nullptr;     // the sequence it was built for
    std::vector<int> HighestBottom;  // the largest bottom of the bounded sections up to each place
    std::vector<int> LowestTop;      // the smallest top of the bounded sections from each place on
    std::vector<std::size_t> Unbounded;
  };
  template <typename Order>
  void BuildIndex(const Order& order);
  template <typename Order>
  void PaintVisible(const Order& order, THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x,
                    int xRef, int yRef);
  // The widths found during the layout pass widthsPass_ (see
  // CurrentLayoutPass); tables ask for them again and again.
  int widthsPass_ = 0;
  int keptMinWidth_ = 0;
  int keptMaxWidth_ = 0;
  std::unique_ptr<TPaintIndex> paintIndex_;
};

// The document layout going on, 0 when none. The content of a cell does
// not change while the document is laid out, so the widths a cell found
// hold for the rest of the pass: nested tables then ask each cell once,
// not once for every table around it and every layout of those.
int CurrentLayoutPass();
// Ends the widths kept so far in a layout that changed a cell's content.
void RenewLayoutPass();
// Marks a document layout from construction to destruction (the outermost
// one counts when they nest).
class TLayoutPassScope {
 public:
  TLayoutPassScope();
  ~TLayoutPassScope();
  TLayoutPassScope(const TLayoutPassScope&) = delete;
  TLayoutPassScope& operator=(const TLayoutPassScope&) = delete;

 private:
  bool outer_;
};

// A cell with its own indent manager: the section list and table cells.
class TCell : public TCellBasic {
 public:
  explicit TCell(TSectionList* owner);
  TCell(TSectionList* owner, const TCell& source);
  ~TCell() override;
  int DoLayout(THtmlCanvas& canvas, int y, int width, int availableHeight, int& maxWidth, int& docIndex) override;
  int PaintCell(THtmlCanvas& canvas, const THtmlRect& clip, int clipWidth, int x, int y, int xRef, int yRef) override;

  // The cell's indent manager as its last layout or paint left it, null
  // when that left nothing in it.
  const IndentManagerBasic* KeptIndents() const { return ownIndents_.get(); }

 private:
  // A page has a cell for every table cell, and most cells' indents are
  // empty between layouts: a cell takes a manager from a shared stack while
  // it lays out or paints and keeps it only while floats remain in it.
  class IndentLease;
  int indentWidth_ = 0;
  int clipWidth_ = 0;
  std::unique_ptr<IndentManagerBasic> ownIndents_;
};

// The content cell of a block; it borrows the indent manager of the layout
// that contains the block.
class TBlockCell : public TCellBasic {
 public:
  using TCellBasic::TCellBasic;
  TBlockCell(TSectionList* owner, const TBlockCell& source)
      : TCellBasic(owner, source), OwnerTagClass(source.OwnerTagClass) {}
  std::string_view OwnerTagName() const override {
    const std::string_view tagClass = OwnerTagClass;
    return tagClass.substr(0, tagClass.find('.'));
  }
  int LayoutBlockContent(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
                         int& maxWidth, int& docIndex);
  int CellHeight = 0;
  // What the last layout of the content reached: the lowest bottom of its
  // sections in the flow, and the band its sections paint.
  int ContentBottom = 0;
  int PaintTop = 0;
  int PaintBottom = 0;
  // Tells an absolutely positioned block, whose box stays out of the content
  // bottom; blocks answer for themselves.
  bool (*IsAbsolute)(const TSectionBase&) = nullptr;
  // "tag.class" of the block whose content this is ("li." without a class).
  std::string OwnerTagClass;
};

// The saved values of a document's forms: one list of "name=value" texts
// per form, in form order.
using TFormData = std::vector<std::vector<std::string>>;

// The window timer that steps a document's animations; the viewer makes it.
class TAnimationTimer {
 public:
  virtual ~TAnimationTimer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetInterval(int milliseconds) = 0;
};
using TAnimationTimerFactory = std::function<std::unique_ptr<TAnimationTimer>(std::function<void()> tick)>;

class TSectionList : public TCell, public TStyleOwner, public TDocumentImages {
 public:
  TSectionList();
  // A print copy: the sections and the scalar settings, fresh lists, no
  // named positions.
  explicit TSectionList(const TSectionList& source, bool forPrinting);
  ~TSectionList() override;

  int DoLayout(THtmlCanvas& canvas, int y, int width, int availableHeight, int& maxWidth, int& docIndex) override;
  int PaintCell(THtmlCanvas& canvas, const THtmlRect& clip, int clipWidth, int x, int y, int xRef, int yRef) override;
  // Tracks the link under the point: every piece of the link that the
  // point left loses its hover look, every piece of the new one gets it.
  int LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                  std::string& title) override;
  // The mouse left the window: no link or image is under it any more.
  void CancelHover();
  // The left button went down (or up) over the image under the mouse.
  void SetImagePressed(bool pressed);
  // The page's background picture is fetched again on first use.
  void SetBackgroundImageName(const std::string& name);
  int SourceToDocPos(int sourcePos, bool previous);
  // Scrolling: a new offset hides every control until painting shows the
  // ones in view again.
  void SetYOffset(int y);
  // The viewer's defaults for a new document: the default style sheet, the
  // fixed font, the link colours, the hover switch and the background.
  void SetDefaults(const std::string& fontName, const std::string& fixedFontName, int marginWidth, int marginHeight,
                   int charset, bool linksUnderlined, bool linksActive, TColorRef backgroundColor,
                   TColorRef hoverLinkColor, TColorRef visitedLinkColor, TColorRef linkColor, TColorRef fontColor,
                   int fontSize);
  // Stores the colour and tells the viewer (BackgroundChanged).
  void SetBackgroundColor(TColorRef color);
  // A :hover rule makes links light up under the mouse.
  void SetLinksActive() override { LinksActive = true; }
  // Clears the shown flag of every form control; painting sets it again for
  // what it paints.
  void HideAllControls();
  // Controls that the last paint did not reach are hidden, unless one of
  // them has the focus: then they all stay reachable at x = -4000.
  void ShowFocusedControl();
  // Tab from the control with the focus: the next (Forward) or previous
  // control of the document that has a window takes it, in the document's
  // order. False when that control is the last (first) or none has the focus.
  bool FocusNextControl(bool forward);
  // The first (Forward) or last control of the document that has a window
  // takes the focus; false when there is none.
  bool FocusEndControl(bool forward);
  // The parser starts the body's controls afresh.
  void ClearControlLists();
  // Null when the document has no forms.
  std::unique_ptr<TFormData> GetFormData();
  // Hands each form its saved values; the first form that fails ends it.
  void SetFormData(const TFormData& data);
  // Shows a layout error to the user through the layout error host.
  void ShowError(const std::string& message);
  // The last anchor whose document y is at most y, with that y and its
  // place in Positioned; null when every anchor lies below y.
  TIDObject* PositionedAt(int y, int& objectY, int& index) const;
  void Clear();

  int YOffset = 0;
  bool YOffsetChanged = false;
  int SelectionStart = 0;
  int SelectionEnd = 0;
  std::string FixedFontName;
  TColorRef VisitedLinkColor = 0;
  TColorRef HoverLinkColor = 0;
  TColorRef LinkColor = 0;
  bool PrintTableBackground = false;
  bool PrintMonochromeBlack = false;
  TColorRef BackgroundColor = 0;
  // Where CopySelection writes; null unless a caller copies.
  std::string* ClipBuffer = nullptr;
  int PageBottom = 0;
  bool PageShortened = false;
  int PrintPageHeight = 0;
  // While a list item lays out, its first text line writes its baseline here.
  int* MarkerBaseline = nullptr;
  std::unique_ptr<TIDNameList> IDNames;
  // The font runs of every link piece in document order; null in a print copy.
  std::unique_ptr<std::vector<TFontObj*>> LinkFonts;
  TFontObj* HoverLink = nullptr;
  // The looks of the last link made; the next link run with the same looks shares them.
  std::shared_ptr<TFontInfoArray> LastLinkLooks;
  // The run font of LastLinkLooks' normal look, made by the link run that
  // set it or found them alike (null LastLinkFontLooks: none), and the
  // font-metrics service it was made with.
  TRunFont LastLinkFont;
  const TFontInfoArray* LastLinkFontLooks = nullptr;
  const void* LastLinkFontService = nullptr;
  bool LinksActive = false;
  // Null in a print copy.
  std::unique_ptr<std::vector<TIDObject*>> Positioned;
  bool ShowDummyCaret = false;
  // Called after the background colour changed; the viewer repaints.
  std::function<void()> BackgroundChanged;
  // Owned: the forms and, through them, their controls.
  TFreeList<ThtmlForm> Forms;
  // Every control of the document; null in a print copy.
  std::unique_ptr<std::vector<TFormControlObj*>> FormControls;
  // What the forms tell the viewer: submissions (only while the viewer
  // has a submission handler of its own), control clicks, a control that
  // took the focus, keys the controls pass on.
  TFormSubmitHandler SubmitForm;
  TFormObjectClickHandler ObjectClick;
  TFormControlEnteredHandler ControlEntered;
  TFormKeyDownHandler ControlKeyDown;
  // The document's style sheet; null in a print copy.
  std::unique_ptr<TStyleList> Styles;
  // The host's script handler: a SCRIPT's NAME, LANGUAGE and contents.
  std::function<void(const std::string& name, const std::string& language, const std::string& contents)>
      ScriptEvent;
  // Owned: the document's client-side image maps.
  TFreeList<TMapItem> ImageMaps;
  // Every panel of the document (owned by their sections).
  std::vector<TPanelObj*> Panels;
  // The image under the mouse, or null.
  TImageObj* HoverImage = nullptr;
  // Floating images of the current paint pass, painted after the text.
  TDrawList DrawList;
  TPanelCreateEvent PanelCreate;
  TPanelDestroyEvent PanelDestroy;
  TPanelPrintEvent PanelPrint;
  // Makes the animation timer on the first layout; without it the document
  // does not animate.
  TAnimationTimerFactory CreateAnimationTimer;
  // The state of the left mouse button (hover images look pressed while it
  // is down); unset reads as up.
  std::function<bool()> LeftButtonDown;
  std::unique_ptr<TAnimationTimer> AnimationTimer;
  // Sections that a layout error took out of the page; kept until the
  // document is cleared, because named positions may still point into them.
  TFreeList<TSectionBase> DroppedSections;
  // Pictures that are not cached are fetched on later turns, after the page
  // is shown, when the viewer can give them turns; otherwise at once.
  bool DeferPictures = false;
  // The images whose pictures wait for their turn, in page order.
  std::vector<TImageObj*> WaitingImages;
  // Fetches waiting pictures in page order, until none waits or Slice has
  // passed (one at least); true when one of them may change the layout.
  bool FetchWaitingImages(std::chrono::steady_clock::duration slice);
  // What the page holds against its budget: the sections added to its cells
  // (the parser adds its table rows and cells).
  std::int64_t SectionsAdded = 0;
  // What the page is charged in bytes; the window's account (its image
  // cache, which its frames share) holds it too. A print copy charges
  // nothing. It is the larger of two counts, as of the last measure: what the
  // structures say they cost as they are made (early, cheap cut points) and
  // what the page really holds, whatever holds it (BytesHeld: what the heap
  // and the record places handed out while the page was read and laid out,
  // measured now and then; pictures are charged on their own). HeldExtra is
  // what the measures added above the estimates.
  std::int64_t BytesCharged = 0;
  std::int64_t BytesHeld = 0;
  std::int64_t HeldExtra = 0;
  std::int64_t BytesEstimated() const { return BytesCharged - HeldExtra; }
  void Charge(std::int64_t bytes) {
    if (Printing) return;
    BytesCharged += bytes;
    if (ImageCache) ImageCache->ChargePages(bytes);
  }
  // Measures what the page really holds now (inside a TPageMeasure) and
  // charges it where it is more than the estimates.
  void ChargeHeld();
  // What the page held when the current measure began (-1: no measure runs),
  // the pictures the window held then, and what earlier measures found.
  std::int64_t MeasureStart = -1;
  std::int64_t MeasurePictures = 0;
  std::int64_t HeldBefore = 0;
  // Whether the page, or the window with all its frames, has passed its
  // memory ceiling; Extra bytes are about to be made.
  bool OverCeiling(std::int64_t extra = 0);
  // Hands what the page is charged from the window's account to another
  // (a frame set's shared cache).
  void MoveCharges(const std::shared_ptr<TStringBitmapList>& to);
  // What the page was cut for (TPageCut), and what of it the user was told.
  unsigned CutReasons = 0;
  unsigned CutReported = 0;
  // The reasons the page was cut for since this was last asked (pictures
  // included); each is told once per page.
  unsigned TakeNewCuts();
};

// Measures what the page holds for the time of a piece of work on it (its
// parse, a layout): what the process's heap and record places hold more at
// its end than at its start, pictures aside, is added to what the page holds.
// Nested measures of the same page count once.
class TPageMeasure {
 public:
  explicit TPageMeasure(TSectionList* list);
  ~TPageMeasure();
  TPageMeasure(const TPageMeasure&) = delete;
  TPageMeasure& operator=(const TPageMeasure&) = delete;

 private:
  TSectionList* list_ = nullptr;
};

}  // namespace qx::html
