#pragma once
// A small GIF writer for the tests: a logical screen with an optional global
// colour table, the looping extension, comments, and frames with a graphic
// control extension, a local colour table and interlace, their pixels
// packed by a plain LZW encoder (optionally with clear codes mid-stream).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qx::html::test {

struct GifFrameSpec {
  int left = 0, top = 0, width = 1, height = 1;
  std::vector<std::uint8_t> pixels;       // rows top to bottom
  std::vector<std::uint32_t> localTable;  // 0xRRGGBB entries; empty: none
  bool interlaced = false;
  std::optional<int> transparentIndex;
  int delay = 0;  // 1/100 s
  int disposal = 0;
  bool control = false;  // write a graphic control extension
  std::string comment;
  int clearEvery = 0;   // codes between clear codes (0: none)
  int minCodeSize = 0;  // 0: from the table's size
};

struct GifSpec {
  int width = 1, height = 1;
  std::vector<std::uint32_t> globalTable;
  std::optional<int> loops;  // the looping extension
  std::vector<GifFrameSpec> frames;
  bool trailer = true;
  std::string version = "89a";
};

inline int BitsFor(std::size_t entries) {
  int bits = 1;
  while ((std::size_t{1} << bits) < entries) ++bits;
  return bits;
}

inline void PutLe16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

inline void PutTable(std::string& s, const std::vector<std::uint32_t>& t, int bits) {
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    const std::uint32_t c = i < t.size() ? t[i] : 0;
    s += static_cast<char>((c >> 16) & 0xFF);
    s += static_cast<char>((c >> 8) & 0xFF);
    s += static_cast<char>(c & 0xFF);
  }
}

// LZW data with its minimum code size byte and sub-blocks, ended by the
// end code and the terminator.
inline std::string LzwEncode(const std::vector<std::uint8_t>& pixels, int m, int clearEvery) {
  std::string bytes;
  std::uint32_t acc = 0;
  int accBits = 0;
  const int clear = 1 << m, end = clear + 1;
  int next = clear + 2, size = m + 1, emitted = 0;
  std::map<std::pair<int, int>, int> dict;
  auto emit = [&](int code) {
    while (next - 1 >= (1 << size) && size < 12) ++size;
    acc |= static_cast<std::uint32_t>(code) << accBits;
    accBits += size;
    while (accBits >= 8) {
      bytes += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      accBits -= 8;
    }
    ++emitted;
  };
  auto reset = [&] {
    dict.clear();
    next = clear + 2;
    size = m + 1;
  };
  emit(clear);
  std::size_t i = 0;
  if (!pixels.empty()) {
    int w = pixels[0];
    for (i = 1; i < pixels.size(); ++i) {
      const int k = pixels[i];
      auto it = dict.find({w, k});
      if (it != dict.end()) {
        w = it->second;
        continue;
      }
      emit(w);
      if (next < 4096) dict[{w, k}] = next++;
      w = k;
      if (clearEvery > 0 && emitted % clearEvery == 0) {
        // Decoders see the entry made above before the clear.
        emit(clear);
        reset();
      }
    }
    emit(w);
  }
  // The end code is read with the size that follows the last entry.
  if (next < 4096 && !pixels.empty()) ++next;
  emit(end);
  if (accBits > 0) bytes += static_cast<char>(acc & 0xFF);
  std::string out(1, static_cast<char>(m));
  for (std::size_t p = 0; p < bytes.size(); p += 255) {
    const std::size_t n = std::min<std::size_t>(255, bytes.size() - p);
    out += static_cast<char>(n);
    out.append(bytes, p, n);
  }
  out += '\0';
  return out;
}

// Rows of an interlaced image in file order.
inline std::vector<std::uint8_t> InterlaceRows(const std::vector<std::uint8_t>& pixels, int width, int height) {
  std::vector<std::uint8_t> out;
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int y = start[p]; y < height; y += step[p])
      out.insert(out.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
  return out;
}

inline std::string MakeGif(const GifSpec& s) {
  std::string g = "GIF" + s.version;
  PutLe16(g, s.width);
  PutLe16(g, s.height);
  const int gbits = s.globalTable.empty() ? 0 : BitsFor(s.globalTable.size());
  g += static_cast<char>(gbits ? 0x80 | (gbits - 1) : 0);
  g += '\0';
  g += '\0';
  if (gbits) PutTable(g, s.globalTable, gbits);
  if (s.loops) {
    g += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    PutLe16(g, *s.loops);
    g += '\0';
  }
  for (const GifFrameSpec& f : s.frames) {
    if (!f.comment.empty()) {
      g += "\x21\xFE";
      g += static_cast<char>(f.comment.size());
      g += f.comment;
      g += '\0';
    }
    if (f.control || f.transparentIndex || f.delay || f.disposal) {
      g += "\x21\xF9\x04";
      g += static_cast<char>((f.disposal << 2) | (f.transparentIndex ? 1 : 0));
      PutLe16(g, f.delay);
      g += static_cast<char>(f.transparentIndex.value_or(0));
      g += '\0';
    }
    g += '\x2C';
    PutLe16(g, f.left);
    PutLe16(g, f.top);
    PutLe16(g, f.width);
    PutLe16(g, f.height);
    const int lbits = f.localTable.empty() ? 0 : BitsFor(f.localTable.size());
    g += static_cast<char>((lbits ? 0x80 | (lbits - 1) : 0) | (f.interlaced ? 0x40 : 0));
    if (lbits) PutTable(g, f.localTable, lbits);
    const int bits = lbits ? lbits : std::max(gbits, 1);
    const int m = f.minCodeSize ? f.minCodeSize : std::max(bits, 2);
    g += LzwEncode(f.interlaced ? InterlaceRows(f.pixels, f.width, f.height) : f.pixels, m, f.clearEvery);
  }
  if (s.trailer) g += ';';
  return g;
}

}  // namespace qx::html::test
