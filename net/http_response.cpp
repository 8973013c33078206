// Reading the answer: the status and header lines, the body by length, in chunks or
// up to the close, and the end of the connection.
#include "net/http_client.h"

#include <algorithm>
#include <cstring>

#include "net/url.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx {

namespace {

constexpr int kRcvRoom = 8190;  // reads fill at most this much of the buffer

// A size as the user reads it: whole mebibytes as such, anything else in bytes.
std::string BodyLimitText(std::int64_t bytes) {
  constexpr std::int64_t kMiB = std::int64_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return IntToStr(bytes / kMiB) + " MiB";
  return IntToStr(bytes) + " bytes";
}

constexpr const char* kNotHttp = "The server's answer is not HTTP: it has no status line";

}  // namespace

void THttpClient::HandleDataAvailable(std::uint16_t error) {
  Turn t = ThisTurn();
  lastActivity_ = MonotonicMs();
  int n = 0;
  if (RcvBufUsed_ < kRcvRoom) {
    n = CtrlSocket_->Receive(RcvBuf_.data() + RcvBufUsed_, kRcvRoom - RcvBufUsed_);
  } else {
    // A header line longer than the buffer: the rest of it is dropped, and the
    // line feed with whatever follows it replaces the buffer's last bytes.
    char scratch[25];
    int got = CtrlSocket_->Receive(scratch, sizeof scratch);
    if (got < 1) return;
    // What is dropped counts here: the bytes before the line feed and as many
    // of the buffer's bytes as the line feed and its followers replace; the
    // rest counts when its lines are taken.
    if (!CountHeader(got, 0)) return;
    auto* lf = static_cast<char*>(std::memchr(scratch, '\n', static_cast<std::size_t>(got)));
    if (!lf) return;
    int tail = got - static_cast<int>(lf - scratch);
    std::memcpy(RcvBuf_.data() + RcvBufUsed_ - tail, lf, static_cast<std::size_t>(tail));
    headerLineCut_ = true;
  }
  if (answerDone_) {
    // The answer ended at its header: what comes behind it belongs to no
    // answer and is never read as one.
    if (n > 0 || RcvBufUsed_ > 0) strayBytes_ = true;
    RcvBufUsed_ = 0;
    return;
  }
  if (RequestType_ != 0 && n > 0) {
    RcvBufUsed_ += n;
    RcvBuf_[static_cast<std::size_t>(RcvBufUsed_)] = '\0';
    // Once the answer is over, nothing more belongs to it.
    if (NextHandler_ == Handler::None) strayBytes_ = true;
  }
  if (State_ != hsReceivingBody) {
    while (State_ != hsReceivingBody && RcvBufUsed_ > 0) {
      auto* lf = static_cast<char*>(std::memchr(RcvBuf_.data(), '\n', static_cast<std::size_t>(RcvBufUsed_)));
      if (!lf) break;
      int lineLen = static_cast<int>(lf - RcvBuf_.data());
      int textLen = lineLen > 0 && RcvBuf_[static_cast<std::size_t>(lineLen - 1)] == '\r' ? lineLen - 1 : lineLen;
      HeaderLine_.assign(RcvBuf_.data(), static_cast<std::size_t>(textLen));
      RcvBufUsed_ -= lineLen + 1;
      std::memmove(RcvBuf_.data(), lf + 1, static_cast<std::size_t>(RcvBufUsed_));
      RcvBuf_[static_cast<std::size_t>(RcvBufUsed_)] = '\0';
      if (State_ == hsAwaitingHeader || State_ == hsReceivingBody) {
        // Every byte of the line counts, its line end as it came included.
        if (State_ == hsAwaitingHeader && !CountHeader(std::int64_t{lineLen} + 1, 0)) return;
        if (NextHandler_ != Handler::None)
          CallNextHandler();
        else
          PostIdle();
        if (t.Over()) return;
        headerLineCut_ = false;
      } else {
        if (OnDataPush) OnDataPush(this, error);
      }
      if (t.Over()) return;
    }
    return;
  }
  if (n > 0) {
    if (RequestType_ == httpHEAD) {
      RcvBufUsed_ = 0;
      CtrlSocket_->Abort();
      return;
    }
    DeliverHeldBody();
    if (t.Over()) return;
    if (NextHandler_ != Handler::None) {
      BodyData_ = nullptr;
      BodyDataLen_ = 0;
      CallNextHandler();
    } else if (Relocating_) {
      RelocateNow();
    } else {
      PostIdle();
    }
  }
}

