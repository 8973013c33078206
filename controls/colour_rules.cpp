/*
 * Turns the text lists of colour rules into lookup tables and scans a text with them, adding
 * coloured stretches to a caller's list. A rule keeps both its raw lists and the tables built from
 * them, and TDrawRules::Prepare rebuilds the tables before a scan when its flag asks for it. Scan
 * then picks the search by KeyDrawingType: whole keywords, begin and end markers, markers that run
 * to the line end, or the host's event. Both marker kinds share one table, so what it holds
 * depends on which list was filled last.
 */
#include "controls/colour_rules.h"

#include <algorithm>

#include "platform/core/text.h"

namespace qx {

namespace {

// Decides where a keyword may end. Digits and underscores are not key letters, so IF is found in
// "IF2" but not in "ENDIF".
bool IsKeyLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Cut(std::string_view s, size_t n) { return std::string(s.substr(0, std::min(s.size(), n))); }

bool IsBlank(std::string_view s) {
  // The cast keeps bytes from 0x80 up from counting as negative, and so as blank, where char is
  // signed.
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

struct NamedColor {
  const char* name;
  TColor color;
};

// The values hold red in the lowest byte and blue in the third, the reverse of the usual RRGGBB
// notation.
constexpr NamedColor kColorNames[] = {
    {"BLACK", 0x000000},  {"MAROON", 0x000080},  {"GREEN", 0x008000}, {"OLIVE", 0x008080},
    {"NAVY", 0x800000},   {"PURPLE", 0x800080},  {"TEAL", 0x808000},  {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0x0000FF},     {"LIME", 0x00FF00},  {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000},   {"FUCHSIA", 0xFF00FF}, {"AQUA", 0xFFFF00},  {"WHITE", 0xFFFFFF},
};

}  // namespace

// Takes a colour name or hexadecimal digits with an optional # or $. Blank text gives the caller's
// default, while text that can't be read gives white.
TColor ParseRuleColor(std::string_view text, TColor empty) {
  std::string t = UpperCase(Trim(text));
  if (t.empty()) return empty;
  const std::string head = Cut(t, 10);
  for (const NamedColor& n : kColorNames)
    if (head == n.name) return n.color;
  if (size_t hash = t.find('#'); hash != std::string::npos) t.erase(hash, 1);
  if (t.find('$') == std::string::npos) t.insert(0, "$");
  // "$" and one to eight hexadecimal digits.
  if (t.size() < 2 || t.size() > 9 || t[0] != '$') return clWhite;
  std::uint32_t v = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return clWhite;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  // Swaps red and blue to match the table's byte order: "#FF8000" is read as 0xFF8000 and returned
  // as 0x0080FF. A fourth byte is dropped.
  return static_cast<TColor>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// ---- building the tables -------------------------------------------------------------

void TColorRule::BuildKeywords(const std::vector<std::string>& lines) {
  // Each keyword is also appended to one string together with its colour number. With KeyCase off,
  // "begin;red" followed by "end" gives *BEGIN*+1*END*+2*, where 1 and 2 are characters with those
  // codes and DefKeyColor is not red.
  keywordString_ = "*";
  words_.clear();
  colors_.clear();
  int number = 0;
  for (const std::string& line : lines) {
    if (IsBlank(line)) continue;
    const size_t semi = line.find(';');
    std::string word = semi == std::string::npos ? line : line.substr(0, semi);
    const std::string colourText = semi == std::string::npos ? std::string() : Trim(line.substr(semi + 1));
    if (IsBlank(word)) continue;
    const TColor colour = ParseRuleColor(colourText, DefKeyColor);
    // ScanKeywords searches an upper-cased copy when KeyCase is off, so the table depends on the
    // value KeyCase had when it was built.
    if (!KeyCase) word = UpperCase(word);
    // The scanner's scratch space holds 30 characters: longer keywords are cut.
    if (word.size() > kMaxKeyword) word.resize(kMaxKeyword);
    // Keywords of equal colour share an entry. Numbers count from 1, so entry 0 of colors_ is
    // number 1.
    auto known = std::find(colors_.begin(), colors_.end(), colour);
    if (known != colors_.end()) {
      number = static_cast<int>(known - colors_.begin()) + 1;
    } else if (static_cast<int>(colors_.size()) < kMaxColors) {
      colors_.push_back(colour);
      number = static_cast<int>(colors_.size());
    }  // else: a full table leaves the number of the keyword before
    number = std::clamp(number, 1, kMaxColors);
    keywordString_ += word;
    keywordString_ += "*+";
    keywordString_ += static_cast<char>(number);
    keywordString_ += '*';
    words_.push_back({word, number});
  }
}

void TColorRule::FillBegEnd(const std::vector<std::string>& lines) {
  markers_.clear();
  for (size_t i = 0; i < lines.size() && i < kMaxMarkers; ++i) {
    const std::string& line = lines[i];
    Marker m;
    const size_t semi = line.find(';');
    // A line reads begin;end;colour, so "{;};green" colours from { to } in 0x008000. Without a
    // semicolon, or with one in front, the marker stays empty but still takes its place in the
    // table.
    if (semi != std::string::npos && semi >= 1) {
      m.Begin = Cut(line, std::min<size_t>(semi, kMaxMarker));
      const std::string rest = line.substr(semi + 1);
      const size_t semi2 = rest.find(';');
      m.End = Cut(semi2 == std::string::npos ? std::string_view(rest) : std::string_view(rest).substr(0, semi2),
                  kMaxMarker);
      m.Color = semi2 == std::string::npos ? DefKeyColor : ParseRuleColor(rest.substr(semi2 + 1), DefKeyColor);
    }
    markers_.push_back(std::move(m));
  }
}

void TColorRule::FillLineEnd(const std::vector<std::string>& lines) {
  markers_.clear();
  for (size_t i = 0; i < lines.size() && i < kMaxMarkers; ++i) {
    const std::string& line = lines[i];
    Marker m;
    m.Color = DefKeyColor;
    const size_t semi = line.find(';');
    // Tested first because a lone semicolon in front makes the whole line the marker. Here
    // ";;blue" makes the semicolon itself the marker and blue its colour.
    if (line.compare(0, 2, ";;") == 0) {
      m.Begin = ";";
      m.Color = ParseRuleColor(line.substr(2), DefKeyColor);
    } else if (semi == std::string::npos || semi == 0) {
      m.Begin = Cut(line, kMaxMarker);
    } else {
      m.Begin = Cut(line, std::min<size_t>(semi, kMaxMarker));
      m.Color = ParseRuleColor(line.substr(semi + 1), DefKeyColor);
    }
    markers_.push_back(std::move(m));
  }
}

void TColorRule::SetKeywords(const std::vector<std::string>& lines) {
  BuildKeywords(lines);
  // The raw lines are kept because Prepare builds the table again from them.
  keywords_ = lines;
}

void TColorRule::SetKeyBegEndLst(const std::vector<std::string>& lines) {
  FillBegEnd(lines);
  begEnd_ = lines;
}

void TColorRule::SetKeyLineEndLst(const std::vector<std::string>& lines) {
  FillLineEnd(lines);
  lineEnd_ = lines;
}

void TColorRule::Assign(const TColorRule& source) {
  if (&source == this) return;
  // The plain fields go first, since building the tables below reads KeyCase and DefKeyColor.
  KeyDrawingType = source.KeyDrawingType;
  ZOrder = source.ZOrder;
  KeyMaxHeight = source.KeyMaxHeight;
  KeyCase = source.KeyCase;
  Enabled = source.Enabled;
  PartWord = source.PartWord;
  DefKeyColor = source.DefKeyColor;
  KeyBrushColor = source.KeyBrushColor;
  SetKeywords(source.keywords_);
  SetKeyLineEndLst(source.lineEnd_);
  SetKeyBegEndLst(source.begEnd_);
}

bool TColorRule::Prepare() {
  // Fills the shared marker table from the begin and end list; a rule of type dtBeginLineEnd then
  // replaces it with its own list.
  FillBegEnd(begEnd_);
  bool content = false;
  switch (KeyDrawingType) {
    case dtKeyShow:
      BuildKeywords(keywords_);
      content = !keywords_.empty();
      break;
    case dtBeginLineEnd:
      FillLineEnd(lineEnd_);
      content = !lineEnd_.empty();
      break;
    case dtBeginEnd: content = !begEnd_.empty(); break;
    case dtEventDraw: break;
  }
  // Reports whether the rule has anything listed. A begin and end list counts for every type, and
  // an event rule without one reports false.
  return content || !begEnd_.empty();
}

// ---- scanning ------------------------------------------------------------------------

void TColorRule::Scan(std::string_view text, int from, int limit, std::vector<TKeyDescr>& out) {
  if (from < 0) from = 0;
  if (from > static_cast<int>(text.size())) return;
  switch (KeyDrawingType) {
    case dtKeyShow: ScanKeywords(text, from, out); break;
    case dtBeginEnd: ScanMarkers(text, from, limit, false, out); break;
    case dtBeginLineEnd: ScanMarkers(text, from, limit, true, out); break;
    case dtEventDraw: ScanEvent(text, from, out); break;
  }
}

void TColorRule::ScanKeywords(std::string_view text, int from, std::vector<TKeyDescr>& out) {
  if (words_.empty()) return;
  std::string_view search = text;
  if (!KeyCase) {
    // Searches run in an upper-cased copy; offsets stay those of the text.
    upper_.assign(text.substr(0, static_cast<size_t>(from)));
    upper_.reserve(text.size());
    for (size_t i = static_cast<size_t>(from); i < text.size(); ++i) upper_.push_back(UpperAscii(text[i]));
    search = upper_;
  }
  for (const Keyword& k : words_) {
    const size_t len = k.Text.size();
    size_t pos = static_cast<size_t>(from);
    while ((pos = search.find(k.Text, pos)) != std::string_view::npos) {
      // A match counts only if neither neighbour is a key letter, unless PartWord is set. The
      // edges of the text count as boundaries.
      const bool counted = PartWord || ((pos == 0 || !IsKeyLetter(text[pos - 1])) &&
                                        (pos + len >= text.size() || !IsKeyLetter(text[pos + len])));
      if (counted) {
        TKeyDescr d;
        d.KeyStart = static_cast<std::int32_t>(pos);
        d.KeyEnd = static_cast<std::int32_t>(pos + len - 1);
        d.KeyColor = k.Color >= 1 && k.Color <= static_cast<int>(colors_.size())
                         ? colors_[static_cast<size_t>(k.Color - 1)]
                         : DefKeyColor;
        d.ZOrder = ZOrder;
        d.IsKeyword = 1;
        out.push_back(d);
      }
      // Goes on behind the match even when it did not count. Blank keywords never enter the table,
      // so the length is at least 1 and the loop advances.
      pos += len;
    }
  }
}

void TColorRule::ScanMarkers(std::string_view text, int from, int limit, bool toLineEnd, std::vector<TKeyDescr>& out) {
  size_t pos = static_cast<size_t>(from);
  while (pos <= static_cast<size_t>(std::max(limit, 0)) && pos <= text.size()) {
    size_t earliest = std::string_view::npos;
    const Marker* entry = nullptr;
    for (const Marker& m : markers_) {
      // The first empty marker ends the table: entries after it are not searched.
      if (m.Begin.empty()) break;
      const size_t f = text.find(m.Begin, pos);
      // The comparison is strict, so of two markers found at the same place the one listed first
      // wins.
      if (f < earliest) {
        earliest = f;
        entry = &m;
      }
    }
    if (!entry) return;
    TKeyDescr d;
    d.KeyStart = static_cast<std::int32_t>(earliest);
    d.KeyColor = entry->Color;
    d.ZOrder = ZOrder;
    if (toLineEnd) {
      const size_t eol = text.find("\r\n", earliest);
      // The line break stays out of the stretch: in "x //a" followed by CR LF, the marker // is
      // found at 2, the break at 5, and the stretch ends at 4.
      d.KeyEnd = static_cast<std::int32_t>(eol == std::string_view::npos ? text.size() - 1 : eol - 1);
      out.push_back(d);
      if (eol == std::string_view::npos) return;
      pos = eol + 1;
    } else {
      // Searching from the next character lets the same marker open and close a stretch: a quote
      // at 0 pairs with one at 3, not with itself.
      const size_t end = text.find(entry->End, earliest + 1);
      // An unclosed begin marker ends this rule's scan.
      if (end == std::string_view::npos) return;
      d.KeyEnd = static_cast<std::int32_t>(end + entry->End.size()) - 1;
      out.push_back(d);
      pos = end + 1;
    }
  }
}

void TColorRule::ScanEvent(std::string_view text, int from, std::vector<TKeyDescr>& out) {
  if (!collection_ || !collection_->OnDraw || collection_->ColorLimMax <= 0) return;
  std::vector<TKeyDescr> a(static_cast<size_t>(collection_->ColorLimMax));
  int count = 0;
  collection_->OnDraw(*this, text.substr(static_cast<size_t>(from)), a, count);
  // The host sets the count, so it is held to the size of the array before anything is read.
  count = std::clamp(count, 0, static_cast<int>(a.size()));
  for (int i = 0; i < count; ++i) {
    TKeyDescr d = a[static_cast<size_t>(i)];
    // Checked before the shift, which would turn the free-slot mark into an ordinary offset.
    if (d.KeyStart == kFreeKey) continue;
    // The host counted from the start of the text it was given, so its offsets are moved back to
    // the whole text. A z-order of 0 takes the rule's own.
    d.KeyStart += from;
    d.KeyEnd += from;
    if (d.ZOrder == 0) d.ZOrder = ZOrder;
    d.IsKeyword = 0;
    out.push_back(d);
  }
}

// ---- the collection ------------------------------------------------------------------

TColorRule& TDrawRules::Add() {
  // The rule receives its collection so that ScanEvent can reach OnDraw and ColorLimMax. Rules are
  // held by pointer, so a returned reference survives later calls to Add, but not Clear or Assign.
  rules_.push_back(std::make_unique<TColorRule>(this));
  needsPreparing_ = true;
  return *rules_.back();
}

void TDrawRules::Clear() {
  rules_.clear();
  needsPreparing_ = true;
}

void TDrawRules::Assign(const TDrawRules& source) {
  // Assigning to itself would otherwise clear the rules about to be copied. OnDraw and ColorLimMax
  // are not taken over.
  if (&source == this) return;
  rules_.clear();
  for (const auto& r : source.rules_) {
    TColorRule& copy = Add();
    copy.Assign(*r);
    // The rule's own Assign leaves these two fields out.
    copy.KeySelColor = r->KeySelColor;
    copy.IntChar = r->IntChar;
  }
  needsPreparing_ = true;
}

void TDrawRules::Prepare() {
  if (!needsPreparing_) return;
  bool content = false;
  // Prepare stands on the left of the || so that it runs for each rule, even after one has
  // reported content.
  for (auto& r : rules_) content = r->Prepare() || content;
  // While no rule has content the flag stays set, and the next pass prepares them again.
  needsPreparing_ = !content;
}

}  // namespace qx
