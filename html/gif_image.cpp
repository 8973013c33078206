/*
 * Decodes GIF data into bitmaps and plays files of several frames by drawing each frame onto one
 * composed surface. ReadGifStream goes over the data twice: an outline pass finds the frames and
 * the overall size, then CreateImageList makes the list that the full pass fills with pictures. In
 * each pass DecodeData walks the blocks and ReadImage takes one image, with TLzwDecoder supplying
 * the pixels in the full pass. The surfaces and the saved area belong to ActiveFrame, so a frame
 * change must dispose the old frame, set the new number and then compose. Copies share frames and
 * list but have surfaces of their own.
 */
#include "html/gif_image.h"

#include <algorithm>
#include <cstring>

#include "html/dither.h"

namespace qx::html {

// Reads the undecoded file; every read is bounded by the data's end.
class TGifReader {
 public:
  // Keeps a reference, not a copy: the string must outlive the reader and stay unchanged while it
  // is read.
  explicit TGifReader(const std::string& data) : data_(data) {}
  // Compares with the bytes left instead of adding n to the position, so a huge n cannot overflow
  // the sum.
  bool Has(std::size_t n) const { return pos_ <= data_.size() && data_.size() - pos_ >= n; }
  // The byte at Offset from the position, or -1 past the end.
  int Peek(std::size_t offset = 0) const {
    return pos_ + offset < data_.size() ? static_cast<unsigned char>(data_[pos_ + offset]) : -1;
  }
  int Get() {
    const int b = Peek();
    if (b >= 0) ++pos_;
    return b;
  }
  // Stops at the end of the data, so the position never passes it and the remaining length can be
  // computed without wrapping.
  void Skip(std::size_t n) { pos_ = std::min(data_.size(), pos_ + n); }
  std::size_t Pos() const { return pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }
  // Low byte first: the bytes 2C 01 give 0x012C, which is 300. Past the end Peek's -1 makes the
  // result negative, so callers check Has beforehand.
  int Le16(std::size_t offset) const { return Peek(offset) | (Peek(offset + 1) << 8); }
  // Skips data sub-blocks up to and including the zero-length terminator.
  void SkipSubBlocks() {
    // The position must be on a length byte when this is called; started inside a block, it would
    // take picture data for lengths.
    while (!AtEnd()) {
      const int n = Get();
      if (n <= 0) break;
      Skip(static_cast<std::size_t>(n));
    }
  }
  const std::string& Data() const { return data_; }

 private:
  const std::string& data_;
  std::size_t pos_ = 0;
};

namespace {

constexpr std::uint16_t kPowers[16] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};

TColorRef TableColour(const TGifColours& t, int i) { return RGBRef(t[3 * i], t[3 * i + 1], t[3 * i + 2]); }

// The LZW code reader of one frame.
class TLzwDecoder {
 public:
  TLzwDecoder(TGifReader& reader, int minCodeSize) : reader_(reader), m_(minCodeSize) {
    clear_ = 1 << m_;
    end_ = clear_ + 1;
    ResetTables();
  }

  // The next pixel value; -1 at the end of the data, -2 at the end code.
  int NextPixel() {
    // One code stands for a whole run of pixels. The run is pushed from its last pixel to its
    // first, so popping gives it in reading order, and a new code is read only when the stack is
    // empty.
    if (!stack_.empty()) return Pop();
    const int c = NextCode();
    if (c < 0) return -1;
    if (c == clear_) {
      ResetTables();
      // The code behind a clear code is a pixel by itself. It adds no table entry, because an
      // entry needs a string before it.
      const int p = NextCode();
      if (p < 0) return -1;
      previous_ = first_ = p;
      return p;
    }
    if (c == end_) {
      // On behind the terminator, from the end of the current sub-block
      // (its bytes after the end code are not lengths), as the outline pass
      // goes.
      Finish();
      return -2;
    }
    int value = c;
    // A code not in the table yet means the previous string followed by its own first pixel. With
    // a minimum code size of 2, the codes 4 (clear), 1, 6 show it: 6 equals next_, so first_ (1)
    // is pushed, then the previous string (1), and the pixels are 1, 1, 1 in all.
    if (c >= next_) {
      Push(first_);
      value = previous_;
    }
    // Follows the prefixes back to a plain pixel value. Damaged data can link entries into a ring;
    // the limit in Push ends that.
    while (value >= clear_) {
      Push(suffix_[static_cast<std::size_t>(value)]);
      value = prefix_[static_cast<std::size_t>(value)];
    }
    first_ = suffix_[static_cast<std::size_t>(value)];
    Push(first_);
    // A full table takes no more entries, and the codes stay at 12 bits until a clear code comes.
    if (next_ < 4096) {
      suffix_[static_cast<std::size_t>(next_)] = static_cast<std::uint16_t>(first_);
      prefix_[static_cast<std::size_t>(next_)] = static_cast<std::uint16_t>(previous_);
      ++next_;
      // Codes widen as soon as the next free entry no longer fits. With a minimum code size of 2,
      // filling entry 7 makes next_ 8, so codes go from 3 to 4 bits and the limit from 8 to 16.
      if (next_ >= limit_ && limit_ < 4096) {
        limit_ *= 2;
        ++codeSize_;
      }
    }
    previous_ = c;
    return Pop();
  }

