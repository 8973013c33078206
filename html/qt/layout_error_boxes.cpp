#include "html/qt/layout_error_boxes.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include "platform/ui/message_boxes.h"

namespace qx::html {

void TLayoutErrorBoxes::ShowError(const std::string& message) {
  // The frames of one page may say the same; it is told once.
  if (std::find(pending_.begin(), pending_.end(), message) == pending_.end()) pending_.push_back(message);
  if (posted_) return;
  posted_ = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [this] { ShowPending(); });
}

void TLayoutErrorBoxes::ShowPending() {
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
