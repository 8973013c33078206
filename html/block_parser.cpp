// The block-level part of the document parser: paragraphs, line breaks,
// headings, rules, lists and their items, ADDRESS, BLOCKQUOTE, CENTER, DIV
// and FORM, preformatted text, plain-text documents and tables.
#include <algorithm>
#include <limits>

#include "html/block.h"
#include "html/block_variants.h"
#include "html/css_parser.h"
#include "html/html_parser.h"
#include "html/parser_symbol_sets.h"
#include "html/rules_and_breaks.h"
#include "html/section_list.h"
#include "html/table.h"
#include "html/text_section.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

bool IsMarkerList(THtmlSymbol sy) { return sy == syOl || sy == syUl || sy == syDir || sy == syMenu; }
bool IsList(THtmlSymbol sy) { return IsMarkerList(sy) || sy == syDl; }

}  // namespace

// Reads ALIGN without regard to letter case and takes "middle" as "center". A missing or unknown
// value gives an empty string, which ApplyAlign treats as no change, so the inherited alignment
// stays in force.
std::string THtmlParser::AlignFromAttribute() const {
  const TAttribute* a = tok_.Attributes.Find(syAlign);
  if (!a) return {};
  const std::string align = LowerCase(a->Text);
  if (align == "left" || align == "center" || align == "right" || align == "justify") return align;
  return align == "middle" ? "center" : std::string();
}

void THtmlParser::ApplyAlign(const std::string& align) {
  if (!align.empty()) TopProperties().SetFromAttribute(piTextAlign, align);
}

// Builds the block from the top of the property stack, so the caller has to push the tag's
// properties first. The current cell becomes the owner, then cell_ moves to the block's own
// content so that whatever is parsed next lands inside it. The caller keeps the returned pointer
// and sets cell_ back to its OwnerCell when the element ends.
TBlock* THtmlParser::OpenBlock(TAttributeList* attributes) {
  const TProperties& top = TopProperties();
  auto block = std::make_unique<TBlock>(list_, cell_, top.Tag, top.ElemClass);
  block->InitFromProperties(top, attributes);
  TBlock* raw = block.get();
  cell_->Add(std::move(block));
  cell_ = &raw->Content;
  return raw;
}

// If the content gives up the bottom margin of its last block, this block takes a margin of 14 in
// its place, marked as a default. If there was nothing to drop, the block keeps the margin it has.
void THtmlParser::DropLastMargin(TBlock& block) {
  if (!block.Content.DropLastBottomMargin()) return;
  block.SourceBox.MarginBottom = 14;
  block.BottomIsDefault = true;
}

// Reads one paragraph up to the end of the text, a terminator or a symbol outside
// kParagraphContent. That symbol stays current for the caller, except a P end tag, which is passed
// over.
void THtmlParser::ParseParagraph(const TSymbolSet& terminators) {
  CloseSection();
  tok_.SkipBlanks();
  // The paragraph keeps its own attributes: the tokenizer reads on before
  // the block is made.
  std::string align = AlignFromAttribute();
  std::unique_ptr<TAttributeList> own = CopyAttributes(tok_.Attributes);
  Next();
  // A run of P tags with nothing between them makes a single block, and the last start tag
  // decides: ALIGN=left directly followed by a P with ALIGN=right gives one right-aligned
  // paragraph.
  while (Sy() == syP || Sy() == syPEnd) {
    if (Sy() == syP) {
      align = AlignFromAttribute();
      own = CopyAttributes(tok_.Attributes);
    }
    Next();
  }
  PushProperties("p", *own);
  ApplyAlign(align);
  TBlock* block = OpenBlock(own.get());
  for (;;) {
    const THtmlSymbol sy = Sy();
    // Terminators are tested before the content set, so a symbol found in both ends the paragraph.
    if (sy == syEof || terminators.Contains(sy) || !kParagraphContent.Contains(sy)) break;
    if (sy == syUnknownTag)
      Next();
    else
      ParseElement();
  }
  // The section is closed while cell_ and the property stack still belong to the paragraph; both
  // are put back afterwards.
  CloseSection();
  PopToTag("p");
  cell_ = block->OwnerCell;
  if (Sy() == syPEnd) Next();
}

