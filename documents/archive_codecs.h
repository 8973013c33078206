// The archive codecs: the byte pipeline that every member of a compressed
// archive is expanded through (8 KB input and output buffers, byte sums for
// the checksum, the key combination of locked members, progress reports),
// and the expanders of the stored methods "NON", "RLE", "LZH" and "LH5".
//
// The archive component (documents/archive_reader.h) drives it; nothing in
// the program writes archives, so only the expanding direction is here.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/streams.h"

namespace qx::documents {

// ---- the archive component's exceptions (fixed texts) ----------------------

class EInvalidHeader : public std::runtime_error {
 public:
  EInvalidHeader() : std::runtime_error("Can't recognize compressed file header") {}
};
class EInvalidHeaderArchiveType : public std::runtime_error {
 public:
  EInvalidHeaderArchiveType() : std::runtime_error("Archive type must be caMulti") {}
};
class EUnrecognizedCompressionMethod : public std::runtime_error {
 public:
  explicit EUnrecognizedCompressionMethod(const std::string& id)
      : std::runtime_error("Unrecognized compression method: \"" + id + "\" in header") {}
};
class EBadChecksum : public std::runtime_error {
 public:
  EBadChecksum() : std::runtime_error("Bad checksum during expansion -- data may be invalid") {}
};
class EInvalidKey : public std::runtime_error {
 public:
  EInvalidKey() : std::runtime_error("File locked -- valid key required") {}
};
class ELZHBadDecodeTable : public std::runtime_error {
 public:
  ELZHBadDecodeTable() : std::runtime_error("Bad decode table in archive!") {}
};
class EUnableToCompress : public std::runtime_error {
 public:
  EUnableToCompress() : std::runtime_error("Could not compress data, will store instead") {}
};

// Member methods, by their index in the method table.
enum : int { kMethodNON = 0, kMethodRLE = 1, kMethodLZH = 2, kMethodCUS = 3, kMethodLH5 = 4 };

// Progress in percent; a handler that sets -1 stops the work.
using TShowProgressEvent = std::function<void(int& percentageDone)>;

// done * 100 div total for totals up to 100,000, else done div (total div 100).
int PercentOf(std::int64_t done, std::int64_t total);

// The pipeline's working state: one per archive component, so components
// work independently of each other.
class TCompThreadSafety {
 public:
  static constexpr std::int64_t kBufferSize = 8192;
  // Reads past the end of the stored data that a bit-reading decoder may do
  // (its look-ahead) before it is taken to run on nothing.
  static constexpr int kReadsPastEndAllowed = 16;

  // Sets the state up for one run.
  // At most OutputLimit bytes are written; further bytes are dropped.
  void Start(TStream& output, TStream& input, std::int64_t inputSize, std::uint32_t key, bool combineInput,
             const TShowProgressEvent& progress, std::int64_t outputLimit);
  // Writes what is left in the output buffer and frees both buffers.
  void Finish();
  // Frees the buffers without writing (after a failure).
  void Discard();

  // The next input byte, or -1 at the end of the input.
  int PipeReadByte() {
    if (inPos_ < inEnd_) return TakeByte();
    if (!Refill()) {
      ++readsPastEnd_;
      return -1;
    }
    return TakeByte();
  }
  // Appends one output byte.
  void PipeWriteByte(std::uint8_t b) {
    if (outCount_ >= outLimit_) {
      outputFull_ = true;
      return;
    }
    if (outPos_ == kBufferSize) Flush();
    out_[static_cast<std::size_t>(outPos_++)] = b;
    outSum_ += b;
    ++outCount_;
  }

  bool EndOfInput() const { return endOfInput_; }
  // True once a decoder has read well past the end of the stored data: it
  // is then making up its input, and stops.
  bool InputExhausted() const { return readsPastEnd_ > kReadsPastEndAllowed; }
  // True once the output limit has been reached.
  bool OutputFull() const { return outputFull_; }
  // Whether an expander should stop before its expanded size.
  bool ShouldStop() const { return outputFull_ || InputExhausted(); }
  std::uint32_t InputSum() const { return inSum_; }
  std::uint32_t OutputSum() const { return outSum_; }
  std::int64_t OutputCount() const { return outCount_; }

 private:
  int TakeByte() {
    std::uint8_t b = in_[static_cast<std::size_t>(inPos_++)];
    inSum_ += b;
    if (combineInput_) {
      b ^= keyBytes_[keyIndex_];
      keyIndex_ = (keyIndex_ + 1) & 3;
    }
    return b;
  }
  bool Refill();
  void Flush();

  TStream* input_ = nullptr;
  TStream* output_ = nullptr;
  std::unique_ptr<std::uint8_t[]> in_;
  std::unique_ptr<std::uint8_t[]> out_;
  std::int64_t inPos_ = 0;
  std::int64_t inEnd_ = 0;
  std::int64_t toRead_ = 0;
  std::int64_t readSoFar_ = 0;
  bool endOfInput_ = false;
  int readsPastEnd_ = 0;
  std::int64_t outPos_ = 0;
  std::int64_t outCount_ = 0;
  std::int64_t outLimit_ = 0;
  bool outputFull_ = false;
  std::uint32_t inSum_ = 0;
  std::uint32_t outSum_ = 0;
  std::uint8_t keyBytes_[4] = {0, 0, 0, 0};
  int keyIndex_ = 0;
  bool combineInput_ = false;
  TShowProgressEvent progress_;
};

// The method routines (expanding direction). The expanders of LZH and LH5
// stop at ExpandedSize bytes.
void StoreCopy(TCompThreadSafety& pipe);
void RleExpand(TCompThreadSafety& pipe);
void LzhExpand(TCompThreadSafety& pipe, std::int64_t expandedSize);
void Lh5Expand(TCompThreadSafety& pipe, std::int64_t expandedSize);

// Expands InputSize stored bytes of Input (from its position) into Output
// with Method (kMethodNON, RLE, LZH or LH5; any other writes nothing). With
// CombineWithKey the stored bytes are combined with Key's bytes, least
// significant first. Returns the sum of the bytes written (32-bit, wrapping).
// A progress handler that answers -1 at the start stops the run at once.
// No more than OutputLimit bytes are written, whatever the stored data says.
std::uint32_t RunCodec(TCompThreadSafety& pipe, TStream& output, TStream& input, bool combineWithKey, std::uint32_t key,
                       int method, std::int64_t expandedSize, std::int64_t inputSize,
                       const TShowProgressEvent& progress = nullptr,
                       std::int64_t outputLimit = std::numeric_limits<std::int64_t>::max());

}  // namespace qx::documents
