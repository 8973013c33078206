/*
 * Implements the byte streams over a file descriptor or a string, and the line reader and writer
 * on top of them. TStream builds its exact-count and whole-rest calls from the virtual Read, Write
 * and Seek, so a subclass supplies only the primitives. TFileStream has two paths: with
 * FileMode::Create, writes and the final commit go through a TFileReplacement, while the other
 * modes use the descriptor directly. A failed write leaves its errno in writeError_, which later
 * error messages draw on. LineReader works on data loaded whole, whereas LineWriter passes each
 * piece on at once.
 */
#include "platform/core/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/file_replacement.h"
#include "platform/core/paths.h"

namespace qx {

namespace {

std::string SysError(int err) { return std::strerror(err); }

}  // namespace

// ---- TStream ------------------------------------------------------------

std::int64_t TStream::Size() {
  // Measures by seeking to the end, then puts the position back, so callers see no move. A
  // subclass that cannot seek has to override this.
  const std::int64_t pos = Seek(0, SeekOrigin::Current);
  const std::int64_t size = Seek(0, SeekOrigin::End);
  Seek(pos, SeekOrigin::Beginning);
  return size;
}

std::int64_t TStream::Position() { return Seek(0, SeekOrigin::Current); }

void TStream::SetPosition(std::int64_t pos) { Seek(pos, SeekOrigin::Beginning); }

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count < 0) throw EReadError("Stream read error");
  char* p = static_cast<char*>(buffer);
  // Read may deliver less than asked, so the loop goes on until count reaches 0. When the data
  // ends early the exception comes after the bytes before it were consumed and stored in the
  // buffer.
  while (count > 0) {
    const std::int64_t n = Read(p, count);
    if (n <= 0) throw EReadError("Stream read error");
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count < 0) throw EWriteError("Stream write error");
  const char* p = static_cast<const char*>(buffer);
  while (count > 0) {
    const std::int64_t n = Write(p, count);
    // WriteFailure is virtual: for a file stream the message names the file and the system's
    // reason, otherwise it is the plain text.
    if (n <= 0) throw EWriteError(WriteFailure());
    p += n;
    count -= n;
  }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::int64_t done = 0;
  char buf[64 * 1024];
  while (done < count) {
    // Works in pieces of at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928. ReadBuffer
    // raises when the source holds fewer than count bytes; the pieces before that are already
    // written.
    const std::int64_t chunk = std::min<std::int64_t>(count - done, sizeof buf);
    source.ReadBuffer(buf, chunk);
    WriteBuffer(buf, chunk);
    done += chunk;
  }
  return done;
}

std::string TStream::ReadRest() {
  std::string r;
  char buf[64 * 1024];
  while (true) {
    const std::int64_t n = Read(buf, sizeof buf);
    if (n <= 0) break;
    r.append(buf, static_cast<std::size_t>(n));
  }
  return r;
}

// ---- TFileStream ----------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, FileMode mode) : fileName_(fileName) {
  if (mode == FileMode::Create) {
    replacement_ = std::make_unique<TFileReplacement>(fileName);
    fd_ = replacement_->Handle();
    return;
  }
  // None of the modes below adds O_CREAT or O_TRUNC, so the file must exist and keeps its contents
  // on opening. O_CLOEXEC keeps the descriptor out of programs started with exec.
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::Create: break;  // through the replacement, above
    case FileMode::OpenRead: flags |= O_RDONLY; break;
    case FileMode::OpenWrite: flags |= O_WRONLY; break;
    case FileMode::OpenReadWrite: flags |= O_RDWR; break;
  }
  do {
    fd_ = ::open(SystemName(fileName).c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    // Turned into text at once, since later calls may overwrite errno.
    const std::string reason = SysError(errno);
    if (mode == FileMode::Create)
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
  }
  struct stat st {};
  // The system lets a directory be opened read-only and would fail only at the first read, so it
  // is refused here. The descriptor is closed by hand because a constructor that throws does not
  // run the destructor.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + SysError(EISDIR));
  }
}

TFileStream::~TFileStream() {
  if (replacement_) return;  // not committed: its temporary file goes with it
  if (fd_ >= 0) ::close(fd_);
}

