#include "documents/archive_codecs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/documents/archive_writer.h"

using namespace qx;
using namespace qx::documents;
using qx::testing::BitWriter;
using qx::testing::ByteSum;

namespace {

struct Expanded {
  std::string Bytes;
  std::uint32_t Sum = 0;
};

Expanded Expand(int method, const std::string& stored, std::int64_t expandedSize, std::uint32_t key = 0,
                bool combine = false, const TShowProgressEvent& progress = nullptr) {
  TCompThreadSafety pipe;
  TMemoryStream in(stored);
  TMemoryStream out;
  Expanded e;
  e.Sum =
      RunCodec(pipe, out, in, combine, key, method, expandedSize, static_cast<std::int64_t>(stored.size()), progress);
  e.Bytes = out.Bytes();
  return e;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::string RandomBytes(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() % static_cast<unsigned>(alphabet));
  return s;
}

std::string Text(std::size_t n) {
  static const char* words[] = {"model ",  "equation ", "variable ", "GDP ",        "consumption ", "= ",
                                "0.75 * ", "(-1) ",     "\r\n",      "investment ", "<p>",          "</p>"};
  std::mt19937 gen(7);
  std::string s;
  while (s.size() < n) s += words[gen() % 12];
  s.resize(n);
  return s;
}

}  // namespace

TEST(PercentOfTest, SmallAndLargeTotals) {
  EXPECT_EQ(PercentOf(1, 3), 33);
  EXPECT_EQ(PercentOf(50000, 100000), 50);
  EXPECT_EQ(PercentOf(150000, 300000), 50);  // done div (total div 100)
  EXPECT_EQ(PercentOf(299999, 300001), 99);
}

// ---- RLE: the stream rules ----------------------------------------------------------

TEST(RleTest, ExpandsAndCompressesTheWorkedStreams) {
  const std::string x300(300, 'X');
  struct Case {
    std::string plain;
    std::string stored;
  } cases[] = {
      {"AAAAB", Bytes({'A', 0x94, 4, 'B'})},
      {"AAB", "AAB"},
      {Bytes({0x94}), Bytes({0x94, 0})},
      {x300, Bytes({'X', 0x94, 255, 'X', 0x94, 45})},
      {Bytes({'A', 0x94, 0x94}), Bytes({'A', 0x94, 0, 0x94, 0})},  // the escape byte never runs
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qx::testing::RleCompress(c.plain), c.stored) << c.plain.size();
    const Expanded e = Expand(kMethodRLE, c.stored, static_cast<std::int64_t>(c.plain.size()));
    EXPECT_EQ(e.Bytes, c.plain) << c.plain.size();
    EXPECT_EQ(e.Sum, ByteSum(c.plain));
  }
}

TEST(RleTest, LoneEscapeAtTheEndAndARunAfterAnEscape) {
  EXPECT_EQ(Expand(kMethodRLE, Bytes({'A', 0x94}), 0).Bytes, Bytes({'A', 0x94}));
  // After a run the previous byte counts as 0x94.
  EXPECT_EQ(Expand(kMethodRLE, Bytes({'A', 0x94, 3, 0x94, 3}), 0).Bytes, Bytes({'A', 'A', 'A', 0x94, 0x94}));
}

// ---- LZH: streams worked out from the initial tree -----------------------------------

TEST(LzhTest, ExpandsHandMadeStreams) {
  // The literal "A" (65) with the initial tree: leaf 65 hangs below nodes
  // 346, 487, 557, 592, 610, 619, 623 and 625: code 1 1 1 0 0 1 1 0 1.
  EXPECT_EQ(Expand(kMethodLZH, Bytes({0xE6, 0x80}), 1).Bytes, "A");
  // The match of length 3 (symbol 256): code 1 0 0 0 1 1 0 0, then
  // position 0 (code 000, six zero bits): three blanks of the ring.
  EXPECT_EQ(Expand(kMethodLZH, Bytes({0x8C, 0x00, 0x00}), 3).Bytes, "   ");
  // It stops exactly at the expanded size, inside the match.
  EXPECT_EQ(Expand(kMethodLZH, Bytes({0x8C, 0x00, 0x00}), 2).Bytes, "  ");
  // An expanded size of 0 writes nothing.
  EXPECT_EQ(Expand(kMethodLZH, Bytes({0xE6, 0x80}), 0).Bytes, "");
}

// ---- LH5: blocks worked out by hand -------------------------------------------------------

