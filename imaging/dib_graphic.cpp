/*
 * Keeps a picture as bottom-up rows of packed pixels in one buffer, with the header, colour table
 * and palette that describe them. NewImage must come before pixel access: it sizes the buffer,
 * picks the reader and writer for the bit depth and, for palette formats, builds the converter
 * that turns colours into indexes. Loading runs from LoadFromStream to the virtual ReadImage, into
 * this picture or into one object per frame, and SetCurrentFrame copies a frame into the picture.
 * Default palettes, screen facts and the registry of picture factories are shared by the whole
 * process.
 */
#include "imaging/dib_graphic.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/format.h"
#include "platform/core/text.h"

namespace qx::imaging {

double DisplayGamma = 2.2;
std::int64_t MaxImageBytes = std::int64_t{1} << 30;
std::function<void()> ProcessMessagesHook;

TScreenFacts& ScreenFacts() {
  static TScreenFacts facts;
  return facts;
}

namespace {

constexpr double kPelsPerInch = 39.37007874015748;

const std::uint8_t kColor16[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

void Set(TLogPalette& p, int i, int r, int g, int b) {
  p.palPalEntry[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                static_cast<std::uint8_t>(b), 0};
}

// The slots are indexed by TImageFormat, 0 to 4; true colour, 5, has none. Entries start out
// black, so black and white needs just entry 1 set.
struct DefaultPalettes {
  TLogPalette p[5];
  DefaultPalettes() {
    p[ifBlackWhite].palNumEntries = 2;
    Set(p[ifBlackWhite], 1, 0xFF, 0xFF, 0xFF);
    p[ifGray16].palNumEntries = 16;
    for (int i = 0; i < 16; ++i) Set(p[ifGray16], i, i * 17, i * 17, i * 17);
    p[ifGray256].palNumEntries = 256;
    for (int i = 0; i < 256; ++i) Set(p[ifGray256], i, i, i, i);
    p[ifColor16].palNumEntries = 16;
    for (int i = 0; i < 16; ++i) Set(p[ifColor16], i, kColor16[i][0], kColor16[i][1], kColor16[i][2]);
    TLogPalette& c = p[ifColor256];
    c.palNumEntries = 256;
    for (int i = 0; i < 16; ++i) Set(c, i, kColor16[i][0], kColor16[i][1], kColor16[i][2]);
    const int greys[16] = {0x00, 0x14, 0x20, 0x2C, 0x38, 0x45, 0x51, 0x61,
                           0x71, 0x82, 0x92, 0xA2, 0xB6, 0xCB, 0xE3, 0xFF};
    for (int i = 0; i < 16; ++i) Set(c, 16 + i, greys[i], greys[i], greys[i]);
    // Entry 30 replaces a grey the loop above has just written, so this must stay after it.
    Set(c, 30, 0xE3, 0xB3, 0xB3);
    const int levels[9][5] = {
        {0x00, 0x41, 0x7D, 0xBE, 0xFF}, {0x7D, 0x9E, 0xBE, 0xDF, 0xFF}, {0xB6, 0xC7, 0xDB, 0xEB, 0xFF},
        {0x00, 0x1C, 0x38, 0x55, 0x71}, {0x38, 0x45, 0x55, 0x61, 0x71}, {0x51, 0x59, 0x61, 0x69, 0x71},
        {0x00, 0x10, 0x20, 0x30, 0x41}, {0x20, 0x28, 0x30, 0x38, 0x41}, {0x2C, 0x30, 0x34, 0x3C, 0x41},
    };
    // Each hue block walks the colour wheel in 24 steps over its five levels.
    const int walk[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
                             {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
                             {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    // Nine blocks of 24 fill entries 32 to 247. For b = 0, s = 4 the walk gives levels 4, 0, 4, so
    // entry 36 is 0xFF, 0x00, 0xFF.
    for (int b = 0; b < 9; ++b)
      for (int s = 0; s < 24; ++s)
        Set(c, 32 + b * 24 + s, levels[b][walk[s][0]], levels[b][walk[s][1]], levels[b][walk[s][2]]);
    // Both entries lie in block b = 2 (80 to 103) and override what the loop put there: 85 was
    // 0xFF, 0xB6, 0xEB and 96 was 0xB6, 0xFF, 0xB6.
    Set(c, 85, 0xDF, 0xB6, 0xEB);
    Set(c, 96, 0xB6, 0xDF, 0xB6);
    // 248..255 stay black.
  }
};

const DefaultPalettes& Defaults() {
  static const DefaultPalettes palettes;
  return palettes;
}

// Index readers and writers by bit count.
int Read1(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
// The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x20. A v above 0 sets the bit; 0
// or less clears it.
void Write1(std::uint8_t* row, int x, int v) {
  const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
  if (v > 0)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<std::uint8_t>(~mask);
}
int Read4(const std::uint8_t* row, int x) { return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; }
// Only the low four bits of v are kept, so 17 stores 1; the other pixel in the byte is preserved.
void Write4(std::uint8_t* row, int x, int v) {
  std::uint8_t& b = row[x >> 1];
  if (x & 1)
    b = static_cast<std::uint8_t>((b & 0xF0) | (v & 0x0F));
  else
    b = static_cast<std::uint8_t>((b & 0x0F) | ((v & 0x0F) << 4));
}
int Read8(const std::uint8_t* row, int x) { return row[x]; }
void Write8(std::uint8_t* row, int x, int v) { row[x] = static_cast<std::uint8_t>(v); }
int Read24(const std::uint8_t* row, int x) {
  const std::uint8_t* p = row + 3 * x;
  return static_cast<int>(MakeColor(p[2], p[1], p[0]));
}
void Write24(std::uint8_t* row, int x, int v) {
  std::uint8_t* p = row + 3 * x;
  const auto c = static_cast<TRgbColor>(v);
  p[0] = static_cast<std::uint8_t>(BlueOf(c));
  p[1] = static_cast<std::uint8_t>(GreenOf(c));
  p[2] = static_cast<std::uint8_t>(RedOf(c));
}

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

std::vector<TPictureFormat>& Registry() {
  static std::vector<TPictureFormat> formats;
  return formats;
}

}  // namespace

std::string ImageFormatName(int format) {
  switch (format) {
    case ifBlackWhite: return "Black and white";
    case ifGray16: return "16 shades of gray";
    case ifGray256: return "256 shades of gray";
    case ifColor16: return "16 color";
    case ifColor256: return "256 color";
    case ifTrueColor: return "True color";
    default: return "";
  }
}

int BitsPerPixelOf(int format) {
  switch (format) {
    case ifBlackWhite: return 1;
    case ifGray16:
    case ifColor16: return 4;
    case ifGray256:
    case ifColor256: return 8;
    case ifTrueColor: return 24;
    default: throw EImageError("Internal error: Invalid image format");
  }
}

TImageFormat FormatOfBitCount(int bitCount) {
  switch (bitCount) {
    case 1: return ifBlackWhite;
    case 4: return ifColor16;
    case 8: return ifColor256;
    case 24: return ifTrueColor;
    default: throw EImageError("Unsupported bit count");
  }
}

const TLogPalette* DefaultPalette(int format) {
  if (format < ifBlackWhite || format > ifColor256) return nullptr;
  return &Defaults().p[format];
}

// Rounds the bits up to whole 32-bit units: 33 pixels at 1 bit give 8 bytes, and 3 pixels at 24
// bits give 12. The 64-bit width keeps the product from overflowing for any int width.
std::int64_t RowBytesFor(std::int64_t width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

// ---- converter

TRgbToPaletteConverter::TRgbToPaletteConverter(const TLogPalette* palette) : palette_(palette) {}

std::uint16_t TRgbToPaletteConverter::NearestIndex(TRgbColor color) {
  // Colours 1020 apart share a slot, such as 5 and 1025, and the later one replaces the earlier.
  // The stored colour tells them apart, and index -1 marks an unused slot, which would otherwise
  // look like a hit for black.
  Slot& slot = cache_[color % kSlots];
  if (slot.index >= 0 && slot.color == color) {
    ++hits_;
    return static_cast<std::uint16_t>(slot.index);
  }
  ++misses_;
  int best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  const int count = palette_ ? palette_->palNumEntries : 0;
  for (int i = 0; i < count; ++i) {
    const TPaletteEntry& e = palette_->palPalEntry[static_cast<std::size_t>(i)];
    const long dr = e.peRed - RedOf(color);
    const long dg = e.peGreen - GreenOf(color);
    const long db = e.peBlue - BlueOf(color);
    const long d = dr * dr + dg * dg + db * db;
    // Strictly less, so the lowest index wins a tie. With no entries the loop does not run and the
    // answer is 0.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  slot.color = color;
  slot.index = static_cast<std::int16_t>(best);
  return static_cast<std::uint16_t>(best);
}

// ---- the picture

TDibGraphic::TDibGraphic() = default;

TDibGraphic::~TDibGraphic() {
  timerEnabled_ = false;
  frames_.clear();
  FreeImage();
}

std::unique_ptr<TDibGraphic> TDibGraphic::NewOfSameClass() const { return std::make_unique<TDibGraphic>(); }

void TDibGraphic::SetWidth(int) { throw EImageError("Dimensions must be change with the NewImage method"); }
void TDibGraphic::SetHeight(int) { throw EImageError("Dimensions must be change with the NewImage method"); }

// Leaves the picture empty, with size 0 and null pixel accessors. The format, logical palette and
// frames stay: BuildImage may still be given a pointer to this palette, and SetCurrentFrame is
// copying from a frame when Assign calls this.
void TDibGraphic::FreeImage() {
  converter_.reset();
  bits_.clear();
  bits_.shrink_to_fit();
  header_ = {};
  colorTable_ = {};
  rowBytes_ = 0;
  readIndex_ = nullptr;
  writeIndex_ = nullptr;
}

// The old pixels go before the new store is allocated, so both are not held at once. If building
// fails, the second FreeImage wipes the partly filled header and the picture ends up empty; the
// former image does not come back.
void TDibGraphic::NewImage(int width, int height, TImageFormat format, const TLogPalette* palette, int xDpi, int yDpi) {
  FreeImage();
  try {
    BuildImage(width, height, format, palette, xDpi, yDpi);
  } catch (...) {
    FreeImage();
    throw;
  }
}

void TDibGraphic::BuildImage(int width, int height, TImageFormat format, const TLogPalette* palette, int xDpi,
                             int yDpi) {
  format_ = format;
  const int bpp = BitsPerPixelOf(format);
  const bool hasPalette = format != ifTrueColor;
  if (hasPalette && !palette) palette = DefaultPalette(format);
  // The pixel store: width and height above 0, and a size we are willing to hold.
  if (width <= 0 || height <= 0) throw EImageError("CreateDibSection failed");
  const std::int64_t rowBytes = RowBytesFor(width, bpp);
  // Dividing the limit avoids overflow in rowBytes * height. With the default limit and a height
  // of 1000, rows may take up to 1073741 bytes.
  if (rowBytes > MaxImageBytes / height) throw EImageError("CreateDibSection failed");
  header_.biSize = 40;
  header_.biWidth = width;
  header_.biHeight = height;
  header_.biPlanes = 1;
  header_.biBitCount = static_cast<std::uint16_t>(bpp);
  header_.biCompression = 0;
  rowBytes_ = static_cast<std::size_t>(rowBytes);
  header_.biSizeImage = static_cast<std::uint32_t>(rowBytes * height);
  header_.biClrImportant = 0;
  header_.biClrUsed = hasPalette ? palette->palNumEntries : 0;
  // Copy first: the palette given may be our own (a frame or Assign of self).
  TLogPalette newPalette{};
  if (hasPalette) {
    newPalette = *palette;
    newPalette.palVersion = 0x300;
    const int n = std::min<int>(newPalette.palNumEntries, 256);
    for (int i = 0; i < n; ++i) {
      const TPaletteEntry& e = newPalette.palPalEntry[static_cast<std::size_t>(i)];
      colorTable_[static_cast<std::size_t>(i)] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
  }
  SetXDpi(xDpi != 0 ? xDpi : ScreenFacts().DpiX);
  SetYDpi(yDpi != 0 ? yDpi : ScreenFacts().DpiY);
  bits_.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), 0);
  switch (bpp) {
    case 1:
      readIndex_ = Read1;
      writeIndex_ = Write1;
      break;
    case 4:
      readIndex_ = Read4;
      writeIndex_ = Write4;
      break;
    case 8:
      readIndex_ = Read8;
      writeIndex_ = Write8;
      break;
    default:
      readIndex_ = Read24;
      writeIndex_ = Write24;
      break;
  }
  logPalette_ = TLogPalette{};
  if (hasPalette) {
    logPalette_ = newPalette;
    // The converter keeps a pointer to logPalette_ and caches answers for it, so a new one is made
    // once the palette is in place.
    converter_ = std::make_unique<TRgbToPaletteConverter>(&logPalette_);
  }
}

// Self-assignment must return early, as FreeImage would destroy the source. Frames are not copied,
// only the visible image and its delay, which lets SetCurrentFrame assign from an element of this
// picture's own frames_.
void TDibGraphic::Assign(const TDibGraphic* source) {
  if (source == this) return;
  FreeImage();
  if (!source || source->GetWidth() <= 0 || source->GetHeight() <= 0) return;
  NewImage(source->GetWidth(), source->GetHeight(), source->ImageFormat(),
           source->ImageFormat() == ifTrueColor ? nullptr : &source->LogPalette(), source->XDpi(), source->YDpi());
  FrameDelay = source->FrameDelay;
  std::memcpy(bits_.data(), source->bits_.data(), bits_.size());
}

void TDibGraphic::AssignTo(const std::string& destClassName) const {
  throw EImageError(Format("Cannot assign a %s to a %s", {"TDibGraphic", destClassName}));
}

std::uint16_t TDibGraphic::NearestIndex(TRgbColor color) { return converter_ ? converter_->NearestIndex(color) : 0; }

TRgbColor TDibGraphic::GetPixel(int x, int y) const {
  const int v = readIndex_(ScanLine(y), x);
  if (format_ == ifTrueColor) return static_cast<TRgbColor>(v);
  const TPaletteEntry& e = logPalette_.palPalEntry[static_cast<std::size_t>(v)];
  return MakeColor(e.peRed, e.peGreen, e.peBlue);
}

// In palette formats the nearest entry is stored, so GetPixel may return another colour: 0x808080
// in the default black and white palette is nearer to white (3 * 127^2 against 3 * 128^2) and
// reads back as 0xFFFFFF.
void TDibGraphic::SetPixel(int x, int y, TRgbColor color) {
  if (format_ == ifTrueColor)
    writeIndex_(ScanLine(y), x, static_cast<int>(color & 0xFFFFFF));
  else
    writeIndex_(ScanLine(y), x, converter_->NearestIndex(color));
}

int TDibGraphic::GetPixelIndex(int x, int y) const {
  if (format_ == ifTrueColor) throw EImageError("The image does not have a palette");
  return readIndex_(ScanLine(y), x);
}

void TDibGraphic::SetPixelIndex(int x, int y, int index) {
  if (format_ == ifTrueColor) throw EImageError("The image does not have a palette");
  writeIndex_(ScanLine(y), x, index);
}

// Rounding both ways brings back whole dpi values: 96 is stored as 3780 pixels per metre, and 3780
// / 39.37 = 96.01 gives 96 again.
int TDibGraphic::XDpi() const { return RoundToInt(header_.biXPelsPerMeter / kPelsPerInch); }
int TDibGraphic::YDpi() const { return RoundToInt(header_.biYPelsPerMeter / kPelsPerInch); }
void TDibGraphic::SetXDpi(int dpi) {
  header_.biXPelsPerMeter = RoundToInt(static_cast<std::uint16_t>(dpi) * kPelsPerInch);
}
void TDibGraphic::SetYDpi(int dpi) {
  header_.biYPelsPerMeter = RoundToInt(static_cast<std::uint16_t>(dpi) * kPelsPerInch);
}

void TDibGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, FileMode::OpenRead);
  LoadFromStream(stream);
}

void TDibGraphic::SaveToFile(const std::string& fileName) {
  TFileStream stream(fileName, FileMode::Create);
  try {
    SaveToStream(stream);
  } catch (const std::exception&) {
    stream.RaiseWriteFailure();  // the file and the system's reason first
    throw;
  }
  stream.Commit();
}

// Stops the animation while frames_ is being filled and restores the old setting on success and
// failure alike. The last SetAnimate also starts the timer if animation was wanted before there
// were any frames.
void TDibGraphic::LoadFromStream(TStream& stream) {
  const bool wasAnimating = animate_;
  SetAnimate(false);
  try {
    int count = 1;
    std::int64_t start = 0;
    if (MultiImage) {
      // GetImageCount may move the stream, and each ReadImage must start from the same place, so
      // the position is kept and restored for each frame.
      start = stream.Position();
      count = GetImageCount(stream);
      if (count == 1) MultiImage = false;
    }
    if (MultiImage) {
      for (int i = 1; i <= count; ++i) {
        // The frame must be of the same class so that its own ReadImage override decodes the
        // stream.
        auto frame = NewOfSameClass();
        stream.SetPosition(start);
        frame->ReadImage(stream, i);
        frames_.push_back(std::move(frame));
      }
      SetCurrentFrame(1);
    } else {
      ReadImage(stream, ImageIndex);
    }
  } catch (...) {
    SetAnimate(wasAnimating);
    throw;
  }
  SetAnimate(wasAnimating);
}

void TDibGraphic::SaveToStream(TStream&) {}
int TDibGraphic::GetImageCount(TStream&) { return 1; }
void TDibGraphic::ReadImage(TStream&, int) {}

void TDibGraphic::AppendToStream(TStream&) {
  throw EImageError(Format("The %s format does not support multiple images", {ClassName()}));
}

void TDibGraphic::Changed() {
  if (OnChange) OnChange(*this);
}

// Frames count from 1. currentFrame_ changes last, so during OnChange and the message hook
// CurrentFrame() still gives the previous number, and an exception leaves it unchanged.
void TDibGraphic::SetCurrentFrame(int n) {
  if (n == currentFrame_) return;
  if (n < 1 || n > FrameCount()) throw EImageError(Format("Frame %d does not exist", {n}));
  Assign(frames_[static_cast<std::size_t>(n - 1)].get());
  Changed();
  if (ProcessMessagesHook) ProcessMessagesHook();
  currentFrame_ = n;
}

void TDibGraphic::SetAnimate(bool value) {
  animate_ = value;
  timerInterval_ = FrameDelay;
  timerEnabled_ = value && !frames_.empty();
}

void TDibGraphic::AnimationTick() {
  if (frames_.empty()) return;
  // SetCurrentFrame runs the message hook, so the timer is off meanwhile to keep another tick from
  // starting inside this one.
  timerEnabled_ = false;
  try {
    // Wraps round: of 3 frames, 2 goes to 3 and 3 goes to 1; the starting value -1 also goes to 1.
    const int next = currentFrame_ >= FrameCount() || currentFrame_ < 1 ? 1 : currentFrame_ + 1;
    SetCurrentFrame(next);
  } catch (...) {
    timerInterval_ = FrameDelay;
    timerEnabled_ = true;
    throw;
  }
  // Read after the frame is shown because Assign copied that frame's FrameDelay, so each frame can
  // have its own duration.
  timerInterval_ = FrameDelay;
  timerEnabled_ = true;
}

// ---- library routines

int ReportProgress(void* sender, std::int64_t position, std::int64_t min, std::int64_t max, int lastPercent,
                   const TProgressEvent& handler) {
  if (!handler) return 0;
  int percent = 100;
  // Multiplies before dividing to keep the fraction: 50 in 0..200 gives 5000 / 200 = 25. An empty
  // range counts as 100.
  if (max != min) percent = static_cast<int>(Clamp((position - min) * 100 / (max - min), 0, 100));
  if (percent != lastPercent) handler(sender, percent);
  return percent;
}

std::int64_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value < low ? low : (value > high ? high : value);
}

bool HasFlags(std::uint32_t value, std::uint32_t flags) { return (value & flags) == flags; }

void RegisterPictureFormat(const std::string& extension, const std::string& description, TGraphicFactory factory) {
  Registry().push_back({UpperCase(extension), description, std::move(factory)});
}

const std::vector<TPictureFormat>& PictureFormats() { return Registry(); }

void ClearPictureFormats() { Registry().clear(); }

// Makes a temporary graphic from each factory just to ask its ClassName; entries with no factory,
// or one returning null, are kept. Factories must not touch the registry while this walks it.
int UnregisterPictureClass(const std::string& className) {
  auto& formats = Registry();
  const auto before = formats.size();
  std::erase_if(formats, [&](const TPictureFormat& f) {
    if (!f.Factory) return false;
    const std::unique_ptr<TDibGraphic> graphic = f.Factory();
    return graphic && graphic->ClassName() == className;
  });
  return static_cast<int>(before - formats.size());
}

// The pointer leads into the registry's vector, so registering, unregistering or clearing may
// invalidate it.
const TPictureFormat* FindPictureFormat(const std::string& extension) {
  const std::string ext = UpperCase(extension);
  const auto& formats = Registry();
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    if (it->Extension == ext) return &*it;
  return nullptr;
}

}  // namespace qx::imaging