  // Moves the reader behind the image's terminator sub-block without
  // decoding what is left.
  void Finish() {
    // Reached twice when an end code was met, once from NextPixel and once from DecodePixels;
    // without this test the second call would eat the blocks behind the image.
    if (terminated_) return;
    reader_.Skip(static_cast<std::size_t>(blockLeft_));
    blockLeft_ = 0;
    reader_.SkipSubBlocks();
    terminated_ = true;
  }

  // The first pixel: clear codes skipped, no table entry.
  int FirstPixel() {
    int c;
    do c = NextCode();
    while (c == clear_);
    if (c < 0) return -1;
    // Gives the first table entry its preceding string, so DecodePixels calls this once before
    // NextPixel.
    previous_ = first_ = c;
    return c;
  }

 private:
  // For a minimum code size of 2: clear code 4, end code 5, first free entry 6, codes of 3 bits
  // and a limit of 8. The bits already read are kept, since a clear code can stand in the middle
  // of a byte.
  void ResetTables() {
    std::fill(prefix_.begin(), prefix_.end(), 0);
    std::fill(suffix_.begin(), suffix_.end(), 0);
    for (int i = 0; i < clear_ && i < 4096; ++i) suffix_[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
    codeSize_ = m_ + 1;
    limit_ = 2 * clear_;
    next_ = clear_ + 2;
  }
  void Push(int v) {
    // The stack is empty when a code is expanded, so this bounds one string. The table has 4096
    // entries, and a longer chain can only be a ring.
    if (stack_.size() > 4095) throw EGifError("Corrupt GIF Image");
    stack_.push_back(v);
  }
  int Pop() {
    const int v = stack_.back();
    stack_.pop_back();
    return v;
  }
  // Codes least significant bit first; sub-blocks are read as the bits run out.
  int NextCode() {
    // At code size 3 the byte 0x8C yields 4, then 1, and its two remaining bits wait for the next
    // byte. At most 11 bits are waiting when 8 more are added, so 32 bits are ample.
    while (bitCount_ < codeSize_) {
      // A code may begin in one sub-block and end in the next, so the length byte is taken here,
      // between the bytes of a code.
      if (blockLeft_ == 0) {
        if (terminated_) return -1;
        const int n = reader_.Get();
        // The zero-length terminator and the end of the data both end the image for good.
        if (n <= 0) {
          terminated_ = true;
          return -1;
        }
        blockLeft_ = n;
      }
      const int b = reader_.Get();
      if (b < 0) {
        terminated_ = true;
        return -1;
      }
      --blockLeft_;
      bits_ |= static_cast<std::uint32_t>(b) << bitCount_;
      bitCount_ += 8;
    }
    const int code = static_cast<int>(bits_ & ((1u << codeSize_) - 1));
    bits_ >>= codeSize_;
    bitCount_ -= codeSize_;
    return code;
  }

  TGifReader& reader_;
  int m_;
  int clear_ = 0, end_ = 0, next_ = 0, limit_ = 0, codeSize_ = 0;
  int previous_ = 0, first_ = 0;
  std::array<std::uint16_t, 4096> prefix_{}, suffix_{};
  std::vector<int> stack_;
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;
  int blockLeft_ = 0;
  bool terminated_ = false;
};

}  // namespace

// ---- frames ------------------------------------------------------------------

void TgfFrame::DecodePixels(TGifReader& reader, std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>* mask) {
  int m = reader.Get();
  if (m < 0) return;
  // Code sizes beyond 11 bits cannot grow; keep the codes within 12 bits.
  m = std::clamp(m, 1, 11);
  TLzwDecoder lzw(reader, m);
  // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
  // every 2nd from 1. A height of 5 gives the order 0, 4, 2, 1, 3.
  int row = 0, column = 0, pass = 0, step = Interlaced ? 8 : 1;
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  auto place = [&](int value) {
    const std::size_t at = static_cast<std::size_t>(row) * Width + column;
    pixels[at] = static_cast<std::uint8_t>(value);
    if (mask && value == TransparentIndex) (*mask)[at] = 1;
    if (++column < Width) return true;
    column = 0;
    if (!Interlaced) return ++row < Height;
    row += step;
    // A loop, not a single test, because a low image has passes without any row: at height 1 all
    // the later passes start below the picture.
    while (row >= Height) {
      if (++pass >= 4) return false;
      row = kStart[pass];
      step = kStep[pass];
    }
    return true;
  };
  if (Width > 0 && Height > 0) {
    // Stops at the last pixel, the end code or the end of the data. Pixels never reached keep
    // index 0 and stay opaque.
    int v = lzw.FirstPixel();
    while (v >= 0 && place(v)) v = lzw.NextPixel();
  }
  // On to the end of the image's data: the codes left are not needed.
  lzw.Finish();
}

// Reads one image, leaving the reader behind its data. A descriptor or colour table cut short
// answers false, which keeps the earlier frames; an oversized image throws, which makes the whole
// load fail.
bool TgfFrame::ReadImage(TGifReader& reader, const std::array<std::uint8_t, 6>& control, bool outline) {
  if (!reader.Has(10) || reader.Peek() != 0x2C) return false;
  Left = reader.Le16(1);
  Top = reader.Le16(3);
  Width = reader.Le16(5);
  Height = reader.Le16(7);
  const int flags = reader.Peek(9);
  reader.Skip(10);
  if (flags & 0x80) {
    HasLocalColours = true;
    LocalBits = (flags & 7) + 1;
    // The low three flag bits hold the table's bit count less one: flags of 0x81 mean 2 bits, 4
    // colours and 12 bytes.
    const std::size_t bytes = 3u * kPowers[LocalBits];
    if (!reader.Has(bytes)) return false;
    if (!outline) {
      std::memcpy(localColours_.data(), reader.Data().data() + reader.Pos(), bytes);
      Colours = &localColours_;
    }
    reader.Skip(bytes);
  } else {
    HasLocalColours = false;
    Colours = &Owner->GlobalColours;
    LocalBits = 0;
  }
  if (HasLocalColours) Colours = &localColours_;
  Interlaced = (flags & 0x40) != 0;
  // Bits 2 to 4 of the control block's second byte hold the disposal. 0, 1 and 3 are kept and
  // every other value becomes 2, so a 4 clears the frame's area as a 2 does. The byte 0x0D means
  // disposal 3 with transparency on.
  const int d = (control[1] >> 2) & 7;
  Disposal = static_cast<std::uint8_t>(d == 0 || d == 1 || d == 3 ? d : 2);
  // The file counts in hundredths of a second, so a stored 10 becomes 100 ms.
  DelayMs = (control[2] | (control[3] << 8)) * 10;
  Transparent = (control[1] & 1) != 0;
  TransparentIndex = control[4];
  // Widened before multiplying, since 65535 by 65535 overflows 32 bits. The test comes before any
  // pixel memory is taken and holds in both passes.
  if (static_cast<std::int64_t>(Width) * Height > PicturePixelCeiling()) throw EGifError("Corrupt GIF Image");

  if (outline) {
    // Passes the code size byte and the sub-blocks, ending where DecodePixels ends, so that both
    // passes meet the same blocks afterwards.
    reader.Skip(1);
    reader.SkipSubBlocks();
    return true;
  }
  const std::size_t n = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  std::vector<std::uint8_t> pixels(n, 0);
  std::vector<std::uint8_t> maskBits;
  if (Transparent) maskBits.assign(n, 0);
  DecodePixels(reader, pixels, Transparent ? &maskBits : nullptr);

  // The colour table the picture is made with.
  const int used = HasLocalColours ? kPowers[LocalBits] : kPowers[std::min(Owner->GlobalBits, 8)];
  // With no colour table in the file GlobalBits is 0 and the table has a single entry, taken from
  // the zeroed global colours.
  std::vector<TColorRef> table(static_cast<std::size_t>(used));
  for (int i = 0; i < used; ++i) table[static_cast<std::size_t>(i)] = TableColour(*Colours, i);
  const std::vector<TColorRef>& screen = DocumentPalette();
  // With a document palette the pixels are renumbered to its nearest colours and the palette
  // becomes the table. Frames marked for reduction skip this, because ReduceForScreen treats the
  // finished picture further down.
  if (!screen.empty() && !ReduceFrames) {
    std::array<std::uint8_t, 256> map{};
    for (int i = 0; i < used; ++i)
      map[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(NearestPaletteIndex(screen, table[static_cast<std::size_t>(i)]));
    for (std::uint8_t& p : pixels) p = map[p];
    table = screen;
  }
  const bool indexed = ScreenColorDepth <= 8;
  Picture = std::make_unique<TBitmap>(Width, Height, indexed ? 8 : 24);
  if (indexed) {
    Picture->Palette = table;
    Picture->Palette.resize(256, kBlackRef);
  }
  // Transparent pixels are stored black so that ComposeActiveFrame can combine them by XOR without
  // changing what lies below.
  const int black = indexed ? NearestPaletteIndex(Picture->Palette, kBlackRef) : 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * Width + x;
      const bool clear = Transparent && maskBits[at];
      const int p = pixels[at];
      if (indexed)
        Picture->SetIndex(x, y, clear ? black : p);
      else
        Picture->SetPixel(x, y, clear || p >= used ? kBlackRef : table[static_cast<std::size_t>(p)]);
    }
  if (Transparent) {
    Mask = TBitmap::NewMask(Width, Height);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (maskBits[static_cast<std::size_t>(y) * Width + x]) Mask->SetIndex(x, y, 1);
    // Taken from the file's own table, not from the document palette that may have replaced it;
    // FirstFrameOnKeyColour fills with it.
    TransparentRGB = TableColour(*Colours, TransparentIndex);
  }
  if (ReduceFrames) {
    // No result from ReduceForScreen leaves the picture as it is.
    if (auto reduced = ReduceForScreen(Picture.get())) Picture = std::move(reduced);
  }
  if (Owner->ImageList) {
    TGifImageList& list = *Owner->ImageList;
    // Every list entry has the list's size, so picture and mask are both brought to it. The mask
    // is copied, not scaled, and beyond the frame it stays 0.
    Picture = Picture->Resized(list.Width, list.Height);
    if (Mask) {
      auto grown = TBitmap::NewMask(list.Width, list.Height);
      for (int y = 0; y < list.Height; ++y)
        for (int x = 0; x < list.Width; ++x)
          if (x < Width && y < Height && Mask->MaskTransparent(x, y)) grown->SetIndex(x, y, 1);
      Mask = std::move(grown);
    }
    // The list gets copies of its own, because DecodeData drops the picture and mask of every
    // frame after the first.
    list.Entries.emplace_back(std::make_unique<TBitmap>(*Picture),
                              Transparent ? std::make_unique<TBitmap>(*Mask) : nullptr);
  }
  return true;
}

// ---- the image -----------------------------------------------------------------

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

void TGIFImage::ClearFrames() {
  Empty = true;
  Frames.clear();
  savedPicture_.reset();
  savedMask_.reset();
  // The list is emptied but kept, so the full pass can fill the one sized by the outline pass. A
  // shared list is left alone, since other images draw from it.
  if (ImageList && !SharesImageList) ImageList->Entries.clear();
  FrameCount = 0;
  ActiveFrame = 1;
  LoopLimit = 1;
  loopsDone_ = 1;
  FirstTick = true;
  GlobalBits = 0;
  HasTransparency = false;
}

void TGIFImage::ReleaseAll() {
  ClearFrames();
  firstOnKey_.reset();
  firstBitmap_.reset();
  firstMask_.reset();
  colourSurface_.reset();
  maskSurface_.reset();
  if (!SharesImageList) ImageList.reset();
}

void TGIFImage::CreateImageList() {
  // Needs the size and frame count of a finished outline pass. The limit is for all frames
  // together, as each one takes an entry of full size.
  if (static_cast<std::int64_t>(Width) * Height * std::max(FrameCount, 1) > PicturePixelCeiling())
    throw EGifError("Corrupt GIF Image");
  ImageList = std::make_shared<TGifImageList>();
  ImageList->Width = Width;
  ImageList->Height = Height;
  ImageList->Masked = HasTransparency;
  ImageList->Entries.reserve(static_cast<std::size_t>(FrameCount));
  SharesImageList = false;
}

bool TGIFImage::Load(TStream& stream, bool outline) {
  try {
    // Rewound on each load, so the same stream can serve both passes.
    stream.SetPosition(0);
    Data = stream.ReadRest();
    OutlineOnly = outline;
    if (DecodeData()) return true;
  } catch (...) {
  }
  // Reached both when decoding answers false and when anything throws; the image is left empty and
  // the caller only sees false.
  Data.clear();
  ReleaseAll();
  return false;
}

bool TGIFImage::LoadFullFromStream(TStream& stream) { return Load(stream, false); }
bool TGIFImage::LoadOutlineFromStream(TStream& stream) { return Load(stream, true); }

bool TGIFImage::LoadFullFromFile(const std::string& name) {
  try {
    TFileStream f(name, FileMode::OpenRead);
    return Load(f, false);
  } catch (...) {
    return false;
  }
}

bool TGIFImage::LoadOutlineFromFile(const std::string& name) {
  try {
    TFileStream f(name, FileMode::OpenRead);
    return Load(f, true);
  } catch (...) {
    return false;
  }
}

bool TGIFImage::DecodeData() {
  // Drops the raw bytes on every way out, exceptions included. Nothing may refer to Data
  // afterwards, which is why frames copy their local colour tables.
  struct EmptyData {
    std::string& d;
    ~EmptyData() { d.clear(); }
  } emptyAtEnd{Data};
  ClearFrames();
  std::array<std::uint8_t, 6> control{};
  // Only the three letters are tested; the three version characters behind them are skipped
  // unread.
  if (Data.size() < 3 || Data.compare(0, 3, "GIF") != 0) return false;
  TGifReader r(Data);
  r.Skip(6);
  if (!r.Has(7)) return false;
  const int screenWidth = r.Le16(0), screenHeight = r.Le16(2), flags = r.Peek(4);
  r.Skip(7);
  GlobalColours.fill(0);
  if (flags & 0x80) {
    GlobalBits = (flags & 7) + 1;
    const std::size_t bytes = 3u * kPowers[GlobalBits];
    // A table cut short by the end of the data is copied as far as it goes, and the remaining
    // colours stay 0.
    const std::size_t have = std::min(bytes, Data.size() - r.Pos());
    std::memcpy(GlobalColours.data(), Data.data() + r.Pos(), have);
    r.Skip(bytes);
  }
  std::string comment;
  // The block loop: it goes on while a step moves the position; the end of
  // the data counts as the trailer.
  while (!r.AtEnd()) {
    const std::size_t before = r.Pos();
    const int b = r.Peek();
    if (b == 0x21) {
      const int label = r.Peek(1);
      if (label == 0x01) {
        r.Skip(2);
        const int n = r.Get();
        if (n > 0) r.Skip(static_cast<std::size_t>(n));
        r.SkipSubBlocks();
      } else if (label == 0xF9) {
        r.Skip(2);
        // The settings wait here for the next image and are zeroed once it has used them. Bytes
        // past the end read as 0 instead of -1.
        for (std::size_t i = 0; i < 6; ++i) control[i] = static_cast<std::uint8_t>(std::max(r.Peek(i), 0));
        r.Skip(6);
      } else if (label == 0xFE) {
        r.Skip(2);
        while (!r.AtEnd()) {
          const int n = r.Get();
          if (n <= 0) break;
          const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), Data.size() - r.Pos());
          // Text gathers over all sub-blocks, and over several comment blocks, until the next
          // image takes it.
          comment.append(Data, r.Pos(), take);
          r.Skip(static_cast<std::size_t>(n));
        }
      } else if (label == 0xFF) {
        r.Skip(2);
        if (r.Has(12) && Data.compare(r.Pos() + 1, 8, "NETSCAPE") == 0 && Data.compare(r.Pos() + 9, 3, "2.0") == 0) {
          // The 13 bytes are the length byte, the 11-character name and the length of the
          // following sub-block. The loop count then lies one byte further on, and the last skip
          // of 4 takes three data bytes and the terminator.
          r.Skip(13);
          if (r.Has(3)) LoopLimit = r.Le16(1);
          r.Skip(4);
        } else {
          const int n = r.Get();
          if (n > 0) r.Skip(static_cast<std::size_t>(n));
          r.SkipSubBlocks();
        }
      }
    } else if (b == 0x2C) {
      // Further images are ignored; the 256 already read are kept.
      if (FrameCount == 256) break;
      auto frame = std::make_shared<TgfFrame>();
      frame->Owner = this;
      frame->ReduceFrames = ReduceFrames;
      if (!frame->ReadImage(r, control, OutlineOnly)) break;
      ++FrameCount;
      // Later frames are drawn from the image list, so their own bitmaps are released. The first
      // frame keeps its bitmaps for the FirstFrame methods and for painting a single frame.
      if (FrameCount > 1) {
        frame->Picture.reset();
        frame->Mask.reset();
      }
      // Ends up as the largest bit count of any table; ReadGifStream looks at it when deciding on
      // reduction.
      GlobalBits = std::max(GlobalBits, frame->LocalBits);
      HasTransparency = HasTransparency || frame->Transparent;
      frame->Comment = std::move(comment);
      comment.clear();
      control.fill(0);
      Frames.push_back(std::move(frame));
      // Zero bytes after an image's data are skipped in both passes.
      while (r.Peek() == 0) r.Skip(1);
    } else if (b == 0x3B) {
      break;
    }
    // An unknown byte or extension label moves nothing, so it ends the walk with the frames found
    // so far instead of looping forever.
    if (r.Pos() == before) break;
  }
  // A file without any image is no picture.
  if (FrameCount == 0) return false;
  Width = screenWidth;
  Height = screenHeight;
  for (const auto& f : Frames) {
    // Frames may reach beyond the screen size stated in the file: a 10 pixel wide screen with a 5
    // pixel frame at 8 becomes 13 wide.
    Width = std::max(Width, f->Left + f->Width);
    Height = std::max(Height, f->Top + f->Height);
  }
  colourSurface_.reset();
  MultiFrame = FrameCount > 1;
  if (!OutlineOnly && MultiFrame) MakeSurfaces();
  Empty = false;
  if (MultiFrame) ComposeActiveFrame();
  return true;
}

