/*
 * Turns charsets and font-family lists into usable fonts and manages the fonts of text runs.
 * ReplaceFont first asks the thread's TFontMemo; a font unknown there is measured, and
 * TRunFont::Set finds or creates one counted record for it in a process-wide pool behind a spin
 * lock. Runs lie by value in one array, so growing, shrinking or deleting can move them, and
 * TFontList::Follow then corrects the hover pointer and the list of link runs that point into the
 * array. Lookups by character position rely on the runs standing in increasing StartIndex.
 */
#include "html/html_fonts.h"

#include <algorithm>
#include <mutex>
#include <type_traits>

#include "html/spin_lock.h"
#include "platform/core/text.h"

namespace qx::html {

// A charset without double-byte characters yields the empty set, for which TLeadBytes::Shared
// returns null, so fonts in such charsets need no stored set.
std::bitset<256> LeadBytesOf(int charset) {
  std::bitset<256> b;
  auto range = [&b](int from, int to) {
    for (int i = from; i <= to; ++i) b.set(static_cast<std::size_t>(i));
  };
  switch (charset) {
    case 128:  // Shift-JIS: both lead-byte ranges of code page 932
      range(0x81, 0x9F);
      range(0xE0, 0xFC);
      break;
    case 129:  // Hangeul (949), GB2312 (936), Johab (1361), Big5 (950)
    case 134:
    case 130:
    case 136: range(0x81, 0xFE); break;
    default: break;
  }
  return b;
}

// Equal sets give the same address, and it stays valid: the vector may move its entries when it
// grows, but the sets themselves are separate allocations. The lock covers both the search and the
// insertion, so two threads cannot add the same set twice.
const std::bitset<256>* TLeadBytes::Shared(const std::bitset<256>& bytes) {
  if (bytes.none()) return nullptr;
  // A handful of sets ever: those of the double-byte character sets.
  static std::mutex lock;
  static std::vector<std::unique_ptr<const std::bitset<256>>>* sets =
      new std::vector<std::unique_ptr<const std::bitset<256>>>;  // never freed: fonts live to the end
  const std::lock_guard<std::mutex> hold(lock);
  for (const auto& s : *sets)
    if (*s == bytes) return s.get();
  sets->push_back(std::make_unique<const std::bitset<256>>(bytes));
  return sets->back().get();
}

// A charset outside the table gives -1. The measuring functions below replace that with 1252,
// while 0, 1 and 2 are passed on to the metrics service as they are.
int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 1: return 0;
    case 2: return 0;
    case 77: return 2;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 1;
    default: return -1;
  }
}

namespace {

// Takes the next family off a font-family list: generic names become the
// Windows faces, quotes at the ends are removed. Asked for every element's
// font: the family is a piece of the list, copied only when chosen.
std::string_view NextFamily(std::string_view& list) {
  std::string_view family;
  const std::size_t comma = list.find(',');
  if (comma == std::string_view::npos) {
    family = list;
    list = {};
  } else {
    family = list.substr(0, comma);
    list.remove_prefix(comma + 1);
  }
  while (!family.empty() && static_cast<unsigned char>(family.front()) <= ' ') family.remove_prefix(1);
  while (!family.empty() && static_cast<unsigned char>(family.back()) <= ' ') family.remove_suffix(1);
  // Generic names are compared while any quotes are still on, so a quoted serif stays an ordinary
  // face name. The list "Foo Bar", serif gives Foo Bar on the first call and Times New Roman on
  // the second. The result points into the list's text or at a literal, so the list's text must
  // outlive it.
  if (SameText(family, "serif"))
    family = "Times New Roman";
  else if (SameText(family, "monospace"))
    family = "Courier New";
  else if (SameText(family, "sans-serif"))
    family = "Arial";
  else if (SameText(family, "cursive"))
    family = "Lucida Handwriting";
  if (!family.empty() && (family.back() == '"' || family.back() == '\'')) family.remove_suffix(1);
  if (!family.empty() && (family.front() == '"' || family.front() == '\'')) family.remove_prefix(1);
  return family;
}

}  // namespace

