/*
 * Draws coloured stretches over a plain text edit once the edit has painted itself. Each paint
 * gathers the visible lines into buffer_, has ColourRuns turn them into merged runs, and maps the
 * run offsets back to blocks and wrapped lines for drawing. The mouse handlers don't use those
 * runs but look at the line under the pointer: a move sets the cursor shape, and a release reports
 * a hot spot only while that shape is the pointing hand.
 */
#include "controls/colour_memo.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx {

TColorMemo::TColorMemo(QWidget* parent) : TMemo(parent) {
  // Without tracking, move events arrive only while a button is held, and the cursor would not
  // change over a hot spot.
  viewport()->setMouseTracking(true);
  buffer_.reserve(2048);
  // A change that is more than one character typed on the same number of
  // lines may recolour lines below the caret's: colour the whole view again.
  QObject::connect(this, &QPlainTextEdit::textChanged, this, [this, lines = 0, length = 0]() mutable {
    // The captured counts persist between calls. They start at 0 and a document has at least one
    // block, so the first change repaints the whole view.
    const int newLines = blockCount();
    const int newLength = static_cast<int>(document()->characterCount());
    if (RedrawAlways || !ChangeNeedsOnlyCaretLine(lines, length, newLines, newLength)) viewport()->update();
    lines = newLines;
    length = newLength;
  });
}

void TColorMemo::SetColorRules(const TDrawRules& rules) {
  rules_.Assign(rules);
  viewport()->update();
}

void TColorMemo::paintEvent(QPaintEvent* e) {
  TMemo::paintEvent(e);
  Guarded([&] { PaintColors(e->rect()); });
}

void TColorMemo::scrollContentsBy(int dx, int dy) {
  // The base class scrolls first, so the handlers run after the view has moved.
  TMemo::scrollContentsBy(dx, dy);
  if (dx != 0 && OnHScroll) Guarded(OnHScroll);
  if (dy != 0 && OnVScroll) Guarded(OnVScroll);
}

namespace {

bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    default: return false;
  }
}

}  // namespace

void TColorMemo::keyPressEvent(QKeyEvent* e) {
  const auto shifts = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // With Shift, Ctrl or Alt held, the selection is left to the edit. Otherwise, with positions 3
  // to 7 selected, Left first puts the caret at 7 and then moves it to 6.
  if (IsNavigationKey(e->key()) && !shifts && textCursor().hasSelection()) {
    // The caret first goes to the end of the selection, then the key moves it.
    QTextCursor c = textCursor();
    const int end = c.selectionEnd();
    c.setPosition(end);
    setTextCursor(c);
  }
  TMemo::keyPressEvent(e);
}

std::optional<std::string> TColorMemo::HotSpotUnder(const QPoint& p) const {
  const QTextCursor c = cursorForPosition(p);
  int column = c.positionInBlock();
  // The cursor position is the gap nearest the pointer, not the character under it. On the right
  // half of character 4 it is 5, whose caret lies right of the pointer, so one step back gives 4.
  if (p.x() < cursorRect(c).x() && column > 0) --column;
  return HotSpotAt(FromQ(c.block().text()), column, HotSpot.BeginChar, HotSpot.EndChar);
}

void TColorMemo::mouseMoveEvent(QMouseEvent* e) {
  if (HotSpot.Active) {
    if (HotSpotUnder(e->position().toPoint()))
      viewport()->setCursor(Qt::PointingHandCursor);
    else
      viewport()->setCursor(Qt::IBeamCursor);
  }
  TMemo::mouseMoveEvent(e);
}

void TColorMemo::mouseReleaseEvent(QMouseEvent* e) {
  TMemo::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton || !HotSpot.Active) return;
  if (viewport()->cursor().shape() != Qt::PointingHandCursor) return;
  if (auto text = HotSpotUnder(e->position().toPoint()); text && OnHotSpotClick) {
    Guarded([&] { OnHotSpotClick(*this, *text); });
  }
}