void THttpClient::CallNextHandler() {
  if (NextHandler_ == Handler::Header)
    ParseHeaderLine();
  else if (NextHandler_ == Handler::Body)
    ReceiveBody();
}

// Delivers the held bytes as body data, as far as the announced length goes.
void THttpClient::DeliverHeldBody() {
  int len = RcvBufUsed_;
  if (ContentLength_ >= 0) len = std::min(len, std::max(0, ContentLength_ - ReceivedCount_));
  BodyData_ = RcvBuf_.data();
  BodyDataLen_ = len;
  Turn t = ThisTurn();
  ReceiveBody();
  if (t.Over()) return;
  len = std::min(len, RcvBufUsed_);
  RcvBufUsed_ -= len;
  std::memmove(RcvBuf_.data(), RcvBuf_.data() + len, static_cast<std::size_t>(RcvBufUsed_));
  RcvBuf_[static_cast<std::size_t>(RcvBufUsed_)] = '\0';
  BodyData_ = nullptr;
  BodyDataLen_ = 0;
  if (NextHandler_ == Handler::None && RcvBufUsed_ > 0) strayBytes_ = true;
}

void THttpClient::ProtocolFailure(const std::string& reason) {
  // A reply the client cannot read ends the connection and the request, as a
  // failure: whatever status it announced, what came is not the document.
  if (StatusCode_ < 400) StatusCode_ = 502;
  Relocating_ = false;
  closeRoute_ = CloseRoute::Normal;
  RequestDoneError_ = WSAECONNABORTED;
  ReasonPhrase_ = reason;
  RcvBufUsed_ = 0;
  NextHandler_ = Handler::None;
  CtrlSocket_->Abort();
}

