/*
 * Translates between the names in HTML text and the parser's symbols, and looks up character
 * references and charset names. Tag and attribute names go through a hash index that is built over
 * its table at the first lookup; the way back from symbol to name, the references and the charsets
 * are searched row by row. Tag and attribute names must arrive in upper case and reference names
 * in their exact case, while charset text may have any case. The tables are constant, and their
 * row order carries meaning in several lookups.
 */
#include "html/html_symbols.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/core/text.h"

namespace qx::html {

// The tags with an end symbol of their own come first, because EndTagNameOf and EndSymbolOf read
// just the first kTagsWithEnd rows. A new tag that has an end symbol belongs before LI, with both
// counts adjusted. FindTag hands out row numbers, so moving rows changes its results.
const TTagEntry kTagTable[kTagCount] = {
    {"HTML", syHtml, syHtmlEnd},
    {"TITLE", syTitle, syTitleEnd},
    {"BODY", syBody, syBodyEnd},
    {"HEAD", syHead, syHeadEnd},
    {"B", syB, syBEnd},
    {"I", syI, syIEnd},
    {"H", syH, syHEnd},
    {"EM", syEm, syEmEnd},
    {"STRONG", syStrong, syStrongEnd},
    {"U", syU, syUEnd},
    {"CITE", syCite, syCiteEnd},
    {"VAR", syVar, syVarEnd},
    {"TT", syTt, syTtEnd},
    {"CODE", syCode, syCodeEnd},
    {"KBD", syKbd, syKbdEnd},
    {"SAMP", sySamp, sySampEnd},
    {"OL", syOl, syOlEnd},
    {"UL", syUl, syUlEnd},
    {"DIR", syDir, syDirEnd},
    {"MENU", syMenu, syMenuEnd},
    {"DL", syDl, syDlEnd},
    {"A", syA, syAEnd},
    {"ADDRESS", syAddress, syAddressEnd},
    {"BLOCKQUOTE", syBlockquote, syBlockquoteEnd},
    {"PRE", syPre, syPreEnd},
    {"CENTER", syCenter, syCenterEnd},
    {"TABLE", syTable, syTableEnd},
    {"TD", syTd, syTdEnd},
    {"TH", syTh, syThEnd},
    {"CAPTION", syCaption, syCaptionEnd},
    {"FORM", syForm, syFormEnd},
    {"TEXTAREA", syTextarea, syTextareaEnd},
    {"SELECT", sySelect, sySelectEnd},
    {"OPTION", syOption, syOptionEnd},
    {"FONT", syFont, syFontEnd},
    {"SUB", sySub, sySubEnd},
    {"SUP", sySup, sySupEnd},
    {"BIG", syBig, syBigEnd},
    {"SMALL", sySmall, sySmallEnd},
    {"P", syP, syPEnd},
    {"MAP", syMap, syMapEnd},
    {"FRAMESET", syFrameset, syFramesetEnd},
    {"NOFRAMES", syNoframes, syNoframesEnd},
    {"SCRIPT", syScript, syScriptEnd},
    {"DIV", syDiv, syDivEnd},
    {"S", syS, sySEnd},
    {"STRIKE", syStrike, syStrikeEnd},
    {"TR", syTr, syTrEnd},
    {"NOBR", syNobr, syNobrEnd},
    {"STYLE", syStyle, syStyleEnd},
    {"SPAN", sySpan, sySpanEnd},
    {"LI", syLi, syUnknownTag},
    {"BR", syBr, syUnknownTag},
    {"HR", syHr, syUnknownTag},
    {"DD", syDd, syUnknownTag},
    {"DT", syDt, syUnknownTag},
    {"IMG", syImg, syUnknownTag},
    {"BASE", syBase, syUnknownTag},
    {"BUTTON", syButton, syUnknownTag},
    {"INPUT", syInput, syUnknownTag},
    {"SELECTED", sySelected, syUnknownTag},
    {"BASEFONT", syBasefont, syUnknownTag},
    {"AREA", syArea, syUnknownTag},
    {"FRAME", syFrame, syUnknownTag},
    {"PAGE", syPage, syUnknownTag},
    {"BGSOUND", syBgsound, syUnknownTag},
    {"WRAP", syWrap, syUnknownTag},
    {"META", syMeta, syUnknownTag},
    {"PANEL", syPanel, syUnknownTag},
    {"WBR", syWbr, syUnknownTag},
    {"LINK", syLink, syUnknownTag},
};

// Some symbols also stand in the tag table, such as syTitle, syStyle and syLink, so a symbol alone
// does not tell whether a tag or an attribute was read. VALUE stands here twice with the same
// symbol, so it does not matter which row a lookup finds.
const TAttributeEntry kAttributeTable[kAttributeCount] = {
    {"HREF", syHref},
    {"NAME", syName},
    {"SRC", sySrc},
    {"ALT", syAlt},
    {"ALIGN", syAlign},
    {"TEXT", syText},
    {"BGCOLOR", syBgcolor},
    {"LINK", syLink},
    {"BACKGROUND", syBackground},
    {"COLSPAN", syColspan},
    {"ROWSPAN", syRowspan},
    {"BORDER", syBorder},
    {"CELLPADDING", syCellpadding},
    {"CELLSPACING", syCellspacing},
    {"VALIGN", syValign},
    {"WIDTH", syWidth},
    {"START", syStart},
    {"VALUE", syValue},
    {"TYPE", syType},
    {"CHECKBOX", syCheckbox},
    {"RADIO", syRadio},
    {"METHOD", syMethod},
    {"ACTION", syAction},
    {"CHECKED", syChecked},
    {"SIZE", sySize},
    {"MAXLENGTH", syMaxlength},
    {"COLS", syCols},
    {"ROWS", syRows},
    {"MULTIPLE", syMultiple},
    {"VALUE", syValue},
    {"SELECTED", sySelected},
    {"FACE", syFace},
    {"COLOR", syColor},
    {"TRANSP", syTransp},
    {"CLEAR", syClear},
    {"ISMAP", syIsmap},
    {"BORDERCOLOR", syBordercolor},
    {"USEMAP", syUsemap},
    {"SHAPE", syShape},
    {"COORDS", syCoords},
    {"NOHREF", syNohref},
    {"HEIGHT", syHeight},
    {"PLAIN", syPlain},
    {"TARGET", syTarget},
    {"NORESIZE", syNoresize},
    {"SCROLLING", syScrolling},
    {"HSPACE", syHspace},
    {"LANGUAGE", syLanguage},
    {"FRAMEBORDER", syFrameborder},
    {"MARGINWIDTH", syMarginwidth},
    {"MARGINHEIGHT", syMarginheight},
    {"LOOP", syLoop},
    {"ONCLICK", syOnclick},
    {"WRAP", syWrap},
    {"NOSHADE", syNoshade},
    {"HTTP-EQUIV", syHttpEquiv},
    {"CONTENT", syContent},
    {"ENCTYPE", syEnctype},
    {"VLINK", syVlink},
    {"OLINK", syOlink},
    {"ACTIVE", syActive},
    {"VSPACE", syVspace},
    {"CLASS", syClass},
    {"ID", syId},
    {"STYLE", syStyle},
    {"REL", syRel},
    {"REV", syRev},
    {"NOWRAP", syNowrap},
    {"BORDERCOLORLIGHT", syBordercolorlight},
    {"BORDERCOLORDARK", syBordercolordark},
    {"CHARSET", syCharset},
    {"RATIO", syRatio},
    {"TITLE", syTitle},
};

namespace {

// Table B: searched first.
struct TNamedCode {
  const char* Name;
  char32_t Code;
};
// Most codes are Unicode code points, but nbsp gives 5, rsquo 39 and ndash 45, so a caller must
// expect these values and not 160, 8217 and 8211. Case tells names apart: dagger and Dagger are
// two characters.
constexpr TNamedCode kReferencesB[] = {
    {"amp", 38},      {"lt", 60},       {"gt", 62},       {"quot", 34},    {"rsquo", 39},    {"ndash", 45},
    {"trade", 8482},  {"nbsp", 5},      {"OElig", 338},   {"oelig", 339},  {"Scaron", 352},  {"scaron", 353},
    {"Yuml", 376},    {"circ", 710},    {"tilde", 732},   {"ensp", 8194},  {"emsp", 8195},   {"thinsp", 8201},
    {"zwnj", 8204},   {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},   {"mdash", 8212},  {"lsquo", 8216},
    {"sbquo", 8218},  {"ldquo", 8220},  {"rdquo", 8221},  {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225},
    {"permil", 8240}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364},
};

// Table A: the characters 161..255 in code order.
constexpr const char* kReferencesA[95] = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",   "laquo",
    "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",
    "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute",
    "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",
    "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute",
    "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash",
    "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// Fragment must be in lower case, since it is searched for in lower-cased text.
struct TCharsetName {
  const char* Fragment;
  int Charset;
};
// The first row whose fragment occurs anywhere in the text wins, so a fragment contained in a
// longer one would hide it if it stood earlier. Check new rows against the ones above them.
constexpr TCharsetName kCharsets[] = {
    {"1252", 0},     {"8859-1", 0},    {"1253", 161},       {"8859-7", 161},    {"1250", 238},       {"8859-2", 238},
    {"1251", 204},   {"8859-5", 204},  {"koi", 204},        {"866", 204},       {"1254", 162},       {"8859-3", 162},
    {"8859-9", 162}, {"1257", 186},    {"8859-4", 186},     {"932", 128},       {"949", 129},        {"936", 134},
    {"950", 136},    {"1255", 177},    {"1256", 178},       {"1258", 163},      {"874", 222},        {"ansi", 0},
    {"default", 1},  {"symbol", 2},    {"shiftjis", 128},   {"shift_jis", 128}, {"x-sjis", 128},     {"hangeul", 129},
    {"gb2312", 134}, {"big5", 136},    {"oem", 255},        {"johab", 130},     {"hebrew", 177},     {"arabic", 178},
    {"greek", 161},  {"turkish", 162}, {"vietnamese", 163}, {"thai", 222},      {"easteurope", 238}, {"russian", 204},
    {"euc-kr", 129}, {"5601", 129},    {"euc-jp", 128},
};
// Pins the number of rows, so that a row added or lost by accident stops the build; a wanted
// change must adjust the number too.
static_assert(sizeof(kCharsets) / sizeof(kCharsets[0]) == 45);
static_assert(sizeof(kReferencesB) / sizeof(kReferencesB[0]) == 34);

}  // namespace

