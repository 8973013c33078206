/*
 * Builds HTML tables: it reads cells, rows and the table from attributes and styles, turns them
 * into a grid, and gives that grid widths, heights and places. The constructors collect what was
 * asked for, and AddRow and AddCell fill Rows in source order. Initialize then settles padding and
 * inserts placeholders, so that an index into a row is also a column number; both WidthRange and
 * Layout call it before they measure. ColumnRanges finds the narrowest and widest useful width of
 * the columns and leaves the shares in Percents, in thousandths. Layout turns these into Widths,
 * has FindRowHeights measure the rows, and moves the contents to their places.
 */
#include "html/table.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "html/builtin_pictures.h"
#include "html/drawing_helpers.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

bool AttributeColor(const TAttributeList* attributes, THtmlSymbol symbol, std::int32_t& color) {
  // False when the attribute is absent or its text is no colour, so callers can test the result
  // and keep what they had.
  const TAttribute* a = Attribute(attributes, symbol);
  return a && ParseColor(a->Text, false, color);
}

// Spans are counted up to one more than the widest table, so that a huge
// span still makes the table too wide without filling memory.
int SpanOf(const TAttribute* a) { return a && a->Number > 1 ? std::min(a->Number, kColumnSlots) : 1; }

// The widest a cell may ask to be in pixels: far beyond any screen, and
// small enough that the widths of a full row of such cells add up without
// overflowing.
constexpr int kMaxCellWidth = 1000000;

// a * b / c with a 64-bit product, rounded to the nearest integer (halves
// away from zero); 0 for a divisor of 0.
int TableMulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  const std::int64_t n = static_cast<std::int64_t>(a) * b;
  std::int64_t q = n / c;
  const std::int64_t r = n % c;
  // The division cuts towards zero, so a remainder of at least half the divisor moves the quotient
  // one step away from zero. Comparing the doubled remainder avoids fractions: 7 / 2 gives 3 with
  // 1 left, and 2 >= 2 makes it 4; -7 / 2 becomes -4 in the same way.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<std::int64_t>(c) : c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

}  // namespace

// ---- cells ----------------------------------------------------------------------

TCellObj::TCellObj(TSectionList* list, const TProperties* properties, TAttributeList* attributes,
                   std::uint8_t vAlign)
    : Content(list), VAlign(vAlign) {
  // Attributes are read first and the style properties after them: where both give a usable
  // background, width or height, the style's value stays.
  std::int32_t color = NoColor;
  if (AttributeColor(attributes, syBgcolor, color)) {
    Content.HasBackground = true;
    Content.BackgroundColor = static_cast<TColorRef>(color);
  }
  if (const TAttribute* a = Attribute(attributes, syBackground)) MakePicture().Name = a->Text;
  ColSpan = SpanOf(Attribute(attributes, syColspan));
  RowSpan = SpanOf(Attribute(attributes, syRowspan));
  if (const TAttribute* a = Attribute(attributes, syWidth)) {
    if (!a->Text.empty() && a->Text.back() == '%') {
      if (a->Number > 0 && a->Number <= 100) {
        // Percentages are kept in tenths of a percent, so 25 becomes 250. ColumnRanges and the
        // code that uses Percents count in the same thousandths. A number outside 1 to 100 leaves
        // the cell without a width.
        SpecWidth = a->Number * 10;
        SpecWidthPercent = true;
      }
    } else if (a->Number > 0) {
      SpecWidth = std::min(a->Number, kMaxCellWidth);
    }
  }
  if (const TAttribute* a = Attribute(attributes, syHeight); a && a->Number > 0) SpecHeight = a->Number;
  // Captions and fillers come without properties and end here; their padding is settled later by
  // Prepare.
  if (!properties) return;
  // The box values are read here only: a table of many cells does not keep
  // them in every cell.
  const int EmSize = properties->EmSize;
  const int ExSize = properties->ExSize;
  const PropValue& width = properties->Value(piWidth);
  if (IsTextValue(width)) {
    const std::string text = Trim(TextOf(width));
    if (!text.empty() && text.back() == '%') {
      double v = 0;
      // A fraction survives as a tenth: 12.5 becomes 125. A value that cannot be read or is not
      // between 0 and 100 leaves the attribute's width in force.
      if (TryStrToFloat(text.substr(0, text.size() - 1), v) && v > 0 && v < 100) {
        SpecWidth = RoundHalfEven(v * 10);
        SpecWidthPercent = true;
      }
    } else {
      const int w = LengthToPixels(text, false, 0, EmSize, ExSize, 0);
      if (w > 0) {
        SpecWidth = std::min(w, kMaxCellWidth);
        // The attribute may have given a percentage, so the flag has to be cleared together with
        // the new pixel width; otherwise the pixels would be read as thousandths.
        SpecWidthPercent = false;
      }
    }
  }
  const PropValue& height = properties->Value(piHeight);
  if (IsTextValue(height)) {
    const int h = LengthToPixels(TextOf(height), false, 0, EmSize, ExSize, 0);
    if (h > 0) SpecHeight = h;
  }
  if (const std::int32_t own = properties->GetOwnBackground(); own != NoColor) {
    Content.HasBackground = true;
    Content.BackgroundColor = static_cast<TColorRef>(own);
  }
  std::string image;
  // An empty name from the style still replaces a picture that the attribute named, but it does
  // not make a picture record for a cell that has none.
  if (properties->GetBackgroundImage(image) && (Picture() || !image.empty())) MakePicture().Name = image;
  // The place of a background picture, for a cell that has one.
  if (TCellPicture* picture = Picture()) properties->GetBackgroundPosition(EmSize, ExSize, picture->Position);
  HasBorderStyle = properties->HasBorderStyle();
  TBoxPixels pixels{};
  ConvertCellPadding(properties->Values.data(), EmSize, ExSize, pixels);
  // The extra record is made only for a cell that needs one, which keeps plain cells small. If a
  // picture has already made it, the paddings must be written too. A side that is still negative
  // is unset, and Prepare gives it the table's padding.
  if (pixels[piPaddingTop] >= 0 || pixels[piPaddingRight] >= 0 || pixels[piPaddingBottom] >= 0 ||
      pixels[piPaddingLeft] >= 0 || extra_) {
    TCellExtra& extra = Extra();
    extra.PaddingTop = pixels[piPaddingTop];
    extra.PaddingRight = pixels[piPaddingRight];
    extra.PaddingBottom = pixels[piPaddingBottom];
    extra.PaddingLeft = pixels[piPaddingLeft];
  }
  if (HasBorderStyle) {
    TBoxValues values{};
    properties->GetBoxValues(values);
    int autoCount = 0;
    TBoxPixels box{};
    ConvertBoxValues(values, 0, 0, EmSize, ExSize, 0, autoCount, box);
    TCellExtra& extra = Extra();
    // Negative results are raised to 0, because Prepare adds the borders into HSpace and VSpace
    // and a negative one would take room away from the content.
    extra.BorderTop = std::max(0, box[piBorderTopWidth]);
    extra.BorderRight = std::max(0, box[piBorderRightWidth]);
    extra.BorderBottom = std::max(0, box[piBorderBottomWidth]);
    extra.BorderLeft = std::max(0, box[piBorderLeftWidth]);
    const PropValue& c = properties->Value(piBorderColor);
    if (IsIntValue(c)) extra.BorderColor = std::get<std::int32_t>(c);
  }
  properties->GetPageBreaks(BreakBefore, BreakAfter, AvoidBreakInside);
}

