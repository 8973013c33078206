/*
 * Builds archives in memory as fixtures, from the header down to the compressed bytes.
 * WriteArchive lays out the header and one record per member, and takes the member's bytes from
 * StoredBytes, which picks a compressor by method and combines the result with the key where
 * asked. The LZH and LH5 paths share FindMatches, which turns the data into literals and back
 * references, and BitWriter, which packs their codes. LZH then codes the tokens with a tree that
 * changes after each symbol, while LH5 counts a block of tokens first and sends fixed code tables
 * ahead of them. Neither stream carries its expanded length, so that has to come from the member's
 * record.
 */
#include "tests/documents/archive_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <queue>
#include <stdexcept>

#include "documents/archive_reader.h"

namespace qx::testing {

// ---- bits and sums ----------------------------------------------------------------

void BitWriter::Put(int count, std::uint32_t value) {
  // Takes the low count bits from the highest down, so Put(3, 5) appends 1, 0, 1. A count of 0
  // writes nothing, which callers use for symbols without extra bits; count may not exceed 32, the
  // width of value.
  for (int i = count - 1; i >= 0; --i) {
    acc_ = (acc_ << 1) | ((value >> i) & 1u);
    if (++n_ == 8) {
      bytes_.push_back(static_cast<char>(acc_));
      acc_ = 0;
      n_ = 0;
    }
  }
}

std::string BitWriter::Bytes() const {
  std::string out = bytes_;
  // The pending bits move up to the top of the last byte: 3 bits 101 become 0xA0. The writer
  // itself stays unchanged, so Put can go on after a look at the bytes.
  if (n_ > 0) out.push_back(static_cast<char>(acc_ << (8 - n_)));
  return out;
}

std::uint32_t ByteSum(const std::string& data) {
  std::uint32_t sum = 0;
  // The unsigned loop variable matters: as a signed char, a byte above 0x7F would be subtracted
  // instead of added.
  for (unsigned char c : data) sum += c;
  return sum;
}

// ---- RLE ---------------------------------------------------------------------------

std::string RleCompress(const std::string& data) {
  constexpr char kEscape = static_cast<char>(0x94);
  std::string out;
  auto literal = [&](char c) {
    out.push_back(c);
    // The escape byte as data is told from a run by a zero count after it, so 0x94 goes out as
    // 0x94 0x00.
    if (c == kEscape) out.push_back('\0');
  };
  bool first = true;
  char previous = 0;
  // The count includes the byte already written as a literal: "aaaa" becomes 'a', 0x94, 4. A run
  // of two is written out as a plain second byte, which is shorter than an escape pair.
  int run = 0;  // 0: no run; else the run's count
  auto endRun = [&]() {
    if (run == 2) literal(previous);
    if (run >= 3) {
      out.push_back(kEscape);
      out.push_back(static_cast<char>(run));
    }
    run = 0;
  };
  for (char c : data) {
    // Without the first flag a leading zero byte would pass for a repeat of previous's start
    // value. Escape bytes stay out of runs, and the count stops at 255 to fit its byte: the 256th
    // equal byte closes the run and starts again as a literal.
    if (!first && c == previous && c != kEscape && run < 255) {
      run = run == 0 ? 2 : run + 1;
      continue;
    }
    endRun();
    literal(c);
    previous = c;
    first = false;
  }
  // A run that reaches the end of the data is still pending here and would otherwise be lost.
  endRun();
  return out;
}

// ---- matches ---------------------------------------------------------------------

namespace {

struct Token {
  bool Match = false;
  std::uint8_t Literal = 0;
  int Length = 0;
  int Distance = 0;  // how far back the match starts (1 = the byte just written)
};

std::vector<Token> FindMatches(const std::string& d, int window, int maxLength) {
  const int n = static_cast<int>(d.size());
  // Hash chains over three-byte groups: head holds the newest position for a hash, prev the next
  // older one with the same hash, and -1 ends a chain.
  std::vector<int> head(1 << 14, -1);
  std::vector<int> prev(d.size(), -1);
  auto hash = [&](int i) {
    return ((static_cast<unsigned char>(d[i]) << 6) ^ (static_cast<unsigned char>(d[i + 1]) << 3) ^
            static_cast<unsigned char>(d[i + 2])) &
           ((1 << 14) - 1);
  };
  auto insert = [&](int i) {
    // The hash reads three bytes, so the last two positions of the data are not entered.
    if (i + 3 > n) return;
    const int h = hash(i);
    prev[i] = head[h];
    head[h] = i;
  };
  std::vector<Token> tokens;
  int i = 0;
  while (i < n) {
    int best = 0;
    int bestFrom = 0;
    if (i + 3 <= n) {
      int depth = 0;
      // The chain runs from near to far, so the first position outside the window ends the search.
      // The limit of 48 steps bounds the work on repetitive data at the cost of a longer match
      // further back. Hash collisions do no harm, since the bytes themselves are compared.
      for (int j = head[hash(i)]; j >= 0 && i - j <= window && depth < 48; j = prev[j], ++depth) {
        // A match may run into the bytes it is producing: in "aaaa" position 1 matches position 0
        // for 3 bytes at distance 1. The limit keeps the comparison inside the data.
        const int limit = std::min(maxLength, n - i);
        int l = 0;
        while (l < limit && d[j + l] == d[i + l]) ++l;
        // Strictly greater, so of equally long matches the nearest one stays.
        if (l > best) {
          best = l;
          bestFrom = j;
        }
      }
    }
    if (best >= 3) {
      tokens.push_back(Token{true, 0, best, i - bestFrom});
      // Positions inside the match are entered too, so that later matches can start in the middle
      // of it.
      for (int k = 0; k < best; ++k) insert(i + k);
      i += best;
    } else {
      tokens.push_back(Token{false, static_cast<std::uint8_t>(d[i]), 0, 0});
      insert(i);
      ++i;
    }
  }
  return tokens;
}

// ---- LZH: the adaptive tree, encoding side -------------------------------------------

constexpr int kSymbols = 314;
// 314 leaves need 313 inner nodes, 627 in all, with the root last at 626. The symbols are 256
// literals and the lengths 3 to 60, coded as 256 to 313.
constexpr int kTable = 627;
constexpr int kRoot = 626;

// Adaptive Huffman tree kept as arrays in ascending order of frequency, with siblings side by side
// at an even index and the odd one after it. A son of kTable or more is a leaf for symbol son -
// kTable; a smaller one is the first of two children. A decoder has to start from the same tree
// and make the same updates, or the two drift apart.
class EncodingTree {
 public:
  EncodingTree() {
    for (int i = 0; i < kSymbols; ++i) {
      freq[i] = 1;
      son[i] = i + kTable;
      parent[i + kTable] = i;
    }
    for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
      freq[j] = freq[i] + freq[i + 1];
      son[j] = i;
      parent[i] = parent[i + 1] = j;
    }
    // A sentinel above any real frequency stops Update's scan behind the root, and the root's
    // parent of 0 ends its climb.
    freq[kTable] = 0xFFFF;
    parent[kRoot] = 0;
  }