void TGIFImage::MakeSurfaces() {
  if (static_cast<std::int64_t>(Width) * Height > PicturePixelCeiling()) throw EGifError("Corrupt GIF Image");
  colourSurface_ = std::make_unique<TBitmap>(Width, Height, 24);
  maskSurface_.reset();
  if (HasTransparency) {
    maskSurface_ = TBitmap::NewMask(Width, Height);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) maskSurface_->SetIndex(x, y, 1);
  }
}

// Draws ActiveFrame over what the surfaces already hold, so the previous frame must have been
// disposed first. Does nothing for an outline or when there are no surfaces.
void TGIFImage::ComposeActiveFrame() {
  if (OutlineOnly || !colourSurface_ || ActiveFrame < 1 || ActiveFrame > FrameCount) return;
  TgfFrame& f = Frame(ActiveFrame);
  const int x0 = f.Left, y0 = f.Top;
  const int w = std::min(f.Width, Width - x0), h = std::min(f.Height, Height - y0);
  savedPicture_.reset();
  savedMask_.reset();
  // Disposal 3 puts back what was there before, so the area has to be saved before the frame is
  // drawn over it.
  if (f.Disposal == 3 && w > 0 && h > 0) {
    savedPicture_ = std::make_unique<TBitmap>(w, h, 24);
    if (maskSurface_) savedMask_ = TBitmap::NewMask(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        savedPicture_->SetPixel(x, y, colourSurface_->Pixel(x0 + x, y0 + y));
        if (savedMask_) savedMask_->SetIndex(x, y, maskSurface_->Index(x0 + x, y0 + y));
      }
  }
  if (!ImageList || static_cast<std::size_t>(ActiveFrame - 1) >= ImageList->Entries.size()) return;
  const auto& entry = ImageList->Entries[static_cast<std::size_t>(ActiveFrame - 1)];
  const TBitmap& picture = *entry.first;
  const TBitmap* mask = entry.second.get();
  // The list's pictures have the list's size, which a frame reaching beyond
  // the image (as the first pass read it) exceeds: only what they hold is
  // drawn.
  int pw = std::min(w, picture.Width()), ph = std::min(h, picture.Height());
  if (mask) {
    pw = std::min(pw, mask->Width());
    ph = std::min(ph, mask->Height());
  }
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const TColorRef p = picture.Pixel(x, y);
      if (f.Transparent && mask) {
        // The surfaces keep what lies under transparent pixels; the picture
        // is black there, so AND then XOR leaves the surface as it was.
        const bool clear = mask->MaskTransparent(x, y);
        if (maskSurface_ && !clear) maskSurface_->SetIndex(x0 + x, y0 + y, 0);
        const TColorRef under = clear ? colourSurface_->Pixel(x0 + x, y0 + y) : 0;
        colourSurface_->SetPixel(x0 + x, y0 + y, under ^ p);
      } else {
        if (maskSurface_) maskSurface_->SetIndex(x0 + x, y0 + y, 0);
        colourSurface_->SetPixel(x0 + x, y0 + y, p);
      }
    }
}

