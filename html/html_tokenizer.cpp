#include "html/html_tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "html/style_values.h"
#include "platform/core/code_pages.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

constexpr char kEnd = 26;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A number in an attribute value, rounded; 0 when the text is none.
std::int32_t NumberOf(std::string_view text) {
  // Mostly a few digits (sizes, spans, link targets): read as they stand.
  if (!text.empty() && text.size() <= 9) {
    std::int32_t n = 0;
    std::size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) n = n * 10 + (text[i++] - '0');
    if (i == text.size()) return n;
  }
  double v;
  return TryStrToFloat(text, v) ? RoundHalfEven(v) : 0;
}

// The bytes that end a word of a text run: control bytes, "<" and "&",
// and with blanks collapsed the blank.
constexpr std::array<bool, 256> WordStops(bool collapse) {
  std::array<bool, 256> t{};
  for (int b = 0; b < 32; ++b) t[static_cast<std::size_t>(b)] = true;
  t['<'] = t['&'] = true;
  if (collapse) t[' '] = true;
  return t;
}
constexpr std::array<bool, 256> kWordStops = WordStops(false);
constexpr std::array<bool, 256> kWordStopsCollapsing = WordStops(true);

// The bytes that end a piece of an attribute value taken at once: control
// bytes and the given ones.
constexpr std::array<bool, 256> ValueStops(std::string_view stops) {
  std::array<bool, 256> t{};
  for (int b = 0; b < 32; ++b) t[static_cast<std::size_t>(b)] = true;
  for (const char c : stops) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> kDoubleQuotedStops = ValueStops("\"&");
constexpr std::array<bool, 256> kSingleQuotedStops = ValueStops("'&");
constexpr std::array<bool, 256> kUnquotedStops = ValueStops(" ><");

}  // namespace

THtmlTokenizer::THtmlTokenizer() = default;

void THtmlTokenizer::Start(std::string text) {
  // Swapped, not assigned: assigning a short text would keep the previous
  // page's buffer (megabytes after a big page) for the life of the parser.
  std::string(std::move(text)).swap(own_);
  doc_ = own_;
  Reset();
}

void THtmlTokenizer::StartView(std::string_view text) {
  std::string().swap(own_);
  doc_ = text;
  Reset();
}

void THtmlTokenizer::Reset() {
  pos_ = 0;
  inc_ = nullptr;
  incPos_ = incEnd_ = 0;
  inInclude_ = false;
  lineEnd_ = LineEnd::None;
  inComment_ = false;
  atEnd_ = false;
  eucDone_ = false;
  SourcePos = -1;
  CurrentPos = 0;
  RawMode = false;
  KeepBlanks = false;
  Ch = ' ';
  LCh = ' ';
  Sy = syEof;
  Token.Clear();
  Attributes.Clear();
  HeadingLevel = 0;
  TagPos = 0;
}

// The next byte of the current source; 26 only at the real end of the text.
char THtmlTokenizer::RawByte() {
  if (inInclude_) {
    if (incPos_ < incEnd_) {
      const char c = inc_[incPos_++];
      return c == kEnd ? ' ' : c;  // a stray byte 26 does not end the text
    }
    inInclude_ = false;
  }
  if (pos_ >= doc_.size()) {
    atEnd_ = true;
    return kEnd;
  }
  ++SourcePos;
  const char c = doc_[pos_++];
  return c == kEnd ? ' ' : c;
}

char THtmlTokenizer::ReadChar() {
  if (TakePlain(true)) return Ch;
  char c;
  for (;;) {
    c = RawByte();
    if ((c == 10 && lineEnd_ == LineEnd::Cr) || (c == 13 && lineEnd_ == LineEnd::Lf)) {
      lineEnd_ = LineEnd::None;  // the pair is one line end; the next may start another
      continue;
    }
    if (c == 13) {
      lineEnd_ = LineEnd::Cr;
    } else if (c == 10) {
      lineEnd_ = LineEnd::Lf;
      c = 13;
    } else {
      lineEnd_ = LineEnd::None;
      if (c == 9) c = ' ';
    }
    break;
  }
  Ch = c;
  LCh = UpCase(c);
  CurrentPos = std::max(SourcePos, 0);
  if (c == kEnd && atEnd_ && inComment_) throw EParseError("Open Comment at End of HTML File");
  return c;
}

