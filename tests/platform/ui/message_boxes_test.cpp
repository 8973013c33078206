// The real dialogs behind the interaction service, driven from a timer: the
// message and input boxes are forms of the program's own; the toolkit's
// file dialog shows inside one where no window manager draws a caption.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFontDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/standard_controls.h"

using namespace qx;

namespace {

// Runs `act` on the modal form of that name (other than `besides`) as soon
// as it is up.
void WhenBox(const QString& name, std::function<void(TForm*)> act, const TForm* besides = nullptr) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act, name, besides] {
    auto* f = dynamic_cast<TForm*>(QApplication::activeModalWidget());
    if (f && f != besides && f->objectName() == name && f->isVisible()) {
      poll->stop();
      poll->deleteLater();
      act(f);
    }
  });
  poll->start();
}

QStringList ButtonTexts(TForm* box) {
  QStringList out;
  for (QPushButton* b : box->findChildren<QPushButton*>()) out << b->text().remove('&');
  return out;
}

QPushButton* Button(TForm* box, const QString& text) {
  for (QPushButton* b : box->findChildren<QPushButton*>())
    if (b->text().remove('&') == text) return b;
  return nullptr;
}

QString TextOf(TForm* box) {
  auto* label = box->findChild<QLabel*>(QStringLiteral("MessageText"));
  return label ? label->text() : QString();
}

// A key typed where the box has the keys: at its focused control.
void TypeKey(TForm* box, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
  QApplication::setActiveWindow(box);
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && focus->window() == box ? focus : static_cast<QWidget*>(box), key, mods);
}

// Ends the dialogs the toolkit shows as windows of their own, should a
// case wait on a form that never shows (a hang becomes a failure).
class HangGuard {
 public:
  HangGuard() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      ADD_FAILURE() << "no form of the program's own showed";
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
    timer_.start(10000);
  }

 private:
  QTimer timer_;
};

struct NoWindowManager {
  NoWindowManager() { SetWindowManagerOverride(false); }
  ~NoWindowManager() { SetWindowManagerOverride(std::nullopt); }
};

}  // namespace

TEST(QtDialogs, FatalErrorBoxHasTheSingleButtonAbort) {
  QtInteraction real;
  QStringList buttons;
  QString title, text;
  WhenBox("MessageBox", [&](TForm* box) {
    buttons = ButtonTexts(box);
    title = box->windowTitle();
    text = TextOf(box);
    Button(box, "Abort")->click();
  });
  int r = real.MessageBox({{}, "Invalid maximum observations.", mtError, mbAbort});
  EXPECT_EQ(r, mrAbort);
  EXPECT_EQ(buttons, QStringList{"Abort"});
  EXPECT_EQ(title.toStdString(), TApplication::Title());
  EXPECT_EQ(text, "Invalid maximum observations.");
}

// Each way of answering a question box: its buttons, Return on the default
// button, the letter of a button, Escape and the close box (which answer
// as Cancel, else No, else the only button would).
TEST(QtDialogs, AQuestionBoxAnswersByButtonKeyAndCloseBox) {
  struct Case {
    const char* what;
    TMsgDlgButtons buttons;
    unsigned defaultButton;
    std::function<void(TForm*)> act;
    int expected;
  };
  const std::vector<Case> cases{
      {"click on No", mbYesNo, 0, [](TForm* b) { Button(b, "No")->click(); }, mrNo},
      {"Return", mbYesNo, 0, [](TForm* b) { TypeKey(b, Qt::Key_Return); }, mrYes},
      {"Return, No the default", mbYesNo, mbNo, [](TForm* b) { TypeKey(b, Qt::Key_Return); }, mrNo},
      {"the letter n", mbYesNo, 0, [](TForm* b) { TypeKey(b, Qt::Key_N); }, mrNo},
      {"the letter Y", mbYesNo | mbCancel, 0, [](TForm* b) { TypeKey(b, Qt::Key_Y); }, mrYes},
      {"Tab to No, then Return", mbYesNo, 0,
       [](TForm* b) {
         TypeKey(b, Qt::Key_Tab);
         TypeKey(b, Qt::Key_Return);
       },
       mrNo},
      {"Escape", mbYesNo, 0, [](TForm* b) { TypeKey(b, Qt::Key_Escape); }, mrNo},
      {"Escape with Cancel", mbYesNo | mbCancel, 0, [](TForm* b) { TypeKey(b, Qt::Key_Escape); }, mrCancel},
      {"the close box", mbYesNo, 0, [](TForm* b) { b->SysCommand(SC_CLOSE); }, mrNo},
      {"the close box of an OK box", mbOK, 0, [](TForm* b) { b->SysCommand(SC_CLOSE); }, mrOk},
      {"the close box, no buttons", mbNoButtons, 0, [](TForm* b) { b->SysCommand(SC_CLOSE); }, mrCancel},
  };
  QtInteraction real;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList buttons;
    WhenBox("MessageBox", [&](TForm* box) {
      buttons = ButtonTexts(box);
      c.act(box);
    });
    TMessageRequest q{"Confirm", "Exit?", mtConfirmation, c.buttons};
    q.DefaultButton = c.defaultButton;
    EXPECT_EQ(real.MessageBox(q), c.expected);
    if (c.buttons == mbYesNo) {
      EXPECT_EQ(buttons, (QStringList{"Yes", "No"}));
    }
  }
}

