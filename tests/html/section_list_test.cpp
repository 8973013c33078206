/*
 * Checks how a section list lays out, numbers, paints, searches and copies the sections it holds,
 * and how it treats one that fails. The small tests fill a list with stubs of known height and
 * index count, lay it out on a recording canvas and compare positions, pixels and answers. Layout
 * comes first in them, because lookups and painting use the places and first indexes it leaves in
 * each section. The last two tests load real HTML into a viewer without a window and compare two
 * ways of reaching the same result: a moved cell with one laid out again, and a clipped paint with
 * a whole one.
 */
#include "html/section_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "html/block.h"
#include "html/html_picture.h"
#include "html/layout_error_host.h"
#include "html/page_viewer.h"
#include "html/table.h"
#include "html/text_section.h"
#include "platform/core/font_metrics_service.h"
#include "tests/doubles/recording_html_canvas.h"

namespace qx::html {
namespace {

// Keeps each message in order, so a test can check both the wording and how many errors were
// reported.
struct RecordingErrors : LayoutErrorHost {
  void ShowError(const std::string& message) override { Shown.push_back(message); }
  std::vector<std::string> Shown;
};

// A section of fixed height that covers a few document indexes, paints a
// band of its colour and answers lookups inside its band.
class StubSection : public TSectionBase {
 public:
  // The base layout returns SectionHeight as it stands, so setting it here is enough to give the
  // stub its height. There is no owner list yet.
  StubSection(int height, int indexes, std::string* log = nullptr) : TSectionBase(nullptr), Indexes(indexes), Log(log) {
    SectionHeight = height;
  }
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override {
    // Thrown before the base layout runs, so the failed stub keeps the position of a section never
    // laid out.
    if (Throws) throw EProcessError("Table has too many Columns");
    // The base call records the place and takes FirstIndex from docIndex, so it must come before
    // docIndex is advanced below. It also sets maxWidth, which the next line replaces with the
    // stub's own width.
    const int h = TSectionBase::Layout(canvas, x, y, xRef, yRef, width, availableHeight, indents, maxWidth, docIndex);
    maxWidth = Wide;
    // Moving docIndex on is what gives the next section its FirstIndex: after a stub of 4 indexes
    // that started at 0, the next starts at 4.
    docIndex += Indexes;
    IndexCount = Indexes;
    // The float reaches FloatBelow pixels under the stub. PaintBottom is stretched to match, but
    // the returned height is not, so the caller has to learn of the overhang from the indents or
    // the paint band.
    if (FloatBelow > 0) {
      auto record = std::make_unique<IndentRec>();
      record->Edge = 20;
      record->Top = y;
      record->Bottom = y + h + FloatBelow;
      indents.AddFloat(true, std::move(record));
      PaintBottom = y + h + FloatBelow;
    }
    return h;
  }
  int Paint(THtmlCanvas& canvas, const THtmlRect&, IndentManagerBasic& indents, int x, int, int) override {
    if (PaintThrows) throw std::runtime_error("paint failed");
    // The band is placed by OriginY, not by the unnamed y argument, and ends 4 pixels right of the
    // left edge in force. A test can therefore tell which stub painted a row by looking at column
    // 1.
    canvas.FillRect({x, OriginY, indents.LeftEdge + 4, OriginY + SectionHeight}, Color);
    return OriginY + SectionHeight;
  }
  // Answers FirstIndex whatever the point, so the result tells which section the list asked.
  int CharIndexAtPoint(THtmlCanvas&, int, int, int&, int&, int&, bool&) override { return FirstIndex; }
  // The end index is outside the range here, while CharAtIndex below accepts it. With FirstIndex 0
  // and 4 indexes, position 4 gives -1 here but true there.
  int SourceToDocPos(int sourcePos, bool) override {
    return sourcePos >= FirstIndex && sourcePos < FirstIndex + IndexCount ? sourcePos : -1;
  }
  bool CharAtIndex(int index, char& c, TIDObject*&) override {
    c = 'x';
    return index >= FirstIndex && index <= FirstIndex + IndexCount;
  }
  void CopySelection() override {
    // Each visit leaves the stub's first index in the log, so "0;4;8;" means three stubs were
    // visited in that order.
    if (Log) *Log += std::to_string(FirstIndex) + ";";
  }
  TSectionBase* CreateCopy(TSectionList* owner) const override {
    // Only height, index count and log are carried over; width, colour, float and the throwing
    // flags return to their defaults. The caller owns the new object, and the owner has to be set
    // separately because the constructor leaves it null.
    auto* s = new StubSection(SectionHeight, Indexes, Log);
    s->SetOwnerList(owner);
    return s;
  }

