// The model-file writer: SaveModel writes the whole registry into
// ModelDirectory + ModelFileName + ".QX1", in the format the loader reads,
// and keeps the three versions before it as ".QX2" to ".QX4".
//
// The file is never lost: the new text is written in full to a temporary
// file in the same folder first and renamed over the model file; only then
// are the backups rotated. A save that fails on the way (a full disk, the
// file-size limit, a folder in place of the file, a failed rename) leaves
// the model file and its backups as they were, removes its temporary files
// and raises EModelSaveError with the system's reason. Nothing is saved when
// nothing was loaded (no observations). An application loaded from several
// model files is saved file by file, each with the objects read from it.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace qx::engine {

class BasicObject;

// 1 writes the scrambled mode, anything else plain text.
inline std::int32_t ModelOutputMode = 2;

class EModelSaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The type codes of the writer's passes, in file order.
inline constexpr std::int32_t kSavePassOrder[] = {3001, 8001, 8002, 5001, 3002, 5002, 6002,
                                                  6003, 2001, 2000, 1002, 7001, 1000};

// The complete bytes of the model file as SaveModel writes them: the header,
// the byte 26, in scrambled mode the signature and a fresh random table, and
// the body.
std::string ModelFileBytes();

// The body text alone (plain), from "SET" on.
std::string ModelBodyText();

// Writes the model file with its backups (see above).
void SaveModel();

// Where SaveModel puts the bytes of the temporary file; tests replace it to
// make a write fail halfway. Empty (the default): the one file writer
// writes them and pushes them to the disk.
using SaveFileWriter = std::function<void(const std::string& path, const std::string& bytes)>;
void SetSaveFileWriter(SaveFileWriter writer);

// Asked just before the complete temporary file is renamed over the model
// file; a system error number makes the rename fail with it, 0 lets it go
// ahead. Tests set it to make the final rename fail. Empty by default.
using SaveFileRenamer = std::function<int(const std::string& from, const std::string& to)>;
void SetSaveFileRenamer(SaveFileRenamer renamer);

}  // namespace qx::engine
