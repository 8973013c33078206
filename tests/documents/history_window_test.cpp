#include "documents/history_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QListWidgetItem>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/message_boxes.h"
#include "tests/common/widget_clicks.h"

using namespace qx;
using namespace qx::documents;

namespace {

using Lines = std::vector<std::string>;

const Lines kURLs = {"file:///m/c.htm", "file:///m/b.htm", "http://host/a.htm"};
const Lines kTitles = {"Page C", "Page B", "Page A"};

// A double click on row Row of the list, where the user sees it.
void DoubleClickRow(TListBox* list, int row) {
  QWidget* viewport = list->viewport();
  const QPoint at = list->visualItemRect(list->item(row)).center();
  ASSERT_TRUE(viewport->rect().contains(at));
  QWidget* top = viewport->window();
  // A first click selects; the second one of the pair is the double click.
  qx::testing::ClickAt(viewport, at);
  QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(top, at));
}

class HistoryWindowTest : public ::testing::Test {
 protected:
  // Shows the form modally and lets Drive act on it as a user would, once
  // it is up and active; the modal result.
  int ShowAndDrive(std::function<void()> drive) {
    QTimer::singleShot(0, &form, [this, drive] {
      EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
      form.ListBox1->setFocus();
      drive();
      if (form.InModal() && form.ModalResult() == mrNone) form.Close();
    });
    return form.ShowModal();
  }

  void KeyUp(Qt::Key key) { QTest::keyClick(form.ListBox1, key); }

  TBrowserX fetcher;
  TBrowserXForm form{fetcher};
};

}  // namespace

TEST_F(HistoryWindowTest, LooksAsTheFormIsDrawn) {
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.Caption(), "History");
  EXPECT_EQ(form.Width(), 475);
  EXPECT_EQ(form.Height(), 263);
  EXPECT_TRUE(form.KeyPreview());
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.ListBox1->font().pixelSize(), 11);
  // The list fills the form, also when the form is resized.
  EXPECT_EQ(form.ListBox1->geometry(), form.Client()->rect());
  form.SetClientSize(300, 200);
  EXPECT_EQ(form.ListBox1->geometry(), form.Client()->rect());
  form.Hide();
}

TEST_F(HistoryWindowTest, DoubleClickChoosesAHistoryEntry) {
  form.SetHistoryLists(kURLs, kTitles);
  EXPECT_EQ(form.ListBox1->Items(), kTitles);
  const int result = ShowAndDrive([this] { DoubleClickRow(form.ListBox1, 1); });
  EXPECT_EQ(result, mrOk);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.SelectedIndex(), 1);
}

TEST_F(HistoryWindowTest, ClosingWithoutAChoiceChoosesNothing) {
  form.SetHistoryLists(kURLs, kTitles);
  // The list has the focus, which makes its first row current: still no choice.
  const int result = ShowAndDrive([this] { EXPECT_EQ(form.SelectedIndex(), -1); });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(form.SelectedIndex(), -1);

  // A choice made the last time does not outlive new history lists.
  ShowAndDrive([this] { DoubleClickRow(form.ListBox1, 2); });
  EXPECT_EQ(form.SelectedIndex(), 2);
  form.SetHistoryLists(kURLs, kTitles);
  EXPECT_EQ(ShowAndDrive([] {}), mrCancel);
  EXPECT_EQ(form.SelectedIndex(), -1);
}

TEST_F(HistoryWindowTest, FunctionKeysSwitchTheList) {
  form.SetHistoryLists(kURLs, kTitles);
  struct Step {
    Qt::Key key;
    Lines shown;
  };
  const Step steps[] = {
      {Qt::Key_F3, kURLs},   {Qt::Key_F4, {}},    {Qt::Key_F2, kTitles},
      {Qt::Key_F3, kURLs},   {Qt::Key_F5, kURLs},  // other keys leave the list as it is
      {Qt::Key_F2, kTitles},
  };
  ShowAndDrive([&] {
    for (const Step& s : steps) {
      SCOPED_TRACE(static_cast<int>(s.key));
      KeyUp(s.key);
      EXPECT_EQ(form.ListBox1->Items(), s.shown);
    }
    // A row chosen among the addresses is the same history index.
    KeyUp(Qt::Key_F3);
    DoubleClickRow(form.ListBox1, 2);
  });
  EXPECT_EQ(form.SelectedIndex(), 2);
  EXPECT_EQ(form.ListBox1->Item(2), "http://host/a.htm");
}

TEST_F(HistoryWindowTest, ShowsTheFetchersWebTraceAsItIs) {
  class AnsweringWeb : public WebSource {
   public:
    TWebReply Get(const std::string&) override {
      TWebReply reply;
      reply.Ok = true;
      reply.HeaderLines = {"HTTP/1.0 200 OK"};
      return reply;
    }
  } web;
  ScopedWebSource installed(web);
  TMemoryStream stream;
  FetchSource source{};
  FetchStatus status{};
  fetcher.GoGet("HTTP://host//x.htm", "", "", stream, 0, source, status);
  const Lines trace = {"", "get>host//x.htm", "get>host/x.htm", "hdr>HTTP/1.0 200 OK"};
  ShowAndDrive([&] {
    EXPECT_EQ(form.ListBox1->Items(), trace);
    // F2 shows the history's titles (none yet) in place of the trace.
    KeyUp(Qt::Key_F2);
    EXPECT_TRUE(form.ListBox1->Items().empty());
  });
  EXPECT_TRUE(fetcher.History.Lines.empty());
}

TEST(HistoryWindowGlobalTest, ThereIsOneProgramForm) {
  TBrowserXForm* form = BrowserXForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(BrowserXForm(), form);
  EXPECT_EQ(&form->Fetcher(), &BrowserX());
  EXPECT_FALSE(form->Visible());
}
