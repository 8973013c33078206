#include "documents/document_fetcher.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/directories.h"
#include "engine/load_request.h"
#include "engine/model_file_reader.h"
#include "logclient/tracer.h"
#include "platform/core/document_addresses.h"
#include "platform/core/input_limits.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx::documents {

namespace {

constexpr int kSchemeLength = 7;  // "HTTP://", "FILE://"

// Loads the plain file at Path (as the folder check resolved it) into
// Stream; false, with Stream cleared, when there is none or it cannot be read.
bool LoadPlainFile(const std::string& path, TMemoryStream& stream) {
  if (FileExists(path)) {
    try {
      // A page that links the file may have room for less than all of it:
      // then the rest is not read.
      TFileStream file(path, FileMode::OpenRead);
      const std::int64_t room = DocumentRoom();
      const std::int64_t size = room < kMaxDocumentBytes ? std::min(file.Size(), room) : file.Size();
      std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, size)), '\0');
      bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, file.Read(bytes.data(), size))));
      stream.Clear();
      stream.WriteString(bytes);
      return true;
    } catch (const EStreamError&) {
      // unreadable: as good as missing
    }
  }
  stream.Clear();
  return false;
}

// The local path of a file or archive address: "FILE://" and one more
// character dropped (FILE:///C:/m/a.htm gives C:/m/a.htm, FILE:////home/m
// gives /home/m); an address of the form file:///home/m keeps its root.
std::string LocalPathOf(const std::string& url, const std::string& scheme) {
  if (scheme != "FILE://") return url;
  std::string path = url.substr(std::min(url.size(), std::size_t{kSchemeLength + 1}));
  const bool rooted = !path.empty() && (path[0] == '/' || path[0] == '\\');
  const bool drive = path.size() > 1 && path[1] == ':';
  if (!rooted && !drive && url.size() > kSchemeLength) path.insert(0, "/");
  return path;
}

std::int32_t StreamSizeForLog(TMemoryStream& stream) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(stream.Size(), INT32_MAX));
}

}  // namespace

TWebReply WebSource::Get(const std::string& /*address*/) {
  TWebReply reply;
  reply.StatusCode = 404;
  reply.ReasonPhrase = "Unable to resolve host";
  return reply;
}

namespace {
WebSource g_unreachable;
WebSource* g_webSource = nullptr;
}  // namespace

void SetWebSource(WebSource* source) { g_webSource = source; }
WebSource& CurrentWebSource() { return g_webSource != nullptr ? *g_webSource : g_unreachable; }

ScopedWebSource::ScopedWebSource(WebSource& source) : previous_(g_webSource) { g_webSource = &source; }
ScopedWebSource::~ScopedWebSource() { g_webSource = previous_; }

TBrowserX::TBrowserX() {
  Compress1.MakeDirectories = false;
  Compress1.ExceptionOnFileError = false;
  Compress1.CheckSpaceBeforeExpand = false;
  Compress1.Key = 926;
}

TBrowserX& BrowserX() {
  static TBrowserX fetcher;
  return fetcher;
}

bool TBrowserX::ArchiveExists(const std::string& dir, const std::string& name) const {
  if (dir.empty() || name.empty()) return false;
  const auto found = FindPathAnyCase(ToSlashes(dir + name));
  return found && FileExists(*found);
}