  int Indexes = 0;
  int Wide = 50;
  bool Throws = false;
  bool PaintThrows = false;
  int FloatBelow = 0;
  TColorRef Color = 0x0000FF;
  // Borrowed, not owned: the string must still exist whenever CopySelection runs.
  std::string* Log = nullptr;
};

StubSection* AddStub(TCellBasic& cell, int height, int indexes, std::string* log = nullptr) {
  auto s = std::make_unique<StubSection>(height, indexes, log);
  // The pointer is taken before the move, which empties the unique_ptr. The cell owns the stub
  // from then on, so the result must not be deleted.
  StubSection* raw = s.get();
  cell.Add(std::move(s));
  return raw;
}

// Pins down the defaults that derived sections inherit: fixed height, no indexes of its own,
// nothing painted and a "not here" answer to each lookup.
TEST(SectionBaseTest, ABareSectionKeepsItsHeightAndAnswersNothing) {
  TSectionList list;
  auto owned = std::make_unique<TSectionBase>(&list);
  TSectionBase& s = *owned;
  // 999999999 is the position of a section that has not been laid out.
  EXPECT_EQ(s.DocumentY(), 999999999);
  s.SectionHeight = 17;
  IndentManagerBasic indents;
  indents.Width = 321;
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 40;
  EXPECT_EQ(s.Layout(canvas, 0, 30, 0, 0, 100, 500, indents, maxWidth, docIndex), 17);
  // The width reported is the 321 of the indents, not the 100 passed to Layout, and docIndex stays
  // at 40 because a bare section covers no indexes.
  EXPECT_EQ(maxWidth, 321);
  EXPECT_EQ(docIndex, 40);
  EXPECT_EQ(s.FirstIndex, 40);
  EXPECT_EQ(s.TopY, 30);
  EXPECT_EQ(s.BottomY, 47);
  EXPECT_EQ(s.PaintTop, 30);
  EXPECT_EQ(s.PaintBottom, 47);
  EXPECT_EQ(s.DocumentY(), 30);
  // Paint draws nothing but still returns the bottom edge, 30 + 17 = 47, from which a caller can
  // go on.
  EXPECT_EQ(s.Paint(canvas, {0, 0, 100, 100}, indents, 0, 0, 0), 47);
  EXPECT_TRUE(canvas.Calls.empty());

  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  TIDObject* object = nullptr;
  int a = 0, b = 0, c = 0;
  bool inText = false;
  char ch = 0;
  EXPECT_EQ(s.LinkAtPoint(canvas, 1, 31, target, control, title), 0);
  EXPECT_FALSE(s.ImageAtPoint(1, 31, object, a, b));
  EXPECT_EQ(s.CharIndexAtPoint(canvas, 1, 31, a, b, c, inText), -1);
  EXPECT_EQ(s.FindText(0, "a", false), -1);
  EXPECT_EQ(s.DocToSourcePos(40), -1);
  EXPECT_EQ(s.SourceToDocPos(0, false), -1);
  EXPECT_FALSE(s.CharIndexToXY(canvas, 40, a, b));
  EXPECT_FALSE(s.CharAtIndex(40, ch, object));
  s.WidthRange(canvas, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);

  s.StackLevel = 3;
  // The copy takes over the height and stack level but not the position, so it needs a layout of
  // its own. Its owner is the list passed in.
  std::unique_ptr<TSectionBase> copy(s.CreateCopy(&list));
  EXPECT_EQ(copy->SectionHeight, 17);
  EXPECT_EQ(copy->StackLevel, 3);
  EXPECT_EQ(copy->OwnerList, &list);
  EXPECT_EQ(copy->TopY, 999999999);

  // Only the pointer moves, so the section stays at the same address. Adding it does not make it a
  // scroll anchor; that takes RegisterPositions.
  list.Add(std::move(owned));
  ASSERT_TRUE(list.Positioned->empty());
  list.Items[0]->RegisterPositions();
  ASSERT_EQ(list.Positioned->size(), 1u);
  EXPECT_EQ((*list.Positioned)[0], list.Items[0].get());
}

TEST(SectionListTest, AnEmptyDocumentLaysOutToNothingAndAnswersNothing) {
  TSectionList list;
  RecordingHtmlCanvas canvas;
  // The starting 7 shows that layout resets maxWidth to 0 even when there is no section to
  // measure.
  int maxWidth = 7, docIndex = 0;
  EXPECT_EQ(list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex), 0);
  EXPECT_EQ(maxWidth, 0);
  // With nothing to paint, the result is the y passed in, 12, plus a height of 0.
  EXPECT_EQ(list.PaintCell(canvas, {0, 0, 200, 300}, 6000, 0, 12, 0, 0), 12);
  TUrlTarget* target = nullptr;
  TFormControlObj* control = nullptr;
  std::string title;
  TIDObject* object = nullptr;
  int a = 0, b = 0, c = 0;
  bool inText = false;
  EXPECT_EQ(list.LinkAtPoint(canvas, 1, 1, target, control, title), 0);
  EXPECT_FALSE(list.ImageAtPoint(1, 1, object, a, b));
  EXPECT_EQ(list.CharIndexAtPoint(canvas, 1, 1, a, b, c, inText), -1);
  EXPECT_EQ(list.FindText(0, "x", true), -1);
  EXPECT_FALSE(list.CharIndexToXY(canvas, 0, a, b));
  EXPECT_EQ(list.SourceToDocPos(5, false), 1);  // IndexCount + 1
}

// Heights 10, 20 and 5 add up to 35 and index counts 4, 3 and 0 to 7. The width is that of the
// widest stub, 120, not a sum. The last stub covers no index, so its first index equals the end of
// the document, 7.
TEST(SectionListTest, SectionsStackOneBelowTheOtherAndNumberTheirIndexes) {
  TSectionList list;
  StubSection* a = AddStub(list, 10, 4);
  StubSection* b = AddStub(list, 20, 3);
  StubSection* c = AddStub(list, 5, 0);
  b->Wide = 120;
  RecordingHtmlCanvas canvas(64, 64);
  int maxWidth = 0, docIndex = 0;
  EXPECT_EQ(list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex), 35);
  EXPECT_EQ(maxWidth, 120);
  EXPECT_EQ(docIndex, 7);
  EXPECT_EQ(list.IndexCount, 7);
  EXPECT_EQ(a->TopY, 0);
  EXPECT_EQ(b->TopY, 10);
  EXPECT_EQ(c->TopY, 30);
  EXPECT_EQ(b->FirstIndex, 4);
  EXPECT_EQ(c->FirstIndex, 7);
  // The layout registers the sections once as scroll anchors.
  ASSERT_EQ(list.Positioned->size(), 3u);
  int objectY = 0, index = 0;
  // The second stub covers rows 10 to 29, so row 29 still belongs to it. PositionedAt also hands
  // back its top, 10, and its place among the anchors, 1. A row above the first anchor gives null.
  EXPECT_EQ(list.PositionedAt(29, objectY, index), b);
  EXPECT_EQ(objectY, 10);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.PositionedAt(-1, objectY, index), nullptr);
  // A second layout must not register the same sections again, or the anchors would double with
  // each resize.
  list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex);
  EXPECT_EQ(list.Positioned->size(), 3u);

  b->Color = 0x00FF00;
  EXPECT_EQ(list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0), 35);
  EXPECT_EQ(canvas.Calls.size(), 3u);
  // Row 5 lies in the first stub and row 15 in the second. Row 40 is below all 35 rows of content
  // and must keep the canvas's initial 0.
  EXPECT_EQ(canvas.At(1, 5), 0x0000FFu);
  EXPECT_EQ(canvas.At(1, 15), 0x00FF00u);
  EXPECT_EQ(canvas.At(1, 40), 0u);
}

