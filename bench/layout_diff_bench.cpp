// The page engine's layout written out in full, so that two builds (an
// earlier revision and the tree) can be compared page by page: a change
// made for speed must leave every page laid out exactly as before.
//
// Each page is laid out with the fixed font metrics at three widths (800,
// 300 and 1200 pixels, each in a viewer of its own) and once more after the
// 800-pixel viewer is narrowed to 300 (a layout again over a laid-out
// page). For each layout it writes every section of the tree with its place
// and size (blocks with their boxes and offsets, text sections with every
// line, tables with every row and cell), the document's size, a probe of
// the link under the mouse on a grid of points (what hover and clicks see)
// and every call of a paint of the whole document (texts with their places
// and fonts, fills, lines, pictures).
//
// The pages: the files named on the command line (the layout tests' pages
// and the fuzz corpora, gathered by layout_diff.sh) and pages made here
// from fixed seeds: nested tables with row and column spans and widths,
// mixed fonts and classes, elements whose styles differ in one property
// (or only in ID, class, title or parent), links in styled blocks, lists
// and floats.
//
//   bench_layout_diff <output folder> [page files ...]
//
// Writes one file per page (the generated ones named gen-<kind>-<n>.txt,
// the others by their position and name) and a line per page on standard
// output. A page the engine throws on is written with the exception's text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "html/block.h"
#include "html/block_variants.h"
#include "html/html_container.h"
#include "html/page_viewer.h"
#include "html/rules_and_breaks.h"
#include "html/section_list.h"
#include "html/table.h"
#include "html/text_section.h"
#include "platform/core/font_metrics_service.h"

namespace qx::html {
namespace {

// ---- the dump -------------------------------------------------------------------

void Field(std::string& out, const char* name, long long v) {
  // The space goes in front, so fields can be chained after a kind name or a row label with no
  // separator to manage; the caller ends the line itself. Field(out, "top", 12) appends " top=12".
  out += ' ';
  out += name;
  out += '=';
  out += std::to_string(v);
}

// Keeps a dump in plain ASCII with one record per line: control bytes, bytes from 127 up and the
// backslash itself become a backslash and two hex digits, so a newline turns into \0a and a
// backslash into \5c. Because the backslash is escaped too, an escape can't be confused with page
// text.
std::string Escaped(std::string_view text, std::size_t limit = 200) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c >= 127 || c == '\\') {
      // An escape takes three characters and the terminating zero, so eight bytes are enough for
      // any byte value.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  // The limit counts source bytes, not the characters written. A text cut short gets its full
  // length appended, so with a limit of 60 a 75-byte text ends in ...(75), and a change of length
  // beyond the cut still shows. A text of exactly the limit gets no mark.
  if (text.size() > limit) out += "...(" + std::to_string(text.size()) + ")";
  return out;
}

// A canvas that measures with the fixed metrics and writes every drawing
// call.
class LoggingCanvas : public THtmlCanvas {
 public:
  // The string belongs to the caller and must outlive the canvas. A null log gives a canvas that
  // measures but writes nothing, as needed for layout and for the link probe.
  explicit LoggingCanvas(std::string* log) : log_(log) {}
  bool Monochrome() const override { return false; }
  void SetTextFont(const TFontSpec& font, TColorRef color) override {
    // The font is kept before the log is tested, because TextWidth and TextHeight measure with it
    // on a silent canvas too. Returning first would leave those canvases measuring with a default
    // font.
    font_ = font;
    if (!log_) return;
    *log_ += "  font " + Escaped(font.Name) + " " + std::to_string(font.Size) + " " +
             std::to_string(static_cast<int>(font.Style)) + " " + std::to_string(font.Charset) + " " +
             std::to_string(static_cast<long long>(color)) + "\n";
  }
  // Width and height both come from the installed metrics service, so main must have put its fixed
  // metrics in place before a page is laid out. Otherwise the figures would depend on another
  // source of metrics.
  int TextWidth(std::string_view text) override { return FontMetricsService().TextWidth(font_, text, 1252); }
  int TextHeight(std::string_view) override { return FontMetricsService().Metrics(font_).Height; }
  void TextOutClipped(const THtmlRect& clip, int x, int y, std::string_view text) override {
    if (!log_) return;
    *log_ += "  text " + Rect(clip) + " " + std::to_string(x) + "," + std::to_string(y) + " \"" + Escaped(text, 400) +
             "\"\n";
  }
  void FillRect(const THtmlRect& r, TColorRef color) override {
    if (!log_) return;
    *log_ += "  fill " + Rect(r) + " " + std::to_string(static_cast<long long>(color)) + "\n";
  }
  void Polyline(const std::vector<THtmlPoint>& points, TColorRef color) override {
    if (!log_) return;
    *log_ += "  line";
    for (const THtmlPoint& p : points) *log_ += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    *log_ += " " + std::to_string(static_cast<long long>(color)) + "\n";
  }
  // Only the place and the presence of a mask are written. Two different bitmaps drawn into the
  // same rectangle give the same line.
  void StretchPicture(const THtmlRect& dest, const TBitmap&, const TBitmap* mask) override {
    if (!log_) return;
    *log_ += "  picture " + Rect(dest) + (mask ? " masked" : "") + "\n";
  }

