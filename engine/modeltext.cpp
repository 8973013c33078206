/*
 * Serves text held in memory as lines and keeps the shared input and output that records go
 * through. The constructor fixes the end of the text once and ReadLine moves the position towards
 * it. The scoped binders save and restore the shared pointers, so they must end in the reverse
 * order of their creation.
 */
#include "engine/modeltext.h"

#include <stdexcept>

#include "engine/misc.h"

namespace qx::engine {

void ModelTextOut::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

MemoryTextIn::MemoryTextIn(std::string text) : text_(std::move(text)) {
  end_ = text_.find('\x1a');
  if (end_ == std::string::npos) end_ = text_.size();
}

bool MemoryTextIn::Eof() const { return pos_ >= end_; }

std::string MemoryTextIn::ReadLine(int maxLen) {
  if (pos_ >= end_) return {};
  std::size_t stop = pos_;
  while (stop < end_ && text_[stop] != '\n' && text_[stop] != '\r') ++stop;
  std::string line = text_.substr(pos_, stop - pos_);
  // Past the line end: CR LF, CR alone or LF alone.
  pos_ = stop;
  // The two tests take CR LF as one line end, so in "A\r\n\r\nB" the second call returns an empty
  // line and the third returns B.
  if (pos_ < end_ && text_[pos_] == '\r') ++pos_;
  if (pos_ < end_ && text_[pos_] == '\n') ++pos_;
  if (maxLen >= 0 && line.size() > static_cast<std::size_t>(maxLen)) line.resize(static_cast<std::size_t>(maxLen));
  return line;
}

ScopedModelInput::ScopedModelInput(ModelTextIn& in) : previous_(ModelInput) { ModelInput = &in; }
ScopedModelInput::~ScopedModelInput() { ModelInput = previous_; }

ScopedModelOutput::ScopedModelOutput(ModelTextOut& out) : previous_(ModelOutput) { ModelOutput = &out; }
ScopedModelOutput::~ScopedModelOutput() { ModelOutput = previous_; }

ModelTextIn& Input() {
  if (ModelInput == nullptr) throw std::logic_error("no model input is bound");
  return *ModelInput;
}

ModelTextOut& Output() {
  if (ModelOutput == nullptr) throw std::logic_error("no model output is bound");
  return *ModelOutput;
}

}  // namespace qx::engine
