#include "platform/ui/exception_barrier.h"

#include <cstdio>
#include <string>

#include "platform/ui/message_boxes.h"

namespace qx {

namespace {
bool g_reporting = false;
}

void ReportException(std::exception_ptr e) noexcept {
  std::string text;
  try {
    if (e) std::rethrow_exception(e);
    text = "Unknown error.";
  } catch (const std::exception& ex) {
    text = ex.what();
  } catch (...) {
    text = "Unknown error.";
  }
  // An error while an error is being shown is only written out.
  if (g_reporting) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  g_reporting = true;
  try {
    ShowError(text);
  } catch (...) {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  g_reporting = false;
}

}  // namespace qx
