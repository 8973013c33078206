// Frame-set documents: which documents are frame sets, and the calls a frame
// set's walk makes on the frame viewer, recorded by a fake.
#include "html/frame_set_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"

namespace qx::html {
namespace {

// Records every building call; sets are numbered in the order they are made
// (the outer set is 0) and frames by their SRC.
class RecordingFrameViewer : public TFrameSetViewerBase {
 public:
  // The walk gets this handle as its outer set, which is why set 0 shows up in the log without a
  // "nested" line of its own.
  TSubFrameSet* Outer() { return SetHandle(0); }

  // Logs the set's number, the SRC text ("?" when the tag has none) and the document name. It
  // returns null, so these tests also need a walk that never reads through the frame it gets back.
  TfvFrame* AddFrame(TSubFrameSet* set, TAttributeList& attributes, const std::string& documentName) override {
    const TAttribute* src = attributes.Find(sySrc);
    calls.push_back("frame " + std::to_string(SetNumber(set)) + " " + (src ? src->Text : "?") + " in " +
                    documentName);
    return nullptr;
  }
  // Counting up before use makes the first nested set number 1, since 0 belongs to the outer set.
  // The line "nested 0 -> 1" reads as parent, then child.
  TSubFrameSet* AddNestedFrameSet(TSubFrameSet* set) override {
    const int n = ++made;
    calls.push_back("nested " + std::to_string(SetNumber(set)) + " -> " + std::to_string(n));
    return SetHandle(n);
  }
  // Only the attribute values are logged, in tag order and without their names. A tag with
  // cols="30%,*" gives "attributes 0 30%,*", and one without attributes gives a bare "attributes
  // 0".
  void ApplyFrameSetAttributes(TSubFrameSet* set, TAttributeList& attributes) override {
    std::string line = "attributes " + std::to_string(SetNumber(set));
    for (const TAttribute& a : attributes.Items()) line += " " + a.Text;
    calls.push_back(line);
  }
  void FinishFrameSet(TSubFrameSet* set) override { calls.push_back("finish " + std::to_string(SetNumber(set))); }

  std::vector<std::string> calls;

