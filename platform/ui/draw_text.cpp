/*
 * Breaks text into positioned lines and paints them on a canvas image with QPainter.
 * LayoutDrawText removes the "&" marks, cuts the text into lines, shortens them where asked and
 * places them in the rectangle; DrawTextEx runs it first and then either resizes the rectangle or
 * draws the result. Both build a Measure from the same metrics, so tabs are drawn where they were
 * measured. Each line travels with the index of its first character, which is how the one
 * underlined letter is found again after breaking.
 */
#include "platform/ui/draw_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "platform/ui/qt_text.h"

namespace qx {

namespace {

// Holds the metrics by reference, so they must outlive it. tabWidth must be at least 1, because
// Width divides by it.
struct Measure {
  const QFontMetrics& fm;
  bool expandTabs;
  int tabWidth;
  // Width of a line, tabs stopping at multiples of eight average characters.
  int Width(const QString& s) const {
    if (!expandTabs || !s.contains(u'\t')) return fm.horizontalAdvance(s);
    int x = 0;
    const QStringList parts = s.split(u'\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
      x += fm.horizontalAdvance(parts[i]);
      // Moves to the next stop strictly beyond x: with stops every 48 pixels, 50 goes to 96, and
      // 48 goes to 96 as well. No tab follows the last part.
      if (i + 1 < parts.size()) x = (x / tabWidth + 1) * tabWidth;
    }
    return x;
  }
};

// The line with an ellipsis that fits the width.
QString Ellipsised(const Measure& m, const QString& line, int width) {
  if (m.Width(line) <= width) return line;
  const QString dots = QStringLiteral("...");
  // Gives up one character at a time until text and dots fit. When nothing is left the dots are
  // returned alone, even if they are wider than the line.
  QString s = line;
  while (!s.isEmpty() && m.Width(s + dots) > width) s.chop(1);
  return s + dots;
}

// Breaks one paragraph at blanks into lines of at most Width pixels; a word
// wider than the line breaks between characters when Inside is set.
void BreakWords(const Measure& m, const QString& para, int width, bool inside, std::vector<std::pair<QString, int>>& out,
                int start) {
  qsizetype i = 0;
  const qsizetype n = para.size();
  // An empty paragraph still yields a line, so blank lines keep their height.
  if (n == 0) {
    out.emplace_back(QString(), start);
    return;
  }
  while (i < n) {
    qsizetype lineStart = i;
    qsizetype lastFit = -1;  // end of the last word that fits
    qsizetype j = i;
    while (j < n) {
      // A step takes the blanks before a word together with the word, so the gap counts towards
      // the width.
      qsizetype wordEnd = j;
      while (wordEnd < n && para[wordEnd] == u' ') ++wordEnd;
      while (wordEnd < n && para[wordEnd] != u' ') ++wordEnd;
      if (m.Width(para.mid(lineStart, wordEnd - lineStart)) <= width || lastFit < 0) {
        if (m.Width(para.mid(lineStart, wordEnd - lineStart)) > width && lastFit < 0) {
          // The first word alone does not fit.
          if (inside) {
            // Takes at least one character, which keeps the outer loop moving even at width 0.
            // With 10-pixel characters and a width of 30, "abcdefg" becomes "abc", "def" and "g".
            qsizetype k = lineStart + 1;
            while (k < wordEnd && m.Width(para.mid(lineStart, k + 1 - lineStart)) <= width) ++k;
            lastFit = k;
          } else {
            // The word stays whole and sticks out past the width.
            lastFit = wordEnd;
          }
          break;
        }
        lastFit = wordEnd;
        j = wordEnd;
        if (j >= n) break;
        continue;
      }
      break;
    }
    // With 10-pixel characters and a width of 55, "aa bb cc" gives "aa bb" at index 0; the blank
    // at 5 is skipped and "cc" starts at 6.
    out.emplace_back(para.mid(lineStart, lastFit - lineStart), start + static_cast<int>(lineStart));
    i = lastFit;
    while (i < n && para[i] == u' ') ++i;  // blanks at a break are not drawn
  }
}

}  // namespace

unsigned DrawTextBiDiModeFlags(unsigned flags, bool rightToLeft) {
  if (!rightToLeft) return flags;
  // Left alignment is simply the absence of dtRight, so flipping that bit swaps the sides. Centred
  // text has no side to swap.
  if (!(flags & dtCenter)) flags ^= dtRight;
  return flags | dtRtlReading;
}

TTextLayout LayoutDrawText(const QFontMetrics& fm, std::string_view text, const TRect& r, unsigned flags) {
  QString all = ToQ(text);
  // "&" marks the next letter as underlined, "&&" stands for itself.
  int underline = -1;
  // The index counts in the cleaned text and the first mark wins: "A && &B" becomes "A & B" with
  // index 4. An "&" at the very end has no letter to mark and is kept.
  if (!(flags & dtNoPrefix)) {
    QString clean;
    for (qsizetype i = 0; i < all.size(); ++i) {
      if (all[i] == u'&' && i + 1 < all.size()) {
        ++i;
        if (all[i] != u'&' && underline < 0) underline = static_cast<int>(clean.size());
      }
      clean += all[i];
    }
    all = clean;
  }
  const Measure m{fm, (flags & dtExpandTabs) != 0, std::max(1, 8 * fm.averageCharWidth())};
  const int width = std::max(r.Width(), 0);
  std::vector<std::pair<QString, int>> lines;  // text and its first character's index
  if (flags & dtSingleLine) {
    // Line breaks are left out; the underlined letter moves with the text.
    QString one;
    // Compared with the original position, since underline itself shrinks in the loop. For "a", a
    // line break and a marked "b", the index goes from 2 to 1.
    const int marked = underline;
    for (qsizetype i = 0; i < all.size(); ++i) {
      if (all[i] != u'\r' && all[i] != u'\n') one += all[i];
      else if (i < marked) --underline;
    }
    lines.emplace_back(one, 0);
  } else {
    qsizetype start = 0;
    // Runs one step past the end to close the last paragraph. Empty text therefore gives one empty
    // line, and a final line break adds one.
    for (qsizetype i = 0; i <= all.size(); ++i) {
      const bool end = i == all.size();
      if (!end && all[i] != u'\r' && all[i] != u'\n') continue;
      const QString para = all.mid(start, i - start);
      if (flags & dtWordBreak)
        BreakWords(m, para, width, (flags & dtEditControl) != 0, lines, static_cast<int>(start));
      else
        lines.emplace_back(para, static_cast<int>(start));
      // CR LF is one break; stepping onto the LF puts the next start behind it.
      if (!end && all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  TTextLayout out;
  out.LineHeight = fm.height();
  for (auto& [s, first] : lines) {
    TTextLine line;
    QString shown = (flags & dtEndEllipsis) ? Ellipsised(m, s, width) : s;
    line.Width = m.Width(shown);
    // The letter must lie within this line's own characters and must not be cut off by the
    // ellipsis. Without a mark, -1 lies before every line; a letter index of 6 in a line starting
    // at 6 becomes 0.
    if (underline >= first && underline < first + s.size() && underline - first < shown.size())
      line.Underline = underline - first;
    line.Text = FromQ(shown);
    // A 40-pixel line centred in 100 pixels starts 30 in. A line wider than the rectangle gets a
    // negative offset and sticks out on both sides. Centring wins over dtRight.
    if (flags & dtCenter) line.Left = r.Left + (width - line.Width) / 2;
    else if (flags & dtRight) line.Left = r.Right - line.Width;
    else line.Left = r.Left;
    out.Width = std::max(out.Width, line.Width);
    out.Lines.push_back(std::move(line));
  }
  out.Top = r.Top;
  // Vertical placement applies to single-line text only; other text starts at the top.
  if (flags & dtSingleLine) {
    if (flags & dtVCenter) out.Top = r.Top + (r.Height() - out.LineHeight) / 2;
    else if (flags & dtBottom) out.Top = r.Bottom - out.LineHeight;
  }
  return out;
}

int DrawTextEx(TCanvas& canvas, std::string_view text, TRect& r, unsigned flags) {
  const QFont font = ToQFont(canvas.Font);
  const QFontMetrics fm(font);
  const TTextLayout layout = LayoutDrawText(fm, text, r, flags);
  const int height = layout.Height();
  // Returns before the image is touched, so measuring works on a canvas without one. With word
  // breaking the width was an input, so the right edge stays.
  if (flags & dtCalcRect) {
    r.Bottom = r.Top + height;
    if (!(flags & dtWordBreak)) r.Right = r.Left + layout.Width;
    return height;
  }
  QImage* image = canvas.Image();
  if (!image || image->isNull()) return height;
  QPainter p(image);
  if (!(flags & dtNoClip)) p.setClipRect(QRect(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0)));
  p.setFont(font);
  p.setPen(ToQColor(canvas.Font.Color));
  p.setLayoutDirection((flags & dtRtlReading) ? Qt::RightToLeft : Qt::LeftToRight);
  const Measure m{fm, (flags & dtExpandTabs) != 0, std::max(1, 8 * fm.averageCharWidth())};
  int y = layout.Top;
  for (const TTextLine& line : layout.Lines) {
    const QString q = ToQ(line.Text);
    // As wide as the line was measured, so line.Left alone decides the position; the minimum of 1
    // keeps the box of an empty line valid.
    const QRect box(line.Left, y, std::max(line.Width, 1), layout.LineHeight);
    if ((flags & dtRtlReading) || !m.expandTabs || !q.contains(u'\t')) {
      p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, q);
    } else {
      // Repeats the tab steps of Measure::Width; change both together, or the drawn parts leave
      // their measured places. Drawing at a point takes the base line, hence the ascent added to
      // y.
      int x = 0;
      const QStringList parts = q.split(u'\t');
      for (qsizetype i = 0; i < parts.size(); ++i) {
        p.drawText(line.Left + x, y + fm.ascent(), parts[i]);
        x += fm.horizontalAdvance(parts[i]);
        if (i + 1 < parts.size()) x = (x / m.tabWidth + 1) * m.tabWidth;
      }
    }
    if (line.Underline >= 0) {
      const int ux = line.Left + fm.horizontalAdvance(q.left(line.Underline));
      const int uw = fm.horizontalAdvance(q.mid(line.Underline, 1));
      // Counted down from the base line and at least one pixel below it: with y 10, ascent 12 and
      // an underline position of 2, the strip starts at 24.
      const int uy = y + fm.ascent() + std::max(1, fm.underlinePos());
      p.fillRect(QRect(ux, uy, uw, std::max(1, fm.lineWidth())), p.pen().color());
    }
    y += layout.LineHeight;
  }
  p.end();
  return height;
}

}  // namespace qx
