// Forms, window styles, modal results through the interaction service, and
// the event rules of the controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <optional>
#include <stdexcept>

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/standard_controls.h"

using namespace qx;

namespace {

void FlushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace

TEST(Interaction, ScriptedAnswersAndRecordedQuestions) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  ui.AnswerMessage(mrNo);
  ui.AnswerInput(true, "Shock");
  ui.AnswerInput(false);

  EXPECT_EQ(MessageDlg("Exit?", mtWarning, mbYesNo), mrNo);
  std::string name = "New";
  EXPECT_TRUE(InputQuery("New Experiment", "Please enter a name:", name));
  EXPECT_EQ(name, "Shock");
  EXPECT_EQ(InputBox("Quorlix", "Enter value for X:", "1.5"), "1.5");  // cancelled: default
  EXPECT_EQ(ui.Pending(), 0u);

  // Unscripted questions get the dismissal answer and are counted.
  FatalErrorBox("Invalid model date.");
  EXPECT_EQ(MessageDlg("Save?", mtConfirmation, mbYesNo | mbCancel), mrYes);
  EXPECT_EQ(InputBox("c", "p", "d"), "d");
  EXPECT_EQ(ui.Unanswered(), 3);

  const auto& a = ui.asked();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].kind, ScriptedInteraction::kMessage);
  EXPECT_EQ(a[0].caption, "Warning");
  EXPECT_EQ(a[0].buttons, static_cast<TMsgDlgButtons>(mbYesNo));
  EXPECT_EQ(a[1].caption, "New Experiment");
  EXPECT_EQ(a[1].text, "Please enter a name:");
  EXPECT_EQ(a[1].value, "New");
  // The fatal-error box: error, the single button Abort, the program's title.
  EXPECT_EQ(a[3].text, "Invalid model date.");
  EXPECT_EQ(a[3].type, mtError);
  EXPECT_EQ(a[3].buttons, static_cast<TMsgDlgButtons>(mbAbort));
  EXPECT_EQ(a[3].caption, TApplication::Title());

  // A scripted answer of the wrong kind is not consumed by another question.
  ui.Clear();
  ui.AnswerInput(true, "x");
  ShowMessage("hello");
  EXPECT_EQ(ui.Pending(), 1u);
  EXPECT_EQ(ui.Unanswered(), 1);

  EXPECT_TRUE(OpenDocument("http://example.org/a b"));
  ui.SetOpenResult(false);
  EXPECT_FALSE(OpenDocument("/tmp/page.htm"));
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kOpen),
            (std::vector<std::string>{"http://example.org/a b", "/tmp/page.htm"}));
}

TEST(Interaction, FileDialogs) {
  struct Case {
    const char* stored;
    const char* qt;
  } cases[] = {
      {"bmp file|*.bmp", "bmp file (*.[bB][mM][pP])"},
      {"Quorlix Files|*.qx0;*.qx1|All Files|*.*", "Quorlix Files (*.[qQ][xX]0 *.[qQ][xX]1);;All Files (*)"},
      {"Data| *.dat ; ;", "Data (*.[dD][aA][tT])"},
      {"No mask|", "No mask (*)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QtFileFilter(c.stored), c.qt) << c.stored;

  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  ui.AnswerFile(true, "/models/gdp.qx1");
  ui.AnswerFile(false);
  ui.AnswerFile(true, "/tmp/new");
  std::string name = "unchanged";
  TFileDialogRequest open{
      "Search for Quorlix Files", "Quorlix Files|*.qx0;*.qx1|All Files|*.*", "/models", "", "", true};
  EXPECT_TRUE(OpenFileName(open, name));
  EXPECT_EQ(name, "/models/gdp.qx1");
  EXPECT_FALSE(SaveFileName({"", "bmp file|*.bmp", "/m", "bmp", "view.bmp", true}, name));
  EXPECT_EQ(name, "/models/gdp.qx1");  // a cancelled dialog leaves the name
  std::string dir = "/home";
  EXPECT_TRUE(SelectDirectory("Directory", dir));
  EXPECT_EQ(dir, "/tmp/new");
  EXPECT_EQ(ui.asked()[1].value, "view.bmp");
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kFile),
            (std::vector<std::string>{"Search for Quorlix Files", "", "Directory"}));
}

TEST(Interaction, ButtonResults) {
  struct Case {
    TMsgDlgButtons buttons;
    TMsgDlgBtn first;
  } cases[] = {{mbOK, mbOK}, {mbYesNo, mbYes}, {mbOKCancel, mbOK}, {mbAbort, mbAbort}, {mbNo | mbIgnore, mbNo}};
  for (const auto& c : cases) EXPECT_EQ(FirstButton(c.buttons), c.first);
  EXPECT_EQ(ResultOfButton(mbAbort), mrAbort);
  EXPECT_EQ(ResultOfButton(mbYes), mrYes);
}

TEST(Forms, ModalResultPathsThroughTheTestDouble) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  TForm dlg;
  dlg.SetCaption("Query");
  auto* edit = new TEdit(&dlg, "old");
  // "OK" copies the text back; "Cancel" leaves it.
  auto run = [&](std::string& target) {
    if (dlg.ShowModal() == mrOk) target = edit->Text();
  };
  std::string value = "before";
  ui.AnswerModal(mrOk, [&](TForm& f) {
    EXPECT_EQ(&f, &dlg);
    edit->SetText("typed");
  });
  run(value);
  EXPECT_EQ(value, "typed");
  ui.AnswerModal(mrCancel, [&](TForm&) { edit->SetText("ignored"); });
  run(value);
  EXPECT_EQ(value, "typed");
  EXPECT_EQ(dlg.ModalResult(), mrCancel);
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kModal), (std::vector<std::string>{"Query", "Query"}));
}