std::unique_ptr<TCellObj> TCellObj::Filler(TSectionList* list, int rowSpan, bool charge) {
  // The cells a table fills its spans with are charged as they are made
  // (those of a column span when the parser added the cell).
  if (list && charge) list->Charge(kSectionBytes);
  auto cell = std::make_unique<TCellObj>(list, nullptr, nullptr);
  // A column span of 0 marks a place covered by another cell: ColumnRanges skips it, and in
  // FindRowHeights it adds up to no width. A row span of 0 also keeps it out of the row measuring.
  cell->ColSpan = 0;
  cell->RowSpan = rowSpan;
  // Settles any unset padding at 0 right away, so a filler does not take on the table's cell
  // padding and widen its column or heighten its row.
  cell->Prepare(0);
  return cell;
}

TCellObj::TCellObj(TSectionList* list, const TCellObj& source)
    : Content(list, source.Content),
      ColSpan(source.ColSpan),
      RowSpan(source.RowSpan),
      Width(source.Width),
      Height(source.Height),
      ContentHeight(source.ContentHeight),
      SpecHeight(source.SpecHeight),
      ContentOffset(source.ContentOffset),
      SpecWidth(source.SpecWidth),
      HSpace(source.HSpace),
      VSpace(source.VSpace),
      VAlign(source.VAlign),
      SpecWidthPercent(source.SpecWidthPercent),
      HasBorderStyle(source.HasBorderStyle),
      BreakBefore(source.BreakBefore),
      BreakAfter(source.BreakAfter),
      AvoidBreakInside(source.AvoidBreakInside),
      padding_(source.padding_) {
  // The fields are copied one by one because the record also owns the picture, which is handled
  // separately below. Extra() makes a new record for this cell, so source and copy share nothing
  // here.
  if (source.extra_) {
    TCellExtra& extra = Extra();
    const TCellExtra& from = *source.extra_;
    extra.PaddingTop = from.PaddingTop;
    extra.PaddingRight = from.PaddingRight;
    extra.PaddingBottom = from.PaddingBottom;
    extra.PaddingLeft = from.PaddingLeft;
    extra.BorderTop = from.BorderTop;
    extra.BorderRight = from.BorderRight;
    extra.BorderBottom = from.BorderBottom;
    extra.BorderLeft = from.BorderLeft;
    extra.BorderColor = from.BorderColor;
  }
  const TCellPicture* sourcePicture = source.Picture();
  // The position goes along in any case; the name and image follow only if the new list prints
  // table backgrounds. Without that the copy has a picture record with an empty name, which counts
  // as no picture.
  if (sourcePicture) {
    MakePicture().Position[0] = sourcePicture->Position[0];
    Picture()->Position[1] = sourcePicture->Position[1];
  }
  Content.CellY = source.Content.CellY;
  Content.FirstIndex = source.Content.FirstIndex;
  Content.IndexCount = source.Content.IndexCount;
  if (list && list->PrintTableBackground) {
    Content.HasBackground = source.Content.HasBackground;
    Content.BackgroundColor = source.Content.BackgroundColor;
    if (sourcePicture) {
      TCellPicture& picture = *Picture();
      picture.Name = sourcePicture->Name;
      if (sourcePicture->Image) {
        std::unique_ptr<TFloatingObj> copy = sourcePicture->Image->CreateCopy(list);
        // CreateCopy hands back the base type, so ownership is released and taken up again at once
        // under the image type. This relies on the copy of an image being an image.
        picture.Image.reset(static_cast<TImageObj*>(copy.release()));
      }
    }
  }
}

// Makes the record at first use. The four sides start from padding_, so a cell that moves from one
// common padding to separate sides keeps the same padding, whether Prepare has already run or not.
TCellObj::TCellExtra& TCellObj::Extra() {
  if (!extra_) {
    extra_ = std::make_unique<TCellExtra>();
    extra_->PaddingTop = extra_->PaddingRight = extra_->PaddingBottom = extra_->PaddingLeft = padding_;
  }
  return *extra_;
}

// Goes through Extra(), so asking for a picture also makes the side paddings and borders separate
// values. Use Picture() to look without making anything.
TCellObj::TCellPicture& TCellObj::MakePicture() {
  TCellExtra& extra = Extra();
  if (!extra.Picture) extra.Picture = std::make_unique<TCellPicture>();
  return *extra.Picture;
}

const std::string& TCellObj::BackgroundImageName() const {
  // A lasting empty text, so that a reference can be returned for a cell without a picture.
  static const std::string none;
  const TCellPicture* picture = Picture();
  return picture ? picture->Name : none;
}

void TCellObj::Prepare(int tablePadding) {
  // Only negative paddings are unset and get replaced; a padding of 0 is a real choice and stays.
  // A second call with another table padding therefore changes nothing that is already settled.
  if (padding_ < 0) padding_ = tablePadding;
  if (extra_)
    for (int* p : {&extra_->PaddingTop, &extra_->PaddingRight, &extra_->PaddingBottom, &extra_->PaddingLeft})
      if (*p < 0) *p = tablePadding;
  // Must be settled before widths or heights are measured, since both add these sums to the
  // content. Paddings of 2 and borders of 1 give an HSpace of 6. The cell spacing is not part of
  // it; ColumnRanges and FindRowHeights add that themselves.
  HSpace = PaddingLeft() + BorderLeft() + BorderRight() + PaddingRight();
  VSpace = PaddingTop() + BorderTop() + BorderBottom() + PaddingBottom();
}

// ---- rows -------------------------------------------------------------------------

TCellList::TCellList(TAttributeList* attributes, const TProperties* properties) {
  // Same order as for a cell: attributes first, then the style over them. The row's background and
  // picture are only stored here; Initialize hands them down to the cells that have none of their
  // own.
  std::int32_t color = NoColor;
  if (AttributeColor(attributes, syBgcolor, color)) {
    HasBackground = true;
    BackgroundColor = color;
  }
  if (const TAttribute* a = Attribute(attributes, syBackground)) {
    picture_ = std::make_unique<TRowPicture>();
    picture_->Name = a->Text;
  }
  if (const TAttribute* a = Attribute(attributes, syHeight); a && a->Number > 0) SpecRowHeight = a->Number;
  if (!properties) return;
  if (const std::int32_t own = properties->GetOwnBackground(); own != NoColor) {
    HasBackground = true;
    BackgroundColor = own;
  }
  std::string image;
  if (properties->GetBackgroundImage(image)) {
    if (!picture_) picture_ = std::make_unique<TRowPicture>();
    // An empty name from the style replaces the attribute's, and Initialize takes an empty name as
    // no picture to hand down.
    picture_->Name = image;
  }
  if (picture_) properties->GetBackgroundPosition(properties->EmSize, properties->ExSize, picture_->Position);
  properties->GetPageBreaks(BreakBefore, BreakAfter, AvoidBreakInside);
}