TEST(SectionListTest, PointLookupsAskOnlyTheSectionWhoseBandHoldsThePoint) {
  TSectionList list;
  AddStub(list, 10, 4);
  AddStub(list, 20, 3);
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex);
  struct Case {
    int y;
    int index;
  };
  // Rows 9 and 10 stand on either side of the border between the stubs, so a band includes its top
  // row and excludes its bottom. Row 30 is just past the last band and row -1 above the first;
  // both give -1.
  for (const Case& k : std::vector<Case>{{0, 0}, {9, 0}, {10, 4}, {29, 4}, {30, -1}, {-1, -1}}) {
    int a = 0, b = 0, c = 0;
    bool inText = false;
    EXPECT_EQ(list.CharIndexAtPoint(canvas, 3, k.y, a, b, c, inText), k.index) << "y " << k.y;
  }
}

TEST(SectionListTest, CharAtIndexAcceptsTheEndIndexButNothingBeyond) {
  TSectionList list;
  AddStub(list, 10, 4);
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex);
  char ch = 0;
  TIDObject* object = nullptr;
  // The four indexes are 0 to 3, and 4 is the end position, which is accepted because a caret may
  // stand after the last character.
  EXPECT_TRUE(list.CharAtIndex(4, ch, object));
  EXPECT_FALSE(list.CharAtIndex(5, ch, object));
  EXPECT_FALSE(list.CharAtIndex(-1, ch, object));
  EXPECT_EQ(list.SourceToDocPos(2, false), 2);
  // No section knows source position 9, so the list falls back to IndexCount + 1, which is 5 here.
  EXPECT_EQ(list.SourceToDocPos(9, true), 5);
}

