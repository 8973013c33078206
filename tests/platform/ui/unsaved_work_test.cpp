// The windows holding unsaved work ask, in turn and brought forward, before
// the program ends.
#include <gtest/gtest.h>

#include <QTimer>
#include <string>
#include <vector>

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/unsaved_work.h"
#include "platform/ui/window_rules.h"

using namespace qx;

namespace {

// A window that may hold work: its answer is scripted, and what it saw as it
// asked is written down.
class TWorkForm : public TForm, public TUnsavedWork {
 public:
  TWorkForm(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) { SetCaption(name_); }
  bool HoldsUnsavedWork() const override { return holds; }
  bool AskToSaveWork() override {
    // (A box asked now belongs to the window the user works in.)
    log_.push_back(name_ + (Visible() ? " shown" : " hidden") + (DialogParent() == this ? ", box over it" : ""));
    return answer;
  }
  bool AsksWhenClosed() const override { return asksWhenClosed; }
  bool holds = true;
  bool answer = true;
  bool asksWhenClosed = true;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

}  // namespace

// The windows ask in the order they were made, each on the screen and the
// window its question's box belongs to; a window without work, and a closed one whose close asked,
// are not asked; a closed one whose close asks nothing is shown again to
// ask.  The first answer that keeps the program running ends the round.
TEST(UnsavedWork, WindowsHoldingWorkAskInTurnBroughtForward) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  std::vector<std::string> log;
  TWorkForm writer("writer", log), clean("clean", log), closedAsked("closed asked", log),
      closedSilent("closed silent", log), board("board", log);
  clean.holds = false;
  closedSilent.asksWhenClosed = false;
  for (TWorkForm* f : {&writer, &clean, &closedAsked, &closedSilent, &board}) f->Show();
  closedAsked.Close();
  closedSilent.Close();
  board.BringToFront();

  EXPECT_TRUE(AskToSaveWorkBeforeProgramEnds());
  EXPECT_EQ(log, (std::vector<std::string>{"writer shown, box over it", "closed silent shown, box over it",
                                           "board shown, box over it"}));

  log.clear();
  writer.answer = false;
  EXPECT_FALSE(AskToSaveWorkBeforeProgramEnds());
  EXPECT_EQ(log, (std::vector<std::string>{"writer shown, box over it"}));

  // Without work anywhere nothing is asked.
  log.clear();
  for (TWorkForm* f : {&writer, &closedSilent, &board, &closedAsked}) f->holds = false;
  EXPECT_TRUE(AskToSaveWorkBeforeProgramEnds());
  EXPECT_TRUE(log.empty());
}

// A road that closes some windows on its way asks only those of them that
// hold work, in turn; an answer that keeps the work keeps every window (the
// road does not close them); else the road closes them, and a window whose
// question was answered is not asked again by its own close on the way.
TEST(UnsavedWork, ARoadThatClosesWindowsAsksThoseItClosesFirst) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  std::vector<std::string> log;
  TWorkForm writer("writer", log), board("board", log), kept("kept", log);
  for (TWorkForm* f : {&writer, &board, &kept}) f->Show();
  const auto closes = [&](const TForm& f) { return &f == &writer || &f == &board; };
  std::vector<std::string> closed;
  const auto close = [&] {
    for (TWorkForm* f : {&writer, &board}) {
      // (Its close question is left out where it was answered.)
      closed.push_back(f->Caption() + (f->AnsweredOnTheWay() ? " answered" : " not answered"));
      f->Hide();
    }
  };

  board.answer = false;
  EXPECT_FALSE(CloseAskingAboutWork(closes, close));
  EXPECT_EQ(log, (std::vector<std::string>{"writer shown, box over it", "board shown, box over it"}));
  EXPECT_TRUE(closed.empty()) << "the work kept: nothing closes";
  EXPECT_TRUE(writer.Visible() && board.Visible());
  EXPECT_FALSE(writer.AnsweredOnTheWay()) << "answers count for one road only";

  log.clear();
  board.answer = true;
  writer.holds = false;
  EXPECT_TRUE(CloseAskingAboutWork(closes, close));
  EXPECT_EQ(log, (std::vector<std::string>{"board shown, box over it"}));
  EXPECT_EQ(closed, (std::vector<std::string>{"writer not answered", "board answered"}));
  EXPECT_FALSE(board.AnsweredOnTheWay());
  EXPECT_TRUE(kept.Visible());
}