TEST(Forms, RealModalLoopEndsOnButtonOrClose) {
  TForm dlg;
  auto* ok = new TButton(&dlg, "OK");
  ok->ModalResult = mrOk;
  QTimer::singleShot(0, ok, [ok] { ok->click(); });
  EXPECT_EQ(dlg.ExecModal(), mrOk);
  EXPECT_FALSE(dlg.Visible());

  QTimer::singleShot(0, &dlg, [&] { dlg.Close(); });
  EXPECT_EQ(dlg.ExecModal(), mrCancel);

  // A modal result set before the loop starts (from OnShow) ends it at once.
  dlg.OnShow = [&] { dlg.SetModalResult(mrYes); };
  EXPECT_EQ(dlg.ExecModal(), mrYes);
}

// A dialog made once and run modally again and again (a row of names, the
// placement of a window) starts each run with the keys where its first run
// started them, not in the field the user left them in; a form that places
// the keys as it shows still has them there.
TEST(Forms, AModalFormRunAgainStartsWithTheKeysWhereItsFirstRunDid) {
  struct Case {
    const char* what;
    int madeWith;      // the field its maker gave the keys (-1: none)
    int placedOnShow;  // the field its show step gives them (-1: none)
    int expected;
  };
  const Case cases[] = {
      {"no field chosen: the first of the tab order", -1, -1, 0},
      {"the field its maker chose", 1, -1, 1},
      {"the field its show step chooses", -1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm dlg;
    dlg.SetBorderStyle(bsDialog);
    TEdit* fields[3];
    for (int i = 0; i < 3; ++i) {
      fields[i] = new TEdit(dlg.Client());
      fields[i]->SetBounds(8, 8 + 30 * i, 100, 22);
    }
    if (c.madeWith >= 0) fields[c.madeWith]->setFocus();
    if (c.placedOnShow >= 0) dlg.OnShow = [&] { fields[c.placedOnShow]->setFocus(); };
    for (int run = 0; run < 3; ++run) {
      QWidget* startedIn = nullptr;
      QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.window()));
        // Where the form gives the keys (the offscreen platform hands a
        // window shown again no activation of its own).
        startedIn = dlg.focusWidget();
        // The user ends in a field he did not start in.
        fields[(c.expected + 2) % 3]->setFocus();
        dlg.SetModalResult(mrOk);
      });
      EXPECT_EQ(dlg.ExecModal(), mrOk);
      EXPECT_EQ(startedIn, fields[c.expected]) << "run " << run + 1;
    }
  }
}

TEST(Forms, CloseActions) {
  auto* f = new TForm;
  QPointer<TForm> alive(f);
  f->Show();
  ASSERT_TRUE(f->Visible());

  bool allow = false;
  f->OnCloseQuery = [&](bool& can) { can = allow; };
  f->Close();
  EXPECT_TRUE(f->Visible());

  allow = true;
  TCloseAction next = caNone;
  f->OnClose = [&](TCloseAction& a) {
    EXPECT_EQ(a, caHide);  // the default for a top-level form
    a = next;
  };
  f->Close();
  EXPECT_TRUE(f->Visible());

  next = caHide;
  f->Close();
  EXPECT_FALSE(f->Visible());

  f->Show();
  next = caFree;
  f->Close();
  FlushDeletes();
  EXPECT_TRUE(alive.isNull());
}

// Escape that no control takes, and the window system's close box, leave a
// dialog and a modal form; an ordinary window keeps Escape for itself.
TEST(Forms, EscapeAndTheCloseBoxLeaveDialogs) {
  struct Case {
    const char* what;
    TFormBorderStyle border;
    bool escapeCloses;
  };
  const Case cases[] = {{"dialog", bsDialog, true}, {"window", bsSizeable, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm f;
    f.SetBorderStyle(c.border);
    auto* edit = new TEdit(f.Client());
    f.Show();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(f.Visible(), !c.escapeCloses);
    f.Show();
    ASSERT_NE(f.windowHandle(), nullptr);
    QCloseEvent close;
    QCoreApplication::sendEvent(f.windowHandle(), &close);
    EXPECT_FALSE(f.Visible());
  }
  // A modal form of any border ends with mrCancel on Escape.
  TForm modal;
  auto* edit = new TEdit(modal.Client());
  QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Escape); });
  EXPECT_EQ(modal.ExecModal(), mrCancel);
  // A cancel control that takes Escape keeps the form open.
  TForm keeps;
  keeps.SetBorderStyle(bsDialog);
  struct Taker : QWidget, TDialogKeyControl {
    using QWidget::QWidget;
    bool DialogKey(int key) override { return key == Qt::Key_Escape && ++taken > 0; }
    int taken = 0;
  };
  auto* taker = new Taker(keeps.Client());
  keeps.Show();
  QTest::keyClick(&keeps, Qt::Key_Escape);
  EXPECT_EQ(taker->taken, 1);
  EXPECT_TRUE(keeps.Visible());
}

// Every shown window but the main one is transient for its owner (the main
// window), which is what keeps it above the owner on an X11 desktop; the
// main window itself belongs to nobody.
TEST(Forms, OwnedWindowsAreTransientForTheMainWindow) {
  TMainForm main;
  main.SetBounds(0, 0, 600, 400);
  main.Show();
  TForm view;
  TForm tool(fsStayOnTop);
  TForm dialog;
  dialog.SetBorderStyle(bsDialog);
  for (TForm* f : {&view, &tool, &dialog}) {
    f->SetBounds(20, 20, 200, 100);
    f->Show();
    ASSERT_NE(f->windowHandle(), nullptr);
    EXPECT_EQ(f->windowHandle()->transientParent(), main.windowHandle());
    // A window type that the X11 window system records the owner of.
    EXPECT_NE(f->windowType(), Qt::Window);
  }
  EXPECT_EQ(main.windowHandle()->transientParent(), nullptr);
  EXPECT_EQ(main.windowType(), Qt::Window);
  // An ordinary owned window keeps its minimise and maximise buttons.
  EXPECT_TRUE(view.windowFlags() & Qt::WindowMinMaxButtonsHint);
  // Shown while the main window is hidden it belongs to nobody, and finds
  // its owner when shown again.
  view.Hide();
  main.Hide();
  view.Show();
  EXPECT_EQ(view.windowHandle()->transientParent(), nullptr);
  view.Hide();
  main.Show();
  view.Show();
  EXPECT_EQ(view.windowHandle()->transientParent(), main.windowHandle());
}

