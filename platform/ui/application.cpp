#include "platform/ui/application.h"

#include <QCursor>
#include <QEventLoop>
#include <chrono>
#include <clocale>
#include <cstdlib>

#include "platform/ui/exception_barrier.h"
#include "platform/ui/font.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

TApplication* g_app = nullptr;
std::string g_title = "Quorlix";
std::function<std::int64_t()> g_clock;
std::int64_t g_lastPump = 0;
bool g_pumped = false;
std::int64_t g_pumpCount = 0;
int g_busy = 0;

std::int64_t NowMs() {
  if (g_clock) return g_clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The reference display is X11: ask for it when nothing else was asked and
// an X display is there (under Wayland this runs through XWayland, where
// windows can be placed and kept on top).
int& ChoosePlatform(int& argc) {
  const char* asked = std::getenv("QT_QPA_PLATFORM");
  if ((!asked || !*asked) && std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
  return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(ChoosePlatform(argc), argv) {
  g_app = this;
  // Qt takes the user's locale for the C library; numbers in files and on
  // screen never follow it.
  std::setlocale(LC_NUMERIC, "C");
  setApplicationName(ToQ(g_title));
  InstallFaceStandIns();
  // The program decides when it ends (the main window's close).
  setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
  FreeOwned();
  if (g_app == this) g_app = nullptr;
}

void TApplication::FreeOwned() {
  // (A destructor may own more on its way: those go too.)
  while (!owned_.empty()) {
    QPointer<QObject> last = owned_.back();
    owned_.pop_back();
    delete last.data();
  }
}

TApplication* TApplication::Instance() { return g_app; }

std::string TApplication::Title() { return g_title; }

void TApplication::SetTitle(const std::string& title) {
  g_title = title;
  if (g_app) g_app->setApplicationName(ToQ(title));
}

void TApplication::SetMainForm(TForm* form) {
  mainForm_ = form;
  mainGuard_ = form;
}

int TApplication::Run() {
  if (terminated_) return 0;
  if (TForm* f = MainForm()) f->Show();
  return exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  // The modal runs end without their close steps: the program is ending.
  TForm::EndModalRuns();
  // The message loop ends where it runs, and with it every loop running
  // inside it (see event).
  quit();
}

bool TApplication::event(QEvent* event) {
  // The toolkit's quit closes every window first, each with its close
  // question, and goes on running when one keeps itself open: the roads
  // that end the program asked the windows' questions before they came
  // here.  The loop just ends.
  if (event->type() == QEvent::Quit) return QCoreApplication::event(event);
  return QApplication::event(event);
}

void TApplication::Own(QObject* object) {
  if (object) owned_.emplace_back(object);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool result = false;
  Guarded([&] { result = QApplication::notify(receiver, event); });
  return result;
}

void ProcessMessagesNow() {
  ++g_pumpCount;
  g_lastPump = NowMs();
  g_pumped = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProcessMessages() {
  if (!QCoreApplication::instance()) return;
  std::int64_t now = NowMs();
  if (g_pumped && now - g_lastPump < kPumpIntervalMs && now >= g_lastPump) return;
  ProcessMessagesNow();
}

std::int64_t PumpCount() { return g_pumpCount; }

void SetPumpClock(std::function<std::int64_t()> nowMs) {
  g_clock = std::move(nowMs);
  g_pumped = false;
  g_lastPump = 0;
}

void SetBusyCursor(bool busy) {
  if (busy) {
    if (g_busy++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
      QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (g_busy > 0) {
    if (--g_busy == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
      QApplication::restoreOverrideCursor();
  }
}

bool BusyCursorShown() { return g_busy > 0; }

namespace {
std::string g_hint;
std::function<void(const std::string&)> g_hintListener;
}  // namespace

std::string ApplicationHint() { return g_hint; }

void SetApplicationHint(const std::string& hint) {
  if (hint == g_hint) return;
  g_hint = hint;
  if (g_hintListener) g_hintListener(g_hint);
}

std::function<void(const std::string&)> SetApplicationHintListener(std::function<void(const std::string&)> listener) {
  auto old = std::move(g_hintListener);
  g_hintListener = std::move(listener);
  return old;
}

}  // namespace qx
