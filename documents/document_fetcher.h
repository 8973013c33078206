// The document fetcher, `GoGet`: every document of a model application
// (model files, pages, pictures, rich-text and data files, the worksheet)
// is read through it, from the web (one synchronous GET), from a member of
// a compressed archive, or from a plain file. Also the address helpers of
// the document windows (`GetFileURL`, `ResolveURLBase`, `LastSeparatorPos`)
// and the page and image requests of the help views.
//
// `TBrowserX` is the fetching part of the history form: it holds the archive
// reader that every fetch shares (and reaches the web through the
// installed web source), and the history lists whose lines the history
// form shows (the fetcher adds a trace of each web request to them). One
// instance serves the whole program (`BrowserX()`).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/archive_reader.h"
#include "documents/history_lists.h"
#include "engine/engine_host.h"
#include "platform/core/streams.h"

namespace qx::documents {

// GoGet reports where a document came from and how the fetch ended with
// the engine's FetchSource and FetchStatus (engine/engine_host.h).
using qx::engine::FetchSource;
using qx::engine::FetchStatus;

// The keys of the running application's archive and of the help and
// start-page archives are the engine's AppKey and HelpKey.

// The answer of one web request.
struct TWebReply {
  bool Ok = false;  // the document arrived (a status below 300, or 401 / 407)
  std::string Body;
  std::vector<std::string> HeaderLines;  // of the response; empty when the server gave none
  int StatusCode = 0;                    // 404 also for local failures such as a failed name lookup
  std::string ReasonPhrase;
  // Where the document came from in the end, when the server moved it (an
  // "http://" address); empty when it came from the address asked for.
  std::string FinalAddress;
};

// Where web documents come from: a synchronous GET that keeps the
// application's messages flowing while it waits. The HTTP client installs
// its own with SetWebSource; while none is installed every host is
// unreachable (status 404).
class WebSource {
 public:
  virtual ~WebSource() = default;
  // Gets Address: host and path without a scheme (an http address), with
  // the fetcher's settings (user agent, accepted types, HTTP/1.0, redirects
  // followed, no proxy).
  virtual TWebReply Get(const std::string& address);
};

// Installs the web source (not owned; nullptr: the unreachable default).
void SetWebSource(WebSource* source);
WebSource& CurrentWebSource();

// Installs a web source for the lifetime of this object, then restores the previous one.
class ScopedWebSource {
 public:
  explicit ScopedWebSource(WebSource& source);
  ~ScopedWebSource();
  ScopedWebSource(const ScopedWebSource&) = delete;
  ScopedWebSource& operator=(const ScopedWebSource&) = delete;

 private:
  WebSource* previous_;
};

// The settings the fetcher's web requests go out with.
inline constexpr std::string_view kWebAgent = "Mozilla/3.0 (compatible)";
inline constexpr std::string_view kWebAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
inline constexpr std::string_view kWebRequestVersion = "1.0";
// The page a failed name lookup or connection (status 404) shows.
// What an https address shows: the program has no secure connections.
inline constexpr std::string_view kWebHttpsText = "501:  Protocol \"https\" not implemented";
inline constexpr std::string_view kWeb404Text =
    "404:  Unable to resolve IP address.<br>Are you connected to the Internet?";
// The page a server's own 404 answer shows.
inline constexpr std::string_view kWebNotFoundText = "404:  Not found";

class TBrowserX {
 public:
  TBrowserX();

  // The archive reader that every fetch shares; each fetch sets its Key.
  TCompress Compress1;
  // The history form's lists; each web request adds its trace to the lines.
  THistoryLists History;

  // Fills Stream with the document at Url and reports where it came from
  // and how the fetch ended. Raises what the archive reader raises. A web
  // document the server moved gives its final address in FinalAddress
  // (when given; emptied otherwise).
  void GoGet(const std::string& url, const std::string& archiveDir, const std::string& archiveName,
             TMemoryStream& stream, std::uint32_t key, FetchSource& source, FetchStatus& status,
             std::string* finalAddress = nullptr);
  // Whether a web request waits for its answer now: another one asked for
  // meanwhile is not handled.
  bool WebRequestRunning() const { return webRequestRunning_; }
  // Calls Done once the web request that waits now has ended (it is called
  // there, inside the fetch that ends: it should only post what it does).
  // Nothing is kept when no request waits.
  void WhenWebRequestEnds(std::function<void()> done);
  // True when Dir and Name are both given and the archive Dir + Name exists
  // (its name matched ignoring case when the exact one is missing).
  bool ArchiveExists(const std::string& dir, const std::string& name) const;

