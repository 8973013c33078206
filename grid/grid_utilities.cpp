/*
 * Collects helpers for the grid's cell texts: recognising and converting text, letter case, dates,
 * and matching against filter conditions. Most are plain functions without shared state, and
 * several change their string argument in place. Positions returned as int are 1-based, with 0 for
 * not found. Filtering is layered: MatchFilter splits a condition into terms, MatchTerm settles
 * the case, and PatternMatcher decides one term, trying comparisons before wildcards. Its caches
 * live for a single match.
 */
#include "grid/grid_utilities.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/code_pages.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::grid {

// ---- text tests and conversions ---------------------------------------------

bool PointInGridRect(const TGridRect& r, int col, int row) {
  // All four edges are inside; a rectangle whose Right is less than Left contains nothing.
  return r.Left <= col && col <= r.Right && r.Top <= row && row <= r.Bottom;
}

// The order of the text decides, not that of the set: set ",;" on "a;b,c" gives ';'. The null
// character means none was found.
char FirstCharOf(std::string_view set, std::string_view text) {
  for (char c : text)
    if (set.find(c) != std::string_view::npos) return c;
  return '\0';
}

// Reads "R5C12", in either case, as row 5 and column 12, that is Y = 5 and X = 12. The point is
// written after both numbers have parsed, so a failure leaves it unchanged.
bool ParseCellRef(std::string_view text, TGridCoord& point) {
  const std::string s = UpperCase(text);
  if (s.size() < 4 || s[0] != 'R') return false;
  const auto c = s.find('C', 1);
  if (c == std::string::npos) return false;
  int row = 0, col = 0;
  if (!TryStrToInt(s.substr(1, c - 1), row) || !TryStrToInt(s.substr(c + 1), col)) return false;
  point.X = col;
  point.Y = row;
  return true;
}

bool IsURL(std::string_view text) {
  return text.find("://") != std::string_view::npos || text.find("mailto:") != std::string_view::npos;
}

void StripURLProtocol(std::string& text) {
  auto p = text.find("://");
  if (p != std::string::npos) {
    // Whatever stands before the protocol goes too, as the text is cut from its start to the end
    // of the marker.
    text.erase(0, p + 3);
    return;
  }
  p = text.find("mailto:");
  if (p != std::string::npos) text.erase(0, p + 7);
}

// Gives 3 for a leading "=", 2 for a leading "{\", 1 for text with HTML tags when html is set, and
// 0 otherwise. A single character is plain text, so "=" alone gives 0.
int CellTextKind(std::string_view text, bool html) {
  if (text.size() < 2) return 0;
  if (text[0] == '=') return 3;
  if (text.substr(0, 2) == "{\\") return 2;
  if (html && (text.find("</") != std::string_view::npos || text.find("<B") != std::string_view::npos ||
               text.find("<I") != std::string_view::npos))
    return 1;
  return 0;
}

// Gives 0 for an integer, 1 for another number and 2 for anything else. Empty text gives 0, so
// PasteText accepts a numeric cell being emptied. A thousand separator makes the text a number of
// kind 1, not an integer.
int NumberKind(std::string_view text, const FormatSettings& fs) {
  bool integer = true, number = true;
  int minus = 0, decimals = 0;
  int lastThousand = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const int pos = static_cast<int>(i) + 1;
    const bool digit = c >= '0' && c <= '9';
    if (c == '-') ++minus;
    if (c == fs.DecimalSeparator) ++decimals;
    if (!(c == '-' || digit)) integer = false;
    if (c == fs.ThousandSeparator) {
      // Two separators need at least two characters between them. With a comma, "1,234,567" has
      // them at 2 and 6, a distance of 4, and passes; "1,2,3" has 2 and 4 and fails. The start
      // value -1 rules out a separator in first place.
      if (pos - lastThousand < 3) number = false;
      lastThousand = pos;
    } else if (!(c == '-' || digit || c == fs.DecimalSeparator)) {
      number = false;
    }
  }
  if (minus > 1 || decimals > 1) return 2;
  if (integer) return 0;
  return number ? 1 : 2;
}

