// The updater's windows against a loopback server: the listing, the
// downloads one after another, the write folder where the program's folder
// is closed, and the conditional update of one file.
#include "documents/updater.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/board_protocol.h"
#include "documents/start_page.h"
#include "documents/update_listing.h"
#include "engine/directories.h"
#include "engine/load_request.h"
#include "platform/ui/message_boxes.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"
#include "tests/documents/window_loop.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx::documents {
namespace {

namespace fs = std::filesystem;
namespace eng = qx::engine;
using qx::documents::testing::Loop;
using qx::documents::testing::RequestLine;
using qx::documents::testing::ScopedWindowLoop;
using qx::test::AnswerOnce;
using qx::test::LoopbackPeer;
using qx::test::PeerConnection;
using qx::testing::ClickOn;

std::vector<std::string> FolderFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Ok(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class UpdaterWindows : public ::testing::Test {
 protected:
  UpdaterWindows() : interaction(&scripted) {
    ResetBoardSettings();
    eng::ProgramDirectory = (dir.path() / "Prog").string() + "/";
    eng::WriteDirectory = (dir.path() / "cfg").string() + "/";
    fs::create_directories(dir.path() / "Prog");
  }
  ~UpdaterWindows() override {
    if (Update1FormExists()) Update1Form()->Hide();
  }
  bool PumpUntil(const std::function<bool()>& cond) { return qx::test::PumpUntil(Loop(), cond); }

  // The listing window from Test > "Update", its listing read.
  TUpdate1Form* OpenListing(const LoopbackPeer& peer) {
    BoardWebHost = "127.0.0.1:" + peer.PortText();
    TUpdate1Form* f = Update1Form();
    f->ServerDirectory = "models/macro";
    f->LocalDirectory = "macro";
    // The window outlives each test: the button an earlier listing enabled
    // must not pass for this one, nor a "Done" of the step timer it left
    // running.
    f->UpdateButton->SetEnabled(false);
    f->StepTimer->SetEnabled(false);
    ShowUpdaterWindow();
    EXPECT_TRUE(PumpUntil([&] { return f->UpdateButton->isEnabled(); }));
    return f;
  }
  std::string Column(TUpdate1Form* f, int row, int column) {
    return f->ListView1->topLevelItem(row)->text(column).toStdString();
  }

  ScopedWindowLoop windowLoop;
  qx::test::ScopedFakeResolver resolver;
  ScriptedInteraction scripted;
  ScopedInteraction interaction;
  qx::testing::ScratchDir dir{"qx-updater"};
};

TEST_F(UpdaterWindows, EveryListedFileIsDownloadedAndOnlyWholeOnesReplaceTheOld) {
  const std::string listing =
      "MACRO    QX0        10 01-02-99  10:30a\r\n"
      "INDEX    HTM     1,024 01-02-99  10:31a\r\n"
      "..\\..\\X  BAT         5 01-02-99  10:32a\r\n"
      "README                3 03-04-00  9:00p\r\n";
  LoopbackPeer peer({AnswerOnce(Ok(listing)), AnswerOnce(Ok("new model!")),
                     AnswerOnce("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nNot here!"),
                     AnswerOnce("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nne")});
  const fs::path local = dir.path() / "Prog" / "macro";
  fs::create_directories(local);
  qx::testing::Spit(local / "index.htm", "old index");
  qx::testing::Spit(local / "readme", "old");

  TUpdate1Form* f = OpenListing(peer);
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 4);
  EXPECT_EQ(Column(f, 1, 0), "index");
  EXPECT_EQ(Column(f, 1, 1), "htm");
  EXPECT_EQ(Column(f, 1, 2), "1,024");
  EXPECT_EQ(Column(f, 3, 1), "");
  EXPECT_EQ(f->ListingTotal, 10 + 1024 + 5 + 3);
  EXPECT_EQ(f->StatusBar1->Panel(1), "Bytes: 1042");
  EXPECT_EQ(f->Memo3->Text(), eng::ProgramDirectory + "macro");

  ClickOn(f->UpdateButton);
  EXPECT_FALSE(f->UpdateButton->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return f->StatusBar1->Panel(1) == "Done"; }));
  EXPECT_EQ(eng::ModelDirectory, local.string() + "/");
  EXPECT_EQ(qx::testing::Slurp(local / "macro.qx0"), "new model!");
  EXPECT_EQ(qx::testing::Slurp(local / "index.htm"), "old index");  // an error page replaces nothing
  EXPECT_EQ(qx::testing::Slurp(local / "readme"), "old");           // nor does a cut transfer
  EXPECT_EQ(FolderFiles(local), (std::vector<std::string>{"index.htm", "macro.qx0", "readme"}));
  EXPECT_FALSE(fs::exists(dir.path() / "x.bat"));
  EXPECT_EQ(Column(f, 0, 5), "Bytes: 10");
  EXPECT_EQ(Column(f, 1, 5), "Bytes: 0");
  EXPECT_EQ(Column(f, 2, 5), "Refused");
  EXPECT_EQ(Column(f, 3, 5), "Bytes: 0");
  EXPECT_FALSE(TUpdate1Form::ItemCut(f->ListView1->topLevelItem(0)));
  EXPECT_TRUE(TUpdate1Form::ItemCut(f->ListView1->topLevelItem(1)));
  EXPECT_EQ(f->DownloadTotal, 10);
  EXPECT_EQ(f->ProgressBar1->value(), 10);
  const std::vector<std::string> sent = peer.Received();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(RequestLine(sent[0]), "GET /models/macro/files HTTP/1.0");
  EXPECT_EQ(RequestLine(sent[1]), "GET /models/macro/macro.qx0 HTTP/1.0");
  EXPECT_EQ(RequestLine(sent[2]), "GET /models/macro/index.htm HTTP/1.0");
  EXPECT_EQ(RequestLine(sent[3]), "GET /models/macro/readme HTTP/1.0");
}