void TBrowserX::GetFromWeb(const std::string& remainder, TMemoryStream& stream, FetchSource& source,
                           FetchStatus& status, std::string* finalAddress) {
  History.Lines.emplace_back();
  History.Lines.push_back("get>" + remainder);
  std::string address = ReplaceAll(remainder, "\\", "/");
  for (std::size_t at = address.find("//"); at != std::string::npos; at = address.find("//")) address.erase(at, 1);
  History.Lines.push_back("get>" + address);
  GlobalTracer->SendMsg("http    " + address);
  // The server is asked for the address as an address is written: a blank
  // or a letter beyond ASCII in it goes as its escape.
  address = EncodedWebAddress("http://" + address).substr(kSchemeLength);

  // The request keeps the messages flowing while it waits, so another fetch
  // can start meanwhile; a second web request then is not handled rather
  // than reconfiguring the one that waits.
  if (webRequestRunning_) {
    GlobalTracer->SendMsg("Web request refused: another one is waiting");
    return;
  }
  webRequestRunning_ = true;
  TWebReply reply;
  try {
    reply = CurrentWebSource().Get(address);
  } catch (const std::exception& e) {
    reply = TWebReply{};
    reply.StatusCode = 404;
    reply.ReasonPhrase = e.what();
  }
  webRequestRunning_ = false;
  // Whoever waited for the web to be free hears of it (each once).
  std::vector<std::function<void()>> waiting;
  waiting.swap(whenWebRequestEnds_);
  for (const std::function<void()>& done : waiting) done();

  source = FetchSource::Web;
  if (finalAddress != nullptr) *finalAddress = reply.FinalAddress;
  if (reply.Ok) {
    for (const std::string& line : reply.HeaderLines) History.Lines.push_back("hdr>" + line);
    stream.Clear();
    stream.WriteString(reply.Body);
    status = FetchStatus::Ok;
    return;
  }
  // A 404 the client gives itself (no name, no connection) says so; a
  // server's own 404 says the page is not there.
  const std::string text = reply.StatusCode != 404     ? IntToStr(reply.StatusCode) + ":  " + reply.ReasonPhrase
                           : reply.HeaderLines.empty() ? std::string(kWeb404Text)
                                                       : std::string(kWebNotFoundText);
  stream.Clear();
  stream.WriteString(text);
  status = FetchStatus::WebError;
}

void TBrowserX::WhenWebRequestEnds(std::function<void()> done) {
  if (webRequestRunning_ && done) whenWebRequestEnds_.push_back(std::move(done));
}

void TBrowserX::GoGet(const std::string& url, const std::string& archiveDir, const std::string& archiveName,
                      TMemoryStream& stream, std::uint32_t key, FetchSource& source, FetchStatus& status,
                      std::string* finalAddress) {
  if (finalAddress != nullptr) finalAddress->clear();
  Compress1.Key = static_cast<std::int32_t>(key);
  source = FetchSource::None;
  status = FetchStatus::Failed;
  GlobalTracer->SendString("GoGet", url);
  GlobalTracer->SendString("arc dir", archiveDir);
  GlobalTracer->SendString("arc name", archiveName);

  const std::string scheme = UpperCase(std::string_view(url).substr(0, kSchemeLength));
  if (scheme == "HTTP://") {
    GetFromWeb(url.substr(std::min(url.size(), std::size_t{kSchemeLength})), stream, source, status, finalAddress);
    return;
  }
  if (UpperCase(std::string_view(url).substr(0, kSchemeLength + 1)) == "HTTPS://") {
    // No secure connections: the page says so rather than staying blank.
    History.Lines.emplace_back();
    History.Lines.push_back("get>" + url);
    GlobalTracer->SendMsg("https not supported: " + url);
    stream.Clear();
    stream.WriteString(std::string(kWebHttpsText));
    source = FetchSource::Web;
    status = FetchStatus::WebError;
    return;
  }

  // A file or an archive member: the address, resolved as the system would
  // open it ("..", links) and a relative one taken in the archive folder
  // (never the working folder), must lie in the archive folder (the
  // application's or the help folder).
  if (archiveDir.empty()) return;
  const std::optional<std::string> inside = ResolveInside(LocalPathOf(url, scheme), archiveDir);
  const std::optional<std::string> folder = SystemPathOf(archiveDir, GetCurrentDir());
  if (!inside || !folder || inside->size() <= folder->size() + 1) {
    GlobalTracer->SendMsg("Refused: " + url + " lies outside " + archiveDir);
    return;
  }
  const std::string& path = *inside;
  const std::string realDir = IncludeTrailingPathDelimiter(*folder);
  const std::string memberName = ReplaceAll(path.substr(realDir.size()), "/", "\\");

  if (ArchiveExists(archiveDir, archiveName)) {
    GlobalTracer->SendMsg("Arc " + memberName);
    stream.Clear();
    const std::string archivePath = ResolveFileCase(ToSlashes(archiveDir + archiveName));
    Compress1.ExpandMemberToStream(archivePath, stream, memberName);
    source = FetchSource::ArchiveMember;
    status = FetchStatus::Ok;
    GlobalTracer->SendInteger("Stream Size ", StreamSizeForLog(stream));
    if (stream.Size() == 0) {
      GlobalTracer->SendMsg("Not found.  Try file " + path);
      status = LoadPlainFile(path, stream) ? FetchStatus::Ok : FetchStatus::MemberAndFileMissing;
      source = FetchSource::MemberMissingThenFile;
      GlobalTracer->SendInteger("Stream Size", StreamSizeForLog(stream));
    }
    return;
  }
  GlobalTracer->SendMsg("No arc.  Try file " + path);
  source = FetchSource::NoArchiveThenFile;
  status = LoadPlainFile(path, stream) ? FetchStatus::Ok : FetchStatus::NoArchiveFileMissing;
}