// Without CLEAR the break character goes into the running section, which is made if there is none,
// so a lone BR still has a section to stand in. With CLEAR no character is added. Either way a new
// section follows that receives the BR's attributes, which is why Next comes last.
void THtmlParser::ParseBreak() {
  if (tok_.Attributes.Find(syClear)) {
    CloseSection();
  } else {
    if (!section_) NewSection(false);
    section_->AppendChar(BreakChar, tok_.TagPos);
    CloseSection();
  }
  NewSection(false, &tok_.Attributes);
  Next();
}

void THtmlParser::ParseHeading() {
  const int level = tok_.HeadingLevel;
  // A level outside 1 to 6 has no tag name to look up, so the tag is passed over and its text is
  // read as ordinary content.
  if (level < 1 || level > 6) {
    Next();
    return;
  }
  CloseSection();
  const std::string tag = "h" + std::to_string(level);
  PushProperties(tag);
  ApplyAlign(AlignFromAttribute());
  // Next replaces the tokenizer's attributes, and the block and its first section are made after
  // it, so they work from this copy.
  std::unique_ptr<TAttributeList> own = CopyAttributes(tok_.Attributes);
  tok_.SkipBlanks();
  Next();
  // A CENTER directly after the heading tag centers the heading itself, overriding its ALIGN, and
  // opens no element of its own.
  if (Sy() == syCenter) {
    TopProperties().SetFromAttribute(piTextAlign, std::string("center"));
    Next();
  }
  TBlock* block = OpenBlock(own.get());
  NewSection(true, own.get());
  // Paragraphs may stand inside the heading. Any symbol that is neither P, unknown nor in
  // kHeadingContent ends it, so an unclosed heading stops there and leaves that symbol to the
  // caller.
  for (;;) {
    const THtmlSymbol sy = Sy();
    if (sy == syP)
      ParseParagraph(TSymbolSet{});
    else if (sy == syUnknownTag)
      Next();
    else if (kHeadingContent.Contains(sy))
      ParseElement();
    else
      break;
  }
  CloseSection();
  PopToTag(tag);
  cell_ = block->OwnerCell;
  if (Sy() == syHEnd) Next();
}

void THtmlParser::ParseRule() {
  CloseSection();
  PushProperties("hr");
  auto rule = std::make_unique<THorzLine>(list_, &tok_.Attributes, &TopProperties());
  auto block = std::make_unique<THRBlock>(list_, cell_);
  block->InitFromProperties(TopProperties(), &tok_.Attributes);
  // The block refers to the rule by plain pointer while its content, filled below, owns it.
  // RuleAlign is copied too because THRBlock::ResolveWidth places the rule by it. cell_ does not
  // move here, so there is nothing to restore.
  block->Rule = rule.get();
  block->RuleAlign = rule->RuleAlign;
  THRBlock* raw = block.get();
  cell_->Add(std::move(block));
  raw->Content.Add(std::move(rule));
  PopToTag("hr");
  DropSection();
  Next();
}

