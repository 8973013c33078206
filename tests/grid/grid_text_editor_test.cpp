// The grid's text editor as a user meets it: keys typed on the grid start
// the editor of the cell's kind, and each kind takes, changes or refuses
// characters; pasting, the length limit, line feeds, cursor walking into
// the next cell and completion from the lookup list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <string>

#include "edit_grid.h"
#include "platform/core/format_settings.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"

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
  g.PasswordChar = "#";
  w.Type("secret");
  EXPECT_EQ(w.Editor()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w.Editor()->displayText().toStdString(), "######");
  EXPECT_FALSE(w.Editor()->VAlign());
  w.Type("{RET}");
  g.FocusCell(2, 1);
  w.Type("7");
  EXPECT_EQ(w.Editor()->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(w.Editor()->VAlign());
  EXPECT_EQ(g.Cells(1, 1), "secret");
  // The right-aligned text stands at the editor's right.
  QApplication::processEvents();
  const QImage shot = w.Editor()->grab().toImage();
  int left = shot.width();
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width() - 4; ++x)
      if (qGray(shot.pixel(x, y)) < 100) left = std::min(left, x);
  EXPECT_GT(left, shot.width() / 2);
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

// The grid gives a cell's editor the mask OnGetEditMask names; with
// AdvanceAuto the masked editor moves on by itself once the whole mask is
// filled, not before; a cell without a mask edits plain text.
TEST(TextEditor, AMaskFromTheGridMovesOnWhenItIsFilled) {
  EditGrid w(5, 4);
  TExtStringGrid& g = w.g();
  g.OnGetEditMask = [](int col, int, std::string& mask) {
    if (col == 1) mask = "99/99";
  };
  g.Navigation.AdvanceAuto = true;
  g.Navigation.AdvanceOnEnter = true;  // the Enter a filled mask gives moves on
  struct Step {
    const char* keys;
    int col;
    const char* shown;  // the editor's text as it shows
  } steps[] = {
      {"1", 1, "1 /  "},
      {"2", 1, "12/  "},
      {"3", 1, "12/3 "},
      {"1", 2, ""},
  };
  for (const Step& step : steps) {
    w.Type(step.keys);
    EXPECT_EQ(g.Col(), step.col) << step.keys;
    if (step.col == 1) {
      EXPECT_EQ(w.Editor()->displayText().toStdString(), step.shown) << step.keys;
    }
  }
  EXPECT_EQ(g.Cells(1, 1), "12/31");
  w.Type("ab");
  EXPECT_EQ(w.EditorText(), "ab") << "no mask in the next column";
  EXPECT_EQ(g.Col(), 2);
}

// A mask is filled when no blank is left, whichever blank it names and
// whatever digits were typed: a typed 9 in "99/99" or 0 in "00/00/0000" is
// not a blank.
TEST(TextEditor, AFilledMaskMovesOnWhateverWasTyped) {
  struct Case {
    const char* mask;
    const char* keys;
    bool movesOn;
  } cases[] = {
      {"99/99", "1939", true},
      {"99/99", "193", false},
      {"00/00/0000", "25122026", true},
      {"00/00/0000", "2512202", false},
      {"99:99;_", "0909", true},
      {"99:99;_", "090", false},
      {"99 99", "1299", true},
  };
  for (const Case& c : cases) {
    EditGrid w(5, 4);
    TExtStringGrid& g = w.g();
    const std::string mask = c.mask;
    g.OnGetEditMask = [&](int col, int, std::string& m) {
      if (col == 1) m = mask;
    };
    g.Navigation.AdvanceAuto = true;
    g.Navigation.AdvanceOnEnter = true;
    w.Type(c.keys);
    EXPECT_EQ(g.Col(), c.movesOn ? 2 : 1) << c.mask << " " << c.keys;
  }
}

// In a dialog, Tab from the cell's editor goes on to the control after the
// grid, Shift+Tab to the one before it, with the typed text kept; the
// editor, which comes into being last, is no stop of its own in between.
TEST(TextEditor, TabFromTheEditorGoesToTheNextControlOfTheDialog) {
  for (const bool masked : {false, true}) {
    TForm form;
    form.resize(420, 360);
    auto* before = new QPushButton("Before", &form);
    before->setGeometry(10, 10, 80, 26);
    auto* grid = new TExtStringGrid(&form);
    grid->setGeometry(10, 40, 400, 250);
    grid->SetColCount(4);
    grid->SetRowCount(4);
    grid->SetOptions(grid->Options() | goEditing);
    if (masked) grid->OnGetEditMask = [](int, int, std::string& m) { m = "999"; };
    auto* ok = new QPushButton("OK", &form);
    ok->setGeometry(10, 300, 80, 26);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    QApplication::processEvents();
    auto type = [](std::string_view keys) {
      SendKeys(keys, [] { return QApplication::focusWidget(); }, [] { QApplication::processEvents(); });
    };
    type("7");
    ASSERT_TRUE(grid->EditorMode()) << masked;
    type("{TAB}");
    EXPECT_EQ(QApplication::focusWidget(), ok) << masked;
    EXPECT_EQ(grid->Cells(1, 1).substr(0, 1), "7") << masked;
    // Back into the grid and its editor, then Shift+Tab.
    grid->setFocus();
    QApplication::processEvents();
    type("{RIGHT}8");
    ASSERT_TRUE(grid->EditorMode()) << masked;
    type("{S-TAB}");
    EXPECT_EQ(QApplication::focusWidget(), before) << masked;
    EXPECT_EQ(grid->Cells(2, 1).substr(0, 1), "8") << masked;
  }
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

using testing::EditGrid;

// The bands of rows holding dark pixels in a picture: the lines of text it shows.
int TextLines(const QImage& img) {
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < img.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < img.width() && !dark; ++x) {
      const QRgb c = img.pixel(x, y);
      dark = qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
    }
    if (dark && !inLine) ++lines;
    inLine = dark;
  }
  return lines;
}

