// Fonts of the page engine: the font of an element (face, points, style,
// colour, character set, text background and lead bytes), a plain font
// description, the four looks of a link (normal, visited, hover, visited and
// hovered), and the font runs of a text section with their metrics.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/html_types.h"
#include "html/record_places.h"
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
  // Sets are shared, so equal sets are the same copy.
  bool operator==(const TLeadBytes& other) const { return bytes_ == other.bytes_; }
  const void* Identity() const { return bytes_; }

 private:
  // The shared copy of a set (null for the empty set); copies are made
  // once and kept for the life of the program.
  static const std::bitset<256>* Shared(const std::bitset<256>& bytes);
  const std::bitset<256>* bytes_ = nullptr;
};

struct ThtFontInfo;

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
  // Takes the face, size, style, colours and character set of the info.
  void Take(const ThtFontInfo& info);
  bool IsLeadByte(unsigned char b) const { return LeadBytes.test(b); }
  bool operator==(const TMyFont&) const = default;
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
class TRunFont;
// The same for a run's font (what the service is asked with is made once
// for the font, not for every measure).
int PartialTextWidth(const TRunFont& font, std::string_view text, int n);

class TSection;

// What a run's font measures, in pixels (the italic overhang is a tenth of
// the cell height).
struct TRunMetrics {
  int LineHeight = 0;  // cell height and external leading
  int CellHeight = 0;
  int MaxCharWidth = 0;
  int Overhang = 0;
  int Descent = 0;
  bool operator==(const TRunMetrics&) const = default;
};

// A run's font with its metrics. A page has hundreds of thousands of runs
// and only a few fonts among them, so runs that look alike share one
// unchangeable copy of their font (face name included) and its metrics; a
// run given another font points at the copy of that one. The copies are
// counted and freed with the last run that uses them. An empty handle
// stands for the default font, not measured.
class TRunFont {
 public:
  TRunFont() = default;
  TRunFont(const TMyFont& font, const TRunMetrics& metrics) { Set(font, metrics); }
  TRunFont(const TRunFont& other);
  TRunFont& operator=(const TRunFont& other);
  TRunFont(TRunFont&& other) noexcept : shared_(other.shared_) { other.shared_ = nullptr; }
  TRunFont& operator=(TRunFont&& other) noexcept;
  ~TRunFont() {
    if (shared_) Release();
  }

  // Points the handle at the shared copy of the font and metrics.
  void Set(const TMyFont& font, const TRunMetrics& metrics);
  const TMyFont* operator->() const { return get(); }
  const TMyFont& operator*() const { return *get(); }
  const TMyFont* get() const;
  const TRunMetrics& Metrics() const;
  // The font as the font-metrics service is asked with it, and the code
  // page its texts are measured in.
  const TFontSpec& Spec() const;
  int CodePage() const;
  explicit operator bool() const { return true; }
  // True when both handles point at the same copy.
  bool SharesWith(const TRunFont& other) const { return shared_ == other.shared_; }
  // The number of different fonts in use by runs.
  static std::size_t SharedCount();

 private:
  struct TShared;
  void Release();
  TShared* shared_ = nullptr;
};

// While one lives (on its thread), FirstInstalledFont answers a list it was
// asked before, and a run given a font it was given before takes the shared
// copy with its metrics, from memory: a page asks the same few lists and
// fonts for every element, and neither the fonts installed nor their metrics
// change while it is read. What it holds is forgotten with it, and is not
// used while another font-metrics service than the one it started with is
// installed.
class TFontMemo {
 public:
  TFontMemo();
  ~TFontMemo();
  TFontMemo(const TFontMemo&) = delete;
  TFontMemo& operator=(const TFontMemo&) = delete;

  // The memo of this thread for the service installed now, or null.
  static TFontMemo* Current();

  // The answer of FirstInstalledFont for the list, when it was asked.
  const bool* FindList(std::string_view list, std::string& name) const;
  void KeepList(std::string_view list, bool found, const std::string& name);
  // The shared copy of a font given to a run before, or null.
  const TRunFont* FindRunFont(const TMyFont& font) const;
  void KeepRunFont(const TMyFont& font, const TRunFont& run);

 private:
  struct Answer {
    std::string List;
    std::string Name;
    bool Found = false;
  };
  struct Run {
    TMyFont Font;
    TRunFont Shared;
  };
  // A few of each at most; the newest asked first.
  static constexpr std::size_t kKept = 8;
  std::vector<Answer> answers_;
  std::vector<Run> runs_;  // kept in turn: the newest stands before nextRun_
  std::size_t nextRun_ = 0;
  // The run font found last (runs of a text mostly go back to the font of
  // the one before last): asked first. Each font is kept once.
  mutable std::size_t lastFound_ = 0;
  const TFontMetricsService* service_;
  TFontMemo* outer_;
};