namespace {

// The innermost memo alive on this thread, or null. Being per thread, it needs no lock.
thread_local TFontMemo* g_fontMemo = nullptr;

bool SearchInstalledFont(TFontMetricsService& service, std::string_view list, std::string& name) {
  for (;;) {
    const std::string_view family = NextFamily(list);
    // A used-up list yields an empty family, which is what ends the loop; name has not been
    // touched then.
    if (family.empty()) return false;
    if (service.IsInstalled(family)) {
      name.assign(family);
      return true;
    }
  }
}

}  // namespace

bool FirstInstalledFont(std::string_view list, std::string& name) {
  TFontMemo* memo = TFontMemo::Current();
  if (!memo) return SearchInstalledFont(FontMetricsService(), list, name);
  if (const bool* found = memo->FindList(list, name)) return *found;
  // Failures are remembered as well as hits, so a list with no installed face is not searched
  // again while the memo keeps it. The search writes to a local string, and name changes only when
  // a face was found.
  std::string first;
  const bool found = SearchInstalledFont(FontMetricsService(), list, first);
  memo->KeepList(list, found, first);
  if (found) name = first;
  return found;
}

int PartialTextWidth(const TMyFont& font, std::string_view text, int n) {
  // n counts bytes, not characters, and is cut to the text: 10 on a text of 4 bytes measures those
  // 4. Zero or less measures nothing.
  if (n <= 0) return 0;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  const int codePage = CodePageOfCharset(font.Charset);
  return FontMetricsService().TextWidth(font.Spec(), text.substr(0, count), codePage < 0 ? 1252 : codePage);
}

int PartialTextWidth(const TRunFont& font, std::string_view text, int n) {
  if (n <= 0) return 0;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  return FontMetricsService().TextWidth(font.Spec(), text.substr(0, count), font.CodePage());
}

// ---- shared run fonts -------------------------------------------------------------

namespace {

// The code page a font's texts are measured in.
int MeasureCodePage(const TMyFont& font) {
  const int codePage = CodePageOfCharset(font.Charset);
  return codePage < 0 ? 1252 : codePage;
}

}  // namespace

// One font with its metrics, shared by all runs that look the same. Apart from Users nothing
// changes after construction, so a holder reads it without the lock. Users starts at 0 because Set
// counts the first user while it still holds the lock that added the record.
struct TRunFont::TShared {
  TShared(const TMyFont& font, const TRunMetrics& metrics, std::size_t hash)
      : Font(font), Metrics(metrics), Hash(hash), Spec(font.Spec()), CodePage(MeasureCodePage(font)) {}
  TMyFont Font;
  TRunMetrics Metrics;
  std::size_t Hash = 0;
  std::size_t Users = 0;  // guarded by the pool's lock
  TFontSpec Spec;
  int CodePage = 1252;
};

namespace {

// Equal fonts with equal metrics must hash alike. Metrics left out here, such as Descent, can only
// cause more collisions, since Find goes on to compare the fonts and metrics themselves.
std::size_t HashOf(const TMyFont& f, const TRunMetrics& m) {
  std::size_t h = std::hash<std::string_view>{}(f.Name);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(static_cast<std::size_t>(f.Size));
  mix(f.Style);
  mix(static_cast<std::uint32_t>(f.Color));
  mix(static_cast<std::size_t>(f.Charset));
  mix(static_cast<std::uint32_t>(f.Background));
  mix(reinterpret_cast<std::uintptr_t>(f.LeadBytes.Identity()));
  mix(static_cast<std::size_t>(m.CellHeight));
  mix(static_cast<std::size_t>(m.LineHeight));
  return h;
}

// The fonts in use by runs: an open table by hash, each place the font or
// empty. Never freed: runs may outlive every other static.
template <typename Shared>
class TFontPool {
 public:
  // Held by the callers around every call below; the methods do not take it themselves.
  TSpinLock Lock;

  Shared* Find(const TMyFont& font, const TRunMetrics& metrics, std::size_t hash) const {
    if (slots_.empty()) return nullptr;
    // The table size is a power of two, so the mask replaces a division. Add keeps at least half
    // of the places empty, which guarantees that the probe meets an empty one and stops.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i]; i = (i + 1) & mask) {
      Shared* s = slots_[i];
      if (s->Hash == hash && s->Font == font && s->Metrics == metrics) return s;
    }
    return nullptr;
  }