// The list's six columns, "Check" last, stand inside the list with what
// they show, at the window's own size and narrower: no column needs the
// horizontal scroll bar to be seen.
TEST_F(UpdaterWindows, EveryColumnStandsInsideTheList) {
  LoopbackPeer peer(
      {AnswerOnce(Ok("README   TXT    12,345 01-02-99  10:30a\r\n")), AnswerOnce(Ok(std::string(12345, 'x')))});
  fs::create_directories(dir.path() / "Prog" / "macro");
  TUpdate1Form* f = OpenListing(peer);
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
  ClickOn(f->UpdateButton);
  ASSERT_TRUE(PumpUntil([&] { return f->StatusBar1->Panel(1) == "Done"; }));
  ASSERT_EQ(Column(f, 0, 5), "Bytes: 12345");
  const int width = f->Width();
  for (const int w : {width, width * 3 / 4}) {
    SCOPED_TRACE("the window " + std::to_string(w) + " wide");
    f->SetBounds(f->Left(), f->Top(), w, f->Height());
    QApplication::processEvents();
    QTreeWidget* list = f->ListView1;
    const int inside = list->viewport()->width();
    QTreeWidgetItem* item = list->topLevelItem(0);
    for (int c = 0; c < list->columnCount(); ++c) {
      const QString header = list->headerItem()->text(c);
      SCOPED_TRACE(header.toStdString());
      const QRect cell = list->visualItemRect(item).intersected(
          QRect(list->header()->sectionViewportPosition(c), 0, list->header()->sectionSize(c), inside));
      EXPECT_GE(list->header()->sectionViewportPosition(c), 0);
      EXPECT_LE(list->header()->sectionViewportPosition(c) + list->header()->sectionSize(c), inside);
      // Its heading and its text fit in it whole.
      const QFontMetrics fm(list->font());
      EXPECT_LE(fm.horizontalAdvance(header), list->header()->sectionSize(c));
      EXPECT_LE(fm.horizontalAdvance(item->text(c)), cell.width());
    }
  }
}