// A window the program names for a form (a floating tool bar's form) is
// the one it belongs to while that one shows; hidden, the usual rule holds.
TEST(Forms, AFormBelongsToTheWindowNamedForIt) {
  TMainForm main;
  main.SetBounds(0, 0, 600, 400);
  main.Show();
  TForm writer;
  writer.SetBounds(20, 20, 300, 200);
  writer.Show();
  TForm bar(fsStayOnTop);
  bar.SetBelongsTo(writer.Client());  // (a widget on it names the window)
  bar.SetBounds(40, 40, 100, 40);
  bar.Show();
  ASSERT_NE(bar.windowHandle(), nullptr);
  EXPECT_EQ(bar.windowHandle()->transientParent(), writer.windowHandle());
  bar.Hide();
  writer.Hide();
  bar.Show();
  EXPECT_EQ(bar.windowHandle()->transientParent(), main.windowHandle());
  // The named window showing again takes it back.
  writer.Show();
  EXPECT_EQ(bar.windowHandle()->transientParent(), writer.windowHandle());
}

// A modal window belongs to the window the user works in, but not to one
// that stays over it by its own rule (a window named for it, left open as it
// closed) nor to one its own coming up hides (a tool box): the window system
// would keep it over the first and with the second hidden under nothing.
TEST(Forms, AModalWindowBelongsToNoWindowOfItsOwnNorToOneItsComingUpHides) {
  TMainForm main;
  main.SetBounds(0, 0, 600, 400);
  main.Show();
  TForm editor;
  editor.SetBounds(0, 0, 600, 400);
  struct Row {
    const char* name;
    bool hiddenAsTheEditorComesUp;
  };
  for (const Row& row : {Row{"a window named for the editor", false}, Row{"a window the editor hides", true}}) {
    SCOPED_TRACE(row.name);
    TForm other(fsStayOnTop);
    other.SetBounds(300, 200, 200, 150);
    if (!row.hiddenAsTheEditorComesUp) other.SetBelongsTo(&editor);
    other.Show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(DialogParent(), &other) << "the user is not in the window the editor opens from";
    editor.OnActivate = [&] {
      if (row.hiddenAsTheEditorComesUp) other.Hide();
    };
    QWindow* editorOwner = nullptr;
    QWindow* otherOwner = nullptr;
    QTimer::singleShot(0, &editor, [&] {
      editorOwner = editor.windowHandle()->transientParent();
      otherOwner = other.windowHandle()->transientParent();
      editor.SetModalResult(mrOk);
    });
    EXPECT_EQ(editor.ExecModal(), mrOk);
    EXPECT_EQ(editorOwner, main.windowHandle());
    if (!row.hiddenAsTheEditorComesUp) {
      EXPECT_EQ(otherOwner, editor.windowHandle());
    }
    editor.OnActivate = nullptr;
  }
}

TEST(Forms, BoundsAndClientArea) {
  TForm f;
  f.SetBounds(30, 40, 300, 200);
  f.Show();
  EXPECT_EQ(f.Left(), 30);
  EXPECT_EQ(f.Top(), 40);
  EXPECT_EQ(f.Width(), 300);
  EXPECT_EQ(f.Height(), 200);
  f.SetClientSize(250, 150);
  EXPECT_EQ(f.ClientWidth(), 250);
  EXPECT_EQ(f.ClientHeight(), 150);

  TMainMenu menu(&f);
  menu.Items()->Add("&File")->Add("E&xit");
  f.SetMenu(&menu);
  f.SetClientSize(250, 150);
  EXPECT_EQ(f.ClientHeight(), 150);
  EXPECT_GT(f.Height(), 150);  // the menu bar is outside the client area
  QCoreApplication::processEvents();
  EXPECT_EQ(f.Client()->height(), 150);
  TPoint origin = f.ClientOrigin();
  QPoint expect = f.Client()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(origin, (TPoint{expect.x(), expect.y()}));
}

TEST(Forms, WindowStyles) {
  TForm f;
  f.SetFormStyle(fsStayOnTop);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  f.SetBorderStyle(bsNone);
  EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  f.SetFormStyle(fsNormal);
  EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(f.isWindow());
}

TEST(Forms, MdiChildrenLiveInTheMainWindow) {
  TMainForm main;
  main.SetBounds(0, 0, 800, 600);
  main.Show();
  auto* a = new TForm(fsMDIChild);
  a->SetCaption("A");
  auto* b = new TForm(fsMDIChild);
  b->SetCaption("B");
  int activations = 0;
  a->OnActivate = [&] { ++activations; };
  a->Show();
  b->Show();
  ASSERT_NE(a->SubWindow(), nullptr);
  EXPECT_EQ(a->SubWindow()->mdiArea(), main.MdiArea());
  EXPECT_EQ(main.MDIChildCount(), 2);
  EXPECT_EQ(main.MDIChildren(0), b);  // front first
  EXPECT_EQ(main.MDIChildren(1), a);
  EXPECT_EQ(main.MDIChildren(2), nullptr);
  EXPECT_GE(activations, 1);

  a->SetBounds(10, 20, 200, 150);
  EXPECT_EQ(a->Left(), 10);
  EXPECT_EQ(a->Top(), 20);
  EXPECT_EQ(a->Width(), 200);
  a->BringToFront();
  EXPECT_EQ(main.MDIChildren(0), a);

  // Frameless child window.
  a->SetBorderStyle(bsNone);
  EXPECT_TRUE(a->SubWindow()->windowFlags() & Qt::FramelessWindowHint);

  // A child becomes a top-level window and back, keeping its caption.
  b->SetFormStyle(fsStayOnTop);
  EXPECT_EQ(b->SubWindow(), nullptr);
  EXPECT_TRUE(b->isWindow());
  EXPECT_TRUE(b->Visible());
  FlushDeletes();
  EXPECT_EQ(main.MDIChildCount(), 1);
  b->SetFormStyle(fsMDIChild);
  EXPECT_NE(b->SubWindow(), nullptr);
  EXPECT_EQ(b->Caption(), "B");
  EXPECT_EQ(main.MDIChildCount(), 2);

  main.Tile();
  main.Cascade();

  // An MDI child minimises on close unless told to free itself.
  a->Close();
  EXPECT_EQ(a->WindowState(), wsMinimized);
  QPointer<TForm> aAlive(a);
  a->OnClose = [](TCloseAction& act) { act = caFree; };
  a->Close();
  FlushDeletes();
  EXPECT_TRUE(aAlive.isNull());
  EXPECT_EQ(main.MDIChildCount(), 1);

  // Deleting a child form directly takes its frame along.
  delete b;
  FlushDeletes();
  EXPECT_EQ(main.MdiArea()->subWindowList().size(), 0);
}