namespace {

// A hash table of names (tags or attributes): a name read from a tag is
// compared with the one or two entries of its slot, not with the table.
// Where a name stands twice in the table, the first entry is found.
class TNameIndex {
 public:
  template <class Entry, int N>
  explicit TNameIndex(const Entry (&table)[N]) {
    // Keeps more than half of the slots free. The probing loops here and in Find have no other
    // bound: they end because a free slot is sure to come.
    static_assert(N < static_cast<int>(kSlots) / 2);
    // An Index of -1 marks a free slot.
    slots_.fill({{}, -1});
    for (int i = 0; i < N; ++i) {
      const std::string_view name = table[i].Name;
      // Hash reads the first and last letter, so an empty name cannot be placed.
      if (name.empty()) continue;
      std::size_t slot = Hash(name);
      while (slots_[slot].Index >= 0 && slots_[slot].Name != name) slot = (slot + 1) & (kSlots - 1);
      // The probe stopped either at a free slot, which is filled, or at the same name, which is
      // left alone. That is how the second VALUE row leaves the first one in place.
      if (slots_[slot].Index < 0) slots_[slot] = {name, i};
    }
  }
  // The index of the first entry of the name (not empty), -1 when there is none.
  int Find(std::string_view name) const {
    // Walks the same way as the constructor did, going from slot 511 on to slot 0. The mask works
    // as a wrap because kSlots is a power of two.
    for (std::size_t slot = Hash(name);; slot = (slot + 1) & (kSlots - 1)) {
      const TNamed& e = slots_[slot];
      // Names are never removed, so a free slot on the way proves that the name was not entered.
      if (e.Index < 0) return -1;
      if (Same(e.Name, name)) return e.Index;
    }
  }