// Skips to the first numeric character and copies until one that is not numeric, writing the
// decimal separator as ".". With "." for thousands and "," for decimals, "EUR 1.234,50 net" gives
// "1234.50".
std::string ExtractNumericText(std::string_view text, const FormatSettings& fs) {
  auto numeric = [&](char c) {
    return c == '-' || (c >= '0' && c <= '9') || c == fs.ThousandSeparator || c == fs.DecimalSeparator;
  };
  std::string_view t = text;
  while (t.size() >= 2 && !numeric(t[0])) t.remove_prefix(1);
  std::string out;
  for (char c : t) {
    // Tested before the literal "." below, so a full stop used as thousand separator is dropped
    // and not taken for a decimal point.
    if (c == fs.ThousandSeparator) continue;
    if (c == fs.DecimalSeparator) out += '.';
    else if (c == '-' || c == '.' || (c >= '0' && c <= '9')) out += c;
    else break;
  }
  return out;
}

void FillChars(std::string& text, char c) { std::fill(text.begin(), text.end(), c); }

void OemToAnsiText(std::string& text) { text = OemToAnsi(text); }

std::string BackslashNToCR(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing after it and is kept as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Expects bare line feeds: a "\r" is put before each "\n" without looking at what precedes it.
void LFToCRLF(std::string& text) {
  if (text.find('\n') == std::string::npos) return;
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  text = std::move(out);
}

void TildeToCRLF(std::string& text) { text = ReplaceAll(text, "~", "\r\n"); }

void QuoteMultiLine(std::string& text) { text = "\"" + ReplaceAll(text, "\r\n", "\n") + "\""; }

std::string CollapseQuotes(char quote, std::string_view text) {
  if (text.empty() || text.find(quote) == std::string_view::npos) return std::string(text);
  std::string out(1, text[0]);
  for (std::size_t i = 1; i < text.size(); ++i) {
    // In a run of quotes the first is kept and the rest dropped, except that a pair at the very
    // start stays. The quotes around "a" in ""a""b become ""a"b.
    if (text[i] == quote && i >= 2 && text[i - 1] == quote) continue;
    out += text[i];
  }
  return out;
}

// Finds the first c that has no other c beside it, so doubled ones are skipped: ';' in "a;;b;c"
// gives 5. In the last place c is accepted without a look at its neighbour.
int SingleCharPos(char c, std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != c) continue;
    if (i + 1 == n) return static_cast<int>(i) + 1;
    if (i == 0) {
      // Reading text[1] is possible because a text of one character has already returned above.
      if (text[1] != c) return 1;
    } else if (text[i - 1] != c && text[i + 1] != c) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

int SingleCharCount(char c, std::string_view text) {
  int count = 0;
  std::string_view t = text;
  for (int p = SingleCharPos(c, t); p > 0; p = SingleCharPos(c, t)) {
    ++count;
    // The position is 1-based, so removing that many characters takes the hit along. For ';' in
    // "a;b;;c;d" the hits are 2, then 5 in the remaining "b;;c;d", which makes 2.
    t.remove_prefix(static_cast<std::size_t>(p));
  }
  return count;
}

// Moves the first line out of the text and leaves the rest there, so repeated calls walk through
// the lines: "a\r\nb" gives "a" and leaves "b". A lone "\n" does not end a line. Without multiLine
// the rest is discarded.
void SplitFirstLine(std::string& text, bool multiLine, std::string& line) {
  const auto cr = text.find('\r');
  if (cr == std::string::npos) {
    line = text;
    text.clear();
    return;
  }
  line = text.substr(0, cr);
  if (!multiLine) {
    text.clear();
    return;
  }
  std::size_t rest = cr + 1;
  if (rest < text.size() && text[rest] == '\n') ++rest;
  text.erase(0, rest);
}

int LineCount(std::string_view text, bool multiLine) {
  if (!multiLine) return 1;
  // Counts "\r", so a "\r\n" pair is one break and empty text has one line.
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\r'));
}

// Raises the first letter after a separator and lowers the others. The Roman numeral rule applies
// just to the last three characters: "henry ii" becomes "Henry II", while in "henry island" the
// "I" comes too early and the word stays "Island".
std::string ProperNameCase(std::string_view text) {
  std::string out;
  bool wordStart = true;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\'' || c == ',' || c == '-' || c == '.') {
      out += c;
      wordStart = true;
    } else if (wordStart) {
      out += UpCase(c);
      wordStart = false;
    } else {
      out += LowCase(c);
    }
    // "Mc" at the start, or the first " Mc" just written, starts a word.
    const auto mc = out.find(" Mc");
    // Tested on the output, where the case is already set: after "mc" of "mcduff" the output is
    // "Mc", so the next letter is raised and gives "McDuff".
    if (out == "Mc" || (out.size() > 2 && mc != std::string::npos && mc + 3 == out.size())) wordStart = true;
    // Final Roman numerals "II" and "III" stay upper case.
    if (i + 3 >= n && out.size() >= 2 &&
        (out.compare(out.size() - 2, 2, " I") == 0 ||
         (out.size() >= 3 && out.compare(out.size() - 3, 3, " II") == 0)))
      wordStart = true;
  }
  return out;
}