  void Add(Shared* shared) {
    // With 64 places the 32nd font still fits (32 * 2 = 64), while the 33rd gives 66 and doubles
    // the table to 128 first. An empty table starts this way too.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place(shared);
    ++count_;
  }

  void Remove(const Shared* shared) {
    // The font must be in the table: the search for its place has no other end.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = shared->Hash & mask;
    while (slots_[i] != shared) i = (i + 1) & mask;
    // Later fonts of the same chain move up into the gap.
    slots_[i] = nullptr;
    for (std::size_t j = (i + 1) & mask; slots_[j]; j = (j + 1) & mask) {
      const std::size_t home = slots_[j]->Hash & mask;
      // A font stays when its home lies after the gap i and no later than its place j, counted
      // round the end of the table; otherwise a probe from its home would stop at the gap and miss
      // it. With i = 5 and j = 7, home 6 stays and home 5 moves. With i = 62 and j = 1, home 63
      // stays and home 62 moves.
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      slots_[j] = nullptr;
      i = j;
    }
    --count_;
  }

  std::size_t Count() const { return count_; }

 private:
  void Place(Shared* shared) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = shared->Hash & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = shared;
  }

  void Grow() {
    std::vector<Shared*> former(slots_.empty() ? 64 : slots_.size() * 2, nullptr);
    // After the swap slots_ is the new empty table and former the old one. Every font is placed
    // again because its home depends on the mask; the stored hash saves computing it anew.
    former.swap(slots_);
    for (Shared* s : former)
      if (s) Place(s);
  }

  std::vector<Shared*> slots_;
  std::size_t count_ = 0;
};

template <typename Shared>
TFontPool<Shared>& Pool() {
  static auto* pool = new TFontPool<Shared>;
  return *pool;
}

const TMyFont& DefaultFont() {
  static const TMyFont font;
  return font;
}

}  // namespace

TRunFont::TRunFont(const TRunFont& other) : shared_(other.shared_) {
  // The other handle's own use keeps the record alive, so its pointer can be taken before the
  // lock; only the count needs guarding.
  if (!shared_) return;
  auto& pool = Pool<TShared>();
  const std::lock_guard<TSpinLock> hold(pool.Lock);
  ++shared_->Users;
}

TRunFont& TRunFont::operator=(const TRunFont& other) {
  if (shared_ == other.shared_) return *this;
  // The new record's use is counted before the old one is released. Handles to the same record,
  // self-assignment included, return above without touching the pool.
  TRunFont copy(other);
  return *this = std::move(copy);
}

TRunFont& TRunFont::operator=(TRunFont&& other) noexcept {
  if (this != &other) {
    Release();
    // The use passes over with the pointer, so the count stays as it is and the other handle is
    // left empty.
    shared_ = other.shared_;
    other.shared_ = nullptr;
  }
  return *this;
}

// Never null: an empty handle answers with the default font, and Spec, CodePage and Metrics have
// matching answers for it.
const TMyFont* TRunFont::get() const { return shared_ ? &shared_->Font : &DefaultFont(); }

const TFontSpec& TRunFont::Spec() const {
  if (shared_) return shared_->Spec;
  static const TFontSpec spec = DefaultFont().Spec();
  return spec;
}

int TRunFont::CodePage() const { return shared_ ? shared_->CodePage : MeasureCodePage(DefaultFont()); }

const TRunMetrics& TRunFont::Metrics() const {
  static const TRunMetrics none;
  return shared_ ? shared_->Metrics : none;
}

void TRunFont::Set(const TMyFont& font, const TRunMetrics& metrics) {
  if (shared_ && shared_->Font == font && shared_->Metrics == metrics) return;
  const std::size_t hash = HashOf(font, metrics);
  auto& pool = Pool<TShared>();
  TShared* found = nullptr;
  {
    const std::lock_guard<TSpinLock> hold(pool.Lock);
    found = pool.Find(font, metrics, hash);
    if (!found) {
      found = new TShared(font, metrics, hash);
      pool.Add(found);
    }
    // Counted under the same lock as the lookup. Otherwise another thread could release the last
    // use in between and delete the record just found.
    ++found->Users;
  }
  // Released last, since the font passed in may be the one inside the old record. It may be gone
  // after this line, so callers that use their font further must pass a copy.
  Release();
  shared_ = found;
}