 private:
  static std::string Rect(const THtmlRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
  }
  std::string* log_;
  TFontSpec font_;
};

// Replaces the canvas the viewer measures with, so that text widths and heights come from the
// fixed metrics rather than from a screen device. The canvas has no log: the drawing calls in the
// dump come from the separate canvas that DumpLayout creates.
class DiffViewer : public TPageViewer {
 public:
  THtmlCanvas& MeasureCanvas() override { return measure_; }

 private:
  LoggingCanvas measure_{nullptr};
};

// Declared early because the two functions call each other: a section holds cells and a cell holds
// sections, to whatever depth the page nests.
void DumpCell(const TCellBasic& cell, int depth, std::string& out);
// The canvas of the layout being written.
THtmlCanvas* g_measure = nullptr;

// Writes one section and everything inside it. The fields common to all sections come first on the
// line, then one branch adds those of text, table or block, ends the line, writes the contents and
// returns. The depth must not be negative, since it is converted to an unsigned count of spaces.
void DumpSection(const TSectionBase& s, int depth, std::string& out) {
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
  const char* kind = "section";
  // A dynamic_cast also succeeds for derived classes, so the order of the tests matters:
  // preformatted text is asked about before text in general, and the special blocks before the
  // plain block. A new type derived from one of these must be tested ahead of its base or it takes
  // the base's name. Whatever matches nothing stays "section".
  if (dynamic_cast<const TPreFormated*>(&s))
    kind = "pre";
  else if (dynamic_cast<const TSection*>(&s))
    kind = "text";
  else if (dynamic_cast<const THorzLine*>(&s))
    kind = "rule";
  else if (dynamic_cast<const ThtmlTable*>(&s))
    kind = "table";
  else if (dynamic_cast<const TPage*>(&s))
    kind = "page";
  else if (dynamic_cast<const TBlockLI*>(&s))
    kind = "li";
  else if (dynamic_cast<const TTableBlock*>(&s))
    kind = "table-block";
  else if (dynamic_cast<const TBlock*>(&s))
    kind = "block";
  out += kind;
  Field(out, "top", s.TopY);
  Field(out, "bottom", s.BottomY);
  Field(out, "left", s.LeftX);
  Field(out, "height", s.SectionHeight);
  Field(out, "paint_height", s.PaintHeight);
  Field(out, "paint", s.PaintTop);
  Field(out, "to", s.PaintBottom);
  Field(out, "origin", s.OriginY);
  Field(out, "index", s.FirstIndex);
  Field(out, "count", s.IndexCount);
  Field(out, "level", s.StackLevel);
  if (const auto* text = dynamic_cast<const TSection*>(&s)) {
    Field(out, "align", text->Alignment);
    Field(out, "clear", text->ClearSides);
    Field(out, "spacing", text->LineSpacing);
    Field(out, "painted_x", text->PaintedX);
    // The widths the text answers: those of a text without pictures are read
    // through WidthRange (which only keeps what it finds), whether a build
    // found them while laying the page out or not: a build may find the
    // widest stretch only when first asked, and need not measure the words
    // of a block whose width holds them anyway.
    int mn = text->CachedMinWidth, mx = text->CachedMaxWidth;
    // g_measure is set only while DumpLayout walks the tree. Without it, and for preformatted text
    // or text with pictures, the cached figures loaded above are written as they are.
    if (g_measure && text->Images().Empty() && !dynamic_cast<const TPreFormated*>(text))
      const_cast<TSection*>(text)->WidthRange(*g_measure, mn, mx);
    Field(out, "min", mn);
    Field(out, "max", mx);
    Field(out, "runs", static_cast<long long>(text->Fonts.Items.size()));
    out += " \"" + Escaped(text->Text, 60) + "\"\n";
    // These are the line breaks the layout chose. Start and the character count show a word that
    // moved to another line even where the section's height stayed the same.
    for (const LineRec& l : text->Lines) {
      out += std::string(static_cast<std::size_t>(depth) * 2 + 2, ' ') + "line";
      Field(out, "start", l.Start);
      Field(out, "before", l.SpaceBefore);
      Field(out, "after", l.SpaceAfter);
      Field(out, "text_height", l.TextHeight);
      Field(out, "full", l.FullHeight);
      Field(out, "chars", l.CharCount);
      Field(out, "descent", l.Descent);
      Field(out, "indent", l.Indent);
      Field(out, "x", l.PaintX);
      Field(out, "side", l.SideWidth);
      Field(out, "y", l.PaintY);
      Field(out, "stretch", l.StretchSpaces);
      Field(out, "stretch_px", l.StretchPixels);
      out += '\n';
    }
    return;
  }
  // Nesting in the output: with a table at depth 1 its rows are indented by 4 spaces, its cells by
  // 6, and the cells' contents are written at depth 4, which is 8 spaces. The caption's contents
  // go one level higher, at depth 3.
  if (const auto* table = dynamic_cast<const ThtmlTable*>(&s)) {
    Field(out, "offset", table->TableOffset);
    Field(out, "caption_offset", table->CaptionOffset);
    Field(out, "columns", table->ColumnCount);
    Field(out, "width", table->TableWidth);
    Field(out, "overall", table->OverallWidth);
    Field(out, "caption_height", table->CaptionHeight);
    Field(out, "body", table->BodyHeight);
    Field(out, "painted_x", table->PaintedX);
    out += " widths";
    // Bounded by the column count and by the size of the vector, so a table whose two figures
    // disagree is still written without reading past the end.
    for (int c = 0; c < table->ColumnCount && c < static_cast<int>(table->Widths.size()); ++c)
      out += " " + std::to_string(table->Widths[static_cast<std::size_t>(c)]);
    out += '\n';
    const std::string indent(static_cast<std::size_t>(depth) * 2 + 2, ' ');
    // The caption is optional and its pointer is null when there is none. It is written before the
    // rows wherever it is placed on the page; the offsets on the table's own line tell where that
    // is.
    if (table->Caption) {
      out += indent + "caption\n";
      DumpCell(table->Caption->Content, depth + 2, out);
    }
    for (const auto& row : table->Rows) {
      out += indent + "row";
      Field(out, "height", row->RowHeight);
      Field(out, "spec", row->SpecRowHeight);
      Field(out, "tallest", row->TallestCell);
      out += '\n';
      for (const auto& cell : row->Cells) {
        // An empty slot in the row stands for a place with no cell of its own. It still gets a
        // line, so the cells after it keep their position in the row when two dumps are compared.
        if (!cell) {
          out += indent + "  (spanned)\n";
          continue;
        }
        out += indent + "  cell";
        Field(out, "span", cell->ColSpan);
        Field(out, "rows", cell->RowSpan);
        Field(out, "width", cell->Width);
        Field(out, "height", cell->Height);
        Field(out, "content", cell->ContentHeight);
        Field(out, "offset", cell->ContentOffset);
        Field(out, "spec_height", cell->SpecHeight);
        Field(out, "spec_width", cell->SpecWidth);
        out += '\n';
        DumpCell(cell->Content, depth + 3, out);
      }
    }
    return;
  }
  // The lists of margins, padding and borders each run top, right, bottom, left, so four bare
  // numbers are enough. The contents follow one level deeper.
  if (const auto* block = dynamic_cast<const TBlock*>(&s)) {
    const TBlockBox& b = block->SourceBox;
    Field(out, "content_width", block->ContentWidth);
    Field(out, "clear_drop", block->ClearDrop);
    Field(out, "content_indent", block->ContentIndent);
    Field(out, "top_offset", block->TopOffset);
    Field(out, "left_offset", block->LeftOffset);
    Field(out, "content_bottom", block->ContentBottomY);
    Field(out, "float", block->FloatSide);
    out += " margins";
    for (const int v : {b.MarginTop, b.MarginRight, b.MarginBottom, b.MarginLeft}) out += " " + std::to_string(v);
    out += " padding";
    for (const int v : {b.PaddingTop, b.PaddingRight, b.PaddingBottom, b.PaddingLeft}) out += " " + std::to_string(v);
    out += " borders";
    for (const int v : {b.BorderTopWidth, b.BorderRightWidth, b.BorderBottomWidth, b.BorderLeftWidth})
      out += " " + std::to_string(v);
    Field(out, "w", b.Width);
    Field(out, "h", b.Height);
    out += '\n';
    DumpCell(block->Content, depth + 1, out);
    return;
  }
  // Reached only by sections that are neither text, table nor block, such as a rule. The branches
  // above have ended their own lines and returned.
  out += '\n';
}

// Writes the sections in the order the cell holds them, so a changed order shows as a difference
// as well. Every item must be non-null; an empty cell writes nothing.
void DumpCell(const TCellBasic& cell, int depth, std::string& out) {
  for (const auto& s : cell.Items) DumpSection(*s, depth, out);
}

// Everything one layout of the page shows.
void DumpLayout(DiffViewer& viewer, std::string& out) {
  const int width = viewer.DocumentWidth();
  const int height = viewer.DocumentHeight();
  out += "document width=" + std::to_string(width) + " height=" + std::to_string(height) + "\n";
  // The walk needs a canvas to ask texts for their widths, and the global spares passing it
  // through both recursive functions. It is cleared straight after, so a section written outside
  // this span would use its cached widths.
  g_measure = &viewer.MeasureCanvas();
  // The tree comes before the link probe and the paint. Should either of those store something in
  // the sections, it can't show in this layout's tree, only in that of a later layout in the same
  // viewer.
  DumpCell(*viewer.Document, 1, out);
  g_measure = nullptr;
  // The link under the mouse on a grid of points over the first 4,000
  // pixels of the page.
  LoggingCanvas quiet(nullptr);
  out += "links\n";
  // In a document 800 wide and 600 high this probes x = 2, 25 ... 784 and y = 3, 14 ... 597, or 35
  // by 55 points. A link narrower than 23 or lower than 11 pixels can fall between them. The
  // limits of 4000 down and 2000 across bound the work on very large pages.
  for (int y = 3; y < std::min(height, 4000); y += 11)
    for (int x = 2; x < std::max(width, 1) && x < 2000; x += 23) {
      // Fresh for each point, so that a target, control or title found at one point can't be
      // written again for the next.
      TUrlTarget* target = nullptr;
      TFormControlObj* control = nullptr;
      std::string title;
      const int hit = viewer.Document->LinkAtPoint(quiet, x, y, target, control, title);
      const std::unique_ptr<TUrlTarget> owned(target);  // the caller's to free
      // Points with nothing under them are left out, which keeps the list short. The value
      // returned for such a point is therefore not recorded either.
      if (!target && !control && title.empty()) continue;
      out += "  " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(hit);
      if (target) out += " url=" + Escaped(target->LinkUrl) + " target=" + Escaped(target->LinkTarget);
      if (control) out += " control";
      if (!title.empty()) out += " title=" + Escaped(title, 40);
      out += '\n';
    }
  out += "paint\n";
  LoggingCanvas paint(&out);
  // The canvas writes into the same string as the rest, so the calls follow the "paint" heading in
  // the order they are made. The rectangle is at least 800 wide, even for a layout at 300, and one
  // pixel taller than the document.
  viewer.Document->PaintCell(paint, THtmlRect{0, 0, std::max(width, 800), height + 1}, 6000, 0, 0, 0, 0);
}

// Gives four layouts for a page: 800, the same viewer narrowed to 300, then 300 and 1200 in fresh
// viewers. The narrowed layout and the fresh one at 300 can be compared within one dump to see
// what a second layout keeps from the first.
std::string DumpPage(const std::string& page) {
  std::string out;
  try {
    for (const int width : {800, 300, 1200}) {
      // Built anew in each pass, so nothing carries over from one width to the next. The size is
      // set before the page is loaded; the narrowing below does the reverse and resizes with the
      // page already in place.
      DiffViewer viewer;
      viewer.SetControlSize(width, 600);
      viewer.LoadFromBuffer(page.data(), static_cast<int>(page.size()));
      out += "== width " + std::to_string(width) + "\n";
      DumpLayout(viewer, out);
      if (width == 800) {
        viewer.SetControlSize(300, 600);
        out += "== narrowed to 300\n";
        DumpLayout(viewer, out);
      }
    }
  } catch (const std::exception& e) {
    // The handler is outside the loop, so an exception ends the page's remaining widths but keeps
    // the text already written. A page that throws on loading at 300 still has both layouts of the
    // 800-pixel viewer, followed by this line.
    out += "exception: " + std::string(e.what()) + "\n";
  }
  return out;
}

// ---- the generated pages --------------------------------------------------------

struct Random {
  // The whole state of the generator. The text of a page follows from the sequence of draws, so
  // one draw added, removed or moved in a page maker changes everything after it on that page, and
  // the dumps can no longer be compared with earlier ones.
  unsigned seed;
  unsigned Next() {
    // Unsigned arithmetic wraps without undefined behaviour, which the generator relies on. The
    // result is taken from the upper bits because the low bits of such a generator repeat after
    // short periods. A seed of 1 becomes 1103527590 and gives 16838.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  }
  // Yields 0 to n - 1, so n must be above zero: the remainder by zero is undefined. The draw 16838
  // with n = 5 gives 3.
  int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
};

// The list mixes short and long words, one stretch without a break, digits, a percent sign and a
// hyphen. Its length is the divisor when a word is picked, so adding or removing an entry changes
// the words of the generated pages.
const char* const kWords[] = {
    "income",   "consumption", "the",      "model",  "of",  "growth",   "capital",
    "labour",   "prices",      "and",      "output", "an",  "equation", "trade",
    "exchange", "rate",        "Interest", "W",      "iii", "x",        "longerwordwithoutbreaks",
    "1999",     "3.5%",        "a-b"};

std::string Words(Random& r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    // About one gap in nine is a non-breaking space, which joins two words into a stretch that
    // should not be split at a line end. There is no separator before the first word, and n = 0
    // gives an empty string.
    if (i) s += r.OneIn(9) ? "&nbsp;" : " ";
    s += kWords[r.Below(static_cast<int>(std::size(kWords)))];
  }
  return s;
}

// A run of inline content: words in phrase elements, fonts, classes, links.
std::string Inline(Random& r, int n, int& link) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    // Cases 0 to 13 each take one of 16 draws, and the last two fall to the default, so about one
    // piece in eight is plain words.
    switch (r.Below(16)) {
      case 0: s += "<b>" + Words(r, 1 + r.Below(3)) + "</b>"; break;
      case 1: s += "<i>" + Words(r, 1 + r.Below(2)) + "</i>"; break;
      // The counter is passed by reference through Table and the page makers, so these addresses
      // run p1.htm, p2.htm and on over the whole page. In the probe's output a link can then be
      // told apart from its neighbours.
      case 2: s += "<a href=\"p" + std::to_string(++link) + ".htm\">" + Words(r, 1 + r.Below(3)) + "</a>"; break;
      case 3:
        s += "<font size=" + std::to_string(1 + r.Below(7)) + (r.OneIn(2) ? " face=\"Courier New\"" : "") + ">" +
             Words(r, 2) + "</font>";
        break;
      case 4: s += "<span class=c" + std::to_string(r.Below(6)) + ">" + Words(r, 1 + r.Below(4)) + "</span>"; break;
      case 5: s += "<sub>" + Words(r, 1) + "</sub>"; break;
      case 6: s += "<sup>" + Words(r, 1) + "</sup>"; break;
      case 7: s += "<br>"; break;
      case 8: s += "<u><s>" + Words(r, 2) + "</s></u>"; break;
      case 9: s += "<code>" + Words(r, 2) + "</code>"; break;
      case 10: s += "<big><em>" + Words(r, 2) + "</em></big>"; break;
      case 11: s += "<small>" + Words(r, 2) + "</small>"; break;
      case 12: s += "<img src=none.gif width=" + std::to_string(10 + r.Below(90)) + " height=20>"; break;
      case 13:
        s += "<a href=\"#n" + std::to_string(r.Below(9)) + "\" class=c" + std::to_string(r.Below(6)) + "><b>" +
             Words(r, 2) + "</b></a>";
        break;
      default: s += Words(r, 1 + r.Below(5));
    }
  }
  return s;
}

