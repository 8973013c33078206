#include "html/text_section.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "html/image_map.h"
#include "html/section_list.h"
#include "html/text_section_internal.h"
#include "platform/core/font_metrics_service.h"
#include "platform/core/sanitizers.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

// A page fills many sections one after the other, and each one's source
// positions are needed only until its text is finished: their vectors are
// kept for the next section to fill (up to a few, and none of great size),
// so that a section does not allocate and grow one of its own. Under the
// address sanitizer every section gets a fresh one, so that a use after
// free is still found.
constexpr bool kReusePositions = !kUnderAddressSanitizer;
constexpr std::size_t kKeptPositions = 8;
constexpr std::size_t kLargestKeptPositions = std::size_t{1} << 16;

std::vector<std::unique_ptr<std::vector<int>>>& KeptPositions() {
  thread_local std::vector<std::unique_ptr<std::vector<int>>> kept;
  return kept;
}

std::unique_ptr<std::vector<int>> TakePositions() {
  auto& kept = KeptPositions();
  if (!kReusePositions || kept.empty()) return std::make_unique<std::vector<int>>();
  std::unique_ptr<std::vector<int>> v = std::move(kept.back());
  kept.pop_back();
  return v;
}

void KeepPositions(std::unique_ptr<std::vector<int>> v) {
  auto& kept = KeptPositions();
  if (!kReusePositions || !v || kept.size() >= kKeptPositions || v->capacity() > kLargestKeptPositions) return;
  v->clear();
  kept.push_back(std::move(v));
}

// The same for the array of font runs: a section fills a kept one and
// moves its runs into an array of their own size when its text is finished.
constexpr std::size_t kLargestKeptRuns = 4096;

std::vector<TRunArray>& KeptRunArrays() {
  thread_local std::vector<TRunArray> kept;
  return kept;
}

TRunArray TakeRunArray() {
  auto& kept = KeptRunArrays();
  if (!kReusePositions || kept.empty()) return {};
  TRunArray v = std::move(kept.back());
  kept.pop_back();
  return v;
}

void KeepRunArray(TRunArray v) {
  auto& kept = KeptRunArrays();
  // Arrays in the record places go with the page: only heap ones are kept.
  if (!kReusePositions || v.capacity() == 0 || v.Pooled() || kept.size() >= kKeptPositions ||
      v.capacity() > kLargestKeptRuns)
    return;
  v.clear();
  kept.push_back(std::move(v));
}

// And for the text and its break flags: a section grows kept strings and
// copies them into strings of their own size when its text is finished.
constexpr std::size_t kKeptStrings = 16;

std::vector<std::string>& KeptStrings() {
  thread_local std::vector<std::string> kept;
  return kept;
}

std::string TakeString() {
  auto& kept = KeptStrings();
  if (!kReusePositions || kept.empty()) return {};
  std::string s = std::move(kept.back());
  kept.pop_back();
  return s;
}

// Gives the string its own size; the string it grew in is kept for another section.
void FitString(std::string& s) {
  if (s.capacity() == s.size()) return;
  std::string exact(s);
  auto& kept = KeptStrings();
  if (kReusePositions && kept.size() < kKeptStrings && s.capacity() <= kLargestKeptPositions &&
      s.capacity() > exact.capacity()) {
    s.clear();
    kept.push_back(std::move(s));
  }
  s = std::move(exact);
}

}  // namespace

// ---- break flags ----------------------------------------------------------------

TBreakFlags::TBreakFlags(const TBreakFlags& other) { *this = other; }

TBreakFlags::TBreakFlags(TBreakFlags&& other) noexcept { *this = std::move(other); }

TBreakFlags& TBreakFlags::operator=(const TBreakFlags& other) {
  if (this == &other) return *this;
  size_ = 0;
  Reserve(other.size_);
  std::memcpy(Bytes(), other.Bytes(), (other.size_ + 7) / 8);
  size_ = other.size_;
  return *this;
}

TBreakFlags& TBreakFlags::operator=(TBreakFlags&& other) noexcept {
  if (this == &other) return *this;
  Release();
  size_ = other.size_;
  capacity_ = other.capacity_;
  if (other.OnHeap())
    heap_ = other.heap_;
  else
    std::memcpy(inline_, other.inline_, sizeof inline_);
  other.capacity_ = kInlineBits;
  other.size_ = 0;
  std::memset(other.inline_, 0, sizeof other.inline_);
  return *this;
}

TBreakFlags::~TBreakFlags() { Release(); }