namespace {

// The help folder's name for a viewer's request: an address with a ":" or
// a rooted path (the help window loads its pages by their full paths) gives
// its last part after "/".
std::string HelpName(const std::string& src) {
  if (src.find(':') == std::string::npos && (src.empty() || src[0] != '/')) return src;
  const std::size_t slash = src.rfind('/');
  return slash == std::string::npos ? src : src.substr(slash + 1);
}

// A page that cannot be read says what failed; a picture shows as broken.
std::unique_ptr<TMemoryStream> FetchHelp(TBrowserX& fetcher, const std::string& name, bool page) {
  auto stream = std::make_unique<TMemoryStream>();
  FetchSource source = FetchSource::None;
  FetchStatus status = FetchStatus::Failed;
  const std::string& dir = qx::engine::HelpDirectory;
  try {
    fetcher.GoGet(dir + name, dir, "qx.hlp", *stream, qx::engine::HelpKey, source, status);
  } catch (const std::exception& e) {
    stream->Clear();
    if (page) stream->WriteString(FailedDocumentPage(name, e.what()));
  }
  if (stream->Size() == 0) return nullptr;
  return stream;
}

}  // namespace

std::unique_ptr<TMemoryStream> TBrowserX::HelpStreamRequest(const std::string& src) {
  GlobalTracer->SendMsg("Stream " + src);
  std::string name = HelpName(src);
  if (src.find(':') == std::string::npos && (src == "./" || src == ".\\")) name = "index.htm";
  return FetchHelp(*this, name, true);
}

std::unique_ptr<TMemoryStream> TBrowserX::HelpImageRequest(const std::string& src) {
  return FetchHelp(*this, ReplaceAll(HelpName(src), "/", "\\"), false);
}

void GoGet(const std::string& url, const std::string& archiveDir, const std::string& archiveName, TMemoryStream& stream,
           std::uint32_t key, FetchSource& source, FetchStatus& status) {
  BrowserX().GoGet(url, archiveDir, archiveName, stream, key, source, status);
}

qx::engine::FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDir,
                                          const std::string& archiveName, std::uint32_t key) {
  TMemoryStream stream;
  qx::engine::FetchedDocument doc;
  BrowserX().GoGet(url, archiveDir, archiveName, stream, key, doc.Source, doc.Status);
  doc.Data = stream.Bytes();
  return doc;
}

bool FetchAllowedDocument(const std::string& address, const std::string& userChosen, TMemoryStream& stream,
                          TFetchOutcome* outcome) {
  namespace eng = qx::engine;
  FetchSource source{};
  FetchStatus status{};
  std::string finalAddress;
  const auto refused = [&] { return source == FetchSource::None && status == FetchStatus::Failed; };
  const auto done = [&] {
    if (outcome != nullptr) *outcome = TFetchOutcome{status, finalAddress};
    return true;
  };
  BrowserX().GoGet(address, eng::ModelDirectory, eng::ArcFileName, stream, eng::AppKey, source, status, &finalAddress);
  if (!refused()) return done();
  if (outcome != nullptr) *outcome = TFetchOutcome{};
  if (!IsAbsolutePath(ToSlashes(address)) && !StartsText("FILE:", address)) return false;
  if (!eng::ProgramDirectory.empty()) {
    GoGet(address, eng::ProgramDirectory, "", stream, eng::AppKey, source, status);
    if (!refused()) return done();
  }
  if (!userChosen.empty() && address == userChosen) {
    GoGet(address, ExtractFilePath(userChosen), "", stream, eng::AppKey, source, status);
    if (!refused()) return done();
  }
  return false;
}