const std::string& TCellList::BackgroundImageName() const {
  static const std::string none;
  return picture_ ? picture_->Name : none;
}

const BackgroundPos* TCellList::BackgroundPosition() const {
  // Two default positions, one for each entry the caller may index, so the result can be read
  // without a null check.
  static const BackgroundPos none[2];
  return picture_ ? picture_->Position : none;
}

TCellList::TCellList(TSectionList* list, const TCellList& source)
    : RowHeight(source.RowHeight),
      SpecRowHeight(source.SpecRowHeight),
      TallestCell(source.TallestCell),
      BackgroundColor(source.BackgroundColor),
      HasBackground(source.HasBackground),
      BreakBefore(source.BreakBefore),
      BreakAfter(source.BreakAfter),
      AvoidBreakInside(source.AvoidBreakInside) {
  // Null places are copied as null. Dropping them would shift the cells to the right of them into
  // other columns. The row's own picture is not copied; in an initialized table the cells already
  // hold it.
  for (const auto& cell : source.Cells) Cells.push_back(cell ? std::make_unique<TCellObj>(list, *cell) : nullptr);
}

void TCellList::Add(std::unique_ptr<TCellObj> cell) {
  if (cell) {
    // A break wish of any one cell counts for the whole row, as a row is the unit that collects
    // them.
    BreakBefore = BreakBefore || cell->BreakBefore;
    BreakAfter = BreakAfter || cell->BreakAfter;
    AvoidBreakInside = AvoidBreakInside || cell->AvoidBreakInside;
    // The row's height is a minimum for its cells: with a row height of 50, a cell asking for 30
    // gets 50 and one asking for 80 keeps 80. It applies to cells added after SpecRowHeight is
    // known.
    if (SpecRowHeight > 0) cell->SpecHeight = std::max(cell->SpecHeight, SpecRowHeight);
  }
  // A null cell is accepted and still takes up a column.
  Cells.push_back(std::move(cell));
}

// ---- the table --------------------------------------------------------------------

ThtmlTable::ThtmlTable(TSectionList* list, TCellBasic* parentCell, const TProperties* properties,
                       TAttributeList* attributes)
    : TTableSection(list), ParentCell(parentCell) {
  (void)properties;
  if (const TAttribute* a = Attribute(attributes, syBorder)) Border = a->Number > 0;
  if (const TAttribute* a = Attribute(attributes, syCellpadding); a && a->Number >= 0)
    CellPadding = std::min(a->Number, 50);
  if (const TAttribute* a = Attribute(attributes, syCellspacing); a && a->Number >= 0)
    CellSpacing = std::min(a->Number, 40);
  // A border adds 2 to the spacing after the limit of 40 was applied, so a bordered table can
  // reach 42. The lower bound of 1 leaves room between cells even if the spacing was negative
  // before.
  if (Border) CellSpacing = std::max(1, CellSpacing + 2);
  std::int32_t color = NoColor;
  if (AttributeColor(attributes, syBordercolorlight, color)) LightColor = color;
  if (AttributeColor(attributes, syBordercolordark, color)) DarkColor = color;
  if (AttributeColor(attributes, syBordercolor, color)) {
    HasBorderColor = true;
    BorderColor = color;
    // The general border colour fills in only those edges that still have their standard system
    // colour, so a light or dark colour given by its own attribute wins. This is why bordercolor
    // is read last.
    if (LightColor == clBtnHighlight) LightColor = color;
    if (DarkColor == clBtnShadow) DarkColor = color;
  }
  // The caption cell exists for every table, even without a caption text; WidthRange and Layout
  // use it without a null check.
  Caption = std::make_unique<TCellObj>(list, nullptr, nullptr, kVAlignTop);
}

ThtmlTable::ThtmlTable(TSectionList* list, const ThtmlTable& source)
    : TTableSection(list, source),
      Initialized(source.Initialized),
      Border(source.Border),
      CaptionOnTop(source.CaptionOnTop),
      TableOffset(source.TableOffset),
      CaptionOffset(source.CaptionOffset),
      ColumnCount(source.ColumnCount),
      TableWidth(source.TableWidth),
      OverallWidth(source.OverallWidth),
      HasPixelWidths(source.HasPixelWidths),
      CaptionHeight(source.CaptionHeight),
      BodyHeight(source.BodyHeight),
      CellPadding(source.CellPadding),
      CellSpacing(source.CellSpacing),
      CaptionMinWidth(source.CaptionMinWidth),
      Widths(source.Widths),
      Percents(source.Percents),
      LightColor(source.LightColor),
      DarkColor(source.DarkColor),
      PaintedX(source.PaintedX),
      HasBorderColor(source.HasBorderColor),
      BorderColor(source.BorderColor),
      ParentCell(source.ParentCell) {
  SpecWidth = source.SpecWidth;
  SpecWidthPercent = source.SpecWidthPercent;
  SpecHeight = source.SpecHeight;
  Float = source.Float;
  // Table backgrounds go into the copy only if its list prints them; the cells' copy constructor
  // follows the same rule.
  if (list && list->PrintTableBackground) {
    HasBackground = source.HasBackground;
    BackgroundColor = source.BackgroundColor;
  }
  FirstIndex = source.FirstIndex;
  IndexCount = source.IndexCount;
  TopY = source.TopY;
  BottomY = source.BottomY;
  OriginY = source.OriginY;
  PaintTop = source.PaintTop;
  PaintBottom = source.PaintBottom;
  PaintHeight = source.PaintHeight;
  // Initialized and the widths were copied above, so these rows must be an exact image of the
  // source grid, fillers and null places included: Initialize will return at once for the copy.
  // The row index is not taken along; Layout builds it.
  for (const auto& row : source.Rows) Rows.push_back(std::make_unique<TCellList>(list, *row));
  Caption = std::make_unique<TCellObj>(list, *source.Caption);
}

TSectionBase* ThtmlTable::CreateCopy(TSectionList* owner) const { return new ThtmlTable(owner, *this); }

TCellList* ThtmlTable::AddRow(std::unique_ptr<TCellList> row) {
  // Rows must not hold null, as the loops over it use each row unchecked; a null argument
  // therefore becomes a plain row.
  if (!row) row = std::make_unique<TCellList>(nullptr, nullptr);
  Rows.push_back(std::move(row));
  // The table owns the row. The pointer holds until Initialize drops the row for lack of room.
  return Rows.back().get();
}

TCellObj* ThtmlTable::AddCell(std::unique_ptr<TCellObj> cell) {
  // A cell that comes before the first row opens a row of its own.
  if (Rows.empty()) AddRow(nullptr);
  // The address is taken before ownership moves to the row. Cells are held by pointer, so it stays
  // good when the row's list grows or gets fillers inserted.
  TCellObj* raw = cell.get();
  Rows.back()->Add(std::move(cell));
  return raw;
}