void TRunFont::Release() {
  if (!shared_) return;
  TShared* gone = nullptr;
  {
    auto& pool = Pool<TShared>();
    const std::lock_guard<TSpinLock> hold(pool.Lock);
    if (--shared_->Users == 0) {
      pool.Remove(shared_);
      gone = shared_;
    }
  }
  // The record left the pool under the lock, so no lookup can reach it any more, and freeing it
  // here keeps the spin lock short.
  delete gone;
  shared_ = nullptr;
}

std::size_t TRunFont::SharedCount() {
  auto& pool = Pool<TShared>();
  const std::lock_guard<TSpinLock> hold(pool.Lock);
  return pool.Count();
}

// ---- the memo of a page's fonts ---------------------------------------------------

TFontMemo::TFontMemo() : service_(&FontMetricsService()), outer_(g_fontMemo) {
  // Room for all kKept entries is taken at once, so the vectors do not reallocate later and the
  // pointers handed out by the Find methods keep their place. An entry's content can still be
  // replaced by a later Keep call.
  answers_.reserve(kKept);
  runs_.reserve(kKept);
  g_fontMemo = this;
}

// Memos nest like a stack: they must end on their own thread in the reverse order of their
// creation, or g_fontMemo would name one that is gone.
TFontMemo::~TFontMemo() { g_fontMemo = outer_; }

TFontMemo* TFontMemo::Current() {
  TFontMemo* memo = g_fontMemo;
  // Answers hold only for the metrics service they came from. When another service is in place the
  // memo is passed over, and outer memos are not tried instead.
  return memo && memo->service_ == &FontMetricsService() ? memo : nullptr;
}

const bool* TFontMemo::FindList(std::string_view list, std::string& name) const {
  // Null means the list was never asked or has been dropped, which differs from a pointer to
  // false: asked, and nothing was installed.
  for (std::size_t i = answers_.size(); i-- > 0;) {
    const Answer& a = answers_[i];
    if (a.List != list) continue;
    if (a.Found) name = a.Name;
    return &a.Found;
  }
  return nullptr;
}

void TFontMemo::KeepList(std::string_view list, bool found, const std::string& name) {
  if (answers_.size() == kKept) answers_.erase(answers_.begin());
  answers_.push_back(Answer{std::string(list), name, found});
}

const TRunFont* TFontMemo::FindRunFont(const TMyFont& font) const {
  // The fonts of a page differ mostly in their colours and sizes: those are
  // compared before the names.
  const auto same = [&font](const TMyFont& kept) {
    return kept.Color == font.Color && kept.Size == font.Size && kept.Style == font.Style &&
           kept.Charset == font.Charset && kept.Background == font.Background && kept.LeadBytes == font.LeadBytes &&
           kept.Name == font.Name;
  };
  const std::size_t count = runs_.size();
  // Neighbouring requests often want the same font, so the last hit is tried first. Its entry may
  // have been overwritten since, which is why it is compared again and not simply returned.
  if (lastFound_ < count && same(runs_[lastFound_].Font)) return &runs_[lastFound_].Shared;
  // Newest first: back from the place the next one goes to.
  std::size_t at = nextRun_ % (count == 0 ? 1 : count);
  // With three entries and room left, nextRun_ is 3, wraps to 0, and the walk visits 2, 1, 0. In a
  // full ring with nextRun_ 5 it visits 4 down to 0, then the last place down to 5, the oldest.
  for (std::size_t k = 0; k < count; ++k) {
    at = at == 0 ? count - 1 : at - 1;
    if (same(runs_[at].Font)) {
      lastFound_ = at;
      return &runs_[at].Shared;
    }
  }
  return nullptr;
}

void TFontMemo::KeepRunFont(const TMyFont& font, const TRunFont& run) {
  // The oldest gives its place to the newest.
  if (runs_.size() < kKept) {
    runs_.push_back(Run{font, run});
    nextRun_ = runs_.size() % kKept;
    return;
  }
  // Overwriting the entry also gives up the memo's use of the old shared font, which leaves the
  // pool if no run holds it.
  runs_[nextRun_].Font = font;
  runs_[nextRun_].Shared = run;
  nextRun_ = (nextRun_ + 1) % kKept;
}

