/*
 * Hands ToxPersist its three window-layer callbacks; while they are unset, a posted restore waits
 * for ProcessQueuedCalls, failures show no box and ShowSetupDialog answers false.
 */
#include "skin/persistence_window_hooks.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/ui/message_boxes.h"
#include "skin/persistence_setup_dialog.h"
#include "skin/property_persistence.h"

namespace qx {

void InstallPersistenceWindowHooks() {
  ToxPersist::QueueCall = [](std::function<void()> call) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(call)); };
  ToxPersist::ShowExceptBox = [](const std::string& text) { ShowMessage(text); };
  ToxPersist::SetupDialog = [](ToxPersist& persist) { return ShowPersistSetupDialog(persist); };
}

}  // namespace qx
