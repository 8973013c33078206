#include "html/qt/layout_error_boxes.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include "html/qt/page_viewer_widget.h"
#include "platform/ui/message_boxes.h"

namespace qx::html {

namespace {

// How soon boxes held back while pages were read look again.
constexpr int kBusyRetryMs = 100;

}  // namespace

void TLayoutErrorBoxes::ShowError(const std::string& message) {
  // The frames of one page may say the same; it is told once.
  if (std::find(pending_.begin(), pending_.end(), message) == pending_.end()) pending_.push_back(message);
  if (posted_) return;
  posted_ = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [this] { ShowPending(); });
}

void TLayoutErrorBoxes::ShowPending() {
  // While a page is read (the frames of a set one after another, a host
  // that lets the window's messages run meanwhile) a box would stop the
  // reading under it until the user answers: the boxes wait until the
  // window's pages are in.
  if (PageWorkRunning()) {
    QTimer::singleShot(kBusyRetryMs, QCoreApplication::instance(), [this] { ShowPending(); });
    return;
  }
  posted_ = false;
  const std::vector<std::string> messages = std::move(pending_);
  pending_.clear();
  for (const std::string& message : messages) qx::ShowError(message);
}

void InstallLayoutErrorBoxes() {
  static TLayoutErrorBoxes boxes;
  SetLayoutErrorHost(&boxes);
}

}  // namespace qx::html
