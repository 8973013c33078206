// The tests' archive writer and the compressors it needs ("RLE", "LZH",
// "LH5"): the program only reads archives, so the fixtures are made here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::testing {

// Compressors of the stored methods. Lh5Compress sends a new block after
// BlockSymbols symbols (literals and matches).
std::string RleCompress(const std::string& data);
std::string LzhCompress(const std::string& data);
std::string Lh5Compress(const std::string& data, int blockSymbols = 16000);

// Bits written most significant first (for hand-made streams too).
class BitWriter {
 public:
  void Put(int count, std::uint32_t value);
  // The bytes, the last one filled up with zero bits.
  std::string Bytes() const;

 private:
  std::string bytes_;
  std::uint32_t acc_ = 0;
  int n_ = 0;
};

// The 32-bit wrapping sum of the bytes.
std::uint32_t ByteSum(const std::string& data);

struct ArchiveMember {
  std::string Name;  // with "\" separators
  std::string Data;  // the expanded bytes
  int Method = 0;    // 0 NON, 1 RLE, 2 LZH, 3 CUS (Data stored as it is), 4 LH5
  int Locked = 0;    // 0 open, 1 locked, 2 locked with the stored bytes combined with the key
  // Overrides of what the writer works out.
  std::optional<std::uint32_t> Checksum;
  std::optional<std::int32_t> ExpandedSize;
  std::optional<std::int32_t> StoredSize;
  std::optional<std::string> Stored;  // stored bytes used as they are
};

struct ArchiveOptions {
  std::uint32_t Key = 0;  // the key of locked members
  std::string MethodId = "LH5";
  std::optional<std::int32_t> Total;  // the header's total expanded size (default: the members')
  std::uint8_t ArchiveType = 1;
};

// The bytes of an archive of Members.
std::string WriteArchive(const std::vector<ArchiveMember>& members, const ArchiveOptions& options = {});
// The stored bytes of one member (compressed, combined with the key when
// locked with flag 2).
std::string StoredBytes(const ArchiveMember& member, std::uint32_t key);

}  // namespace qx::testing
