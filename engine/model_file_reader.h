// The model-file reader: LoadModel fetches every file of FileList, the model
// input device turns a file's bytes (plain or scrambled) into its body text,
// and ReadSpecs reads the body's keyword lines, letting each record's class
// read its own lines.
//
// Records are read through a keyword table. Each class of model object joins
// it through the object factory (its type code is registered there), or a
// window layer replaces an entry with RegisterRecordReader; a keyword whose
// class has not joined is skipped like any unknown line.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

class BasicObject;

// ---- inputs of the loader (set by the command line and the start-up) --------

// Picks the current project while reading: n selects the (n+1)-th project of
// the file; it is counted down at each PROJECT record.
inline std::int32_t ProjectNumber = 0;
// A project name given on the command line; after loading, every project
// with this name (ASCII case ignored) is made current, the last one winning.
inline std::string StartProjectName;
// Key handed to the document fetcher for members of the application's
// archives, and the fixed key of the help and start-page archives.
inline std::uint32_t AppKey = 0x3A96E05Du;
inline constexpr std::uint32_t HelpKey = 0x6E41B2C7u;

// ---- the scrambled mode --------------------------------------------------------

// Size of the table that follows the signature, and of the whole prefix.
inline constexpr std::size_t kScrambleTableSize = 625;
inline constexpr std::size_t kScramblePrefixSize = 4 + kScrambleTableSize;
// The signature the writer puts in front of the table.
inline constexpr std::array<std::uint8_t, 4> kScrambleSignature = {0x51, 0x58, 0x9E, 0x37};

// The running state of the scrambled body: Counter is the byte's position in
// the body; State follows the plain text as it passes.
struct ScrambleState {
  std::array<std::uint8_t, 4> State{};
  std::array<std::uint8_t, kScrambleTableSize> Table{};
  std::uint64_t Counter = 0;

  std::uint8_t Scramble(std::uint8_t plain);
  std::uint8_t Unscramble(std::uint8_t coded);
  void Scramble(char* data, std::size_t size);
  void Unscramble(char* data, std::size_t size);
};

// A model file that cannot be read at all (the whole file is refused).
class EModelFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the input device found in a file's bytes.
struct ModelFileBody {
  bool Scrambled = false;
  // The body text from the first byte after the header (and prefix), already
  // unscrambled; it ends at the end of the data (a byte 26 in it ends the
  // text for the line reader).
  std::string Text;
};

// The model input device: skips the header up to its byte 26 (the header
// holds at least four bytes), decides the mode from the three bytes that
// follow ("SET" is plain text) and unscrambles a scrambled body. Raises
// EModelFileError for a file without a byte 26 and for a scrambled file
// shorter than its prefix. Nothing at all after the byte 26 is an empty
// plain body.
ModelFileBody OpenModelInput(std::string_view bytes);

// ---- the keyword table -----------------------------------------------------------

// Reads one record whose keyword line has just been read; the reader
// creates the object, lets it read its lines and enters it in its table.
using RecordReader = std::function<void(const std::string& keyword)>;

// Sets (or, with an empty reader, removes) the reader of a keyword.
void RegisterRecordReader(const std::string& keyword, RecordReader reader);
// Forgets replaced readers and restores the loader's own table.
void ResetRecordReaders();
// The reader of a keyword (keywords are compared whole and with case);
// nullptr when the keyword is not in the table.
const RecordReader* FindRecordReader(const std::string& keyword);

// True for a line that opens a record or a header item of the model file
// (the keyword table and the loader's own keywords).
bool IsModelFileKeyword(const std::string& line);

// Reads a record of the object class of the type code (subtype set after
// reading when above 0). Returns the new object, nullptr when no class of
// that type has joined the factory or its table is full. Used by the table's
// own entries; a class that needs more after reading wraps it.
BasicObject* ReadObjectRecord(std::int32_t typeCode, std::int32_t subtype = 0);

// ---- loading ------------------------------------------------------------------------

// Reads one model file from ModelInput, which must be bound. Raises
// EModelFileError for a file that must be refused as a whole (a number of
// observations above the limit, a header number that cannot be read).
void ReadSpecs();

// Reads one model file's bytes: opens the input device over them, binds
// ModelInput and calls ReadSpecs. A file refused as a whole leaves nothing
// of itself in the registry and returns its message; otherwise the result is
// empty. Shows "eof 4" for an empty body.
std::string ReadModelBytes(std::string_view bytes);

struct DroppedRecords;
// The one message that tells how many records of the file being read were
// refused by full tables, and why.
std::string DroppedRecordsMessage(const std::vector<DroppedRecords>& dropped);

// Loads every file of FileList from ModelDirectory through the document
// fetcher, after ResetCounts; then makes the scratch variable, builds the
// default lists when there are none, applies StartProjectName and sets
// ProjectStarted. While a computation runs (ExpRunning) it only says
// "Please wait for the previous command to finish.".
void LoadModel();

// The version warning shown when the model requires a newer program.
std::string VersionWarningText(const std::string& required);

}  // namespace qx::engine
