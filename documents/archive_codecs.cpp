/*
 * Expands one archived block from an input stream to an output stream and returns the checksum of
 * what was put out. RunCodec starts the shared pipeline, picks an expander by method and finishes
 * the pipeline on success and on failure. The expanders do not touch the streams: they pull and
 * push single bytes, while buffering, progress calls and sums belong to the pipeline. The two
 * Huffman expanders put a bit reader in between and stop at the expanded size, whereas the others
 * run until the input ends or the output is full. Start must come first, because it allocates the
 * buffers and resets the counters.
 */
#include "documents/archive_codecs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <vector>

namespace qx::documents {

// A small total is multiplied first for exactness; a large one is divided first so that done * 100
// cannot overflow. With a total of 250000, 125000 done gives 125000 / 2500 = 50.
int PercentOf(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 0;
  if (total <= 100000) return static_cast<int>(done * 100 / total);
  return static_cast<int>(done / (total / 100));
}

// ---- the pipeline ------------------------------------------------------------

void TCompThreadSafety::Start(TStream& output, TStream& input, std::int64_t inputSize, std::uint32_t key,
                              bool combineInput, const TShowProgressEvent& progress, std::int64_t outputLimit) {
  input_ = &input;
  output_ = &output;
  in_ = std::make_unique<std::uint8_t[]>(kBufferSize);
  out_ = std::make_unique<std::uint8_t[]>(kBufferSize);
  inPos_ = inEnd_ = 0;
  toRead_ = inputSize > 0 ? inputSize : 0;
  readSoFar_ = 0;
  endOfInput_ = false;
  readsPastEnd_ = 0;
  outPos_ = 0;
  outCount_ = 0;
  outLimit_ = outputLimit;
  outputFull_ = false;
  inSum_ = outSum_ = 0;
  for (int i = 0; i < 4; ++i) keyBytes_[i] = static_cast<std::uint8_t>(key >> (8 * i));
  keyIndex_ = 0;
  combineInput_ = combineInput;
  progress_ = progress;
}

bool TCompThreadSafety::Refill() {
  // Set before anything can go wrong, so each early return leaves the end marked; only a chunk
  // that was read and not cancelled clears it again below.
  endOfInput_ = true;
  if (toRead_ <= 0) return false;
  const std::int64_t chunk = std::min(toRead_, kBufferSize);
  const std::int64_t got = input_->Read(in_.get(), chunk);
  if (got <= 0) {
    toRead_ = 0;
    return false;
  }
  toRead_ -= got;
  inPos_ = 0;
  inEnd_ = got;
  if (progress_) {
    readSoFar_ += got;
    int percent = PercentOf(readSoFar_, readSoFar_ + toRead_);
    progress_(percent);
    // The callback gets the percentage by reference and cancels by setting it to -1. The chunk
    // just read is dropped and nothing more is read, so the expander meets the end of its input.
    if (percent == -1) {
      inEnd_ = 0;
      toRead_ = 0;
      return false;
    }
  }
  std::this_thread::yield();
  endOfInput_ = false;
  return true;
}

void TCompThreadSafety::Flush() {
  if (outPos_ > 0) {
    std::this_thread::yield();
    // The position is reset only after the write has returned: if it throws, the bytes stay
    // pending and the Finish in RunCodec's handler tries them once more.
    output_->WriteBuffer(out_.get(), outPos_);
    outPos_ = 0;
  }
}

void TCompThreadSafety::Finish() {
  if (out_) Flush();
  Discard();
}

void TCompThreadSafety::Discard() {
  in_.reset();
  out_.reset();
  outPos_ = 0;
  inPos_ = inEnd_ = 0;
}

// ---- NON and RLE -------------------------------------------------------------

void StoreCopy(TCompThreadSafety& pipe) {
  for (int c = pipe.PipeReadByte(); c >= 0 && !pipe.OutputFull(); c = pipe.PipeReadByte())
    pipe.PipeWriteByte(static_cast<std::uint8_t>(c));
}

void RleExpand(TCompThreadSafety& pipe) {
  constexpr int kEscape = 0x94;
  std::uint8_t previous = 0;
  for (int c = pipe.PipeReadByte(); c >= 0 && !pipe.OutputFull(); c = pipe.PipeReadByte()) {
    if (c != kEscape) {
      previous = static_cast<std::uint8_t>(c);
      pipe.PipeWriteByte(previous);
      continue;
    }
    const int n = pipe.PipeReadByte();
    if (n <= 0) {  // "0x94, 0", or a lone escape at the end: one 0x94
      previous = kEscape;
      pipe.PipeWriteByte(kEscape);
      if (n < 0) break;
      continue;
    }
    // The count covers the byte already written before the escape, hence the start at 1: 0x41,
    // 0x94, 4 puts out 0x41 once and then three more times.
    for (int i = 1; i < n; ++i) pipe.PipeWriteByte(previous);
    previous = kEscape;
  }
}

// ---- bits, most significant first ---------------------------------------------

namespace {

// Reads bits from the pipeline; bytes past the end of the input read as 0.
class BitReader {
 public:
  explicit BitReader(TCompThreadSafety& pipe) : pipe_(pipe) {}

