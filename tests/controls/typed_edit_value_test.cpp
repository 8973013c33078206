// The typed edit's value model: the text setter, numbers in and out, type and
// precision changes, prefix and suffix, and the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QWidget>
#include <cmath>
#include <limits>
#include <memory>

#include "controls/typed_edit.h"
#include "edit_keys.h"

namespace qx {
namespace {

// Each test gets its own window_, and the edits Make creates are children of it, so Qt deletes
// them with the window and no test frees them. edit_ points only to the latest one, and earlier
// edits live on beside it until the test ends.
class ExtEditValue : public ::testing::Test {
 protected:
  // The type goes in before the precision, because a type that holds no number keeps precision 0
  // whatever it is given. A returned reference stays valid through later calls, as no edit is
  // replaced.
  TExtEdit& Make(TExtEditType type, int precision = 0) {
    edit_ = new TExtEdit(&window_);
    edit_->SetEditType(type);
    edit_->SetPrecision(static_cast<short>(precision));
    return *edit_;
  }
  QWidget window_;
  TExtEdit* edit_ = nullptr;
};

// Text that does not fit becomes the type's zero rather than being cut to fit: "12.5" in an
// integer edit gives "0", not "12". Empty text stays empty, and the lone comma in "1,50" counts as
// the decimal point.
TEST_F(ExtEditValue, TextSetterFitsTheTextToTheType) {
  struct Case {
    TExtEditType type;
    int precision;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {etNumeric, 0, "12.5", "0"},          {etNumeric, 0, "-7", "-7"},
      {etFloat, 4, "2.5", "2.5000"},        {etFloat, 4, "abc", "0.0000"},
      {etFloat, 0, "1,234.5", "1,234.5"},   {etFloat, 2, "", ""},
      {etFloat, 2, "1,50", "1.50"},         {etMoney, 2, "1,234.5", "1,234.50"},
      {etMoney, 2, "1234567", "1,234,567.00"}, {etHex, 0, "ff", "FF"},
      {etHex, 0, "xyz", "0"},               {etString, 0, "x y", "x y"},
      {etUppercase, 0, "abc", "abc"},  // the setter converts nothing
  };
  for (const Case& c : cases) {
    TExtEdit& e = Make(c.type, c.precision);
    e.SetText(c.text);
    EXPECT_EQ(e.WindowText(), c.shown) << c.text;
    // Text set by the program does not count as a change by the user, unlike the number setters
    // below, which mark the edit as modified.
    EXPECT_FALSE(e.isModified()) << c.text;
  }
}

TEST_F(ExtEditValue, SetFloatValueFormatsByTypeAndPrecision) {
  struct Case {
    TExtEditType type;
    int precision;
    double value;
    const char* shown;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Precision -1 shows the digits the value needs, without padding. Integers round (1234.6 gives
  // "1235") while hex cuts the fraction off (255.9 gives "FF", where rounding would give "100"). A
  // negative value that rounds to zero loses its sign, and NaN shows as zero.
  const Case cases[] = {
      {etFloat, 4, 1.23456, "1.2346"},
      {etFloat, 2, 0.125, "0.13"},  // an exact tie rounds away from zero
      {etFloat, 4, -0.00001, "0.0000"},
      {etFloat, -1, 0.1, "0.1"},
      {etFloat, -1, 1e20, "100000000000000000000"},  // no exponent the edit could not read back
      {etFloat, -1, 1.5e-7, "0.00000015"},
      {etFloat, 4, nan, "0.0000"},
      {etMoney, 2, 1234567.891, "1,234,567.89"},
      {etMoney, 0, 1234.5, "1,234.5"},
      {etMoney, 2, -1234.5, "-1,234.50"},
      {etNumeric, 0, 1234.6, "1235"},  // plain digits, so large values stay readable
      {etNumeric, 0, -12, "-12"},
      {etHex, 0, 255.9, "FF"},
      {etString, 0, 5, "x"},  // other types show nothing
  };
  for (const Case& c : cases) {
    TExtEdit& e = Make(c.type, c.precision);
    // The string case needs a known text here, so that a call that shows nothing can be told by
    // the "x" it leaves.
    e.SetText("x");
    e.SetFloatValue(c.value);
    EXPECT_EQ(e.WindowText(), c.shown) << c.value;
    if (c.type != etString) {
      EXPECT_TRUE(e.isModified()) << c.value;
    }
  }
}

TEST_F(ExtEditValue, GetFloatValueReadsByType) {
  struct Case {
    TExtEditType type;
    int precision;
    const char* window;
    double value;
  };
  // Half-typed numbers still read: "1,234." is 1234 and a lone "-" is 0. Eight hex digits are a
  // signed 32-bit value, so "FFFFFFFF" is -1. A string edit reads as 0 even when it holds digits.
  const Case cases[] = {
      {etFloat, 0, "", 0},         {etFloat, -1, "-2.75", -2.75}, {etFloat, 0, "1,234.5", 1234.5},
      {etMoney, 0, "1,234.", 1234}, {etMoney, 0, "-", 0},         {etMoney, 2, "1,234,567.89", 1234567.89},
      {etNumeric, 0, "42", 42},    {etHex, 0, "FF", 255},         {etHex, 0, "FFFFFFFF", -1},
      {etString, 0, "12", 0},
  };
  for (const Case& c : cases) {
    TExtEdit& e = Make(c.type, c.precision);
    // SetText would fit the text to the type first, and half-typed input such as "-" would not
    // reach the reader.
    e.setText(QString::fromLatin1(c.window));  // the window text as the user left it
    EXPECT_DOUBLE_EQ(e.GetFloatValue(), c.value) << c.window;
  }
}

TEST_F(ExtEditValue, SetIntValue) {
  TExtEdit& hex = Make(etHex);
  // The 32-bit pattern of -1 is eight F digits, and reading it back must give -1 rather than
  // 4294967295.
  hex.SetIntValue(-1);
  EXPECT_EQ(hex.WindowText(), "FFFFFFFF");
  EXPECT_DOUBLE_EQ(hex.GetFloatValue(), -1);
  EXPECT_TRUE(hex.isModified());

  TExtEdit& money = Make(etMoney);
  money.SetIntValue(1234567);
  EXPECT_EQ(money.WindowText(), "1,234,567");

  TExtEdit& text = Make(etString);
  text.SetText("abc");
  // A type without a number ignores the call and keeps its text.
  text.SetIntValue(5);
  EXPECT_EQ(text.WindowText(), "abc");
}

TEST_F(ExtEditValue, TypeAndPrecisionChangesKeepOnlyFittingValues) {
  TExtEdit& e = Make(etString);
  e.SetText("abc");
  e.SetEditType(etFloat);
  EXPECT_EQ(e.WindowText(), "0");
  e.SetText("2.5");
  // A new precision formats the present value again, so "2.5" gains its zeros without another
  // SetText.
  e.SetPrecision(4);
  EXPECT_EQ(e.WindowText(), "2.5000");
  e.SetEditType(etNumeric);  // not an integer text
  EXPECT_EQ(e.WindowText(), "0");
  e.SetText("1F");
  EXPECT_EQ(e.WindowText(), "0");
  e.SetEditType(etHex);
  e.SetText("1F");
  e.SetEditType(etString);
  EXPECT_EQ(e.WindowText(), "1F");

  // Precision belongs to the number types only.
  TExtEdit& s = Make(etString);
  s.SetPrecision(4);
  EXPECT_EQ(s.Precision(), 0);

  TExtEdit& p = Make(etPassword);
  EXPECT_EQ(p.echoMode(), QLineEdit::Password);
  // Leaving the password type must bring the readable echo back, or an ordinary string would stay
  // hidden.
  p.SetEditType(etString);
  EXPECT_EQ(p.echoMode(), QLineEdit::Normal);
}

// The window text is prefix, value and suffix together, while Text and GetFloatValue see the value
// alone. Changing either end leaves the value as it was.
TEST_F(ExtEditValue, PrefixAndSuffixSurroundTheValue) {
  TExtEdit& e = Make(etFloat, 2);
  e.SetPrefix("$");
  e.SetSuffix(" kg");
  e.SetText("12");
  EXPECT_EQ(e.WindowText(), "$12.00 kg");
  EXPECT_EQ(e.Text(), "12.00");
  EXPECT_DOUBLE_EQ(e.GetFloatValue(), 12);
  e.SetPrefix("\x80 ");  // the euro sign of the code page survives the window
  // The space also ends the hex escape in the literal; digits right after \x80 would be read as
  // part of it.
  EXPECT_EQ(e.WindowText(), "\x80 12.00 kg");
  EXPECT_EQ(e.Text(), "12.00");
  e.SetSuffix("");
  EXPECT_EQ(e.WindowText(), "\x80 12.00");

  e.SelectValue();
  // The prefix is two characters, the sign and a space, so the value starts at position 2.
  EXPECT_EQ(e.selectionStart(), 2);
  EXPECT_EQ(e.selectedText(), QString("12.00"));
}

TEST_F(ExtEditValue, RegroupFollowsTheThousandsSwitch) {
  TExtEdit& e = Make(etMoney, 2);
  e.SetText("1234567.5");
  EXPECT_EQ(e.WindowText(), "1,234,567.50");
  // The text has 12 characters, so position 9 is 3 from the end. Without its two commas it has 10,
  // which puts the cursor at 7.
  e.setCursorPosition(9);  // in front of ".50"
  e.SetAutoThousandSeparator(false);
  EXPECT_EQ(e.WindowText(), "1234567.50");
  EXPECT_EQ(e.cursorPosition(), 7);  // same distance from the end
  e.SetAutoThousandSeparator(true);
  EXPECT_EQ(e.WindowText(), "1,234,567.50");
}

TEST_F(ExtEditValue, SelectValueOfALinkSkipsTheScheme) {
  TExtEdit& e = Make(etString);
  e.SetShowURL(true);
  e.SetText("http://example.org");
  e.SelectValue();
  EXPECT_EQ(e.selectedText(), QString("example.org"));
  e.SetText("mailto:joe@example.org");
  e.SelectValue();
  EXPECT_EQ(e.selectedText(), QString("joe@example.org"));
}

// ---- clipboard ---------------------------------------------------------------

class ExtEditClipboard : public ExtEditValue {
 protected:
  // This is the application's one clipboard, which outlasts a test, so each test puts its own text
  // there before it pastes.
  void SetClipboard(const QString& s) { QApplication::clipboard()->setText(s); }
  QString Clipboard() { return QApplication::clipboard()->text(); }
};

// A paste that does not fit is refused and leaves the window alone, where SetText would put a zero
// in its place.
TEST_F(ExtEditClipboard, PasteChecksTheResultAgainstTheType) {
  struct Case {
    TExtEditType type;
    int precision;
    const char* start;
    const char* clip;
    const char* keys;
    const char* window;
  };
  const Case cases[] = {
      {etFloat, 4, "", "2.5", "{S-INS}", "2.5000"},
      {etFloat, 4, "", "abc", "{S-INS}", ""},
      {etFloat, 0, "", "1.5", "{S-INS}", ""},   // no decimals allowed
      {etFloat, 4, "", "2.5", "^V", "2.5000"},  // Control+V pastes by the same rule
      {etFloat, 4, "", "abc", "^V", ""},
      {etNumeric, 0, "", "42", "^V", "42"},
      {etNumeric, 0, "", "4.2", "^V", ""},
      {etString, 0, "", "ab\ncd", "^V", "ab"},  // the first line only
      {etUppercase, 0, "", "abc", "^V", "ABC"},
      {etMixedCase, 0, "", "ann lee", "^V", "Ann Lee"},
      {etMoney, 2, "", "1234567", "{S-INS}", "1,234,567.00"},
      {etRange, 0, "", "1-2", "{S-INS}", ""},
      {etHex, 0, "", "FF", "{S-INS}", ""},
  };
  for (const Case& c : cases) {
    TExtEdit& e = Make(c.type, c.precision);
    e.SetText(c.start);
    SetClipboard(QString::fromLatin1(c.clip));
    TypeKeys(&e, c.keys);
    EXPECT_EQ(e.WindowText(), c.window) << c.clip << " " << c.keys;
    // The std::string makes this compare characters; two plain char pointers would compare
    // addresses. The flag is checked only where the paste changed something.
    if (std::string(c.window) != c.start) {
      EXPECT_TRUE(e.isModified()) << c.clip;
    }
  }
}

TEST_F(ExtEditClipboard, PasteReplacesTheSelectionAndSelectsThePastedText) {
  TExtEdit& e = Make(etString);
  e.SetText("hello");
  // The arguments are start and length: "el" goes, and "h" + "XYZ" + "lo" remains, with the pasted
  // part selected.
  e.setSelection(1, 2);
  SetClipboard("XYZ");
  TypeKeys(&e, "{S-INS}");
  EXPECT_EQ(e.WindowText(), "hXYZlo");
  EXPECT_EQ(e.selectionStart(), 1);
  EXPECT_EQ(e.selectedText(), QString("XYZ"));

  // Moving the cursor drops the selection, so this paste inserts at the end, and the cursor lands
  // at 6 + 3 = 9.
  e.setCursorPosition(6);
  TypeKeys(&e, "{S-INS}");
  EXPECT_EQ(e.WindowText(), "hXYZloXYZ");
  EXPECT_EQ(e.cursorPosition(), 9);
}

TEST_F(ExtEditClipboard, EventsMayRefuse) {
  TExtEdit& e = Make(etString);
  e.SetPrefix("<");
  e.SetText("secret");
  std::string offered;
  bool allow = false;
  // The handler answers through ok. It holds allow by reference, and so do the copies assigned to
  // cut and paste, so one later assignment switches all three.
  e.OnClipboardCopy = [&](TExtEdit&, const std::string& value, bool& ok) {
    offered = value;
    ok = allow;
  };
  e.OnClipboardCut = e.OnClipboardCopy;
  e.OnClipboardPaste = e.OnClipboardCopy;

  SetClipboard("before");
  // Position 0 is the prefix, so the selection is "sec". It survives the refused keys and is still
  // there for the copy and cut further down.
  e.setSelection(1, 3);
  TypeKeys(&e, "^C");
  EXPECT_EQ(offered, "sec");
  EXPECT_EQ(Clipboard(), QString("before"));
  TypeKeys(&e, "^X");
  EXPECT_EQ(e.WindowText(), "<secret");
  TypeKeys(&e, "^V");
  EXPECT_EQ(e.WindowText(), "<secret");

  allow = true;
  TypeKeys(&e, "{C-INS}");
  EXPECT_EQ(Clipboard(), QString("sec"));
  TypeKeys(&e, "{S-DEL}");
  EXPECT_EQ(e.WindowText(), "<ret");
}

TEST_F(ExtEditClipboard, ContextMenuFollowsTheSameRules) {
  TExtEdit& e = Make(etFloat, 2);
  e.SetText("1");
  e.SelectValue();
  // Gives true only if the item exists, is enabled and was triggered. That says nothing of its
  // effect: a refused paste also gives true, so the window text is checked separately.
  const auto run = [&e](const char* text) {
    // The caller owns the menu. Its actions are triggered directly, so it never has to be shown.
    std::unique_ptr<QMenu> menu(e.CreateContextMenu());
    for (QAction* a : menu->actions()) {
      if (a->text() != QLatin1String(text)) continue;
      if (!a->isEnabled()) return false;
      a->trigger();
      return true;
    }
    return false;
  };
  SetClipboard("abc");
  EXPECT_TRUE(run("&Paste"));
  EXPECT_EQ(e.WindowText(), "1.00");  // refused like Shift+Insert
  SetClipboard("2.5");
  // The refused paste left "1.00" selected, so this one replaces it whole.
  EXPECT_TRUE(run("&Paste"));
  EXPECT_EQ(e.WindowText(), "2.50");

  e.SetPrefix("$");
  // Only the value is selected, so the copy comes without the "$" and the delete leaves the prefix
  // standing.
  e.SelectValue();
  EXPECT_TRUE(run("&Copy"));
  EXPECT_EQ(Clipboard(), QString("2.50"));
  EXPECT_TRUE(run("&Delete"));
  EXPECT_EQ(e.WindowText(), "$");

  e.SetEditType(etPassword);
  e.SetText("pw");
  e.SelectValue();
  EXPECT_FALSE(run("&Copy"));  // a hidden text is not copied
}

}  // namespace
}  // namespace qx
