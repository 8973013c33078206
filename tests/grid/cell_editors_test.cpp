// The control editor kinds through real keys and clicks on the grid: which
// editor shows, what it shows of the cell, and what goes back into the cell
// when it is left; the Enter rule; validation that refuses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit_grid.h"
#include "grid/rich_cells.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/rtf_text.h"
#include "tests/common/widget_clicks.h"

namespace qx::grid {
namespace {

using testing::EditGrid;

void KindEverywhere(TExtStringGrid& g, int kind) {
  g.OnGetEditorType = [kind](int, int, TEditorType& k) { k = kind; };
}

// An application's editor: a line edit it creates on the parent given.
class FakeLink : public TEditLink {
 public:
  std::vector<std::string> calls;
  QLineEdit* edit = nullptr;
  void CreateEditControl(QWidget* parent) override {
    calls.push_back("create");
    if (edit == nullptr) edit = new QLineEdit(parent);
  }
  void SetEditRect(const QRect& r) override {
    calls.push_back("rect");
    edit->setGeometry(r);
  }
  void SetEditVisible(bool visible) override {
    calls.push_back(visible ? "show" : "hide");
    edit->setVisible(visible);
  }
  void ApplyProperties() override { calls.push_back("apply"); }
  void SetEditValue(const std::string& text) override {
    calls.push_back("value " + text);
    edit->setText(QString::fromStdString(text));
  }
  std::string GetEditValue() override { return edit->text().toStdString(); }
  void FocusEditControl(bool) override {
    calls.push_back("focus");
    edit->setFocus();
  }
  QWidget* GetEditControl() override { return edit; }
};

// Nothing shows for kind 10, neither on a typed key nor on Enter.
TEST(CellEditors, NoEditorKindShowsNothing) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekNoEditor);
  g.SetCells(1, 1, "keep");
  w.Type("x{RET}{F2}");
  EXPECT_FALSE(w.EditorOpen());
  EXPECT_FALSE(g.EditorShown());
  EXPECT_EQ(g.Cells(1, 1), "keep");
  for (QWidget* child : g.viewport()->findChildren<QWidget*>()) EXPECT_FALSE(child->isVisible());
}

// A rich-text cell opens the grid's rich edit on its text, all of it
// selected; what is typed goes back into the cell as RTF when the edit ends.
TEST(CellEditors, RichCellsEditInTheGridsRichEdit) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekRichEdit);
  g.SetCells(1, 1, "{\\rtf1\\ansi Hello}");
  g.SetCol(1);
  g.SetRow(1);
  w.Type("{F2}");
  QTextEdit& edit = g.RichTextEditor();
  ASSERT_TRUE(edit.isVisible());
  EXPECT_EQ(edit.toPlainText().toStdString(), "Hello");
  EXPECT_EQ(edit.textCursor().selectedText().toStdString(), "Hello");
  edit.setFocus();
  QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&edit, " world");
  g.setFocus();
  g.HideCellEditor();
  EXPECT_FALSE(edit.isVisible());
  const std::string cell = g.Cells(1, 1);
  EXPECT_EQ(cell.rfind("{\\rtf", 0), 0u) << cell;
  QTextDocument back;
  ASSERT_TRUE(ReadRtf(cell, back));
  EXPECT_EQ(back.toPlainText().toStdString(), "Hello world");
}

// A drop-down list cell whose text is not listed shows the first item; the
// combo's text goes into the cell on Enter, and the grid takes the focus.
TEST(CellEditors, ComboListWithAnUnlistedTextSelectsTheFirstItem) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekComboList);
  g.Combobox()->addItems({"red", "green"});
  g.SetCells(1, 1, "blue");
  w.Type("{RET}");
  ASSERT_TRUE(g.Combobox()->isVisible());
  EXPECT_FALSE(w.EditorOpen());
  EXPECT_EQ(g.Combobox()->currentIndex(), 0);
  EXPECT_EQ(g.Combobox()->geometry(), g.CellRect(1, 1));
  w.Type("{RET}");
  EXPECT_FALSE(g.Combobox()->isVisible());
  EXPECT_EQ(g.Cells(1, 1), "red");
  EXPECT_TRUE(g.hasFocus());
  // A listed text is selected.
  g.SetCells(1, 1, "green");
  w.Type("{RET}");
  EXPECT_EQ(g.Combobox()->currentText().toStdString(), "green");
}

// The editable combo takes the typed character, completes from its items
// and reports changes with the item index.
TEST(CellEditors, ComboEditTakesTheTypedCharacterAndCompletes) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekComboEdit);
  g.Lookup = true;
  g.Combobox()->addItems({"alpha", "beta"});
  std::vector<int> changes;
  g.OnComboChange = [&](int, int, int index, const std::string&) { changes.push_back(index); };
  // The key goes down on the grid, which opens the combo with it; it comes
  // up on the combo, which has the keys by then.
  QTest::keyPress(&g, Qt::Key_B, Qt::NoModifier);
  QApplication::processEvents();
  ASSERT_TRUE(g.Combobox()->isVisible());
  QTest::keyRelease(QApplication::focusWidget(), Qt::Key_B, Qt::NoModifier);
  EXPECT_EQ(g.Combobox()->currentText().toStdString(), "beta");
  EXPECT_EQ(g.Combobox()->lineEdit()->selectedText().toStdString(), "eta");
  EXPECT_FALSE(changes.empty());
  w.Type("{TAB}");
  EXPECT_EQ(g.Cells(1, 1), "beta");
}