std::string Styles(Random& r) {
  static const char* const kProps[] = {"font-size: 14pt",
                                       "font-size: 80%",
                                       "font-family: \"Courier New\"",
                                       "font-weight: bold",
                                       "font-style: italic",
                                       "color: #804020",
                                       "background-color: #e0e0ff",
                                       "text-decoration: underline",
                                       "margin-left: 20px",
                                       "padding: 4px",
                                       "border: 2px solid red",
                                       "text-indent: 15px",
                                       "line-height: 150%",
                                       "text-align: center",
                                       "text-align: right",
                                       "text-align: justify",
                                       "width: 200px",
                                       "width: 60%",
                                       "float: left",
                                       "float: right",
                                       "white-space: nowrap",
                                       "letter-spacing: 2px",
                                       "text-transform: uppercase",
                                       "vertical-align: super",
                                       "margin: 1em 2em",
                                       "border-bottom: 1px dashed blue",
                                       "list-style-type: square",
                                       "font-variant: small-caps"};
  std::string s = "<style>\n";
  // Defines the classes c0 to c5, which the page makers pick with Below(6). A class beyond c5
  // would have no rule here.
  for (int c = 0; c < 6; ++c) {
    s += ".c" + std::to_string(c) + " {";
    // The bound is drawn again at every test of the loop. The first property is certain, a second
    // needs a draw of 1 or 2 and a third a draw of 2, so a class has one to three. The same
    // property may come up twice or with conflicting values, such as two alignments.
    for (int k = 0; k < 1 + r.Below(3); ++k)
      s += std::string(k ? "; " : " ") + kProps[r.Below(static_cast<int>(std::size(kProps)))];
    s += " }\n";
  }
  s += "p { margin-top: " + std::to_string(r.Below(20)) + "px }\n";
  s += "a:link { color: #0000c0 } a:visited { color: purple } a:hover { color: red; text-decoration: none }\n";
  // Rules with combined selectors: a tag with a class, a descendant, an ID and a neighbouring
  // element. They apply only where a page happens to have the matching elements, so a style may
  // depend on an element's parent or predecessor and not just on its own attributes.
  s += "td.c1 { padding: 6px } div.c2 p { font-size: 9pt } #n1 { color: green } h2 + p { font-weight: bold }\n";
  s += "</style>\n";
  return s;
}

