// What the loader is asked to read and what it reports: the model file and
// archive names, the list of files to load with the number of the file being
// read, the files loaded, the status lines of the load, the header lines of
// the model file, and whether a load has set up its project.
//
// Used from the application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

inline std::string ModelFileName;
inline std::string ArcFileName;
inline std::vector<std::string> FileList;
// Number of the file being read (1 = the first of FileList); every object
// made meanwhile carries it as its FileNumber.
inline std::int32_t LoadFileNumber = 1;
inline std::vector<std::string> LoadedFiles;
// Files of FileList that the last load could not read (missing or refused):
// nothing of them is in the registry, so a save leaves them as they are.
inline std::vector<std::string> UnreadFiles;
inline std::vector<std::string> StatusMessages;
inline std::array<std::string, 4> FileHeader;
inline bool ProjectStarted = false;
// Whether the last model file read or written was in the scrambled mode.
inline bool LastModelFileScrambled = false;

// Puts every global of this unit back to its initial value.
void ResetLoadRequest();

// Project number carried in a model file name after "+" (0 when none).
int ProjectNumberOf(std::string_view fileName);

}  // namespace qx::engine