// A unit cell splits into number and unit, and comes back unchanged.
TEST(CellEditors, UnitEditSplitsAndWritesBackUnchanged) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekUnitEdit);
  g.SetCells(1, 1, "12.5 kg");
  w.Type("{RET}");
  ASSERT_TRUE(g.UnitEditButton()->isVisible());
  EXPECT_EQ(g.UnitEditButton()->text().toStdString(), "12.5");
  EXPECT_EQ(g.UnitEditButton()->UnitID(), " kg");
  w.Type("{RET}");
  EXPECT_FALSE(g.UnitEditButton()->isVisible());
  EXPECT_EQ(g.Cells(1, 1), "12.5 kg");
}

// Esc leaves a unit cell as it was, whatever was typed and however often;
// a value the validation refuses comes back with its unit once.
TEST(CellEditors, UnitEditEscapeLeavesTheCellAsItWas) {
  for (const std::string text : {"12.5 kg", "kg 12", "7", "m/s"}) {
    EditGrid w;
    TExtStringGrid& g = w.g();
    KindEverywhere(g, ekUnitEdit);
    g.SetCells(1, 1, text);
    w.Type("{RET}9{ESC}");
    EXPECT_FALSE(g.UnitEditButton()->isVisible()) << text;
    EXPECT_EQ(g.Cells(1, 1), text);
    w.Type("{RET}{ESC}{RET}{ESC}");
    EXPECT_EQ(g.Cells(1, 1), text);
  }
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekUnitEdit);
  g.SetCells(1, 1, "12.5 kg");
  g.OnCellValidate = [](int, int, std::string& value, bool& valid) { valid = value.find('9') == std::string::npos; };
  w.Type("{RET}{END}9{RET}");
  ASSERT_TRUE(g.UnitEditButton()->isVisible());
  EXPECT_EQ(g.UnitEditButton()->text().toStdString(), "12.5");
  EXPECT_EQ(g.UnitEditButton()->UnitID(), " kg");
  w.Type("{ESC}");
  EXPECT_EQ(g.Cells(1, 1), "12.5 kg");
}

// A spin cell of letters opens nothing and starts no edit, and the user is
// told why, once per request (the focus coming back from the message asks
// nothing again; the next key does); a number opens the spin, PgUp steps
// it with the spin event, Enter writes it back.
TEST(CellEditors, SpinReadsTheCellBeforeItShows) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekSpin);
  g.SetCells(1, 1, "abc");
  ScriptedInteraction dialogs;
  {
    ScopedInteraction scoped(&dialogs);
    w.Type("{RET}");
    EXPECT_FALSE(g.SpinEdit()->isVisible());
    EXPECT_FALSE(g.EditorShown());
    EXPECT_FALSE(g.EditState().EditStarted);
    EXPECT_FALSE(w.EditorOpen());
    EXPECT_EQ(g.Cells(1, 1), "abc");
    EXPECT_EQ(dialogs.Texts(ScriptedInteraction::kMessage),
              (std::vector<std::string>{"Cell does not contain integer value"}));
    g.Navigation.AlwaysEdit = true;
    g.clearFocus();
    g.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Texts(ScriptedInteraction::kMessage).size(), 1u) << "asked again as the focus came back";
    g.Navigation.AlwaysEdit = false;
    w.Type("{F2}");
    EXPECT_EQ(dialogs.Texts(ScriptedInteraction::kMessage).size(), 2u);
  }

  std::vector<std::string> clicks;
  g.OnSpinClick = [&](int c, int r, int v, bool upDown) {
    clicks.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + std::to_string(v) + (upDown ? " up" : " key"));
  };
  g.SetCells(1, 1, "7");
  w.Type("{RET}");
  ASSERT_TRUE(g.SpinEdit()->isVisible());
  EXPECT_EQ(g.SpinEdit()->Value(), 7);
  w.Type("{PGUP}");
  qx::testing::ClickAt(g.SpinEdit()->Button()->UpButton(), {3, 3});
  EXPECT_EQ(clicks, (std::vector<std::string>{"1,1=8 key", "1,1=9 up"}));
  w.Type("{RET}");
  EXPECT_FALSE(g.SpinEdit()->isVisible());
  EXPECT_EQ(g.Cells(1, 1), "9");
}

