// The RTF reader: a tokenizer and a stack of group states that fill the
// window-free model of rtf_model.h.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/core/code_pages.h"
#include "platform/core/input_limits.h"
#include "platform/core/rtf_model.h"
#include "platform/core/symbol_font.h"
#include "platform/core/text.h"

namespace qx::rtf {
namespace {

// Where the text of a group goes.
enum class Dest {
  Text,        // the document's text
  Skip,        // ignored with everything inside
  FontTable,   // font names
  FontEntry,   // one font of the table
  ColorTable,  // colour entries
  Picture,     // picture data
  Object,      // an embedded object: only its \result shows
  BulletDef,   // an old-style list definition (\pn): marks the paragraph bulleted
};

// Formatting and destination in force inside one group. A "{" copies the state and a "}" drops the
// copy, so changes made in a group end with it.
struct GroupState {
  Dest Destination = Dest::Text;
  CharFormat Chr;
  ParaFormat Para;
  bool InTable = false;
  int UnicodeSkip = 1;
  bool SymbolFont = false;  // text in the "Symbol" font (character set 2)
};

struct FontInfo {
  std::u16string Name;
  int Charset = 0;
};

// What has been gathered of the picture being read. Known stays false until a supported format
// word arrives, and FinishPicture drops a picture that is not Known.
struct PictureState {
  bool Known = false;
  PictureKind Kind = PictureKind::Png;
  std::string Data;
  bool TooLarge = false;
  int HalfByte = -1;  // high nibble waiting for its partner
  int PicW = 0, PicH = 0, GoalW = 0, GoalH = 0, ScaleX = 100, ScaleY = 100;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Control words that open a destination whose text is not the document's.
bool IsSkippedDestination(std::string_view w) {
  // Each word here hides its group with or without a leading \*. Hiding \fldinst leaves just a
  // field's \fldrslt text, and hiding \nonshppict leaves out the second copy of a picture that
  // \shppict already gives.
  static const char* const kWords[] = {
      "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
      "footerr", "footerf", "footnote", "annotation", "pntext", "nonshppict", "listtable",
      "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
      "latentstyles", "datastore", "fldinst", "objdata", "objclass", "objname", "comment",
      "title", "author", "operator", "keywords", "subject", "doccomm", "bkmkstart", "bkmkend",
      "txe", "xe", "tc", "revtbl", "filetbl", "pgdsctbl", "private", "userprops", "docvar",
      "template", "atnid", "atnauthor", "shpinst", "sp", "sn", "sv", "mmathPr", "pnseclvl",
      "listtext", "fchars", "lchars", "pgptbl", "protusertbl", "wgrffmtfilter", "passwordhash",
      "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "blipuid", "falt",
      "panose", "fname", "ffdeftext", "ffformat", "ffhelptext", "ffstattext", "ffentrymcr",
      "ffexitmcr", "ffname", "pict" /* handled before */};
  for (const char* k : kWords) {
    if (w == k) return true;
  }
  return false;
}

// Reads the input in one pass. Execute splits it into groups, control words and characters, and
// ControlWord or ByteCharacter acts by the destination of the innermost group. Text gathers as
// runs in paragraph_; FinishParagraph then moves it into the document, or into cellParagraphs_,
// from which FinishCell, FinishRow and EndTable build a table block. Nothing resets the state, so
// one object serves one Execute call.
class Reader {
 public:
  Reader(std::string_view in, Document& doc) : in_(in), doc_(doc) {}

  bool Execute(std::string* error) {
    std::size_t start = 0;
    while (start < in_.size() && (in_[start] == ' ' || in_[start] == '\r' ||
                                  in_[start] == '\n' || in_[start] == '\t')) {
      ++start;
    }
    // Input of nothing but white space leaves start at the end, where substr gives an empty view,
    // so it is refused here like other text.
    if (in_.substr(start, 5) != "{\\rtf") {
      if (error) *error = "The text is not rich text (it must begin with \"{\\rtf\").";
      return false;
    }
    pos_ = start;
    // A document with more paragraphs or runs than a window may hold is cut there.
    while (pos_ < in_.size() && !doc_.Cut) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        // Checked before the push, so 256 groups may be open at once and the 257th is refused.
        if (stack_.size() >= static_cast<std::size_t>(kMaxGroupDepth)) {
          if (error) *error = "The rich text is nested too deeply.";
          return false;
        }
        // The copy includes the destination, so groups inside a skipped group are skipped too.
        stack_.push_back(stack_.empty() ? GroupState{} : stack_.back());
        skipCount_ = 0;
        pendingIgnorable_ = false;
      } else if (c == '}') {
        ++pos_;
        if (stack_.empty()) break;
        EndGroup();
        if (stack_.empty()) break;  // the document's own group ended
      } else if (c == '\\') {
        ++pos_;
        ControlSymbolOrWord();
      } else if (c == '\r' || c == '\n') {
        // Raw line breaks only lay out the RTF source; a paragraph ends at \par.
        ++pos_;
      } else {
        ++pos_;
        if (stack_.empty()) continue;
        Character(static_cast<unsigned char>(c));
      }
    }
    // Input that ends inside groups: close them as if they were closed.
    while (!stack_.empty()) EndGroup();
    // The stack is empty by now, so this last paragraph takes the format and table flag that were
    // remembered with its latest text or picture.
    FinishParagraph(/*explicitEnd=*/false);
    FlushTable();
    return true;
  }

