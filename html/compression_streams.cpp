/*
 * Compresses bytes on their way to a destination stream and inflates them on their way from a
 * source, with zlib keeping the state between calls. Both directions use the one buffer of the
 * base class, as deflate's output or as inflate's input. Each stream remembers where it left the
 * underlying stream and returns there before using it again, so other code may move that stream
 * between calls. Compressed data is complete only after Finish, which the destructor calls if
 * nobody has.
 */
#include "html/compression_streams.h"

#include <algorithm>

namespace qx::html {

namespace {

const char* const kInvalidOperation = "Invalid ZStream operation!";

std::string ZlibText(int code) {
  switch (code) {
    case Z_NEED_DICT: return "need dictionary";
    case Z_STREAM_END: return "stream end";
    case Z_OK: return "";
    case Z_ERRNO: return "file error";
    case Z_STREAM_ERROR: return "stream error";
    case Z_DATA_ERROR: return "data error";
    case Z_MEM_ERROR: return "insufficient memory";
    case Z_BUF_ERROR: return "buffer error";
    case Z_VERSION_ERROR: return "incompatible version";
    default: return "unknown error";
  }
}

// DefaultCompression has no case of its own and takes the default branch, which leaves the level
// to zlib.
int LevelOf(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::NoCompression: return Z_NO_COMPRESSION;
    case TCompressionLevel::FastestCompression: return Z_BEST_SPEED;
    case TCompressionLevel::BestCompression: return Z_BEST_COMPRESSION;
    default: return Z_DEFAULT_COMPRESSION;
  }
}

}  // namespace

// Only negative zlib codes are failures. Zero and positive codes, such as Z_STREAM_END, go back to
// the caller, whose loops depend on them.
int RaiseOnDeflateError(int code) {
  if (code < 0) throw EZCompressionError(ZlibText(code));
  return code;
}

int RaiseOnInflateError(int code) {
  if (code < 0) throw EZDecompressionError(ZlibText(code));
  return code;
}

TCustomZStream::TCustomZStream(TStream& base) : BaseStream(base), BasePosition(base.Position()), Buffer(kZBufferSize) {}

void TCustomZStream::SetSize(std::int64_t) { throw EZLibError(kInvalidOperation); }

void TCustomZStream::RestoreBasePosition() {
  if (BaseStream.Position() != BasePosition) BaseStream.SetPosition(BasePosition);
}

// ---- compression ----------------------------------------------------------------

TZCompressionStream::TZCompressionStream(TStream& destination, TCompressionLevel level) : TCustomZStream(destination) {
  ZRecord.next_out = Buffer.data();
  ZRecord.avail_out = static_cast<uInt>(Buffer.size());
  // 15 window bits select a 32 KB window with the zlib header and checksum; 8 is zlib's default
  // memory level.
  RaiseOnDeflateError(deflateInit2(&ZRecord, LevelOf(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY));
}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A destination that fails at the end has already been reported to no
    // one; the stream is ended below in any case.
  }
  deflateEnd(&ZRecord);
}

std::int64_t TZCompressionStream::Read(void*, std::int64_t) { throw EZCompressionError(kInvalidOperation); }

std::int64_t TZCompressionStream::Write(const void* buffer, std::int64_t count) {
  if (finished_) throw EZCompressionError(kInvalidOperation);
  if (count <= 0) return count < 0 ? 0 : count;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  std::int64_t left = count;
  RestoreBasePosition();
  while (left > 0) {
    // zlib counts in uInt, so a large 64-bit count is fed in pieces of at most 1 GiB.
    const uInt chunk = static_cast<uInt>(std::min<std::int64_t>(left, 1 << 30));
    ZRecord.next_in = const_cast<Bytef*>(in);
    ZRecord.avail_in = chunk;
    while (ZRecord.avail_in > 0) {
      RaiseOnDeflateError(deflate(&ZRecord, Z_NO_FLUSH));
      // The buffer is emptied as soon as it is full, so every deflate call has room to write. A
      // partly filled buffer waits for a later Write or Finish, so small writes may not reach the
      // destination at once.
      if (ZRecord.avail_out == 0) {
        BaseStream.WriteBuffer(Buffer.data(), static_cast<std::int64_t>(Buffer.size()));
        ZRecord.next_out = Buffer.data();
        ZRecord.avail_out = static_cast<uInt>(Buffer.size());
        BasePosition = BaseStream.Position();
        ReportProgress();
      }
    }
    in += chunk;
    left -= chunk;
  }
  return count;
}