 private:
  static constexpr std::size_t kSlots = 512;
  // Names are a few letters: compared in place, not through memcmp.
  static bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  // Uses just the length and the first, second and last letters; names alike in all of these share
  // a slot and cost another probe. For "B" the second letter counts as 0 and the last is again B
  // (66): 451 + 58674 + 0 + 1584 = 60709, which gives slot 293. The name must not be empty.
  static std::size_t Hash(std::string_view name) {
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    const auto second = name.size() > 1 ? static_cast<unsigned char>(name[1]) : 0u;
    return (name.size() * 451u + first * 889u + second * 874u + last * 24u) & (kSlots - 1);
  }
  // Name is a view of the table's text, not a copy, so the table has to outlive the index.
  struct TNamed {
    std::string_view Name;
    int Index;
  };
  std::array<TNamed, kSlots> slots_;
};

}  // namespace

// Gives the row in kTagTable, not a symbol, or -1 for an unknown name. The comparison is exact, so
// "br" is not found while "BR" is. The index is a local static: it is built once, at the first
// call.
int FindTag(std::string_view upperName) {
  static const TNameIndex tags(kTagTable);
  // Find needs at least one letter to hash, so an empty name takes the plain search below.
  if (!upperName.empty()) return tags.Find(upperName);
  for (int i = 0; i < kTagCount; ++i)
    if (upperName == kTagTable[i].Name) return i;
  return -1;
}

