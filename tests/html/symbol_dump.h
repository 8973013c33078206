// Text dumps of the tokenizer's symbols for golden tests and the fuzz target:
// one line per symbol with its token text and source positions, and one
// indented line per attribute.
#pragma once

#include <string>

#include "html/html_tokenizer.h"

namespace qx::html {

inline std::string SymbolName(THtmlSymbol sy) {
  switch (sy) {
    case syText: return "text";
    case syOtherChar: return "char";
    case syUnknownTag: return "unknown";
    case syEof: return "eof";
    case syEol: return "eol";
    default: break;
  }
  std::string n = TagNameOf(sy);
  if (!n.empty()) return "<" + n + ">";
  n = EndTagNameOf(sy);
  if (!n.empty()) return "</" + n + ">";
  return "#" + std::to_string(static_cast<int>(sy));
}

inline std::string AttributeName(THtmlSymbol sy) {
  for (const TAttributeEntry& a : kAttributeTable)
    if (a.Symbol == sy) return a.Name;
  return sy == syOtherAttr ? "(other)" : "#" + std::to_string(static_cast<int>(sy));
}

inline std::string Visible(const std::string& s) {
  std::string out;
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The symbols of a document, each line ending in a line feed.
inline std::string DumpSymbols(const std::string& document, int maxSymbols = 100000) {
  THtmlTokenizer t;
  std::string out;
  t.Start(document);
  try {
    t.AdvanceChar();
    for (int n = 0; n < maxSymbols; ++n) {
      t.NextSymbol();
      std::string line = SymbolName(t.Sy);
      if (t.Sy == syH || t.Sy == syHEnd) line += " level " + std::to_string(t.HeadingLevel);
      if (t.Token.Count() > 0) {
        line += " \"" + Visible(t.Token.GetText()) + "\" @" + std::to_string(t.Token.PositionAt(0));
        if (t.Token.Count() > 1) line += ".." + std::to_string(t.Token.PositionAt(t.Token.Count() - 1));
      } else if (t.Sy != syEof) {
        line += " @" + std::to_string(t.TagPos);
      }
      out += line + "\n";
      if (t.Sy != syText && t.Sy != syOtherChar && t.Sy != syEof)
        for (const TAttribute& a : t.Attributes.Items())
          out += "  " + AttributeName(a.Symbol) + " = \"" + Visible(a.Text) + "\" (" + std::to_string(a.Number) + ")\n";
      if (t.Sy == syEof) break;
      if (t.Sy == syStyle) t.AdvanceChar();  // the STYLE tag leaves its ">" for the style-sheet parser
    }
  } catch (const EParseError& e) {
    out += std::string("error: ") + e.what() + "\n";
  }
  return out;
}

}  // namespace qx::html