TEST(Forms, MessagesToAForm) {
  TForm f;
  f.OnMessage = [](unsigned msg, std::intptr_t w, std::intptr_t l) -> std::intptr_t {
    return msg == WM_USER + 5 ? w * l : -1;
  };
  THandle h = f.Handle();
  EXPECT_EQ(f.Handle(), h);
  EXPECT_EQ(SendMessage(h, WM_USER + 5, 6, 7), 42);
  EXPECT_EQ(SendMessage(h, WM_USER), -1);
}

namespace {
struct Dialog : TForm {
  static int made;
  Dialog() { ++made; }
  void DoCreate() override { SetCaption("made on first use"); }
};
int Dialog::made = 0;
TGlobalForm<Dialog> g_dialog;
}  // namespace

TEST(Forms, GlobalFormsAreCreatedOnFirstUse) {
  EXPECT_FALSE(g_dialog.Exists());
  Dialog* d = g_dialog.Get();
  EXPECT_EQ(g_dialog.Get(), d);
  EXPECT_EQ(Dialog::made, 1);
  EXPECT_EQ(d->Caption(), "made on first use");
  // A dialog that freed itself is made again on the next use.
  d->OnClose = [](TCloseAction& a) { a = caFree; };
  d->Show();
  d->Close();
  FlushDeletes();
  EXPECT_FALSE(g_dialog.Exists());
  g_dialog->Show();
  EXPECT_EQ(Dialog::made, 2);
  g_dialog.Free();
  EXPECT_FALSE(g_dialog.Exists());
}

TEST(Forms, ClosingTheMainFormEndsTheProgram) {
  // A second application-level run is not possible in one test binary, so
  // check the flag on a form that is made main form only here.
  TApplication* app = TApplication::Instance();
  ASSERT_NE(app, nullptr);
  TForm other;
  other.Show();
  other.Close();
  EXPECT_FALSE(app->Terminated());
  TForm main;
  app->SetMainForm(&main);
  main.Show();
  main.OnClose = [](TCloseAction& a) { a = caNone; };
  main.Close();
  EXPECT_FALSE(app->Terminated());
  main.OnClose = nullptr;
  main.Close();
  EXPECT_TRUE(app->Terminated());
  app->SetMainForm(nullptr);
}

// The program's end ends the modal runs that run as it comes, nested ones
// too, also where the program's message loop has yet to run (a window shown
// modally at the start: the start page), each with mrCancel; it closes no
// window on the way, so no close question is asked again.
TEST(Forms, TheProgramsEndEndsTheModalRunsWithoutTheirCloseQuestions) {
  TApplication* app = TApplication::Instance();
  ASSERT_NE(app, nullptr);
  // (The mark as an earlier test left it comes back at the end.)
  const bool wasTerminated = app->Terminated();
  app->ClearTerminated();
  int asked = 0;
  TForm outer, inner, other;
  for (TForm* f : {&outer, &inner, &other}) f->OnCloseQuery = [&asked](bool&) { ++asked; };
  other.Show();
  // (Should a run not end, its own close ends it a while later: the check
  // fails then instead of waiting for ever.)
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [&] {
    inner.Close();
    outer.Close();
  });
  rescue.start(20000);
  int innerResult = mrNone;
  QTimer::singleShot(0, &outer, [&] {
    QTimer::singleShot(0, &inner, [app] { app->Terminate(); });
    innerResult = inner.ExecModal();
  });
  EXPECT_EQ(outer.ExecModal(), mrCancel);
  EXPECT_TRUE(rescue.isActive()) << "the runs went on until they were closed";
  rescue.stop();
  EXPECT_EQ(innerResult, mrCancel);
  EXPECT_EQ(asked, 0) << "a close question was asked as the program ended";
  EXPECT_FALSE(outer.Visible());
  EXPECT_FALSE(inner.Visible());
  EXPECT_TRUE(other.Visible()) << "a window outside the runs was closed";
  EXPECT_TRUE(app->Terminated());
  app->ClearTerminated();
  // A run made afterwards runs as any.
  QTimer::singleShot(0, &outer, [&] { outer.SetModalResult(mrOk); });
  EXPECT_EQ(outer.ExecModal(), mrOk);

  // In the message loop: the loop ends, and the modal run in it, and still
  // no window is closed on the way (the toolkit's own quit would close each
  // and ask its question).
  innerResult = mrNone;
  asked = 0;
  QTimer loopRescue;
  loopRescue.setSingleShot(true);
  QObject::connect(&loopRescue, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  loopRescue.start(20000);
  QTimer::singleShot(0, &inner, [&] {
    QTimer::singleShot(0, &inner, [app] { app->Terminate(); });
    innerResult = inner.ExecModal();
  });
  EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ended by its rescue, not by the program's end";
  loopRescue.stop();
  EXPECT_EQ(innerResult, mrCancel);
  EXPECT_EQ(asked, 0) << "a close question was asked as the program ended";
  EXPECT_TRUE(other.Visible()) << "a window was closed as the program ended";
  app->ClearTerminated();
  if (wasTerminated) app->Terminate();
}

// What the application owns goes when it is told, the last owned first,
// once: also what goes on the way, and what the application would free
// again at its own end.
TEST(Forms, TheApplicationFreesWhatItOwnsLastFirst) {
  TApplication* app = TApplication::Instance();
  ASSERT_NE(app, nullptr);
  std::vector<std::string> freed;
  auto* first = new QObject;
  auto* second = new QObject;
  auto* gone = new QObject;
  QObject::connect(first, &QObject::destroyed, [&] { freed.push_back("first"); });
  QObject::connect(second, &QObject::destroyed, [&] { freed.push_back("second"); });
  app->Own(first);
  app->Own(gone);
  app->Own(second);
  delete gone;
  app->FreeOwned();
  EXPECT_EQ(freed, (std::vector<std::string>{"second", "first"}));
  app->FreeOwned();
  EXPECT_EQ(freed.size(), 2u);
}

