// A text section: one paragraph-like run of text in one or more fonts. It is
// filled character by character, finished (spaces folded, soft hyphens
// dropped), then broken into lines against the indents of the floats beside
// it, aligned or justified, painted line by line, and asked what lies under
// a point, where a character stands, where a text occurs and how document
// indexes map to source positions.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "html/floating_objects.h"
#include "html/form_controls.h"
#include "html/html_fonts.h"
#include "html/section_base.h"
#include "html/style_properties.h"

namespace qx::html {

// Special characters inside a section's text; each stands for one item.
constexpr char ControlChar = 2, ImageChar = 4, NbspChar = 5, BreakChar = 8;
constexpr unsigned char SoftHyphen = 0xAD;

// One laid-out line. Start is the index of its first character in Text.
struct LineRec {
  int Start = 0;
  int SpaceBefore = 0;
  int SpaceAfter = 0;
  int TextHeight = 0;
  int FullHeight = 0;
  int CharCount = 0;
  int Descent = 0;
  int Indent = 0;
  int PaintX = 0;
  int SideWidth = 0;
  int PaintY = 0;
  int StretchSpaces = 0;
  int StretchPixels = 0;
};

// A stretch of characters whose source positions rise by one per character.
struct IndexObj {
  int CharPos = 0;
  int SourcePos = 0;
};

// A growable array of plain records with a 32-bit size and capacity: a
// page has a section for every paragraph and cell, and each keeps two of
// these (its lines and its index runs), so they take 16 bytes rather than
// a vector's 24, and keep their records in the page's record places. A
// single record no larger than a pointer (the one index run of most cells)
// stands in the array itself.
template <class T>
class TCompactArray {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(alignof(T) <= kRecordAlignment);
  static constexpr std::uint32_t kInlineCount = sizeof(T) <= sizeof(T*) && alignof(T) <= alignof(T*) ? 1 : 0;

 public:
  TCompactArray() = default;
  TCompactArray(const TCompactArray& other) { *this = other; }
  TCompactArray(TCompactArray&& other) noexcept { TakeFrom(other); }
  TCompactArray& operator=(const TCompactArray& other) {
    if (this == &other) return *this;
    clear();
    reserve(other.size_);
    if (other.size_ != 0) std::memcpy(static_cast<void*>(data()), other.data(), other.size_ * sizeof(T));
    size_ = other.size_;
    return *this;
  }
  TCompactArray& operator=(TCompactArray&& other) noexcept {
    if (this != &other) {
      Release();
      TakeFrom(other);
    }
    return *this;
  }
  ~TCompactArray() { Release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return OnHeap() ? store_.Heap : reinterpret_cast<T*>(&store_.One); }
  const T* data() const { return OnHeap() ? store_.Heap : reinterpret_cast<const T*>(&store_.One); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  // Keeps the room: a section laid out again fills the same lines.
  void clear() { size_ = 0; }
  void reserve(std::size_t n) {
    if (n > capacity_) Grow(n);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) Grow(capacity_ == 0 ? 1 : std::size_t{capacity_} * 2);
    data()[size_++] = value;
  }
  T& emplace_back() {
    push_back(T{});
    return back();
  }
  // Adds N places at the end (room for exactly them when there is less)
  // for the caller to fill: the first of them.
  T* Extend(std::size_t n) {
    reserve(size_ + n);
    T* first = data() + size_;
    size_ += static_cast<std::uint32_t>(n);
    return first;
  }

