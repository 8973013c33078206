/*
 * Checks that one line list serves two purposes: showing the history's URLs, titles or objects,
 * and collecting the trace of web requests. Setting the history or pressing a handled key replaces
 * the lines, while a request appends to them. The stored URLs and titles stay as they were set
 * through both. The web test runs a real fetcher against a canned source, so no network is needed.
 */
#include "documents/history_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_fetcher.h"

using namespace qx;
using namespace qx::documents;

namespace {

using Lines = std::vector<std::string>;

// A web source whose every request succeeds with one header line.
class AnsweringWeb : public WebSource {
 public:
  TWebReply Get(const std::string&) override {
    TWebReply reply;
    reply.Ok = true;
    reply.Body = "page";
    reply.HeaderLines = {"HTTP/1.0 200 OK"};
    return reply;
  }
};

}  // namespace

TEST(HistoryListsTest, SettingTheHistoryShowsItsTitles) {
  THistoryLists lists;
  // Leftover trace lines make the check below fail if the titles were appended instead of
  // replacing them.
  lists.Lines = {"", "get>host/a.htm"};
  lists.SetHistoryLists({"file:///m/b.htm", "file:///m/a.htm"}, {"Page B", "Page A"});
  EXPECT_EQ(lists.URLs, (Lines{"file:///m/b.htm", "file:///m/a.htm"}));
  EXPECT_EQ(lists.Titles, (Lines{"Page B", "Page A"}));
  EXPECT_EQ(lists.Lines, (Lines{"Page B", "Page A"}));
  EXPECT_TRUE(lists.Objects.empty());

  lists.SetHistoryLists({}, {});
  EXPECT_TRUE(lists.Lines.empty());
}

TEST(HistoryListsTest, KeysChooseWhatTheListShows) {
  struct Case {
    int key;
    bool handled;
    Lines shown;
  };
  const Case cases[] = {
      {kHistoryKeyURLs, true, {"file:///m/b.htm", "file:///m/a.htm"}},
      {kHistoryKeyTitles, true, {"Page B", "Page A"}},
      {kHistoryKeyObjects, true, {}},
      {112, false, {"trace"}},  // F1
      {116, false, {"trace"}},  // F5
      {0, false, {"trace"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    THistoryLists lists;
    lists.SetHistoryLists({"file:///m/b.htm", "file:///m/a.htm"}, {"Page B", "Page A"});
    // Setting the history already shows the titles, so without this marker the titles case would
    // pass even if its key did nothing.
    lists.Lines = {"trace"};
    EXPECT_EQ(lists.KeyUp(c.key), c.handled);
    EXPECT_EQ(lists.Lines, c.shown);
    // The history itself stays whatever the list shows.
    EXPECT_EQ(lists.Titles, (Lines{"Page B", "Page A"}));
    EXPECT_EQ(lists.URLs, (Lines{"file:///m/b.htm", "file:///m/a.htm"}));
  }
}

TEST(HistoryListsTest, WebRequestsTraceIntoTheLinesUntilTheHistoryReplacesThem) {
  AnsweringWeb web;
  // Declared after web, so it is destroyed first and never outlives the source it refers to.
  ScopedWebSource installed(web);
  TBrowserX fetcher;
  fetcher.History.SetHistoryLists({"http://host/a.htm"}, {"A"});
  TMemoryStream stream;
  FetchSource source{};
  FetchStatus status{};
  fetcher.GoGet("http://host/b.htm", "", "", stream, 0, source, status);
  // The request adds a blank line, then two get lines that differ only when the address is changed
  // on the way, as host//x.htm becomes host/x.htm.
  EXPECT_EQ(fetcher.History.Lines, (Lines{"A", "", "get>host/b.htm", "get>host/b.htm", "hdr>HTTP/1.0 200 OK"}));
  // The history is untouched: F2 shows its titles again.
  EXPECT_TRUE(fetcher.History.KeyUp(kHistoryKeyTitles));
  EXPECT_EQ(fetcher.History.Lines, (Lines{"A"}));
}
