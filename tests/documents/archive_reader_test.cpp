#include "documents/archive_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/documents/archive_writer.h"

using namespace qx;
using namespace qx::documents;
using qx::testing::ArchiveMember;
using qx::testing::ArchiveOptions;
using qx::testing::WriteArchive;

namespace {

constexpr std::uint32_t kKey = 0x3A96E05Du;

class ArchiveReaderTest : public ::testing::Test {
 protected:
  // Writes the archive bytes and expands Member from it with Key.
  std::string Expand(const std::string& archive, const std::string& member, std::int32_t key = 0) {
    const std::string path = (dir_.path() / "a.qx0").string();
    qx::testing::Spit(path, archive);
    TMemoryStream out;
    reader.Key = key;
    reader.ExpandMemberToStream(path, out, member);
    return out.Bytes();
  }
  std::string Expand(const std::vector<ArchiveMember>& members, const std::string& member, std::int32_t key = 0,
                     const ArchiveOptions& options = {}) {
    return Expand(WriteArchive(members, options), member, key);
  }

  TCompress reader;
  qx::testing::ScratchDir dir_;
};

std::string Sample(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s;
  while (s.size() < n) s += gen() % 3 == 0 ? "model GDP = C + I + G;\r\n" : std::string(1, static_cast<char>(gen()));
  s.resize(n);
  return s;
}

ArchiveOptions Keyed() {
  ArchiveOptions o;
  o.Key = kKey;
  return o;
}

}  // namespace

TEST_F(ArchiveReaderTest, MembersOfEveryMethodOpenAndLockedExpandByName) {
  const std::string data = Sample(30000, 1);
  for (int method : {kMethodNON, kMethodRLE, kMethodLZH, kMethodLH5}) {
    for (int locked : {0, 1, 2}) {
      std::vector<ArchiveMember> members = {
          {"first.htm", "<p>first</p>", kMethodNON, 0, {}, {}, {}, {}},
          {"sub\\model.QX1", data, method, locked, {}, {}, {}, {}},
          {"last.htm", Sample(500, 2), method, locked, {}, {}, {}, {}},
      };
      const auto key = static_cast<std::int32_t>(kKey);
      EXPECT_EQ(Expand(members, "sub\\model.QX1", key, Keyed()), data) << method << "/" << locked;
      EXPECT_EQ(Expand(members, "SUB/MODEL.qx1", key, Keyed()), data) << method << "/" << locked;
      EXPECT_EQ(Expand(members, "last.htm", key, Keyed()), members[2].Data) << method << "/" << locked;
    }
  }
}

TEST_F(ArchiveReaderTest, CustomMembersGoToTheExpandEvent) {
  const std::vector<ArchiveMember> members = {{"c.txt", "custom bytes", kMethodCUS, 0, {}, {}, {}, {}}};
  ArchiveOptions o;
  o.MethodId = "CUS";
  std::string seenId;
  reader.OnExpand = [&](TStream& dest, TStream& source, std::int32_t sourceSize, std::int32_t destSize,
                        const std::string& id, std::int32_t& checksum) {
    seenId = id;
    std::string buf(static_cast<std::size_t>(sourceSize), '\0');
    source.ReadBuffer(buf.data(), sourceSize);
    EXPECT_EQ(destSize, 12);
    dest.WriteString(buf);
    checksum = static_cast<std::int32_t>(qx::testing::ByteSum(buf));
  };
  EXPECT_EQ(Expand(members, "c.txt", 0, o), "custom bytes");
  EXPECT_EQ(seenId, "CUS");
  // Without a handler nothing is written, and the checksum then fails.
  reader.OnExpand = nullptr;
  EXPECT_THROW(Expand(members, "c.txt", 0, o), EBadChecksum);
}

