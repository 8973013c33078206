// The send operations' texts, and the handler that can take messages over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/system_info.h"
#include "tracer_test_util.h"

namespace qx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Copy of one offered record, so the tests can look at it after the send has returned. An absent
// `details` means the record had no list, which is kept apart from a list with no lines.
struct Captured {
  int type = -1;
  std::string text;
  std::string typeName;
  std::optional<std::vector<std::string>> details;  // the lines of the record's list
};

// A handler that keeps every message it is offered and takes it over.
struct Capture {
  std::vector<Captured> seen;
  // The handler keeps `this`, so the Capture must stay where it is for as long as `t` can still
  // send.
  void Install(TTracer& t) {
    t.OnSendMsg = [this](TTracer*, TTracerMsgData& d, bool& handled) {
      std::optional<std::vector<std::string>> lines;
      // Details may be null. The lines are copied out here, so nothing in `seen` depends on the
      // record after the callback.
      if (d.Details) lines = d.Details->Lines();
      seen.push_back({d.MsgType, d.Msg, d.TypeName, lines});
      // Taking the message over keeps it from the receiver, which is why the plain SendTexts tests
      // run without starting one.
      handled = true;
    };
  }
};

struct TextCase {
  const char* label;
  std::function<void(TTracer&)> send;
  int type;
  std::string text;
};

