// Pages laid out and painted with the real fonts, judged by their pixels:
// text drawn exactly as wide as it was measured (also in a face that is not
// installed), boxes in percent (widths, heights, padding, offsets and the
// body's margin), rules with their width and alignment, a declared
// character set, and drop-down lists as wide as their items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "html/block.h"
#include "html/page_viewer.h"
#include "html/qt/page_viewer_widget.h"
#include "html/text_section.h"
#include "platform/core/font_metrics_service.h"
#include "platform/ui/font.h"
#include "platform/ui/font_metrics_service.h"
#include "platform/ui/qt_text.h"

using namespace qx;
using namespace qx::html;

namespace {

constexpr QRgb kWhite = 0xFFFFFF;

bool Ink(QRgb p) { return qGray(p) < 160; }

struct RealFontPage : ::testing::Test {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped{&fonts};
  TPageViewerWidget viewer;

  void SetUp() override {
    ResetHtmlEngineState();
    viewer.resize(700, 300);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  }
  QImage Show(const std::string& html) {
    viewer.LoadFromStrings({html});
    QApplication::processEvents();
    viewer.PaintPanelWidget()->grab();
    QApplication::processEvents();
    return viewer.PaintPanelWidget()->grab().toImage();
  }
  // The rows from the first to the last with ink in them.
  static std::pair<int, int> InkRows(const QImage& shot, int fromY = 0) {
    int top = -1, bottom = -1;
    for (int y = fromY; y < shot.height(); ++y)
      for (int x = 0; x < shot.width() - 20; ++x)
        if (Ink(shot.pixel(x, y))) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
    return {top, bottom};
  }
  // For each column: is there ink between rows top and bottom?
  static std::vector<bool> InkColumns(const QImage& shot, int top, int bottom) {
    std::vector<bool> ink(static_cast<std::size_t>(shot.width()), false);
    for (int x = 0; x < shot.width(); ++x)
      for (int y = top; y <= bottom && !ink[static_cast<std::size_t>(x)]; ++y)
        ink[static_cast<std::size_t>(x)] = Ink(shot.pixel(x, y));
    return ink;
  }
};

// ---- one font for measuring and drawing ----------------------------------------

TEST_F(RealFontPage, TextIsDrawnAsWideAsItWasMeasuredAroundBoldRunsAndInAMissingFace) {
  struct Case {
    const char* face;
    const char* html;
  };
  const std::vector<Case> cases = {
      // Not installed: the font falls back to another face.
      {"Comic Sans MS", "national income <b>Y</b> equals what households spend on <b>C</b>, firms on <b>I</b>"},
      {"Comic Sans MS", "<i>national</i> income <b>Y</b> <u>equals</u> <b>YD</b> and <b>T</b> ok"},
      // Installed through its stand-in.
      {"Times New Roman", "national income <b>Y</b> equals what households spend on <b>C</b>, firms on <b>I</b>"},
      {"Arial", "national income <b>Y</b> equals what households spend on <b>C</b>, firms on <b>I</b>"},
  };
  // The widest blank between two inked columns of a one-line page.
  auto widestGap = [&](const std::string& body, int& at) {
    const QImage shot = Show("<body bgcolor=white>" + body + "</body>");
    const auto [top, bottom] = InkRows(shot);
    EXPECT_GE(top, 0);
    EXPECT_LT(bottom - top, 40) << "one line of text";
    const std::vector<bool> ink = InkColumns(shot, std::max(top, 0), bottom);
    int last = -1, widest = 0;
    at = -1;
    for (int x = 0; x < static_cast<int>(ink.size()); ++x) {
      if (!ink[static_cast<std::size_t>(x)]) continue;
      if (last >= 0 && x - last - 1 > widest) {
        widest = x - last - 1;
        at = last + 1;
      }
      last = x;
    }
    return widest;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + ": " + c.html);
    viewer.DefFontName = c.face;
    // The same words without their runs: the widest blank is a word space.
    std::string plain;
    for (const char* p = c.html; *p; ++p) {
      if (*p == '<') {
        while (*p && *p != '>') ++p;
        continue;
      }
      plain += *p;
    }
    int at = 0;
    const int space = widestGap(plain, at);
    ASSERT_GT(space, 0);
    ASSERT_LT(space, 12);
    // With bold, italic and underlined runs no blank is wider than that
    // (a bold space is a pixel wider, and side bearings differ a little).
    const int widest = widestGap(c.html, at);
    EXPECT_LE(widest, space + 2) << "a gap of " << widest << " pixels at x " << at;
  }
}