// Builds one table and, through its cells, the tables nested in it. The depth starts at 0 and only
// grows by one per level.
std::string Table(Random& r, int depth, int& link) {
  const int rows = 1 + r.Below(5);
  const int cols = 1 + r.Below(5);
  std::string s = "<table";
  if (r.OneIn(2)) s += " border=" + std::to_string(r.Below(4));
  if (r.OneIn(2)) s += " cellpadding=" + std::to_string(r.Below(8));
  if (r.OneIn(2)) s += " cellspacing=" + std::to_string(r.Below(6));
  if (r.OneIn(3))
    s += " width=" + std::to_string(20 + r.Below(80)) + "%";
  else if (r.OneIn(3))
    s += " width=" + std::to_string(100 + r.Below(700));
  if (r.OneIn(4)) s += r.OneIn(2) ? " align=center" : " align=right";
  if (r.OneIn(5)) s += " bgcolor=#eeeeaa";
  s += ">";
  if (r.OneIn(4))
    s += "<caption" + std::string(r.OneIn(2) ? " align=bottom" : "") + ">" + Inline(r, 4, link) + "</caption>";
  for (int row = 0; row < rows; ++row) {
    s += r.OneIn(6) ? "<tr valign=top>" : "<tr>";
    for (int col = 0; col < cols; ++col) {
      s += r.OneIn(5) ? "<th" : "<td";
      // Spans are 2 to 4 and are drawn without regard to the number of columns or rows, so a cell
      // may reach beyond the grid the loops describe, or into the place of another. The layout has
      // to settle such overlaps.
      if (r.OneIn(4)) s += " colspan=" + std::to_string(2 + r.Below(3));
      if (r.OneIn(4)) s += " rowspan=" + std::to_string(2 + r.Below(3));
      if (r.OneIn(4))
        s += " width=" + (r.OneIn(2) ? std::to_string(10 + r.Below(50)) + "%" : std::to_string(20 + r.Below(200)));
      if (r.OneIn(6)) s += " height=" + std::to_string(10 + r.Below(80));
      if (r.OneIn(5)) s += " nowrap";
      if (r.OneIn(5)) s += " align=right";
      if (r.OneIn(6)) s += " valign=bottom";
      if (r.OneIn(4)) s += " class=c" + std::to_string(r.Below(6));
      if (r.OneIn(6)) s += " style=\"padding-left: " + std::to_string(r.Below(12)) + "px\"";
      s += ">";
      // The depth test comes first, so at depth 3 no table is started and no draw is spent on it.
      // Tables are therefore nested four deep at most, and the recursion is sure to end. The final
      // branch leaves one cell in ten of those that reach it empty.
      if (depth < 3 && r.OneIn(4))
        s += Table(r, depth + 1, link);
      else if (r.OneIn(6))
        s += "<p>" + Inline(r, 3, link) + "<p>" + Inline(r, 5, link);
      else if (r.OneIn(8))
        s += "<ul><li>" + Words(r, 2) + "<li>" + Words(r, 3) + "</ul>";
      else if (!r.OneIn(10))
        s += Inline(r, 1 + r.Below(8), link);
      // End tags are optional in HTML. Two cells in three get none and half the rows stay open, so
      // the parser has to close them at the next cell, row or end of table.
      if (r.OneIn(3)) s += r.OneIn(2) ? "</td>" : "</th>";
    }
    if (r.OneIn(2)) s += "</tr>";
  }
  s += "</table>";
  return s;
}