// ---- font runs ------------------------------------------------------------------

namespace {

TRunMetrics Measure(const TMyFont& font) {
  const TFontMetricsInfo m = FontMetricsService().Metrics(font.Spec());
  TRunMetrics r;
  r.CellHeight = m.Height;
  r.MaxCharWidth = m.MaxCharWidth;
  // A height of 16 with an external leading of 2 makes a line height of 18. An italic font 25 high
  // gets an overhang of 25 / 10 = 2; other styles get none.
  r.LineHeight = m.Height + m.ExternalLeading;
  r.Descent = m.Descent;
  r.Overhang = (font.Style & fsItalic) ? m.Height / 10 : 0;
  return r;
}

}  // namespace

// The section is not kept: nothing asks a run for it.
TFontObj::TFontObj(TSection*, int startIndex, std::unique_ptr<TMyFont> font) : StartIndex(startIndex) {
  ReplaceFont(font ? *font : TMyFont());
}

TFontObj::TFontObj(TSection*, int startIndex, const TMyFont& font) : StartIndex(startIndex) { ReplaceFont(font); }

std::unique_ptr<TFontObj> TFontObj::CreateCopy(TSection* section, const TFontObj& source) {
  auto f = std::make_unique<TFontObj>(section, source.StartIndex, *source.Font);
  f->Script = source.Script;
  // The source may be showing its visited or hover look; entry 0 brings the copy back to the plain
  // one. The copy gets the link target but not the looks, so SetVisited and SetHover do nothing on
  // it.
  if (source.LinkVariants()) f->ApplyFontInfo(source.LinkVariants()->Infos[0]);
  f->SetLink(source.Link());
  f->MeasureFont();
  return f;
}

TFontObj::TRunExtra& TFontObj::Extra() {
  // Made on first need, so a run without link, title or looks carries only an empty pointer.
  if (!extra_) extra_ = std::make_unique<TRunExtra>();
  return *extra_;
}

const TUrlTarget& TFontObj::Link() const {
  static const TUrlTarget none;
  return extra_ ? extra_->Link : none;
}

void TFontObj::SetLink(const TUrlTarget& link) {
  // An empty link on a run without extras allocates nothing. Where extras exist it is stored all
  // the same, so that it clears a former link.
  if (extra_ || !link.LinkUrl.empty() || !link.LinkTarget.empty() || link.LinkId != 0) Extra().Link = link;
}

TUrlTarget& TFontObj::MutableLink() { return Extra().Link; }

const std::string& TFontObj::Title() const {
  static const std::string none;
  return extra_ && extra_->Title ? *extra_->Title : none;
}

void TFontObj::SetTitle(const std::string& title) {
  if (title.empty()) {
    if (extra_) extra_->Title.reset();
  } else if (std::unique_ptr<std::string>& kept = Extra().Title) {
    *kept = title;
  } else {
    kept = std::make_unique<std::string>(title);
  }
}

void TFontObj::EnsureLinkVariants() {
  TRunExtra& extra = Extra();
  if (!extra.LinkVariants) extra.LinkVariants = std::make_shared<TFontInfoArray>();
}

TFontInfoArray* TFontObj::MutableLinkVariants() {
  EnsureLinkVariants();
  std::shared_ptr<TFontInfoArray>& looks = extra_->LinkVariants;
  // Several runs may share one array of looks. Before it is handed out for change this run gets
  // its own copy, so the change does not show in the others.
  if (looks.use_count() > 1) looks = std::make_shared<TFontInfoArray>(*looks);
  return looks.get();
}

void TFontObj::SetLinkVariants(const TFontInfoArray& looks, std::shared_ptr<TFontInfoArray>& shared) {
  // The caller keeps shared from run to run: equal looks reuse its array, and different ones
  // replace it for the runs that follow. Runs already set keep the array they had.
  if (!shared || !(*shared == looks)) shared = std::make_shared<TFontInfoArray>(looks);
  Extra().LinkVariants = shared;
}

void TFontObj::ReplaceFont(std::unique_ptr<TMyFont> font) { ReplaceFont(font ? *font : TMyFont()); }

