/*
 * Turns a cell's small HTML dialect into placed drawing items and paints them. DrawHTMLCell calls
 * LayoutHTMLCell, which decodes entities and then walks the text line by line; tags change a
 * formatting state that later runs copy. A line's pieces wait in a list with positions relative to
 * the line's start, because alignment, height and script offsets are known only at its end; then
 * they are hit-tested and moved to the result. The painter goes through that result from first to
 * last, so the order of insertion decides what covers what.
 */
#include "grid/cell_html.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace qx::grid {

namespace {

// The cast to unsigned char is needed because toupper and tolower are undefined for negative
// values, which bytes above 0x7F have where char is signed.
char Up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char Low(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Up(c);
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Low(c);
  return out;
}

// substr clamps the length, so a text shorter than the prefix compares unequal instead of reading
// past its end.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The whole text must be a number: "12" gives 12, while "12px", " 12", "+12" and values too large
// for int fail. On failure out keeps its old value.
bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  int v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

// The text between the first pair of double quotes after Name in Tag; with
// an empty name, after From.
std::string QuotedAfter(std::string_view tag, std::string_view name, std::size_t from = 0) {
  // The search for the name is case-sensitive and takes its first occurrence, so callers choose
  // between the raw tag, which keeps the case of the value, and the upper-cased one. A missing
  // name, a missing quote and an empty value all give an empty string.
  std::size_t at = from;
  if (!name.empty()) {
    at = tag.find(name);
    if (at == std::string_view::npos) return {};
    at += name.size();
  }
  const std::size_t open = tag.find('"', at);
  if (open == std::string_view::npos) return {};
  const std::size_t close = tag.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(tag.substr(open + 1, close - open - 1));
}

struct NamedColor {
  std::string_view name;
  TColor value;
};

// Names are stored in lower case because ColorFromName lowers its argument before comparing; an
// entry with a capital letter would never match.
constexpr std::array<NamedColor, 40> kColorNames{{
    {"clred", 0x0000FF},         {"clblack", 0x000000},
    {"clblue", 0xFF0000},        {"clgreen", 0x008000},
    {"claqua", 0xFFFF00},        {"clyellow", 0x00FFFF},
    {"clfuchsia", 0xFF00FF},     {"clwhite", 0xFFFFFF},
    {"cllime", 0x00FF00},        {"clsilver", 0xC0C0C0},
    {"clgray", 0x808080},        {"clolive", 0x008080},
    {"clnavy", 0x800000},        {"clpurple", 0x800080},
    {"clteal", 0x808000},        {"clmaroon", 0x000080},
    {"clbackground", 0x80000001}, {"clactivecaption", 0x80000002},
    {"clinactivecaption", 0x80000003}, {"clmenu", 0x80000004},
    {"clwindow", 0x80000005},    {"clwindowframe", 0x80000006},
    {"clmenutext", 0x80000007},  {"clwindowtext", 0x80000008},
    {"clcaptiontext", 0x80000009}, {"clactiveborder", 0x8000000A},
    {"clinactiveborder", 0x8000000B}, {"clappworkspace", 0x8000000C},
    {"clhighlight", 0x8000000D}, {"clhighlighttext", 0x8000000E},
    {"clbtnface", 0x8000000F},   {"clbtnshadow", 0x80000010},
    {"clgraytext", 0x80000011},  {"clbtntext", 0x80000012},
    {"clinactivecaptiontext", 0x80000013}, {"clbtnhighlight", 0x80000014},
    {"cl3ddkshadow", 0x80000015}, {"cl3dlight", 0x80000016},
    {"clinfotext", 0x80000017},  {"clinfobk", 0x80000018},
}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A colour value of a tag: a colour name or a "#" value.
TColor TagColor(std::string_view value, bool nameWhenCl, bool upperCl) {
  // The marker may stand anywhere in the value and its case matters: BODY colours look for "cl", P
  // colours for "CL". The name lookup that follows ignores case.
  const bool isName = upperCl ? value.find("CL") != std::string_view::npos : value.find("cl") != std::string_view::npos;
  if (nameWhenCl && isName) return ColorFromName(value);
  // Characters before the "#" are skipped, since ColorFromHex insists on it as the first
  // character.
  if (value.find('#') != std::string_view::npos) return ColorFromHex(value.substr(value.find('#')));
  return clNone;
}

}  // namespace

TColor ColorFromName(std::string_view name) {
  const std::string low = Lower(name);
  for (const NamedColor& c : kColorNames)
    if (c.name == low) return c.value;
  return clBlack;
}

TColor ColorFromHex(std::string_view value) {
  // Seven characters are the "#" and six digits; whatever follows them is ignored.
  if (value.size() < 7 || value[0] != '#') return clBlack;
  int d[6];
  for (int i = 0; i < 6; ++i) {
    d[i] = HexDigit(value[static_cast<std::size_t>(i) + 1]);
    if (d[i] < 0) return clBlack;
  }
  const TColor r = static_cast<TColor>(d[0] * 16 + d[1]);
  const TColor g = static_cast<TColor>(d[2] * 16 + d[3]);
  const TColor b = static_cast<TColor>(d[4] * 16 + d[5]);
  // Red goes into the lowest byte, the reverse of the written order: "#FF8000" gives 255 + 128 *
  // 256 + 0 = 0x0080FF.
  return r + g * 256 + b * 65536;
}

std::size_t PosIgnoreCase(std::string_view sub, std::string_view s) {
  // An empty sub counts as absent. The size test also keeps s[i + k] below within bounds.
  if (sub.empty() || sub.size() > s.size()) return 0;
  for (std::size_t i = 0; i + sub.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < sub.size() && Up(s[i + k]) == Up(sub[k])) ++k;
    if (k == sub.size()) return i + 1;
  }
  return 0;
}

