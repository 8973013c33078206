/*
 * Feeds short texts to the tokenizer and compares the symbols, values and source positions it
 * yields with literal expectations, then does the same for page files against stored dumps. Tests
 * that drive the tokenizer by hand keep one order: Start with the text, set KeepBlanks or CodePage
 * if needed, call AdvanceChar to load the first character, then NextSymbol. After that Sy, Token
 * and Attributes describe the current symbol. The contents of TEXTAREA and SCRIPT are read by a
 * separate call, made while the opening tag is the current symbol.
 */
#include "html/html_tokenizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "symbol_dump.h"

namespace qx::html {
namespace {

// Characters as ReadChar gives them, up to the end.
std::string Chars(const std::string& text) {
  THtmlTokenizer t;
  t.Start(text);
  // Byte 26 is also what ReadChar returns at the end, so the loop stops only when AtEnd agrees.
  std::string out;
  while (t.ReadChar() != 26 || !t.AtEnd()) out += t.Ch;
  return out;
}

TEST(TokenizerCharsTest, LineEndsAndTabs) {
  EXPECT_EQ(Chars("a\r\nb"), "a\rb");
  // CR and LF in either order make one line end, while two equal characters make two, as LF LF
  // shows below.
  EXPECT_EQ(Chars("a\n\rb"), "a\rb");
  EXPECT_EQ(Chars("a\rb"), "a\rb");
  EXPECT_EQ(Chars("a\nb"), "a\rb");
  EXPECT_EQ(Chars("a\n\nb"), "a\r\rb");
  // Two CR LF pairs are two line ends (a blank line in PRE stays).
  EXPECT_EQ(Chars("a\r\n\r\nb"), "a\r\rb");
  EXPECT_EQ(Chars("a\tb"), "a b");
  // A stray byte 26 is no end of the text.
  EXPECT_EQ(Chars(std::string("a\x1a"
                              "b")),
            "a b");
}

TEST(TokenizerTest, CommentsAndDeclarationsVanish) {
  // The run goes on across the comment, and the blanks on both sides of it (offsets 1 and 12)
  // become one.
  EXPECT_EQ(DumpSymbols("x <!-- c --> y"), "text \"x y\" @0..13\neof\n");
  EXPECT_EQ(DumpSymbols("<!DOCTYPE html><b>"), "<b> @15\neof\n");
  // Blanks may stand between the closing dashes and the bracket.
  EXPECT_EQ(DumpSymbols("a<!-- c -- >b"), "text \"ab\" @0..12\neof\n");
  // An empty comment closes at once, and a single dash inside a comment does not end it.
  EXPECT_EQ(DumpSymbols("a<!---->b<!-- x - y -->c"), "text \"abc\" @0..23\neof\n");
  // A document that ends inside a comment keeps what came before it.
  EXPECT_EQ(DumpSymbols("<b>kept</b> <!-- open"),
            "<b> @0\ntext \"kept\" @3..6\n</b> @7\nerror: Open Comment at End of HTML File\n");
  // A run continues past a declaration, so "a" was not yet a finished symbol when the text ran
  // out, and the dump holds the error alone.
  EXPECT_EQ(DumpSymbols("a<!DOCTYPE"), "error: Open Comment at End of HTML File\n");
}

TEST(TokenizerTest, TagsAndAttributes) {
  // In the dumps @ gives the offset of the opening bracket and the parentheses hold the
  // attribute's number: 25.5% gives 26, a bare BORDER gives 1, 10px gives 0. A heading digit
  // outside the known levels gives level 0. A "<" that no tag name follows is text, in a symbol of
  // its own.
  struct Case {
    const char* html;
    const char* dump;
  } cases[] = {
      {"<p class=a>", "<p> @0\n  CLASS = \"a\" (0)\neof\n"},
      {"<P CLASS = 'a b'>", "<p> @0\n  CLASS = \"a b\" (0)\neof\n"},
      {"<td width=50%>", "<td> @0\n  WIDTH = \"50%\" (50)\neof\n"},
      {"<td width=\" 25.5% \">", "<td> @0\n  WIDTH = \" 25.5% \" (26)\neof\n"},
      {"<table border>", "<table> @0\n  BORDER = \"\" (1)\neof\n"},
      {"<img width=10px>", "<img> @0\n  WIDTH = \"10PX\" (0)\neof\n"},
      {"<p data-1=x>", "<p> @0\n  (other) = \"\" (0)\neof\n"},
      {"<h3>", "<h> level 3 @0\neof\n"},
      {"<h7>", "<h> level 0 @0\neof\n"},
      {"</h2>", "</h> level 2 @0\neof\n"},
      {"</li>", "unknown @0\neof\n"},
      {"<blink>", "unknown @0\neof\n"},
      {"< b", "text \"<\" @0\ntext \" b\" @1..2\neof\n"},
      {"<1", "text \"<\" @0\ntext \"1\" @1\neof\n"},
      {"<a href=\"x&amp;y\" title='T&nbsp;'>", "<a> @0\n  HREF = \"x&y\" (0)\n  TITLE = \"T \" (0)\neof\n"},
      {"<a href=\"never closed", "<a> @0\n  HREF = \"never closed\" (0)\neof\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DumpSymbols(c.html), c.dump) << c.html;
}

TEST(TokenizerTest, References) {
  // Names are matched by case and need no semicolon. An unknown name stays as text, with its
  // semicolon as a separate symbol. The six digits of 123456 are left as text too, whereas 65601
  // is read as a number, lies above 65535 and becomes "?".
  struct Case {
    const char* html;
    const char* dump;
  } cases[] = {
      {"&amp;", "text \"&\" @0\neof\n"},
      {"&#38;", "text \"&\" @0\neof\n"},
      {"&#x26;", "text \"&\" @0\neof\n"},
      {"&AMP;", "text \"&AMP\" @0..3\ntext \";\" @4\neof\n"},
      {"&bogus;", "text \"&bogus\" @0..5\ntext \";\" @6\neof\n"},
      {"&#123456;", "text \"&#123456\" @0..7\ntext \";\" @8\neof\n"},
      {"a&nbsp;b", "text \"a\" @0\ntext \"\\x05\" @1\ntext \"b\" @7\neof\n"},
      {"&eacute", "text \"\\xe9\" @0\neof\n"},
      {"&hellip;", "text \"...\" @0..2\neof\n"},
      {"&euro;", "text \"\\x80\" @0\neof\n"},
      {"&rsquo;", "text \"'\" @0\neof\n"},
      {"&#9;", "text \" \" @0\neof\n"},
      // Codes of the engine's own marker bytes never reach the text as such.
      {"&#2;&#4;&#5;&#8;&#26;&#0;",
       "text \" \" @0\ntext \" \" @4\ntext \" \" @8\ntext \" \" @12\n"
       "text \" \" @16\ntext \" \" @21\neof\n"},
      // Beyond 16 bits: a substitute, not the low bits ("&#65601;" is not "A").
      {"&#65601;", "text \"?\" @0\neof\n"},
      {"&#8364;", "text \"\\x80\" @0\neof\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DumpSymbols(c.html), c.dump) << c.html;
}

TEST(TokenizerTest, ReferencesFollowTheCodePageOfTheText) {
  // A reference is a symbol of its own, so the single NextSymbol reads &eacute; and leaves &alpha;
  // unread.
  THtmlTokenizer t;
  t.Start("&eacute;&alpha;");
  t.CodePage = 1253;  // Greek
  t.AdvanceChar();
  t.NextSymbol();
  EXPECT_EQ(t.Token.GetText(), "?");  // no e acute on the Greek page
  t.Start("&Scaron;");
  t.CodePage = 1250;
  t.AdvanceChar();
  t.NextSymbol();
  EXPECT_EQ(t.Token.GetText(), "\x8a");
}

TEST(TokenizerTest, TextRunsAreCutAtAHundredCharacters) {
  const std::string text(250, 'x');
  EXPECT_EQ(DumpSymbols(text), "text \"" + std::string(100, 'x') + "\" @0..99\ntext \"" + std::string(100, 'x') +
                                   "\" @100..199\ntext \"" + std::string(50, 'x') + "\" @200..249\neof\n");
  // The literal is split because a hex escape takes every hex digit after it, and "b" is one. Byte
  // 1 ends the run and is a symbol itself; byte 26 below becomes a blank within the run.
  EXPECT_EQ(DumpSymbols("a\x01"
                        "b"),
            "text \"a\" @0\nchar \"\\x01\" @1\ntext \"b\" @2\neof\n");
  EXPECT_EQ(DumpSymbols(std::string("a\x1a"
                                    "b<b>")),
            "text \"a b\" @0..2\n<b> @3\neof\n");
}

// Every symbol's token with the source position of each of its characters,
// and each attribute's value.
std::string TokensWithPositions(const std::string& document, bool keepBlanks = false) {
  THtmlTokenizer t;
  t.Start(document);
  t.KeepBlanks = keepBlanks;
  t.AdvanceChar();
  std::string out;
  for (t.NextSymbol(); t.Sy != syEof; t.NextSymbol()) {
    out += SymbolName(t.Sy);
    if (t.Token.Count() > 0) out += " \"" + Visible(t.Token.GetText()) + "\"";
    for (int i = 0; i < t.Token.Count(); ++i) out += (i ? "," : " @") + std::to_string(t.Token.PositionAt(i));
    // Attributes belong to tags, so they are not listed for text or control bytes.
    if (t.Sy != syText && t.Sy != syOtherChar)
      for (const TAttribute& a : t.Attributes.Items())
        out += " " + AttributeName(a.Symbol) + "=\"" + Visible(a.Text) + "\"";
    out += "; ";
  }
  return out;
}

// Words and values are read in stretches; each character keeps the place
// it had in the source, whatever stops a stretch: a blank, a line end, a
// comment, a reference, a tag, a tab or other control byte, the end of a
// run of a hundred characters or the end of the text.
TEST(TokenizerTest, EveryCharacterKeepsItsSourcePosition) {
  struct Case {
    std::string Document;
    bool KeepBlanks;
    std::string Expected;
  };
  // Holds 99 characters despite its name: the "y" added below is the hundredth, at offset 99, and
  // the next run starts with "z" at 100.
  const std::string hundred(99, 'x');
  // In the first case the second blank (offset 3) is dropped, and CR LF counts as one character at
  // the place of its CR, 6. With KeepBlanks both blanks stay and the line end is a CR. Inside a
  // quoted value a line end disappears, so NAME becomes "ab".
  const Case cases[] = {
      {"ab  cd\r\nef\tg", false, "text \"ab cd ef g\" @0,1,2,4,5,6,8,9,10,11; "},
      {"ab  cd\r\nef", true, "text \"ab  cd\\x0def\" @0,1,2,3,4,5,6,8,9; "},
      {"x<!-- c -->yz<!x>w", false, "text \"xyzw\" @0,11,12,17; "},
      {"ab&amp;cd&#65;e&bogus;", false,
       "text \"ab\" @0,1; text \"&\" @2; text \"cd\" @7,8; text \"A\" @9; text \"e\" @14; "
       "text \"&bogus\" @15,16,17,18,19,20; text \";\" @21; "},
      {"a\x01"
       "bc",
       false, "text \"a\" @0; char \"\\x01\" @1; text \"bc\" @2,3; "},
      {hundred + "yz w", false,
       "text \"" + hundred + "y\" @" +
           [&] {
             std::string p;
             for (int i = 0; i < 100; ++i) p += (i ? "," : "") + std::to_string(i);
             return p;
           }() +
           "; text \"z w\" @100,101,102; "},
      {"<a href=\"p<q&amp;r s\" title=x<y name='a\r\nb' id=\"c&lt;d\">t</a>", false,
       "<a> HREF=\"p<q&r s\" TITLE=\"x<y\" NAME=\"ab\" ID=\"c<d\"; text \"t\" @56; </a>; "},
      {"<p class=one\tstyle=\"a:b\">u v", false, "<p> CLASS=\"one\" STYLE=\"a:b\"; text \"u v\" @25,26,27; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Visible(c.Document));
    EXPECT_EQ(TokensWithPositions(c.Document, c.KeepBlanks), c.Expected);
  }
}

TEST(TokenizerTest, PreKeepsBlanksAndLineEnds) {
  THtmlTokenizer t;
  t.Start("a  b\r\n\r\nc");
  // Without this the two blanks would shrink to one and the line ends would become blanks.
  t.KeepBlanks = true;
  t.AdvanceChar();
  t.NextSymbol();
  EXPECT_EQ(t.Token.GetText(), "a  b\r\rc");
}

// Stands in for the form control: keeps the lines in the order they are handed over and notes
// whether RestoreDefault was called.
struct RecordingTextArea : TTextAreaTarget {
  std::vector<std::string> Lines;
  bool Restored = false;
  void AppendText(const std::string& line) override { Lines.push_back(line); }
  void RestoreDefault() override { Restored = true; }
};

TEST(TokenizerTest, TextAreaContents) {
  THtmlTokenizer t;
  t.Start("<textarea>a &lt;\nb</TEXTAREA >after");
  t.AdvanceChar();
  t.NextSymbol();
  ASSERT_EQ(t.Sy, syTextarea);
  RecordingTextArea area;
  t.ReadTextAreaText(area);
  // References are resolved, a line end is stored as CR LF with its line, and the last line has
  // none. The end tag is found in upper case and with a blank before its bracket.
  EXPECT_EQ(area.Lines, (std::vector<std::string>{"a <\r\n", "b"}));
  EXPECT_TRUE(area.Restored);
  t.NextSymbol();
  EXPECT_EQ(t.Token.GetText(), "after");

  // An end tag cut off by the end of the text is content, not a tag.
  t.Start("<textarea>x</texta");
  t.AdvanceChar();
  t.NextSymbol();
  RecordingTextArea cut;
  t.ReadTextAreaText(cut);
  EXPECT_EQ(cut.Lines, (std::vector<std::string>{"x</texta"}));
  t.NextSymbol();
  EXPECT_EQ(t.Sy, syEof);
}

TEST(TokenizerTest, ScriptContents) {
  THtmlTokenizer t;
  t.Start("<script language=js name=s>if (a<b) x();\n<!-- kept --></Script>after");
  t.AdvanceChar();
  t.NextSymbol();
  ASSERT_EQ(t.Sy, syScript);
  std::string name, language, contents;
  const TScriptHandler handler = [&](const std::string& n, const std::string& l, const std::string& c) {
    name = n;
    language = l;
    contents = c;
  };
  t.ReadScript(&handler);
  EXPECT_EQ(name, "s");
  EXPECT_EQ(language, "js");
  // Script text is kept raw: "<" and comments stay as written, and only the LF becomes CR LF.
  EXPECT_EQ(contents, "if (a<b) x();\r\n<!-- kept -->");
  // Left on, raw reading would spill over into the markup after the script.
  EXPECT_FALSE(t.RawMode);
  t.NextSymbol();
  EXPECT_EQ(t.Token.GetText(), "after");

  t.Start("<script>var s = '</b>';</script>x");
  t.AdvanceChar();
  t.NextSymbol();
  // Without a handler the contents are dropped but still read past, up to the real end tag: the
  // quoted </b> does not stop it.
  t.ReadScript(nullptr);
  t.NextSymbol();
  EXPECT_EQ(t.Token.GetText(), "x");
}

TEST(TokenizerTest, IncludeDirectivesReadTheHostsText) {
  THtmlTokenizer t;
  const std::string included = "<b>in</b><!--#again -->";
  std::string command;
  std::vector<std::string> params;
  int calls = 0;
  t.OnInclude = [&](const std::string& c, const std::vector<std::string>& p, const char*& buffer, int& size) {
    ++calls;
    command = c;
    params = p;
    // The pointer leads into a string declared outside the loop, so it stays valid while the
    // included text is read.
    buffer = included.data();
    size = static_cast<int>(included.size());
  };
  t.Start("x<!--#include file=\"a&amp;b.htm\" virtual=v size -->y");
  t.AdvanceChar();
  std::string seen;
  for (t.NextSymbol(); t.Sy != syEof; t.NextSymbol())
    seen += SymbolName(t.Sy) +
            (t.Token.Count() ? "(" + t.Token.GetText() + "@" + std::to_string(t.Token.PositionAt(0)) + ")" : "") + " ";
  EXPECT_EQ(calls, 1);  // a directive inside included text is an ordinary comment
  EXPECT_EQ(command, "include");
  // Quotes are removed and references resolved in each parameter, and a bare name gets an empty
  // value after its "=".
  EXPECT_EQ(params, (std::vector<std::string>{"file=a&b.htm", "virtual=v", "size="}));
  // Included characters do not move the source positions on.
  EXPECT_EQ(seen, "text(x@0) <b> text(in@50) </b> text(y@51) ");
}

TEST(TokenizerTest, IdsAreRegisteredWithTheirSourcePosition) {
  TIDNameList names;
  THtmlTokenizer t;
  // The list is declared before the tokenizer and so outlives it.
  t.IdNames = &names;
  t.Start("ab<p id=Top>x<span id=''>");
  t.AdvanceChar();
  do t.NextSymbol();
  while (t.Sy != syEof);
  // The empty ID adds no entry. The lookup below finds "Top" under "top", so case does not matter.
  ASSERT_EQ(names.Count(), 1);
  auto* pos = dynamic_cast<TChPosObj*>(names.Find("top"));
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->SourcePos, 11);  // the character after the value
}

TEST(TokenizerTest, CharacterSets) {
  THtmlTokenizer t;
  int cs = -1;
  // Takes either a whole META content value or a bare charset name, and sets the Windows charset
  // number: 204 is Russian, 0 ANSI, 128 Shift-JIS.
  EXPECT_TRUE(t.CharsetFromName("text/html; charset=windows-1251", cs));
  EXPECT_EQ(cs, 204);
  EXPECT_TRUE(t.CharsetFromName("ISO-8859-1", cs));
  EXPECT_EQ(cs, 0);
  EXPECT_FALSE(t.CharsetFromName("utf-8", cs));
  // EUC-JP converts the rest of the document once.
  t.Start(std::string("<meta>x\xb0\xa1"));
  t.AdvanceChar();
  t.NextSymbol();
  // Must come before the next NextSymbol, since it converts the text still to be read after the
  // META tag.
  EXPECT_TRUE(t.CharsetFromName("EUC-JP", cs));
  EXPECT_EQ(cs, 128);
  t.NextSymbol();
  EXPECT_EQ(t.Token.GetText(), "x\x88\x9f");
  // A text read in place is converted into a copy: the caller's stays as it was.
  const std::string page("<meta>x\xb0\xa1");
  THtmlTokenizer inPlace;
  // The page is declared before this tokenizer, so the text it views outlives it.
  inPlace.StartView(page);
  inPlace.AdvanceChar();
  inPlace.NextSymbol();
  EXPECT_TRUE(inPlace.CharsetFromName("EUC-JP", cs));
  inPlace.NextSymbol();
  EXPECT_EQ(inPlace.Token.GetText(), "x\x88\x9f");
  EXPECT_EQ(page, "<meta>x\xb0\xa1");
  // JIS 30 21 with the high bits set is EUC B0 A1, and both become 88 9F. The escape sequences
  // that switch sets leave nothing behind.
  EXPECT_EQ(THtmlTokenizer::JisToShiftJis("a\x1b$B\x30\x21\x1b(Bb"),
            "a\x88\x9f"
            "b");
  EXPECT_EQ(THtmlTokenizer::EucToShiftJis("x\xb0\xa1y"), "x\x88\x9fy");
}

TEST(TokenizerGoldenTest, SymbolDumpsOfSmallPages) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QX_FIXTURES) / "html" / "pages";
  int seen = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    // The stored dumps lie in the same folder as the pages.
    if (e.path().extension() != ".htm") continue;
    // Binary mode keeps CR LF pairs as stored, on which the source positions depend.
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    const std::string dump = DumpSymbols(page.str());
    fs::path golden = e.path();
    golden.replace_extension(".symbols");
    // The temporary stream closes at the end of this statement, so the file is complete when it is
    // read back. In an ordinary run a page with no stored dump compares with an empty text and
    // fails.
    if (std::getenv("QX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump;
    std::ifstream g(golden, std::ios::binary);
    std::stringstream expected;
    expected << g.rdbuf();
    EXPECT_EQ(dump, expected.str()) << e.path();
    ++seen;
  }
  // A folder without pages would otherwise pass with nothing compared.
  EXPECT_GE(seen, 3);
}

}  // namespace
}  // namespace qx::html