TEST(QtDialogs, InputQueryConvertsTextBothWays) {
  QtInteraction real;
  QString shown, title, prompt;
  WhenBox("InputBox", [&](TForm* box) {
    auto* field = box->findChild<QLineEdit*>();
    shown = field->text();
    title = box->windowTitle();
    prompt = box->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
    field->setText(QString::fromUtf8("r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac"));
    Button(box, "OK")->click();
  });
  std::string value = "caf\xe9";
  EXPECT_TRUE(real.InputQuery("Parameter Value", "Enter lag:  ", value));
  EXPECT_EQ(shown, QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(title, "Parameter Value");
  EXPECT_EQ(prompt, "Enter lag:  ");
  EXPECT_EQ(value, "r\xe9sum\xe9 \x80");

  WhenBox("InputBox", [](TForm* box) { Button(box, "Cancel")->click(); });
  std::string kept = "1.5";
  EXPECT_FALSE(real.InputQuery("Quorlix", "Enter value for X:", kept));
  EXPECT_EQ(kept, "1.5");
}

// The field has the keys with its text chosen: typing replaces the default,
// Return answers OK; Escape and the close box cancel.
TEST(QtDialogs, InputBoxTakesTypingReturnEscapeAndItsCloseBox) {
  QtInteraction real;
  WhenBox("InputBox", [](TForm* box) {
    QApplication::setActiveWindow(box);
    auto* field = box->findChild<QLineEdit*>();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, "0.3");
    QTest::keyClick(field, Qt::Key_Return);
  });
  std::string value = "0.00";
  EXPECT_TRUE(real.InputQuery("Left for Index Page", "Please enter a fraction between 0 and 1:", value));
  EXPECT_EQ(value, "0.3");

  for (bool closeBox : {false, true}) {
    WhenBox("InputBox", [closeBox](TForm* box) {
      QTest::keyClicks(box->findChild<QLineEdit*>(), "9");
      if (closeBox)
        box->SysCommand(SC_CLOSE);
      else
        TypeKey(box, Qt::Key_Escape);
    });
    std::string kept = "1.00";
    EXPECT_FALSE(real.InputQuery("Height for Index Page", "Please enter a fraction between 0 and 1:", kept));
    EXPECT_EQ(kept, "1.00");
  }
}

// A box belongs to the window the user last worked in, also when the focus
// stayed on another window (a window manager may leave it on the main window
// when a tool window is clicked): it is transient for that window and comes
// up over it. With a modal window up it belongs to that.
TEST(QtDialogs, ABoxBelongsToTheWindowTheUserWorksIn) {
  QtInteraction real;
  TMainForm main;
  main.resize(500, 300);
  main.Show();
  TForm page(fsStayOnTop);
  page.SetBounds(100, 100, 300, 200);
  page.Show();
  QApplication::setActiveWindow(&main);
  QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(150, 100));
  QWindow* owner = nullptr;
  WhenBox("MessageBox", [&](TForm* box) {
    owner = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
    Button(box, "OK")->click();
  });
  real.MessageBox({{}, "The file cannot be opened.", mtError, mbOK});
  EXPECT_EQ(owner, page.windowHandle());

  TForm dialog;
  QTimer::singleShot(0, &dialog, [&] {
    WhenBox("MessageBox", [&](TForm* box) {
      owner = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
      Button(box, "OK")->click();
    });
    real.MessageBox({{}, "Inside the dialog.", mtInformation, mbOK});
    dialog.SetModalResult(mrOk);
  });
  dialog.ExecModal();
  EXPECT_EQ(owner, dialog.windowHandle());
}