// Also serves ADDRESS and BLOCKQUOTE, which are read like lists without markers. On true the
// symbol that ended the list is still current, and the caller passes over it unless it is one of
// its terminators. On false the nesting was too deep and the start tag has already been passed
// over, so the caller must not call Next again.
bool THtmlParser::ParseList(THtmlSymbol listSymbol, const TSymbolSet& terminators) {
  if (nesting_ >= kMaxNestingDepth) {
    Next();
    return false;
  }
  int number = 1;
  char numbering = '1';
  bool plain = false;
  if (listSymbol == syOl) {
    // A negative START is ignored. START=5 numbers the items 5, 6, 7.
    if (const TAttribute* a = tok_.Attributes.Find(syStart); a && a->Number >= 0) number = a->Number;
    if (const TAttribute* a = tok_.Attributes.Find(syType); a && !a->Text.empty()) numbering = a->Text[0];
  } else if (listSymbol == syUl) {
    plain = tok_.Attributes.Find(syPlain) != nullptr;
  }
  CloseSection();
  const std::string tag = TagNameOf(listSymbol);
  PushProperties(tag);
  TBlock* block = OpenBlock(&tok_.Attributes);
  block->MarkerRoom = IsMarkerList(listSymbol);
  // Where EndSymbolOf sets no end symbol, syEof remains and the list runs to a terminator or the
  // end of the text.
  THtmlSymbol ownEnd = syEof;
  EndSymbolOf(listSymbol, ownEnd);
  Next();
  if (!kEmptyListEnds.Contains(Sy())) {
    ++nesting_;
    // Only lists with markers count as a level, since the level picks the bullet shape. A DL
    // between two ULs therefore does not change the inner list's bullet.
    if (IsMarkerList(listSymbol)) ++listLevel_;
    for (;;) {
      const THtmlSymbol sy = Sy();
      if (sy == syEof || sy == ownEnd || terminators.Contains(sy)) break;
      switch (sy) {
        case syP: ParseParagraph(terminators); break;
        case syOl:
        case syUl:
        case syDir:
        case syMenu:
        case syDl:
          // ParseList leaves the inner list's end symbol current. It is passed over here, but a
          // terminator must stay so that this loop sees it and ends as well.
          if (ParseList(sy, terminators) && !terminators.Contains(Sy())) Next();
          break;
        case syLi:
        case syDd:
        case syDt:
          ParseListItem(listSymbol, sy, number, terminators, plain, numbering);
          // The counter stops at the largest number it can show.
          if (number < std::numeric_limits<int>::max()) ++number;
          break;
        case syAddress:
        case syBlockquote: ParseBlockElement(sy, terminators); break;
        case syCenter:
        case syForm:
        // These bodies also stop at the symbols of kInListEnds, which brings control back to this
        // loop even if their end tag is absent.
        case syDiv: ParseBlockElement(sy, Join(terminators, kInListEnds)); break;
        default:
          if (kCommonSet.Contains(sy))
            ParseElement();
          else
            Next();
      }
    }
    if (IsMarkerList(listSymbol)) --listLevel_;
    --nesting_;
    CloseSection();
    DropLastMargin(*block);
  } else {
    CloseSection();
  }
  PopToTag(tag);
  cell_ = block->OwnerCell;
  return true;
}

// Reads one item. The symbol that ends it, such as the next LI, stays current for the caller. A
// listKind that names no list gives an item of kind kItemOutsideList.
void THtmlParser::ParseListItem(THtmlSymbol listKind, THtmlSymbol itemSymbol, int number,
                                const TSymbolSet& terminators, bool plain, char numberingType) {
  CloseSection();
  const std::string tag = TagNameOf(itemSymbol);
  PushProperties(tag);
  const TProperties& top = TopProperties();
  auto item = std::make_unique<TBlockLI>(list_, cell_, listKind, plain, numberingType, number, listLevel_, nullptr);
  item->InitFromProperties(top, &tok_.Attributes);
  // The constructor applies the same rule, but InitFromProperties has worked on the box since
  // then. The 16 pixels are the room in which Paint draws the marker.
  if (item->ListKind == kItemOutsideList && item->SourceBox.MarginLeft == 0) item->SourceBox.MarginLeft = 16;
  // A bullet style from the properties replaces the one derived from the tag; lbBlank means none
  // was given. The cast needs both enumerations to keep the same numbering.
  if (const BulletStyle bullet = top.GetBulletStyle(); bullet != lbBlank)
    item->Bullet = static_cast<TBulletStyle>(bullet);
  item->MarkerFont = top.GetFont();
  if (const std::string image = top.GetBulletImage(); !image.empty())
    item->MarkerImage = TImageObj::CreateBackground(list_, image);
  TBlockLI* raw = item.get();
  cell_->Add(std::move(item));
  cell_ = &raw->Content;
  NewSection(true);
  tok_.SkipBlanks();
  Next();
  for (;;) {
    const THtmlSymbol sy = Sy();
    if (sy == syP) {
      // Inside a list a P belongs to the item, while an item without a list ends there and leaves
      // the P to its caller.
      if (listKind == syNoList) break;
      ParseParagraph(TSymbolSet{});
    } else if (kItemContent.Contains(sy)) {
      ParseElement();
    } else if (IsList(sy)) {
      if (ParseList(sy, terminators)) {
        raw->Content.DropLastBottomMargin();
        if (!terminators.Contains(Sy())) Next();
      }
    } else if (sy == syAddress || sy == syBlockquote || sy == syCenter || sy == syForm || sy == syDiv) {
      ParseBlockElement(sy, Join(terminators, kInItemEnds));
    } else if (sy == syUnknownTag) {
      Next();
    } else {
      break;
    }
  }
  CloseSection();
  cell_->DropLastBottomMargin();
  PopToTag(tag);
  cell_ = raw->OwnerCell;
}

