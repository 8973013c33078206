/*
 * Checks arguments and sizes, hands bitmap work to the BMP, PCX and Targa routines, and sends
 * their file access through one replaceable set of I/O functions. A caller picks the format, opens
 * a handle, then reads header, palette and data in that order with the same GBM, because the
 * header step leaves in it what the later steps need. Writing is one gbm_write call between create
 * and close. The I/O set and the table of files being created are shared by the whole process and
 * have no lock.
 */
#include "imaging/bitmap_formats.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "imaging/bitmap_formats_internal.h"
#include "platform/core/file_replacement.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"

namespace qx::imaging::gbm {

namespace {

// ---- I/O

// Files made by the default create: each is a new version written through
// the program's one file writer, put in place of the old file when it is
// closed after a whole write, and dropped (the old file kept) after a failed
// one.
std::map<int, std::unique_ptr<TFileReplacement>>& Created() {
  static std::map<int, std::unique_ptr<TFileReplacement>> created;
  return created;
}

GbmIo DefaultIo() {
  GbmIo io;
  // Names are the program's, as every file's: the system has them in its own encoding.
  io.open = [](const char* name, int mode) { return ::open(SystemName(name).c_str(), mode); };
  // The map owns the new version under its handle number until it is closed. The number is read
  // before the move empties file, and a failure gives -1, as ::open does.
  io.create = [](const char* name, int) {
    try {
      auto file = std::make_unique<TFileReplacement>(name);
      const int fd = file->Handle();
      Created()[fd] = std::move(file);
      return fd;
    } catch (const EStreamError&) {
      return -1;
    }
  };
  io.close = [](int fd) {
    if (Created().erase(fd) == 0) ::close(fd);  // an uncommitted new version is dropped
  };
  io.seek = [](int fd, std::int64_t pos, int origin) -> std::int64_t {
    const int whence = origin == 0 ? SEEK_SET : origin == 2 ? SEEK_END : SEEK_CUR;
    return ::lseek(fd, static_cast<off_t>(pos), whence);
  };
  io.read = [](int fd, void* buf, int len) { return static_cast<int>(::read(fd, buf, static_cast<size_t>(len))); };
  // Handles that are not in Created are plain descriptors and are written directly. For the others
  // a thrown error becomes -1, so callers see one kind of failure.
  io.write = [](int fd, const void* buf, int len) {
    const auto it = Created().find(fd);
    if (it == Created().end()) return static_cast<int>(::write(fd, buf, static_cast<size_t>(len)));
    if (len <= 0) return 0;
    try {
      it->second->Write(buf, static_cast<std::size_t>(len));
      return len;
    } catch (const EStreamError&) {
      return -1;  // abandoned: the old file stays
    }
  };
  return io;
}

// The set in use, built from the defaults on the first call. Handles do not remember which
// routines opened them, so a change made by gbm_io_setup also applies to handles already open.
GbmIo& Io() {
  static GbmIo io = DefaultIo();
  return io;
}

// The largest bitmap we hold.
constexpr std::int64_t kMaxBytes = std::int64_t{1} << 30;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is defined only for unsigned char values and EOF, hence the casts for bytes above 127.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Calls f with each word in turn until f returns true. A run of separators counts as one, so "win,
// inv" gives "win" and "inv", and a text of separators alone gives no call.
template <class F>
void ForEachWord(std::string_view text, F f) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    size_t j = i;
    while (j < text.size() && !IsSeparator(text[j])) ++j;
    // j equals i only when trailing separators used up the text.
    if (j > i && f(text.substr(i, j - i))) return;
    i = j;
  }
}

// ---- the format table

constexpr GBMFT kFormats[3] = {
    {"Bitmap", "OS/2 1.1, 1.2, 2.0 / Windows 3.0 bitmap", "BMP VGA BGA RLE DIB RL4 RL8", 0xFF},
    {"PCX", "ZSoft PC Paintbrush Image format", "PCX PCC", 0xFF},
    {"Targa", "Truevision Targa/Vista bitmap", "TGA VST AFI", 0xCC},
};

// Other depths give 0, which makes the flag test in gbm_write refuse them. Targa's 0xCC holds W8
// and W24 but neither W1 nor W4, so a 1-bit Targa write is not supported.
unsigned WriteFlag(int bpp) {
  switch (bpp) {
    case 1: return GBM_FT_W1;
    case 4: return GBM_FT_W4;
    case 8: return GBM_FT_W8;
    case 24: return GBM_FT_W24;
    default: return 0;
  }
}

}  // namespace