void TZCompressionStream::Finish() {
  if (finished_) return;
  // Set before the work starts, so that after a failure here the destructor does not try to finish
  // a second time.
  finished_ = true;
  ZRecord.next_in = nullptr;
  ZRecord.avail_in = 0;
  RestoreBasePosition();
  for (;;) {
    // Z_FINISH gives Z_OK while output is still pending, so the buffer is written out and offered
    // again until Z_STREAM_END.
    const int r = RaiseOnDeflateError(deflate(&ZRecord, Z_FINISH));
    const std::int64_t used = static_cast<std::int64_t>(Buffer.size() - ZRecord.avail_out);
    if (used > 0) BaseStream.WriteBuffer(Buffer.data(), used);
    ZRecord.next_out = Buffer.data();
    ZRecord.avail_out = static_cast<uInt>(Buffer.size());
    if (r == Z_STREAM_END) break;
  }
  BasePosition = BaseStream.Position();
}

std::int64_t TZCompressionStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // Only the query for the current position is answered, counted in uncompressed bytes taken in.
  if (offset == 0 && origin == SeekOrigin::Current) return static_cast<std::int64_t>(ZRecord.total_in);
  throw EZCompressionError(kInvalidOperation);
}

// ---- decompression --------------------------------------------------------------

TZDecompressionStream::TZDecompressionStream(TStream& source) : TCustomZStream(source) {
  ZRecord.next_in = Buffer.data();
  // No input yet, which makes the first Read fetch from the source.
  ZRecord.avail_in = 0;
  RaiseOnInflateError(inflateInit(&ZRecord));
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&ZRecord); }

std::int64_t TZDecompressionStream::Write(const void*, std::int64_t) { throw EZDecompressionError(kInvalidOperation); }

std::int64_t TZDecompressionStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  std::int64_t produced = 0;
  RestoreBasePosition();
  while (produced < count) {
    // After the end of the compressed data nothing more comes, even when
    // bytes follow it in the source.
    if (streamEnd_) return produced;
    if (ZRecord.avail_in == 0) {
      const std::int64_t got = BaseStream.Read(Buffer.data(), static_cast<std::int64_t>(Buffer.size()));
      // A source that runs dry gives a short count, not an exception.
      if (got <= 0) return produced;
      BasePosition = BaseStream.Position();
      ZRecord.next_in = Buffer.data();
      ZRecord.avail_in = static_cast<uInt>(got);
      ReportProgress();
    }
    const uInt space = static_cast<uInt>(std::min<std::int64_t>(count - produced, 1 << 30));
    ZRecord.next_out = out + produced;
    ZRecord.avail_out = space;
    const int r = RaiseOnInflateError(inflate(&ZRecord, Z_NO_FLUSH));
    // Adds what this call delivered: with space 100 and 30 left over, 70 bytes.
    produced += space - ZRecord.avail_out;
    if (r == Z_STREAM_END) streamEnd_ = true;
  }
  return produced;
}

// Rewinding restarts inflation from the source's beginning; moving forward inflates and discards
// the bytes between. Other moves raise, since inflated data cannot be stepped through backwards.
std::int64_t TZDecompressionStream::Seek(std::int64_t offset, SeekOrigin origin) {
  const std::int64_t current = static_cast<std::int64_t>(ZRecord.total_out);
  if (offset == 0 && origin == SeekOrigin::Beginning) {
    RaiseOnInflateError(inflateReset(&ZRecord));
    ZRecord.next_in = Buffer.data();
    ZRecord.avail_in = 0;
    // Left set, this flag would make every Read after the rewind return nothing.
    streamEnd_ = false;
    BaseStream.SetPosition(0);
    BasePosition = 0;
    return 0;
  }
  std::int64_t skip;
  if (origin == SeekOrigin::Current && offset >= 0)
    skip = offset;
  else if (origin == SeekOrigin::Beginning && offset > current)
    skip = offset - current;
  else
    throw EZDecompressionError(kInvalidOperation);
  unsigned char scratch[4096];
  while (skip > 0) {
    // From position 10000, a seek to 15000 skips 5000 bytes: 4096, then 904.
    const std::int64_t n = std::min<std::int64_t>(skip, sizeof(scratch));
    ReadBuffer(scratch, n);
    skip -= n;
  }
  return static_cast<std::int64_t>(ZRecord.total_out);
}

}  // namespace qx::html