TEST(SectionListTest, ASectionThatCannotLayOutIsReportedAndDropped) {
  TSectionList list;
  RecordingErrors errors;
  // Layout errors go to the recorder while this object lives, which is why the part without a host
  // needs a scope of its own further down.
  ScopedLayoutErrorHost scoped(&errors);
  AddStub(list, 10, 1);
  StubSection* wide = AddStub(list, 99, 1);
  wide->Throws = true;
  // The name table keeps a plain pointer to the section. The list must therefore hold on to a
  // section it drops, or looking up the name would reach freed memory.
  list.IDNames->AddObject("wide", wide);
  StubSection* last = AddStub(list, 5, 1);
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  // The failing stub's 99 pixels count for nothing: 10 + 5 = 15, and the last stub moves up to row
  // 10.
  EXPECT_EQ(list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex), 15);
  EXPECT_EQ(errors.Shown, std::vector<std::string>{"Table has too many Columns"});
  ASSERT_EQ(list.Items.size(), 2u);
  EXPECT_EQ(last->TopY, 10);
  // A link to a name inside the dropped section finds it still in memory.
  ASSERT_EQ(list.IDNames->Find("wide"), wide);
  EXPECT_EQ(list.IDNames->Find("wide")->DocumentY(), 999999999);
  // Without a host the error goes unseen and layout goes on the same way.
  TSectionList quiet;
  {
    ScopedLayoutErrorHost none(nullptr);
    AddStub(quiet, 10, 1)->Throws = true;
    AddStub(quiet, 5, 1);
    EXPECT_EQ(quiet.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex), 5);
  }
  // Still the one message from the first list, so the failure in the second did not reach the
  // outer host.
  EXPECT_EQ(errors.Shown.size(), 1u);
}

TEST(SectionListTest, DefaultsReachTheStyleSheetTheLinkColoursAndTheViewer) {
  TSectionList list;
  int changes = 0;
  list.BackgroundChanged = [&] { ++changes; };
  // The 40-letter fixed font name is cut to 32 characters. The three colours after the background
  // come in the order hover, visited, link, as the expectations below show, and are easy to swap
  // by mistake.
  list.SetDefaults("Arial", std::string(40, 'F'), 10, 5, 0, true, false, 0xC0C0C0, 0x0000FF, 0x800080, 0xFF0000,
                   0x000000, 14);
  ASSERT_NE(list.Styles->DefaultProps, nullptr);
  EXPECT_EQ(list.Styles->DefaultProps->GetFont()->Name, "Arial");
  EXPECT_EQ(list.Styles->DefaultProps->GetFont()->Size, 14);
  EXPECT_EQ(list.FixedFontName, std::string(32, 'F'));
  EXPECT_EQ(list.LinkColor, 0xFF0000u);
  EXPECT_EQ(list.VisitedLinkColor, 0x800080u);
  EXPECT_EQ(list.HoverLinkColor, 0x0000FFu);
  EXPECT_FALSE(list.LinksActive);
  EXPECT_EQ(list.BackgroundColor, 0xC0C0C0u);
  // One call to SetDefaults notifies exactly once, however many settings it changes.
  EXPECT_EQ(changes, 1);
  // A :hover rule of the page makes links light up.
  list.Styles->AddRule("a:hover", "color", "red");
  EXPECT_TRUE(list.LinksActive);
  // A print copy keeps the settings but has no sheet; clearing empties it.
  TSectionList copy(list, true);
  EXPECT_EQ(copy.Styles, nullptr);
  EXPECT_TRUE(copy.LinksActive);
  EXPECT_EQ(copy.BackgroundColor, 0xC0C0C0u);
  // Clearing removes the rules but keeps the sheet object, so Styles may still be used afterwards.
  list.Clear();
  EXPECT_EQ(list.Styles->Count(), 0u);
}

