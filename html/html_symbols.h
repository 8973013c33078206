// The page engine's vocabulary: the symbol enumeration shared by tags,
// attributes and token kinds, the tag and attribute name tables, the named
// character references and the character-set names of META and FONT tags.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qx::html {

// Ten values a line, so that each value's number can be counted.
// clang-format off
enum THtmlSymbol : std::uint8_t {
  syHtml, syTitle, syBody, syHead, syP, syPEnd, syB, syBEnd, syI, syIEnd,
  syHtmlEnd, syTitleEnd, syBodyEnd, syHeadEnd, syBr, syH, syHEnd, syEm, syEmEnd, syStrong,
  syStrongEnd, syU, syUEnd, syHr, syCite, syVar, syCiteEnd, syVarEnd, syBase, syTt,
  syCode, syKbd, sySamp, syTtEnd, syCodeEnd, syKbdEnd, sySampEnd, syOl, syOlEnd, syLi,
  syUl, syUlEnd, syDir, syDirEnd, syMenu, syMenuEnd, syDl, syDlEnd, syDd, syDt,
  syAddress, syAddressEnd, syBlockquote, syBlockquoteEnd, syPre, syPreEnd, syImg, syCenter, syCenterEnd, syOtherAttr,
  syA, syAEnd, syHref, syName, sySrc, syAlt, syAlign, syOtherChar, syUnused68, syUnknownTag,
  syText, syEof, syLink, syBgcolor, syBackground, syTable, syTableEnd, syTd, syTdEnd, syTr,
  syTrEnd, syTh, syThEnd, syColspan, syRowspan, syBorder, syCellpadding, syCellspacing, syValign, syWidth,
  syCaption, syCaptionEnd, syStart, syButton, syInput, syValue, syType, syCheckbox, syRadio, syForm,
  syFormEnd, syMethod, syAction, syChecked, sySize, syMaxlength, syTextarea, syTextareaEnd, syCols, syRows,
  sySelect, sySelectEnd, syOption, syOptionEnd, sySelected, syMultiple, syFont, syFontEnd, syColor, syFace,
  syBasefont, syTransp, sySub, sySubEnd, sySup, sySupEnd, syClear, syIsmap, syBig, syBigEnd,
  sySmall, sySmallEnd, syBordercolor, syMap, syMapEnd, syArea, syShape, syCoords, syNohref, syUsemap,
  syHeight, syPlain, syFrameset, syFramesetEnd, syFrame, syTarget, syNoframes, syNoframesEnd, syNoresize, syScrolling,
  syPage, syHspace, syVspace, syScript, syScriptEnd, syLanguage, syDiv, syDivEnd, syS, sySEnd,
  syStrike, syStrikeEnd, syFrameborder, syMarginwidth, syMarginheight, syBgsound, syLoop, syOnclick, syWrap, syNoshade,
  syMeta, syHttpEquiv, syContent, syEnctype, syVlink, syOlink, syActive, syPanel, syNobr, syNobrEnd,
  syWbr, syClass, syId, syStyle, syStyleEnd, sySpan, sySpanEnd, syNoList, syRel, syRev,
  syNowrap, syBordercolorlight, syBordercolordark, syCharset, syRatio, syEol,
};
// clang-format on
static_assert(syUnknownTag == 69 && syText == 70 && syEol == 195, "symbol values are fixed");

// A set of symbols (the parser's terminator sets); values above 199 are never members.
class TSymbolSet {
 public:
  constexpr TSymbolSet() = default;
  constexpr TSymbolSet(std::initializer_list<THtmlSymbol> items) {
    for (THtmlSymbol s : items) Include(s);
  }
  constexpr void Include(THtmlSymbol s) {
    if (s < 200) bits_[s / 64] |= std::uint64_t{1} << (s % 64);
  }
  constexpr bool Contains(THtmlSymbol s) const { return s < 200 && (bits_[s / 64] >> (s % 64)) & 1; }

 private:
  std::uint64_t bits_[4] = {0, 0, 0, 0};
};

// Tag table: 71 entries; the first 51 have end symbols.
constexpr int kTagCount = 71;
constexpr int kTagsWithEnd = 51;
struct TTagEntry {
  const char* Name;  // upper case
  THtmlSymbol Start;
  THtmlSymbol End;  // only for the first kTagsWithEnd entries
};
extern const TTagEntry kTagTable[kTagCount];

// Attribute table: 73 entries.
constexpr int kAttributeCount = 73;
struct TAttributeEntry {
  const char* Name;  // upper case
  THtmlSymbol Symbol;
};
extern const TAttributeEntry kAttributeTable[kAttributeCount];

// Index of an upper-case tag name in the tag table, -1 when absent.
int FindTag(std::string_view upperName);
// Symbol of an upper-case attribute name, syOtherAttr when absent.
THtmlSymbol FindAttribute(std::string_view upperName);

// Lower-case tag name of a start symbol / end symbol; empty when it is none.
std::string TagNameOf(THtmlSymbol sy);
std::string EndTagNameOf(THtmlSymbol sy);
// End symbol of a start symbol (first 51 tags); false when there is none.
bool EndSymbolOf(THtmlSymbol sy, THtmlSymbol& end);

// Named references: table B first, then table A (161..255). Names compare
// case-sensitively. False when the name is in neither table.
bool FindNamedReference(std::string_view name, char32_t& code);

// Font character set of a META or FONT charset text: the first fragment of
// the table that the lower-cased text contains. EucJp is set when the
// fragment found is "euc-jp" (Shift-JIS, 128, with the document converted).
bool CharsetFromName(std::string_view text, int& charset, bool* eucJp = nullptr);

}  // namespace qx::html
