#pragma once
// Work the user has not saved yet, asked about before it could be lost.
// A window that can hold such work (a text typed, a picture painted) is a
// TUnsavedWork besides a form: every road that ends the program, and every
// road that closes such windows on its way (a restart of the project, a
// document deleted), first asks the windows that hold work, one after the
// other, each brought forward so that the user sees what its question is
// about; the user may save, leave the work, or keep it (and the road is
// not taken).

#include <functional>

namespace qx {

class TForm;

class TUnsavedWork {
 public:
  TUnsavedWork();
  virtual ~TUnsavedWork();
  TUnsavedWork(const TUnsavedWork&) = delete;
  TUnsavedWork& operator=(const TUnsavedWork&) = delete;

  // Whether the window holds work that is not saved.
  virtual bool HoldsUnsavedWork() const = 0;
  // The window's save question before its work goes, and what its answer
  // asks (saving included): false when the work is to be kept.
  virtual bool AskToSaveWork() = 0;
  // Whether closing the window asks about its work: a window the user
  // closed then answered (or left) it, and is not asked again as the
  // program ends.  A window whose close asks nothing is shown again to ask.
  virtual bool AsksWhenClosed() const { return true; }
  // Whether the user answered the window's question on the road that is
  // closing it now: its own close does not ask again.
  bool AnsweredOnTheWay() const;
};

// A window about to ask its question on its own close: minimised (by the
// window manager, or off the screen by its own box), it comes back and is
// brought forward first, so that the user sees what the question is about
// and, after Cancel, has the work in front of them.  A window on the
// screen stays as it is.
void ComeBackToAsk(TForm& form);

// Before the program ends: each window of the program that holds unsaved
// work, in the order the windows were made, is brought forward and asks its
// question: the windows on the screen (also minimised, or put away with the
// main window), and the closed ones whose close asks nothing.
// False as soon as one answer keeps the program running; true when the
// program may end.
bool AskToSaveWorkBeforeProgramEnds();

// A road that closes windows on its way: each window it closes (Closes
// tells which) that holds unsaved work asks as before the program ends.
// False as soon as one answer keeps the work: nothing is closed.  Else
// Close runs (it closes the windows), and the windows whose question was
// answered do not ask again as it closes them.
bool CloseAskingAboutWork(const std::function<bool(const TForm&)>& closes, const std::function<void()>& close);

}  // namespace qx
