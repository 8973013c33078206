/*
 * Walks a compressed archive from front to back and expands the members whose name matches the one
 * asked for. ExpandMemberFromArchive drives the walk: ReadArchiveHeader gives the total that
 * bounds it, ReadMemberHeader delivers the next member, and ExpandMember runs the codec and judges
 * the sum. Stored data is skipped by seeking, so members that don't match cost only their headers.
 * The walk sets budget_ at its start and ExpandMember draws it down, so members sharing a name
 * share one allowance.
 */
#include "documents/archive_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/text.h"

namespace qx::documents {

namespace {

// The order must match the kMethod constants, because MethodIndex returns the position found here:
// "LZH" stands at 2, which is kMethodLZH.
constexpr std::array<const char*, 5> kMethodIds = {"NON", "RLE", "LZH", "CUS", "LH5"};
constexpr char kMagic[5] = {'Q', 'U', 'O', 'R', 0x1A};

// The bytes are widened to unsigned before shifting, since a high byte of 0x80 or more would not
// fit a signed int shifted by 24. Bytes 10 27 00 00 (hex) give 10000, and FF FF FF FF gives -1, so
// callers must expect negative values.
std::int32_t ReadInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

void WriteInt32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads as many of Count bytes as there are; returns how many arrived.
std::int64_t ReadUpTo(TStream& stream, void* buffer, std::int64_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::int64_t got = 0;
  // One Read may deliver fewer bytes than asked, so the loop goes on until the count is met or a
  // read gives nothing. A count of 0 returns 0 at once, which lets a member with an empty name
  // pass.
  while (got < count) {
    const std::int64_t n = stream.Read(p + got, count - got);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

}  // namespace

bool SameMemberName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = UpCase(a[i]);
    char y = UpCase(b[i]);
    if (x == '/') x = '\\';
    if (y == '/') y = '\\';
    if (x != y) return false;
  }
  return true;
}

void TCompress::SetTargetPath(const std::string& path) {
  targetPath_ = path;
  // The empty test must come first, as back() may not be called on an empty string. An empty path
  // becomes "\".
  if (targetPath_.empty() || targetPath_.back() != '\\') targetPath_ += '\\';
}

// The offsets mirror those in ReadArchiveHeader: id at 5, total at 8, type at 12, lock mark at 17,
// ending at byte 21. An id shorter than three letters is padded with zeros and a longer one is
// cut.
void TCompress::BuildArchiveHeader(std::uint8_t (&buffer)[kArchiveHeaderSize], const std::string& methodId,
                                   std::int32_t total, std::uint8_t archiveType) const {
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, kMagic, 5);
  for (std::size_t i = 0; i < 3; ++i) buffer[5 + i] = i < methodId.size() ? static_cast<std::uint8_t>(methodId[i]) : 0;
  WriteInt32(buffer + 8, total);
  buffer[12] = archiveType;
  WriteInt32(buffer + 13, 0);
  WriteInt32(buffer + 17, Key > 0 ? 2 : 0);
}

int TCompress::MethodIndex(const std::string& id) {
  for (std::size_t i = 0; i < kMethodIds.size(); ++i)
    if (id == kMethodIds[i]) return static_cast<int>(i);
  // Reached only when the id matches none of the table's entries exactly; "CUS" itself is accepted
  // without asking the handler.
  if (OnRecognize) {
    bool recognized = false;
    OnRecognize(id, recognized);
    if (recognized) return kMethodCUS;
  }
  throw EUnrecognizedCompressionMethod(id);
}

void TCompress::ReadArchiveHeader(TStream& file, TArchiveHeader& header, std::string& methodId) {
  header = TArchiveHeader{};
  methodId.clear();
  const std::int64_t left = file.Size() - file.Position();
  if (left <= kArchiveHeaderSize - 1) return;  // nothing to walk
  std::uint8_t buffer[kArchiveHeaderSize];
  file.ReadBuffer(buffer, kArchiveHeaderSize);
  if (std::memcmp(buffer, kMagic, 5) != 0) throw EInvalidHeader();
  header.MethodId.assign(reinterpret_cast<const char*>(buffer + 5), 3);
  header.TotalExpandedSize = ReadInt32(buffer + 8);
  header.ArchiveType = buffer[12];
  header.LockMark = ReadInt32(buffer + 17);
  if (header.ArchiveType != caMulti) throw EInvalidHeaderArchiveType();
  methodId = header.MethodId;
  // Called only for its exception, which stops an unknown archive method before the walk starts.
  // Members are expanded by their own method byte, not by this id.
  MethodIndex(methodId);
}