  void Encode(BitWriter& out, int symbol) {
    std::vector<int> bits;
    // The climb from leaf to root finds the bits last to first, hence the reversed output. An odd
    // index means the second sibling, bit 1. The update comes after the bits, because a decoder
    // knows the symbol only then.
    for (int k = parent[symbol + kTable]; k != kRoot; k = parent[k]) bits.push_back(k & 1);
    for (auto it = bits.rbegin(); it != bits.rend(); ++it) out.Put(1, static_cast<std::uint32_t>(*it));
    Update(symbol);
  }

 private:
  void Update(int symbol) {
    if (freq[kRoot] == 0x8000) Rebuild();
    int c = parent[symbol + kTable];
    do {
      const unsigned k = ++freq[c];
      if (k > freq[c + 1]) {
        // The node trades places with the last one of lower frequency, which restores the order in
        // one swap. With 1, 1, 1, 2 and node 0 raised to 2, l ends at 2, giving 1, 1, 2, 2.
        int l = c + 1;
        while (k > freq[l + 1]) ++l;
        std::swap(freq[c], freq[l]);
        const int i = son[c];
        const int j = son[l];
        parent[i] = l;
        // An inner node has two children to point back at it; a leaf's entry in parent stands
        // alone.
        if (i < kTable) parent[i + 1] = l;
        parent[j] = c;
        if (j < kTable) parent[j + 1] = c;
        son[l] = i;
        son[c] = j;
        c = l;
      }
      c = parent[c];
    } while (c != 0);
  }