bool ReplaceFirstIgnoreCase(std::string& s, std::string_view from, std::string_view to) {
  const std::size_t p = PosIgnoreCase(from, s);
  if (p == 0) return false;
  // PosIgnoreCase counts from 1, hence the minus one. Callers that repeat this until it returns
  // false rely on the replacement not bringing the searched text back.
  s.replace(p - 1, from.size(), to);
  return true;
}

std::string HTMLToPlainText(std::string_view text) {
  std::string s(text);
  // Breaks are replaced before the tags are stripped, as the loop below would otherwise drop them
  // without a trace. Only the bare forms match; a BR tag with anything more inside it is removed
  // like other tags.
  while (ReplaceFirstIgnoreCase(s, "<BR>", "\r\n")) {
  }
  while (ReplaceFirstIgnoreCase(s, "<HR>", "\r\n")) {
  }
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t lt = s.find('<', pos);
    if (lt == std::string::npos) break;
    // Copies the text between the last tag and this one, so "a<b>c</b>" yields "a", then "c".
    // Entities are left as written.
    out.append(s, pos, lt - pos);
    const std::size_t gt = s.find('>', lt);
    if (gt == std::string::npos) return out;  // an open tag ends the text
    pos = gt + 1;
  }
  out.append(s, pos, std::string::npos);
  return out;
}

