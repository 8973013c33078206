#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tempdir.h"

namespace qx {
namespace {

using StreamsTest = qx::testing::TempDirTest;

TEST_F(StreamsTest, MemoryStreamReadWriteSeekAndSize) {
  TMemoryStream m;
  m.WriteString("hello");
  EXPECT_EQ(m.Size(), 5);
  EXPECT_EQ(m.Position(), 5);
  m.SetPosition(8);  // past the end: a write fills the gap with zeros
  m.WriteString("!");
  EXPECT_EQ(m.Bytes(), std::string("hello\0\0\0!", 9));
  m.Seek(-4, SeekOrigin::End);
  char buf[4];
  m.ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), std::string("\0\0\0!", 4));
  EXPECT_EQ(m.Read(buf, 4), 0);
  EXPECT_THROW(m.ReadBuffer(buf, 1), EReadError);
  EXPECT_THROW(m.Seek(-1, SeekOrigin::Beginning), EStreamError);
  m.SetSize(2);
  EXPECT_EQ(m.Bytes(), "he");
  EXPECT_EQ(m.Position(), 2);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  // A position whose end cannot be represented is a write error, not a wrap.
  m.SetPosition(std::numeric_limits<std::int64_t>::max() - 1);
  EXPECT_THROW(m.WriteString("ab"), EWriteError);
}

TEST_F(StreamsTest, FileStreamRoundTripAndErrors) {
  const std::string name = Path("data.bin");
  {
    TFileStream f(name, FileMode::Create);
    const std::string bytes("a\0b\r\n\x1a z", 8);
    f.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(f.Size(), 8);
    f.SetPosition(1);
    char c = 'x';
    f.ReadBuffer(&c, 1);
    EXPECT_EQ(c, '\0');
    f.Commit();
  }
  EXPECT_EQ(ReadFileBytes(name), std::string("a\0b\r\n\x1a z", 8));
  {
    TFileStream f(name, FileMode::OpenRead);
    char buf[16];
    EXPECT_THROW(f.ReadBuffer(buf, 9), EReadError);  // short read
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);  // read-only
  }
  EXPECT_THROW(TFileStream(Path("missing"), FileMode::OpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(Path("no/such/dir/f"), FileMode::Create), EFCreateError);
  EXPECT_THROW(TFileStream(dir_, FileMode::OpenRead), EFOpenError);  // a folder
  try {
    TFileStream f(Path("missing"), FileMode::OpenRead);
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + Path("missing") + "\". ", 0), 0u) << e.what();
  }

  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(m.Size(), 8);
  m.SaveToFile(Path("copy.bin"));
  EXPECT_EQ(ReadFileBytes(Path("copy.bin")), m.Bytes());
  TMemoryStream m2;
  m2.CopyFrom(m, 0);
  EXPECT_EQ(m2.Bytes(), m.Bytes());
}

TEST(LineReader, SplitsLinesLikeTextFiles) {
  const struct {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},                             // last line without line end counts
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},                     // LF alone
      {"a\r\n\r\nb", {"a", "", "b"}},           // empty line kept
      {"a\rb\n", {"a\rb"}},                     // a lone CR is text
      {"a\r\nb\x1a" "c\r\nd", {"a", "b"}},      // Ctrl-Z ends the data
      {"\x1a" "abc", {}},
      {"x\r", {"x"}},                           // CR before the end of data
      {std::string("n\0l\n", 4), {std::string("n\0l", 3)}},
  };
  for (const auto& c : cases) {
    LineReader r(c.data);
    std::vector<std::string> got;
    std::string line;
    while (r.ReadLine(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << ::testing::PrintToString(c.data);
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.LineNumber(), static_cast<int>(c.lines.size()));
    EXPECT_FALSE(r.ReadLine(line));
    EXPECT_EQ(line, "");
  }
}

TEST(LineReader, MaxLengthCutsTheLineAndDropsTheRest) {
  LineReader r("abcdefgh\r\nxy\r\n");
  std::string line;
  ASSERT_TRUE(r.ReadLine(line, 3));
  EXPECT_EQ(line, "abc");
  ASSERT_TRUE(r.ReadLine(line, 3));
  EXPECT_EQ(line, "xy");
  EXPECT_TRUE(r.Eof());
}

// A position-dependent byte filter, as a scrambled file format would use:
// applying it twice gives the bytes back.
void XorFilter(char* data, std::size_t size, std::uint64_t offset) {
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(data[i] ^ static_cast<char>(0x5A + ((offset + i) % 7)));
}

TEST(LineWriter, WritesCrLfAndFiltersInOrder) {
  TMemoryStream plain;
  LineWriter w(plain);
  w.Write("ab");
  w.WriteLine("c");
  w.WriteLine();
  w.WriteLine("last");
  EXPECT_EQ(plain.Bytes(), "abc\r\n\r\nlast\r\n");
  EXPECT_EQ(w.BytesWritten(), 13u);

  // The filter must see the same byte offsets whether the text comes in one
  // piece or many, and the reader must undo it.
  TMemoryStream scrambled;
  LineWriter sw(scrambled, XorFilter);
  sw.Write("ab");
  sw.WriteLine("c");
  sw.WriteLine();
  sw.WriteLine("last");
  EXPECT_NE(scrambled.Bytes(), plain.Bytes());
  std::string once = plain.Bytes();
  XorFilter(once.data(), once.size(), 0);
  EXPECT_EQ(scrambled.Bytes(), once);

  LineReader r(scrambled.Bytes(), XorFilter);
  EXPECT_EQ(r.ReadLine(), "abc");
  EXPECT_EQ(r.ReadLine(), "");
  EXPECT_EQ(r.ReadLine(), "last");
  EXPECT_TRUE(r.Eof());
}

}  // namespace
}  // namespace qx