// The run font of a font, as a run given the font makes it (through the
// page's memo of fonts where one is open).
TRunFont RunFontFor(const TMyFont& font);

// The font of one run of characters in a text section, with its link and metrics.
class TFontObj {
 public:
  TFontObj(TSection* section, int startIndex, std::unique_ptr<TMyFont> font);
  TFontObj(TSection* section, int startIndex, const TMyFont& font);
  // A run given a font made for it already (as ReplaceFont makes it).
  TFontObj(TSection* section, int startIndex, const TRunFont& font);
  // A run for a copy of a section: the normal link look, no link variants.
  static std::unique_ptr<TFontObj> CreateCopy(TSection* section, const TFontObj& source);

  void EnsureLinkVariants();
  void ReplaceFont(std::unique_ptr<TMyFont> font);
  void ReplaceFont(const TMyFont& font);
  void ApplyFontInfo(const ThtFontInfo& info);
  void SetVisited(bool value);
  void SetHover(bool value);
  // Sets the hover look of this run and of its neighbours of the same link in List.
  void SetHoverAll(const std::vector<TFontObj*>& list, bool value);
  std::string GetUrl() const { return Link().LinkUrl; }
  int GetHeight(int& descent) const {
    descent = Descent();
    return LineHeight();
  }
  // Measures the font again (after the font-metrics service changed).
  void MeasureFont();

  TRunFont Font;
  int StartIndex;
  bool Visited = false;
  bool Hover = false;
  std::uint8_t Script = 0;  // 0 normal, 1 subscript, 2 superscript
  // The font's metrics, measured when the run was given the font.
  int LineHeight() const { return Font.Metrics().LineHeight; }
  int CellHeight() const { return Font.Metrics().CellHeight; }
  int MaxCharWidth() const { return Font.Metrics().MaxCharWidth; }
  int Overhang() const { return Font.Metrics().Overhang; }
  int Descent() const { return Font.Metrics().Descent; }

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
    // One for every link run of a page.
    static void* operator new(std::size_t size) { return TakeRecordPlace(size); }
    static void operator delete(void* p, std::size_t size) noexcept { GiveRecordPlace(p, size); }
    TUrlTarget Link;
    std::unique_ptr<std::string> Title;  // few links have one
    std::shared_ptr<TFontInfoArray> LinkVariants;
  };
  TRunExtra& Extra();
  void ApplyLook();

  std::unique_ptr<TRunExtra> extra_;
};

// A run as the runs' array hands it out: a pointer to the run in the array.
class TRunRef {
 public:
  TRunRef(TFontObj* run) : run_(run) {}
  TFontObj* operator->() const { return run_; }
  TFontObj& operator*() const { return *run_; }
  TFontObj* get() const { return run_; }
  explicit operator bool() const { return run_ != nullptr; }

 private:
  TFontObj* run_;
};

// An array of runs with a 32-bit size and capacity (a page has a section
// for every paragraph and cell, and each has one): on the heap while a
// section is filled (and kept for the next one), in the record places once
// it has its own size.
class TRunArray {
 public:
  TRunArray() = default;
  // An empty array whose room comes from the record places.
  static TRunArray InPlaces() {
    TRunArray array;
    array.pooled_ = true;
    return array;
  }
  TRunArray(TRunArray&& other) noexcept { swap(other); }
  TRunArray& operator=(TRunArray&& other) noexcept {
    TRunArray(std::move(other)).swap(*this);
    return *this;
  }
  TRunArray(const TRunArray&) = delete;
  TRunArray& operator=(const TRunArray&) = delete;
  ~TRunArray() {
    clear();
    Free();
  }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  bool Pooled() const { return pooled_; }
  TFontObj* data() { return data_; }
  const TFontObj* data() const { return data_; }
  TFontObj& operator[](std::size_t i) { return data_[i]; }
  const TFontObj& operator[](std::size_t i) const { return data_[i]; }
  TFontObj* begin() { return data_; }
  TFontObj* end() { return data_ + size_; }
  const TFontObj* begin() const { return data_; }
  const TFontObj* end() const { return data_ + size_; }