char THtmlTokenizer::PeekChar() const {
  if (inInclude_ && incPos_ < incEnd_) return inc_[incPos_];
  return pos_ < doc_.size() ? doc_[pos_] : kEnd;
}

void THtmlTokenizer::SkipComment() {
  // Ch is the second "-" of the opener.
  ReadChar();
  for (;;) {
    while (Ch != '-') Read();
    ReadChar();
    if (Ch != '-') continue;
    while (Ch == '-') ReadChar();
    while (Ch == ' ' || Ch == 13) ReadChar();
    if (Ch == '>') break;
  }
  inComment_ = false;
}

void THtmlTokenizer::ReadInclude() {
  // Ch is "#".
  ReadChar();
  std::string command;
  while (IsLetter(Ch) || IsDigit(Ch) || Ch == '_') {
    command += Ch;
    ReadChar();
  }
  std::vector<std::string> params;
  auto skip = [this] {
    while (Ch == ' ' || Ch == 13) ReadChar();
  };
  for (;;) {
    skip();
    if (!IsLetter(Ch)) break;
    std::string name;
    while (IsLetter(Ch) || IsDigit(Ch) || Ch == '_') {
      name += Ch;
      ReadChar();
    }
    skip();
    std::string value;
    if (Ch == '=') {
      ReadChar();
      skip();
      if (Ch == '"' || Ch == '\'') {
        const char q = Ch;
        ReadChar();
        while (Ch != q && !(Ch == kEnd && atEnd_)) {
          if (Ch == '&') {
            scratch_.Clear();
            ReadEntity(scratch_, kAnsiCodePage, true);
            value += scratch_.GetText();
            continue;
          }
          value += Ch == 13 ? ' ' : Ch;
          ReadChar();
        }
        if (Ch == q) ReadChar();
      } else {
        while (Ch != ' ' && Ch != 13 && Ch != '-' && !(Ch == kEnd && atEnd_)) {
          value += Ch;
          ReadChar();
        }
      }
    }
    params.push_back(name + "=" + value);
  }
  // The rest of the comment.
  for (;;) {
    while (Ch != '-') ReadChar();
    ReadChar();
    if (Ch != '-') continue;
    while (Ch == '-') ReadChar();
    while (Ch == ' ' || Ch == 13) ReadChar();
    if (Ch == '>') break;
  }
  inComment_ = false;
  const char* buffer = nullptr;
  int size = 0;
  OnInclude(command, params, buffer, size);
  if (size > 0 && buffer) {
    inc_ = buffer;
    incPos_ = 0;
    incEnd_ = static_cast<std::size_t>(size);
    inInclude_ = true;
  }
}

void THtmlTokenizer::AdvanceCharSlow() {
  ReadChar();
  while (Ch == '<' && !RawMode && PeekChar() == '!') {
    ReadChar();  // the "!"
    inComment_ = true;
    ReadChar();
    if (Ch == '-' && PeekChar() == '-') {
      const bool fromMain = !inInclude_;
      ReadChar();
      if (OnInclude && fromMain && PeekChar() == '#') {
        ReadChar();
        ReadInclude();
      } else {
        SkipComment();
      }
    } else {
      while (Ch != '>') ReadChar();
      inComment_ = false;
    }
    ReadChar();
  }
}

void THtmlTokenizer::SkipBlanks() {
  while (Ch == ' ' || Ch == 13) Advance();
}

// ---- references ---------------------------------------------------------------