// ADDRESS and BLOCKQUOTE go through ParseList and FORM through ParseForm, which check the nesting
// depth themselves. CENTER and DIV are read here, and only DIV makes a block; CENTER merely
// changes the properties for the sections inside it.
void THtmlParser::ParseBlockElement(THtmlSymbol symbol, const TSymbolSet& terminators) {
  switch (symbol) {
    case syAddress:
    case syBlockquote:
      CloseSection();
      if (ParseList(symbol, terminators) && !terminators.Contains(Sy())) Next();
      return;
    case syForm: ParseForm(terminators); return;
    default: break;
  }
  if (nesting_ >= kMaxNestingDepth) {
    Next();
    return;
  }
  CloseSection();
  if (symbol == syCenter) {
    PushPlain("center");
    NewSection(true);
    Next();
    ++nesting_;
    // The caller's terminators are joined in, so an unclosed CENTER ends with the element around
    // it. Its end tag is passed over only if that is what stopped the body.
    ParseBody(Join(TSymbolSet{syCenterEnd}, terminators));
    --nesting_;
    CloseSection();
    PopToTag("center");
    // Made after the pop, so the text that follows starts with the surrounding properties again.
    NewSection(true);
    if (Sy() == syCenterEnd) Next();
    return;
  }
  PushProperties("div");
  ApplyAlign(AlignFromAttribute());
  TBlock* block = OpenBlock(&tok_.Attributes);
  NewSection(true);
  Next();
  ++nesting_;
  ParseBody(Join(TSymbolSet{syDivEnd}, terminators));
  --nesting_;
  CloseSection();
  PopToTag("div");
  DropLastMargin(*block);
  cell_ = block->OwnerCell;
  NewSection(true);
  if (Sy() == syDivEnd) Next();
}

void THtmlParser::ParseForm(const TSymbolSet& terminators) {
  // A new FORM ends the one before it, since syForm is among the body's terminators. The loop then
  // opens it as a neighbour, not as a nested block.
  while (Sy() == syForm) {
    if (nesting_ >= kMaxNestingDepth) {
      Next();
      return;
    }
    CloseSection();
    PushProperties("form");
    TBlock* block = OpenBlock(&tok_.Attributes);
    form_ = ThtmlForm::Create(list_, &tok_.Attributes);
    Next();
    ++nesting_;
    ParseBody(Join(TSymbolSet{syForm, syFormEnd}, terminators));
    --nesting_;
    CloseSection();
    PopToTag("form");
    DropLastMargin(*block);
    cell_ = block->OwnerCell;
    // form_ is cleared at the end tag only. When a terminator stops the body, later controls still
    // find this form.
    if (Sy() == syFormEnd) {
      form_ = nullptr;
      Next();
    }
  }
}

