// The window-free RTF reader and writer: what the reader makes of formats,
// characters, tables and pictures, and that hostile input is refused or
// bounded, never followed off the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/rtf_model.h"

using namespace qx::rtf;

namespace {

Document Parse(const std::string& rtf) {
  Document doc;
  std::string error;
  EXPECT_TRUE(ParseRtf(rtf, doc, &error)) << error;
  return doc;
}

std::u16string TextOf(const Paragraph& p) {
  std::u16string s;
  for (const qx::rtf::Run& r : p.Runs) s += r.Text;
  return s;
}

}  // namespace

TEST(RtfReader, CharacterAndParagraphFormats) {
  const Document doc = Parse(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;}"
      "\\pard\\qc\\li720\\fi-360\\sb120\\f1\\fs32 Big {\\b\\i bold}{\\cf1\\ul red}{\\up6 up}\\par"
      "\\pard plain\\par}");
  ASSERT_EQ(doc.Blocks.size(), 2u);
  const Paragraph& p = doc.Blocks[0].Para;
  EXPECT_EQ(p.Format.Alignment, Align::Center);
  EXPECT_EQ(p.Format.LeftIndent, 720);
  EXPECT_EQ(p.Format.FirstIndent, -360);
  EXPECT_EQ(p.Format.SpaceBefore, 120);
  ASSERT_EQ(p.Runs.size(), 4u);
  EXPECT_EQ(p.Runs[0].Text, u"Big ");
  EXPECT_EQ(p.Runs[0].Format.Font, u"Times New Roman");
  EXPECT_EQ(p.Runs[0].Format.HalfPoints, 32);
  EXPECT_TRUE(p.Runs[1].Format.Bold && p.Runs[1].Format.Italic);
  EXPECT_EQ(p.Runs[2].Format.Color, 0xFF0000u);
  EXPECT_TRUE(p.Runs[2].Format.Underline);
  EXPECT_FALSE(p.Runs[2].Format.Bold);  // the group ended
  EXPECT_EQ(p.Runs[3].Format.Offset, 6);
  // \pard resets the paragraph but not the characters.
  EXPECT_EQ(doc.Blocks[1].Para.Format, ParaFormat{});
  EXPECT_EQ(doc.Blocks[1].Para.Runs[0].Format.HalfPoints, 32);
}

TEST(RtfReader, CharactersEscapesAndSkippedWords) {
  struct Case {
    const char* body;
    std::u16string text;
  } cases[] = {
      {"caf\\'e9 \\'80", u"caf\u00e9 \u20ac"},          // Windows-1252 bytes
      {"\\u8364? \\u-3913?x", u"\u20ac \uf0b7x"},          // \u with its fallback skipped
      {"\\uc2\\u8364\\'80\\'80z", u"\u20acz"},            // two fallback characters
      {"\\{a\\}\\\\", u"{a}\\"},
      {"a\\tab b\\line c", u"a\tb\u2028c"},
      {"x{\\*\\unknown hidden {deeper}}\\madeup12 y", u"xy"},
      {"{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt shown}}", u"shown"},
      {"{\\header head}{\\footnote note}body", u"body"},
      {"\\'zzq", u"q"},                                     // a bad hex escape is dropped
      // Text in the "Symbol" font is kept as the characters it shows.
      {"{\\f2 a\\'b3b}\\'b3", u"\u03B1\u2265\u03B2\u00B3"},
      {"{\\f3 \\u-3913?}\\u-3913?", u"\u2022\uF0B7"},
  };
  for (const Case& c : cases) {
    const Document doc = Parse(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f2\\fcharset2 Sym;}"
                                           "{\\f3\\fnil Symbol;}}") + c.body + "}");
    ASSERT_EQ(doc.Blocks.size(), 1u) << c.body;
    EXPECT_EQ(TextOf(doc.Blocks[0].Para), c.text) << c.body;
  }
}

TEST(RtfReader, TablesBecomeRowsOfCells) {
  const Document doc = Parse(
      "{\\rtf1 before\\par"
      "\\trowd\\cellx1000\\cellx3000\\pard\\intbl a\\cell\\pard\\intbl b1\\par b2\\cell\\row"
      "\\trowd\\cellx1000\\cellx3000\\pard\\intbl c\\cell\\pard\\intbl\\cell\\row"
      "\\pard after\\par}");
  ASSERT_EQ(doc.Blocks.size(), 3u);
  EXPECT_EQ(TextOf(doc.Blocks[0].Para), u"before");
  ASSERT_TRUE(doc.Blocks[1].IsTable());
  const auto& rows = doc.Blocks[1].Rows;
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].Cells.size(), 2u);
  EXPECT_EQ(rows[0].Cells[0].RightTwips, 1000);
  EXPECT_EQ(rows[0].Cells[1].RightTwips, 3000);
  ASSERT_EQ(rows[0].Cells[1].Paragraphs.size(), 2u);
  EXPECT_EQ(TextOf(rows[0].Cells[1].Paragraphs[0]), u"b1");
  EXPECT_EQ(TextOf(rows[0].Cells[1].Paragraphs[1]), u"b2");
  EXPECT_EQ(TextOf(rows[1].Cells[1].Paragraphs[0]), u"");
  EXPECT_EQ(TextOf(doc.Blocks[2].Para), u"after");
}