void THtmlTokenizer::ReadEntity(TokenObj& out, int codePage, bool inAttribute) {
  const int start = CurrentPos;
  // The characters read so far, kept to be passed on as written when the
  // reference is not recognised.
  char rawChars[16];
  int rawPos[16];
  int rawCount = 0;
  auto keep = [&] {
    rawChars[rawCount] = Ch;
    rawPos[rawCount] = CurrentPos;
    ++rawCount;
  };
  auto advance = [&] {
    if (inAttribute)
      ReadChar();
    else
      AdvanceChar();
  };
  auto take = [&] {
    keep();
    advance();
  };
  auto emit = [&](const std::string& bytes) {
    for (char b : bytes) out.AddChar(b, start);
  };
  auto literal = [&] {
    for (int i = 0; i < rawCount; ++i) out.AddChar(rawChars[i], rawPos[i]);
  };
  take();  // "&"
  if (Ch == '#') {
    take();
    bool hex = false;
    if (Ch == 'x' || Ch == 'X') {
      hex = true;
      take();
    }
    std::string digits;
    while ((hex ? IsHexDigit(Ch) : IsDigit(Ch)) && digits.size() < 6) {
      digits += Ch;
      take();
    }
    if (digits.empty() || digits.size() > 5) return literal();
    if (Ch == ';') take();
    const long code = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
    if (code == 10 || (code >= 32 && code <= 255))
      emit(std::string(1, static_cast<char>(code)));
    else if (code < 32)
      emit(" ");  // never one of the engine's own marker bytes
    else if (code > 0xFFFF)
      emit("?");
    else
      emit(CharToCodePage(static_cast<char32_t>(code), codePage));
  } else {
    std::string name;
    while ((IsLetter(Ch) || IsDigit(Ch)) && name.size() < 7) {
      name += Ch;
      take();
    }
    if (name.empty() || name.size() > 6) return literal();
    char32_t code;
    if (name == "hellip") {
      if (Ch == ';') take();
      for (int i = 0; i < 3; ++i) out.AddChar('.', start + i);
    } else if (FindNamedReference(name, code)) {
      if (Ch == ';') take();
      emit(CharToCodePage(code, codePage));
    } else {
      return literal();
    }
  }
  if (inAttribute && out.Count() > 0 && out.CharAt(0) == 5) out.ReplaceChar(1, ' ');
}

// ---- symbols --------------------------------------------------------------------

void THtmlTokenizer::NextSymbol() {
  Token.Clear();
  if (Ch == kEnd && atEnd_) {
    Sy = syEof;
    return;
  }
  if (Ch == '<') {
    ReadTag();
    return;
  }
  if (Ch == '&') {
    Sy = syText;
    ReadEntity(Token, CodePage, false);
    return;
  }
  ReadTextRun();
  if (Token.Count() > 0) {
    Sy = syText;
    return;
  }
  Sy = syOtherChar;
  Token.AddChar(Ch, CurrentPos);
  AdvanceChar();
}

THtmlTokenizer::RunTail THtmlTokenizer::FastTextRun() {
  // The steps of ReadTextRun below, done on local copies of the state: a
  // blank (or line end) adds one blank and takes the blanks after it, any
  // other byte adds itself and the bytes of its word; each step ends by
  // taking the next byte as Advance would, which here is a byte of at
  // least 32 ("<" where it opens no comment; all else is left to
  // AdvanceChar).
  const char* const d = doc_.data();
  const std::size_t size = doc_.size();
  std::size_t p = pos_;
  // The source position of the byte at index I is I + Shift.
  const int shift = SourcePos + 1 - static_cast<int>(p);
  const bool collapse = !KeepBlanks;
  char* const chars = Token.WritableChars();
  int* const positions = Token.WritablePositions();
  int count = Token.Count();
  char ch = Ch;
  int cp = CurrentPos;
  bool moved = false;
  RunTail tail = RunTail::None;
  // The next byte Advance takes at once, or AdvanceChar, which takes a "<"
  // too where no comment opens.
  const bool raw = RawMode;
  const auto plain = [d, size, raw](std::size_t at) {
    const auto b = static_cast<unsigned char>(d[at]);
    if (b == '<') return raw || at + 1 >= size || d[at + 1] != '!';
    return b >= 32;
  };
  // Takes the next byte if Advance would take it at once.
  const auto takePlain = [&] {
    if (p >= size || !plain(p)) return false;
    ch = d[p];
    cp = static_cast<int>(p) + shift;
    ++p;
    moved = true;
    return true;
  };
  while (count < 100) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 32 && c != 13) || c == '&' || c == '<') break;
    if (collapse && (c == ' ' || c == 13)) {
      chars[count] = ' ';
      positions[count++] = cp;
      std::size_t q = p;
      while (q < size && d[q] == ' ') ++q;
      if (q > p) {
        ch = ' ';
        cp = static_cast<int>(q - 1) + shift;
        moved = true;
        p = q;
      }
      if (!takePlain()) {
        tail = RunTail::AdvanceBlanks;
        break;
      }
    } else {
      chars[count] = ch;
      positions[count++] = cp;
      const std::size_t end = std::min(size, p + static_cast<std::size_t>(100 - count));
      std::size_t q = p;
      const bool* const stop = collapse ? kWordStopsCollapsing.data() : kWordStops.data();
      for (int at = static_cast<int>(p) + shift; q < end; ++q, ++at) {
        const char b = d[q];
        // A single blank between two words is what the steps above make of
        // it (itself, at its place): it is taken with them.
        if (stop[static_cast<unsigned char>(b)] &&
            (b != ' ' || q + 1 >= end || stop[static_cast<unsigned char>(d[q + 1])]))
          break;
        chars[count] = b;
        positions[count++] = at;
      }
      if (q > p) {
        ch = d[q - 1];
        cp = static_cast<int>(q - 1) + shift;
        moved = true;
        p = q;
      }
      if (!takePlain()) {
        tail = RunTail::Advance;
        break;
      }
    }
  }
  Token.SetCount(count);
  if (moved) {
    pos_ = p;
    SourcePos = static_cast<int>(p) - 1 + shift;
    CurrentPos = cp;
    lineEnd_ = LineEnd::None;
    Ch = ch;
    LCh = UpCase(ch);
  }
  return tail;
}