// Each page maker seeds its own generator from a base and n: 1000 here, then 2000, 3000 and 4000.
// Page n thus doesn't depend on the pages made before it, and raising the number of pages in main
// leaves the existing ones alone. The bases keep the ranges apart up to 1000 pages per kind.
std::string TablesPage(int n) {
  Random r{static_cast<unsigned>(1000 + n)};
  int link = 0;
  std::string s = "<html><head>" + Styles(r) + "</head><body>";
  for (int k = 0; k < 1 + r.Below(3); ++k) {
    if (r.OneIn(2)) s += "<p>" + Inline(r, 6, link);
    s += Table(r, 0, link);
  }
  return s + "</body></html>";
}

std::string FontsPage(int n) {
  Random r{static_cast<unsigned>(2000 + n)};
  int link = 0;
  std::string s = "<html><head>" + Styles(r) + "</head><body" + (r.OneIn(3) ? " class=c3" : "") + ">";
  // Drawn again before each pass, like the other loops of this form: the first four pieces are
  // certain, and more than 13 are impossible.
  for (int k = 0; k < 4 + r.Below(10); ++k) {
    switch (r.Below(9)) {
      case 0:
        s += "<h" + std::to_string(1 + r.Below(6)) + " class=c" + std::to_string(r.Below(6)) + ">" + Words(r, 3) +
             "</h1>";
        break;
      case 1: s += "<div class=c" + std::to_string(r.Below(6)) + "><p>" + Inline(r, 12, link) + "</div>"; break;
      case 2:
        s += "<pre class=c" + std::to_string(r.Below(6)) + ">" + Words(r, 4) + "\n  " + Words(r, 6) + "\n</pre>";
        break;
      case 3:
        s += r.OneIn(2) ? "<ol type=a>" : "<ul>";
        for (int i = 0; i < 1 + r.Below(4); ++i)
          s += "<li class=c" + std::to_string(r.Below(6)) + ">" + Inline(r, 5, link);
        s += "</ol></ul>";
        break;
      case 4: s += "<blockquote>" + Inline(r, 10, link) + "</blockquote>"; break;
      case 5:
        s += "<hr" + std::string(r.OneIn(2) ? " size=4 noshade" : "") + (r.OneIn(2) ? " width=50%" : "") + ">";
        break;
      case 6: s += "<center>" + Inline(r, 8, link) + "</center>"; break;
      case 7:
        // The IDs n0 to n3 include the n1 that has a rule in Styles, so one paragraph in four of
        // this kind is coloured through its ID.
        s += "<p id=n" + std::to_string(r.Below(4)) + " align=" + (r.OneIn(2) ? "right" : "justify") + ">" +
             Inline(r, 20, link);
        break;
      default: s += "<p class=c" + std::to_string(r.Below(6)) + ">" + Inline(r, 15, link) + "</p>";
    }
  }
  return s + "</body></html>";
}

