#include "documents/http_get_doc.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "documents/http_web_source.h"
#include "net/socket_library.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx::documents {

THttpGetDoc::THttpGetDoc(TDispatcher* dispatcher) : dispatcher_(dispatcher) {}

THttpGetDoc::~THttpGetDoc() {
  client_.reset();
  DropTemporary();
}

void THttpGetDoc::MakeClient() {
  client_ = std::make_unique<THttpClient>(dispatcher_);
  THttpClient& h = *client_;
  h.Name = "HTTP";
  h.SetRequestVer("1.0");
  // A silent or trickling server ends the download like any other request.
  ApplyNetworkSettings(h, RegistryFile);
  h.FollowRelocation = true;
  h.OnBeforeHeaderSend = [this](THttpClient*, const std::string&, std::vector<std::string>& lines) {
    for (const auto& l : requestHeaders_) lines.push_back(l);
    for (const auto& l : extraHeaders_) lines.push_back(l);
  };
  h.OnDocBegin = [this](THttpClient*) {
    bodyBegun_ = true;
    DocBegin();
  };
  // A body ends whole when its length or its last chunk was reached, or,
  // with neither given, when the server closed; a close before that cuts it.
  h.OnDocEnd = [this](THttpClient* sender) {
    bodyWhole_ = sender->State() == hsBodyDone ||
                 (sender->ContentLength() < 0 && !SameText(sender->TransferEncoding(), "chunked"));
  };
  h.OnDocData = [this](THttpClient*, const char* data, int len) { DocData(data, len); };
  h.OnRequestDone = [this](THttpClient*, THttpRequest, std::uint16_t error) { RequestDone(error); };
}

void THttpGetDoc::AddRequestHeader(const std::string& name, const std::string& value) {
  requestHeaders_.push_back(name + ": " + value);
}

void THttpGetDoc::DropTemporary() {
  file_.reset();  // removes its temporary file
}

void THttpGetDoc::Cancel() {
  if (!busy_) return;
  busy_ = false;
  // The client goes with its request; it is freed at the next request, not
  // from inside one of its own events.
  if (client_) {
    client_->OnRequestDone = nullptr;
    client_->OnDocBegin = nullptr;
    client_->OnDocData = nullptr;
    client_->OnDocEnd = nullptr;
    client_->Abort();
    dropped_.push_back(std::move(client_));
  }
  DropTemporary();
}

void THttpGetDoc::GetDoc(const std::string& address, const std::string& headers, const std::string& outputFile,
                         std::int64_t expectedSize) {
  Cancel();
  expectedSize_ = expectedSize;
  dropped_.clear();
  if (!client_) MakeClient();
  URL = address;
  extraHeaders_.clear();
  for (size_t pos = 0; pos < headers.size();) {
    size_t end = headers.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = headers.size();
    if (end > pos) extraHeaders_.push_back(headers.substr(pos, end - pos));
    pos = end + 1;
  }
  responseHeaders_.clear();
  outputFile_ = outputFile;
  status_ = 0;
  bytes_ = 0;
  begun_ = complete_ = saved_ = writeFailed_ = bodyBegun_ = bodyWhole_ = false;
  busy_ = true;
  writeError_.clear();
  if (!outputFile_.empty()) {
    // The temporary file lies beside the output file, so the rename that
    // puts it in place never crosses a file system.
    try {
      file_ = std::make_unique<TFileReplacement>(outputFile_);
    } catch (const EStreamError& e) {
      Finish(1, e.what());
      return;
    }
  }
  client_->URL = address;
  client_->Proxy.clear();
  client_->ReceiveStream = nullptr;
  // A document longer than it should be is refused as soon as it says so or
  // goes past that size, not read on to the client's own limit.
  // A document a page pulls in comes only as far as the page has room for.
  client_->MaxBodySize = expectedSize >= 0 ? std::min(expectedSize, DocumentRoom()) : DocumentRoom();
  try {
    client_->StartRequest(httpGET);
  } catch (const std::exception& e) {
    Finish(1, e.what());
  }
}

void THttpGetDoc::DocBegin() {
  // A relocation's own body is dropped: the document starts again.
  bytes_ = 0;
  if (file_ && !writeFailed_) {
    if (::ftruncate(file_->Handle(), 0) != 0 || ::lseek(file_->Handle(), 0, SEEK_SET) != 0) {
      writeFailed_ = true;
      writeError_ = "Cannot write file \"" + outputFile_ + "\". " + std::strerror(errno);
      file_->Abandon();
    }
  }
  if (!begun_) {
    begun_ = true;
    if (OnDocOutput) OnDocOutput(*this, {dsBegin, 0, {}});
  }
}

void THttpGetDoc::DocData(const char* data, int len) {
  if (!begun_) DocBegin();
  bytes_ += len;
  if (file_ && !writeFailed_ && len > 0) {
    try {
      file_->Write(data, static_cast<std::size_t>(len));
    } catch (const EStreamError& e) {
      writeFailed_ = true;  // the old output file stays; the error comes at the end
      writeError_ = e.what();
    }
  }
  if (OnDocOutput) OnDocOutput(*this, {dsData, bytes_, std::string_view(data, static_cast<size_t>(len))});
}

void THttpGetDoc::RequestDone(std::uint16_t error) {
  if (!busy_) return;
  status_ = client_->StatusCode();
  responseHeaders_.clear();
  for (const auto& line : client_->ResponseHeaderLines()) {
    if (!responseHeaders_.empty()) responseHeaders_ += "\r\n";
    responseHeaders_ += line;
  }
  const int expected = client_->ContentLength();
  // A failure the client itself names (a silent server, a broken answer)
  // is told by its status and reason; the rest by the transport's error.
  if (client_->BodyTooLarge() && expectedSize_ >= 0 && expectedSize_ <= kMaxDocumentBytes &&
      client_->MaxBodySize == expectedSize_) {
    Finish(2, "The file is longer than the " + IntToStr(expectedSize_) + " bytes its listing gives.");
    return;
  }
  if (error != 0 && status_ < 400) {
    Finish(error, WinsockErrorText(error));
    return;
  }
  if (status_ != 200) {
    Finish(status_ == 304 ? 0 : status_, IntToStr(status_) + " " + client_->ReasonPhrase());
    return;
  }
  if ((expected >= 0 && bytes_ != expected) || (bodyBegun_ && !bodyWhole_)) {
    Finish(2, "Transfer cut after " + IntToStr(bytes_) + (expected >= 0 ? " of " + IntToStr(expected) : std::string()) +
                  " bytes.");
    return;
  }
  if (expectedSize_ >= 0 && bytes_ != expectedSize_) {
    Finish(2, "Size " + IntToStr(bytes_) + " differs from the listed " + IntToStr(expectedSize_) + " bytes.");
    return;
  }
  complete_ = true;
  Finish(0, {});
}

void THttpGetDoc::Finish(int errorCode, std::string description) {
  busy_ = false;
  if (complete_ && file_) {
    try {
      if (writeFailed_) throw EWriteError(writeError_);
      file_->Commit();
      saved_ = true;
    } catch (const EStreamError& e) {
      complete_ = false;
      errorCode = 1;
      description = e.what();  // names the file and gives the reason
    }
  }
  DropTemporary();
  if (OnDocOutput) OnDocOutput(*this, {dsEnd, bytes_, {}});
  if (errorCode != 0 && OnError) OnError(*this, errorCode, description);
}

}  // namespace qx::documents