std::optional<std::string> AllowedDocumentPath(const std::string& path) {
  namespace eng = qx::engine;
  if (std::optional<std::string> inside = ResolveInside(path, eng::ModelDirectory)) return inside;
  if (!IsAbsolutePath(ToSlashes(path))) return std::nullopt;
  return ResolveInside(path, eng::ProgramDirectory);
}

std::string RefusedDocumentPage(const std::string& address) {
  return "<html><head><title>Not shown</title></head><body><h3>Not shown</h3><p>" + HtmlText(address) +
         "</p><p>This page lies outside the application's folder. Only the application's own pages are shown "
         "here.</p></body></html>";
}

std::string FailedDocumentPage(const std::string& address, const std::string& reason) {
  return "<html><head><title>Not shown</title></head><body><h3>Not shown</h3><p>" + HtmlText(address) + "</p><p>" +
         HtmlText(reason) + "</p></body></html>";
}

int LastSeparatorPos(std::string_view s) {
  const std::size_t at = s.find_last_of("/\\");
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void GetFileURL(const std::string& dir, const std::string& page, std::string& url) {
  const std::string head = UpperCase(std::string_view(page).substr(0, 5));
  if (head == "HTTP:" || head == "FILE:") {
    url = page;
  } else {
    url = "FILE:///" + ReplaceAll(dir, "\\", "/") + page;
  }
  GlobalTracer->SendString("GetFileURL ", url);
}

// "HTTP://" addresses: the base is the address up to its last separator, or
// the address and "/" when that separator ends the scheme (http://host).
// "FILE://" addresses, names with their own scheme or drive and rooted paths
// are whole addresses: they stay (an address once made is never taken in
// another page's folder: a local page asked for again while a web page shows
// is still the local page), and the base becomes their folder. Any other
// name is the base's document of that name (ResolveName), and the base
// becomes its folder.
std::string AddressOfName(const std::string& base, const std::string& name) {
  if (HasSchemeOrDrive(name) || IsAbsolutePath(ToSlashes(name))) return name;
  return ResolveName(base, name);
}

void ResolveURLBase(std::string& url, std::string& base) {
  const std::string scheme = UpperCase(std::string_view(url).substr(0, kSchemeLength));
  if (scheme == "HTTP://") {
    const std::string head = url.substr(0, url.find_first_of("?#"));
    base = LastSeparatorPos(head) == kSchemeLength ? head + "/" : AddressFolder(head);
  } else {
    url = AddressOfName(base, url);
    base = AddressFolder(url);
  }
  GlobalTracer->SendMsg("URL     " + url + " -base- " + base);
}

bool IsPictureAddress(const std::string& address) {
  const std::string path = address.substr(0, address.find_first_of("?#"));
  const std::string ext = ExtractFileExt(path);
  for (const char* e : {".gif", ".jpg", ".jpeg", ".bmp", ".png"})
    if (SameText(ext, e)) return true;
  return false;
}

bool IsTextAddress(const std::string& address) {
  return SameText(ExtractFileExt(address.substr(0, address.find_first_of("?#"))), ".txt");
}

std::string PicturePage(const std::string& address) {
  const std::string name = address.substr(static_cast<std::size_t>(LastSeparatorPos(address)));
  return "<html><head><title>" + HtmlText(name) + "</title></head><body><img src=\"" + HtmlText(address) + "\" alt=\"" +
         HtmlText(name) + "\"></body></html>";
}

std::string PlainTextPage(const std::string& text) {
  return "<html><body><pre>" + HtmlText(text) + "</pre></body></html>";
}

}  // namespace qx::documents