 private:
  GroupState& Top() { return stack_.back(); }

  void EndGroup() {
    const GroupState closing = stack_.back();
    if (closing.Destination == Dest::Picture && picture_) {
      // Groups inside a picture inherit its destination, so the picture is complete only when the
      // outermost of them closes.
      const bool outerIsPicture =
          stack_.size() >= 2 && stack_[stack_.size() - 2].Destination == Dest::Picture;
      if (!outerIsPicture) FinishPicture(closing);
    }
    if (closing.Destination == Dest::FontEntry) FinishFontEntry();
    // Depth is the stack size at the time \object was read, so groups nested inside the object do
    // not match.
    if (object_ && object_->Depth == stack_.size()) FinishObject(closing);
    // Popped only now, because FinishPicture and FinishObject find the surrounding group one place
    // below the top.
    stack_.pop_back();
    skipCount_ = 0;
    pendingIgnorable_ = false;
  }

  void ControlSymbolOrWord() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    const std::size_t wordStart = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
    // Words are at most 32 letters; longer ones are read whole and ignored.
    std::string_view word = in_.substr(wordStart, pos_ - wordStart);
    bool hasParam = false;
    long long param = 0;
    bool negative = false;
    // The minus sign belongs to the word only when a digit follows; in "\b-x" the "-x" remains
    // text.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
        in_[pos_ + 1] >= '0' && in_[pos_ + 1] <= '9') {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
      hasParam = true;
      // Digits past this bound are consumed but not added. The largest value that can result is
      // 999999999999, so long digit strings cannot overflow before the clamp to int.
      if (param < 100000000000LL) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    // One space after a word is its delimiter and is swallowed; a second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    if (negative) param = -param;
    // The range is symmetric, so the parameter can be negated without overflow.
    const int p = static_cast<int>(std::clamp<long long>(param, -2147483647LL, 2147483647LL));
    // Tested after the parameter and the delimiter were consumed, so no piece of an overlong word
    // ends up as text.
    if (word.size() > 32) return;
    if (stack_.empty()) return;
    ControlWord(word, hasParam, p);
  }