void TBreakFlags::Release() noexcept {
  if (OnHeap()) GiveRecordPlace(heap_, capacity_ / 8);
}

void TBreakFlags::Reserve(std::size_t bits) {
  if (bits <= capacity_) return;
  if (bits > UINT32_MAX) throw std::bad_alloc();
  const std::size_t bytes = (bits + 7) / 8;
  auto* grown = static_cast<std::uint8_t*>(TakeRecordPlace(bytes));
  const std::size_t used = (size_ + 7) / 8;
  std::memcpy(grown, Bytes(), used);
  std::memset(grown + used, 0, bytes - used);
  Release();
  heap_ = grown;
  capacity_ = static_cast<std::uint32_t>(bytes * 8);
}

void TBreakFlags::Set(std::size_t index, bool mayBreak) {
  std::uint8_t& byte = Bytes()[index >> 3];
  const auto bit = static_cast<std::uint8_t>(1u << (index & 7));
  byte = static_cast<std::uint8_t>(mayBreak ? byte | bit : byte & ~bit);
}

void TBreakFlags::Append(std::size_t count, bool mayBreak) {
  if (count == 0) return;
  const std::size_t n = size_ + count;
  if (n > capacity_) Reserve(std::max<std::size_t>(n, std::size_t{capacity_} * 2));
  std::size_t i = size_;
  size_ = static_cast<std::uint32_t>(n);
  std::uint8_t* bytes = Bytes();
  // The bits from I up to End, in one byte, at once.
  const auto setPart = [&](std::size_t end) {
    const auto mask = static_cast<std::uint8_t>(((1u << (end - i)) - 1u) << (i & 7));
    std::uint8_t& byte = bytes[i >> 3];
    byte = static_cast<std::uint8_t>(mayBreak ? byte | mask : byte & ~mask);
    i = end;
  };
  if ((i & 7) != 0) setPart(std::min(n, (i | 7) + 1));
  for (; i + 8 <= n; i += 8) bytes[i >> 3] = mayBreak ? 0xFF : 0;
  if (i < n) setPart(n);
}

void TBreakFlags::Erase(std::size_t index) {
  for (std::size_t i = index; i + 1 < size_; ++i) Set(i, (*this)[i + 1]);
  --size_;
  Set(size_, false);
}

void TBreakFlags::ShrinkToFit() {
  if (!OnHeap()) return;
  const std::size_t bytes = (size_ + 7) / 8;
  if (bytes * 8 == capacity_) return;
  std::uint8_t* old = heap_;
  const std::size_t oldBytes = capacity_ / 8;
  if (size_ <= kInlineBits) {
    std::memset(inline_, 0, sizeof inline_);
    std::memcpy(inline_, old, bytes);
    capacity_ = kInlineBits;
  } else {
    heap_ = static_cast<std::uint8_t*>(TakeRecordPlace(bytes));
    std::memcpy(heap_, old, bytes);
    capacity_ = static_cast<std::uint32_t>(bytes * 8);
  }
  GiveRecordPlace(old, oldBytes);
}

std::string TBreakFlags::Text() const {
  std::string text(size_, 'n');
  for (std::size_t i = 0; i < size_; ++i)
    if ((*this)[i]) text[i] = 'y';
  return text;
}

// ---- sections -------------------------------------------------------------------

TSection::TSection(TSectionList* owner, std::unique_ptr<TMyFont> font, std::uint8_t alignment)
    : TSectionBase(owner), Text(TakeString()), Positions(TakePositions()),
      Alignment(alignment) {
  Fonts.Items.UseArray(TakeRunArray());
  Fonts.Items.push_back(font ? TFontObj(this, 0, *font) : TFontObj(this, 0, TMyFont()));
  DoubleByte = Fonts.Items.front()->Font->LeadBytes.any();
}

