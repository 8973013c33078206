// The form controls of a page on real widgets under the offscreen platform:
// typed text, clicked boxes and buttons, chosen list items and keys reach
// the submitted name=value list, resets and saved values.
#include "html/qt/form_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "html/form_controls.h"
#include "html/qt/html_qt_canvas.h"
#include "html/section_list.h"
#include "tests/doubles/recording_html_canvas.h"

using namespace qx;
using namespace qx::html;

namespace {

// The application object comes from the tests' main.
QApplication& App() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

using Attrs = std::vector<std::pair<THtmlSymbol, std::string>>;

// A document on a shown window whose submissions and clicks are kept.
struct Page {
  QWidget panel;
  THtmlQtContainer container{&panel};
  TSectionList list;
  std::vector<std::vector<std::string>> submitted;
  std::vector<std::string> clicks;
  std::vector<TFormControlObj*> entered;
  ThtmlForm* current = nullptr;

  Page() {
    panel.resize(500, 400);
    list.PaintPanel = &container;
    list.SubmitForm = [this](const std::string&, const std::string&, const std::string&, const std::string&,
                             std::vector<std::string> results) { submitted.push_back(std::move(results)); };
    list.ObjectClick = [this](TFormControlObj& control, const std::string& text) {
      clicks.push_back(control.Name + ":" + text);
    };
    list.ControlEntered = [this](TFormControlObj& control) { entered.push_back(&control); };
    panel.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
  }

  static TAttributeList& Fill(TAttributeList& a, const Attrs& attrs) {
    for (const auto& [symbol, text] : attrs) {
      int n = 0;
      try {
        n = std::stoi(text);
      } catch (...) {
      }
      a.Add({symbol, n, text});
    }
    return a;
  }
  // A new form for the controls made next.
  ThtmlForm* Form() {
    current = ThtmlForm::Create(&list, nullptr);
    return current;
  }
  template <class T, class... More>
  T* Make(const Attrs& attrs, More&&... more) {
    TAttributeList a;
    Fill(a, attrs);
    T* control = NewFormControl<T>(&list, &a, static_cast<int>(list.FormControls->size()), current,
                                   std::forward<More>(more)...);
    control->RestoreDefault();
    return control;
  }
  // Places the control's window where painting would, and lets the window
  // carry the move out.
  void Place(TFormControlObj* control, int x, int y) {
    control->ShowWindowAt(x, y);
    QApplication::processEvents();
  }
  static THtmlQtFormWindow& Window(TFormControlObj* control) {
    return *static_cast<THtmlQtFormWindow*>(control->Control.get());
  }
  static QWidget* W(TFormControlObj* control) { return Window(control).Widget(); }
  static QWidget* F(TFormControlObj* control) { return Window(control).FocusWidget(); }
  void Focus(TFormControlObj* control) {
    F(control)->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(F(control)->hasFocus()) << "focus " << control->Name << " in "
                                        << (QApplication::activeWindow() == &panel);
  }
};

using Items = std::vector<std::string>;

TEST(FormWindowsTest, TypedTextAndTheSubmitButtonGiveTheNameValueList) {
  App();
  Page page;
  page.Form();
  auto* q = page.Make<TEditFormControlObj>({{syName, "q"}}, nullptr, "text");
  auto* go = page.Make<TButtonFormControlObj>({{syName, "go"}, {syValue, "Search"}, {syOnclick, "check()"}},
                                              nullptr, "submit");
  page.Place(q, 10, 10);
  page.Place(go, 200, 10);
  QTest::mouseClick(page.F(q), Qt::LeftButton);
  QTest::keyClicks(page.F(q), "abc");
  QTest::mouseClick(page.W(go), Qt::LeftButton);
  ASSERT_EQ(page.submitted.size(), 1u);
  EXPECT_EQ(page.submitted[0], (Items{"q=abc", "go=Search"}));
  // The click went to the viewer too, with the button's ONCLICK text.
  EXPECT_EQ(page.clicks, (Items{"q:", "go:check()"}));
  EXPECT_EQ(static_cast<QPushButton*>(page.W(go))->text(), "Search");

  // Enter in the one-line edit submits without the button's item.
  QTest::keyClick(page.F(q), Qt::Key_Return);
  ASSERT_EQ(page.submitted.size(), 2u);
  EXPECT_EQ(page.submitted[1], (Items{"q=abc"}));
}

TEST(FormWindowsTest, EnterSubmitsFromAPasswordFieldButNotFromATextArea) {
  App();
  Page page;
  page.Form();
  auto* secret = page.Make<TEditFormControlObj>({{syName, "pw"}, {syMaxlength, "4"}}, nullptr, "password");
  auto* notes = page.Make<TTextAreaFormControlObj>({{syName, "notes"}}, nullptr);
  page.Place(secret, 10, 10);
  page.Place(notes, 10, 60);
  QTest::keyClicks(page.F(secret), "hunter2");
  auto* edit = static_cast<QLineEdit*>(page.F(secret));
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->text(), "hunt");  // MAXLENGTH
  EXPECT_EQ(edit->displayText(), "****");
  QTest::keyClick(page.F(notes), Qt::Key_A);
  QTest::keyClick(page.F(notes), Qt::Key_Return);
  QTest::keyClick(page.F(notes), Qt::Key_B);
  EXPECT_TRUE(page.submitted.empty());
  QTest::keyClick(page.F(secret), Qt::Key_Return);
  ASSERT_EQ(page.submitted.size(), 1u);
  // A text area's lines end in CR LF, as the page's texts do.
  EXPECT_EQ(page.submitted[0], (Items{"pw=hunt", "notes=a\r\nb"}));
}

