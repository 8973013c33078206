// Style values: the tagged value of one property and its markers, and the
// conversions of style texts into numbers: lengths into pixels, font sizes
// into points, colour texts into colours, and the box properties of an
// element into the integer arrays that layout works with.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qx::html {

// The text of a style value: an immutable text shared by every value that
// holds it. Values are copied and compared for nearly every element opened
// (an element's entry takes most of its values from its parent or from the
// entry of an element opened alike): a copy is a pointer and a count, and
// two copies of one text are found equal without reading their characters.
class TStyleText {
 public:
  TStyleText() noexcept = default;
  TStyleText(const std::string& text) : block_(Make(std::string(text))) {}  // NOLINT: as a std::string converts
  TStyleText(std::string&& text) : block_(Make(std::move(text))) {}         // NOLINT
  TStyleText(const char* text) : block_(Make(std::string(text))) {}         // NOLINT
  TStyleText(const TStyleText& other) noexcept : block_(other.block_) { Hold(block_); }
  TStyleText(TStyleText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  TStyleText& operator=(const TStyleText& other) noexcept {
    if (block_ != other.block_) {
      Hold(other.block_);
      Drop(block_);
      block_ = other.block_;
    }
    return *this;
  }
  TStyleText& operator=(TStyleText&& other) noexcept {
    if (this != &other) {
      Drop(block_);
      block_ = other.block_;
      other.block_ = nullptr;
    }
    return *this;
  }
  ~TStyleText() { Drop(block_); }

  // The empty text (of a value that holds none).
  static const std::string& Empty();
  const std::string& Str() const { return block_ ? block_->Text : Empty(); }
  operator const std::string&() const { return Str(); }  // NOLINT: read where a text is
  bool operator==(const TStyleText& other) const { return block_ == other.block_ || Str() == other.Str(); }
  bool operator==(std::string_view other) const { return std::string_view(Str()) == other; }

 private:
  struct Block {
    std::atomic<std::int32_t> Refs;
    std::string Text;
  };
  static Block* Make(std::string&& text) { return new Block{{1}, std::move(text)}; }
  static void Hold(Block* b) {
    if (b) b->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void Drop(Block* b) {
    if (b && b->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
  }
  Block* block_ = nullptr;
};

// The tagged value of one property: empty (never set), integer, real or text.
using PropValue = std::variant<std::monostate, std::int32_t, double, TStyleText>;

inline bool IsEmptyValue(const PropValue& v) { return std::holds_alternative<std::monostate>(v); }
inline bool IsIntValue(const PropValue& v) { return std::holds_alternative<std::int32_t>(v); }
inline bool IsRealValue(const PropValue& v) { return std::holds_alternative<double>(v); }
inline bool IsTextValue(const PropValue& v) { return std::holds_alternative<TStyleText>(v); }
// The same answer as ==, without the general visit (asked for every value
// of most elements opened).
inline bool SameValue(const PropValue& a, const PropValue& b) {
  if (a.index() != b.index()) return false;
  switch (a.index()) {
    case 1: return *std::get_if<1>(&a) == *std::get_if<1>(&b);
    case 2: return *std::get_if<2>(&a) == *std::get_if<2>(&b);
    case 3: return *std::get_if<3>(&a) == *std::get_if<3>(&b);
    default: return true;
  }
}
// To = From, as = does it, without the general visit (values are copied for
// most elements opened).
inline void AssignValue(PropValue& to, const PropValue& from) {
  switch (from.index()) {
    case 0:
      if (to.index() != 0) to.emplace<std::monostate>();
      break;
    case 1:
      if (auto* n = std::get_if<std::int32_t>(&to))
        *n = *std::get_if<std::int32_t>(&from);
      else
        to.emplace<std::int32_t>(*std::get_if<std::int32_t>(&from));
      break;
    case 2:
      if (auto* r = std::get_if<double>(&to))
        *r = *std::get_if<double>(&from);
      else
        to.emplace<double>(*std::get_if<double>(&from));
      break;
    default:
      if (auto* s = std::get_if<TStyleText>(&to))
        *s = *std::get_if<TStyleText>(&from);
      else
        to.emplace<TStyleText>(*std::get_if<TStyleText>(&from));
  }
}
// The value's text (empty unless it is text).
const std::string& TextOf(const PropValue& v);
// An integer as itself, a real rounded, a text read as a decimal integer (0 when none).
std::int32_t IntOf(const PropValue& v);
// The value as text: the text, an integer's digits or a real's decimal text.
std::string ValueToText(const PropValue& v);

constexpr std::int32_t NoValue = -12345678;
constexpr std::int32_t AutoLength = -12348765;
constexpr std::int32_t AutoParagraphMargin = -12348766;
constexpr std::int32_t NoColor = 0x1FFFFFFF;
// Colours written as "#" or rgb(), and the viewer's link colours.
constexpr std::int32_t HashColorFlag = 0x02000000;

// The default font size in points that the last default style sheet received.
extern double DefaultPointSize;

// Nearest integer, halves to the even neighbour; out-of-range values are clamped.
std::int32_t RoundHalfEven(double v);

// Screen pixels per inch (the font-metrics service's).
int PixelsPerInch();

std::int32_t LengthToPixels(std::string_view text, bool relative, double base, double emSize, double exSize,
                            std::int32_t defaultValue);
double FontSizeToPoints(std::string_view text, double currentPoints);

bool ParseColor(std::string_view text, bool needHash, std::int32_t& color);
bool ParseRgb(std::string_view text, std::int32_t& color);
// Forgets the last accepted colour text (tests).
void ResetColorCache();

// Box arrays, indexed by property number (8 to 29 are used).
using TBoxValues = std::array<PropValue, 30>;
using TBoxPixels = std::array<std::int32_t, 30>;

void ConvertBoxValues(const TBoxValues& values, int baseWidth, int baseHeight, int emSize, int exSize,
                      std::uint8_t unused, int& autoCount, TBoxPixels& pixels);
void ConvertVerticalMargins(const TBoxValues& values, int base, int emSize, int exSize, TBoxPixels& pixels,
                            bool& topAuto, bool& bottomAuto);
void ConvertCellPadding(const TBoxValues& values, int emSize, int exSize, TBoxPixels& pixels);
// The same from values by property index (an entry's own, for one: its
// paddings are kept as they are), without a copy of the box values.
void ConvertCellPadding(const PropValue* values, int emSize, int exSize, TBoxPixels& pixels);
void ConvertInlineBox(const TBoxValues& values, int baseWidth, int baseHeight, int emSize, int exSize,
                      TBoxPixels& pixels);

enum TBackgroundPosKind : std::uint8_t { bpTop, bpCenter, bpBottom, bpLeft, bpRight, bpPercent, bpLength };
struct BackgroundPos {
  TBackgroundPosKind Kind = bpLength;
  std::int32_t Value = 0;
  bool Repeat = true;
};

}  // namespace qx::html