// Works byte by byte, so the length stays the same, and does not depend on the system locale.
// Bytes are compared unsigned, since those from 0x80 up are negative where char is signed.
std::string AnsiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') ch = static_cast<char>(c - 32);
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) ch = static_cast<char>(c - 32);
    else if (c == 0x9A || c == 0x9C || c == 0x9E) ch = static_cast<char>(c - 16);
    else if (c == 0xFF) ch = static_cast<char>(0x9F);
  }
  return out;
}

int VarPos(std::string_view sub, std::string_view text, int& position) {
  position = Pos(sub, text);
  return position;
}

// ---- dates -----------------------------------------------------------------------

bool LocaleStrToDate(std::string_view text, TDateTime& date, const FormatSettings& fs) {
  const std::string f = UpperCase(fs.ShortDateFormat);
  // A letter missing from the format gets npos and therefore sorts last.
  const auto pd = f.find('D'), pm = f.find('M'), py = f.find('Y');
  const auto s1 = text.find(fs.DateSeparator);
  if (s1 == std::string_view::npos) return false;
  const auto s2 = text.find(fs.DateSeparator, s1 + 1);
  if (s2 == std::string_view::npos) return false;
  // Three whole numbers are required. The third field runs to the end of the text, so a time after
  // the date makes it fail.
  int field[3] = {0, 0, 0};
  if (!TryStrToInt(text.substr(0, s1), field[0]) || !TryStrToInt(text.substr(s1 + 1, s2 - s1 - 1), field[1]) ||
      !TryStrToInt(text.substr(s2 + 1), field[2]))
    return false;
  // The element that comes first in the format takes the first field.
  struct Part {
    std::size_t pos;
    int value = 0;
  } parts[3] = {{pd}, {pm}, {py}};
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int a, int b) { return parts[a].pos < parts[b].pos; });
  // With the format "m/d/yyyy" the letters stand at 0, 2 and 4, so of the fields 3, 9 and 2024 the
  // month takes 3, the day 9 and the year 2024.
  for (int i = 0; i < 3; ++i) parts[order[i]].value = field[i];
  const int day = parts[0].value, month = parts[1].value, year = parts[2].value;
  // A first check of the upper bounds; TryEncodeDate decides the rest.
  if (!(day < 32 && month <= 12)) return false;
  return TryEncodeDate(year, month, day, date);
}