TEST(FormWindowsTest, CheckBoxesContributeOnlyWhenChecked) {
  App();
  Page page;
  page.Form();
  auto* plain = page.Make<TCheckBoxFormControlObj>({{syName, "plain"}}, nullptr);
  auto* valued = page.Make<TCheckBoxFormControlObj>({{syName, "v"}, {syValue, "yes"}, {syChecked, ""}}, nullptr);
  page.Place(plain, 10, 10);
  page.Place(valued, 40, 10);
  EXPECT_EQ(plain->Align, ABaseline);
  page.current->Submit("");
  EXPECT_EQ(page.submitted.back(), (Items{"v=yes"}));
  QTest::mouseClick(page.W(plain), Qt::LeftButton);
  QTest::mouseClick(page.W(valued), Qt::LeftButton);
  page.current->Submit("");
  EXPECT_EQ(page.submitted.back(), (Items{"plain=on"}));
  // The keyboard checks a box as well.
  page.Focus(valued);
  QTest::keyClick(page.F(valued), Qt::Key_Space);
  page.current->Submit("");
  EXPECT_EQ(page.submitted.back(), (Items{"plain=on", "v=yes"}));
}

TEST(FormWindowsTest, ListsSubmitTheChosenOptionsInOptionOrder) {
  App();
  Page page;
  page.Form();
  auto* multi = page.Make<TListBoxFormControlObj>({{syName, "m"}, {syMultiple, ""}}, nullptr);
  multi->AddOption("One", "1", false);
  multi->AddOption("Two", "2", true);
  multi->AddOption("Three", "3", true);
  multi->RestoreDefault();
  auto* single = page.Make<TListBoxFormControlObj>({{syName, "s"}, {sySize, "3"}}, nullptr);
  single->AddOption("Red", "r", false);
  single->AddOption("Green", "g", false);
  single->RestoreDefault();
  auto* combo = page.Make<TComboFormControlObj>({{syName, "c"}}, nullptr);
  combo->AddOption("Small", "S", false);
  combo->AddOption("Large", "L", false);
  combo->RestoreDefault();
  auto* none = page.Make<TComboFormControlObj>({{syName, "empty"}}, nullptr);
  RecordingHtmlCanvas canvas;
  page.current->FitControls(canvas);
  page.Place(multi, 10, 10);
  page.Place(single, 150, 10);
  page.Place(combo, 300, 10);
  page.Place(none, 300, 60);
  (void)none;

  page.current->Submit("");
  // Nothing chosen in the single list: its first item is current.
  EXPECT_EQ(page.submitted.back(), (Items{"m=2", "m=3", "s=r", "c=S"}));

  auto* multiList = static_cast<QListWidget*>(page.W(multi));
  auto* singleList = static_cast<QListWidget*>(page.W(single));
  // A click on the first option chooses it alone; ctrl-click adds the third.
  QTest::mouseClick(multiList->viewport(), Qt::LeftButton, {}, multiList->visualItemRect(multiList->item(0)).center());
  QTest::mouseClick(multiList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    multiList->visualItemRect(multiList->item(2)).center());
  QTest::mouseClick(singleList->viewport(), Qt::LeftButton, {},
                    singleList->visualItemRect(singleList->item(1)).center());
  page.Focus(combo);
  QTest::keyClick(page.F(combo), Qt::Key_Down);
  page.current->Submit("");
  EXPECT_EQ(page.submitted.back(), (Items{"m=1", "m=3", "s=g", "c=L"}));
}