TEST_F(UpdaterWindows, AClosedProgramFolderSendsTheFilesToTheWriteFolder) {
  // The program's folder lies below a plain file: nothing can be made there.
  qx::testing::Spit(dir.path() / "blocked", "");
  eng::ProgramDirectory = (dir.path() / "blocked").string() + "/";
  LoopbackPeer peer({AnswerOnce(Ok("MACRO    QX0         4 01-02-99  10:30a\r\n")), AnswerOnce(Ok("qx 1"))});
  TUpdate1Form* f = OpenListing(peer);
  ClickOn(f->UpdateButton);
  ASSERT_TRUE(PumpUntil([&] { return f->StatusBar1->Panel(1) == "Done"; }));
  EXPECT_EQ(qx::testing::Slurp(dir.path() / "cfg" / "macro" / "macro.qx0"), "qx 1");
  EXPECT_EQ(f->Memo3->Text(), eng::WriteDirectory + "macro/");

  // With no write folder either, the window says so and fetches nothing.
  LoopbackPeer second({AnswerOnce(Ok("MACRO    QX0         4 01-02-99  10:30a\r\n")), AnswerOnce(Ok("qx 2"))});
  eng::WriteDirectory = (dir.path() / "blocked").string() + "/";
  f->Hide();
  OpenListing(second);
  ClickOn(f->UpdateButton);
  qx::test::PumpFor(Loop(), 300);
  EXPECT_EQ(second.Accepted(), 1);
  ASSERT_EQ(scripted.Texts(ScriptedInteraction::kMessage).size(), 1u);
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage)[0].rfind("Cannot write into ", 0), 0u);
  EXPECT_EQ(qx::testing::Slurp(dir.path() / "cfg" / "macro" / "macro.qx0"), "qx 1");
}

// The start page's updater links: the server directory, and the local one
// after "|" (the same when none is given); the window shows modally.
TEST_F(UpdaterWindows, TheStartPagesUpdaterLinkSetsBothDirectories) {
  std::vector<std::string> seen;
  auto record = [&](TForm& form) {
    auto& f = dynamic_cast<TUpdate1Form&>(form);
    seen.push_back(f.ServerDirectory + " -> " + f.LocalDirectory);
  };
  scripted.AnswerModal(mrCancel, record);
  scripted.AnswerModal(mrCancel, record);
  EXPECT_TRUE(DecodeStartLink("qxtp:models/macro|macro2").Handled);
  EXPECT_TRUE(DecodeStartLink("QXTP://models/macro").Handled);
  EXPECT_EQ(seen, (std::vector<std::string>{"models/macro -> macro2", "models/macro -> models/macro"}));
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kModal),
            (std::vector<std::string>{"Update Model Directory", "Update Model Directory"}));
}

class UpdateFileTest : public UpdaterWindows {
 protected:
  ~UpdateFileTest() override { eng::HomePageAddress = savedHome_; }
  // Shows the window for report.rtf; the server's reply arrives. Known: the
  // program is set up with that server (as the maker's home page).
  TUpdate2Form* Check(const LoopbackPeer& peer, bool known = true) {
    TUpdate2Form* f = StartCheck(peer, known);
    EXPECT_TRUE(PumpUntil([&] { return !f->HTTP1.Busy(); }));
    return f;
  }
  // The window shown, its request on its way.
  TUpdate2Form* StartCheck(const LoopbackPeer& peer, bool known = true) {
    eng::ModelDirectory = dir.path().string() + "/";
    eng::FileHeader[3] = "http://127.0.0.1:" + peer.PortText() + "/Macro/";
    eng::HomePageAddress = known ? "http://127.0.0.1:" + peer.PortText() + "/" : savedHome_;
    TUpdate2Form* f = Update2Form();
    f->FileName = "Report.RTF";
    f->Hide();
    f->Show();
    return f;
  }
  fs::path File() const { return dir.path() / "Report.RTF"; }
  const std::string savedHome_ = eng::HomePageAddress;
};

