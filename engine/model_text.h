// Line-oriented text of the model file.
//
// Every object reads its record from the shared input `ModelInput` and writes
// it to the shared output `ModelOutput` (below). The loader binds the
// input to the bytes of the file being read; the writer binds the output to
// its file device. Both are plain line streams here: lines end with CR LF on
// write; on read LF ends a line (a CR before it is dropped), and a byte 26
// ends the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/streams.h"

namespace qx::engine {

// Source of model-file lines.
class ModelTextIn {
 public:
  virtual ~ModelTextIn() = default;
  // True when no further line can be read (end of data or a byte 26).
  virtual bool Eof() const = 0;
  // Reads the next line without its line end. When MaxLen is not negative the
  // line is cut to MaxLen characters and the rest of it is skipped. At the end
  // of the data it returns an empty text.
  virtual std::string ReadLine(int maxLen = -1) = 0;
  // Gives a line back: the next ReadLine returns it again. A record that
  // finds the next record's keyword line where it expected its own text puts
  // the keyword back for the loader. One line at a time.
  virtual void PutBack(std::string line) = 0;
};

// Sink of model-file lines.
class ModelTextOut {
 public:
  virtual ~ModelTextOut() = default;
  // Writes raw bytes as they are.
  virtual void Write(std::string_view bytes) = 0;
  // Writes Text followed by CR LF.
  void WriteLine(std::string_view text);
};

// Lines from a line reader of the platform layer (which may unscramble the
// bytes as it goes). The reader is not owned.
class ReaderTextIn : public ModelTextIn {
 public:
  explicit ReaderTextIn(LineReader& reader) : reader_(reader) {}
  bool Eof() const override { return !hasPutBack_ && reader_.Eof(); }
  std::string ReadLine(int maxLen = -1) override;
  void PutBack(std::string line) override {
    putBack_ = std::move(line);
    hasPutBack_ = true;
  }

 private:
  LineReader& reader_;
  std::string putBack_;
  bool hasPutBack_ = false;
};

// Lines over text held in memory (a file already read, or a test's text).
// The text is copied; reading stops at the first byte 26.
class MemoryTextIn : public ModelTextIn {
 public:
  explicit MemoryTextIn(std::string text) : reader_(std::move(text)), in_(reader_) {}
  bool Eof() const override { return in_.Eof(); }
  std::string ReadLine(int maxLen = -1) override { return in_.ReadLine(maxLen); }
  void PutBack(std::string line) override { in_.PutBack(std::move(line)); }
  // Byte offset of the next unread character.
  std::size_t Position() const { return reader_.Offset(); }

 private:
  LineReader reader_;
  ReaderTextIn in_;
};

// Lines to a line writer of the platform layer (which may scramble the bytes
// as they pass). The writer is not owned.
class WriterTextOut : public ModelTextOut {
 public:
  explicit WriterTextOut(LineWriter& writer) : writer_(writer) {}
  void Write(std::string_view bytes) override { writer_.Write(bytes); }

 private:
  LineWriter& writer_;
};

// Collects written lines in memory.
class MemoryTextOut : public ModelTextOut {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// The shared input every TextIn reads and the output every TextOut writes
// (bind them with ScopedModelInput / ScopedModelOutput).
inline ModelTextIn* ModelInput = nullptr;
inline ModelTextOut* ModelOutput = nullptr;

// Unbinds both (the reset of this unit).
void ResetModelText();

// Binds ModelInput / ModelOutput to a stream for the lifetime of the binder,
// restoring the previous binding afterwards.
class ScopedModelInput {
 public:
  explicit ScopedModelInput(ModelTextIn& in);
  ~ScopedModelInput();
  ScopedModelInput(const ScopedModelInput&) = delete;
  ScopedModelInput& operator=(const ScopedModelInput&) = delete;

 private:
  ModelTextIn* previous_;
};

class ScopedModelOutput {
 public:
  explicit ScopedModelOutput(ModelTextOut& out);
  ~ScopedModelOutput();
  ScopedModelOutput(const ScopedModelOutput&) = delete;
  ScopedModelOutput& operator=(const ScopedModelOutput&) = delete;

 private:
  ModelTextOut* previous_;
};

// The bound input and output; a record read or written while nothing is bound
// raises std::logic_error.
ModelTextIn& Input();
ModelTextOut& Output();

}  // namespace qx::engine