// Elements opened alike but for one thing: one property of their inline
// style, their ID, class, title, a pseudo-class or their parent.
std::string OnePropertyPage(int n) {
  static const char* const kDifferences[] = {"style=\"font-size: 13pt\"",
                                             "style=\"font-size: 12pt\"",
                                             "style=\"color: red\"",
                                             "style=\"color: #fe0000\"",
                                             "style=\"margin-left: 1px\"",
                                             "style=\"margin-left: 2px\"",
                                             "style=\"padding-top: 3px\"",
                                             "style=\"border-left: 1px solid black\"",
                                             "style=\"font-weight: bold\"",
                                             "style=\"font-style: italic\"",
                                             "style=\"text-align: right\"",
                                             "style=\"text-indent: 3px\"",
                                             "style=\"line-height: 20px\"",
                                             "style=\"font-family: Arial\"",
                                             "style=\"width: 50%\"",
                                             "style=\"float: right\"",
                                             "style=\"background-color: yellow\"",
                                             "style=\"text-decoration: underline\"",
                                             "id=n1",
                                             "id=n2",
                                             "class=c1",
                                             "class=c2",
                                             "title=\"one\"",
                                             "title=\"two\"",
                                             "align=center",
                                             "lang=en",
                                             "style=\"white-space: pre\"",
                                             "style=\"list-style-type: upper-roman\"",
                                             "style=\"display: none\"",
                                             "style=\"vertical-align: sub\""};
  static const char* const kTags[] = {"p", "div", "span", "li", "td", "h3", "a href=x.htm", "b", "em", "blockquote"};
  Random r{static_cast<unsigned>(3000 + n)};
  int link = 0;
  std::string s = "<html><head>" + Styles(r) +
                  "<style>#n1 { font-size: 15pt } #n2 { margin: 4px } .c1 { color: blue } .c2 { color: blue; "
                  "font-weight: bold } [title] { }</style></head><body>";
  // The tag goes round with the page number: pages 0, 10, 20 and on use p, pages 4, 14 and on use
  // td. With 150 pages each of the ten tags gets 15.
  const std::string tag = kTags[static_cast<std::size_t>(n) % std::size(kTags)];
  // The end tag needs the bare name, so "a href=x.htm" is cut to "a". Without a space find returns
  // npos and substr keeps the whole string.
  const std::string name = tag.substr(0, tag.find(' '));
  const bool cell = name == "td";
  const bool item = name == "li";
  for (int k = 0; k < 12; ++k) {
    const std::string diff = kDifferences[r.Below(static_cast<int>(std::size(kDifferences)))];
    // Built once for the group, class included, so the three elements start from the same opening
    // tag. Drawing the class inside the loop would make them differ in more than the one thing
    // being tried.
    std::string open = "<" + tag + (r.OneIn(3) ? " class=c" + std::to_string(r.Below(3)) : "");
    const bool parent = r.OneIn(3);
    if (parent) s += "<div class=c" + std::to_string(r.Below(6)) + ">";
    // A cell needs a table row around it and a list item a list. The wrappers are closed in
    // reverse order after the three elements.
    if (cell) s += "<table border=1><tr>";
    if (item) s += "<ul>";
    // The same element three times: as it is, with the difference, as it is.
    for (int j = 0; j < 3; ++j) {
      // The third element repeats the first one's tag after the differing one. A style wrongly
      // kept from the middle element, or wrongly shared with it, would show there. The words
      // inside are drawn separately for each.
      s += open + (j == 1 ? " " + diff : "") + ">" + Inline(r, 3, link) + "</" + name + ">";
      if (!cell && !item && r.OneIn(2)) s += "\n";
    }
    if (item) s += "</ul>";
    if (cell) s += "</tr></table>";
    if (parent) s += "</div>";
  }
  return s + "</body></html>";
}