TEST(SectionListTest, OnEightBitScreensPaintingSelectsTheDocumentPaletteAndPutsTheOldOneBack) {
  // Puts the depth back to 24 when the scope ends, also when an exception leaves it, so that later
  // tests do not run with eight-bit colour.
  struct Depth {
    explicit Depth(int d) { SetScreenColorDepth(d); }
    ~Depth() { SetScreenColorDepth(24); }
  };
  TSectionList list;
  StubSection* stub = AddStub(list, 10, 1);
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex);
  list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_TRUE(canvas.Palettes.empty());  // true colour: no palette
  {
    const Depth eight(8);
    // Sixteen entries make this palette differ from the document's 256 in the recorded calls.
    // "select 256" followed by "select 16" then proves both the change and its undoing.
    const std::vector<TColorRef> own(16, 0);
    canvas.Selected = &own;
    list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
    EXPECT_EQ(canvas.Palettes, (std::vector<std::string>{"select 256", "select 16"}));
    // Also when painting fails.
    stub->PaintThrows = true;
    // The exception has to reach the caller, and the old palette has to be selected again on the
    // way out. Comparing the address shows it is the very same palette.
    EXPECT_THROW(list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0), std::runtime_error);
    EXPECT_EQ(canvas.Selected, &own);
  }
}

TEST(SectionListTest, AFloatHangingBelowTheLastSectionLengthensTheDocument) {
  TSectionList list;
  AddStub(list, 10, 1)->FloatBelow = 25;
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  // The stub itself is 10 high and its float reaches 25 further, so the document is 35 high.
  // Without this, the end of the float could not be scrolled into view.
  EXPECT_EQ(list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex), 35);
  // The list's own edges are gone again after layout.
  ASSERT_NE(list.KeptIndents(), nullptr);
  // The one entry left is the float's record; edges that the list pushed for itself would add to
  // the count.
  EXPECT_EQ(list.KeptIndents()->L.size(), 1u);
  EXPECT_TRUE(list.KeptIndents()->R.empty());
}

TEST(SectionListTest, CopyingTheSelectionNeedsABufferAndVisitsOnlySelectedSections) {
  TSectionList list;
  std::string log;
  AddStub(list, 10, 4, &log);
  AddStub(list, 10, 4, &log);
  AddStub(list, 10, 4, &log);
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex);
  // The stubs cover 0 to 4, 4 to 8 and 8 to 12. A selection from 4 to 8 only touches the first and
  // the last at their ends, so neither is visited. Widening it by one on each side, to 3 and 9,
  // brings both in.
  list.SelectionStart = 4;
  list.SelectionEnd = 8;
  list.CopySelection();  // no buffer: nothing is copied
  EXPECT_EQ(log, "");
  std::string buffer;
  list.ClipBuffer = &buffer;
  list.CopySelection();
  EXPECT_EQ(log, "4;");
  log.clear();
  list.SelectionStart = 3;
  list.SelectionEnd = 9;
  list.CopySelection();
  EXPECT_EQ(log, "0;4;8;");
}

// Stubs of 10 and 6 starting at row 100 give a height of 16 and a bottom of 116. The second one's
// float hangs 14 lower, to 130, and this shows only in PaintBottom: unlike a whole document, a
// block does not grow with its floats, but its paint band must cover them or they would be skipped
// when painting.
TEST(SectionListTest, BlockContentLaysOutAtTheBlocksPlaceAndRecordsItsBand) {
  TSectionList list;
  TBlockCell cell(&list);
  IndentManagerBasic indents;
  cell.Indents = &indents;
  AddStub(cell, 10, 2);
  AddStub(cell, 6, 1)->FloatBelow = 14;
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 5;
  EXPECT_EQ(cell.LayoutBlockContent(canvas, 8, 100, 0, 0, 150, 300, maxWidth, docIndex), 16);
  EXPECT_EQ(cell.CellHeight, 16);
  // Numbering goes on from the index passed in, 5, and the count is this cell's own, 2 + 1.
  EXPECT_EQ(cell.FirstIndex, 5);
  EXPECT_EQ(cell.IndexCount, 3);
  EXPECT_EQ(cell.ContentBottom, 116);
  EXPECT_EQ(cell.PaintTop, 100);
  EXPECT_EQ(cell.PaintBottom, 130);
}

TEST(SectionListTest, APrintCopyCopiesTheSectionsAndKeepsNoAnchors) {
  TSectionList list;
  AddStub(list, 10, 2);
  list.SelectionStart = 1;
  TSectionList copy(list, true);
  ASSERT_EQ(copy.Items.size(), 1u);
  // Each copied section must point to the new list, or it would go on using the settings and
  // selection of the old one.
  EXPECT_EQ(copy.Items[0]->OwnerList, &copy);
  EXPECT_TRUE(copy.Printing);
  EXPECT_EQ(copy.SelectionStart, 1);
  // A print copy has no anchor table at all, so layout must work with a null Positioned; the last
  // line checks that it does.
  EXPECT_EQ(copy.Positioned, nullptr);
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  EXPECT_EQ(copy.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex), 10);
}

// ---- which sections a paint visits ---------------------------------------------