  void ControlSymbol(char c) {
    if (stack_.empty()) return;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Character(static_cast<unsigned char>(c));
        break;
      case '~':
        Emit(u'\u00A0');
        break;
      case '_':
        Emit(u'\u2011');
        break;
      case '-':
        break;  // an optional hyphen shows nothing
      case '*':
        // Holds for the next control word, which reads and clears it; a group boundary clears it
        // too.
        pendingIgnorable_ = true;
        break;
      case '\'': {
        if (pos_ + 1 < in_.size()) {
          const int hi = HexValue(in_[pos_]);
          const int lo = HexValue(in_[pos_ + 1]);
          if (hi >= 0 && lo >= 0) {
            pos_ += 2;
            // Goes past Character, so an escaped byte is not taken for a hex digit of a picture.
            // For example \'e9 is 14 * 16 + 9 = 233, an e with an acute accent in Windows-1252.
            ByteCharacter(static_cast<unsigned char>(hi * 16 + lo));
          } else {
            pos_ = std::min(in_.size(), pos_ + 2);
          }
        } else {
          pos_ = in_.size();
        }
        break;
      }
      case '\r':
      case '\n':
        // A backslash before a line break means \par. Going through ControlWord keeps it without
        // effect in skipped groups and font tables.
        ControlWord("par", false, 0);
        break;
      case '\t':
        Emit(u'\t');
        break;
      default:
        break;
    }
  }

  // A byte of text: in a font table it is part of a name; as document text
  // it is a Windows-1252 character.
  void Character(unsigned char b) {
    GroupState& g = Top();
    if (g.Destination == Dest::Picture) {
      PictureHex(static_cast<char>(b));
      return;
    }
    ByteCharacter(b);
  }

  void ByteCharacter(unsigned char b) {
    GroupState& g = Top();
    if (skipCount_ > 0) {
      --skipCount_;
      return;
    }
    switch (g.Destination) {
      case Dest::FontEntry:
      case Dest::FontTable:
        // A font table may be written without inner groups: "\f0\fnil Arial;\f1 ...".
        if (b == ';') {
          FinishFontEntry();
        } else {
          fontName_ += Cp1252ToUnicode(b);
        }
        break;
      case Dest::ColorTable:
        if (b == ';') {
          // An entry without any component is stored as no colour, yet still takes an index.
          // "{\colortbl;\red255\green0\blue0;}" gives none at index 0 and 0xFF0000 at index 1.
          colors_.push_back(colorSet_ ? std::optional<std::uint32_t>(color_) : std::nullopt);
          color_ = 0;
          colorSet_ = false;
        }
        break;
      case Dest::Text:
        if (b == '\t') {
          Emit(u'\t');
        } else if (b >= 0x20 && g.SymbolFont) {
          Emit(SymbolCharacter(b));
        } else if (b >= 0x20) {
          Emit(Cp1252ToUnicode(b));
        }
        break;
      default:
        break;
    }
  }

  // Stores the font being read and readies the fields for the next. A number of -1 means no font
  // is open, so the second call for "{\f0 Arial;}", made at the "}" after the ";", stores nothing.
  // A number defined twice keeps the later font.
  void FinishFontEntry() {
    if (fontNumber_ >= 0) {
      std::u16string name = fontName_;
      while (!name.empty() && (name.back() == u' ' || name.back() == u';')) name.pop_back();
      while (!name.empty() && name.front() == u' ') name.erase(name.begin());
      fonts_[fontNumber_] = FontInfo{name, fontCharset_};
    }
    fontNumber_ = -1;
    fontCharset_ = 0;
    fontName_.clear();
  }

  // Counts one more run; false (and the document cut) when there is no room for it.
  bool TakeRun() {
    // The cut comes with the first run beyond the limit, so a document of exactly that many runs
    // stays whole. Setting Cut also ends the loop in Execute.
    if (doc_.Cut || runs_ >= limits_.Runs) {
      doc_.Cut = true;
      return false;
    }
    ++runs_;
    return true;
  }

  // Adds one UTF-16 unit to the paragraph. It joins the last run when the resolved format is equal
  // and that run is no picture; otherwise it needs a new run. The run limit therefore counts
  // changes of format rather than characters.
  void Emit(char16_t ch) {
    GroupState& g = Top();
    if (g.Destination != Dest::Text) return;
    const CharFormat format = Resolved(g.Chr);
    if (!paragraph_.Runs.empty() && !paragraph_.Runs.back().Image &&
        paragraph_.Runs.back().Format == format) {
      paragraph_.Runs.back().Text += ch;
    } else {
      if (!TakeRun()) return;
      Run r;
      r.Format = format;
      r.Text = std::u16string(1, ch);
      paragraph_.Runs.push_back(std::move(r));
    }
    // Kept for a paragraph that the input ends without \par, when no group is left to ask.
    paragraphInTable_ = g.InTable;
    paragraphFormat_ = g.Para;
  }

  // Ends the paragraph being read.  explicitEnd: a \par or \cell ends it (so
  // it counts even when empty); at the end of the input only a paragraph
  // with content counts.
  void FinishParagraph(bool explicitEnd) {
    if (!explicitEnd && paragraph_.Runs.empty()) return;
    // (A document cut at its runs still keeps the paragraph that was cut.)
    if (paragraphs_ >= limits_.Paragraphs) {
      // Another paragraph arrived with the limit already used up, so it is discarded and reading
      // stops.
      doc_.Cut = true;
      paragraph_ = Paragraph{};
      return;
    }
    ++paragraphs_;
    // The state at the ending mark decides, not the state at the last character: in "text\qc\par"
    // the paragraph is centred although \qc follows its text.
    if (!stack_.empty()) {
      paragraphFormat_ = Top().Para;
      paragraphInTable_ = Top().InTable;
    }
    paragraph_.Format = paragraphFormat_;
    if (paragraphInTable_) {
      cellParagraphs_.push_back(std::move(paragraph_));
    } else {
      // An ordinary paragraph ends the table before it. The table has to go into the document
      // first to keep the blocks in reading order.
      FlushTable();
      Block b;
      b.Para = std::move(paragraph_);
      doc_.Blocks.push_back(std::move(b));
    }
    paragraph_ = Paragraph{};
  }

  void FinishCell() {
    // An explicit end, so an empty cell still gets its empty paragraph while the paragraph limit
    // allows it.
    FinishParagraph(true);
    Cell cell;
    cell.Paragraphs = std::move(cellParagraphs_);
    cellParagraphs_.clear();
    const std::size_t index = row_.Cells.size();
    // Boundaries are matched to cells by position; a cell with no \cellx of its own keeps 0.
    if (index < cellRights_.size()) cell.RightTwips = cellRights_[index];
    // Cells beyond the column limit are dropped together with their paragraphs.
    if (row_.Cells.size() < static_cast<std::size_t>(kMaxTableColumns)) {
      row_.Cells.push_back(std::move(cell));
    }
  }

  void FinishRow() {
    // Text left between the last \cell and \row becomes one more cell.
    if (!cellParagraphs_.empty() || !paragraph_.Runs.empty()) FinishCell();
    if (!row_.Cells.empty()) {
      const std::size_t widest = std::max(tableWidest_, row_.Cells.size());
      // Splits by the size the table would have with this row. At 63 columns, 317 rows make 19971
      // cells and a 318th would make 20034, so that row starts a new table.
      if (!table_.empty() && (table_.size() + 1) * widest > kMaxTableCells) EndTable();
      // Computed afresh, because EndTable may just have reset the widest row to 0.
      tableWidest_ = std::max(tableWidest_, row_.Cells.size());
      table_.push_back(std::move(row_));
    }
    row_ = Row{};
  }

  // The rows so far become a table of their own.
  void EndTable() {
    Block b;
    b.Rows = std::move(table_);
    table_.clear();
    tableWidest_ = 0;
    doc_.Blocks.push_back(std::move(b));
  }

  // Closes a table that is still open, including a row that never got its \row; leftover
  // paragraphs become that row's last cell. With nothing pending it does nothing, so
  // FinishParagraph can call it for each ordinary paragraph.
  void FlushTable() {
    if (!row_.Cells.empty() || !cellParagraphs_.empty()) {
      if (!cellParagraphs_.empty()) {
        Cell cell;
        cell.Paragraphs = std::move(cellParagraphs_);
        cellParagraphs_.clear();
        row_.Cells.push_back(std::move(cell));
      }
      table_.push_back(std::move(row_));
      row_ = Row{};
    }
    if (table_.empty()) return;
    EndTable();
  }

  // Joins two hex digits into a byte, the high one first: "4" waits in HalfByte, then "D" makes 4
  // * 16 + 13 = 77. Past the size limit the data is freed and later digits are ignored.
  void PictureHex(char c) {
    if (!picture_ || picture_->TooLarge) return;
    const int v = HexValue(c);
    if (v < 0) return;  // white space and stray characters between the digits
    if (picture_->HalfByte < 0) {
      picture_->HalfByte = v;
      return;
    }
    if (picture_->Data.size() >= kMaxPictureBytes) {
      picture_->TooLarge = true;
      picture_->Data.clear();
      return;
    }
    picture_->Data.push_back(static_cast<char>(picture_->HalfByte * 16 + v));
    picture_->HalfByte = -1;
  }

  // A DIB becomes a BMP file by its 14-byte file header.
  static bool DibToBmp(std::string& data) {
    // 40 bytes is the size of the smallest header accepted here, and having them makes the fixed
    // offsets read below valid.
    if (data.size() < 40) return false;
    auto le32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
             static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
    };
    const std::uint32_t headerSize = le32(0);
    if (headerSize < 40 || headerSize > data.size()) return false;
    const unsigned bits = static_cast<unsigned char>(data[14]) |
                          static_cast<unsigned>(static_cast<unsigned char>(data[15])) << 8;
    std::uint32_t colours = le32(32);
    // A count of 0 means a full palette at up to 8 bits per pixel. For 8 bits that is 256 entries
    // of 4 bytes, which puts the pixels at 14 + 40 + 1024 = 1078.
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    if (colours > 256) return false;
    const std::uint32_t compression = le32(16);
    // Summed in 64 bits, so a large header size cannot wrap around and pass the check against the
    // total.
    std::uint64_t offset = 14ull + headerSize + 4ull * colours;
    // With a 40-byte header the three 4-byte colour masks follow it; longer headers have room for
    // them inside.
    if (compression == 3 && headerSize == 40) offset += 12;  // bit-field masks
    const std::uint64_t total = 14ull + data.size();
    if (offset > total) return false;
    std::string header(14, '\0');
    header[0] = 'B';
    header[1] = 'M';
    // Both numbers are little-endian: the file size in bytes 2 to 5 and the pixel offset in bytes
    // 10 to 13. The reserved bytes between them stay zero.
    for (int i = 0; i < 4; ++i) {
      header[2 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
      header[10 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    }
    data.insert(0, header);
    return true;
  }

  void FinishPicture(const GroupState& g) {
    // Taken out and reset before any check, because ControlWord skips a \pict for as long as
    // picture_ is set; an early return must not block later pictures.
    PictureState pict = std::move(*picture_);
    picture_.reset();
    if (!pict.Known || pict.TooLarge || pict.Data.empty()) return;
    if (pict.Kind == PictureKind::Bmp && !DibToBmp(pict.Data)) return;
    // The picture belongs to the text of the group around it.
    if (stack_.size() < 2) return;
    // The closing picture group is still on top of the stack, so the group around it is the second
    // from the top.
    const GroupState& outer = stack_[stack_.size() - 2];
    if (outer.Destination != Dest::Text) return;
    Picture p;
    p.Kind = pict.Kind;
    p.Data = std::move(pict.Data);
    // Applies a percentage to a size in twips: a goal of 2880 at 50 percent gives 1440, one inch.
    // Scale and result are both clamped, so odd values cannot give a negative or huge size.
    auto scaled = [](int goal, int scale) {
      const long long v = static_cast<long long>(goal) * std::clamp(scale, 1, 10000) / 100;
      return static_cast<int>(std::clamp<long long>(v, 0, 31680 * 10));
    };
    p.WidthTwips = pict.GoalW > 0 ? scaled(pict.GoalW, pict.ScaleX) : 0;
    p.HeightTwips = pict.GoalH > 0 ? scaled(pict.GoalH, pict.ScaleY) : 0;
    if (!TakeRun()) return;
    Run r;
    r.Format = Resolved(g.Chr);
    r.Image = std::move(p);
    paragraph_.Runs.push_back(std::move(r));
    paragraphInTable_ = outer.InTable;
    paragraphFormat_ = outer.Para;
  }

  // An object whose result showed nothing keeps its place as a placeholder.
  void FinishObject(const GroupState& g) {
    const ObjectState o = *object_;
    object_.reset();
    // A change in either count means that the result already put something in the object's place.
    if (paragraph_.Runs.size() != o.Runs || doc_.Blocks.size() != o.Blocks) return;
    if (!TakeRun()) return;
    Run r;
    r.Format = Resolved(g.Chr);
    Picture p;
    p.Kind = PictureKind::Placeholder;
    // An object without a stated size is shown one inch wide and half an inch high.
    p.WidthTwips = o.Width > 0 ? o.Width : 1440;
    p.HeightTwips = o.Height > 0 ? o.Height : 720;
    r.Image = p;
    paragraph_.Runs.push_back(std::move(r));
    if (stack_.size() >= 2) {
      paragraphInTable_ = stack_[stack_.size() - 2].InTable;
      paragraphFormat_ = stack_[stack_.size() - 2].Para;
    }
  }

  // Moves past the raw bytes after \bin without parsing them and, inside a picture, adds them to
  // its data. A missing or negative count is taken as 0, and a count beyond the end of the input
  // stops at the end.
  void SkipBinary(int n) {
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    const std::size_t take = std::min(count, in_.size() - pos_);
    if (picture_ && Top().Destination == Dest::Picture && !picture_->TooLarge) {
      if (picture_->Data.size() + take > kMaxPictureBytes) {
        picture_->TooLarge = true;
        picture_->Data.clear();
      } else {
        picture_->Data.append(in_.substr(pos_, take));
      }
    }
    pos_ += take;
  }

  // An index outside the table and an entry without components both give no colour, which stands
  // for automatic.
  std::optional<std::uint32_t> ColorAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return std::nullopt;
    return colors_[static_cast<std::size_t>(index)];
  }

  // Handles one control word in a fixed order: \bin, then skipped groups, then words that set a
  // destination, and last the words that mean something in the current destination.
  void ControlWord(std::string_view w, bool hasParam, int p) {
    GroupState& g = Top();
    const bool ignorable = pendingIgnorable_;
    pendingIgnorable_ = false;

    // Comes before the test for skipped groups, since binary bytes must be jumped over there too;
    // a brace among them would otherwise upset the nesting.
    if (w == "bin") {
      SkipBinary(hasParam ? p : 0);
      return;
    }
    if (g.Destination == Dest::Skip) return;

    // Destinations.
    if (w == "fonttbl") {
      g.Destination = Dest::FontTable;
      return;
    }
    if (w == "colortbl") {
      g.Destination = Dest::ColorTable;
      colors_.clear();
      return;
    }
    if (w == "pict") {
      // A picture outside document text, or inside another picture, is skipped whole.
      if (g.Destination != Dest::Text || picture_) {
        g.Destination = Dest::Skip;
        return;
      }
      g.Destination = Dest::Picture;
      picture_ = PictureState{};
      return;
    }
    if (w == "object") {
      // Only the outermost object is tracked. Its run and block counts are noted here, so that
      // FinishObject can tell whether the result added any.
      if (g.Destination == Dest::Text && !object_) {
        object_ = ObjectState{stack_.size(), paragraph_.Runs.size(), doc_.Blocks.size(), 0, 0};
      }
      g.Destination = Dest::Object;
      return;
    }
    if (w == "result") {
      // The object's stand-in picture or text shows in its place.
      if (g.Destination == Dest::Object || g.Destination == Dest::Text) {
        g.Destination = Dest::Text;
      }
      return;
    }
    if (w == "pn") {
      g.Destination = Dest::BulletDef;
      return;
    }
    // These wrappers keep the destination they inherit, even after \*, so the pictures and text
    // inside them still show.
    if (w == "shppict" || w == "fldrslt" || w == "field") return;
    if (IsSkippedDestination(w)) {
      g.Destination = Dest::Skip;
      return;
    }

    switch (g.Destination) {
      case Dest::FontTable:
      case Dest::FontEntry:
        if (w == "f") {
          // In a table without inner groups, a name may lack its ";". The next \f then stores it
          // before the fields are reused.
          if (fontNumber_ >= 0 && !fontName_.empty()) FinishFontEntry();
          fontNumber_ = p;
          fontCharset_ = 0;
          fontName_.clear();
          // Only a font with a group of its own becomes a FontEntry, which EndGroup finishes at
          // the "}". In a flat table the group stays FontTable and the ";" ends each font.
          if (stack_.size() >= 2 && stack_[stack_.size() - 2].Destination == Dest::FontTable) {
            g.Destination = Dest::FontEntry;
          }
        } else if (w == "fcharset") {
          fontCharset_ = p;
        } else if (ignorable) {
          // Hides unknown marked groups, whose text would otherwise be added to the font's name.
          g.Destination = Dest::Skip;
        }
        return;
      case Dest::ColorTable:
        if (w == "red") {
          // The mask clears one channel and keeps the other two, so the components may come in any
          // order; \red255\green128\blue0 gives 0xFF8000.
          color_ = (color_ & 0x00FFFF) | (static_cast<std::uint32_t>(std::clamp(p, 0, 255)) << 16);
          colorSet_ = true;
        } else if (w == "green") {
          color_ = (color_ & 0xFF00FF) | (static_cast<std::uint32_t>(std::clamp(p, 0, 255)) << 8);
          colorSet_ = true;
        } else if (w == "blue") {
          color_ = (color_ & 0xFFFF00) | static_cast<std::uint32_t>(std::clamp(p, 0, 255));
          colorSet_ = true;
        }
        return;
      case Dest::Picture:
        if (!picture_) return;
        if (w == "pngblip") {
          picture_->Known = true;
          picture_->Kind = PictureKind::Png;
        } else if (w == "jpegblip") {
          picture_->Known = true;
          picture_->Kind = PictureKind::Jpeg;
        } else if (w == "dibitmap") {
          picture_->Known = true;
          picture_->Kind = PictureKind::Bmp;
        } else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "wbitmap" ||
                   w == "pmmetafile") {
          picture_->Known = false;  // kinds this program cannot draw
        } else if (w == "picw") {
          picture_->PicW = p;
        } else if (w == "pich") {
          picture_->PicH = p;
        } else if (w == "picwgoal") {
          picture_->GoalW = p;
        } else if (w == "pichgoal") {
          picture_->GoalH = p;
        } else if (w == "picscalex") {
          picture_->ScaleX = p;
        } else if (w == "picscaley") {
          picture_->ScaleY = p;
        } else if (ignorable) {
          g.Destination = Dest::Skip;  // {\*\blipuid ...} and the like inside a picture
        }
        return;
      case Dest::BulletDef:
        if (w == "pnlvlblt") g.Para.Bullet = true;
        // The \pn group's own state is dropped when it closes, so the surrounding group has to be
        // marked as well for its paragraph to get the bullet.
        if (w == "pnlvlblt" && stack_.size() >= 2) stack_[stack_.size() - 2].Para.Bullet = true;
        if (ignorable) g.Destination = Dest::Skip;
        return;
      case Dest::Object:
        if (object_ && w == "objw") object_->Width = std::clamp(p, 0, kMaxTableTwips);
        if (object_ && w == "objh") object_->Height = std::clamp(p, 0, kMaxTableTwips);
        if (ignorable) g.Destination = Dest::Skip;
        return;
      case Dest::Text:
        break;
      default:
        return;
    }

    if (ignorable) {
      // An ignorable destination this reader does not know.
      if (!IsKnownTextWord(w)) {
        g.Destination = Dest::Skip;
        return;
      }
    }
    TextWord(g, w, hasParam, p);
  }

  // Words whose group keeps its text although \* stands before them.
  static bool IsKnownTextWord(std::string_view w) {
    return w == "ud" || w == "upr";
  }

  void TextWord(GroupState& g, std::string_view w, bool hasParam, int p) {
    // A switch such as \b is on when bare or with a parameter other than 0; \b0 turns it off.
    const bool on = !hasParam || p != 0;
    CharFormat& c = g.Chr;
    ParaFormat& para = g.Para;
    if (w == "par") {
      FinishParagraph(true);
    } else if (w == "line") {
      // A line separator stays inside the paragraph, so \line adds no block.
      Emit(u'\u2028');
    } else if (w == "tab") {
      Emit(u'\t');
    } else if (w == "u") {
      int v = p;
      if (v < 0) v += 65536;
      // The "Symbol" font's characters are also written at U+F020 to U+F0FF.
      if (g.SymbolFont && v >= 0xF020 && v <= 0xF0FF) v = SymbolCharacter(v - 0xF000);
      if (v >= 0 && v <= 0xFFFF) Emit(static_cast<char16_t>(v));
      // Set even when nothing was emitted, since the replacement characters follow in either case.
      skipCount_ = g.UnicodeSkip;
    } else if (w == "uc") {
      g.UnicodeSkip = std::clamp(p, 0, 8);
    } else if (w == "plain") {
      c = CharFormat{};
      c.Font = DefaultFont();
      g.SymbolFont = IsSymbolFont(defaultFont_);
    } else if (w == "pard") {
      para = ParaFormat{};
      // \pard also leaves the table; a later \intbl or \cell enters it again.
      g.InTable = false;
    } else if (w == "b") {
      c.Bold = on;
    } else if (w == "i") {
      c.Italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth") {
      c.Underline = on;
    } else if (w == "ulnone") {
      c.Underline = false;
    } else if (w == "strike" || w == "striked") {
      c.Strike = on;
    } else if (w == "f") {
      auto it = fonts_.find(p);
      // A number missing from the font table leaves the name empty, and Resolved then puts in the
      // default font.
      c.Font = it != fonts_.end() ? it->second.Name : std::u16string();
      g.SymbolFont = IsSymbolFont(p);
    } else if (w == "fs") {
      // Sizes are in half points, so \fs24 is 12 points; a missing, zero or negative size changes
      // nothing.
      if (hasParam && p > 0) c.HalfPoints = std::clamp(p, 2, 3276);
    } else if (w == "cf") {
      c.Color = ColorAt(p);
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
      // Index 0 means no highlight here, even if the table has a colour at that place.
      c.Background = p == 0 ? std::nullopt : ColorAt(p);
    } else if (w == "up") {
      c.Offset = hasParam ? std::clamp(p, -3276, 3276) : 6;
    } else if (w == "dn") {
      c.Offset = -(hasParam ? std::clamp(p, -3276, 3276) : 6);
    } else if (w == "super") {
      c.VerticalAlign = 1;
    } else if (w == "sub") {
      c.VerticalAlign = 2;
    } else if (w == "nosupersub") {
      c.VerticalAlign = 0;
    } else if (w == "ql") {
      para.Alignment = Align::Left;
    } else if (w == "qr") {
      para.Alignment = Align::Right;
    } else if (w == "qc") {
      para.Alignment = Align::Center;
    } else if (w == "qj") {
      para.Alignment = Align::Justify;
    } else if (w == "li") {
      para.LeftIndent = std::clamp(p, -31680, 31680);
    } else if (w == "ri") {
      para.RightIndent = std::clamp(p, -31680, 31680);
    } else if (w == "fi") {
      para.FirstIndent = std::clamp(p, -31680, 31680);
    } else if (w == "sb") {
      para.SpaceBefore = std::clamp(p, 0, 31680);
    } else if (w == "sa") {
      para.SpaceAfter = std::clamp(p, 0, 31680);
    } else if (w == "ls") {
      // The list tables are skipped, so the kind of list is not known and a numbered list is
      // marked as a bullet as well.
      para.Bullet = true;
    } else if (w == "trowd") {
      // \row does not clear the boundaries, so later rows go on using them until the next \trowd.
      cellRights_.clear();
    } else if (w == "cellx") {
      if (cellRights_.size() < static_cast<std::size_t>(kMaxTableColumns)) {
        cellRights_.push_back(std::clamp(p, 0, kMaxTableTwips));
      }
    } else if (w == "intbl") {
      g.InTable = true;
    } else if (w == "cell" || w == "nestcell") {
      // Set before FinishCell, because FinishParagraph reads it from this group; the paragraph
      // goes into the cell even without \intbl.
      g.InTable = true;
      FinishCell();
    } else if (w == "row") {
      FinishRow();
    } else if (w == "deff") {
      // Only the number is kept, since \deff normally comes before the font table; DefaultFont
      // looks the name up when text needs it.
      defaultFont_ = p;
    } else if (w == "emdash") {
      Emit(u'\u2014');
    } else if (w == "endash") {
      Emit(u'\u2013');
    } else if (w == "bullet") {
      Emit(u'\u2022');
    } else if (w == "lquote") {
      Emit(u'\u2018');
    } else if (w == "rquote") {
      Emit(u'\u2019');
    } else if (w == "ldblquote") {
      Emit(u'\u201C');
    } else if (w == "rdblquote") {
      Emit(u'\u201D');
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
      Emit(u' ');
    } else if (w == "page" || w == "sect") {
      // Page and section breaks are not modelled and just end the paragraph.
      FinishParagraph(true);
    }
    // Every other word is ignored.
  }

  // Text without a font of its own takes the document's default font.
  CharFormat Resolved(const CharFormat& c) const {
    if (!c.Font.empty()) return c;
    CharFormat r = c;
    r.Font = DefaultFont();
    return r;
  }

  std::u16string DefaultFont() const {
    auto it = fonts_.find(defaultFont_);
    return it != fonts_.end() ? it->second.Name : std::u16string();
  }

  bool IsSymbolFont(int number) const {
    auto it = fonts_.find(number);
    // Either mark is enough: character set 2, or the exact name "Symbol".
    return it != fonts_.end() && (it->second.Charset == 2 || it->second.Name == u"Symbol");
  }

  // A view, so the caller's text must outlive the reader.
  std::string_view in_;
  Document& doc_;
  std::size_t pos_ = 0;
  std::vector<GroupState> stack_;
  int skipCount_ = 0;
  bool pendingIgnorable_ = false;

  std::map<int, FontInfo> fonts_;
  int fontNumber_ = -1;
  int fontCharset_ = 0;
  std::u16string fontName_;
  int defaultFont_ = 0;
  std::vector<std::optional<std::uint32_t>> colors_;
  std::uint32_t color_ = 0;
  bool colorSet_ = false;

  // Set from \pict until its group ends; while it is set, a further \pict is skipped.
  std::optional<PictureState> picture_;

  // The embedded object being read: its group's depth, what the text held
  // when it began, and its size (twips).
  struct ObjectState {
    std::size_t Depth;
    std::size_t Runs;
    std::size_t Blocks;
    int Width;
    int Height;
  };
  std::optional<ObjectState> object_;

  Paragraph paragraph_;
  ParaFormat paragraphFormat_;
  bool paragraphInTable_ = false;
  std::vector<Paragraph> cellParagraphs_;
  std::vector<int> cellRights_;
  Row row_;
  std::vector<Row> table_;
  std::size_t tableWidest_ = 0;  // cells of the widest row in table_
  // Copied when the reader is made, so a change of the setting does not affect a read in progress.
  const RichTextLimits limits_ = RichTextLimitSetting();
  std::int64_t paragraphs_ = 0;  // paragraphs kept, cells' included
  std::int64_t runs_ = 0;        // runs kept
};

}  // namespace

