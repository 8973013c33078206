// What the typed edit does with keys: a table of start states, key
// sequences and the resulting window text and caret.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "controls/typed_edit.h"
#include "edit_keys.h"

namespace qx {
namespace {

// One row of the key table: how the edit is set up, where it starts, what is typed and what must
// come out. Rows are filled by position, so the order of the fields is part of the table. A new
// field belongs at the end with a default, as with the last two, or every existing row shifts its
// meaning.
struct KeyCase {
  const char* name;
  TExtEditType type;
  int precision;
  bool isSigned;
  const char* prefix;
  const char* suffix;
  // The setter may format this, so the window text can differ from it before a key is typed: "0"
  // with four decimals starts as "0.0000".
  const char* start;  // value given to the text setter
  // Counts in the window text, prefix included: in "$12 kg", 1 is right behind the prefix and 3
  // right before the suffix.
  int caret;
  // Above zero, this many characters are selected from caret onwards; at zero only the caret is
  // placed.
  int selLen;
  const char* keys;
  const char* window;  // window text afterwards
  int caretAfter;      // -1: not checked
  // Zero sets no limit: a row that leaves it out takes seventeen digits.
  int lengthLimit = 0;
  // Comes behind lengthLimit, so a row that switches it on has to write out the 0 for the limit
  // too.
  bool excel = false;
};

class ExtEditKeys : public ::testing::TestWithParam<KeyCase> {};

// The type, precision, prefix and suffix are set before the text, so that the start value is laid
// out under the row's own rules and the caret is placed in the finished window text. The window
// owns the edit and deletes it at the end of the test.
TEST_P(ExtEditKeys, TypesAsTheTypeAllows) {
  const KeyCase& c = GetParam();
  QWidget window;
  auto* edit = new TExtEdit(&window);
  edit->SetEditType(c.type);
  edit->SetPrecision(static_cast<short>(c.precision));
  edit->SetSigned(c.isSigned);
  edit->SetLengthLimit(static_cast<short>(c.lengthLimit));
  edit->SetExcelStyleDecimalSeparator(c.excel);
  edit->SetPrefix(c.prefix);
  edit->SetSuffix(c.suffix);
  edit->SetText(c.start);
  if (c.selLen > 0)
    edit->setSelection(c.caret, c.selLen);
  else
    edit->setCursorPosition(c.caret);

  TypeKeys(edit, c.keys);

  EXPECT_EQ(edit->WindowText(), c.window);
  if (c.caretAfter >= 0) {
    // With a selection, the cursor sits at whichever end was reached last, so its start is
    // compared instead, which does not depend on direction.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    EXPECT_EQ(caret, c.caretAfter);
  }
}

// Carets count in the formatted text. "0" with four decimals becomes "0.0000": at 6, behind the
// last decimal, a 5 is refused, while at 5 it replaces the last zero and gives "0.0005" with the
// caret at 6. With a limit of 3, a backspace at 4 in "123.4" would take the point and leave the
// four integer digits 1234, so nothing changes.
const KeyCase kKeyCases[] = {
    // Decimals: typing at the end of complete decimals is refused, inside them it overtypes.
    {"FloatFullDecimalsAtEnd", etFloat, 4, false, "", "", "0", 6, 0, "5", "0.0000", 6},
    {"FloatOvertypesLastDecimal", etFloat, 4, false, "", "", "0", 5, 0, "5", "0.0005", 6},
    {"FloatSecondPointJumpsBehindFirst", etFloat, 4, false, "", "", "12.5", 1, 0, ".", "12.5000", 3},
    {"FloatPointRefusedWithoutDecimals", etFloat, 0, false, "", "", "12", 2, 0, ".", "12", 2},
    {"FloatPointOnEmptyGivesZeroPoint", etFloat, 4, false, "", "", "", 0, 0, ".", "0.", 2},
    {"FloatBackspaceInDecimals", etFloat, 4, false, "", "", "1.5", 6, 0, "{BS}", "1.500", 5},
    {"FloatLettersRefused", etFloat, -1, false, "", "", "", 0, 0, "1a2b", "12", 2},
    // Sign.
    {"FloatMinusRefusedUnsigned", etFloat, 0, false, "", "", "3.5", 0, 0, "-", "3.5", 0},
    {"FloatMinusAddsSign", etFloat, 0, true, "", "", "3.5", 0, 0, "-", "-3.5", 1},
    {"FloatMinusTwiceRemovesSign", etFloat, 0, true, "", "", "3.5", 0, 0, "--", "3.5", 0},
    {"NumericSignKeepsPrefix", etNumeric, 0, true, "$", "", "12", 1, 0, "-", "$-12", 2},
    {"NumericSignOffNotIntoPrefix", etNumeric, 0, true, "$", "", "12", 1, 0, "--", "$12", 1},
    // Thousand separators keep groups of three.
    {"FloatCommaGroups", etFloat, 2, false, "", "", "1234", 1, 0, ",", "1,234.00", 2},
    {"FloatCommaMisplaced", etFloat, -1, false, "", "", "1,234", 3, 0, ",", "1,234", 3},
    // Money regroups as it goes.
    {"MoneyGroupsWhileTyping", etMoney, 2, false, "", "", "", 0, 0, "1234", "1,234", 5},
    {"MoneyBackspaceRegroups", etMoney, 0, false, "", "", "1234", 4, 0, "{BS}", "123", 3},
    {"MoneyDeleteRegroups", etMoney, 0, false, "", "", "1234", 0, 0, "{DEL}", "234", 0},
    {"MoneyKeepsEveryDigit", etMoney, 0, false, "", "", "", 0, 0, "12345678901234567", "12,345,678,901,234,567", 22},
    // Ranges: no leading or doubled separators.
    {"RangeLeadingSeparatorRefused", etRange, 0, false, "", "", "", 0, 0, ",", "", 0},
    {"RangeDoubleSeparatorRefused", etRange, 0, false, "", "", "", 0, 0, "1,,2", "1,2", 3},
    {"RangeAccepted", etRange, 0, false, "", "", "", 0, 0, "1-5;7", "1-5;7", 5},
    {"RangeSeparatorBeforeSeparator", etRange, 0, false, "", "", "1,2", 1, 0, "-", "1,2", 1},
    // Other types.
    {"HexRefusesG", etHex, 0, false, "", "", "", 0, 0, "1g2F", "12F", 3},
    {"NumericDigitsOnly", etNumeric, 0, false, "", "", "", 0, 0, "12a.3", "123", 3},
    {"Uppercase", etUppercase, 0, false, "", "", "", 0, 0, "abC1", "ABC1", 4},
    {"Lowercase", etLowerCase, 0, false, "", "", "", 0, 0, "AbC1", "abc1", 4},
    {"MixedCase", etMixedCase, 0, false, "", "", "", 0, 0, "ann mcbride ii", "Ann McBride II", 14},
    {"MixedCaseBackspace", etMixedCase, 0, false, "", "", "Ann Lee", 5, 0, "{BS}", "Ann Ee", 4},
    {"PasswordTakesAnything", etPassword, 0, false, "", "", "", 0, 0, "p-1 .", "p-1 .", 5},
    {"StringTakesAnything", etString, 0, false, "", "", "", 0, 0, "a-,;.Z", "a-,;.Z", 6},
    // Prefix and suffix stay in place.
    {"HomeGoesBehindPrefix", etString, 0, false, "$", " kg", "12", 3, 0, "{HOME}", "$12 kg", 1},
    {"EndStopsBeforeSuffix", etString, 0, false, "$", " kg", "12", 1, 0, "{END}", "$12 kg", 3},
    {"RightStopsBeforeSuffix", etString, 0, false, "$", " kg", "12", 3, 0, "{RIGHT}", "$12 kg", 3},
    {"LeftStopsBehindPrefix", etString, 0, false, "$", " kg", "12", 1, 0, "{LEFT}", "$12 kg", 1},
    {"BackspaceStopsAtPrefix", etString, 0, false, "$", " kg", "12", 1, 0, "{BS}", "$12 kg", 1},
    {"BackspaceBehindPrefix", etString, 0, false, "$", " kg", "12", 2, 0, "{BS}", "$2 kg", 1},
    {"DeleteStopsAtSuffix", etString, 0, false, "$", " kg", "12", 3, 0, "{DEL}", "$12 kg", 3},
    {"ShiftHomeSelectsValue", etString, 0, false, "$", " kg", "12", 3, 0, "{S-HOME}x", "$x kg", 2},
    {"ShiftEndSelectsToValueEnd", etString, 0, false, "$", " kg", "123", 2, 0, "{S-END}x", "$1x kg", 3},
    {"WordMoveStaysOffSuffix", etString, 0, false, "$", " kg", "12", 1, 0, "{C-RIGHT}{C-RIGHT}x", "$12x kg", 4},
    // A length limit counts the integer part only.
    {"LimitRefusesFourthDigit", etFloat, 0, false, "", "", "123.4", 3, 0, "9", "123.4", 3, 3},
    {"LimitAllowsDecimals", etFloat, 0, false, "", "", "123.4", 5, 0, "9", "123.49", 6, 3},
    {"LimitRefusesJoiningParts", etFloat, 0, false, "", "", "123.4", 4, 0, "{BS}", "123.4", 4, 3},
    // The keypad's decimal key.
    {"KeypadCommaIsThousandsWithoutExcelStyle", etFloat, -1, false, "", "", "12", 2, 0, "{KP,}", "12,", 3},
    {"KeypadCommaIsPointInExcelStyle", etFloat, -1, false, "", "", "12", 2, 0, "{KP,}", "12.", 3, 0, true},
    {"MainCommaStaysCommaInExcelStyle", etFloat, -1, false, "", "", "12", 2, 0, ",", "12,", 3, 0, true},
};

// The row names become the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ExtEditKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Keys the edit has no use for go on to the window.
TEST(ExtEditKeysToWindow, UnusedKeysReachTheParent) {
  // Qt passes a key press that a child ignores on to its parent, so what lands here is what the
  // edit turned down.
  struct Recorder : QWidget {
    std::vector<int> keys;
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
  } window;
  auto* edit = new TExtEdit(&window);
  edit->SetText("12");
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Up);
  QTest::keyClick(edit, Qt::Key_F5);
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Escape);  // restores the text: the edit keeps it
  // With undo off, Escape has nothing to restore and goes on to the window.
  edit->SetCanUndo(false);
  QTest::keyClick(edit, Qt::Key_Escape);
  // Return now counts as used by the edit, so this second press must not show up in the list.
  edit->SetReturnIsTab(true);
  QTest::keyClick(edit, Qt::Key_Return);
  // Seven keys are sent and four arrive: Left moved the caret, the first Escape was kept and so
  // was the last Return. Comparing the whole list also catches a key that arrives twice or out of
  // order.
  EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_Up, Qt::Key_F5, Qt::Key_Return, Qt::Key_Escape}));
}

// The edit is signed and the caret stands between characters, so the minus, the digit, the
// backspace and the delete would each have something to act on if the edit were not read-only.
TEST(ExtEditReadOnly, KeysChangeNothing) {
  QWidget window;
  auto* edit = new TExtEdit(&window);
  edit->SetEditType(etMoney);
  edit->SetSigned(true);
  edit->SetText("1,234");
  edit->setReadOnly(true);
  edit->setCursorPosition(1);
  TypeKeys(edit, "-5{BS}{DEL}^V^X");
  EXPECT_EQ(edit->WindowText(), "1,234");
  // The text alone could match again after a change that was taken back, so the modified flag has
  // to stay clear as well.
  EXPECT_FALSE(edit->isModified());
}

}  // namespace
}  // namespace qx
