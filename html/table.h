// Tables of a page: a table section holds its rows (each a list of cells in
// which an empty entry marks a place that a column span covers), its cells
// (each a cell of sections with its spans, widths, paddings, borders and
// backgrounds) and its caption. The table puts its rows and cells into a
// regular grid once, works out column widths from the cells' minimum and
// maximum widths and from pixel and percentage widths, row heights from the
// cells' contents and spans, and lays the cells out in place; it paints its
// cells, borders and caption, decides where it and its rows break between
// printed pages, and hands point and index lookups to the caption and the
// cells.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/block_variants.h"
#include "html/record_places.h"
#include "html/section_list.h"
#include "html/style_properties.h"
#include "html/style_values.h"
#include "platform/core/color.h"

namespace qx::html {

// The most columns a table lays out; a wider one is dropped from the page.
constexpr int kMaxTableColumns = 200;
// The column arrays hold one entry more than the widest table.
constexpr int kColumnSlots = kMaxTableColumns + 1;

// Vertical alignment of a cell's content.
constexpr std::uint8_t kVAlignTop = 1, kVAlignMiddle = 2, kVAlignBaseline = 3, kVAlignBottom = 4;

class ThtmlTable;

class TCellObj {
 public:
  // A cell of a row: its content is a new cell of sections of the document.
  // BGCOLOR, BACKGROUND, COLSPAN, ROWSPAN, WIDTH (pixels, or "n%" with n
  // from 1 to 100) and HEIGHT come from the attributes; the box values,
  // font units, a CSS width or height, the own background colour and image,
  // the border style, the paddings and border widths and the page breaks
  // from the properties. Both may be null.
  TCellObj(TSectionList* list, const TProperties* properties, TAttributeList* attributes,
           std::uint8_t vAlign = kVAlignMiddle);
  // A place that a row span (or a column span below it) covers: no content,
  // ColSpan 0.
  static std::unique_ptr<TCellObj> Filler(TSectionList* list, int rowSpan, bool charge = true);
  // What the places a cell's column span covers cost the page (charged when
  // the cell is added).
  static std::int64_t SpanCharge(int colSpan, int rowSpan) {
    if (colSpan < 2) return 0;
    const std::int64_t fillers = colSpan - 1;
    return rowSpan < 2 ? fillers * static_cast<std::int64_t>(sizeof(void*)) : fillers * kSectionBytes;
  }
  // A copy for another document (printing); the background colour and
  // picture only when that document prints table backgrounds.
  TCellObj(TSectionList* list, const TCellObj& source);
  TCellObj(const TCellObj&) = delete;
  TCellObj& operator=(const TCellObj&) = delete;
  // A big table makes its cells and rows by the ten thousand.
  static void* operator new(std::size_t size) { return TakeRecordPlace(size); }
  static void operator delete(void* p, std::size_t size) noexcept { GiveRecordPlace(p, size); }

  // Paddings below 0 take the table's; the space that paddings and borders
  // take around the content.
  void Prepare(int tablePadding);
  bool IsFiller() const { return ColSpan == 0; }
  bool Empty() const { return Content.Items.empty(); }

  // The paddings (below 0 until Prepare when the cell has none of its own),
  // border widths and border colour. Few cells have a box of their own: the
  // others keep one padding for every side and no border.
  int PaddingTop() const { return extra_ ? extra_->PaddingTop : padding_; }
  int PaddingRight() const { return extra_ ? extra_->PaddingRight : padding_; }
  int PaddingBottom() const { return extra_ ? extra_->PaddingBottom : padding_; }
  int PaddingLeft() const { return extra_ ? extra_->PaddingLeft : padding_; }
  int BorderTop() const { return extra_ ? extra_->BorderTop : 0; }
  int BorderRight() const { return extra_ ? extra_->BorderRight : 0; }
  int BorderBottom() const { return extra_ ? extra_->BorderBottom : 0; }
  int BorderLeft() const { return extra_ ? extra_->BorderLeft : 0; }
  std::int32_t BorderColor() const { return extra_ ? extra_->BorderColor : NoColor; }

