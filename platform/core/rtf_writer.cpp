// The RTF writer: the window-free model of rtf_model.h as RTF text.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/code_pages.h"
#include "platform/core/rtf_model.h"

namespace qx::rtf {
namespace {

// Column width used when a table cell has no right boundary of its own.
constexpr int kDefaultCellTwips = 2000;

// Builds the RTF text of one document. A first pass numbers the fonts and colours, the body is
// then written with those numbers, and the header tables are put in front of it. The vectors only
// grow, so a number handed out stays valid for the whole run.
class Writer {
 public:
  explicit Writer(const Document& doc) : doc_(doc) {}

  std::string Write() {
    CollectTables();
    // The body is kept apart from the header because both look-ups can still append while it is
    // written; the tables are printed afterwards and so hold every index the body uses.
    std::string body;
    for (const Block& b : doc_.Blocks) {
      if (b.IsTable()) {
        WriteTable(body, b);
      } else {
        WriteParagraph(body, b.Para, false, "\\par");
      }
    }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
      AppendText(out, fonts_[i]);
      out += ";}";
    }
    // The lone ";" is entry 0, the reader's automatic colour, which is why ColorIndex counts from
    // 1.
    out += "}\r\n{\\colortbl ;";
    for (std::uint32_t c : colors_) {
      // Colours are packed as 0xRRGGBB: 0xFF8000 gives \red255\green128\blue0.
      out += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" +
             std::to_string((c >> 8) & 0xFF) + "\\blue" + std::to_string(c & 0xFF) + ";";
    }
    out += "}\r\n";
    out += body;
    out += "}\r\n";
    return out;
  }

 private:
  // The font and colour tables come from every run of the document, in the
  // order of first use; font 0 is the first font used (or "Arial").
  void CollectTables() {
    auto visit = [&](const Paragraph& p) {
      for (const Run& r : p.Runs) {
        // Called for its side effect of registering the font; the index is dropped.
        FontIndex(r.Format.Font);
        if (r.Format.Color) ColorIndex(*r.Format.Color);
        if (r.Format.Background) ColorIndex(*r.Format.Background);
      }
    };
    for (const Block& b : doc_.Blocks) {
      visit(b.Para);
      for (const Row& row : b.Rows) {
        for (const Cell& cell : row.Cells) {
          for (const Paragraph& p : cell.Paragraphs) visit(p);
        }
      }
    }
    // The header names \deff0, so font 0 has to exist even in a document with no runs.
    if (fonts_.empty()) fonts_.push_back(u"Arial");
  }

  // Returns the position in fonts_, adding the face if it is new. An empty face counts as "Arial",
  // so both share one entry.
  int FontIndex(const std::u16string& face) {
    const std::u16string name = face.empty() ? std::u16string(u"Arial") : face;
    auto it = std::find(fonts_.begin(), fonts_.end(), name);
    if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin());
    fonts_.push_back(name);
    return static_cast<int>(fonts_.size()) - 1;
  }

  // Returns the 1-based \colortbl number, adding the colour if it is new: the first colour stored
  // gets 1.
  int ColorIndex(std::uint32_t c) {
    auto it = std::find(colors_.begin(), colors_.end(), c);
    if (it != colors_.end()) return static_cast<int>(it - colors_.begin()) + 1;
    colors_.push_back(c);
    return static_cast<int>(colors_.size());
  }