// A grid on a form, between a button and a line edit (or alone on it), each
// cell opening one editor kind, an in-place editor link attached; keys typed
// as a user types them.
struct KindsOnAForm {
  TForm form;
  QPushButton* before = nullptr;
  TExtStringGrid* grid;
  QLineEdit* next = nullptr;
  FakeLink link;
  explicit KindsOnAForm(int kind, bool tabs = false, bool alone = false) {
    form.resize(420, 360);
    if (!alone) {
      before = new QPushButton("Before", &form);
      before->setGeometry(10, 10, 80, 26);
    }
    grid = new TExtStringGrid(&form);
    grid->setGeometry(10, 40, 400, 250);
    grid->SetColCount(4);
    grid->SetRowCount(4);
    grid->SetOptions(tabs ? (grid->Options() | goEditing | goTabs) : (grid->Options() | goEditing));
    grid->OnGetEditorType = [kind](int, int, TEditorType& k) { k = kind; };
    grid->Combobox()->addItems({"red", "green", "blue"});
    grid->EditLink = &link;
    if (!alone) {
      next = new QLineEdit(&form);
      next->setGeometry(10, 300, 200, 26);
    }
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    QApplication::processEvents();
  }
  KindsOnAForm(const KindsOnAForm&) = delete;
  KindsOnAForm& operator=(const KindsOnAForm&) = delete;
  ~KindsOnAForm() { grid->EditLink = nullptr; }
  void Type(std::string_view keys) {
    SendKeys(
        keys, [] { return QApplication::focusWidget(); }, [] { QApplication::processEvents(); });
  }
  // The editor control that has the keys (not the grid, not the form).
  bool EditorHasTheKeys() const {
    QWidget* f = QApplication::focusWidget();
    return f != nullptr && f != grid && grid->isAncestorOf(f);
  }
  // The keys are the grid's or one of its editors'.
  bool GridHasTheKeys() const {
    QWidget* f = QApplication::focusWidget();
    return f != nullptr && (f == grid || grid->isAncestorOf(f));
  }
};

// Every editor kind: the text of its cell, the key a user opens it with (a
// typed character where the kind takes one: it replaces the cell's text),
// and the cell's text once the editor is left (the plain text of a rich
// cell).
struct EveryKind {
  int kind;
  std::string cell, open, kept;
};

std::vector<EveryKind> EveryEditorKind() {
  const std::string date = DateToStr(EncodeDate(2024, 1, 2));
  const std::string time = TimeToStr(EncodeTime(10, 20, 30, 0));
  return {
      {ekText, "abc", "x", "x"},
      {ekSpin, "35", "7", "7"},
      {ekComboEdit, "green", "b", "b"},
      {ekComboList, "red", "{F2}", "red"},
      {ekEllipsis, "file", "x", "x"},
      {ekCheckBox, "box", "{F2}", "box"},
      {ekDate, date, "{F2}", date},
      {ekDateUpDown, date, "{F2}", date},
      {ekTime, time, "{F2}", time},
      {ekButton, "push", "{F2}", "push"},
      {ekNoEditor, "none", "x", "none"},
      {ekInteger, "12", "3", "3"},
      {ekUnsigned, "12", "3", "3"},
      {ekDecimal, "1.5", "7", "7"},
      {ekCapitals, "abc", "x", "X"},
      {ekProperCase, "abc", "x", "X"},
      {ekPassword, "secret", "x", "x"},
      {ekUnitEdit, "5.5 kg", "9", "9 kg"},
      {ekLowerCase, "ABC", "X", "x"},
      {ekUpperCase, "abc", "x", "X"},
      {ekFloatSpin, "1.5", "7", "7"},
      {ekTimeSpin, time, "{F2}", time},
      {ekDateSpin, date, "{F2}", date},
      {ekIntegerEllipsis, "12", "3", "3"},
      {ekDecimalEllipsis, "1.5", "7", "7"},
      {ekCustom, "ab", "c", "c"},
      {ekRichEdit, "{\\rtf1\\ansi rich}", "x", "x"},
  };
}

TEST(CellEditors, TheKindsTableHoldsEveryKind) {
  std::vector<int> kinds;
  for (const EveryKind& k : EveryEditorKind()) kinds.push_back(k.kind);
  std::vector<int> all(ekRichEdit + 1);
  for (int k = 0; k <= ekRichEdit; ++k) all[static_cast<std::size_t>(k)] = k;
  EXPECT_EQ(kinds, all);
}

// One rule for a key typed on a cell and for Tab out of every cell editor:
// the typed key replaces the cell's text; without goTabs, Tab goes on to the
// control after the grid and Shift+Tab to the one before it, the editor's
// value kept in the cell, and the next typed letter arrives there; with
// goTabs, Tab goes to the next cell; with the grid the window's only
// control, Tab ends the edit and the grid keeps the keys.
TEST(CellEditors, TabFromEveryEditorGoesToTheControlBesideTheGrid) {
  enum Road { kTab, kShiftTab, kGoTabs, kAlone };
  for (const EveryKind& k : EveryEditorKind()) {
    for (const Road road : {kTab, kShiftTab, kGoTabs, kAlone}) {
      SCOPED_TRACE("kind " + std::to_string(k.kind) + " road " + std::to_string(road));
      KindsOnAForm f(k.kind, road == kGoTabs, road == kAlone);
      f.grid->SetCells(1, 1, k.cell);
      f.Type(k.open);
      if (k.kind != ekNoEditor) {
        ASSERT_TRUE(f.EditorHasTheKeys()) << "no editor took the keys";
      }
      f.Type(road == kShiftTab ? "{S-TAB}" : "{TAB}");
      EXPECT_FALSE(f.grid->EditorShown());
      EXPECT_EQ(RtfPlainText(f.grid->Cells(1, 1)), k.kept);
      switch (road) {
        case kTab:
          EXPECT_EQ(QApplication::focusWidget(), f.next);
          f.Type("q");
          EXPECT_EQ(f.next->text().toStdString(), "q");
          break;
        case kShiftTab: EXPECT_EQ(QApplication::focusWidget(), f.before); break;
        case kGoTabs:
          EXPECT_EQ(f.grid->Col(), 2);
          EXPECT_TRUE(f.GridHasTheKeys());
          break;
        case kAlone:
          EXPECT_EQ(f.grid->Col(), 1);
          EXPECT_EQ(QApplication::focusWidget(), f.grid);
          break;
      }
    }
  }
}

