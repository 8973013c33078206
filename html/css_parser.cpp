#include "html/css_parser.h"

#include <algorithm>
#include <vector>

#include "html/html_types.h"
#include "html/page_budget.h"
#include "html/style_properties.h"
#include "html/style_sheet.h"
#include "html/url_functions.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSelectorChar(char c) {
  return c == ' ' || c == '#' || c == '-' || c == '.' || c == ':' || c == '_' || IsDigit(c) || IsLetter(c);
}
bool IsNameChar(char c) { return c == '-' || IsDigit(c) || IsLetter(c); }

// Removes a trailing priority marker ("!important", blanks allowed after "!"):
// priority itself is not supported, but the value before it counts.
std::string WithoutPriority(std::string value) {
  const std::size_t bang = value.rfind('!');
  if (bang == std::string::npos) return value;
  if (Trim(value.substr(bang + 1)) != "important") return value;
  return Trim(value.substr(0, bang));
}

std::string Unquoted(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// ---- value helpers ------------------------------------------------------------

std::vector<std::string> SplitParts(const std::string& value, std::size_t maxParts) {
  // Trim, one blank between words, no blank after a comma.
  std::string s;
  const std::string t = Trim(value);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i] <= ' ' ? ' ' : t[i];
    if (c == ' ' && (s.empty() || s.back() == ' ' || s.back() == ',')) continue;
    s += c;
  }
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < s.size() && parts.size() < maxParts) {
    std::size_t j = i;
    char quote = 0;
    while (j < s.size()) {
      const char c = s[j];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == ' ') {
        break;
      }
      ++j;
    }
    std::string part = s.substr(i, j - i);
    const std::size_t slash = part.find('/', 1);
    if (slash != std::string::npos && part.find('"') == std::string::npos && part.find('\'') == std::string::npos) {
      parts.push_back(part.substr(0, slash));
      if (parts.size() < maxParts) parts.push_back(part.substr(slash));
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  return parts;
}

// Takes url() (or, when none is left, rgb()) functions out of a value.
std::vector<std::string> TakeFunctions(std::string& value) {
  std::vector<std::string> items;
  while (items.size() < 7) {
    std::size_t f = value.find("url(");
    if (f == std::string::npos) f = value.find("rgb(");
    if (f == std::string::npos) break;
    const std::size_t close = value.find(')');
    if (close == std::string::npos || close < f) break;
    items.push_back(value.substr(f, close - f + 1));
    value.erase(f, close - f + 1);
  }
  return items;
}

bool IsHashColor(const std::string& part) {
  std::int32_t c;
  return ParseColor(part, true, c);
}

bool IsBorderStyle(const std::string& part) {
  for (const char* s : {"none", "solid", "dashed", "dotted", "double", "groove", "inset", "outset", "ridge"})
    if (part == s) return true;
  return false;
}

std::string AbsoluteUrlValue(const std::string& value, const std::string& base) {
  if (base.empty() || value.find("url(") == std::string::npos) return value;
  std::string url = UrlFromValue(PropValue(value));
  if (base.find("://") != std::string::npos) {
    if (!IsAbsoluteUrl(url)) url = CombineUrl(base, url);
  } else {
    url = UrlToDosName(url);
    const bool rooted = (url.size() >= 2 && url[1] == ':') || url.compare(0, 2, "\\\\") == 0;
    if (!rooted) url = base + url;
  }
  return "url(" + url + ")";
}

void ExpandBox(const std::string& value, const char* const names[4], const TStoreRoutine& store) {
  if (Trim(value).empty()) return;
  const std::vector<std::string> p = SplitParts(value, 4);
  if (p.empty()) return;
  std::string top, right, bottom, left;
  switch (p.size()) {
    case 1: top = right = bottom = left = p[0]; break;
    case 2: top = bottom = p[0], right = left = p[1]; break;
    case 3: top = p[0], right = left = p[1], bottom = p[2]; break;
    default: top = p[0], right = p[1], bottom = p[2], left = p[3]; break;
  }
  store(names[0], top);
  store(names[1], right);
  store(names[2], bottom);
  store(names[3], left);
}

void ExpandFont(const std::string& value, const TStoreRoutine& store) {
  static const char* const kKeywords[][2] = {
      {"italic", "font-style"},   {"oblique", "font-style"}, {"normal", "font-weight"},      {"bolder", "font-weight"},
      {"lighter", "font-weight"}, {"bold", "font-weight"},   {"small-caps", "font-variant"}, {"larger", "font-size"},
      {"smaller", "font-size"},   {"xx-small", "font-size"}, {"x-small", "font-size"},       {"small", "font-size"},
      {"medium", "font-size"},    {"large", "font-size"},    {"x-large", "font-size"},       {"xx-large", "font-size"},
  };
  for (const std::string& part : SplitParts(value, 7)) {
    if (part.empty()) continue;
    if (part[0] == '/') {
      store("line-height", part.substr(1));
      continue;
    }
    const char* name = nullptr;
    for (const auto& k : kKeywords)
      if (part == k[0]) name = k[1];
    if (name)
      store(name, part);
    else if (IsDigit(part[0]))
      store("font-size", part);
    else
      store("font-family", part);
  }
}