// ---- the grid ---------------------------------------------------------------------

void ThtmlTable::KeepNamed(std::unique_ptr<TCellList> row) {
  // Takes over a row that is cut from the table. What is left after the sweep is parked in
  // CutRows, so that pointers to its contents stay valid; a row with nothing left is freed on
  // return.
  if (!row) return;
  // Fillers and empty cells hold nothing the page may still name.
  auto& cells = row->Cells;
  std::erase_if(cells, [](const std::unique_ptr<TCellObj>& cell) {
    return !cell || cell->IsFiller() || cell->Content.Items.empty();
  });
  if (cells.empty()) return;
  cells.shrink_to_fit();
  CutRows.push_back(std::move(row));
}

void ThtmlTable::Initialize() {
  // Runs once per table. A second run would find the fillers already in place and insert more of
  // them.
  if (Initialized) return;
  ColumnCount = 0;
  // The rows from From on go: the page has no room for them. What they hold
  // that nothing else names is freed at once.
  const auto dropRows = [&](std::size_t from) {
    // Each row is handed over before the resize, which would otherwise destroy contents that are
    // still referred to. The cut is noted in the list's CutReasons.
    for (std::size_t i = from; i < Rows.size(); ++i) KeepNamed(std::move(Rows[i]));
    Rows.resize(from);
    if (OwnerList) OwnerList->CutReasons |= pcMemory;
  };
  for (std::size_t r = 0; r < Rows.size(); ++r) {
    // Memory is measured once per kRowsPerMeasure rows rather than for each row. A table with
    // fewer rows than that is not measured in this loop.
    if (OwnerList && r % kRowsPerMeasure == kRowsPerMeasure - 1) {
      OwnerList->ChargeHeld();
      if (OwnerList->OverCeiling()) {
        dropRows(r);
        break;
      }
    }
    const auto& row = Rows[r];
    auto& cells = row->Cells;
    // The row's background is handed down before the table's further below, so a cell's own colour
    // comes first, then the row's, then the table's.
    if (row->HasBackground)
      for (const auto& cell : cells)
        if (cell && !cell->Content.HasBackground) {
          cell->Content.HasBackground = true;
          cell->Content.BackgroundColor = static_cast<TColorRef>(row->BackgroundColor);
        }
    // Goes from the last cell to the first, because covered places are inserted behind the current
    // cell: the cells still to be visited keep their index, and the new places are not visited.
    for (int i = static_cast<int>(cells.size()) - 1; i >= 0; --i) {
      TCellObj* cell = cells[static_cast<std::size_t>(i)].get();
      if (!cell) continue;
      // Comes before a row picture is handed down: MakePicture may create the extra record, which
      // then starts from padding that is already settled.
      cell->Prepare(CellPadding);
      if (!row->BackgroundImageName().empty() && cell->BackgroundImageName().empty()) {
        TCellObj::TCellPicture& picture = cell->MakePicture();
        picture.Name = row->BackgroundImageName();
        picture.Position[0] = row->BackgroundPosition()[0];
        picture.Position[1] = row->BackgroundPosition()[1];
      }
      if (cell->SpecWidth > 0 && !cell->SpecWidthPercent) HasPixelWidths = true;
      if (HasBackground && !cell->Content.HasBackground) {
        cell->Content.HasBackground = true;
        cell->Content.BackgroundColor = static_cast<TColorRef>(BackgroundColor);
      }
      if (cell->ColSpan > 1) {
        // A row this wide fails the table whatever follows: no filler is made.
        if (static_cast<int>(cells.size()) + cell->ColSpan - 1 > kMaxTableColumns)
          throw EProcessError("Table has too many Columns");
        // Covered places are null when the cell stays in one row. When it spans rows they must be
        // real fillers with the same row span, since the next step works column by column and
        // pushes each one down. A cell of 3 columns and 2 rows gets two fillers here, and each
        // then reserves its place in the row below.
        const int rowSpan = cell->RowSpan;
        TFreeList<TCellObj> covered;
        covered.reserve(static_cast<std::size_t>(cell->ColSpan - 1));
        for (int k = 1; k < cell->ColSpan; ++k)
          covered.push_back(rowSpan < 2 ? nullptr : TCellObj::Filler(OwnerList, rowSpan, false));
        cells.insert(cells.begin() + i + 1, std::make_move_iterator(covered.begin()),
                     std::make_move_iterator(covered.end()));
      }
    }
    ColumnCount = std::max(ColumnCount, row->Count());
  }
  int rowCount = static_cast<int>(Rows.size());
  // The rows from From on are cut off: the page has no room for the fillers
  // their spans need.
  const auto cutAt = [&](int from) {
    dropRows(static_cast<std::size_t>(from));
    rowCount = from;
    // Spans that reached into the dropped rows are shortened to the rows that remain: a span of 5
    // starting in row 0 becomes 3 when the table is cut at row 3.
    for (int i = 0; i < rowCount; ++i)
      for (const auto& cell : Rows[static_cast<std::size_t>(i)]->Cells)
        if (cell) cell->RowSpan = std::min(cell->RowSpan, rowCount - i);
  };
  // Rows that a row span pushes to the right are followed as far as they
  // go (never further than a table may be wide).
  for (int c = 0; c < std::min(ColumnCount, kColumnSlots); ++c) {
    // Columns are settled from left to right over all rows. When column c is reached, everything
    // to its left is final, so an insertion at index c lands in the true column. Insertions can
    // lengthen rows, which is why the outer loop reads ColumnCount anew each time.
    for (int r = 0; r < rowCount; ++r) {
      auto& cells = Rows[static_cast<std::size_t>(r)]->Cells;
      if (c >= static_cast<int>(cells.size()) || !cells[static_cast<std::size_t>(c)]) continue;
      TCellObj* cell = cells[static_cast<std::size_t>(c)].get();
      // A span may not reach past the last row; the layout code sums row heights over it. Fillers
      // made here have a row span of 0 and so push nothing further.
      cell->RowSpan = std::min(cell->RowSpan, rowCount - r);
      for (int k = 1; k < cell->RowSpan; ++k) {
        if (OwnerList && (r + k) % kRowsPerMeasure == 0) OwnerList->ChargeHeld();
        // Asks for room for the worst case before making anything: an empty row below needs c
        // fillers to reach the column and one more for the span itself.
        if (OwnerList && OwnerList->OverCeiling(kSectionBytes * (c + 1))) {
          cutAt(r + k);
          break;
        }
        auto& below = Rows[static_cast<std::size_t>(r + k)]->Cells;
        while (static_cast<int>(below.size()) < c) below.push_back(TCellObj::Filler(OwnerList, 0));
        // Moves the cells below one column to the right. If the first row is A, B with B spanning
        // two rows, and the second is X, Y, then at column 1 the second row becomes X, filler, Y,
        // and Y ends up in column 2.
        below.insert(below.begin() + c, TCellObj::Filler(OwnerList, 0));
        ColumnCount = std::max(ColumnCount, static_cast<int>(below.size()));
      }
    }
  }
  // Counted afresh, because the running maximum may still include rows that have been dropped
  // since.
  ColumnCount = 0;
  for (const auto& row : Rows) ColumnCount = std::max(ColumnCount, row->Count());
  if (ColumnCount > kMaxTableColumns) throw EProcessError("Table has too many Columns");
  // Set last, so a table refused for its number of columns does not count as initialized.
  Initialized = true;
}

