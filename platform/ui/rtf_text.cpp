/*
 * Converts between RTF bytes and a QTextDocument by way of the model in rtf_model.h. Reading
 * parses the bytes into an rtf::Document, which DocumentBuilder replays through a text cursor;
 * writing has ModelBuilder walk the document's frames back into such a model for rtf::FormatRtf.
 * The model measures lengths in twips and fonts in half-points, the document in pixels and points,
 * so a formula changed in one direction needs its inverse changed in the other. Pictures live in
 * the document as named image resources that the text refers to.
 */
#include "platform/ui/rtf_text.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/rtf_model.h"

namespace qx {
namespace {

// Document units are pixels at 96 per inch: 15 twips each.
constexpr double kTwipsPerPixel = 15.0;

// Rounds to the nearest twip, halves away from zero: 1.5 pixels are 22.5 twips and give 23.
int ToTwips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }
double ToPixels(int twips) { return twips / kTwipsPerPixel; }

QString ToQString(const std::u16string& s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The length is passed along, so a null character inside the text does not end the copy.
std::u16string ToU16(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}

// ---- model -> document ------------------------------------------------------

QTextCharFormat ToCharFormat(const rtf::CharFormat& c) {
  QTextCharFormat f;
  if (!c.Font.empty()) f.setFontFamilies(QStringList{ToQString(c.Font)});
  // Half-points allow sizes such as 10.5 points, kept as 21.
  f.setFontPointSize(c.HalfPoints / 2.0);
  f.setFontWeight(c.Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(c.Italic);
  f.setFontUnderline(c.Underline);
  f.setFontStrikeOut(c.Strike);
  // This QColor constructor ignores the alpha bits, so a plain 0xRRGGBB value comes out opaque.
  if (c.Color) f.setForeground(QColor(static_cast<QRgb>(*c.Color)));
  if (c.Background) f.setBackground(QColor(static_cast<QRgb>(*c.Background)));
  // Qt wants the offset as a percentage of the font size, the model has it in half-points: 6 at a
  // size of 24 gives 25. The size test also prevents a division by zero.
  if (c.Offset != 0 && c.HalfPoints > 0) f.setBaselineOffset(100.0 * c.Offset / c.HalfPoints);
  if (c.VerticalAlign == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (c.VerticalAlign == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  return f;
}

QTextBlockFormat ToBlockFormat(const rtf::ParaFormat& p) {
  QTextBlockFormat f;
  switch (p.Alignment) {
    case rtf::Align::Left: f.setAlignment(Qt::AlignLeft); break;
    case rtf::Align::Right: f.setAlignment(Qt::AlignRight); break;
    case rtf::Align::Center: f.setAlignment(Qt::AlignHCenter); break;
    case rtf::Align::Justify: f.setAlignment(Qt::AlignJustify); break;
  }
  f.setLeftMargin(ToPixels(p.LeftIndent));
  f.setRightMargin(ToPixels(p.RightIndent));
  f.setTextIndent(ToPixels(p.FirstIndent));
  f.setTopMargin(ToPixels(p.SpaceBefore));
  f.setBottomMargin(ToPixels(p.SpaceAfter));
  return f;
}

// The stand-in for an embedded object that has no picture to show: a grey
// box of the object's size with a frame.
QImage PlaceholderImage(const rtf::Picture& pic) {
  // The lower bound keeps an object of zero size visible and leaves room for the frame; the upper
  // one limits the memory a huge stated size can take. 300 twips give 20 pixels.
  const int w = std::clamp(static_cast<int>(ToPixels(pic.WidthTwips)), 8, 2000);
  const int h = std::clamp(static_cast<int>(ToPixels(pic.HeightTwips)), 8, 2000);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(224, 224, 224));
  for (int x = 0; x < w; ++x) {
    image.setPixel(x, 0, qRgb(128, 128, 128));
    image.setPixel(x, h - 1, qRgb(128, 128, 128));
  }
  for (int y = 0; y < h; ++y) {
    image.setPixel(0, y, qRgb(128, 128, 128));
    image.setPixel(w - 1, y, qRgb(128, 128, 128));
  }
  return image;
}

// Fills a document from its start, keeping two pieces of state between blocks. blockFree_ is true
// while the cursor stands in a block that no paragraph has used yet, so the next one takes it over
// instead of leaving an empty line above itself. list_ is the list the last bulleted paragraph
// went into, or null. Both begin as an empty document needs them, so the document must be cleared
// first.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(QTextDocument& doc) : doc_(doc), cursor_(&doc) {}

  // One edit: the document is laid out once, when it is whole, not once per
  // paragraph (a view showing it would otherwise lay out every paragraph again
  // and again).
  void Build(const rtf::Document& model) {
    cursor_.beginEditBlock();
    for (const rtf::Block& b : model.Blocks) {
      if (b.IsTable()) {
        Table(b);
      } else {
        Paragraph(b.Para, true);
      }
    }
    cursor_.endEditBlock();
  }

 private:
  // Starts a paragraph: the free block the cursor stands in (the document's
  // first block, the block after a table or a cell's own block), else a new one.
  void Paragraph(const rtf::Paragraph& p, bool mayList) {
    const QTextBlockFormat bf = ToBlockFormat(p.Format);
    // The first run's format also becomes the block's own character format; a paragraph without
    // runs gets the default one.
    const QTextCharFormat first =
        p.Runs.empty() ? QTextCharFormat() : ToCharFormat(p.Runs.front().Format);
    if (blockFree_) {
      cursor_.setBlockFormat(bf);
      cursor_.setBlockCharFormat(first);
      blockFree_ = false;
    } else {
      cursor_.insertBlock(bf, first);
    }
    if (mayList && p.Format.Bullet) {
      // Bulleted paragraphs in a row share one list. Anything else between them resets the
      // pointer, so the next bullet opens a new list.
      if (list_) {
        list_->add(cursor_.block());
      } else {
        list_ = cursor_.createList(QTextListFormat::ListDisc);
      }
    } else {
      list_ = nullptr;
    }
    for (const rtf::Run& r : p.Runs) {
      if (r.Image) {
        Picture(*r.Image, ToCharFormat(r.Format));
      } else {
        cursor_.insertText(ToQString(r.Text), ToCharFormat(r.Format));
      }
    }
  }

  void Picture(const rtf::Picture& pic, const QTextCharFormat& around) {
    const QByteArray bytes(pic.Data.data(), static_cast<qsizetype>(pic.Data.size()));
    QImage image;
    if (pic.Kind == rtf::PictureKind::Placeholder) {
      image = PlaceholderImage(pic);
    } else if (!image.loadFromData(bytes) || image.isNull()) {
      return;  // a damaged picture is left out
    }
    // Names are unique in the process, so text read here may be pasted into
    // another document together with its pictures.
    static std::atomic<int> pictureCount{0};
    const QString name = QStringLiteral("rtf-picture-%1").arg(++pictureCount);
    // The resource is kept as a QImage, not as the file's bytes, so ModelBuilder later encodes it
    // as PNG even if it was read from a JPEG.
    doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.merge(around);
    f.setName(name);
    // A picture without a stated size is shown at its own size in pixels.
    f.setWidth(pic.WidthTwips > 0 ? ToPixels(pic.WidthTwips) : image.width());
    f.setHeight(pic.HeightTwips > 0 ? ToPixels(pic.HeightTwips) : image.height());
    cursor_.insertImage(f);
  }

  void Table(const rtf::Block& b) {
    int columns = 0;
    // Rows may differ in length; the widest sets the grid, and a shorter row leaves its last cells
    // empty.
    for (const rtf::Row& row : b.Rows) columns = std::max(columns, static_cast<int>(row.Cells.size()));
    // This also catches a table without rows, which keeps Rows.front() below valid.
    if (columns == 0) return;
    list_ = nullptr;
    QTextTableFormat tf;
    tf.setCellPadding(2);
    tf.setBorder(1);
    QList<QTextLength> widths;
    int left = 0;
    bool fixed = true;
    for (const rtf::Cell& cell : b.Rows.front().Cells) {
      // RightTwips is the cell's right edge, counted from the left of the row, so a width is the
      // difference from the edge before: edges 1500 and 4500 give 100 and 200 pixels. An edge that
      // does not advance makes the widths unusable.
      if (cell.RightTwips <= left) {
        fixed = false;
        break;
      }
      widths.append(QTextLength(QTextLength::FixedLength, ToPixels(cell.RightTwips - left)));
      left = cell.RightTwips;
    }
    // Only the first row is measured, so its widths apply only if it has a cell for each column;
    // otherwise Qt sizes the columns.
    if (fixed && widths.size() == columns) tf.setColumnWidthConstraints(widths);
    QTextTable* table = cursor_.insertTable(static_cast<int>(b.Rows.size()), columns, tf);
    for (int r = 0; r < static_cast<int>(b.Rows.size()); ++r) {
      const rtf::Row& row = b.Rows[static_cast<std::size_t>(r)];
      for (int c = 0; c < static_cast<int>(row.Cells.size()); ++c) {
        // Each new cell already holds one empty block, which its first paragraph takes over.
        cursor_ = table->cellAt(r, c).firstCursorPosition();
        blockFree_ = true;
        for (const rtf::Paragraph& p : row.Cells[static_cast<std::size_t>(c)].Paragraphs) {
          Paragraph(p, false);
        }
      }
    }
    // Leaves the table for the block that follows it; without this step the next paragraph would
    // land in the last cell.
    cursor_ = table->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    blockFree_ = true;
  }

  QTextDocument& doc_;
  QTextCursor cursor_;
  bool blockFree_ = true;
  QTextList* list_ = nullptr;
};

// ---- document -> model ------------------------------------------------------

class ModelBuilder {
 public:
  explicit ModelBuilder(const QTextDocument& doc) : doc_(doc) {}

  rtf::Document Build() {
    rtf::Document model;
    Frame(doc_.rootFrame(), model.Blocks);
    return model;
  }

 private:
  // Tables become blocks of their own. Other frames are walked recursively into the same list, so
  // their paragraphs keep their place in the text but the frame itself is not recorded.
  void Frame(QTextFrame* frame, std::vector<rtf::Block>& out) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
          out.push_back(Table(table));
        } else {
          Frame(child, out);
        }
      } else if (it.currentBlock().isValid()) {
        rtf::Block b;
        b.Para = Paragraph(it.currentBlock());
        out.push_back(std::move(b));
      }
    }
  }

  rtf::Block Table(QTextTable* table) {
    rtf::Block b;
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    for (int r = 0; r < table->rows(); ++r) {
      rtf::Row row;
      int right = 0;
      for (int c = 0; c < table->columns(); ++c) {
        rtf::Cell cell;
        if (c < widths.size() && widths[c].type() == QTextLength::FixedLength) {
          // Widths are summed back into right edges: 100 and 200 pixels give 1500 and 4500.
          right += ToTwips(widths[c].rawValue());
          cell.RightTwips = right;
        } else {
          right = 0;
        }
        const QTextTableCell tc = table->cellAt(r, c);
        // For a position covered by a merged cell, cellAt returns that merged cell. Comparing its
        // row and column writes the text once, at the top left, and leaves the other positions as
        // empty cells that keep the grid whole.
        if (tc.row() == r && tc.column() == c) {
          for (auto it = tc.begin(); !it.atEnd(); ++it) {
            if (it.currentBlock().isValid()) cell.Paragraphs.push_back(Paragraph(it.currentBlock()));
          }
        }
        row.Cells.push_back(std::move(cell));
      }
      b.Rows.push_back(std::move(row));
    }
    return b;
  }

  // What the format does not set for family, size, weight and italics comes from the document's
  // default font, so the model states the look the text really has.
  rtf::CharFormat CharFormat(const QTextCharFormat& f) const {
    rtf::CharFormat c;
    const QFont base = doc_.defaultFont();
    const QStringList families = f.hasProperty(QTextFormat::FontFamilies)
                                     ? f.fontFamilies().toStringList()
                                     : QStringList{};
    c.Font = ToU16(families.isEmpty() ? base.family() : families.front());
    double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
    // A font sized in pixels reports a point size of -1. At 96 per inch a pixel is 0.75 points, so
    // 16 pixels give 12 points, or 24 half-points.
    if (points <= 0) points = base.pixelSize() > 0 ? base.pixelSize() * 0.75 : 12.0;
    c.HalfPoints = std::max(2, static_cast<int>(std::lround(points * 2)));
    // The model knows only bold or not, so any weight from DemiBold up counts as bold.
    c.Bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold
                                                    : base.weight() >= QFont::DemiBold;
    c.Italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : base.italic();
    c.Underline = f.fontUnderline();
    c.Strike = f.fontStrikeOut();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
      // The mask strips the alpha byte, leaving 0xRRGGBB.
      c.Color = f.foreground().color().rgb() & 0xFFFFFF;
    }
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
      c.Background = f.background().color().rgb() & 0xFFFFFF;
    }
    if (f.hasProperty(QTextFormat::TextBaselineOffset)) {
      // The inverse of ToCharFormat: 25 percent at 24 half-points gives 6 again.
      c.Offset = static_cast<int>(std::lround(f.baselineOffset() * c.HalfPoints / 100.0));
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) c.VerticalAlign = 1;
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) c.VerticalAlign = 2;
    return c;
  }

  // A resource may be held as file bytes, a QImage or a QPixmap. If none of these yields an image
  // the result is empty, and the caller leaves the picture out.
  std::optional<rtf::Picture> Picture(const QTextImageFormat& f) const {
    const QVariant res = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QByteArray bytes;
    QImage image;
    if (res.userType() == QMetaType::QByteArray) {
      bytes = res.toByteArray();
      image.loadFromData(bytes);
    } else if (res.userType() == QMetaType::QImage) {
      image = res.value<QImage>();
    } else if (res.userType() == QMetaType::QPixmap) {
      image = res.value<QPixmap>().toImage();
    }
    if (image.isNull()) return std::nullopt;
    rtf::Picture p;
    // PNG and JPEG bytes pass through unchanged, which avoids encoding them again. Other formats,
    // and images held without their bytes, are saved as PNG.
    if (bytes.startsWith("\x89PNG")) {
      p.Kind = rtf::PictureKind::Png;
    } else if (bytes.startsWith("\xFF\xD8")) {
      p.Kind = rtf::PictureKind::Jpeg;
    } else {
      // Drops bytes in another format before the PNG is written into the same array.
      bytes.clear();
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      p.Kind = rtf::PictureKind::Png;
    }
    p.Data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    p.WidthTwips = ToTwips(f.width() > 0 ? f.width() : image.width());
    p.HeightTwips = ToTwips(f.height() > 0 ? f.height() : image.height());
    return p;
  }

  rtf::Paragraph Paragraph(const QTextBlock& block) const {
    rtf::Paragraph p;
    const QTextBlockFormat bf = block.blockFormat();
    // The mask removes the vertical flags. Left has no test of its own and stays at the model's
    // default.
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight) p.Format.Alignment = rtf::Align::Right;
    if (a & Qt::AlignHCenter) p.Format.Alignment = rtf::Align::Center;
    if (a & Qt::AlignJustify) p.Format.Alignment = rtf::Align::Justify;
    p.Format.LeftIndent = ToTwips(bf.leftMargin());
    p.Format.RightIndent = ToTwips(bf.rightMargin());
    p.Format.FirstIndent = ToTwips(bf.textIndent());
    p.Format.SpaceBefore = ToTwips(bf.topMargin());
    p.Format.SpaceAfter = ToTwips(bf.bottomMargin());
    p.Format.Bullet = block.textList() != nullptr;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat cf = frag.charFormat();
      if (cf.isImageFormat()) {
        const QString text = frag.text();
        // Equal images side by side can share one fragment, with one replacement character for
        // each, so every such character gives a picture run.
        for (QChar ch : text) {
          if (ch != QChar::ObjectReplacementCharacter) continue;
          if (auto pic = Picture(cf.toImageFormat())) {
            rtf::Run r;
            r.Format = CharFormat(cf);
            r.Image = std::move(pic);
            p.Runs.push_back(std::move(r));
          }
        }
        continue;
      }
      rtf::Run r;
      r.Format = CharFormat(cf);
      r.Text = ToU16(frag.text());
      // Qt splits fragments on differences the model does not hold, such as weights 600 and 700,
      // which are both bold here. Joining equal neighbours avoids needless runs; a picture run is
      // never joined to text.
      if (!p.Runs.empty() && !p.Runs.back().Image && p.Runs.back().Format == r.Format) {
        p.Runs.back().Text += r.Text;
      } else {
        p.Runs.push_back(std::move(r));
      }
    }
    return p;
  }

  const QTextDocument& doc_;
};

}  // namespace

bool LooksLikeRtf(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
  // At the end of the input substr gives an empty view, so empty or blank bytes answer false.
  return bytes.substr(i, 5) == "{\\rtf";
}

bool ReadRtf(std::string_view rtf, QTextDocument& doc, std::string* error, std::string* cut) {
  rtf::Document model;
  if (cut) cut->clear();
  // Parsing comes before any change to the document, so a failure leaves its old content in place.
  if (!rtf::ParseRtf(rtf, model, error)) return false;
  if (cut && model.Cut) *cut = rtf::RichTextCutMessage();
  const bool undo = doc.isUndoRedoEnabled();
  // Switching undo off discards the history, so the user cannot undo past the load. The earlier
  // setting returns once the new content is in.
  doc.setUndoRedoEnabled(false);
  doc.clear();
  DocumentBuilder(doc).Build(model);
  doc.setUndoRedoEnabled(undo);
  return true;
}

std::string WriteRtf(const QTextDocument& doc) { return rtf::FormatRtf(ModelBuilder(doc).Build()); }

}  // namespace qx