// A key typed on a cell starts a new value: the editor it opens, text editor
// or control, selects the cell's text on entering and the key replaces it.
TEST(CellEditors, ATypedKeyReplacesTheCellsText) {
  struct Case {
    int kind;
    std::string cell, typed, after;
  };
  for (const Case& c : {Case{ekText, "abc", "x", "x"}, Case{ekSpin, "35", "7", "7"},
                        Case{ekComboEdit, "green", "b", "b"}, Case{ekEllipsis, "file", "x", "x"},
                        Case{ekIntegerEllipsis, "12", "3", "3"}, Case{ekUnitEdit, "5.5 kg", "9", "9 kg"}}) {
    SCOPED_TRACE(c.kind);
    EditGrid w;
    TExtStringGrid& g = w.g();
    KindEverywhere(g, c.kind);
    g.SetCells(1, 1, c.cell);
    w.Type(c.typed);
    w.Type("{RET}");
    EXPECT_EQ(g.Cells(1, 1), c.after);
  }
}

// Keys typed quickly on a cell arrive in the order typed, whatever editor
// the first one opens: the first key and those after it come in together,
// queued at the window before any of them is handled, as a window system
// hands over keys typed faster than the program takes them. Tab then leaves
// the editor with the value in the cell. Every kind that takes a typed key.
TEST(CellEditors, KeysTypedQuicklyArriveInTheirOrderOnEveryEditorKind) {
  struct Quick {
    int kind;
    std::string typed, kept;
  };
  const std::vector<Quick> quick = {
      {ekText, "xyz", "xyz"},
      {ekSpin, "12", "12"},
      {ekComboEdit, "bcd", "bcd"},
      {ekEllipsis, "xyz", "xyz"},
      {ekInteger, "345", "345"},
      {ekUnsigned, "345", "345"},
      {ekDecimal, "789", "789"},
      {ekCapitals, "xyz", "XYZ"},
      {ekProperCase, "xyz", "Xyz"},
      {ekPassword, "xyz", "xyz"},
      {ekUnitEdit, "987", "987 kg"},
      {ekLowerCase, "XYZ", "xyz"},
      {ekUpperCase, "xyz", "XYZ"},
      {ekFloatSpin, "12", "12"},
      {ekIntegerEllipsis, "345", "345"},
      {ekDecimalEllipsis, "789", "789"},
      {ekCustom, "cde", "cde"},
      {ekRichEdit, "xyz", "xyz"},
  };
  // (The kinds a typed key opens: all but those opened with F2 and the kind without editor.)
  std::vector<int> typedKinds, covered;
  for (const EveryKind& k : EveryEditorKind())
    if (k.open != "{F2}" && k.kind != ekNoEditor) typedKinds.push_back(k.kind);
  for (const Quick& q : quick) covered.push_back(q.kind);
  EXPECT_EQ(covered, typedKinds);
  for (const Quick& q : quick) {
    SCOPED_TRACE("kind " + std::to_string(q.kind));
    KindsOnAForm f(q.kind);
    for (const EveryKind& k : EveryEditorKind())
      if (k.kind == q.kind) f.grid->SetCells(1, 1, k.cell);
    QueueTypedKeys(f.form.windowHandle(), q.typed);
    QApplication::processEvents();
    ASSERT_TRUE(f.EditorHasTheKeys()) << "no editor took the keys";
    f.Type("{TAB}");
    EXPECT_EQ(RtfPlainText(f.grid->Cells(1, 1)), q.kept);
  }
}

// A check box graphic is toggled by Space and never edited as text.
TEST(CellEditors, CheckBoxCellNeverOpensTheTextEditor) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.SetEnableGraphics(true);
  auto box = std::make_unique<TCellGraphic>();
  box->Kind = 4;
  g.Model().SetCellGraphic(1, 1, std::move(box));
  std::vector<bool> states;
  g.OnCheckBoxClick = [&](int, int, bool s) { states.push_back(s); };
  w.Type("x{F2}{RET}");
  EXPECT_FALSE(w.EditorOpen());
  w.Type("{SPACE}{SPACE}");
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_FALSE(w.EditorOpen());
}

// The date picker shows the cell's date and writes the same short date back;
// a cell without a date shows today.
TEST(CellEditors, DatePickerReadsAndWritesTheShortDate) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekDate);
  const std::string date = DateToStr(EncodeDate(2024, 3, 5));
  g.SetCells(1, 1, date);
  w.Type("{RET}");
  ASSERT_TRUE(g.DatePicker()->isVisible());
  EXPECT_EQ(g.DatePicker()->date(), QDate(2024, 3, 5));
  w.Type("{RET}");
  EXPECT_FALSE(g.DatePicker()->isVisible());
  EXPECT_EQ(g.Cells(1, 1), date);
  g.SetCells(1, 1, "someday");
  w.Type("{RET}");
  EXPECT_EQ(g.DatePicker()->date(), QDate::currentDate());
}

