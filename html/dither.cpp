/*
 * Turns a bitmap into 8-bit palette indexes: ReduceColours picks a palette, a lookup maps colours
 * to its entries, and an engine walks the pixels, with or without spreading the matching error.
 * The pixel loop and the engine share Column: DitherPixel moves it on, and NextRow must follow
 * each finished row. One of the palettes is built from the bitmap's own colours by an octree that
 * merges leaves whenever it holds too many.
 */
#include "html/dither.h"

#include <algorithm>
#include <cstdlib>

namespace qx::html {

// ---- lookups -------------------------------------------------------------------

TFastColorLookup::TFastColorLookup(const std::vector<TColorRef>& palette)
    : entries_(palette.begin(),
               palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256))),
      cellCache_(32768, -1) {
  ColourCount = static_cast<int>(entries_.size());
  // Of several entries in one cell the lowest index wins. A cell takes five bits per channel, blue
  // highest: red 255, green 128, blue 0 gives 0 + 512 + 31 = 543.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const TColorRef c = entries_[i];
    const int cell = ((BlueOfRef(c) & 0xF8) << 7) + ((GreenOfRef(c) & 0xF8) << 2) + (RedOfRef(c) >> 3);
    if (cellCache_[static_cast<std::size_t>(cell)] < 0)
      cellCache_[static_cast<std::size_t>(cell)] = static_cast<std::int16_t>(i);
  }
}

// Channels must lie within 0 to 255, or the cell falls outside the table. The first colour to
// reach an empty cell settles the answer for the whole cell, so results can depend on the order of
// calls.
int TFastColorLookup::MatchColour(int& r, int& g, int& b) {
  const int cell = ((b & 0xF8) << 7) + ((g & 0xF8) << 2) + (r >> 3);
  int index = cellCache_[static_cast<std::size_t>(cell)];
  if (index < 0) {
    index = NearestPaletteIndex(entries_, RGBRef(r, g, b));
    cellCache_[static_cast<std::size_t>(cell)] = static_cast<std::int16_t>(index);
  }
  const TColorRef c = entries_[static_cast<std::size_t>(index)];
  r = RedOfRef(c);
  g = GreenOfRef(c);
  b = BlueOfRef(c);
  return index;
}

// The index follows the order of CubePalette, so no search is needed. For example 100, 50, 255
// gives levels 2, 1, 5, hence colour 102, 51, 255 and index 72 + 6 + 5 = 83.
int TNetscapeColorLookup::MatchColour(int& r, int& g, int& b) {
  const int lr = (r + 3) / 51, lg = (g + 3) / 51, lb = (b + 3) / 51;
  r = lr * 51;
  g = lg * 51;
  b = lb * 51;
  return lr * 36 + lg * 6 + lb;
}

// ---- engines ---------------------------------------------------------------------

int TDitherEngine::DitherPixel(int& r, int& g, int& b) {
  const int index = Matcher.MatchColour(r, g, b);
  Column += Step;
  return index;
}

// Rows alternate in direction, so a row after a left-to-right one starts at its right end.
void TDitherEngine::NextRow() {
  Step = -Step;
  Column = Step > 0 ? 0 : RowWidth - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
  // One slot per column, shifted by one, plus a spare at each end for error that spills past the
  // row's edge.
  for (Channel& c : channels_) c.errors.assign(static_cast<std::size_t>(width + 2), 0);
}

