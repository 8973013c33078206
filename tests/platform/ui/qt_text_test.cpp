/*
 * Checks the conversions between the program's own text, font and colour values and Qt's. Byte
 * strings go through ToQ and FromQ in both directions, face names through MapFontFace and then
 * through the fonts Qt really picks, and colours through ToQColor, FromQColor and ColorToRGB. The
 * tests need no order among themselves. Two of them change something outside themselves: one puts
 * fake font metrics in place through a scope object, the other changes a system colour and sets it
 * back by hand.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "platform/core/color.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/qt_text.h"
#include "tests/doubles/fake_font_metrics.h"

using namespace qx;

TEST(TextConversion, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  QString q = ToQ(all);
  // One UTF-16 unit for each byte, and the NUL at index 0 must not end the string early.
  ASSERT_EQ(q.size(), 256);
  EXPECT_EQ(FromQ(q), all);
}

TEST(TextConversion, HighControlRangeMapsToTheCodePage) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {
      {0x80, 0x20AC},  // euro
      {0x85, 0x2026},  // ellipsis
      {0x8A, 0x0160},  // S caron
      {0x91, 0x2018},  {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D},
      {0x96, 0x2013},  {0x97, 0x2014}, {0x99, 0x2122}, {0x9F, 0x0178},
      {0x81, 0x0081},  // undefined positions pass through
      {0x9D, 0x009D},
      {0xE9, 0x00E9},  // Latin-1 half unchanged
      {0x41, 0x0041},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    QString q = ToQ(std::string(1, static_cast<char>(c.byte)));
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q.at(0).unicode(), c.unicode);
    EXPECT_EQ(FromQ(q), std::string(1, static_cast<char>(c.byte)));
  }
}

TEST(TextConversion, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The literals are split before the b because it would otherwise be read as one more hex digit
  // of the escape.
  EXPECT_EQ(FromQ(QString::fromUtf8("a\xe2\x82\xac" "b")), "a\x80" "b");  // euro kept
  EXPECT_EQ(FromQ(QString::fromUtf8("x\xd0\x96y")), "x?y");                 // Cyrillic
  // A character outside the basic plane is one '?', not two.
  EXPECT_EQ(FromQ(QString::fromUtf8("<\xf0\x9f\x98\x80>")), "<?>");
  // Embedded NUL bytes are kept.
  EXPECT_EQ(FromQ(ToQ(std::string("a\0b", 3))), std::string("a\0b", 3));
}

// The lookup ignores case ("arial") and blanks around the name (" Courier New "), and "DejaVu
// Sans" maps to itself.
TEST(Fonts, OldFaceNamesMapToInstalledFaces) {
  struct Case {
    const char* name;
    const char* face;
  } cases[] = {
      {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},    {"Courier New", "Liberation Mono"},
      {"arial", "Liberation Sans"},            {" Courier New ", "Liberation Mono"},
      {"DejaVu Sans", "DejaVu Sans"},          {"Symbol", "DejaVu Serif"},
      {"Comic Sans MS", "Comic Neue"},         {"Georgia", "DejaVu Serif"},
      {"Verdana", "DejaVu Sans"},
  };
  for (const auto& c : cases) EXPECT_EQ(MapFontFace(c.name), c.face) << c.name;
  TFont f;
  f.Name = "Times New Roman";
  EXPECT_EQ(ToQFont(f).family(), "Liberation Serif");
}

// Each face the program names comes out in its installed stand-in, upright
// unless asked otherwise, through our fonts and through Qt's own (rich
// text names its faces itself); "Symbol" shows the Greek letters and signs
// its characters are written as.
TEST(Fonts, EveryNamedFaceIsDrawnInAnInstalledUprightFace) {
  for (const char* name : {"Times New Roman", "Arial", "MS Sans Serif", "Courier New", "Symbol", "Georgia", "Verdana",
                           "System", "Small Fonts", "Comic Sans MS", "Lucida Handwriting"}) {
    const QString face = QString::fromStdString(MapFontFace(name));
    // QFontInfo tells the face Qt matched, while QFont::family gives back the one asked for, so a
    // face that is not installed fails here.
    const QFontInfo ours(ResolveFont(name, 13, 0));
    EXPECT_EQ(ours.family(), face) << name;
    EXPECT_FALSE(ours.italic()) << name;
    QFont named{QString::fromLatin1(name)};
    named.setPixelSize(13);
    EXPECT_EQ(QFontInfo(named).family(), face) << name;
    EXPECT_FALSE(QFontInfo(named).italic()) << name;
  }
  QFont symbol{QStringLiteral("Symbol")};
  const QFontMetrics m(symbol);
  for (const char16_t ch : {u'\u03B1', u'\u03D2', u'\u2200', u'\u2211', u'\u221E'})
    EXPECT_TRUE(m.inFont(QChar(ch))) << static_cast<int>(ch);
}

TEST(Fonts, PointsAndPixels) {
  TFont f;
  f.SetSize(8);
  // A size in points is kept as a negative height in pixels, at 96 to the inch: 8 * 96 / 72 is
  // 10.67, rounded to 11, and 12 points give exactly 16.
  EXPECT_EQ(f.Height, -11);
  EXPECT_EQ(f.Size(), 8);
  f.SetSize(12);
  EXPECT_EQ(f.Height, -16);
  f.Height = 13;  // a cell height in pixels
  EXPECT_EQ(f.PixelSize(), 13);
  EXPECT_EQ(ToQFont(f).pixelSize(), 13);
}

TEST(Fonts, FakeMetricsAreFixedAndUsedByTheCanvas) {
  FakeFontMetrics fake;
  ScopedFontMetrics scope(&fake);
  QImage img(50, 50, QImage::Format_RGB32);
  TCanvas c(&img);
  c.Font.Height = 16;
  // The fake gives each character half the height, so 4 * 8 is 32; bold adds one pixel a
  // character, which makes 36 below.
  EXPECT_EQ(c.TextWidth("abcd"), 32);
  EXPECT_EQ(c.TextHeight("abcd"), 16);
  c.Font.Style = fsBold;
  EXPECT_EQ(c.TextWidth("abcd"), 36);
}

TEST(Colours, SystemAndPlainColours) {
  // Red sits in the lowest byte and blue in the highest of the three.
  EXPECT_EQ(RGBColor(1, 2, 3), 0x030201);
  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(clBlue), QColor(0, 0, 255));
  EXPECT_EQ(FromQColor(QColor(0, 128, 255)), RGBColor(0, 128, 255));
  EXPECT_TRUE(IsSystemColor(clBtnFace));
  EXPECT_FALSE(IsSystemColor(clWhite));
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clBtnText), clBlack);
  EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack);  // unknown index
  // The system colours outlive this test, so the old value is put back at the end; the EXPECT
  // between does not return on failure, so that line is still reached.
  TColor saved = ColorToRGB(clBtnFace);
  SetSystemColor(clBtnFace, clSilver);
  EXPECT_EQ(ToQColor(clBtnFace), QColor(192, 192, 192));
  SetSystemColor(clBtnFace, saved);
}