namespace {

// A piece of the current line before it is placed. The anchor flag and URL are copied per piece,
// so the hit test at the line's end still works after the anchor has closed. Bullets leave the
// flag false and cannot be hit.
struct Pending {
  THTMLDrawItem item;
  int relX = 0;
  bool anchor = false;
  std::string url;
  bool sub = false, sup = false;
};

// Cuts Text to its longest start that fits in Width together with "...".
// Widths grow with the characters, so the cut is found from the start by
// doubling and halving: a run far longer than the cell costs what shows.
std::string WithEllipsis(TFontMetricsService& fm, const TFontSpec& font, const std::string& text, int width) {
  const auto fits = [&](std::size_t n) { return fm.TextWidth(font, text.substr(0, n) + "...", 0) <= width; };
  // With ten characters of which six fit, doubling accepts 1, 2 and 4 and rejects 8; halving then
  // accepts 6 and rejects 7, leaving fit at 6.
  std::size_t fit = 0, over = 1;  // the longest start known to fit, and a longer one
  while (over <= text.size() && fits(over)) {
    fit = over;
    over *= 2;
  }
  // Doubling ran past the end without a failure, so the full length is tried before it serves as
  // the upper bound of the halving.
  if (over > text.size()) {
    if (fits(text.size())) return text + "...";
    over = text.size();
  }
  while (over - fit > 1) {
    const std::size_t mid = fit + (over - fit) / 2;
    (fits(mid) ? fit : over) = mid;
  }
  // If not even one character fits, fit is still 0 and the result is "..." alone, whatever its
  // width.
  return text.substr(0, fit) + "...";
}

// The prefixes are compared in upper case against the source as written in the tag; a lower-case
// prefix is not recognised.
bool IsPictureSource(std::string_view src) {
  return StartsWith(src, "SSYS:") || StartsWith(src, "LSYS:") || StartsWith(src, "RES://") || StartsWith(src, "FILE://");
}

// A <FONT> colour value (the tag upper-cased): a name when it starts with
// "C", else a "#" value; Keep when it is neither.
TColor FontTagColor(const std::string& c, TColor keep) {
  if (c.empty()) return keep;
  if (c[0] == 'C') return ColorFromName(c);
  if (c[0] == '#') return ColorFromHex(c);
  return keep;
}

}  // namespace

