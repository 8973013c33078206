// The picture writers on a failing disk: a picture saved over an old file
// leaves that file whole when the disk fails, and says which file and why.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/bitmap_formats.h"
#include "imaging/png_graphic.h"
#include "tests/common/failing_disk.h"

namespace qx::imaging {
namespace {

using qx::testing::DiskCondition;
using qx::testing::WriterCase;

// Noise from the payload, so that the picture does not compress below the
// size the failing disk allows.
std::uint32_t Noise(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

std::vector<WriterCase> PictureWriters() {
  return {
      {"TDibGraphic::SaveToFile (PNG)",
       [](const std::string& path, const std::string& payload) -> std::string {
         TPngGraphic g;
         g.NewImage(80, 80, ifTrueColor, nullptr, 96, 96);
         std::uint32_t state = static_cast<std::uint32_t>(payload.size());
         for (int y = 0; y < 80; ++y)
           for (int x = 0; x < 80; ++x) g.SetPixel(x, y, Noise(state) & 0xFFFFFF);
         try {
           g.SaveToFile(path);
           return {};
         } catch (const std::exception& e) {
           return e.what();
         }
       },
       "picture.png"},
      {"the BMP, PCX and Targa module",
       [](const std::string& path, const std::string& payload) -> std::string {
         gbm::GBM b;
         b.w = 80;
         b.h = 80;
         b.bpp = 24;
         std::vector<std::uint8_t> data(static_cast<std::size_t>(gbm::gbm_data_size(b)));
         std::uint32_t state = static_cast<std::uint32_t>(payload.size());
         for (auto& byte : data) byte = static_cast<std::uint8_t>(Noise(state));
         int ft = 0;
         if (gbm::gbm_guess_filetype(path, &ft) != 0) return "no file type";
         const int fd = gbm::gbm_io_create(path.c_str(), O_WRONLY);
         // The module speaks in error numbers; the caller names the file.
         if (fd < 0) return "Cannot create file \"" + path + "\". " + std::strerror(errno);
         const int rc = gbm::gbm_write(path, fd, ft, &b, nullptr, data.data(), "");
         errno = 0;
         const int closed = gbm::gbm_io_close(fd);
         if (rc != 0 || closed != 0)
           return "Cannot write file \"" + path + "\". " + std::strerror(errno != 0 ? errno : EIO);
         return {};
       },
       "picture.bmp"},
  };
}

class PictureWritersOnAFailingDisk : public ::testing::TestWithParam<DiskCondition> {};

TEST_P(PictureWritersOnAFailingDisk, KeepTheOldFileAndSayWhichAndWhy) {
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), PictureWriters());
}

INSTANTIATE_TEST_SUITE_P(Disk, PictureWritersOnAFailingDisk, ::testing::ValuesIn(testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

}  // namespace
}  // namespace qx::imaging