void ExpandBackground(std::string value, const std::string& base, const TStoreRoutine& store) {
  for (const std::string& item : TakeFunctions(value)) {
    if (item.compare(0, 4, "rgb(") == 0)
      store("background-color", item);
    else
      store("background-image", AbsoluteUrlValue(item, base));
  }
  std::vector<std::string> parts = SplitParts(value, 7);
  std::vector<std::string> rest;
  for (const std::string& p : parts) {
    if (IsHashColor(p))
      store("background-color", p);
    else if (p == "none")
      store("background-image", p);
    else
      rest.push_back(p);
  }
  std::vector<std::string> left;
  for (const std::string& p : rest) {
    if (p.find("repeat") != std::string::npos)
      store("background-repeat", p);
    else
      left.push_back(p);
  }
  if (!left.empty()) {
    std::string pos;
    for (std::size_t i = left.size() >= 2 ? left.size() - 2 : 0; i < left.size(); ++i) pos += left[i] + " ";
    store("background-position", pos);
  }
}

void ExpandBorder(const std::string& name, std::string value, const TStoreRoutine& store) {
  for (const std::string& item : TakeFunctions(value))
    if (IsHashColor(item)) store("border-color", item);
  for (const std::string& p : SplitParts(value, 7)) {
    if (p.empty()) continue;
    if (IsHashColor(p)) {
      store("border-color", p);
    } else if (IsBorderStyle(p)) {
      store(name + "-style", p);
    } else if (name == "border") {
      for (const char* w : {"border-top-width", "border-right-width", "border-bottom-width", "border-left-width"})
        store(w, p);
    } else {
      store(name + "-width", p);
    }
  }
}

void ExpandListStyle(const std::string& value, const std::string& base, const TStoreRoutine& store) {
  for (const std::string& p : SplitParts(value, 7)) {
    if (p.find("url(") != std::string::npos)
      store("list-style-image", AbsoluteUrlValue(p, base));
    else
      store("list-style-type", p);
  }
}

}  // namespace

void StoreDeclaration(const std::string& name, const std::string& quotedValue, const std::string& base,
                      const TStoreRoutine& store) {
  static const char* const kMargins[4] = {"margin-top", "margin-right", "margin-bottom", "margin-left"};
  static const char* const kPaddings[4] = {"padding-top", "padding-right", "padding-bottom", "padding-left"};
  static const char* const kWidths[4] = {"border-top-width", "border-right-width", "border-bottom-width",
                                         "border-left-width"};
  if (name == "font") {
    ExpandFont(quotedValue, store);
    return;
  }
  const std::string value = Unquoted(quotedValue);
  if (name == "margin")
    ExpandBox(value, kMargins, store);
  else if (name == "padding")
    ExpandBox(value, kPaddings, store);
  else if (name == "border-width")
    ExpandBox(value, kWidths, store);
  else if (name == "border" || name == "border-top" || name == "border-right" || name == "border-bottom" ||
           name == "border-left")
    ExpandBorder(name, value, store);
  else if (name == "background")
    ExpandBackground(value, base, store);
  else if (name == "list-style")
    ExpandListStyle(value, base, store);
  else
    store(name, AbsoluteUrlValue(value, base));
}

namespace {

// ---- the sheet reader ---------------------------------------------------------

// Removes blanks and control characters from both ends of a text where it is.
void TrimInPlace(std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  s.resize(n);
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  s.erase(0, i);
}

class TSheetReader {
 public:
  TSheetReader(TStyleList& styles, const TCharSource& source, const TCharSource& peek, const std::string& base,
               const TSheetRoom& room)
      : styles_(styles), source_(source), peek_(peek), base_(base), room_(room) {}

  // False when the room ran out and the sheet was cut.
  bool Run(char& currentChar) {
    pushed_ = currentChar == 13 ? ' ' : currentChar;
    ch_ = ' ';
    // Pass the ">" of the STYLE tag and an HTML comment opener; a "<" that
    // opens no comment is the end of the element.
    for (;;) {
      if (ch_ == ' ' || ch_ == '!' || ch_ == '-' || ch_ == '>') {
        Next();
      } else if (ch_ == '<') {
        const char n = pushed_ ? pushed_ : peek_ ? peek_() : '!';
        if (n != '!') break;
        Next();
      } else {
        break;
      }
    }
    while (ch_ != '<' && ch_ != kEndOfText) {
      if (cut_) {
        // What is left of a cut sheet is read to its end, and not kept.
        Next();
        continue;
      }
      if (ch_ == '@')
        SkipAtRule();
      else
        ReadRule();
      if (cut_) continue;
      while (ch_ == ' ' || ch_ == '-' || ch_ == '>') Next();
    }
    currentChar = UpCase(ch_);
    return !cut_;
  }

