/*
 * Reads picture files through Qt's image readers, behind one process-wide pointer to the reader in
 * use. While that pointer is null the built-in reader answers.
 */
#include "platform/ui/picture_files.h"

#include <QImageReader>

#include "platform/ui/qt_text.h"

namespace qx {

bool TPictureFileHost::IsPictureFile(const std::string& path) {
  QImageReader reader(PathToQ(path));
  // The content decides the format, so a PNG named .jpg still reads.
  reader.setDecideFormatFromContent(true);
  return reader.canRead();
}

QImage TPictureFileHost::ReadPictureFile(const std::string& path, std::string* error) {
  QImageReader reader(PathToQ(path));
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull() && error) *error = FromQ(reader.errorString());
  return image;
}

namespace {
TPictureFileHost g_defaultPictureFileHost;
TPictureFileHost* g_pictureFileHost = nullptr;
}  // namespace

void SetPictureFileHost(TPictureFileHost* host) { g_pictureFileHost = host; }
TPictureFileHost& CurrentPictureFileHost() { return g_pictureFileHost ? *g_pictureFileHost : g_defaultPictureFileHost; }
// The saved pointer may be null; scopes must end in reverse order to restore it correctly.
ScopedPictureFileHost::ScopedPictureFileHost(TPictureFileHost* host) : saved_(g_pictureFileHost) {
  g_pictureFileHost = host;
}
ScopedPictureFileHost::~ScopedPictureFileHost() { g_pictureFileHost = saved_; }

}  // namespace qx
