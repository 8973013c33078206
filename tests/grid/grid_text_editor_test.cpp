// The grid's text editor as a user meets it: keys typed on the grid start
// the editor of the cell's kind, and each kind takes, changes or refuses
// characters; pasting, the length limit, line feeds, cursor walking into
// the next cell and completion from the lookup list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <functional>
#include <string>

#include "edit_grid.h"
#include "platform/core/format_settings.h"
#include "platform/ui/desktop.h"

namespace qx::grid {
namespace {

using testing::EditGrid;

struct KeyCase {
  const char* name;
  int kind;
  const char* keys;     // typed on the grid at cell (1, 1)
  const char* cell;     // the cell's text afterwards
  int beeps;
  std::function<void(TExtStringGrid&)> setup = nullptr;
  const char* clipboard = nullptr;
};

class TextEditorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TextEditorKeys, TypesAsTheKindAllows) {
  const KeyCase& c = GetParam();
  EditGrid w;
  TExtStringGrid& g = w.g();
  const int kind = c.kind;
  g.OnGetEditorType = [kind](int, int, TEditorType& k) { k = kind; };
  if (c.setup) c.setup(g);
  if (c.clipboard) SetClipboardText(c.clipboard);
  w.Type(c.keys);
  EXPECT_EQ(g.Cells(1, 1), c.cell);
  EXPECT_EQ(w.beeps, c.beeps);
}

const KeyCase kKeyCases[] = {
    {"UnsignedRefusesMinusWithABeep", ekUnsigned, "5-2", "52", 1},
    {"UnsignedBeepsAtLetters", ekUnsigned, "1a", "1", 1},
    {"IntegerTakesMinusAtTheStart", ekInteger, "5{HOME}-", "-5", 0},
    {"IntegerTakesMinusOnce", ekInteger, "-5{HOME}-", "-5", 1},
    {"IntegerRefusesMinusInside", ekInteger, "5-", "5", 1},
    {"DecimalTakesOneSeparator", ekDecimal, "1,5.2", "1,52", 0},
    {"DecimalTakesAPointAfterAComma", ekDecimal, "12.", "12.", 0},
    {"DecimalRefusedMinusBeeps", ekDecimal, "3-", "3", 1},
    {"DecimalOtherCharactersDropSilently", ekDecimal, "3x", "3", 0},
    {"Capitals", ekCapitals, "abC", "ABC", 0},
    {"UpperCase", ekUpperCase, "ab", "AB", 0},
    {"LowerCase", ekLowerCase, "AbC", "abc", 0},
    {"ProperCase", ekProperCase, "ann lee", "Ann Lee", 0},
    {"TextTakesEverything", ekText, "a-1.,", "a-1.,", 0},
    {"PasteOfANonNumberChangesNothing", ekInteger, "12^V", "12", 0, nullptr, "abc"},
    {"PasteOfANumber", ekInteger, "12^V", "1234", 0, nullptr, "34"},
    {"DecimalPastesAFloat", ekDecimal, "1^V", "12.5", 0, nullptr, "2.5"},
    {"UpperCaseOnPaste", ekUpperCase, "a^V", "ABC", 0, nullptr, "bc"},
    {"LimitDropsTheFourthCharacter", ekText, "abcd", "abc", 0, [](TExtStringGrid& g) { g.SetMaxEditLength(3); }},
    {"LimitKeepsBackspace", ekText, "abcd{BS}", "ab", 0, [](TExtStringGrid& g) { g.SetMaxEditLength(3); }},
    // The limit is on the pasted text alone: a short paste may pass it.
    {"PasteLimitChecksThePastedText", ekText, "ab^V", "abxy", 0, [](TExtStringGrid& g) { g.SetMaxEditLength(3); },
     "xy"},
    {"PasteLongerThanTheLimit", ekText, "a^V", "a", 0, [](TExtStringGrid& g) { g.SetMaxEditLength(3); }, "wxyz"},
    {"LineFeedOnEnter", ekText, "ab{RET}cd", "ab\r\ncd", 0,
     [](TExtStringGrid& g) { g.Navigation.LineFeedOnEnter = true; }},
    {"NoLineFeedForNumbers", ekInteger, "1{RET}", "1", 0, [](TExtStringGrid& g) { g.Navigation.LineFeedOnEnter = true; }},
    {"KeypadStopWithoutExcelStyle", ekText, "1{KP.}5", "1.5", 0},
    {"EscapeRestoresTheEntryText", ekText, "xyz{ESC}", "", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, TextEditorKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Enter finishes the edit (the text stays); with line feeds on, Ctrl+Enter
// finishes it.
TEST(TextEditor, EnterAndCtrlEnterEndTheEdit) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  w.Type("ab{RET}");
  EXPECT_FALSE(w.EditorOpen());
  EXPECT_EQ(g.Cells(1, 1), "ab");
  g.Navigation.LineFeedOnEnter = true;
  w.Type("{F2}{END}{RET}c");
  EXPECT_TRUE(w.EditorOpen());
  w.Type("{C-RET}");
  EXPECT_FALSE(w.EditorOpen());
  EXPECT_EQ(g.Cells(1, 1), "ab\r\nc");
  EXPECT_TRUE(g.hasFocus());
  // A full editor still ends on Enter.
  g.Navigation.LineFeedOnEnter = false;
  g.SetMaxEditLength(2);
  g.FocusCell(2, 1);
  w.Type("xyz{RET}");
  EXPECT_FALSE(w.EditorOpen());
  EXPECT_EQ(g.Cells(2, 1), "xy");
}

// With CursorWalkEditor, Right at the end of the text goes on into the next
// cell's editor, Left at the start back; the caret elsewhere just moves.
TEST(TextEditor, CursorWalksIntoTheNeighbouringEditors) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.Navigation.CursorWalkEditor = true;
  w.Type("ab{LEFT}{RIGHT}");
  EXPECT_EQ(g.Col(), 1);
  w.Type("{RIGHT}x");
  EXPECT_EQ(g.Col(), 2);
  EXPECT_TRUE(w.EditorOpen());
  EXPECT_EQ(g.Cells(1, 1), "ab");
  EXPECT_EQ(g.Cells(2, 1), "x");
  w.Type("{HOME}{LEFT}");
  EXPECT_EQ(g.Col(), 1);
  EXPECT_TRUE(w.EditorOpen());
  // From the first column, Left goes to the last column of the row above:
  // here the last row, the first being the top.
  w.Type("{HOME}{LEFT}");
  EXPECT_EQ(g.Col(), 3);
  EXPECT_EQ(g.Row(), 3);
}

// Walking into a cell with an editor control shows that control alone.
TEST(TextEditor, CursorWalksIntoAControlEditor) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.Navigation.CursorWalkEditor = true;
  g.OnGetEditorType = [](int col, int, TEditorType& k) { k = col == 2 ? ekEllipsis : ekText; };
  g.SetCells(2, 1, "there");
  w.Type("ab{RIGHT}");
  EXPECT_EQ(g.Col(), 2);
  EXPECT_TRUE(g.EditButton()->isVisible());
  EXPECT_EQ(g.EditButton()->text().toStdString(), "there");
  EXPECT_FALSE(w.Editor()->isVisible());
}