TEST_F(UpdateFileTest, NotModifiedAndErrorPagesOfferNothingAndA200ReplacesOnOK) {
  qx::testing::Spit(File(), "old report");
  utimbuf times{784111777, 784111777};
  ASSERT_EQ(::utime(File().c_str(), &times), 0);

  LoopbackPeer peer({AnswerOnce("HTTP/1.0 304 Not Modified\r\n\r\n"),
                     AnswerOnce("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nNot here!"),
                     AnswerOnce(Ok("new report"))});
  TUpdate2Form* f = Check(peer);
  EXPECT_EQ(f->Memo2->Text(), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_FALSE(f->BitBtn4->isEnabled());
  EXPECT_FALSE(f->BitBtn1->isEnabled());

  f = Check(peer);
  EXPECT_FALSE(f->BitBtn4->isEnabled());
  EXPECT_TRUE(f->BitBtn1->isEnabled());
  EXPECT_EQ(f->Memo3->Text(), "404 Not Found");
  EXPECT_EQ(qx::testing::Slurp(File()), "old report");

  f = Check(peer);
  EXPECT_EQ(f->StatusBar1->Panel(2), "Newer Version Downloaded");
  ASSERT_TRUE(f->BitBtn4->isEnabled());
  EXPECT_EQ(qx::testing::Slurp(File()), "old report");  // nothing changes before OK
  ClickOn(f->BitBtn4);
  EXPECT_TRUE(f->Replaced);
  EXPECT_EQ(qx::testing::Slurp(File()), "new report");
  EXPECT_EQ(FolderFiles(dir.path()), (std::vector<std::string>{"Prog", "Report.RTF"}));

  ASSERT_TRUE(peer.WaitDone());
  for (const std::string& request : peer.Received()) {
    EXPECT_EQ(RequestLine(request), "GET /macro/report.rtf HTTP/1.0");
    EXPECT_NE(request.find("\r\nIf-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n"), std::string::npos);
  }
}

TEST_F(UpdateFileTest, AMissingLocalFileAsksWithoutADateAndCancelKeepsAllAsItWas) {
  LoopbackPeer peer({AnswerOnce(Ok("first copy"))});
  TUpdate2Form* f = Check(peer);
  EXPECT_EQ(f->Memo2->Text(), "");
  ASSERT_TRUE(f->BitBtn4->isEnabled());
  ClickOn(f->CancelButton);
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(FolderFiles(dir.path()), std::vector<std::string>{"Prog"});
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0].find("If-Modified-Since"), std::string::npos);
}

// The window closed by its close box while the server has not answered yet:
// the check ends with it, the late copy leaves nothing beside the file, and
// the next showing checks anew instead of finding the old check busy.
TEST_F(UpdateFileTest, ClosingTheWindowDuringTheCheckDropsTheCheck) {
  qx::testing::Spit(File(), "old report");
  std::atomic<bool> release{false};
  LoopbackPeer peer({qx::test::AnswerWhenReleased(Ok("late copy"), release), AnswerOnce(Ok("new report"))});
  TUpdate2Form* f = StartCheck(peer);
  const bool asked = PumpUntil([&] { return peer.Accepted() == 1; });
  f->Close();
  release = true;
  ASSERT_TRUE(asked);
  EXPECT_FALSE(f->isVisible());
  EXPECT_FALSE(f->HTTP1.Busy());
  ASSERT_TRUE(PumpUntil([&] { return peer.Finished() == 1; }));
  qx::test::PumpFor(Loop(), 200);
  EXPECT_EQ(FolderFiles(dir.path()), (std::vector<std::string>{"Prog", "Report.RTF"}));
  EXPECT_EQ(qx::testing::Slurp(File()), "old report");

  f = Check(peer);
  EXPECT_EQ(f->StatusBar1->Panel(2), "Newer Version Downloaded");
  ClickOn(f->BitBtn4);
  EXPECT_EQ(qx::testing::Slurp(File()), "new report");
}

// The model file names the server of the single-file check: one the program
// is not set up with is asked about first, and No fetches nothing.
TEST_F(UpdateFileTest, AServerOnlyTheModelFileNamesIsAskedAboutFirst) {
  qx::testing::Spit(File(), "old report");
  LoopbackPeer peer({AnswerOnce(Ok("new report"))});
  scripted.AnswerMessage(mrNo);
  TUpdate2Form* f = Check(peer, /*known=*/false);
  ASSERT_EQ(scripted.Texts(ScriptedInteraction::kMessage).size(), 1u);
  EXPECT_NE(scripted.Texts(ScriptedInteraction::kMessage)[0].find("http://127.0.0.1:" + peer.PortText()),
            std::string::npos);
  EXPECT_EQ(scripted.asked()[0].buttons, mbYesNo);
  EXPECT_EQ(f->StatusBar1->Panel(2), "Not checked");
  EXPECT_FALSE(f->BitBtn4->isEnabled());
  EXPECT_TRUE(f->BitBtn1->isEnabled());
  qx::test::PumpFor(Loop(), 200);
  EXPECT_EQ(peer.Accepted(), 0);

  scripted.AnswerMessage(mrYes);
  f = Check(peer, /*known=*/false);
  EXPECT_EQ(f->StatusBar1->Panel(2), "Newer Version Downloaded");
  EXPECT_EQ(peer.Accepted(), 1);
  EXPECT_EQ(scripted.Unanswered(), 0);

  // Servers the program is set up with are not asked about.
  EXPECT_TRUE(KnownUpdateServer(eng::HomePageAddress + "x.rtf"));
  EXPECT_TRUE(KnownUpdateServer("HTTP://WWW.QUORLIX.ORG:80/macro/x.rtf"));
  EXPECT_TRUE(KnownUpdateServer("http://" + BoardWebHost + "/models/x"));
  EXPECT_FALSE(KnownUpdateServer("http://www.quorlix.org:8080/x"));
  EXPECT_FALSE(KnownUpdateServer("http://user@evil.example/x"));
}

