// Compression streams over zlib (the zlib format with its header and
// checksum): one compresses what is written to it into a destination stream,
// the other inflates a source stream while it is read. Pictures in PNG form
// are read and written through them.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/streams.h"

namespace qx::html {

class EZLibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EZCompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};
class EZDecompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};

enum class TCompressionLevel { NoCompression, FastestCompression, DefaultCompression, BestCompression };

constexpr std::size_t kZBufferSize = 65536;

class TCustomZStream : public TStream {
 public:
  explicit TCustomZStream(TStream& base);
  ~TCustomZStream() override = default;
  TCustomZStream(const TCustomZStream&) = delete;
  TCustomZStream& operator=(const TCustomZStream&) = delete;

  void SetSize(std::int64_t newSize) override;
  std::function<void(TCustomZStream&)> OnProgress;

 protected:
  void ReportProgress() {
    if (OnProgress) OnProgress(*this);
  }
  // Moves the base stream back to where this stream left it.
  void RestoreBasePosition();

  TStream& BaseStream;
  std::int64_t BasePosition;
  z_stream ZRecord{};
  std::vector<unsigned char> Buffer;
};

class TZCompressionStream : public TCustomZStream {
 public:
  TZCompressionStream(TStream& destination, TCompressionLevel level = TCompressionLevel::DefaultCompression);
  // Finishes the compressed stream into the destination (errors are dropped
  // here; call Finish to see them).
  ~TZCompressionStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  // Writes the end of the compressed stream; later writes fail.
  void Finish();

 private:
  bool finished_ = false;
};

class TZDecompressionStream : public TCustomZStream {
 public:
  explicit TZDecompressionStream(TStream& source);
  ~TZDecompressionStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

 private:
  bool streamEnd_ = false;
};

// A non-negative library result passes; a negative one raises with the library's text.
int RaiseOnDeflateError(int code);
int RaiseOnInflateError(int code);

}  // namespace qx::html