TEST_F(ArchiveReaderTest, HeaderVerdicts) {
  const std::string good = WriteArchive({{"a", "abc", kMethodNON, 0, {}, {}, {}, {}}});
  // 20 bytes or fewer: nothing, no exception.
  EXPECT_EQ(Expand(good.substr(0, 20), "a"), "");
  EXPECT_EQ(Expand("", "a"), "");

  std::string badMagic = good;
  badMagic[4] = 0x1B;
  EXPECT_THROW(Expand(badMagic, "a"), EInvalidHeader);

  ArchiveOptions type0;
  type0.ArchiveType = 0;
  EXPECT_THROW(Expand({{"a", "abc", kMethodNON, 0, {}, {}, {}, {}}}, "a", 0, type0), EInvalidHeaderArchiveType);

  ArchiveOptions xyz;
  xyz.MethodId = "XYZ";
  try {
    Expand({{"a", "abc", kMethodNON, 0, {}, {}, {}, {}}}, "a", 0, xyz);
    FAIL() << "no exception";
  } catch (const EUnrecognizedCompressionMethod& e) {
    EXPECT_STREQ(e.what(), "Unrecognized compression method: \"XYZ\" in header");
  }
  // A recogniser that accepts the id makes the archive custom.
  reader.OnRecognize = [](const std::string& id, bool& ok) { ok = id == "XYZ"; };
  EXPECT_EQ(reader.MethodIndex("XYZ"), kMethodCUS);
  EXPECT_EQ(Expand({{"a", "abc", kMethodNON, 0, {}, {}, {}, {}}}, "a", 0, xyz), "abc");
  EXPECT_EQ(reader.MethodIndex("LH5"), kMethodLH5);
  EXPECT_THROW(reader.MethodIndex("lh5"), EUnrecognizedCompressionMethod);  // ids are compared exactly
}

TEST_F(ArchiveReaderTest, BuildArchiveHeaderLaysOutTheFields) {
  std::uint8_t h[kArchiveHeaderSize];
  reader.Key = 5;
  reader.BuildArchiveHeader(h, "LZH", 0x01020304, caMulti);
  const std::string bytes(reinterpret_cast<const char*>(h), sizeof h);
  EXPECT_EQ(bytes, std::string("QUOR\x1ALZH\x04\x03\x02\x01\x01\0\0\0\0\x02\0\0\0", 21));
  reader.Key = 0;
  reader.BuildArchiveHeader(h, "NON", 0, caMulti);
  EXPECT_EQ(h[17], 0);
}

TEST_F(ArchiveReaderTest, KeyVerdicts) {
  const auto key = static_cast<std::int32_t>(kKey);
  const std::string data = Sample(5000, 3);
  for (int method : {kMethodNON, kMethodLZH, kMethodLH5}) {
    for (int locked : {1, 2}) {
      const std::vector<ArchiveMember> m = {{"x", data, method, locked, {}, {}, {}, {}}};
      EXPECT_THROW(Expand(m, "x", 0, Keyed()), EInvalidKey) << method << "/" << locked;
      EXPECT_THROW(Expand(m, "x", key + 1, Keyed()), EInvalidKey) << method << "/" << locked;
      EXPECT_EQ(Expand(m, "x", key, Keyed()), data);
    }
  }
  // A wrong key that breaks the LH5 tables is reported as a key failure;
  // the same broken tables in an open member are reported as they are.
  const std::vector<ArchiveMember> lh5 = {{"x", data, kMethodLH5, 2, {}, {}, {}, {}}};
  EXPECT_THROW(Expand(lh5, "x", 0x7FFFFFFF, Keyed()), EInvalidKey);
  ArchiveMember broken{"x", data, kMethodLH5, 0, {}, {}, {}, {}};
  broken.Stored = std::string("\x00\x01\xFF\xFF\xFF\xFF", 6);
  EXPECT_THROW(Expand({broken}, "x"), ELZHBadDecodeTable);
}

TEST_F(ArchiveReaderTest, TheKeyCountStartsAfreshWithEveryMember) {
  // Stored lengths that are not multiples of four: a count carried over
  // from one member to the next would garble the second.
  const std::vector<ArchiveMember> m = {{"a", "abcde", kMethodNON, 2, {}, {}, {}, {}},
                                        {"b", "fghijkl", kMethodNON, 2, {}, {}, {}, {}},
                                        {"a", "mn", kMethodRLE, 2, {}, {}, {}, {}}};
  const auto key = static_cast<std::int32_t>(kKey);
  EXPECT_EQ(Expand(m, "b", key, Keyed()), "fghijkl");
  EXPECT_EQ(Expand(m, "a", key, Keyed()), "abcdemn");
  // The stored bytes really are combined: read as an open member they are not the text.
  EXPECT_NE(qx::testing::StoredBytes(m[1], kKey), "fghijkl");
}

