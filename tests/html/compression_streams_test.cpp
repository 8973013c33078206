/*
 * Sends generated data through the compression and decompression streams over memory streams and
 * checks the bytes, the errors and the seek rules. Compress and Decompress are the round trip the
 * tests share; Sample supplies data that is the same on every run. A compressed stream is complete
 * only once its compressor is destroyed, so the tests close it in an inner scope before reading
 * the bytes.
 */
#include "html/compression_streams.h"

#include <gtest/gtest.h>

#include <random>

namespace qx::html {
namespace {

// Every seventh byte is pseudo-random and the others are runs of letters, so the data shrinks but
// not to nothing. The fixed seed makes a failure repeatable.
std::string Sample(std::size_t n) {
  std::string s(n, '\0');
  std::mt19937 rng(42);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 7 == 0 ? rng() : 'a' + (i / 13) % 26);
  return s;
}

std::string Compress(const std::string& data, std::size_t piece = 1000) {
  TMemoryStream out;
  {
    TZCompressionStream z(out, TCompressionLevel::BestCompression);
    for (std::size_t i = 0; i < data.size(); i += piece)
      z.WriteBuffer(data.data() + i, static_cast<std::int64_t>(std::min(piece, data.size() - i)));
    // Position counts the bytes put in, not the compressed bytes written out.
    EXPECT_EQ(z.Position(), static_cast<std::int64_t>(data.size()));
  }
  return out.Bytes();
}

std::string Decompress(const std::string& packed) {
  TMemoryStream in(packed);
  TZDecompressionStream z(in);
  std::string out;
  char buf[5000];
  for (;;) {
    const std::int64_t n = z.Read(buf, sizeof buf);
    out.append(buf, static_cast<std::size_t>(n));
    // A short read marks the end. When the length is a multiple of 5000, as with 3000000, one more
    // read returns 0 and ends the loop.
    if (n < static_cast<std::int64_t>(sizeof buf)) break;
  }
  return out;
}

TEST(CompressionStreamTest, RoundTripsAcrossBufferBoundaries) {
  for (std::size_t n : {0u, 1u, 65535u, 65536u, 65537u, 3000000u}) {
    const std::string data = Sample(n);
    // Sizes divisible by 3 (0, 65535, 3000000) go in pieces of 4093; the others fit in a single
    // write.
    const std::string packed = Compress(data, n % 3 == 0 ? 4093 : 65536 * 2);
    EXPECT_GE(packed.size(), 8u) << n;  // even nothing gives a whole stream
    EXPECT_EQ(Decompress(packed), data) << n;
  }
}

TEST(CompressionStreamTest, ReadsEndAtTheEndOfTheCompressedData) {
  const std::string packed = Compress("hello, world") + "trailing bytes that are no part of it";
  EXPECT_EQ(Decompress(packed), "hello, world");
  TMemoryStream empty;
  TZDecompressionStream z(empty);
  char c;
  // An empty source reads as an end of data, not as an error.
  EXPECT_EQ(z.Read(&c, 1), 0);
}

TEST(CompressionStreamTest, CorruptDataRaisesADataError) {
  std::string packed = Compress(Sample(1000));
  // The damage lies past the start of the stream, so decoding begins normally and fails in the
  // data.
  packed[5] = static_cast<char>(packed[5] ^ 0x55);
  packed[6] = static_cast<char>(packed[6] ^ 0x55);
  try {
    Decompress(packed);
    FAIL() << "no error";
  } catch (const EZDecompressionError& e) {
    EXPECT_EQ(std::string(e.what()), "data error");
  }
  EXPECT_THROW(Decompress("\x78\x9c\xff\xff"), EZDecompressionError);
}

TEST(CompressionStreamTest, SeekRules) {
  const std::string data = Sample(20000);
  TMemoryStream in(Compress(data));
  TZDecompressionStream z(in);
  char buf[10];
  z.ReadBuffer(buf, 10);
  EXPECT_EQ(std::string(buf, 10), data.substr(0, 10));
  EXPECT_EQ(z.Seek(0, SeekOrigin::Beginning), 0);
  z.ReadBuffer(buf, 10);
  EXPECT_EQ(std::string(buf, 10), data.substr(0, 10));
  // At position 10 an absolute seek to 10 is refused while 11 is accepted. Apart from the rewind
  // to 0, only forward moves work, and a relative seek returns the new absolute position, 11 + 100
  // = 111.
  EXPECT_THROW(z.Seek(10, SeekOrigin::Beginning), EZDecompressionError);
  EXPECT_EQ(z.Seek(11, SeekOrigin::Beginning), 11);
  EXPECT_EQ(z.Seek(100, SeekOrigin::Current), 111);
  z.ReadBuffer(buf, 1);
  EXPECT_EQ(buf[0], data[111]);
  EXPECT_THROW(z.Seek(-1, SeekOrigin::Current), EZDecompressionError);
  EXPECT_THROW(z.Size(), EZDecompressionError);
  EXPECT_THROW(z.Write(buf, 1), EZDecompressionError);
  // The target lies beyond the 20000 bytes, so the data runs out on the way and a read error is
  // raised in place of a seek error.
  EXPECT_THROW(z.Seek(30000, SeekOrigin::Current), EReadError);

  TMemoryStream out;
  TZCompressionStream c(out);
  EXPECT_THROW(c.Read(buf, 1), EZCompressionError);
  EXPECT_THROW(c.Seek(1, SeekOrigin::Current), EZCompressionError);
}

TEST(CompressionStreamTest, TheBaseStreamIsPutBackWhenMovedBetweenCalls) {
  const std::string data = Sample(200000);
  TMemoryStream in(Compress(data));
  TZDecompressionStream z(in);
  int progress = 0;
  z.OnProgress = [&progress](TCustomZStream&) { ++progress; };
  std::string got(100, '\0');
  z.ReadBuffer(got.data(), 100);
  // The next read must go on with byte 100 of the data, wherever the source was left.
  in.SetPosition(0);  // someone else reads the source meanwhile
  std::string more(100, '\0');
  z.ReadBuffer(more.data(), 100);
  EXPECT_EQ(got + more, data.substr(0, 200));
  EXPECT_GE(progress, 1);

  TMemoryStream out;
  {
    TZCompressionStream c(out);
    c.WriteBuffer("abc", 3);
    // The move to 0 must not make later output overwrite the start of the compressed data.
    out.SetPosition(0);
    c.WriteBuffer("def", 3);
  }
  EXPECT_EQ(Decompress(out.Bytes()), "abcdef");
}

}  // namespace
}  // namespace qx::html