TEST(FormWindowsTest, RadioButtonsFormGroupsByFormAndName) {
  App();
  Page page;
  ThtmlForm* first = page.Form();
  auto* a = page.Make<TRadioButtonFormControlObj>({{syName, "g"}, {syValue, "a"}, {syChecked, ""}}, nullptr, nullptr);
  auto* b = page.Make<TRadioButtonFormControlObj>({{syName, "G"}, {syValue, "b"}}, nullptr, nullptr);
  auto* c = page.Make<TRadioButtonFormControlObj>({{syName, "g"}, {syValue, "c"}}, nullptr, nullptr);
  ThtmlForm* second = page.Form();
  auto* other = page.Make<TRadioButtonFormControlObj>({{syName, "g"}, {syValue, "x"}, {syChecked, ""}}, nullptr,
                                                      nullptr);
  for (auto* r : {a, b, c, other}) page.Place(r, 10 + 30 * static_cast<int>(r->CharIndex), 10);

  QTest::mouseClick(page.F(b), Qt::LeftButton);
  first->Submit("");
  EXPECT_EQ(page.submitted.back(), (Items{"G=b"}));
  second->Submit("");
  EXPECT_EQ(page.submitted.back(), (Items{"g=x"}));
  // Clicking a checked button leaves it checked.
  QTest::mouseClick(page.F(b), Qt::LeftButton);
  first->Submit("");
  EXPECT_EQ(page.submitted.back(), (Items{"G=b"}));

  // The arrow keys move along the group and stop at its ends.
  page.Focus(c);
  QTest::keyClick(page.F(c), Qt::Key_Down);
  EXPECT_TRUE(page.F(c)->hasFocus());
  QTest::keyClick(page.F(c), Qt::Key_Up);
  EXPECT_TRUE(page.F(b)->hasFocus());
  QTest::keyClick(page.F(b), Qt::Key_Left);
  EXPECT_TRUE(page.F(a)->hasFocus());
  QTest::keyClick(page.F(a), Qt::Key_Up);
  EXPECT_TRUE(page.F(a)->hasFocus());
  EXPECT_EQ(page.entered.back(), a);
}