TSection::TSection(TSectionList* owner, TAttributeList* attributes, const TProperties& properties,
                   const TUrlTarget* link, TCellBasic* cell, bool firstInBlock)
    : TSectionBase(owner), Text(TakeString()), Positions(TakePositions()) {
  (void)cell;  // the cell that holds the section serves the items inside the text
  Fonts.Items.UseArray(TakeRunArray());
  if (const TRunFont* kept = properties.KeptRunFont())
    Fonts.Items.push_back(TFontObj(this, 0, *kept));
  else
    Fonts.Items.push_back(TFontObj(this, 0, properties.CachedFontRef()));
  TFontObj& first = *Fonts.Items.front();
  first.SetTitle(properties.Title);
  if (link && !link->LinkUrl.empty()) {
    first.SetLink(*link);
    MakeLinkRun(first, properties);
  }
  DoubleByte = first.Font->LeadBytes.any();
  const TFontMetricsInfo m = FontMetricsService().Metrics(first.Font->Spec());
  LineSpacing = properties.GetLineHeight(m.Height - m.InternalLeading);
  if (firstInBlock) {
    bool percent = false;
    const int indent = properties.GetTextIndent(percent);
    SetFirstIndent(indent);
    if (percent) SetFirstIndentPercent(std::min(indent, 90));
  }
  if (attributes) {
    if (const TAttribute* clear = attributes->Find(syClear)) {
      const std::string side = LowerCase(clear->Text);
      ClearSides = side == "left" ? 1 : side == "right" ? 2 : 3;
    }
    const std::string& id = attributes->IdText();
    if (!id.empty() && OwnerList && OwnerList->IDNames) OwnerList->IDNames->AddObject(id, this);
  }
  ClearSide side = clrNone;
  if (properties.GetClear(side)) ClearSides = side;
  const std::string_view align = TextOf(properties.Value(piTextAlign));
  Alignment = align == "right" ? 3 : align == "center" ? 2 : align == "justify" ? 4 : 1;
}

TSection::TSection(TSectionList* owner, const TSection& source)
    : TSectionBase(owner, source),
      Text(source.Text),
      BreakFlags(source.BreakFlags),
      Fonts(TFontList::CreateCopy(this, source.Fonts)),
      Alignment(source.Alignment),
      ClearSides(source.ClearSides),
      DoubleByte(source.DoubleByte),
      Preformatted(source.Preformatted),
      itemChars_(source.itemChars_),
      LineSpacing(source.LineSpacing) {
  if (source.items_) {
    items_ = std::make_unique<TItems>();
    items_->Images = TImageObjList(owner, source.items_->Images);
    items_->Controls = source.items_->Controls;
    items_->FirstIndent = source.items_->FirstIndent;
    items_->FirstIndentPercent = source.items_->FirstIndentPercent;
  }
}

void TSection::SetFirstIndent(int pixels) {
  if (pixels != 0 || items_) Items().FirstIndent = pixels;
}

void TSection::SetFirstIndentPercent(int percent) {
  if (percent != 0 || items_) Items().FirstIndentPercent = percent;
}

TSection::TItems& TSection::Items() {
  if (!items_) items_ = std::make_unique<TItems>();
  return *items_;
}

TSectionBase* TSection::CreateCopy(TSectionList* owner) const { return new TSection(owner, *this); }

// ---- filling ----------------------------------------------------------------

void TSection::NoteItemChars(std::string_view text) {
  static_assert(ImageChar < 5 && ControlChar < 5);
  if (itemChars_) return;
  // Texts are appended a word or a few at a time: eight bytes are looked
  // at at once for one below 5, and only from there byte by byte.
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    if (((x - 5 * kOnes) & ~x & kHigh) != 0) break;
  }
  for (; i < n; ++i)
    if (p[i] == ImageChar || p[i] == ControlChar) {
      itemChars_ = true;
      return;
    }
}

void TSection::AppendChar(char c, int sourcePos, bool noBreak) {
  AppendText(std::string_view(&c, 1), sourcePos, noBreak);
}

void TSection::AppendText(std::string_view text, int sourcePos, bool noBreak) {
  if (text.empty()) return;
  if (OwnerList) OwnerList->Charge(kTextByteBytes * static_cast<std::int64_t>(text.size()));
  if (!Positions) Positions = TakePositions();
  const std::size_t newLength = Text.size() + text.size();
  if (Positions->capacity() < newLength + 1) Positions->reserve(newLength + 500);
  for (std::size_t i = 0; i < text.size(); ++i) Positions->push_back(sourcePos + static_cast<int>(i));
  NoteItemChars(text);
  Text += text;
  BreakFlags.Append(text.size(), !(noBreak || Preformatted));
}

void TSection::AppendToken(const TokenObj& token, bool noBreak) {
  const int count = token.Count();
  if (count <= 0) return;
  if (OwnerList) OwnerList->Charge(kTextByteBytes * count);
  if (!Positions) Positions = TakePositions();
  // The vector grows by doubling: a long text is appended in linear time,
  // and a short cell's text takes no more room than it needs.
  Positions->insert(Positions->end(), token.Positions(), token.Positions() + count);
  NoteItemChars(std::string_view(token.Chars(), static_cast<std::size_t>(count)));
  Text.append(token.Chars(), static_cast<std::size_t>(count));
  BreakFlags.Append(static_cast<std::size_t>(count), !(noBreak || Preformatted));
}

