// The desktop test's program: its options (--wm=none or --wm=openbox, --program-dir=, --out=), a picture of the
// screen for each failed check, and the session around the checks of every *_test.cpp of this folder.
#include <filesystem>
#include "tests/desktop/desktop_fixture.h"

#include <sstream>

namespace {

// A picture of the screen for each failed check, and the windows then on it.
class FailureShots : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    test_ = std::string(info.test_suite_name()) + "-" + info.name();
  }
  void OnTestPartResult(const ::testing::TestPartResult& r) override {
    if (!r.failed() || !Session::Get().Up()) return;
    const std::string path = Shot("failed-" + test_ + "-" + std::to_string(++count_));
    std::cout << "  screen: " << path << "\n  windows:\n" << D().WindowList() << std::flush;
  }
  std::string test_;
  int count_ = 0;
};

// Each check's time and what of it went on waiting, as a line of the log
// after the check's result; at the end, the checks that waited longest. A
// wait that ran to its limit is named with the place that asked for it.
class WaitReport : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    WaitLedger::Get().Reset();
    start_ = Clock::now();
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const WaitLedger& l = WaitLedger::Get();
    const double all = Seconds(Clock::now() - start_), waited = Seconds(l.Waited());
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    line << "  [time] " << all << " s, waiting " << waited << " s (" << (all > 0 ? int(100 * waited / all) : 0)
         << "%:";
    for (const auto& [kind, k] : l.ByKind()) line << " " << kind << " " << k.second << "x " << Seconds(k.first) << " s";
    line << "), input " << Seconds(l.InputPauses()) << " s";
    double atLimit = 0;
    if (!l.Limits().empty()) {
      line << "; ran to the limit:";
      for (const WaitLedger::Limit& m : l.Limits()) {
        line << " " << m.kind << " at " << m.where << " (" << Seconds(m.limit) << " s)";
        atLimit += Seconds(m.limit);
      }
    }
    std::cout << line.str() << "\n" << std::flush;
    cases_.push_back({std::string(info.test_suite_name()) + "." + info.name(), all, waited, atLimit});
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    std::sort(cases_.begin(), cases_.end(), [](const Case& a, const Case& b) { return a.waited > b.waited; });
    double all = 0, waited = 0, atLimit = 0;
    for (const Case& c : cases_) all += c.all, waited += c.waited, atLimit += c.atLimit;
    std::printf("[time] %zu checks: %.0f s, of it %.0f s waiting, %.0f s in waits that ran to their limit\n",
                cases_.size(), all, waited, atLimit);
    for (size_t i = 0; i < cases_.size() && i < 10; ++i)
      std::printf("[time]   %6.1f s waiting of %6.1f s: %s\n", cases_[i].waited, cases_[i].all, cases_[i].name.c_str());
    std::fflush(stdout);
  }
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
  struct Case {
    std::string name;
    double all, waited, atLimit;
  };
  std::vector<Case> cases_;
  Clock::time_point start_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--wm=", 0) == 0) g_wm = a.substr(5);
    // (Folders given from where the test was started: the programs it
    // starts work in folders of their own.)
    if (a.rfind("--program-dir=", 0) == 0) g_programDir = std::filesystem::absolute(a.substr(14)).string();
    if (a.rfind("--out=", 0) == 0) g_out = std::filesystem::absolute(a.substr(6)).string();
  }
  g_out += "/" + SafeName(g_wm);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureShots);
  ::testing::UnitTest::GetInstance()->listeners().Append(new WaitReport);
  Session::Get().Start();
  if (!Session::Get().Up()) {
    std::cerr << "desktop test: " << Session::Get().StartError() << "\n";
    return 1;
  }
  const int rc = RUN_ALL_TESTS();
  Session::Get().Stop();
  return rc;
}