// Removes frame n as its disposal asks: 2 makes its area black and transparent, 3 restores the
// saved area, 0 and 1 leave it standing. The saved area is that of the last composed frame, so n
// must still be that frame.
void TGIFImage::DisposeFrame(int n) {
  if (OutlineOnly || !colourSurface_ || n < 1 || n > FrameCount) return;
  TgfFrame& f = Frame(n);
  const int w = std::min(f.Width, Width - f.Left), h = std::min(f.Height, Height - f.Top);
  if (f.Disposal == 2) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (maskSurface_) maskSurface_->SetIndex(f.Left + x, f.Top + y, 1);
        colourSurface_->SetPixel(f.Left + x, f.Top + y, kBlackRef);
      }
  } else if (f.Disposal == 3 && savedPicture_) {
    const int sw = std::min(w, savedPicture_->Width()), sh = std::min(h, savedPicture_->Height());
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        if (maskSurface_ && savedMask_) maskSurface_->SetIndex(f.Left + x, f.Top + y, savedMask_->Index(x, y));
        colourSurface_->SetPixel(f.Left + x, f.Top + y, savedPicture_->Pixel(x, y));
      }
  }
  savedPicture_.reset();
  savedMask_.reset();
}

void TGIFImage::SetAnimating(bool on) {
  if (on == animating_) return;
  animating_ = on;
  loopsDone_ = 1;
  if (on && FrameCount > 1) {
    // A speed of 200 percent turns 100 ms into 50. Speeds below 1 count as 1, and the delay is at
    // least 1 ms.
    currentDelay_ = std::max(Frame(ActiveFrame).DelayMs * 100 / std::max(SpeedPercent, 1), 1);
    lastTick_ = HtmlTickCount();
  }
}

