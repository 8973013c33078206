// The document fetcher's plain-file source: reads a page, picture or model
// file that lies in the model directory from the disk.
//
// It serves the engine's default host (tests and tools without the shell);
// the program's host fetches through the documents subsystem's fetcher,
// which also reads archive members and web addresses. Callers rely only on
// the data: at least one byte is the document, no byte means that it does
// not exist.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine_host.h"

namespace qx::engine {

// Reads the document at Url from a plain file. "FILE:///" in front of the
// address is dropped and "\" becomes "/". Web addresses ("HTTP://") and
// addresses outside ArchiveDirectory are not read (status Failed). Inside it,
// the archive ArchiveName is looked for: when it exists the source is
// MemberMissingThenFile, else NoArchiveThenFile, and the plain file is read
// either way (its name matched ignoring case). A missing or unreadable file
// gives empty data and status Failed.
FetchedDocument GoGet(const std::string& url, const std::string& archiveDirectory,
                      const std::string& archiveName, std::uint32_t archiveKey);

// The address of a page of a directory: the page as it is when it starts
// with "HTTP:" or "FILE:" (any case), else "FILE:///" + the directory with
// "\" turned into "/" + the page.
std::string GetFileURL(const std::string& directory, const std::string& page);

// The local file name of an address: "FILE:///" (any case) dropped and "\"
// turned into "/". Other addresses are returned with "\" turned into "/".
std::string LocalPathOfURL(const std::string& url);

}  // namespace qx::engine