// A download replaces a file only when it has the size the listing gives;
// an unreadable size is no check, so nothing is fetched for it.
TEST_F(UpdaterWindows, OnlyAFileOfTheListedSizeReplacesTheOld) {
  const std::string listing =
      "MACRO    QX0        10 01-02-99  10:30a\r\n"
      "INDEX    HTM       ??? 01-02-99  10:31a\r\n"
      "README                4 03-04-00  9:00p\r\n";
  LoopbackPeer peer({AnswerOnce(Ok(listing)), AnswerOnce(Ok("new model! and more")), AnswerOnce(Ok("new!"))});
  const fs::path local = dir.path() / "Prog" / "macro";
  fs::create_directories(local);
  qx::testing::Spit(local / "macro.qx0", "old model");
  qx::testing::Spit(local / "index.htm", "old index");
  TUpdate1Form* f = OpenListing(peer);
  ClickOn(f->UpdateButton);
  ASSERT_TRUE(PumpUntil([&] { return f->StatusBar1->Panel(1) == "Done"; }));
  EXPECT_EQ(qx::testing::Slurp(local / "macro.qx0"), "old model");
  EXPECT_EQ(qx::testing::Slurp(local / "index.htm"), "old index");
  EXPECT_EQ(qx::testing::Slurp(local / "readme"), "new!");
  EXPECT_EQ(FolderFiles(local), (std::vector<std::string>{"index.htm", "macro.qx0", "readme"}));
  EXPECT_EQ(Column(f, 0, 5), "Bytes: 0");
  EXPECT_TRUE(TUpdate1Form::ItemCut(f->ListView1->topLevelItem(0)));
  EXPECT_EQ(Column(f, 1, 5), "Refused");
  EXPECT_EQ(Column(f, 2, 5), "Bytes: 4");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(RequestLine(peer.Received()[2]), "GET /models/macro/readme HTTP/1.0");
}

// The listing is kept in memory: reading it writes no file anywhere.
TEST_F(UpdaterWindows, TheListingLeavesNoFileBehind) {
  const fs::path here = fs::current_path();
  const fs::path work = dir.path() / "cwd";
  fs::create_directories(work);
  fs::current_path(work);
  LoopbackPeer peer({AnswerOnce(Ok("MACRO    QX0        10 01-02-99  10:30a\r\n"))});
  TUpdate1Form* f = OpenListing(peer);
  fs::current_path(here);
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(f->ListingText, "MACRO    QX0        10 01-02-99  10:30a\r\n");
  EXPECT_TRUE(fs::is_empty(work));
  EXPECT_EQ(FolderFiles(dir.path() / "Prog"), std::vector<std::string>{});
}

// The local folder of a start-page link stays inside the program's folder.
TEST_F(UpdaterWindows, AnUpdaterLinkThatLeavesTheProgramsFolderIsRefused) {
  for (const char* link : {"qxtp:models/macro|../../etc", "QXTP:../models", "qxtp:m|sub\\..\\..\\x", "qxtp:m|/etc",
                           "qxtp:m|C:\\windows"}) {
    scripted.Clear();
    EXPECT_TRUE(DecodeStartLink(link).Handled) << link;
    EXPECT_TRUE(scripted.Texts(ScriptedInteraction::kModal).empty()) << link;
    ASSERT_EQ(scripted.Texts(ScriptedInteraction::kMessage).size(), 1u) << link;
    EXPECT_NE(scripted.Texts(ScriptedInteraction::kMessage)[0].find("lies outside the program's folder"),
              std::string::npos)
        << link;
  }
  EXPECT_TRUE(SafeLocalFolder("macro"));
  EXPECT_TRUE(SafeLocalFolder("models/macro..v2"));
  EXPECT_TRUE(SafeLocalFolder(""));
  // A folder of the program's that is a link out of it is refused too: the
  // folder is taken as the system opens it.
  const fs::path away = dir.path() / "away";
  fs::create_directories(away);
  fs::create_directory_symlink(away, dir.path() / "Prog" / "linked");
  for (const char* link : {"qxtp:m|linked", "qxtp:m|linked/sub", "qxtp:m|LINKED"}) {
    scripted.Clear();
    EXPECT_TRUE(DecodeStartLink(link).Handled) << link;
    EXPECT_TRUE(scripted.Texts(ScriptedInteraction::kModal).empty()) << link;
    ASSERT_EQ(scripted.Texts(ScriptedInteraction::kMessage).size(), 1u) << link;
  }
  EXPECT_TRUE(fs::is_empty(away));
}