  // The next N (at most 24) bits without taking them.
  std::uint32_t Peek(int n) {
    // With 24 bits asked for, at most 23 are held when a byte is loaded, so the count ends at 31
    // or less and fits the 32-bit buffer.
    while (count_ < n) {
      const int c = pipe_.PipeReadByte();
      buf_ = (buf_ << 8) | static_cast<std::uint32_t>(c < 0 ? 0 : c);
      count_ += 8;
    }
    return (buf_ >> (count_ - n)) & ((1u << n) - 1u);
  }
  void Skip(int n) {
    Peek(n);
    count_ -= n;
    buf_ &= count_ == 0 ? 0u : ((1u << count_) - 1u);
  }
  std::uint32_t Get(int n) {
    if (n == 0) return 0;
    const std::uint32_t v = Peek(n);
    Skip(n);
    return v;
  }

 private:
  TCompThreadSafety& pipe_;
  std::uint32_t buf_ = 0;
  int count_ = 0;
};

// ---- LZH: a 4 KB ring with adaptive Huffman coding ------------------------------

constexpr int kLzhRing = 4096;
constexpr int kLzhLookAhead = 60;
constexpr int kLzhThreshold = 2;
constexpr int kLzhSymbols = 256 - kLzhThreshold + kLzhLookAhead;  // 314
constexpr int kLzhTable = kLzhSymbols * 2 - 1;                    // 627
constexpr int kLzhRoot = kLzhTable - 1;                           // 626
constexpr unsigned kLzhMaxFreq = 0x8000;

// The fixed code of the upper 6 bits of a position: its lengths, in order;
// the codes are assigned in that order, shorter first.
constexpr std::array<std::uint8_t, 64> kPositionCodeLength = {
    3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

// Decoding tables by the next 8 input bits: the upper 6 bits of the
// position and the length of their code.
struct PositionDecodeTables {
  std::array<std::uint8_t, 256> code{};
  std::array<std::uint8_t, 256> length{};
  constexpr PositionDecodeTables() {
    unsigned next = 0;  // left-aligned in 8 bits
    for (int i = 0; i < 64; ++i) {
      const int len = kPositionCodeLength[static_cast<std::size_t>(i)];
      // A code of len bits fixes the top bits of the byte and leaves the rest free, so it fills
      // 2^(8 - len) entries: the first, 3 bits long, fills 0 to 31, the next, 4 bits long, 32 to
      // 47. The spans add up to exactly 256.
      const unsigned span = 1u << (8 - len);
      for (unsigned b = next; b < next + span; ++b) {
        code[b] = static_cast<std::uint8_t>(i);
        length[b] = static_cast<std::uint8_t>(len);
      }
      next += span;
    }
  }
};
constexpr PositionDecodeTables kPositionDecode;

// The adaptive Huffman tree over the 314 symbols.
class AdaptiveTree {
 public:
  // Nodes are numbered by rising frequency with the root last. son_ holds the lower of two
  // neighbouring children, or for a leaf the symbol plus 627; parent_ is indexed the same way, so
  // one comparison with kLzhTable tells a leaf from an inner node. The leaves start in slots 0 to
  // 313 and are paired from the bottom up.
  AdaptiveTree() {
    for (int i = 0; i < kLzhSymbols; ++i) {
      freq_[i] = 1;
      son_[i] = static_cast<std::int16_t>(i + kLzhTable);
      parent_[i + kLzhTable] = static_cast<std::int16_t>(i);
    }
    for (int i = 0, j = kLzhSymbols; j <= kLzhRoot; i += 2, ++j) {
      freq_[j] = static_cast<std::uint16_t>(freq_[i] + freq_[i + 1]);
      son_[j] = static_cast<std::int16_t>(i);
      parent_[i] = parent_[i + 1] = static_cast<std::int16_t>(j);
    }
    // A sentinel above any real frequency ends the search in Update behind the root; the root's
    // parent 0 ends its climb.
    freq_[kLzhTable] = 0xFFFF;
    parent_[kLzhRoot] = 0;
  }

  int Decode(BitReader& bits) {
    // c is the lower child of a pair, so a 0 bit goes to it and a 1 bit to its neighbour, until
    // the value read is a leaf.
    int c = son_[kLzhRoot];
    while (c < kLzhTable) c = son_[c + static_cast<int>(bits.Get(1))];
    c -= kLzhTable;
    Update(c);
    return c;
  }

  // Counts one more Symbol and keeps the tree ordered by frequency.
  void Update(int symbol) {
    // Halving at this limit keeps the 16-bit counts from overflowing and below the sentinel.
    if (freq_[kLzhRoot] == kLzhMaxFreq) Rebuild();
    int c = parent_[symbol + kLzhTable];
    do {
      const unsigned k = ++freq_[c];
      int l = c + 1;
      // The order is broken when the raised count passes its neighbour. The node is then exchanged
      // with the last one that has a smaller count: in 1, 1, 1, 2, raising the first to 2 swaps it
      // with the third, giving 1, 1, 2, 2. One exchange restores the order, where stepping would
      // take several.
      if (k > freq_[l]) {
        while (k > freq_[++l]) {
        }
        --l;
        freq_[c] = freq_[l];
        freq_[l] = static_cast<std::uint16_t>(k);
        const int i = son_[c];
        parent_[i] = static_cast<std::int16_t>(l);
        if (i < kLzhTable) parent_[i + 1] = static_cast<std::int16_t>(l);
        const int j = son_[l];
        son_[l] = static_cast<std::int16_t>(i);
        parent_[j] = static_cast<std::int16_t>(c);
        if (j < kLzhTable) parent_[j + 1] = static_cast<std::int16_t>(c);
        son_[c] = static_cast<std::int16_t>(j);
        c = l;
      }
      c = parent_[c];
    } while (c != 0);
  }

 private:
  // Rebuilds the tree from its leaves with every frequency halved.
  void Rebuild() {
    // Leaves are packed to the front in their old order. Rounding up keeps a count of 1 at 1, and
    // the halved counts are still in rising order.
    int j = 0;
    for (int i = 0; i < kLzhTable; ++i) {
      if (son_[i] >= kLzhTable) {
        freq_[j] = static_cast<std::uint16_t>((freq_[i] + 1) / 2);
        son_[j] = son_[i];
        ++j;
      }
    }
    for (int i = 0, n = kLzhSymbols; n < kLzhTable; i += 2, ++n) {
      const unsigned f = static_cast<unsigned>(freq_[i]) + freq_[i + 1];
      // Finds the slot behind the last count not above f, so the sequence stays sorted while the
      // pair's parent is inserted; son_ has to be shifted in step with freq_.
      int k = n - 1;
      while (f < freq_[k]) --k;
      ++k;
      std::memmove(&freq_[k + 1], &freq_[k], sizeof(freq_[0]) * static_cast<std::size_t>(n - k));
      freq_[k] = static_cast<std::uint16_t>(f);
      std::memmove(&son_[k + 1], &son_[k], sizeof(son_[0]) * static_cast<std::size_t>(n - k));
      son_[k] = static_cast<std::int16_t>(i);
    }
    for (int i = 0; i < kLzhTable; ++i) {
      const int k = son_[i];
      if (k >= kLzhTable) {
        parent_[k] = static_cast<std::int16_t>(i);
      } else {
        parent_[k] = parent_[k + 1] = static_cast<std::int16_t>(i);
      }
    }
  }

  std::uint16_t freq_[kLzhTable + 1] = {};
  std::int16_t parent_[kLzhTable + kLzhSymbols] = {};
  std::int16_t son_[kLzhTable] = {};
};

int DecodeLzhPosition(BitReader& bits) {
  std::uint32_t i = bits.Get(8);
  const std::uint32_t upper = static_cast<std::uint32_t>(kPositionDecode.code[i]) << 6;
  // Of the 8 bits, len belong to the code and 8 - len already to the lower 6, so len - 2 are still
  // to be read. A first byte of 5 has a 3-bit code: one more bit gives position 10 or 11.
  const int more = kPositionDecode.length[i] - 2;
  i = (i << more) | bits.Get(more);
  return static_cast<int>(upper | (i & 0x3F));
}

}  // namespace

void LzhExpand(TCompThreadSafety& pipe, std::int64_t expandedSize) {
  if (expandedSize <= 0) return;
  auto tree = std::make_unique<AdaptiveTree>();
  std::vector<std::uint8_t> ring(kLzhRing, 0);
  std::fill(ring.begin(), ring.begin() + (kLzhRing - kLzhLookAhead), 0x20);
  int r = kLzhRing - kLzhLookAhead;
  BitReader bits(pipe);
  std::int64_t count = 0;
  while (count < expandedSize && !pipe.ShouldStop()) {
    const int c = tree->Decode(bits);
    if (c < 256) {
      pipe.PipeWriteByte(static_cast<std::uint8_t>(c));
      ring[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(c);
      r = (r + 1) & (kLzhRing - 1);
      ++count;
      continue;
    }
    // Position 0 means the byte written last; the mask wraps a negative difference round the ring.
    const int from = (r - DecodeLzhPosition(bits) - 1) & (kLzhRing - 1);
    const int length = c - 255 + kLzhThreshold;
    // Goes byte by byte because source and target may overlap: position 0 with length 5 repeats
    // the last byte five times. A copy that would pass the expanded size is cut.
    for (int k = 0; k < length && count < expandedSize; ++k) {
      const std::uint8_t b = ring[static_cast<std::size_t>((from + k) & (kLzhRing - 1))];
      pipe.PipeWriteByte(b);
      ring[static_cast<std::size_t>(r)] = b;
      r = (r + 1) & (kLzhRing - 1);
      ++count;
    }
  }
}

// ---- LH5: an 8 KB dictionary with static Huffman blocks ----------------------------

namespace {

constexpr int kLh5Dictionary = 8192;
constexpr int kLh5LiteralCodes = 510;  // 256 literals and the lengths 3 to 256
constexpr int kLh5PositionCodes = 14;
constexpr int kLh5LengthCodes = 19;  // the code of the code lengths
constexpr int kLh5MaxCodeLength = 16;

// A canonical Huffman code (shorter codes first, then by symbol), decoded
// through a table of its first TableBits bits and, for longer codes, by
// walking the lengths.
class HuffmanTable {
 public:
  explicit HuffmanTable(int tableBits) : tableBits_(tableBits), fast_(std::size_t{1} << tableBits) {}

  // A table whose every symbol is Symbol, read without a bit.
  void SetSingle(int symbol, int symbolCount) {
    if (symbol < 0 || symbol >= symbolCount) throw ELZHBadDecodeTable();
    single_ = symbol;
  }

  // Lengths (0: absent) of the symbols 0..count-1; the code space must be
  // filled exactly.
  void Build(const std::uint8_t* lengths, int count) {
    single_ = -1;
    std::array<int, kLh5MaxCodeLength + 1> perLength{};
    for (int s = 0; s < count; ++s) {
      if (lengths[s] > kLh5MaxCodeLength) throw ELZHBadDecodeTable();
      ++perLength[lengths[s]];
    }
    std::uint32_t space = 0;
    // Each code of length l takes 2^(16 - l) of the 65536 possible 16-bit patterns: lengths 1, 2,
    // 2 add up to 32768 + 16384 + 16384. Less would leave patterns without a symbol, more would
    // make codes collide.
    for (int l = 1; l <= kLh5MaxCodeLength; ++l) space += static_cast<std::uint32_t>(perLength[l]) << (16 - l);
    if (space != 0x10000) throw ELZHBadDecodeTable();

    // Symbols in code order, and the first code of each length.
    sorted_.clear();
    for (int l = 1; l <= kLh5MaxCodeLength; ++l)
      for (int s = 0; s < count; ++s)
        if (lengths[s] == l) sorted_.push_back(static_cast<std::uint16_t>(s));
    perLength_ = perLength;
    std::fill(fast_.begin(), fast_.end(), Entry{0, 0});
    std::uint32_t code = 0;
    std::size_t index = 0;
    for (int l = 1; l <= kLh5MaxCodeLength; ++l) {
      for (int n = 0; n < perLength[l]; ++n, ++code, ++index) {
        if (l > tableBits_) continue;
        const std::uint32_t first = code << (tableBits_ - l);
        const std::uint32_t span = 1u << (tableBits_ - l);
        for (std::uint32_t e = first; e < first + span; ++e)
          fast_[e] = Entry{sorted_[index], static_cast<std::uint8_t>(l)};
      }
      // The first code of the next length is the next free one with a 0 bit added: lengths 2, 1, 2
      // give symbol 1 the code 0 and symbols 0 and 2 the codes 10 and 11.
      code <<= 1;
    }
  }

  int Decode(BitReader& bits) const {
    if (single_ >= 0) return single_;
    const Entry e = fast_[bits.Peek(tableBits_)];
    if (e.length != 0) {
      bits.Skip(e.length);
      return e.symbol;
    }
    // A code longer than the table: walk the lengths.
    const std::uint32_t window = bits.Peek(kLh5MaxCodeLength);
    std::uint32_t first = 0;
    std::size_t index = 0;
    for (int l = 1; l <= kLh5MaxCodeLength; ++l) {
      const std::uint32_t code = window >> (kLh5MaxCodeLength - l);
      const auto count = static_cast<std::uint32_t>(perLength_[static_cast<std::size_t>(l)]);
      // first is the lowest code of this length and index the place of its symbol in sorted_. code
      // is never below first here, since shorter codes were ruled out, so the unsigned difference
      // cannot wrap.
      if (code - first < count) {
        bits.Skip(l);
        return sorted_[index + (code - first)];
      }
      index += count;
      first = (first + count) << 1;
    }
    throw ELZHBadDecodeTable();  // not reached: the code space is full
  }

 private:
  struct Entry {
    std::uint16_t symbol;
    std::uint8_t length;
  };
  int tableBits_;
  int single_ = -1;
  std::vector<Entry> fast_;
  std::vector<std::uint16_t> sorted_;
  std::array<int, kLh5MaxCodeLength + 1> perLength_{};
};

// Reads a code-length or position code: a count in CountBits, then each
// length in 3 bits (7 and above go on by one for each further 1 bit); with
// a ZeroRunAfter of 3, a 2-bit count of absent codes follows the third.
void ReadSmallTable(BitReader& bits, HuffmanTable& table, int symbolCount, int countBits, int zeroRunAfter) {
  const int n = static_cast<int>(bits.Get(countBits));
  if (n == 0) {
    table.SetSingle(static_cast<int>(bits.Get(countBits)), symbolCount);
    return;
  }
  if (n > symbolCount) throw ELZHBadDecodeTable();
  std::array<std::uint8_t, kLh5LengthCodes> lengths{};
  int i = 0;
  while (i < n) {
    int c = static_cast<int>(bits.Get(3));
    if (c == 7) {
      while (bits.Get(1) == 1) {
        if (++c > kLh5MaxCodeLength) throw ELZHBadDecodeTable();
      }
    }
    lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(c);
    if (i == zeroRunAfter) {
      int zeros = static_cast<int>(bits.Get(2));
      if (i + zeros > n) throw ELZHBadDecodeTable();
      while (zeros-- > 0) lengths[static_cast<std::size_t>(i++)] = 0;
    }
  }
  table.Build(lengths.data(), symbolCount);
}

// Reads the literal-and-length code through the code-length code.
void ReadLiteralTable(BitReader& bits, const HuffmanTable& lengthCode, HuffmanTable& table) {
  const int n = static_cast<int>(bits.Get(9));
  if (n == 0) {
    table.SetSingle(static_cast<int>(bits.Get(9)), kLh5LiteralCodes);
    return;
  }
  if (n > kLh5LiteralCodes) throw ELZHBadDecodeTable();
  std::array<std::uint8_t, kLh5LiteralCodes> lengths{};
  int i = 0;
  while (i < n) {
    const int c = lengthCode.Decode(bits);
    if (c <= 2) {
      // 0 stands for one absent symbol, 1 for 3 to 18 of them, 2 for 20 to 531; the check below
      // keeps a run from passing n.
      int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(bits.Get(4)) + 3 : static_cast<int>(bits.Get(9)) + 20;
      if (i + zeros > n) throw ELZHBadDecodeTable();
      while (zeros-- > 0) lengths[static_cast<std::size_t>(i++)] = 0;
    } else {
      if (c - 2 > kLh5MaxCodeLength) throw ELZHBadDecodeTable();
      lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(c - 2);
    }
  }
  table.Build(lengths.data(), kLh5LiteralCodes);
}

}  // namespace

void Lh5Expand(TCompThreadSafety& pipe, std::int64_t expandedSize) {
  if (expandedSize <= 0) return;
  std::vector<std::uint8_t> dictionary(kLh5Dictionary, 0x20);
  HuffmanTable lengthCode(8);
  HuffmanTable literals(12);
  HuffmanTable positions(8);
  BitReader bits(pipe);
  std::uint16_t blockLeft = 0;
  int w = 0;
  std::int64_t count = 0;
  while (count < expandedSize && !pipe.ShouldStop()) {
    if (blockLeft == 0) {
      blockLeft = static_cast<std::uint16_t>(bits.Get(16));
      // The order is that of the input, and the length code must be complete before it can decode
      // the literal lengths.
      ReadSmallTable(bits, lengthCode, kLh5LengthCodes, 5, 3);
      ReadLiteralTable(bits, lengthCode, literals);
      ReadSmallTable(bits, positions, kLh5PositionCodes, 4, -1);
    }
    // A block count of 0 wraps to 65535 here, so such a block holds 65536 codes.
    --blockLeft;
    const int c = literals.Decode(bits);
    if (c < 256) {
      pipe.PipeWriteByte(static_cast<std::uint8_t>(c));
      dictionary[static_cast<std::size_t>(w)] = static_cast<std::uint8_t>(c);
      w = (w + 1) & (kLh5Dictionary - 1);
      ++count;
      continue;
    }
    const int length = c - 253;
    int distance = positions.Decode(bits);
    // A code d above 0 stands for a 1 bit followed by d - 1 read bits: 4 gives 8 to 15, and 13,
    // the highest, reaches 8191, the far end of the dictionary.
    if (distance != 0) distance = (1 << (distance - 1)) + static_cast<int>(bits.Get(distance - 1));
    const int from = (w - distance - 1) & (kLh5Dictionary - 1);
    for (int k = 0; k < length && count < expandedSize; ++k) {
      const std::uint8_t b = dictionary[static_cast<std::size_t>((from + k) & (kLh5Dictionary - 1))];
      pipe.PipeWriteByte(b);
      dictionary[static_cast<std::size_t>(w)] = b;
      w = (w + 1) & (kLh5Dictionary - 1);
      ++count;
    }
  }
}

// ---- the dispatcher ---------------------------------------------------------------

std::uint32_t RunCodec(TCompThreadSafety& pipe, TStream& output, TStream& input, bool combineWithKey, std::uint32_t key,
                       int method, std::int64_t expandedSize, std::int64_t inputSize,
                       const TShowProgressEvent& progress, std::int64_t outputLimit) {
  if (progress) {
    int percent = 0;
    progress(percent);
    // Cancelled before Start: the pipeline has not allocated, read or written anything, and the
    // sum is 0.
    if (percent == -1) return 0;
  }
  pipe.Start(output, input, inputSize, key, combineWithKey && key != 0, progress, outputLimit);
  try {
    switch (method) {
      case kMethodNON: StoreCopy(pipe); break;
      case kMethodRLE: RleExpand(pipe); break;
      case kMethodLZH: LzhExpand(pipe, expandedSize); break;
      case kMethodLH5: Lh5Expand(pipe, expandedSize); break;
      default: break;  // no expander: nothing is written, and the checksum decides
    }
    pipe.Finish();
  } catch (...) {
    // What was expanded so far stays in the target.
    try {
      // This second flush may throw again; Discard then frees the buffers, and the bare throw
      // below still passes on the first exception.
      pipe.Finish();
    } catch (...) {
      pipe.Discard();
    }
    throw;
  }
  if (progress) {
    int percent = 100;
    progress(percent);
  }
  return pipe.OutputSum();
}

}  // namespace qx::documents
