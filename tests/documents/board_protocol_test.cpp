// The board protocol: the queries both windows send, their bodies, and what
// a reply carries.
#include "documents/board_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::documents {
namespace {

TEST(BoardQuery, FieldsAreEncodedSoNothingCutsTheRequestLine) {
  struct Case {
    std::string field, sent;
  } cases[] = {
      {"Three word title", "Three%20word%20title"},
      {"50% off #1", "50%25%20off%20%231"},
      {"tab\there\r\n", "tab%09here%0D%0A"},
      {"caf\xE9 \x7F", "caf%E9%20%7F"},
      {"a::b/c?d=e&f", "a::b/c?d=e&f"},  // no other character is touched
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeQueryField(c.field), c.sent) << c.field;
}

TEST(BoardQuery, TheCentresQueries) {
  EXPECT_EQ(TopicListQuery("Macro Group"), "TopicList::Macro%20Group");
  const std::string text = CentreTextQuery("MG1", "12", "Ann Lee", "4711", "Rates rise again");
  EXPECT_EQ(text, "Text::MG1::12::Ann%20Lee::4711::Rates%20rise%20again::%20");
  EXPECT_EQ(CentreGraphicQuery(false, "MG1", "12", "Ann", "4711", "Chart", "Two lines"),
            "Graphic::MG1::12::Ann::4711::Chart::Two%20lines");
  EXPECT_EQ(CentreGraphicQuery(true, "MG1", "12", "Ann", "4711", "Chart", ""), "GraphFile::MG1::12::Ann::4711::Chart::");
  EXPECT_EQ(BoardRequestURL("127.0.0.1:8080/cgi-bin/board.cgi", "TopicList::MG1"),
            "http://127.0.0.1:8080/cgi-bin/board.cgi?TopicList::MG1");
}

TEST(BoardQuery, TheWizardsQueries) {
  // The user's group goes upper-cased, the title with one blank after it.
  EXPECT_EQ(WizardTextQuery(false, "MG1", 7, "Ann", "4711", "Econ class", "My view"),
            "Text::MG1::7::Ann::4711::ECON%20CLASS::My%20view%20");
  // A new topic is "Topic" even without a topic number.
  EXPECT_EQ(WizardTextQuery(true, "MG1", 0, "Ann", "4711", "", "New"), "Topic::MG1::0::Ann::4711::::New%20");
  // The graphic request: the graphic name after a sent text, else the
  // title; no blank at the end.
  EXPECT_EQ(WizardGraphicQuery(2, "MG1", 7, "Ann", "4711", "x", "pic 3", "T"), "GraphFile::MG1::7::Ann::4711::X::pic%203");
  EXPECT_EQ(WizardGraphicQuery(0, "MG1", 7, "Ann", "4711", "x", "pic", "The title"),
            "Graphic::MG1::7::Ann::4711::X::The%20title");
}

TEST(BoardQuery, TextBodies) {
  EXPECT_EQ(TextBody({}), " ");
  EXPECT_EQ(TextBody(MarkEmptyLines({"First", "", "Second"})), "First\r\n<p>\r\nSecond\r\n");
}

TEST(BoardReply, LinesTopicsMessagesAndTheGraphicName) {
  const TBoardReply r = ParseBoardReply(
      "<b>Topics</b>\r\n"
      "<li><a href=\"#Prices\">x</a> and \"#Wages\"\r\n"  // only the first pair of a line
      "\"#Unclosed\n"                                      // no closing quote: nothing
      "plain \"quote\" without the mark\r"
      ">>Thank you.\n"
      "graf: first.png\n"
      "graf: chart 12.png");
  EXPECT_EQ(r.Lines, (std::vector<std::string>{"<b>Topics</b>", "<li><a href=\"#Prices\">x</a> and \"#Wages\"",
                                               "\"#Unclosed", "plain \"quote\" without the mark", ">>Thank you.",
                                               "graf: first.png", "graf: chart 12.png"}));
  EXPECT_EQ(r.Topics, std::vector<std::string>{"Prices"});
  EXPECT_EQ(r.Messages, std::vector<std::string>{"Thank you."});
  EXPECT_TRUE(r.HasGraphicName);
  EXPECT_EQ(r.GraphicName, "chart 12.png");

  const TBoardReply none = ParseBoardReply("no topics here\r\n\r\n");
  EXPECT_TRUE(none.Topics.empty());
  EXPECT_FALSE(none.HasGraphicName);
  EXPECT_EQ(none.Lines, (std::vector<std::string>{"no topics here", ""}));
}

// A reply longer than the windows take is read as far as its limits go and
// says what was left out; one within them says nothing.
TEST(BoardReply, ALongReplyIsCutAtItsLimitsAndSaysSo) {
  TBoardReplyLimits limits;
  limits.Lines = 4;
  limits.LineBytes = 10;
  limits.Bytes = 100;
  limits.Topics = 2;
  limits.Messages = 1;
  struct Case {
    const char* name;
    std::string reply;
    std::vector<std::string> lines, topics, messages;
    std::string note;
  } cases[] = {
      {"within", "a\r\n>>hi\r\n\"#T1\"\r\n", {"a", ">>hi", "\"#T1\""}, {"T1"}, {"hi"}, ""},
      {"line feeds",
       std::string(1000, '\n'),
       {"", "", "", ""},
       {},
       {},
       "The reply was cut: only its first 4 lines are read."},
      {"one long line", std::string(50, 'x'), {"xxxxxxxxxx"}, {}, {}, "Lines longer than 10 bytes are cut."},
      {"topics and messages",
       "\"#A\"\n>>one\n\"#B\"\n\"#C\" >>\n",
       {"\"#A\"", ">>one", "\"#B\"", "\"#C\" >>"},
       {"A", "B"},
       {"one"},
       "Only the first 2 topics are listed."},
      {"messages", ">>one\n>>two\n", {">>one", ">>two"}, {}, {"one"}, "Only the first 1 messages are shown."},
  };
  for (const Case& c : cases) {
    const TBoardReply r = ParseBoardReply(c.reply, limits);
    EXPECT_EQ(r.Lines, c.lines) << c.name;
    EXPECT_EQ(r.Topics, c.topics) << c.name;
    EXPECT_EQ(r.Messages, c.messages) << c.name;
    EXPECT_EQ(r.CutNote, c.note) << c.name;
  }
  // Only the reply's first bytes are read: of 12 lines of 10 bytes each, the
  // first 100 bytes hold 10.
  limits.Lines = 100;
  std::string nines;
  for (int i = 0; i < 12; ++i) nines += "123456789\n";
  const TBoardReply r = ParseBoardReply(nines, limits);
  ASSERT_EQ(r.Lines.size(), 10u);
  EXPECT_EQ(r.Lines[9], "123456789");
  EXPECT_EQ(r.CutNote, "The reply was cut: only its first 10 lines are read.");
  // The program's own limits take a reply of 8 MB of line feeds as 10,000
  // empty lines.
  const TBoardReply big = ParseBoardReply(std::string(8'000'000, '\n'));
  EXPECT_EQ(big.Lines.size(), 10000u);
  EXPECT_EQ(big.CutNote, "The reply was cut: only its first 10000 lines are read.");
}

}  // namespace
}  // namespace qx::documents