// Returns the one shared setting by reference, created with the defaults on first use; assigning
// to the result changes the limits for readers made afterwards.
RichTextLimits& RichTextLimitSetting() {
  static RichTextLimits limits{kMaxRichTextParagraphs, kMaxRichTextRuns};
  return limits;
}

// The old limits are saved in the initializer, before the body overwrites them. Nested scopes must
// end in reverse order for the outer limits to come back.
ScopedRichTextLimits::ScopedRichTextLimits(RichTextLimits limits) : previous_(RichTextLimitSetting()) {
  RichTextLimitSetting() = limits;
}
ScopedRichTextLimits::~ScopedRichTextLimits() { RichTextLimitSetting() = previous_; }

std::string RichTextCutMessage() {
  const auto grouped = [](std::int64_t n) {
    std::string digits = IntToStr(n);
    // Inserts commas from the right, so the places still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
      digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
  };
  const RichTextLimits& limits = RichTextLimitSetting();
  return "This document was cut: it has more than " + grouped(limits.Paragraphs) + " paragraphs or " +
         grouped(limits.Runs) + " runs of formatted text. Only the part before the cut is shown.";
}

bool ParseRtf(std::string_view rtf, Document& doc, std::string* error) {
  // Whatever the caller's document held is discarded, even if the input is then refused.
  doc = Document{};
  Reader reader(rtf, doc);
  if (!reader.Execute(error)) {
    // Drops the blocks read before the nesting limit was met, so a failed call leaves an empty
    // document. A cut document is no failure: it returns true with Cut set.
    doc = Document{};
    return false;
  }
  return true;
}

}  // namespace qx::rtf