 private:
  char Raw() {
    char c;
    if (pushed_) {
      c = pushed_;
      pushed_ = 0;
    } else {
      c = source_();
      if (++read_ >= kTextPerMeasure) {
        read_ = 0;
        AskRoom();
      }
    }
    return c == 13 ? ' ' : c;
  }

  // What the rule being read will take once it is stored: its selectors'
  // keys twice (the key, and the key cut into its simple selectors when an
  // element first reaches the rule), the value once for each selector.
  std::int64_t Pending() const {
    std::int64_t keys = static_cast<std::int64_t>(text_.capacity());
    for (const std::string& k : selectors_) keys += static_cast<std::int64_t>(k.capacity());
    const auto value = static_cast<std::int64_t>(value_.capacity() + name_.capacity());
    return 2 * keys + value * static_cast<std::int64_t>(selectors_.size() + 1);
  }

  void AskRoom() {
    if (cut_ || !room_ || room_(Pending())) return;
    // No room: the rule goes at once, before it holds more.
    cut_ = true;
    std::string().swap(text_);
    std::string().swap(name_);
    std::string().swap(value_);
    std::vector<std::string>().swap(selectors_);
  }

  // The next character with comments removed.
  void Next() {
    ch_ = Raw();
    while (ch_ == '/') {
      const char n = Raw();
      if (n != '*') {
        pushed_ = n;
        return;
      }
      char c = Raw();
      for (;;) {
        if (c == kEndOfText || c == '<') {
          ch_ = c;
          return;
        }
        if (c == '*') {
          while (c == '*') c = Raw();
          if (c == '/') break;
          continue;
        }
        c = Raw();
      }
      ch_ = Raw();
    }
  }

  void SkipBlanks() {
    while (ch_ == ' ') Next();
  }

  // At-rules are skipped whole: a block with nested rules ends at its own
  // closing brace, not at the first one inside it.
  void SkipAtRule() {
    while (ch_ != ';' && ch_ != '{' && ch_ != '<' && ch_ != kEndOfText) Next();
    if (ch_ == '{') {
      int depth = 1;
      Next();
      while (ch_ != '<' && ch_ != kEndOfText) {
        if (ch_ == '{') {
          ++depth;
        } else if (ch_ == '}' && --depth == 0) {
          break;
        }
        Next();
      }
    }
    if (ch_ == '}' || ch_ == ';') Next();
  }

  // Turns a selector's text (lower case, blanks anywhere) into its key where
  // it stands: the simple selectors one blank apart, the element's own
  // first; with ancestors, their count and the sheet's next sequence number
  // follow it, then the ancestors from the innermost outwards, each with a
  // blank after it. A selector may have millions of simple selectors: the
  // key takes no copy of the text.
  void MakeKey(std::string& s) {
    std::size_t w = 0, parts = 0;
    for (std::size_t r = 0; r < s.size();) {
      while (r < s.size() && s[r] == ' ') ++r;
      if (r == s.size()) break;
      if (parts++ > 0) s[w++] = ' ';
      while (r < s.size() && s[r] != ' ') s[w++] = s[r++];
    }
    s.resize(w);
    if (parts <= 1) return;
    // The simple selectors in reverse order: the whole text turned round,
    // then each of them back.
    std::reverse(s.begin(), s.end());
    for (std::size_t i = 0; i < s.size();) {
      std::size_t j = s.find(' ', i);
      if (j == std::string::npos) j = s.size();
      std::reverse(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(j));
      i = j + 1;
    }
    const std::string mark = std::to_string(parts - 1) + styles_.NextSequence();
    s.reserve(s.size() + mark.size() + 1);
    s.insert(s.find(' ') + 1, mark);
    s += ' ';
  }