TEST_F(ArchiveReaderTest, ChecksumVerdicts) {
  ArchiveMember wrong{"x", "hello", kMethodRLE, 0, {}, {}, {}, {}};
  wrong.Checksum = 1234;
  EXPECT_THROW(Expand({wrong}, "x"), EBadChecksum);
  // The bytes written before the verdict stay in the stream.
  const std::string path = (dir_.path() / "w.qx0").string();
  qx::testing::Spit(path, WriteArchive({wrong}));
  TMemoryStream out;
  EXPECT_THROW(reader.ExpandMemberToStream(path, out, "x"), EBadChecksum);
  EXPECT_EQ(out.Bytes(), "hello");

  ArchiveMember stored{"x", "whatever", kMethodNON, 0, 0u, {}, {}, {}};
  EXPECT_EQ(Expand({stored}, "x"), "whatever");  // stored without a checksum
  ArchiveMember rleZero{"x", "whatever", kMethodRLE, 0, 0u, {}, {}, {}};
  EXPECT_THROW(Expand({rleZero}, "x"), EBadChecksum);
  // A truncated member fails its checksum.
  ArchiveMember cut{"x", Sample(3000, 4), kMethodLH5, 0, {}, {}, {}, {}};
  std::string archive = WriteArchive({cut});
  archive.resize(archive.size() - 200);
  EXPECT_THROW(Expand(archive, "x"), EBadChecksum);
}

TEST_F(ArchiveReaderTest, TheWalk) {
  const std::vector<ArchiveMember> m = {
      {"about.rtf", "one", kMethodNON, 0, {}, {}, {}, {}},
      {"b.htm", "two", kMethodRLE, 0, {}, {}, {}, {}},
      {"ABOUT.RTF", "three", kMethodLH5, 0, {}, {}, {}, {}},
  };
  EXPECT_EQ(Expand(m, "About.Rtf"), "onethree");  // every match, appended
  EXPECT_EQ(Expand(m, "missing.htm"), "");
  ArchiveOptions shortTotal;
  shortTotal.Total = 4;  // the walk stops once the sum reaches the total
  EXPECT_EQ(Expand(m, "b.htm", 0, shortTotal), "two");
  EXPECT_EQ(Expand(m, "about.rtf", 0, shortTotal), "one");
  shortTotal.Total = 3;
  EXPECT_EQ(Expand(m, "b.htm", 0, shortTotal), "");
  ArchiveOptions noTotal;
  noTotal.Total = 0;
  EXPECT_EQ(Expand(m, "about.rtf", 0, noTotal), "");
}

TEST_F(ArchiveReaderTest, TheNextMemberFollowsStoredDataThatTheExpanderLeftUnread) {
  // The first member's stored data runs on past its expanded size.
  ArchiveMember first{"a", "x", kMethodLH5, 0, {}, {}, {}, {}};
  first.Stored = qx::testing::Lh5Compress("x") + std::string(9000, 'J');
  ArchiveMember lzh{"b", "", kMethodLZH, 0, {}, {}, {}, {}};
  lzh.Data = "abcabcabc";
  lzh.Stored = qx::testing::LzhCompress(lzh.Data) + std::string(20, 'K');
  const std::vector<ArchiveMember> m = {first, lzh, {"c", "last", kMethodNON, 0, {}, {}, {}, {}}};
  EXPECT_EQ(Expand(m, "a"), "x");
  EXPECT_EQ(Expand(m, "b"), "abcabcabc");
  EXPECT_EQ(Expand(m, "c"), "last");
}