void THtmlTokenizer::ReadTextRun() {
  while (Token.Count() < 100) {
    const unsigned char c = static_cast<unsigned char>(Ch);
    if ((c < 32 && c != 13) || c == '&' || c == '<') break;
    if (!inInclude_ && Token.Capacity() >= 100) {
      switch (FastTextRun()) {
        case RunTail::None:
          return;
        case RunTail::Advance:
          AdvanceChar();
          continue;
        case RunTail::AdvanceBlanks:
          AdvanceChar();
          while (Ch == ' ' || Ch == 13) Advance();
          continue;
      }
    }
    if (!KeepBlanks && (c == ' ' || c == 13)) {
      Token.AddChar(' ', CurrentPos);
      Advance();
      while (Ch == ' ' || Ch == 13) Advance();
    } else {
      Token.AddChar(Ch, CurrentPos);
      TakeWord(100 - Token.Count());
      Advance();
    }
  }
}

void THtmlTokenizer::TakeBytes(std::string& text, const std::array<bool, 256>& stops) {
  if (inInclude_) return;
  const std::size_t from = pos_;
  std::size_t at = from;
  while (at < doc_.size() && !stops[static_cast<unsigned char>(doc_[at])]) ++at;
  if (at == from) return;
  text.append(doc_.data() + from, at - from);
  SourcePos += static_cast<int>(at - from);
  pos_ = at;
  CurrentPos = SourcePos;
  lineEnd_ = LineEnd::None;
  Ch = doc_[at - 1];
  LCh = UpCase(Ch);
}

bool THtmlTokenizer::TakeQuoted(std::string& text, char quote) {
  if (inInclude_) return false;
  const std::array<bool, 256>& stops = quote == '"' ? kDoubleQuotedStops : kSingleQuotedStops;
  const char* const d = doc_.data();
  const std::size_t size = doc_.size();
  std::size_t at = pos_;
  while (at < size && !stops[static_cast<unsigned char>(d[at])]) ++at;
  if (at >= size || d[at] != quote) return false;
  // One append, as the byte and the run after it would make it.
  text.append(d + pos_, at - pos_);
  SourcePos += static_cast<int>(at + 1 - pos_);
  pos_ = at + 1;
  CurrentPos = SourcePos;
  lineEnd_ = LineEnd::None;
  Ch = quote;
  LCh = UpCase(quote);
  return true;
}

void THtmlTokenizer::TakeWord(int most) {
  // The bytes that Advance would take one by one and the run would add as
  // they are: none of a line end, tab or other control byte, "<", "&", or a
  // blank the run gathers into one.
  if (inInclude_ || most <= 0) return;
  const std::size_t from = pos_;
  const std::size_t end = std::min(doc_.size(), from + static_cast<std::size_t>(most));
  std::size_t at = from;
  while (at < end) {
    const unsigned char c = static_cast<unsigned char>(doc_[at]);
    if (c < 32 || c == '<' || c == '&' || (c == ' ' && !KeepBlanks)) break;
    ++at;
  }
  if (at == from) return;
  const int n = static_cast<int>(at - from);
  Token.AddRun(doc_.data() + from, n, SourcePos + 1);
  pos_ = at;
  SourcePos += n;
  CurrentPos = SourcePos;
  lineEnd_ = LineEnd::None;
  Ch = doc_[at - 1];
  LCh = UpCase(Ch);
}