TEST(RtfReader, PicturesAndObjectResults) {
  // A picture's hex may hold white space and stray characters; \bin carries raw bytes.
  const Document doc = Parse(
      "{\\rtf1 a{\\pict\\pngblip\\picwgoal300\\pichgoal150 89 50\r\n4e-47}"
      "{\\pict\\wmetafile8 0102}"
      "{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}text hidden"
      "{\\result{\\pict\\jpegblip\\bin3 \xFF\xD8\xFF}}}b}");
  ASSERT_EQ(doc.Blocks.size(), 1u);
  const auto& runs = doc.Blocks[0].Para.Runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].Text, u"a");
  ASSERT_TRUE(runs[1].Image);
  EXPECT_EQ(runs[1].Image->Kind, PictureKind::Png);
  EXPECT_EQ(runs[1].Image->Data, "\x89PNG");
  EXPECT_EQ(runs[1].Image->WidthTwips, 300);
  EXPECT_EQ(runs[1].Image->HeightTwips, 150);
  ASSERT_TRUE(runs[2].Image);  // the object's result; the metafile is left out
  EXPECT_EQ(runs[2].Image->Kind, PictureKind::Jpeg);
  EXPECT_EQ(runs[2].Image->Data, "\xFF\xD8\xFF");
  EXPECT_EQ(runs[3].Text, u"b");

  // An object whose result cannot be shown keeps its place and size.
  const Document none = Parse("{\\rtf1 x{\\object\\objemb\\objw2880\\objh1440{\\*\\objdata 01}"
                              "{\\result{\\pict\\wmetafile8 0102}}}y}");
  const auto& held = none.Blocks.at(0).Para.Runs;
  ASSERT_EQ(held.size(), 3u);
  ASSERT_TRUE(held[1].Image);
  EXPECT_EQ(held[1].Image->Kind, PictureKind::Placeholder);
  EXPECT_EQ(held[1].Image->WidthTwips, 2880);
  EXPECT_EQ(held[1].Image->HeightTwips, 1440);
}

TEST(RtfReader, HostileInputIsRefusedOrBounded) {
  Document doc;
  std::string error;
  EXPECT_FALSE(ParseRtf("hello", doc, &error));
  EXPECT_FALSE(error.empty());

  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 100000; ++i) deep += '{';
  EXPECT_FALSE(ParseRtf(deep, doc, &error));
  EXPECT_NE(error.find("nested"), std::string::npos);

  std::string allowed = "{\\rtf1 ";
  for (int i = 0; i < kMaxGroupDepth - 2; ++i) allowed += '{';
  allowed += "deep";
  EXPECT_TRUE(ParseRtf(allowed, doc, &error));  // unclosed groups close at the end
  EXPECT_EQ(TextOf(doc.Blocks.at(0).Para), u"deep");

  // \bin longer than the input, negative, or huge: the reader stops at the end.
  for (const char* s : {"{\\rtf1 a\\bin99999999999 xyz}", "{\\rtf1 a\\bin-5 b}",
                        "{\\rtf1 a{\\pict\\pngblip\\bin4000000000 12}", "{\\rtf1 a\\",
                        "{\\rtf1 a\\'", "{\\rtf1 a\\u", "{\\rtf1 x}}}}"}) {
    EXPECT_TRUE(ParseRtf(s, doc, &error)) << s;
  }
  EXPECT_TRUE(ParseRtf("{\\rtf1 a\\bin-5 b}", doc, &error));
  EXPECT_EQ(TextOf(doc.Blocks.at(0).Para), u"ab");

  // A picture of odd or bad hex keeps what decodes; nothing reads past it.
  EXPECT_TRUE(ParseRtf("{\\rtf1 {\\pict\\pngblip 8g9z5}}", doc, &error));
  ASSERT_EQ(doc.Blocks.size(), 1u);
  EXPECT_EQ(doc.Blocks[0].Para.Runs.at(0).Image->Data, "\x89");

  // A short or inconsistent DIB is left out.
  EXPECT_TRUE(ParseRtf("{\\rtf1 {\\pict\\dibitmap0 28000000ffffffff}x}", doc, &error));
  EXPECT_EQ(doc.Blocks.at(0).Para.Runs.size(), 1u);
}