TEST(Lh5Test, ExpandsHandMadeBlocks) {
  // Block of 3 symbols; every table has one code (count 0): the code-length
  // code 0, the literal "A", the position 0; symbols then take no bits.
  EXPECT_EQ(Expand(kMethodLH5, Bytes({0x00, 0x03, 0x00, 0x00, 0x04, 0x10, 0x00}), 3).Bytes, "AAA");

  // Block of 2 symbols: the code-length code gives the symbols 2 and 3 one
  // bit each (count 4: 000 000 001, run 00, 001); the literal code (count
  // 257): a run of 65 absent codes (2, 45), "A" length 1 (3), a run of 190
  // (2, 170), symbol 256 length 1 (3); the position code has one code, 0.
  // Then "A" (bit 0) and a match of 3 at distance 0 (bit 1): "AAAA".
  const std::string stored = Bytes({0x00, 0x02, 0x20, 0x04, 0x30, 0x10, 0xB6, 0x55, 0x40, 0x10});
  EXPECT_EQ(Expand(kMethodLH5, stored, 4).Bytes, "AAAA");
  EXPECT_EQ(Expand(kMethodLH5, stored, 2).Bytes, "AA");  // stops at the expanded size

  BitWriter w;
  w.Put(16, 2);
  w.Put(5, 4);
  for (int len : {0, 0, 1}) w.Put(3, static_cast<std::uint32_t>(len));
  w.Put(2, 0);
  w.Put(3, 1);
  w.Put(9, 257);
  EXPECT_EQ(w.Bytes().substr(0, 6), stored.substr(0, 6));
}

TEST(Lh5Test, BadTablesRaiseBadDecodeTable) {
  struct Case {
    const char* what;
    std::function<void(BitWriter&)> bits;
  } cases[] = {
      {"code space half full",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 1);
         w.Put(3, 1);
       }},
      {"code space over full",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 3);
         w.Put(3, 1);
         w.Put(3, 1);
         w.Put(3, 1);
         w.Put(2, 0);
       }},
      {"count above 19",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 25);
       }},
      {"single code out of range",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 0);
         w.Put(5, 19);
       }},
      {"length above 16",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 2);
         w.Put(3, 7);
         for (int i = 0; i < 12; ++i) w.Put(1, 1);
         w.Put(1, 0);
       }},
      {"zero run past the count",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 4);
         w.Put(3, 1);
         w.Put(3, 1);
         w.Put(3, 0);
         w.Put(2, 3);
       }},
      {"literal single code 511",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 0);
         w.Put(5, 0);
         w.Put(9, 0);
         w.Put(9, 511);
       }},
      {"literal count 511",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 0);
         w.Put(5, 0);
         w.Put(9, 511);
       }},
      {"literal zero run past the count",
       [](BitWriter& w) {
         // code-length code: one code, symbol 2 (a long run), then count 10
         w.Put(16, 1);
         w.Put(5, 0);
         w.Put(5, 2);
         w.Put(9, 10);
         w.Put(9, 0);
       }},
      {"position count 15",
       [](BitWriter& w) {
         w.Put(16, 1);
         w.Put(5, 0);
         w.Put(5, 0);
         w.Put(9, 0);
         w.Put(9, 65);
         w.Put(4, 15);
       }},
  };
  for (const Case& c : cases) {
    BitWriter w;
    c.bits(w);
    w.Put(32, 0);
    EXPECT_THROW(Expand(kMethodLH5, w.Bytes(), 10), ELZHBadDecodeTable) << c.what;
  }
}

// ---- round trips through the test writer's compressors ---------------------------------------

TEST(CodecRoundTripTest, EveryMethodOverVariedData) {
  std::vector<std::pair<const char*, std::string>> inputs = {
      {"empty", ""},
      {"one byte", "Q"},
      {"all equal", std::string(100000, 'z')},
      {"blanks", std::string(20000, ' ')},
      {"random", RandomBytes(50000, 1)},
      {"few letters", RandomBytes(30000, 2, 4)},
      {"text", Text(70000)},
      {"around the buffer", Text(8191)},
      {"buffer", Text(8192)},
      {"buffer and one", Text(8193)},
      {"escapes", std::string(1000, static_cast<char>(0x94)) + "ab" + std::string(3, static_cast<char>(0x94))},
  };
  for (const auto& [what, data] : inputs) {
    const auto size = static_cast<std::int64_t>(data.size());
    const std::string rle = qx::testing::RleCompress(data);
    const std::string lzh = qx::testing::LzhCompress(data);
    const std::string lh5 = qx::testing::Lh5Compress(data);
    EXPECT_EQ(Expand(kMethodRLE, rle, size).Bytes, data) << what;
    EXPECT_EQ(Expand(kMethodLZH, lzh, size).Bytes, data) << what;
    EXPECT_EQ(Expand(kMethodLH5, lh5, size).Bytes, data) << what;
    const Expanded e = Expand(kMethodNON, data, size);
    EXPECT_EQ(e.Bytes, data) << what;
    EXPECT_EQ(e.Sum, ByteSum(data)) << what;
  }
}

TEST(CodecRoundTripTest, Lh5ManySmallBlocksAndLzhTreeRebuilds) {
  const std::string data = Text(40000) + RandomBytes(40000, 3);
  for (int block : {100, 16360})
    EXPECT_EQ(Expand(kMethodLH5, qx::testing::Lh5Compress(data, block), 80000).Bytes, data) << block;
  // Blocks of one and a few symbols: every table kind, single codes among them.
  const std::string small = data.substr(39000, 2000);
  for (int block : {1, 2, 7})
    EXPECT_EQ(Expand(kMethodLH5, qx::testing::Lh5Compress(small, block), 2000).Bytes, small) << block;
  // More than 0x8000 symbols: the adaptive tree is rebuilt several times.
  const std::string random = RandomBytes(120000, 4, 40);
  EXPECT_EQ(Expand(kMethodLZH, qx::testing::LzhCompress(random), 120000).Bytes, random);
}