TFontObj& TSection::RunAtEnd(const TMyFont& font, bool inheritLink, const TRunFont* runFont) {
  const int at = static_cast<int>(Text.size());
  TFontObj& lastRun = *Fonts.Items.back();
  if (lastRun.StartIndex == at) {
    if (runFont)
      lastRun.Font = *runFont;
    else
      lastRun.ReplaceFont(font);
    return lastRun;
  }
  TFontObj run = runFont ? TFontObj(this, at, *runFont) : TFontObj(this, at, font);
  if (inheritLink) run.SetLink(lastRun.Link());
  // The runs may move: the document's link runs follow them.
  if (!OwnerList) return Fonts.Append(std::move(run), nullptr, nullptr);
  return Fonts.Append(std::move(run), OwnerList->LinkFonts.get(), &OwnerList->HoverLink);
}

void TSection::MakeLinkRun(TFontObj& run, const TProperties& properties) {
  // Only a run that has its looks already can be among the document's link
  // runs: a new one is added without a search through every link before it.
  const bool mayBeListed = run.LinkVariants() != nullptr;
  std::shared_ptr<TFontInfoArray> unshared;
  std::shared_ptr<TFontInfoArray>& shared = OwnerList ? OwnerList->LastLinkLooks : unshared;
  const TFontInfoArray* sharedBefore = shared.get();
  if (properties.LinkVariants) {
    // Compared with the looks shared last as they stand, not copied first.
    run.SetLinkVariants(*properties.LinkVariants, shared);
  } else {
    // Properties made outside a link's cascade: every look is the element's own.
    TFontInfoArray looks;
    ThtFontInfo info;
    properties.GetFontInfo(info);
    for (ThtFontInfo& look : looks.Infos) look = info;
    run.SetLinkVariants(looks, shared);
  }
  // Links of the same looks one after the other (the shared looks kept, not
  // made anew) take the font the first of them made.
  if (OwnerList && shared.get() == sharedBefore && OwnerList->LastLinkFontLooks == sharedBefore &&
      OwnerList->LastLinkFontService == &FontMetricsService()) {
    run.Font = OwnerList->LastLinkFont;
  } else {
    run.ApplyFontInfo(run.LinkVariants()->Infos[0]);
    if (OwnerList) {
      OwnerList->LastLinkFont = run.Font;
      OwnerList->LastLinkFontLooks = shared.get();
      OwnerList->LastLinkFontService = &FontMetricsService();
    }
  }
  if (!OwnerList || !OwnerList->LinkFonts) return;
  std::vector<TFontObj*>& links = *OwnerList->LinkFonts;
  if (!mayBeListed || !ListedLinkRun(links, &run)) links.push_back(&run);
}

void TSection::SwitchFont(std::unique_ptr<TMyFont> font) {
  const TFontObj& run = RunAtEnd(font ? *font : TMyFont(), true);
  DoubleByte = DoubleByte || run.Font->LeadBytes.any();
}

void TSection::SwitchFont(const TProperties& properties, std::uint8_t script) {
  TFontObj& run = RunAtEnd(properties.CachedFontRef(), true, properties.KeptRunFont());
  run.SetTitle(properties.Title);
  if (!run.Link().LinkUrl.empty()) MakeLinkRun(run, properties);
  run.Script = script;
  DoubleByte = DoubleByte || run.Font->LeadBytes.any();
}

void TSection::SwitchLink(THtmlSymbol symbol, const TProperties& properties, const TUrlTarget& link,
                          std::uint8_t script) {
  TFontObj& run = RunAtEnd(properties.CachedFontRef(), false, properties.KeptRunFont());
  run.SetTitle(properties.Title);
  if (symbol == syHref) {
    MakeLinkRun(run, properties);
  } else if (run.LinkVariants()) {
    // The run is no link any more: it keeps the plain font and leaves the
    // document's link runs, which all have their looks.
    if (OwnerList && OwnerList->LinkFonts) {
      DropLinkRun(*OwnerList->LinkFonts, &run);
      if (OwnerList->HoverLink == &run) OwnerList->HoverLink = nullptr;
    }
    run.ResetLinkVariants();
    run.Visited = run.Hover = false;
  }
  run.SetLink(link);
  run.Script = script;
  DoubleByte = DoubleByte || run.Font->LeadBytes.any();
}