TEST(SendTexts, Table) {
  // The rows pin how name and value are joined: a name ending in ':' or '=' gets just a space
  // ("Ready:" gives "Ready: True"), an empty name gives " True", and other names get " = ". Floats
  // are grouped and shown with two decimals, so 1234567.891 becomes "1,234,567.89". The int64
  // value 1099511627776 is 2^40, which a 32-bit conversion would lose.
  const std::vector<TextCase> cases = {
      {"boolean", [](TTracer& t) { t.SendBoolean("Ready", true); }, 0, "Ready = True"},
      {"boolean colon", [](TTracer& t) { t.SendBoolean("Ready:", true); }, 0, "Ready: True"},
      {"boolean equals", [](TTracer& t) { t.SendBoolean("x=", false); }, 0, "x= False"},
      {"boolean no name", [](TTracer& t) { t.SendBoolean("", true); }, 0, " True"},
      {"boolean of type", [](TTracer& t) { t.SendBooleanOfType(27, "draw dots", false); }, 27, "draw dots = False"},
      {"string", [](TTracer& t) { t.SendString("File", "a.txt"); }, 0, "File = 'a.txt'"},
      {"string empty value", [](TTracer& t) { t.SendString("Exit Button", ""); }, 0, "Exit Button = ''"},
      {"string other quote",
       [](TTracer& t) {
         // QuoteChar is a setting of the one tracer that runs every row. Without the reset two
         // lines down, the next string row would get double quotes and fail.
         t.QuoteChar = '"';
         t.SendString("s", "v");
         t.QuoteChar = '\'';
       },
       0, "s = \"v\""},
      {"string of type", [](TTracer& t) { t.SendStringOfType(27, "Run experiment", "EXP1"); }, 27,
       "Run experiment = 'EXP1'"},
      {"integer", [](TTracer& t) { t.SendInteger("n", -5); }, 0, "n = -5"},
      {"integer of type", [](TTracer& t) { t.SendIntegerOfType(29, "n", 2147483647); }, 29, "n = 2147483647"},
      {"int64", [](TTracer& t) { t.SendInt64("DiskSize", 1099511627776LL); }, 0, "DiskSize = 1099511627776"},
      {"int64 negative", [](TTracer& t) { t.SendInt64OfType(2, "v", -9000000000LL); }, 2, "v = -9000000000"},
      {"float grouped", [](TTracer& t) { t.SendFloat("x", 1234567.891); }, 0, "x = 1,234,567.89"},
      {"float small negative", [](TTracer& t) { t.SendFloatOfType(2, "y", -0.5); }, 2, "y = -0.50"},
      {"rect", [](TTracer& t) { t.SendRect("R", TracerRect{1, 2, 30, 40}); }, 0, "R = ( 1, 2, 30, 40 )"},
      {"rect of type", [](TTracer& t) { t.SendRectOfType(27, "R", TracerRect{-1, 0, 0, -2}); }, 27,
       "R = ( -1, 0, 0, -2 )"},
      {"checkpoint", [](TTracer& t) { t.SendCheckpoint("iter", 3); }, 14, "iter@3"},
      {"checkpoint text", [](TTracer& t) { t.SendCheckpointText("stage", "load"); }, 14, "stage@load"},
      {"separator", [](TTracer& t) { t.SendSeparator(); }, 13, ""},
      {"message", [](TTracer& t) { t.SendMsg("Load Model"); }, 0, "Load Model"},
      {"message of type", [](TTracer& t) { t.SendMsgOfType(29, "RTG LoadStart"); }, 29, "RTG LoadStart"},
      {"error", [](TTracer& t) { t.SendError("bad"); }, 2, "bad"},
      {"fmt of type", [](TTracer& t) { t.SendFmtMsgOfType(27, "%s-%d", {"a", 7}); }, 27, "a-7"},
      {"fmt error", [](TTracer& t) { t.SendFmtError("%d%%", {50}); }, 2, "50%"},
      {"object nil", [](TTracer& t) { t.SendObject("Obj", nullptr); }, 2, "Obj: Call to SendObject with nil object"},
      {"object", [](TTracer& t) { int x = 0; t.SendObject("Obj", &x); }, 2, "Obj: Object has no RTTI"},
      {"enter", [](TTracer& t) { t.EnterMethod("Load"); }, 9, "Load"},
      {"enter fmt", [](TTracer& t) { t.EnterMethod("Load", "%d files", {2}); }, 9, "Load - 2 files"},
      {"exit", [](TTracer& t) { t.ExitMethod("Load"); }, 10, "Load"},
      {"exit with class", [](TTracer& t) { t.ExitMethod(&t, "Run"); }, 10, "qx::TTracer.Run"},
      {"enter nil object", [](TTracer& t) { t.EnterMethod(static_cast<const TTracer*>(nullptr), "Run"); }, 9, "Run"},
  };
  TTracer t;
  Capture cap;
  cap.Install(t);
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Emptied for each row, so that `seen[0]` below belongs to this row and a send that produces
    // two messages shows up in the count.
    cap.seen.clear();
    c.send(t);
    ASSERT_EQ(cap.seen.size(), 1u);
    EXPECT_EQ(cap.seen[0].type, c.type);
    EXPECT_EQ(cap.seen[0].text, c.text);
    // None of these sends carries a type name or a list, not even the two SendObject rows.
    EXPECT_EQ(cap.seen[0].typeName, "");
    EXPECT_FALSE(cap.seen[0].details.has_value());
  }
}

// Covers both forms of SendStringList, from a TStringList and from plain strings. Both report
// "TStringList" as the type name.
TEST(SendTexts, StringListCutsNameAndCarriesLines) {
  TTracer t;
  Capture cap;
  cap.Install(t);
  TStringList list;
  list.Add("x");
  list.Add("y z");
  t.SendStringList("list", list);
  ASSERT_EQ(cap.seen.size(), 1u);
  EXPECT_EQ(cap.seen[0].typeName, "TStringList");
  EXPECT_THAT(*cap.seen[0].details, ElementsAre("x", "y z"));
  cap.seen.clear();
  // The name is longer than the limit, so 300 characters come out as 255. The empty middle entry
  // must survive as a line of its own.
  t.SendStringList(std::string(300, 'n'), {"first", "", "third"});
  ASSERT_EQ(cap.seen.size(), 1u);
  EXPECT_EQ(cap.seen[0].type, 6);
  EXPECT_EQ(cap.seen[0].text, std::string(255, 'n'));
  EXPECT_EQ(cap.seen[0].typeName, "TStringList");
  ASSERT_TRUE(cap.seen[0].details.has_value());
  EXPECT_THAT(*cap.seen[0].details, ElementsAre("first", "", "third"));
  cap.seen.clear();
  // An empty list still sends its message, but with no list attached.
  t.SendStringList("empty", std::vector<std::string>{});
  ASSERT_EQ(cap.seen.size(), 1u);
  EXPECT_FALSE(cap.seen[0].details.has_value());
}