namespace {

// Reads three numbers split by the first of "/", "." and "-" that the text contains, in that order
// of preference. Text that does not split into three numbers gives 0, so it sorts as date 0.
TDateTime SortDate(std::string_view text, bool monthFirst) {
  char sep = 0;
  if (text.find('/') != std::string_view::npos) sep = '/';
  else if (text.find('.') != std::string_view::npos) sep = '.';
  else if (text.find('-') != std::string_view::npos) sep = '-';
  else return 0;
  const auto s1 = text.find(sep);
  const auto s2 = text.find(sep, s1 + 1);
  if (s2 == std::string_view::npos) return 0;
  int a = 0, b = 0, y = 0;
  if (!TryStrToInt(text.substr(0, s1), a) || !TryStrToInt(text.substr(s1 + 1, s2 - s1 - 1), b) ||
      !TryStrToInt(text.substr(s2 + 1), y))
    return 0;
  const int year16 = static_cast<std::uint16_t>(y);
  // Two-digit years from 0 to 25 become 2000 to 2025, and 26 to 99 become 1926 to 1999.
  const int year = year16 <= 25 ? 2000 + year16 : 1900 + year16;
  return monthFirst ? EncodeDate(year, a, b) : EncodeDate(year, b, a);
}

}  // namespace

TDateTime MDYStrToDate(std::string_view text) { return SortDate(text, true); }
TDateTime DMYStrToDate(std::string_view text) { return SortDate(text, false); }

// A step is taken in years, months or days when it is the one that is not 0. With none or several
// set, fullStep is added as a number of days.
TDateTime NextDateInSeries(std::uint16_t yearStep, std::uint16_t monthStep, std::uint16_t dayStep, double fullStep,
                           TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  if (dayStep != 0 && yearStep == 0 && monthStep == 0) return date + dayStep;
  if (yearStep != 0 && monthStep == 0 && dayStep == 0) return EncodeDate(y + yearStep, m, d);
  if (monthStep != 0 && yearStep == 0 && dayStep == 0) {
    m += monthStep;
    // One wrap is enough for steps up to 12: month 11 plus 3 is 14, which becomes month 2 of the
    // next year.
    if (m > 12) {
      m -= 12;
      ++y;
    }
    return EncodeDate(y, m, d);
  }
  return date + fullStep;
}

// ---- filtering -------------------------------------------------------------------

namespace {

// MatchFilter splits at these characters, so "&" and "^" reach the matcher only when MatchTerm or
// MatchPattern is called directly.
bool IsJoiner(char c) { return c == '&' || c == ';' || c == '^'; }

// The operand of a comparison: after the operator, leading blanks skipped,
// up to a blank, "&", "|" or the end; at most 255 characters.
std::string_view Operand(std::string_view t, std::size_t from) {
  while (from < t.size() && t[from] == ' ') ++from;
  std::size_t end = from;
  while (end < t.size() && t[end] != ' ' && t[end] != '&' && t[end] != '|') ++end;
  return t.substr(from, std::min<std::size_t>(end - from, 255));
}

// What a cell text reads as, for the comparisons: a number, a date.
struct TextReading {
  bool IsNumber = false;
  double Number = 0;
  bool IsDate = false;
  TDateTime Date = 0;
};

// The two readings are independent, and CompareOperand prefers the number when both sides have
// one.
TextReading Read(std::string_view v) {
  TextReading r;
  r.IsNumber = TryStrToFloat(v, r.Number);
  r.IsDate = LocaleStrToDate(v, r.Date);
  return r;
}

// <0, 0, >0 for the cell text against the operand: as numbers, else as
// dates, else byte-wise over at most 255 characters.
int CompareOperand(std::string_view v, const TextReading& rv, std::string_view operand) {
  const TextReading ro = Read(operand);
  // As numbers 10 is above 9, while byte by byte "10" would come before "9". Both sides must read
  // as the same type, or the next comparison is tried.
  if (rv.IsNumber && ro.IsNumber) return rv.Number < ro.Number ? -1 : rv.Number > ro.Number ? 1 : 0;
  if (rv.IsDate && ro.IsDate) return rv.Date < ro.Date ? -1 : rv.Date > ro.Date ? 1 : 0;
  return CompareStr(v.substr(0, std::min<std::size_t>(v.size(), 255)), operand);
}

// The pattern matcher over one term and one text. A "*" tries the rest of
// the pattern against every tail of the text; each (pattern position, text
// position) pair is decided once and remembered, so a pattern with many
// stars costs no more than pattern length times text length.
class PatternMatcher {
 public:
  PatternMatcher(std::string_view t, std::string_view v) : t_(t), v_(v) {
    // Which characters of the language each tail of the pattern holds.
    has_.assign(t.size() + 1, 0);
    // Filled from the end, so that entry k covers the pattern from k on. For "a>5" entries 0 and 1
    // hold kGreater and the later ones nothing, which lets Match skip the searches.
    for (std::size_t k = t.size(); k-- > 0;) {
      const char c = t[k];
      has_[k] = has_[k + 1] | (c == '>' ? kGreater : c == '<' ? kLess : c == '!' ? kNot : c == '^' ? kOr
                                                                                  : c == '&' ? kAnd : 0);
    }
  }