bool TCompress::ReadMemberHeader(TStream& file, TMemberHeader& header, std::string& name) {
  lastHeaderTooLarge_ = false;
  std::uint8_t buffer[kMemberHeaderSize];
  if (ReadUpTo(file, buffer, kMemberHeaderSize) < kMemberHeaderSize) return false;
  // Bytes FF FF become -1 through the cast, so a length above 32767 is caught by the negative test
  // below.
  header.NameLength = static_cast<std::int16_t>(buffer[0] | (buffer[1] << 8));
  header.ExpandedSize = ReadInt32(buffer + 8);
  header.StoredSize = ReadInt32(buffer + 12);
  header.Method = buffer[16];
  header.Checksum = static_cast<std::uint32_t>(ReadInt32(buffer + 17));
  header.Locked = ReadInt32(buffer + 21);
  // Sizes that cannot be right end the walk, as a truncated header does: a
  // negative stored size would move the walk backwards, a negative or huge
  // expanded size would distort it.
  if (header.NameLength < 0 || header.StoredSize < 0 || header.ExpandedSize < 0) return false;
  name.assign(static_cast<std::size_t>(header.NameLength), '\0');
  if (ReadUpTo(file, name.data(), header.NameLength) != header.NameLength) return false;
  // Tested after the name is read, so that the caller can tell whether the oversized member is the
  // one it wants.
  if (header.ExpandedSize > MaxExpandedSize) {
    lastHeaderTooLarge_ = true;
    return false;
  }
  return true;
}

void TCompress::ExpandMember(const TMemberHeader& header, const std::string& archiveMethodId, TStream& source,
                             TStream& target) {
  const bool locked = header.Locked > 0;
  // Refused before the codec runs, so a missing key leaves the target untouched. The checksum
  // verdicts below come after the bytes have been written.
  if (locked && Key == 0) throw EInvalidKey();
  const auto started = std::chrono::steady_clock::now();
  const std::int64_t before = target.Position();
  std::uint32_t sum = 0;
  if (header.Method == kMethodCUS) {
    if (OnExpand) {
      std::int32_t checksum = 0;
      OnExpand(target, source, header.StoredSize, header.ExpandedSize, archiveMethodId, checksum);
      sum = static_cast<std::uint32_t>(checksum);
    }
  } else {
    try {
      sum = RunCodec(pipe_, target, source, header.Locked == 2, static_cast<std::uint32_t>(Key), header.Method,
                     header.ExpandedSize, header.StoredSize, OnShowProgress, std::max<std::int64_t>(budget_, 0));
      // Charged by how far the target moved. With an allowance of 1000, a first member that writes
      // 600 leaves 400 for the next one of the same name.
      budget_ -= target.Position() - before;
    } catch (const ELZHBadDecodeTable&) {
      lastDuration_ = std::chrono::steady_clock::now() - started;
      // Stored bytes combined with the wrong key can decode to a broken table, so for a locked
      // member this failure is reported as a key error.
      if (locked) throw EInvalidKey();
      throw;
    }
  }
  lastDuration_ = std::chrono::steady_clock::now() - started;
  // A locked member's checksum may include the key: with key 7 and a byte sum of 500, a stored 507
  // passes the last test. The addition is unsigned and wraps, like the sum itself.
  if (header.Checksum == sum || (header.Checksum == 0 && header.Method == kMethodNON)) return;
  if (!locked) throw EBadChecksum();
  if (header.Checksum != static_cast<std::uint32_t>(Key) + sum) throw EInvalidKey();
}

void TCompress::ExpandMemberToStream(const std::string& archivePath, TStream& stream, const std::string& memberName) {
  TFileStream file(archivePath, FileMode::OpenRead);
  ExpandMemberFromArchive(file, stream, memberName);
}

void TCompress::ExpandMemberFromArchive(TStream& file, TStream& stream, const std::string& memberName) {
  budget_ = MaxExpandedSize;
  TArchiveHeader header;
  std::string methodId;
  ReadArchiveHeader(file, header, methodId);
  std::int64_t running = 0;
  TMemberHeader member;
  std::string name;
  // The walk doesn't stop at the first match, since later members of the same name are appended.
  // Members that expand to 0 bytes don't advance the running total, so the end of the file can
  // also end the loop.
  while (running < header.TotalExpandedSize) {
    if (!ReadMemberHeader(file, member, name)) {
      // The document asked for is too large to read: say so rather than
      // take it for missing.
      if (lastHeaderTooLarge_ && SameMemberName(name, memberName)) throw EMemberTooLarge();
      break;
    }
    const std::int64_t dataStart = file.Position();
    if (SameMemberName(name, memberName)) {
      // ReadMemberHeader compares a member with the full limit, this line with what is left of it.
      // Under a limit of 1000, two members of 600 each pass there, but the second fails here.
      if (member.ExpandedSize > budget_) throw EMemberTooLarge();
      ExpandMember(member, methodId, file, stream);
    }
    // The next member starts after the stored data, however much of it the
    // expander read.
    file.Seek(dataStart + member.StoredSize, SeekOrigin::Beginning);
    running += member.ExpandedSize;
  }
}

}  // namespace qx::documents