// Each editor control draws in the cell's font, not the desktop's.
TEST(CellEditors, ControlsDrawInTheCellsFont) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.Font.SetSize(16);
  g.SetRowHeights(1, 30);
  const int pixels = QFontInfo(ToQFont(g.Font)).pixelSize();
  const std::vector<std::pair<int, std::function<QWidget*()>>> kinds = {
      {ekEllipsis, [&] { return static_cast<QWidget*>(g.EditButton()); }},
      {ekUnitEdit, [&] { return static_cast<QWidget*>(g.UnitEditButton()); }},
      {ekComboEdit, [&] { return static_cast<QWidget*>(g.Combobox()); }},
      {ekSpin, [&] { return static_cast<QWidget*>(g.SpinEdit()); }},
      {ekDate, [&] { return static_cast<QWidget*>(g.DatePicker()); }},
      {ekButton, [&] { return static_cast<QWidget*>(g.ButtonEditor()); }}};
  for (const auto& [kind, control] : kinds) {
    KindEverywhere(g, kind);
    g.SetCells(1, 1, "12");
    w.Type("{RET}");
    ASSERT_TRUE(control()->isVisible()) << kind;
    EXPECT_EQ(QFontInfo(control()->font()).pixelSize(), pixels) << kind;
    g.HideCellEditor();
    g.setFocus();
  }
}

// The picker shows the date and the time as the program writes them in the
// cells, not in the desktop's format, and writes back the same text.
TEST(CellEditors, DatePickerShowsTheProgramsFormats) {
  struct Case {
    const char* format;
    char separator;
    int kind;
    std::string cell;
  };
  for (const Case& c : {Case{"mm/dd/yy", '/', ekDate, "03/15/01"}, Case{"d.m.yyyy", '.', ekDate, "5.3.2024"},
                        Case{"dd-mm-yy", '-', ekDateUpDown, "15-03-01"}, Case{"m/d/yyyy", '/', ekTime, "14:05:09"}}) {
    FormatSettings fs = CurrentFormatSettings();
    fs.ShortDateFormat = c.format;
    fs.DateSeparator = c.separator;
    ScopedFormatSettings scoped(fs);
    EditGrid w;
    TExtStringGrid& g = w.g();
    KindEverywhere(g, c.kind);
    g.SetCells(1, 1, c.cell);
    w.Type("{RET}");
    ASSERT_TRUE(g.DatePicker()->isVisible()) << c.format;
    EXPECT_EQ(FromQ(g.DatePicker()->text()), c.cell) << c.format;
    w.Type("{RET}");
    EXPECT_EQ(g.Cells(1, 1), c.cell) << c.format;
  }
}

// The ellipsis button runs OnEllipsClick with the text; kind 23 beeps at
// letters.
TEST(CellEditors, EllipsisButtonAndIntegerFilter) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekIntegerEllipsis);
  g.OnEllipsClick = [](int, int, std::string& s) { s = "[" + s + "]"; };
  w.Type("4a2");
  ASSERT_TRUE(g.EditButton()->isVisible());
  EXPECT_EQ(g.EditButton()->text().toStdString(), "42");
  EXPECT_EQ(w.beeps, 1);
  qx::testing::ClickOn(g.EditButton()->ButtonControl()->Button());
  EXPECT_EQ(g.EditButton()->text().toStdString(), "[42]");
  g.EditButton()->setFocus();
  w.Type("{RET}");
  EXPECT_EQ(g.Cells(1, 1), "[42]");
}

// The push button's Space runs the ellipsis event on its caption; Esc
// leaves it with the cell's text restored.
TEST(CellEditors, PushButtonSpaceAndEscape) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekButton);
  g.SetCells(1, 1, "go");
  g.OnEllipsClick = [](int, int, std::string& s) { s += "!"; };
  w.Type("{RET}");
  ASSERT_TRUE(g.ButtonEditor()->isVisible());
  EXPECT_EQ(g.ButtonEditor()->geometry(), g.CellRect(1, 1).adjusted(-1, -1, 1, 1));
  w.Type("{SPACE}");
  EXPECT_EQ(g.ButtonEditor()->text().toStdString(), "go!");
  w.Type("{ESC}");
  EXPECT_FALSE(g.ButtonEditor()->isVisible());
  EXPECT_FALSE(g.EditorShown());
  EXPECT_EQ(g.Cells(1, 1), "go");
}

// ---- the Enter rule ----------------------------------------------------------------

struct AdvanceCase {
  const char* name;
  TAdvanceDirection direction;
  bool forward;
  bool insert;
  int col, row;            // from
  int toCol, toRow;        // to
  int rows, cols;          // afterwards
  const char* event;       // the add event and its index, or ""
};