void gbm_io_setup(const GbmIo& io) {
  GbmIo& cur = Io();
  if (io.open) cur.open = io.open;
  if (io.create) cur.create = io.create;
  if (io.close) cur.close = io.close;
  if (io.seek) cur.seek = io.seek;
  if (io.read) cur.read = io.read;
  if (io.write) cur.write = io.write;
}
void gbm_io_default() { Io() = DefaultIo(); }
int gbm_io_open(const char* name, int mode) { return Io().open(name, mode); }
int gbm_io_create(const char* name, int mode) { return Io().create(name, mode); }
int gbm_io_close(int fd) {
  // Created is asked before the installed routines, so a file from the default create is still
  // committed when the close routine has been replaced since.
  const auto it = Created().find(fd);
  if (it == Created().end()) {
    Io().close(fd);
    return 0;
  }
  // Taken out of the map before the commit, so the entry is gone on success and failure alike and
  // a later file with the same number cannot meet a stale one.
  std::unique_ptr<TFileReplacement> file = std::move(it->second);
  Created().erase(it);
  try {
    if (file->Handle() < 0) file->Fail(file->Error());  // a failed write: dropped
    file->Commit();
    return 0;
  } catch (const EStreamError&) {
    // EIO stands in when the file object holds no code of its own.
    errno = file->Error() != 0 ? file->Error() : EIO;
    return -1;
  }
}
std::int64_t gbm_io_lseek(int fd, std::int64_t pos, int origin) { return Io().seek(fd, pos, origin); }
int gbm_io_read(int fd, void* buf, int len) { return Io().read(fd, buf, len); }
int gbm_io_write(int fd, const void* buf, int len) { return Io().write(fd, buf, len); }

// Serves bytes from the buffer and refills it when used up. The handle's own position runs ahead
// of the bytes given out, so direct reads on it need a seek first. The end and a failed read both
// give -1, which no byte can equal.
int AheadReader::get() {
  if (pos_ >= len_) {
    len_ = gbm_io_read(fd_, buf_.data(), static_cast<int>(buf_.size()));
    pos_ = 0;
    if (len_ <= 0) {
      // An error may have left a negative length; with 0 the next call simply tries to read again.
      len_ = 0;
      return -1;
    }
  }
  return buf_[static_cast<size_t>(pos_++)];
}

bool gbm_find_word(std::string_view opt, std::string_view word) {
  bool found = false;
  // The assigned value is also the return value, so the search stops at the first match with found
  // set.
  ForEachWord(opt, [&](std::string_view w) { return found = SameWord(w, word); });
  return found;
}

// Gives the whole word in its own case, not just the part after the prefix: "WIN,Inv" searched for
// "in" gives "Inv".
std::string gbm_find_word_prefix(std::string_view opt, std::string_view prefix) {
  std::string found;
  ForEachWord(opt, [&](std::string_view w) {
    if (w.size() >= prefix.size() && SameWord(w.substr(0, prefix.size()), prefix)) {
      found = std::string(w);
      return true;
    }
    return false;
  });
  return found;
}

// A file type is an index into kFormats, and the same 3 is repeated in the range checks below,
// with the last format as the default branch of each switch. A new format has to be added in all
// these places.
int gbm_query_n_filetypes() { return 3; }

int gbm_guess_filetype(const std::string& fn, int* ft) {
  if (!ft) return GBM_ERR_BAD_ARG;
  std::string_view ext;
  const size_t dot = fn.rfind('.');
  // A dot followed by a path separator belongs to a folder name: "a.b/pic" has no extension, so
  // the result is "not found" and *ft keeps its value.
  if (dot != std::string::npos && fn.find_first_of("/\\", dot) == std::string::npos)
    ext = std::string_view(fn).substr(dot + 1);
  for (int i = 0; i < 3; ++i) {
    bool match = false;
    ForEachWord(kFormats[i].extensions, [&](std::string_view w) { return match = !ext.empty() && SameWord(w, ext); });
    if (match) {
      *ft = i;
      return GBM_ERR_OK;
    }
  }
  return GBM_ERR_NOT_FOUND;
}

int gbm_query_filetype(int ft, GBMFT* gbmft) {
  if (!gbmft || ft < 0 || ft >= 3) return GBM_ERR_BAD_ARG;
  *gbmft = kFormats[ft];
  return GBM_ERR_OK;
}

std::int64_t gbm_stride(const GBM& gbm) {
  if (gbm.w <= 0 || gbm.w > 0xFFFFFF) return -1;
  // Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // units, 16 bytes.
  return ((static_cast<std::int64_t>(gbm.w) * gbm.bpp + 31) / 32) * 4;
}

std::int64_t gbm_data_size(const GBM& gbm) {
  const std::int64_t stride = gbm_stride(gbm);
  // Dividing the limit tests the product before it is formed. With 30000 rows the limit per row is
  // 35791 bytes, so a stride of 40000 is refused.
  if (stride < 0 || gbm.h <= 0 || stride > kMaxBytes / gbm.h) return -1;
  return stride * gbm.h;
}

