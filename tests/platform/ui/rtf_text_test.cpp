// RTF in and out of QTextDocument: the golden report reads and writes back
// to the same bytes, an embedded PNG survives a round trip, tables become
// Qt tables, and bad input leaves the document as it was.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/rtf_text.h"

using namespace qx;

namespace {

// A file that cannot be opened gives an empty string, which the golden test relies on to notice a
// missing file. Binary mode keeps the line ends as they are, since the results are compared byte
// for byte.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(QX_FIXTURES) + "/rtf/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first image of the document and its shown size.
QImage FirstImage(const QTextDocument& doc, QSizeF* shown = nullptr) {
  // Blocks and their fragments are walked in document order. Without an image the result is a null
  // QImage and the shown size is left untouched.
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!f.isImageFormat()) continue;
      const QTextImageFormat img = f.toImageFormat();
      // The size comes from the format, not from the pixels, so a picture shown scaled reports its
      // scaled size.
      if (shown) *shown = QSizeF(img.width(), img.height());
      const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(img.name()));
      // A document resource may be held as a decoded QImage or as the encoded bytes of the file;
      // both are accepted.
      return v.userType() == QMetaType::QImage ? v.value<QImage>() : QImage::fromData(v.toByteArray());
    }
  }
  return {};
}

// Encodes the image in memory and gives it as hex digits, the form in which a \pict group carries
// its data.
std::string PngHex(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toHex().toStdString();
}

}  // namespace

TEST(RtfText, GoldenReportRoundTrip) {
  QTextDocument doc;
  std::string error;
  ASSERT_TRUE(ReadRtf(ReadFixture("report.rtf"), doc, &error)) << error;
  const std::string golden = ReadFixture("report_written.rtf");
  // Without a golden file the run still fails after writing the candidate, so a missing file
  // cannot pass unnoticed.
  if (golden.empty()) {
    // A new golden file is written beside the build for review.
    std::ofstream(std::string(QX_BINARY_DIR) + "/report_written.rtf", std::ios::binary) << WriteRtf(doc);
    FAIL() << "no golden file";
  }
  EXPECT_EQ(WriteRtf(doc), golden);

  // What the writer wrote reads back to the same document.
  QTextDocument again;
  ASSERT_TRUE(ReadRtf(golden, again, &error)) << error;
  EXPECT_EQ(WriteRtf(again), golden);
  EXPECT_EQ(again.toPlainText(), doc.toPlainText());
}

TEST(RtfText, FormatsReachTheDocument) {
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(ReadFixture("report.rtf"), doc));
  const QTextBlock title = doc.begin();
  EXPECT_EQ(title.text(), "Model report");
  EXPECT_TRUE(title.blockFormat().alignment() & Qt::AlignHCenter);
  const QTextCharFormat tf = title.begin().fragment().charFormat();
  EXPECT_EQ(tf.fontFamilies().toStringList().value(0), "Times New Roman");
  EXPECT_DOUBLE_EQ(tf.fontPointSize(), 16.0);
  EXPECT_EQ(tf.fontWeight(), QFont::Bold);

  const QTextBlock second = title.next();
  EXPECT_DOUBLE_EQ(second.blockFormat().leftMargin(), 48.0);  // 720 twips
  EXPECT_DOUBLE_EQ(second.blockFormat().textIndent(), -24.0);
  // A fragment is a run of text in one format, so the coloured word has to stand as a fragment of
  // its own; the flag stays false if it was merged with its neighbours.
  bool sawRed = false;
  for (auto it = second.begin(); !it.atEnd(); ++it) {
    if (it.fragment().text() == "red") {
      sawRed = it.fragment().charFormat().foreground().color() == QColor(255, 0, 0);
    }
  }
  EXPECT_TRUE(sawRed);
  EXPECT_TRUE(second.next().text().startsWith(QString::fromUtf16(u"Price\u00e9s \u20ac 5 and \u20ac")));

  int bullets = 0;
  QTextTable* table = nullptr;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.textList()) ++bullets;
    QTextCursor c(b);
    // currentTable is null outside a table, so this keeps the first table met.
    if (!table) table = c.currentTable();
  }
  EXPECT_EQ(bullets, 2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 2);
  QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
  // Selects the whole cell from its first to its last position. selectedText marks the break
  // between blocks with a paragraph separator, so the cell holds two paragraphs.
  cell.setPosition(table->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
  EXPECT_EQ(cell.selectedText(), QString("y = a + b") + QChar::ParagraphSeparator + "c");
  EXPECT_TRUE(doc.toPlainText().contains("link text end"));
}