// A window holding work that is off the screen without the user closing it
// is asked on every road, as one on the screen is: it shows again to ask,
// and Cancel keeps it on the screen.  Only a window closed by its close
// (whose close asked) is left out, until it shows again.
TEST(UnsavedWork, AWindowOffTheScreenButNotClosedShowsAgainToAsk) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  struct Way {
    const char* name;
    std::function<void(TForm&)> leave;
    bool asked;
  };
  const std::vector<Way> ways = {
      {"on the screen", [](TForm&) {}, true},
      {"minimised by its own box where no window manager runs",
       [](TForm& f) {
         SetWindowManagerOverride(false);
         f.SysCommand(SC_MINIMIZE);
         SetWindowManagerOverride(std::nullopt);
       },
       true},
      {"minimised", [](TForm& f) { f.SetWindowState(wsMinimized); }, true},
      {"hidden by the program", [](TForm& f) { f.Hide(); }, true},
      {"closed by its close", [](TForm& f) { f.Close(); }, false},
      {"closed by its modal run's result (its close question asked)",
       [](TForm& f) {
         f.Hide();
         QTimer::singleShot(0, &f, [&f] { f.SetModalResult(mrOk); });
         f.ExecModal();
       },
       false},
      {"hidden by the program during its modal run",
       [](TForm& f) {
         f.Hide();
         QTimer::singleShot(0, &f, [&f] { f.Hide(); });
         f.ExecModal();
       },
       true},
      {"closed, then shown again",
       [](TForm& f) {
         f.Close();
         f.Show();
       },
       true},
  };
  for (const Way& way : ways) {
    for (const bool restart : {false, true}) {
      SCOPED_TRACE(std::string(way.name) + (restart ? ", a restart" : ", the program's end"));
      std::vector<std::string> log;
      TWorkForm writer("writer", log);
      writer.Show();
      way.leave(writer);
      ASSERT_EQ(writer.ClosedByItsClose(), !way.asked);
      writer.answer = false;
      const bool went = restart ? CloseAskingAboutWork([](const TForm&) { return true; }, [&] { writer.Hide(); })
                                : AskToSaveWorkBeforeProgramEnds();
      EXPECT_EQ(log, way.asked ? std::vector<std::string>{"writer shown, box over it"} : std::vector<std::string>{});
      EXPECT_EQ(went, !way.asked);
      if (way.asked) {
        EXPECT_TRUE(writer.Visible()) << "Cancel left the window off the screen";
      }
    }
  }
}

// A window that asks on its own close, closed while minimised (by a window
// manager, or off the screen by its own box where none runs), comes back to
// ask; Cancel leaves it on the screen.  One on the screen stays as it is.
TEST(UnsavedWork, AWindowClosedWhileMinimisedComesBackToAsk) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  struct Way {
    const char* name;
    std::function<void(TForm&)> leave;
  };
  const std::vector<Way> ways = {
      {"on the screen", [](TForm&) {}},
      {"minimised", [](TForm& f) { f.SetWindowState(wsMinimized); }},
      {"minimised by its own box where no window manager runs",
       [](TForm& f) {
         SetWindowManagerOverride(false);
         f.SysCommand(SC_MINIMIZE);
         SetWindowManagerOverride(std::nullopt);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    std::vector<std::string> log;
    TWorkForm writer("writer", log);
    writer.OnCloseQuery = [&](bool& canClose) {
      ComeBackToAsk(writer);
      canClose = writer.AskToSaveWork();
    };
    writer.answer = false;
    writer.Show();
    way.leave(writer);
    writer.Close();
    EXPECT_EQ(log, std::vector<std::string>{"writer shown, box over it"});
    EXPECT_TRUE(writer.Visible() && !writer.isMinimized()) << "Cancel left the window off the screen";
  }
}
