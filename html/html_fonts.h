// Fonts of the page engine: the font of an element (face, points, style,
// colour, character set, text background and lead bytes), a plain font
// description, the four looks of a link (normal, visited, hover, visited and
// hovered), and the font runs of a text section with their metrics.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_types.h"
#include "html/style_values.h"
#include "platform/core/font_metrics_service.h"

namespace qx::html {

// Font style bits: bold 1, italic 2, underline 4, strike-out 8.
using TFontStyleSet = std::uint8_t;
constexpr TFontStyleSet fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

// The lead bytes of a font's double-byte code page. Fonts are many (one
// per run of text) and their lead bytes one of a few sets, so a font points
// at a shared copy of its set, and at none when it has no lead bytes.
class TLeadBytes {
 public:
  TLeadBytes() = default;
  TLeadBytes(const std::bitset<256>& bytes) : bytes_(Shared(bytes)) {}
  TLeadBytes& operator=(const std::bitset<256>& bytes) {
    bytes_ = Shared(bytes);
    return *this;
  }
  bool any() const { return bytes_ != nullptr; }
  bool none() const { return bytes_ == nullptr; }
  bool test(std::size_t b) const { return bytes_ != nullptr && bytes_->test(b); }

 private:
  // The shared copy of a set (null for the empty set); copies are made
  // once and kept for the life of the program.
  static const std::bitset<256>* Shared(const std::bitset<256>& bytes);
  const std::bitset<256>* bytes_ = nullptr;
};

struct TMyFont {
  std::string Name;
  int Size = 12;  // points
  TFontStyleSet Style = 0;
  std::int32_t Color = 0;
  int Charset = 0;
  std::int32_t Background = NoColor;
  TLeadBytes LeadBytes;

  // What the font-metrics service needs to know.
  TFontSpec Spec() const { return TFontSpec{Name, Size, Style, Charset}; }
  bool IsLeadByte(unsigned char b) const { return LeadBytes.test(b); }
};

struct ThtFontInfo {
  std::string Name;
  int Size = 0;
  TFontStyleSet Style = 0;
  std::int32_t Color = 0;
  std::int32_t Background = NoColor;
  int Charset = 0;
  bool operator==(const ThtFontInfo&) const = default;
};

// The four looks of a link: 0 normal, 1 visited, 2 hover, 3 visited and hovered.
struct TFontInfoArray {
  ThtFontInfo Infos[4];
  void Assign(const TFontInfoArray& source) { *this = source; }
  bool operator==(const TFontInfoArray&) const = default;
};

// The lead bytes of a character set's double-byte code page.
std::bitset<256> LeadBytesOf(int charset);
// The code page of a character set's text (1252 for the single-byte default).
int CodePageOfCharset(int charset);

// The first installed family of a font-family list (generic names mapped to
// the Windows faces); Name is left alone when none is installed.
bool FirstInstalledFont(std::string_view list, std::string& name);

// The width of the first N bytes of a text in the font, measured in the
// font's code page.
int PartialTextWidth(const TMyFont& font, std::string_view text, int n);

class TSection;

// A run's font, kept inside the run (a page has hundreds of thousands of
// runs) and used like the owning pointer it stands for: an empty font is a
// default one.
class TRunFont {
 public:
  TRunFont() = default;
  explicit TRunFont(std::unique_ptr<TMyFont> font) { *this = std::move(font); }
  TRunFont& operator=(std::unique_ptr<TMyFont> font) {
    font_ = font ? std::move(*font) : TMyFont();
    return *this;
  }
  TMyFont* operator->() const { return &font_; }
  TMyFont& operator*() const { return font_; }
  TMyFont* get() const { return &font_; }
  explicit operator bool() const { return true; }

 private:
  mutable TMyFont font_;
};

// The font of one run of characters in a text section, with its link and metrics.
class TFontObj {
 public:
  TFontObj(TSection* section, int startIndex, std::unique_ptr<TMyFont> font);
  // A run for a copy of a section: the normal link look, no link variants.
  static std::unique_ptr<TFontObj> CreateCopy(TSection* section, const TFontObj& source);

  void EnsureLinkVariants();
  void ReplaceFont(std::unique_ptr<TMyFont> font);
  void ApplyFontInfo(const ThtFontInfo& info);
  void SetVisited(bool value);
  void SetHover(bool value);
  // Sets the hover look of this run and of its neighbours of the same link in List.
  void SetHoverAll(const std::vector<TFontObj*>& list, bool value);
  std::string GetUrl() const { return Link().LinkUrl; }
  int GetHeight(int& descent) const {
    descent = Descent;
    return LineHeight;
  }
  void MeasureFont();

  TSection* Section;
  bool Visited = false;
  bool Hover = false;
  std::uint8_t Script = 0;  // 0 normal, 1 subscript, 2 superscript
  int StartIndex;
  TRunFont Font;
  int LineHeight = 0;
  int CellHeight = 0;
  int MaxCharWidth = 0;
  int Overhang = 0;
  int Descent = 0;

  // The link, title and link looks: most runs have none of them, so they
  // are kept apart and made only for the runs that do.
  const TUrlTarget& Link() const;
  void SetLink(const TUrlTarget& link);
  TUrlTarget& MutableLink();
  const std::string& Title() const;
  void SetTitle(const std::string& title);
  // A link's looks are the same for most links of a page, so runs share
  // one copy; a run given other looks gets a copy of its own.
  const TFontInfoArray* LinkVariants() const { return extra_ ? extra_->LinkVariants.get() : nullptr; }
  TFontInfoArray* MutableLinkVariants();
  // Takes the looks, sharing Shared when it holds the same ones (and
  // making Shared point at the run's looks when it holds none).
  void SetLinkVariants(const TFontInfoArray& looks, std::shared_ptr<TFontInfoArray>& shared);
  void ResetLinkVariants() {
    if (extra_) extra_->LinkVariants.reset();
  }

 private:
  struct TRunExtra {
    TUrlTarget Link;
    std::string Title;
    std::shared_ptr<TFontInfoArray> LinkVariants;
  };
  TRunExtra& Extra();
  void ApplyLook();

  std::unique_ptr<TRunExtra> extra_;
};

// The runs of one section in increasing start index; the first starts at 0.
class TFontList {
 public:
  static TFontList CreateCopy(TSection* section, const TFontList& source);

  TMyFont* FontAt(int index, int& overhang) const;
  TFontObj* FontObjAt(int index, int& listIndex) const;
  int RunLengthAt(int index, int length) const;
  // Adjusts the runs after the character at Index was removed; runs that come
  // to share a start are dropped (and taken out of LinkFonts).
  void ShiftAfterDelete(int index, std::vector<TFontObj*>* linkFonts);
  // Position of the first run that starts after the index (Items.size()
  // when none does).
  std::size_t FirstStartAfter(int index) const;

  TFreeList<TFontObj> Items;
};

}  // namespace qx::html
