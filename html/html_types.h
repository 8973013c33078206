// Small types that every part of the page engine uses: tag attributes and
// their list, the link record, the text buffer handed from the tokenizer to
// text sections, the indent manager that tells layout how much room floating
// objects leave, named document positions, and the file-name helpers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_symbols.h"

namespace qx::html {

class TProperties;

// A list that owns its items (items may be null).
template <class T>
using TFreeList = std::vector<std::unique_ptr<T>>;

// The engine's screen cursor numbers (the screen's colour depth is in
// html_picture.h).
constexpr int HandCursor = 1, ThickIBeamCursor = 2, UpDownCursor = 3, UpOnlyCursor = 4, DownOnlyCursor = 5;

struct TAttribute {
  THtmlSymbol Symbol = syOtherAttr;
  std::int32_t Number = 0;
  std::string Text;  // as written in the tag (case kept)
};

// The attributes of one tag, in document order, duplicates kept.
class TAttributeList {
 public:
  TAttributeList();
  ~TAttributeList();
  TAttributeList(const TAttributeList&) = delete;
  TAttributeList& operator=(const TAttributeList&) = delete;

  // The first attribute with the symbol, or null.
  const TAttribute* Find(THtmlSymbol symbol) const;
  void Clear() {
    // Most tags have no attributes: nothing to clear.
    if (!items_.empty() || !cachedId_.empty()) ClearItems();
  }
  void Add(const TAttribute& a) { items_.push_back(a); }
  void Add(TAttribute&& a) { items_.push_back(std::move(a)); }
  int Count() const { return static_cast<int>(items_.size()); }
  const TAttribute& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }
  const std::vector<TAttribute>& Items() const { return items_; }

  std::string ClassText() const;  // lower case
  const std::string& IdText();    // lower case, cached (until Clear)
  std::string TitleText() const;
  // The properties of the STYLE attribute (owned by the list), or null.
  TProperties* StyleProperties();

 private:
  void ClearItems();
  std::vector<TAttribute> items_;
  std::unique_ptr<TProperties> ownedStyle_;
  std::string cachedId_;
};

// The first attribute with the symbol in a list that may be missing, or null.
inline const TAttribute* Attribute(const TAttributeList* attributes, THtmlSymbol symbol) {
  return attributes ? attributes->Find(symbol) : nullptr;
}

// Process-wide link id counter (starts at 10).
extern std::int32_t NextLinkId;

// Puts the engine's process-wide state back as at start: the link id
// counter, the default point size and the colour parser's memory (tests).
void ResetHtmlEngineState();

struct TUrlTarget {
  std::string LinkUrl;
  std::string LinkTarget;
  std::int32_t LinkId = 0;

  // Takes the next link id.
  void Assign(std::string url, std::string target);
  void Copy(const TUrlTarget& other) { *this = other; }
  void Clear();
};

// A growing run of characters with the source position of each.
class TokenObj {
 public:
  TokenObj();
  void AddChar(char ch, int pos) {
    if (count_ >= capacity_) Grow(capacity_ + 50);
    chars_[static_cast<std::size_t>(count_)] = ch;
    positions_[static_cast<std::size_t>(count_)] = pos;
    ++count_;
    textValid_ = false;
  }
  // Adds N characters that stand at the source positions Pos, Pos + 1 ...
  void AddRun(const char* chars, int n, int pos);
  void Clear();
  void Append(const TokenObj& other);
  // 1-based position; positions outside 1..Count are ignored.
  void ReplaceChar(int pos, char ch);
  const std::string& GetText();

  // Writing in place, for a reader that adds many characters at once: it
  // writes at most Capacity() - Count() of them after the last through
  // these and then sets the new count.
  char* WritableChars() { return chars_.data(); }
  int* WritablePositions() { return positions_.data(); }
  void SetCount(int count) {
    if (count == count_) return;
    count_ = count;
    textValid_ = false;
  }

  const char* Chars() const { return chars_.data(); }
  const int* Positions() const { return positions_.data(); }
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  char CharAt(int i) const { return chars_[static_cast<std::size_t>(i)]; }
  int PositionAt(int i) const { return positions_[static_cast<std::size_t>(i)]; }

 private:
  void Grow(int capacity);
  std::string text_;
  bool textValid_ = true;
  std::vector<char> chars_;
  std::vector<int> positions_;
  int capacity_ = 0;
  int count_ = 0;
};

struct IndentRec {
  int Edge = 0;  // relative to the manager's LeftEdge
  int Top = 0;
  int Bottom = 0;  // first y not covered
  const void* Owner = nullptr;
  bool IsFloat = false;
};