// Three ways a format can fail: text for %d, a missing second argument, and text for %f. Each call
// must swallow the EFormatError and send one type 2 message describing it in place of its own
// text, so the count below is three.
TEST(SendTexts, ConversionErrorsSendTheExceptionInstead) {
  TTracer t;
  Capture cap;
  cap.Install(t);
  t.SendFmtMsgOfType(0, "%d", {"not a number"});
  t.SendFmtError("%s %s", {"one"});
  t.EnterMethod("M", "%f", {"x"});
  ASSERT_EQ(cap.seen.size(), 3u);
  for (const Captured& c : cap.seen) {
    EXPECT_EQ(c.type, 2);
    EXPECT_THAT(c.text, StartsWith("Exception qx::EFormatError in module " + OwnProgramName()));
    EXPECT_THAT(c.text, HasSubstr(" at 0000000000000000.\n"));
    // Asks for at least two characters after the line break, so the closing period alone does not
    // pass. With the break at index 60 the size must be 63 or more.
    EXPECT_GT(c.text.size(), c.text.find('\n') + 2) << "the formatter's message follows";
    EXPECT_EQ(c.text.back(), '.');
  }
  // Outside a handler there is no exception to describe.
  cap.seen.clear();
  t.SendCurrentException();
  EXPECT_TRUE(cap.seen.empty());
  try {
    // The 2000 characters are over the limit. The whole text, prefix included, is cut to 1024, so
    // the message loses its end while the class name at the front remains.
    throw std::runtime_error(std::string(2000, 'e'));
  } catch (...) {
    // Has to run inside the catch block, since the call takes no argument and describes the
    // exception being handled at that moment.
    t.SendCurrentException();
  }
  ASSERT_EQ(cap.seen.size(), 1u);
  EXPECT_EQ(cap.seen[0].text.size(), 1024u);
  EXPECT_THAT(cap.seen[0].text, StartsWith("Exception std::runtime_error in module "));
}

