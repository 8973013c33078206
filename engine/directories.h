// Where the program and the model application live: the directories, the
// program's version and the version the application requires, the
// application's web site and group, and the updater's version and location.
//
// Used from the application thread only.
#pragma once

#include <string>
#include <string_view>

namespace qx::engine {

inline std::string ModelDirectory;
inline std::string ProgramDirectory;
inline std::string HelpDirectory;
inline std::string WriteDirectory;
inline std::string BookDirectory;
inline std::string CurrentDirectory;
inline std::string BaseDirectory;

inline const std::string ProgramVersion = "3.01";
inline std::string RequiredVersion = "0.00a";
inline constexpr std::string_view kDefaultModelWebSite = "http://www.quorlix.org/";
// The maker's home page, which the settings form edits for the run.
inline std::string HomePageAddress = "http://www.quorlix.org/";
inline std::string ModelWebSite{kDefaultModelWebSite};
inline std::string ModelGroup;
inline std::string UpdaterVersion;
inline std::string UpdaterLocation;

// Puts every global of this unit back to its initial value.
void ResetDirectories();

// Writes the directories, the model file and the archive file
// (engine/load_request.h) to the diagnostic log under a caption.
void LogDirectories(const std::string& caption);

// Reads UpdaterVersion and UpdaterLocation from the installer's updater key
// (both "none" when the key is missing). RegistryFile: the registry stand-in
// to read (default: the configuration folder's).
void ReadUpdaterInfo(const std::string& registryFile = {});

}  // namespace qx::engine