void THtmlTokenizer::TakeName(char* name, std::size_t& length, std::size_t most, bool dash) {
  // The letters (and dashes) after the current character that Advance
  // would take one by one, in upper case, as many as fit.
  if (inInclude_) return;
  const std::size_t from = pos_;
  std::size_t at = from;
  while (at < doc_.size() && length < most) {
    const char c = doc_[at];
    if (!IsLetter(c) && !(dash && c == '-')) break;
    name[length++] = UpCase(c);
    ++at;
  }
  if (at == from) return;
  SourcePos += static_cast<int>(at - from);
  pos_ = at;
  CurrentPos = SourcePos;
  lineEnd_ = LineEnd::None;
  Ch = doc_[at - 1];
  LCh = UpCase(Ch);
}

bool THtmlTokenizer::FastTagName(bool& end) {
  // The steps of ReadTag's name below, done in place on the main text: the
  // "/", the letters and the byte after them are all usual bytes (that one
  // neither "<" nor a control byte), so that AdvanceChar and Advance would
  // take each as it stands.
  if (inInclude_) return false;
  const char* const d = doc_.data();
  const std::size_t size = doc_.size();
  std::size_t p = pos_;
  bool slash = false;
  if (p < size && d[p] == '/') {
    slash = true;
    ++p;
  }
  if (p >= size || !IsLetter(d[p])) return false;
  char name[255];
  std::size_t length = 0;
  std::size_t q = p;
  for (; q < size && IsLetter(d[q]); ++q)
    if (length < sizeof name) name[length++] = UpCase(d[q]);
  if (q >= size) return false;
  const auto b = static_cast<unsigned char>(d[q]);
  if (b < 32 || b == '<') return false;
  SourcePos += static_cast<int>(q + 1 - pos_);
  pos_ = q + 1;
  CurrentPos = SourcePos;
  lineEnd_ = LineEnd::None;
  Ch = static_cast<char>(b);
  LCh = UpCase(Ch);
  end = slash;
  Sy = TagSymbol(std::string_view(name, length), end);
  return true;
}

THtmlSymbol THtmlTokenizer::TagSymbol(std::string_view upperName, bool end) {
  const int index = FindTag(upperName);
  if (index < 0) return syUnknownTag;
  if (!end) return kTagTable[index].Start;
  return index < kTagsWithEnd ? kTagTable[index].End : syUnknownTag;
}

void THtmlTokenizer::ReadTag() {
  TagPos = CurrentPos;
  const int ltPos = CurrentPos;
  bool end = false;
  if (!FastTagName(end)) {
    AdvanceChar();
    if (Ch == '/') {
      end = true;
      AdvanceChar();
    } else if (!IsLetter(Ch)) {
      Token.AddChar('<', ltPos);
      Sy = syText;
      return;
    }
    Sy = syUnknownTag;
    char name[255];
    std::size_t length = 0;
    while (IsLetter(Ch)) {
      if (length < sizeof name) name[length++] = LCh;
      TakeName(name, length, sizeof name, false);
      Advance();
    }
    Sy = TagSymbol(std::string_view(name, length), end);
  }
  if (Ch == '>') {
    // A tag of no attributes (the steps below, shortened).
    HeadingLevel = 0;
    Attributes.Clear();
    if (!(Sy == syStyle && !end) && !TakeNext()) AdvanceCharSlow();
    return;
  }
  while (Ch == ' ' || Ch == 13) Advance();
  HeadingLevel = 0;
  if ((Sy == syH || Sy == syHEnd) && Ch >= '1' && Ch <= '6') {
    HeadingLevel = Ch - '0';
    AdvanceChar();
  }
  Attributes.Clear();
  std::int64_t textBytes = 0;
  // An attribute starts after blanks with a letter.
  while ((Ch == ' ' || Ch == 13 || IsLetter(Ch)) && ReadAttribute()) {
    if (!RoomFor) continue;
    const std::size_t heap = Attributes.Items().back().Text.capacity();
    if (heap > sizeof(std::string)) textBytes += static_cast<std::int64_t>(heap);
    // The list grows by doubling: the next growth holds the old list and the
    // new one at once, and must fit before it is made.
    const std::size_t size = Attributes.Items().size(), capacity = Attributes.Items().capacity();
    const std::size_t next = size < capacity ? capacity : 3 * capacity;
    if (!RoomFor(static_cast<std::int64_t>(next * sizeof(TAttribute)) + textBytes)) {
      TagCut = true;
      break;
    }
  }
  while (Ch != '>' && !(Ch == kEnd && atEnd_)) Advance();
  if (Ch == '>' && !(Sy == syStyle && !end)) AdvanceChar();
}