class EnterRule : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(EnterRule, MovesToTheNextEditableCell) {
  const AdvanceCase& c = GetParam();
  EditGrid w(4, 4);
  TExtStringGrid& g = w.g();
  g.Navigation.AdvanceOnEnter = true;
  g.Navigation.AdvanceDirection = c.direction;
  g.Navigation.AdvanceInsert = c.insert;
  std::string event;
  g.OnAutoAddRow = [&](int r) { event = "row " + std::to_string(r); };
  g.OnAutoInsertCol = [&](int col) { event = "col " + std::to_string(col); };
  g.FocusCell(c.col, c.row);
  if (c.forward) {
    w.Type("x{RET}");  // Enter in the text editor
  } else {
    g.AdvanceCell(g.Col(), g.Row(), false, false, false);
  }
  EXPECT_EQ(g.Col(), c.toCol);
  EXPECT_EQ(g.Row(), c.toRow);
  EXPECT_EQ(g.RowCount(), c.rows);
  EXPECT_EQ(g.ColCount(), c.cols);
  EXPECT_EQ(event, c.event);
}

using D = TAdvanceDirection;
const AdvanceCase kAdvanceCases[] = {
    {"RightAlongTheRow", D::adLeftRight, true, false, 1, 1, 2, 1, 4, 4, ""},
    {"RowEndToTheNextRow", D::adLeftRight, true, false, 3, 1, 1, 2, 4, 4, ""},
    {"LastCellWrapsToTheFirst", D::adLeftRight, true, false, 3, 3, 1, 1, 4, 4, ""},
    {"LastCellAddsARow", D::adLeftRight, true, true, 3, 3, 1, 4, 5, 4, "row 4"},
    {"DownTheColumn", D::adTopBottom, true, false, 1, 1, 1, 2, 4, 4, ""},
    {"ColumnEndToTheNextColumn", D::adTopBottom, true, false, 1, 3, 2, 1, 4, 4, ""},
    {"LastCellAddsAColumn", D::adTopBottom, true, true, 3, 3, 4, 1, 4, 5, "col 4"},
    {"TopDownWraps", D::adTopBottom, true, false, 3, 3, 1, 1, 4, 4, ""},
    {"BackLeft", D::adLeftRight, false, false, 2, 2, 1, 2, 4, 4, ""},
    {"BackToThePreviousRowEnd", D::adLeftRight, false, false, 1, 2, 3, 1, 4, 4, ""},
    {"BackFromTheFirstCellToTheLast", D::adLeftRight, false, false, 1, 1, 3, 3, 4, 4, ""},
    {"BackUp", D::adTopBottom, false, false, 2, 2, 2, 1, 4, 4, ""},
    {"BackUpFromTheFirstCellToTheLast", D::adTopBottom, false, false, 1, 1, 3, 3, 4, 4, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, EnterRule, ::testing::ValuesIn(kAdvanceCases),
                         [](const ::testing::TestParamInfo<AdvanceCase>& info) { return std::string(info.param.name); });

// Cells that may not be edited are skipped; a refused new row leaves the
// cursor where it is.
TEST(EnterRuleSkips, UneditableCellsAndRefusedRows) {
  EditGrid w(4, 3);
  TExtStringGrid& g = w.g();
  g.Navigation.AdvanceOnEnter = true;
  g.Navigation.AdvanceInsert = true;
  g.OnCanEditCell = [](int, int col, bool& can) { can = col != 2; };
  g.OnCanAddRow = [](bool& can) { can = false; };
  w.Type("a{RET}");
  EXPECT_EQ(g.Col(), 3);
  g.FocusCell(3, 2);
  w.Type("b{RET}");
  EXPECT_EQ(g.Col(), 3);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.RowCount(), 3);
}

// With no editable cell, Enter on a check box cell ends at once and the
// cursor stays.
TEST(EnterRuleSkips, NoEditableCellEndsTheEnterAtOnce) {
  EditGrid w(4, 4);
  TExtStringGrid& g = w.g();
  g.Navigation.AdvanceOnEnter = true;
  g.SetEnableGraphics(true);
  auto box = std::make_unique<TCellGraphic>();
  box->Kind = 4;
  g.Model().SetCellGraphic(2, 2, std::move(box));
  g.FocusCell(2, 2);
  g.OnCanEditCell = [](int, int, bool& can) { can = false; };
  w.Type("{RET}");
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.Row(), 2);
  g.AdvanceCell(2, 2, false, true, true);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.Row(), 2);
}

// ---- validation ----------------------------------------------------------------------

// A spin whose new value is refused stays open with the earlier value.
TEST(Validation, RefusedSpinStaysOpenWithTheEarlierValue) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  KindEverywhere(g, ekSpin);
  g.OnCellValidate = [](int, int, std::string&, bool& valid) { valid = false; };
  g.SetCells(1, 1, "5");
  w.Type("{RET}{PGUP}");
  EXPECT_EQ(g.SpinEdit()->text().toStdString(), "6");
  w.Type("{RET}");
  EXPECT_TRUE(g.SpinEdit()->isVisible());
  EXPECT_EQ(g.SpinEdit()->text().toStdString(), "5");
  EXPECT_EQ(g.Cells(1, 1), "5");
}