void TGIFImage::SelectFrame(int n) {
  if (n == ActiveFrame) return;
  DisposeFrame(ActiveFrame);
  // Wraps at both ends: past the last frame comes 1, and below 1 comes the last.
  ActiveFrame = n > FrameCount ? 1 : (n < 1 ? FrameCount : n);
  if (MultiFrame) ComposeActiveFrame();
}

void TGIFImage::AdvanceIfDue(THtmlContainer* window) {
  if (!animating_ || Empty || OutlineOnly || FrameCount < 1) return;
  const std::uint32_t now = HtmlTickCount();
  if (static_cast<std::int64_t>(now - lastTick_) < currentDelay_) return;
  lastTick_ = now;
  // The count starts at 1 for the run in progress, so a limit of 3 gives three runs and stops on
  // the last frame. A limit of 0 goes on without end.
  if (LoopLimit > 0 && ActiveFrame == FrameCount) {
    if (loopsDone_ >= LoopLimit) {
      SetAnimating(false);
      return;
    }
    ++loopsDone_;
  }
  // The first due tick after loading only starts another delay, so frame 1 stays up for one more
  // period. CreateCopy switches this off for copies.
  if (FirstTick) {
    FirstTick = false;
  } else {
    DisposeFrame(ActiveFrame);
    ActiveFrame = ActiveFrame >= FrameCount ? 1 : ActiveFrame + 1;
    ComposeActiveFrame();
    // Only the rectangle of the last PaintTo is redrawn.
    if (window) window->InvalidateRect(lastPaint_, true);
  }
  currentDelay_ = std::max(Frame(ActiveFrame).DelayMs * 100 / std::max(SpeedPercent, 1), 1);
}

