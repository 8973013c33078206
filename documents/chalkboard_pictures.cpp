// The chalkboard's pictures: its own help picture, the board picture as a
// Qt image and back, and how one shape or note is drawn on a picture.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "documents/chalkboard.h"
#include "documents/chalkboard_internal.h"
#include "engine/name_tables.h"
#include "platform/ui/font.h"
#include "platform/ui/qt_text.h"

namespace qx::documents {
// Turns an engine colour into an opaque Qt colour; the alpha part is not set, so it takes Qt's
// default of 255.
QColor ColorOf(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The index counts from 0 here and from 1 in the engine's table, hence the + 1: the sixteen grid
// colours 0 to 15 are asked for as 1 to 16.
TColor GridColor(int index) {
  const engine::RgbColor c = engine::ColorOfIndex(index + 1);
  return RGBColor(c.Red, c.Green, c.Blue);
}

// The two arcs of an ellipse outline centred at (cx, cy).
void DrawArcs(QPainter& p, int cx, int cy, int rx, int ry) {
  // The box is built from the radii, so centre (205, 168) with radii 28 and 17 gives a box at
  // (177, 151), 56 wide and 34 high.
  const QRect box(cx - rx, cy - ry, 2 * rx, 2 * ry);
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. One arc
  // runs from 135 to 315 degrees and the next from 315 round to 135, so together they close the
  // outline, and no brush fills the inside.
  p.drawArc(box, 135 * 16, 180 * 16);
  p.drawArc(box, 315 * 16, 180 * 16);
}

namespace {

// A size of zero or less falls back to 8 points, since Qt rejects such point sizes. Bold starts
// above 11: size 11 is plain, size 12 is bold.
QFont NoteFont(int size) {
  QFont f(ToQ(MapFontFace("Arial")));
  f.setPointSize(size > 0 ? size : 8);
  f.setBold(size > 11);
  return f;
}

QPen ShapePen(const DrawingNotes& s) {
  QPen pen(ColorOf(s.Color));
  // Sizes below 1 are raised to 1, so a shape without a stored size still shows as a thin line.
  pen.setWidth(std::max(1, s.Size));
  return pen;
}

}  // namespace

// ---- pictures ----

QImage ChalkboardHelpPicture() {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  // A band of the 16 colours along the left, as the side panel shows them.
  for (int i = 0; i < 16; ++i) p.fillRect(0, i * 12 + 4, 14, 11, ColorOf(GridColor(i)));
  p.setPen(ColorOf(clNavy));
  QFont title(ToQ(MapFontFace("Arial")));
  title.setPixelSize(22);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(20, 6, 276, 30), Qt::AlignCenter, "VerazUroru");
  QFont body(ToQ(MapFontFace("Arial")));
  body.setPixelSize(12);
  p.setFont(body);
  p.setPen(Qt::black);
  p.drawText(QRect(24, 40, 270, 100), Qt::AlignLeft | Qt::TextWordWrap,
             "Paste a picture from the clipboard, then paint on it, draw lines, rectangles, "
             "ellipses and circles, and place notes. Dry Paint fixes the shapes; Save stores "
             "the picture as a PNG file.");
  // A few shapes in the tools' own colours.
  p.setPen(QPen(ColorOf(clRed), 2));
  p.drawLine(30, 150, 90, 185);
  p.setPen(QPen(ColorOf(clBlue), 2));
  p.drawRect(110, 150, 50, 35);
  p.setPen(QPen(ColorOf(clGreen), 2));
  DrawArcs(p, 205, 168, 28, 17);
  p.setPen(Qt::black);
  p.setBrush(ColorOf(clYellow));
  p.drawRect(245, 155, 45, 22);
  p.drawText(QRect(245, 155, 45, 22), Qt::AlignCenter, "Note");
  // Painting must be over before the image is read for the conversion below.
  p.end();
  // Held to the 16 standard colours.
  QVector<QRgb> table;
  // The table comes from GridColor, so the picture is held to the same colours as the band drawn
  // on its left. Pixels in between, such as smoothed edges of letters, go to a table colour, and
  // the second conversion brings the result back to 32 bits a pixel.
  for (int i = 0; i < 16; ++i) table.push_back(ColorOf(GridColor(i)).rgb());
  return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither)
      .convertToFormat(QImage::Format_RGB32);
}

// An empty board picture becomes a null image, and FromImage turns a null image back into an empty
// picture. Rows are copied one at a time, because the image decides itself where each of its rows
// begins, while Pixels holds the rows without gaps.
QImage ToImage(const TBoardPicture& picture) {
  if (picture.Empty()) return {};
  QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
  for (int y = 0; y < picture.Height; ++y)
    std::memcpy(image.scanLine(y), picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width,
                static_cast<std::size_t>(picture.Width) * 4);
  return image;
}