// The lookup list completes what is typed and selects the completed part;
// after Backspace it does not complete.
TEST(TextEditor, LookupCompletesAndSelectsTheCompletion) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.Lookup = true;
  g.SetLookupItems({"Apple", "Banana", "Bandit"});
  w.Type("ba");
  EXPECT_EQ(w.EditorText(), "banana");
  EXPECT_EQ(w.Editor()->EditorSelection().toStdString(), "nana");
  EXPECT_EQ(g.Cells(1, 1), "banana");
  w.Type("nd");
  EXPECT_EQ(w.EditorText(), "bandit");
  // Backspace takes the completion away and completes nothing.
  w.Type("{BS}");
  EXPECT_EQ(w.EditorText(), "band");
  // Case matters when asked.
  g.LookupCaseSensitive = true;
  w.Type("{ESC}a");
  EXPECT_EQ(w.EditorText(), "a");
}

// Copy, cut and paste in the editor ask the grid's clipboard events first.
TEST(TextEditor, ClipboardEventsMayRefuse) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  bool allowCut = false;
  int asked = 0;
  g.OnClipboardCut = [&](bool& allow) {
    ++asked;
    allow = allowCut;
  };
  g.OnClipboardPaste = [&](bool& allow) {
    ++asked;
    allow = false;
  };
  SetClipboardText("zz");
  w.Type("abc^X");
  EXPECT_EQ(w.EditorText(), "abc");
  w.Type("^V");
  EXPECT_EQ(w.EditorText(), "abc");
  allowCut = true;
  w.Editor()->SelectEditorText();
  w.Type("^X");
  EXPECT_EQ(w.EditorText(), "");
  EXPECT_EQ(ClipboardText(), "abc");
  EXPECT_EQ(asked, 3);
}