TEST(SendTexts, MemoryStatusLinesInOrderWith64BitFigures) {
  TTracer t;
  Capture cap;
  cap.Install(t);
  t.SendMemoryStatus();
  ASSERT_EQ(cap.seen.size(), 1u);
  EXPECT_EQ(cap.seen[0].type, 20);
  EXPECT_EQ(cap.seen[0].text, "Memory Status");
  ASSERT_TRUE(cap.seen[0].details.has_value());
  const auto& lines = *cap.seen[0].details;
  // Twenty labels in output order. The bare "=" at index 11 is the spacer between the heap block
  // and the global block, and the fixed indexes below rely on these positions.
  const std::vector<std::string> labels = {
      "Heap Status=",          "Total Address Space=",  "Total Uncommitted=",     "Total Committed=",
      "Total Allocated=",      "TotalFree=",            "FreeSmall=",             "FreeBig=",
      "Unused=",               "Overhead=",             "Heap Error Code=",       "=",
      "Global Memory Status=", "Memory Load=",          "Total Physical Memory=", "Avail Physical Memory=",
      "Total Page File=",      "Avail Page File=",      "Total Virtual Memory=",  "Avail Virtual Memory="};
  ASSERT_EQ(lines.size(), labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_THAT(lines[i], StartsWith(labels[i]));
  // The prefix check in the loop would accept text after the '='. The heading and the spacer must
  // have none.
  EXPECT_EQ(lines[0], "Heap Status=");
  EXPECT_EQ(lines[11], "=");
  EXPECT_THAT(lines[13], ::testing::MatchesRegex("Memory Load=[0-9]+%"));
  // Figures past 4 GiB keep every digit (the user address space is 2^47 bytes).
  EXPECT_EQ(lines[18], "Total Virtual Memory=140,737,488,355,328");
  const MemoryFigures m = CurrentMemoryFigures();
  // The amount depends on the machine, so only its shape is checked: "16,777,216" matches,
  // "16777216" does not.
  EXPECT_THAT(lines[14], ::testing::MatchesRegex("Total Physical Memory=[0-9]{1,3}(,[0-9]{3})*"));
  EXPECT_GT(m.TotalPhys, 0u);
}

// Enabled is tested ahead of the handler: with it off, even an installed handler is offered
// nothing.
TEST(SendTexts, DisabledObjectSendsNothing) {
  TTracer t;
  Capture cap;
  cap.Install(t);
  t.Enabled = false;
  t.SendMsg("a");
  t.SendBoolean("b", true);
  t.SendFloat("c", 1);
  t.SendStringList("d", {"x"});
  t.SendMemoryStatus();
  t.SendCheckpoint("e", 1);
  t.SendSeparator();
  t.EnterMethod("f");
  // The arguments do not fit the format, yet a disabled object neither throws nor sends the
  // exception text.
  t.SendFmtError("%d", {"x"});
  EXPECT_TRUE(cap.seen.empty());
}

// Gives these tests a suite name of their own on top of the TracerTest fixture, with its private
// socket and receiver.
class Handler : public TracerTest {};

TEST_F(Handler, ControlMessagesNeverReachIt) {
  StartReceiver();
  FixedTracer t;
  // Sent before the handler is installed, so the object holds a live connection that the first
  // offered message then has to drop.
  t.SendMsg("connected");  // 41, 0
  Capture cap;
  cap.Install(t);
  // 39 and 100 lie just outside the types that bypass the handler, and 40 and 99 are among those
  // that do. The text "m" marks the packets of this loop.
  for (int type : {0, 27, 39, 40, 41, 42, 64, 99, 100}) t.SendPacket(type, "m", "", "");
  std::vector<int> offered;
  for (const Captured& c : cap.seen) offered.push_back(c.type);
  EXPECT_THAT(offered, ElementsAre(0, 27, 39, 100));
  // Control packets still travel to the receiver.
  std::vector<int> sent;
  // Filtering on the text leaves out packets the tracer sends by itself, such as the connect
  // packet.
  for (const auto& p : Received()) {
    if (p.Text == "m") sent.push_back(p.Fields.MsgType);
  }
  EXPECT_THAT(sent, ElementsAre(40, 41, 42, 64, 99));
  // The first offer disconnected the object before the handler saw it.
  const std::vector<int> all = ReceivedTypes();
  // Guards `begin() + 3` below against running past the end.
  ASSERT_GE(all.size(), 3u);
  EXPECT_THAT(std::vector<int>(all.begin(), all.begin() + 3), ElementsAre(41, 0, 42));
}

// The handler is offered the message before the tracer connects, and refusing it lets the normal
// send go on.
TEST_F(Handler, UnhandledMessagesAreSentToo) {
  StartReceiver();
  FixedTracer t;
  int calls = 0;
  t.OnSendMsg = [&calls](TTracer*, TTracerMsgData& d, bool& handled) {
    ++calls;
    // The handler sees the text as passed in, line break included. The packet checked at the end
    // carries it trimmed, as "m".
    EXPECT_EQ(d.Msg, "m\r\n");
    EXPECT_EQ(d.ComputerName, "") << "names are filled by the first connect";
    // Milliseconds since midnight for the fixed clock: 12:34:56.789 is 43200000 + 2040000 + 56000
    // + 789.
    EXPECT_EQ(d.TimeStamp.Time, 45296789);
    EXPECT_EQ(d.TimeStamp.Date, 739000);
    EXPECT_EQ(d.ProcessId, 0x01020304u);
    d.Msg = "changed";  // not used
    handled = false;
  };
  t.SendMsg("m\r\n");
  EXPECT_EQ(calls, 1);
  const auto packets = Received();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].Fields.MsgType, 41);
  EXPECT_EQ(packets[1].Text, "m");
}

