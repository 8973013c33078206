// Every test program gets a configuration folder and a tracer socket path of
// its own, so that test processes running side by side never read or write
// each other's INI, registry or log files, and never talk to a log receiver
// that happens to listen at the user's usual socket.  A test that needs other
// places sets the variables itself; a variable set from outside is kept.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ProcessScratch {
 public:
  ProcessScratch() {
    const bool ownConfig = !Set("QX_CONFIG_DIR");
    const bool ownSocket = !Set("QX_TRACER_SOCKET");
    if (!ownConfig && !ownSocket) return;
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "qx-testrun-XXXXXX").string();
    if (ec || ::mkdtemp(tmpl.data()) == nullptr) return;
    root_ = tmpl;
    if (ownConfig) {
      std::filesystem::create_directories(root_ / "config", ec);
      ::setenv("QX_CONFIG_DIR", ((root_ / "config").string() + "/").c_str(), 1);
    }
    if (ownSocket) ::setenv("QX_TRACER_SOCKET", (root_ / "tracer.sock").c_str(), 1);
  }
  ~ProcessScratch() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }

 private:
  static bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  }
  std::filesystem::path root_;
};

const ProcessScratch g_scratch;

}  // namespace