void THttpClient::ParseHeaderLine() {
  Turn t = ThisTurn();
  if (HeaderLineCount_ == 0) {
    InHeader_ = true;
    if (OnHeaderBegin) OnHeaderBegin(this);
    if (t.Over()) return;
  }
  if (HeaderLineCount_ == -1) HeaderLineCount_ = 0;
  ++HeaderLineCount_;
  const std::string line = HeaderLine_;
  if (!CountHeader(0, line.empty() ? 0 : 1)) return;

  if (HeaderLineCount_ == 1 && StartsText("<HTML>", line)) {
    if (ContentType_.empty()) ContentType_ = "text/html";
    SetState(hsReceivingBody);
    NextHandler_ = Handler::Body;
    InHeader_ = false;
    if (OnHeaderEnd) OnHeaderEnd(this);
    if (t.Over()) return;
    std::string first = line;  // the buffer may move under the event handlers
    BodyData_ = first.data();
    BodyDataLen_ = static_cast<int>(first.size());
    ReceiveBody();
    if (t.Over()) return;
    DeliverHeldBody();
    if (t.Over()) return;
    if (NextHandler_ == Handler::None) {
      if (Relocating_)
        RelocateNow();
      else
        PostIdle();
    }
    return;
  }

  if (!line.empty()) {
    ResponseHeaderLines_.push_back(line);
    if (HeaderLineCount_ == 1) {
      std::string head = line.substr(0, 8);
      if (head != "HTTP/1.0" && head != "HTTP/1.1") {
        if (OnDataPush2) OnDataPush2(this);
        if (t.Over()) return;
        // Without a status line nothing of the answer can be read as a
        // document (an answer that starts with the page itself is taken above).
        RefuseAnswer(502, kNotHttp);
        return;
      } else {
        ProtocolVersion_ = line.substr(5, 3);
        std::string code = line.size() > 9 ? line.substr(9, 3) : std::string();
        bool ok =
            code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!ok) {
          ProtocolFailure("Malformed status line");
          return;
        }
        StatusCode_ = std::stoi(code);
        ReasonPhrase_ = line.size() > 13 ? line.substr(13) : std::string();
        if (StatusCode_ == 101) {
          // No request asks to change protocols: what follows is not HTTP.
          RefuseAnswer(502, "The server switched to another protocol");
          return;
        }
        // An interim answer (1xx): its header lines are listed but mean
        // nothing for the final answer, which follows it.
        interim_ = StatusCode_ >= 100 && StatusCode_ <= 199;
      }
    } else if (!interim_) {
      auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = LowerCase(line.substr(0, colon));
        std::size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        std::string value = line.substr(v);
        if (name == "location") {
          if (headerLineCut_) {
            // A cut address names some other document: it is not followed.
            RefuseAnswer(502, "Location header longer than " + IntToStr(kRcvRoom) + " bytes");
            return;
          }
          if (RequestType_ == httpPUT) {
            Location_ = value;
          } else if (FollowRelocation && relocations_ < kMaxRelocations) {
            StartRelocation(value);
          } else if (FollowRelocation) {
            // The answer ends the request with its own status; its reason
            // says why the document did not come.
            ReasonPhrase_ = "The page moved more than " + IntToStr(kMaxRelocations) + " times";
          }
        } else if (name == "content-length") {
          std::int64_t len = 0;
          if (TryStrToInt64(Trim(value), len) && len >= 0 && len <= 0x7FFFFFFF)
            ContentLength_ = static_cast<int>(len);
          else
            ContentLength_ = -1;
        } else if (name == "transfer-encoding") {
          TransferEncoding_ = value;
        } else if (name == "content-range") {
          auto dash = value.find('-');
          auto slash = value.find('/');
          ContentRangeBegin = dash != std::string::npos && dash > 6 ? value.substr(6, dash - 6) : std::string();
          ContentRangeEnd = dash != std::string::npos && slash != std::string::npos && slash > dash
                                ? value.substr(dash + 1, slash - dash - 1)
                                : std::string();
        } else if (name == "accept-ranges") {
          AcceptRanges_ = value;
        } else if (name == "content-type") {
          ContentType_ = LowerCase(value);
        } else if (name == "www-authenticate" || name == "proxy-authenticate") {
          AuthHeaderList_.push_back(value);
        } else if (name == "set-cookie") {
          bool accept = true;
          if (OnCookie) OnCookie(this, value, accept);
          if (t.Over()) return;
        } else if (name == "connection" || name == "proxy-connection") {
          std::string v2 = LowerCase(Trim(value));
          if (v2 == "close")
            CloseFlag_ = true;
          else if (v2 == "keep-alive")
            CloseFlag_ = false;
        }
      }
    }
    if (OnHeaderData) OnHeaderData(this);
    return;
  }

  // The empty line ends the header; an interim answer's goes with it, and
  // the next line is the final answer's status line.
  if (interim_) {
    interim_ = false;
    ResponseHeaderLines_.clear();
    HeaderLineCount_ = -1;
    return;
  }
  InHeader_ = false;
  if (OnHeaderEnd) OnHeaderEnd(this);
  if (t.Over()) return;
  if (State_ != hsAwaitingHeader) {
    RcvBufUsed_ = 0;
    return;
  }
  // Answers to HEAD, 204 and 304 never have a body, whatever length or
  // coding they announce; a relocation has one only when it says so.
  const bool noBody = RequestType_ == httpHEAD || StatusCode_ < 200 || StatusCode_ == 204 || StatusCode_ == 304 ||
                      ContentLength_ == 0 ||
                      (ContentLength_ == -1 && !Chunked() && (StatusCode_ == 301 || StatusCode_ == 302));
  if (!noBody && ContentLength_ > MaxBodySize) {
    RefuseLargeBody();
    return;
  }
  if (noBody) {
    NextHandler_ = Handler::None;
    answerDone_ = true;
    if (RcvBufUsed_ > 0) {
      // Bytes behind an answer without a body are no part of it, nor of the
      // next one: the connection ends with this answer.
      strayBytes_ = true;
      CloseFlag_ = true;
      RcvBufUsed_ = 0;
    }
    if (!CloseFlag_) {
      // A relocation answer without a body is followed on a kept connection too.
      if (Relocating_)
        RelocateNow();
      else
        PostIdle();
    } else if (Relocating_) {
      RelocateNow();
    } else {
      if (RequestType_ == httpHEAD) {
        RcvBufUsed_ = 0;
        SetState(hsReceivingBody);
        NextHandler_ = Handler::None;
      }
      CtrlSocket_->PostClose();
    }
    return;
  }
  std::string lowerName = LowerCase(DocumentName_);
  auto dot = lowerName.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : lowerName.substr(dot);
  if ((ext == ".exe" || ext.empty()) && ContentType_ == "text/html") {
    if (dot == std::string::npos)
      DocumentName_ += ".htm";
    else
      DocumentName_ = DocumentName_.substr(0, dot + 1) + "htm";
  }
  SetState(hsReceivingBody);
  NextHandler_ = Handler::Body;
  DeliverHeldBody();
  if (t.Over()) return;
  if (NextHandler_ == Handler::None) {
    if (Relocating_)
      RelocateNow();
    else
      PostIdle();
  }
}

