// The windows holding unsaved work ask, in turn and brought forward, before
// the program ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  closedAsked.Hide();
  closedSilent.Hide();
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