// A document longer than a window may hold is read up to its limit of
// paragraphs (cells' included) or of runs, and marked cut; one within both
// limits is whole.
TEST(RtfReader, ALongDocumentIsCutAtItsParagraphsOrRuns) {
  ScopedRichTextLimits limits({50, 200});
  Document doc;
  std::string paragraphs = "{\\rtf1 first\\par ";
  for (int i = 0; i < 500; ++i) paragraphs += "x\\par ";
  ASSERT_TRUE(ParseRtf(paragraphs + "LAST}", doc));
  EXPECT_TRUE(doc.Cut);
  EXPECT_EQ(doc.Blocks.size(), 50u);
  EXPECT_EQ(TextOf(doc.Blocks.front().Para), u"first");

  std::string cells = "{\\rtf1 ";
  for (int i = 0; i < 100; ++i) cells += "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row ";
  ASSERT_TRUE(ParseRtf(cells + "}", doc));
  EXPECT_TRUE(doc.Cut);
  std::size_t kept = 0;
  for (const Block& b : doc.Blocks)
    for (const Row& r : b.Rows)
      for (const Cell& c : r.Cells) kept += c.Paragraphs.size();
  EXPECT_LE(kept, 50u);

  std::string runs = "{\\rtf1 ";
  for (int i = 0; i < 1000; ++i) runs += i % 2 ? "\\b0 x" : "\\b x";
  ASSERT_TRUE(ParseRtf(runs + "}", doc));
  EXPECT_TRUE(doc.Cut);
  ASSERT_EQ(doc.Blocks.size(), 1u);
  EXPECT_EQ(doc.Blocks[0].Para.Runs.size(), 200u);

  ASSERT_TRUE(ParseRtf("{\\rtf1 a\\par {\\b b}\\par c}", doc));
  EXPECT_FALSE(doc.Cut);
  EXPECT_EQ(doc.Blocks.size(), 3u);
  EXPECT_NE(RichTextCutMessage().find("50 paragraphs"), std::string::npos);
}

TEST(RtfWriter, WritesWhatTheReaderReadsBack) {
  Document doc;
  Block title;
  title.Para.Format.Alignment = Align::Center;
  title.Para.Format.LeftIndent = 360;
  qx::rtf::Run r;
  r.Format.Font = u"Times New Roman";
  r.Format.HalfPoints = 28;
  r.Format.Bold = true;
  r.Format.Color = 0x0000FF;
  r.Text = u"Price {\u00e9} \u20ac \u0416\\\t";
  title.Para.Runs.push_back(r);
  qx::rtf::Run pic;
  pic.Image = Picture{PictureKind::Png, std::string("\x89PNG\0\x01", 6), 300, 150};
  pic.Format.Font = u"Times New Roman";
  title.Para.Runs.push_back(pic);
  doc.Blocks.push_back(title);
  Block table;
  Row row;
  Cell cell;
  cell.RightTwips = 1500;
  Paragraph cp;
  qx::rtf::Run cr;
  cr.Format.Font = u"Arial";
  cr.Text = u"cell";
  cp.Runs.push_back(cr);
  cell.Paragraphs.push_back(cp);
  row.Cells.push_back(cell);
  table.Rows.push_back(row);
  doc.Blocks.push_back(table);
  Block bullet;
  bullet.Para.Format.Bullet = true;
  bullet.Para.Runs.push_back(cr);
  // Text in the "Symbol" font comes back as it was, letters included.
  qx::rtf::Run symbols;
  symbols.Format.Font = u"Symbol";
  symbols.Text = u"a\u00D7\u2211! \u00B0";
  bullet.Para.Runs.push_back(symbols);
  doc.Blocks.push_back(bullet);

  const std::string rtf = FormatRtf(doc);
  EXPECT_NE(rtf.find("\\'e9"), std::string::npos);
  EXPECT_NE(rtf.find("\\'80"), std::string::npos);
  EXPECT_NE(rtf.find("\\u1046?"), std::string::npos);
  Document back;
  ASSERT_TRUE(ParseRtf(rtf, back));
  EXPECT_EQ(back, doc);
  EXPECT_EQ(FormatRtf(back), rtf);
}

// One wide row among thousands of narrow ones would make every row as wide
// when the table is shown: a long table goes on as the next one, keeping
// every row and cell.
TEST(RtfReader, ALongTableIsSplitSoNoTableGrowsPastItsCellLimit) {
  std::string rtf = "{\\rtf1\\ansi ";
  const int narrow = 5000;
  for (int i = 0; i < narrow; ++i) rtf += "\\trowd\\cellx1000 n\\cell\\row ";
  rtf += "\\trowd";
  for (int c = 0; c < kMaxTableColumns; ++c) rtf += "\\cellx" + std::to_string(100 * (c + 1));
  for (int c = 0; c < kMaxTableColumns; ++c) rtf += " w\\cell";
  rtf += "\\row }";
  Document doc;
  ASSERT_TRUE(ParseRtf(rtf, doc));
  std::size_t rows = 0, cells = 0;
  for (const Block& b : doc.Blocks) {
    if (!b.IsTable()) continue;
    std::size_t widest = 0;
    for (const Row& r : b.Rows) {
      widest = std::max(widest, r.Cells.size());
      cells += r.Cells.size();
    }
    EXPECT_LE(b.Rows.size() * widest, kMaxTableCells);
    rows += b.Rows.size();
  }
  EXPECT_EQ(rows, static_cast<std::size_t>(narrow + 1));
  EXPECT_EQ(cells, static_cast<std::size_t>(narrow + kMaxTableColumns));
}