TEST(Forms, KeyPreviewSeesTheKeysOfTheControlsFirst) {
  TForm f;
  auto* edit = new TEdit(&f);
  f.Show();
  QApplication::setActiveWindow(&f);
  edit->setFocus();
  std::vector<int> seen;
  f.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
    seen.push_back(key);
    if (key == Qt::Key_F1) key = 0;  // consumed
  };
  auto press = [&](int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : edit, &down);
  };
  ASSERT_EQ(QApplication::focusWidget(), edit);
  press(Qt::Key_A, "a");
  EXPECT_TRUE(seen.empty());  // without preview the edit keeps its keys
  EXPECT_EQ(edit->Text(), "a");

  f.SetKeyPreview(true);
  press(Qt::Key_B, "b");
  press(Qt::Key_F1, "");
  // The edit's typing stays its own; the others the form sees, each once.
  EXPECT_EQ(seen, (std::vector<int>{Qt::Key_F1}));
  EXPECT_EQ(edit->Text(), "ab");

  // Keys of another form are not previewed.
  TForm other;
  auto* otherEdit = new TEdit(&other);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
  QApplication::sendEvent(otherEdit, &key);
  EXPECT_EQ(seen.size(), 1u);
  f.SetKeyPreview(false);
}

TEST(Forms, HookExceptionsAreReported) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  TForm f;
  f.OnShow = [] { throw std::runtime_error("show failed"); };
  f.Show();
  EXPECT_TRUE(f.Visible());
  auto* b = new TButton(&f, "Go");
  int after = 0;
  b->OnClick = [] { throw std::runtime_error("click failed"); };
  b->click();
  b->OnClick = [&] { ++after; };
  b->click();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage), (std::vector<std::string>{"show failed", "click failed"}));
}

TEST(Controls, ChangeEventsFollowTheOldRules) {
  TForm f;
  auto* edit = new TEdit(&f);
  EXPECT_EQ(edit->parentWidget(), f.Client());
  int edits = 0;
  edit->OnChange = [&] { ++edits; };
  edit->SetText("a");  // the program's own set fires too
  edit->SetText("a");  // no change, no event
  EXPECT_EQ(edits, 1);
  edit->SetText("\xe9t\xe9");
  EXPECT_EQ(edit->Text(), "\xe9t\xe9");
  EXPECT_EQ(edit->text(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));

  auto* check = new TCheckBox(&f, "Keep");
  int checks = 0;
  check->OnClick = [&] { ++checks; };
  check->SetChecked(true);
  EXPECT_EQ(checks, 1);
  check->click();
  EXPECT_EQ(checks, 2);
  EXPECT_FALSE(check->Checked());

  auto* radio = new TRadioGroup(&f, "Mode");
  radio->SetItems({"Lines", "Dots", "Big dots"});
  int radios = 0;
  radio->OnClick = [&] { ++radios; };
  radio->SetItemIndex(1);
  EXPECT_EQ(radio->ItemIndex(), 1);
  radio->SetItemIndex(-1);
  EXPECT_EQ(radio->ItemIndex(), -1);
  EXPECT_EQ(radios, 0);
  radio->Button(2)->click();
  EXPECT_EQ(radios, 1);
  EXPECT_EQ(radio->ItemIndex(), 2);

  auto* list = new TListBox(&f);
  list->SetItems({"x", "y", "z"});
  int lists = 0;
  list->OnClick = [&] { ++lists; };
  list->SetItemIndex(2);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->Item(2), "z");
  EXPECT_EQ(list->Item(9), "");
  EXPECT_EQ(lists, 0);
  list->setCurrentRow(0);  // as the user's click would
  EXPECT_EQ(lists, 1);

  auto* combo = new TComboBox(&f);
  combo->SetItems({"one", "two"});
  int combos = 0;
  combo->OnChange = [&] { ++combos; };
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "two");
  EXPECT_EQ(combos, 0);
  emit combo->activated(0);
  EXPECT_EQ(combos, 1);

  auto* bar = new TScrollBar(&f);
  int scrolls = 0;
  bar->OnChange = [&] { ++scrolls; };
  bar->SetParams(5, 0, 10);
  EXPECT_EQ(bar->Position(), 5);
  bar->SetParams(50, 0, 10);  // the bar keeps its own range
  EXPECT_EQ(bar->Position(), 10);
  EXPECT_EQ(scrolls, 2);

  auto* memo = new TMemo(&f);
  memo->Add("second");
  memo->Insert(0, "first");
  memo->Add("third");
  EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"first", "second", "third"}));
  memo->Clear();
  EXPECT_EQ(memo->LineCount(), 0);
  memo->Insert(5, "only");
  EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"only"}));

  auto* panel = new TPanel(&f, "Busy");
  panel->SetColor(clYellow);
  panel->SetBounds(0, 0, 20, 10);
  EXPECT_EQ(panel->Caption(), "Busy");
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 255, 0));
}

TEST(Controls, MenusWithShortCuts) {
  TForm f;
  TPopupMenu popup(&f);
  std::vector<std::string> clicked;
  TMenuItem* spec = popup.Items()->Add("&Specification", [&] { clicked.push_back("spec"); }, "F1");
  popup.Items()->AddSeparator();
  TMenuItem* copy = popup.Items()->Add("Copy Information");
  copy->Add("Copy Graphic to ClipBoard", [&] { clicked.push_back("clip"); });
  TMenuItem* del = copy->Add("Delete", [&] { clicked.push_back("del"); }, "Del");

  EXPECT_EQ(popup.Items()->Count(), 3);
  EXPECT_EQ(popup.Items()->Find("Specification"), spec);
  EXPECT_TRUE(popup.Items()->Item(1)->Action()->isSeparator());
  EXPECT_EQ(spec->ShortCut(), "F1");
  EXPECT_EQ(del->ShortCut(), "Del");
  EXPECT_NE(copy->Action()->menu(), nullptr);
  EXPECT_EQ(popup.Menu()->actions().size(), 3);

  spec->Action()->trigger();
  copy->Item(0)->Click();
  del->SetEnabled(false);
  del->Action()->trigger();  // a disabled item does nothing
  EXPECT_EQ(clicked, (std::vector<std::string>{"spec", "clip"}));

  spec->SetChecked(true);
  EXPECT_TRUE(spec->Checked());
  copy->Clear();
  EXPECT_EQ(copy->Count(), 0);
}

