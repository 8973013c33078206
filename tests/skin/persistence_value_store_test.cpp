/*
 * Checks the store that keeps named string and binary values under keys, mostly by comparing its
 * file image byte for byte. The expected images are built by hand from a 16-byte header,
 * fixed-width records and a closing block equal to the header, so a change of layout shows up here
 * at once. Values go in under the key opened last, pass through bytes or a disk file, and are read
 * back from a second store that must open the key again. Other tests load damaged images, make
 * saves fail and look up names in the ini variant.
 */
#include "skin/persistence_value_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/file_replacement.h"
#include "platform/core/streams.h"
#include "tests/common/failing_disk.h"

namespace qx {
namespace {

// The count constructor is needed because a literal of zero bytes would end at its first zero.
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }
const std::string kHeader = "03" + Zeros(14);

// One stored record as the file lays it out.
std::string Record(std::string name, std::string key, char type, std::uint32_t size, std::string data) {
  // A record is 4 marker bytes, 24 of name, 64 of key, 1 of type, 4 of size and 4 of data marker,
  // 101 in all before the data. Name and key must fit their fields, since the padding length is an
  // unsigned subtraction.
  std::string rec = "||++";
  rec += name + Zeros(24 - name.size());
  rec += key + Zeros(64 - key.size());
  rec += type;
  // The size goes out lowest byte first: 4 becomes 04 00 00 00. It is passed separately from the
  // data so that tests can make the two disagree.
  for (int i = 0; i < 4; ++i) rec += static_cast<char>((size >> (8 * i)) & 0xFF);
  return rec + "||->" + data;
}

TEST(OxpFile, EmptyStoreIsHeaderAndTrailer) {
  ToxRegFile store;
  const std::string bytes = store.SaveToBytes();
  EXPECT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes, kHeader + kHeader);
}

TEST(OxpFile, StringAndBinaryValueGoldenBytes) {
  ToxRegFile store;
  store.OpenKey("Doc1FavForm\\oxPersist1");
  store.WriteString("Title", "abc");
  const char bin[] = {1, 0, 2};
  store.WriteBinaryData("Blob", bin, 3);
  // The stored size counts the closing zero, so "abc" takes 4 bytes.
  EXPECT_EQ(store.GetDataSize("Title"), 4u);
  const std::string expected = kHeader + Record("Title", "Doc1FavForm\\oxPersist1", 1, 4, std::string("abc\0", 4)) +
                               Record("Blob", "Doc1FavForm\\oxPersist1", 2, 3, std::string(bin, 3)) + kHeader;
  EXPECT_EQ(store.SaveToBytes(), expected);

  ToxRegFile back;
  back.LoadFromBytes(expected);
  // Key and value name are both looked up in another case than they were stored in. The later save
  // must still give the original spelling.
  back.OpenKey("doc1favform\\OXPERSIST1");
  EXPECT_EQ(back.ReadString("title"), "abc");
  char buf[8] = {};
  EXPECT_EQ(back.ReadBinaryData("Blob", buf, sizeof buf), 3u);
  EXPECT_EQ(std::string(buf, 3), std::string(bin, 3));
  EXPECT_EQ(back.SaveToBytes(), expected);
}