  void Rebuild() {
    std::vector<unsigned> leafFreq;
    std::vector<int> leafSon;
    for (int i = 0; i < kTable; ++i) {
      if (son[i] >= kTable) {
        // Halving rounds up, so 5 becomes 3 and 1 stays 1: no symbol drops to zero, and the leaves
        // stay in order.
        leafFreq.push_back((freq[i] + 1) / 2);
        leafSon.push_back(son[i]);
      }
    }
    std::vector<unsigned> f(leafFreq);
    std::vector<int> s(leafSon);
    for (int i = 0; static_cast<int>(f.size()) < kTable; i += 2) {
      const unsigned sum = f[static_cast<std::size_t>(i)] + f[static_cast<std::size_t>(i) + 1];
      // After the last node whose frequency is not above the sum.
      std::size_t k = f.size();
      while (k > 0 && sum < f[k - 1]) --k;
      // The sum exceeds both of its children, so the new node lands behind them. Indices up to i +
      // 1 therefore never shift, and the child indices already stored in s stay valid.
      f.insert(f.begin() + static_cast<std::ptrdiff_t>(k), sum);
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(k), i);
    }
    for (int i = 0; i < kTable; ++i) {
      freq[i] = f[static_cast<std::size_t>(i)];
      son[i] = s[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < kTable; ++i) {
      const int k = son[i];
      if (k >= kTable) {
        parent[k] = i;
      } else {
        parent[k] = parent[k + 1] = i;
      }
    }
  }

  unsigned freq[kTable + 1] = {};
  int parent[kTable + kSymbols] = {};
  int son[kTable] = {};
};

// The fixed code of a position's upper 6 bits, assigned in order from the lengths.
struct PositionCodes {
  std::array<std::uint32_t, 64> code{};
  std::array<int, 64> length{};
  PositionCodes() {
    const int counts[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
    int index = 0;
    std::uint32_t next = 0;
    // Codes count up within a length and double on the way to the next: index 0 gets 000, indices
    // 1 to 3 get 0010 to 0100, and the 16 codes of 8 bits end at 255.
    for (int len = 3; len <= 8; ++len) {
      for (int n = 0; n < counts[len]; ++n, ++index, ++next) {
        code[static_cast<std::size_t>(index)] = next;
        length[static_cast<std::size_t>(index)] = len;
      }
      next <<= 1;
    }
  }
};

}  // namespace

std::string LzhCompress(const std::string& data) {
  if (data.empty()) return {};
  static const PositionCodes positions;
  auto tree = std::make_unique<EncodingTree>();
  BitWriter out;
  for (const Token& t : FindMatches(data, 4000, 60)) {
    if (!t.Match) {
      tree->Encode(out, t.Literal);
      continue;
    }
    tree->Encode(out, 253 + t.Length);
    // Distances are sent from 0. Distance 200 gives position 199: upper part 3, sent as 0100, then
    // the low six bits 7. The window of 4000 keeps the upper part at 62 or less.
    const int position = t.Distance - 1;
    const auto upper = static_cast<std::size_t>(position >> 6);
    out.Put(positions.length[upper], positions.code[upper]);
    out.Put(6, static_cast<std::uint32_t>(position & 0x3F));
  }
  return out.Bytes();
}

// ---- LH5 ------------------------------------------------------------------------------

namespace {

// Huffman code lengths of at most Limit bits for the used symbols (two at least).
std::vector<int> HuffmanLengths(std::vector<std::uint32_t> freq, int limit) {
  // Builds the tree and, if a code comes out too long, flattens the frequencies and tries again.
  // Rounding up keeps used symbols above zero, and the weights move towards equal ones, which give
  // a shallow tree. Ties go by id, so the result is repeatable.
  for (;;) {
    struct Node {
      std::uint64_t weight;
      int id;
      bool operator>(const Node& o) const { return weight != o.weight ? weight > o.weight : id > o.id; }
    };
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
    const int n = static_cast<int>(freq.size());
    std::vector<int> parent(static_cast<std::size_t>(2 * n), -1);
    for (int s = 0; s < n; ++s)
      if (freq[static_cast<std::size_t>(s)] > 0) queue.push(Node{freq[static_cast<std::size_t>(s)], s});
    int next = n;
    while (queue.size() > 1) {
      const Node a = queue.top();
      queue.pop();
      const Node b = queue.top();
      queue.pop();
      parent[static_cast<std::size_t>(a.id)] = parent[static_cast<std::size_t>(b.id)] = next;
      queue.push(Node{a.weight + b.weight, next++});
    }
    std::vector<int> lengths(static_cast<std::size_t>(n), 0);
    int longest = 0;
    for (int s = 0; s < n; ++s) {
      if (freq[static_cast<std::size_t>(s)] == 0) continue;
      int depth = 0;
      for (int p = parent[static_cast<std::size_t>(s)]; p >= 0; p = parent[static_cast<std::size_t>(p)]) ++depth;
      lengths[static_cast<std::size_t>(s)] = depth;
      longest = std::max(longest, depth);
    }
    if (longest <= limit) return lengths;
    for (auto& f : freq)
      if (f > 0) f = (f + 1) / 2;
  }
}

// Canonical codes (shorter first, then by symbol) of the lengths.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  std::uint32_t next = 0;
  // Lengths 1, 2, 2 give the codes 0, 10, 11.
  for (int len = 1; len <= 16; ++len) {
    for (std::size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s] == len) codes[s] = next++;
    next <<= 1;
  }
  return codes;
}