std::string TFileStream::WriteFailure() const {
  if (writeError_ == 0) return "Stream write error";
  return "Cannot write file \"" + fileName_ + "\". " + SysError(writeError_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0 || fd_ < 0) return 0;
  ssize_t n;
  do {
    // A signal arriving before any data makes the call fail with EINTR, which is no real error, so
    // it is repeated.
    n = ::read(fd_, buffer, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : n;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  if (replacement_) {
    // Through the replacement, so that its failure injection applies; a
    // failure abandons the new version and is raised again by Commit.
    if (writeError_ != 0) return 0;
    try {
      replacement_->Write(buffer, static_cast<std::size_t>(count));
      return count;
    } catch (const EWriteError&) {
      // writeError_ must not be 0 after a failure, as 0 means that no write failed; EIO stands in
      // when the replacement gives no reason.
      writeError_ = replacement_->Error() != 0 ? replacement_->Error() : EIO;
      // The descriptor came from the replacement, so it is forgotten here, not closed. From now on
      // Read returns 0, and Seek and SetSize raise with the stored reason.
      fd_ = -1;
      return 0;
    }
  }
  if (fd_ < 0) return 0;
  ssize_t n;
  do {
    n = ::write(fd_, buffer, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  if (n < 0) writeError_ = errno;
  return n < 0 ? 0 : n;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // Size, Position and SetPosition go through here too, so they raise as well once the stream is
  // closed or its write has failed.
  if (fd_ < 0) throw EStreamError("Stream seek error: " + WriteFailure());
  const int whence = origin == SeekOrigin::Beginning ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) throw EStreamError("Stream seek error: " + SysError(errno));
  return r;
}

void TFileStream::SetSize(std::int64_t newSize) {
  if (fd_ < 0) throw EWriteError(WriteFailure());
  if (newSize < 0) throw EWriteError("Stream write error");
  if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) {
    writeError_ = errno;
    if (replacement_) {
      // Forgotten before Abandon, so that no later call uses a descriptor of the abandoned
      // version.
      fd_ = -1;
      replacement_->Abandon();
    }
    throw EWriteError(WriteFailure());
  }
  // ftruncate leaves the file position alone; without this, a write after shrinking would leave a
  // gap of zeros.
  if (Position() > newSize) Seek(newSize, SeekOrigin::Beginning);
}

void TFileStream::Flush() {
  if (fd_ < 0) throw EWriteError(WriteFailure());
  // EINVAL means that the descriptor, a pipe for instance, does not support syncing, so it does
  // not count as a failure.
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    writeError_ = errno;
    throw EWriteError(WriteFailure());
  }
}

void TFileStream::RaiseWriteFailure() const {
  if (writeError_ != 0) throw EWriteError(WriteFailure());
}

void TFileStream::Commit() {
  if (replacement_) {
    // A write that failed earlier must keep the incomplete version from replacing the old file,
    // even if the caller overlooked the short count.
    if (writeError_ != 0) {
      replacement_->Abandon();
      throw EWriteError(WriteFailure());
    }
    fd_ = -1;
    replacement_->Commit();  // raises with the file's name and the reason
    return;
  }
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before anything can throw, so the destructor does not close the same number again. It
  // also makes a second Commit in these modes return quietly.
  fd_ = -1;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  // Saved because close may overwrite errno. When both fsync and close fail, the fsync reason is
  // the one reported.
  const int err = errno;
  if (::close(fd) != 0 && synced) {
    writeError_ = errno;
    throw EWriteError(WriteFailure());
  }
  if (!synced) {
    writeError_ = err;
    throw EWriteError(WriteFailure());
  }
}

// ---- TMemoryStream --------------------------------------------------------

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = Size();
  if (count <= 0 || pos_ >= size) return 0;
  const std::int64_t n = std::min(count, size - pos_);
  std::memcpy(buffer, data_.data() + pos_, static_cast<std::size_t>(n));
  pos_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  // Tests by subtraction, since pos_ + count itself could overflow. The 0 returned makes
  // WriteBuffer raise EWriteError.
  if (count > std::numeric_limits<std::int64_t>::max() - pos_) return 0;
  // With 4 bytes held and the position at 10, writing 3 bytes grows the data to 13, and bytes 4 to
  // 9 become zero.
  const std::size_t end = static_cast<std::size_t>(pos_ + count);
  if (end > data_.size()) {
    try {
      data_.resize(end, '\0');
    } catch (const std::exception&) {
      return 0;  // no room: the caller's WriteBuffer reports the write error
    }
  }
  std::memcpy(data_.data() + pos_, buffer, static_cast<std::size_t>(count));
  pos_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = origin == SeekOrigin::Beginning ? 0 : origin == SeekOrigin::Current ? pos_ : Size();
  const std::int64_t np = base + offset;
  if (np < 0) throw EStreamError("Stream seek error: negative position");
  pos_ = np;  // past the end is allowed; a write there fills the gap with zeros
  return pos_;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) throw EWriteError("Stream write error");
  data_.resize(static_cast<std::size_t>(newSize), '\0');
  if (pos_ > newSize) pos_ = newSize;
}