TEST(RtfText, EmbeddedPngSurvivesARoundTrip) {
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  // One odd pixel away from the centre shows that the picture is neither flipped nor shifted.
  picture.setPixel(1, 2, qRgb(250, 5, 5));
  const std::string rtf = "{\\rtf1\\ansi before {\\pict\\pngblip\\picw4\\pich3\\picwgoal120\\pichgoal90 " +
                          PngHex(picture) + "} after\\par}";
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(rtf, doc));
  QSizeF shown;
  QImage read = FirstImage(doc, &shown);
  ASSERT_FALSE(read.isNull());
  // 120 / 15 by 90 / 15 gives 8 by 6, twice the 4 by 3 pixels of the picture, so the goal size
  // cannot be mistaken for the pixel size.
  EXPECT_EQ(shown, QSizeF(8, 6));  // 120 by 90 twips
  EXPECT_EQ(read.pixel(1, 2), qRgb(250, 5, 5));
  // An inline image takes up one character in the plain text.
  EXPECT_EQ(doc.toPlainText(), QString("before ") + QChar::ObjectReplacementCharacter + " after");

  const std::string written = WriteRtf(doc);
  EXPECT_NE(written.find("\\pngblip"), std::string::npos);
  QTextDocument back;
  ASSERT_TRUE(ReadRtf(written, back));
  QSizeF shownBack;
  const QImage again = FirstImage(back, &shownBack);
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(shownBack, shown);
  EXPECT_EQ(again.pixel(1, 2), qRgb(250, 5, 5));
  EXPECT_EQ(again.pixel(0, 0), QColor(10, 200, 30).rgb());
}

TEST(RtfText, AnImageInsertedInQtIsWrittenAsPng) {
  QTextDocument doc;
  QImage picture(5, 5, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  doc.addResource(QTextDocument::ImageResource, QUrl("pasted"), picture);
  QTextCursor c(&doc);
  c.insertText("x");
  // The format names the resource but sets no width or height, so the shown size read back has to
  // come from the picture's own 5 by 5 pixels.
  QTextImageFormat f;
  f.setName("pasted");
  c.insertImage(f);
  QTextDocument back;
  ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
  QSizeF shown;
  EXPECT_EQ(FirstImage(back, &shown).pixel(2, 2), QColor(Qt::blue).rgb());
  EXPECT_EQ(shown, QSizeF(5, 5));
}

TEST(RtfText, BadInputLeavesTheDocumentAlone) {
  QTextDocument doc;
  doc.setPlainText("keep me");
  std::string error;
  EXPECT_FALSE(ReadRtf("plain words", doc, &error));
  EXPECT_FALSE(error.empty());
  // 5000 groups opened inside one another and never closed must be refused with an error, not
  // followed until the stack runs out.
  std::string deep = "{\\rtf1 ";
  deep.append(5000, '{');
  EXPECT_FALSE(ReadRtf(deep, doc, &error));
  // Checked after both refusals, so neither may have cleared or partly filled the document.
  EXPECT_EQ(doc.toPlainText(), "keep me");

  // A picture whose bytes do not decode is left out; the text stays.
  ASSERT_TRUE(ReadRtf("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000zz}b}", doc, &error));
  // A successful read replaces what the document held: "keep me" is gone, and the letters on both
  // sides of the dropped picture join up.
  EXPECT_EQ(doc.toPlainText(), "ab");
}

// The reader's fuzz seeds and every crash input found so far, through the
// document side too: read, written and read again.
TEST(RtfText, FuzzInputsReadIntoADocument) {
  int count = 0;
  for (const std::string& dir : {std::string(QX_FIXTURES) + "/fuzz/rtf_reader",
                                std::string(QX_SOURCE_DIR) + "/fuzz/crashes/rtf_reader"}) {
    // A folder that does not exist is passed over; the count at the end keeps the test from
    // succeeding with next to no inputs.
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      QTextDocument doc;
      // Refusing an input is a valid outcome. Only an input that was accepted has to be written as
      // RTF the reader takes again.
      if (ReadRtf(bytes.str(), doc)) {
        QTextDocument again;
        EXPECT_TRUE(ReadRtf(WriteRtf(doc), again)) << entry.path();
      }
      // Refused inputs count too, since the count tells how many files were tried.
      ++count;
    }
  }
  EXPECT_GE(count, 4);
}