// A box with a short text is still wide enough for its title beside a
// window manager's caption buttons (the title is not cut to "..."); a long
// text is broken into lines of a box's width.
TEST(QtDialogs, ABoxIsWideEnoughForItsTitleAndNoWiderThanABox) {
  QtInteraction real;
  int width = 0, titleWidth = 0;
  WhenBox("MessageBox", [&](TForm* box) {
    width = box->width();
    titleWidth = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
    Button(box, "OK")->click();
  });
  real.MessageBox({"Spreadsheet Links", "Not available.", mtInformation, mbOK});
  EXPECT_GE(width, titleWidth * 3 / 2 + 160);

  int lines = 0;
  WhenBox("MessageBox", [&](TForm* box) {
    width = box->width();
    auto* label = box->findChild<QLabel*>(QStringLiteral("MessageText"));
    lines = label->height() / QFontMetrics(label->font()).lineSpacing();
    Button(box, "OK")->click();
  });
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += "The model file could not be read in full, and the rest is left out. ";
  real.MessageBox({{}, longText, mtWarning, mbOK});
  EXPECT_LE(width, 700);
  EXPECT_GE(lines, 2);
}

// Where no window manager draws a caption, a box draws its own, with its
// title and a close box: a message box, and the toolkit's file dialog, which
// shows inside a form of the program's own; its close box cancels, and a
// file chosen there is the answer.
TEST(QtDialogs, WithoutAWindowManagerBoxesAndFileDialogsDrawTheirCaption) {
  NoWindowManager bare;
  QtInteraction real;
  bool drawn = false;
  QString title;
  WhenBox("MessageBox", [&](TForm* box) {
    drawn = box->FrameEmulated() && box->NCSizes().CaptionHeight > 0 && box->SystemButtonRect(HTCLOSE).Width() > 0;
    title = box->windowTitle();
    box->SysCommand(SC_CLOSE);
  });
  EXPECT_EQ(real.MessageBox({"Confirm", "Replace it?", mtConfirmation, mbYesNo}), mrNo);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(title, "Confirm");

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_box_captions";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "data.txt") << "x"; }
  TFileDialogRequest open{"Load File", "Text|*.txt", dir.string(), {}, {}};
  QString caption;
  bool inside = false;
  WhenBox("DialogForm", [&](TForm* form) {
    caption = form->windowTitle();
    inside = form->FrameEmulated() && form->findChild<QFileDialog*>() != nullptr;
    form->SysCommand(SC_CLOSE);
  });
  std::string chosen;
  EXPECT_FALSE(real.OpenFileName(open, chosen));
  EXPECT_EQ(caption, "Load File");
  EXPECT_TRUE(inside);

  WhenBox("DialogForm", [&](TForm* form) {
    auto* dialog = form->findChild<QFileDialog*>();
    dialog->selectFile(QString::fromStdString((dir / "data.txt").string()));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  EXPECT_TRUE(real.OpenFileName(open, chosen));
  EXPECT_EQ(std::filesystem::path(chosen).filename(), "data.txt");

  // A name that exists, saved over: the question is a box of the program's
  // own with the dialog's title; No keeps the dialog up.
  QStringList asked;
  WhenBox("DialogForm", [&](TForm* form) {
    auto* dialog = form->findChild<QFileDialog*>();
    dialog->selectFile(QString::fromStdString((dir / "data.txt").string()));
    WhenBox("MessageBox", [&, form](TForm* box) {
      asked << box->windowTitle() + ": " + TextOf(box);
      Button(box, "No")->click();
      QTimer::singleShot(20, form, [form] { form->SysCommand(SC_CLOSE); });
    });
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  TFileDialogRequest save{"Save As", "Text|*.txt", dir.string(), "txt", {}};
  EXPECT_FALSE(real.SaveFileName(save, chosen));
  EXPECT_EQ(asked, QStringList{"Save As: data.txt already exists.\nDo you want to replace it?"});

  // A folder that does not exist, typed in the folder choice: its box too.
  asked.clear();
  WhenBox("DialogForm", [&](TForm* form) {
    auto* dialog = form->findChild<QFileDialog*>();
    dialog->selectFile(QString::fromStdString((dir / "missing").string()));
    WhenBox("MessageBox", [&, form](TForm* box) {
      asked << box->windowTitle() + ": " + TextOf(box) + (box->FrameEmulated() ? " (own caption)" : "");
      Button(box, "OK")->click();
      QTimer::singleShot(20, form, [form] { form->SysCommand(SC_CLOSE); });
    });
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  std::string folder = dir.string();
  EXPECT_FALSE(real.SelectDirectory("Select Directory", folder));
  EXPECT_EQ(asked, QStringList{"Select Directory: missing\nDirectory not found.\nPlease verify the correct directory "
                               "name was given. (own caption)"});
  std::filesystem::remove_all(dir);
}

// The file dialog opens in a folder the program names with a letter beyond
// ASCII, and a file chosen there, whatever the letters of its name on the
// disk (in UTF-8), comes back as a name that opens that file and no other:
// a letter of Windows-1252 as the program's own byte, one beyond it kept as
// the disk has it. Before, the folder was not found and the name came back
// with the letter in Windows-1252 or as '?'.
TEST(QtDialogs, TheFileDialogGivesTheNamesOfTheDisk) {
  NoWindowManager bare;
  QtInteraction real;
  const std::string root = (std::filesystem::temp_directory_path() / "qx_dialog_names").string();
  const std::string folder = root + "/d\xC3\xA9j\xC3\xA0";
  std::filesystem::create_directories(folder);
  const struct {
    const char* disk;     // the name on the disk, UTF-8
    const char* program;  // the name the program keeps
  } rows[] = {
      {"caf\xC3\xA9.txt", "caf\xE9.txt"},
      {"\xC5\x82\xC3\xB3"
       "d\xC5\xBA.txt",
       "\x81\xC5\x81\x82\xF3"
       "d\x81\xC5\x81\xBA.txt"},
  };
  for (const auto& row : rows) std::ofstream(folder + "/" + row.disk) << row.disk;
  const std::string programFolder = ProgramName(folder);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.disk);
    QString shownIn;
    WhenBox("DialogForm", [&](TForm* form) {
      auto* dialog = form->findChild<QFileDialog*>();
      shownIn = dialog->directory().absolutePath();
      dialog->selectFile(QString::fromUtf8(folder + "/" + row.disk));
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    std::string chosen;
    ASSERT_TRUE(real.OpenFileName({"Load File", "Text|*.txt", programFolder, {}, {}}, chosen));
    EXPECT_EQ(shownIn, QString::fromUtf8(folder));
    EXPECT_EQ(chosen, programFolder + "/" + row.program);
    EXPECT_EQ(ReadFileBytes(chosen), row.disk);
  }
  std::filesystem::remove_all(root);
}

// What a toolkit dialog raises by itself where no window manager draws a
// caption (here over the colour dialog): a message box is asked as a box of
// the program's own, with its title (the dialog's where it has none), its
// text as plain text, its buttons and default, and it answers with the
// button pressed there, Escape or the close box answering as the box's
// cancel; a box with buttons the program's boxes lack and any other dialog
// show inside a form of the program's own that draws their caption.
TEST(QtDialogs, WithoutAWindowManagerWhatAToolkitDialogRaisesDrawsItsCaption) {
  NoWindowManager bare;
  struct Case {
    QString title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton byDefault;
    QString form, press;  // the form it shows in, and what the user presses there
    QString seen;         // title: text [buttons] default
    QMessageBox::StandardButton answer;
  };
  const std::vector<Case> cases{
      {"Colours", QMessageBox::Yes | QMessageBox::No, QMessageBox::No, "MessageBox", "Yes",
       "Colours: Keep them? [Yes No] No", QMessageBox::Yes},
      {"", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, "MessageBox", "Escape",
       "Select Color: Keep them? [Yes No Cancel] Yes", QMessageBox::Cancel},
      {"Colours", QMessageBox::Ok, QMessageBox::NoButton, "MessageBox", "close box", "Colours: Keep them? [OK] OK",
       QMessageBox::Ok},
      {"Colours", QMessageBox::Save | QMessageBox::Discard, QMessageBox::Save, "DialogForm", "Discard",
       "Colours (own caption)", QMessageBox::Discard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen.toStdString());
    QString seen;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    HangGuard guard;
    WhenBox("DialogForm", [&](TForm* outer) {
      WhenBox(
          c.form,
          [&](TForm* box) {
            if (c.form == "MessageBox") {
              QString def;
              for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->isDefault()) def = b->text().remove('&');
              seen = box->windowTitle() + ": " + TextOf(box) + " [" + ButtonTexts(box).join(' ') + "] " + def;
            } else {
              seen = box->windowTitle() + (box->FrameEmulated() ? " (own caption)" : "");
            }
            if (c.press == "Escape")
              TypeKey(box, Qt::Key_Escape);
            else if (c.press == "close box")
              box->SysCommand(SC_CLOSE);
            else
              Button(box, c.press)->click();
          },
          outer);
      answer = QMessageBox::question(outer->findChild<QColorDialog*>(), c.title, "<b>Keep</b> them?", c.buttons,
                                     c.byDefault);
      outer->SysCommand(SC_CLOSE);
    });
    TColor color = clBlack;
    EXPECT_FALSE(ChooseColor(color));
    EXPECT_EQ(seen.toStdString(), c.seen.toStdString());
    EXPECT_EQ(answer, c.answer);
  }

  // A dialog of another kind: its OK gives what was typed, its form's close
  // box cancels it.
  for (bool ok : {true, false}) {
    QString caption, typed;
    bool accepted = !ok;
    HangGuard guard;
    WhenBox("DialogForm", [&](TForm* outer) {
      WhenBox(
          "DialogForm",
          [&](TForm* form) {
            caption = form->windowTitle() + (form->FrameEmulated() ? " (own caption)" : "");
            auto* dialog = form->findChild<QInputDialog*>();
            if (!ok || !dialog) {
              form->SysCommand(SC_CLOSE);
              return;
            }
            dialog->setTextValue("teal");
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
          },
          outer);
      typed = QInputDialog::getText(outer->findChild<QColorDialog*>(), "Colour Name", "Name:", QLineEdit::Normal, {},
                                    &accepted);
      outer->SysCommand(SC_CLOSE);
    });
    TColor color = clBlack;
    EXPECT_FALSE(ChooseColor(color));
    EXPECT_EQ(caption.toStdString(), "Colour Name (own caption)");
    EXPECT_EQ(accepted, ok);
    EXPECT_EQ(typed.toStdString(), ok ? "teal" : "");
  }
}

// The font and colour dialogs show inside such a form too, with their
// titles; its close box leaves the value, the dialog's OK takes the choice.
TEST(QtDialogs, WithoutAWindowManagerTheFontAndColourDialogsDrawTheirCaption) {
  NoWindowManager bare;
  for (bool ok : {false, true}) {
    QString title;
    WhenBox("DialogForm", [&](TForm* form) {
      title = form->windowTitle() + (form->FrameEmulated() ? " (own caption)" : "");
      auto* dialog = form->findChild<QColorDialog*>();
      if (!ok || !dialog) {
        form->SysCommand(SC_CLOSE);
        return;
      }
      dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    TColor color = RGBColor(1, 2, 3);
    EXPECT_EQ(ChooseColor(color), ok);
    EXPECT_EQ(color, ok ? RGBColor(0x12, 0x34, 0x56) : RGBColor(1, 2, 3));
    EXPECT_EQ(title, "Select Color (own caption)");
  }
  QString title;
  WhenBox("DialogForm", [&](TForm* form) {
    title = form->windowTitle();
    if (form->findChild<QFontDialog*>()) TypeKey(form, Qt::Key_Escape);
  });
  TFont font{"Arial", -13, 0, clBlack, 0};
  EXPECT_FALSE(ChooseFont(font));
  EXPECT_EQ(font.Name, "Arial");
  EXPECT_EQ(title, "Select Font");
}

// A form that previews its keys leaves those of a box it opened to the box:
// Escape in an input box cancels the box, and the modal form behind it
// stays.
TEST(QtDialogs, AFormsKeyPreviewLeavesTheKeysOfABoxItOpened) {
  QtInteraction real;
  TForm form;
  form.SetBounds(50, 50, 400, 300);
  auto* edit = new TEdit(&form);
  form.SetKeyPreview(true);
  std::vector<int> previewed;
  form.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
    previewed.push_back(key);
    if (key == Qt::Key_Escape) {
      form.SetModalResult(mrOk);
      key = 0;
    }
  };
  bool answered = true, stillUp = false;
  int resultWhileBoxWasUp = -1;
  std::string label = "Income path";
  QTimer::singleShot(0, &form, [&] {
    edit->setFocus();
    WhenBox("InputBox", [&](TForm* box) {
      // Typed where the user types: in the box's field, which has the focus.
      auto* field = box->findChild<QLineEdit*>();
      QApplication::setActiveWindow(box);
      if (field) field->setFocus();
      QTest::keyClick(field ? static_cast<QWidget*>(field) : box, Qt::Key_Escape);
      stillUp = box->isVisible();
      if (stillUp) box->SetModalResult(mrCancel);
    });
    answered = real.InputQuery("Line Label", "Please enter a line label for the graph legend:", label);
    resultWhileBoxWasUp = form.ModalResult();
    // Its own controls' keys it still previews: Escape there closes it.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
  });
  EXPECT_EQ(form.ExecModal(), mrOk);
  EXPECT_FALSE(answered);
  EXPECT_FALSE(stillUp) << "Escape did not close the box";
  EXPECT_EQ(resultWhileBoxWasUp, mrNone) << "the box's Escape closed the form behind it";
  EXPECT_EQ(label, "Income path");
  EXPECT_EQ(previewed, std::vector<int>{Qt::Key_Escape}) << "the form saw only its own control's key";
}
