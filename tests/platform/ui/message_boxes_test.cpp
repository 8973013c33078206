// The real dialogs behind the interaction service, driven from a timer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"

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