THtmlSymbol FindAttribute(std::string_view upperName) {
  static const TNameIndex attributes(kAttributeTable);
  if (!upperName.empty()) {
    const int index = attributes.Find(upperName);
    // Unlike FindTag, this returns the symbol itself, and an unknown attribute becomes syOtherAttr
    // instead of an error.
    return index < 0 ? syOtherAttr : kAttributeTable[index].Symbol;
  }
  for (const TAttributeEntry& a : kAttributeTable)
    if (upperName == a.Name) return a.Symbol;
  return syOtherAttr;
}

// Gives the lower-case name of a start symbol: syBlockquote gives "blockquote". End symbols and
// others that start no tag give an empty string.
std::string TagNameOf(THtmlSymbol sy) {
  for (const TTagEntry& t : kTagTable)
    if (t.Start == sy) return LowerCase(t.Name);
  return {};
}

std::string EndTagNameOf(THtmlSymbol sy) {
  // The rows beyond kTagsWithEnd share syUnknownTag, which could not lead back to one tag.
  for (int i = 0; i < kTagsWithEnd; ++i)
    if (kTagTable[i].End == sy) return LowerCase(kTagTable[i].Name);
  return {};
}

bool EndSymbolOf(THtmlSymbol sy, THtmlSymbol& end) {
  // On false, end keeps its old value, so callers must test the result: syB gives syBEnd, while
  // syBr has no end symbol.
  for (int i = 0; i < kTagsWithEnd; ++i)
    if (kTagTable[i].Start == sy) {
      end = kTagTable[i].End;
      return true;
    }
  return false;
}

// Expects the bare name, without ampersand or semicolon, and compares case exactly: "Eacute" gives
// 201, "eacute" 233. When the name is unknown, code is left as it was.
bool FindNamedReference(std::string_view name, char32_t& code) {
  for (const TNamedCode& r : kReferencesB)
    if (name == r.Name) {
      code = r.Code;
      return true;
    }
  for (int i = 0; i < 95; ++i)
    if (name == kReferencesA[i]) {
      // The position is the code: "copy" at index 8 gives 169. A name inserted or dropped in the
      // middle of table A would shift each one after it.
      code = static_cast<char32_t>(161 + i);
      return true;
    }
  return false;
}

// The text may be more than a bare charset name, since fragments are found anywhere in it:
// "text/html; charset=windows-1251" gives 204. When nothing matches, charset and the flag keep
// their old values.
bool CharsetFromName(std::string_view text, int& charset, bool* eucJp) {
  const std::string lower = LowerCase(text);
  for (const TCharsetName& c : kCharsets)
    if (lower.find(c.Fragment) != std::string::npos) {
      charset = c.Charset;
      // EUC-JP and Shift-JIS share charset 128 although their bytes differ, so this flag is what
      // tells them apart. Callers that do not need it pass null.
      if (eucJp) *eucJp = std::strcmp(c.Fragment, "euc-jp") == 0;
      return true;
    }
  return false;
}

}  // namespace qx::html
