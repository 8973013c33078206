// The picture library's base: the six image formats and their default
// palettes, the device-independent bitmap picture TDibGraphic (bottom-up rows
// in a zero-filled store, a colour table following the logical palette, pixel
// access, frames), the nearest-colour converter, the library's error class,
// progress reporting, the picture-format registry and the screen facts the
// library asks for. Nothing here needs a window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/streams.h"

namespace qx::imaging {

// The library's general error.
class EImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The class library's invalid-graphic error ("Invalid bitmap", "Unknown clipboard format, %d").
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TImageFormat : std::uint8_t {
  ifBlackWhite = 0,
  ifGray16 = 1,
  ifGray256 = 2,
  ifColor16 = 3,
  ifColor256 = 4,
  ifTrueColor = 5,
};

// Colours inside the library are 0x00RRGGBB.
using TRgbColor = std::uint32_t;
constexpr TRgbColor MakeColor(int r, int g, int b) {
  return (static_cast<TRgbColor>(r & 0xFF) << 16) | (static_cast<TRgbColor>(g & 0xFF) << 8) |
         static_cast<TRgbColor>(b & 0xFF);
}
constexpr int RedOf(TRgbColor c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int GreenOf(TRgbColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(TRgbColor c) { return static_cast<int>(c & 0xFF); }

struct TPaletteEntry {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
  bool operator==(const TPaletteEntry&) const = default;
};

// A logical palette: version (0x300), entry count, up to 256 entries.
struct TLogPalette {
  std::uint16_t palVersion = 0x300;
  std::uint16_t palNumEntries = 0;
  std::array<TPaletteEntry, 256> palPalEntry{};
  bool operator==(const TLogPalette&) const = default;
};

// "Black and white", "16 shades of gray", ...; empty for other values.
std::string ImageFormatName(int format);
// 1, 4, 8, 4, 8, 24; other values raise "Internal error: Invalid image format".
int BitsPerPixelOf(int format);
// 1, 4, 8, 24 to a format; other counts raise "Unsupported bit count".
TImageFormat FormatOfBitCount(int bitCount);
// The default palette of a palette format (none for true colour or others).
const TLogPalette* DefaultPalette(int format);
// Bytes of one bottom-up row: ((width * bpp + 31) div 32) * 4.
std::int64_t RowBytesFor(std::int64_t width, int bitsPerPixel);

// Maps colours onto a palette, remembering recent answers in 1020 slots.
class TRgbToPaletteConverter {
 public:
  explicit TRgbToPaletteConverter(const TLogPalette* palette);
  std::uint16_t NearestIndex(TRgbColor color);
  std::uint64_t Hits() const { return hits_; }
  std::uint64_t Misses() const { return misses_; }

 private:
  static constexpr int kSlots = 1020;
  struct Slot {
    TRgbColor color = 0;
    std::int16_t index = -1;
  };
  const TLogPalette* palette_;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
  std::array<Slot, kSlots> cache_{};
};

// The 40-byte bitmap information header kept with every picture.
struct TBitmapInfoHeader {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
struct TRgbQuad {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
};

class TDibGraphic;
using TGraphicFactory = std::function<std::unique_ptr<TDibGraphic>()>;
using TNotifyEvent = std::function<void(TDibGraphic&)>;

class TDibGraphic {
 public:
  TDibGraphic();
  virtual ~TDibGraphic();
  TDibGraphic(const TDibGraphic&) = delete;
  TDibGraphic& operator=(const TDibGraphic&) = delete;

  // The class name as the messages give it ("TDibGraphic", "TPngGraphic", ...).
  virtual std::string ClassName() const { return "TDibGraphic"; }
  // A new empty graphic of the same class (the frames of a multi-image file).
  virtual std::unique_ptr<TDibGraphic> NewOfSameClass() const;

  // Nil (nullptr) or another picture; an empty source empties this one.
  virtual void Assign(const TDibGraphic* source);
  // Copies this picture into another picture (Dest.Assign(this)).
  void AssignTo(TDibGraphic& dest) const { dest.Assign(this); }
  // Destinations a picture cannot be copied into raise
  // "Cannot assign a TDibGraphic to a <DestClass>", whatever the picture's class.
  [[noreturn]] void AssignTo(const std::string& destClassName) const;
  bool GetEmpty() const { return bits_.empty(); }
  int GetWidth() const { return header_.biWidth; }
  int GetHeight() const { return header_.biHeight; }
  // Both refuse: "Dimensions must be change with the NewImage method".
  void SetWidth(int value);
  void SetHeight(int value);

  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);
  virtual int GetImageCount(TStream& stream);
  virtual void ReadImage(TStream& stream, int index);
  virtual void AppendToStream(TStream& stream);
  // (Re)creates the pixel store, zero-filled. Palette may be null (the
  // format's default); dpi 0 takes the screen's.
  virtual void NewImage(int width, int height, TImageFormat format, const TLogPalette* palette, int xDpi, int yDpi);
  void FreeImage();

  // Row Row counted from the top.
  std::uint8_t* ScanLine(int row) { return bits_.data() + static_cast<std::size_t>(height() - row - 1) * rowBytes_; }
  const std::uint8_t* ScanLine(int row) const {
    return bits_.data() + static_cast<std::size_t>(height() - row - 1) * rowBytes_;
  }
  TRgbColor GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TRgbColor color);
  int GetPixelIndex(int x, int y) const;
  void SetPixelIndex(int x, int y, int index);

  int XDpi() const;
  int YDpi() const;
  void SetXDpi(int dpi);
  void SetYDpi(int dpi);

  TImageFormat ImageFormat() const { return format_; }
  int RowBytes() const { return static_cast<int>(rowBytes_); }
  const TLogPalette& LogPalette() const { return logPalette_; }
  const TBitmapInfoHeader& InfoHeader() const { return header_; }
  const std::array<TRgbQuad, 256>& ColorTable() const { return colorTable_; }
  // The whole pixel store, bottom row first (height * RowBytes bytes).
  std::uint8_t* Bits() { return bits_.data(); }
  const std::uint8_t* Bits() const { return bits_.data(); }
  std::size_t BitsSize() const { return bits_.size(); }
  // Nearest palette entry of a colour (palette formats only; 0 otherwise).
  std::uint16_t NearestIndex(TRgbColor color);

  int ImageIndex = 1;
  bool MultiImage = false;
  int FrameDelay = 200;
  TNotifyEvent OnAfterDraw;
  // Called when the picture changes (a frame is shown).
  TNotifyEvent OnChange;

  int FrameCount() const { return static_cast<int>(frames_.size()); }
  TDibGraphic& Frame(int n) { return *frames_.at(static_cast<std::size_t>(n - 1)); }
  int CurrentFrame() const { return currentFrame_; }
  void SetCurrentFrame(int n);
  bool Animate() const { return animate_; }
  void SetAnimate(bool value);
  // The animation timer: a window timer of the drawing side runs it, calling
  // AnimationTick every AnimationInterval milliseconds while it is enabled.
  bool AnimationTimerEnabled() const { return timerEnabled_; }
  int AnimationInterval() const { return timerInterval_; }
  void AnimationTick();

 protected:
  int height() const { return header_.biHeight; }
  void Changed();

 private:
  void BuildImage(int width, int height, TImageFormat format, const TLogPalette* palette, int xDpi, int yDpi);

  std::vector<std::uint8_t> bits_;
  TImageFormat format_ = ifBlackWhite;
  TBitmapInfoHeader header_{};
  std::array<TRgbQuad, 256> colorTable_{};
  TLogPalette logPalette_{};
  std::size_t rowBytes_ = 0;
  std::unique_ptr<TRgbToPaletteConverter> converter_;
  int (*readIndex_)(const std::uint8_t* row, int x) = nullptr;
  void (*writeIndex_)(std::uint8_t* row, int x, int value) = nullptr;
  std::vector<std::unique_ptr<TDibGraphic>> frames_;
  int currentFrame_ = -1;
  bool animate_ = false;
  bool timerEnabled_ = false;
  int timerInterval_ = 200;
};

// Helper for subclasses: the same-class factory and name.
template <class Derived, class Base = TDibGraphic>
class TGraphicOf : public Base {
 public:
  std::unique_ptr<TDibGraphic> NewOfSameClass() const override { return std::make_unique<Derived>(); }
};

// Percent of Position in Min..Max, handed to Handler when it changed.
using TProgressEvent = std::function<void(void* sender, int percent)>;
int ReportProgress(void* sender, std::int64_t position, std::int64_t min, std::int64_t max, int lastPercent,
                   const TProgressEvent& handler);
std::int64_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high);
bool HasFlags(std::uint32_t value, std::uint32_t flags);

// The screen gamma the PNG reader corrects for (2.2).
extern double DisplayGamma;
// Pixel stores larger than this are refused as "CreateDibSection failed".
extern std::int64_t MaxImageBytes;

// What the library needs of the screen: its logical resolution. The drawing
// side installs the real screen's; tests set their own.
struct TScreenFacts {
  int DpiX = 96;
  int DpiY = 96;
};
TScreenFacts& ScreenFacts();
// Called when showing a frame lets the application process pending messages.
extern std::function<void()> ProcessMessagesHook;

// The picture-format registry: upper-cased extension, description and class.
// Lookups go from the latest registration backwards, so the latest wins.
struct TPictureFormat {
  std::string Extension;
  std::string Description;
  TGraphicFactory Factory;
};
void RegisterPictureFormat(const std::string& extension, const std::string& description, TGraphicFactory factory);
const std::vector<TPictureFormat>& PictureFormats();
// Removes every registration whose factory makes a graphic of the class
// (by ClassName), as a unit does when it shuts down; returns how many.
int UnregisterPictureClass(const std::string& className);
// The latest registration for an extension (without the dot), or null.
const TPictureFormat* FindPictureFormat(const std::string& extension);
// Starts the library once: the TIFF class registers "TIF" and "TIFF", then
// the PNG class registers "PNG".
void StartImagingLibrary();
// Back to the state before the start (no registrations): for tests.
void ResetImagingLibrary();
void ClearPictureFormats();

}  // namespace qx::imaging