// Works on the tokenizer's characters directly and asks for a symbol only at '&' and '<'. Each
// source line becomes a TPreFormated section of its own. Most cases do not call Next, because the
// loop carries on from tok_.Ch, the character after the tag.
void THtmlParser::ParsePre() {
  CloseSection();
  PushProperties("pre");
  const int preIndex = TopIndex();
  TBlock* block = OpenBlock(&tok_.Attributes);
  auto newPre = [this] {
    DropSection();
    section_ = std::make_unique<TPreFormated>(list_, TopProperties().GetFont());
  };
  newPre();
  // Collects plain text until flush hands it to the section. It is flushed before a font change,
  // an inserted object or a new section, so the text keeps the font and place it was read with.
  TokenObj pre;
  tok_.KeepBlanks = true;
  TBlock* paragraph = nullptr;
  TBlock* formBlock = nullptr;

  auto flush = [&] {
    // section_ can be null here: a FORM end tag may run endForm right after endParagraph has given
    // the section up.
    if (section_ && pre.Count() > 0) section_->AppendToken(pre, noBreak_);
    pre.Clear();
  };
  auto newLine = [&] {
    flush();
    CloseSection();
    CheckBudget();
    newPre();
  };
  // A line that holds nothing is dropped when a paragraph or form ends.
  auto closeOrDiscard = [&] {
    flush();
    if (section_ && section_->Text.empty())
      DropSection();
    else
      CloseSection();
  };
  auto endParagraph = [&] {
    closeOrDiscard();
    PopToTag("p");
    cell_ = paragraph->OwnerCell;
    paragraph = nullptr;
  };
  auto endForm = [&] {
    form_ = nullptr;
    flush();
    CloseSection();
    PopToTag("form");
    cell_ = formBlock->OwnerCell;
    formBlock = nullptr;
  };

  bool done = false;
  while (!done) {
    const char c = tok_.Ch;
    if (c == 13) {
      newLine();
      tok_.AdvanceChar();
      continue;
    }
    // The end mark may also occur as a character of the text, so AtEnd has to confirm it.
    if (c == kEndOfText && tok_.AtEnd()) break;
    if (c == '&') {
      tok_.NextSymbol();
      pre.Append(tok_.Token);
      continue;
    }
    if (c != '<') {
      pre.AddChar(c, tok_.CurrentPos);
      // Long lines are handed over in pieces, the first with its 201st character, which keeps the
      // buffer small. The section stays the same, so no line break arises.
      if (pre.Count() > 200) flush();
      tok_.AdvanceChar();
      continue;
    }
    tok_.NextSymbol();
    const THtmlSymbol sy = Sy();
    switch (sy) {
      case syP:
        if (paragraph)
          endParagraph();
        else
          closeOrDiscard();
        // A line end directly after the P tag would otherwise give the paragraph an empty first
        // line.
        if (tok_.Ch == 13) tok_.AdvanceChar();
        PushProperties("p");
        paragraph = OpenBlock(&tok_.Attributes);
        newPre();
        break;
      case syPEnd:
        if (paragraph) {
          endParagraph();
          newPre();
        }
        break;
      case syB:
      case syI:
      case syEm:
      case syStrong:
      case syU:
      case syCite:
      case syVar:
      case syS:
      case syStrike:
      case sySpan:
        flush();
        PushProperties(TagNameOf(sy));
        TopProperties().SetFontBackground();
        SwitchFont();
        break;
      case syBEnd:
      case syIEnd:
      case syEmEnd:
      case syStrongEnd:
      case syUEnd:
      case syCiteEnd:
      case syVarEnd:
      case sySEnd:
      case syStrikeEnd:
      case sySpanEnd:
        flush();
        PopToTag(EndTagNameOf(sy));
        SwitchFont();
        break;
      case syBr:
        newLine();
        // BR at the end of a source line counts as one new line, not two.
        if (tok_.Ch == 13) tok_.AdvanceChar();
        break;
      case syPreEnd:
      case syTdEnd:
      case syThEnd: done = true; break;
      case syImg:
      case syPanel:
        flush();
        InsertObject(sy);
        break;
      case syInput:
      case sySelect:
      case syTextarea:
        flush();
        DoFormControl(true);
        break;
      case syA:
        flush();
        DoAnchor();
        break;
      case syAEnd:
        flush();
        EndLink();
        break;
      case syFont:
      case syBasefont:
        flush();
        ParseFont(true);
        SwitchFont();
        break;
      case syFontEnd: {
        if (PassOverEnd("font")) break;
        // Only a FONT opened inside the PRE can be closed here.
        bool inside = false;
        for (int i = TopIndex(); i > preIndex; --i)
          if (stack_[i].Tag == "font") inside = true;
        if (inside) {
          PopToTag("font");
          flush();
          SwitchFont();
        }
        break;
      }
      case syForm:
        // The paragraph lies inside the form, so it is closed first; closing the form first would
        // leave cell_ pointing at the form's content.
        if (paragraph) endParagraph();
        if (formBlock)
          endForm();
        else
          closeOrDiscard();
        PushProperties("form");
        formBlock = OpenBlock(&tok_.Attributes);
        form_ = ThtmlForm::Create(list_, &tok_.Attributes);
        newPre();
        break;
      case syFormEnd:
        if (paragraph) endParagraph();
        if (formBlock) endForm();
        // A stray end tag with nothing open leaves the section in place, and a second one would
        // cut the line.
        if (!section_) newPre();
        break;
      case syMap: ParseMap(false); break;
      case syPage:
        flush();
        CloseSection();
        cell_->Add(std::make_unique<TPage>(list_));
        newPre();
        break;
      case syScript: tok_.ReadScript(&onScript_); break;
      case syText: pre.Append(tok_.Token); break;
      case syEof: done = true; break;
      default: break;
    }
  }
  if (formBlock) {
    endForm();
  } else {
    flush();
    CloseSection();
  }
  DropSection();
  tok_.KeepBlanks = false;
  while (TopIndex() >= preIndex) PopProperties();
  // Taken from the PRE's own block, so cell_ comes out right even if a paragraph inside was left
  // open. Its properties went with the pops down to preIndex.
  cell_ = block->OwnerCell;
  Next();
}

