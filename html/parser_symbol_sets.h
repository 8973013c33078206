// The symbol sets of the document parser: what the common element routine
// handles, what may stand inside a paragraph, what ends a table cell, what a
// block opened inside a list or list item adds to its ends, and the ends of
// an option list.
#pragma once

#include "html/html_symbols.h"

namespace qx::html {

// The symbols the common element routine handles.
inline constexpr TSymbolSet kCommonSet{
    syB,       syBEnd,    syI,         syIEnd,    syBr,      syH,         syHEnd,       syEm,        syEmEnd,
    syStrong,  syStrongEnd, syU,       syUEnd,    syHr,      syCite,      syVar,        syCiteEnd,   syVarEnd,
    syTt,      syCode,    syKbd,       sySamp,    syTtEnd,   syCodeEnd,   syKbdEnd,     sySampEnd,   syPre,
    syImg,     syA,       syAEnd,      syText,    syTable,   syInput,     syTextarea,   syTextareaEnd, sySelect,
    syFont,    syFontEnd, syBasefont,  sySub,     sySubEnd,  sySup,       sySupEnd,     syBig,       syBigEnd,
    sySmall,   sySmallEnd, syMap,      syPage,    syScript,  syS,         sySEnd,       syStrike,    syStrikeEnd,
    syPanel,   syNobr,    syNobrEnd,   syWbr,     sySpan,    sySpanEnd};

// What may stand inside a paragraph.
inline constexpr TSymbolSet kParagraphContent{
    syB,        syBEnd,     syI,         syIEnd,     syBr,      syEm,        syEmEnd,      syStrong,    syStrongEnd,
    syU,        syUEnd,     syCite,      syVar,      syCiteEnd, syVarEnd,    syTt,         syCode,      syKbd,
    sySamp,     syTtEnd,    syCodeEnd,   syKbdEnd,   sySampEnd, syImg,       syA,          syAEnd,      syUnknownTag,
    syText,     syInput,    syTextarea,  syTextareaEnd, sySelect, syFont,    syFontEnd,    syBasefont,  sySub,
    sySubEnd,   sySup,      sySupEnd,    syBig,      syBigEnd,  sySmall,     sySmallEnd,   syMap,       syPage,
    syScript,   syScriptEnd, syS,        sySEnd,     syStrike,  syStrikeEnd, syPanel,      syNobr,      syNobrEnd,
    syWbr,      sySpan,     sySpanEnd};

// What a heading hands to the common element routine.
inline constexpr TSymbolSet kHeadingContent{
    syB,       syBEnd,     syI,        syIEnd,     syBr,      syEm,        syEmEnd,     syStrong,    syStrongEnd,
    syU,       syUEnd,     syHr,       syCite,     syVar,     syCiteEnd,   syVarEnd,    syTt,        syCode,
    syKbd,     sySamp,     syTtEnd,    syCodeEnd,  syKbdEnd,  sySampEnd,   syImg,       syA,         syAEnd,
    syText,    syInput,    syTextarea, syTextareaEnd, sySelect, syFont,    syFontEnd,   syBasefont,  sySub,
    sySubEnd,  sySup,      sySupEnd,   syBig,      syBigEnd,  sySmall,     sySmallEnd,  syScript,    syScriptEnd,
    syS,       sySEnd,     syStrike,   syStrikeEnd, syPanel,  syNobr,      syNobrEnd,   syWbr,       sySpan,
    sySpanEnd};

// What a list item hands to the common element routine.
inline constexpr TSymbolSet kItemContent{
    syB,       syBEnd,     syI,        syIEnd,     syBr,      syH,         syEm,        syEmEnd,     syStrong,
    syStrongEnd, syU,      syUEnd,     syCite,     syVar,     syCiteEnd,   syVarEnd,    syTt,        syCode,
    syKbd,     sySamp,     syTtEnd,    syCodeEnd,  syKbdEnd,  sySampEnd,   syImg,       syA,         syAEnd,
    syText,    syTable,    syInput,    syTextarea, syTextareaEnd, sySelect, syFont,     syFontEnd,   syBasefont,
    sySub,     sySubEnd,   sySup,      sySupEnd,   syBig,     syBigEnd,    sySmall,     sySmallEnd,  syMap,
    syPage,    syScript,   syScriptEnd, syS,       sySEnd,    syStrike,    syStrikeEnd, syPanel,     syNobr,
    syNobrEnd, syWbr,      sySpan,     sySpanEnd};

// The ends of a table cell's or caption's content.
inline constexpr TSymbolSet kCellTerminators{syTableEnd, syTd,       syTdEnd,   syTr,        syTrEnd,
                                             syTh,       syThEnd,    syCaption, syCaptionEnd};

// What a block opened inside a list item adds to its ends.
inline constexpr TSymbolSet kInItemEnds{syOl, syLi, syUl, syDir, syMenu, syDl, syDd, syDt};

// What a block opened directly inside a list adds to its ends.
inline constexpr TSymbolSet kInListEnds{syOlEnd,   syLi, syUlEnd, syDirEnd,        syMenuEnd,
                                        syDlEnd,   syDd, syDt,    syBlockquoteEnd, syEof};

// End tags that close a list that has no items yet.
inline constexpr TSymbolSet kEmptyListEnds{syOlEnd, syUlEnd, syDirEnd, syMenuEnd, syDlEnd, syBlockquoteEnd};

// What ends the options of a SELECT.
inline constexpr TSymbolSet kSelectEnds{syP,   syEof,   syTableEnd, syTd,      syTdEnd,      syTr,   syTrEnd,
                                        syTh,  syThEnd, syCaption,  syCaptionEnd, syInput,   sySelectEnd};

// The tags that end the search for a FRAMESET: they start page content.
inline constexpr TSymbolSet kPageContentStarts{syBody,  syP,       syH,          syHr,  syOl,  syUl,    syDir, syMenu,
                                               syDl,    syAddress, syBlockquote, syPre, syImg, syTable, syForm};

// The union of two sets.
inline TSymbolSet Join(TSymbolSet a, const TSymbolSet& b) {
  for (int s = 0; s <= syEol; ++s)
    if (b.Contains(static_cast<THtmlSymbol>(s))) a.Include(static_cast<THtmlSymbol>(s));
  return a;
}

}  // namespace qx::html
