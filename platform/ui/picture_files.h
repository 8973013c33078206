#pragma once
// How the windows below the picture library (the rich edit, the grid's
// cells) read a picture file. The program installs the picture library's
// reader at its start; without one Qt's own readers serve.

#include <QImage>
#include <string>

namespace qx {

// Paths are the file system's own bytes, as the files of platform/core take
// them.
class TPictureFileHost {
 public:
  virtual ~TPictureFileHost() = default;
  // Whether the file is a picture this reader takes (by its first bytes or
  // its name), without reading it whole.
  virtual bool IsPictureFile(const std::string& path);
  // The file's picture; a null image, and the reason in Error, when it
  // cannot be read.
  virtual QImage ReadPictureFile(const std::string& path, std::string* error);
};
void SetPictureFileHost(TPictureFileHost* host);
TPictureFileHost& CurrentPictureFileHost();
class ScopedPictureFileHost {
 public:
  explicit ScopedPictureFileHost(TPictureFileHost* host);
  ~ScopedPictureFileHost();
  ScopedPictureFileHost(const ScopedPictureFileHost&) = delete;
  ScopedPictureFileHost& operator=(const ScopedPictureFileHost&) = delete;

 private:
  TPictureFileHost* saved_;
};

}  // namespace qx
