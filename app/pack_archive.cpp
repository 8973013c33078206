// Packs files into an archive as the program reads them, for the archives
// the build ships (the start pages).
//   qx_pack_archive <archive> <file>...
// Each file becomes a member named by its file name, compressed with LH5 and
// locked with the help key, the key the start page reads with.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "engine/model_file_reader.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "tests/documents/archive_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qx_pack_archive <archive> <file>...\n");
    return 2;
  }
  try {
    const std::uint32_t key = qx::engine::HelpKey;
    std::vector<qx::testing::ArchiveMember> members;
    for (int i = 2; i < argc; ++i) {
      qx::testing::ArchiveMember m;
      m.Name = qx::ExtractFileName(argv[i]);
      m.Data = qx::ReadFileBytes(argv[i]);
      m.Method = 4;
      m.Locked = 1;
      members.push_back(std::move(m));
    }
    qx::testing::ArchiveOptions options;
    options.Key = key;
    qx::WriteFileBytes(argv[1], qx::testing::WriteArchive(members, options));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qx_pack_archive: %s\n", e.what());
    return 1;
  }
  return 0;
}
