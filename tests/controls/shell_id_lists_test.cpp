// ID lists, the sorted ID-list list, the item view, "Pidl" values, size
// texts, file masks and shortcut texts: the window-free part of the shell
// controls.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "controls/shell_id_list_lists.h"
#include "controls/shell_texts.h"
#include "platform/core/item_id_lists.h"
#include "tests/common/scratch_dir.h"

namespace qx {
namespace {

// Checks the byte-level contracts of ID lists and the text helpers of the shell controls, without
// opening a window. Most list tests build their input from item names through L, whose result owns
// the list, and read results back with IdListItems or compare them through Bytes, so equality
// means equal content and not equal pointers. The serialized forms, an array of lists and a "Pidl"
// value, are written, read back and then damaged to see the reader refuse them. The text tests run
// tables of input and expected output; the mask test also needs real files in a scratch folder.
TIdListPtr L(const std::vector<std::string>& items) { return TIdListPtr(IdListFromItems(items)); }
// The length is passed explicitly because a list holds zero bytes; the copy includes the closing
// terminator, so two equal results mean equal lists to the last byte.
std::string Bytes(PCItemIDList p) { return std::string(reinterpret_cast<const char*>(p), IdListSize(p)); }

TEST(ItemIdLists, SizesCopiesAndJoins) {
  EXPECT_EQ(IdListSize(nullptr), 0u);
  TIdListPtr empty(CopyIdList(nullptr, nullptr));
  ASSERT_NE(empty, nullptr);  // copying nothing gives the empty list, not nullptr
  EXPECT_EQ(IdListSize(empty.get()), 2u);
  auto ab = L({"home", "ab"});
  // Two bytes of terminator, then per item a two-byte count plus its text: "home" takes 2 + 4 = 6
  // and "ab" takes 2 + 2 = 4, 12 bytes in all.
  EXPECT_EQ(IdListSize(ab.get()), 2u + 6 + 4);
  EXPECT_EQ(IdListItemCount(ab.get()), 2);
  TIdListPtr copy(CopyIdList(nullptr, ab.get()));
  EXPECT_EQ(Bytes(copy.get()), Bytes(ab.get()));
  auto c = L({"c"});
  // Joining keeps a single terminator at the end; one left over from the head would end the list
  // after "ab" and hide "c".
  TIdListPtr joined(ConcatIdLists(nullptr, ab.get(), c.get()));
  EXPECT_EQ(IdListItems(joined.get()), (std::vector<std::string>{"home", "ab", "c"}));
  TIdListPtr headOnly(ConcatIdLists(nullptr, ab.get(), nullptr));
  EXPECT_EQ(Bytes(headOnly.get()), Bytes(ab.get()));
  EXPECT_EQ(LastIdListItem(empty.get()), nullptr);
  // The last item can be read as a list of its own, since the terminator of the whole list follows
  // it directly.
  EXPECT_EQ(IdListItems(LastIdListItem(joined.get())), std::vector<std::string>{"c"});
}

// The result is the length of the list in bytes, terminator included, and 0 means refused. An
// item's count includes its own two bytes, so 3 announces one byte of content and 2 would announce
// none.
TEST(ItemIdLists, CheckIdListMeasuresOnlyWholeLists) {
  struct Case {
    // A std::string with an explicit length, because a plain literal would end at the first zero
    // byte. In the 0xffff case the literal is split so that the "a" is not read as another hex
    // digit.
    std::string bytes;
    std::size_t valid;
  } cases[] = {
      {std::string("\0\0", 2), 2},                  // the empty list
      {std::string("\3\0a\0\0", 5), 5},             // one item
      {std::string("\3\0a\0\0junk", 9), 5},         // trailing bytes are not the list's
      {std::string("\3\0a", 3), 0},                 // no terminator
      {std::string("\2\0\0\0", 4), 0},              // an item of count 2 holds nothing
      {std::string("\1\0\0\0", 4), 0},              // a count below its own size
      {std::string("\xff\xff" "a\0\0", 5), 0},      // a count past the block
      {std::string("\0", 1), 0},                    // half a terminator
      {std::string(), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckIdList(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.valid)
        << ::testing::PrintToString(c.bytes);
}

// Only the sign of a result is checked, not its size. The lists for "a" and "b" share their count
// bytes and first differ in the third byte.
TEST(ItemIdLists, BinaryOrderComparesBytesThenSize) {
  auto a = L({"a"}), b = L({"b"}), ab = L({"a", "b"});
  EXPECT_LT(CompareIdListsBinary(a.get(), b.get()), 0);
  EXPECT_GT(CompareIdListsBinary(b.get(), a.get()), 0);
  EXPECT_EQ(CompareIdListsBinary(a.get(), a.get()), 0);
  // "a" then terminator (0) against "a" then the next item's count (6).
  EXPECT_LT(CompareIdListsBinary(a.get(), ab.get()), 0);
}

// The count takes part in the comparison: "user" is stored with count 6 and "username" with 10, so
// a longer name never passes for a child of the shorter one.
TEST(ItemIdLists, PrefixesAreWholeItems) {
  auto base = L({"home", "user"});
  struct Case {
    std::vector<std::string> items;
    bool inside;
  } cases[] = {
      {{"home", "user"}, true},
      {{"home", "user", "docs"}, true},
      {{"home"}, false},
      {{"home", "username"}, false},  // same bytes at the start, another item
      {{"tmp", "home", "user"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    auto list = L(c.items);
    EXPECT_EQ(IdListHasPrefix(list.get(), base.get()), c.inside) << ::testing::PrintToString(c.items);
  }
  // A null prefix is contained in a list, but a null list does not contain a real prefix; swapping
  // the arguments changes the answer.
  EXPECT_TRUE(IdListHasPrefix(base.get(), nullptr));
  EXPECT_FALSE(IdListHasPrefix(nullptr, base.get()));
}

TEST(ItemIdLists, IdListArrayRoundTripAndRefusals) {
  auto parent = L({"tmp", "x"});
  auto one = L({"a.txt"}), two = L({"b"});
  // The block starts with a four-byte item count, followed by four-byte offsets, the parent's
  // first and then one per item, and after these the lists themselves.
  std::string block = BuildIdListArray(parent.get(), {one.get(), two.get()});
  TIdListArray read;
  ASSERT_TRUE(ReadIdListArray(reinterpret_cast<const std::uint8_t*>(block.data()), block.size(), read));
  EXPECT_EQ(IdListItems(read.parent.get()), (std::vector<std::string>{"tmp", "x"}));
  ASSERT_EQ(read.items.size(), 2u);
  EXPECT_EQ(IdListItems(read.items[1].get()), std::vector<std::string>{"b"});

  // A block cut anywhere, an offset pointing outside, or a count that the
  // block cannot hold is refused as a whole.
  for (std::size_t cut = 0; cut < block.size(); ++cut)
    EXPECT_FALSE(ReadIdListArray(reinterpret_cast<const std::uint8_t*>(block.data()), cut, read)) << cut;
  std::string badOffset = block;
  // Byte 8 is the low byte of the first item's offset, after the count (0 to 3) and the parent's
  // offset (4 to 7). 0x7F makes it at least 127, beyond the end of this small block.
  badOffset[8] = static_cast<char>(0x7F);
  EXPECT_FALSE(ReadIdListArray(reinterpret_cast<const std::uint8_t*>(badOffset.data()), badOffset.size(), read));
  std::string hugeCount = block;
  // Byte 3 is the top byte of the count, so 2 becomes 0x40000002. With the parent that makes
  // 0x40000003 offsets of four bytes, a product that wraps to 12 in 32 bits; a size check done in
  // that width would let the block through.
  hugeCount[3] = static_cast<char>(0x40);
  EXPECT_FALSE(ReadIdListArray(reinterpret_cast<const std::uint8_t*>(hugeCount.data()), hugeCount.size(), read));
}

TEST(ItemIdLists, IncludeTrailingChar) {
  // Empty text stays empty, as a lone separator would turn "no path" into the root folder.
  EXPECT_EQ(IncludeTrailingChar("", '/'), "");
  EXPECT_EQ(IncludeTrailingChar("C:", '\\'), "C:\\");
  EXPECT_EQ(IncludeTrailingChar("C:\\", '\\'), "C:\\");
}

// ---- TFsPidlList --------------------------------------------------------------

TEST(FsPidlList, SortedDuplicates) {
  // b2 has the content of b in memory of its own, so the duplicate checks below can only succeed
  // by comparing content. The list gets no allocator, so these four pointers keep ownership and
  // must outlive it.
  auto a = L({"a"}), b = L({"b"}), c = L({"c"}), b2 = L({"b"});
  TFsPidlList list;
  list.SetSorted(true);
  list.AddObject(c.get(), nullptr);
  list.AddObject(a.get(), nullptr);
  // The object pointers 1 and 2 are mere marks that tell the entries for b and b2 apart; they are
  // never dereferenced.
  int bi = list.AddObject(b.get(), reinterpret_cast<void*>(1));
  EXPECT_EQ(bi, 1);

  list.Duplicates = dupIgnore;
  // An ignored duplicate returns the index of the entry already there, and its object is dropped:
  // the mark 1 is still found on the old entry further down.
  EXPECT_EQ(list.AddObject(b2.get(), reinterpret_cast<void*>(2)), 1);
  EXPECT_EQ(list.Count(), 3);

  list.Duplicates = dupError;
  try {
    list.Add(b2.get());
    FAIL() << "no exception";
  } catch (const EShellListError& e) {
    EXPECT_STREQ(e.what(), "TFsPidlList: Duplicate PIDL");
  }
  EXPECT_EQ(list.Count(), 3);

  // Accept: Find stops at the first equal entry and the new pair goes in
  // front of it.
  list.Duplicates = dupAccept;
  EXPECT_EQ(list.AddObject(b2.get(), reinterpret_cast<void*>(2)), 1);
  EXPECT_EQ(list.Objects(1), reinterpret_cast<void*>(2));
  EXPECT_EQ(list.Objects(2), reinterpret_cast<void*>(1));
  int index = -1;
  EXPECT_TRUE(list.Find(b.get(), index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.IndexOf(c.get()), 3);
  auto d = L({"d"});
  EXPECT_EQ(list.IndexOf(d.get()), -1);
  // On a miss, Find still sets the index, to the place where the list would be inserted. "d" sorts
  // behind all four entries, hence 4.
  EXPECT_FALSE(list.Find(d.get(), index));
  EXPECT_EQ(index, 4);
}

TEST(FsPidlList, UnsortedScansAndOwnsListsOnlyWithAnAllocator) {
  TFsPidlList list;
  list.Allocator = ShellMalloc();  // the list frees what it holds (the sanitizer sees leaks)
  // Raw lists go in here, not L's owning pointers: with an allocator set, the list frees its
  // entries, and a second owner would free them again.
  list.Add(IdListFromItems({"z"}));
  list.Add(IdListFromItems({"a"}));
  list.Add(IdListFromItems({"z"}));
  auto z = L({"z"});
  // Of two equal entries the unsorted scan reports the first. Once that is deleted, the remaining
  // "z" has moved from index 2 to 1.
  EXPECT_EQ(list.IndexOf(z.get()), 0);
  list.Delete(0);
  EXPECT_EQ(list.IndexOf(z.get()), 1);
  list.SetSorted(true);  // sorts at once
  EXPECT_EQ(IdListItems(list.Pidls(0)), std::vector<std::string>{"a"});
}

TEST(FsPidlList, FolderOrderUsesTheLow16BitsSigned) {
  // Follows the shell's convention that the order sits in the low 16 bits, read as a signed
  // number. Taken as whole integers, 0x1FFFF and 0x10000 are both positive, so "a" would sort
  // behind "b" and equal lists would count as different.
  struct Comparer : IIdListComparer {
    int CompareIDs(PCItemIDList a, PCItemIDList b) const override {
      // 0x10000 has low bits 0: equal; 0x1FFFF is -1.
      return IdListItems(a)[0] < IdListItems(b)[0] ? 0x1FFFF : (IdListItems(a) == IdListItems(b) ? 0x10000 : 1);
    }
  } comparer;
  auto a = L({"a"}), b = L({"b"});
  TFsPidlList list;
  list.CompareFolder = &comparer;
  list.Duplicates = dupIgnore;
  list.SetSorted(true);
  list.Add(b.get());
  list.Add(a.get());
  // Compares pointers on purpose: the list stores the caller's pointer, not a copy.
  EXPECT_EQ(list.Pidls(0), a.get());
  EXPECT_EQ(list.Add(a.get()), 0);
  EXPECT_EQ(list.Count(), 2);
}

TEST(FsIdListArray, ItemsAndTruncationAtTheBounds) {
  auto abc = L({"a", "b", "c"});
  TFsIdListArray arr(abc.get());
  EXPECT_EQ(arr.Count(), 3);
  EXPECT_EQ(IdListItems(arr.Item(1)), std::vector<std::string>{"b"});
  EXPECT_THROW(arr.Item(3), EShellListError);
  try {
    arr.Item(-1);
  } catch (const EShellListError& e) {
    EXPECT_STREQ(e.what(), "TFsIdListArray - index -1 out of range");
  }
  // The argument is the number of items dropped from the end, not the number kept. Dropping all
  // three leaves just the terminator, and dropping more than there are gives nullptr.
  EXPECT_EQ(IdListItems(arr.Truncated(0)), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(IdListItems(arr.Truncated(1)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(IdListSize(arr.Truncated(3)), 2u);
  EXPECT_EQ(arr.Truncated(4), nullptr);

  TIdListPtr empty(CopyIdList(nullptr, nullptr));
  TFsIdListArray none(empty.get());
  // An empty list still answers index 0, with an empty list, and index 1 gives nullptr instead of
  // an exception. An array over a null list throws even for index 0.
  EXPECT_EQ(IdListSize(none.Item(0)), 2u);
  EXPECT_EQ(none.Item(1), nullptr);
  TFsIdListArray nil(nullptr);
  EXPECT_THROW(nil.Item(0), EShellListError);
}

// ---- "Pidl" values -----------------------------------------------------------------

TEST(PidlValue, RoundTripsAndMalformedValues) {
  auto list = L({"home", "user"});
  std::string stored = WritePidlValue(0, 0, list.get());
  // One byte of kind, four bytes of length, then the list: here 1 + 4 + 14 = 19 bytes.
  EXPECT_EQ(stored.size(), 1u + 4 + IdListSize(list.get()));
  TPidlValue v;
  ASSERT_TRUE(ReadPidlValue(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size(), v));
  EXPECT_EQ(v.Kind, 0);
  EXPECT_EQ(Bytes(v.IdList.get()), Bytes(list.get()));

  std::string special = WritePidlValue(1, 5, nullptr);
  // A special folder takes two bytes, the kind 1 and the folder's number, with no length field.
  EXPECT_EQ(special, std::string("\1\5", 2));
  ASSERT_TRUE(ReadPidlValue(reinterpret_cast<const std::uint8_t*>(special.data()), special.size(), v));
  EXPECT_EQ(v.Kind, 1);
  EXPECT_EQ(v.SpecialFolder, 5);

  // Kind 0 with no list reads back as the desktop's special folder.
  std::string none = WritePidlValue(0, 0, nullptr);
  EXPECT_EQ(none, std::string("\0\0\0\0\0", 5));
  ASSERT_TRUE(ReadPidlValue(reinterpret_cast<const std::uint8_t*>(none.data()), none.size(), v));
  EXPECT_EQ(v.Kind, 1);
  EXPECT_EQ(v.SpecialFolder, 0);
  // v received a list in the first read, so null here also shows that reading into a used value
  // does not leave the old list behind.
  EXPECT_EQ(v.IdList, nullptr);

  // The last entry is the one valid value: the loop below stops before it and it is read by its
  // index 6 afterwards. A new malformed value belongs ahead of it, and that index must then move
  // along.
  const std::string bad[] = {
      std::string(),
      std::string("\1", 1),                               // special folder missing
      std::string("\0\5\0\0", 4),                         // count cut short
      std::string("\0\xff\xff\xff\x7f" "ab", 7),          // count far past the data
      std::string("\0\5\0\0\0\3\0a\0", 9),                // count past the data by one
      std::string("\0\4\0\0\0\3\0a\0", 9),                // bytes without a terminator
      std::string("\0\5\0\0\0\3\0a\0\0", 10) + "x",        // fine: extra bytes after the value
  };
  for (std::size_t i = 0; i + 1 < std::size(bad); ++i) {
    TPidlValue keep;
    // 7 is a kind that none of these values carries, so finding it unchanged proves that a refused
    // read did not write to its output.
    keep.Kind = 7;
    EXPECT_FALSE(ReadPidlValue(reinterpret_cast<const std::uint8_t*>(bad[i].data()), bad[i].size(), keep)) << i;
    EXPECT_EQ(keep.Kind, 7);  // untouched
  }
  EXPECT_TRUE(ReadPidlValue(reinterpret_cast<const std::uint8_t*>(bad[6].data()), bad[6].size(), v));
}

// ---- texts -------------------------------------------------------------------

TEST(ShellTexts, KilobyteTexts) {
  // Sizes round up to whole kilobytes, so a file of one byte does not show as 0KB. 1536 * 1024 + 1
  // bytes is one byte over 1,536KB and becomes 1,537KB.
  struct Case {
    std::int64_t bytes;
    const char* text;
  } cases[] = {{0, "0KB"}, {1, "1KB"}, {1024, "1KB"}, {1025, "2KB"}, {1024 * 1024, "1,024KB"},
               {1536 * 1024 + 1, "1,537KB"}};
  for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.bytes), c.text) << c.bytes;
}

// Only the semicolon separates. Empty parts are dropped, but spaces belong to the mask, even one
// right after a separator.
TEST(ShellTexts, SplitFileMasks) {
  struct Case {
    const char* filter;
    std::vector<std::string> masks;
  } cases[] = {{"*.htm;*.html", {"*.htm", "*.html"}},
               {";;*.png;", {"*.png"}},
               {"", {}},
               {"a b.txt; *.c", {"a b.txt", " *.c"}}};
  for (const auto& c : cases) {
    std::vector<std::string> masks;
    SplitFileMasks(c.filter, masks);
    EXPECT_EQ(masks, c.masks) << c.filter;
  }
}

TEST(ShellTexts, MaskMatchesInAFolder) {
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the masks are matched.
  for (const char* n : {"index.htm", "Page.HTML", "notes.txt"}) std::ofstream((dir.path() / n).string()) << "x";
  std::filesystem::create_directory(dir.path() / "sub.htm");
  // The set must be released with FreeNameSet. From here on the test uses only EXPECT checks,
  // because a failing ASSERT would return early and leak it.
  TNameSet* set = CreateNameSet();
  std::vector<std::string> masks;
  SplitFileMasks("*.htm;*.html", masks);
  for (const auto& m : masks) EXPECT_TRUE(AddMaskMatches(*set, (dir.path() / m).string()));
  // Names are stored in upper case, and NameInSet finds them whatever the case of the name asked
  // for.
  EXPECT_EQ(*set, (TNameSet{"INDEX.HTM", "PAGE.HTML"}));  // folders are no matches
  EXPECT_TRUE(NameInSet(*set, "page.html"));
  EXPECT_FALSE(NameInSet(*set, "notes.txt"));
  // An existing folder without a match answers true and adds nothing;
  // a missing folder answers false.
  EXPECT_TRUE(AddMaskMatches(*set, (dir.path() / "*.png").string()));
  EXPECT_EQ(set->size(), 2u);
  EXPECT_FALSE(AddMaskMatches(*set, (dir.path() / "missing" / "*.png").string()));
  FreeNameSet(set);
}

TEST(ShellTexts, ShortcutTexts) {
  // Case does not matter, modifiers may come in different orders, and "^" stands for Ctrl. Text
  // without a usable key gives 0, even when a modifier was read, as in "Shift+".
  struct Case {
    const char* text;
    TShortCut shortCut;
  } toShortCut[] = {
      {"Ctrl+C", scCtrl | 'C'}, {"ctrl+c", scCtrl | 'C'}, {"^C", scCtrl | 'C'},   {"Shift+", 0},
      {"Del", 46},              {"F2", 113},              {"Shift+Ctrl+F12", scShift | scCtrl | 123},
      {"alt+shift+Left", scAlt | scShift | 37},           {"Nonsense", 0},        {"", 0},
  };
  for (const auto& c : toShortCut) EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;

  // Modifiers are written in the fixed order Shift, Ctrl, Alt. A key without a name is written as
  // "#" and the whole value, modifier bits included: 16384 for Ctrl + 186 = 16570.
  struct Back {
    TShortCut shortCut;
    const char* text;
  } toText[] = {{scCtrl | 123, "Ctrl+F12"}, {8, "BkSp"},  {32, "Space"},   {40, "Down"},
                {96, "0"},                  {105, "9"},   {135, "F24"},     {scShift | scCtrl | scAlt | 'A', "Shift+Ctrl+Alt+A"},
                {186, "#186"},              {scCtrl | 186, "Ctrl+#16570"}};
  for (const auto& c : toText) EXPECT_EQ(ShortCutToText(c.shortCut), c.text) << c.shortCut;
}

TEST(ShellTexts, DefaultKeyTable) {
  const TFsShellControlDefKeyRec* keys = LoadDefaultKeys();
  const char* texts[] = {"Ctrl+A", "Del", "Ctrl+C", "Ctrl+X", "Ctrl+V", "F5", "F2"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(keys[i].Text, texts[i]);
    // The position in the table is the result of DefaultKeyOf, so reordering the entries changes
    // what its callers receive.
    EXPECT_EQ(DefaultKeyOf(keys[i].ShortCut), i);
  }
  // The whole shortcut has to match: Del alone is entry 1, but Shift+Del is not in the table. 0,
  // which TextToShortCut gives for unreadable text, matches no entry either.
  EXPECT_EQ(DefaultKeyOf(scShift | 46), -1);
  EXPECT_EQ(DefaultKeyOf(0), -1);
}

}  // namespace
}  // namespace qx
