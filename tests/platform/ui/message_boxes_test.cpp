// The real dialogs behind the interaction service, driven from a timer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/standard_controls.h"

using namespace qx;

namespace {

// Runs `act` on the modal dialog of type D as soon as it is up.
template <class D>
void WhenModal(std::function<void(D*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(d);
    }
  });
  poll->start();
}

QStringList ButtonTexts(QMessageBox* box) {
  QStringList out;
  for (QAbstractButton* b : box->buttons()) out << b->text().remove('&');
  return out;
}

}  // namespace

TEST(QtDialogs, FatalErrorBoxHasTheSingleButtonAbort) {
  QtInteraction real;
  QStringList buttons;
  QString title, text;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    buttons = ButtonTexts(box);
    title = box->windowTitle();
    text = box->text();
    box->buttons().first()->click();
  });
  int r = real.MessageBox({{}, "Invalid maximum observations.", mtError, mbAbort});
  EXPECT_EQ(r, mrAbort);
  EXPECT_EQ(buttons, QStringList{"Abort"});
  EXPECT_EQ(title.toStdString(), TApplication::Title());
  EXPECT_EQ(text, "Invalid maximum observations.");
}

TEST(QtDialogs, YesNoBoxReturnsTheChosenButton) {
  QtInteraction real;
  QStringList buttons;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    buttons = ButtonTexts(box);
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(real.MessageBox({"Warning", "Exit?", mtWarning, mbYesNo}), mrNo);
  EXPECT_EQ(buttons, (QStringList{"Yes", "No"}));
}

TEST(QtDialogs, InputQueryConvertsTextBothWays) {
  QtInteraction real;
  QString shown;
  WhenModal<QInputDialog>([&](QInputDialog* d) {
    shown = d->textValue();
    d->setTextValue(QString::fromUtf8("r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac"));
    d->accept();
  });
  std::string value = "caf\xe9";
  EXPECT_TRUE(real.InputQuery("Quorlix", "Enter value for X:", value));
  EXPECT_EQ(shown, QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(value, "r\xe9sum\xe9 \x80");

  WhenModal<QInputDialog>([](QInputDialog* d) { d->reject(); });
  std::string kept = "1.5";
  EXPECT_FALSE(real.InputQuery("Quorlix", "Enter value for X:", kept));
  EXPECT_EQ(kept, "1.5");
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
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    owner = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
    box->buttons().first()->click();
  });
  real.MessageBox({{}, "The file cannot be opened.", mtError, mbOK});
  EXPECT_EQ(owner, page.windowHandle());

  TForm dialog;
  QTimer::singleShot(0, &dialog, [&] {
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      owner = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
      box->buttons().first()->click();
    });
    real.MessageBox({{}, "Inside the dialog.", mtInformation, mbOK});
    dialog.SetModalResult(mrOk);
  });
  dialog.ExecModal();
  EXPECT_EQ(owner, dialog.windowHandle());
}

// A box with a short text is still wide enough for its title beside a
// window manager's caption buttons (the title is not cut to "...").
TEST(QtDialogs, AShortBoxIsWideEnoughForItsTitle) {
  QtInteraction real;
  int width = 0, titleWidth = 0;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    width = box->width();
    titleWidth = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
    box->buttons().first()->click();
  });
  real.MessageBox({"Spreadsheet Links", "Not available.", mtInformation, mbOK});
  EXPECT_GE(width, titleWidth * 3 / 2 + 160);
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
    WhenModal<QInputDialog>([&](QInputDialog* d) {
      // Typed where the user types: in the box's field, which has the focus.
      auto* field = d->findChild<QLineEdit*>();
      QApplication::setActiveWindow(d);
      if (field) field->setFocus();
      QTest::keyClick(field ? static_cast<QWidget*>(field) : d, Qt::Key_Escape);
      stillUp = d->isVisible();
      if (stillUp) d->reject();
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
