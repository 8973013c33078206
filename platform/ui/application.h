#pragma once
// The application object: title, main window, message loop, the pump that
// long computations call, and the busy (hourglass) cursor.

#include <QApplication>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qx {

class TForm;

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // The running application object, or nullptr (a plain QApplication).
  static TApplication* Instance();

  static std::string Title();
  static void SetTitle(const std::string& title);

  // The main window: shown by Run; closing it ends the message loop.
  TForm* MainForm() const { return mainGuard_ ? mainForm_ : nullptr; }
  void SetMainForm(TForm* form);

  // Shows the main window and runs the message loop until Terminate.
  int Run();
  // Ends the program's run: the message loop and every modal run now
  // running end, also those of a window shown before the loop started (the
  // start page); no window is closed on the way (the roads that end the
  // program asked the windows' questions before they came here), so no close
  // question is asked again.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Takes back Terminate's mark, for a process that runs the program more
  // than once on one application object (the window tests): while the mark
  // stands, the sockets' waits on this loop give up at once.
  void ClearTerminated() { terminated_ = false; }

  // Objects the application owns; they are deleted before the application
  // (global dialogs created on first use).
  void Own(QObject* object);
  // Deletes the objects the application owns now, the last owned first.
  // The program calls it as it ends, while what the windows use (the
  // sockets' message loop, the fetcher's client) is still there.
  void FreeOwned();

  // The exception barrier for every event.
  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  // The request to quit ends the message loop without closing the windows.
  bool event(QEvent* event) override;

 private:
  TForm* mainForm_ = nullptr;
  QPointer<QObject> mainGuard_;
  std::vector<QPointer<QObject>> owned_;
  bool terminated_ = false;
};

// The application's hint: the help text of the control or menu item under
// the pointer, shown by whoever listens (a status line).
std::string ApplicationHint();
void SetApplicationHint(const std::string& hint);
// Called when the hint changes; returns the previous listener.
std::function<void(const std::string&)> SetApplicationHintListener(std::function<void(const std::string&)> listener);

// Lets pending window messages run, at most once every 10 ms; calls in
// between return at once, so a computation can call this on every step.
// Works with any QApplication.
void ProcessMessages();
// Lets pending messages run now, whatever the interval.
void ProcessMessagesNow();
constexpr std::int64_t kPumpIntervalMs = 10;
// How many times the pump really ran (tests).
std::int64_t PumpCount();
// Replaces the millisecond clock of the pump (tests); nullptr restores the
// steady clock and forgets the last pump time.
void SetPumpClock(std::function<std::int64_t()> nowMs);

// Hourglass cursor; calls nest.
void SetBusyCursor(bool busy);
bool BusyCursorShown();
class TBusyCursor {
 public:
  TBusyCursor() { SetBusyCursor(true); }
  ~TBusyCursor() { SetBusyCursor(false); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace qx