struct Code {
  std::vector<int> Lengths;
  std::vector<std::uint32_t> Codes;
  int Single = -1;  // the one symbol of a code without bits
  void Put(BitWriter& out, int symbol) const {
    if (Single >= 0) return;
    out.Put(Lengths[static_cast<std::size_t>(symbol)], Codes[static_cast<std::size_t>(symbol)]);
  }
};

Code MakeCode(const std::vector<std::uint32_t>& freq) {
  Code code;
  int used = 0;
  int last = 0;
  for (std::size_t s = 0; s < freq.size(); ++s)
    if (freq[s] > 0) {
      ++used;
      last = static_cast<int>(s);
    }
  if (used < 2) {
    // One symbol or none needs no bits. A block without matches thus gets a position code whose
    // Single is 0.
    code.Single = used == 0 ? 0 : last;
    return code;
  }
  code.Lengths = HuffmanLengths(freq, 16);
  code.Codes = CanonicalCodes(code.Lengths);
  return code;
}

int TrimmedCount(const std::vector<int>& lengths) {
  int n = static_cast<int>(lengths.size());
  while (n > 0 && lengths[static_cast<std::size_t>(n) - 1] == 0) --n;
  return n;
}

void PutLength(BitWriter& out, int length) {
  if (length <= 6) {
    out.Put(3, static_cast<std::uint32_t>(length));
    return;
  }
  // Lengths from 7 go in unary after three one bits: 9 is 111, then 11, then 0.
  out.Put(3, 7);
  for (int k = 7; k < length; ++k) out.Put(1, 1);
  out.Put(1, 0);
}

