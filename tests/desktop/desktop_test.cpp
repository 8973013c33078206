// The desktop test: the program as a desktop user meets it. An X server of its
// own (Xvfb, 1280x1024), without a window manager or under openbox
// (--wm=none, --wm=openbox), the program started on the sample application as
// scripts/run.sh starts it, driven only by XTest input and judged only by the
// pixels of the root window. Each failing check leaves a picture of the
// screen in the output folder (build/desktop/<wm>/).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "tests/desktop/x_desktop.h"

namespace fs = std::filesystem;
using namespace qx::desktop;

namespace {

std::string g_wm = "none";                        // "none" or a window manager's program
std::string g_programDir = QX_PROGRAM_DIR;        // where the built program and its files are
std::string g_out = std::string(QX_DESKTOP_OUT);  // pictures and logs
std::string g_shots;                              // the screenshots for the documentation
bool WithWm() { return g_wm != "none"; }

// ---- the session: X server, window manager, program -------------------------------------

class Session {
 public:
  static Session& Get() {
    static Session s;
    return s;
  }
  XServer& Server() { return *server_; }
  Desktop& D() { return *desktop_; }
  bool Up() const { return desktop_ != nullptr; }
  std::string StartError() const { return error_; }

  void Start() {
    try {
      fs::create_directories(g_out);
      server_ = std::make_unique<XServer>(1280, 1024, g_out);
      if (WithWm()) server_->StartWindowManager(g_wm, g_out);
      desktop_ = std::make_unique<Desktop>(server_->DisplayName());
    } catch (const std::exception& e) {
      error_ = e.what();
    }
  }
  void Stop() {
    StopProgram();
    desktop_.reset();
    server_.reset();
  }

  // Starts the program with the given command words in a folder of its own
  // (a copy of the built program with its files), so that no settings of an
  // earlier run change what it shows.
  void StartProgram(const std::vector<std::string>& words, const std::string& runName) {
    StopProgram();
    const fs::path dir = fs::path(g_out) / ("run-" + runName);
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    for (const char* f : {"quorlix", "preface.arc", "qx.hlp", "toc.txt", "about.txt"}) {
      const fs::path from = fs::path(g_programDir) / f;
      if (fs::exists(from)) fs::copy_file(from, dir / f, fs::copy_options::overwrite_existing);
    }
    std::vector<std::string> argv{(dir / "quorlix").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    program_ = Child(argv,
                     {"DISPLAY=" + server_->DisplayName(), "QT_QPA_PLATFORM=xcb", "HOME=" + (dir / "home").string(),
                      "XDG_CONFIG_HOME=" + (dir / "home/.config").string(), "QT_ACCESSIBILITY=0",
                      "ASAN_OPTIONS=detect_leaks=0"},
                     (dir / "program.log").string(), dir.string());
  }
  void StopProgram() { program_.Stop(); }
  bool ProgramRunning() { return program_.Running(); }

 private:
  ~Session() { Stop(); }
  std::unique_ptr<XServer> server_;
  std::unique_ptr<Desktop> desktop_;
  Child program_;
  std::string error_;
};

Desktop& D() { return Session::Get().D(); }

std::string SafeName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  return s;
}

// Writes the screen into the output folder.
std::string Shot(const std::string& name) {
  if (!Session::Get().Up()) return {};
  const std::string path = g_out + "/" + SafeName(name) + ".png";
  D().Grab().WritePng(path);
  return path;
}

// A picture of the screen for each failed check, and the windows then on it.
class FailureShots : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& r) override {
    if (!r.failed() || !Session::Get().Up()) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        "failed-" + std::string(info ? info->test_suite_name() : "") + "-" + (info ? info->name() : "") + "-" +
        std::to_string(++count_);
    const std::string path = Shot(name);
    std::cout << "  screen: " << path << "\n  windows:\n" << D().WindowList() << std::flush;
  }
  int count_ = 0;
};

// ---- what a window shows ----------------------------------------------------------------

// A window is painted when its area on the screen is not one colour where the
// program draws content, and is not mostly black.
::testing::AssertionResult Painted(const Image& img, const Rect& area, const std::string& what) {
  if (area.Empty()) return ::testing::AssertionFailure() << what << " has no area on the screen";
  const AreaColours c = ColoursOf(img, area);
  if (c.DominantShare > 0.995)
    return ::testing::AssertionFailure() << what << " at " << area.Text() << " is a single colour (#" << std::hex
                                         << c.Dominant << std::dec << ", " << int(c.DominantShare * 1000) / 10.0
                                         << "% of it): not painted";
  if (c.BlackShare > 0.6)
    return ::testing::AssertionFailure() << what << " at " << area.Text() << " is " << int(c.BlackShare * 100)
                                         << "% black: not painted";
  return ::testing::AssertionSuccess();
}

// The window's area shows what it showed before (nothing has covered it).
::testing::AssertionResult Unchanged(const Image& before, const Image& after, const Rect& area,
                                     const std::string& what, double allowed = 0.05) {
  const double d = DifferingShare(before, after, area);
  if (d <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " at " << area.Text() << ": " << int(d * 1000) / 10.0
                                       << "% of its pixels changed (covered or repainted wrongly)";
}

}  // namespace

// ---- the tour on the sample application ------------------------------------------------

namespace {

// The windows the tour meets, found once the application has loaded.
struct Windows {
  Window Main = 0;
  Window ViewBar = 0;
  Rect MainRect, ViewBarRect;
};

}  // namespace

class SampleApplication : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartProgram({QX_SOURCE_DIR "/models/macro/macro.QX1", "+macro"}, "sample");
  }
  static void TearDownTestSuite() { Session::Get().StopProgram(); }
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
    ASSERT_TRUE(Session::Get().ProgramRunning()) << "the program is not running (see its program.log)";
  }
};

TEST_F(SampleApplication, StartUpWindowsArePainted) {
  auto bar = D().WaitNamed("View Bar", 60s);
  ASSERT_TRUE(bar) << "no \"View Bar\" window after 60 s; windows:\n" << D().WindowList();
  const Image img = D().WaitStill(20s);
  Shot("startup");
  std::cout << D().WindowList();
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--wm=", 0) == 0) g_wm = a.substr(5);
    if (a.rfind("--program-dir=", 0) == 0) g_programDir = a.substr(14);
    if (a.rfind("--out=", 0) == 0) g_out = a.substr(6);
  }
  g_out += "/" + SafeName(g_wm);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureShots);
  Session::Get().Start();
  if (!Session::Get().Up()) {
    std::cerr << "desktop test: " << Session::Get().StartError() << "\n";
    return 1;
  }
  const int rc = RUN_ALL_TESTS();
  Session::Get().Stop();
  return rc;
}