void TGIFImage::PaintTo(THtmlCanvas& canvas, int x, int y, int w, int h) {
  // Noted even when nothing is drawn, since AdvanceIfDue invalidates this rectangle.
  lastPaint_ = {x, y, x + w, y + h};
  if (!Drawable || Empty || OutlineOnly || FrameCount < 1) return;
  TgfFrame& first = Frame(1);
  if (!colourSurface_) {
    // A single frame: its own picture through its own mask.
    if (first.Picture)
      canvas.StretchPicture(lastPaint_, *first.Picture, first.Transparent ? first.Mask.get() : nullptr);
    return;
  }
  // The composed picture goes through the composed mask straight onto the
  // canvas at the size asked for, so a bigger rectangle is covered whole.
  canvas.StretchPicture(lastPaint_, *colourSurface_, first.Transparent ? maskSurface_.get() : nullptr);
}

const TBitmap* TGIFImage::FirstFrameBitmap() {
  if (Empty || OutlineOnly || FrameCount < 1 || !Frame(1).Picture) return nullptr;
  // Copied on the first request and kept; the image owns the bitmap, and ReleaseAll ends its life.
  if (!firstBitmap_) firstBitmap_ = std::make_unique<TBitmap>(*Frame(1).Picture);
  return firstBitmap_.get();
}

