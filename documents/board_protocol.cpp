/*
 * Builds the requests sent to a discussion board over HTTP and takes its text replies apart. The
 * query builders choose a command word and the order of fields, JoinQuery escapes and joins them,
 * and PostBoardRequest sends the result with a text body. WireBoardClient collects the answer in a
 * stream held by the caller and hands over its bytes at the end of the document; ParseBoardReply
 * turns such bytes into lines, topics, messages and a graphic name. Reply sizes are bounded by
 * BoardReplyLimits while receiving and by the limits passed in while parsing.
 */
#include "documents/board_protocol.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "platform/core/text.h"

namespace qx::documents {

// Puts the shared settings back to their starting values. The reply limits are among them, and the
// receiving handler reads those afresh for each piece of data, so a reset also affects a reply
// still arriving.
void ResetBoardSettings() {
  BoardWebHost = "www.quorlix.org";
  DefaultBoardAddress = "www.quorlix.org/cgi-bin/board.cgi";
  PublicTestHosts = {"www.debian.org", "www.kernel.org", "www.gnu.org"};
  UserName.clear();
  UserReference = 0;
  UserGroup.clear();
  BoardReplyLimits = {};
}

std::string EncodeQueryField(std::string_view field) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(field.size());
  for (char ch : field) {
    // Plain char may be signed, so bytes from 0x80 up would be negative and fail the range test
    // without this cast.
    const auto c = static_cast<unsigned char>(ch);
    // Escapes controls, the space, "#", "%" and bytes from 0x7F up; the rest pass unchanged. A
    // space becomes "%20", and byte 0xE9 becomes "%E9" from its halves 14 and 9.
    if (c <= 0x20 || c == '#' || c == '%' || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Fields are escaped one by one before joining, and an empty field keeps its place: {"Text", "",
// "a b"} gives "Text::::a%20b". The builders below depend on this, as their fields are told apart
// by position alone.
std::string JoinQuery(const std::vector<std::string>& fields) {
  std::string query;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) query += "::";
    query += EncodeQueryField(fields[i]);
  }
  return query;
}

std::string BoardRequestURL(const std::string& boardAddress, const std::string& query) {
  return "http://" + boardAddress + "?" + query;
}

std::string TopicListQuery(const std::string& groupAddress) { return JoinQuery({"TopicList", groupAddress}); }

std::string CentreTextQuery(const std::string& groupAddress, const std::string& topicNumber,
                            const std::string& authorName, const std::string& reference, const std::string& title) {
  // The closing field is a single space, sent as "%20", so the query doesn't end in an empty
  // field.
  return JoinQuery({"Text", groupAddress, topicNumber, authorName, reference, title, " "});
}

std::string CentreGraphicQuery(bool withText, const std::string& groupAddress, const std::string& topicNumber,
                               const std::string& authorName, const std::string& reference,
                               const std::string& graphicTitle, const std::string& caption) {
  return JoinQuery(
      {withText ? "GraphFile" : "Graphic", groupAddress, topicNumber, authorName, reference, graphicTitle, caption});
}

std::string WizardTextQuery(bool newTopic, const std::string& groupAddress, int topicNumber,
                            const std::string& authorName, const std::string& reference,
                            const std::string& userGroup, const std::string& title) {
  // The appended space keeps the last field from being empty even without a title: "Plan" is sent
  // as "Plan%20".
  return JoinQuery({newTopic ? "Topic" : "Text", groupAddress, IntToStr(topicNumber), authorName, reference,
                    UpperCase(userGroup), title + " "});
}

std::string WizardGraphicQuery(int textState, const std::string& groupAddress, int topicNumber,
                               const std::string& authorName, const std::string& reference,
                               const std::string& userGroup, const std::string& graphicName,
                               const std::string& title) {
  // State 2 changes both the command and the last field: "GraphFile" carries the graphic's name,
  // while any other state sends "Graphic" with the title.
  const bool afterText = textState == 2;
  return JoinQuery({afterText ? "GraphFile" : "Graphic", groupAddress, IntToStr(topicNumber), authorName, reference,
                    UpperCase(userGroup), afterText ? graphicName : title});
}

std::vector<std::string> MarkEmptyLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out = lines;
  for (auto& line : out)
    if (line.empty()) line = "<p>";
  return out;
}

// Ends each line with CR LF, the last one included, so {"a", "b"} gives "a\r\nb\r\n". A list
// without lines gives one space, so the body is never empty.
std::string TextBody(const std::vector<std::string>& lines) {
  std::string body;
  for (const auto& line : lines) body += line + "\r\n";
  return body.empty() ? " " : body;
}

// Takes the text between "# and the next quote: from href="#Bridge" it gives Bridge. Only the
// first such mark in a line counts, and name is left alone when the result is false.
bool TopicNameOfLine(std::string_view line, std::string& name) {
  const size_t start = line.find("\"#");
  if (start == std::string_view::npos) return false;
  const size_t end = line.find('"', start + 2);
  if (end == std::string_view::npos) return false;
  name = std::string(line.substr(start + 2, end - start - 2));
  return true;
}

TBoardReply ParseBoardReply(std::string_view bytes, const TBoardReplyLimits& limits) {
  TBoardReply reply;
  bool linesCut = false, lineCut = false, topicsCut = false, messagesCut = false;
  if (bytes.size() > limits.Bytes) {
    bytes = bytes.substr(0, limits.Bytes);
    linesCut = true;
  }
  size_t pos = 0;
  while (pos < bytes.size()) {
    // Tested only while bytes remain, so a reply with exactly the allowed number of lines is not
    // reported as cut.
    if (static_cast<int>(reply.Lines.size()) >= limits.Lines) {
      linesCut = true;
      break;
    }
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    if (line.size() > limits.LineBytes) {
      line = line.substr(0, limits.LineBytes);
      lineCut = true;
    }
    reply.Lines.emplace_back(line);
    pos = end;
    // CR LF, a lone CR and a lone LF each count as one line end. "a\r\n\r\nb" gives "a", an empty
    // line and "b", and a break at the very end adds no empty line.
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  // Works on the lines as already cut, so a topic whose closing quote lay beyond the line limit is
  // not found. The three tests are independent, and one line may satisfy more than one. If several
  // lines name a graphic, the last wins.
  for (const std::string& line : reply.Lines) {
    std::string topic;
    if (TopicNameOfLine(line, topic)) {
      if (static_cast<int>(reply.Topics.size()) < limits.Topics)
        reply.Topics.push_back(topic);
      else
        topicsCut = true;
    }
    if (line.rfind(">>", 0) == 0) {
      if (static_cast<int>(reply.Messages.size()) < limits.Messages)
        reply.Messages.push_back(line.substr(2));
      else
        messagesCut = true;
    }
    if (line.rfind("graf: ", 0) == 0) {
      reply.HasGraphicName = true;
      reply.GraphicName = line.substr(6);
    }
  }
  // Joins the notes with single spaces, so a reply cut in several ways explains them all in one
  // text.
  auto note = [&reply](const std::string& text) { reply.CutNote += (reply.CutNote.empty() ? "" : " ") + text; };
  if (linesCut)
    note("The reply was cut: only its first " + IntToStr(static_cast<int>(reply.Lines.size())) + " lines are read.");
  if (lineCut) note("Lines longer than " + IntToStr(static_cast<std::int64_t>(limits.LineBytes)) + " bytes are cut.");
  if (topicsCut) note("Only the first " + IntToStr(limits.Topics) + " topics are listed.");
  if (messagesCut) note("Only the first " + IntToStr(limits.Messages) + " messages are shown.");
  return reply;
}

// The handlers keep a reference to received, so that pointer must outlive them or be released only
// after UnwireBoardClient. The log and onDocument are copied into the handlers.
void WireBoardClient(THttpClient& http, std::unique_ptr<TMemoryStream>& received, TBoardLog log,
                     std::function<void(const std::string& bytes)> onDocument) {
  http.OnCommand = [log](THttpClient*, std::string& line) { log("cmd> " + line); };
  http.OnDocBegin = [log, &received](THttpClient* sender) {
    log("DocBegin");
    log(sender->ContentType() + " => " + sender->DocumentName());
    log("Document = " + sender->DocumentName());
    received = std::make_unique<TMemoryStream>();
  };
  // What a window reads of a reply is kept; the rest is received and let go.
  http.OnDocData = [&received](THttpClient*, const char* data, int len) {
    if (!received) return;
    // One byte more than the limit is kept, so that a parser given the same limit sees the excess
    // and notes the cut. With a limit of 1000 and 900 bytes held, room is 101, and a piece of 500
    // adds only 101.
    const std::int64_t room = static_cast<std::int64_t>(BoardReplyLimits.Bytes) + 1 - received->Size();
    if (room > 0) received->WriteBuffer(data, std::min<std::int64_t>(room, len));
  };
  http.OnDocEnd = [log, onDocument, &received](THttpClient*) {
    log("DocEnd");
    // Moved out before the callback runs, so received is already empty if onDocument starts
    // another request or drops its window's state.
    std::unique_ptr<TMemoryStream> document = std::move(received);
    if (document && onDocument) onDocument(document->Bytes());
  };
  http.OnRequestDone = [log](THttpClient*, THttpRequest, std::uint16_t error) {
    log("RequestDone Error = " + IntToStr(error));
  };
}

void UnwireBoardClient(THttpClient& http) {
  http.OnCommand = nullptr;
  http.OnDocBegin = http.OnDocEnd = nullptr;
  http.OnDocData = nullptr;
  http.OnRequestDone = nullptr;
  // Comes last, so that whatever the abort raises no longer reaches the handlers and the objects
  // they refer to.
  http.Abort();
}

bool PostBoardRequest(THttpClient& http, const std::string& boardAddress, const std::string& query,
                      const std::string& body, const std::string& failedLine, const TBoardLog& log) {
  // The client gets only a pointer to this local stream, so SendStream must be cleared on each way
  // out, after an exception too. That is why the catch only records the failure and the cleanup
  // follows it.
  TMemoryStream sent(body);
  http.URL = BoardRequestURL(boardAddress, query);
  http.Proxy.clear();
  http.ProxyPort = "80";
  http.SendStream = &sent;
  http.ReceiveStream = nullptr;
  bool ok = true;
  try {
    http.Post();
    // A relocation answer that ended the request (not followed, or the last
    // of too many) means the board never got the post.
    ok = http.StatusCode() < 300 || http.StatusCode() > 399;
  } catch (const std::exception&) {
    ok = false;
  }
  http.SendStream = nullptr;
  http.ReceiveStream = nullptr;
  if (!ok) {
    log(failedLine);
    log("StatusCode   = " + IntToStr(http.StatusCode()));
    log("ReasonPhrase = " + http.ReasonPhrase());
    return false;
  }
  log("StatusCode = " + IntToStr(http.StatusCode()));
  for (const std::string& line : http.ResponseHeaderLines()) log("hdr>" + line);
  return true;
}

}  // namespace qx::documents