 private:
  // Distinct handles for the sets; the parser only hands them back.
  TSubFrameSet* SetHandle(int n) { return reinterpret_cast<TSubFrameSet*>(&slots_[static_cast<std::size_t>(n)]); }
  // Undoes SetHandle: handle n is the address of byte n in slots_, so the distance in bytes from
  // the start is the set's number. No TSubFrameSet exists behind a handle, so it may be compared
  // and passed on but never dereferenced.
  int SetNumber(TSubFrameSet* set) const {
    return static_cast<int>(reinterpret_cast<const char*>(set) - reinterpret_cast<const char*>(&slots_[0]));
  }
  int made = 0;
  // One byte for each set, so numbers must stay below 256. The deepest test here reaches number
  // 199; a higher nesting limit may need more room.
  char slots_[256] = {};
};

// The source keeps only a pointer to the list, so the caller owns holder and must keep it alive
// until parsing is over.
TFrameDocumentSource FromText(const std::string& text, TStringList& holder) {
  holder.SetText(text);
  TFrameDocumentSource source;
  source.Kind = 2;
  source.DocumentName = "doc.htm";
  source.Strings = &holder;
  return source;
}

TEST(FrameSetParserTest, AFrameSetBeforeAnyPageContentMakesAFrameSetDocument) {
  struct Case {
    std::string html;
    bool frameSet;
  };
  // Plain text, bold and font tags may come before the set, while body, p, table and h1 rule it
  // out. Tags inside a script string do not count, and an unclosed comment swallows the set that
  // follows it.
  const std::vector<Case> cases = {
      {"<!DOCTYPE html><!-- c --><html><head><title>T</title><meta name=a content=b></head>"
       "<frameset cols=\"50%,*\">",
       true},
      {"<b>bold</b><font size=2>text before</font><frameset>", true},
      {"<script>document.write('<body>')</script><frameset>", true},
      {"<body><frameset>", false},
      {"<p><frameset>", false},
      {"<table><frameset>", false},
      {"<h1>x</h1><frameset>", false},
      {"just text", false},
      {"", false},
      {"<!-- open comment <frameset>", false},
  };
  // One parser serves all the cases, so state left over from one document would show up in the
  // next.
  THtmlParser parser;
  for (const Case& c : cases) {
    TStringList lines;
    EXPECT_EQ(IsFrameSetDocument(parser, FromText(c.html, lines)), c.frameSet) << c.html;
    // The first case does have a title, so this shows that the check leaves none behind in the
    // parser.
    EXPECT_EQ(parser.Title(), "") << c.html;
  }
}

TEST(FrameSetParserTest, EverySourceKindIsRead) {
  const std::string html = "<frameset rows=2><frame src=a>";
  THtmlParser parser;
  TFrameDocumentSource source;
  source.Kind = 1;
  source.Buffer = html.data();
  source.BufferSize = static_cast<int>(html.size());
  EXPECT_TRUE(IsFrameSetDocument(parser, source));

  TMemoryStream stream;
  stream.Write(html.data(), static_cast<std::int64_t>(html.size()));
  // Starting from an empty source drops the buffer fields, so the stream alone can supply the
  // text.
  source = {};
  source.Kind = 3;
  source.Stream = &stream;  // read from its start, wherever it stands
  EXPECT_TRUE(IsFrameSetDocument(parser, source));

  qx::testing::ScratchDir dir;
  qx::testing::Spit(dir.path() / "set.htm", html);
  source = {};
  source.Kind = 0;
  source.DocumentName = (dir.path() / "set.htm").string();
  EXPECT_TRUE(IsFrameSetDocument(parser, source));

  // Missing data answers false; a missing file is the caller's error.
  for (int kind : {1, 2, 3}) {
    source = {};
    source.Kind = kind;
    EXPECT_FALSE(IsFrameSetDocument(parser, source)) << kind;
  }
  source = {};
  // A kind outside 0 to 3 is answered with false, not with an exception.
  source.Kind = 7;
  EXPECT_FALSE(IsFrameSetDocument(parser, source));
  source = {};
  source.Kind = 0;
  source.DocumentName = (dir.path() / "missing.htm").string();
  EXPECT_THROW(IsFrameSetDocument(parser, source), std::exception);
  // The parser must drop its busy state even when opening the file throws.
  EXPECT_FALSE(parser.Busy());
}

TEST(FrameSetParserTest, TheWalkCallsTheViewerInDocumentOrder) {
  const std::string html =
      "<html><head><title>Frames</title><base href=\"http://host/dir/\" target=right></head>"
      "<frameset cols=\"30%,*\">"
      "<frame src=left.htm>"
      "<script>var x = '<frame src=fake.htm>';</script>"
      "<frame src=middle.htm>"
      "<frameset rows=\"50,*\"><frame src=top.htm><frame src=bottom.htm></frameset>"
      "<noframes><frame src=never.htm></noframes>"
      "</frameset>"
      "<body>after the set</body>";
  THtmlParser parser;
  RecordingFrameViewer viewer;
  TStringList lines;
  ASSERT_TRUE(ParseFrameDocument(parser, viewer, viewer.Outer(), FromText(html, lines)));
  // A nested set gets its attributes right after it is made and before its frames, and it finishes
  // before its parent. The frames written inside the script string and inside noframes leave no
  // line.
  EXPECT_EQ(viewer.calls, (std::vector<std::string>{
                              "attributes 0 30%,*",
                              "frame 0 left.htm in doc.htm",
                              "frame 0 middle.htm in doc.htm",
                              "nested 0 -> 1",
                              "attributes 1 50,*",
                              "frame 1 top.htm in doc.htm",
                              "frame 1 bottom.htm in doc.htm",
                              "finish 1",
                              "finish 0",
                          }));
  EXPECT_EQ(parser.Title(), "Frames");
  EXPECT_EQ(parser.BaseUrl(), "http://host/dir/");
  EXPECT_EQ(parser.BaseTarget(), "right");
}

// A frame-set document saved with a UTF-8 byte order mark is still a frame
// set, and its title reads as UTF-8.
TEST(FrameSetParserTest, AByteOrderMarkSaysUtf8) {
  const std::string html =
      "\xEF\xBB\xBF<html><head><title>Caf\xC3\xA9 \xE2\x82\xAC</title></head>"
      "<frameset cols=\"50%,*\"><frame src=a.htm><frame src=b.htm></frameset>";
  THtmlParser parser;
  TStringList lines;
  EXPECT_TRUE(IsFrameSetDocument(parser, FromText(html, lines)));
  RecordingFrameViewer viewer;
  ASSERT_TRUE(ParseFrameDocument(parser, viewer, viewer.Outer(), FromText(html, lines)));
  // The title is held in single-byte Windows-1252: C3 A9 becomes E9, and the three bytes of the
  // euro sign become 80.
  EXPECT_EQ(parser.Title(), "Caf\xE9 \x80");
  // The four calls are the attributes, two frames and the finish.
  EXPECT_EQ(viewer.calls.size(), 4u);
}

TEST(FrameSetParserTest, UnclosedSetsFinishInOrderAtTheEnd) {
  THtmlParser parser;
  RecordingFrameViewer viewer;
  TStringList lines;
  ASSERT_TRUE(ParseFrameDocument(parser, viewer, viewer.Outer(),
                                 FromText("<frameset><frame src=a><frameset><frame src=b>", lines)));
  // The text ends with both sets open; the inner one is finished first, as if its closing tag had
  // been there.
  EXPECT_EQ(viewer.calls,
            (std::vector<std::string>{"attributes 0", "frame 0 a in doc.htm", "nested 0 -> 1", "attributes 1",
                                      "frame 1 b in doc.htm", "finish 1", "finish 0"}));
}

TEST(FrameSetParserTest, MetaTagsReachTheHandlerWithTheSetAsSender) {
  THtmlParser parser;
  RecordingFrameViewer viewer;
  std::vector<std::string> heard;
  TStringList lines;
  ASSERT_TRUE(ParseFrameDocument(
      parser, viewer, viewer.Outer(),
      FromText("<meta http-equiv=refresh content=\"3;url=b.htm\"><bgsound src=x.wav><frameset></frameset>", lines),
      [&](void* sender, const std::string& equiv, const std::string&, const std::string& content) {
        // The meta tag comes before the frameset tag, yet the sender is already the outer set.
        EXPECT_EQ(sender, viewer.Outer());
        heard.push_back(equiv + " " + content);
      }));
  // Exactly one entry: the bgsound tag does not reach this handler.
  EXPECT_EQ(heard, std::vector<std::string>{"refresh 3;url=b.htm"});
}

// Sets nested beyond the limit are passed over instead of recursing on.
TEST(FrameSetParserTest, DeepSetsAreCapped) {
  std::string html;
  for (int i = 0; i < 5000; ++i) html += "<frameset>";
  html += "<frame src=deep>";
  THtmlParser parser;
  RecordingFrameViewer viewer;
  TStringList lines;
  ASSERT_TRUE(ParseFrameDocument(parser, viewer, viewer.Outer(), FromText(html, lines)));
  int nested = 0, finished = 0;
  for (const std::string& c : viewer.calls) {
    // A search from position 0 that returns 0 is a prefix test, and its true adds one to the
    // count.
    nested += c.rfind("nested", 0) == 0;
    finished += c.rfind("finish", 0) == 0;
  }
  // The outer set takes up the first level without a "nested" call, so there is one fewer of these
  // than finishes.
  EXPECT_EQ(nested, kMaxNestingDepth - 1);
  EXPECT_EQ(finished, kMaxNestingDepth);
  // With sets numbered from 0, number 199 is the deepest at a limit of 200. The frame after the
  // skipped sets still lands there. The number is written out, so it has to change along with
  // kMaxNestingDepth.
  EXPECT_NE(std::find(viewer.calls.begin(), viewer.calls.end(), "frame 199 deep in doc.htm"), viewer.calls.end());
}

}  // namespace
}  // namespace qx::html