const TBitmap* TGIFImage::FirstFrameMask() {
  if (Empty || OutlineOnly || FrameCount < 1 || !Frame(1).Mask) return nullptr;
  if (!firstMask_) firstMask_ = std::make_unique<TBitmap>(*Frame(1).Mask);
  return firstMask_.get();
}

const TBitmap* TGIFImage::FirstFrameOnKeyColour() {
  if (Empty || OutlineOnly || FrameCount < 1 || !Frame(1).Picture) return nullptr;
  TgfFrame& f = Frame(1);
  // Built anew on each call, so a pointer from an earlier call is no longer valid.
  firstOnKey_ = std::make_unique<TBitmap>(f.Width, f.Height, 24);
  if (!DocumentPalette().empty()) firstOnKey_->Palette = DocumentPalette();
  for (int y = 0; y < f.Height; ++y)
    for (int x = 0; x < f.Width; ++x) {
      const int sx = x - f.Left, sy = y - f.Top;
      if (sx < 0 || sy < 0 || sx >= f.Picture->Width() || sy >= f.Picture->Height()) {
        if (f.Transparent) firstOnKey_->SetPixel(x, y, f.TransparentRGB);
        continue;
      }
      const bool clear = f.Transparent && f.Mask && f.Mask->MaskTransparent(sx, sy);
      firstOnKey_->SetPixel(x, y, clear ? f.TransparentRGB : f.Picture->Pixel(sx, sy));
    }
  return firstOnKey_.get();
}