 private:
  bool OnHeap() const { return capacity_ > kInlineCount; }
  void TakeFrom(TCompactArray& other) {
    std::memcpy(static_cast<void*>(&store_), &other.store_, sizeof store_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    other.store_.Heap = nullptr;
  }
  void Grow(std::size_t n) {
    if (n > UINT32_MAX) throw std::bad_alloc();
    if (n <= kInlineCount) {
      capacity_ = static_cast<std::uint32_t>(n);
      return;
    }
    void* p = TakeRecordPlace(n * sizeof(T));
    if (size_ != 0) std::memcpy(p, static_cast<const void*>(data()), size_ * sizeof(T));
    Release();
    store_.Heap = static_cast<T*>(p);
    capacity_ = static_cast<std::uint32_t>(n);
  }
  void Release() {
    if (OnHeap()) GiveRecordPlace(store_.Heap, std::size_t{capacity_} * sizeof(T));
  }

  union Store {
    T* Heap = nullptr;
    // Room for the record held in place (a pointer's room when none fits).
    alignas(T*) unsigned char One[sizeof(T) <= sizeof(T*) ? sizeof(T) : sizeof(T*)];
  } store_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

// Whether a line may break at each character of a section's text, one bit
// a character: up to 64 flags stand in the record itself, longer texts
// keep theirs in the record places.
class TBreakFlags {
 public:
  TBreakFlags() = default;
  TBreakFlags(const TBreakFlags& other);
  TBreakFlags(TBreakFlags&& other) noexcept;
  TBreakFlags& operator=(const TBreakFlags& other);
  TBreakFlags& operator=(TBreakFlags&& other) noexcept;
  ~TBreakFlags();

  std::size_t size() const { return size_; }
  // True when a line may break at Index (Index below size()).
  bool operator[](std::size_t index) const { return (Bytes()[index >> 3] >> (index & 7)) & 1u; }
  void Set(std::size_t index, bool mayBreak);
  void Append(std::size_t count, bool mayBreak);
  void Erase(std::size_t index);
  // Gives back the room the growth left over.
  void ShrinkToFit();
  // The flags as text: 'y' a line may break at the character, 'n' not.
  std::string Text() const;

 private:
  static constexpr std::uint32_t kInlineBits = 64;
  bool OnHeap() const { return capacity_ > kInlineBits; }
  const std::uint8_t* Bytes() const { return OnHeap() ? heap_ : inline_; }
  std::uint8_t* Bytes() { return OnHeap() ? heap_ : inline_; }
  void Reserve(std::size_t bits);
  // Gives the heap's bytes back to the record places they came from.
  void Release() noexcept;

  union {
    std::uint8_t inline_[kInlineBits / 8] = {};
    std::uint8_t* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInlineBits;
};

class TCellBasic;

// Byte types of double-byte text.
constexpr int kSingleByte = 0, kLeadByte = 1, kTrailByte = 2;

class TSection : public TSectionBase {
 public:
  // Alignment: 1 left, 2 center, 3 right, 4 justify.
  TSection(TSectionList* owner, std::unique_ptr<TMyFont> font, std::uint8_t alignment = 1);
  // A section for an element: its first font run from the properties (a
  // link run when Link has a URL), the line height, the first-line indent
  // (only for the first section of a block), CLEAR and ID from the
  // attributes (a CSS clear wins), the alignment from text-align.
  TSection(TSectionList* owner, TAttributeList* attributes, const TProperties& properties, const TUrlTarget* link,
           TCellBasic* cell, bool firstInBlock);
  TSection(TSectionList* owner, const TSection& source);

  TSection* AsText() override { return this; }
  TSectionBase* CreateCopy(TSectionList* owner) const override;
  void CopySelection() override;
  int Layout(THtmlCanvas& canvas, int x, int y, int xRef, int yRef, int width, int availableHeight,
             IndentManagerBasic& indents, int& maxWidth, int& docIndex) override;
  int Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int xRef,
            int yRef) override;
  void PaintExtent(int& top, int& bottom) const override;
  int LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                  std::string& title) override;
  bool ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside) override;
  int CharIndexAtPoint(THtmlCanvas& canvas, int x, int y, int& caretX, int& caretY, int& caretHeight,
                       bool& inText) override;
  int FindText(int fromIndex, const std::string& text, bool matchCase) override;
  int DocToSourcePos(int index) override;
  int SourceToDocPos(int sourcePos, bool previous) override;
  bool CharIndexToXY(THtmlCanvas& canvas, int index, int& x, int& y) override;
  bool CharAtIndex(int index, char& character, TIDObject*& object) override;
  void WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) override;
  int MinWidth(THtmlCanvas& canvas) override;
  int MinWidthOver(THtmlCanvas& canvas, int limit) override;
  bool MovableLaidOut() const override;
  int MoveLaidOut(int y, int& docIndex) override;
  // The end of a layout of a text that has lines, its place set: its
  // document indexes, a list marker's baseline and its paint band.
  int EndPlacement(int& docIndex);