// ---- the pipeline --------------------------------------------------------------------------------

TEST(PipelineTest, LockedBytesAreCombinedWithTheKeyLeastSignificantFirst) {
  const std::uint32_t key = 0x44332211;
  const std::string stored = Bytes({'A' ^ 0x11, 'B' ^ 0x22, 'C' ^ 0x33, 'D' ^ 0x44, 'E' ^ 0x11, 'F' ^ 0x22});
  const Expanded e = Expand(kMethodNON, stored, 6, key, true);
  EXPECT_EQ(e.Bytes, "ABCDEF");
  EXPECT_EQ(e.Sum, ByteSum("ABCDEF"));
  // Without the switch, or with key 0, the bytes stay.
  EXPECT_EQ(Expand(kMethodNON, stored, 6, key, false).Bytes, stored);
  EXPECT_EQ(Expand(kMethodNON, "ABC", 3, 0, true).Bytes, "ABC");
  // Compressed members are combined before decoding.
  const std::string plain = Text(20000);
  std::string lh5 = qx::testing::Lh5Compress(plain);
  for (std::size_t i = 0; i < lh5.size(); ++i) lh5[i] = static_cast<char>(lh5[i] ^ (key >> (8 * (i % 4))));
  EXPECT_EQ(Expand(kMethodLH5, lh5, 20000, key, true).Bytes, plain);
}

TEST(PipelineTest, ReadsNoMoreThanTheStoredSize) {
  TCompThreadSafety pipe;
  TMemoryStream in(std::string("ABCDEFGH"));
  TMemoryStream out;
  RunCodec(pipe, out, in, false, 0, kMethodNON, 5, 5);
  EXPECT_EQ(out.Bytes(), "ABCDE");
  EXPECT_EQ(in.Position(), 5);
}

TEST(PipelineTest, ProgressIsReportedAndMayStopTheWork) {
  const std::string data = Text(20000);
  std::vector<int> seen;
  Expand(kMethodNON, data, 20000, 0, false, [&](int& p) { seen.push_back(p); });
  EXPECT_EQ(seen, (std::vector<int>{0, 40, 81, 100, 100}));

  // -1 at the start: nothing is read or written.
  const Expanded none = Expand(kMethodNON, data, 20000, 0, false, [](int& p) {
    if (p == 0) p = -1;
  });
  EXPECT_EQ(none.Bytes, "");
  EXPECT_EQ(none.Sum, 0u);
  // -1 after the first chunk ends the input there.
  const Expanded part = Expand(kMethodNON, data, 20000, 0, false, [](int& p) {
    if (p > 0 && p < 100) p = -1;
  });
  EXPECT_EQ(part.Bytes, "");
}

TEST(PipelineTest, DecodersStopWhenTheStoredDataRunsOut) {
  // A member that claims far more than its stored bits can give stops soon
  // after its input ends instead of expanding zero bits to the claimed size.
  const std::string lzh = qx::testing::LzhCompress(Text(1000));
  EXPECT_LT(Expand(kMethodLZH, lzh, 50'000'000).Bytes.size(), 20000u);
  const std::string lh5 = qx::testing::Lh5Compress(RandomBytes(1000, 9));
  EXPECT_LT(Expand(kMethodLH5, lh5, 50'000'000).Bytes.size(), 2'000'000u);
  EXPECT_LT(Expand(kMethodLZH, "", 50'000'000).Bytes.size(), 2000u);
}

TEST(PipelineTest, NoMoreThanTheOutputLimitIsWritten) {
  TCompThreadSafety pipe;
  const std::string x300 = Bytes({'X', 0x94, 255, 'X', 0x94, 45});
  for (int method : {kMethodRLE, kMethodNON}) {
    TMemoryStream in(method == kMethodRLE ? x300 : std::string(300, 'X'));
    TMemoryStream out;
    const std::uint32_t sum = RunCodec(pipe, out, in, false, 0, method, 300, in.Size(), nullptr, 100);
    EXPECT_EQ(out.Bytes(), std::string(100, 'X'));
    EXPECT_EQ(sum, 100u * 'X');
    EXPECT_TRUE(pipe.OutputFull());
  }
  TMemoryStream in(qx::testing::Lh5Compress(std::string(5000, 'Q')));
  TMemoryStream out;
  RunCodec(pipe, out, in, false, 0, kMethodLH5, 5000, in.Size(), nullptr, 10);
  EXPECT_EQ(out.Bytes(), std::string(10, 'Q'));
}

TEST(PipelineTest, AnUnknownMethodWritesNothing) {
  EXPECT_EQ(Expand(9, "ABC", 3).Bytes, "");
  EXPECT_EQ(Expand(kMethodCUS, "ABC", 3).Bytes, "");
}
