// TBuffer: one fixed-size block of the chain that holds a socket's unsent
// data. Bytes are written behind the stored ones and consumed from the front;
// the consumed space is reused only once the block has been emptied.
#pragma once

#include <cstdint>

namespace qx {

class TBuffer {
 public:
  static constexpr std::int32_t kDefaultCapacity = 1514;

  explicit TBuffer(std::int32_t capacity);
  ~TBuffer();
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  // A capacity of zero or less means the default.
  void Resize(std::int32_t capacity);
  // Copies as much as fits; returns the number of bytes stored.
  std::int32_t Write(const void* data, std::int32_t length);
  // The unconsumed bytes (nullptr and 0 when empty).
  const char* Peek(std::int32_t& length) const;
  // Consumes up to count bytes; returns the number consumed.
  std::int32_t Remove(std::int32_t count);

  std::int32_t BlockCapacity() const { return BlockCapacity_; }
  std::int32_t WrittenCount() const { return WrittenCount_; }
  std::int32_t ConsumedCount() const { return ConsumedCount_; }
  bool Empty() const { return WrittenCount_ == ConsumedCount_; }

 private:
  char* BlockBytes_ = nullptr;
  std::int32_t BlockCapacity_ = 0;
  std::int32_t WrittenCount_ = 0;
  std::int32_t ConsumedCount_ = 0;
};

}  // namespace qx