// The widest blank between words on any text line above the first table of
// a page (whose borders span the width): lines are bands of inked rows.
int WidestGapAboveTheTable(const QImage& shot) {
  int tableTop = shot.height();
  for (int y = 0; y < shot.height() && tableTop == shot.height(); ++y) {
    int dark = 0;
    for (int x = 0; x < shot.width(); ++x) dark += Ink(shot.pixel(x, y)) ? 1 : 0;
    if (dark > shot.width() / 2) tableTop = y;
  }
  int widest = 0;
  for (int y = 0; y < tableTop;) {
    bool any = false;
    for (int x = 0; x < shot.width() - 20 && !any; ++x) any = Ink(shot.pixel(x, y));
    if (!any) {
      ++y;
      continue;
    }
    int bottom = y;
    for (;;) {
      bool more = false;
      for (int x = 0; x < shot.width() - 20 && !more; ++x) more = bottom + 1 < tableTop && Ink(shot.pixel(x, bottom + 1));
      if (!more) break;
      ++bottom;
    }
    int last = -1;
    for (int x = 0; x < shot.width() - 20; ++x) {
      bool ink = false;
      for (int r = y; r <= bottom && !ink; ++r) ink = Ink(shot.pixel(x, r));
      if (!ink) continue;
      if (last >= 0) widest = std::max(widest, x - last - 1);
      last = x;
    }
    y = bottom + 1;
  }
  return widest;
}

TEST_F(RealFontPage, TheSampleIndexPageHasNoGapBeforeItsBoldLetters) {
  // The sample application's index page in the web window's face, which is
  // not installed, against the same page without its bold runs.
  QFile file(QX_SOURCE_DIR "/models/macro/index.htm");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string page = file.readAll().toStdString();
  std::string plain = page;
  for (const char* tag : {"<b>", "</b>"})
    for (std::size_t at = plain.find(tag); at != std::string::npos; at = plain.find(tag))
      plain.erase(at, std::string(tag).size());
  viewer.resize(760, 560);
  viewer.DefFontName = "Comic Sans MS";
  const int space = WidestGapAboveTheTable(Show(plain));
  ASSERT_GT(space, 0);
  const int widest = WidestGapAboveTheTable(Show(page));
  EXPECT_LE(widest, space + 2);
}

// ---- widths in percent ------------------------------------------------------------