std::string LinksPage(int n) {
  Random r{static_cast<unsigned>(4000 + n)};
  int link = 0;
  std::string s = "<html><head>" + Styles(r) + "</head><body link=#008000 vlink=#800000>";
  for (int k = 0; k < 6 + r.Below(6); ++k) {
    // One draw serves the whole block: the same digit picks the class and goes into the link or
    // anchor names. The draw is made before the kind is chosen, so every kind spends it, even one
    // that doesn't use it.
    const std::string cls = std::to_string(r.Below(6));
    switch (r.Below(5)) {
      case 0:
        s += "<div class=c" + cls + " style=\"border: 1px solid black; padding: 3px\">" + Inline(r, 4, link) +
             " <a href=d" + cls + ".htm target=_blank title=\"go\">" + Words(r, 3) + "</a> " + Inline(r, 4, link) +
             "</div>";
        break;
      case 1:
        // The link's content comes from Inline, which can itself produce links, so an anchor may
        // open inside another. The probe then shows which of them the engine answers with.
        s += "<p class=c" + cls + "><a name=n" + cls + "></a><a href=x" + cls + ".htm class=c" + cls + ">" +
             Inline(r, 3, link) + "</a>";
        break;
      case 2:
        s += "<table><tr><td class=c" + cls + "><a href=t.htm><img src=i.gif width=30 height=30 border=2></a> " +
             Words(r, 3) + "</table>";
        break;
      case 3:
        s += "<ul class=c" + cls + "><li><a href=l1.htm>" + Words(r, 2) + "</a><li><font color=red><a href=l2.htm>" +
             Words(r, 2) + "</a></font></ul>";
        break;
      default:
        // A float of 50 to 249 pixels holding a link, followed by a paragraph long enough to run
        // beside it. At 300 pixels the wider floats leave little room for the text.
        s += "<div style=\"float: " + std::string(r.OneIn(2) ? "left" : "right") +
             "; width: " + std::to_string(50 + r.Below(200)) + "px\"><a href=f.htm>" + Words(r, 4) + "</a></div><p>" +
             Inline(r, 20, link);
    }
  }
  return s + "</body></html>";
}