class IndentManagerBasic {
 public:
  virtual ~IndentManagerBasic() = default;
  void Init(int leftEdge, int rightEdge);
  void Reset();
  int LeftIndent(int y) const;
  int RightSide(int y) const;
  int FloatBottom() const;
  void ClearPositions(int& leftY, int& rightY) const;
  int NextChangeY(int y) const;
  int AddLeft(int x, int top);
  int AddRight(int x, int top);
  void DeleteLeft(int index);
  void DeleteRight(int index);
  // Takes a float's record (one without an owner) on the left or right side.
  void AddFloat(bool left, std::unique_ptr<IndentRec> record);
  // True when the manager holds no edges and no floats.
  bool Empty() const { return L.empty() && R.empty() && floats_.empty(); }

  // The owning cell's width, stored before layout; and the width a painted
  // cell's content may draw into (preformatted lines are clipped there).
  int Width = 0;
  int ClipWidth = 0;
  TFreeList<IndentRec> L;
  TFreeList<IndentRec> R;
  const void* CurrentOwner = nullptr;
  int LeftEdge = 0;
  int RightEdge = 0;

 private:
  // The records made without an owner (floats), in the order they came, so
  // that the questions about floats do not walk the edge records of every
  // enclosing block. A record leaves this list when it leaves L or R.
  struct FloatRef {
    const IndentRec* Rec;
    bool Left;
  };
  std::vector<FloatRef> floats_;
  // The records made with an owner (the edges of blocks and cells), in the
  // order they came, and how many records the owners of each hash bucket
  // hold, so that the indent at a y reads only the floats and the current
  // owner's edges (the last ones, as blocks nest; an owner without edges is
  // known at once), not the edges of every enclosing block.
  struct OwnedRef {
    const IndentRec* Rec;
    const void* Owner;
    bool Left;
  };
  std::vector<OwnedRef> owned_;
  static constexpr std::size_t kOwnerBuckets = 256;
  std::array<int, kOwnerBuckets> inBucket_{};
  static std::size_t BucketOf(const void* owner);
  // Adds a record to the lists it belongs in (L or R stays the caller's).
  void Index(const IndentRec* record, bool left);
  void Forget(const IndentRec* record);
  // Records that left L or R, made again by the next AddLeft or AddRight:
  // every table cell adds and deletes its two edges at each layout.
  TFreeList<IndentRec> spare_;
  std::unique_ptr<IndentRec> NewRecord();
  void Recycle(std::unique_ptr<IndentRec> record);
  // The extreme edge at y on one side among the floats and the current
  // owner's edges, Start when none covers y.
  int Extreme(bool left, int y, int start) const;
};

// Anything that a link to a name or an ID can point at.
class TIDObject {
 public:
  virtual ~TIDObject() = default;
  virtual int DocumentY() = 0;
};

// What a named source position needs of its document.
class TDocumentIndex {
 public:
  virtual ~TDocumentIndex() = default;
  // Document index of a source position.
  virtual int SourceToDocPos(int sourcePos, bool previous) = 0;
  // Coordinates of a document index; false when it cannot be placed.
  virtual bool CharIndexToXY(int index, int& x, int& y) = 0;
};

class TChPosObj : public TIDObject {
 public:
  int DocumentY() override;
  int SourcePos = 0;
  TDocumentIndex* Document = nullptr;
};

// Names (anchor NAMEs and element IDs) to objects, sorted ignoring case.
// Owns only the source positions it makes itself; it never touches the
// other objects, which may be freed before it. Adding, finding and taking
// out an object's names take logarithmic time, so a page of many names in
// any order is read in time proportional to its size.
class TIDNameList {
 public:
  explicit TIDNameList(TDocumentIndex* document = nullptr) : Document(document) {}
  ~TIDNameList();
  TIDNameList(const TIDNameList&) = delete;
  TIDNameList& operator=(const TIDNameList&) = delete;

  void AddObject(const std::string& name, TIDObject* obj);
  void AddSourcePosition(const std::string& name, int pos);
  // Takes out every name of the object (one that is freed).
  void RemoveObject(const TIDObject* obj);
  void Clear();
  TIDObject* Find(std::string_view name) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  // The names in order (walks from the first: for reports and tests).
  const std::string& NameAt(int i) const;
  TIDObject* ObjectAt(int i) const;

  TDocumentIndex* Document;

 private:
  struct Entry {
    TIDObject* Object;
    bool Owned;  // a source position made by the list; other objects are only named
  };
  struct IgnoringCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using TEntries = std::map<std::string, Entry, IgnoringCase>;
  void Insert(const std::string& name, TIDObject* obj, bool owned);
  void Forget(TEntries::iterator at);
  TEntries entries_;
  // Each named object's names, so that freeing it finds them at once.
  std::multimap<const TIDObject*, std::string> namesOf_;
};

// Appends Count bytes and CR LF to a buffer of selected text.
void WriteLine(std::string& clipBuffer, const char* bytes, int count);

// Removes characters of code 32 or less from both ends.
std::string TrimBlanks(std::string_view s);
// A file URL or path as a DOS file name (percent escapes decoded, "file:///"
// removed, "|" to ":" and "/" to "\").
std::string UrlToDosName(std::string_view url);
// UrlToDosName of a name under a server root.
std::string RootedDosName(std::string_view name, std::string_view root);

}  // namespace qx::html