  // Decides whether the pattern from i on fits the text from j on, to its end. AnyTail calls back
  // into it for the part after a star, so comparisons in that part are tested against the tail as
  // well.
  bool Match(std::size_t i, std::size_t j) {
    const std::string_view t = t_.substr(i);
    const std::string_view v = v_.substr(j);
    // Steps 1 to 5: the comparisons.
    const int has = has_[i];
    bool greater = false, less = false, gTested = false, lTested = false;
    if (has & kGreater) {
      const auto gt = t.find('>');
      const bool orEqual = gt + 1 < t.size() && t[gt + 1] == '=';
      // The operand starts behind the operator, 2 characters on for ">=" and 1 for ">".
      const int c = CompareOperand(v, Reading(j), Operand(t, gt + (orEqual ? 2 : 1)));
      greater = orEqual ? c >= 0 : c > 0;
      gTested = true;
    }
    if (has & kLess) {
      const auto lt = t.find('<');
      const bool orEqual = lt + 1 < t.size() && t[lt + 1] == '=';
      const int c = CompareOperand(v, Reading(j), Operand(t, lt + (orEqual ? 2 : 1)));
      less = orEqual ? c <= 0 : c < 0;
      lTested = true;
    }
    if (has & kNot) {
      // A "!" counts as both comparisons having been made, so a "^" or "&" in the same pattern
      // settles the result below.
      gTested = true;
      lTested = true;
    }
    if ((has & kOr) && (gTested || lTested)) return greater || less;
    if ((has & kAnd) && gTested && lTested) return greater && less;
    // A failed comparison does not decide yet. The wildcard match then takes ">" as an ordinary
    // character, so "3" against ">5" fails at the first one.
    if (greater || less) return true;
    // Step 6: the wildcard match.
    bool invert = false;
    std::size_t p = i, q = j;
    while (true) {
      // Both must end together; a pattern without a star does not match a mere beginning of the
      // text.
      if (p == t_.size()) return (q == v_.size()) != invert;
      const char c = t_[p];
      if (c == '!') {
        // From here on each result is reversed, and a second "!" does not undo it. "!abc" on "abd"
        // mismatches at the last character and so returns true.
        invert = true;
        ++p;
      } else if (c == '*') {
        while (p < t_.size() && t_[p] == '*') ++p;
        // p is now past at least one star, so the recursion works on a shorter pattern and comes
        // to an end.
        return AnyTail(p, q) != invert;
      } else if (c == '?') {
        if (q == v_.size()) return invert;
        ++p;
        ++q;
      } else {
        if (q == v_.size() || v_[q] != c) return invert;
        ++p;
        ++q;
      }
    }
  }