// Opened in binary so that line ends reach the parser as they are in the file. A file that can't
// be opened gives an empty string, which is laid out and written as an empty page.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Binary again, so the dump has the same bytes on every platform and its size matches the count
// printed by main. Opening a stream creates the file but no folders, so the output folder must
// exist beforehand.
void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

}  // namespace
}  // namespace qx::html

int main(int argc, char** argv) {
  using namespace qx::html;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [page files ...]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // Declared before the scoped service that points to it, so it is destroyed after that service.
  // Both must live until the last page has been dumped.
  qx::TFixedFontMetrics metrics;
  qx::ScopedFontMetricsService scoped(&metrics);
  int pages = 0;
  // Page files and generated pages go through the same steps here. A page that threw is written,
  // printed and counted like any other, so the total and the exit code say nothing about
  // exceptions; those are found in the dumps.
  const auto one = [&](const std::string& name, const std::string& page) {
    const std::string dump = DumpPage(page);
    WriteFile(folder + "/" + name + ".txt", dump);
    std::printf("%s %zu bytes\n", name.c_str(), dump.size());
    ++pages;
  };
  // The loops make 550 pages before any file named on the command line: three kinds of 150 and 100
  // with links.
  for (int n = 0; n < 150; ++n) one("gen-tables-" + std::to_string(n), TablesPage(n));
  for (int n = 0; n < 150; ++n) one("gen-fonts-" + std::to_string(n), FontsPage(n));
  for (int n = 0; n < 150; ++n) one("gen-one-property-" + std::to_string(n), OnePropertyPage(n));
  for (int n = 0; n < 100; ++n) one("gen-links-" + std::to_string(n), LinksPage(n));
  for (int i = 2; i < argc; ++i) {
    // Slashes and spaces are replaced so that a path becomes a single file name in the output
    // folder. ReadFile below still gets the argument unchanged.
    std::string name = argv[i];
    for (char& c : name)
      if (c == '/' || c == ' ') c = '_';
    // Only the last 80 characters are kept, since the end of a path tells more than its start. Two
    // files may then share a name, and the position, counted from 1, keeps their dumps apart. Runs
    // to be compared must therefore name the files in the same order.
    one("file-" + std::to_string(i - 1) + "-" + name.substr(name.size() > 80 ? name.size() - 80 : 0),
        ReadFile(argv[i]));
  }
  // Goes to the error stream, so that standard output holds nothing but the line for each page and
  // can be compared as it is.
  std::fprintf(stderr, "%d pages\n", pages);
  return 0;
}