// A refusal that leaves Value alone restores the old text, returns to the
// cell and reopens the editor; a refusal with a new Value stores that.
TEST(Validation, RefusalRestoresReturnsAndReopens) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.SetCells(1, 1, "old");
  std::vector<std::string> asked;
  g.OnCellValidate = [&](int col, int row, std::string& value, bool& valid) {
    asked.push_back(std::to_string(col) + "," + std::to_string(row) + " " + value);
    valid = value != "bad" && value != "worse";
    if (value == "worse") value = "mended";
  };
  w.Type("bad{DOWN}");
  EXPECT_EQ(asked, std::vector<std::string>{"1,1 bad"});
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Cells(1, 1), "old");
  EXPECT_TRUE(w.EditorOpen());
  EXPECT_EQ(w.EditorText(), "old");
  w.Editor()->SelectEditorText();
  w.Type("worse{RET}");
  EXPECT_EQ(g.Cells(1, 1), "mended");
  w.Type("{ESC}");
  w.Type("good{DOWN}");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Cells(1, 1), "good");
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

using testing::EditGrid;

// The link is called in its order, gets the typed character (in place of
// the cell's text) and learns the cell; the property event sees it between.
TEST(CellEditors, EditLinkInPlace) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  FakeLink link;
  g.EditLink = &link;
  g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekCustom; };
  g.OnGetEditorProp = [&](int, int, TEditLink* l) { static_cast<FakeLink*>(l)->calls.push_back("prop"); };
  g.SetCells(1, 1, "ab");
  w.Type("c");
  EXPECT_EQ(link.calls, (std::vector<std::string>{"create", "rect", "show", "apply", "prop", "value ab", "focus"}));
  EXPECT_EQ(link.Grid, &g);
  EXPECT_EQ(link.EditCol, 1);
  EXPECT_EQ(link.edit->geometry(), g.CellRect(1, 1));
  EXPECT_EQ(link.edit->text().toStdString(), "c");
  g.HideCellEditor();
  EXPECT_EQ(link.calls.back(), "hide");
  EXPECT_FALSE(g.EditorShown());
}

// A link gives its value back: Enter in its control calls EditLinkDone (the
// cell takes the value, the control closes, the grid has the focus).
TEST(CellEditors, EditLinkGivesItsValueBack) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  FakeLink link;
  g.EditLink = &link;
  KindEverywhere(g, ekCustom);
  g.SetCells(1, 1, "ab");
  w.Type("{RET}");
  ASSERT_NE(link.edit, nullptr);
  // The application's control ends its edit on Enter.
  struct EnterEnds : QObject {
    TExtStringGrid& grid;
    explicit EnterEnds(TExtStringGrid& g) : grid(g) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Return) return false;
      grid.EditLinkDone();
      return true;
    }
  } enterEnds(g);
  link.edit->installEventFilter(&enterEnds);
  w.Type("{END}cd{RET}");
  EXPECT_EQ(g.Cells(1, 1), "abcd");
  EXPECT_FALSE(g.EditorShown());
  EXPECT_FALSE(link.edit->isVisible());
  EXPECT_TRUE(g.hasFocus());
}

// A popup link's form going inactive ends the edit: the cell takes the
// value and the form goes; with KeepEditorOpen the form stays up and the
// cell still takes the value.
TEST(CellEditors, EditLinkPopupEndsWhenItsFormGoesInactive) {
  class PopupLink : public TEditLink {
   public:
    QPointer<QLineEdit> edit;
    void CreateEditControl(QWidget* parent) override { edit = new QLineEdit(parent); }
    void SetEditRect(const QRect& r) override { edit->setGeometry(r); }
    void SetEditVisible(bool visible) override { edit->setVisible(visible); }
    void SetEditValue(const std::string& text) override { edit->setText(ToQ(text)); }
    std::string GetEditValue() override { return FromQ(edit->text()); }
    void FocusEditControl(bool) override {
      edit->window()->activateWindow();
      edit->setFocus();
    }
    QWidget* GetEditControl() override { return edit; }
  };
  for (const bool keep : {false, true}) {
    EditGrid w;
    TExtStringGrid& g = w.g();
    PopupLink link;
    link.EditStyle = TEditLink::esPopup;
    link.KeepEditorOpen = keep;
    g.EditLink = &link;
    KindEverywhere(g, ekCustom);
    g.SetCells(1, 1, "ab");
    w.Type("{RET}");
    ASSERT_TRUE(link.PopupForm != nullptr);
    QPointer<QWidget> form = link.PopupForm.data();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The user types once the popup's edit shows the caret (a window
    // manager gives the focus a moment after the activation).
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.edit->hasFocus(); }, 30000));
    w.Type("{END}xy");
    EXPECT_EQ(link.edit->text().toStdString(), "abxy");
    // The user goes back to the grid's window.
    w.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
    (void)QTest::qWaitFor([&] { return g.Cells(1, 1) == "abxy"; }, 30000);
    EXPECT_EQ(g.Cells(1, 1), "abxy") << keep;
    if (keep) {
      EXPECT_TRUE(form != nullptr && form->isVisible());
      g.EditLinkDoneAndFree();
      QTRY_VERIFY_WITH_TIMEOUT(form == nullptr, 5000);
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(form == nullptr, 5000);
      EXPECT_FALSE(g.EditorShown());
    }
    g.EditLink = nullptr;
  }
}