void TColorMemo::PaintColors(const QRect& area) {
  // Emptied before the early returns, so LastRuns is empty after a paint that colours nothing.
  runs_.clear();
  if (!isEnabled() || !isVisible() || !parentWidget()) return;
  if (rules_.Count() == 0 && !HotSpot.Active) return;

  // The lines to scan: from the first visible one, moved up for stretches
  // that span lines, down to the last line that shows whole.
  QTextBlock first = firstVisibleBlock();
  if (!first.isValid()) return;
  QTextBlock start = first;
  // The first rule's KeyMaxHeight sets the reach for all rules: 4 adds up to three blocks above
  // the view, fewer near the start of the document.
  if (rules_.Count() > 0)
    for (int up = rules_.Items(0).KeyMaxHeight - 1; up > 0 && start.previous().isValid(); --up)
      start = start.previous();
  const QPointF offset = contentOffset();
  const int bottom = viewport()->height();

  struct Line {
    QTextBlock block;
    int offset;  // in the buffer
    int length;  // characters of the block taken
  };
  std::vector<Line> lines;
  buffer_.clear();
  bool ended = false;
  for (QTextBlock b = start; b.isValid() && !ended; b = b.next()) {
    std::string text = FromQ(b.text());
    int take = static_cast<int>(text.size());
    // Blocks above the view are taken whole. From the first visible one on, the wrapped line that
    // passes the bottom edge cuts the text: at height 100, a line at 90 that is 16 high ends at
    // 106, so the text stops before its first character.
    if (b.blockNumber() >= first.blockNumber()) {
      const qreal top = blockBoundingGeometry(b).translated(offset).top();
      QTextLayout* layout = b.layout();
      for (int i = 0; layout && i < layout->lineCount(); ++i) {
        const QTextLine tl = layout->lineAt(i);
        if (top + tl.y() + tl.height() > bottom) {
          take = tl.textStart();
          ended = true;
          break;
        }
      }
    }
    if (!lines.empty()) buffer_ += "\r\n";
    // The offset is read after the line break is added: if the first line is "abc", the second
    // starts at 5.
    lines.push_back({b, static_cast<int>(buffer_.size()), take});
    buffer_.append(text, 0, static_cast<size_t>(std::min<int>(take, static_cast<int>(text.size()))));
  }

  // Turns a document position into a buffer offset. Positions past the taken part of a line clamp
  // to its end, blocks above the scan give 0 and blocks below it give the buffer's size.
  auto toOffset = [&](int docPos) {
    const QTextBlock b = document()->findBlock(docPos);
    for (const Line& l : lines)
      if (l.block == b) return l.offset + std::min(docPos - b.position(), l.length);
    return b.blockNumber() < start.blockNumber() ? 0 : static_cast<int>(buffer_.size());
  };

  TColourPass pass;
  pass.text = buffer_;
  pass.limit = static_cast<int>(buffer_.size());
  pass.hotSpot = &HotSpot;
  pass.wantTabs = WantTabs();
  pass.color = FromQColor(palette().color(QPalette::Base));
  pass.fontColor = FromQColor(palette().color(QPalette::Text));
  const QTextCursor caret = textCursor();
  if (RedrawAlways) {
    pass.caretLineStart = toOffset(caret.block().position());
    pass.caretPos = toOffset(caret.position());
  }
  if (caret.hasSelection()) {
    pass.selStart = toOffset(caret.selectionStart());
    // The last selected character is inclusive, hence the 1 taken off. A selection wholly outside
    // the scanned text ends up with its end before its start, and ColourRuns drops it.
    pass.selEnd = toOffset(caret.selectionEnd()) - 1;
  }
  runs_ = ColourRuns(rules_, pass);
  if (runs_.empty()) return;

  QPainter painter(viewport());
  // The caret stays as the edit drew it.
  QRegion clip(area);
  if (hasFocus()) clip -= cursorRect().adjusted(-1, 0, 1, 0);
  painter.setClipRegion(clip);
  const QFont plain = font();
  QFont underlined = plain;
  underlined.setUnderline(true);
  const QColor paper = palette().color(QPalette::Base);
  for (const TKeyDescr& run : runs_) {
    // These runs matter only in the merge, where they keep lower z-orders off their characters.
    if (run.ZOrder == kZSelection || run.ZOrder == kZTab) continue;
    for (const Line& l : lines) {
      // Cuts the run to this line, in block columns. With lines at offset 0, length 3, and offset
      // 5, length 6, a run from 2 to 8 gives column 2 of the first and 0 to 3 of the second; the
      // line break at 3 and 4 belongs to neither.
      const int a = std::max(run.KeyStart - l.offset, 0);
      const int b = std::min(run.KeyEnd - l.offset, l.length - 1);
      if (a > b) continue;
      const qreal blockTop = blockBoundingGeometry(l.block).translated(offset).top();
      QTextLayout* layout = l.block.layout();
      const QString blockText = l.block.text();
      for (int i = 0; layout && i < layout->lineCount(); ++i) {
        const QTextLine tl = layout->lineAt(i);
        const int c0 = std::max(a, tl.textStart());
        const int c1 = std::min(b, tl.textStart() + tl.textLength() - 1);
        if (c0 > c1) continue;
        const qreal x0 = offset.x() + tl.cursorToX(c0);
        const qreal x1 = offset.x() + tl.cursorToX(c1 + 1);
        const qreal y = blockTop + tl.y();
        const QRectF cell(x0, y, x1 - x0, tl.height());
        if (!cell.intersects(area)) continue;
        const QString part = blockText.mid(c0, c1 - c0 + 1);
        const QColor ink = ToQColor(run.KeyColor);
        if (run.ZOrder == kZHotSpotMarker) {
          painter.fillRect(cell, ink);
          continue;
        }
        if (run.IsKeyword && OnDrawKey) {
          // The host draws on a transparent image as large as the viewport, so its rectangle needs
          // no shifting and the painter's clip still applies. The image is kept between runs and
          // must be cleared for each one.
          if (overlay_.size() != viewport()->size())
            overlay_ = QImage(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
          overlay_.fill(Qt::transparent);
          TCanvas canvas(&overlay_);
          canvas.Font.Name = FromQ(plain.family());
          canvas.Font.Height = -QFontInfo(plain).pixelSize();
          const TRect r{static_cast<int>(x0), static_cast<int>(y), static_cast<int>(x1),
                        static_cast<int>(y + tl.height())};
          OnDrawKey(canvas, FromQ(part), r, pass.fontColor);
          painter.drawImage(0, 0, overlay_);
          continue;
        }
        // The edit has already drawn this text, so it is covered with the base colour before being
        // drawn again in the run's colour.
        painter.fillRect(cell, paper);
        painter.setFont(run.ZOrder == kZHotSpotText && HotSpot.Underlined ? underlined : plain);
        painter.setPen(ink);
        painter.drawText(QPointF(x0, y + tl.ascent()), part);
      }
    }
  }
}

}  // namespace qx
