// The picture holder: loads a file through the picture class registered
// last for its extension, and keeps its own copy of an assigned picture.
#pragma once

#include <memory>
#include <string>

#include "imaging/dib_graphic.h"

namespace qx::imaging {

class TPicture {
 public:
  // Null while the holder is empty.
  TDibGraphic* Graphic() const { return graphic_.get(); }
  // Unknown extensions raise EInvalidGraphic "Unknown picture file extension (.ext)".
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  // A copy of Source in a graphic of Source's class; null empties the holder.
  void Assign(const TDibGraphic* source);

 private:
  std::unique_ptr<TDibGraphic> graphic_;
};

}  // namespace qx::imaging