// The viewer without a window: it measures on a recording canvas.
class RecordingViewer : public TPageViewer {
 public:
  THtmlCanvas& MeasureCanvas() override { return measure_; }

 private:
  // A member rather than a local, since MeasureCanvas hands out a reference to it.
  RecordingHtmlCanvas measure_;
};

// A long page of every kind of section, with boxes that paint outside their
// parents: a paragraph moved down by relative positioning, one pulled up by
// a negative margin, floats hanging below their block, an absolutely
// positioned box, list markers, tables with coloured cells and spacing,
// rules and preformatted lines, a hidden block and one not shown at all.
std::string EveryKindOfSectionPage() {
  std::string html = "<body bgcolor=white>";
  // The kinds recur at different prime steps, so they meet in changing combinations along the
  // page. At 0 all of the repeating kinds come together; at 35, for instance, only a list and a
  // rule with preformatted lines follow the paragraph.
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    html += "<p>Paragraph " + n + " of the page, with words enough to wrap onto a second line or a third one.</p>";
    if (i % 7 == 0) html += "<ul><li>item " + n + "<li>item<ol><li>numbered<li>numbered</ol></ul>";
    if (i % 11 == 0)
      html += "<table border=1 bordercolor=red cellspacing=3><tr><td bgcolor=yellow>a " + n +
              "<td>b</tr><tr><td>c<td bgcolor=aqua>d</tr><tr><td colspan=2>e</tr></table>";
    if (i % 13 == 0)
      html += "<div style=\"background-color: #e0e0ff; border: 2px solid navy; padding: 4px\"><p>inside " + n +
              "</p><p style=\"position: relative; top: 260px; background-color: #ffe0ff\">moved down " + n +
              "</p></div>";
    if (i % 17 == 0)
      html += "<div style=\"float: left; width: 80px; background-color: #ffe0e0\"><p>float " + n +
              "</p><p>hangs</p><p>below</p></div>";
    if (i % 19 == 0) html += "<p style=\"margin-top: -30px; background-color: #e0ffe0\">pulled up " + n + "</p>";
    if (i == 23)
      html += "<div style=\"position: absolute; top: 2100px; left: 50px; background-color: #c0ffc0\">absolute</div>";
    if (i % 5 == 0) html += "<hr><pre>preformatted " + n + "\nsecond line</pre>";
    if (i % 29 == 0) html += "<div style=\"visibility: hidden\"><p>hidden " + n + "</p></div>";
    if (i == 40) {
      // A long table whose tall cells span rows.
      html += "<table border=1 cellspacing=2>";
      // A cell spanning eight rows starts at rows 0, 10, 20 and so on, which leaves two rows
      // without one in between. A window can thus stand in the middle of such a cell with the row
      // that holds it far above.
      for (int r = 0; r < 60; ++r) {
        html += "<tr><td bgcolor=#c0c0ff>row " + std::to_string(r);
        if (r % 10 == 0) html += "<td rowspan=8 bgcolor=#ffc0c0>spans eight rows";
        html += "<td>x</tr>";
      }
      html += "</table>";
    }
    if (i % 31 == 0) html += "<div style=\"display: none\"><p>not shown " + n + "</p></div>";
  }
  return html + "</body>";
}

// The text calls of a paint whose text meets rows Top to Bottom - 1 of the
// window, as "x,y 'text' font", and the pixels its fills left.
struct PaintedPart {
  std::vector<std::string> Texts;
  std::vector<TColorRef> Pixels;
};

PaintedPart PartShowing(const RecordingHtmlCanvas& canvas, int top, int bottom) {
  PaintedPart part;
  // The fonts are recorded once per text call, not once per call, so t moves on only after other
  // calls have been skipped.
  for (std::size_t i = 0, t = 0; i < canvas.Calls.size(); ++i) {
    const std::string& call = canvas.Calls[i];
    if (call.rfind("text ", 0) != 0) continue;
    const std::string& font = canvas.TextFonts[t++];
    // "text L,T,R,B x,y 'text'": the clip is left out, the text's cell
    // height comes from its font ("name points style #colour").
    const std::size_t at = call.find(' ', 5) + 1;
    const std::string rest = call.substr(at);
    // For "12,40 'abc'" this reads the part after the first comma and stops at the space, giving
    // 40. The clip has to be cut off first because it contains commas too.
    const int y = std::stoi(rest.substr(rest.find(',') + 1));
    std::vector<std::string> words;
    for (std::size_t p = 0, q; p < font.size(); p = q + 1) {
      q = font.find(' ', p);
      if (q == std::string::npos) q = font.size();
      words.push_back(font.substr(p, q - p));
    }
    std::string name;
    // A font name may contain spaces, so it is rebuilt from all words but the last three. "Times
    // New Roman 12 0 #000000" gives the name from the first three words, then size 12 and style 0.
    for (std::size_t w = 0; w + 3 < words.size(); ++w) name += (w ? " " : "") + words[w];
    TFontSpec spec{name, std::stoi(words[words.size() - 3]), static_cast<unsigned>(std::stoi(words[words.size() - 2]))};
    const int height = FontMetricsService().Metrics(spec).Height;
    // Text counts as showing if any of its rows falls in the range. With a height of 16 and the
    // range starting at 1, text at y -10 ends at 6 and is kept, while text at -15 ends at 1 and is
    // not.
    if (y + height > top && y < bottom) part.Texts.push_back(rest + " " + font);
  }
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < canvas.Surface.Width(); ++x) part.Pixels.push_back(canvas.At(x, y));
  return part;
}

