// The style-sheet parser: reads CSS text (a STYLE element, a linked sheet or
// a STYLE attribute), expands the shorthand properties into their long forms,
// turns descendant selectors into the sheet's ordered keys and stores every
// declaration in the sheet or in one set of properties. It never reports an
// error: what it does not understand is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qx::html {

class TStyleList;
class TProperties;

// A source of characters: the next one, 26 at the end.
using TCharSource = std::function<char()>;
// Where a declaration goes: a long property name and its value.
using TStoreRoutine = std::function<void(const std::string& name, const std::string& value)>;

constexpr char kEndOfText = 26;

// Asked every so many characters of a sheet (kTextPerMeasure) with the bytes
// the rule being read will take once it is stored: false when the page has
// no room for them. The rule is then dropped where it stands, and so is the
// rest of the sheet (its characters are read, nothing of them is kept).
using TSheetRoom = std::function<bool(std::int64_t bytes)>;

// Parses rules until "<" or the end of the text. On entry CurrentChar is the
// first character to read; on return it is the upper-case form of the
// character the parser stopped at. Base (a URL directory or a file folder)
// makes url() values absolute; empty for STYLE elements. Peek tells the next
// character without taking it: at the start a "<" that opens an HTML comment
// is passed, any other "<" (the end tag of an empty STYLE element) ends the
// parse. Without Peek every "<" at the start is passed. False when the room
// ran out and the sheet was cut.
bool ParseStyleSheet(TStyleList& styles, char& currentChar, const TCharSource& source, const std::string& base,
                     const TCharSource& peek = nullptr, const TSheetRoom& room = nullptr);
// Parses the whole of a text (a linked sheet) into the sheet; false when it
// was cut for the room.
bool ParseStyleSheetText(TStyleList& styles, std::string_view text, const std::string& base,
                         const TSheetRoom& room = nullptr);
// Parses the text of a STYLE attribute into the properties.
void ParseInlineStyle(std::string_view text, TProperties& properties);

// One declaration through the shorthand expansions: shorthands give their
// long forms, other names pass as they are (url() made absolute with a base).
void StoreDeclaration(const std::string& name, const std::string& value, const std::string& base,
                      const TStoreRoutine& store);

}  // namespace qx::html