TEST_F(Handler, ExceptionReachesTheCaller) {
  StartReceiver();
  FixedTracer t;
  t.OnSendMsg = [](TTracer*, TTracerMsgData&, bool&) { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(t.SendStringList("L", {"a", "b"}), std::runtime_error);
  // Not even a connect packet went out, because the handler threw before the connection was made.
  EXPECT_TRUE(rx.Packets().empty());
  t.OnSendMsg = nullptr;
  t.SendMsg("fine");
  // The tracer stays usable after the exception: the next send connects and delivers as usual.
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41, 0));
}

TEST(Manager, CountsLiveObjectsAndKeepsDefaultDestination) {
  // Counted relative to the start, since other tracer objects may already be alive in the process.
  const int before = TracerObjectManager->ObjectCount();
  {
    TTracer a;
    TTracerObject b;
    EXPECT_EQ(TracerObjectManager->ObjectCount(), before + 2);
  }
  EXPECT_EQ(TracerObjectManager->ObjectCount(), before);
  EXPECT_EQ(TracerObjectManager->DefaultDestination(), "Viewer");
  EXPECT_EQ(TracerObjectManager->AssertionMode, 0);
}

TEST_F(Handler, GlobalObjectEditorWritesThroughToGlobalTracer) {
  // GlobalTracer is shared by the whole process, so it is reset here and again at the end to keep
  // settings from leaking between tests.
  ResetGlobalTracer();
  StartReceiver();
  std::vector<std::string> seen;
  {
    TTracerGlobalObject editor;
    editor.SetCategory("Main");
    editor.SetQuoteChar('"');
    editor.SetHexViewWidth(16);
    EXPECT_EQ(GlobalTracer->Category, "Main");
    EXPECT_EQ(editor.GetCategory(), "Main");
    EXPECT_EQ(GlobalTracer->QuoteChar, '"');
    EXPECT_EQ(GlobalTracer->HexViewWidth, 16);
    editor.SetDestinationDetails("Viewer");
    // A single connect packet also shows that the earlier setters sent nothing. It already carries
    // the category, so that value was stored before the connect.
    EXPECT_THAT(ReceivedTypes(), ElementsAre(41)) << "the destination goes through the reconnecting setter";
    EXPECT_EQ(Received()[0].Fields.Category, "Main");

    TTracer* sender = nullptr;
    editor.SetOnSendMsg([&](TTracer* s, TTracerMsgData& d, bool& handled) {
      sender = s;
      seen.push_back(d.Msg);
      handled = true;
    });
    GlobalTracer->SendString("k", "v");
    // The handler was set through the editor, but the sender it is given is the global tracer
    // itself.
    EXPECT_EQ(sender, &*GlobalTracer);
    EXPECT_THAT(seen, ElementsAre("k = \"v\""));
  }
  // The editor is gone: so is the forwarding handler.
  EXPECT_FALSE(static_cast<bool>(GlobalTracer->OnSendMsg));
  GlobalTracer->SendMsg("direct");
  // `seen` lives outside the editor's block so it can show that the old handler was not called
  // again. The message goes to the receiver instead.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(Received().back().Text, "direct");
  ResetGlobalTracer();
}

TEST(Assertions, RaiseWithMessageFileAndLine) {
  try {
    AssertionHandler("size > 0", "model.cpp", 12);
    FAIL();
  } catch (const EAssertionFailed& e) {
    // The expected form is the message followed by file and line in parentheses.
    EXPECT_STREQ(e.what(), "size > 0 (model.cpp, line 12)");
  }
  EXPECT_THROW(QX_ASSERT(1 + 1 == 3, ""), EAssertionFailed);
  EXPECT_NO_THROW(QX_ASSERT(1 + 1 == 2, "fine"));
  try {
    QX_ASSERT(false, "");
  } catch (const EAssertionFailed& e) {
    // An empty message is replaced by "Assertion failed". Only the start is compared, as the rest
    // depends on where the macro stands.
    EXPECT_THAT(e.what(), StartsWith("Assertion failed ("));
  }
}

}  // namespace
}  // namespace qx::test