TImageObj* TSection::InsertImage(TAttributeList* attributes, TCellBasic* cell, int sourcePos) {
  auto image = std::make_unique<TImageObj>(OwnerList, static_cast<int>(Text.size()), attributes);
  image->Cell = cell;
  TImageObj* raw = image.get();
  Items().Images.Add(std::move(image));
  AppendChar(ImageChar, sourcePos);
  return raw;
}

TPanelObj* TSection::InsertPanel(TAttributeList* attributes, int sourcePos, TCellBasic* cell) {
  (void)cell;  // panels need no cell of their own
  auto panel = std::make_unique<TPanelObj>(OwnerList, static_cast<int>(Text.size()), attributes);
  TPanelObj* raw = panel.get();
  Items().Images.Add(std::move(panel));
  AppendChar(ImageChar, sourcePos);
  return raw;
}

TFormControlObj* TSection::InsertFormControl(THtmlSymbol symbol, TSectionList* list, const TProperties& properties,
                                             int sourcePos, TCellBasic* cell, TAttributeList* attributes,
                                             ThtmlForm*& currentForm) {
  const int at = static_cast<int>(Text.size());
  TFormControlObj* control = nullptr;
  if (symbol == sySelect) {
    const TAttribute* size = attributes ? attributes->Find(sySize) : nullptr;
    if ((attributes && attributes->Find(syMultiple)) || (size && size->Number > 1))
      control = NewFormControl<TListBoxFormControlObj>(list, attributes, at, currentForm, &properties);
    else
      control = NewFormControl<TComboFormControlObj>(list, attributes, at, currentForm, &properties);
  } else if (symbol == syTextarea) {
    control = NewFormControl<TTextAreaFormControlObj>(list, attributes, at, currentForm, &properties);
  } else {
    const TAttribute* typeAttribute = attributes ? attributes->Find(syType) : nullptr;
    std::string type = typeAttribute ? LowerCase(typeAttribute->Text) : std::string();
    if (type.size() > 20) type.resize(20);
    if (type == "submit" || type == "reset" || type == "button") {
      control = NewFormControl<TButtonFormControlObj>(list, attributes, at, currentForm, &properties, type);
    } else if (type == "radio") {
      control = NewFormControl<TRadioButtonFormControlObj>(list, attributes, at, currentForm, &properties, cell);
    } else if (type == "checkbox") {
      control = NewFormControl<TCheckBoxFormControlObj>(list, attributes, at, currentForm, &properties);
    } else if (type == "hidden") {
      return NewFormControl<THiddenFormControlObj>(list, attributes, at, currentForm);
    } else if (type == "image") {
      auto* image = NewFormControl<TImageFormControlObj>(list, attributes, at, currentForm);
      if (!image) return nullptr;
      TImageObj* picture = InsertImage(attributes, cell, sourcePos);
      image->Image = picture;
      picture->FormControl = image;
      return image;
    } else {
      control = NewFormControl<TEditFormControlObj>(list, attributes, at, currentForm, &properties, type);
    }
  }
  if (!control) return nullptr;
  Items().Controls.Add(control);
  AppendChar(ControlChar, sourcePos);
  return control;
}

void TSection::Unlink() {
  if (!OwnerList) return;
  if (OwnerList->LinkFonts) {
    std::vector<TFontObj*>& links = *OwnerList->LinkFonts;
    for (const auto& run : Fonts.Items) {
      DropLinkRun(links, run.get());
      if (OwnerList->HoverLink == run.get()) OwnerList->HoverLink = nullptr;
    }
  }
  if (OwnerList->IDNames) OwnerList->IDNames->RemoveObject(this);
}

void TSection::DeleteChar(int index) {
  Text.erase(static_cast<std::size_t>(index), 1);
  BreakFlags.Erase(static_cast<std::size_t>(index));
  if (Positions) Positions->erase(Positions->begin() + index);
  if (OwnerList)
    Fonts.ShiftAfterDelete(index, OwnerList->LinkFonts.get(), &OwnerList->HoverLink);
  else
    Fonts.ShiftAfterDelete(index, nullptr);
  if (items_) {
    items_->Images.ShiftAfterDelete(index);
    items_->Controls.ShiftAfterDelete(index);
  }
}

