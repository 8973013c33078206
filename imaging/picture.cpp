/*
 * Chooses a graphic class by file extension and owns one picture; loading and assigning fill a new
 * object and swap it in last, so an exception keeps the old picture.
 */
#include "imaging/picture.h"

namespace qx::imaging {

void TPicture::LoadFromFile(const std::string& fileName) {
  std::string ext;
  const size_t dot = fileName.rfind('.');
  // A dot in a folder name, as in a.b/file, leaves the extension empty.
  if (dot != std::string::npos && fileName.find('/', dot) == std::string::npos) ext = fileName.substr(dot + 1);
  const TPictureFormat* format = FindPictureFormat(ext);
  if (!format) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  std::unique_ptr<TDibGraphic> graphic = format->Factory();
  graphic->LoadFromFile(fileName);
  graphic_ = std::move(graphic);
}

void TPicture::SaveToFile(const std::string& fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::Assign(const TDibGraphic* source) {
  if (!source) {
    graphic_.reset();
    return;
  }
  std::unique_ptr<TDibGraphic> copy = source->NewOfSameClass();
  copy->Assign(source);
  graphic_ = std::move(copy);
}

}  // namespace qx::imaging
