// THttpGetDoc: the updater's document getter over the HTTP client, in place
// of a hosted HTTP control. One GET at a time, started and left to run on
// the message loop: a busy flag and cancel, request headers, the response
// header text, and document-output events (1 begin, 3 data, 5 end) with
// the bytes transferred so far.
//
// A document meant for an output file goes into a temporary file beside
// that file and is renamed over it only when it arrived whole with status
// 200; otherwise the output file stays as it was and the temporary file is
// removed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/dispatcher.h"
#include "net/http_client.h"
#include "platform/core/file_replacement.h"

namespace qx::documents {

class THttpGetDoc {
 public:
  enum TDocState { dsBegin = 1, dsData = 3, dsEnd = 5 };
  struct TDocOutput {
    int State = 0;
    int BytesTransferred = 0;
    std::string_view Data;  // the data block (state 3)
  };

  // nullptr: the default dispatcher as it stands at the first request.
  explicit THttpGetDoc(TDispatcher* dispatcher = nullptr);
  ~THttpGetDoc();
  THttpGetDoc(const THttpGetDoc&) = delete;
  THttpGetDoc& operator=(const THttpGetDoc&) = delete;

  bool Busy() const { return busy_; }
  // Drops the running request: no further events for it; an output file
  // stays as it was.
  void Cancel();
  // Starts a GET of Address (scheme optional). Headers: further request
  // lines "Name: value", separated by CR LF (may be empty). OutputFile:
  // where the document goes (empty: only through the events).
  // ExpectedSize: the size the document must have to reach the output file
  // (-1: any); another size is a failed request that replaces nothing.
  void GetDoc(const std::string& address, const std::string& headers, const std::string& outputFile,
              std::int64_t expectedSize = -1);

  // The address of the running or last request.
  std::string URL;
  // The settings file of the network's waits (empty: the user's), read when
  // the first request makes the client.
  std::string RegistryFile;
  // The request headers that go with every request.
  void ClearRequestHeaders() { requestHeaders_.clear(); }
  void AddRequestHeader(const std::string& name, const std::string& value);
  const std::vector<std::string>& RequestHeaders() const { return requestHeaders_; }

  // Of the last request: the response header lines joined by CR LF, the
  // status, whether the document arrived whole with status 200, and whether
  // it was written to its output file.
  std::string ResponseHeaderText() const { return responseHeaders_; }
  int StatusCode() const { return status_; }
  bool Complete() const { return complete_; }
  bool Saved() const { return saved_; }

  std::function<void(THttpGetDoc& sender, const TDocOutput& output)> OnDocOutput;
  // A failed request: a transport error, a status other than 200 and 304,
  // a cut transfer, or an output file that could not be written.
  std::function<void(THttpGetDoc& sender, int code, const std::string& description)> OnError;

 private:
  void MakeClient();
  void DocBegin();
  void DocData(const char* data, int len);
  void RequestDone(std::uint16_t error);
  void Finish(int errorCode, std::string description);
  void DropTemporary();

  TDispatcher* dispatcher_;
  std::unique_ptr<THttpClient> client_;
  std::vector<std::unique_ptr<THttpClient>> dropped_;
  std::vector<std::string> requestHeaders_, extraHeaders_;
  std::string responseHeaders_, outputFile_;
  // The new output file, beside the old one until the document is whole.
  std::unique_ptr<TFileReplacement> file_;
  std::string writeError_;
  bool busy_ = false, begun_ = false, complete_ = false, saved_ = false, writeFailed_ = false;
  // The client's body began, and it ended whole.
  bool bodyBegun_ = false, bodyWhole_ = false;
  int status_ = 0;
  int bytes_ = 0;
  std::int64_t expectedSize_ = -1;
};

}  // namespace qx::documents
