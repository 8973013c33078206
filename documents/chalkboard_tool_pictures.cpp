// The chalkboard's button pictures: one 16 by 16 picture for each drawing
// tool and each command of the "Input / Output" bar, drawn here on a clear
// ground, as a painting program shows its tools.
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <functional>
#include <map>

#include "documents/chalkboard_internal.h"
#include "documents/tool_buttons.h"

namespace qx::documents {

namespace {

// The painters below read these colours when they run, not when the table is built.
const QColor kInk(0, 0, 0), kNavy(0, 0, 128), kRed(192, 0, 0), kBlue(0, 64, 224), kYellow(255, 224, 0),
    kBrown(128, 64, 0), kGrey(128, 128, 128), kSilver(192, 192, 192), kWhite(255, 255, 255), kPink(255, 160, 176);

// A capital A of lines, 7 pixels wide, its foot at (x, y).
void LetterA(QPainter& p, int x, int y, const QColor& c) {
  // Each leg is drawn twice, one pixel apart, to make it heavier. The letter takes nine rows: with
  // its foot at y 13 it reaches up to y 5. The painter keeps this pen afterwards.
  p.setPen(QPen(c, 1));
  p.drawLine(x, y, x + 3, y - 8);
  p.drawLine(x + 1, y, x + 4, y - 8);
  p.drawLine(x + 3, y - 8, x + 6, y);
  p.drawLine(x + 4, y - 8, x + 7, y);
  p.drawLine(x + 2, y - 3, x + 5, y - 3);
}

void Arrow(QPainter& p, QPoint tip, int dx, int dy, const QColor& c) {
  // A filled head pointing along (dx, dy), one of the four directions.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // Swapping the two parts gives the sideways direction for upright and level arrows; for a
  // slanting one the head would collapse. With tip (7, 0) and direction (0, -1) the base corners
  // fall at (4, 3) and (10, 3).
  const QPoint side(dy, dx);
  p.drawPolygon(QPolygon({tip, tip - QPoint(dx, dy) * 3 + side * 3, tip - QPoint(dx, dy) * 3 - side * 3}));
}

// A sheet 9 by 12 pixels with its upper right corner folded by 3. Placed at (6, 3) it ends at (15,
// 15), the last pixel of a button picture, so it can't be moved further right or down. The ink pen
// and white brush stay set for the caller.
void Page(QPainter& p, int x, int y) {
  p.setPen(kInk);
  p.setBrush(kWhite);
  p.drawPolygon(
      QPolygon({QPoint(x, y), QPoint(x + 6, y), QPoint(x + 9, y + 3), QPoint(x + 9, y + 12), QPoint(x, y + 12)}));
  p.drawLine(x + 6, y, x + 6, y + 3);
  p.drawLine(x + 6, y + 3, x + 9, y + 3);
}

using TPainterFn = std::function<void(QPainter&)>;

// Built once, on the first call, and kept for the life of the program. The keys are the buttons'
// hints, compared character by character, so a hint changed in one place needs the same change
// here or the lookup finds nothing. Each painter gets a fresh painter and sets its own pen and
// brush.
const std::map<std::string, TPainterFn>& Pictures() {
  static const std::map<std::string, TPainterFn> pictures = {
      // ---- the drawing tools
      {"Paint",
       [](QPainter& p) {
         p.setPen(QPen(kBrown, 2));
         p.drawLine(14, 1, 8, 7);
         p.fillRect(6, 7, 3, 3, kGrey);
         // Without a pen the bristles get no outline, which would swallow most of so small a
         // shape.
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawPolygon(QPolygon({QPoint(6, 9), QPoint(2, 13), QPoint(1, 15), QPoint(4, 14), QPoint(8, 10)}));
       }},
      {"Erase",
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(kPink);
         p.drawPolygon(QPolygon({QPoint(1, 10), QPoint(8, 3), QPoint(14, 7), QPoint(7, 14)}));
         p.setBrush(kWhite);
         // The white half is laid over the pink block: it shares the two lower left corners, and
         // its other two lie about halfway along the long sides.
         p.drawPolygon(QPolygon({QPoint(1, 10), QPoint(4, 7), QPoint(10, 11), QPoint(7, 14)}));
         p.drawLine(9, 15, 15, 15);
       }},
      {"Fill Area with Color",
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(kSilver);
         p.drawPolygon(QPolygon({QPoint(2, 7), QPoint(7, 2), QPoint(12, 7), QPoint(7, 12)}));
         p.setPen(Qt::NoPen);
         p.setBrush(kRed);
         p.drawPolygon(QPolygon({QPoint(12, 7), QPoint(14, 11), QPoint(15, 14), QPoint(13, 15), QPoint(12, 12)}));
         // The paint's surface is drawn last so that it shows over the silver can.
         p.fillRect(3, 7, 9, 1, kRed);
       }},
      {"Draw Line",
       [](QPainter& p) {
         p.setPen(QPen(kInk, 2));
         p.drawLine(2, 13, 13, 2);
         p.fillRect(1, 13, 3, 3, kRed);
         p.fillRect(12, 0, 3, 3, kRed);
       }},
      {"Draw Centered Rectangle",
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(Qt::NoBrush);
         p.drawRect(1, 3, 13, 9);
         // The red cross marks the centre, which sets this button apart from the one for
         // rectangles drawn by corners.
         p.setPen(kRed);
         p.drawLine(5, 7, 10, 7);
         p.drawLine(7, 5, 7, 10);
       }},
      {"Draw Ellipse",
       [](QPainter& p) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(Qt::NoBrush);
         // The same arcs that draw ellipses on the board itself, here with radii 7 and 4 about (7,
         // 7).
         DrawArcs(p, 7, 7, 7, 4);
       }},
      {"Draw Circle",
       [](QPainter& p) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(Qt::NoBrush);
         DrawArcs(p, 7, 7, 6, 6);
         p.fillRect(7, 7, 1, 1, kRed);
       }},
      {"Draw Rectangle Using Corners",
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(Qt::NoBrush);
         p.drawRect(2, 3, 11, 9);
         // The red squares sit on two opposite corners: the outline runs from (2, 3) to (13, 12),
         // and these 3 by 3 squares have their middles exactly there.
         p.fillRect(1, 2, 3, 3, kRed);
         p.fillRect(12, 11, 3, 3, kRed);
       }},
      {"Text", [](QPainter& p) { LetterA(p, 4, 13, kInk); }},
      {"Highlighted Text",
       [](QPainter& p) {
         // The yellow must come before the letter, which it would otherwise cover.
         p.fillRect(1, 3, 14, 12, kYellow);
         LetterA(p, 4, 13, kInk);
       }},
      {"Boxed Text",
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(kWhite);
         p.drawRect(1, 2, 13, 12);
         // The foot is one row higher than on the plain text button, to keep clear of the box's
         // lower edge at y 14.
         LetterA(p, 4, 12, kBlue);
       }},
      {"Boxed Text with Connecting Line",
       [](QPainter& p) {
         p.setPen(kInk);
         p.drawLine(1, 14, 6, 9);
         p.fillRect(0, 13, 3, 3, kRed);
         p.setBrush(kWhite);
         p.drawRect(6, 1, 9, 9);
         p.setPen(kBlue);
         // LetterA needs nine rows and this box has eight inside it, y 2 to 9, so a smaller A is
         // drawn from single lines.
         p.drawLine(8, 8, 10, 3);
         p.drawLine(10, 3, 12, 8);
         p.drawLine(9, 6, 11, 6);
       }},
      {"Edit Text",
       [](QPainter& p) {
         // The letter starts at x 1 and ends at x 8, leaving the columns from 10 on for the text
         // cursor.
         LetterA(p, 1, 13, kInk);
         p.setPen(QPen(kRed, 1));
         p.drawLine(12, 2, 12, 14);
         p.drawLine(10, 2, 14, 2);
         p.drawLine(10, 14, 14, 14);
       }},
      {"Move Drawing Element",
       [](QPainter& p) {
         p.setPen(QPen(kNavy, 2));
         p.drawLine(7, 3, 7, 12);
         p.drawLine(3, 7, 12, 7);
         // The heads come after the lines, since Arrow leaves the painter without a pen. Their
         // tips touch the edges at 0 and 15.
         Arrow(p, QPoint(7, 0), 0, -1, kNavy);
         Arrow(p, QPoint(7, 15), 0, 1, kNavy);
         Arrow(p, QPoint(0, 7), -1, 0, kNavy);
         Arrow(p, QPoint(15, 7), 1, 0, kNavy);
       }},
      {"Delete Drawing Element",
       [](QPainter& p) {
         p.setPen(QPen(kRed, 3));
         p.drawLine(3, 3, 12, 12);
         p.drawLine(12, 3, 3, 12);
       }},
      // ---- the "Input / Output" bar
      {"Paste From Clipbaord",
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(kBrown);
         p.drawRect(1, 2, 10, 12);
         p.fillRect(4, 1, 4, 3, kSilver);
         // The page goes on last, over the lower right of the clipboard.
         Page(p, 6, 3);
       }},
      {"Copy to Clipboard",
       [](QPainter& p) {
         Page(p, 1, 1);
         // The second page is opaque and hides part of the first, so the order makes the one in
         // front.
         Page(p, 6, 3);
       }},
      {"Cut to Clipboard",
       [](QPainter& p) {
         p.setPen(QPen(kGrey, 1));
         p.drawLine(5, 1, 9, 9);
         p.drawLine(10, 1, 6, 9);
         p.setPen(QPen(kInk, 1));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(2, 9, 4, 4);
         p.drawEllipse(9, 9, 4, 4);
       }},
      {"Create a new file",
       [](QPainter& p) {
         Page(p, 3, 1);
         // The yellow patch covers the page's lower right corner, so it has to follow the page.
         p.fillRect(11, 11, 4, 4, kYellow);
       }},
      {"Open an existing file",
       [](QPainter& p) {
         p.setPen(kInk);
         // The folder's back is a lighter brown; the yellow front is drawn over it afterwards.
         p.setBrush(kBrown.lighter(170));
         p.drawPolygon(
             QPolygon({QPoint(1, 3), QPoint(5, 3), QPoint(6, 5), QPoint(12, 5), QPoint(12, 13), QPoint(1, 13)}));
         p.setBrush(kYellow);
         p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(4, 7), QPoint(15, 7), QPoint(12, 13)}));
       }},
      {"Dry Paint",
       [](QPainter& p) {
         // A sun: the paint dries.
         p.setPen(QPen(kRed, 1));
         p.drawLine(7, 0, 7, 2);
         p.drawLine(7, 13, 7, 15);
         p.drawLine(0, 7, 2, 7);
         p.drawLine(13, 7, 15, 7);
         p.drawLine(2, 2, 3, 3);
         p.drawLine(12, 12, 13, 13);
         p.drawLine(12, 2, 11, 3);
         p.drawLine(2, 12, 3, 11);
         p.setPen(kRed);
         // The disc follows the rays and is filled.
         p.setBrush(kYellow);
         p.drawEllipse(4, 4, 7, 7);
       }},
      {"Undo Paint Since Last Dry",
       [](QPainter& p) {
         p.setPen(QPen(kBlue, 2));
         p.setBrush(Qt::NoBrush);
         // Angles are in sixteenths of a degree and a negative span runs clockwise: from the top,
         // 90 degrees, through 240 degrees to the lower left. The head drawn next points left from
         // the arc's upper end.
         p.drawArc(QRect(3, 4, 10, 9), 90 * 16, -240 * 16);
         Arrow(p, QPoint(4, 4), -1, 0, kBlue);
       }},
  };
  return pictures;
}

}  // namespace

// Returns a 16 by 16 picture for a button's hint, or a null image when the hint is unknown, so a
// caller can test the result with isNull.
QImage ChalkboardToolPicture(const std::string& hint) {
  // Saving and printing look as in the browsing windows.
  if (hint == "Save current file") return ClearToolPicture("disk");
  if (hint == "Print current file") return ClearToolPicture("print");
  QImage img(16, 16, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels; the clear fill is what makes the ground transparent, and
  // it needs the alpha channel of ARGB32.
  img.fill(Qt::transparent);
  const auto& pictures = Pictures();
  const auto it = pictures.find(hint);
  if (it == pictures.end()) return QImage();
  QPainter p(&img);
  // At this size smoothing would blur the one-pixel lines.
  p.setRenderHint(QPainter::Antialiasing, false);
  it->second(p);
  return img;
}

}  // namespace qx::documents