int TFloydSteinbergEngine::DitherPixel(int& r, int& g, int& b) {
  int wanted[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    Channel& c = channels_[static_cast<std::size_t>(i)];
    // The cursor trails this column's slot by one step, so the slot ahead still holds the error
    // from the row above. Errors are in sixteenths: a carried 112 adds (112 + 8) / 16 = 7. The
    // clamp keeps the lookup's cell in range.
    const int ahead = c.errors[static_cast<std::size_t>(cursor_ + Step)];
    wanted[i] = std::clamp(wanted[i] + (ahead + c.carried + 8) / 16, 0, 255);
  }
  int mr = wanted[0], mg = wanted[1], mb = wanted[2];
  const int index = Matcher.MatchColour(mr, mg, mb);
  const int matched[3] = {mr, mg, mb};
  for (int i = 0; i < 3; ++i) {
    Channel& c = channels_[static_cast<std::size_t>(i)];
    const int d = wanted[i] - matched[i];
    // The row below gets 3 parts behind, 5 under and 1 ahead of this pixel; the next pixel gets 7.
    // The slot written here has already been read, so one array serves both rows.
    c.errors[static_cast<std::size_t>(cursor_)] = c.belowBehind + 3 * d;
    c.belowBehind = c.below + 5 * d;
    c.below = d;
    c.carried = 7 * d;
  }
  cursor_ += Step;
  Column += Step;
  r = mr;
  g = mg;
  b = mb;
  return index;
}

void TFloydSteinbergEngine::NextRow() {
  for (Channel& c : channels_) {
    // The last column's share is still held back and must be stored before the cursor moves.
    c.errors[static_cast<std::size_t>(cursor_)] = c.belowBehind;
    c.carried = c.belowBehind = c.below = 0;
  }
  TDitherEngine::NextRow();
  cursor_ = Step > 0 ? 0 : RowWidth + 1;
}

// ---- palettes --------------------------------------------------------------------

std::vector<TColorRef> CubePalette() {
  std::vector<TColorRef> p;
  p.reserve(216);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back(RGBRef(51 * r, 51 * g, 51 * b));
  return p;
}

namespace {

struct TOctreeNode {
  bool Terminal = false;
  std::uint32_t Hits = 0, SumRed = 0, SumGreen = 0, SumBlue = 0;
  TOctreeNode* NextInLevel = nullptr;
  std::unique_ptr<TOctreeNode> Children[8];
};

class TColorQuantizer {
 public:
  // Each level uses up one bit of an 8-bit channel, hence at most eight levels.
  TColorQuantizer(int limit, int depth) : ColourLimit(limit), Depth(std::clamp(depth, 1, 8)) {}
  void Add(int r, int g, int b) {
    Insert(Root, r, g, b, 0);
    while (Leaves > ColourLimit) Reduce();
  }
  void Colours(const TOctreeNode* node, std::vector<TColorRef>& out) const {
    if (!node) return;
    if (node->Terminal) {
      out.push_back(node->Hits ? RGBRef(static_cast<int>(node->SumRed / node->Hits),
                                        static_cast<int>(node->SumGreen / node->Hits),
                                        static_cast<int>(node->SumBlue / node->Hits))
                               : kBlackRef);
      return;
    }
    for (const auto& c : node->Children) Colours(c.get(), out);
  }
  std::unique_ptr<TOctreeNode> Root;
  int Leaves = 0;

 private:
  void Insert(std::unique_ptr<TOctreeNode>& node, int r, int g, int b, int level) {
    if (!node) {
      node = std::make_unique<TOctreeNode>();
      if (level == Depth) {
        node->Terminal = true;
        ++Leaves;
      } else {
        node->NextInLevel = LevelLists[static_cast<std::size_t>(level)];
        LevelLists[static_cast<std::size_t>(level)] = node.get();
      }
    }
    // A merged branch is a leaf above the full depth: later colours that reach it stop here and
    // join its average.
    if (node->Terminal) {
      ++node->Hits;
      node->SumRed += static_cast<std::uint32_t>(r);
      node->SumGreen += static_cast<std::uint32_t>(g);
      node->SumBlue += static_cast<std::uint32_t>(b);
      return;
    }
    const int bit = 7 - level;
    // At level 0, red 200, green 100, blue 50 have top bits 1, 0, 0 and go to child 4.
    const int child = (((r >> bit) & 1) << 2) | (((g >> bit) & 1) << 1) | ((b >> bit) & 1);
    Insert(node->Children[child], r, g, b, level + 1);
  }
  void Reduce() {
    // Every branch is in its level's list, so below the deepest listed one there are only leaves,
    // whose sums can be folded in.
    int level = Depth - 1;
    while (level > 0 && !LevelLists[static_cast<std::size_t>(level)]) --level;
    TOctreeNode* node = LevelLists[static_cast<std::size_t>(level)];
    if (!node) return;
    LevelLists[static_cast<std::size_t>(level)] = node->NextInLevel;
    int children = 0;
    for (auto& c : node->Children) {
      if (!c) continue;
      node->Hits += c->Hits;
      node->SumRed += c->SumRed;
      node->SumGreen += c->SumGreen;
      node->SumBlue += c->SumBlue;
      ++children;
      c.reset();
    }
    node->Terminal = true;
    // Three leaves becoming one lower the count by 2; a single child changes nothing, so Add may
    // have to call again.
    Leaves -= children - 1;
  }
  int ColourLimit;
  int Depth;
  TOctreeNode* LevelLists[8] = {};
};

}  // namespace