  // A background picture: few cells have one, so it is kept apart and made
  // only for the cells that name one.
  struct TCellPicture {
    std::string Name;
    BackgroundPos Position[2];
    // The picture of Name (fetched at layout), and its tiles over the
    // cell's inner box with their transparency (no mask when they cover
    // it all).
    std::unique_ptr<TImageObj> Image;
    std::unique_ptr<TBitmap> TiledImage;
    std::unique_ptr<TBitmap> TiledMask;
  };
  TCellPicture* Picture() const { return extra_ ? extra_->Picture.get() : nullptr; }
  TCellPicture& MakePicture();
  const std::string& BackgroundImageName() const;

  // A page may hold a great many cells: the content comes first so that
  // the fields below fill the end of its record.
  TCell Content;
  int ColSpan = 1;
  int RowSpan = 1;
  int Width = 0;
  int Height = 0;
  int ContentHeight = 0;
  // The height the content took at the width MeasuredWidth in the layout
  // pass MeasuredPass (see CurrentLayoutPass): a table laid out again in
  // the same pass (as tables around it do) finds its rows' heights without
  // laying out every cell inside it once more.
  int MeasuredPass = 0;
  int MeasuredWidth = 0;
  int MeasuredHeight = 0;
  int SpecHeight = 0;
  int ContentOffset = 0;
  int SpecWidth = 0;  // pixels, or tenths of a percent with SpecWidthPercent
  int HSpace = 0;
  int VSpace = 0;
  std::uint8_t VAlign = kVAlignMiddle;
  bool SpecWidthPercent = false;
  bool HasBorderStyle = false;
  bool TilePending = false;
  bool TileOpaque = false;
  bool BreakBefore = false;
  bool BreakAfter = false;
  bool AvoidBreakInside = false;

 private:
  // What few cells have: paddings or borders of their own, a background
  // picture.
  struct TCellExtra {
    int PaddingTop = -1, PaddingRight = -1, PaddingBottom = -1, PaddingLeft = -1;
    int BorderTop = 0, BorderRight = 0, BorderBottom = 0, BorderLeft = 0;
    std::int32_t BorderColor = NoColor;
    std::unique_ptr<TCellPicture> Picture;
  };
  TCellExtra& Extra();
  int padding_ = -1;  // every side's, for a cell without a box of its own
  std::unique_ptr<TCellExtra> extra_;
};

// One row: its cells left to right; a null entry is a place covered by a
// column span of the cell before it.
class TCellList {
 public:
  // BGCOLOR, BACKGROUND and HEIGHT from the attributes; the properties' own
  // background colour and picture win over them; the page breaks from the
  // properties. Both may be null.
  TCellList(TAttributeList* attributes, const TProperties* properties);
  TCellList(TSectionList* list, const TCellList& source);
  TCellList(const TCellList&) = delete;
  TCellList& operator=(const TCellList&) = delete;
  static void* operator new(std::size_t size) { return TakeRecordPlace(size); }
  static void operator delete(void* p, std::size_t size) noexcept { GiveRecordPlace(p, size); }

  // Appends a cell (null for a covered place): its page breaks count for
  // the row, and the row's HEIGHT is the least height of the cell.
  void Add(std::unique_ptr<TCellObj> cell);
  int Count() const { return static_cast<int>(Cells.size()); }

  // The row's background picture and its place; none for most rows.
  const std::string& BackgroundImageName() const;
  const BackgroundPos* BackgroundPosition() const;

  TFreeList<TCellObj> Cells;
  int RowHeight = 0;
  int SpecRowHeight = 0;
  int TallestCell = 0;
  std::int32_t BackgroundColor = NoColor;
  bool HasBackground = false;
  bool BreakBefore = false;
  bool BreakAfter = false;
  bool AvoidBreakInside = false;

 private:
  struct TRowPicture {
    std::string Name;
    BackgroundPos Position[2];
  };
  std::unique_ptr<TRowPicture> picture_;
};

class ThtmlTable : public TTableSection {
 public:
  // BORDER, CELLPADDING, CELLSPACING, BORDERCOLOR, BORDERCOLORLIGHT and
  // BORDERCOLORDARK from the attributes (which may be null); no rows yet
  // and an empty caption.
  ThtmlTable(TSectionList* list, TCellBasic* parentCell, const TProperties* properties, TAttributeList* attributes);
  // A copy for another document (printing), laid out as the source was.
  ThtmlTable(TSectionList* list, const ThtmlTable& source);