// A code-length or position code: a count, then the lengths (with the
// 2-bit run of absent codes after the third when ZeroRunAfter is 3).
void PutSmallTable(BitWriter& out, const Code& code, int countBits, int zeroRunAfter) {
  if (code.Single >= 0) {
    // A count of zero announces that the symbol itself follows instead of lengths.
    out.Put(countBits, 0);
    out.Put(countBits, static_cast<std::uint32_t>(code.Single));
    return;
  }
  const int n = TrimmedCount(code.Lengths);
  out.Put(countBits, static_cast<std::uint32_t>(n));
  int i = 0;
  while (i < n) {
    PutLength(out, code.Lengths[static_cast<std::size_t>(i++)]);
    // With -1 this is never met, since i is at least 1 here. Otherwise two bits tell how many zero
    // lengths, up to three, are skipped.
    if (i == zeroRunAfter) {
      int zeros = 0;
      while (i < n && zeros < 3 && code.Lengths[static_cast<std::size_t>(i)] == 0) {
        ++i;
        ++zeros;
      }
      out.Put(2, static_cast<std::uint32_t>(zeros));
    }
  }
}

// The literal code's lengths as code-length symbols: 0 one absent code, 1 a
// run of 3 to 18 (4 bits), 2 a run of 20 to 531 (9 bits), c > 2 a length c - 2.
struct LengthSymbol {
  int Symbol;
  int ExtraBits;
  std::uint32_t Extra;
};
std::vector<LengthSymbol> LengthSymbols(const std::vector<int>& lengths) {
  std::vector<LengthSymbol> out;
  const int n = TrimmedCount(lengths);
  int i = 0;
  while (i < n) {
    const int k = lengths[static_cast<std::size_t>(i++)];
    if (k != 0) {
      out.push_back({k + 2, 0, 0});
      continue;
    }
    int run = 1;
    while (i < n && lengths[static_cast<std::size_t>(i)] == 0) {
      ++i;
      ++run;
    }
    if (run <= 2) {
      for (int r = 0; r < run; ++r) out.push_back({0, 0, 0});
    } else if (run <= 18) {
      out.push_back({1, 4, static_cast<std::uint32_t>(run - 3)});
    } else if (run == 19) {
      // 19 is too long for the 4-bit run and too short for the 9-bit one, so it splits into a
      // single zero and a run of 18.
      out.push_back({0, 0, 0});
      out.push_back({1, 4, 15});
    } else {
      out.push_back({2, 9, static_cast<std::uint32_t>(run - 20)});
    }
  }
  return out;
}

int PositionCodeOf(int distance) {
  int p = 0;
  while ((distance >> p) != 0) ++p;
  return p;  // 0 for 0, else the bit length
}

void SendBlock(BitWriter& out, const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
  // Literals take 0 to 255 and lengths 3 to 256 take 256 to 509. Distances under 8192 need at most
  // 13 bits, hence 14 position codes.
  std::vector<std::uint32_t> literalFreq(510, 0);
  std::vector<std::uint32_t> positionFreq(14, 0);
  for (std::size_t t = from; t < to; ++t) {
    const Token& tok = tokens[t];
    if (!tok.Match) {
      ++literalFreq[tok.Literal];
    } else {
      ++literalFreq[static_cast<std::size_t>(tok.Length + 253)];
      ++positionFreq[static_cast<std::size_t>(PositionCodeOf(tok.Distance - 1))];
    }
  }
  const Code literals = MakeCode(literalFreq);
  const Code positions = MakeCode(positionFreq);
  // The token count has 16 bits, so a block may hold at most 65535 tokens.
  out.Put(16, static_cast<std::uint32_t>(to - from));
  if (literals.Single >= 0) {
    out.Put(5, 0);
    out.Put(5, 0);
    out.Put(9, 0);
    out.Put(9, static_cast<std::uint32_t>(literals.Single));
  } else {
    const std::vector<LengthSymbol> symbols = LengthSymbols(literals.Lengths);
    std::vector<std::uint32_t> lengthFreq(19, 0);
    for (const LengthSymbol& s : symbols) ++lengthFreq[static_cast<std::size_t>(s.Symbol)];
    const Code lengthCode = MakeCode(lengthFreq);
    PutSmallTable(out, lengthCode, 5, 3);
    out.Put(9, static_cast<std::uint32_t>(TrimmedCount(literals.Lengths)));
    for (const LengthSymbol& s : symbols) {
      lengthCode.Put(out, s.Symbol);
      out.Put(s.ExtraBits, s.Extra);
    }
  }
  PutSmallTable(out, positions, 4, -1);
  for (std::size_t t = from; t < to; ++t) {
    const Token& tok = tokens[t];
    if (!tok.Match) {
      literals.Put(out, tok.Literal);
      continue;
    }
    literals.Put(out, tok.Length + 253);
    const int distance = tok.Distance - 1;
    const int p = PositionCodeOf(distance);
    positions.Put(out, p);
    // The code gives the bit length, so the leading one is left out: distance 5 has p = 3 and
    // sends 5 - 4 = 1 in two bits.
    if (p > 1) out.Put(p - 1, static_cast<std::uint32_t>(distance - (1 << (p - 1))));
  }
}

}  // namespace