bool THtmlTokenizer::ReadAttribute() {
  SkipBlanks();
  if (!IsLetter(Ch)) return false;
  // Attribute names are not cut.
  std::string long_;
  char name[64];
  std::size_t length = 0;
  while (IsLetter(Ch) || Ch == '-') {
    if (length < sizeof name) {
      name[length++] = LCh;
      TakeName(name, length, sizeof name, true);
    } else {
      long_ += LCh;
    }
    Advance();
  }
  TAttribute a;
  if (long_.empty()) {
    a.Symbol = FindAttribute(std::string_view(name, length));
  } else {
    long_.insert(0, name, length);
    a.Symbol = FindAttribute(long_);
  }
  a.Number = a.Symbol == syBorder ? 1 : 0;
  SkipBlanks();
  if (Ch == '=') {
    AdvanceChar();
    SkipBlanks();
    const auto atEnd = [this] { return Ch == kEnd && atEnd_; };
    if (Ch == '"' || Ch == '\'') {
      const char q = Ch;
      if (!TakeQuoted(a.Text, q)) ReadChar();
      while (Ch != q && !atEnd()) {
        if (Ch == '&') {
          scratch_.Clear();
          ReadEntity(scratch_, kAnsiCodePage, true);
          a.Text += scratch_.GetText();
          continue;
        }
        if (Ch != 13) a.Text += Ch;
        // Read takes "<" as well.
        TakeBytes(a.Text, q == '"' ? kDoubleQuotedStops : kSingleQuotedStops);
        Read();
      }
      if (Ch == q) AdvanceChar();
      std::string_view n = a.Text;
      while (!n.empty() && static_cast<unsigned char>(n.front()) <= ' ') n.remove_prefix(1);
      while (!n.empty() && static_cast<unsigned char>(n.back()) <= ' ') n.remove_suffix(1);
      if (!n.empty() && n.back() == '%') n.remove_suffix(1);
      a.Number = NumberOf(n);
    } else if (Ch == '+' || Ch == '-' || IsDigit(Ch)) {
      std::string digits;
      while (Ch != ' ' && Ch != 13 && Ch != '%' && Ch != '>' && !atEnd()) {
        digits += LCh;
        Advance();
      }
      a.Text = digits;
      SkipBlanks();
      if (Ch == '%') {
        a.Text += '%';
        AdvanceChar();
      }
      a.Number = NumberOf(digits);
    } else {
      while (Ch != ' ' && Ch != 13 && Ch != '>' && !atEnd()) {
        a.Text += Ch;
        // Advance leaves "<" to AdvanceChar (it may open a comment).
        TakeBytes(a.Text, kUnquotedStops);
        Advance();
      }
    }
  }
  if (a.Symbol == syId && !a.Text.empty() && IdNames) IdNames->AddSourcePosition(a.Text, CurrentPos);
  Attributes.Add(std::move(a));
  return true;
}

// ---- SCRIPT and TEXTAREA contents -------------------------------------------------

THtmlSymbol THtmlTokenizer::ScriptSymbol() {
  Token.Clear();
  if (Ch == kEnd && atEnd_) return syEof;
  if (Ch == 13) {
    AdvanceChar();
    return syEol;
  }
  if (Ch == '<') {
    Token.AddChar('<', CurrentPos);
    AdvanceChar();
    for (int n = 0; n < 7 && (Ch == '/' || IsLetter(Ch)); ++n) {
      Token.AddChar(Ch, CurrentPos);
      AdvanceChar();
    }
    if (Ch == '>') {
      Token.AddChar('>', CurrentPos);
      AdvanceChar();
    }
    return SameText(Token.GetText(), "</script>") ? syScriptEnd : syUnknownTag;
  }
  while (Ch != 13 && !(Ch == kEnd && atEnd_) && Ch != '<' && Token.Count() < 100) {
    Token.AddChar(Ch, CurrentPos);
    AdvanceChar();
  }
  return syText;
}