bool THttpClient::Chunked() const { return SameText(Trim(TransferEncoding_), "chunked"); }

bool THttpClient::CountHeader(std::int64_t bytes, int lines) {
  headerBytes_ += bytes;
  headerLines_ += lines;
  if (headerLines_ <= MaxHeaderLines && headerBytes_ <= MaxHeaderBytes) return true;
  RefuseAnswer(502, "Response header longer than " + IntToStr(MaxHeaderLines) + " lines or " +
                        IntToStr(MaxHeaderBytes >> 10) + " KiB");
  return false;
}

void THttpClient::RefuseAnswer(int status, const std::string& reason) {
  StatusCode_ = status;
  ProtocolFailure(reason);
}

void THttpClient::RefuseLargeBody() {
  bodyTooLarge_ = true;
  RefuseAnswer(502, "Document larger than " + BodyLimitText(MaxBodySize));
}

bool THttpClient::DeliverBody(const char* data, int len) {
  if (len <= 0) return true;
  if (ReceivedCount_ + std::int64_t{len} > MaxBodySize) {
    RefuseLargeBody();
    return false;
  }
  ReceivedCount_ += len;
  if (ReceiveStream) ReceiveStream->WriteBuffer(data, len);
  if (OnDocData) OnDocData(this, data, len);
  return true;
}

void THttpClient::CompleteBody() {
  BodyDataCount_ = 0;
  NextHandler_ = Handler::None;
  SetState(hsBodyDone);
  if (OnDocEnd) OnDocEnd(this);
}