namespace {

void SetRunFont(TRunFont& run, const TMyFont& font) {
  // A hit in the memo saves both the measuring and the pool search. Without a memo every call
  // measures.
  TFontMemo* memo = TFontMemo::Current();
  if (!memo) {
    run.Set(font, Measure(font));
    return;
  }
  if (const TRunFont* kept = memo->FindRunFont(font)) {
    run = *kept;
    return;
  }
  run.Set(font, Measure(font));
  memo->KeepRunFont(font, run);
}

}  // namespace

TRunFont RunFontFor(const TMyFont& font) {
  TRunFont run;
  SetRunFont(run, font);
  return run;
}

TFontObj::TFontObj(TSection*, int startIndex, const TRunFont& font) : Font(font), StartIndex(startIndex) {}

void TFontObj::ReplaceFont(const TMyFont& font) { SetRunFont(Font, font); }

void TMyFont::Take(const ThtFontInfo& info) {
  Name = info.Name;
  Size = info.Size;
  Style = info.Style;
  Background = info.Background;
  Color = info.Color;
  Charset = info.Charset;
  // Derived from the charset at once, so that the two cannot disagree.
  LeadBytes = LeadBytesOf(info.Charset);
}

void TFontObj::ApplyFontInfo(const ThtFontInfo& info) {
  // The record behind Font is shared with other runs, so the change is made on a copy and the run
  // is then given the font that matches it.
  TMyFont font = *Font;
  font.Take(info);
  ReplaceFont(font);
}

void TFontObj::ApplyLook() {
  if (!LinkVariants()) return;
  // The looks stand as 0 plain, 1 visited, 2 hover and 3 both.
  const int k = Visited && Hover ? 3 : Visited ? 1 : Hover ? 2 : 0;
  ApplyFontInfo(LinkVariants()->Infos[k]);
}

void TFontObj::SetVisited(bool value) {
  // A run without looks keeps its flag unchanged too, so Visited can become true only where there
  // is a look to show.
  if (value == Visited || !LinkVariants()) return;
  Visited = value;
  ApplyLook();
}

void TFontObj::SetHover(bool value) {
  if (value == Hover || !LinkVariants()) return;
  Hover = value;
  ApplyLook();
}

void TFontObj::SetHoverAll(const std::vector<TFontObj*>& list, bool value) {
  SetHover(value);
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  const std::size_t at = static_cast<std::size_t>(it - list.begin());
  // A link can consist of several runs, which stand side by side with the same LinkId. For the ids
  // 4, 7, 7, 7, 9 and a call on the middle 7, this loop sets the third 7 and stops at 9, and the
  // next sets the first 7 and stops at 4. A run missing from the list changes only itself.
  for (std::size_t i = at + 1; i < list.size() && list[i]->Link().LinkId == Link().LinkId; ++i) list[i]->SetHover(value);
  for (std::size_t i = at; i-- > 0 && list[i]->Link().LinkId == Link().LinkId;) list[i]->SetHover(value);
}

void TFontObj::MeasureFont() {
  // A copy is needed: ReplaceFont can release the record that Font points to and still read the
  // font afterwards to keep it in the memo.
  const TMyFont font = *Font;
  ReplaceFont(font);
}

// Only the run's content is moved into the array; the object passed in is destroyed, so pointers
// to it end here.
void TFontRuns::push_back(std::unique_ptr<TFontObj> run) { runs_.push_back(std::move(*run)); }

TFontList TFontList::CreateCopy(TSection* section, const TFontList& source) {
  TFontList list;
  for (const TRunRef f : source.Items) list.Items.push_back(TFontObj::CreateCopy(section, *f));
  return list;
}

bool ListedLinkRun(const std::vector<TFontObj*>& links, const TFontObj* run) {
  if (!run->LinkVariants()) return false;
  return std::find(links.rbegin(), links.rend(), run) != links.rend();
}

void DropLinkRun(std::vector<TFontObj*>& links, const TFontObj* run) {
  if (!run->LinkVariants()) return;
  const auto at = std::find(links.rbegin(), links.rend(), run);
  // A reverse iterator's base lies one element behind the one it names, so it is advanced once
  // before it is turned into the forward position to erase.
  if (at != links.rend()) links.erase(std::next(at).base());
}