  void ReadRule() {
    selectors_.clear();
    do {
      if (ch_ == ',') Next();
      SkipBlanks();
      text_.clear();
      while (IsSelectorChar(ch_) && !cut_) {
        text_ += LowCase(ch_);
        Next();
      }
      if (cut_) return;
      // A selector cut at a character it may not hold (a child or sibling
      // combinator, an attribute test, "*") is one this engine does not
      // support: it is dropped, not applied to the wrong elements.
      bool supported = true;
      if (ch_ != ',' && ch_ != '{') {
        supported = false;
        while (ch_ != ',' && ch_ != '{' && ch_ != '<' && ch_ != kEndOfText) Next();
      }
      if (supported) MakeKey(text_);
      if (supported && !text_.empty()) {
        selectors_.push_back(std::move(text_));
        text_ = std::string();
      }
    } while (ch_ == ',' && !cut_);
    std::string().swap(text_);
    while (ch_ != '{' && ch_ != '<' && ch_ != kEndOfText) Next();
    if (ch_ != '{' || cut_) return;
    Next();
    // Each selector's key is moved into the sheet by its first declaration;
    // the later ones name the sheet's own key.
    std::vector<const std::string*> stored(selectors_.size(), nullptr);
    const TStoreRoutine store = [this, &stored](const std::string& name, const std::string& value) {
      if (cut_) return;
      for (std::size_t i = 0; i < selectors_.size(); ++i) {
        if (stored[i])
          styles_.AddRule(*stored[i], name, value);
        else
          stored[i] = styles_.AddRuleTaking(selectors_[i], name, value);
      }
    };
    for (;;) {
      SkipBlanks();
      name_.clear();
      while (IsNameChar(ch_) && !cut_) {
        name_ += LowCase(ch_);
        Next();
      }
      if (cut_) return;
      SkipBlanks();
      if (ch_ == ':') {
        Next();
        value_.clear();
        while (ch_ != ';' && ch_ != '}' && ch_ != '<' && ch_ != kEndOfText && !cut_) {
          value_ += LowCase(ch_);
          Next();
        }
        if (cut_) return;
        TrimInPlace(value_);
        if (!selectors_.empty()) StoreDeclaration(name_, WithoutPriority(std::move(value_)), base_, store);
        value_ = std::string();
      }
      SkipBlanks();
      if (ch_ == ';') Next();
      while (ch_ != kEndOfText && ch_ != '-' && !IsDigit(ch_) && ch_ != '<' && !IsLetter(ch_) && ch_ != '}') Next();
      if (cut_) return;
      if (ch_ == kEndOfText || ch_ == '<') break;
      if (ch_ == '}') {
        Next();
        break;
      }
    }
    selectors_.clear();
  }

  TStyleList& styles_;
  const TCharSource& source_;
  const TCharSource& peek_;
  const std::string& base_;
  const TSheetRoom& room_;
  char ch_ = ' ';
  char pushed_ = 0;
  // Characters read since the room was last asked.
  int read_ = 0;
  bool cut_ = false;
  // The rule being read: the selector's text, the keys of those read, the
  // declaration's name and value.
  std::string text_;
  std::vector<std::string> selectors_;
  std::string name_;
  std::string value_;
};

}  // namespace

bool ParseStyleSheet(TStyleList& styles, char& currentChar, const TCharSource& source, const std::string& base,
                     const TCharSource& peek, const TSheetRoom& room) {
  return TSheetReader(styles, source, peek, base, room).Run(currentChar);
}

bool ParseStyleSheetText(TStyleList& styles, std::string_view text, const std::string& base, const TSheetRoom& room) {
  // Line feeds are skipped, tabs read as blanks, a stray byte 26 as a blank.
  std::size_t pos = 0;
  const TCharSource source = [&]() -> char {
    for (;;) {
      if (pos >= text.size()) return kEndOfText;
      const char c = text[pos++];
      if (c == 10) continue;
      if (c == 9 || c == kEndOfText) return ' ';
      return c;
    }
  };
  const TCharSource peek = [&]() -> char {
    std::size_t p = pos;
    while (p < text.size() && text[p] == 10) ++p;
    return p < text.size() ? text[p] : kEndOfText;
  };
  char ch = ' ';
  // A linked sheet has no STYLE end tag: a "<" in it ends the parse as in a
  // STYLE element; the text after it is not read.
  return ParseStyleSheet(styles, ch, source, base, peek, room);
}

void ParseInlineStyle(std::string_view text, TProperties& properties) {
  const std::string s = LowerCase(text);
  std::size_t i = 0;
  auto at = [&](std::size_t k) -> char {
    const char c = k < s.size() ? s[k] : kEndOfText;
    return c == 13 || c == 10 || c == 9 ? ' ' : c;
  };
  const TStoreRoutine store = [&properties](const std::string& name, const std::string& value) {
    properties.SetPropertyByName(name, value);
  };
  while (i < s.size()) {
    while (at(i) == ' ') ++i;
    std::string name;
    while (i < s.size() && IsNameChar(at(i))) name += at(i++);
    name = Trim(name);
    while (at(i) == ' ') ++i;
    if (at(i) == ':') {
      ++i;
      std::string value;
      while (i < s.size() && at(i) != ';') value += at(i++);
      value = WithoutPriority(Trim(value));
      StoreDeclaration(name, value, std::string(), store);
    }
    while (at(i) == ' ') ++i;
    if (at(i) == ';') ++i;
    while (i < s.size() && !IsNameChar(at(i))) ++i;
  }
}

}  // namespace qx::html