  // The help views' page and image requests: the document from the help
  // folder or its archive "qx.hlp" (HelpKey), nullptr when there is none; a
  // page that cannot be read comes as a page that says what failed.
  std::unique_ptr<TMemoryStream> HelpStreamRequest(const std::string& src);
  std::unique_ptr<TMemoryStream> HelpImageRequest(const std::string& src);

 private:
  void GetFromWeb(const std::string& remainder, TMemoryStream& stream, FetchSource& source, FetchStatus& status,
                  std::string* finalAddress);

  bool webRequestRunning_ = false;
  std::vector<std::function<void()>> whenWebRequestEnds_;
};

// The program's fetcher, made on first use.
TBrowserX& BrowserX();

// BrowserX().GoGet into a fresh stream, as the engine's host hands documents on.
qx::engine::FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDir,
                                          const std::string& archiveName, std::uint32_t key);

// BrowserX().GoGet.
void GoGet(const std::string& url, const std::string& archiveDir, const std::string& archiveName, TMemoryStream& stream,
           std::uint32_t key, FetchSource& source, FetchStatus& status);

// A document that a page or a model file names, read only where such a
// document may lie: the application's folder or its archive, else the
// program's own folder (a whole path only; a relative one means the
// application's folder), else exactly the file the user chose in a dialog
// (UserChosen, empty for none). Web addresses are fetched as GoGet fetches
// them. False, with nothing read, when the address lies outside them all.
// How a fetch of FetchAllowedDocument ended: its status, and the final
// address of a web document the server moved (empty otherwise).
struct TFetchOutcome {
  FetchStatus Status = FetchStatus::Failed;
  std::string FinalAddress;
};
bool FetchAllowedDocument(const std::string& address, const std::string& userChosen, TMemoryStream& stream,
                          TFetchOutcome* outcome = nullptr);
// A file that a page or a model file names, as it is to be opened or written
// (links and ".." taken as the system takes them), when it lies where such a
// file may: in the application's folder (a relative path is taken there) or
// the program's own folder. Nullopt otherwise.
std::optional<std::string> AllowedDocumentPath(const std::string& path);
// The page a viewer shows in place of a document FetchAllowedDocument refused:
// why, and nothing of the file.
std::string RefusedDocumentPage(const std::string& address);
// The page a viewer shows in place of a document whose fetch failed: the
// address and what failed (the fetcher's message).
std::string FailedDocumentPage(const std::string& address, const std::string& reason);

// The address of Page in Dir: Page itself when it starts with "HTTP:" or
// "FILE:" (any case), else "FILE:///" + Dir with "\" turned into "/" + Page.
void GetFileURL(const std::string& dir, const std::string& page, std::string& url);
// The page address and the base of the next relative name (see the .cpp).
void ResolveURLBase(std::string& url, std::string& base);
// The address Name stands for in the folder Base: an address (with a scheme
// or a drive, or a whole path) stays itself, any other name is Base's
// document of that name (ResolveName).
std::string AddressOfName(const std::string& base, const std::string& name);
// Whether the address names a picture a page shows (.gif, .jpg, .jpeg, .bmp,
// .png) or plain text (.txt), by the extension of its path.
bool IsPictureAddress(const std::string& address);
bool IsTextAddress(const std::string& address);
// The page that shows the picture at Address alone; its name is its title.
std::string PicturePage(const std::string& address);
// The page that shows Text as it stands: preformatted, its characters as
// text, never as markup.
std::string PlainTextPage(const std::string& text);
// 1-based position of the last "/" or "\" in S; 0 when there is none.
int LastSeparatorPos(std::string_view s);

}  // namespace qx::documents