// Clears *gbm before the format routine runs, private fields included, so nothing from an earlier
// file carries over. The file name is not used; all reading goes through fd.
int gbm_read_header(const std::string&, int fd, int ft, GBM* gbm, const std::string& opt) {
  if (!gbm || ft < 0 || ft >= 3) return GBM_ERR_BAD_ARG;
  *gbm = GBM{};
  switch (ft) {
    case 0: return BmpReadHeader(fd, gbm, opt);
    case 1: return PcxReadHeader(fd, gbm, opt);
    default: return TgaReadHeader(fd, gbm, opt);
  }
}

int gbm_read_palette(int fd, int ft, GBM* gbm, GBMRGB* rgb) {
  // gbm is tested first because the next test reads its depth. Only a 24-bit bitmap may come
  // without a palette buffer.
  if (!gbm || (!rgb && gbm->bpp != 24) || ft < 0 || ft >= 3) return GBM_ERR_BAD_ARG;
  switch (ft) {
    case 0: return BmpReadPalette(fd, gbm, rgb);
    case 1: return PcxReadPalette(fd, gbm, rgb);
    default: return TgaReadPalette(fd, gbm, rgb);
  }
}

int gbm_read_data(int fd, int ft, GBM* gbm, std::uint8_t* data, std::size_t size) {
  if (!gbm || !data || ft < 0 || ft >= 3) return GBM_ERR_BAD_ARG;
  // Worked out again from *gbm and compared with size here, because the format routines are not
  // told how long data is.
  const std::int64_t need = gbm_data_size(*gbm);
  if (need < 0) return GBM_ERR_BAD_SIZE;
  if (size < static_cast<std::size_t>(need)) return GBM_ERR_BAD_ARG;
  switch (ft) {
    case 0: return BmpReadData(fd, gbm, data);
    case 1: return PcxReadData(fd, gbm, data);
    default: return TgaReadData(fd, gbm, data);
  }
}

// Depth and size are checked before a byte goes out. After a failure the handle is still the
// caller's to close.
int gbm_write(const std::string&, int fd, int ft, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data,
              const std::string& opt) {
  if (!gbm || !data || ft < 0 || ft >= 3 || (!rgb && gbm->bpp != 24)) return GBM_ERR_BAD_ARG;
  if (!(kFormats[ft].flags & WriteFlag(gbm->bpp))) return GBM_ERR_NOT_SUPP;
  if (gbm_data_size(*gbm) < 0) return GBM_ERR_BAD_SIZE;
  const int rc = ft == 0 ? BmpWrite(fd, gbm, rgb, data, opt)
                 : ft == 1 ? PcxWrite(fd, gbm, rgb, data)
                           : TgaWrite(fd, gbm, rgb, data, opt);
  // A file the write could not finish is never put in place.
  if (rc != GBM_ERR_OK)
    if (const auto it = Created().find(fd); it != Created().end()) it->second->Abandon();
  return rc;
}

// Each code of the enum has its own text; any other number gives "general error".
std::string gbm_err(int rc) {
  switch (rc) {
    case GBM_ERR_OK: return "ok";
    case GBM_ERR_MEM: return "out of memory";
    case GBM_ERR_NOT_SUPP: return "not supported";
    case GBM_ERR_BAD_OPTION: return "bad option(s)";
    case GBM_ERR_NOT_FOUND: return "not found";
    case GBM_ERR_BAD_MAGIC: return "bad magic number / signiture block";
    case GBM_ERR_BAD_SIZE: return "bad bitmap size";
    case GBM_ERR_READ: return "can't read file";
    case GBM_ERR_WRITE: return "can't write file";
    case GBM_ERR_BAD_ARG: return "bad argument to gbm function";
    case GBM_ERR_BMP_PLANES: return "number of bitmap planes is not 1";
    case GBM_ERR_BMP_BITCOUNT: return "bit count not 1, 4, 8 or 24";
    case GBM_ERR_BMP_CBFIX: return "cbFix bad";
    case GBM_ERR_BMP_COMP: return "compression type not uncompressed, RLE4 or RLE8";
    case GBM_ERR_BMP_OFFSET: return "less bitmaps in file than index requested";
    case GBM_ERR_TGA_BAD_BPP: return "bits per pixel not 8, 16, 24 or 32";
    case GBM_ERR_TGA_BAD_TYPE: return "unsupported compression type for bits per pixel";
    case GBM_ERR_TGA_BAD_PAL: return "color map entry size not 24 bits per pixel";
    case GBM_ERR_PCX_BAD_VERSION: return "version number not 4 or 5";
    case GBM_ERR_PCX_BAD_ENCMODE: return "encoding mode not 1";
    case GBM_ERR_PCX_BAD_BITS: return "unsupported bpp/plane / plane combination";
    case GBM_ERR_PCX_BAD_TRAILER: return "corrupt file trailer";
    default: return "general error";
  }
}

}  // namespace qx::imaging::gbm
