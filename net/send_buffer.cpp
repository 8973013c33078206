/*
 * Stores bytes in one heap block between two offsets: ConsumedCount_ marks the front,
 * WrittenCount_ the end, and 0 <= consumed <= written <= capacity holds throughout.
 */
#include "net/send_buffer.h"

#include <algorithm>
#include <cstring>

namespace qx {

TBuffer::TBuffer(std::int32_t capacity) { Resize(capacity); }

TBuffer::~TBuffer() { delete[] BlockBytes_; }

void TBuffer::Resize(std::int32_t capacity) {
  if (capacity <= 0) capacity = kDefaultCapacity;
  if (capacity == BlockCapacity_ && BlockBytes_) return;
  char* block = new char[static_cast<std::size_t>(capacity)];
  if (!Empty()) {
    // Callers never shrink a buffer below its contents; keep what fits.
    std::int32_t keep = std::min(WrittenCount_, capacity);
    // The consumed prefix is copied too, so both offsets stay valid in the new block.
    std::memcpy(block, BlockBytes_, static_cast<std::size_t>(keep));
    WrittenCount_ = keep;
    ConsumedCount_ = std::min(ConsumedCount_, keep);
  } else {
    WrittenCount_ = ConsumedCount_ = 0;
  }
  delete[] BlockBytes_;
  BlockBytes_ = block;
  BlockCapacity_ = capacity;
}

std::int32_t TBuffer::Write(const void* data, std::int32_t length) {
  // Space in front is not counted: with capacity 10, 8 written and 5 consumed, only 2 more bytes
  // fit.
  std::int32_t n = std::min(length, BlockCapacity_ - WrittenCount_);
  if (n <= 0) return 0;
  std::memcpy(BlockBytes_ + WrittenCount_, data, static_cast<std::size_t>(n));
  WrittenCount_ += n;
  return n;
}

const char* TBuffer::Peek(std::int32_t& length) const {
  length = WrittenCount_ - ConsumedCount_;
  if (length <= 0) {
    length = 0;
    return nullptr;
  }
  return BlockBytes_ + ConsumedCount_;
}

std::int32_t TBuffer::Remove(std::int32_t count) {
  std::int32_t n = std::min(count, WrittenCount_ - ConsumedCount_);
  if (n <= 0) return 0;
  ConsumedCount_ += n;
  // Emptying the block rewinds both offsets, which makes the full capacity writable again.
  if (ConsumedCount_ == WrittenCount_) ConsumedCount_ = WrittenCount_ = 0;
  return n;
}

}  // namespace qx