void TSection::FinishText() {
  if (!Preformatted) {
    while (!Text.empty() && IsSpace(Text[0])) DeleteChar(0);
    // Most texts come with their blanks gathered already: the walk starts
    // at the first two blanks in a row. Every pair holds a character at an
    // odd place: only those are looked at first.
    std::size_t pair = std::string::npos;
    {
      const char* text = Text.data();
      const std::size_t size = Text.size();
      for (std::size_t i = 1; i < size; i += 2)
        if (text[i] == ' ') {
          if (text[i - 1] == ' ') {
            pair = i - 1;
            break;
          }
          if (i + 1 < size && text[i + 1] == ' ') {
            pair = i;
            break;
          }
        }
    }
    for (int i = pair == std::string::npos ? static_cast<int>(Text.size()) : static_cast<int>(pair) + 1;
         i < static_cast<int>(Text.size());) {
      if (IsSpace(Text[static_cast<std::size_t>(i)]) && IsSpace(Text[static_cast<std::size_t>(i - 1)])) {
        DeleteChar(!BreakFlags[static_cast<std::size_t>(i - 1)] ? i - 1 : i);
      } else {
        ++i;
      }
    }
    // The passes below look for characters most texts do not have: a quick
    // search first spares the walk through a long text.
    auto has = [this](char c) { return Text.find(c) != std::string::npos; };
    // Text flows around a floating image: the space after it goes.
    if (has(ImageChar))
      for (int i = static_cast<int>(Text.size()) - 1; i >= 1; --i)
        if (IsSpace(Text[static_cast<std::size_t>(i)]) && Text[static_cast<std::size_t>(i - 1)] == ImageChar)
          if (const TFloatingObj* obj = Images().FindAt(i - 1); obj && obj->Floating()) DeleteChar(i);
    if (!DoubleByte && has(static_cast<char>(SoftHyphen)))
      for (int i = static_cast<int>(Text.size()) - 1; i >= 0; --i)
        if (static_cast<unsigned char>(Text[static_cast<std::size_t>(i)]) == SoftHyphen) DeleteChar(i);
    if (has(BreakChar)) {
      for (int i = 1; i < static_cast<int>(Text.size());) {
        if (IsSpace(Text[static_cast<std::size_t>(i - 1)]) && Text[static_cast<std::size_t>(i)] == BreakChar)
          DeleteChar(i - 1);
        else
          ++i;
      }
      for (int i = 0; i + 1 < static_cast<int>(Text.size());) {
        if (Text[static_cast<std::size_t>(i)] == BreakChar && IsSpace(Text[static_cast<std::size_t>(i + 1)]))
          DeleteChar(i + 1);
        else
          ++i;
      }
    }
  }
  for (std::size_t i = Text.find(NbspChar); i < Text.size(); ++i)
    if (Text[i] == NbspChar) {
      Text[i] = ' ';
      BreakFlags.Set(i, false);
    }
  BreakFlags.Append(1, true);
  IndexCount = static_cast<int>(Text.size());
  if (!Text.empty() && Positions && !Positions->empty()) {
    // The runs of consecutive source positions, found in one pass: most
    // characters follow the one before, and four of them are passed at
    // once where they do.
    const int* at = Positions->data();
    const std::size_t count = Positions->size();
    thread_local std::vector<IndexObj> starts;
    starts.clear();
    starts.push_back({0, at[0]});
    std::size_t i = 1;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi32(1);
    for (; i + 4 <= count; i += 4) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i - 1));
      const int follow = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(here, _mm_add_epi32(before, one))));
      if (follow == 0xF) continue;
      for (std::size_t k = 0; k < 4; ++k)
        if (!((follow >> k) & 1)) starts.push_back({static_cast<int>(i + k), at[i + k]});
    }
#endif
    for (; i < count; ++i)
      if (at[i] != at[i - 1] + 1) starts.push_back({static_cast<int>(i), at[i]});
    std::memcpy(static_cast<void*>(IndexRuns.Extend(starts.size())), starts.data(), starts.size() * sizeof(IndexObj));
  }
  KeepPositions(std::move(Positions));
  // The text is complete: a big page has a section for every paragraph and
  // cell, so each gives back the room its growth left over.
  FitString(Text);
  BreakFlags.ShrinkToFit();
  KeepRunArray(OwnerList ? Fonts.ShrinkToFit(OwnerList->LinkFonts.get(), &OwnerList->HoverLink)
                         : Fonts.ShrinkToFit(nullptr, nullptr));
}

}  // namespace qx::html