THTMLCellResult LayoutHTMLCell(const THTMLCellInput& in) {
  TFontMetricsService& fm = FontMetricsService();
  THTMLCellResult res;
  std::string text(in.Text);
  if (text.find('&') != std::string::npos) {
    // Entities are decoded before tags are parsed, so "&lt;B&gt;" acts as a bold tag. Passes
    // repeat until one changes nothing: "&amp;lt;" becomes "&lt;" in the first and "<" in the
    // second. Each replacement shortens the text, which guarantees an end.
    bool any = true;
    while (any) {
      any = false;
      any |= ReplaceFirstIgnoreCase(text, "&lt;", "<");
      any |= ReplaceFirstIgnoreCase(text, "&gt;", ">");
      any |= ReplaceFirstIgnoreCase(text, "&amp;", "&");
      any |= ReplaceFirstIgnoreCase(text, "&quot;", "\"");
    }
  }
  // Takes the angle brackets off the first "<#...>" so that its content shows as text: "a<#b>c"
  // becomes "a#bc". Later occurrences stay and are parsed as tags.
  if (const std::size_t m = text.find("<#"); m != std::string::npos) {
    text.erase(m, 1);
    if (const std::size_t gt = text.find('>', m); gt != std::string::npos) text.erase(gt, 1);
  }

  // Also true for a hit test, which therefore stops at the bottom of the cell just as painting
  // does; DrawHTMLCell discards the items afterwards.
  const bool drawing = !in.MeasureOnly;
  // The state from here to depth outlives a line, so formatting opened on one line goes on in the
  // next. What is declared inside the loop starts afresh with each line.
  TFontSpec font = in.Font;
  TColor color = in.FontColor;
  TColor brush = clNone;  // behind the runs; the renderer starts with a clear brush
  TColor bodyColor = clNone;
  TColor anchorBrush = clNone;  // the brush kept while a hovered anchor shows the hover brush
  bool hoverBrush = false;
  bool inAnchor = false, hidden = false, sub = false, sup = false, shadow = false;
  bool paraBg = false;
  TColor paraColor = clNone, paraPrevBrush = clNone;
  int angle = 0, prevAngle = 0;
  int anchorNo = 0;  // anchors met so far; the open one's number
  std::string url;
  int depth = 0;
  const int rectW = in.Rect.Width();
  int top = in.Rect.Top;
  std::size_t pos = 0;
  // Wrapping: the first space at or after pos, once looked for (npos: none left).
  std::size_t nextSpace = std::string::npos;
  bool spaceLooked = false;
  std::size_t bodyInsert = 0;  // body pictures and fills go beneath everything, in their order

  while (pos < text.size()) {
    const std::size_t lineStartPos = pos;
    std::vector<Pending> line;
    struct FocusPiece {
      int relX, width;
    };
    std::vector<FocusPiece> focus;
    // Closing tags go back to these values from the start of the line, not to those in force just
    // before the matching opening tag.
    const TFontSpec lineFont = font;
    const TColor lineColor = color;
    // Height of the font at the line's start. It is the least height of the line and the reference
    // for picture alignment and for the anchor hit band.
    const int gh = fm.Metrics(font).Height;
    int x = 0, lineH = gh, subOff = 0, supOff = 0, alignOff = 0, trailing = 0;
    int anchorStart = 0;  // where the open anchor starts on this line
    THTMLAlign align = THTMLAlign::Left;
    bool ended = false, liSeen = false, rule = false;
    // A paragraph background stays on for following lines until a closing P tag clears paraBg.
    TColor lineFill = paraBg ? paraColor : clNone;

    while (pos < text.size() && !ended) {
      const std::size_t rem = text.size() - pos;
      // A "<" with fewer than two characters after it is not a tag and falls through to the text
      // run below.
      if (text[pos] == '<' && rem >= 3) {
        const std::size_t gt = text.find('>', pos);
        // Without a ">" the rest of the text counts as the tag, and is consumed with it.
        const std::size_t len = gt == std::string::npos ? rem : gt - pos + 1;
        const std::string tag = text.substr(pos, len);
        const std::string up = Upper(tag);
        // Cleared when a tag has to wait for the next line: pos then stays on it and the tag is
        // read again there.
        bool consume = true;
        if (tag[1] == '/' && rem >= 4) {
          switch (up[2]) {
            case 'A':
              font.Style &= ~unsigned(fsfUnderline);
              if (hoverBrush) brush = anchorBrush;
              hoverBrush = false;
              if (!in.KeepColors) color = lineColor;
              // Records the part of the focused anchor on this line. An anchor still open at the
              // line's end gets its piece after the loop, so one that wraps has an outline per
              // line.
              if (inAnchor && anchorNo == in.FocusAnchor + 1) focus.push_back({anchorStart, x - anchorStart});
              inAnchor = false;
              break;
            case 'B':
              if (StartsWith(up, "</B>")) font.Style &= ~unsigned(fsfBold);
              else color = lineColor;
              break;
            case 'F':
              font.Name = lineFont.Name;
              font.Size = lineFont.Size;
              if (!in.MeasureOnly && !in.KeepColors) {
                color = lineColor;
                // bodyColor holds either the BODY fill or the brush that a FONT tag with BGCOLOR
                // put aside.
                brush = bodyColor;
              }
              break;
            case 'I': font.Style &= ~unsigned(fsfItalic); break;
            case 'P':
              ended = true;
              if (drawing) {
                brush = paraPrevBrush;
                paraBg = false;
              }
              break;
            // One earlier angle is remembered, so nested rotations do not unwind further than one
            // step.
            case 'R': angle = prevAngle; break;
            case 'S':
              if (StartsWith(up, "</SU")) sub = sup = false;
              else if (StartsWith(up, "</SH")) shadow = false;
              else font.Style &= ~unsigned(fsfStrikeOut);
              break;
            case 'U':
              // Closing tags such as UL lower the list depth; the test for depth below 1 keeps it
              // from going negative.
              if (StartsWith(up, "</U>") || depth < 1) font.Style &= ~unsigned(fsfUnderline);
              else --depth;
              break;
            case 'Z': hidden = false; break;
            default: break;
          }
        } else {
          switch (up[1]) {
            case 'A': {
              ++anchorNo;
              // anchorNo is already raised and counts from 1, while HoverAnchor counts from 0: the
              // first anchor has number 1 and matches 0. The value -1 asks for number 0, which no
              // anchor has.
              const bool hovered = anchorNo == in.HoverAnchor + 1;
              if (!in.HoverUnderlineOnly || hovered) font.Style |= fsfUnderline;
              if (!in.KeepColors) color = in.AnchorColor;
              // The hover colours come after and apart from the KeepColors test, so they show even
              // when the tags' colours are suppressed.
              if (hovered && in.HoverFontColor != clNone) color = in.HoverFontColor;
              if (hovered && in.HoverBrushColor != clNone) {
                anchorBrush = brush;
                brush = in.HoverBrushColor;
                hoverBrush = true;
              }
              url = QuotedAfter(tag, "HREF");
              // Without HREF, the first quoted text after the two characters "<A" is the URL.
              if (url.empty()) url = QuotedAfter(tag, "", 2);
              if (anchorNo == in.FocusAnchor + 1) res.FocusURL = url;
              inAnchor = true;
              anchorStart = x;
              break;
            }
            case 'B':
              if (StartsWith(up, "<BR")) {
                ended = true;
                res.PlainText += '\r';
              } else if (StartsWith(up, "<B>")) {
                font.Style |= fsfBold;
              } else if (StartsWith(up, "<BL")) {
                // In the off phase the text takes the background colour but is laid out as usual,
                // so blinking does not move anything.
                if (!in.Blink) color = in.BrushColor;
              } else if (StartsWith(up, "<BO")) {
                const std::string pic = QuotedAfter(tag, "BACKGROUND");
                int pw = 0, ph = 0;
                if (drawing && StartsWith(pic, "FILE://") && in.Pictures && in.Pictures->PictureSize(pic, pw, ph)) {
                  THTMLDrawItem t;
                  t.kind = THTMLDrawItem::Tile;
                  t.X = in.Rect.Left;
                  t.Top = in.Rect.Top;
                  t.Width = rectW;
                  t.Height = in.Rect.Height();
                  t.Source = pic;
                  res.Items.insert(res.Items.begin() + static_cast<std::ptrdiff_t>(bodyInsert++), std::move(t));
                }
                const std::string bg = QuotedAfter(tag, "BGCOLOR");
                if (!bg.empty()) {
                  res.BodyColor = TagColor(bg, true, false);
                  if (drawing && res.BodyColor != clNone) {
                    bodyColor = res.BodyColor;
                    THTMLDrawItem f;
                    f.kind = THTMLDrawItem::Fill;
                    f.X = in.Rect.Left;
                    f.Top = in.Rect.Top;
                    f.Width = rectW;
                    f.Height = in.Rect.Height();
                    f.Color = bodyColor;
                    res.Items.insert(res.Items.begin() + static_cast<std::ptrdiff_t>(bodyInsert++), std::move(f));
                  }
                }
              }
              break;
            case 'F': {
              if (const std::string face = QuotedAfter(up, "FACE"); !face.empty()) font.Name = face;
              if (!in.KeepColors) {
                // The leading space keeps the search from finding the end of "BGCOLOR" when that
                // attribute comes first.
                color = FontTagColor(QuotedAfter(up, " COLOR"), color);
                if (const std::string bg = QuotedAfter(up, "BGCOLOR"); !bg.empty()) {
                  // Puts the current brush aside for the closing FONT tag, which restores the
                  // brush from bodyColor.
                  bodyColor = brush;
                  brush = FontTagColor(bg, brush);
                }
              }
              if (int size = 0; ParseInt(QuotedAfter(up, "SIZE"), size) && size > 0) font.Size = size;
              break;
            }
            case 'H':
              if (StartsWith(up, "<HR")) {
                ended = true;
                rule = true;
              }
              break;
            case 'I':
              if (StartsWith(up, "<I>")) {
                font.Style |= fsfItalic;
              } else if (StartsWith(up, "<IN")) {
                // The indent can move the position forward only: at x = 50, a value of 30 changes
                // nothing and 80 moves to 80.
                if (int n = 0; ParseInt(QuotedAfter(tag, "X"), n) && n > x) x = n;
              } else if (StartsWith(up, "<IM")) {
                std::string src = QuotedAfter(tag, "SRC");
                if (src.empty()) src = QuotedAfter(tag, "", 3);
                int idx = -1, w = 0, h = 0;
                bool found = false;
                if (StartsWith(src, "IDX:")) {
                  found = ParseInt(std::string_view(src).substr(4), idx) && idx >= 0 && idx < in.ImageCount;
                  w = in.ImageWidth;
                  h = in.ImageHeight;
                } else if (IsPictureSource(src) && in.Pictures) {
                  found = in.Pictures->PictureSize(src, w, h) && w >= 0 && h >= 0;
                  int sw = 0, sh = 0;
                  // The picture must exist before its size can be overridden, and both numbers
                  // must be positive; otherwise its own size stays.
                  if (found && StartsWith(src, "FILE://") && ParseInt(QuotedAfter(tag, "WIDTH"), sw) &&
                      ParseInt(QuotedAfter(tag, "HEIGHT"), sh) && sw > 0 && sh > 0) {
                    w = sw;
                    h = sh;
                  }
                }
                if (!found) break;
                // A picture that would overflow moves to the next line, whether or not text wraps:
                // at x = 90 in a width of 100, one 16 wide gives 106. It stays if it is first on
                // the line or wider than the cell, where a new line would not help.
                if (x > 0 && x + w > rectW && w <= rectW) {
                  consume = false;
                  ended = true;
                  break;
                }
                Pending p;
                p.item.kind = THTMLDrawItem::Image;
                p.item.Width = w;
                p.item.Height = h;
                p.item.ImageIndex = idx;
                // The painter picks the list image by a non-negative index, so Source is needed
                // only for the named pictures.
                if (idx < 0) p.item.Source = src;
                p.relX = x;
                p.anchor = inAnchor;
                p.url = url;
                line.push_back(std::move(p));
                x += w;
                trailing = 0;
                lineH = std::max(lineH, h);
                // Raises the text of the line against the picture. With a text height of 16 and a
                // line height of 32, TOP gives an offset of 16 and MIDDLE 8; without either the
                // text stays at the bottom.
                if (up.find("\"TOP") != std::string::npos) alignOff = lineH - gh;
                else if (up.find("\"MIDDLE") != std::string::npos) alignOff = (lineH - gh) / 2;
              }
              break;
            case 'L':
              if (StartsWith(up, "<LI")) {
                // A second item on the same line ends the line and is left unread, so each item
                // starts on its own line.
                if (liSeen) {
                  consume = false;
                  ended = true;
                  break;
                }
                liSeen = true;
                Pending p;
                p.item.kind = THTMLDrawItem::Bullet;
                p.item.Text = depth % 2 == 1 ? "\x95" : "o";
                p.item.Font = font;
                p.item.Color = color;
                // The mark takes the last 12 pixels before the item's text: at depth 2 and x = 0
                // it starts at 12 and the text at 24.
                p.relX = x + depth * 12 - 12;
                p.item.Width = 12;
                line.push_back(std::move(p));
                x += depth * 12;
              }
              break;
            case 'P':
              if (StartsWith(up, "<P")) {
                const std::string a = QuotedAfter(tag, "ALIGN");
                if (a == "RIGHT") align = THTMLAlign::Right;
                else if (a == "LEFT") align = THTMLAlign::Left;
                else if (a == "CENTER") align = THTMLAlign::Center;
                if (const std::string bg = QuotedAfter(tag, "BGCOLOR"); !bg.empty()) {
                  res.ParagraphColor = TagColor(bg, true, true);
                  if (drawing) {
                    paraBg = true;
                    paraPrevBrush = brush;
                    paraColor = res.ParagraphColor;
                    // The fill covers the whole line, including anything that came before the tag.
                    lineFill = paraColor;
                  }
                }
              }
              break;
            case 'R':
              if (int n = 0; ParseInt(QuotedAfter(tag, "", 2), n)) {
                prevAngle = angle;
                angle = n;
              }
              break;
            case 'S':
              if (StartsWith(up, "<SH")) shadow = true;
              else if (StartsWith(up, "<SUB>")) sub = true;
              else if (StartsWith(up, "<SUP>")) sup = true;
              else if (StartsWith(up, "<S>")) font.Style |= fsfStrikeOut;
              break;
            case 'U':
              if (StartsWith(up, "<U>")) font.Style |= fsfUnderline;
              else ++depth;
              break;
            case 'Z': hidden = true; break;
            default: break;
          }
        }
        if (consume) pos += len;
        continue;
      }

      // A run of text: up to the next "<", with wrap also through the next space.
      const std::size_t ltFrom = text[pos] == '<' ? pos + 1 : pos;
      std::size_t end = std::min(text.find('<', ltFrom), text.size());
      if (in.Wrap) {
        // The next space is looked for again only once the runs pass it.
        if (!spaceLooked || nextSpace < pos) {
          nextSpace = text.find(' ', pos);
          spaceLooked = true;
        }
        // The space belongs to the run before it, so a wrapped line does not begin with that
        // space.
        if (nextSpace != std::string::npos) end = std::min(end, nextSpace + 1);
      }
      const std::string run = text.substr(pos, end - pos);
      if (hidden) {
        // Hidden text reaches the plain text but takes no room and draws nothing.
        res.PlainText += run;
        pos = end;
        continue;
      }
      const int w = fm.TextWidth(font, run, 0);
      // The run is left unread for the next line. A run that exactly fills the width also moves: x
      // = 70 and w = 30 in 100. One as wide as the cell or wider stays, since it would not fit on
      // a new line either.
      if (in.Wrap && x + w >= rectW && w < rectW && x > 0) {
        ended = true;
        break;
      }
      res.PlainText += run;
      const int h = fm.Metrics(font).Height;
      lineH = std::max(lineH, h);
      if (sub) subOff = std::max(subOff, h / 4);
      if (sup) supOff = std::max(supOff, h / 4);
      Pending p;
      p.item.kind = THTMLDrawItem::Run;
      p.item.Text = run;
      p.item.Font = font;
      p.item.Color = color;
      p.item.Background = brush;
      p.item.Shadow = shadow;
      p.item.Angle = angle;
      p.item.Width = w;
      p.item.Height = h;
      p.relX = x;
      p.anchor = inAnchor;
      p.url = url;
      p.sub = sub;
      p.sup = sup;
      line.push_back(std::move(p));
      x += w;
      // Remembers the width of one closing space, which the line width leaves out so that it does
      // not shift right-aligned or centred text.
      trailing = run.back() == ' ' ? fm.TextWidth(font, " ", 0) : 0;
      pos = end;
    }
    if (pos == lineStartPos) ++pos;  // nothing fits and nothing was consumed: never loop
    if (inAnchor && anchorNo == in.FocusAnchor + 1 && x > anchorStart) focus.push_back({anchorStart, x - anchorStart});

    const int lineW = x - trailing;
    int left = in.Rect.Left;
    if (align == THTMLAlign::Right) left = in.Rect.Right - lineW;
    else if (align == THTMLAlign::Center) left = in.Rect.Left + (rectW - lineW) / 2;
    const int lineRectH = lineH + subOff + supOff;
    const int bottom = top + lineRectH;

    // Pushed before the line's pieces so that the background lies under them.
    if (drawing && lineFill != clNone) {
      THTMLDrawItem f;
      f.kind = THTMLDrawItem::Fill;
      f.X = in.Rect.Left;
      f.Top = top;
      f.Width = rectW;
      f.Height = lineRectH;
      f.Color = lineFill;
      res.Items.push_back(std::move(f));
    }
    for (Pending& p : line) {
      const int x0 = left + p.relX;
      if (p.anchor && in.HitX >= x0 && in.HitX < x0 + p.item.Width) {
        // The URL is reported over the full height of the line, but AnchorHit only within the text
        // band, both ends excluded. With top 0, bottom 32, text height 16 and no offset, y = 5
        // sets the URL alone, while y = 20 sets both.
        if (in.HitY >= top && in.HitY < bottom) res.AnchorURL = p.url;
        if (in.HitY > bottom - alignOff - gh && in.HitY < bottom - alignOff) res.AnchorHit = true;
      }
      if (!drawing) continue;
      p.item.X = x0;
      p.item.Bottom = bottom - alignOff - (p.sup ? supOff : 0) + (p.sub ? subOff : 0);
      // Pictures hang from the top of the line, while text stands on its bottom edge.
      if (p.item.kind == THTMLDrawItem::Image) p.item.Top = top;
      else p.item.Top = p.item.Bottom - p.item.Height;
      // Without wrapping, a run that crosses the right edge is shortened to the room left:
      // starting at 60 with the edge at 100, it gets 40 pixels.
      if (!in.Wrap && p.item.kind == THTMLDrawItem::Run && x0 + p.item.Width > in.Rect.Right) {
        p.item.Text = WithEllipsis(fm, p.item.Font, p.item.Text, in.Rect.Right - x0);
        p.item.Width = in.Rect.Right - x0;
      }
      res.Items.push_back(std::move(p.item));
    }
    if (drawing) {
      for (const FocusPiece& f : focus) {
        THTMLDrawItem r;
        r.kind = THTMLDrawItem::Focus;
        r.X = left + f.relX;
        r.Top = top;
        r.Width = f.width;
        r.Height = lineRectH;
        res.Items.push_back(std::move(r));
      }
      if (rule) {
        THTMLDrawItem r;
        r.kind = THTMLDrawItem::Rule;
        r.X = in.Rect.Left;
        r.Bottom = bottom + 1;
        r.Width = rectW;
        res.Items.push_back(std::move(r));
      }
    }

    res.Width = std::max(res.Width, lineW);
    res.Height += lineRectH;
    top += lineRectH;
    // Painting stops when another line as high as this one would cross the bottom: with 40 pixels
    // and lines of 16, top is 32 after two lines and 48 is too far. Height, PlainText and the
    // anchors then cover just the lines laid out, so a full height needs MeasureOnly.
    if (drawing && top + lineRectH > in.Rect.Bottom) break;
  }
  // Empty text still reports the height of one line.
  if (res.Height == 0) res.Height = fm.Metrics(font).Height;
  return res;
}