// The cells of the tables on a page, each with the table it stands in,
// nested tables included.
void CollectCells(TCellBasic& cell, std::vector<std::pair<ThtmlTable*, TCellObj*>>& out) {
  for (const auto& s : cell.Items) {
    if (auto* table = dynamic_cast<ThtmlTable*>(s.get())) {
      // Rows and cell slots may be null, as with places taken by a spanning cell, and are passed
      // over.
      for (const auto& row : table->Rows)
        if (row)
          for (const auto& c : row->Cells)
            if (c) {
              // A cell is added before those nested in it. The pointers are borrowed from the
              // document and hold only while it keeps its tables.
              out.emplace_back(table, c.get());
              CollectCells(c->Content, out);
            }
    } else if (auto* block = dynamic_cast<TBlock*>(s.get())) {
      // Tables also stand inside blocks such as list items, so the search has to go down into
      // these as well.
      CollectCells(block->Content, out);
    }
  }
}

// Where the last layout left a cell's content: its place, its document
// indexes, its paint band and every section's place and lines.
std::string LaidOutState(const TCellBasic& cell) {
  std::string out = "cell " + std::to_string(cell.CellY) + " " + std::to_string(cell.FirstIndex) + " " +
                    std::to_string(cell.IndexCount) + " " + std::to_string(cell.ExtentTop) + " " +
                    std::to_string(cell.ExtentBottom) + "\n";
  for (const auto& s : cell.Items) {
    // The numbers carry no labels, so two dumps can be compared only because both list the fields
    // in this order. For a nested table or block just its outer place is recorded, not what is
    // inside it.
    for (const int v : {s->TopY, s->BottomY, s->OriginY, s->PaintTop, s->PaintBottom, s->PaintHeight, s->SectionHeight,
                        s->FirstIndex, s->IndexCount})
      out += std::to_string(v) + " ";
    // Line records exist only for text sections. They catch a change in wrapping, alignment or
    // justification that leaves the section's own box as it was.
    if (const auto* text = dynamic_cast<const TSection*>(s.get()))
      for (std::size_t i = 0; i < text->Lines.size(); ++i) {
        const LineRec& l = text->Lines[i];
        out += "\n  line";
        for (const int v : {l.Start, l.CharCount, l.Indent, l.TextHeight, l.FullHeight, l.SpaceBefore, l.SpaceAfter,
                            l.Descent, l.StretchSpaces, l.StretchPixels, l.SideWidth})
          out += " " + std::to_string(v);
      }
    out += "\n";
  }
  return out;
}