  // The parser's calls: a new row at the bottom, a cell at the end of the
  // last row (a row is started when there is none).
  TCellList* AddRow(std::unique_ptr<TCellList> row);
  TCellObj* AddCell(std::unique_ptr<TCellObj> cell);

  TSectionBase* CreateCopy(TSectionList* owner) const override;
  void CopySelection() override;
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override;
  int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
            int yRef) override;
  void PaintExtent(int& top, int& bottom) const override;
  int LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                  std::string& title) override;
  bool ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside) override;
  int CharIndexAtPoint(THtmlCanvas& canvas, int x, int y, int& caretX, int& caretY, int& caretHeight,
                       bool& inText) override;
  int FindText(int fromIndex, const std::string& text, bool matchCase) override;
  int DocToSourcePos(int index) override;
  int SourceToDocPos(int sourcePos, bool previous) override;
  bool CharIndexToXY(THtmlCanvas& canvas, int index, int& x, int& y) override;
  bool CharAtIndex(int index, char& character, TIDObject*& object) override;
  void WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) override;

  // Puts the rows into a regular grid (once): covered places get null
  // entries or fillers, row spans are cut to the rows left. Raises
  // EProcessError "Table has too many Columns" for more than 200 columns.
  // The fillers are charged to the page; where they would take it past its
  // memory ceiling the table is cut at that row (the page says so).
  void Initialize();

  TFreeList<TCellList> Rows;
  // What rows cut off at the page's ceiling hold that may still be named
  // (cells with content): kept while the page lives; the rest is freed when
  // they are cut.
  TFreeList<TCellList> CutRows;
  void KeepNamed(std::unique_ptr<TCellList> row);
  std::unique_ptr<TCellObj> Caption;
  bool Initialized = false;
  bool Border = false;
  bool CaptionOnTop = true;
  int TableOffset = 0;
  int CaptionOffset = 0;
  int ColumnCount = 0;
  int TableWidth = 0;
  int OverallWidth = 0;
  bool HasPixelWidths = false;
  int CaptionHeight = 0;
  int BodyHeight = 0;
  int CellPadding = 1;
  int CellSpacing = 2;
  int CaptionMinWidth = 0;
  std::array<int, kColumnSlots> Widths{};
  std::array<int, kColumnSlots> Percents{};
  TColor LightColor = clBtnHighlight;
  TColor DarkColor = clBtnShadow;
  int PaintedX = 0;
  bool HasBorderColor = false;
  TColor BorderColor = 0;
  TCellBasic* ParentCell = nullptr;

 private:
  using ColumnArray = std::array<int, kColumnSlots>;
  void ColumnRanges(THtmlCanvas& canvas, bool percentMethod, int reference, ColumnArray& minW, ColumnArray& maxW);
  void DistributeWithPercents(int width, const ColumnArray& minW, const ColumnArray& maxW);
  void FindRowHeights(THtmlCanvas& canvas, std::vector<int>& heights);
  bool DefaultBorderColors() const;
  void PaintRow(THtmlCanvas& canvas, const THtmlRect& clip, int rowIndex, int x, int& y, std::vector<THtmlRect>* cutOuts);
  void PaintCellObj(THtmlCanvas& canvas, const THtmlRect& clip, TCellObj& cell, int x, int y,
                    std::vector<THtmlRect>* cutOuts);
  // Every cell with content, caption first or last as it stands, in the
  // order the index lookups ask them.
  std::vector<TCell*> ContentsInOrder(bool captionFirstAlways);
  TCellObj* CellAtPoint(int x, int y);
  bool InCaptionBand(int x, int y) const;

  // A table of many rows keeps, from its last layout, each row's top below
  // the body's top (and the body's end), and the lowest bottom that the
  // tallest cells of the rows up to each one reach: a paint finds the rows
  // that can show by halving.
  struct TRowIndex {
    std::vector<int> Tops;
    std::vector<int> Reach;
  };
  std::unique_ptr<TRowIndex> rowIndex_;
};

}  // namespace qx::html