void TFontList::Follow(const TFontObj* oldData, std::size_t oldCount, std::size_t gap,
                       std::vector<TFontObj*>* linkFonts, TFontObj** hover) const {
  // gap is the index of an erased run, or oldCount when runs only moved to another block. Pointers
  // to the erased run itself must be cleared before the call, as they would be taken for its
  // successor.
  const TFontObj* now = Items.data();
  if (now == oldData && gap >= oldCount) return;  // nothing moved
  // The old block may already be freed, so its addresses are only compared as numbers and never
  // read through.
  const auto oldStart = reinterpret_cast<std::uintptr_t>(oldData);
  const auto oldEnd = oldStart + oldCount * sizeof(TFontObj);
  // The new place of a pointer into the old array, or null when it points elsewhere.
  auto moved = [&](const TFontObj* p) -> TFontObj* {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    if (at < oldStart || at >= oldEnd) return nullptr;
    std::size_t i = (at - oldStart) / sizeof(TFontObj);
    // Runs behind the erased one moved down a place: with gap 2, a pointer to old run 4 now means
    // run 3, while one to run 1 stays.
    if (i > gap) --i;
    return Items[i].get();
  };
  if (hover && *hover)
    if (TFontObj* p = moved(*hover)) *hover = p;
  if (!linkFonts) return;
  // Only runs with link looks are among the document's link runs, and the
  // runs of the section being filled are the last ones: the walk from the
  // end stops when all of them are found.
  std::size_t links = 0;
  for (const TRunRef run : Items) links += run->LinkVariants() ? 1 : 0;
  for (std::size_t k = linkFonts->size(); k-- > 0 && links > 0;)
    if (TFontObj* p = moved((*linkFonts)[k])) {
      (*linkFonts)[k] = p;
      --links;
    }
}

TFontObj& TFontList::Append(TFontObj&& run, std::vector<TFontObj*>* linkFonts, TFontObj** hover) {
  const TFontObj* oldData = Items.data();
  const std::size_t oldCount = Items.size();
  Items.push_back(std::move(run));
  if (Items.data() != oldData) Follow(oldData, oldCount, oldCount, linkFonts, hover);
  return *Items.back();
}

void TRunArray::erase(std::size_t i) {
  // Each later run moves down one place and the emptied last one is destroyed. The capacity stays,
  // and pointers to later runs have to be corrected through Follow.
  for (std::size_t k = i; k + 1 < size_; ++k) data_[k] = std::move(data_[k + 1]);
  data_[--size_].~TFontObj();
}

// Runs move into new room one by one: none may fail half way.
static_assert(std::is_nothrow_move_constructible_v<TFontObj>);

void TRunArray::Reallocate(std::size_t n, TFontObj* added) {
  // Keeps the byte count below 2 GB, so the multiplication cannot overflow. A failure here or in
  // the allocation leaves the array as it was.
  if (n > 0x7FFFFFFF / sizeof(TFontObj)) throw std::bad_alloc();
  const std::size_t bytes = n * sizeof(TFontObj);
  auto* fresh = static_cast<TFontObj*>(pooled_ ? TakeRecordPlace(bytes) : ::operator new(bytes));
  // Added may stand in this array: it is moved before the runs are.
  if (added) new (fresh + size_) TFontObj(std::move(*added));
  for (std::size_t i = 0; i < size_; ++i) {
    new (fresh + i) TFontObj(std::move(data_[i]));
    data_[i].~TFontObj();
  }
  // The old runs are already destroyed, so only memory goes back. This must come before capacity_
  // is overwritten, because Free gives that size back to the record places.
  Free();
  data_ = fresh;
  capacity_ = static_cast<std::uint32_t>(n);
}

void TRunArray::Free() noexcept {
  if (!data_) return;
  // Memory must return to where Reallocate took it from, so pooled_ may not change while a block
  // is held. The runs must have been moved out or destroyed before.
  if (pooled_)
    GiveRecordPlace(data_, std::size_t{capacity_} * sizeof(TFontObj));
  else
    ::operator delete(data_);
  data_ = nullptr;
  capacity_ = 0;
}