void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  data_ = ReadFileBytes(fileName);
  pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  // Rewinds first, so the whole source is taken wherever its position was; the source is left at
  // its end.
  source.SetPosition(0);
  data_ = source.ReadRest();
  pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const { WriteFileBytes(fileName, data_); }

void TMemoryStream::SaveToStream(TStream& dest) const {
  dest.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

std::string ReadFileBytes(const std::string& fileName) {
  TFileStream f(fileName, FileMode::OpenRead);
  return f.ReadRest();
}

void WriteFileBytes(const std::string& fileName, std::string_view bytes) {
  TFileReplacement file(fileName);
  file.Write(bytes);
  file.Commit();
}

// ---- LineReader -------------------------------------------------------------

LineReader::LineReader(std::string data) : data_(std::move(data)) {
  // Anything from the first Ctrl-Z on stays in data_ but is never handed out, because reading is
  // bounded by end_.
  const std::size_t eofMark = data_.find('\x1a');
  end_ = eofMark == std::string::npos ? data_.size() : eofMark;
}

LineReader::LineReader(std::string data, ByteFilter filter) : data_(std::move(data)) {
  // The whole data passes the filter in order first, so that the Ctrl-Z
  // search and the line splitting see the plain bytes.
  if (filter && !data_.empty()) filter(data_.data(), data_.size(), 0);
  const std::size_t eofMark = data_.find('\x1a');
  end_ = eofMark == std::string::npos ? data_.size() : eofMark;
}

LineReader LineReader::FromFile(const std::string& fileName) { return LineReader(ReadFileBytes(fileName)); }

LineReader LineReader::FromStream(TStream& stream) { return LineReader(stream.ReadRest()); }

bool LineReader::Eof() const { return pos_ >= end_; }

bool LineReader::ReadLine(std::string& line, std::size_t maxLength) {
  line.clear();
  if (pos_ >= end_) return false;
  std::size_t lf = data_.find('\n', pos_);
  // A line feed beyond the Ctrl-Z does not count; the last line then stops at end_. For "ab", CR,
  // LF, "cd", Ctrl-Z, end_ is 6: the first call gives "ab" and moves to 4, the second gives "cd"
  // and moves to 6, where Eof is true.
  if (lf == std::string::npos || lf > end_) lf = end_;
  std::size_t stop = lf;
  // The test against pos_ keeps an empty line from looking at the byte before it. A CR at the very
  // end of the data is dropped too, even with no LF after it.
  if (stop > pos_ && data_[stop - 1] == '\r') --stop;
  std::size_t len = stop - pos_;
  if (maxLength > 0 && len > maxLength) len = maxLength;
  line.assign(data_, pos_, len);
  // Moves on from the line feed, not from the cut, so the dropped rest of an overlong line does
  // not come back as the next line.
  pos_ = lf < end_ ? lf + 1 : end_;
  ++lineNumber_;
  return true;
}

// An empty result can be an empty line or the end of the data; only Eof, asked beforehand, tells
// them apart.
std::string LineReader::ReadLine() {
  std::string line;
  ReadLine(line);
  return line;
}

// ---- LineWriter -------------------------------------------------------------

LineWriter::LineWriter(TStream& stream, ByteFilter filter) : stream_(stream), filter_(std::move(filter)) {}

void LineWriter::Write(std::string_view text) {
  if (text.empty()) return;
  if (!filter_) {
    stream_.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  } else {
    // The filter changes bytes in place and text is a read-only view, so it works on a copy; buf_
    // is a member so that its memory can be reused.
    buf_.assign(text);
    filter_(buf_.data(), buf_.size(), written_);
    stream_.WriteBuffer(buf_.data(), static_cast<std::int64_t>(buf_.size()));
  }
  // Counted only after a successful write. The filter's offset starts at 0 with this writer,
  // whatever the stream's position: after WriteLine("ab") the line end was filtered at offset 2
  // and the next text starts at 4.
  written_ += text.size();
}

void LineWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

}  // namespace qx