// A listing of more files than the window takes shows the first ones, says
// once that the rest was left out, and updates only those shown.
TEST_F(UpdaterWindows, AListingLongerThanTheWindowTakesIsCutAndSaysSo) {
  struct Limit {
    Limit() { ListingItemLimit = 2; }
    ~Limit() { ListingItemLimit = kMaxListingItems; }
  } limit;
  const std::string listing =
      "ONE      TXT         1 01-02-99  10:30a\r\n"
      "TWO      TXT         2 01-02-99  10:31a\r\n"
      "THREE    TXT         3 01-02-99  10:32a\r\n" +
      std::string(100000, '\n');
  LoopbackPeer peer({AnswerOnce(Ok(listing)), AnswerOnce(Ok("1")), AnswerOnce(Ok("22"))});
  const fs::path local = dir.path() / "Prog" / "macro";
  fs::create_directories(local);
  TUpdate1Form* f = OpenListing(peer);
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
  EXPECT_EQ(Column(f, 1, 0), "two");
  EXPECT_EQ(f->ListingTotal, 3);
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage),
            std::vector<std::string>{"The listing names more than 2 files: only the first 2 are shown and updated."});
  ClickOn(f->UpdateButton);
  ASSERT_TRUE(PumpUntil([&] { return f->StatusBar1->Panel(1) == "Done"; }));
  EXPECT_EQ(FolderFiles(local), (std::vector<std::string>{"one.txt", "two.txt"}));
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Accepted(), 3);
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage).size(), 1u);
}

// A download that turns out longer than the listing gives is stopped there,
// whether its answer says so or runs on: the old file stays and the window
// says why.
TEST_F(UpdaterWindows, ADownloadLongerThanItsListingIsStoppedAndSaysWhy) {
  const std::string listing = "MACRO    QX0        10 01-02-99  10:30a\r\n";
  const LoopbackPeer::Script announced = [](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.0 200 OK\r\nContent-Length: 50000000\r\n\r\n");
    c.WriteUntilRefused(std::string(65536, 'm'), 60000);
  };
  const LoopbackPeer::Script endless = [](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.0 200 OK\r\n\r\n");
    c.WriteUntilRefused(std::string(65536, 'm'), 60000);
  };
  const fs::path local = dir.path() / "Prog" / "macro";
  fs::create_directories(local);
  qx::testing::Spit(local / "macro.qx0", "old model");
  for (const LoopbackPeer::Script& download : {announced, endless}) {
    LoopbackPeer peer({AnswerOnce(Ok(listing)), download});
    TUpdate1Form* f = OpenListing(peer);
    ClickOn(f->UpdateButton);
    ASSERT_TRUE(PumpUntil([&] { return f->StatusBar1->Panel(1) == "Done"; }));
    EXPECT_EQ(f->StatusBar1->Panel(2), "The file is longer than the 10 bytes its listing gives.");
    EXPECT_EQ(Column(f, 0, 5), "Bytes: 0");
    EXPECT_TRUE(TUpdate1Form::ItemCut(f->ListView1->topLevelItem(0)));
    EXPECT_EQ(qx::testing::Slurp(local / "macro.qx0"), "old model");
    EXPECT_EQ(FolderFiles(local), std::vector<std::string>{"macro.qx0"});
    ASSERT_TRUE(peer.WaitDone(60000));
    f->Hide();  // shown again, it reads the next listing
  }
}

}  // namespace
}  // namespace qx::documents