TEST(Desktop, ClipboardTextAndImage) {
  SetClipboardText("caf\xe9 \x80" "5");
  EXPECT_EQ(ClipboardText(), "caf\xe9 \x80" "5");
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  SetClipboardImage(img);
  EXPECT_EQ(ClipboardImage().size(), QSize(4, 3));
  EXPECT_GT(ScreenWidth(), 0);
  EXPECT_GT(ScreenHeight(), 0);
}

// A main window and, over the right end of the screen's top, a window that
// stays on top (the view bar), both shown.
struct MainAndViewBar {
  TMainForm main;
  TForm bar{fsStayOnTop};
  MainAndViewBar() {
    main.SetBounds(0, 0, 600, 400);
    main.Show();
    bar.SetBounds(400, 2, 150, 24);
    bar.Show();
  }
};

// A window that holds the input comes up over the windows that stay on top
// (the view bar over the right end of the screen's top), and goes back among
// the others when it closes; a form nobody placed comes up over the window
// it belongs to, whole on the screen.
TEST(Forms, AModalFormShowsOverTheStayOnTopWindowsAndUnplacedFormsCentre) {
  MainAndViewBar windows;
  TMainForm& main = windows.main;
  TForm editor;
  bool onTopWhileModal = false;
  QTimer::singleShot(0, &editor, [&] {
    onTopWhileModal = editor.windowFlags() & Qt::WindowStaysOnTopHint;
    editor.SetModalResult(mrOk);
  });
  editor.SetBounds(0, 0, 600, 400);
  EXPECT_EQ(editor.ExecModal(), mrOk);
  EXPECT_TRUE(onTopWhileModal);
  EXPECT_FALSE(editor.windowFlags() & Qt::WindowStaysOnTopHint);

  TForm setup;
  setup.SetClientSize(200, 100);
  setup.Show();
  // (The window system's frame may shift it by its own width.)
  EXPECT_NEAR(setup.Left() + setup.Width() / 2, main.Left() + main.Width() / 2, 3);
  EXPECT_NEAR(setup.Top() + setup.Height() / 2, main.Top() + main.Height() / 2, 3);
  TForm placed;
  placed.SetBounds(5, 6, 100, 50);
  placed.Show();
  EXPECT_EQ(placed.Left(), 5);
  EXPECT_EQ(placed.Top(), 6);
}

// A modal run lasts until its window goes from the screen: not when the
// window system hides the window as it is made anew, before it first shows
// (lifted over a stay-on-top window, its window made before the window it
// belongs to showed) or while it runs (a new border).
TEST(Forms, AModalRunLastsThroughItsWindowBeingMadeAnew) {
  MainAndViewBar windows;
  TForm pages;
  struct Case {
    const char* what;
    std::function<void(TForm&)> before, during;
  };
  const std::vector<Case> cases{
      {"made anew as it first shows",
       [&](TForm& f) {
         f.winId();
         f.setParent(&pages, f.windowFlags());
         pages.Show();
       },
       {}},
      {"a new border while it runs", {}, [](TForm& f) { f.SetBorderStyle(bsDialog); }},
  };
  for (const Case& c : cases) {
    TForm dialog;
    dialog.SetBounds(50, 50, 200, 100);
    if (c.before) c.before(dialog);
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&] {
      if (c.during) c.during(dialog);
      QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.Visible();
        dialog.SetModalResult(mrOk);
      });
    });
    EXPECT_EQ(dialog.ExecModal(), mrOk) << c.what;
    EXPECT_TRUE(shown) << c.what;
    EXPECT_FALSE(dialog.Visible()) << c.what;
  }
}

// A form's show step and then its activation step have run when it first
// takes input, whichever way it is shown modally: the real loop, or the
// test double that stands in for it; the window system's own activation
// that follows runs neither again.
TEST(Forms, AModalFormRunsItsShowAndActivationStepsOnceWhenItShows) {
  TForm dlg;
  dlg.SetCaption("Steps");
  std::vector<std::string> steps;
  dlg.OnShow = [&] { steps.push_back("show"); };
  dlg.OnActivate = [&] { steps.push_back("activate"); };
  std::vector<std::string> seenInLoop;
  QTimer::singleShot(0, &dlg, [&] {
    seenInLoop = steps;
    // The platform's activation arrives; it is the same activation.
    QApplication::processEvents();
    dlg.activateWindow();
    QApplication::processEvents();
    dlg.SetModalResult(mrOk);
  });
  EXPECT_EQ(dlg.ExecModal(), mrOk);
  EXPECT_EQ(seenInLoop, (std::vector<std::string>{"show", "activate"}));
  EXPECT_EQ(steps, (std::vector<std::string>{"show", "activate"}));

  // The test double shows the form as the loop does, once more each time.
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  steps.clear();
  std::vector<std::string> seenByAct;
  ui.AnswerModal(mrCancel, [&](TForm& f) {
    seenByAct = steps;
    EXPECT_TRUE(f.Visible());
  });
  EXPECT_EQ(dlg.ShowModal(), mrCancel);
  EXPECT_EQ(seenByAct, (std::vector<std::string>{"show", "activate"}));
  EXPECT_FALSE(dlg.Visible());
  // An unanswered form is dismissed before it shows.
  steps.clear();
  EXPECT_EQ(dlg.ShowModal(), mrCancel);
  EXPECT_TRUE(steps.empty());
}