  // Filling. NoBreak is the parser's no-break state (NOBR, NOWRAP cells).
  void AppendChar(char c, int sourcePos, bool noBreak = false);
  void AppendText(std::string_view text, int sourcePos, bool noBreak = false);
  // The tokenizer's characters with their own source positions.
  void AppendToken(const TokenObj& token, bool noBreak = false);
  // The font changes at the current end of the text; a link carries on.
  void SwitchFont(std::unique_ptr<TMyFont> font);
  // The same from the properties of the element that starts there, with
  // its title; Script is the parser's sub- or superscript state (0 none, 1
  // sub, 2 super).
  void SwitchFont(const TProperties& properties, std::uint8_t script = 0);
  // A link starts (Symbol syHref) or ends (any other symbol) at the current
  // end of the text: the run takes the properties' font and the given link.
  void SwitchLink(THtmlSymbol symbol, const TProperties& properties, const TUrlTarget& link, std::uint8_t script = 0);
  // An image of an IMG (or image INPUT) tag at the current end of the text;
  // the section owns it. The parser applies the element's properties to it.
  TImageObj* InsertImage(TAttributeList* attributes, TCellBasic* cell, int sourcePos);
  // A panel of a PANEL tag at the current end of the text; the host sees it
  // through the section list's PanelCreate.
  TPanelObj* InsertPanel(TAttributeList* attributes, int sourcePos, TCellBasic* cell);
  // The control of an INPUT, SELECT or TEXTAREA tag at the current end of
  // the text, by tag and TYPE; its form (the current one, made when there is
  // none) owns it. An image input also stands in the text as its image; a
  // hidden one adds nothing to the text; the others join Controls.
  TFormControlObj* InsertFormControl(THtmlSymbol symbol, TSectionList* list, const TProperties& properties,
                                     int sourcePos, TCellBasic* cell, TAttributeList* attributes,
                                     ThtmlForm*& currentForm);
  // Takes the section out of the document's lists (link runs, named
  // positions) before it is freed unused.
  void Unlink();
  // Kind of the byte at a text index by the lead bytes of its font:
  // kSingleByte, kLeadByte or kTrailByte.
  int ByteTypeAt(int index) const;
  virtual void FinishText();
  bool Filling() const { return Positions != nullptr; }
  bool IsPreformatted() const { return Preformatted; }

  std::string Text;
  TBreakFlags BreakFlags;
  std::unique_ptr<std::vector<int>> Positions;
  TFontList Fonts;
  // The images, panels and controls standing in the text (most sections
  // have none, so they are kept apart and made with the first one).
  const TImageObjList& Images() const;
  const TFormControlList& Controls() const;
  TCompactArray<IndexObj> IndexRuns;
  TCompactArray<LineRec> Lines;
  // The flags stand together, then the numbers: a page has a section for
  // every paragraph and cell.
  std::uint8_t Alignment = 1;
  std::uint8_t ClearSides = 0;  // 1 left, 2 right, 3 both
  bool HasAnchor = false;
  bool DoubleByte = false;

 protected:
  bool Preformatted = false;

 private:
  // The text may hold image or control characters: only then do runs of
  // text have to be searched for them.
  bool itemChars_ = false;

 public:
  int LineSpacing = 0;
  int PaintedX = 0;
  // The widths of a text without items, kept once found (CachedMinWidth 0:
  // not found yet); the widest stretch may be left until asked for.
  static constexpr int kMaxWidthUnknown = -1;
  int CachedMinWidth = 0;
  int CachedMaxWidth = 0;
  // The first line's indent in pixels, and in percent of the width when it
  // was given so (the pixels follow the width at each layout). Only the
  // first section of a block may have one: it is kept in the side record.
  int FirstIndent() const { return items_ ? items_->FirstIndent : 0; }
  int FirstIndentPercent() const { return items_ ? items_->FirstIndentPercent : 0; }
  void SetFirstIndent(int pixels);
  void SetFirstIndentPercent(int percent);