// Letters typed quickly on a cell whose editor is a pop-up form: the first
// opens the form and the others, which reach the grid's window before the
// window system has made the form active, follow it into the form's
// control, in the order typed.
TEST(CellEditors, KeysTypedQuicklyFollowTheFirstIntoAPopupEditor) {
  class QuickPopupLink : public TEditLink {
   public:
    QPointer<QLineEdit> edit;
    void CreateEditControl(QWidget* parent) override { edit = new QLineEdit(parent); }
    void SetEditRect(const QRect& r) override { edit->setGeometry(r); }
    void SetEditVisible(bool visible) override { edit->setVisible(visible); }
    void SetEditValue(const std::string& text) override { edit->setText(ToQ(text)); }
    std::string GetEditValue() override { return FromQ(edit->text()); }
    void FocusEditControl(bool) override { edit->setFocus(); }
    QWidget* GetEditControl() override { return edit; }
  };
  EditGrid w;
  TExtStringGrid& g = w.g();
  QuickPopupLink link;
  link.EditStyle = TEditLink::esPopup;
  link.KeepEditorOpen = true;
  g.EditLink = &link;
  KindEverywhere(g, ekCustom);
  g.SetCells(1, 1, "ab");
  QueueTypedKeys(w.form.windowHandle(), "xyz");
  QApplication::processEvents();
  ASSERT_TRUE(link.edit != nullptr) << "no pop-up editor came up";
  EXPECT_EQ(link.edit->text().toStdString(), "xyz");
  g.EditLinkDoneAndFree();
  g.EditLink = nullptr;
}

// The check box editor: Space toggles it, Down leaves it and moves down;
// it puts nothing into the cell.
TEST(CellEditors, CheckBoxEditorTogglesAndLeaves) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekCheckBox; };
  g.SetCells(1, 1, "Agree");
  w.Type("{RET}");
  ASSERT_TRUE(g.CheckBoxEditor()->isVisible());
  EXPECT_EQ(g.CheckBoxEditor()->text().toStdString(), "Agree");
  EXPECT_FALSE(g.CheckBoxEditor()->isChecked());
  w.Type("{SPACE}");
  EXPECT_TRUE(g.CheckBoxEditor()->isChecked());
  w.Type("{DOWN}");
  EXPECT_FALSE(g.CheckBoxEditor()->isVisible());
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Cells(1, 1), "Agree");
}

// Scrolling takes a control editor away (its value goes into the cell).
TEST(CellEditors, ScrollingHidesAControlEditor) {
  EditGrid w(4, 40);
  TExtStringGrid& g = w.g();
  g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekEllipsis; };
  w.Type("xy");
  ASSERT_TRUE(g.EditButton()->isVisible());
  g.verticalScrollBar()->setValue(g.verticalScrollBar()->value() + 5);
  QApplication::processEvents();
  EXPECT_FALSE(g.EditButton()->isVisible());
  EXPECT_EQ(g.Cells(1, 1), "xy");
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

using testing::EditGrid;

// Every spin kind reads its cell first: a readable cell opens the spin with
// the value, an unreadable one opens nothing (a time falls back to now).
TEST(CellEditors, SpinKindsReadTheirCells) {
  struct Case {
    int kind;
    std::string cell;
    bool opens;
    TGxSpinType type;
  };
  const std::string date = DateToStr(EncodeDate(2023, 7, 14));
  const Case cases[] = {
      {ekSpin, "42", true, sptNormal},      {ekSpin, "4.2", false, sptNormal},
      {ekFloatSpin, "2.5", true, sptFloat}, {ekFloatSpin, "two", false, sptFloat},
      {ekDateSpin, date, true, sptDate},    {ekDateSpin, "soon", false, sptDate},
      {ekTimeSpin, "later", true, sptTime},
  };
  for (const Case& c : cases) {
    EditGrid w;
    TExtStringGrid& g = w.g();
    const int kind = c.kind;
    g.OnGetEditorType = [kind](int, int, TEditorType& k) { k = kind; };
    g.SetCells(1, 1, c.cell);
    ScriptedInteraction dialogs;
    {
      ScopedInteraction scoped(&dialogs);
      w.Type("{RET}");
    }
    EXPECT_EQ(g.SpinEdit()->isVisible(), c.opens) << c.kind << " " << c.cell;
    EXPECT_EQ(g.EditorShown(), c.opens) << c.kind << " " << c.cell;
    EXPECT_EQ(dialogs.Texts(ScriptedInteraction::kMessage).size(), c.opens ? 0u : 1u) << c.kind << " " << c.cell;
    if (!c.opens) continue;
    EXPECT_EQ(g.SpinEdit()->SpinType(), c.type);
    if (kind == ekSpin) {
      EXPECT_EQ(g.SpinEdit()->Value(), 42);
    } else if (kind == ekFloatSpin) {
      EXPECT_DOUBLE_EQ(g.SpinEdit()->FloatValue(), 2.5);
    } else if (kind == ekDateSpin) {
      EXPECT_EQ(g.SpinEdit()->DateValue(), EncodeDate(2023, 7, 14));
    }
    w.Type("{ESC}");
    EXPECT_FALSE(g.SpinEdit()->isVisible());
    EXPECT_EQ(g.Cells(1, 1), c.cell);
  }
}

}  // namespace
}  // namespace qx::grid