// Takes the whole text as characters, so '<' and '&' show as they are. No block is opened: the
// sections go straight into the current cell, and the "pre" properties supply the font.
void THtmlParser::ParsePlainTextBody() {
  CloseSection();
  PushProperties("pre");
  auto newPre = [this] {
    DropSection();
    section_ = std::make_unique<TPreFormated>(list_, TopProperties().GetFont());
  };
  newPre();
  tok_.KeepBlanks = true;
  TokenObj pre;
  auto flush = [&] {
    if (pre.Count() > 0) section_->AppendToken(pre);
    pre.Clear();
  };
  while (!(tok_.Ch == kEndOfText && tok_.AtEnd())) {
    const char c = tok_.Ch;
    if (c == 13) {
      flush();
      CloseSection();
      CheckBudget();
      newPre();
    } else {
      pre.AddChar(c, tok_.CurrentPos);
      if (pre.Count() > 200) flush();
    }
    tok_.AdvanceChar();
  }
  // The last line may have no line end behind it and is added here.
  flush();
  CloseSection();
  tok_.KeepBlanks = false;
  PopToTag("pre");
}

// Returns 1 for top and baseline, 2 for middle and 4 for bottom. Cutting at 9 characters cannot
// turn a longer word into a known one, because the longest, "baseline", has 8.
std::uint8_t THtmlParser::VAlignFromAttribute(std::uint8_t defaultValue) const {
  const TAttribute* a = tok_.Attributes.Find(syValign);
  if (!a) return defaultValue;
  std::string v = LowerCase(a->Text);
  if (v.size() > 9) v.resize(9);
  if (v == "top" || v == "baseline") return 1;
  if (v == "middle") return 2;
  if (v == "bottom") return 4;
  return defaultValue;
}