std::vector<TColorRef> QuantizedPalette(const TBitmap& bitmap, int count, int bits, bool keep) {
  TColorQuantizer q(keep ? 236 : count, bits);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColorRef c = bitmap.Pixel(x, y);
      q.Add(RedOfRef(c), GreenOfRef(c), BlueOfRef(c));
    }
  std::vector<TColorRef> colours;
  q.Colours(q.Root.get(), colours);
  if (!keep) return colours;
  const std::vector<TColorRef>& sys = SystemPalette();
  std::vector<TColorRef> p(sys.begin(), sys.begin() + 10);
  // Black padding makes the remaining system colours start at index 246 however few colours the
  // bitmap has.
  colours.resize(236, kBlackRef);
  p.insert(p.end(), colours.begin(), colours.end());
  p.insert(p.end(), sys.begin() + 10, sys.end());
  return p;
}

// ---- reduction -------------------------------------------------------------------

std::unique_ptr<TBitmap> ReduceColours(TBitmap& bitmap, int reduction, int dither) {
  if (reduction == KeepColours) return bitmap.ToTrueColor();
  auto result = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height(), 8);
  result->Palette.clear();
  // Reading the source converts it to 24 bits per pixel.
  if (bitmap.Indexed()) bitmap = *bitmap.ToTrueColor();
  std::vector<TColorRef> palette;
  switch (reduction) {
    case SystemColours: palette = SystemPalette(); break;
    case CubeColours: palette = CubePalette(); break;
    case DocumentColours: palette = DocumentPalette(); break;
    case QuantizedColours: palette = QuantizedPalette(bitmap, 256, 8, true); break;
    default: return result;
  }
  result->Palette = palette;
  std::unique_ptr<TColorLookup> lookup;
  if (reduction == CubeColours)
    lookup = std::make_unique<TNetscapeColorLookup>();
  else
    lookup = std::make_unique<TFastColorLookup>(palette);
  // Without entries there is nothing to match, so the pixels are not visited.
  if (lookup->ColourCount == 0) return result;
  std::unique_ptr<TDitherEngine> engine;
  if (dither == NearestColour)
    engine = std::make_unique<TDitherEngine>(bitmap.Width(), *lookup);
  else if (dither == ErrorDiffusion)
    engine = std::make_unique<TFloydSteinbergEngine>(bitmap.Width(), *lookup);
  else
    return result;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* out = result->IndexRow(y);
    const TColorRef* in = bitmap.RgbRow(y);
    // Column leaves the row at either edge, depending on the direction. An index fits a byte
    // because neither lookup has more than 256 entries.
    while (engine->Column >= 0 && engine->Column < bitmap.Width()) {
      const int x = engine->Column;
      int r = RedOfRef(in[x]), g = GreenOfRef(in[x]), b = BlueOfRef(in[x]);
      out[x] = static_cast<std::uint8_t>(engine->DitherPixel(r, g, b));
    }
    engine->NextRow();
  }
  return result;
}

std::unique_ptr<TBitmap> ReduceForScreen(const TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return nullptr;
  // ReduceColours may convert its input in place, so it gets a copy.
  TBitmap source(*bitmap);
  return ReduceColours(source, ScreenColorDepth >= 8 ? DocumentColours : SystemColours, ErrorDiffusion);
}

}  // namespace qx::html