std::string Lh5Compress(const std::string& data, int blockSymbols) {
  if (data.empty()) return {};
  // Matches are found over the whole data before it is cut, so one may reach back into an earlier
  // block.
  const std::vector<Token> tokens = FindMatches(data, 8000, 256);
  BitWriter out;
  for (std::size_t from = 0; from < tokens.size(); from += static_cast<std::size_t>(blockSymbols))
    SendBlock(out, tokens, from, std::min(tokens.size(), from + static_cast<std::size_t>(blockSymbols)));
  out.Put(7, 0);
  return out.Bytes();
}

// ---- archives ----------------------------------------------------------------------------

namespace {

void PutInt32(std::string& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::string StoredBytes(const ArchiveMember& m, std::uint32_t key) {
  std::string stored;
  if (m.Stored) {
    stored = *m.Stored;
  } else {
    switch (m.Method) {
      case 1: stored = RleCompress(m.Data); break;
      case 2: stored = LzhCompress(m.Data); break;
      case 4: stored = Lh5Compress(m.Data); break;
      default: stored = m.Data; break;
    }
  }
  // Bytes given through Stored are combined with the key as well. The key's lowest byte comes
  // first and repeats every four bytes; doing it twice restores the data.
  if (m.Locked == 2)
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<char>(stored[i] ^ (key >> (8 * (i % 4))));
  return stored;
}

std::string WriteArchive(const std::vector<ArchiveMember>& members, const ArchiveOptions& options) {
  // The header precedes the members but holds their total, so the sizes are added up in a pass of
  // their own.
  std::int64_t total = 0;
  for (const ArchiveMember& m : members)
    total += m.ExpandedSize ? *m.ExpandedSize : static_cast<std::int32_t>(m.Data.size());
  qx::documents::TCompress writer;
  writer.Key = static_cast<std::int32_t>(options.Key);
  std::uint8_t header[qx::documents::kArchiveHeaderSize];
  writer.BuildArchiveHeader(header, options.MethodId, options.Total ? *options.Total : static_cast<std::int32_t>(total),
                            options.ArchiveType);
  std::string out(reinterpret_cast<const char*>(header), sizeof header);
  for (const ArchiveMember& m : members) {
    const std::string stored = StoredBytes(m, options.Key);
    // The sum covers the expanded data, not the stored bytes, and a locked member's sum also
    // includes the key, wrapping at 32 bits.
    std::uint32_t checksum = ByteSum(m.Data);
    if (m.Locked > 0) checksum += options.Key;
    // The fixed part of a record is 25 bytes, numbers low byte first: name length 2, zeros 6,
    // expanded size 4, stored size 4, method 1, checksum 4, lock flag 4. The name and the stored
    // bytes follow.
    out.push_back(static_cast<char>(m.Name.size() & 0xFF));
    out.push_back(static_cast<char>((m.Name.size() >> 8) & 0xFF));
    out.append(6, '\0');
    PutInt32(out, m.ExpandedSize ? *m.ExpandedSize : static_cast<std::int32_t>(m.Data.size()));
    PutInt32(out, m.StoredSize ? *m.StoredSize : static_cast<std::int32_t>(stored.size()));
    out.push_back(static_cast<char>(m.Method));
    PutInt32(out, static_cast<std::int32_t>(m.Checksum ? *m.Checksum : checksum));
    PutInt32(out, m.Locked);
    out += m.Name;
    out += stored;
  }
  return out;
}

}  // namespace qx::testing