  void reserve(std::size_t n) {
    if (n > capacity_) Reallocate(n, nullptr);
  }
  void push_back(TFontObj&& run) {
    if (size_ == capacity_) {
      Reallocate(capacity_ == 0 ? 1 : std::size_t{capacity_} * 2, &run);
    } else {
      new (data_ + size_) TFontObj(std::move(run));
    }
    ++size_;
  }
  void erase(std::size_t i);
  void clear() {
    for (std::size_t i = size_; i-- > 0;) data_[i].~TFontObj();
    size_ = 0;
  }
  void swap(TRunArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    const std::uint32_t capacity = capacity_, pooled = pooled_;
    capacity_ = other.capacity_;
    pooled_ = other.pooled_;
    other.capacity_ = capacity;
    other.pooled_ = pooled;
  }

 private:
  // Moves the runs into room for N; Added (when given) is moved in after them.
  void Reallocate(std::size_t n, TFontObj* added);
  void Free() noexcept;

  TFontObj* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ : 31 = 0;
  std::uint32_t pooled_ : 1 = 0;
};

// The runs of a section, kept side by side in one array (a page has
// hundreds of thousands). Runs move when the array grows or one is
// dropped: TFontList::Follow takes the pointers kept elsewhere along.
class TFontRuns {
 public:
  class iterator {
   public:
    explicit iterator(TFontObj* at) : at_(at) {}
    TRunRef operator*() const { return TRunRef(at_); }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const iterator&) const = default;

   private:
    TFontObj* at_;
  };

  std::size_t size() const { return runs_.size(); }
  bool empty() const { return runs_.empty(); }
  TRunRef operator[](std::size_t i) const { return TRunRef(const_cast<TFontObj*>(&runs_[i])); }
  TRunRef front() const { return (*this)[0]; }
  TRunRef back() const { return (*this)[runs_.size() - 1]; }
  iterator begin() const { return iterator(const_cast<TFontObj*>(runs_.data())); }
  iterator end() const { return iterator(const_cast<TFontObj*>(runs_.data() + runs_.size())); }
  // Takes the run into the array (the run's own copy is left empty).
  void push_back(std::unique_ptr<TFontObj> run);
  void push_back(TFontObj&& run) { runs_.push_back(std::move(run)); }
  void erase(std::size_t i) { runs_.erase(i); }
  // Moves the runs into an array of their own size and hands back the
  // former one, emptied, for another list to fill.
  TRunArray Compact();
  // Fills an empty list in the given (empty) array, whose room is reused.
  void UseArray(TRunArray&& array) {
    if (runs_.empty() && array.empty()) runs_.swap(array);
  }
  std::size_t capacity() const { return runs_.capacity(); }
  const TFontObj* data() const { return runs_.data(); }

 private:
  TRunArray runs_;
};

// The document's link runs (its LinkFonts) hold each run once, in the order
// the runs were made: the runs of the section being filled, or dropped
// unused, stand at the end, where these searches start. Only runs with link
// looks can be among them.
bool ListedLinkRun(const std::vector<TFontObj*>& links, const TFontObj* run);
void DropLinkRun(std::vector<TFontObj*>& links, const TFontObj* run);

// The runs of one section in increasing start index; the first starts at 0.
class TFontList {
 public:
  static TFontList CreateCopy(TSection* section, const TFontList& source);

  const TMyFont* FontAt(int index, int& overhang) const;
  TFontObj* FontObjAt(int index, int& listIndex) const;
  int RunLengthAt(int index, int length) const;
  // Adjusts the runs after the character at Index was removed; runs that come
  // to share a start are dropped (and taken out of LinkFonts and Hover),
  // and the pointers to runs that moved follow them.
  void ShiftAfterDelete(int index, std::vector<TFontObj*>* linkFonts, TFontObj** hover = nullptr);
  // A new last run; the pointers to runs follow them when the array grows.
  TFontObj& Append(TFontObj&& run, std::vector<TFontObj*>* linkFonts, TFontObj** hover);
  // Moves the runs into an array of their own size, the pointers following
  // them; hands back the former array, emptied (nothing when the array had
  // no spare room).
  TRunArray ShrinkToFit(std::vector<TFontObj*>* linkFonts, TFontObj** hover);
  // Points the pointers in LinkFonts and Hover that pointed at the runs of
  // an array that started at OldData (OldCount runs) at the same runs in
  // the array now; Gap is the place of a run dropped from it (none when it
  // is OldCount or more).
  void Follow(const TFontObj* oldData, std::size_t oldCount, std::size_t gap, std::vector<TFontObj*>* linkFonts,
              TFontObj** hover) const;
  // Position of the first run that starts after the index (Items.size()
  // when none does).
  std::size_t FirstStartAfter(int index) const;
  // The same, found from From, the answer for an index not above this one
  // (a line's runs are met in order): a few steps on from there, else a
  // search of the runs after it. Any From gives the right answer.
  std::size_t FirstStartAfterFrom(int index, std::size_t from) const;

  TFontRuns Items;
};

}  // namespace qx::html