// ---- column widths ----------------------------------------------------------------

void ThtmlTable::ColumnRanges(THtmlCanvas& canvas, bool percentMethod, int reference, ColumnArray& minW,
                              ColumnArray& maxW) {
  // Works by span size: cells of one column set the base, then wider spans top up the columns they
  // cover where those fall short. The results include the cell spacing and each cell's HSpace.
  // With percentMethod the shares go to Percents, and pixel widths become shares of reference;
  // without it Percents is left untouched.
  minW.fill(0);
  maxW.fill(0);
  if (percentMethod) Percents.fill(0);
  const int last = std::min(ColumnCount, kColumnSlots);
  int widestSpan = 1;
  for (int k = 1; k <= widestSpan; ++k) {
    for (const auto& row : Rows) {
      for (int c = 0; c < std::min(row->Count(), last); ++c) {
        TCellObj* cell = row->Cells[static_cast<std::size_t>(c)].get();
        if (!cell || cell->ColSpan < 1) continue;
        // The first round looks at all the cells in range, so the widest span is known when it
        // ends and the outer loop runs just far enough.
        widestSpan = std::max(widestSpan, cell->ColSpan);
        if (cell->ColSpan != k) continue;
        int mn = 0, mx = 0;
        cell->Content.WidthRange(canvas, mn, mx);
        const int h = CellSpacing + cell->HSpace;
        mn += h;
        mx += h;
        const bool pixelWidth = !cell->SpecWidthPercent && cell->SpecWidth > 0;
        int p = 0;
        if (percentMethod) {
          if (cell->SpecWidthPercent)
            p = cell->SpecWidth;
          else if (pixelWidth && reference > 0)
            p = std::min(1000, TableMulDiv(cell->SpecWidth, 1000, reference));
        }
        const auto at = [](ColumnArray& a, int i) -> int& { return a[static_cast<std::size_t>(i)]; };
        if (k == 1) {
          // A wished pixel width replaces the widest width of the content, even a larger one, but
          // does not go below the content's minimum. The minimum itself stays, so the column can
          // still shrink when room is short.
          if (pixelWidth && !percentMethod) mx = std::max(mn, h + cell->SpecWidth);
          at(minW, c) = std::max(at(minW, c), mn);
          at(maxW, c) = std::max(at(maxW, c), mx);
          if (percentMethod) at(Percents, c) = std::max(at(Percents, c), p);
          continue;
        }
        // A span that runs past the last usable column counts only the columns that exist.
        const int end = std::min(c + k, last);
        const int span = end - c;
        int sumMin = 0, sumMax = 0;
        for (int i = c; i < end; ++i) {
          sumMin += at(minW, i);
          sumMax += at(maxW, i);
        }
        if (!percentMethod) {
          if (pixelWidth) {
            // For a span the wished width raises the minimum as well, so minimum and maximum come
            // out equal.
            mn = std::max(mn, cell->SpecWidth);
            mx = std::max(mn, cell->SpecWidth);
          }
          // Widens the span's columns to a total, each in proportion to
          // what it has (the first takes it all when they have nothing).
          const auto widen = [&](ColumnArray& a, int need, int sum) {
            if (sum >= need) return;
            if (sum == 0) {
              at(a, c) = need;
              return;
            }
            // Keeps the columns' proportions: 30 and 10 that must reach 60 are 20 short and grow
            // by 15 and 5, to 45 and 15.
            for (int i = c; i < end; ++i) at(a, i) += TableMulDiv(at(a, i), need - sum, sum);
          };
          widen(minW, mn, sumMin);
          widen(maxW, mx, sumMax);
          continue;
        }
        int j = 0, P = 0;
        std::array<bool, kColumnSlots> hadNone{};
        for (int i = c; i < end; ++i) {
          // Remembers which columns came without a percentage. The step just below may give them
          // one, but the sharing of the maximum still has to tell them apart.
          hadNone[static_cast<std::size_t>(i)] = at(Percents, i) == 0;
          if (at(Percents, i) == 0)
            ++j;
          else
            P += at(Percents, i);
        }
        if (p > 0 || P > 0) {
          // All columns have percentages that add up to less than the span's, so they are scaled
          // up: 200 and 300 under a span of 1000 become 400 and 600. A sum that is already larger
          // is left alone.
          if (j == 0 && P < p) {
            for (int i = c; i < end; ++i) at(Percents, i) = TableMulDiv(at(Percents, i), p, P);
          } else if (j > 0) {
            // What the span's percentage leaves over goes in equal parts to the columns without
            // one: 600 for the span with 200 taken leaves 200 for each of two columns. The bound
            // at 0 covers columns that already exceed the span.
            const int a = std::max(0, (p - P) / j);
            if (a > 0)
              for (int i = c; i < end; ++i)
                if (at(Percents, i) == 0) at(Percents, i) = a;
          }
          const int D = std::max(P, p);
          // The minimum is topped up before the maximum, because it is shared in proportion to the
          // maxima as they were when sumMax was taken. An even split gives the remainder to the
          // first column: 10 over three columns is 4, 3, 3.
          if (const int excess = mn - sumMin; excess > 0) {
            for (int i = c; i < end; ++i) {
              if (j == 0)
                at(minW, i) += TableMulDiv(excess, at(Percents, i), D);
              else if (sumMax > 0)
                at(minW, i) += TableMulDiv(excess, at(maxW, i), sumMax);
              else  // columns with nothing in them share alike
                at(minW, i) += excess / span + (i == c ? excess % span : 0);
            }
          }
          // If some columns had no percentage, only those take the extra maximum; the others are
          // held by their percentages.
          if (const int excess = mx - sumMax; excess > 0) {
            for (int i = c; i < end; ++i) {
              if (j == 0)
                at(maxW, i) += TableMulDiv(excess, at(Percents, i), D);
              else if (hadNone[static_cast<std::size_t>(i)])
                at(maxW, i) += excess / j;
            }
          }
        } else {
          // Without any percentage the span's columns are rescaled to its total: minima of 20 and
          // 30 under a cell that needs 100 become 40 and 60. Columns that are all empty share
          // evenly.
          if (mn > sumMin)
            for (int i = c; i < end; ++i) at(minW, i) = sumMin == 0 ? mn / span : TableMulDiv(mn, at(minW, i), sumMin);
          if (mx > sumMax)
            for (int i = c; i < end; ++i) at(maxW, i) = sumMax == 0 ? mx / span : TableMulDiv(mx, at(maxW, i), sumMax);
        }
      }
    }
  }
}