TEST_F(ArchiveReaderTest, SizesThatCannotBeRightEndTheWalkQuietly) {
  const ArchiveMember last{"z", "last", kMethodNON, 0, {}, {}, {}, {}};
  ArchiveMember negativeStored{"a", "abc", kMethodNON, 0, {}, {}, -25, {}};
  ArchiveMember negativeExpanded{"a", "abc", kMethodNON, 0, {}, -3, {}, {}};
  ArchiveMember huge{"a", "abc", kMethodLZH, 0, {}, 0x7FFFFFFF, {}, {}};
  ArchiveOptions big;
  big.Total = 0x7FFFFFFF;
  for (const ArchiveMember* bad : {&negativeStored, &negativeExpanded, &huge}) {
    EXPECT_EQ(Expand({*bad, last}, "z", 0, big), "");
    if (bad != &huge) {
      EXPECT_EQ(Expand({*bad, last}, "a", 0, big), "");
    }
  }
  // The member asked for, claiming more than a document may be, is not taken
  // for missing: the reader says it is too large.
  EXPECT_THROW(Expand({huge, last}, "a", 0, big), EMemberTooLarge);
  // A negative name length.
  std::string archive = WriteArchive({last}, big);
  archive[21] = '\xFF';
  archive[22] = '\xFF';
  EXPECT_EQ(Expand(archive, "z"), "");
  // A truncated member header or name.
  archive = WriteArchive({last}, big);
  EXPECT_EQ(Expand(archive.substr(0, 21 + 20), "z"), "");
  EXPECT_EQ(Expand(archive.substr(0, 21 + 25), "z"), "");
  // Stored data that runs past the end of the file.
  ArchiveMember longer{"z", "last", kMethodNON, 0, 0u, {}, 1000, {}};
  EXPECT_EQ(Expand({longer}, "z", 0, big), "last");
}

TEST_F(ArchiveReaderTest, ADocumentExpandsToNoMoreThanTheLimit) {
  reader.MaxExpandedSize = 1000;
  // A member that claims more ends the walk; asked for, it is too large.
  const ArchiveMember tooLarge{"a", std::string(1001, 'x'), kMethodLH5, 0, {}, {}, {}, {}};
  EXPECT_THROW(Expand({tooLarge}, "a"), EMemberTooLarge);
  EXPECT_EQ(Expand({tooLarge, {"b", "after", kMethodNON, 0, {}, {}, {}, {}}}, "b"), "");
  EXPECT_EQ(Expand({{"a", std::string(1000, 'x'), kMethodLH5, 0, {}, {}, {}, {}}}, "a"), std::string(1000, 'x'));
  // A run-length member whose runs go on past what it claims stops at the
  // limit and fails its checksum.
  std::string runs = "X";
  for (int i = 0; i < 300; ++i) runs += "\x94\xFF";
  ArchiveMember flood{"a", "X", kMethodRLE, 0, 0u, {}, {}, runs};
  reader.MaxExpandedSize = 1000;
  const std::string path = (dir_.path() / "f.qx0").string();
  qx::testing::Spit(path, WriteArchive({flood}));
  TMemoryStream out;
  EXPECT_THROW(reader.ExpandMemberToStream(path, out, "a"), EBadChecksum);
  EXPECT_EQ(out.Size(), 1000);
  // The limit holds for all the members of a name together.
  const std::vector<ArchiveMember> twice = {{"a", std::string(600, 'y'), kMethodLZH, 0, {}, {}, {}, {}},
                                            {"a", std::string(600, 'z'), kMethodLZH, 0, {}, {}, {}, {}}};
  EXPECT_THROW(Expand(twice, "a"), EMemberTooLarge);
  reader.MaxExpandedSize = 1200;
  EXPECT_EQ(Expand(twice, "a"), std::string(600, 'y') + std::string(600, 'z'));
}

TEST_F(ArchiveReaderTest, AMissingArchiveRaisesTheFileOpenError) {
  TMemoryStream out;
  EXPECT_THROW(reader.ExpandMemberToStream((dir_.path() / "none.qx0").string(), out, "a"), EFOpenError);
}

TEST_F(ArchiveReaderTest, TargetPathEndsWithABackslash) {
  reader.SetTargetPath("c:\\out");
  EXPECT_EQ(reader.TargetPath(), "c:\\out\\");
  reader.SetTargetPath("c:\\out\\");
  EXPECT_EQ(reader.TargetPath(), "c:\\out\\");
}