// The first and last column of a colour on row y; -1, -1 when it is not there.
std::pair<int, int> Span(const QImage& shot, int y, QRgb colour) {
  int first = -1, last = -1;
  for (int x = 0; x < shot.width(); ++x)
    if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// The first row that holds the colour.
int RowOf(const QImage& shot, QRgb colour) {
  for (int y = 0; y < shot.height(); ++y)
    if (Span(shot, y, colour).first >= 0) return y;
  return -1;
}

// Where the body's content lies: the span of a full-width block in yellow.
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr const char* kFullWidth = "<div style=\"background-color:#ffff00\">full</div>";

TEST_F(RealFontPage, PercentWidthsAndMarginsFollowTheWidthOfEachLayout) {
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
  const std::string page =
      std::string("<body bgcolor=white>") + kFullWidth +
      "<div style=\"width:50%;background-color:#ff0000\">half</div>"
      "<div style=\"margin-left:25%;background-color:#00ff00\">from a quarter</div>"
      "<div style=\"width:200px;background-color:#0000ff\">fixed</div></body>";
  int previous = 0;
  for (const int width : {600, 400}) {
    SCOPED_TRACE(width);
    viewer.resize(width, 300);
    QApplication::processEvents();
    const QImage shot = Show(page);
    const auto [m, fullRight] = Span(shot, RowOf(shot, kYellow), kYellow);
    const int content = fullRight - m + 1;
    EXPECT_NE(content, previous);
    previous = content;
    const auto [rl, rr] = Span(shot, RowOf(shot, red), red);
    EXPECT_EQ(rl, m);
    EXPECT_NEAR(rr - rl + 1, content / 2, 1);
    const auto [gl, gr] = Span(shot, RowOf(shot, green), green);
    EXPECT_NEAR(gl, m + content / 4, 1);
    EXPECT_EQ(gr, fullRight);
    const auto [bl, br] = Span(shot, RowOf(shot, blue), blue);
    EXPECT_EQ(bl, m);
    EXPECT_EQ(br - bl + 1, 200);
  }
}

// The first and last row of a colour in column x; -1, -1 when it is not there.
std::pair<int, int> Rows(const QImage& shot, int x, QRgb colour) {
  int first = -1, last = -1;
  for (int y = 0; y < shot.height(); ++y)
    if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

// A tenth of a length, rounded as the page engine rounds.
int Tenth(int length) { return static_cast<int>(std::nearbyint(length / 10.0)); }

TEST_F(RealFontPage, PercentHeightsPaddingAndOffsetsFollowTheWindowAtEachLayout) {
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
  const std::string page = std::string("<body bgcolor=white>") + kFullWidth +
                           "<div style=\"height:50%;background-color:#ff0000\"></div>"
                           "<div style=\"padding-top:10%;background-color:#00ff00\">t</div>"
                           "<div style=\"position:relative;left:10%;background-color:#0000ff\">moved</div></body>";
  int greenBefore = 0, contentBefore = 0;
  for (const auto& [width, height] : {std::pair{600, 300}, std::pair{400, 200}}) {
    SCOPED_TRACE(width);
    viewer.resize(width, height);
    QApplication::processEvents();
    const QImage shot = Show(page);
    const auto [m, fullRight] = Span(shot, RowOf(shot, kYellow), kYellow);
    const int content = fullRight - m + 1;
    // Half of the height that the body leaves inside its margins of 5 pixels.
    const auto [redTop, redBottom] = Rows(shot, m + 5, red);
    ASSERT_GE(redTop, 0);
    EXPECT_EQ(redBottom - redTop + 1, (height - 10) / 2);
    // A padding of a tenth of the width above a line that is the same at both widths.
    const int greenRight = Span(shot, RowOf(shot, green), green).second;
    const auto [greenTop, greenBottom] = Rows(shot, greenRight - 1, green);
    const int greenHeight = greenBottom - greenTop + 1;
    EXPECT_GT(greenHeight, Tenth(content));
    if (contentBefore > 0) {
      EXPECT_EQ(greenBefore - greenHeight, Tenth(contentBefore) - Tenth(content));
    }
    greenBefore = greenHeight;
    contentBefore = content;
    // Moved right by a tenth of the width.
    EXPECT_EQ(Span(shot, RowOf(shot, blue), blue).first, m + Tenth(content));
  }
}

TEST_F(RealFontPage, TheBodysPercentMarginFollowsTheWidthAndTheOtherMarginsStay) {
  for (const int width : {600, 400}) {
    SCOPED_TRACE(width);
    viewer.resize(width, 300);
    QApplication::processEvents();
    const QImage plain = Show(std::string("<body bgcolor=white>") + kFullWidth + "</body>");
    const auto [m, right] = Span(plain, RowOf(plain, kYellow), kYellow);
    // The viewer's margins of 10 pixels either side of the page's width.
    const int pageWidth = right - m + 1 + 20, origin = m - 10;
    const QImage styled = Show(std::string("<body bgcolor=white style=\"margin-left:10%\">") + kFullWidth + "</body>");
    const auto [left, styledRight] = Span(styled, RowOf(styled, kYellow), kYellow);
    EXPECT_EQ(left, origin + Tenth(pageWidth));
    EXPECT_EQ(styledRight, right);
    EXPECT_EQ(RowOf(styled, kYellow), RowOf(plain, kYellow));
  }
}

// ---- rules -------------------------------------------------------------------------------

TEST_F(RealFontPage, RulesTakeTheirWidthAlignmentColourAndThicknessFromTheTag) {
  const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  viewer.resize(420, 200);
  QApplication::processEvents();
  struct Case {
    const char* hr;
    int width;   // -1: the whole room
    int align;   // 1 left, 2 centre, 3 right
    int thickness;
    QRgb colour;
  };
  const std::vector<Case> cases = {
      {"<hr width=50% align=right color=red>", 50, 3, 2, red},
      {"<hr width=\"50%\" align=left color=red size=6>", 50, 1, 6, red},
      {"<hr width=200 color=red size=3>", 200, 2, 3, red},
      {"<hr color=red size=25>", -1, 2, 2, red},
      // The element's own rules win over its attributes.
      {"<hr width=100 align=left color=red style=\"color:#0000ff;text-align:right\">", 100, 3, 2, blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hr);
    const QImage shot = Show(std::string("<body bgcolor=white>") + kFullWidth + c.hr + "<p>b</p></body>");
    const auto [m, fullRight] = Span(shot, RowOf(shot, kYellow), kYellow);
    const int room = fullRight - m + 1;
    const int top = RowOf(shot, c.colour);
    ASSERT_GE(top, 0);
    int rows = 0;
    while (top + rows < shot.height() && Span(shot, top + rows, c.colour).first >= 0) ++rows;
    EXPECT_EQ(rows, c.thickness);
    const auto [l, r] = Span(shot, top, c.colour);
    const int w = c.width < 0 ? room : c.width <= 100 && std::string(c.hr).find('%') != std::string::npos
                                           ? room * c.width / 100
                                           : c.width;
    EXPECT_NEAR(r - l + 1, w, 1);
    const int left = c.align == 1 ? m : c.align == 3 ? m + room - w : m + (room - w) / 2;
    EXPECT_NEAR(l, left, 1);
  }
  // A shaded rule 50% wide, right-aligned, draws its outline there too.
  const QImage shot =
      Show(std::string("<body bgcolor=white>") + kFullWidth + "<hr width=50% align=right noshade><p>b</p></body>");
  const auto [m, fullRight] = Span(shot, RowOf(shot, kYellow), kYellow);
  const int room = fullRight - m + 1;
  int ruleRow = -1;
  for (int y = 0; y < shot.height() && ruleRow < 0; ++y) {
    const auto [l, r] = Span(shot, y, qRgb(0, 0, 0));
    if (l >= 0 && r - l > room / 3) ruleRow = y;
  }
  ASSERT_GE(ruleRow, 0);
  const auto [l, r] = Span(shot, ruleRow, qRgb(0, 0, 0));
  EXPECT_NEAR(r, m + room - 1, 1);
  EXPECT_NEAR(r - l + 1, room / 2, 1);
}

// ---- declared character sets ---------------------------------------------------------

TEST_F(RealFontPage, APageDeclaredAsUtf8InEitherFormLooksLikeItsReferences) {
  const std::string text = "<p>we\xE2\x80\x99ll pay \xE2\x82\xAC" "5 \xE2\x86\x92 caf\xC3\xA9</p></body>";
  const QImage reference = Show("<body bgcolor=white><p>we&#8217;ll pay &euro;5 &#8594; caf&eacute;</p></body>")
                               .copy(0, 0, 400, 60)
                               .convertToFormat(QImage::Format_RGB32);
  for (const std::string head : {"<head><meta charset=\"UTF-8\"></head>",
                                 "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>",
                                 "<head><META CHARSET=utf-8></head>"}) {
    SCOPED_TRACE(head);
    const QImage shot = Show(head + "<body bgcolor=white>" + text).copy(0, 0, 400, 60).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot, reference);
  }
  // Undeclared, the bytes are the page's 8-bit text as they stand.
  const QImage plain = Show("<body bgcolor=white>" + text).copy(0, 0, 400, 60).convertToFormat(QImage::Format_RGB32);
  EXPECT_NE(plain, reference);
}

// The first run of text of a cell (depth first), or null.
const TMyFont* FirstRunFont(const TCellBasic& cell) {
  for (const auto& item : cell.Items) {
    if (const auto* text = dynamic_cast<const TSection*>(item.get()); text && !text->Fonts.Items.empty())
      return &*text->Fonts.Items.front()->Font;
    if (const auto* block = dynamic_cast<const TBlock*>(item.get()))
      if (const TMyFont* f = FirstRunFont(block->Content)) return f;
  }
  return nullptr;
}

// The picture cut to its inked rows and columns.
QImage InkOnly(const QImage& shot) {
  int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != kWhite) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return shot.copy(left, top, right - left + 1, bottom - top + 1).convertToFormat(QImage::Format_RGB32);
}