TRunArray TFontRuns::Compact() {
  TRunArray exact = TRunArray::InPlaces();
  exact.reserve(runs_.size());
  for (TFontObj& run : runs_) exact.push_back(std::move(run));
  // After the swap exact is the former array, whose runs have been moved out; they are destroyed
  // and the array is handed back empty.
  runs_.swap(exact);
  exact.clear();
  return exact;
}

TRunArray TFontList::ShrinkToFit(std::vector<TFontObj*>* linkFonts, TFontObj** hover) {
  // With no spare room nothing moves, and every pointer stays good.
  if (Items.capacity() == Items.size()) return {};
  const TFontObj* oldData = Items.data();
  const std::size_t oldCount = Items.size();
  TRunArray former = Items.Compact();
  Follow(oldData, oldCount, oldCount, linkFonts, hover);
  return former;
}

std::size_t TFontList::FirstStartAfter(int index) const { return FirstStartAfterFrom(index, 0); }

std::size_t TFontList::FirstStartAfterFrom(int index, std::size_t from) const {
  // Gives the index of the first run starting after the character, or the count if there is none.
  // With starts 0, 5, 9, index 5 gives 2 and index 9 gives 3. from is a hint, usually the previous
  // answer, and the four single steps below cover the common move to the next run or so.
  const std::size_t count = Items.size();
  // From answers for an index above this one: search them all.
  if (from > count || (from > 0 && Items[from - 1]->StartIndex > index)) from = 0;
  for (int step = 0; step < 4; ++step, ++from)
    if (from == count || Items[from]->StartIndex > index) return from;
  // The runs stand in increasing StartIndex: halving finds the first run
  // that starts after the index, so a line of thousands of runs is laid
  // out and painted without walking the list for every run.
  std::size_t lo = from, hi = count;
  // Runs before lo start at or before the index, and runs from hi on start after it; both meet at
  // the answer.
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (Items[mid]->StartIndex > index)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

TFontObj* TFontList::FontObjAt(int index, int& listIndex) const {
  listIndex = -1;
  if (Items.empty()) return nullptr;
  // The run that covers a character is the one before the first that starts later: with starts 0,
  // 5, 9, index 7 gives after 2 and so run 1.
  const std::size_t after = FirstStartAfter(index);
  // Before the first run's start the first run answers.
  const std::size_t at = after == 0 ? 0 : after - 1;
  listIndex = static_cast<int>(at);
  return Items[at].get();
}

const TMyFont* TFontList::FontAt(int index, int& overhang) const {
  int at;
  TFontObj* f = FontObjAt(index, at);
  overhang = f ? f->Overhang() : 0;
  return f ? f->Font.get() : nullptr;
}

int TFontList::RunLengthAt(int index, int length) const {
  const std::size_t after = FirstStartAfter(index);
  // Characters from index to the end of its run. With starts 0, 5, 9 and length 12, index 7 gives
  // 9 - 7 = 2, and index 10 in the last run gives 12 - 10 = 2.
  return after < Items.size() ? Items[after]->StartIndex - index : length - index;
}

void TFontList::ShiftAfterDelete(int index, std::vector<TFontObj*>* linkFonts, TFontObj** hover) {
  std::size_t i = 0;
  while (i < Items.size()) {
    TFontObj& run = *Items[i];
    // The character at index is gone, so runs starting behind it begin one earlier; a run starting
    // exactly there keeps its start.
    if (run.StartIndex > index) --run.StartIndex;
    // Two equal starts mean that the earlier run has lost its only character. With starts 0, 3, 4
    // and index 3, the last becomes 3, the middle run goes and 0, 3 remain.
    if (i > 0 && Items[i - 1]->StartIndex == run.StartIndex) {
      TFontObj* earlier = Items[i - 1].get();
      // The link list and the hover pointer must let go of the run before it is erased, since
      // Follow would point them at the next run instead.
      if (linkFonts) DropLinkRun(*linkFonts, earlier);
      if (hover && *hover == earlier) *hover = nullptr;
      const TFontObj* oldData = Items.data();
      const std::size_t oldCount = Items.size();
      Items.erase(i - 1);
      Follow(oldData, oldCount, i - 1, linkFonts, hover);
      continue;  // look at the same position again
    }
    ++i;
  }
}

}  // namespace qx::html