TEST(FormWindowsTest, ResetAndSavedValuesBringBackWhatThePageAndTheUserGave) {
  App();
  Page page;
  ThtmlForm* form = page.Form();
  auto* text = page.Make<TEditFormControlObj>({{syName, "t"}, {syValue, "start"}}, nullptr, "text");
  auto* box = page.Make<TCheckBoxFormControlObj>({{syName, "box"}}, nullptr);
  auto* r1 = page.Make<TRadioButtonFormControlObj>({{syName, "r"}, {syValue, "1"}, {syChecked, ""}}, nullptr, nullptr);
  auto* r2 = page.Make<TRadioButtonFormControlObj>({{syName, "r"}, {syValue, "2"}}, nullptr, nullptr);
  auto* list = page.Make<TListBoxFormControlObj>({{syName, "l"}, {syMultiple, ""}}, nullptr);
  list->AddOption("A", "a", true);
  list->AddOption("B", "b", false);
  list->AddOption("C", "c", false);
  list->RestoreDefault();
  auto* reset = page.Make<TButtonFormControlObj>({}, nullptr, "reset");
  for (auto* c : std::vector<TFormControlObj*>{text, box, r1, r2, list, reset})
    page.Place(c, 10, 10 + 40 * c->CharIndex);
  EXPECT_EQ(static_cast<QPushButton*>(page.W(reset))->text(), "Reset");
  const Items defaults{"t=start", "r=1", "l=a"};
  EXPECT_EQ(form->SaveValues(), defaults);

  static_cast<QLineEdit*>(page.F(text))->clear();
  QTest::keyClicks(page.F(text), "typed");
  QTest::mouseClick(page.W(box), Qt::LeftButton);
  QTest::mouseClick(page.F(r2), Qt::LeftButton);
  auto* listWidget = static_cast<QListWidget*>(page.W(list));
  QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {}, listWidget->visualItemRect(listWidget->item(1)).center());
  QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    listWidget->visualItemRect(listWidget->item(2)).center());
  const Items changed{"t=typed", "box=on", "r=2", "l=b", "l=c"};
  const Items saved = form->SaveValues();
  EXPECT_EQ(saved, changed);

  QTest::mouseClick(page.W(reset), Qt::LeftButton);
  EXPECT_EQ(form->SaveValues(), defaults);
  EXPECT_TRUE(page.submitted.empty());

  // Loading the saved values leaves only the saved radio button checked,
  // though the page checks another one.
  form->LoadValues(saved);
  EXPECT_EQ(form->SaveValues(), changed);
  EXPECT_FALSE(r1->Checked());
}

TEST(FormWindowsTest, AHardWrappedTextAreaSubmitsItsDisplayedLines) {
  App();
  Page page;
  page.Form();
  auto* hard = page.Make<TTextAreaFormControlObj>({{syName, "h"}, {syWrap, "hard"}, {syCols, "8"}}, nullptr);
  auto* soft = page.Make<TTextAreaFormControlObj>({{syName, "s"}, {syCols, "8"}}, nullptr);
  hard->AppendText("alpha beta gamma delta epsilon");
  soft->AppendText("alpha beta gamma delta epsilon");
  hard->RestoreDefault();
  soft->RestoreDefault();
  EXPECT_EQ(hard->Wrap, kWrapHard);
  EXPECT_EQ(soft->Wrap, kWrapSoft);
  page.Place(hard, 10, 10);
  page.Place(soft, 10, 150);
  page.W(hard)->resize(90, 120);
  page.W(soft)->resize(90, 120);
  page.current->Submit("");
  ASSERT_EQ(page.submitted.size(), 1u);
  const std::string hardItem = page.submitted[0][0];
  EXPECT_EQ(hardItem.rfind("h=alpha", 0), 0u);
  EXPECT_NE(hardItem.find("\r\n"), std::string::npos);
  std::string joined;
  for (char ch : hardItem.substr(2))
    if (ch != '\r' && ch != '\n') joined += ch;
  EXPECT_EQ(joined, "alpha beta gamma delta epsilon");
  EXPECT_EQ(page.submitted[0][1], "s=alpha beta gamma delta epsilon");
}