// A table lays its cells out once to measure its rows and then again in
// their rows; a cell of text only is moved to its row rather than laid out
// again. What it leaves is what laying it out there leaves: cells of
// wrapped, aligned and justified text in several fonts, links, breaks and
// empty paragraphs, in rows of different heights with the content at the
// top, middle and bottom, cells that span rows, a nested table, a table in
// a list item; cells with a picture or a clearing break are laid out again.
TEST(SectionListTest, ACellMovedToItsRowIsPlacedAsALayoutThereWouldPlaceIt) {
  RecordingViewer viewer;
  viewer.SetControlSize(400, 300);
  std::string page = "<body><p>Before the tables.</p><table border=1 cellpadding=3 cellspacing=4>";
  for (int r = 0; r < 12; ++r) {
    const std::string n = std::to_string(r);
    // Alignment changes every three rows, spanning cells start every four and pictures come every
    // five, so the cases fall together in different ways over twelve rows.
    page += "<tr valign=" + std::string(r % 3 == 0 ? "top" : r % 3 == 1 ? "middle" : "bottom") + ">";
    if (r % 4 == 0) page += "<td rowspan=2>spans " + n + " <b>two</b> rows of the table";
    page += "<td align=right>" + std::string(r % 2 ? "short" : "a longer text in a narrow cell that wraps") +
            "<td><a href=\"x" + n + ".htm\">link " + n + "</a> and <i>italic</i> text<br>after a break<p>";
    page += r % 5 == 0 ? "<td><img src=\"none.gif\" width=20 height=30> picture" : "<td>plain " + n;
    if (r == 7) page += "<td>cleared<br clear=all>below";
    if (r == 9) page += "<td><table border=1><tr><td>inner " + n + "<td>cell</table>";
  }
  page +=
      "</table><ul><li><table><tr><td>in a list item<td>second cell</table></ul>"
      "<table width=300><tr><td>text stretched to the cell's width by justification that runs on"
      "<td align=center>centred</table></body>";
  viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));

  std::vector<std::pair<ThtmlTable*, TCellObj*>> cells;
  CollectCells(*viewer.Document, cells);
  int moved = 0;
  for (const auto& [table, cell] : cells) {
    TCellBasic& content = cell->Content;
    if (content.Items.empty()) continue;
    bool textOnly = true;
    // One section that cannot be moved rules out the whole cell, because such a cell was laid out
    // again anyway and would prove nothing.
    for (const auto& s : content.Items) textOnly = textOnly && s->MovableLaidOut();
    if (!textOnly) continue;
    ++moved;
    const std::string before = LaidOutState(content);
    SCOPED_TRACE(before);
    // Starting from the cell's own first index makes the repeated layout number its sections as
    // before; starting at 0 would change every FirstIndex in the dump.
    int maxWidth = 0, docIndex = content.FirstIndex;
    // The width is the cell's, less the table's spacing and the cell's own horizontal space. It
    // must equal the width the table used, or the text would wrap differently and the comparison
    // fail for the wrong reason.
    content.DoLayout(viewer.MeasureCanvas(), content.CellY, cell->Width - table->CellSpacing - cell->HSpace, 32000,
                     maxWidth, docIndex);
    EXPECT_EQ(LaidOutState(content), before);
  }
  // Guards against an empty success: if hardly any cells counted as movable, the loop above would
  // check next to nothing.
  EXPECT_GE(moved, 30);
}

// A paint passes over the sections that cannot show; what shows is exactly
// what a paint of the whole document draws there, wherever the window
// stands.
TEST(SectionListTest, APaintDrawsWhatShowsAsAPaintOfTheWholeDocumentDoes) {
  RecordingViewer viewer;
  viewer.SetControlSize(400, 300);
  const std::string page = EveryKindOfSectionPage();
  viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  const int height = viewer.DocumentHeight();
  const THtmlRect panel = viewer.Bars().Panel;
  // The page must be much longer than the window, so that at each position most sections lie
  // outside it and there is something to pass over.
  ASSERT_GT(height, 10 * panel.Height());
  // The fixed places are the top, the last full window and some uneven offsets; 2000 brings the
  // absolute box, set at 2100, into reach. The loop then adds 23 evenly spaced ones.
  std::vector<int> positions{0, 137, 2000, height / 3 + 11, height - panel.Height()};
  for (int k = 1; k < 24; ++k) positions.push_back(height * k / 24);
  for (const int pos : positions) {
    SCOPED_TRACE(pos);
    viewer.SetVScrollPos(pos);
    // Makes sure the viewer took the position unchanged, as the second paint is computed from pos
    // itself.
    ASSERT_EQ(viewer.Document->YOffset, pos);
    RecordingHtmlCanvas screen(panel.Width(), panel.Height());
    viewer.PaintDocument(screen, {0, 0, panel.Width(), panel.Height()});
    RecordingHtmlCanvas whole(panel.Width(), panel.Height());
    // The rectangle is in window coordinates and spans the whole document: at position 2000 it
    // starts at -2000. No section is out of its range, so none is passed over, while the canvas
    // still holds only the window's pixels.
    viewer.Document->PaintCell(whole, {0, -pos, panel.Width(), height - pos + 1}, 6000, 0, 0, 0, 0);
    // Both parts start at row 1, so row 0 is not compared.
    const PaintedPart shown = PartShowing(screen, 1, panel.Height());
    const PaintedPart expected = PartShowing(whole, 1, panel.Height());
    // Without this, two empty paints would count as equal.
    EXPECT_FALSE(expected.Texts.empty());
    EXPECT_EQ(shown.Texts, expected.Texts);
    // Compared as a plain truth value, so a failure does not print two lists of some hundred
    // thousand pixels.
    EXPECT_TRUE(shown.Pixels == expected.Pixels);
  }
}

}  // namespace
}  // namespace qx::html