TBoardPicture FromImage(const QImage& source) {
  TBoardPicture picture;
  if (source.isNull()) return picture;
  // The conversion makes each pixel four bytes whatever the source format was; the row copies
  // below depend on that.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  picture.Width = image.width();
  picture.Height = image.height();
  // The width is widened before the multiplication, so the product is not formed in int.
  picture.Pixels.resize(static_cast<std::size_t>(picture.Width) * picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    std::memcpy(picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width, image.constScanLine(y),
                static_cast<std::size_t>(picture.Width) * 4);
  return picture;
}

// The shape is changed as well as read: ellipses and circles store their radii in it, and notes
// are handed to PlaceNote before their box is read. Call it with the shape that is kept, not with
// a copy, or those values are lost.
void DrawShape(QImage& picture, DrawingNotes& s) {
  if (s.Kind == DrawTool::Fill) {
    // The fill writes pixels directly as 32-bit values, so other formats are converted first. This
    // happens before a painter is opened on the picture, as the conversion replaces the image.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
      picture = picture.convertToFormat(QImage::Format_RGB32);
    // The row step is passed in pixels, hence bytes per line divided by 4. X1 and Y1 give the
    // starting point.
    FloodFill(reinterpret_cast<std::uint32_t*>(picture.bits()), picture.width(), picture.height(),
              static_cast<int>(picture.bytesPerLine() / 4), s.X1, s.Y1, ColorOf(s.Color).rgb());
    return;
  }
  QPainter p(&picture);
  switch (s.Kind) {
    case DrawTool::Line:
      p.setPen(ShapePen(s));
      p.drawLine(s.X1, s.Y1, s.X2, s.Y2);
      break;
    case DrawTool::CenteredRect:
    case DrawTool::CornerRect: {
      p.setPen(ShapePen(s));
      // Both rectangle kinds read the Box fields, which must be set before the call. The first
      // corner is repeated as the fifth point to close the outline; a polyline leaves the inside
      // untouched.
      const QPoint corners[] = {{s.BoxLeft, s.BoxTop},
                                {s.BoxRight, s.BoxTop},
                                {s.BoxRight, s.BoxBottom},
                                {s.BoxLeft, s.BoxBottom},
                                {s.BoxLeft, s.BoxTop}};
      p.drawPolyline(corners, 5);
      break;
    }
    case DrawTool::Ellipse:
    case DrawTool::Circle: {
      // The first point is the centre. For an ellipse the two distances are the radii; for a
      // circle the straight distance is. From (10, 10) to (13, 14) an ellipse gets 3 and 4, a
      // circle 5.
      int rx = std::abs(s.X2 - s.X1), ry = std::abs(s.Y2 - s.Y1);
      if (s.Kind == DrawTool::Circle) {
        const double dx = s.X2 - s.X1, dy = s.Y2 - s.Y1;
        rx = ry = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
      }
      s.RadiusX = rx, s.RadiusY = ry;
      p.setPen(ShapePen(s));
      DrawArcs(p, s.X1, s.Y1, rx, ry);
      break;
    }
    default:
      // Kinds that are neither a shape above nor a note draw nothing.
      if (IsNoteTool(s.Kind)) {
        const QFont font = NoteFont(s.Size);
        const QFontMetrics fm(font);
        const QString text = ToQ(s.Text);
        // The box is asked for 10 pixels wider and 8 higher than the text, which leaves the
        // margins of 5 and 4 on each side that textBox uses below. The Box fields are read after
        // this call.
        PlaceNote(s, fm.horizontalAdvance(text) + 10, fm.height() + 8);
        p.setFont(font);
        p.setPen(ColorOf(s.Color));
        // The connecting line comes first, so the filled box and the text ground cover whatever
        // part of it runs beneath them.
        if (s.LineFlag > 0) p.drawLine(s.X1, s.Y1, s.X2, s.Y2);
        const QRect box(s.BoxLeft, s.BoxTop, s.BoxRight - s.BoxLeft, s.BoxBottom - s.BoxTop);
        if (s.BoxFlag > 0) {
          p.setBrush(ColorOf(s.Background));
          p.drawRect(box);
        }
        const QRect textBox(s.BoxLeft + 5, s.BoxTop + 4, fm.horizontalAdvance(text), fm.height());
        // The ground is painted behind the words even when no box is wanted, so an unboxed note
        // still stands on its own background.
        p.fillRect(textBox, ColorOf(s.Background));
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, text);
      }
      break;
  }
}

}  // namespace qx::documents