TEST(FormWindowsTest, ControlsAreSizedFromTheirFontsAndTheStyleSizes) {
  App();
  Page page;
  page.Form();
  auto* edit = page.Make<TEditFormControlObj>({{sySize, "20"}}, nullptr, "text");
  auto* fixed = page.Make<TEditFormControlObj>({}, nullptr, "text");
  fixed->SpecWidth = 50;
  auto* button = page.Make<TButtonFormControlObj>({}, nullptr, "submit");
  auto* list = page.Make<TListBoxFormControlObj>({}, nullptr);
  for (const char* o : {"a", "b", "c"}) list->AddOption(o, o, false);
  auto* area = page.Make<TTextAreaFormControlObj>({{syRows, "4"}}, nullptr);
  // Sizes that would show nothing are not taken.
  auto* noLines = page.Make<TListBoxFormControlObj>({{syMultiple, ""}, {sySize, "0"}}, nullptr);
  for (const char* o : {"a", "b"}) noLines->AddOption(o, o, false);
  auto* flat = page.Make<TTextAreaFormControlObj>({{syRows, "-2"}, {syCols, "0"}}, nullptr);
  RecordingHtmlCanvas canvas;  // 6 pixels a character, 10 a line
  page.current->FitControls(canvas);
  EXPECT_EQ(noLines->Size, 2);
  EXPECT_EQ(noLines->Control->ClientHeight(), 20);
  EXPECT_EQ(flat->Control->ClientHeight(), 10 * 5 + 5);
  EXPECT_EQ(flat->Control->ClientWidth(), 6 * 30 + 5);
  EXPECT_EQ(edit->Control->Width(), 6 * 20 + 5);
  EXPECT_EQ(edit->Control->Height(), 20);
  EXPECT_EQ(fixed->Control->Width(), 50);
  EXPECT_EQ(button->Control->Width(), 6 * 6 + 20);  // "Submit"
  EXPECT_EQ(button->Control->Height(), 18);
  EXPECT_EQ(list->Size, 3);
  EXPECT_EQ(list->Control->ClientHeight(), 30);
  EXPECT_EQ(area->Control->ClientHeight(), 10 * 4 + 5);
  EXPECT_EQ(area->Control->ClientWidth(), 6 * 30 + 5);
}

