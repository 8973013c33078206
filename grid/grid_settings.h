// The grid's settings objects: node look, sizing while typing, mouse
// actions, column sizing and its store, keyboard navigation, alternating row
// bands and the order in which a cell's colours are decided, and the HTML
// export and print settings, which are kept with the grid but read by none
// of its operations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/grid_geometry.h"
#include "grid/int_lists.h"
#include "platform/core/font_metrics_service.h"

namespace qx::grid {

// A picture the settings keep (node glyphs, the background picture): its
// size and its pixels (0x00BBGGRR) row by row. Copies are whole copies, so a
// setting that takes a bitmap keeps its own.
struct TBitmap {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const TBitmap&) const = default;
};

enum class TNodeType { cnFlat, cn3D, cnGlyph };

class TCellNode {
 public:
  std::uint32_t Color = 0xC0C0C0;
  std::uint32_t NodeColor = 0x000000;
  // The pictures of an expanded and a contracted node (cnGlyph); the
  // setters copy.
  const TBitmap& ExpandGlyph() const { return expandGlyph_; }
  void SetExpandGlyph(const TBitmap& b) { expandGlyph_ = b; }
  const TBitmap& ContractGlyph() const { return contractGlyph_; }
  void SetContractGlyph(const TBitmap& b) { contractGlyph_ = b; }
  TNodeType GetNodeType() const { return nodeType_; }
  // Repaints the grid (through OnRepaint) only when the value changes.
  void SetNodeType(TNodeType t) {
    if (t == nodeType_) return;
    nodeType_ = t;
    if (OnRepaint) OnRepaint();
  }
  std::function<void()> OnRepaint;

 private:
  TNodeType nodeType_ = TNodeType::cnFlat;
  TBitmap expandGlyph_, contractGlyph_;
};

struct TSizeWhileTyping {
  bool Height = false;
  bool Width = false;
};

struct TMouseActions {
  bool AllSelect = false;
  bool ColSelect = false;
  bool RowSelect = false;
  bool DirectEdit = false;
  bool DirectComboDrop = false;
  bool DisjunctRowSelect = false;
  bool AllColumnSize = false;
  bool AllRowSize = false;
  bool CaretPositioning = false;
};

class TColumnSize {
 public:
  bool Save = false;
  std::string Key;
  std::string Section;
  bool SynchWithGrid = false;
  TColumnSizeLocation Location = TColumnSizeLocation::clRegistry;
  bool GetStretch() const { return stretch_; }
  // Stores the value and stretches the last column at once (OnStretch).
  void SetStretch(bool on) {
    stretch_ = on;
    if (OnStretch) OnStretch();
  }
  std::function<void()> OnStretch;

 private:
  bool stretch_ = false;
};

enum class TAdvanceDirection { adLeftRight, adTopBottom };
enum class TInsertPosition { pInsertBefore, pInsertAfter };

struct TNavigation {
  bool AllowInsertRow = false;
  bool AllowDeleteRow = false;
  bool AdvanceOnEnter = false;
  bool AdvanceInsert = false;
  bool AutoGotoWhenSorted = false;
  bool AutoGotoIncremental = false;
  bool AutoComboDropSize = false;
  TAdvanceDirection AdvanceDirection = TAdvanceDirection::adLeftRight;
  bool AllowClipboardShortCuts = false;
  bool AllowSmartClipboard = false;
  bool AllowRTFClipboard = false;
  bool AllowClipboardAlways = false;
  bool AllowClipboardRowGrow = true;
  bool AllowClipboardColGrow = true;
  bool AdvanceAuto = false;
  TInsertPosition InsertPosition = TInsertPosition::pInsertBefore;
  bool CursorWalkEditor = false;
  bool MoveRowOnSort = false;
  bool ImproveMaskSel = false;
  bool AlwaysEdit = false;
  bool CopyHTMLTagsToClipboard = true;
  bool LineFeedOnEnter = false;
};

struct THTMLSettings {
  int BorderSize = 1;
  int CellSpacing = 0;
  int CellPadding = 0;
  bool SaveColor = true;
  bool SaveFonts = true;
  std::string FooterFile, HeaderFile, TableStyle, PrefixTag, SuffixTag;
  int Width = 100;
  TIntList ColWidths;
};

enum class TPrintPosition { ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter };
enum class TPrintBorders {
  pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical, pbAroundHorizontal, pbCustom
};
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPrinterOrientation { poPortrait, poLandscape };
enum class TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };

struct TPrintSettings {
  int FooterSize = 0, HeaderSize = 0, LeftSize = 0, RightSize = 0, ColumnSpacing = 0, RowSpacing = 0,
      TitleSpacing = 0, FixedWidth = 0, FixedHeight = 0;
  TPrintPosition Time = TPrintPosition::ppNone, Date = TPrintPosition::ppNone, PageNr = TPrintPosition::ppNone,
                 Title = TPrintPosition::ppNone;
  std::string DateFormat = "dd/mm/yyyy";
  std::string TitleText;
  std::vector<std::string> TitleLines;
  TFontSpec Font, HeaderFont, FooterFont;
  TPrintBorders Borders = TPrintBorders::pbNoborder;
  TPenStyle BorderStyle = TPenStyle::psSolid;
  bool Centered = false, RepeatFixedRows = false, RepeatFixedCols = false, UseFixedHeight = false,
       UseFixedWidth = false, NoAutoSize = false, PrintGraphics = false;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  std::string PagePrefix, PageSuffix, JobName;
  std::string PageNumSep = "/";
  TFitToPage FitToPage = TFitToPage::fpNever;
};

// Alternating row colours. The fields read as they are; the setters repaint
// the grid (OnRepaint): Active always, the colours and lengths only while
// the bands are active.
struct TBands {
  bool Active = false;
  std::uint32_t PrimaryColor = 0x80000018;    // clInfoBk
  int PrimaryLength = 1;
  std::uint32_t SecondaryColor = 0x80000005;  // clWindow
  int SecondaryLength = 1;
  bool Print = false;
  int TotalLength() const { return PrimaryLength + SecondaryLength; }

  void SetActive(bool on) {
    Active = on;
    Repaint();
  }
  void SetPrimaryColor(std::uint32_t c) { Store(PrimaryColor, c); }
  void SetSecondaryColor(std::uint32_t c) { Store(SecondaryColor, c); }
  void SetPrimaryLength(int n) { Store(PrimaryLength, n); }
  void SetSecondaryLength(int n) { Store(SecondaryLength, n); }
  std::function<void()> OnRepaint;

 private:
  template <class T>
  void Store(T& field, T value) {
    field = value;
    if (Active) Repaint();
  }
  void Repaint() const {
    if (OnRepaint) OnRepaint();
  }
};

enum class TBackGroundDisplay { bdTile, bdFixed };
enum class TBackGroundCells { bcNormal, bcFixed };

// The grid's background picture: tiled over the cells, or fixed at Left,
// Top in client coordinates; in the normal or in the fixed cells. Every
// setter stores the value and repaints the whole grid; the bitmap is copied.
class TBackGround {
 public:
  int Top() const { return top_; }
  void SetTop(int v) { Store(top_, v); }
  int Left() const { return left_; }
  void SetLeft(int v) { Store(left_, v); }
  TBackGroundDisplay Display() const { return display_; }
  void SetDisplay(TBackGroundDisplay v) { Store(display_, v); }
  TBackGroundCells Cells() const { return cells_; }
  void SetCells(TBackGroundCells v) { Store(cells_, v); }
  const TBitmap& Bitmap() const { return bitmap_; }
  void SetBitmap(const TBitmap& b) { Store(bitmap_, b); }
  std::function<void()> OnRepaint;

 private:
  template <class T>
  void Store(T& field, const T& value) {
    field = value;
    if (OnRepaint) OnRepaint();
  }
  int top_ = 0, left_ = 0;
  TBackGroundDisplay display_ = TBackGroundDisplay::bdTile;
  TBackGroundCells cells_ = TBackGroundCells::bcNormal;
  TBitmap bitmap_;
};

// Where a cell lies and what the grid knows of it when its colours are decided.
struct TCellColorContext {
  int Col = 0, Row = 0;  // real column
  int ColCount = 0, HiddenCols = 0, FixedCols = 0, FixedRightCols = 0;
  int RowCount = 0, FixedRows = 0, FixedFooters = 0;
  bool ActiveCellShow = false;
  int CurCol = 0, CurRow = 0;
  std::uint32_t GraphicColor = 0x1FFFFFFF;  // the cell graphic's colour; none
};

struct TCellLook {
  std::uint32_t Brush = 0;
  bool ActiveCellFont = false;  // the font becomes ActiveCellFont
};

// The brush and font of a cell, in order: the band of a data cell, the
// active-cell font of the current row's or column's header, the cell
// graphic's colour, and last the grid's event.
TCellLook GetCellColor(const TBands& bands, const TCellColorContext& c, TCellLook look,
                       const std::function<void(TCellLook&)>& onGetCellColor);

}  // namespace qx::grid
