/*
 * Reads and writes model records as lines through one shared input and one shared output. Code
 * reaches them through Input and Output, which throw unless a stream is bound; the scoped binders
 * nest, each putting back the pointer it found.
 */
#include "engine/model_text.h"

#include <stdexcept>

namespace qx::engine {

void ModelTextOut::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

std::string ReaderTextIn::ReadLine(int maxLen) {
  if (hasPutBack_) {
    hasPutBack_ = false;
    std::string line = std::move(putBack_);
    if (maxLen >= 0 && line.size() > static_cast<std::size_t>(maxLen)) line.resize(static_cast<std::size_t>(maxLen));
    return line;
  }
  std::string line;
  // The reader gets 0 for no limit, so a maxLen of 0 reads a whole line too; its text is dropped
  // afterwards, but the position still moves on.
  reader_.ReadLine(line, maxLen > 0 ? static_cast<std::size_t>(maxLen) : 0);
  if (maxLen == 0) line.clear();
  return line;
}

void ResetModelText() {
  ModelInput = nullptr;
  ModelOutput = nullptr;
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