QImage EditorShot(EditGrid& w) {
  QApplication::processEvents();
  return w.Editor()->grab().toImage();
}

// The height of the dark pixels of a picture (the text's ink), from x = 5
// on (clear of an edge or a caret at the start) and over 100 pixels.
int InkHeight(const QImage& img) {
  int top = -1, bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 5; x < std::min(img.width(), 105); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
  return top < 0 ? 0 : bottom - top + 1;
}

// The editor shows the cell's text as the cell does: a word-wrapped cell on
// the lines it wraps to, a multi-line cell on its lines; without wrapping a
// long text stays on one line.
TEST(TextEditorLines, TheEditorShowsTheLinesTheCellShows) {
  struct Case {
    const char* name;
    bool wordWrap;
    const char* text;
    int lines;
  };
  for (const Case& c : {Case{"wrapped", true, "one two three four five six seven", 3},
                        Case{"multi-line", false, "line one\r\nline two\r\nline three", 3},
                        Case{"one long line", false, "one two three four five six seven", 1}}) {
    EditGrid w;
    TExtStringGrid& g = w.g();
    g.Multilinecells = true;
    g.SetWordWrap(c.wordWrap);
    g.SetColWidths(1, 90);
    g.SetRowHeights(1, 70);
    g.SetCells(1, 1, c.text);
    w.Type("{F2}{END}");
    ASSERT_TRUE(w.EditorOpen()) << c.name;
    EXPECT_EQ(TextLines(EditorShot(w)), c.lines) << c.name;
    EXPECT_EQ(w.EditorText(), c.text) << c.name;
  }
}

// Up and Down move between the lines the editor shows; from the last line
// Down leaves the cell for the row below. A line feed typed with
// LineFeedOnEnter shows as a new line at once.
TEST(TextEditorLines, UpDownAndLineFeedsOnTheShownLines) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.Multilinecells = true;
  g.SetRowHeights(1, 70);
  g.SetColWidths(1, 120);
  g.SetCells(1, 1, "line one\r\nline two\r\nline three");
  w.Type("{F2}{END}{UP}X");
  EXPECT_EQ(g.Cells(1, 1), "line one\r\nline twoX\r\nline three");
  w.Type("{UP}{UP}Y");
  EXPECT_EQ(g.Cells(1, 1), "line oneY\r\nline twoX\r\nline three");
  EXPECT_EQ(g.Row(), 1);
  w.Type("{DOWN}{DOWN}");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_TRUE(w.EditorOpen());
  w.Type("{DOWN}");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Cells(1, 1), "line oneY\r\nline twoX\r\nline three");

  g.Navigation.LineFeedOnEnter = true;
  g.SetRowHeights(2, 70);
  w.Type("ab");
  EXPECT_EQ(TextLines(EditorShot(w)), 1);
  w.Type("{RET}cd");
  EXPECT_EQ(TextLines(EditorShot(w)), 2);
  EXPECT_EQ(g.Cells(1, 2), "ab\r\ncd");
}

// With SizeWhileTyping.Height and WordWrap the row grows as the typed text
// wraps, and the editor goes on showing every line, the first too, while
// the user types on the last; the cell then shows the same lines.
TEST(TextEditorLines, AGrowingRowShowsAllItsLinesWhileTyping) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.SizeWhileTyping.Height = true;
  g.SetWordWrap(true);
  g.SetColWidths(1, 90);
  const int before = g.RowHeights(1);
  w.Type("one two three four five six seven eight");
  ASSERT_TRUE(w.EditorOpen());
  EXPECT_GT(g.RowHeights(1), before);
  const int shown = TextLines(EditorShot(w));
  w.Type("{RET}");
  QApplication::processEvents();
  const QRect r = g.CellRect(1, 1);
  // Inside the current cell's dotted focus outline.
  const int inCell = TextLines(g.viewport()->grab(r.adjusted(1, 1, -2, -2)).toImage());
  EXPECT_GE(inCell, 3);
  EXPECT_EQ(shown, inCell) << "no line scrolled out of the editor";
}

// The editor writes in the cell's font: its letters are as tall as the
// cell's, in the grid's Font and after OnGetCellColor changes it.
TEST(TextEditorLines, TheEditorWritesInTheCellsFont) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.Font.SetSize(16);
  g.SetRowHeights(1, 40);
  g.SetColWidths(1, 150);
  g.SetCells(1, 1, "Hgy");
  g.OnGetCellColor = [](int row, int col, TGridDrawState, TBrush&, TFont& f) {
    if (row == 1 && col == 2) f.SetSize(24);
  };
  g.SetColWidths(2, 150);
  g.SetCells(2, 1, "Hgy");
  for (const int col : {1, 2}) {
    QApplication::processEvents();
    const QRect r = g.CellRect(col, 1);
    const int drawn = InkHeight(g.viewport()->grab(r.adjusted(0, 1, 0, -2)).toImage());
    g.FocusCell(col, 1);
    w.Type("{F2}{HOME}");
    ASSERT_TRUE(w.EditorOpen());
    const int edited = InkHeight(EditorShot(w));
    EXPECT_GT(drawn, 10);
    EXPECT_NEAR(edited, drawn, 1) << "column " << col;
    w.Type("{ESC}");
  }
}

}  // namespace
}  // namespace qx::grid