// The activation step runs again when the form comes back from another of
// the program's windows, not when a modal window it opened closes (the
// command that opened it goes on with the form as it was), nor when the
// program as a whole loses and regains the focus.
TEST(Forms, TheActivationStepFollowsTheProgramsActiveForm) {
  TForm editor;
  editor.SetBorderStyle(bsDialog);
  int activations = 0, deactivations = 0;
  editor.OnActivate = [&] { ++activations; };
  editor.OnDeactivate = [&] { ++deactivations; };
  editor.Show();  // a dialog is the active form as it shows
  EXPECT_EQ(activations, 1);
  QApplication::processEvents();
  EXPECT_EQ(activations, 1);

  // Another application takes the focus and gives it back.
  QApplication::setActiveWindow(nullptr);
  QApplication::processEvents();
  QApplication::setActiveWindow(&editor);
  QApplication::processEvents();
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(deactivations, 0);

  // A window of the program takes over, and the form comes back.
  TForm box;
  box.SetBorderStyle(bsDialog);
  box.Show();
  QApplication::processEvents();
  EXPECT_EQ(deactivations, 1);
  box.Hide();
  QApplication::setActiveWindow(&editor);
  QApplication::processEvents();
  EXPECT_EQ(activations, 2);

  // A modal window it opens, and closes.
  TForm dialog;
  QTimer::singleShot(0, &dialog, [&] { dialog.SetModalResult(mrOk); });
  EXPECT_EQ(dialog.ExecModal(), mrOk);
  EXPECT_EQ(TForm::ActiveForm(), &editor);
  QApplication::setActiveWindow(&editor);
  QApplication::processEvents();
  EXPECT_EQ(activations, 2);

  // Hidden and shown again: a new showing, a new activation.
  editor.Hide();
  editor.Show();
  EXPECT_EQ(activations, 3);
}

// A radio group as low as the time panel gives its groups (70 pixels, three
// items): the caption sits on the frame's top line, and every item shows
// whole, circle and text, one below the other inside the frame.
TEST(Controls, ARadioGroupShowsItsItemsWholeUnderItsCaption) {
  TForm f;
  f.SetClientSize(260, 100);
  auto* group = new TRadioGroup(&f, "Single Date vs. Range");
  TFont font;
  font.Name = "Arial";
  group->SetFont(font);
  group->SetItems({"Single date", "Range of dates", "Range of cases"});
  group->SetBounds(5, 5, 230, 70);
  f.Show();
  QApplication::processEvents();
  const QFontMetrics fm = group->fontMetrics();
  const int indicator = group->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, group->Button(0));
  int lastBottom = 0;
  for (int i = 0; i < group->Count(); ++i) {
    const QRect r = group->Button(i)->geometry();
    SCOPED_TRACE(group->Item(i));
    EXPECT_TRUE(QRect(0, 0, 230, 70).contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_GE(r.top(), fm.height() / 2 + 2);  // below the frame's top line
    EXPECT_GE(r.top(), lastBottom);          // one below the other
    EXPECT_GE(r.height(), std::max(indicator, fm.height()));
    lastBottom = r.bottom() + 1;
  }

  // On the screen: the caption's text in the band of the frame's top line,
  // the line itself right of it, and a circle at the left of every item.
  const QImage img = group->grab().toImage();
  const QColor back = group->palette().color(QPalette::Window);
  auto inked = [&](const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (img.pixelColor(x, y) != back) ++n;
    return n;
  };
  const int captionWidth = fm.horizontalAdvance("Single Date vs. Range");
  EXPECT_GT(inked({8, 0, captionWidth, fm.height()}), 20) << "no caption";
  const int line = fm.height() / 2;
  EXPECT_GT(inked({captionWidth + 16, line, 230 - captionWidth - 24, 1}), (230 - captionWidth - 24) / 2)
      << "no frame line right of the caption";
  for (int i = 0; i < group->Count(); ++i) {
    const QRect r = group->Button(i)->geometry();
    EXPECT_GT(inked({r.left(), r.top(), indicator + 2, r.height()}), indicator) << group->Item(i) << ": no circle";
  }
}

// Where no window manager runs, a maximised window covers the screen's free
// area by itself, is maximised, and goes back to its place when it is
// restored; before it first shows, too.
TEST(Forms, WithoutAWindowManagerAFormMaximisesItself) {
  SetWindowManagerOverride(false);
  struct Back {
    ~Back() { SetWindowManagerOverride(std::nullopt); }
  } back;
  TForm f;
  f.SetBorderStyle(bsNone);
  f.SetBounds(30, 40, 200, 120);
  f.SetWindowState(wsMaximized);
  f.Show();
  QApplication::processEvents();
  const QRect free = f.screen()->availableGeometry();
  EXPECT_EQ(f.WindowState(), wsMaximized);
  EXPECT_EQ(f.geometry(), free);
  f.SetWindowState(wsNormal);
  EXPECT_EQ(f.WindowState(), wsNormal);
  EXPECT_EQ(f.geometry(), QRect(30, 40, 200, 120));
  // Shown, too: its state (the caption's restore glyph) follows.
  f.SetWindowState(wsMaximized);
  EXPECT_EQ(f.geometry(), free);
  EXPECT_EQ(f.WindowState(), wsMaximized);
  f.SetWindowState(wsNormal);
  EXPECT_EQ(f.WindowState(), wsNormal);
  EXPECT_EQ(f.geometry(), QRect(30, 40, 200, 120));
}