 private:
  enum : int { kGreater = 1, kLess = 2, kNot = 4, kOr = 8, kAnd = 16 };

  // The text from J on read as a number and as a date, once per position.
  const TextReading& Reading(std::size_t j) {
    // Sized once, so references handed out stay valid. The extra entry is for the empty tail at
    // the end of the text.
    if (readings_.empty()) readings_.resize(v_.size() + 1);
    auto& r = readings_[j];
    if (!r.first) r = {true, Read(v_.substr(j))};
    return r.second;
  }

  // Whether the pattern from I matches some tail of the text from J on.
  bool AnyTail(std::size_t i, std::size_t j) {
    // The reference survives the nested Match calls: tails_ is not resized, and they work on rows
    // of later pattern positions.
    auto& row = tails_[i];
    if (row.empty()) {
      // Computed once for every start, from the shortest tail to the longest.
      row.assign(v_.size() + 1, 0);
      bool any = false;
      for (std::size_t k = v_.size() + 1; k-- > 0;) {
        // any carries over from the shorter tails, so row[k] tells whether some start at k or
        // later matches. For "*b" on "ab", k = 1 matches and k = 0 inherits it.
        any = any || Match(i, k);
        row[k] = any ? 1 : 0;
      }
    }
    return row[j] != 0;
  }

  // The matcher does not copy the texts, so they must outlive it. These views must also stay
  // declared before tails_, whose size is taken from t_.
  std::string_view t_, v_;
  std::vector<int> has_;
  std::vector<std::pair<bool, TextReading>> readings_;
  std::vector<std::vector<char>> tails_ = std::vector<std::vector<char>>(t_.size() + 1);
};

}  // namespace

bool MatchPattern(std::string_view term, std::string_view text) { return PatternMatcher(term, text).Match(0, 0); }

bool MatchTerm(std::string_view term, std::string_view text, bool caseSensitive) {
  if (caseSensitive) return MatchPattern(term, text);
  // The upper-cased copies are temporaries that last until the whole expression is done, which
  // covers the views held by the matcher. Operands are raised as well, so comparisons ignore case
  // too.
  return MatchPattern(AnsiUpperCase(term), AnsiUpperCase(text));
}

// Splits the condition at "&" for and, and at ";" or "^" for or. An empty condition is one empty
// term, which matches empty text only.
bool MatchFilter(std::string_view condition, std::string_view text, bool caseSensitive) {
  // Outer blanks, and blanks next to a joiner, go.
  std::string c = TrimBlanks(condition);
  std::string packed;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i] == ' ') {
      std::size_t k = i;
      while (k < c.size() && c[k] == ' ') ++k;
      const bool beforeJoiner = k < c.size() && IsJoiner(c[k]);
      const bool afterJoiner = !packed.empty() && IsJoiner(packed.back());
      if (beforeJoiner || afterJoiner) {
        // Resumes at the first character after the blanks, since the loop adds 1. "> 5 & < 9"
        // becomes "> 5&< 9"; the blanks inside the terms stay and are skipped by Operand.
        i = k - 1;
        continue;
      }
    }
    packed += c[i];
  }
  // Terms, combined from left to right without precedence.
  bool result = false;
  char joiner = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < packed.size() && !IsJoiner(packed[end])) ++end;
    const bool m = MatchTerm(std::string_view(packed).substr(start, end - start), text, caseSensitive);
    // The result so far is joined with the new term at once. "a*;b*&*c" therefore means (a* or b*)
    // and *c, and "ab" fails it, although a* alone would match.
    if (joiner == 0) result = m;
    else if (joiner == '&') result = result && m;
    else result = result || m;
    if (end >= packed.size()) break;
    joiner = packed[end];
    start = end + 1;
  }
  return result;
}

}  // namespace qx::grid