 private:
  void DeleteChar(int index);
  void NoteItemChars(std::string_view text);
  // A new run at the end of the text, or the last run when it starts there.
  // RUN, when given, is the run font of FONT, made already.
  TFontObj& RunAtEnd(const TMyFont& font, bool inheritLink, const TRunFont* run = nullptr);
  // Gives a run the looks of a link and puts it in the document's LinkFonts.
  void MakeLinkRun(TFontObj& run, const TProperties& properties);
  // Where a line of double-byte text ends, given the characters that fit.
  int DoubleByteBreak(int start, int fit) const;
  // The first place at or after From where the text holds a character
  // looked for (the text's length when none does); it answers for every
  // index from From to At, so a layout walking on through the text
  // searches each stretch once.
  struct TTextCursor {
    int From = -1;
    int At = -1;
    bool Holds(int index) const { return From >= 0 && From <= index && index <= At; }
  };
  // The font runs met along the text in order: the run at a position and
  // the next change of font, each found from the one before, so that a
  // line's runs cost a step each instead of a search for every position.
  struct TRunCursor {
    std::size_t After = 0;  // the first run that starts after the position asked for last
  };
  // The run at Index (the first run before its start); the cursor follows.
  const TFontObj& RunAt(int index, TRunCursor& runs) const;
  // Where the run the cursor stands in ends: the next run's start, or the text's end.
  int RunEndOf(const TRunCursor& runs) const;
  // The run the cursor stands in, as RunAt just asked for it answered.
  const TFontObj& RunOf(const TRunCursor& runs) const { return *Fonts.Items[runs.After == 0 ? 0 : runs.After - 1]; }
  // A layout's cursors: the next forced break, the next image or control
  // character and the font run.
  struct TFitCursors {
    TTextCursor NextBreak;
    TTextCursor NextItem;
    TRunCursor Runs;
    // The indent and right side FitCount read at IndentsY, where placing
    // the line changes neither (no float was placed on the way); a line
    // completed there reads them here.
    bool IndentsKnown = false;
    int IndentsY = 0;
    int LeftIndent = 0;
    int RightSide = 0;
  };
  // Counts the characters that fit on a line from Start; floats at the line
  // start are placed at once, floats later on the line are collected in
  // Below to hang under it.
  int FitCount(int start, int maxCount, IndentManagerBasic& indents, int y, bool firstLine,
               std::vector<TFloatingObj*>& below, int& floatHeight, TFitCursors& cursors);
  // Width of Count characters from Start; a cursor given follows the runs
  // from one call to the next.
  int RunWidth(int start, int count, bool dropTrailing, TRunCursor* runs = nullptr) const;
  int NextFontChange(int index) const;
  // The end of the text run from Index: the next font change, image or Limit.
  // With a cursor of the next image or control character, the text it
  // answers for is not searched again; a run cursor is moved to Index.
  int TextRunEnd(int index, int limit, TTextCursor* nextItem = nullptr, TRunCursor* runs = nullptr) const;
  // True for an image, panel or control character.
  bool IsItem(int index) const;
  // Where the first image, panel or control from From on stands; To when
  // none does before it.
  int NextItem(int from, int to) const;
  // The width of the first N characters of Text in the run's font, or when
  // that is more than Limit, a width that is.
  int WidthWithin(const TFontObj& f, std::string_view text, int n, int limit) const;
  // Width with spacing of an inline image, panel or control at Index (0 for
  // a float and for a control without a window).
  int ItemWidth(int index) const;
  int ControlWidth(int index) const;
  void CompleteLine(int start, int count, bool lastLine, bool firstLine, int x, int& y, IndentManagerBasic& indents,
                    std::vector<TFloatingObj*>& below, int floatHeight, const TFitCursors* known = nullptr);
  void AddBlankLine(int start, int height, int& y);
  // Width of the first N characters of a line, with the justification's
  // stretched spaces.
  int LineWidth(const LineRec& line, int n) const;
  class LinePen;
  int LineOf(int charIndex) const;
  // The widest word and the widest stretch between breaks, floats left out,
  // with the first line's indent.
  // ONE_WORD (when given) tells whether the text is one word in one run
  // without breaks, whose width is then its widest stretch too.
  int WidestWord(bool* oneWord = nullptr) const;
  int WidestStretch() const;
  int WithFirstIndent(int start, int w) const;
  // Paints the image or panel at Index of a line whose text top is LineTop
  // and text bottom Y (document values).
  void PaintItem(THtmlCanvas& canvas, int index, const LineRec& line, int lineTop, int y, int penX, int x);
  // Places the window of the control at Index on a line whose text bottom
  // is Y (a document value), or prints the control's look when printing;
  // a focused check box or radio button gets a focus rectangle.
  void PaintControl(THtmlCanvas& canvas, int index, const LineRec& line, int y, int penX);

  struct TItems {
    TImageObjList Images;
    TFormControlList Controls;
    // The floats placed during the current layout.
    std::vector<const TFloatingObj*> Placed;
    int FirstIndent = 0;
    int FirstIndentPercent = 0;
  };
  TItems& Items();

  int layoutX_ = 0;
  int floatBottom_ = 0;
  std::unique_ptr<TItems> items_;
};

}  // namespace qx::html
