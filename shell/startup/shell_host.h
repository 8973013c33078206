#pragma once
// The shell's side of the engine host that needs no window: the engine's
// diagnostic-log lines go to QX.DBG, and documents come through the
// installed document source. The window side derives from it and adds the
// rest (status lines, views, message boxes, the message pump).
//
// The document source is a seam: the documents subsystem, which builds on
// the shell, owns the fetcher (web, archive members, plain files) and the
// help book, and the program's entry installs them here.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine_host.h"
#include "platform/core/streams.h"
#include "shell/startup/startup.h"

namespace qx::shell {

// Where the shell's documents come from. While none is installed, documents
// are read from plain files (the engine's own source) and the help book has
// no pages.
class TDocumentSourceHost {
 public:
  virtual ~TDocumentSourceHost() = default;
  // Reads a document from the web, an archive member or a plain file. The
  // archive reader's failures (a bad header, checksum or key) pass on to
  // the caller.
  virtual qx::engine::FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                                    const std::string& archiveName, std::uint32_t archiveKey);
  // A page or a picture of the help book (the help folder or its archive),
  // nullptr when there is none.
  virtual std::unique_ptr<TMemoryStream> HelpPage(const std::string& src);
  virtual std::unique_ptr<TMemoryStream> HelpPicture(const std::string& src);
};
void SetDocumentSourceHost(TDocumentSourceHost* source);  // not owned; nullptr: the defaults
TDocumentSourceHost& CurrentDocumentSourceHost();

// Installs a document source for the lifetime of this object, then restores the previous one.
class ScopedDocumentSourceHost {
 public:
  explicit ScopedDocumentSourceHost(TDocumentSourceHost& source);
  ~ScopedDocumentSourceHost();
  ScopedDocumentSourceHost(const ScopedDocumentSourceHost&) = delete;
  ScopedDocumentSourceHost& operator=(const ScopedDocumentSourceHost&) = delete;

 private:
  TDocumentSourceHost* previous_;
};

class TShellHost : public qx::engine::Host {
 public:
  void WriteLog(const std::string& line) override { LogFile.WriteLine(line); }
  // Through the installed document source.
  qx::engine::FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                            const std::string& archiveName, std::uint32_t archiveKey) override;
};

}  // namespace qx::shell