// A password cell shows its text masked; a right-aligned cell's editor is
// right-aligned.
TEST(TextEditor, PasswordAndAlignmentFollowTheCell) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.OnGetEditorType = [](int col, int, TEditorType& k) { k = col == 1 ? ekPassword : ekText; };
  g.OnGetAlignment = [](int, int col, TAlignment& a) {
    if (col == 2) a = TAlignment::taRightJustify;
  };
  w.Type("secret");
  EXPECT_EQ(w.Editor()->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(w.Editor()->VAlign());
  w.Type("{RET}");
  g.FocusCell(2, 1);
  w.Type("7");
  EXPECT_EQ(w.Editor()->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(w.Editor()->VAlign());
  EXPECT_EQ(g.Cells(1, 1), "secret");
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

using testing::EditGrid;

// With ExcelStyleDecimalSeparator and a comma as decimal separator, the
// keypad's full stop types a comma, in the editor and as the key that
// starts it; the main full stop key stays a full stop.
TEST(TextEditor, KeypadStopTypesTheDecimalSeparator) {
  FormatSettings comma = CurrentFormatSettings();
  comma.DecimalSeparator = ',';
  ScopedFormatSettings scoped(comma);
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.ExcelStyleDecimalSeparator = true;
  w.Type("1{KP.}5.");
  EXPECT_EQ(g.Cells(1, 1), "1,5.");
  w.Type("{RET}{DOWN}{KP.}");
  EXPECT_EQ(g.Cells(1, 2), ",");
}

// Typing asks the sizing operations: the column grows with SizeWhileTyping's
// width, the row with its height under word wrap; Ctrl+Enter in a
// multi-line cell sets the row's lines or auto-sizes the row.
TEST(TextEditor, SizingWhileTypingCallsTheSizingOperations) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  std::vector<std::string> calls;
  g.Operations.AutoSizeColEx = [&](int col, bool grow) {
    calls.push_back("col " + std::to_string(col) + (grow ? " grow" : ""));
  };
  g.Operations.AutoSizeRow = [&](int row) { calls.push_back("row " + std::to_string(row)); };
  g.Operations.SetRowLines = [&](int row, int n, int) {
    calls.push_back("lines " + std::to_string(row) + "=" + std::to_string(n));
  };
  int most = 1;
  g.Operations.MaxRowLines = [&](int) { return most; };
  g.SizeWhileTyping.Width = true;
  // The first key opens the editor on the grid; the editor sizes on the
  // release of each key it gets.
  w.Type("abc");
  EXPECT_EQ(calls, (std::vector<std::string>{"col 1 grow", "col 1 grow"}));
  calls.clear();
  g.SizeWhileTyping.Width = false;
  g.SizeWhileTyping.Height = true;
  g.SetWordWrap(true);
  g.Multilinecells = true;
  w.Type("d");
  EXPECT_EQ(calls, (std::vector<std::string>{"row 1"}));
  calls.clear();
  w.Type("{C-RET}");
  EXPECT_EQ(w.EditorText(), "abcd\r\n");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "lines 1=2");
  // Below the row's largest line count the row is auto-sized instead (key
  // releases size it again, word wrap being on).
  most = 5;
  calls.clear();
  w.Type("{C-RET}");
  EXPECT_EQ(w.EditorText(), "abcd\r\n\r\n");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "row 1");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "lines 1=3"), 0);
}

}  // namespace
}  // namespace qx::grid