TEST(FormWindowsTest, WindowsMoveAfterTheEventThatPlacedThemAndFocusKeepsThemReachable) {
  App();
  Page page;
  page.Form();
  auto* shown = page.Make<TEditFormControlObj>({{syName, "a"}}, nullptr, "text");
  auto* away = page.Make<TEditFormControlObj>({{syName, "b"}}, nullptr, "text");
  EXPECT_TRUE(page.W(shown)->isHidden());
  shown->ShowWindowAt(30, 40);
  // Painting asks; the window carries it out once the event is over.
  EXPECT_TRUE(page.W(shown)->isHidden());
  QApplication::processEvents();
  EXPECT_FALSE(page.W(shown)->isHidden());
  EXPECT_EQ(page.W(shown)->pos(), QPoint(30, 40));

  // Taking the focus makes the unpainted controls reachable out of sight.
  QTest::mouseClick(page.F(shown), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(shown->Active);
  EXPECT_EQ(page.entered, (std::vector<TFormControlObj*>{shown}));
  EXPECT_FALSE(page.W(away)->isHidden());
  EXPECT_EQ(page.W(away)->pos().x(), -4000);
}

TEST(FormWindowsTest, ControlsPrintTheirLook) {
  App();
  Page page;
  page.Form();
  auto* edit = page.Make<TEditFormControlObj>({{syValue, "abc"}}, nullptr, "text");
  auto* box = page.Make<TCheckBoxFormControlObj>({{syChecked, ""}}, nullptr);
  auto* on = page.Make<TRadioButtonFormControlObj>({{syChecked, ""}}, nullptr, nullptr);
  auto* off = page.Make<TRadioButtonFormControlObj>({}, nullptr, nullptr);
  auto* button = page.Make<TButtonFormControlObj>({{syValue, "Go"}}, nullptr, "submit");
  RecordingHtmlCanvas canvas(200, 100);
  page.current->FitControls(canvas);
  edit->PrintControl(canvas, 10, 10);
  box->PrintControl(canvas, 10, 40);
  on->PrintControl(canvas, 40, 40);
  off->PrintControl(canvas, 70, 40);
  button->PrintControl(canvas, 100, 40);
  const auto has = [&](const std::string& call) {
    return std::find(canvas.Calls.begin(), canvas.Calls.end(), call) != canvas.Calls.end();
  };
  // The edit's text at x + 4, centred in its 20 pixels (95 wide for size
  // 15); the check mark; the
  // button's caption centred in its box (6 + 20 wide for "Go").
  EXPECT_TRUE(has("text 14,10,97,30 14,15 'abc'"));
  const int m = 40 + box->Control->Height() / 2;
  EXPECT_TRUE(has("line 13," + std::to_string(m) + " 15," + std::to_string(m + 2) + " 19," + std::to_string(m - 2) +
                  " #000000"));
  EXPECT_TRUE(has("text 100,40,132,58 110,44 'Go'"));
  // A checked radio button has a black dot in its white circle.
  EXPECT_EQ(canvas.At(40 + 7, 40 + 7), 0x000000u);
  EXPECT_EQ(canvas.At(70 + 7, 40 + 7), 0xFFFFFFu);
}

TEST(FormWindowsTest, AHandlerMayClearTheDocumentFromInsideAClick) {
  App();
  Page page;
  page.Form();
  page.Make<TEditFormControlObj>({{syName, "q"}, {syValue, "x"}}, nullptr, "text");
  auto* go = page.Make<TButtonFormControlObj>({}, nullptr, "submit");
  page.Place(go, 10, 10);
  QPointer<QWidget> button = page.W(go);
  // A host that loads the next page at once frees the form and the button
  // while the button is still being clicked.
  page.list.SubmitForm = [&page](const std::string&, const std::string&, const std::string&, const std::string&,
                                 std::vector<std::string> results) {
    page.submitted.push_back(std::move(results));
    page.list.Clear();
  };
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(page.submitted.size(), 1u);
  EXPECT_EQ(page.submitted[0], (Items{"q=x"}));
  EXPECT_TRUE(page.list.Forms.empty());
  QApplication::processEvents();
  EXPECT_TRUE(button.isNull());
}

// A control has its widget only while it stands in view (or holds the
// focus): out of view, what the user typed and chose stays with the
// control, reaches the saved and submitted values, and comes back in the
// widget that the control gets when it returns.
TEST(FormWindowsTest, WhatTheUserGaveStaysWhenTheWidgetGoesAndComesBack) {
  App();
  Page page;
  ThtmlForm* form = page.Form();
  auto* edit = page.Make<TEditFormControlObj>({{syName, "e"}, {syValue, "start"}}, nullptr, "text");
  auto* box = page.Make<TCheckBoxFormControlObj>({{syName, "box"}}, nullptr);
  auto* radio = page.Make<TRadioButtonFormControlObj>({{syName, "r"}, {syValue, "2"}}, nullptr, nullptr);
  auto* list = page.Make<TListBoxFormControlObj>({{syName, "l"}, {syMultiple, ""}}, nullptr);
  for (const char* o : {"A", "B", "C"}) list->AddOption(o, o, false);
  list->RestoreDefault();
  auto* combo = page.Make<TComboFormControlObj>({{syName, "c"}}, nullptr);
  for (const char* o : {"Small", "Large", "Huge"}) combo->AddOption(o, o, false);
  combo->RestoreDefault();
  auto* memo = page.Make<TTextAreaFormControlObj>({{syName, "m"}}, nullptr);
  const std::vector<TFormControlObj*> all{edit, box, radio, list, combo, memo};
  RecordingHtmlCanvas canvas;
  form->FitControls(canvas);
  const auto widgets = [&] {
    return std::count_if(all.begin(), all.end(), [](TFormControlObj* c) { return Page::Window(c).HasWidget(); });
  };
  // Made, but never placed in view: no widget at all.
  QApplication::processEvents();
  EXPECT_EQ(widgets(), 0);
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i]->ShowWindowAt(10 + 150 * static_cast<int>(i / 3), 10 + 120 * static_cast<int>(i % 3));
  QApplication::processEvents();
  EXPECT_EQ(widgets(), 6);

  static_cast<QLineEdit*>(page.F(edit))->clear();
  QTest::keyClicks(page.F(edit), "typed");
  QTest::mouseClick(page.W(box), Qt::LeftButton);
  QTest::mouseClick(page.F(radio), Qt::LeftButton);
  auto* listWidget = static_cast<QListWidget*>(page.W(list));
  QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {},
                    listWidget->visualItemRect(listWidget->item(0)).center());
  QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    listWidget->visualItemRect(listWidget->item(2)).center());
  page.Focus(combo);
  QTest::keyClick(page.F(combo), Qt::Key_Down);
  QTest::keyClick(page.F(combo), Qt::Key_Down);
  page.Focus(memo);
  QTest::keyClicks(page.F(memo), "two");
  QTest::keyClick(page.F(memo), Qt::Key_Return);
  QTest::keyClicks(page.F(memo), "lines");
  const Items given{"e=typed", "box=on", "r=2", "l=A", "l=C", "c=Huge", "m=two\r\nlines"};
  EXPECT_EQ(form->SaveValues(), given);

  // Scrolled out of view: the focus goes to the window, the controls hide
  // and let their widgets go; what they hold stays.
  page.panel.setFocus();
  for (TFormControlObj* c : all) c->HideWindow();
  QApplication::processEvents();
  EXPECT_EQ(widgets(), 0);
  EXPECT_EQ(form->SaveValues(), given);
  page.current->Submit("");
  ASSERT_EQ(page.submitted.size(), 1u);
  EXPECT_EQ(page.submitted[0], given);
  EXPECT_EQ(memo->Control->DisplayedLines(), (Items{"two", "lines"}));
  EXPECT_EQ(combo->Control->Text(), "Huge");
  // Printed out of view, the controls show what they hold.
  RecordingHtmlCanvas printed(400, 300);
  edit->PrintControl(printed, 0, 0);
  EXPECT_NE(std::find(printed.Calls.begin(), printed.Calls.end(), "text 4,0,87,20 4,5 'typed'"), printed.Calls.end())
      << ::testing::PrintToString(printed.Calls);

  // Back in view, each shows it again in a widget of its own.
  for (TFormControlObj* c : all) c->ShowWindowAt(c->Control->Left(), c->Control->Top());
  QApplication::processEvents();
  EXPECT_EQ(widgets(), 6);
  EXPECT_EQ(static_cast<QLineEdit*>(page.F(edit))->text(), "typed");
  EXPECT_TRUE(static_cast<QCheckBox*>(page.W(box))->isChecked());
  EXPECT_TRUE(static_cast<QRadioButton*>(page.F(radio))->isChecked());
  listWidget = static_cast<QListWidget*>(page.W(list));
  EXPECT_TRUE(listWidget->item(0)->isSelected());
  EXPECT_FALSE(listWidget->item(1)->isSelected());
  EXPECT_TRUE(listWidget->item(2)->isSelected());
  EXPECT_EQ(static_cast<QComboBox*>(page.W(combo))->currentText(), "Huge");
  EXPECT_EQ(static_cast<QPlainTextEdit*>(page.W(memo))->toPlainText(), "two\nlines");
  EXPECT_EQ(form->SaveValues(), given);

  // A reset out of view reaches the controls too.
  for (TFormControlObj* c : all) c->HideWindow();
  QApplication::processEvents();
  form->ResetAll();
  EXPECT_EQ(form->SaveValues(), (Items{"e=start", "c=Small", "m="}));
  EXPECT_EQ(static_cast<QLineEdit*>(page.F(edit))->text(), "start");
}