TEST(OxpFile, NamesKeysAndLookups) {
  ToxRegFile store;
  // Leading, trailing and doubled backslashes drop out of the key.
  store.OpenKey("\\a\\\\b\\");
  EXPECT_EQ(store.CurrentKey(), "a\\b");
  store.OpenKey("k");
  // The name field has 24 bytes and the last is kept for a zero, so 30 letters are cut to 23.
  // Lookups cut the name they are given in the same way, which is why the long name still finds
  // its value.
  const std::string longName(30, 'n');
  store.WriteString(longName, "one");
  EXPECT_EQ(store.Values().back().Name, std::string(23, 'n'));
  store.WriteString(std::string(23, 'n') + "different", "two");  // same first 23: replaces
  EXPECT_EQ(store.Values().size(), 1u);
  EXPECT_EQ(store.ReadString(longName), "two");

  store.OpenKey("other");
  store.WriteString(longName, "three");
  EXPECT_EQ(store.Values().size(), 2u);
  EXPECT_EQ(store.ReadString(longName), "three");
  // Deleting touches the open key only: the value of the same name under "k" is still there
  // afterwards.
  EXPECT_TRUE(store.DeleteValue(longName));
  EXPECT_FALSE(store.ValueExists(longName));
  store.OpenKey("k");
  EXPECT_EQ(store.ReadString(longName), "two");
  // Kinds do not mix: a string value reads as no binary data and back.
  EXPECT_EQ(store.ReadBinaryData(longName, nullptr, 0), 0u);

  const char big[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  store.WriteBinaryData("big", big, 10);
  char small[4] = {};
  // The result is the full stored size, 10, although only 4 bytes fit the buffer. A caller has to
  // compare it with the buffer size to notice a short read.
  EXPECT_EQ(store.ReadBinaryData("big", small, 4), 10u);
  EXPECT_EQ(std::string(small, 4), std::string(big, 4));
}

TEST(OxpFile, DamagedFilesLoadAsFarAsTheyAreSound) {
  const std::string a = Record("A", "k", 1, 2, std::string("x\0", 2));
  const std::string b = Record("B", "k", 1, 2, std::string("y\0", 2));
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;  // values that load, in order
    std::string readA;               // ReadString("A") under "k"
  };
  // With no data the record ends in its data marker, so overwriting the last four bytes spoils
  // just that marker while the size still claims 7.
  std::string noMarker = Record("B", "k", 1, 7, "");
  noMarker.replace(noMarker.size() - 4, 4, "xxxx");
  const Case cases[] = {
      {"wrong header", "04" + Zeros(14) + a + kHeader, {}, ""},
      {"shorter than a header", "0", {}, ""},
      {"record cut short", kHeader + a + b.substr(0, 50), {"A"}, "x"},
      {"data cut short", kHeader + a + b.substr(0, b.size() - 1), {"A"}, "x"},
      {"missing data marker", kHeader + a + noMarker + kHeader, {"A", "B"}, "x"},
      {"duplicate: the first wins", kHeader + a + Record("A", "k", 1, 2, std::string("z\0", 2)) + kHeader, {"A", "A"}, "x"},
      {"absurd size", kHeader + Record("A", "k", 2, 0xFFFFFFF0u, "abc") + kHeader, {}, ""},
      {"string without its zero", kHeader + Record("A", "k", 1, 3, "xyz") + kHeader, {"A"}, "xyz"},
      {"name and key without zeros", kHeader + Record(std::string(24, 'A'), std::string(64, 'k'), 1, 1, std::string(1, '\0')) + kHeader,
       {std::string(23, 'A')}, ""},
  };
  // Loading never reports an error here; what counts is which records survive. Duplicates both
  // stay in the list, but a read finds the earlier one, "x" and not "z".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToxRegFile store;
    store.LoadFromBytes(c.bytes);
    std::vector<std::string> names;
    for (const auto& v : store.Values()) names.push_back(v.Name);
    EXPECT_EQ(names, c.names);
    store.OpenKey("k");
    EXPECT_EQ(store.ReadString("A"), c.readA);
  }
  // The record whose data marker was missing keeps its size but has no data.
  ToxRegFile store;
  store.LoadFromBytes(kHeader + noMarker);
  store.OpenKey("k");
  EXPECT_EQ(store.GetDataSize("B"), 7u);
  EXPECT_EQ(store.ReadString("B"), "");
  EXPECT_EQ(store.Values().back().Key, "k");
  EXPECT_EQ(std::string(store.CurrentKey()), "k");
}

TEST(OxpFile, AFailedSaveKeepsTheOldFile) {
  // The process number in the folder name keeps test runs going on at the same time apart.
  const auto dir = std::filesystem::temp_directory_path() / ("oxp_save_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "prog.oxp").string();
  ToxRegFile store;
  store.OpenKey("k");
  store.WriteString("v", "old");
  store.SaveToFile(path);
  // The temporary file cannot be made: the save fails loudly and the file stays.
  FileWriteFault before = SetFileWriteFault([](FileWriteStep step, const std::string&) {
    // Only the create step fails; 0 lets the other steps go ahead.
    return step == FileWriteStep::Create ? EACCES : 0;
  });
  // The store in memory now holds "new" while the file holds "old", so the check below needs a
  // fresh store loaded from disk.
  store.WriteString("v", "new");
  EXPECT_THROW(store.SaveToFile(path), EStreamError);
  // The earlier hook goes back before anything else is written, or later saves in this process
  // would fail too.
  SetFileWriteFault(std::move(before));
  ToxRegFile back;
  back.LoadFromFile(path);
  back.OpenKey("k");
  EXPECT_EQ(back.ReadString("v"), "old");
  // Nothing but the file itself is left in the folder (no "<name>.tmp").
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"prog.oxp"});
  std::filesystem::remove_all(dir);
}

// The parameter is the disk condition under which the save is tried.
class OxpFileOnAFailingDisk : public ::testing::TestWithParam<qx::testing::DiskCondition> {};

// The persistence file's save as every other writer of the program: the
// file stays byte for byte, and the message names it and gives the reason.
TEST_P(OxpFileOnAFailingDisk, KeepsTheOldFileAndSaysWhichAndWhy) {
  // A condition that this machine cannot produce skips the test with the reason instead of failing
  // it.
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  // The writer hands back the exception's text, or an empty string when the save went through, so
  // the shared check can examine the message without knowing the store.
  const qx::testing::WriterCase save{"ToxRegFile::SaveToFile",
                                 [](const std::string& path, const std::string& payload) {
                                   ToxRegFile store;
                                   store.OpenKey("Form\\oxPersist1");
                                   store.WriteString("Big", payload);
                                   try {
                                     store.SaveToFile(path);
                                     return std::string();
                                   } catch (const std::exception& e) {
                                     return std::string(e.what());
                                   }
                                 },
                                 "prog.oxp"};
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), {save});
}

// Each disk condition becomes a test of its own, named after the condition.
INSTANTIATE_TEST_SUITE_P(Disk, OxpFileOnAFailingDisk, ::testing::ValuesIn(testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

TEST(OxpIniFile, ValueExistsIgnoresCase) {
  const auto path = (std::filesystem::temp_directory_path() / ("oxp_ini_" + std::to_string(::getpid()) + ".ini")).string();
  ToxIniFile ini(path);
  ini.WriteString("Form\\Persist", "Title", "x");
  // Only the value name changes case here; the section is spelled as it was written.
  EXPECT_TRUE(ini.ValueExists("Form\\Persist", "TITLE"));
  EXPECT_FALSE(ini.ValueExists("Form\\Persist", "Other"));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace qx