void ThtmlTable::WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) {
  // Must come first, as it sets ColumnCount and HasPixelWidths, and the next call depends on both.
  Initialize();
  ColumnArray minW{}, maxW{};
  // The same choice of method as in Layout: pixel widths are taken as such only if the table has
  // no width of its own. Otherwise the announced range would not fit the layout that follows.
  ColumnRanges(canvas, !HasPixelWidths || SpecWidth > 0, SpecWidth, minW, maxW);
  int totalMin = 0, totalMax = 0;
  for (int c = 0; c < ColumnCount; ++c) {
    totalMin += minW[static_cast<std::size_t>(c)];
    totalMax += maxW[static_cast<std::size_t>(c)];
  }
  // Each column already contains one cell spacing; the one added here closes the table at the
  // right edge. A width given for the table is a lower bound for both results.
  minWidth = std::max(totalMin + CellSpacing, SpecWidth);
  maxWidth = std::max(totalMax + CellSpacing, SpecWidth);
  int captionMax = 0;
  Caption->Content.WidthRange(canvas, CaptionMinWidth, captionMax);
  // The table is at least as wide as the caption's narrowest form. The caption's widest width is
  // not used, since its text can wrap.
  minWidth = std::max(minWidth, CaptionMinWidth);
  maxWidth = std::max(maxWidth, CaptionMinWidth);
}

void ThtmlTable::DistributeWithPercents(int width, const ColumnArray& minW, const ColumnArray& maxW) {
  // Sets Widths to add up to width. Percentage columns first get their share and the others their
  // minimum; the difference is then given out or taken back. Layout calls it only when the minima
  // fit into width, with Percents filled by ColumnRanges.
  const auto n = static_cast<std::size_t>(ColumnCount);
  std::vector<bool> fixed(n, false);
  bool allPercent = true;
  for (std::size_t c = 0; c < n; ++c) {
    if (Percents[c] > 0) {
      const int share = TableMulDiv(width, Percents[c], 1000);
      Widths[c] = std::max(minW[c], share);
      // A column whose content needs more than its share stays at its minimum and takes no part in
      // the later give and take.
      fixed[c] = minW[c] > share;
    } else {
      Widths[c] = minW[c];
      allPercent = false;
    }
  }
  int total = 0;
  for (std::size_t c = 0; c < n; ++c) total += Widths[c];
  int excess = total - width;
  const auto unfixedPercents = [&] {
    int sum = 0;
    for (std::size_t c = 0; c < n; ++c)
      if (Percents[c] > 0 && !fixed[c]) sum += Percents[c];
    return sum;
  };
  if (excess < 0) {
    const int room = -excess;
    if (allPercent) {
      if (const int sum = unfixedPercents(); sum > 0)
        for (std::size_t c = 0; c < n; ++c)
          if (!fixed[c]) Widths[c] += TableMulDiv(room, Percents[c], sum);
    } else {
      // S is how much the columns without a percentage could still use. If that is less than half
      // the room, they share it evenly, as their wishes would say little; otherwise by wish. With
      // 100 to give, ranges of 60 and 20 add up to 80, and the columns get 75 and 25.
      int S = 0, count = 0;
      for (std::size_t c = 0; c < n; ++c)
        if (Percents[c] == 0) {
          S += maxW[c] - minW[c];
          ++count;
        }
      for (std::size_t c = 0; c < n; ++c) {
        if (Percents[c] != 0) continue;
        if (S <= 0 || S < room / 2)
          Widths[c] += room / count;
        else
          Widths[c] += TableMulDiv(room, maxW[c] - minW[c], S);
      }
    }
  } else if (excess > 0) {
    // Takes the surplus from the percentage columns. One that would fall below its minimum is set
    // to it and fixed, and what it gave up is deducted. That leaves more for the rest to bear, so
    // the test is repeated, at most four times or until nothing changes.
    for (int pass = 0; pass < 4; ++pass) {
      const int sum = unfixedPercents();
      if (sum == 0) break;
      bool changed = false;
      for (std::size_t c = 0; c < n; ++c) {
        if (Percents[c] == 0 || fixed[c]) continue;
        if (Widths[c] - TableMulDiv(excess, Percents[c], sum) < minW[c]) {
          excess -= Widths[c] - minW[c];
          Widths[c] = minW[c];
          fixed[c] = true;
          changed = true;
        }
      }
      if (!changed) break;
    }
    if (const int sum = unfixedPercents(); sum > 0) {
      const int give = excess;
      for (std::size_t c = 0; c < n; ++c)
        if (Percents[c] > 0 && !fixed[c]) Widths[c] -= TableMulDiv(give, Percents[c], sum);
    }
  }
  total = 0;
  for (std::size_t c = 0; c < n; ++c) total += Widths[c];
  // A table without columns has no first column to correct below.
  if (n == 0) return;
  // Rounded shares can miss the width by a few pixels. A shortfall goes to the first column; an
  // overshoot is taken from the first column that is not held at its minimum.
  if (total < width) {
    Widths[0] += width - total;
  } else if (total > width) {
    for (std::size_t c = 0; c < n; ++c)
      if (!fixed[c]) {
        Widths[c] -= total - width;
        break;
      }
  }
}

// ---- layout -----------------------------------------------------------------------

void ThtmlTable::FindRowHeights(THtmlCanvas& canvas, std::vector<int>& heights) {
  // Sets one height per row, each including one cell spacing. Needs final Widths. As with the
  // columns, cells of one row come first and taller spans then add what their rows lack. Fillers
  // with a row span of 0 match no round.
  const int rowCount = static_cast<int>(Rows.size());
  heights.assign(static_cast<std::size_t>(rowCount), 0);
  int tallestSpan = 1;
  for (int k = 1; k <= tallestSpan; ++k) {
    for (int r = 0; r + k <= rowCount; ++r) {
      const TCellList& row = *Rows[static_cast<std::size_t>(r)];
      int need = 0;
      for (int c = 0; c < row.Count(); ++c) {
        TCellObj* cell = row.Cells[static_cast<std::size_t>(c)].get();
        if (!cell) continue;
        tallestSpan = std::max(tallestSpan, cell->RowSpan);
        if (cell->RowSpan != k) continue;
        cell->Width = 0;
        for (int i = c; i < std::min(c + cell->ColSpan, ColumnCount); ++i) cell->Width += Widths[static_cast<std::size_t>(i)];
        cell->ContentHeight = 0;
        if (!cell->Empty()) {
          // The column widths contain the spacing and the cell's own padding and borders, so both
          // come off again: 100 with an HSpace of 8 and a spacing of 2 leaves 90 for the content.
          // Layout computes the same number to recognize this measurement.
          const int width = cell->Width - cell->HSpace - CellSpacing;
          const int pass = CurrentLayoutPass();
          if (pass != 0 && cell->MeasuredPass == pass && cell->MeasuredWidth == width) {
            // Laid out at this width already in this pass; the layout at
            // the row's place below follows as always.
            cell->ContentHeight = cell->MeasuredHeight;
          } else {
            // A trial layout at position 0 with an index of its own: the document index of the
            // table must not advance until the cells are put in their real places.
            int maxWidth = 0, docIndex = 0;
            cell->ContentHeight = cell->Content.DoLayout(canvas, 0, width, 32000, maxWidth, docIndex);
            // The pass is read again, as it may have changed during the cell's layout; a
            // measurement is kept only if it belongs to the pass in which it began. Pass 0 keeps
            // nothing.
            if (pass != 0 && pass == CurrentLayoutPass()) {
              cell->MeasuredPass = pass;
              cell->MeasuredWidth = width;
              cell->MeasuredHeight = cell->ContentHeight;
            }
          }
        }
        need = std::max(need, std::max(cell->ContentHeight + cell->VSpace, cell->SpecHeight));
      }
      need += CellSpacing;
      if (k == 1) {
        heights[static_cast<std::size_t>(r)] = need;
        continue;
      }
      int sum = 0;
      for (int i = r; i < r + k; ++i) sum += heights[static_cast<std::size_t>(i)];
      if (sum < need) {
        // The lack is spread evenly, and the last row takes the remainder: rows of 20 and 20 under
        // a cell that needs 47 get 3 each, and the last gets 1 more, giving 23 and 24.
        const int more = (need - sum) / k;
        for (int i = r; i < r + k; ++i) heights[static_cast<std::size_t>(i)] += more;
        heights[static_cast<std::size_t>(r + k - 1)] += need - sum - more * k;
      }
    }
  }
}