// The focused control keeps its widget out of view, so that the keyboard
// stays with it; the others let theirs go.
TEST(FormWindowsTest, TheFocusedControlKeepsItsWidgetOutOfView) {
  App();
  Page page;
  page.Form();
  auto* a = page.Make<TEditFormControlObj>({{syName, "a"}}, nullptr, "text");
  auto* b = page.Make<TEditFormControlObj>({{syName, "b"}}, nullptr, "text");
  page.Place(a, 10, 10);
  page.Place(b, 10, 50);
  page.Focus(a);
  // Out of view, as a scroll with the focus in the page puts them.
  a->ShowWindowAtX(-4000);
  b->ShowWindowAtX(-4000);
  QApplication::processEvents();
  EXPECT_TRUE(Page::Window(a).HasWidget());
  EXPECT_FALSE(Page::Window(b).HasWidget());
  EXPECT_TRUE(a->WindowHasFocus());
  QTest::keyClicks(page.F(a), "kept");
  EXPECT_EQ(a->Control->Text(), "kept");
}

// What a control holds without a widget reads as its widget gives it back:
// an edit cut to its length, a memo's line ends and the characters its
// document changes.
TEST(FormWindowsTest, ValuesSetWithoutAWidgetReadAsTheWidgetGivesThem) {
  App();
  Page page;
  page.Form();
  struct Case {
    const char* name;
    bool memo;
    std::string text;
  };
  const Case cases[] = {
      {"edit cut to its length", false, "hunter2"},
      {"edit with a tab", false, "a\tb"},
      {"memo of CR LF lines", true, "one\r\ntwo\r\n"},
      {"memo with a lone CR", true, "one\rtwo"},
      {"memo with a no-break space", true,
       "a\xA0"
       "b"},
      {"memo with control bytes", true,
       "a\x01\x0B"
       "b\x7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormControlObj* control =
        c.memo ? static_cast<TFormControlObj*>(page.Make<TTextAreaFormControlObj>({{syName, "m"}}, nullptr))
               : page.Make<TEditFormControlObj>({{syName, "e"}, {syMaxlength, "4"}}, nullptr, "text");
    control->Control->SetText(c.text);
    ASSERT_FALSE(Page::Window(control).HasWidget());
    const std::string kept = control->Control->Text();
    ASSERT_NE(page.W(control), nullptr);
    EXPECT_EQ(kept, control->Control->Text());
  }
}

TEST(FormWindowsTest, ControlsOutliveTheWindowTheyWereOn) {
  App();
  TSectionList list;
  auto panel = std::make_unique<QWidget>();
  THtmlQtContainer container(panel.get());
  list.PaintPanel = &container;
  ThtmlForm* current = nullptr;
  TAttributeList named;
  named.Add({syName, 0, "n"});
  auto* edit = NewFormControl<TEditFormControlObj>(&list, &named, 0, current, nullptr, "text");
  auto* choice = NewFormControl<TListBoxFormControlObj>(&list, &named, 1, current, nullptr);
  choice->AddOption("a", "a", true);
  choice->RestoreDefault();
  auto* memo = NewFormControl<TTextAreaFormControlObj>(&list, &named, 2, current, nullptr);
  // The viewer's window goes first, taking the window controls along.
  list.PaintPanel = nullptr;
  panel.reset();
  RecordingHtmlCanvas canvas;
  current->FitControls(canvas);
  current->ResetAll();
  EXPECT_EQ(current->SaveValues(), (Items{"n=", "n="}));
  edit->ShowWindowAt(1, 2);
  memo->PrintControl(canvas, 0, 0);
  list.ShowFocusedControl();
  QApplication::processEvents();
  list.Clear();
}

}  // namespace