// Table, row and cell are held in local variables until they are complete, then each moves into
// its owner. A table nested too deeply loses only its start tag, and its content is read as part
// of the surroundings.
void THtmlParser::ParseTable() {
  ++tableDepth_;
  if (tableDepth_ > kMaxTableDepth) {
    Next();
    --tableDepth_;
    return;
  }
  EndLink();
  CloseSection();
  TCellBasic* const enclosing = cell_;
  const bool savedNoBreak = noBreak_;
  const int savedListLevel = listLevel_;
  // Read before the table's own properties are pushed, since it is the alignment around the table
  // that counts.
  const std::string surrounding = TextOf(TopProperties().Value(piTextAlign));
  const std::uint8_t surroundingAlign =
      surrounding == "center" ? kTableAlignCenter : surrounding == "right" ? kTableAlignRight : kTableAlignNone;

  PushProperties("table");
  const TProperties& top = TopProperties();
  auto table = std::make_unique<ThtmlTable>(list_, enclosing, &top, &tok_.Attributes);
  ThtmlTable* const tbl = table.get();
  auto block = std::make_unique<TTableBlock>(list_, &top, enclosing, std::move(table), &tok_.Attributes, tableDepth_);
  // The constructor derives the float from ALIGN as well. It is kept across InitFromProperties and
  // put back if that leaves no float.
  const std::uint8_t attributeFloat = block->FloatSide;
  block->InitFromProperties(top, &tok_.Attributes);
  if (block->FloatSide == kFloatNone) block->FloatSide = attributeFloat;
  tbl->Float = block->FloatSide != kFloatNone;
  block->CollapseMargins();
  if (block->TableAlign != kTableAlignCenter && block->FloatSide == kFloatNone) block->TableAlign = surroundingAlign;

  std::unique_ptr<TCellList> row;
  std::unique_ptr<TCellObj> lastCell;
  std::uint8_t rowVAlign = kVAlignMiddle;
  // Stack index below the open row. With 5 before TR, the row's properties stand at 6 and a cell's
  // at 7: a new cell pops to 6, the end of the row to 5.
  int rowBase = TopIndex();
  cell_ = nullptr;

  // A row is most often as long as the one before it.
  auto sizeLikeLast = [tbl](TCellList& newRow) {
    if (!tbl->Rows.empty()) newRow.Cells.reserve(tbl->Rows.back()->Cells.size());
  };
  auto popTo = [this](int index) {
    while (TopIndex() > index) PopProperties();
  };
  // Safe to call with no cell open: a moved-from lastCell is null and the second call adds
  // nothing. The cell's properties stay on the stack until the next cell or the end of the row
  // pops them.
  auto closeCell = [&] {
    if (cell_)
      CloseSection();
    else
      DropSection();
    if (lastCell) {
      if (cell_ == &lastCell->Content) lastCell->Content.DropLastBottomMargin();
      // A table's cells and rows count among the page's sections, and the
      // places its column span covers with them.
      ++list_->SectionsAdded;
      list_->Charge(kSectionBytes + TCellObj::SpanCharge(lastCell->ColSpan, lastCell->RowSpan));
      if (row)
        row->Add(std::move(lastCell));
      else
        tbl->AddCell(std::move(lastCell));
    }
    cell_ = nullptr;
  };
  auto closeRow = [&] {
    closeCell();
    if (row) {
      ++list_->SectionsAdded;
      list_->Charge(kSectionBytes);
      tbl->AddRow(std::move(row));
    }
    popTo(rowBase);
  };
  // Ends the table and puts it into the page, also when the parse stops
  // inside it, so that nothing of the page points into a table that is gone.
  auto finish = [&] {
    closeCell();
    if (row) {
      ++list_->SectionsAdded;
      list_->Charge(kSectionBytes);
      tbl->AddRow(std::move(row));
      popTo(rowBase);
    }
    PopToTag("table");
    cell_ = enclosing;
    // The block joins the page only now, so whatever the default case put into the enclosing cell
    // stands ahead of it.
    enclosing->Add(std::move(block));
    noBreak_ = savedNoBreak;
    listLevel_ = savedListLevel;
    --tableDepth_;
  };

  try {
    Next();
    while (Sy() != syTableEnd && Sy() != syEof) {
      const THtmlSymbol sy = Sy();
      switch (sy) {
        case syTd:
        case syTh: {
          EndLink();
          // Lists in a cell choose their bullets afresh, whatever list the table stands in; finish
          // restores the level.
          listLevel_ = 0;
          if (row) {
            closeCell();
            popTo(rowBase + 1);
          } else {
            // A cell without a TR opens a row of its own with plain properties and middle
            // alignment.
            rowVAlign = kVAlignMiddle;
            rowBase = TopIndex();
            PushPlain("tr");
            row = std::make_unique<TCellList>(nullptr, nullptr);
            sizeLikeLast(*row);
          }
          PushProperties(sy == syTd ? "td" : "th");
          ApplyAlign(AlignFromAttribute());
          // TD falls back to left and TH to center, but only if neither ALIGN nor the properties
          // gave an alignment.
          if (TextOf(TopProperties().Value(piTextAlign)) == "none")
            TopProperties().SetFromAttribute(piTextAlign, std::string(sy == syTd ? "left" : "center"));
          lastCell = std::make_unique<TCellObj>(list_, &TopProperties(), &tok_.Attributes, VAlignFromAttribute(rowVAlign));
          cell_ = &lastCell->Content;
          const TAttribute* width = tok_.Attributes.Find(syWidth);
          // NOWRAP holds if the cell has no WIDTH or a percentage. With WIDTH=100 the lines may
          // wrap.
          noBreak_ = tok_.Attributes.Find(syNowrap) && (!width || width->Text.find('%') != std::string::npos);
          tok_.SkipBlanks();
          Next();
          ParseBody(kCellTerminators);
          break;
        }
        case syTdEnd:
        case syThEnd:
          closeCell();
          Next();
          break;
        case syTr:
          EndLink();
          if (row) closeRow();
          rowBase = TopIndex();
          PushProperties("tr");
          ApplyAlign(AlignFromAttribute());
          row = std::make_unique<TCellList>(&tok_.Attributes, &TopProperties());
          sizeLikeLast(*row);
          rowVAlign = VAlignFromAttribute(kVAlignMiddle);
          Next();
          break;
        case syTrEnd:
          EndLink();
          if (row) closeRow();
          Next();
          break;
        case syCaption:
          EndLink();
          noBreak_ = false;
          closeCell();
          if (const TAttribute* a = tok_.Attributes.Find(syAlign)) tbl->CaptionOnTop = LowerCase(a->Text) != "bottom";
          cell_ = &tbl->Caption->Content;
          PushProperties("caption");
          Next();
          ParseBody(kCellTerminators);
          CloseSection();
          PopToTag("caption");
          cell_ = nullptr;
          if (Sy() == syCaptionEnd) Next();
          break;
        case syCaptionEnd:
          // A stray caption end is passed over; an open cell goes on.
          Next();
          if (cell_) ParseBody(kCellTerminators);
          break;
        default: {
          // Text and tags between cells are shown before the table.
          TCellBasic* const current = cell_;
          // The open cell's section is closed before cell_ moves, or its text would end up in the
          // enclosing cell.
          if (current) CloseSection();
          cell_ = enclosing;
          ParseBody(kCellTerminators);
          CloseSection();
          cell_ = current;
        }
      }
    }
    EndLink();
  } catch (...) {
    finish();
    throw;
  }
  finish();
  Next();
}

}  // namespace qx::html