int ThtmlTable::Layout(THtmlCanvas& canvas, int, int y, int, int, int, int availableHeight,
                       IndentManagerBasic& indents, int& maxWidth, int& docIndex) {
  OriginY = TopY = PaintTop = y;
  FirstIndex = docIndex;
  // The baseline is claimed only while it is still 0, and that is tested before any cell is laid
  // out. At the end the table writes its own bottom there, whatever the contents have set
  // meanwhile.
  int* marker = OwnerList && OwnerList->MarkerBaseline && *OwnerList->MarkerBaseline == 0 ? OwnerList->MarkerBaseline
                                                                                           : nullptr;
  int available = indents.RightSide(y) - indents.LeftIndent(y);
  const bool specified = SpecWidth >= 1;
  if (specified) available = SpecWidth;
  // One spacing is set aside for the right edge, because the columns hold only one each. The floor
  // of 20 keeps the divisions and shares below meaningful in a very narrow place.
  const int W = std::max(available - CellSpacing, 20);

  Initialize();
  ColumnArray minW{}, maxW{};
  const auto totals = [&](int& totalMin, int& totalMax) {
    totalMin = totalMax = 0;
    for (int c = 0; c < ColumnCount; ++c) {
      totalMin += minW[static_cast<std::size_t>(c)];
      totalMax += maxW[static_cast<std::size_t>(c)];
    }
  };
  const auto n = static_cast<std::size_t>(ColumnCount);
  int totalMin = 0, totalMax = 0;
  Widths.fill(0);
  if (HasPixelWidths && !specified) {
    ColumnRanges(canvas, false, 0, minW, maxW);
    totals(totalMin, totalMax);
    // Between the two totals each column gets its minimum plus a part of its range: minima 50 and
    // 100, maxima 150 and 200 and a W of 250 give 100 and 150.
    if (totalMin < W && W < totalMax) {
      const int range = totalMax - totalMin, extra = W - totalMin;
      for (std::size_t c = 0; c < n; ++c)
        Widths[c] = range > 0 ? minW[c] + TableMulDiv(maxW[c] - minW[c], extra, range)
                              : minW[c] + TableMulDiv(minW[c], extra, totalMin);
    } else {
      // With room for everything the columns take their widest width and the table stays narrower
      // than W; with too little they keep their minima and it becomes wider.
      for (std::size_t c = 0; c < n; ++c) Widths[c] = totalMin < W ? maxW[c] : minW[c];
    }
  } else {
    // Fills Percents with shares of W, which the branches below read and partly change.
    ColumnRanges(canvas, true, W, minW, maxW);
    totals(totalMin, totalMax);
    if (totalMin >= W) {
      for (std::size_t c = 0; c < n; ++c) Widths[c] = minW[c];
    } else if (specified) {
      DistributeWithPercents(W, minW, maxW);
    } else {
      int T = 0;
      // Percentages that add up to more than 1000 cannot all be met, so they are ignored and the
      // plain spread at the end is used.
      for (std::size_t c = 0; c < n; ++c) T += Percents[c];
      bool done = false;
      if (T > 0 && T <= 1000) {
        int nonPc = 0, need = 0;
        for (std::size_t c = 0; c < n; ++c) {
          if (Percents[c] == 0)
            nonPc += maxW[c];
          else
            need = std::max(need, TableMulDiv(maxW[c], 1000, Percents[c]));
        }
        // Finds the table width at which all columns reach their maximum and the percentages hold.
        // A 50 percent column of 300 asks for 600; others of 100 in the remaining half ask for
        // 200; so 600 is needed. If percentages take everything and other columns still want room,
        // 30000 stands for a width hardly to be had.
        need = std::max(need, T > 999 ? (nonPc < 1 ? 0 : 30000) : TableMulDiv(nonPc, 1000, 1000 - T));
        if (W >= need) {
          // The table takes the width it needs, not all of W. In the example above the first
          // column gets 300 and the remaining 300 go to the other columns by their maxima.
          const int rest = TableMulDiv(need, 1000 - T, 1000);
          for (std::size_t c = 0; c < n; ++c)
            Widths[c] = Percents[c] > 0 ? TableMulDiv(need, Percents[c], 1000)
                                        : (nonPc == 0 ? 0 : TableMulDiv(maxW[c], rest, nonPc));
          done = true;
        } else {
          int target = W;
          for (;;) {
            // W is too narrow for that width. Each round first takes the percentage from columns
            // whose share would not hold their minimum; they then count with the others. Then it
            // checks whether shares and minima fit together.
            int shares = 0, others = 0, left = 0;
            for (std::size_t c = 0; c < n; ++c)
              if (Percents[c] > 0 && TableMulDiv(W, Percents[c], 1000) < minW[c]) Percents[c] = 0;
            for (std::size_t c = 0; c < n; ++c) {
              if (Percents[c] > 0) {
                shares += TableMulDiv(W, Percents[c], 1000);
                ++left;
              } else {
                others += minW[c];
              }
            }
            if (left == 0) break;
            if (W < shares + others) {
              // Shrinks the percentages to what the other columns leave.
              const int fit = std::min(W - others, target - 1);
              // The target falls by at least 1 in each round, so the loop ends even when rounding
              // leaves the percentages as they were.
              target = fit;
              if (fit <= 0 || shares <= 0) {
                for (std::size_t c = 0; c < n; ++c) Percents[c] = 0;
                break;
              }
              for (std::size_t c = 0; c < n; ++c)
                if (Percents[c] > 0) Percents[c] = TableMulDiv(Percents[c], fit, shares);
              continue;
            }
            // Minimum and maximum are both set to the share, so the spread below leaves these
            // columns exactly there and moves only the others. It uses the totals, which therefore
            // must be taken again.
            for (std::size_t c = 0; c < n; ++c)
              if (Percents[c] > 0) minW[c] = maxW[c] = TableMulDiv(W, Percents[c], 1000);
            totals(totalMin, totalMax);
            break;
          }
        }
      }
      if (!done) {
        if (W < totalMax && totalMax != totalMin) {
          for (std::size_t c = 0; c < n; ++c)
            Widths[c] = minW[c] + TableMulDiv(maxW[c] - minW[c], W - totalMin, totalMax - totalMin);
        } else {
          for (std::size_t c = 0; c < n; ++c) Widths[c] = maxW[c];
        }
      }
    }
  }

  TableWidth = CellSpacing;
  for (std::size_t c = 0; c < n; ++c) TableWidth += Widths[c];
  int captionMax = 0;
  Caption->Content.WidthRange(canvas, CaptionMinWidth, captionMax);
  OverallWidth = std::max(TableWidth, CaptionMinWidth);

  std::vector<int> heights;
  // Needs the widths just settled, since the breaking of lines decides the height of a cell.
  FindRowHeights(canvas, heights);

  SectionHeight = 0;
  int captionTop = 0;
  // A caption on top is laid out before the cells and one at the bottom after them, so that
  // docIndex runs in the order of the page.
  if (CaptionOnTop) {
    int captionWidth = 0;
    CaptionHeight = Caption->Content.DoLayout(canvas, y, OverallWidth, availableHeight, captionWidth, docIndex);
    captionTop = CaptionHeight;
    y += CaptionHeight;
    SectionHeight = CaptionHeight;
  }

  const int rowCount = static_cast<int>(Rows.size());
  int sum = 0;
  for (int h : heights) sum += h;
  if (rowCount > 0 && SpecHeight - CellSpacing > sum) {
    // A wished table height is a minimum. The missing part is split evenly and the last row takes
    // the remainder: 47 pixels over three rows are 15, 15 and 17.
    const int more = (SpecHeight - sum - CellSpacing) / rowCount;
    for (int r = 0; r + 1 < rowCount; ++r) heights[static_cast<std::size_t>(r)] += more;
    heights.back() += SpecHeight - CellSpacing - sum - more * (rowCount - 1);
  }

  for (int r = 0; r < rowCount; ++r) {
    TCellList& row = *Rows[static_cast<std::size_t>(r)];
    row.RowHeight = heights[static_cast<std::size_t>(r)];
    SectionHeight += row.RowHeight;
    row.TallestCell = 0;
    for (const auto& cellPtr : row.Cells) {
      TCellObj* cell = cellPtr.get();
      if (!cell) continue;
      cell->Height = 0;
      for (int i = r; i < std::min(r + cell->RowSpan, rowCount); ++i) cell->Height += heights[static_cast<std::size_t>(i)];
      row.TallestCell = std::max(row.TallestCell, cell->Height);
      if (cell->Empty()) continue;
      const int d = cell->Height - cell->ContentHeight - CellSpacing - cell->VSpace;
      // The free height goes below the content for top, half above it for middle, and wholly above
      // it for the remaining alignments.
      cell->ContentOffset = cell->VAlign == kVAlignTop ? 0 : cell->VAlign == kVAlignMiddle ? d / 2 : d;
      const int contentY = y + CellSpacing + cell->PaddingTop() + cell->BorderTop() + cell->ContentOffset;
      const int contentWidth = cell->Width - CellSpacing - cell->HSpace;
      // The content was laid out at this width when the rows were measured
      // (or by the table's last layout in this pass): moved to its place,
      // its lines are not broken again.
      const int pass = CurrentLayoutPass();
      const bool measured = pass != 0 && cell->MeasuredPass == pass && cell->MeasuredWidth == contentWidth;
      // If the content cannot simply be moved, it is laid out in full here. Either way docIndex is
      // passed on, so the cells number their contents in order.
      if (!measured || !cell->Content.MoveLaidOut(contentY, docIndex)) {
        int cellWidth = 0;
        cell->Content.DoLayout(canvas, contentY, contentWidth, availableHeight, cellWidth, docIndex);
      }
      // Cleared at each layout and set again only when the picture could be had, so an earlier
      // answer does not linger.
      cell->TilePending = false;
      if (!cell->BackgroundImageName().empty() && OwnerList && OwnerList->ShowImages) {
        TCellObj::TCellPicture& picture = *cell->Picture();
        // The image object is made once and kept for later layouts; only its size is worked out
        // again.
        if (!picture.Image) picture.Image = TImageObj::CreateBackground(OwnerList, picture.Name);
        picture.Image->SizeFor(OwnerList, canvas, nullptr, 100);
        if (picture.Image->Picture == &ErrorImageBitmap()) {
          // A picture that cannot be had is not asked for again.
          picture.Image.reset();
          picture.Name.clear();
        } else {
          picture.Image->SizeFixed = true;
          cell->TilePending = true;
        }
      }
    }
    y += row.RowHeight;
  }

  // Dropped first, since it describes the rows of the previous layout; a table of fewer than 16
  // rows goes without one.
  rowIndex_.reset();
  if (rowCount >= 16) {
    rowIndex_ = std::make_unique<TRowIndex>();
    rowIndex_->Tops.reserve(static_cast<std::size_t>(rowCount) + 1);
    rowIndex_->Reach.reserve(static_cast<std::size_t>(rowCount));
    int top = 0, reach = INT_MIN;
    for (const auto& row : Rows) {
      rowIndex_->Tops.push_back(top);
      // The furthest bottom of any cell up to this row, so the list never falls from one row to
      // the next. With rows of 20 and a first cell over three of them, Reach begins 60, 60, 60,
      // 80, while Tops begins 0, 20, 40, 60.
      reach = std::max(reach, top + row->TallestCell);
      rowIndex_->Reach.push_back(reach);
      top += row->RowHeight;
    }
    // One entry more than there are rows: the end of the last row.
    rowIndex_->Tops.push_back(top);
  }

  SectionHeight += CellSpacing;
  // The height of the grid alone, including the closing spacing; a caption at the bottom is placed
  // right after it.
  BodyHeight = SectionHeight - captionTop;
  if (!CaptionOnTop) {
    int captionWidth = 0;
    CaptionHeight =
        Caption->Content.DoLayout(canvas, OriginY + BodyHeight, OverallWidth, availableHeight, captionWidth, docIndex);
    SectionHeight += CaptionHeight;
  }

  CaptionOffset = 0;
  // When the caption is wider than the grid, the grid is centred within the overall width.
  TableOffset = OverallWidth > TableWidth ? (OverallWidth - TableWidth) / 2 : 0;
  IndexCount = docIndex - FirstIndex;
  maxWidth = OverallWidth;
  PaintHeight = SectionHeight;
  BottomY = PaintBottom = OriginY + SectionHeight;
  // Written last, so the table's bottom replaces any baseline set by the contents.
  if (marker) *marker = OriginY + SectionHeight;
  return SectionHeight;
}

}  // namespace qx::html
