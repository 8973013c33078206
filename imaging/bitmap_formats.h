// The bitmap format module ("gbm"): reads and writes BMP, PCX and Targa files
// into and from a plain bottom-up bitmap buffer, chosen by file extension,
// with options given as a text, over six replaceable numbered-handle I/O
// routines. Also the option-word search and the read-ahead byte reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qx::imaging::gbm {

// Result codes.
enum : int {
  GBM_ERR_OK = 0,
  GBM_ERR_MEM = 1,
  GBM_ERR_NOT_SUPP = 2,
  GBM_ERR_BAD_OPTION = 3,
  GBM_ERR_NOT_FOUND = 4,
  GBM_ERR_BAD_MAGIC = 5,
  GBM_ERR_BAD_SIZE = 6,
  GBM_ERR_READ = 7,
  GBM_ERR_WRITE = 8,
  GBM_ERR_BAD_ARG = 9,
  GBM_ERR_BMP_PLANES = 300,
  GBM_ERR_BMP_BITCOUNT = 301,
  GBM_ERR_BMP_CBFIX = 302,
  GBM_ERR_BMP_COMP = 303,
  GBM_ERR_BMP_OFFSET = 304,
  GBM_ERR_TGA_BAD_BPP = 400,
  GBM_ERR_TGA_BAD_TYPE = 401,
  GBM_ERR_TGA_BAD_PAL = 402,
  GBM_ERR_PCX_BAD_VERSION = 700,
  GBM_ERR_PCX_BAD_ENCMODE = 701,
  GBM_ERR_PCX_BAD_BITS = 702,
  GBM_ERR_PCX_BAD_TRAILER = 703,
};

// Capability flags of a format.
enum : unsigned {
  GBM_FT_R1 = 0x01,
  GBM_FT_R4 = 0x02,
  GBM_FT_R8 = 0x04,
  GBM_FT_R24 = 0x08,
  GBM_FT_W1 = 0x10,
  GBM_FT_W4 = 0x20,
  GBM_FT_W8 = 0x40,
  GBM_FT_W24 = 0x80,
};

struct GBMFT {
  std::string_view short_name;
  std::string_view long_name;
  std::string_view extensions;
  unsigned flags = 0;
};

// What a format notes about a file between reading its header and its data.
struct GbmPrivate {
  // BMP
  std::uint32_t offBits = 0;
  std::uint32_t cbFix = 0;
  std::uint32_t compression = 0;
  std::uint32_t clrUsed = 0;
  std::int64_t base = 0;
  bool inv = false;
  bool invb = false;
  // PCX
  int pcxBpp = 0;
  int pcxPlanes = 0;
  int bytesPerLine = 0;
  bool trunc = false;
  std::array<std::uint8_t, 48> pcxPalette{};
  // Targa
  int tgaType = 0;
  int tgaBpp = 0;
  int tgaDescriptor = 0;
  int idLength = 0;
  int cmapType = 0;
  int cmapFirst = 0;
  int cmapLength = 0;
  int cmapEntryBits = 0;
};

// A bitmap: width, height, bits per pixel (1, 4, 8 or 24), private fields.
struct GBM {
  int w = 0;
  int h = 0;
  int bpp = 0;
  GbmPrivate priv;
};

// A palette entry.
struct GBMRGB {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const GBMRGB&) const = default;
};

// The six I/O routines. Handles are numbers; seek origins 0 (start),
// 2 (end), anything else from the current position.
struct GbmIo {
  std::function<int(const char* name, int mode)> open;
  std::function<int(const char* name, int mode)> create;
  std::function<void(int fd)> close;
  std::function<std::int64_t(int fd, std::int64_t pos, int origin)> seek;
  std::function<int(int fd, void* buf, int len)> read;
  std::function<int(int fd, const void* buf, int len)> write;
};
// Replaces the routines; an empty routine keeps the current one.
void gbm_io_setup(const GbmIo& io);
// Back to the file-descriptor routines.
void gbm_io_default();
int gbm_io_open(const char* name, int mode);
// The default create writes a new version of the file beside it; closing it
// after a whole write puts it in the old file's place (0), while a failed
// write or commit leaves the old file as it was (-1, errno the reason).
int gbm_io_create(const char* name, int mode);
int gbm_io_close(int fd);
std::int64_t gbm_io_lseek(int fd, std::int64_t pos, int origin);
int gbm_io_read(int fd, void* buf, int len);
int gbm_io_write(int fd, const void* buf, int len);

int gbm_query_n_filetypes();
// Format index from the file name's extension; 4 when none matches.
int gbm_guess_filetype(const std::string& fn, int* ft);
int gbm_query_filetype(int ft, GBMFT* gbmft);
int gbm_read_header(const std::string& fn, int fd, int ft, GBM* gbm, const std::string& opt);
// Rgb holds room for 2 to the bit count entries (none for 24 bits).
int gbm_read_palette(int fd, int ft, GBM* gbm, GBMRGB* rgb);
// Data holds Size bytes; the bitmap needs gbm_data_size of them.
int gbm_read_data(int fd, int ft, GBM* gbm, std::uint8_t* data, std::size_t size);
int gbm_write(const std::string& fn, int fd, int ft, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data,
              const std::string& opt);
std::string gbm_err(int rc);

// Bytes of one bottom-up row (padded to 4) and of the whole bitmap; -1 when
// the size is not one we hold.
std::int64_t gbm_stride(const GBM& gbm);
std::int64_t gbm_data_size(const GBM& gbm);

// Option words: separated by blanks, tabs or commas, matched whole without
// regard to case.
bool gbm_find_word(std::string_view opt, std::string_view word);
// The first word that begins with Prefix (empty when none).
std::string gbm_find_word_prefix(std::string_view opt, std::string_view prefix);

// Reads a handle ahead 16384 bytes at a time, giving bytes one by one.
class AheadReader {
 public:
  explicit AheadReader(int fd) : fd_(fd) {}
  // The next byte, or -1 at the end.
  int get();

 private:
  int fd_;
  std::array<std::uint8_t, 16384> buf_{};
  int len_ = 0;
  int pos_ = 0;
};

}  // namespace qx::imaging::gbm
