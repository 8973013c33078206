#pragma once
// Work the user has not saved yet, asked about before the program ends.
// A window that can hold such work (a text typed, a picture painted) is a
// TUnsavedWork besides a form: every road that ends the program first asks
// the windows of the program that hold work, one after the other, each
// brought forward so that the user sees what its question is about; the
// user may save, leave the work, or keep the program running with it.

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
  // The window's save question before the program ends, and what its answer
  // asks (saving included): false when the program is to keep running.
  virtual bool AskToSaveWork() = 0;
  // Whether closing the window asks about its work: a window the user
  // closed then answered (or left) it, and is not asked again as the
  // program ends.  A window whose close asks nothing is shown again to ask.
  virtual bool AsksWhenClosed() const { return true; }
};

// Before the program ends: each window of the program that holds unsaved
// work, in the order the windows were made, is brought forward and asks its
// question: the windows on the screen (also minimised, or put away with the
// main window), and the closed ones whose close asks nothing.
// False as soon as one answer keeps the program running; true when the
// program may end.
bool AskToSaveWorkBeforeProgramEnds();

}  // namespace qx
