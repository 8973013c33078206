/*
 * Holds the working parts that carry a page from its tags to its layout. A tag's attributes and
 * the token text are filled during reading and answer lookups from lazily built copies. The indent
 * manager keeps its records in L and R and indexes the same records by raw pointer, so both sides
 * have to change together. The name list likewise pairs a map from names with a reverse map from
 * objects. The file-name helpers at the end are free functions without state.
 */
#include "html/html_types.h"

#include <algorithm>

#include "html/css_parser.h"
#include "html/html_picture.h"
#include "html/style_properties.h"
#include "html/style_values.h"
#include "platform/core/text.h"

namespace qx::html {

// ---- attributes -------------------------------------------------------------

TAttributeList::TAttributeList() = default;
// Defined here because the list holds a unique_ptr to TProperties, which the header only declares;
// deleting it needs the complete type.
TAttributeList::~TAttributeList() = default;

const TAttribute* TAttributeList::Find(THtmlSymbol symbol) const {
  for (const TAttribute& a : items_)
    if (a.Symbol == symbol) return &a;
  return nullptr;
}

// Leaves the parsed style alone, so a pointer from StyleProperties outlives a Clear and ends with
// the next successful StyleProperties call or the list itself.
void TAttributeList::ClearItems() {
  cachedId_.clear();
  // A tag of very many attributes gives its memory back.
  if (items_.capacity() > 1024)
    std::vector<TAttribute>().swap(items_);
  else
    items_.clear();
}

std::string TAttributeList::ClassText() const {
  const TAttribute* a = Find(syClass);
  return a ? LowerCase(a->Text) : std::string();
}

// An empty cache means "not looked up yet", so a tag without an ID, or with an empty one, is
// searched again on each call. An ID added after a non-empty one was cached is not seen until
// Clear.
const std::string& TAttributeList::IdText() {
  if (!cachedId_.empty()) return cachedId_;
  if (const TAttribute* a = Find(syId)) cachedId_ = LowerCase(a->Text);
  return cachedId_;
}

std::string TAttributeList::TitleText() const {
  const TAttribute* a = Find(syTitle);
  return a ? a->Text : std::string();
}

// Parses the STYLE text anew on each call and replaces the previous result, so a pointer from an
// earlier call dangles once this one finds a STYLE attribute.
TProperties* TAttributeList::StyleProperties() {
  const TAttribute* a = Find(syStyle);
  if (!a) return nullptr;
  ownedStyle_ = std::make_unique<TProperties>();
  ParseInlineStyle(a->Text, *ownedStyle_);
  return ownedStyle_.get();
}

// ---- links -----------------------------------------------------------------

std::int32_t NextLinkId = 10;

void ResetHtmlEngineState() {
  NextLinkId = 10;
  DefaultPointSize = 0;
  ResetColorCache();
  SetScreenColorDepth(24);
  SetHtmlClock(nullptr);
}

// Each call takes a fresh id, even for the same URL, while Copy keeps the id. Id 0 is what Clear
// leaves, and the counter starts above it.
void TUrlTarget::Assign(std::string url, std::string target) {
  LinkUrl = std::move(url);
  LinkTarget = std::move(target);
  LinkId = NextLinkId++;
}

void TUrlTarget::Clear() {
  LinkUrl.clear();
  LinkTarget.clear();
  LinkId = 0;
}

// ---- token buffer ---------------------------------------------------------

TokenObj::TokenObj() { Grow(300); }

// Resizes both arrays together, since a character and its position share one index. The capacity
// must not fall below the count.
void TokenObj::Grow(int capacity) {
  capacity_ = capacity;
  chars_.resize(static_cast<std::size_t>(capacity));
  positions_.resize(static_cast<std::size_t>(capacity));
}

void TokenObj::AddRun(const char* chars, int n, int pos) {
  if (n <= 0) return;
  // Works out the final capacity first so that the arrays are resized once: with 290 characters
  // held, 75 more and a capacity of 300, it steps through 350 to 400.
  int capacity = capacity_;
  while (count_ + n > capacity) capacity += 50;  // as AddChar grows
  if (capacity != capacity_) Grow(capacity);
  std::copy_n(chars, n, chars_.begin() + count_);
  int* positions = positions_.data() + count_;
  for (int i = 0; i < n; ++i) positions[i] = pos + i;
  count_ += n;
  textValid_ = false;
}

// Keeps the arrays and their capacity for the next token. The cached text is marked valid because
// an empty string matches a count of zero.
void TokenObj::Clear() {
  count_ = 0;
  text_.clear();
  textValid_ = true;
}

void TokenObj::Append(const TokenObj& other) {
  const int total = count_ + other.count_;
  if (total > capacity_) Grow(total + 50);
  std::copy_n(other.chars_.begin(), other.count_, chars_.begin() + count_);
  std::copy_n(other.positions_.begin(), other.count_, positions_.begin() + count_);
  count_ = total;
  textValid_ = false;
}

// Patches the cached text as well when it is valid, which spares GetText a full rebuild.
void TokenObj::ReplaceChar(int pos, char ch) {
  if (pos < 1 || pos > count_) return;
  chars_[static_cast<std::size_t>(pos - 1)] = ch;
  if (textValid_) text_[static_cast<std::size_t>(pos - 1)] = ch;
}

// Rebuilds the string only after a change. The reference shows the characters as of this call;
// later additions appear only after another call.
const std::string& TokenObj::GetText() {
  if (!textValid_) {
    text_.assign(chars_.data(), static_cast<std::size_t>(count_));
    textValid_ = true;
  }
  return text_;
}

// ---- indent manager -------------------------------------------------------

namespace {
// Stands for a bottom not known yet: AddLeft and AddRight make edges that reach down without limit
// until someone sets Bottom.
constexpr int kOpenBottom = 9999999;
// The range is half open: a record with Top 10 and Bottom 20 covers y from 10 to 19.
bool Counts(const IndentRec& r, int y) { return r.Top <= y && y < r.Bottom; }
}  // namespace

void IndentManagerBasic::Init(int leftEdge, int rightEdge) {
  LeftEdge = leftEdge;
  RightEdge = rightEdge;
  CurrentOwner = nullptr;
}

void IndentManagerBasic::Reset() {
  L.clear();
  R.clear();
  floats_.clear();
  // Undoes each owned record's count, which must happen before the list is emptied; this brings
  // the bucket counts back to zero.
  for (const OwnedRef& e : owned_) --inBucket_[BucketOf(e.Owner)];
  owned_.clear();
  CurrentOwner = nullptr;
}

// The innermost edge wins: the largest on the left, the smallest on the right. Floats count
// whoever the current owner is, while owned edges count only if they belong to CurrentOwner.
int IndentManagerBasic::Extreme(bool left, int y, int start) const {
  int best = start;
  for (const auto& f : floats_)
    if (f.Left == left && Counts(*f.Rec, y)) best = left ? std::max(best, f.Rec->Edge) : std::min(best, f.Rec->Edge);
  if (!CurrentOwner) return best;
  // The current owner's edges are the last ones made, unless an owner laid
  // out inside it still holds its own.
  // The walk ends once it has met every record of the owner's bucket.
  const std::size_t bucket = BucketOf(CurrentOwner);
  // Counts the records of all owners that share the bucket, so records of a colliding owner use it
  // up too. At zero the owner can have no more edges further back, and an empty bucket skips the
  // walk entirely.
  int remaining = inBucket_[bucket];
  for (auto e = owned_.rbegin(); remaining > 0 && e != owned_.rend(); ++e) {
    if (e->Owner != CurrentOwner) {
      if (BucketOf(e->Owner) == bucket) --remaining;
      continue;
    }
    --remaining;
    if (e->Left == left && Counts(*e->Rec, y)) best = left ? std::max(best, e->Rec->Edge) : std::min(best, e->Rec->Edge);
  }
  return best;
}

// Edges are relative to LeftEdge: with LeftEdge 10 and left edges of 50 and 80 covering y, the
// result is 90. The start value coming back unchanged means that nothing covers y.
int IndentManagerBasic::LeftIndent(int y) const {
  const int best = Extreme(true, y, -99999);
  return best == -99999 ? LeftEdge : best + LeftEdge;
}

// Adds LeftEdge, not RightEdge, because right edges are also measured from the left side of the
// area.
int IndentManagerBasic::RightSide(int y) const {
  const int best = Extreme(false, y, 99999);
  return best == 99999 ? RightEdge : best + LeftEdge;
}

int IndentManagerBasic::FloatBottom() const {
  int result = 0;
  for (const auto& f : floats_)
    if (f.Rec->Owner == nullptr) result = std::max(result, f.Rec->Bottom);
  return result;
}

// Gives, for each side, one more than the lowest float bottom there, or 0 when the side has no
// floats.
void IndentManagerBasic::ClearPositions(int& leftY, int& rightY) const {
  leftY = 0;
  rightY = 0;
  for (const auto& f : floats_)
    if (f.Rec->Owner == nullptr) (f.Left ? leftY : rightY) = std::max(f.Left ? leftY : rightY, f.Rec->Bottom + 1);
}

// Finds the nearest float bottom below y, where the available width may change: with bottoms at 40
// and 90 and y at 50 it is 90. Returning y itself tells the caller that no float ends further
// down.
int IndentManagerBasic::NextChangeY(int y) const {
  int result = kOpenBottom + 1;
  for (const auto& f : floats_)
    if (f.Rec->Owner == nullptr && f.Rec->Bottom > y) result = std::min(result, f.Rec->Bottom);
  return result == kOpenBottom + 1 ? y : result;
}

std::unique_ptr<IndentRec> IndentManagerBasic::NewRecord() {
  if (spare_.empty()) return std::make_unique<IndentRec>();
  std::unique_ptr<IndentRec> r = std::move(spare_.back());
  spare_.pop_back();
  *r = IndentRec{};
  return r;
}

// Keeps at most 16 records; one beyond that is freed when the parameter goes out of scope.
void IndentManagerBasic::Recycle(std::unique_ptr<IndentRec> record) {
  constexpr std::size_t kMaxSpare = 16;
  if (record && spare_.size() < kMaxSpare) spare_.push_back(std::move(record));
}

// Drops the low four address bits and mixes in higher ones; the mask works because the bucket
// count is a power of two. Address 0x12340 gives 0x1234 xor 0x12, which is 0x1226, so bucket 0x26.
std::size_t IndentManagerBasic::BucketOf(const void* owner) {
  const auto v = reinterpret_cast<std::uintptr_t>(owner);
  return ((v >> 4) ^ (v >> 12)) & (kOwnerBuckets - 1);
}

// The record's Owner must be set before this call and stay the same afterwards, since Forget reads
// it to choose the list to search. The stored pointer survives the later move into L or R, which
// moves the unique_ptr and not the record.
void IndentManagerBasic::Index(const IndentRec* record, bool left) {
  if (!record->Owner) {
    floats_.push_back({record, left});
    return;
  }
  owned_.push_back({record, record->Owner, left});
  ++inBucket_[BucketOf(record->Owner)];
}

int IndentManagerBasic::AddLeft(int x, int top) {
  auto r = NewRecord();
  r->Edge = x;
  r->Top = top;
  r->Bottom = kOpenBottom;
  r->Owner = CurrentOwner;
  Index(r.get(), true);
  L.push_back(std::move(r));
  // The index holds only until an earlier edge is deleted, as the later ones then move down by
  // one; nested edges are therefore best removed last first.
  return static_cast<int>(L.size()) - 1;
}

int IndentManagerBasic::AddRight(int x, int top) {
  auto r = NewRecord();
  r->Edge = x;
  r->Top = top;
  r->Bottom = kOpenBottom;
  r->Owner = CurrentOwner;
  Index(r.get(), false);
  R.push_back(std::move(r));
  return static_cast<int>(R.size()) - 1;
}

void IndentManagerBasic::AddFloat(bool left, std::unique_ptr<IndentRec> record) {
  if (!record) return;
  Index(record.get(), left);
  (left ? L : R).push_back(std::move(record));
}

void IndentManagerBasic::Forget(const IndentRec* record) {
  if (!record->Owner) {
    for (auto it = floats_.begin(); it != floats_.end(); ++it)
      if (it->Rec == record) {
        floats_.erase(it);
        return;
      }
    return;
  }
  // Edges go in the reverse order they came, so the search starts at the end.
  for (auto e = owned_.end(); e != owned_.begin();) {
    --e;
    if (e->Rec != record) continue;
    --inBucket_[BucketOf(e->Owner)];
    owned_.erase(e);
    return;
  }
}

void IndentManagerBasic::DeleteLeft(int index) {
  if (index < 0 || index >= static_cast<int>(L.size())) return;
  // Has to come before Recycle, because it reads the record's Owner and the lists must not keep a
  // pointer to a record that may be freed or reused.
  Forget(L[static_cast<std::size_t>(index)].get());
  Recycle(std::move(L[static_cast<std::size_t>(index)]));
  L.erase(L.begin() + index);
}

void IndentManagerBasic::DeleteRight(int index) {
  if (index < 0 || index >= static_cast<int>(R.size())) return;
  Forget(R[static_cast<std::size_t>(index)].get());
  Recycle(std::move(R[static_cast<std::size_t>(index)]));
  R.erase(R.begin() + index);
}

// ---- named positions ------------------------------------------------------

int TChPosObj::DocumentY() {
  if (!Document) return 0;
  const int index = Document->SourceToDocPos(SourcePos, false);
  int x = 0, y = 0;
  return Document->CharIndexToXY(index, x, y) ? y : 0;
}

TIDNameList::~TIDNameList() { Clear(); }

// Names that differ only in case are one key. Taking string_view lets Find search without building
// a string.
bool TIDNameList::IgnoringCase::operator()(std::string_view a, std::string_view b) const {
  return CompareText(a, b) < 0;
}

// An object may have several names, so only the pair with this name leaves the reverse map. The
// entry is erased last, since its key and object are needed until then.
void TIDNameList::Forget(TEntries::iterator at) {
  auto [first, last] = namesOf_.equal_range(at->second.Object);
  for (auto it = first; it != last; ++it)
    if (CompareText(it->second, at->first) == 0) {
      namesOf_.erase(it);
      break;
    }
  if (at->second.Owned) delete at->second.Object;
  entries_.erase(at);
}

// A later use of a name replaces the earlier one, and frees the earlier object if the list made
// it.
void TIDNameList::Insert(const std::string& name, TIDObject* obj, bool owned) {
  if (auto at = entries_.find(std::string_view(name)); at != entries_.end()) Forget(at);
  entries_.emplace(name, Entry{obj, owned});
  namesOf_.emplace(obj, name);
}

void TIDNameList::AddObject(const std::string& name, TIDObject* obj) { Insert(name, obj, false); }

void TIDNameList::AddSourcePosition(const std::string& name, int pos) {
  auto* p = new TChPosObj();
  p->SourcePos = pos;
  p->Document = Document;
  Insert(name, p, true);
}

// Uses the pointer only as a key for lookup, and deletes the object only if the list owns it.
void TIDNameList::RemoveObject(const TIDObject* obj) {
  auto [first, last] = namesOf_.equal_range(obj);
  for (auto it = first; it != last; ++it) {
    const auto at = entries_.find(std::string_view(it->second));
    if (at == entries_.end()) continue;
    if (at->second.Owned) delete at->second.Object;
    entries_.erase(at);
  }
  namesOf_.erase(first, last);
}

void TIDNameList::Clear() {
  for (auto& [name, e] : entries_)
    if (e.Owned) delete e.Object;
  entries_.clear();
  namesOf_.clear();
}

TIDObject* TIDNameList::Find(std::string_view name) const {
  const auto at = entries_.find(name);
  return at != entries_.end() ? at->second.Object : nullptr;
}

// The index must lie in 0 to Count() - 1; it is not checked, and the walk takes linear time.
const std::string& TIDNameList::NameAt(int i) const { return std::next(entries_.begin(), i)->first; }
TIDObject* TIDNameList::ObjectAt(int i) const { return std::next(entries_.begin(), i)->second.Object; }

// ---- file names -----------------------------------------------------------

std::string TrimBlanks(std::string_view s) { return Trim(s); }

// A count of zero or less adds just the line end.
void WriteLine(std::string& clipBuffer, const char* bytes, int count) {
  if (count > 0) clipBuffer.append(bytes, static_cast<std::size_t>(count));
  clipBuffer += "\r\n";
}

std::string UrlToDosName(std::string_view url) {
  std::string s(url);
  // Percent escapes, each found again from the start (a decoded "%" is seen
  // by the next search); a misplaced or malformed escape ends the decoding.
  for (;;) {
    const std::size_t p = s.find('%');
    // Stops when no "%" is left, when one stands first in the name, or when fewer than two
    // characters follow it. By repeated search "a%2520b" becomes "a%20b" and then "a b".
    if (p == std::string::npos || p == 0 || p + 3 > s.size()) break;
    const int hi = HexValue(s[p + 1]), lo = HexValue(s[p + 2]);
    if (hi < 0 || lo < 0) break;
    s[p] = static_cast<char>(hi * 16 + lo);
    s.erase(p + 1, 2);
  }
  if (s.find('/') != std::string::npos) {
    int at = PosText("file:///", s);
    if (at > 0)
      s.erase(static_cast<std::size_t>(at - 1), 8);
    else if ((at = PosText("file://", s)) > 0)
      s.erase(static_cast<std::size_t>(at - 1), 7);
    std::replace(s.begin(), s.end(), '|', ':');
    std::replace(s.begin(), s.end(), '/', '\\');
  }
  return s;
}

// With the root "C:\web", both "/img/a.gif" and "img/a.gif" give "C:\web\img\a.gif". A name
// starting with two backslashes is a network path and stays as it is, and so does an empty name.
std::string RootedDosName(std::string_view name, std::string_view root) {
  std::string s = UrlToDosName(name);
  if (!s.empty() && s[0] == '\\' && (s.size() < 2 || s[1] != '\\')) return std::string(root) + s;
  if (!root.empty() && !s.empty() && s[0] != '\\') return std::string(root) + "\\" + s;
  return s;
}

}  // namespace qx::html