void THttpClient::ReceiveBody() {
  Turn t = ThisTurn();
  if (BodyDataCount_ == 0) {
    ChunkSize_ = ChunkRead_ = 0;
    ChunkPhase_ = 0;
    chunkDigits_ = false;
    bodyWireBytes_ = 0;
    ++BodyDataCount_;
    if (OnDocBegin) OnDocBegin(this);
    if (t.Over()) return;
  } else {
    ++BodyDataCount_;
  }
  const char* p = BodyData_;
  int len = BodyDataLen_;
  if (!Chunked()) {
    if (!DeliverBody(p, len) || t.Over()) return;
    if (ReceivedCount_ == ContentLength_) {
      CompleteBody();
      // When relocating, the caller goes on with the relocation.
      if (!Relocating_) {
        if (CloseFlag_)
          CtrlSocket_->PostClose();
        else
          PostIdle();
      }
    }
    return;
  }
  // The framing (size lines, extensions, line ends) counts against the body
  // limit like the data: a body of nothing but framing ends there too.
  if (len > 0) {
    bodyWireBytes_ += len;
    if (bodyWireBytes_ > MaxBodySize) {
      RefuseLargeBody();
      return;
    }
  }
  int i = 0;
  const char* bad = nullptr;
  while (i < len && ChunkPhase_ != 4 && !bad) {
    switch (ChunkPhase_) {
      case 0:
        if (IsHexDigit(p[i])) {
          ChunkSize_ = ChunkSize_ * 16 + HexCharValue(p[i]);
          chunkDigits_ = true;
          if (ChunkSize_ > 0x7FFFFFFF) bad = "Invalid chunk size";
          ++i;
        } else if (!chunkDigits_ && (p[i] == ' ' || p[i] == '\t')) {
          ++i;  // blanks before the size
        } else if (!chunkDigits_ || (p[i] != ';' && p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n')) {
          // A size line must start with the size: "ZZ" is no size of 0.
          bad = "Invalid chunk size";
        } else {
          ChunkPhase_ = 1;
        }
        break;
      case 1:
        if (p[i++] == '\n') {
          ChunkPhase_ = 2;
          chunkDigits_ = false;
        }
        break;
      case 2: {
        int n = static_cast<int>(std::min<std::int64_t>(ChunkSize_ - ChunkRead_, len - i));
        if (!DeliverBody(p + i, n) || t.Over()) return;
        ChunkRead_ += n;
        i += n;
        if (ChunkRead_ >= ChunkSize_) ChunkPhase_ = 3;
        break;
      }
      case 3:
        if (p[i++] == '\n') {
          ChunkPhase_ = ChunkSize_ != 0 ? 0 : 4;
          ChunkSize_ = ChunkRead_ = 0;
        }
        break;
    }
  }
  if (bad) {
    ProtocolFailure(bad);
    return;
  }
  if (ChunkPhase_ == 4) {
    if (i < len) strayBytes_ = true;  // bytes behind the last chunk
    CompleteBody();
    if (CloseFlag_ && !Relocating_) CtrlSocket_->PostClose();
  }
}

void THttpClient::HandleSocketClosed(std::uint16_t error) {
  if (error != 0) RequestDoneError_ = error;
  Connected_ = false;
  // A body cut short by the close is no whole document: its announced length
  // or its last chunk never came.
  if (State_ == hsReceivingBody && NextHandler_ == Handler::Body && RequestType_ != httpHEAD && !Relocating_ &&
      ((Chunked() && ChunkPhase_ != 4) || (!Chunked() && ContentLength_ >= 0 && ReceivedCount_ < ContentLength_))) {
    if (StatusCode_ < 400) StatusCode_ = 502;
    ReasonPhrase_ = "The connection closed before the end of the document";
    NextHandler_ = Handler::None;
  } else if (InHeader_ && State_ == hsAwaitingHeader && NextHandler_ == Handler::Header && !Relocating_ &&
             StatusCode_ != 0) {
    // A status came, the rest of its header did not.
    if (StatusCode_ < 400) StatusCode_ = 502;
    ReasonPhrase_ = "The connection closed inside the answer's header";
  } else if (State_ == hsAwaitingHeader && NextHandler_ == Handler::Header && !Relocating_ && StatusCode_ == 0) {
    // The request went out and no status line came back.
    StatusCode_ = 502;
    ReasonPhrase_ =
        RcvBufUsed_ > 0 || headerBytes_ > 0 ? kNotHttp : "The server closed the connection without an answer";
  }
  std::weak_ptr<int> alive = alive_;
  bool relocate = Relocating_;
  if (InHeader_) {
    InHeader_ = false;
    if (OnHeaderEnd) OnHeaderEnd(this);
    if (alive.expired()) return;
    if (relocate) {
      RelocateAfterClose(error);
      return;
    }
  } else {
    if (BodyDataCount_ > 0) {
      BodyDataCount_ = 0;
      if (OnDocEnd) OnDocEnd(this);
      if (alive.expired()) return;
    }
    if (Relocating_) {
      RelocateAfterClose(error);
      return;
    }
  }
  if (OnSessionClosed) OnSessionClosed(this);
  if (alive.expired()) return;
  if (State_ != hsIdle) PostIdle();
}

}  // namespace qx