// A page that declares its character set shows the letters of that set:
// its bytes are drawn as the same text written in Unicode is drawn by Qt in
// the run's font (double-byte Shift-JIS too), not as Windows-1252 letters.
TEST_F(RealFontPage, TextInADeclaredCharacterSetShowsThatSetsLetters) {
  const struct {
    const char* charset;
    std::string bytes;
    const char16_t* letters;
  } cases[] = {
      {"windows-1251", "\xC0\xC1\xC2\xC3 \xE0\xE1\xE2", u"\u0410\u0411\u0412\u0413 \u0430\u0431\u0432"},
      {"windows-1250", "\xA5\xB9 \x8A\x9E \xC8\xE8", u"\u0104\u0105 \u0160\u017E \u010C\u010D"},
      {"windows-1253", "\xC1\xC2\xC3 \xE1\xE2\xE3", u"\u0391\u0392\u0393 \u03B1\u03B2\u03B3"},
      // Double-byte: the Cyrillic letters of Shift-JIS, which the fonts here hold.
      {"shift_jis", "\x84\x40\x84\x41\x84\x42 \x84\x70\x84\x71", u"\u0410\u0411\u0412 \u0430\u0431"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    const QImage shot = Show(std::string("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                             c.charset + "\"></head><body bgcolor=white><p>" + c.bytes + "</p></body>")
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(viewer.Document, nullptr);
    const TMyFont* run = FirstRunFont(*viewer.Document);
    ASSERT_NE(run, nullptr);
    // The same text in Unicode, drawn by Qt in the run's font, black on white.
    auto drawn = [&](const QString& text) {
      QImage reference(shot.size(), QImage::Format_RGB32);
      reference.fill(Qt::white);
      QPainter p(&reference);
      const QFont font = ResolveFont(run->Name, FontPixelSize(run->Size, kScreenDpi), run->Style);
      p.setFont(font);
      p.setPen(Qt::black);
      p.drawText(20, 20 + QFontMetrics(font).ascent(), text);
      p.end();
      return InkOnly(reference);
    };
    const QImage letters = drawn(QString::fromUtf16(c.letters));
    ASSERT_FALSE(letters.isNull());
    EXPECT_EQ(InkOnly(shot), letters);
    // Read as Windows-1252 the bytes are other letters.
    EXPECT_NE(drawn(ToQ(c.bytes)), letters);
  }
}

// ---- drop-down lists --------------------------------------------------------------------

TEST_F(RealFontPage, ADropDownListIsAsWideAsItsLongestItemNeeds) {
  for (const char* face : {"Times New Roman", "Comic Sans MS"}) {
    SCOPED_TRACE(face);
    viewer.DefFontName = face;
    Show("<body bgcolor=white><form><select name=s><option>one<option>two hundred and twenty-two"
         "<option>three</select></form></body>");
    const QList<QComboBox*> combos = viewer.findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 1);
    QComboBox* combo = combos.front();
    // A plain drop-down with the same font and items, sized by the style to
    // show them all.
    QComboBox reference;
    reference.setFont(combo->font());
    reference.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int i = 0; i < combo->count(); ++i) reference.addItem(combo->itemText(i));
    EXPECT_GE(combo->width(), reference.sizeHint().width());
  }
}

}  // namespace