bool DrawHTMLCell(THTMLCellCanvas* canvas, const THTMLCellInput& in, THTMLCellResult& out) {
  out = LayoutHTMLCell(in);
  // Only the items are dropped; sizes, URLs, colours and plain text stay valid for the caller.
  if (in.MeasureOnly || in.HitTestOnly || !canvas) {
    out.Items.clear();
    return out.AnchorHit;
  }
  for (const THTMLDrawItem& item : out.Items) {
    const TCellRect box{item.X, item.Top, item.X + item.Width, item.Top + item.Height};
    switch (item.kind) {
      case THTMLDrawItem::Run:
        if (item.Background != clNone) canvas->FillRect(box, item.Background);
        // Leaves the switch after the background is painted, so a run without a text colour still
        // shows its brush.
        if (item.Color == clNone) break;
        if (item.Shadow)
          canvas->TextOut(item.X + kShadowOffset, item.Bottom + kShadowOffset, item.Text, item.Font, kShadowColor,
                          item.Angle);
        canvas->TextOut(item.X, item.Bottom, item.Text, item.Font, item.Color, item.Angle);
        break;
      case THTMLDrawItem::Bullet:
        if (item.Color != clNone) canvas->TextOut(item.X, item.Bottom, item.Text, item.Font, item.Color, 0);
        break;
      case THTMLDrawItem::Rule: canvas->HorzLine(item.X, item.X + item.Width, item.Bottom, clBlack); break;
      case THTMLDrawItem::Image:
        // List images are drawn at their position without a size, while named pictures receive the
        // box, which carries any WIDTH and HEIGHT from the tag.
        if (item.ImageIndex >= 0) canvas->DrawListImage(item.ImageIndex, item.X, item.Top);
        else canvas->DrawPicture(item.Source, box);
        break;
      case THTMLDrawItem::Fill: canvas->FillRect(box, item.Color); break;
      case THTMLDrawItem::Tile: canvas->TilePicture(item.Source, box); break;
      case THTMLDrawItem::Focus: canvas->FocusRect(box); break;
    }
  }
  return out.AnchorHit;
}

}  // namespace qx::grid
