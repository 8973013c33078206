// The compressed multi-file archive and its reader, `TCompress`: project
// archives (".QX0"), the help archive and the start-page archive are read
// member by member. A member may be locked with a 32-bit key.
//
// Archive: a 21-byte header (magic "QUOR", 0x1A, the method id, the total
// expanded size, the archive type 1, two more integers), then the members,
// each a 25-byte header, its name (a relative path with "\" separators) and
// its stored data. Integers are little-endian.
//
// Archives come from the web: every size is checked before it is used, and
// a member header that cannot be right ends the walk as the end of the file
// does.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "documents/archive_codecs.h"
#include "platform/core/input_limits.h"
#include "platform/core/streams.h"

namespace qx::documents {

inline constexpr int kArchiveHeaderSize = 21;
inline constexpr int kMemberHeaderSize = 25;
inline constexpr std::uint8_t caMulti = 1;
// The most a document read from an archive may expand to. No document of a
// model application comes near it, and an archive must not make the reader
// allocate whatever it claims: members that claim more are taken as damaged,
// and the expanders stop there (the checksum then fails).
inline constexpr std::int64_t kMaxMemberExpandedSize = kMaxDocumentBytes;

// The document asked for expands to more than a document may (its members
// claim more than MaxExpandedSize together).
class EMemberTooLarge : public std::runtime_error {
 public:
  EMemberTooLarge() : std::runtime_error("The document is larger than 64 MiB, the most a document may be.") {}
};

struct TArchiveHeader {
  std::string MethodId;                // three letters
  std::int32_t TotalExpandedSize = 0;  // the sum of all members' expanded sizes
  std::uint8_t ArchiveType = caMulti;
  std::int32_t LockMark = 0;  // 2 when written with a positive key
};

struct TMemberHeader {
  std::int16_t NameLength = 0;
  std::int32_t ExpandedSize = 0;
  std::int32_t StoredSize = 0;
  std::uint8_t Method = 0;
  std::uint32_t Checksum = 0;  // sum of the expanded bytes; for locked members plus the key
  std::int32_t Locked = 0;     // <= 0 open; > 0 locked; 2 with the stored bytes combined with the key
};

// The method "CUS": expander and recogniser supplied by the owner.
using TExpandEvent = std::function<void(TStream& dest, TStream& source, std::int32_t sourceSize, std::int32_t destSize,
                                        const std::string& compressId, std::int32_t& checksum)>;
using TRecognizeEvent = std::function<void(const std::string& compressId, bool& recognized)>;

class TCompress {
 public:
  // Key of locked members (0: none).
  std::int32_t Key = 0;
  bool MakeDirectories = false;
  bool ExceptionOnFileError = false;
  bool CheckSpaceBeforeExpand = false;
  TExpandEvent OnExpand;
  TRecognizeEvent OnRecognize;
  TShowProgressEvent OnShowProgress;
  // The most one document (all the members of a name) may expand to.
  std::int64_t MaxExpandedSize = kMaxMemberExpandedSize;

  const std::string& TargetPath() const { return targetPath_; }
  // Ends the folder with "\" when it does not end with one.
  void SetTargetPath(const std::string& path);

  // Expands every member named MemberName (ASCII case ignored) into Stream,
  // in archive order, each appended. Raises EFOpenError when the archive
  // cannot be opened, EMemberTooLarge when the members of the name claim
  // more than MaxExpandedSize, and the exceptions of the header, checksum
  // and key verdicts; a member that is absent leaves Stream as it was.
  void ExpandMemberToStream(const std::string& archivePath, TStream& stream, const std::string& memberName);
  // The same walk over an archive that is already open, from its position.
  void ExpandMemberFromArchive(TStream& archive, TStream& stream, const std::string& memberName);

  // Reads and checks the archive header. With 20 bytes or fewer left, no
  // header is read and an empty one (total 0) is given.
  void ReadArchiveHeader(TStream& file, TArchiveHeader& header, std::string& methodId);
  // Reads a member header and its name; false at the end of the file, and
  // for a header whose name length or sizes cannot be right (a member that
  // claims more than MaxExpandedSize still gives its name, and
  // LastHeaderTooLarge tells it).
  bool ReadMemberHeader(TStream& file, TMemberHeader& header, std::string& name);
  // The index (0..4) of a method id; an id that is not one of the five is
  // custom (3) when OnRecognize accepts it, else EUnrecognizedCompressionMethod.
  int MethodIndex(const std::string& id);
  // Expands one member from Source (at its stored data) into Target and
  // judges its checksum and lock.
  void ExpandMember(const TMemberHeader& header, const std::string& archiveMethodId, TStream& source, TStream& target);
  // Fills Buffer with a header: magic, 0x1A, the id, the total, the type,
  // 0, and 2 when Key is above 0 (else 0).
  void BuildArchiveHeader(std::uint8_t (&buffer)[kArchiveHeaderSize], const std::string& methodId, std::int32_t total,
                          std::uint8_t archiveType) const;

  bool LastHeaderTooLarge() const { return lastHeaderTooLarge_; }
  // How long the last codec run took.
  std::chrono::steady_clock::duration LastDuration() const { return lastDuration_; }

 private:
  std::string targetPath_;
  TCompThreadSafety pipe_;
  // What the expanders may still write into the document of this walk.
  std::int64_t budget_ = kMaxMemberExpandedSize;
  bool lastHeaderTooLarge_ = false;
  std::chrono::steady_clock::duration lastDuration_{};
};

// True when two member names are the same, ignoring ASCII case and "\" vs "/".
bool SameMemberName(const std::string& a, const std::string& b);

}  // namespace qx::documents
