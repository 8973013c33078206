// The discussion board's protocol, window-free: the queries the
// communications centre and the discussion-group wizard post to the board's
// CGI program, the bodies they send, and what their replies carry (topic
// names, a graphic name, messages for the user). Also the outside addresses
// the two windows use, kept as settings, and the user's values they send.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_client.h"
#include "platform/core/streams.h"

namespace qx::documents {

// ---- settings: outside servers ----

// The board's web host (no scheme): the default host of the connection
// test and the host of "Home" and "News".
inline std::string BoardWebHost = "www.quorlix.org";
// The board's CGI program (host and path, no scheme): where the "ADD:"
// links of pages send their contributions.
inline std::string DefaultBoardAddress = "www.quorlix.org/cgi-bin/board.cgi";
// The three public web hosts of the sequence test, after the board's host.
inline std::vector<std::string> PublicTestHosts = {"www.debian.org", "www.kernel.org", "www.gnu.org"};

// ---- the user, as the program holds it from start-up ----

inline std::string UserName;
inline int UserReference = 0;
inline std::string UserGroup;

// Puts the settings and the user's values back to their defaults.
void ResetBoardSettings();

// ---- queries ----

// One field of a query: blanks become "%20"; "#", "%", control characters
// and bytes from 0x80 are percent-encoded too, so that no field can cut the
// request line or end the query early. Everything else stays as it is.
std::string EncodeQueryField(std::string_view field);
// The fields, each encoded, joined by "::".
std::string JoinQuery(const std::vector<std::string>& fields);
// "http://" + board address + "?" + query.
std::string BoardRequestURL(const std::string& boardAddress, const std::string& query);

// The communications centre's queries.
std::string TopicListQuery(const std::string& groupAddress);
std::string CentreTextQuery(const std::string& groupAddress, const std::string& topicNumber,
                            const std::string& authorName, const std::string& reference, const std::string& title);
// "Graphic", or "GraphFile" with the graphic-with-text flag.
std::string CentreGraphicQuery(bool withText, const std::string& groupAddress, const std::string& topicNumber,
                               const std::string& authorName, const std::string& reference,
                               const std::string& graphicTitle, const std::string& caption);

// The wizard's queries. The text request's kind is "Topic" for a new
// topic, else "Text"; the user's group goes upper-cased; the title ends
// with one blank.
std::string WizardTextQuery(bool newTopic, const std::string& groupAddress, int topicNumber,
                            const std::string& authorName, const std::string& reference,
                            const std::string& userGroup, const std::string& title);
// Kind "GraphFile" with the graphic name as last field after a submitted
// text (text state 2), else "Graphic" with the title.
std::string WizardGraphicQuery(int textState, const std::string& groupAddress, int topicNumber,
                               const std::string& authorName, const std::string& reference,
                               const std::string& userGroup, const std::string& graphicName,
                               const std::string& title);

// The lines of a memo with each empty line made "<p>".
std::vector<std::string> MarkEmptyLines(const std::vector<std::string>& lines);
// The body of a text request: the lines, each ended by CR LF; one blank when
// there is no text.
std::string TextBody(const std::vector<std::string>& lines);

// ---- replies ----

// What one reply may fill the windows with: the lines within its first bytes
// (no more than a log shows at ease; the rest is neither kept nor read),
// each cut to a length, the topic names of the list and the messages for
// the user. A board's reply is a few hundred short lines; a longer one is
// cut, and says so.
struct TBoardReplyLimits {
  std::size_t Bytes = std::size_t{1} << 20;
  int Lines = 10000;
  std::size_t LineBytes = 4096;
  int Topics = 1000;
  int Messages = 1000;
};
// The limits the windows read replies with (a setting; tests lower it).
inline TBoardReplyLimits BoardReplyLimits;

// A reply as the windows read it.
struct TBoardReply {
  std::vector<std::string> Lines;     // the lines read (CR LF, LF or CR ends one)
  std::vector<std::string> Topics;    // the topic names, in order
  std::vector<std::string> Messages;  // lines that began with ">>", without them
  bool HasGraphicName = false;
  std::string GraphicName;            // the last "graf: " line's name
  // Empty for a whole reply; otherwise what was left out, for the user.
  std::string CutNote;
};
TBoardReply ParseBoardReply(std::string_view bytes, const TBoardReplyLimits& limits = BoardReplyLimits);
// The topic name of a reply line: the text after the first double quote
// that is followed by "#", up to the next double quote; false when the line
// has no such pair or no closing quote.
bool TopicNameOfLine(std::string_view line, std::string& name);

inline constexpr const char* kTopicsNotFound = "Topics not found.";

// ---- the exchange ----

using TBoardLog = std::function<void(const std::string& line)>;

// Connects the client's events to a log: "cmd> " and each command line,
// "DocBegin", the content type + " => " + the document name, "Document = "
// + the document name, "DocEnd", "RequestDone Error = " + the error. Each
// document gets a fresh stream in Received, which keeps its first bytes (one
// more than BoardReplyLimits reads, so that a longer reply shows as one); at
// its end OnDocument gets them, and the stream is freed.
void WireBoardClient(THttpClient& http, std::unique_ptr<TMemoryStream>& received, TBoardLog log,
                     std::function<void(const std::string& bytes)> onDocument);

// Disconnects what WireBoardClient connected and aborts a running request,
// for an owner that goes.
void UnwireBoardClient(THttpClient& http);

// Posts Body to "http://" + board address + "?" + query (no proxy, proxy
// port "80"), keeping the message loop running meanwhile, and logs how it
// ended: FailedLine, "StatusCode   = " and "ReasonPhrase = " when the post
// failed, else "StatusCode = " and one "hdr>" line per response header
// line. False when the post failed (also when a relocation answer ended it).
bool PostBoardRequest(THttpClient& http, const std::string& boardAddress, const std::string& query,
                      const std::string& body, const std::string& failedLine, const TBoardLog& log);

}  // namespace qx::documents
