// Rich text as the RTF reader and writer see it, without a window: paragraphs
// of formatted runs and pictures, and simple tables of such paragraphs.
//
// `ParseRtf` reads RTF into this model and `FormatRtf` writes the model back
// as RTF; `platform/ui/rtf_text` moves the model into and out of a
// QTextDocument.  The reader is built for hostile input: group nesting,
// picture sizes and `\bin` runs are bounded, bad hex digits are skipped, and
// unknown control words are ignored; a document longer than a window may
// hold is cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::rtf {

// Deepest group nesting the reader follows; deeper input is refused.
constexpr int kMaxGroupDepth = 256;
// Largest picture (decoded bytes) the reader keeps; larger ones are dropped.
constexpr std::size_t kMaxPictureBytes = 32u * 1024u * 1024u;
// Most cells a table row may define, and the widest table (twips).
constexpr int kMaxTableColumns = 63;
constexpr int kMaxTableTwips = 31680 * 4;
// Most cells one table may span (its rows times its widest row); a longer
// table goes on as the next one, so that one wide row cannot make thousands
// of others as wide.
constexpr std::size_t kMaxTableCells = 20000;

struct CharFormat {
  std::u16string Font;                 // face name; empty for the reader's default
  int HalfPoints = 24;                 // size in half points (\fs)
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strike = false;
  std::optional<std::uint32_t> Color;       // 0xRRGGBB, none for automatic
  std::optional<std::uint32_t> Background;  // 0xRRGGBB, none for no highlight
  int Offset = 0;                      // baseline shift in half points (\up > 0, \dn < 0)
  int VerticalAlign = 0;               // 0 normal, 1 superscript, 2 subscript
  bool operator==(const CharFormat&) const = default;
};

enum class Align { Left, Right, Center, Justify };

struct ParaFormat {
  Align Alignment = Align::Left;
  int LeftIndent = 0;    // twips
  int RightIndent = 0;   // twips
  int FirstIndent = 0;   // twips, relative to the left indent
  int SpaceBefore = 0;   // twips
  int SpaceAfter = 0;    // twips
  bool Bullet = false;
  bool operator==(const ParaFormat&) const = default;
};

// Placeholder: the place of an embedded object whose result cannot be shown
// (no data; only the object's size).
enum class PictureKind { Png, Jpeg, Bmp, Placeholder };

struct Picture {
  PictureKind Kind = PictureKind::Png;
  std::string Data;     // the file bytes (a DIB gets its BMP file header)
  int WidthTwips = 0;   // shown size; 0 when the file's own size applies
  int HeightTwips = 0;
  bool operator==(const Picture&) const = default;
};

// A stretch of text in one format, or one picture.
struct Run {
  CharFormat Format;
  std::u16string Text;
  std::optional<Picture> Image;
  bool operator==(const Run&) const = default;
};

struct Paragraph {
  ParaFormat Format;
  std::vector<Run> Runs;
  bool operator==(const Paragraph&) const = default;
};

struct Cell {
  std::vector<Paragraph> Paragraphs;
  int RightTwips = 0;  // right boundary of the cell (\cellx), 0 when unknown
  bool operator==(const Cell&) const = default;
};

struct Row {
  std::vector<Cell> Cells;
  bool operator==(const Row&) const = default;
};

// A paragraph, or a table when Rows is not empty.
struct Block {
  Paragraph Para;
  std::vector<Row> Rows;
  bool IsTable() const { return !Rows.empty(); }
  bool operator==(const Block&) const = default;
};

struct Document {
  std::vector<Block> Blocks;
  // The reader stopped at the paragraphs or runs a window may hold
  // (RichTextLimitSetting): what came before is here.
  bool Cut = false;
  bool operator==(const Document&) const = default;
};

// Reads RTF; false with a message in `error` when the input is not RTF or is
// nested deeper than kMaxGroupDepth.  Never throws on bad input.  A document
// with more paragraphs or runs than a window may hold is read up to there and
// marked Cut.
bool ParseRtf(std::string_view rtf, Document& doc, std::string* error = nullptr);

// The paragraphs and runs a document read into a window may have: a
// setting, kMaxRichTextParagraphs and kMaxRichTextRuns unless a test lowers it.
struct RichTextLimits {
  std::int64_t Paragraphs;
  std::int64_t Runs;
};
RichTextLimits& RichTextLimitSetting();

// Sets the limits for the lifetime of this object (tests).
class ScopedRichTextLimits {
 public:
  explicit ScopedRichTextLimits(RichTextLimits limits);
  ~ScopedRichTextLimits();
  ScopedRichTextLimits(const ScopedRichTextLimits&) = delete;
  ScopedRichTextLimits& operator=(const ScopedRichTextLimits&) = delete;

 private:
  RichTextLimits previous_;
};

// What the user is told of a rich-text document that was cut.
std::string RichTextCutMessage();

// Writes the model as RTF (Windows-1252 with \u escapes beyond it, CR LF
// line ends).
std::string FormatRtf(const Document& doc);

}  // namespace qx::rtf
