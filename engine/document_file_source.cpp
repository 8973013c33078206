/*
 * Turns document addresses into local paths and reads the files they name. GoGet logs its request,
 * refuses web addresses, converts the rest with LocalPathOfURL and reads only what lies under the
 * archive directory.
 */
#include "engine/document_file_source.h"

#include "logclient/tracer.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

constexpr std::string_view kFilePrefix = "FILE:///";

// True when Path lies inside Dir (ASCII case ignored; "\" and "/" alike).
bool InsideDirectory(const std::string& path, const std::string& dir) {
  // An empty directory sets no limit.
  if (dir.empty()) return true;
  // The trailing delimiter keeps "/models2/a.txt" from matching the directory "/models".
  const std::string d = IncludeTrailingPathDelimiter(ToSlashes(dir));
  return path.size() >= d.size() && SamePath(std::string_view(path).substr(0, d.size()), d);
}

}  // namespace

std::string LocalPathOfURL(const std::string& url) {
  std::string path = url;
  if (StartsText(kFilePrefix, path)) {
    // "FILE:///" followed by an absolute path keeps its leading "/".
    path = path.substr(kFilePrefix.size());
    if (!path.empty() && path[0] != '/' && path[0] != '\\' && !(path.size() > 1 && path[1] == ':'))
      path.insert(0, "/");
  }
  return ToSlashes(path);
}

std::string GetFileURL(const std::string& directory, const std::string& page) {
  if (StartsText("HTTP:", page) || StartsText("FILE:", page)) return page;
  return std::string(kFilePrefix) + ToSlashes(directory) + page;
}

FetchedDocument GoGet(const std::string& url, const std::string& archiveDirectory,
                      const std::string& archiveName, std::uint32_t /*archiveKey*/) {
  GlobalTracer->SendString("GoGet", url);
  GlobalTracer->SendString("arc dir", archiveDirectory);
  GlobalTracer->SendString("arc name", archiveName);

  FetchedDocument doc;
  if (StartsText("HTTP://", url)) {
    // The web source is not part of the plain-file fetcher.
    doc.Source = FetchSource::Web;
    doc.Status = FetchStatus::Failed;
    return doc;
  }
  const std::string path = LocalPathOfURL(url);
  if (!InsideDirectory(path, archiveDirectory)) {
    doc.Source = FetchSource::NoArchiveThenFile;
    doc.Status = FetchStatus::Failed;
    return doc;
  }
  // The archive is only looked for, not opened; its presence changes Source and nothing else.
  const bool archive = !archiveName.empty() && FindPathAnyCase(JoinPath(archiveDirectory, archiveName)).has_value();
  doc.Source = archive ? FetchSource::MemberMissingThenFile : FetchSource::NoArchiveThenFile;
  // Status stays Failed until the read has succeeded, so the early return below already reports a
  // failure.
  doc.Status = FetchStatus::Failed;
  const auto found = FindPathAnyCase(path);
  if (!found || !FileExists(*found)) return doc;
  try {
    doc.Data = ReadFileBytes(*found);
    doc.Status = FetchStatus::Ok;
  } catch (const EStreamError&) {
    doc.Data.clear();
  }
  return doc;
}

}  // namespace qx::engine