// A window shown while a modal window runs belongs to the topmost modal
// window: it is transient for it and takes the input (a click on its button
// works while the modal loop runs). When the modal window closes, the window
// goes to the main window.
TEST(Forms, AWindowShownWhileAModalOneRunsBelongsToItAndTakesInput) {
  TMainForm main;
  main.SetBounds(0, 0, 600, 400);
  main.Show();
  TForm modal;
  modal.SetBounds(0, 0, 600, 400);
  TForm help(fsStayOnTop);
  help.SetBounds(100, 100, 200, 150);
  auto* button = new TButton(help.Client(), "Exit");
  button->SetBounds(10, 10, 80, 24);
  int clicks = 0;
  button->OnClick = [&] { ++clicks; };
  QWindow* ownerWhileModal = nullptr;
  QTimer::singleShot(0, &modal, [&] {
    help.Show();
    ownerWhileModal = help.windowHandle()->transientParent();
    QTest::mouseClick(button, Qt::LeftButton);
    modal.SetModalResult(mrOk);
  });
  EXPECT_EQ(modal.ExecModal(), mrOk);
  EXPECT_EQ(ownerWhileModal, modal.windowHandle());
  EXPECT_EQ(clicks, 1) << "the click did not reach the window shown over the modal one";
  ASSERT_TRUE(help.Visible());
  EXPECT_EQ(help.windowHandle()->transientParent(), main.windowHandle());

  // Shown before the modal run and shown again during it, it comes to the
  // modal window too (opened from the main window, where the user works).
  QTest::mouseClick(main.Client(), Qt::LeftButton);
  QWindow* ownerShownAgain = nullptr;
  QTimer::singleShot(0, &modal, [&] {
    help.Show();
    ownerShownAgain = help.windowHandle()->transientParent();
    modal.SetModalResult(mrOk);
  });
  EXPECT_EQ(modal.ExecModal(), mrOk);
  EXPECT_EQ(ownerShownAgain, modal.windowHandle());
  help.Hide();
}

// A key let go in a window whose press went to another window (the box the
// press closed) is not that window's key: its key-up handler does not run.
TEST(Forms, AKeyUpRunsOnlyWhereItsPressWent) {
  for (bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "with key preview" : "without key preview");
    TForm editor;
    editor.SetBounds(0, 0, 300, 200);
    // A control that leaves the keys it does not use to its form.
    auto* control = new QWidget(editor.Client());
    control->setFocusPolicy(Qt::StrongFocus);
    editor.SetKeyPreview(preview);
    int ups = 0;
    editor.OnKeyUp = [&](int& key, Qt::KeyboardModifiers) {
      if (key == Qt::Key_Escape) ++ups;
    };
    editor.Show();
    editor.activateWindow();
    control->setFocus();
    QApplication::processEvents();
    TForm box;
    box.SetBorderStyle(bsDialog);
    auto* boxEdit = new TEdit(box.Client());
    box.Show();
    // The press closes the box; the release reaches the editor.
    QTest::keyPress(boxEdit, Qt::Key_Escape);
    EXPECT_FALSE(box.Visible());
    editor.activateWindow();
    control->setFocus();
    QApplication::processEvents();
    QTest::keyRelease(control, Qt::Key_Escape);
    EXPECT_EQ(ups, 0) << "the editor took the release of an Escape pressed in the box";
    // Its own Escape, press and release, it takes.
    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_EQ(ups, 1);
  }
}

// What a modal run keeps goes back when it ends: the keeper's state (the
// help topic of the window under it) is what it was before the modal window
// opened, for a form's own modal loop and for a box of the window system.
TEST(Forms, AModalRunPutsBackWhatTheKeeperKeeps) {
  std::string topic = "mvs.htm";
  SetModalStateKeeper([&topic] { return [&topic, saved = topic] { topic = saved; }; });
  TForm style;
  style.OnActivate = [&] { topic = "style.htm"; };
  QTimer::singleShot(0, &style, [&] { style.SetModalResult(mrOk); });
  EXPECT_EQ(style.ExecModal(), mrOk);
  EXPECT_EQ(topic, "mvs.htm");
  {
    TModalRun run;
    topic = "box.htm";
  }
  EXPECT_EQ(topic, "mvs.htm");
  SetModalStateKeeper({});
}

// Return on the button with the focus presses it, as Space does.
TEST(Forms, ReturnOnAFocusedButtonPressesIt) {
  TForm f;
  f.SetBorderStyle(bsDialog);
  auto* edit = new TButton(f.Client(), "Edit");
  auto* cancel = new TButton(f.Client(), "Cancel");
  cancel->ModalResult = mrCancel;
  int edits = 0;
  edit->OnClick = [&] { ++edits; };
  f.Show();
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Enter);
  QTest::keyClick(edit, Qt::Key_Space);
  EXPECT_EQ(edits, 3);
  QTimer::singleShot(0, cancel, [cancel] { QTest::keyClick(cancel, Qt::Key_Return); });
  EXPECT_EQ(f.ExecModal(), mrCancel);
}

// Tab and Shift+Tab go round a form's controls, in a window of its own and
// in a child window of the main window, and never stop on the form itself
// (whose own focus is for when no control of it can take the keys): each
// step lands on a control the user sees.
TEST(Forms, TabGoesRoundTheControlsNeverToTheFormItself) {
  for (const bool child : {false, true}) {
    SCOPED_TRACE(child ? "child window" : "window");
    std::optional<TMainForm> main;
    if (child) {
      main.emplace();
      main->SetBounds(0, 0, 800, 600);
      main->Show();
    }
    auto* f = new TForm(child ? fsMDIChild : fsNormal);
    f->SetBounds(10, 10, 300, 200);
    auto* a = new TButton(f->Client(), "A");
    a->SetBounds(10, 10, 80, 24);
    auto* edit = new TEdit(f->Client());
    edit->SetBounds(10, 40, 120, 24);
    auto* b = new TButton(f->Client(), "B");
    b->SetBounds(10, 70, 80, 24);
    f->Show();
    f->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f->window()));
    a->setFocus();
    std::vector<QWidget*> stops;
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      stops.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(stops, (std::vector<QWidget*>{edit, b, a, edit}));
    stops.clear();
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      stops.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(stops, (std::vector<QWidget*>{a, b, edit, a}));
    // The form keeps its own focus for when none of its controls takes it.
    EXPECT_EQ(f->focusPolicy(), Qt::TabFocus);
    if (!child) delete f;
  }
}

// A dialog's frame has no minimise or maximise box, and without a system
// menu no close box either.
TEST(Forms, ADialogsFrameShowsOnlyTheBoxesItsIconsAsk) {
  TForm dialog;
  dialog.SetBorderStyle(bsDialog);
  EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  dialog.SetBorderIcons({});
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(dialog.windowFlags() & Qt::CustomizeWindowHint);
  TForm window;
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
}