void THtmlTokenizer::ReadScript(const TScriptHandler* handler) {
  struct RawGuard {
    bool& flag;
    ~RawGuard() { flag = false; }
  } guard{RawMode};
  if (!handler || !*handler) {
    RawMode = false;
    for (;;) {
      const THtmlSymbol s = ScriptSymbol();
      if (s == syScriptEnd || s == syEof) break;
    }
    return;
  }
  RawMode = true;
  const TAttribute* nameAttr = Attributes.Find(syName);
  const TAttribute* langAttr = Attributes.Find(syLanguage);
  const std::string name = nameAttr ? nameAttr->Text : std::string();
  const std::string language = langAttr ? langAttr->Text : std::string();
  std::string block;
  block.reserve(32500);
  for (;;) {
    const THtmlSymbol s = ScriptSymbol();
    if (s == syScriptEnd || s == syEof) break;
    if (s == syEol)
      block += "\r\n";
    else
      block += Token.GetText();
  }
  (*handler)(name, language, block);
}

THtmlSymbol THtmlTokenizer::TextAreaSymbol(std::string& text) {
  text.clear();
  if (Ch == kEnd && atEnd_) return syEof;
  if (Ch == 13) {
    AdvanceChar();
    return syEol;
  }
  if (Ch == '<') {
    text = "<";
    AdvanceChar();
    while (Ch != ' ' && Ch != 13 && Ch != '>' && !(Ch == kEnd && atEnd_)) {
      text += Ch;
      AdvanceChar();
    }
    return SameText(text, "</textarea") ? syTextareaEnd : syUnknownTag;
  }
  if (Ch == '&') {
    scratch_.Clear();
    ReadEntity(scratch_, CodePage, true);
    text = scratch_.GetText();
    return syText;
  }
  while (Ch != 13 && !(Ch == kEnd && atEnd_) && Ch != '&' && Ch != '<' && text.size() < 100) {
    text += Ch;
    AdvanceChar();
  }
  return syText;
}

void THtmlTokenizer::ReadTextAreaText(TTextAreaTarget& control) {
  std::string line, text;
  for (;;) {
    const THtmlSymbol s = TextAreaSymbol(text);
    if (s == syTextareaEnd || s == syEof) {
      while (Ch != '>' && !(Ch == kEnd && atEnd_)) AdvanceChar();
      if (Ch == '>') AdvanceChar();
      break;
    }
    if (s == syEol) {
      control.AppendText(line + "\r\n");
      line.clear();
    } else {
      line += text;
    }
  }
  if (!line.empty()) control.AppendText(line);
  control.RestoreDefault();
}

// ---- character sets ---------------------------------------------------------------

bool THtmlTokenizer::CharsetFromName(std::string_view text, int& charset) {
  bool eucJp = false;
  if (!html::CharsetFromName(text, charset, &eucJp)) return false;
  if (eucJp && !eucDone_) {
    eucDone_ = true;
    std::string converted = std::string(doc_.substr(0, pos_)) + EucToShiftJis(doc_.substr(pos_));
    own_.swap(converted);
    doc_ = own_;
  }
  return true;
}

namespace {

void JisPair(int j1, int j2, std::string& out) {
  const int lead = (j1 + 1) / 2 + (j1 <= 94 ? 112 : 176);
  int trail;
  if (j1 % 2 == 0)
    trail = j2 + 126;
  else
    trail = j2 < 96 ? j2 + 31 : j2 + 32;
  out += static_cast<char>(lead & 0xFF);
  out += static_cast<char>(trail & 0xFF);
}

}  // namespace

std::string THtmlTokenizer::EucToShiftJis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b <= 160 || i + 1 >= text.size()) {
      out += static_cast<char>(b);
      continue;
    }
    const unsigned char b2 = static_cast<unsigned char>(text[i + 1]);
    if (b2 <= 160) {
      out += static_cast<char>(b);
      continue;
    }
    JisPair(b & 0x7F, b2 & 0x7F, out);
    ++i;
  }
  return out;
}

std::string THtmlTokenizer::JisToShiftJis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool twoByte = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 27 && i + 2 < text.size()) {
      const char a = text[i + 1], b = text[i + 2];
      if (a == '(' && (b == 'B' || b == 'J')) {
        twoByte = false;
        i += 2;
        continue;
      }
      if (a == '$' && (b == '@' || b == 'B')) {
        twoByte = true;
        i += 2;
        continue;
      }
    }
    if (!twoByte || i + 1 >= text.size()) {
      out += static_cast<char>(c & 0x7F);
      continue;
    }
    JisPair(c & 0x7F, text[i + 1] & 0x7F, out);
    ++i;
  }
  return out;
}

}  // namespace qx::html