std::unique_ptr<TGIFImage> TGIFImage::CreateCopy(const TGIFImage& source) {
  auto copy = std::make_unique<TGIFImage>();
  copy->Width = source.Width;
  copy->Height = source.Height;
  copy->MultiFrame = source.MultiFrame;
  copy->ActiveFrame = 1;
  copy->Empty = source.Empty;
  copy->FrameCount = source.FrameCount;
  copy->LoopLimit = source.LoopLimit;
  copy->SpeedPercent = source.SpeedPercent;
  copy->HasTransparency = source.HasTransparency;
  copy->Drawable = source.Drawable;
  copy->GlobalBits = source.GlobalBits;
  copy->GlobalColours = source.GlobalColours;
  copy->OutlineOnly = source.OutlineOnly;
  copy->SharesImageList = true;
  copy->ImageList = source.ImageList;
  // Needs the size and HasTransparency set above. Each copy has its own surfaces and so can be on
  // a different frame from its source.
  if (copy->MultiFrame && !copy->OutlineOnly) copy->MakeSurfaces();
  // Copies the shared pointers, not the frames themselves.
  copy->Frames = source.Frames;
  copy->loopsDone_ = 1;
  copy->FirstTick = false;
  if (copy->MultiFrame) copy->ComposeActiveFrame();
  return copy;
}

std::unique_ptr<TGIFImage> ReadGifStream(TStream& stream, bool& singleFrame) {
  singleFrame = true;
  auto image = std::make_unique<TGIFImage>();
  if (!image->LoadOutlineFromStream(stream)) return nullptr;
  image->SetAnimating(false);
  image->SetDrawable(false);
  singleFrame = !image->MultiFrame;
  try {
    // Has to stand between the passes: it needs the outline's figures, and ReadImage fills the
    // list only if it exists.
    if (image->MultiFrame) image->CreateImageList();
  } catch (...) {
    singleFrame = true;
    return nullptr;
  }
  // Decided before the full pass, because DecodeData hands the flag to each frame it creates. Only
  // single-frame images are reduced.
  if (ScreenColorDepth == 8 && image->GlobalBits > 1) image->ReduceFrames = singleFrame;
  const int outlineFrames = image->FrameCount;
  if (!image->LoadFullFromStream(stream)) {
    singleFrame = true;
    return nullptr;
  }
  // Both passes follow one rule; should they still disagree, the full pass holds.
  if (image->FrameCount != outlineFrames) {
    singleFrame = true;
    return nullptr;
  }
  return image;
}

std::unique_ptr<TGIFImage> ReadGifFile(const std::string& fileName, bool& singleFrame) {
  singleFrame = true;
  try {
    // The file is read into memory once, and both passes run over that.
    TMemoryStream m;
    m.LoadFromFile(fileName);
    return ReadGifStream(m, singleFrame);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace qx::html
