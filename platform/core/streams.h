// Byte streams (file and memory) and the text-line reader and writer that the
// model files and other 8-bit text files are read and written with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EReadError : public EStreamError {  // "Stream read error"
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {  // "Stream write error"
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {  // "Cannot open file "<name>". <reason>"
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {  // "Cannot create file "<name>". <reason>"
 public:
  using EStreamError::EStreamError;
};

enum class SeekOrigin { Beginning, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to Count bytes; returns the number read (0 at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // Writes Count bytes; returns the number written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Moves the position; returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t newSize) = 0;

  std::int64_t Position();
  void SetPosition(std::int64_t pos);
  // Read or write exactly Count bytes, raising EReadError / EWriteError otherwise.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  void WriteString(std::string_view s) { WriteBuffer(s.data(), static_cast<std::int64_t>(s.size())); }
  // Copies Count bytes from Source (0: the whole of Source from its start);
  // returns the number copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
  // Everything from the current position to the end.
  std::string ReadRest();

 protected:
  // The message of the error WriteBuffer raises when Write falls short.
  virtual std::string WriteFailure() const { return "Stream write error"; }
};

enum class FileMode {
  Create,     // a new version of the file, read and write (see TFileStream)
  OpenRead,   // existing file, read only
  OpenWrite,  // existing file, write only
  OpenReadWrite,
};

class TFileReplacement;

// A file opened for reading or writing.
//
// FileMode::Create writes a new version of the file through
// TFileReplacement: everything goes into a temporary file beside it, and
// only Commit puts that file in the old one's place. A stream destroyed
// without Commit (a write failed, an exception passed) leaves the old file
// as it was and removes the temporary one. A failed write, flush or commit
// raises EWriteError naming the file and giving the system's reason.
class TFileStream : public TStream {
 public:
  // Raises EFOpenError (or EFCreateError for FileMode::Create) on failure.
  TFileStream(const std::string& fileName, FileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  void SetSize(std::int64_t newSize) override;
  // Pushes written data to the disk (fsync); raises EWriteError on failure.
  void Flush();
  // FileMode::Create: puts the written file in place of the old one and
  // closes the stream; raises EWriteError (the old file then stays as it
  // was). Other modes: pushes the data to the disk and closes the stream.
  void Commit();
  // Raises the error of a failed write, if one failed: for callers whose
  // own code (a picture library) turns a short write into a message of its
  // own that names neither the file nor the reason.
  void RaiseWriteFailure() const;
  const std::string& FileName() const { return fileName_; }

 protected:
  std::string WriteFailure() const override;

 private:
  std::string fileName_;
  int fd_ = -1;
  std::unique_ptr<TFileReplacement> replacement_;
  int writeError_ = 0;  // the system's reason of the last failed write
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  void SetSize(std::int64_t newSize) override;

  void Clear();
  char* Memory() { return data_.data(); }
  const std::string& Bytes() const { return data_; }
  // Replace the contents by the file's / another stream's; position 0.
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& source);
  // Write the whole contents (position unchanged).
  void SaveToFile(const std::string& fileName) const;
  void SaveToStream(TStream& dest) const;

 private:
  std::string data_;
  std::int64_t pos_ = 0;
};

// Reads a whole file into memory; raises EFOpenError / EReadError.
std::string ReadFileBytes(const std::string& fileName);
// Writes Bytes as the file's new contents through TFileReplacement: a new
// file beside FileName (beside the file a symbolic link names), written
// whole, pushed to the disk and moved into its place, so a failed write
// leaves the old file as it was. Raises EFCreateError when no new file can
// be put there, EWriteError when writing it fails; both name the file and
// give the system's reason.
void WriteFileBytes(const std::string& fileName, std::string_view bytes);

// A filter applied to bytes on their way in or out (for scrambled files):
// Data holds Size bytes that sit at byte Offset of the file; the filter changes
// them in place.
using ByteFilter = std::function<void(char* data, std::size_t size, std::uint64_t offset)>;

// Reads text lines from bytes as the old text files did: a line ends at LF, a
// CR just before the LF is dropped; the data ends at its end or at the first
// byte 26 (Ctrl-Z). A last line without a line end still counts as a line.
class LineReader {
 public:
  // The whole data at once (already unscrambled or plain).
  explicit LineReader(std::string data);
  // Data that still has to pass through Filter; the filter sees every byte
  // once, in order, before the reader looks at it.
  LineReader(std::string data, ByteFilter filter);
  static LineReader FromFile(const std::string& fileName);
  static LineReader FromStream(TStream& stream);  // the rest of the stream

  // True when no more line can be read (end of data or Ctrl-Z).
  bool Eof() const;
  // Reads the next line without its line end; false at the end (Line cleared).
  // When MaxLength > 0 the line is cut to MaxLength bytes and the rest of the
  // line is dropped.
  bool ReadLine(std::string& line, std::size_t maxLength = 0);
  // Convenience: the next line, or an empty text at the end.
  std::string ReadLine();
  // Number of lines read so far.
  int LineNumber() const { return lineNumber_; }
  // Byte offset of the next unread byte.
  std::size_t Offset() const { return pos_; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // first byte that is not data (length or Ctrl-Z)
  int lineNumber_ = 0;
};

// Writes text with CR LF line ends to a stream. An optional filter sees
// every byte once, in order, just before it is written.
class LineWriter {
 public:
  explicit LineWriter(TStream& stream, ByteFilter filter = nullptr);
  void Write(std::string_view text);      // no line end
  void WriteLine(std::string_view text);  // text followed by CR LF
  void WriteLine() { WriteLine(std::string_view()); }
  std::uint64_t BytesWritten() const { return written_; }

 private:
  TStream& stream_;
  ByteFilter filter_;
  std::uint64_t written_ = 0;
  std::string buf_;
};

}  // namespace qx