  // Text of a run.  In the "Symbol" font every character goes as \u, since
  // a reader takes that font's bytes for the characters the font shows.
  static void AppendText(std::string& out, const std::u16string& text, bool escapeAll = false) {
    for (char16_t c : text) {
      // Control characters, object marks and line separators fall through to the branches below
      // even when everything is escaped.
      if (escapeAll && c >= 0x20 && c != u'\uFFFC' && c != u'\u2028' && c != u'\u2029') {
        const int v = c > 0x7FFF ? static_cast<int>(c) - 0x10000 : static_cast<int>(c);
        out += "\\u" + std::to_string(v) + "?";
      } else if (c == u'\\' || c == u'{' || c == u'}') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == u'\t') {
        out += "\\tab ";
      } else if (c == u'\u2028' || c == u'\u2029' || c == u'\n') {
        out += "\\line ";
      } else if (c == u'\u00A0') {
        out += "\\~";
      } else if (c < 0x20 || c == u'\uFFFC') {
        // control characters and stray object marks are not text
      } else if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        const std::string b = CharToCodePage(c, kAnsiCodePage);
        // A "?" result is taken as "not in the code page"; a real question mark is below 0x80 and
        // was handled above. Only single bytes can be written as one \'xx.
        if (b.size() == 1 && b != "?") {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(b[0]));
          out += hex;
        } else {
          const int v = c > 0x7FFF ? static_cast<int>(c) - 0x10000 : static_cast<int>(c);
          out += "\\u" + std::to_string(v) + "?";
        }
      }
    }
  }

  // \plain resets the character state, so only properties that are set need a control word and
  // nothing leaks in from the run before.
  void WriteCharFormat(std::string& out, const CharFormat& f) {
    out += "\\plain\\f" + std::to_string(FontIndex(f.Font)) + "\\fs" +
           std::to_string(f.HalfPoints);
    if (f.Bold) out += "\\b";
    if (f.Italic) out += "\\i";
    if (f.Underline) out += "\\ul";
    if (f.Strike) out += "\\strike";
    if (f.Color) out += "\\cf" + std::to_string(ColorIndex(*f.Color));
    if (f.Background) out += "\\highlight" + std::to_string(ColorIndex(*f.Background));
    if (f.Offset > 0) out += "\\up" + std::to_string(f.Offset);
    if (f.Offset < 0) out += "\\dn" + std::to_string(-f.Offset);
    if (f.VerticalAlign == 1) out += "\\super";
    if (f.VerticalAlign == 2) out += "\\sub";
    // The space ends the last control word and is swallowed by the reader. Without it the text
    // "12" after \fs24 would read as \fs2412.
    out += ' ';
  }

  // \pard clears the previous paragraph's settings, so zero values and left alignment can be left
  // out.
  static void WriteParaFormat(std::string& out, const ParaFormat& p, bool inTable) {
    out += "\\pard";
    if (inTable) out += "\\intbl";
    switch (p.Alignment) {
      case Align::Left: break;
      case Align::Right: out += "\\qr"; break;
      case Align::Center: out += "\\qc"; break;
      case Align::Justify: out += "\\qj"; break;
    }
    if (p.FirstIndent) out += "\\fi" + std::to_string(p.FirstIndent);
    if (p.LeftIndent) out += "\\li" + std::to_string(p.LeftIndent);
    if (p.RightIndent) out += "\\ri" + std::to_string(p.RightIndent);
    if (p.SpaceBefore) out += "\\sb" + std::to_string(p.SpaceBefore);
    if (p.SpaceAfter) out += "\\sa" + std::to_string(p.SpaceAfter);
    if (p.Bullet) {
      out += "{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";  // the next word follows at once
    } else {
      out += ' ';
    }
  }

  static void WritePicture(std::string& out, const Picture& pic) {
    out += "{\\pict";
    switch (pic.Kind) {
      case PictureKind::Png: out += "\\pngblip"; break;
      case PictureKind::Jpeg: out += "\\jpegblip"; break;
      case PictureKind::Bmp: out += "\\dibitmap0"; break;
      case PictureKind::Placeholder: break;
    }
    if (pic.WidthTwips > 0) out += "\\picwgoal" + std::to_string(pic.WidthTwips);
    if (pic.HeightTwips > 0) out += "\\pichgoal" + std::to_string(pic.HeightTwips);
    // The line break ends the last control word; otherwise hex digits would join its number,
    // \picwgoal1440 and "89" becoming \picwgoal144089.
    out += "\r\n";
    static const char kHex[] = "0123456789abcdef";
    // A BMP is stored as a DIB: without its 14-byte file header.
    const std::size_t start = pic.Kind == PictureKind::Bmp ? std::min<std::size_t>(14, pic.Data.size()) : 0;
    std::size_t column = 0;
    // For a BMP shorter than its header, start equals the size and no bytes are written.
    for (std::size_t i = start; i < pic.Data.size(); ++i) {
      // Unsigned, so that b >> 4 stays within 0 to 15 as an index into kHex.
      const unsigned char b = static_cast<unsigned char>(pic.Data[i]);
      out += kHex[b >> 4];
      out += kHex[b & 15];
      if (++column == 64) {
        out += "\r\n";
        column = 0;
      }
    }
    out += "}";
  }

  // The end mark is passed in because the last paragraph of a cell closes with \cell instead of
  // \par. It is written even when there are no runs, which keeps empty paragraphs.
  void WriteParagraph(std::string& out, const Paragraph& p, bool inTable, const char* end) {
    WriteParaFormat(out, p.Format, inTable);
    for (const Run& r : p.Runs) {
      WriteCharFormat(out, r.Format);
      if (r.Image && r.Image->Kind == PictureKind::Placeholder) {
        continue;  // nothing to show: the object's data is not kept
      }
      if (r.Image) {
        WritePicture(out, *r.Image);
      } else {
        AppendText(out, r.Text, r.Format.Font == u"Symbol");
      }
    }
    out += end;
    out += "\r\n";
  }

  // Each row first declares the right edge of all its cells with \cellx, then gives their contents
  // in the same order, one \cell for each \cellx.
  void WriteTable(std::string& out, const Block& b) {
    for (const Row& row : b.Rows) {
      out += "\\trowd\\trgaph108";
      int right = 0;
      for (const Cell& cell : row.Cells) {
        const int own = std::min(cell.RightTwips, kMaxTableTwips);
        // Edges are measured from the row's start and should grow. One that does not pass its
        // predecessor is replaced by a default width: 3000, 0, 4000 become 3000, 5000, 7000 while
        // below the limits.
        right = own > right ? own : std::min(right + kDefaultCellTwips, kMaxTableTwips * 2);
        out += "\\cellx" + std::to_string(right);
      }
      out += "\r\n";
      for (const Cell& cell : row.Cells) {
        if (cell.Paragraphs.empty()) {
          // A cell without paragraphs still needs its \cell, or later cells would move one column
          // to the left.
          out += "\\pard\\intbl \\cell\r\n";
          continue;
        }
        for (std::size_t i = 0; i < cell.Paragraphs.size(); ++i) {
          const bool last = i + 1 == cell.Paragraphs.size();
          WriteParagraph(out, cell.Paragraphs[i], true, last ? "\\cell" : "\\par");
        }
      }
      out += "\\row\r\n";
    }
    // Drops \intbl, so what follows the last row is outside the table.
    out += "\\pard\r\n";
  }

  // Held by reference: the document must outlive the Writer.
  const Document& doc_;
  std::vector<std::u16string> fonts_;
  std::vector<std::uint32_t> colors_;
};

}  // namespace

std::string FormatRtf(const Document& doc) { return Writer(doc).Write(); }

}  // namespace qx::rtf
