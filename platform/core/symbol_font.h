#pragma once
// The characters of the "Symbol" font.  The font places Greek letters,
// mathematical signs and arrows on the byte codes 32 to 255; Linux fonts do
// not, so text in it is kept as the Unicode characters the codes show.

namespace qx {

// The Unicode character that the "Symbol" font shows for `code` (32 to
// 255), from a fixed table; U+FFFD for codes the font leaves empty.
char16_t SymbolCharacter(int code);

}  // namespace qx
